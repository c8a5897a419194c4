// Where hosted plug-in modules may come from: a saved state or a dropped entry loads a module
// only from inside the plug-in folders.
#pragma once

#include "appengine/model/RootPathsList.h"

namespace Wexel::Audio::PluginHost {

using AppEngine::IsInsideFolders;

}  // namespace Wexel::Audio::PluginHost
