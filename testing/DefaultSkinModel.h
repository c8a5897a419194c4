// The default skin opened without the plug-in: a model of the identifiers the plug-in gives it,
// the product's widgets, the editor's actions, and its pictures found where the bundle keeps
// them. For the editor's benchmarks and the skin's layout test.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "appengine/skinui/elements/CustomWidgetElements.h"
#include "appengine/skinui/load/SkinWidget.h"
#include "datamodel/Action.h"
#include "product/filter/ParamTable.h"
#include "product/views/BottomKeyboardView.h"
#include "product/views/ToggleSwitchCustomView.h"
#include "scripting/ASAppScriptEngine.h"
#include "scripting/SkinScriptEngine.h"
#include "widgets/controls/elements/ControlElements.h"

namespace DefaultSkinTesting {

inline constexpr int kInputs = 1 + SOLVARAVOCODER::kNumInputParams, kLevels = 3;
// The editor's actions the skin's buttons run.
inline const char* const kActions[] = {"OpenPresetsMenu",    "Undo",        "Redo", "OpenMenu",
                                       "OpenGlobalSettings", "DisplayAbout"};
inline constexpr int kButtons = 6;

// The MIDI and automation menu of an input, opened from its name.
inline std::string SetupAction(int input) {
  return "Show_dsp.input" + std::to_string(input) + "_ControlSetup";
}

inline std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The skin with a model of the identifiers the plug-in gives it, its pictures named from
// skinsFolder (which ends with "/"). The editor's zoom is what scales it, as the zoom list does.
inline std::string WithModel(std::string skin, const std::string& skinsFolder, double scale) {
  std::string model;
  for (int i = 0; i < kInputs; ++i) model += "<PARAM id=\"dsp.input" + std::to_string(i) + "\" max=\"1\"/>";
  // The levels, then the keyboard-mode flash; the source labels and the latency text.
  for (int i = 0; i <= kLevels; ++i)
    model += "<PARAM id=\"dsp.private_output" + std::to_string(i) + "\" max=\"1\"/>";
  for (int i = 0; i < 7; ++i) model += "<STRING id=\"dsp.output_string" + std::to_string(i) + "\"/>";
  model += "<STRING id=\"current_preset.name\"/><PARAM id=\"current_preset.modified\" max=\"1\"/>";
  // Whether the header's Undo and Redo have anything to take back.
  model += "<PARAM id=\"Undo.enabled\" max=\"1\"/><PARAM id=\"Redo.enabled\" max=\"1\"/>";
  model +=
      "<PARAM id=\"gui.zoom\" min=\"70\" max=\"200\" default=\"" + std::to_string(int(100 * scale)) + "\"/>";
  for (const char* property :
       {"dsp.input_property0", "dsp.input_property1", "dsp.output_property0", "dsp.output_property1"})
    model += std::string("<PROPERTY id=\"") + property + "\"/>";
  // Into the skin's own model, where it declares the keyboard's values.
  const std::size_t own = skin.find("<MODEL>");
  if (own != std::string::npos) {
    skin.insert(own + 7, model);
  } else {
    skin.insert(skin.find('>', skin.find("<SKIN")) + 1, "<MODEL>" + model + "</MODEL>");
  }
  const std::string images = "\"" + skinsFolder + "images/";
  for (std::size_t at = skin.find("\"images/"); at != std::string::npos; at = skin.find("\"images/", at + 1))
    skin.replace(at, 8, images);
  const std::string keyboard = "$_DIR_$Keyboard/";
  for (std::size_t at = skin.find(keyboard); at != std::string::npos; at = skin.find(keyboard, at + 1))
    skin.replace(at, keyboard.size(), skinsFolder + "Keyboard/");
  return skin;
}

// What WithModel names in skinsFolder, read from there as the editor's skins read the
// product's folders: outside them, a skin reads no picture.
inline void AllowSkinsFolder(Wexel::AppEngine::CGUISkinWidget& skin, const std::string& skinsFolder) {
  skin.GetParser().SetIncludeFolders({skinsFolder});
}

// What the plug-in's editor gives its skin widget beyond the model: the script engines the
// skin's triggers run on, the controls, the product's widgets and the editor's actions.
inline void Prepare(Wexel::AppEngine::CGUISkinWidget& skin) {
  skin.SetShowMessages(false);
  // Process-wide, so they outlive every skin; the skin's scripts touch no files.
  static Wexel::AngelScriptEngine::CSkinScriptEngineFactory buildTime{
      Wexel::AngelScriptEngine::CScriptSandbox()};
  skin.GetFactory().GetHandler().GetModelFactory().SetScriptEngineFactory(
      &Wexel::AppEngineAngelScript::CASAppScriptEngineFactory::Instance());
  skin.GetParser().SetScriptEngineFactory(&buildTime);
  Wexel::DataModel::GUIWidgets::AddControlElements(skin.GetFactory().GetHandler());
  Wexel::AppEngine::AddCustomWidgetFactory(skin.GetFactory().GetHandler(),
                                           "SOLVARAVOCODER_BOTTOMKEYBOARD_VIEW",
                                           new SOLVARAVOCODER::CSOLVARAVOCODERBottomKeyboardViewFactory(), 1);
  Wexel::AppEngine::AddCustomWidgetFactory(skin.GetFactory().GetHandler(), "CUSTOM_TOGGLE_SWITCH",
                                           new Mirel::ToggleSwitchCustomViewFactory(), 1);
  for (const char* action : kActions)
    skin.GetSkinData().GetModel().AddAction(action, new Wexel::DataModel::Objects::CAction(), nullptr, 1);
  for (int i = 0; i < kInputs; ++i)
    skin.GetSkinData().GetModel().AddAction(SetupAction(i).c_str(), new Wexel::DataModel::Objects::CAction(),
                                            nullptr, 1);
}

}  // namespace DefaultSkinTesting
