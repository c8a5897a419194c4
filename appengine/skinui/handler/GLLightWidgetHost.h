// The native host of a light widget that asks for OpenGL. The OpenGL views live above
// the skin UI, so they supply the maker; without one such a widget gets the ordinary host.
#pragma once

#include "gui/lightwidgets/LightWidgetAdapter.h"

namespace Wexel::AppEngine {

// A new host that owns root.
using GLLightWidgetAdapterMaker = GUI::CLightWidgetAdapter* (*)(GUI::ILightWidget* root);

// Process-wide, set once at start-up; null takes the maker away.
void SetGLLightWidgetAdapterMaker(GLLightWidgetAdapterMaker maker) noexcept;
GLLightWidgetAdapterMaker GetGLLightWidgetAdapterMaker() noexcept;

// The maker's host when one is set and openGL, the ordinary host otherwise; owns root.
GUI::CLightWidgetAdapter* MakeLightWidgetHost(GUI::ILightWidget* root, bool openGL);

}  // namespace Wexel::AppEngine
