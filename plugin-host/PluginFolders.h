// Where hosted plug-in modules may come from: a saved state or a dropped entry loads a module
// only from inside the plug-in folders.
#pragma once

#include <string>

#include "appengine/model/RootPathsList.h"

namespace Wexel::Audio::PluginHost {

// True when the file, with every link resolved, lies inside one of the folders (also resolved).
bool IsInsideFolders(const AppEngine::CRootPathsList& folders, const std::string& path);

}  // namespace Wexel::Audio::PluginHost
