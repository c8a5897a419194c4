// The script type "string" (a std::string) with the add-on's interface, and the
// utilities split and join, each operation that makes string bytes counting them
// against the scripts' memory budget.
#pragma once

#include <angelscript.h>

namespace Wexel::AngelScriptEngine {

void RegisterScriptString(AngelScript::asIScriptEngine* engine);
// split and join; needs "string" and the array type.
void RegisterScriptStringUtils(AngelScript::asIScriptEngine* engine);

}  // namespace Wexel::AngelScriptEngine
