/*
 * Plays the person and the window manager over a second connection, `user`, while `loop` runs the
 * client under test on its own connection. The server is the only meeting point of the two, so the
 * property readers first XSync the tested client's connection; otherwise its requests could still
 * sit in a buffer while `user` looks. The input helpers only get events as far as the server: the
 * tested windows hear them when a later Pump or Settle runs the loop. SetUp has to open `user`
 * before any helper runs, and TearDown expects no native window to be left.
 */
#include "tests/gui/windowing/x11/X11Fixture.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <cairo.h>

#include "gui/windowing/NativeWindowFunctions.h"
#include "gui/windowing/NativeWindowRegistry.h"
#include "gui/windowing/VirtualChildren.h"
#include "gui/windowing/x11/X11Display.h"

namespace Wexel::GUI::Testing {

void X11Test::SetUp() {
  // The skip returns from SetUp before `user` is opened, so it stays null and TearDown has to
  // check for that.
  if (CX11Display::Get().GetDisplay() == nullptr) GTEST_SKIP() << "no X server (run under xvfb-run)";
  user = XOpenDisplay(nullptr);
  ASSERT_NE(user, nullptr);
}

void X11Test::TearDown() {
  if (user != nullptr) XCloseDisplay(user);
  // Every window of a test is gone with its objects.
  EXPECT_EQ(GetNativeWindowCount(), 0u);
}

bool X11Test::Pump(const std::function<bool()>& done) { return loop.RunUntil(done, 5'000'000'000); }

bool X11Test::Open(CFrameWindow& window, Core::C2DSize size) {
  window.SetSize(size);
  if (!window.Create(0)) return false;
  // The server maps a window asynchronously, so a successful Create is followed by a wait until
  // the window is seen as visible.
  return Pump([&] { return IsNativeWindowVisible(window.GetHandle()); });
}

void X11Test::Settle() {
  // The order matters: first the server handles what `user` sent, then the second round trip
  // brings the resulting events into our client's queue, where the loop below finds them.
  XSync(user, False);
  XSync(CX11Display::Get().GetDisplay(), False);
  while (loop.RunOnce(0)) {
  }
  // Damage that came within a frame of the last paint is painted a frame on (a loop of the
  // test's own on a test clock paints when its test moves the clock).
  // So does a motion that came within a frame of the last paint, handed on at the frame's time.
  if (CGuiLoop::Current() == &loop && (IsVirtualPaintPending() || IsPointerMotionPending()))
    Pump([] { return !IsVirtualPaintPending() && !IsPointerMotionPending(); });
}

std::vector<long> X11Test::ReadCardinals(NativeHandle window, const char* property, const char* typeName) {
  XSync(CX11Display::Get().GetDisplay(), False);
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<long> values;
  const Atom wanted = XInternAtom(user, typeName, False);
  // The length counts 32-bit units, so at most 64 values are read. A property of another type
  // yields no items, hence an empty vector, just like a missing one.
  if (XGetWindowProperty(user, window, XInternAtom(user, property, False), 0, 64, False, wanted, &type,
                         &format, &items, &after, &data) == Success &&
      data != nullptr && format == 32) {
    const auto* longs = reinterpret_cast<const long*>(data);
    // Xlib hands format 32 data over as an array of long, even where long has 64 bits. The mask
    // drops a sign extension: a stored 0xFFFFFFFF reads as 4294967295 and not as -1.
    for (unsigned long i = 0; i < items; ++i) values.push_back(longs[i] & 0xFFFFFFFFL);
  }
  if (data != nullptr) XFree(data);
  return values;
}

std::string X11Test::ReadText(NativeHandle window, const char* property) {
  XSync(CX11Display::Get().GetDisplay(), False);
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  std::string text;
  // 1024 units of four bytes: text beyond 4096 bytes is cut off.
  if (XGetWindowProperty(user, window, XInternAtom(user, property, False), 0, 1024, False, AnyPropertyType,
                         &type, &format, &items, &after, &data) == Success &&
      data != nullptr && format == 8) {
    text.assign(reinterpret_cast<const char*>(data), items);
  }
  if (data != nullptr) XFree(data);
  return text;
}

bool X11Test::HasProperty(NativeHandle window, const char* property) {
  XSync(CX11Display::Get().GetDisplay(), False);
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  // Only the type is of interest. The server reports None for a missing property, while one with
  // an empty value still has a type and counts as present.
  XGetWindowProperty(user, window, XInternAtom(user, property, False), 0, 1, False, AnyPropertyType, &type,
                     &format, &items, &after, &data);
  if (data != nullptr) XFree(data);
  return type != None;
}

void X11Test::SendDeleteWindow(NativeHandle window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(user, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(user, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window,
  // whatever events that client has selected.
  XSendEvent(user, window, False, NoEventMask, &event);
  XFlush(user);
}

void X11Test::Focus(NativeHandle window) {
  // Focusing a window that is not viewable is an X error, which by default ends the process, so
  // visibility comes first.
  ASSERT_TRUE(Pump([&] { return IsNativeWindowVisible(window); }));
  XSetInputFocus(user, window, RevertToParent, CurrentTime);
  XSync(user, False);
  ASSERT_TRUE(Pump([&] { return HasNativeFocus(window); }));
}

namespace {
// A key code without symbols, to map a keysym the keyboard lacks.
KeyCode SpareKeyCode(Display* d) {
  int low = 0, high = 0, per = 0;
  XDisplayKeycodes(d, &low, &high);
  KeySym* map = XGetKeyboardMapping(d, static_cast<KeyCode>(low), high - low + 1, &per);
  KeyCode spare = 0;
  // Searches from the highest code down. Zero can stand for "none found" because X key codes start
  // at 8.
  for (int k = high; k >= low && spare == 0; --k) {
    bool empty = true;
    // The map holds `per` symbols for each code, starting at `low`: with low 8 and per 7, the
    // symbols of code 10 start at index 14.
    for (int i = 0; i < per; ++i) empty = empty && map[(k - low) * per + i] == NoSymbol;
    if (empty) spare = static_cast<KeyCode>(k);
  }
  XFree(map);
  return spare;
}
}  // namespace

void X11Test::PressKey(unsigned long keysym, unsigned long modifier) {
  KeyCode code = XKeysymToKeycode(user, keysym);
  if (code == 0) {
    code = SpareKeyCode(user);
    ASSERT_NE(code, 0);
    // The same symbol on both levels, so the key means the same with and without Shift.
    KeySym symbols[2] = {keysym, keysym};
    XChangeKeyboardMapping(user, code, 2, symbols, 1);
    XSync(user, False);
    // Our client sees the new mapping before the key.
    Settle();
  }
  // The modifier goes down before the key and up after it, so that the key event carries its
  // state. A modifier the keyboard lacks gives code 0 and is left out.
  const KeyCode modifierCode = modifier != 0 ? XKeysymToKeycode(user, modifier) : 0;
  if (modifierCode != 0) XTestFakeKeyEvent(user, modifierCode, True, CurrentTime);
  XTestFakeKeyEvent(user, code, True, CurrentTime);
  XTestFakeKeyEvent(user, code, False, CurrentTime);
  if (modifierCode != 0) XTestFakeKeyEvent(user, modifierCode, False, CurrentTime);
  XSync(user, False);
}

unsigned long X11Test::PixelAt(NativeHandle window, int x, int y) {
  // A window our connection has mapped may not be viewable for this one yet: reading it then
  // would be an error that ends the process, so it reads as no pixel and the pump goes on.
  XWindowAttributes attributes;
  // The bounds are checked too, since XGetImage fails with an X error for a point outside the
  // window. The value returned instead has bits above 0xFFFFFF, so it can't equal a real pixel.
  if (!XGetWindowAttributes(user, window, &attributes) || attributes.map_state != IsViewable || x < 0 ||
      y < 0 || x >= attributes.width || y >= attributes.height)
    return ~0UL;
  XImage* image = XGetImage(user, window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return ~0UL;
  const unsigned long pixel = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  return pixel & 0xFFFFFF;
}

void X11Test::SaveScreenshot(const char* path) {
  XSync(CX11Display::Get().GetDisplay(), False);
  const Window root = DefaultRootWindow(user);
  XWindowAttributes attributes;
  XGetWindowAttributes(user, root, &attributes);
  XImage* image = XGetImage(user, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (image == nullptr) return;
  cairo_surface_t* png = cairo_image_surface_create(CAIRO_FORMAT_RGB24, attributes.width, attributes.height);
  auto* pixels = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(png));
  // The stride is in bytes and the loop below indexes whole pixels of four bytes.
  const int stride = cairo_image_surface_get_stride(png) / 4;
  for (int y = 0; y < attributes.height; ++y)
    for (int x = 0; x < attributes.width; ++x)
      pixels[y * stride + x] = static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
  // Cairo has to be told that the pixels were written behind its back before it uses the surface
  // again.
  cairo_surface_mark_dirty(png);
  cairo_surface_write_to_png(png, path);
  cairo_surface_destroy(png);
  XDestroyImage(image);
}

bool X11Test::OtherClientCanGrabPointer() {
  XSync(CX11Display::Get().GetDisplay(), False);
  // The server refuses this grab while another client holds the pointer, which is how a grab left
  // over by our client shows.
  const int status = XGrabPointer(user, DefaultRootWindow(user), False, ButtonPressMask, GrabModeAsync,
                                  GrabModeAsync, None, None, CurrentTime);
  if (status == GrabSuccess) XUngrabPointer(user, CurrentTime);
  XSync(user, False);
  return status == GrabSuccess;
}

void X11Test::ClickAt(int x, int y, unsigned button) {
  XTestFakeMotionEvent(user, -1, x, y, CurrentTime);
  XTestFakeButtonEvent(user, button, True, CurrentTime);
  XTestFakeButtonEvent(user, button, False, CurrentTime);
  XSync(user, False);
}

}  // namespace Wexel::GUI::Testing
