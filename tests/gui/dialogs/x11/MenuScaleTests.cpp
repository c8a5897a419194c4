// Menus at the scale of the window they open over: inside a host's window, an editor
// widget at the display scale or at a scale of its own (a zoomed skin) gets menus whose
// rows, text, marks and margins grow together, and whose clicks still pick the row under
// the pointer.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "gui/dialogs/Menu.h"
#include "gui/graphics/surface/DisplayScale.h"
#include "gui/windowing/FunctionCommand.h"
#include "gui/windowing/GuiLoop.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "gui/windowing/NativeWindowRegistry.h"
#include "gui/windowing/PopupGrab.h"
#include "tests/gui/controls/x11/ControlsFixture.h"

// After the test framework: X's macros clash with its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace Wexel::GUI::Testing {
namespace {

// What the menu window shows, read back from the server.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  // Pixels of ink (every channel below 0x60) in the rectangle.
  int Dark(Core::C2DRectangle r) const {
    int n = 0;
    for (int y = std::max(0, r.y); y < std::min(height, r.y + r.height); ++y)
      for (int x = std::max(0, r.x); x < std::min(width, r.x + r.width); ++x) {
        const std::uint32_t p = pixels[static_cast<std::size_t>(y * width + x)];
        n += ((p >> 16) & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60;
      }
    return n;
  }
  int Count(Core::C2DRectangle r, std::uint32_t colour) const {
    int n = 0;
    for (int y = std::max(0, r.y); y < std::min(height, r.y + r.height); ++y)
      for (int x = std::max(0, r.x); x < std::min(width, r.x + r.width); ++x)
        n += pixels[static_cast<std::size_t>(y * width + x)] == colour;
    return n;
  }
};

// What one pop-up showed and answered.
struct Shown {
  Core::C2DSize size;
  Picture picture;
  int submenuTop = 0;  // the sub-menu's top below the menu's
  int answer = -2;
};

class MenuScaleX11 : public ControlsX11 {
 protected:
  void SetUp() override {
    ControlsX11::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    menu.AddItem("Copy", "C");
    menu.CheckItem(0, true);
    menu.AddSeparator();
    menu.AddItem("Paste special", nullptr);
    menu.AddItem("Greyed", nullptr);
    menu.EnableItem(3, false);
    auto* sub = new CMenu("More");
    sub->AddItem("First", nullptr);
    menu.AddSubMenu(sub, 1);
  }
  void TearDown() override {
    Graphics::SetHostContentScale(0);
    ControlsX11::TearDown();
  }

  Picture Read(NativeHandle window) {
    Settle();
    Picture p;
    XWindowAttributes a;
    if (!XGetWindowAttributes(user, window, &a) || a.map_state != IsViewable) return p;
    XImage* image = XGetImage(user, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (image == nullptr) return p;
    p.width = a.width;
    p.height = a.height;
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x) p.pixels.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
    XDestroyImage(image);
    return p;
  }

  // Opens the menu over the editor, reads it back, hovers the last row for the sub-menu,
  // then clicks at the middle of the third row, which the given row height places.
  Shown PopUp(IWidget& editor, double scale, const char* shot) {
    Shown shown;
    // The pointer off the menu: it would highlight the row it is over.
    XTestFakeMotionEvent(user, -1, 1000, 740, CurrentTime);
    XSync(user, False);
    int step = 0, rounds = 0;
    auto px = [scale](double units) { return static_cast<int>(units * scale + 0.5); };
    CFunctionCommand driver([&] {
      const std::vector<NativeHandle> open = GetOpenMenuWindows();
      if (open.empty() || !IsNativeWindowVisible(open[0])) return;
      const Core::C2DPoint origin = GetNativeClientOrigin(open[0]);
      if (step == 0 && ++rounds > 10) {
        rounds = 0;
        shown.size = GetNativeClientSize(open[0]);
        shown.picture = Read(open[0]);
        // Rows: margin, Copy, separator, Paste special, Greyed, More, margin.
        row = (shown.size.height - 2 * px(2) - px(7)) / 4;
        XTestFakeMotionEvent(user, -1, origin.x + px(30), origin.y + px(2) + px(7) + 3 * row + row / 2,
                             CurrentTime);
        XSync(user, False);
        step = 1;
      } else if (step == 1 && open.size() == 2 && IsNativeWindowVisible(open[1]) && ++rounds > 10) {
        // A few rounds for both menus to paint.
        rounds = 0;
        ScreenShot(shot);
        shown.submenuTop = GetNativeClientOrigin(open[1]).y - origin.y;
        ClickAt(origin.x + px(30), origin.y + px(2) + row + px(7) + row / 2);
        step = 2;
      } else if (step == 2 && ++rounds > 40) {
        PressKey(XK_Escape);  // the click picked no item: end the menu anyway
      }
    });
    loop.AddTimer(&driver, 5);
    shown.answer = menu.PopupForWidget(&editor, NativeClientToScreen(editor.GetHandle(), {40, 40}));
    loop.RemoveTimer(&driver);
    EXPECT_EQ(GetPopupGrabTop(), 0u);
    return shown;
  }

  CPopupMenu menu;
  int row = 0;
};

TEST_F(MenuScaleX11, RowsMarksAndClicksFollowTheScaleOfTheWindowTheMenuOpensOver) {
  struct Case {
    const char* name;
    double display;  // the host's content scale; 0: none
    double window;   // the editor window's own scale; 0: none
    double expected;
  };
  const Case cases[] = {
      {"menu-scale-1x", 0, 0, 1},
      {"menu-scale-display-2x", 2, 0, 2},
      {"menu-scale-zoomed-2x", 0, 2, 2},
      {"menu-scale-zoomed-1x-display-2x", 2, 1, 1},
  };
  Shown reference;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Graphics::SetHostContentScale(c.display);
    // A host's window with the editor inside, as a plug-in's editor is.
    XSetWindowAttributes attributes{};
    attributes.background_pixel = 0x404040;
    const Window host = XCreateWindow(user, DefaultRootWindow(user), 0, 0, 600, 400, 0, CopyFromParent,
                                      InputOutput, CopyFromParent, CWBackPixel, &attributes);
    XMapWindow(user, host);
    XSync(user, False);
    auto editorOwned = std::make_unique<CTestWidget>("editor");
    CTestWidget& editor = *editorOwned;
    editor.SetPosition({10, 10});
    editor.SetSize({560, 360});
    editor.SetColour(0.5, 0.5, 0.5);
    ASSERT_TRUE(editor.CreateChildWindow(host, true, true, 0));
    ASSERT_TRUE(Pump([&] { return IsNativeWindowVisible(editor.GetHandle()); }));
    SetNativeWindowScale(editor.GetHandle(), c.window);
    // Asked of a virtual child in the editor, as a skin's controls ask.
    auto controlOwned = std::make_unique<CTestWidget>("control");
    CTestWidget& control = *controlOwned;
    control.SetPosition({20, 20});
    control.SetSize({40, 20});
    ASSERT_TRUE(control.CreateChildWindow(editor.GetHandle(), true, false, 0));
    EXPECT_EQ(GetNativeWindowScale(control.GetHandle()), c.expected);

    const Shown shown = PopUp(control, c.expected, c.name);
    const double s = c.expected;
    EXPECT_EQ(shown.answer, 2) << "a click on the third row picks the third item";
    if (c.expected == 1 && c.display == 0) {
      reference = shown;
      // The layout menus have always had at this scale.
      EXPECT_EQ(row, 22);
      EXPECT_EQ(shown.submenuTop, 2 + 22 + 7 + 22 + 22 - 2);
    }
    ASSERT_GT(reference.size.width, 0);
    // Text is measured in the scaled font: sizes within a few pixels of the scaled ones.
    EXPECT_NEAR(shown.size.width, reference.size.width * s, 4 * s);
    EXPECT_NEAR(shown.size.height, reference.size.height * s, 4 * s);
    EXPECT_NEAR(shown.submenuTop, reference.submenuTop * s, 4 * s);
    // Check mark, text, separator and arrow each cover about the scale squared times
    // their pixels at scale one.
    const auto area = [](double k, int x, int y, int w, int h) {
      return Core::C2DRectangle{static_cast<int>(x * k), static_cast<int>(y * k), static_cast<int>(w * k),
                                static_cast<int>(h * k)};
    };
    const auto rightArea = [&](const Shown& m, double k, int y, int w, int h) {
      return Core::C2DRectangle{m.size.width - static_cast<int>(w * k), static_cast<int>(y * k),
                                static_cast<int>(w * k), static_cast<int>(h * k)};
    };
    const double low = s * s * 0.7, high = s * s * 1.4;
    const int check = reference.picture.Dark(area(1, 2, 2, 18, 22));
    const int text = reference.picture.Dark(area(1, 20, 31, 120, 22));
    const int arrow = reference.picture.Dark(rightArea(reference, 1, 75, 18, 22));
    const int separator = reference.picture.Count(area(1, 2, 24, 200, 7), 0xADADAD);
    ASSERT_GT(check * text * arrow * separator, 0);
    const double checkRatio = shown.picture.Dark(area(s, 2, 2, 18, 22)) / double(check);
    const double textRatio = shown.picture.Dark(area(s, 20, 31, 120, 22)) / double(text);
    const double arrowRatio = shown.picture.Dark(rightArea(shown, s, 75, 18, 22)) / double(arrow);
    const double separatorRatio = shown.picture.Count(area(s, 2, 24, 200, 7), 0xADADAD) / double(separator);
    for (const double ratio : {checkRatio, textRatio, arrowRatio, separatorRatio}) {
      EXPECT_GE(ratio, low);
      EXPECT_LE(ratio, high);
    }
    controlOwned.reset();
    editorOwned.reset();
    XDestroyWindow(user, host);
    XSync(user, False);
    Graphics::SetHostContentScale(0);
  }
}

}  // namespace
}  // namespace Wexel::GUI::Testing
