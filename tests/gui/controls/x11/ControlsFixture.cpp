/*
 * Plays the user against the test window through XTest and reads the outcome from the window's
 * virtual back buffer. Click, Type and Key end in Settle(), while MoveTo and Button only sync the
 * `user` connection. The counting helpers and Shot() call Pixel() first to bring the buffer up to
 * date, then read it directly. Positions are relative to the window's client area.
 */
#include "tests/gui/controls/x11/ControlsFixture.h"

#include <cstdlib>

#include "gui/windowing/WidgetBase.h"

// After the test framework: X's macros clash with its names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace Wexel::GUI::Testing {

void ControlsX11::SetUp() {
  X11Test::SetUp();
  // A fatal assertion in the base only returns from the base's own SetUp, so its outcome is
  // checked here.
  if (IsSkipped() || HasFatalFailure()) return;
  ASSERT_TRUE(Open(window, {400, 300}));
  background = std::make_unique<CTestWidget>("background");
  background->SetSize({400, 300});
  background->SetColour(0.5, 0.5, 0.5);
  ASSERT_TRUE(background->CreateInWindow(&window));
  Focus(window.GetHandle());
}

void ControlsX11::TearDown() {
  // The background lives in the window, so it goes first.
  background.reset();
  window.Destroy();
  X11Test::TearDown();
}

void ControlsX11::MoveTo(int x, int y) {
  const Core::C2DPoint origin = GetNativeClientOrigin(window.GetHandle());
  XTestFakeMotionEvent(user, -1, origin.x + x, origin.y + y, CurrentTime);
  XSync(user, False);
}

// Without a Settle() here, a test can hold the button down across a MoveTo().
void ControlsX11::Button(unsigned button, bool press) {
  XTestFakeButtonEvent(user, button, press ? True : False, CurrentTime);
  XSync(user, False);
}

void ControlsX11::Click(int x, int y, unsigned button) {
  MoveTo(x, y);
  Button(button, true);
  Button(button, false);
  Settle();
}

void ControlsX11::Type(const std::string& text) {
  for (unsigned char c : text) {
    // Latin letters have keysyms equal to their character codes; capitals also need Shift held.
    if (c >= 'A' && c <= 'Z')
      PressKey(c, XK_Shift_L);
    else
      PressKey(c == ' ' ? XK_space : c);
  }
  Settle();
}

void ControlsX11::Key(unsigned long keysym, unsigned long modifier) {
  PressKey(keysym, modifier);
  Settle();
}

std::uint32_t ControlsX11::Pixel(int x, int y) {
  Settle();
  UpdateVirtualHost(window.GetHandle());
  cairo_surface_t* buffer = GetVirtualBackBuffer(window.GetHandle());
  // No real pixel can equal this value, since results are masked to 24 bits.
  if (buffer == nullptr) return 0xFFFFFFFFu;
  cairo_surface_flush(buffer);
  const unsigned char* data = cairo_image_surface_get_data(buffer);
  const int stride = cairo_image_surface_get_stride(buffer);
  // The stride is in bytes, so the row offset is added before the cast.
  return reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] & 0xFFFFFF;
}

namespace {
// The buffer must exist and contain r. Right and bottom edges are exclusive: {22, 24, 9, 9} covers
// x 22 to 30.
template <class F>
int CountWhere(NativeHandle window, Core::C2DRectangle r, F&& test) {
  cairo_surface_t* buffer = GetVirtualBackBuffer(window);
  const unsigned char* data = cairo_image_surface_get_data(buffer);
  const int stride = cairo_image_surface_get_stride(buffer);
  int n = 0;
  for (int y = r.y; y < r.y + r.height; ++y)
    for (int x = r.x; x < r.x + r.width; ++x)
      if (test(reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] & 0xFFFFFF)) ++n;
  return n;
}
}  // namespace

int ControlsX11::CountColour(Core::C2DRectangle r, std::uint32_t colour) {
  Pixel(0, 0);
  return CountWhere(window.GetHandle(), r, [colour](std::uint32_t p) { return p == colour; });
}

int ControlsX11::CountDark(Core::C2DRectangle r) {
  Pixel(0, 0);
  return CountWhere(window.GetHandle(), r, [](std::uint32_t p) {
    // All three channels must be below 0x60, so the grey 0x838383 is not dark.
    return (p >> 16 & 0xFF) < 0x60 && (p >> 8 & 0xFF) < 0x60 && (p & 0xFF) < 0x60;
  });
}

int ControlsX11::CountDiffering(Core::C2DRectangle r, std::uint32_t colour) {
  return r.width * r.height - CountColour(r, colour);
}

void ControlsX11::Shot(const char* name) {
  const char* dir = std::getenv("WEXEL_SCREENSHOT_DIR");
  if (dir == nullptr) return;
  Pixel(0, 0);
  cairo_surface_write_to_png(GetVirtualBackBuffer(window.GetHandle()),
                             (std::string(dir) + "/" + name + ".png").c_str());
}

void ControlsX11::ScreenShot(const char* name) {
  if (const char* dir = std::getenv("WEXEL_SCREENSHOT_DIR"))
    SaveScreenshot((std::string(dir) + "/" + name + ".png").c_str());
}

}  // namespace Wexel::GUI::Testing
