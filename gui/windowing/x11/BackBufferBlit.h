// Copying a window's back buffer to its X window.
#pragma once

#include <cairo.h>

#include "gui/windowing/NativeTypes.h"

namespace Wexel::GUI {

// Copies the region of the image surface to the real window (window coordinates).
void BlitToXWindow(NativeHandle window, cairo_surface_t* buffer, const cairo_region_t* region);

}  // namespace Wexel::GUI
