// The skin action types of the hosted-plug-in parameter actions, by type name, for the plug-in
// GUI to register when it sets a skin up.
#pragma once

#include "appengine/model/SkinModelFactory.h"
#include "core/CriticalSection.h"
#include "plugin/PluginEditor.h"

namespace Wexel::Audio::PluginHost {

// The six type names, in their order of registration.
inline constexpr const char* kPluginParameterActionTypes[] = {
    "PluginHost::LoadPluginPreset",
    "PluginHost::ListPluginParameters",
    "PluginHost::PluginParameterStringToPosition",
    "PluginHost::PluginParameterPositionToString",
    "PluginHost::TogglePluginParamLearn",
    "PluginHost::TogglePluginParamsAssign",
};

// Registers a factory (owned by the model) under each of the six; false when a name was taken.
bool RegisterPluginParameterActionFactories(AppEngine::ICustomAppModel& model);
// A new factory for one of the six names (owned by the caller), or null for another name.
AppEngine::ICustomActionFactory* CreatePluginParameterActionFactory(const char* typeName);

// The two names of the slot action.
inline constexpr const char* kLoadPluginActionTypes[] = {"load_plugin_action", "PluginHost::ShowPluginMenu"};
// A new factory of the slot action (owned by the caller); guiLock and changeCommand are the
// plug-in GUI's, borrowed by every action it makes; editorMaker builds the editors of hosted
// plug-ins without one.
AppEngine::ICustomActionFactory* CreateLoadPluginActionFactory(Core::ILock* guiLock,
                                                               Core::ICommand* changeCommand,
                                                               Plugin::HostedEditorMaker editorMaker = {});

// The factory of any of the eight hosting action types (owned by the caller), or null.
AppEngine::ICustomActionFactory* CreateHostingActionFactory(const char* typeName, Core::ILock* guiLock,
                                                            Core::ICommand* changeCommand,
                                                            Plugin::HostedEditorMaker editorMaker = {});

}  // namespace Wexel::Audio::PluginHost
