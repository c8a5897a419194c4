#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include <cstdint>
#include <vector>

#include "gui/windowing/DragImageWindow.h"
#include "gui/windowing/VirtualChildren.h"
#include "gui/windowing/x11/X11Display.h"

namespace Wexel::GUI {

void ShapeDragImageWindow(NativeHandle window, cairo_surface_t* picture) {
  Display* d = CX11Display::Get().GetDisplay();
  if (d == nullptr || window == 0 || IsVirtualHandle(window) || picture == nullptr ||
      cairo_image_surface_get_format(picture) != CAIRO_FORMAT_ARGB32)
    return;
  const int width = cairo_image_surface_get_width(picture);
  const int height = cairo_image_surface_get_height(picture);
  const int stride = cairo_image_surface_get_stride(picture);
  const unsigned char* data = cairo_image_surface_get_data(picture);
  // One rectangle per run of visible pixels, row by row (so banded as the server likes).
  std::vector<XRectangle> runs;
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    for (int x = 0; x < width;) {
      if ((row[x] >> 24) == 0) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < width && (row[x] >> 24) != 0) ++x;
      runs.push_back(
          {static_cast<short>(start), static_cast<short>(y), static_cast<unsigned short>(x - start), 1});
    }
  }
  CX11ErrorTrap trap(d);
  XShapeCombineRectangles(d, window, ShapeBounding, 0, 0, runs.data(), static_cast<int>(runs.size()),
                          ShapeSet, YXBanded);
  // The pointer passes through to the window below.
  XShapeCombineRectangles(d, window, ShapeInput, 0, 0, nullptr, 0, ShapeSet, YXBanded);
  XFlush(d);
}

}  // namespace Wexel::GUI
