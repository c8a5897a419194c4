#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "plugin-host/ModuleLoading.h"
#include "plugin-host/vst3/VST3PluginAdapter.h"
#include "plugin-host/vst3/VST3PluginFileChecker.h"

using namespace Wexel::Audio::VST3Host;
using Wexel::Audio::PluginHost::GetModuleLoadCount;

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace vST3PluginAdapterTest {

namespace {

// The product's one class, as its bundle declares it.
const Steinberg::FUID kProductClass(0xC2A16E1D, 0x984C404B, 0xA03AC12B, 0xBB1C4C87);

std::string Fixture(const char* kind) { return std::string(FIXTURE_DIR) + "/fixture-" + kind + ".so"; }

}  // namespace

TEST(VST3PluginAdapterTest, TheProductsBundleIsHostedWithItsDescription) {
  auto adapter = CVST3PluginAdapter::Create(VST3_PRODUCT_BUNDLE, kProductClass);
  ASSERT_TRUE(adapter);
  EXPECT_NE(adapter->Component(), nullptr);
  EXPECT_NE(adapter->Processor(), nullptr);
  EXPECT_NE(adapter->Controller(), nullptr);
  const auto& info = adapter->GetProductInfo();
  EXPECT_STREQ(info.GetName(), "SOLVARA VOCODER LITO");
  EXPECT_STREQ(info.GetManufacturer(), "Qoravel");
  EXPECT_STREQ(info.GetCopyright(), "Qoravel");
  EXPECT_EQ(std::string(info.GetVersion()).rfind("4.", 0), 0u);
  EXPECT_EQ(info.GetCategory(), 0);  // "Fx"
  // The controller is initialised: it lists its parameters.
  Steinberg::Vst::ParameterInfo parameter{};
  ASSERT_GT(adapter->Controller()->getParameterCount(), 0);
  EXPECT_EQ(adapter->Controller()->getParameterInfo(0, parameter), Steinberg::kResultOk);
}

TEST(VST3PluginAdapterTest, TwoAdaptersShareOneLoadOfTheirModule) {
  auto first = CVST3PluginAdapter::Create(VST3_PRODUCT_BUNDLE, kProductClass);
  auto second = CVST3PluginAdapter::Create(VST3_PRODUCT_BUNDLE, kProductClass);
  ASSERT_TRUE(first && second);
  void* module = first->GetModuleHandle();
  EXPECT_EQ(second->GetModuleHandle(), module);
  EXPECT_EQ(GetModuleLoadCount(module), 2);
  first.reset();
  EXPECT_EQ(GetModuleLoadCount(module), 1);
  second.reset();
  EXPECT_EQ(GetModuleLoadCount(module), 0);
}

TEST(VST3PluginAdapterTest, AClassOrModuleThatCannotBeMadeGivesNothing) {
  EXPECT_FALSE(CVST3PluginAdapter::Create(VST3_PRODUCT_BUNDLE, Steinberg::FUID(1, 2, 3, 4)));
  EXPECT_FALSE(CVST3PluginAdapter::Create(Fixture("nofactory").c_str(), kProductClass));
  EXPECT_FALSE(CVST3PluginAdapter::Create(Fixture("counting").c_str(), kProductClass));  // null factory
  EXPECT_FALSE(CVST3PluginAdapter::Create(nullptr, kProductClass));
  // Nothing of the refused loads is held.
  auto adapter = CVST3PluginAdapter::Create(VST3_PRODUCT_BUNDLE, kProductClass);
  ASSERT_TRUE(adapter);
  EXPECT_EQ(GetModuleLoadCount(adapter->GetModuleHandle()), 1);
}

TEST(VST3PluginAdapterTest, ModuleHasClassOnlyForADeclaredIdentifier) {
  EXPECT_TRUE(CVST3PluginAdapter::ModuleHasClass(VST3_PRODUCT_BUNDLE, kProductClass));
  EXPECT_FALSE(CVST3PluginAdapter::ModuleHasClass(VST3_PRODUCT_BUNDLE, Steinberg::FUID(1, 2, 3, 4)));
  EXPECT_FALSE(CVST3PluginAdapter::ModuleHasClass(Fixture("nofactory").c_str(), kProductClass));
  EXPECT_FALSE(CVST3PluginAdapter::ModuleHasClass(Fixture("counting").c_str(), kProductClass));
}

TEST(VST3PluginAdapterTest, TheShellIteratorListsAudioModuleClasses) {
  std::vector<std::string> names;
  CVST3PluginAdapter::CVST3ShellIterator classes(VST3_PRODUCT_BUNDLE);
  for (classes.First(); !classes.IsDone(); classes.Next()) {
    names.push_back(classes.GetName());
    EXPECT_TRUE(classes.GetClassId() == kProductClass);
  }
  EXPECT_EQ(names, std::vector<std::string>{"SOLVARA VOCODER LITO"});
  CVST3PluginAdapter::CVST3ShellIterator none(Fixture("nofactory"));
  none.First();
  EXPECT_TRUE(none.IsDone());
}

TEST(VST3PluginAdapterTest, TheHostIntroducesItselfByItsName) {
  CVST3HostApplication host;
  Steinberg::Vst::String128 name{};
  ASSERT_EQ(host.getName(name), Steinberg::kResultOk);
  std::string text;
  for (const Steinberg::Vst::TChar* c = name; *c; ++c) text += char(*c);
  EXPECT_EQ(text, "Pellowin's VST3 Host");
  EXPECT_EQ(host.addRef(), 1u);
  EXPECT_EQ(host.release(), 1u);
}

TEST(VST3PluginAdapterTest, DescriptionsComeFromTheClassRecordAndTheFactory) {
  const Steinberg::FUID fixtureClass(0x11111111, 0x22222222, 0x33333333, 0x44444444);
  // The class record's name, version and sub-categories; its empty vendor gives way to the
  // factory's. Without the second factory interface only the name is known.
  struct Case {
    const char* kind;
    const char* version;
    std::int32_t category;
  };
  for (const Case& c : {Case{"factory2", "1.2.3", 9}, Case{"factory1", "", 13}}) {
    auto adapter = CVST3PluginAdapter::Create(Fixture(c.kind).c_str(), fixtureClass);
    ASSERT_TRUE(adapter) << c.kind;
    const auto& info = adapter->GetProductInfo();
    EXPECT_STREQ(info.GetName(), "Fixture Reverb") << c.kind;
    EXPECT_STREQ(info.GetManufacturer(), "Fixture Works") << c.kind;
    EXPECT_STREQ(info.GetCopyright(), "Fixture Works") << c.kind;
    EXPECT_STREQ(info.GetVersion(), c.version) << c.kind;
    EXPECT_EQ(info.GetCategory(), c.category) << c.kind;
    EXPECT_EQ(adapter->Controller(), nullptr) << c.kind;
  }
}

TEST(VST3PluginAdapterTest, AMovedBundleIsRecognisedByItsNameAndClass) {
  const std::string bundle = VST3_PRODUCT_BUNDLE;
  const std::string folder = bundle.substr(0, bundle.find_last_of('/'));
  const char* candidate = "SOLVARA VOCODER LITO.vst3";
  CVST3PluginFileChecker checker("Old/SOLVARA VOCODER LITO 2.vst3", kProductClass);
  EXPECT_EQ(checker.GetThreshold(), 11u);
  EXPECT_TRUE(checker.IsMatch(folder.c_str(), candidate));
  // Another class, too short a common prefix, or another extension: not the missing bundle.
  CVST3PluginFileChecker otherClass("Old/SOLVARA VOCODER LITO 2.vst3", Steinberg::FUID(1, 2, 3, 4));
  EXPECT_FALSE(otherClass.IsMatch(folder.c_str(), candidate));
  CVST3PluginFileChecker shortPrefix("SOLVARA X Reverb.vst3", kProductClass);
  EXPECT_FALSE(shortPrefix.IsMatch(folder.c_str(), candidate));
  CVST3PluginFileChecker otherExtension("SOLVARA VOCODER LITO 2.so", kProductClass);
  EXPECT_FALSE(otherExtension.IsMatch(folder.c_str(), candidate));
  // The VST3 host's relocations are its own.
  VST3RelocationCache().Insert("/old/A.vst3", "/new/A.vst3");
  std::string found;
  EXPECT_TRUE(VST3RelocationCache().Find("/old/A.vst3", found));
  EXPECT_EQ(found, "/new/A.vst3");
}
// Set up as the slot sets it up and released, the product's bundle leaves the process: nothing of
// ours holds the library. (Its editor, once opened on a thread, leaves that thread's GUI loop and
// message queue behind, whose clean-up at the thread's end is code of the library; the loader
// then keeps it for that thread's life.)
TEST(VST3PluginAdapterTest, TheProductsBundleSetUpAndReleasedIsUnloaded) {
  const auto mapped = [] {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
      if (line.find("SOLVARA VOCODER LITO.so") != std::string::npos) return true;
    return false;
  };
  {
    auto adapter = CVST3PluginAdapter::Create(VST3_PRODUCT_BUNDLE, kProductClass);
    ASSERT_TRUE(adapter);
    Wexel::Audio::DSP::FilterSetup setup;
    setup.maxBlockSize = 256;
    adapter->GetAudioProcessor().Setup(48000.0, setup);
    EXPECT_TRUE(mapped());
  }
  EXPECT_FALSE(mapped());
}

}  // namespace vST3PluginAdapterTest
