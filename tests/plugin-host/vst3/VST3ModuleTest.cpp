#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "plugin-host/vst3/VST3Module.h"

using Wexel::Audio::VST3Host::CVST3Module;
using Wexel::Audio::VST3Host::ModuleLibraryPath;

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace vST3ModuleTest {

namespace {

std::string Fixture(const char* kind) { return std::string(FIXTURE_DIR) + "/fixture-" + kind + ".so"; }

bool Mapped(const std::string& path) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

// A handle of the test's own keeps the fixture mapped so its counts survive our unloads; the
// loader's count is its own, so this handle does not change when entry and exit run.
struct Counts {
  Counts() : handle(dlopen(Fixture("counting").c_str(), RTLD_NOW | RTLD_LOCAL)) {
    read = reinterpret_cast<void (*)(int*, int*)>(dlsym(handle, "FixtureCounts"));
  }
  ~Counts() { dlclose(handle); }
  int Entries() {
    int entries = 0, exits = 0;
    read(&entries, &exits);
    return entries;
  }
  int Exits() {
    int entries = 0, exits = 0;
    read(&entries, &exits);
    return exits;
  }
  void* handle;
  void (*read)(int*, int*) = nullptr;
};

}  // namespace

TEST(VST3ModuleTest, TwoLoadsOfOneModuleEnterOnceAndExitWithTheLast) {
  Counts counts;
  ASSERT_NE(counts.read, nullptr);
  std::string error;
  auto first = CVST3Module::Load(Fixture("counting"), error);
  ASSERT_TRUE(first) << error;
  auto second = CVST3Module::Load(Fixture("counting"), error);
  ASSERT_TRUE(second) << error;
  EXPECT_EQ(counts.Entries(), 1);
  first.reset();
  EXPECT_EQ(counts.Exits(), 0);
  second.reset();
  EXPECT_EQ(counts.Exits(), 1);
  // A later load is a first load again.
  auto third = CVST3Module::Load(Fixture("counting"), error);
  EXPECT_EQ(counts.Entries(), 2);
}

TEST(VST3ModuleTest, RefusedModulesAreUnloaded) {
  struct Case {
    const char* kind;
    const char* error;
  };
  for (const Case& c : {Case{"nofactory", "the module has no GetPluginFactory"},
                        Case{"refuse", "the module's ModuleEntry failed"}}) {
    std::string error;
    EXPECT_FALSE(CVST3Module::Load(Fixture(c.kind), error)) << c.kind;
    EXPECT_EQ(error, c.error);
    EXPECT_FALSE(Mapped(Fixture(c.kind))) << c.kind;
  }
  std::string error;
  EXPECT_FALSE(CVST3Module::Load(Fixture("absent"), error));
  EXPECT_FALSE(error.empty());
}

TEST(VST3ModuleTest, BundleFoldersNameTheirLibrary) {
  const std::string bundle = VST3_PRODUCT_BUNDLE;
  const std::string library = bundle + "/Contents/x86_64-linux/SOLVARA VOCODER LITO.so";
  EXPECT_EQ(ModuleLibraryPath(bundle), library);
  EXPECT_EQ(ModuleLibraryPath(bundle + "/"), library);
  EXPECT_EQ(ModuleLibraryPath(library), library);
  std::string error;
  auto module = CVST3Module::Load(bundle, error);
  ASSERT_TRUE(module) << error;
  EXPECT_EQ(module->GetLibraryPath(), library);
  Steinberg::IPluginFactory* factory = module->GetFactory();
  ASSERT_NE(factory, nullptr);
  EXPECT_GE(factory->countClasses(), 1);
  factory->release();
}
}  // namespace vST3ModuleTest
