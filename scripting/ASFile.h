// The script types "file" and "filesystem" with the add-ons' declarations, every
// path confined to the sandbox of the engine that runs the script.
#pragma once

#include <angelscript.h>

namespace Wexel::AngelScriptEngine {

void RegisterScriptFileConfined(AngelScript::asIScriptEngine* engine);
void RegisterScriptFileSystemConfined(AngelScript::asIScriptEngine* engine);

}  // namespace Wexel::AngelScriptEngine
