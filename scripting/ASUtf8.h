// "utf8": an iterator over the characters of a UTF-8 script string, validity,
// repair and length.
#pragma once

#include <angelscript.h>

namespace Wexel::AngelScriptEngine {

void RegisterScriptUtf8(AngelScript::asIScriptEngine* engine);

}  // namespace Wexel::AngelScriptEngine
