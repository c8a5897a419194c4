// "Wz::Graphics": scripts draw into bitmaps they create or load, or into the
// surface of the skin canvas whose draw script runs (the current draw surface).
// The canvas adapter runs its draw script (a command) inside a
// Graphics::CCurrentDrawSurfaceScope; contexts borrowed during that draw raise a
// script exception once it has ended instead of touching the surface.
#pragma once

namespace Wexel::AngelScriptEngine {

class CASEngine;

void RegisterScriptGraphics(CASEngine& engine);

}  // namespace Wexel::AngelScriptEngine
