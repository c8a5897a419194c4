// The script interface to OpenGL 1.1, declared into one script engine when a world asks
// for "OpenGL". Every call acts on the context current on the calling thread.
#pragma once

#include <angelscript.h>

#include <cstdint>

BEGIN_AS_NAMESPACE
class CScriptArray;
END_AS_NAMESPACE

namespace Wexel::AngelScriptEngine {

class CASEngine;

// The types, the constants and (where the script library calls native code) the functions.
void RegisterScriptOpenGL(AngelScript::asIScriptEngine* engine);
// The registrar the engine runs for "OpenGL".
void RegisterScriptOpenGLInterface(CASEngine& engine);

// The array forms: "Index out of bounds" on the active script, and no OpenGL call, when
// the array holds fewer values than the parameter name makes OpenGL read.
void ScriptGlLightfv(std::uint32_t light, std::uint32_t pname, const AngelScript::CScriptArray& values);
void ScriptGlLightiv(std::uint32_t light, std::uint32_t pname, const AngelScript::CScriptArray& values);
void ScriptGlMaterialfv(std::uint32_t face, std::uint32_t pname, const AngelScript::CScriptArray& values);
void ScriptGlMaterialiv(std::uint32_t face, std::uint32_t pname, const AngelScript::CScriptArray& values);

// The values OpenGL reads for a light or material parameter.
unsigned RequiredValues(std::uint32_t pname) noexcept;

}  // namespace Wexel::AngelScriptEngine
