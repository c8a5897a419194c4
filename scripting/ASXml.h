// XmlNode: a small XML document model for scripts, parsed and printed by tinyxml2.
#pragma once

#include <angelscript.h>

namespace Wexel::AngelScriptEngine {

void RegisterScriptXml(AngelScript::asIScriptEngine* engine);

}  // namespace Wexel::AngelScriptEngine
