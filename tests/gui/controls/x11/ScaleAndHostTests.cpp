// Every control at display scale two and inside a host's window: laid out at
// twice the size they keep their pictures, and they paint inside the host.
#include <algorithm>
#include <memory>
#include <string>

#include "core/CaptureText.h"
#include "gui/controls/Button.h"
#include "gui/controls/CheckBox.h"
#include "gui/controls/DropDownList.h"
#include "gui/controls/ScrollablePane.h"
#include "gui/controls/TabWidget.h"
#include "gui/controls/TextEditBox.h"
#include "gui/graphics/surface/DisplayScale.h"
#include "tests/gui/controls/x11/ControlsFixture.h"

// After the test framework: X's macros clash with its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace Wexel::GUI::Testing {
namespace {

// One of each control, laid out in units of the display scale.
struct CControlSet {
  // The edit box receives the address of text, which is declared before it and therefore is built
  // earlier and destroyed later.
  explicit CControlSet(double scale) : s(scale), edit(&text) {}
  // Fractions are cut off: 9 units at scale 1.5 give 13 pixels.
  int Px(int units) const { return static_cast<int>(units * s); }
  Core::C2DRectangle Px(Core::C2DRectangle r) const { return {Px(r.x), Px(r.y), Px(r.width), Px(r.height)}; }
  void Place(IWidget& w, Core::C2DRectangle r) {
    w.SetPosition({Px(r.x), Px(r.y)});
    w.SetSize({Px(r.width), Px(r.height)});
  }
  // Places the controls, creates them on the parent and then fills them. The order matters for the
  // list, which refuses items before it is created. The first creation that fails ends the chain
  // and returns false, with the controls after it not created.
  bool Build(IWidget* parent) {
    font.GetDescription().SetSize(Px(9), Graphics::kFontSizeCharacter);
    button.SetText("Push");
    Place(button, kButton);
    box.SetText("Bypass");
    Place(box, kBox);
    Place(list, kList);
    Place(edit, kEdit);
    Place(tabs, kTabs);
    Place(pane, kPane);
    pane.ShowVerticalScrollBar(true);
    // Only these three take the set's font; the check box and the tabs draw with their default in
    // either case.
    if (ownFonts) {
      button.SetFont(font);
      list.SetFont(font);
      edit.SetFont(font);
    }
    if (!(button.CreateOwnedByWidget(parent) && box.CreateOwnedByWidget(parent) &&
          list.CreateOwnedByWidget(parent) && edit.CreateOwnedByWidget(parent) &&
          tabs.CreateOwnedByWidget(parent) && pane.CreateOwnedByWidget(parent)))
      return false;
    for (const char* item : {"Low", "Mid", "High"}) list.AddItem(item);
    list.SetSelection(1);
    box.SetChecked(true);
    // Allocated with new because the tab widget takes ownership of a page added with 1 as the
    // third argument and deletes it.
    auto* page = new CTestWidget("page");
    // The strip height is already in pixels, so only the margin goes through Px. The page's bottom
    // does not depend on the strip: it lies 2 + 96 = 98 units below the top of the tabs.
    page->SetPosition({Px(2), tabs.GetStripHeight() + Px(2)});
    page->SetSize({Px(kTabs.width - 4), Px(kTabs.height - 4) - tabs.GetStripHeight()});
    page->SetColour(1, 0, 0);
    tabs.AddPage(page, "General", 1, nullptr);
    // Three times as high as the pane, so the vertical bar has a range to scroll.
    content.SetSize({Px(kPane.width), Px(kPane.height * 3)});
    content.SetColour(0, 0, 1);
    pane.SetContent(&content, 0);
    return true;
  }

  // Positions and sizes in units. The rightmost edge is 270 and the lowest 170, so the set fits a
  // window of 280 x 180 units, which is 560 x 360 pixels at scale two.
  static constexpr Core::C2DRectangle kButton{10, 10, 70, 23}, kBox{10, 40, 90, 17}, kList{110, 10, 100, 23},
      kEdit{110, 40, 100, 23}, kTabs{10, 70, 150, 100}, kPane{170, 70, 100, 100};
  double s;
  // Read by Build, so a change has to come before that call.
  bool ownFonts = true;
  Graphics::CFont font;
  DataModel::CCaptureText text{"Gain"};
  Widgets::CButton button;
  CPlainCheckBox box;
  Widgets::CDropDownList list;
  Widgets::CTextEditBoxBase edit;
  Widgets::CTabWidget tabs;
  // Declared before the pane, so it outlives the pane that shows it.
  CTestWidget content{"content"};
  Widgets::CScrollablePane pane;
};

// Starts from the plain X11 fixture, without a ready window, so that a test can set the scale
// before it opens its own.
class ScaledControlsX11 : public X11Test {
 protected:
  // The scale is reset here and not in the tests, so it is also reset when a failed ASSERT ends a
  // test early.
  void TearDown() override {
    Graphics::SetHostContentScale(0);
    X11Test::TearDown();
  }
  // Pixels of ink (every channel below 0x60) in a window's rectangle.
  int CountDark(NativeHandle w, Core::C2DRectangle r) {
    int n = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
      for (int x = r.x; x < r.x + r.width; ++x) {
        const unsigned long p = PixelAt(w, x, y);
        // All three channels must be dark: 0x404040 counts as ink, while 0x808080 and the blue
        // 0x0000FF do not.
        if ((p >> 16 & 0xFF) < 0x60 && (p >> 8 & 0xFF) < 0x60 && (p & 0xFF) < 0x60) ++n;
      }
    return n;
  }
  // The rectangle that holds a window rectangle's ink (empty without any).
  Core::C2DRectangle InkBox(NativeHandle w, Core::C2DRectangle r) {
    // The bounds start inside out, the left one past the right one, so the first ink pixel sets
    // all four. Without ink they stay that way, and the test at the end returns the empty
    // rectangle.
    int x0 = r.x + r.width, y0 = r.y + r.height, x1 = r.x - 1, y1 = r.y - 1;
    // Fetches the rectangle in one request. It has to lie within the window, or the server answers
    // with an error.
    XImage* image = XGetImage(user, w, r.x, r.y, r.width, r.height, AllPlanes, ZPixmap);
    if (image == nullptr) return {};
    for (int y = 0; y < r.height; ++y)
      for (int x = 0; x < r.width; ++x) {
        const unsigned long p = XGetPixel(image, x, y);
        if ((p >> 16 & 0xFF) >= 0x60 || (p >> 8 & 0xFF) >= 0x60 || (p & 0xFF) >= 0x60) continue;
        // Image coordinates start at 0, so the rectangle's origin is added to get back to window
        // coordinates.
        x0 = std::min(x0, r.x + x), x1 = std::max(x1, r.x + x);
        y0 = std::min(y0, r.y + y), y1 = std::max(y1, r.y + y);
      }
    XDestroyImage(image);
    // Both bounds are inclusive: ink in columns 12 to 20 is 20 - 12 + 1 = 9 wide.
    return x1 < x0 ? Core::C2DRectangle{} : Core::C2DRectangle{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  }
  void Shot(const char* name) {
    if (const char* dir = std::getenv("WEXEL_SCREENSHOT_DIR"))
      SaveScreenshot((std::string(dir) + "/" + name + ".png").c_str());
  }
};

TEST_F(ScaledControlsX11, AtScaleTwoEveryControlTakesTwiceThePixels) {
  // Set before the window and the controls exist, so that all of them are created at scale two.
  Graphics::SetHostContentScale(2);
  ASSERT_EQ(Graphics::GetDisplayScale(), 2.0);
  CFrameWindow window;
  ASSERT_TRUE(Open(window, {560, 360}));
  CTestWidget back("back");
  back.SetSize({560, 360});
  back.SetColour(0.5, 0.5, 0.5);
  ASSERT_TRUE(back.CreateInWindow(&window));
  CControlSet set(Graphics::GetDisplayScale());
  ASSERT_TRUE(set.Build(&back));
  const NativeHandle h = window.GetHandle();
  // The check box's square is twice as big, and the mark fills it: ink well
  // inside its far half, where a square of the 1x size ends.
  const Core::C2DRectangle box = set.Px(CControlSet::kBox);
  // The square is 13 units, 26 pixels here, centred in the height of the box: 80 + (34 - 26) / 2 =
  // 84.
  const int square = 26, top = box.y + (box.height - square) / 2;
  // Waits for the button's face to appear before single pixels are read.
  ASSERT_TRUE(Pump([&] { return PixelAt(h, set.Px(12), set.Px(12)) == 0xE1E1E1; }));
  Shot("controls_2x");
  EXPECT_EQ(PixelAt(h, box.x + square - 1, top + square / 2), 0x000000u) << "the square's right edge";
  EXPECT_GT(CountDark(h, {box.x + 15, top + 2, 8, 12}), 4) << "the mark's right stroke";
  EXPECT_EQ(PixelAt(h, box.x + 20, top + 22), 0xFFFFFFu);
  // The button's face, the field, the tab page and the pane's content at their places.
  EXPECT_EQ(PixelAt(h, set.Px(12), set.Px(12)), 0xE1E1E1u);
  // Ten units above the lower edge of the tabs, which is inside the red page whatever the strip's
  // height.
  EXPECT_EQ(PixelAt(h, set.Px(60), set.Px(160)), 0xFF0000u);
  EXPECT_EQ(PixelAt(h, set.Px(200), set.Px(160)), 0x0000FFu);
}

// What the controls draw in the default font and their own parts, measured at one
// scale: ink heights of the labels, the arrow's ink width, strip and bar sizes.
struct DefaultLooks {
  // All values are in pixels; a part without ink stays 0.
  int button = 0, box = 0, field = 0, arrow = 0, edit = 0, tabLabel = 0, strip = 0, bar = 0;
};

TEST_F(ScaledControlsX11, AtScaleTwoTheDefaultFontsAndTheControlsOwnPartsDouble) {
  // Opens a window, builds the set and measures it at one scale. Window, background and controls
  // are locals declared in that order, so the controls are destroyed first on return and the next
  // call starts afresh.
  auto measure = [&](double scale, const char* shot) {
    Graphics::SetHostContentScale(scale);
    DefaultLooks looks;
    CFrameWindow window;
    EXPECT_TRUE(Open(window, {560, 360}));
    CTestWidget back("back");
    back.SetSize({560, 360});
    back.SetColour(0.5, 0.5, 0.5);
    EXPECT_TRUE(back.CreateInWindow(&window));
    CControlSet set(scale);
    set.ownFonts = false;
    EXPECT_TRUE(set.Build(&back));
    set.edit.SetText("Gain");
    const NativeHandle h = window.GetHandle();
    EXPECT_TRUE(Pump([&] { return PixelAt(h, set.Px(12), set.Px(12)) == 0xE1E1E1; }));
    Shot(shot);
    const auto rect = [&](Core::C2DRectangle r) { return set.Px(r); };
    const Core::C2DRectangle list = rect(CControlSet::kList);
    // Left edge of the arrow's part, 17 units wide, with one pixel left free at the right. At
    // scale one: 110 + 100 - 17 - 1 = 192.
    const int arrowLeft = list.x + list.width - set.Px(17) - 1;
    looks.button = InkBox(h, rect(CControlSet::kButton)).height;
    // Starts 15 units into the box, past its 13 unit square, so the square and its mark do not
    // count as label ink.
    looks.box = InkBox(h, {set.Px(10 + 13 + 2), set.Px(40), set.Px(70), set.Px(17)}).height;
    // Two pixels in from the edges and ending where the arrow's part begins: x 112 to 191 at scale
    // one.
    looks.field = InkBox(h, {list.x + 2, list.y + 2, arrowLeft - list.x - 2, list.height - 4}).height;
    looks.arrow = InkBox(h, {arrowLeft, list.y + 1, set.Px(17), list.height - 2}).width;
    looks.edit = InkBox(h, rect(CControlSet::kEdit)).height;
    looks.strip = set.tabs.GetStripHeight();
    const Core::C2DRectangle tabs = rect(CControlSet::kTabs);
    // Needs the strip height measured above, as the page below the strip must stay out.
    looks.tabLabel = InkBox(h, {tabs.x + 1, tabs.y + 1, tabs.width - 2, looks.strip - 2}).height;
    looks.bar = set.pane.GetSize().width - set.pane.GetClientSize().width;
    return looks;
  };
  const DefaultLooks one = measure(1, "controls_default_fonts_1x");
  const DefaultLooks two = measure(2, "controls_default_fonts_2x");
  const struct {
    const char* what;
    int at1, at2;
  } cases[] = {{"button label", one.button, two.button},  {"check box label", one.box, two.box},
               {"list field text", one.field, two.field}, {"list arrow", one.arrow, two.arrow},
               {"edit box text", one.edit, two.edit},     {"tab label", one.tabLabel, two.tabLabel},
               {"tab strip", one.strip, two.strip},       {"scroll bar", one.bar, two.bar}};
  for (const auto& c : cases) {
    // Without this a part that drew nothing at either scale would pass, since 0 is within 3 of 0.
    EXPECT_GT(c.at1, 0) << c.what;
    // Three pixels allow for glyph rounding, yet a 9 pixel label that failed to grow would miss 18
    // by 9.
    EXPECT_NEAR(c.at2, 2 * c.at1, 3) << c.what << " at 1x " << c.at1 << ", at 2x " << c.at2;
  }
  // The bar is no glyph, so it is held to the exact value, twice 17.
  EXPECT_EQ(two.bar, 34);
}

TEST_F(ScaledControlsX11, InsideAHostsWindowTheControlsPaintWithinIt) {
  XSetWindowAttributes attributes{};
  attributes.background_pixel = 0x404040;
  const Window host = XCreateWindow(user, DefaultRootWindow(user), 0, 0, 340, 240, 0, CopyFromParent,
                                    InputOutput, CopyFromParent, CWBackPixel, &attributes);
  XMapWindow(user, host);
  // Waits until the server has handled the requests, so the host exists before a child is created
  // in it.
  XSync(user, False);
  {
    CTestWidget root("root");
    // Covers x 20 to 309 and y 20 to 209 of the host, leaving a margin on each side for the checks
    // below.
    root.SetPosition({20, 20});
    root.SetSize({290, 190});
    root.SetColour(0.5, 0.5, 0.5);
    ASSERT_TRUE(root.CreateChildWindow(host, true, true, 0));
    CControlSet set(1);
    ASSERT_TRUE(set.Build(&root));
    // Read through the host's window: the controls shifted by the editor's place.
    ASSERT_TRUE(Pump([&] { return PixelAt(host, 20 + 12, 20 + 12) == 0xE1E1E1; }));
    // The square is 13 pixels in a box 17 high, so it starts 2 below the box's top at 40.
    EXPECT_GT(CountDark(host, {20 + 10, 20 + 42, 13, 13}), 10) << "the checked box";
    EXPECT_EQ(PixelAt(host, 20 + 60, 20 + 160), 0xFF0000u);
    EXPECT_EQ(PixelAt(host, 20 + 200, 20 + 160), 0x0000FFu);
    EXPECT_EQ(PixelAt(host, 10, 10), 0x404040u);
    EXPECT_EQ(PixelAt(host, 20 + 290 + 5, 100), 0x404040u) << "nothing right of the editor";
    EXPECT_EQ(PixelAt(host, 100, 20 + 190 + 5), 0x404040u) << "nor below it";
    Shot("controls_in_host");
  }
  // Root and controls ended with the block above. Destroying the host first would take their
  // windows away on the server while the objects still held them.
  XDestroyWindow(user, host);
  XSync(user, False);
}

}  // namespace
}  // namespace Wexel::GUI::Testing
