// The product's editor hook: each description gets its own editor controller with the product's
// skin variables, and the upgrade link is only the one at hand.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "audio/dsp/PluginDescription.h"
#include "gui/graphics/text/Font.h"
#include "plugin/ProductHooks.h"
#include "plugin/gui/AudioPluginSkinGUI.h"
#include "product/hooks/gui/PluginGUIHook.h"
#include "serialization/MemDataObject.h"

using namespace Wexel::Audio::Plugin;

namespace {

std::string Variable(const CAudioPluginSkinGUI& gui, const char* name) {
  const char* value = gui.GetVariables().GetAttribute(name);
  return value ? value : "<none>";
}

}  // namespace

TEST(PluginGUIHookTest, SkinVariablesOfTheProductWithTheUpgradeLinkAtHand) {
  std::unique_ptr<IPluginGUI> object(SOLVARAVOCODER::CreatePluginGUI());
  auto* gui = dynamic_cast<CAudioPluginSkinGUI*>(object.get());
  ASSERT_NE(gui, nullptr);
  const std::pair<const char*, const char*> expected[] = {
      {"SOLVARAVOCODER_EXT_MIDI_ENABLED", "0"},
      {"DSP_VERSION", "4.0.18.0 [2309211245]"},
      {"SYNTH_VERSION", "4.0.13 [2308171111]"},
      {"WEXEL_VERSION", "4.2.1"},
      {"PLUGIN_FLAVOR", ""},  // the module's format at each load
      {"PLUGIN_BIT_DEPTH", "64"},
      {"PLUGIN_ARCH", "Intel"},
      {"PLUGIN_VERSION_MAJOR", "4"},
      {"PERSISTENCE_VERSION", "12"},
      {"UPGRADE_URL", ""},
      {"UPGRADE_URL_DISPLAY", "false"},
      {"PLUGIN_BUILD_IS_SIDECHAIN", "0"},
      {"PLUGIN_BUILD_CONF", ""},
      {"PLUGIN_BUILD_IS_DEBUG", "0"},
      {"OS_WIN", "0"},
      {"OS_MAC", "0"},
      {"PLATFORM_FONT_SIZE", "15"},
  };
  for (const auto& [name, value] : expected) EXPECT_EQ(Variable(*gui, name), value) << name;
  EXPECT_NE(Variable(*gui, "PLUGIN_COPYRIGHT").find("2023"), std::string::npos);
}

TEST(PluginGUIHookTest, EveryDescriptionGetsItsOwnEditor) {
  CAudioPluginDescription first, second;
  ASSERT_TRUE(FillPluginDescription(first));
  ASSERT_TRUE(FillPluginDescription(second));
  ASSERT_NE(first.gui, nullptr) << "linking the hook gives instances an editor";
  EXPECT_NE(first.gui, second.gui);
  for (CAudioPluginDescription* d : {&first, &second}) {
    delete d->gui;
    delete d->filter;
  }
}

// Hosts create instances to scan them and never show most editors. The editor a description
// makes must neither start the XML library nor resolve a native font (the font library reads its
// whole configuration) until a skin loads, however its size and state are asked for. In a process
// of its own, so that no earlier test has started them.
TEST(PluginGUIHookDeathTest, AnEditorNotYetShownStartsNeitherTheXMLLibraryNorTheFonts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        CAudioPluginDescription description;
        if (!FillPluginDescription(description) || !description.gui) std::_Exit(2);
        Wexel::Core::C2DSize size;
        description.gui->GetSize(&size);
        Wexel::Serialization::CMemDataObject state;
        description.gui->SerializeTo(state);
        description.gui->DeSerializeFrom(state);
        delete description.gui;
        delete description.filter;
        void* reader = dlopen("libwexel-skin-xml.so.1", RTLD_NOW | RTLD_NOLOAD);
        const bool xml = reader != nullptr || dlopen("libxerces-c-3.2.so", RTLD_NOW | RTLD_NOLOAD) != nullptr;
        const bool fonts = Wexel::Graphics::GetFontManager().GetEntryCount() != 0;
        std::fprintf(stderr, "xml library started: %d, fonts resolved: %d\n", int(xml), int(fonts));
        std::_Exit(xml || fonts ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}
