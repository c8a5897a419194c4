// The skin action types of the hosted-plug-in parameter actions, by type name, for the plug-in
// GUI to register when it sets a skin up.
#pragma once

#include "appengine/model/SkinModelFactory.h"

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

}  // namespace Wexel::Audio::PluginHost
