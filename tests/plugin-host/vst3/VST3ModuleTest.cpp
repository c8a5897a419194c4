#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "plugin-host/vst3/VST3Module.h"
#include "plugin-host/vst3/VST3PluginClasses.h"

using Wexel::Audio::VST3Host::CategoryCodeOfSubCategories;
using Wexel::Audio::VST3Host::CVST3Module;
using Wexel::Audio::VST3Host::ModuleHasClass;
using Wexel::Audio::VST3Host::ModuleLibraryPath;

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

TEST(VST3ModuleTest, SubCategoriesGiveTheCategoryCode) {
  struct Case {
    const char* text;
    std::int32_t code;
  };
  for (const Case& c : {Case{"Fx|Reverb|Stereo", 9}, Case{"Fx|EQ", 0}, Case{"Spatial", 14},
                        Case{"Instrument|Synth", 1}, Case{"Fx|Analyzer", 3}, Case{"Fx|Generator", 12},
                        Case{"Fx|Modulation|Mono", 10}, Case{"", 14}, Case{nullptr, 14}})
    EXPECT_EQ(CategoryCodeOfSubCategories(c.text), c.code) << (c.text ? c.text : "null");
}

TEST(VST3ModuleTest, ModuleHasClassOnlyForADeclaredIdentifier) {
  std::string error;
  Steinberg::FUID declared;
  {
    auto module = CVST3Module::Load(VST3_PRODUCT_BUNDLE, error);
    ASSERT_TRUE(module) << error;
    Steinberg::IPluginFactory* factory = module->GetFactory();
    ASSERT_NE(factory, nullptr);
    Steinberg::PClassInfo info{};
    ASSERT_EQ(factory->getClassInfo(0, &info), Steinberg::kResultOk);
    declared = Steinberg::FUID::fromTUID(info.cid);
    factory->release();
  }
  EXPECT_TRUE(ModuleHasClass(VST3_PRODUCT_BUNDLE, declared));
  EXPECT_FALSE(ModuleHasClass(VST3_PRODUCT_BUNDLE, Steinberg::FUID(1, 2, 3, 4)));
  EXPECT_FALSE(ModuleHasClass(Fixture("nofactory"), declared));
  EXPECT_FALSE(ModuleHasClass(Fixture("counting"), declared));  // its factory is null
}
