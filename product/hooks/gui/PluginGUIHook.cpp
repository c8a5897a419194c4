#include "product/hooks/gui/PluginGUIHook.h"

#include <memory>
#include <string>

#include "datamodel/PackageInfo.h"
#include "plugin-host/HostingActionFactories.h"
#include "plugin/ProductHooks.h"
#include "plugin/gui/AudioPluginSkinGUI.h"
#include "plugin/gui/GenericPluginEditor.h"
#include "product/engines/include/DspEngineInterface.h"
#include "product/engines/include/SynthEngineInterface.h"
#include "product/filter/PersistentState.h"
#include "product/upgrade/UpgradeNotice.h"
#include "product/views/BottomKeyboardView.h"
#include "product/views/ToggleSwitchCustomView.h"
#include "widgets/opengl/GLLightWidgetAdapter.h"

namespace SOLVARAVOCODER {

Wexel::Audio::Plugin::IPluginGUI* CreatePluginGUI() {
  // Nothing is kept when a later step runs out of memory.
  auto gui = std::make_unique<Wexel::Audio::Plugin::CAudioPluginSkinGUI>();
  gui->AddCustomWidgetFactory("SOLVARAVOCODER_BOTTOMKEYBOARD_VIEW",
                              new CSOLVARAVOCODERBottomKeyboardViewFactory(), true);
  gui->AddCustomWidgetFactory("CUSTOM_TOGGLE_SWITCH", new Mirel::ToggleSwitchCustomViewFactory(), true);
  gui->SetHostingActionFactoryMaker(
      [](const char* type, Wexel::Core::ILock& lock, Wexel::Core::ICommand& refresh) {
        return Wexel::Audio::PluginHost::CreateHostingActionFactory(
            type, &lock, &refresh, [](Wexel::Audio::Plugin::IAudioPlugin& plugin) {
              return std::make_unique<Wexel::Audio::Plugin::CGenericPluginEditor>(&plugin);
            });
      });
  const std::string upgrade = GetUpgradeURL();
  const std::string persistence = std::to_string(SOLVARAVOCODERPersistentState::kCurrentVersion);
  const std::pair<const char*, const char*> variables[] = {
      {"SOLVARAVOCODER_EXT_MIDI_ENABLED", "0"},
      {"DSP_VERSION", Qor::Engines::DspEngineGetVersion()},
      {"SYNTH_VERSION", ::SynthEngineGetVersion()},
      {"WEXEL_VERSION", Wexel::Audio::Plugin::GetFrameworkVersion()},
      // Its value, the module's format, is set at each skin load.
      {"PLUGIN_FLAVOR", ""},
      {"PLUGIN_BIT_DEPTH", "64"},
      {"PLUGIN_COPYRIGHT", "Copyright (c) 2023 Qoravel, https://www.qoravel.com"},
      {"PLUGIN_ARCH", "Intel"},
      {"PLUGIN_VERSION_MAJOR", "4"},
      {"PERSISTENCE_VERSION", persistence.c_str()},
      {"UPGRADE_URL", upgrade.c_str()},
      {"UPGRADE_URL_DISPLAY", upgrade.empty() ? "false" : "true"},
      {"PLUGIN_BUILD_IS_SIDECHAIN", "0"},
      {"PLUGIN_BUILD_CONF", ""},
      {"PLUGIN_BUILD_IS_DEBUG", "0"},
      // A skin that branches on the platform must not take the other one's branch.
      {"OS_WIN", "0"},
      {"OS_MAC", "0"},
      {"PLATFORM_FONT_SIZE", "15"},
  };
  for (const auto& [name, value] : variables) gui->SetVariable(name, value);
  gui->SetFormatVariable("PLUGIN_FLAVOR");
  return gui.release();
}

namespace {

Wexel::Audio::Plugin::IPluginGUI* MakeEditor() { return CreatePluginGUI(); }

// Every program linking this library (it is linked whole) gives its instances an editor whose
// skins host OpenGL views.
[[maybe_unused]] const bool registered = (Wexel::Audio::Plugin::SetPluginGUIMaker(&MakeEditor),
                                          Wexel::GUI::OpenGL::InstallSkinGLLightWidgetHost(), true);

}  // namespace

}  // namespace SOLVARAVOCODER
