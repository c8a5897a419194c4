#include "gui/windowing/x11/BackBufferBlit.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo-xlib.h>

#include <algorithm>
#include <bit>
#include <optional>

#include "gui/windowing/NativeWindowRegistry.h"
#include "gui/windowing/x11/X11Display.h"

namespace Wexel::GUI {

namespace {

// The screen's own visual with 8-bit red, green and blue in 32-bit words takes the buffer's
// words as they are.
bool TakesBufferWords(Display* d, const Visual* visual, int depth) {
  const int screen = DefaultScreen(d);
  return visual == DefaultVisual(d, screen) && depth == DefaultDepth(d, screen) &&
         (depth == 24 || depth == 32) && visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 &&
         visual->blue_mask == 0xFF;
}

// Straight from the buffer with the screen's default GC: nothing made for the copy names the
// window, so a window its host destroyed meets only the copies, whose errors name it.
void PutBufferWords(Display* d, NativeHandle window, const Visual* visual, int depth, cairo_surface_t* buffer,
                    const cairo_region_t* region) {
  cairo_surface_flush(buffer);
  XImage image{};
  image.width = cairo_image_surface_get_width(buffer);
  image.height = cairo_image_surface_get_height(buffer);
  image.format = ZPixmap;
  image.data = reinterpret_cast<char*>(cairo_image_surface_get_data(buffer));
  image.byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  image.bitmap_unit = 32;
  image.bitmap_bit_order = image.byte_order;
  image.bitmap_pad = 32;
  image.depth = depth;
  image.bytes_per_line = cairo_image_surface_get_stride(buffer);
  image.bits_per_pixel = 32;
  image.red_mask = visual->red_mask;
  image.green_mask = visual->green_mask;
  image.blue_mask = visual->blue_mask;
  if (image.data == nullptr || XInitImage(&image) == 0) return;
  GC gc = DefaultGC(d, DefaultScreen(d));
  const int n = cairo_region_num_rectangles(region);
  for (int i = 0; i < n; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(region, i, &r);
    // Exposed areas may reach past the buffer.
    const int x = std::max(r.x, 0), y = std::max(r.y, 0);
    const int w = std::min(r.x + r.width, image.width) - x, h = std::min(r.y + r.height, image.height) - y;
    if (w > 0 && h > 0)
      XPutImage(d, window, gc, &image, x, y, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h));
  }
}

// Any other visual: cairo converts. Inside a window of another program the copy may meet a
// window the host just destroyed, and cairo's own requests on it follow later: the trap waits.
void PaintBufferThroughCairo(Display* d, NativeHandle window, Visual* visual, cairo_surface_t* buffer,
                             const cairo_region_t* region) {
  std::optional<CX11ErrorTrap> trap;
  if (IsInForeignWindow(window)) trap.emplace(d);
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
  const int depth =
      record != nullptr && record->depth != 0 ? record->depth : DefaultDepth(d, DefaultScreen(d));
  if (cairo_image_surface_get_format(buffer) == CAIRO_FORMAT_ARGB32 && TakesBufferWords(d, visual, depth))
    PutBufferWords(d, window, visual, depth, buffer, region);
  else
    PaintBufferThroughCairo(d, window, visual, buffer, region);
  XFlush(d);
}

}  // namespace Wexel::GUI
