// The PLUGIN_ variables: facts about the plug-in that skins and model files test and
// print, written into a parser's variables table before the text is parsed.
#pragma once

#include "plugin/GUIConnections.h"
#include "serialization/NamedAttributes.h"

namespace Wexel::Audio::Plugin {

// One SetAttribute per variable, in a fixed order; counts in plain digits whatever the
// locale, flags as "1" or "0". Absent objects leave their variables out (process,
// product, paths) or write "0" (counts, flags).
void DefinePluginVariables(const IPluginGUIConnections& connections, Containers::INamedAttributes& variables);

}  // namespace Wexel::Audio::Plugin
