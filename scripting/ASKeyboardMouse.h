// "Wz::Keyboard" and "Wz::Mouse": modifier keys, mouse buttons and position, and the
// mouse cursor of the editor's window, registered together when a script asks for
// "Wz::GUI".
#pragma once

namespace Wexel::AngelScriptEngine {

class CASEngine;

void RegisterScriptKeyboardMouse(CASEngine& engine);
// Script cursors alive in the process (for tests of their lifetime).
int CountScriptCursors() noexcept;

}  // namespace Wexel::AngelScriptEngine
