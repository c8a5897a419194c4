/*
 * Opens a private X connection with one plain window on it, reads that window's children and
 * pixels back, and writes such pixels to a PNG through cairo. Changes to the window end in XSync,
 * so the server has carried them out before the caller goes on, even if it then looks from another
 * connection. Destroy zeroes the window id, which OnScreen, and through it Pixels, takes as
 * nothing to read.
 */
#include "testing/vst3/VST3TestWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>

namespace VST3TestHost {

CHostWindow::CHostWindow(int width, int height) : m_display(XOpenDisplay(nullptr)) {
  if (!m_display) return;
  m_window =
      XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, width, height, 0, 0, 0x404040);
  XMapWindow(m_display, m_window);
  XSync(m_display, False);
}

CHostWindow::~CHostWindow() {
  if (!m_display) return;
  // The window goes first, while its connection is still open; after an earlier Destroy this does
  // nothing.
  Destroy();
  XCloseDisplay(m_display);
}

void CHostWindow::Destroy() {
  if (!m_display || !m_window) return;
  XDestroyWindow(m_display, m_window);
  XSync(m_display, False);
  m_window = 0;
}

void CHostWindow::Resize(int width, int height) {
  XResizeWindow(m_display, m_window, unsigned(width), unsigned(height));
  XSync(m_display, False);
}

std::vector<unsigned long> CHostWindow::Children() {
  XSync(m_display, False);
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  std::vector<unsigned long> list;
  if (XQueryTree(m_display, m_window, &root, &parent, &children, &count))
    list.assign(children, children + count);
  // Xlib allocates the child list, so it is freed here once copied; it stays null when there are
  // no children.
  if (children) XFree(children);
  return list;
}

bool CHostWindow::OnScreen(int width, int height) {
  if (!m_window) return false;
  int x = 0, y = 0;
  Window child = 0;
  // Turns the window's own origin into root coordinates: at x = 300 on a screen 1280 wide, a width
  // of 1000 ends at 1300 and fails.
  XTranslateCoordinates(m_display, m_window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
  const int screen = DefaultScreen(m_display);
  return x >= 0 && y >= 0 && x + width <= DisplayWidth(m_display, screen) &&
         y + height <= DisplayHeight(m_display, screen);
}

std::vector<std::uint32_t> CHostWindow::Pixels(int width, int height) {
  // Reading past the screen's edge is an X error, which ends the process.
  if (!OnScreen(width, height)) return {};
  XSync(m_display, False);
  XImage* image = XGetImage(m_display, m_window, 0, 0, width, height, AllPlanes, ZPixmap);
  std::vector<std::uint32_t> pixels;
  if (!image) return pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels.push_back(std::uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF);
  XDestroyImage(image);
  return pixels;
}

void WritePng(const std::vector<std::uint32_t>& pixels, int width, int height, const std::string& path) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  auto* data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface));
  // Cairo gives the stride in bytes; divided by 4 it counts 32-bit pixels, and may exceed width.
  const int stride = cairo_image_surface_get_stride(surface) / 4;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) data[y * stride + x] = pixels[std::size_t(y * width + x)];
  // Cairo must be told that its memory was written directly, before it reads the surface again.
  cairo_surface_mark_dirty(surface);
  cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
}

}  // namespace VST3TestHost
