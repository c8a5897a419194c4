/*
 * Turns an action type name into a new factory by exact, case-sensitive comparison.
 * CreateHostingActionFactory tries the load names first and hands any other name to
 * CreatePluginParameterActionFactory, which gives null for one it doesn't know. Registration goes
 * over the name table instead and passes each new factory to the model.
 */
#include "plugin-host/HostingActionFactories.h"

#include <cstring>

#include "plugin-host/LearnAssignActions.h"
#include "plugin-host/PluginParameterActions.h"
#include "plugin-host/slot/LoadAudioPluginAction.h"

namespace Wexel::Audio::PluginHost {

AppEngine::ICustomActionFactory* CreatePluginParameterActionFactory(const char* typeName) {
  if (!typeName) return nullptr;
  // row is a position in kPluginParameterActionTypes, so reordering that table means changing the
  // numbers below with it.
  const auto is = [typeName](int row) {
    return std::strcmp(typeName, kPluginParameterActionTypes[row]) == 0;
  };
  if (is(0)) return new CLoadPluginPresetActionFactory();
  if (is(1)) return new CListPluginParametersActionFactory();
  if (is(2)) return new CPluginParameterStringToValueActionFactory();
  if (is(3)) return new CPluginParameterValueToStringActionFactory();
  if (is(4)) return new CLearnPluginParameterActionFactory();
  if (is(5)) return new CAssignPluginParametersActionFactory();
  return nullptr;
}

AppEngine::ICustomActionFactory* CreateLoadPluginActionFactory(Core::ILock* guiLock,
                                                               Core::ICommand* changeCommand,
                                                               Plugin::HostedEditorMaker editorMaker) {
  auto* factory = new CLoadAudioPluginActionFactory(guiLock, changeCommand, std::move(editorMaker));
  factory->SetSystemDialogs(true);
  return factory;
}

AppEngine::ICustomActionFactory* CreateHostingActionFactory(const char* typeName, Core::ILock* guiLock,
                                                            Core::ICommand* changeCommand,
                                                            Plugin::HostedEditorMaker editorMaker) {
  if (!typeName) return nullptr;
  // editorMaker is moved inside the loop, but the return in the same statement means that happens
  // at most once.
  for (const char* name : kLoadPluginActionTypes)
    if (std::strcmp(typeName, name) == 0)
      return CreateLoadPluginActionFactory(guiLock, changeCommand, std::move(editorMaker));
  return CreatePluginParameterActionFactory(typeName);
}

bool RegisterPluginParameterActionFactories(AppEngine::ICustomAppModel& model) {
  bool all = true;
  // The registration stands left of &&, so a name that fails doesn't keep the later ones from
  // being registered.
  for (const char* name : kPluginParameterActionTypes)
    all = model.RegisterActionFactory(name, CreatePluginParameterActionFactory(name), true) && all;
  return all;
}

}  // namespace Wexel::Audio::PluginHost
