// The module's one display scale: how many device pixels one unit of a skin's
// layout takes, and the scale at which the graphic resources, SVG pictures and
// bitmaps are loaded. The host's content scale when the host gave one, else the
// system's (the window layer sets it from Xft.dpi / 96), else 1. Layout roots, the
// resources and the pictures read it here and nowhere else.
#pragma once

#include "core/EventProvider.h"

namespace Wexel::Graphics {

double GetDisplayScale() noexcept;
// 0 or less: the host gives none (any more).
void SetHostContentScale(double scale);
// The system's scale; 0 or less: unknown.
void SetSystemDisplayScale(double scale);
// Notified when the scale changes (on the user-interface thread).
Core::IEventProvider& GetDisplayScaleEvents();

}  // namespace Wexel::Graphics
