// Message boxes: the buttons they take, the answers of each way out, the window's
// properties and each style's icon.
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "gui/dialogs/MessageBox.h"
#include "gui/graphics/surface/DisplayScale.h"
#include "gui/windowing/FunctionCommand.h"
#include "gui/windowing/GuiLoop.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "tests/gui/controls/x11/ControlsFixture.h"

// After the test framework: X's macros clash with its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace Wexel::GUI::Testing {
namespace {

class MessageBoxX11 : public ControlsX11 {
 protected:
  // Shows the box; once it is on screen, act runs once (inside the box's modal loop).
  int Show(MessageBoxRequest request, std::function<void(NativeHandle)> act, CGuiLoop* on = nullptr) {
    CGuiLoop& driverLoop = on != nullptr ? *on : loop;
    bool done = false;
    CFunctionCommand driver([&] {
      const NativeHandle box = GetOpenMessageBox();
      if (done || box == 0 || !IsNativeWindowVisible(box)) return;
      done = true;
      driverLoop.RemoveTimer(&driver);
      act(box);
    });
    driverLoop.AddTimer(&driver, on != nullptr ? 0 : 5);
    request.owner = WindowHandle();
    const int answer = ShowMessageBox(request);
    driverLoop.RemoveTimer(&driver);
    EXPECT_TRUE(done);
    return answer;
  }
  // The box's pixels in the rectangle, read back from the server.
  std::vector<std::uint32_t> Grab(NativeHandle box, Core::C2DRectangle r) {
    Settle();
    std::vector<std::uint32_t> out;
    XImage* image = XGetImage(user, box, r.x, r.y, r.width, r.height, AllPlanes, ZPixmap);
    if (image == nullptr) return out;
    for (int y = 0; y < r.height; ++y)
      for (int x = 0; x < r.width; ++x) out.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
    XDestroyImage(image);
    return out;
  }
  static MessageBoxRequest Request(int buttons, int style = MessageBoxStyle::NoIcon) {
    MessageBoxRequest r;
    static const char* const kTexts[] = {"Yes", "No", "Cancel", "Help", "Fifth"};
    for (int i = 0; i < 4; ++i) r.buttons[i] = kTexts[i];
    r.buttonCount = buttons;
    r.text = "The preset has changed. Save the changes before loading another preset?";
    r.title = "Presets";
    r.style = style;
    return r;
  }
};

TEST(MessageBoxButtons, AtMostFourTextsLineFeedsAsSpacesCutOnACharacter) {
  MessageBoxRequest r;
  const char* five[] = {"Save\nall", "Discard", "Cancel", "Help"};
  for (int i = 0; i < 4; ++i) r.buttons[i] = five[i];
  r.buttonCount = 5;
  EXPECT_EQ(JoinMessageBoxButtons(r), "Save all\nDiscard\nCancel\nHelp");
  r.buttonCount = 0;
  EXPECT_EQ(JoinMessageBoxButtons(r), "");
  // 130 two-byte letters make 260 bytes: the cut keeps 129 whole letters.
  std::string long_;
  for (int i = 0; i < 130; ++i) long_ += "\xC3\xA9";
  r.buttons[0] = long_.c_str();
  r.buttonCount = 1;
  EXPECT_EQ(JoinMessageBoxButtons(r), long_.substr(0, 258));
}

TEST_F(MessageBoxX11, EnterTakesTheFirstButtonAndAClickItsButton) {
  EXPECT_EQ(Show(Request(4),
                 [&](NativeHandle box) {
                   EXPECT_EQ(ReadCardinals(box, "WM_TRANSIENT_FOR", "WINDOW"),
                             std::vector<long>{static_cast<long>(WindowHandle())});
                   const Atom modal = XInternAtom(user, "_NET_WM_STATE_MODAL", False);
                   EXPECT_EQ(ReadCardinals(box, "_NET_WM_STATE", "ATOM"),
                             std::vector<long>{static_cast<long>(modal)});
                   EXPECT_EQ(ReadCardinals(box, "_NET_WM_WINDOW_TYPE", "ATOM"),
                             std::vector<long>{
                                 static_cast<long>(XInternAtom(user, "_NET_WM_WINDOW_TYPE_DIALOG", False))});
                   EXPECT_EQ(ReadText(box, "_NET_WM_NAME"), "Presets");
                   PressKey(XK_Return);
                 }),
            0);
  // The second of three buttons, clicked: right-aligned, 75 wide with 8 between.
  EXPECT_EQ(Show(Request(3),
                 [&](NativeHandle box) {
                   const Core::C2DSize size = GetNativeClientSize(box);
                   const Core::C2DPoint origin = GetNativeClientOrigin(box);
                   const int x = size.width - 12 - 3 * 75 - 2 * 8 + 75 + 8 + 30;
                   ClickAt(origin.x + x, origin.y + size.height - 12 - 10);
                 }),
            1);
}

TEST_F(MessageBoxX11, EscapeTheCloseBoxAndTheTimeoutGiveMinusOne) {
  EXPECT_EQ(Show(Request(2), [&](NativeHandle) { PressKey(XK_Escape); }), -1);
  EXPECT_EQ(Show(Request(2), [&](NativeHandle box) { SendDeleteWindow(box); }), -1);
  // The owner is usable again afterwards.
  EXPECT_TRUE(IsNativeWindowEnabled(WindowHandle()));

  // A millisecond passes at each reading, so that the loop's timers come due; the
  // driver jumps past the timeout.
  struct CManualClock : System::IMonotonicClock {
    std::int64_t GetTicks() override { return now += 1'000'000; }
    std::int64_t GetFrequency() override { return 1'000'000'000; }
    std::int64_t now = 1'000'000'000;
  } clock;
  CGuiLoop timed(&clock);
  MessageBoxRequest r = Request(1);
  r.timeout = 30;
  EXPECT_EQ(Show(
                r, [&](NativeHandle) { clock.now += 31'000'000'000; }, &timed),
            -1);
}

TEST_F(MessageBoxX11, EachStyleDrawsItsIcon) {
  const std::uint32_t expected[] = {0x005CBF, 0xCC1A1A, 0xFAC71A};
  for (int style = 1; style <= 3; ++style) {
    Show(Request(1, style), [&](NativeHandle box) {
      auto near = [](unsigned long a, std::uint32_t b) {
        for (int shift : {0, 8, 16})
          if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 2) return false;
        return true;
      };
      ASSERT_TRUE(Pump([&] { return near(PixelAt(box, 12 + 16, 12 + 28), expected[style - 1]); }))
          << std::hex << PixelAt(box, 12 + 16, 12 + 28);
      ScreenShot((std::string("messagebox-style") + std::to_string(style)).c_str());
      PressKey(XK_Return);
    });
  }
}

// At twice the display scale the box, its margins, icon and buttons take twice the pixels, so
// that the buttons' text, drawn at that scale, fits them; a click on the second button where it
// shows at that scale answers it.
TEST_F(MessageBoxX11, AtScaleTwoTheBoxItsIconAndItsButtonsTakeTwiceThePixels) {
  Core::C2DSize sizes[2];
  // One line at either scale: the wrapping width may break a longer text elsewhere.
  MessageBoxRequest request = Request(2, MessageBoxStyle::Information);
  request.text = "Save the changes to the preset?";
  for (const int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    Graphics::SetHostContentScale(scale == 1 ? 0 : scale);
    EXPECT_EQ(Show(request,
                   [&](NativeHandle box) {
                     sizes[scale - 1] = GetNativeClientSize(box);
                     const Core::C2DSize size = sizes[scale - 1];
                     // The icon's blue below its dot, the margin and the icon's middle scaled.
                     EXPECT_TRUE(Pump([&] {
                       return PixelAt(box, (12 + 16) * scale, (12 + 28) * scale) == 0x005CBF;
                     })) << std::hex
                         << PixelAt(box, (12 + 16) * scale, (12 + 28) * scale);
                     ScreenShot(scale == 1 ? "messagebox-1x" : "messagebox-2x");
                     const Core::C2DPoint origin = GetNativeClientOrigin(box);
                     const int x = size.width - (12 + 37) * scale, y = size.height - (12 + 10) * scale;
                     ClickAt(origin.x + x, origin.y + y);
                   }),
              1);
  }
  Graphics::SetHostContentScale(0);
  // Hinted text is a few pixels off an exact double.
  EXPECT_NEAR(sizes[1].width, 2 * sizes[0].width, 0.06 * 2 * sizes[0].width);
  EXPECT_NEAR(sizes[1].height, 2 * sizes[0].height, 0.06 * 2 * sizes[0].height);
}

// The skin loader's report of 100 errors: a box of the work area's height at most, its text
// scrolling by the wheel and the keys, its OK button on screen, at one and two times the scale.
TEST_F(MessageBoxX11, AReportTooLongForTheScreenScrollsInsideABoxThatFits) {
  std::string report = "There were errors while loading the skin:";
  for (int i = 1; i <= 100; ++i)
    report += "\nerror: element TABLE_ROW " + std::to_string(i) + ": no table to place the row in";
  report += "\nToo many messages emitted, stopping now.";
  MessageBoxRequest request = Request(1, MessageBoxStyle::Error);
  request.buttons[0] = "OK";
  request.text = report.c_str();
  request.title = "WEXML Loading Error";
  const Core::C2DRectangle screen = GetVirtualScreen();
  for (const int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    Graphics::SetHostContentScale(scale == 1 ? 0 : scale);
    EXPECT_EQ(
        Show(request,
             [&](NativeHandle box) {
               const Core::C2DPoint origin = GetNativeClientOrigin(box);
               const Core::C2DSize size = GetNativeClientSize(box);
               EXPECT_GE(origin.y, screen.y);
               EXPECT_LE(origin.y + size.height, screen.y + screen.height);
               EXPECT_LE(origin.x + size.width, screen.x + screen.width);
               // The text's first lines, then lower ones after a wheel notch, a key and a page.
               const Core::C2DRectangle lines{(12 + 32 + 12) * scale, 12 * scale, 200 * scale, 60 * scale};
               auto picture = [&] { return Grab(box, lines); };
               const std::vector<std::uint32_t> first = picture();
               ScreenShot(scale == 1 ? "messagebox-report-1x" : "messagebox-report-2x");
               XTestFakeMotionEvent(user, -1, origin.x + lines.x + 20, origin.y + size.height / 2,
                                    CurrentTime);
               XTestFakeButtonEvent(user, Button5, True, CurrentTime);
               XTestFakeButtonEvent(user, Button5, False, CurrentTime);
               XSync(user, False);
               EXPECT_TRUE(Pump([&] { return picture() != first; })) << "the wheel scrolls the text";
               const std::vector<std::uint32_t> wheeled = picture();
               PressKey(XK_Next);
               EXPECT_TRUE(Pump([&] { return picture() != wheeled; })) << "Page Down scrolls it";
               PressKey(XK_Prior);
               PressKey(XK_Up);
               PressKey(XK_Up);
               PressKey(XK_Up);
               EXPECT_TRUE(Pump([&] { return picture() == first; })) << "back at the top";
               // OK, right-aligned at the bottom, is on screen: a click there answers it.
               const int x = size.width - (12 + 37) * scale, y = size.height - (12 + 11) * scale;
               ClickAt(origin.x + x, origin.y + y);
             }),
        0);
  }
  Graphics::SetHostContentScale(0);
}

// Without a window manager to place it, the box opens centred over its owner window.
TEST_F(MessageBoxX11, TheBoxOpensCentredOverItsOwner) {
  window.SetPosition({300, 250});
  ASSERT_TRUE(Pump([&] { return GetNativeClientOrigin(WindowHandle()).x == 300; }));
  EXPECT_EQ(Show(Request(2),
                 [&](NativeHandle box) {
                   const Core::C2DPoint o = GetNativeClientOrigin(box);
                   const Core::C2DSize s = GetNativeClientSize(box);
                   EXPECT_NEAR(o.x + s.width / 2, 300 + 200, 1);
                   EXPECT_NEAR(o.y + s.height / 2, 250 + 150, 1);
                   PressKey(XK_Escape);
                 }),
            -1);
}

}  // namespace
}  // namespace Wexel::GUI::Testing
