#include "gui/windowing/x11/BackBufferBlit.h"

#include <X11/Xlib.h>
#include <cairo-xlib.h>

#include <optional>

#include "gui/windowing/NativeWindowRegistry.h"
#include "gui/windowing/x11/X11Display.h"

namespace Wexel::GUI {

namespace {
bool HasForeignAncestor(NativeHandle window) {
  for (const NativeWindowRecord* r = FindNativeWindow(window); r != nullptr;
       r = FindNativeWindow(r->parent)) {
    if ((r->style & Style::Child) == 0) return false;
    const NativeWindowRecord* parent = FindNativeWindow(r->parent);
    if (parent == nullptr || !parent->ours) return true;
  }
  return false;
}
}  // namespace

void BlitToXWindow(NativeHandle window, cairo_surface_t* buffer, const cairo_region_t* region) {
  CX11Display& x = CX11Display::Get();
  if (!x.IsOpen() || buffer == nullptr) return;
  const CX11ErrorScope errors;
  Display* d = x.GetDisplay();
  const NativeWindowRecord* record = FindNativeWindow(window);
  auto* visual = record != nullptr && record->visual != nullptr ? static_cast<Visual*>(record->visual)
                                                                : DefaultVisual(d, DefaultScreen(d));
  // Inside a window of another program the copy may meet a window the host just
  // destroyed: that error is expected and stays quiet.
  std::optional<CX11ErrorTrap> trap;
  if (HasForeignAncestor(window)) trap.emplace(d);
  const int w = cairo_image_surface_get_width(buffer), h = cairo_image_surface_get_height(buffer);
  cairo_surface_t* target = cairo_xlib_surface_create(d, window, visual, w, h);
  cairo_t* cr = cairo_create(target);
  const int n = cairo_region_num_rectangles(region);
  for (int i = 0; i < n; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(region, i, &r);
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  }
  cairo_clip(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, buffer, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(target);
  cairo_surface_destroy(target);
  XFlush(d);
}

}  // namespace Wexel::GUI
