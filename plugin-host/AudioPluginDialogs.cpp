// The two dialogs of hosted-plug-in loaders: the load error and the choice of one plug-in of a
// shell module.
#include <memory>

#include "gui/dialogs/DropDownDialog.h"
#include "gui/dialogs/MessageBox.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "plugin-host/AudioPluginPropertyValue.h"

namespace Wexel::Audio::PluginHost {

namespace {

// Returns -1 both when the dialog cannot be created and when Run reports no choice, so the caller
// sees one "nothing chosen" result. Otherwise the index follows the order of names.
int RunDropDown(std::uintptr_t parent, const std::string& title, const char* prompt,
                const std::vector<std::string>& names) {
  GUI::Dialogs::CDropDownDialog dialog;
  dialog.SetPrompt(prompt);
  for (const std::string& name : names) dialog.AddEntry(name.c_str());
  if (!dialog.Create(parent)) return -1;
  dialog.SetTitle(title.c_str());
  int index = -1;
  return dialog.Run(index) ? index : -1;
}

}  // namespace

// A null name or format word becomes an empty string, because adding a null char pointer to a
// std::string is undefined.
std::string CAudioPluginPropertyValue::LoadErrorText(const char* moduleName, const char* formatWord) {
  return std::string("Could not load \"") + (moduleName ? moduleName : "") +
         "\"\n\nPlease check that this is a compatible 64-bit Intel " + (formatWord ? formatWord : "") +
         " plug-in.";
}

void CAudioPluginPropertyValue::ShowLoadError(std::uintptr_t parent, const char* moduleName,
                                              const char* formatWord) {
  const GUI::NativeHandle owner = parent ? GUI::NativeHandle(parent) : GUI::GetActivePopup();
  GUI::ShowErrorMessageBox(owner, LoadErrorText(moduleName, formatWord).c_str(), "Error Loading the Plug-In");
}

// Works on clones, so the result does not depend on the iterator's position or lifetime. The
// vector owns the clones; release() takes one out for the caller and the rest die on return. A
// single clone is returned without asking.
IAudioPluginPropertyValueFactory* CAudioPluginPropertyValue::SelectShellPlugin(
    std::uintptr_t parent, IAudioPluginPropertyValueFactories& factories, const char* formatWord,
    const ChoiceDialog& dialog) {
  std::vector<std::unique_ptr<IAudioPluginPropertyValueFactory>> collected;
  for (factories.First(); !factories.IsDone(); factories.Next()) {
    if (const IAudioPluginPropertyValueFactory* factory = factories.Current())
      collected.emplace_back(factory->Clone());
  }
  if (collected.empty()) return nullptr;
  if (collected.size() == 1) return collected.front().release();
  std::vector<std::string> names;
  for (const auto& factory : collected) names.push_back(factory->GetName());
  const std::string title = std::string(formatWord ? formatWord : "") + " Plug-In Shell - Select";
  const char* prompt = "Please select the plug-in to insert:";
  // A supplied dialog gets parent unchanged, even 0; only the built-in one falls back to the
  // active popup.
  const int index = dialog ? dialog(parent, title, prompt, names)
                           : RunDropDown(parent ? parent : GUI::GetActivePopup(), title, prompt, names);
  // Covers the -1 of a cancelled dialog and an index past the end, such as 3 for three names.
  if (index < 0 || std::size_t(index) >= collected.size()) return nullptr;
  return collected[std::size_t(index)].release();
}

DataModel::Objects::IDynamicPropertyValue* CAudioPluginPropertyValue::LoadModuleValue(
    const std::string& file, IAudioPluginPropertyValueFactories& factories, const char* formatWord,
    const ChoiceDialog& choice, const LoadErrorReport& error) {
  factories.First();
  if (!factories.IsDone()) {
    // SelectShellPlugin starts again with First(), so the emptiness test above costs no entry. The
    // picked clone is independent of factories and stays usable after End().
    std::unique_ptr<IAudioPluginPropertyValueFactory> picked(
        SelectShellPlugin(0, factories, formatWord, choice));
    factories.End();
    // No pick ends quietly with null. An empty module, or a factory whose Create() gives null,
    // goes on to the error report.
    if (!picked) return nullptr;
    if (CAudioPluginPropertyValue* value = picked->Create()) return value;
  }
  // Reduces the path to a bare name: "/plugins/Reverb.v2.so" gives "Reverb.v2", as only the last
  // extension goes. A leading dot is kept, so ".so" stays ".so".
  const std::size_t slash = file.find_last_of('/');
  std::string name = file.substr(slash == std::string::npos ? 0 : slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  if (error) {
    error(name);
  } else {
    ShowLoadError(0, name.c_str(), formatWord);
  }
  return nullptr;
}

}  // namespace Wexel::Audio::PluginHost
