/*
 * Checks the keyboard, mouse and cursor functions of scripts against a live X server. The fixture
 * opens a second X connection, user, and fakes keys, buttons and motion on it through XTest, while
 * Int runs a snippet and returns its result. Syncing that connection makes the server handle the
 * faked input before a script looks. The cursor tests hand the engine a window and then count live
 * cursors or read the pixels shown on screen. Without an X server the tests are skipped.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "scripting/ASEngine.h"
#include "scripting/ASKeyboardMouse.h"
#include "tests/scripting/ScriptTestSupport.h"

// After the test headers: the X headers define None.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

#include "gui/windowing/x11/X11Display.h"

using namespace Wexel::AngelScriptEngine;
using Wexel::ScriptTest::CLineLog;
using Wexel::ScriptTest::Evaluate;

namespace {

class ScriptInput : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping returns before user is opened, and TearDown still runs, which is why it checks the
    // pointer.
    if (Wexel::GUI::CX11Display::Get().GetDisplay() == nullptr)
      GTEST_SKIP() << "no X server (run under xvfb-run)";
    user = XOpenDisplay(nullptr);
    ASSERT_NE(user, nullptr);
    ASSERT_TRUE(engine.Initialize(&log));
    engine.SetMessageLog(&log);
    ASSERT_TRUE(engine.RequireNamespace("Wz::GUI"));
    EXPECT_TRUE(log.lines.empty()) << log.Joined();
  }
  void TearDown() override {
    if (user) XCloseDisplay(user);
  }
  int Int(const std::string& code) {
    // Also completes input that was sent without a sync of its own, such as the pointer motion.
    XSync(user, False);
    // No snippet here returns this number, so a failed evaluation cannot pass for an expected 0.
    int value = -12345;
    EXPECT_TRUE(Evaluate(engine, code, "int", value)) << code << "\n" << log.Joined();
    return value;
  }
  void Key(KeySym key, bool down) {
    // Key codes depend on the server's keyboard map, so the code is looked up from the symbol. The
    // last argument is a delay, and CurrentTime is 0, so there is none.
    XTestFakeKeyEvent(user, XKeysymToKeycode(user, key), down, CurrentTime);
    XSync(user, False);
  }
  void Button(unsigned button, bool down) {
    XTestFakeButtonEvent(user, button, down, CurrentTime);
    XSync(user, False);
  }
  Display* user = nullptr;
  CLineLog log;
  CASEngine engine;
};

// Each modifier has its own decimal digit, so one number shows them all: Shift, Ctrl and Alt
// together give 111.
const char* const kKeys =
    "return (Wz::Keyboard::IsShiftKeyDown() ? 1 : 0) + (Wz::Keyboard::IsCtrlKeyDown() ? 10 : 0) +\n"
    "(Wz::Keyboard::IsAltKeyDown() ? 100 : 0) + (Wz::Keyboard::IsCmdKeyDown() ? 1000 : 0);";

TEST_F(ScriptInput, ModifiersButtonsAndPosition) {
  EXPECT_EQ(Int(kKeys), 0);
  Key(XK_Shift_L, true);
  EXPECT_EQ(Int(kKeys), 1);
  Key(XK_Control_L, true);
  Key(XK_Alt_L, true);
  EXPECT_EQ(Int(kKeys), 111);
  // Pressed keys are state of the server and not of this test, so they are released again.
  Key(XK_Shift_L, false);
  Key(XK_Control_L, false);
  Key(XK_Alt_L, false);
  EXPECT_EQ(Int(kKeys), 0);

  // Screen -1 means the one the pointer is on.
  XTestFakeMotionEvent(user, -1, 123, 234, CurrentTime);
  // 123 * 1000 + 234 = 123234, so one result checks both coordinates.
  EXPECT_EQ(Int("return Wz::Mouse::GetXPosition() * 1000 + Wz::Mouse::GetYPosition();"), 123234);
  // Bit i is set while script button i is down.
  const char* const buttons =
      "int b = 0; for (uint i = 0; i < 6; ++i) if (Wz::Mouse::IsButtonDown(i)) b += 1 << i; return b;";
  EXPECT_EQ(Int(buttons), 0);
  Button(1, true);
  EXPECT_EQ(Int(buttons), 1);
  Button(1, false);
  Button(3, true);
  // X numbers the right button 3, scripts number it 1, and 1 << 1 is 2.
  EXPECT_EQ(Int(buttons), 2);
  Button(3, false);
  // With the buttons swapped, the right button is the primary one.
  unsigned char plain[256];
  const int count = XGetPointerMapping(user, plain, 256);
  // The swap below touches the first and third entries, so the pointer needs at least three
  // buttons.
  ASSERT_GE(count, 3);
  unsigned char swapped[256];
  std::copy(plain, plain + count, swapped);
  std::swap(swapped[0], swapped[2]);
  ASSERT_EQ(XSetPointerMapping(user, swapped, count), MappingSuccess);
  Button(3, true);
  EXPECT_EQ(Int(buttons), 1);
  Button(3, false);
  // The mapping holds for the whole server, so it is restored. Button 3 is released first, because
  // the server refuses with MappingBusy to remap a button that is down.
  XSetPointerMapping(user, plain, count);
}

TEST_F(ScriptInput, CursorsByNameAndTheirLifetime) {
  const char* const names[] = {"normal",        "hand", "cross", "size",  "size_h",  "size_v", "size_up_left",
                               "size_up_right", "wait", "no",    "Ibeam", "working", "up",     "open_hand"};
  for (const char* name : names)
    EXPECT_EQ(Int(std::string("return Wz::Mouse::LoadCursor(\"system::") + name + "\") is null ? 0 : 1;"), 1)
        << name;
  // Names are matched with their case: Ibeam loads above, ibeam does not.
  EXPECT_EQ(Int("return Wz::Mouse::LoadCursor(\"system::ibeam\") is null ? 0 : 1;"), 0);
  EXPECT_EQ(Int("return Wz::Mouse::LoadCursor(\"\") is null ? 0 : 1;"), 0);
  EXPECT_TRUE(log.lines.empty()) << log.Joined();  // neither was looked up as a file
  // Not the prefix: a cursor file, which the sandbox refuses (no skin folder here).
  EXPECT_EQ(Int("return Wz::Mouse::LoadCursor(\"System::hand\") is null ? 0 : 1;"), 0);
  EXPECT_EQ(log.Joined(), "LoadCursor: access to 'System::hand' refused: outside the skin's folders\n");

  Display* display = Wexel::GUI::CX11Display::Get().GetDisplay();
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 50, 50, 0, 0, 0);
  engine.SetCursorWindow(window);
  const int before = CountScriptCursors();
  EXPECT_EQ(Int("Wz::Mouse::Cursor@ c = Wz::Mouse::LoadCursor(\"system::hand\");\n"
                "for (int i = 0; i < 100; ++i) Wz::Mouse::SetCursor(c);\n"
                "Wz::Mouse::SetCursor(null); return 1;"),
            1);
  // If loading the cursor or any of the hundred SetCursor calls left a reference behind, the count
  // would stay higher than before.
  EXPECT_EQ(CountScriptCursors(), before);
  XDestroyWindow(display, window);
  XSync(display, False);
}

// What the screen shows over the window: a null cursor hides it, where a window without a
// cursor of its own would show its parent's.
TEST_F(ScriptInput, ANullCursorHidesTheCursorOverTheWindow) {
  Display* display = Wexel::GUI::CX11Display::Get().GetDisplay();
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 60, 60, 0, 0, 0);
  XMapWindow(display, window);
  // The cursor image is the one at the pointer's place, so the pointer is moved to the middle of
  // the window.
  XWarpPointer(display, None, window, 0, 0, 0, 0, 30, 30);
  XSync(display, False);
  engine.SetCursorWindow(window);
  const auto visiblePixels = [&] {
    XSync(display, False);
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    // With -1 both checks below fail, so a missing image cannot pass for a hidden cursor.
    if (image == nullptr) return -1;
    int visible = 0;
    // Pixels are ARGB with alpha in bits 24 to 31, so every pixel that is not fully transparent
    // counts.
    for (int i = 0; i < image->width * image->height; ++i) visible += (image->pixels[i] >> 24) != 0;
    XFree(image);
    return visible;
  };
  // A visible cursor is set first, so that the later zero can be put down to the null cursor.
  EXPECT_EQ(Int("Wz::Mouse::SetCursor(Wz::Mouse::LoadCursor(\"system::open_hand\")); return 1;"), 1);
  EXPECT_GT(visiblePixels(), 0);
  EXPECT_EQ(Int("Wz::Mouse::SetCursor(null); return 1;"), 1);
  EXPECT_EQ(visiblePixels(), 0);
  XDestroyWindow(display, window);
  XSync(display, False);
}

}  // namespace
