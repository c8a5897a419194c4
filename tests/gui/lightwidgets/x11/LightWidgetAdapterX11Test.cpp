// A tree of light widgets hosted in a real window: input from the test extension,
// the cursor the server shows, pixels read back.
#include <cstdlib>
#include <functional>
#include <memory>

#include "gui/graphics/surface/CairoDrawSurface.h"
#include "gui/graphics/surface/DrawingRoutines.h"
#include "gui/lightwidgets/ContentLightWidgets.h"
#include "gui/lightwidgets/LightWidget.h"
#include "gui/lightwidgets/LightWidgetAdapter.h"
#include "gui/windowing/FrameWindow.h"
#include "gui/windowing/SystemCursor.h"
#include "gui/windowing/VirtualChildren.h"
#include "gui/windowing/WidgetAdapter.h"
#include "tests/gui/windowing/WidgetTestSupport.h"
#include "tests/gui/windowing/x11/X11Fixture.h"

// After the test framework: X's macros clash with its names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

namespace Wexel::GUI::Testing {
namespace {

// The fill flag steers drawing, hits and transparency together, so the three answers agree.
// Without it the panel is a bare container: it paints nothing and its content claims no point.
// IsOpaque ignores the position and answers for the whole content.
class CPanelContent : public Graphics::C2DGraphicsBase {
 public:
  void Draw(Graphics::IDrawSurface& surface) override {
    if (!fill) return;
    const Core::C2DSize size = GetCurrentSize();
    Graphics::SetSourceColor(surface, color, 1.0);
    Graphics::FillRectangle(surface, {0, 0, size.width, size.height});
  }
  bool IsOpaque(const Core::C2DPoint&) override { return fill; }
  bool IsTransparent() override { return !fill; }
  Graphics::CRGBColor color;
  bool fill = true;
};

// A light widget of one colour that logs its clicks and keys.
class CPanel : public CLightWidget, public CMouseTarget, public CKeyboardTarget {
 public:
  CPanel(std::string name, Core::C2DRectangle rect, Graphics::CRGBColor color, std::vector<std::string>& log)
      : m_name(std::move(name)), m_log(log) {
    // Colour and size are set before the content is connected, so the widget starts out with a
    // content in its final state. The position is relative to the parent widget.
    content.color = color;
    content.SetSize(rect.GetSize());
    ConnectGraphics();
    SetPosition(rect.GetPosition());
    // The panel serves as its own handler: it derives from both target classes and installs itself
    // behind the widget's two handlers, which is how the overrides below receive input.
    m_mouseHandler.SetDelegate(this);
    m_keyboardHandler.SetInner(this);
  }
  // The content is a member and is destroyed before the CLightWidget base, so the link between
  // them must be cut here, while both still exist.
  ~CPanel() override { DisconnectGraphics(); }
  Graphics::I2DGraphics* GetContentGraphics() override { return &content; }

  // Logs the position in the panel's own coordinates: a click at 50,50 in the window on a panel
  // placed at 20,20 reads 30,30.
  void OnLeftClick(const IMouseEvent& e) override {
    m_log.push_back(m_name + " click " + std::to_string(e.GetPosition().x) + "," +
                    std::to_string(e.GetPosition().y));
  }
  bool HandlesKey(const IKeyEvent&) override { return true; }
  void OnKeyDown(const IKeyEvent& e) override { m_log.push_back(m_name + " key " + GetKeyName(e.GetKey())); }
  void OnFocusGained(const IEvent&) override {
    if (logFocus) m_log.push_back(m_name + " focus");
  }
  void OnFocusLost(const IEvent&) override {
    if (logFocus) m_log.push_back(m_name + " unfocus");
  }

  // Off by default, because a click also moves the focus and the extra entries would upset tests
  // that compare the log of clicks and keys exactly.
  bool logFocus = false;

  CPanelContent content;

 private:
  std::string m_name;
  std::vector<std::string>& m_log;
};

class LightWidgetAdapterX11 : public X11Test {
 protected:
  void SetUp() override {
    X11Test::SetUp();
    // A skip in the base SetUp returns from that function alone, so this one has to stop by itself
    // before it uses the connection.
    if (IsSkipped()) return;
    int event = 0, error = 0;
    // XFixes supplies the cursor image that ShownCursorSerial reads.
    ASSERT_TRUE(XFixesQueryExtension(user, &event, &error));
  }
  void MoveTo(int x, int y) {
    // Screen -1 means the screen the pointer is on, and x, y count from that screen's origin. The
    // tests use the same numbers as positions in the window.
    XTestFakeMotionEvent(user, -1, x, y, CurrentTime);
    // XSync waits until the server has handled the request, not until the program has handled the
    // resulting event. Callers therefore Pump for the effect they expect.
    XSync(user, False);
  }
  // Press and release are sent with no pumping in between, so a test that needs the state while
  // the button is held must send the two events itself.
  void Click(int x, int y) {
    MoveTo(x, y);
    XTestFakeButtonEvent(user, 1, True, CurrentTime);
    XTestFakeButtonEvent(user, 1, False, CurrentTime);
    XSync(user, False);
  }
  // The red panel A inside a transparent root, shown through an adapter in frame.
  std::unique_ptr<CLightWidgetAdapter> ShowPanel(NativeHandle frame, CPanel& root, CPanel& a) {
    // Neither the root nor the adapter takes ownership here (both flags are 0), so the caller's
    // panels must outlive the returned host.
    root.content.fill = false;
    root.AddChild(&a, 0, nullptr);
    auto host = std::make_unique<CLightWidgetAdapter>(&root, 0);
    // EXPECT is used because ASSERT cannot return from a function that yields a value. Callers
    // check HasFailure before they go on.
    EXPECT_TRUE(host->CreateOwnedByWidget(GetWidgetForWindow(frame)));
    // Waits for the first drawing. This requires that panel A is pure red and covers 50,50.
    EXPECT_TRUE(Pump([&] { return PixelAt(frame, 50, 50) == 0xFF0000; }));
    return host;
  }
  // The server's serial of the cursor it shows now.
  unsigned long ShownCursorSerial() {
    Settle();
    XFixesCursorImage* image = XFixesGetCursorImage(user);
    // The serial identifies the cursor, so two readings can be compared without looking at pixels.
    // It is 0 when the server gives no image; otherwise the image belongs to the caller and is
    // freed.
    const unsigned long serial = image != nullptr ? image->cursor_serial : 0;
    if (image != nullptr) XFree(image);
    return serial;
  }
};

TEST_F(LightWidgetAdapterX11, InputReachesTheWidgetUnderThePointerOrFallsThroughAndTheCursorFollows) {
  std::vector<std::string> log;
  CFrameWindow window;
  ASSERT_TRUE(Open(window, {300, 200}));
  const NativeHandle frame = window.GetHandle();
  IWidget* frameWidget = GetWidgetForWindow(frame);

  // A native widget below, and the host of the light tree over the whole window.
  auto below = std::make_unique<CTestWidget>();
  below->SetSize({300, 200});
  below->SetColour(0, 0, 1);
  below->recordMouse = true;
  ASSERT_TRUE(below->CreateOwnedByWidget(frameWidget));
  // The host owns the root and the root owns A and B (flags of 1), so these raw pointers are valid
  // until host.reset().
  auto* root = new CPanel("root", {0, 0, 300, 200}, {}, log);
  root->content.fill = false;
  auto* a = new CPanel("A", {20, 20, 60, 60}, {255, 0, 0}, log);
  auto* b = new CPanel("B", {120, 20, 60, 60}, {0, 255, 0}, log);
  root->AddChild(a, 1, nullptr);
  root->AddChild(b, 1, nullptr);
  // The widgets hold pointers to these cursors, which therefore have to live until the tree is
  // destroyed with the host.
  CSystemCursor beam(12), hand(1);
  a->SetCursor(&beam);
  b->SetCursor(&hand);
  auto host = std::make_unique<CLightWidgetAdapter>(root, 1);
  ASSERT_TRUE(host->CreateOwnedByWidget(frameWidget));

  // Drawing happens while events are pumped, so both panels are awaited before the first input is
  // sent.
  ASSERT_TRUE(
      Pump([&] { return PixelAt(frame, 50, 50) == 0xFF0000 && PixelAt(frame, 150, 50) == 0x00FF00; }));
  EXPECT_EQ(PixelAt(frame, 250, 150), 0x0000FFu) << "the widget below shows through the empty root";
  if (const char* shot = std::getenv("WEXEL_SCREENSHOT"); shot && GetVirtualBackBuffer(frame))
    cairo_surface_write_to_png(GetVirtualBackBuffer(frame), shot);

  MoveTo(50, 50);
  // The cursor is read after the hover has reached A; reading it straight after the move could
  // still give the previous one.
  ASSERT_TRUE(Pump([&] { return host->GetHoveredWidget() == a; }));
  EXPECT_EQ(host->GetShownCursor(), GetStandardCursor(12));
  const unsigned long overA = ShownCursorSerial();
  Click(50, 50);
  ASSERT_TRUE(Pump([&] { return !log.empty(); }));
  // The panel is at 20,20, so 50,50 in the window becomes 30,30.
  EXPECT_EQ(log, (std::vector<std::string>{"A click 30,30"}));
  EXPECT_TRUE(a->HasFocus());

  MoveTo(150, 50);
  ASSERT_TRUE(Pump([&] { return host->GetHoveredWidget() == b; }));
  EXPECT_EQ(host->GetShownCursor(), GetStandardCursor(1));
  const unsigned long overB = ShownCursorSerial();
  EXPECT_NE(overA, overB) << "the server shows each widget's own cursor";

  // Where no light widget takes the mouse, it goes to the widget below.
  Click(250, 150);
  ASSERT_TRUE(Pump([&] { return !below->mouseLog.empty() && below->mouseLog.back() == "click"; }));
  // The root covers this point too, but its content is not opaque there, so neither it nor a panel
  // logs the click.
  EXPECT_EQ(log.size(), 1u);
  ASSERT_TRUE(Pump([&] { return host->GetHoveredWidget() == nullptr; }));
  EXPECT_NE(ShownCursorSerial(), overA);
  // The same standard cursor put on the window directly is the one shown over A.
  SetNativeWindowCursor(frame, GetStandardCursor(12));
  EXPECT_EQ(ShownCursorSerial(), overA);
  // Takes the directly set cursor off again, so that the rest of the test starts without it.
  SetNativeWindowCursor(frame, 0);

  // Keys go to the focused light widget.
  Click(50, 50);
  // The log still holds the first click, so this one is entry two and the key that follows is
  // entry three, at index 2.
  ASSERT_TRUE(Pump([&] { return log.size() == 2; }));
  // The click chose the focused widget inside the tree. The X server sends keys to the window with
  // the input focus, so the frame needs that as well.
  Focus(frame);
  PressKey(XK_Return);
  ASSERT_TRUE(Pump([&] { return log.size() >= 3; }));
  EXPECT_EQ(log[2], "A key Enter");
  EXPECT_TRUE(host->HasFocus());

  // With the window's focus on the host, focus moves between light widgets directly;
  // focusing the focused widget again loses nothing.
  log.clear();
  // Switched on after the log is cleared, so the focus changes of the earlier clicks leave no
  // trace.
  a->logFocus = b->logFocus = true;
  a->SetFocus(true);
  b->SetFocus(true);
  // A is still focused from the click, so the first call repeats its gain with no loss before it.
  // The second call then takes the focus from A before B gets it.
  EXPECT_EQ(log, (std::vector<std::string>{"A focus", "A unfocus", "B focus"}));

  // The host goes first, while the window and the cursors still exist. The pumping at the end lets
  // the native windows disappear before the next test starts.
  host.reset();
  below.reset();
  window.Destroy();
  Pump([&] { return GetNativeWindowCount() == 0; });
}

// An auto-focus widget takes the focus when the pointer enters it in the active window; dragged
// with a held button it keeps the focus its press gave it and is not focused again at each return.
TEST_F(LightWidgetAdapterX11, ADraggedAutoFocusWidgetIsNotFocusedAgainEachTimeThePointerReturns) {
  std::vector<std::string> log;
  CFrameWindow window;
  ASSERT_TRUE(Open(window, {200, 100}));
  const NativeHandle frame = window.GetHandle();
  CPanel root("root", {0, 0, 200, 100}, {}, log), a("A", {20, 20, 60, 60}, {255, 0, 0}, log);
  a.SetAutoFocus(true);
  a.logFocus = true;
  auto host = ShowPanel(frame, root, a);
  ASSERT_FALSE(HasFailure());
  Focus(frame);
  // A covers x 20..79, so starting at 150 makes the move to 50 a real entry.
  MoveTo(150, 50);
  MoveTo(50, 50);
  ASSERT_TRUE(Pump([&] { return a.HasFocus(); })) << "entered in the active window";
  XTestFakeButtonEvent(user, 1, True, CurrentTime);
  XSync(user, False);
  ASSERT_TRUE(Pump([&] { return a.HasMouseCapture(); }));
  // Emptied after the press, so that the focus gained by entering and pressing is not counted as a
  // repeat.
  log.clear();
  for (int i = 0; i < 3; ++i) {
    MoveTo(150, 50);
    // Each crossing is awaited. Moves sent back to back could be handled as one, and the loop
    // would then pass without the pointer ever having left.
    ASSERT_TRUE(Pump([&] { return !a.IsMouseOver(); }));
    MoveTo(50, 50);
    ASSERT_TRUE(Pump([&] { return a.IsMouseOver(); }));
  }
  EXPECT_TRUE(log.empty()) << log.size() << " focus changes, first: " << (log.empty() ? "" : log[0]);
  EXPECT_TRUE(a.HasFocus());
  XTestFakeButtonEvent(user, 1, False, CurrentTime);
  XSync(user, False);
  ASSERT_TRUE(Pump([&] { return !a.HasMouseCapture(); }));
  // After the drag an entry focuses as before.
  a.SetFocus(false);
  // The pointer is still over A when the focus is dropped, so it has to leave and come back:
  // entering is what gives the focus.
  MoveTo(150, 50);
  ASSERT_TRUE(Pump([&] { return !a.IsMouseOver(); }));
  MoveTo(50, 50);
  ASSERT_TRUE(Pump([&] { return a.HasFocus(); }));
  host.reset();
  window.Destroy();
  Pump([&] { return GetNativeWindowCount() == 0; });
}

// A dragged widget keeps its own cursor while the pointer leaves it and comes back, as a captured
// window does: the window's cursor is not set again at each crossing. Released outside, the cursor
// is that of where the pointer is.
TEST_F(LightWidgetAdapterX11, ADraggedWidgetKeepsItsCursorWhileThePointerLeavesAndReturns) {
  std::vector<std::string> log;
  CFrameWindow window;
  ASSERT_TRUE(Open(window, {200, 100}));
  const NativeHandle frame = window.GetHandle();
  CPanel root("root", {0, 0, 200, 100}, {}, log), a("A", {20, 20, 60, 60}, {255, 0, 0}, log);
  CSystemCursor beam(12);
  a.SetCursor(&beam);
  auto host = ShowPanel(frame, root, a);
  ASSERT_FALSE(HasFailure());
  MoveTo(150, 50);
  // At 150,50 there is just the empty root, so nothing is hovered and the serial read here is the
  // baseline for the release at the end.
  ASSERT_TRUE(Pump([&] { return host->GetHoveredWidget() == nullptr; }));
  const unsigned long outside = ShownCursorSerial();
  MoveTo(50, 50);
  ASSERT_TRUE(Pump([&] { return host->GetHoveredWidget() == &a; }));
  const unsigned long overA = ShownCursorSerial();
  // If the two cursors were equal, the later comparisons would hold whatever happened, so the test
  // stops here.
  ASSERT_NE(overA, outside);
  XTestFakeButtonEvent(user, 1, True, CurrentTime);
  XSync(user, False);
  ASSERT_TRUE(Pump([&] { return a.HasMouseCapture(); }));
  for (int i = 0; i < 3; ++i) {
    MoveTo(150, 50);
    ASSERT_TRUE(Pump([&] { return !a.IsMouseOver(); }));
    // Checks both sides: the cursor the adapter believes it shows, and the one the server really
    // displays.
    EXPECT_EQ(host->GetShownCursor(), GetStandardCursor(12));
    EXPECT_EQ(ShownCursorSerial(), overA) << "outside the dragged widget, round " << i;
    MoveTo(50, 50);
    ASSERT_TRUE(Pump([&] { return a.IsMouseOver(); }));
    EXPECT_EQ(ShownCursorSerial(), overA) << "back over the dragged widget, round " << i;
  }
  MoveTo(150, 50);
  ASSERT_TRUE(Pump([&] { return !a.IsMouseOver(); }));
  XTestFakeButtonEvent(user, 1, False, CurrentTime);
  XSync(user, False);
  ASSERT_TRUE(Pump([&] { return !a.HasMouseCapture(); }));
  // With the capture gone and no widget under the pointer, the adapter shows no cursor of its own.
  EXPECT_EQ(host->GetShownCursor(), 0u);
  EXPECT_EQ(ShownCursorSerial(), outside) << "released outside: the cursor of where the pointer is";
  host.reset();
  window.Destroy();
  Pump([&] { return GetNativeWindowCount() == 0; });
}

// The window going away under a held button takes the pointer grab with it: the
// light capture goes too, and the next press starts afresh.
TEST_F(LightWidgetAdapterX11, HidingTheWindowUnderAHeldButtonEndsTheLightCapture) {
  std::vector<std::string> log;
  CFrameWindow window;
  ASSERT_TRUE(Open(window, {200, 100}));
  const NativeHandle frame = window.GetHandle();
  CPanel root("root", {0, 0, 200, 100}, {}, log), a("A", {20, 20, 60, 60}, {255, 0, 0}, log);
  auto host = ShowPanel(frame, root, a);
  ASSERT_FALSE(HasFailure());

  // Hidden by the program, then unmapped by another client (as when iconified).
  auto byClient = [this, frame](bool map) {
    if (map)
      XMapWindow(user, frame);
    else
      XUnmapWindow(user, frame);
    // Sent over the test's own connection, so the program learns of the change from the server's
    // events and not from a call to its own Show.
    XSync(user, False);
  };
  // Both entries take true to show and false to hide, so the same steps run for each way of losing
  // the window.
  const std::function<void(bool)> showers[] = {[&](bool show) { window.Show(show); }, byClient};
  for (const auto& show : showers) {
    MoveTo(50, 50);
    XTestFakeButtonEvent(user, 1, True, CurrentTime);
    XSync(user, False);
    ASSERT_TRUE(Pump([&] { return a.HasMouseCapture(); }));
    show(false);
    // The button is still down at this point, so the capture ends because of the hiding and not
    // because of a release.
    ASSERT_TRUE(Pump([&] { return !a.HasMouseCapture(); }));
    EXPECT_FALSE(host->HasMouseCapture());
    // Released while the window is hidden, so that the click further down begins with a new press.
    XTestFakeButtonEvent(user, 1, False, CurrentTime);
    show(true);
    // A click sent before the window is back on the screen would not reach it.
    ASSERT_TRUE(Pump([&] { return IsNativeWindowVisible(frame); }));
    Click(60, 50);
    ASSERT_TRUE(Pump([&] { return !log.empty(); }));
    // Exactly one entry: 60,50 less the panel's 20,20. The interrupted press must not turn into a
    // click of its own.
    EXPECT_EQ(log, (std::vector<std::string>{"A click 40,30"}));
    log.clear();
  }

  host.reset();
  window.Destroy();
  Pump([&] { return GetNativeWindowCount() == 0; });
}

// After partial repaints the window shows what the whole tree drawn once over the window's colour
// shows: where the root's picture covers the damage the window does not put its colour under it
// first, and where the root has no picture it does.
TEST_F(LightWidgetAdapterX11, PartialRepaintsShowTheWholeTreeOverTheWindowColourWithOrWithoutTheClear) {
  for (const bool pictured : {true, false}) {
    SCOPED_TRACE(pictured ? "a root with a picture" : "a root without one");
    std::vector<std::string> log;
    CFrameWindow window;
    ASSERT_TRUE(Open(window, {300, 200}));
    const NativeHandle frame = window.GetHandle();
    auto* root = new CPanel("root", {0, 0, 300, 200}, {40, 60, 80}, log);
    root->content.fill = pictured;
    auto* glass = new CPanel("glass", {20, 20, 120, 80}, {255, 0, 0}, log);
    // Half opacity makes faulty repaints visible: if the red were blended again over its earlier
    // result, without the root drawn anew beneath it, the pixels would drift towards red.
    glass->SetOpacity(0.5f);
    root->AddChild(glass, 1, nullptr);
    auto* text = new LightWidgets::CTextLightWidget(true, true);
    text->GetText().SetValue("Light widgets");
    text->SetPosition({160, 120});
    root->AddChild(text, 1, nullptr);
    auto host = std::make_unique<CLightWidgetAdapter>(root, 1);
    ASSERT_TRUE(host->CreateOwnedByWidget(GetWidgetForWindow(frame)));
    // Without a picture the root leaves no colour to wait for at 250,50, so the condition holds at
    // once and the update below brings the window up to date.
    ASSERT_TRUE(Pump([&] { return PixelAt(frame, 250, 50) != 0xFFFFFF || !pictured; }));
    UpdateVirtualHost(frame);

    // Read after the first full drawing, so that only the repaints that follow are counted.
    const unsigned long clears = GetWindowColourClearCount();
    // The first area cuts the glass's top left corner. The second runs from 100,60 to 220,140 and
    // meets both the glass and the text. The last is the whole window.
    for (const Core::C2DRectangle area :
         {Core::C2DRectangle{10, 10, 40, 30}, Core::C2DRectangle{100, 60, 120, 80},
          Core::C2DRectangle{0, 0, 300, 200}}) {
      root->Invalidate(area);
      // Updated after each area, so that every rectangle is repainted by itself and not joined
      // with the next.
      UpdateVirtualHost(frame);
    }
    // No Invalidate here: the change of text has to cause its own repaint.
    text->GetText().SetValue("Light widgets, again");
    UpdateVirtualHost(frame);
    // With a picture the count must stay the same; without one it must have changed.
    EXPECT_EQ(GetWindowColourClearCount() == clears, pictured);

    cairo_surface_t* shown = GetVirtualBackBuffer(frame);
    ASSERT_NE(shown, nullptr);
    // The reference: white for the window's colour, then the whole tree drawn over it in a single
    // pass.
    cairo_surface_t* whole = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 300, 200);
    cairo_t* cr = cairo_create(whole);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    {
      // The inner scope ends the draw surface before the cairo context it uses is destroyed.
      Graphics::CairoDrawSurface surface(cr);
      root->GetGraphics()->Draw(surface);
    }
    cairo_destroy(cr);
    // Cairo requires a flush before the pixel data of a surface is read directly.
    cairo_surface_flush(whole);
    cairo_surface_flush(shown);
    int apart = 0;
    for (int y = 0; y < 200; ++y) {
      // Rows are found through each surface's own stride, which may be larger than the width times
      // four.
      const auto* a = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(shown) +
                                                             y * cairo_image_surface_get_stride(shown));
      const auto* b = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(whole) +
                                                             y * cairo_image_surface_get_stride(whole));
      // Counts the pixels that differ. The mask drops the top byte, which carries no colour in
      // RGB24.
      for (int x = 0; x < 300; ++x) apart += (a[x] & 0xFFFFFF) != (b[x] & 0xFFFFFF);
    }
    // Only the reference is destroyed; the back buffer belongs to the frame.
    cairo_surface_destroy(whole);
    EXPECT_EQ(apart, 0);
    host.reset();
    window.Destroy();
    Pump([&] { return GetNativeWindowCount() == 0; });
  }
}

TEST_F(LightWidgetAdapterX11, ATranslucentGroupIsComposedOverTheWindowAndEnableTravelsBothWays) {
  std::vector<std::string> log;
  CFrameWindow window;
  ASSERT_TRUE(Open(window, {300, 200}));
  const NativeHandle frame = window.GetHandle();
  IWidget* frameWidget = GetWidgetForWindow(frame);
  auto below = std::make_unique<CTestWidget>();
  below->SetSize({300, 200});
  below->SetColour(0, 0, 1);
  ASSERT_TRUE(below->CreateOwnedByWidget(frameWidget));

  auto* root = new CPanel("root", {0, 0, 300, 200}, {}, log);
  root->content.fill = false;
  auto* group = new CPanel("group", {20, 20, 120, 80}, {}, log);
  group->content.fill = false;
  // Red fills the left 60 pixels of the group and green the right 60. Neither has an opacity of
  // its own; it is set on the group.
  group->AddChild(new CPanel("red", {0, 0, 60, 80}, {255, 0, 0}, log), 1, nullptr);
  group->AddChild(new CPanel("green", {60, 0, 60, 80}, {0, 255, 0}, log), 1, nullptr);
  group->SetOpacity(0.5f);
  root->AddChild(group, 1, nullptr);
  auto* text = new LightWidgets::CTextLightWidget(false, true);
  text->GetText().SetValue("Light widgets");
  text->SetPosition({160, 20});
  root->AddChild(text, 1, nullptr);
  auto host = std::make_unique<CLightWidgetAdapter>(root, 1);
  ASSERT_TRUE(host->CreateOwnedByWidget(frameWidget));

  // Blue at 250,150 shows that the widget below has been drawn, and a colour other than blue at
  // 30,30 that the group lies over it. Either one alone could be true too early.
  ASSERT_TRUE(
      Pump([&] { return PixelAt(frame, 250, 150) == 0x0000FF && PixelAt(frame, 30, 30) != 0x0000FF; }));
  auto channel = [](unsigned long pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); };
  // In the window red covers x 20..79 and green x 80..139, so 30 and 120 lie well inside each.
  const unsigned long overRed = PixelAt(frame, 30, 50), overGreen = PixelAt(frame, 120, 50);
  // Half of 255 is 127.5 for the panel's colour and for the blue beneath it; the tolerance of 2
  // absorbs rounding.
  EXPECT_NEAR(channel(overRed, 16), 128, 2);
  EXPECT_NEAR(channel(overRed, 0), 127, 2);
  EXPECT_NEAR(channel(overGreen, 8), 128, 2);
  EXPECT_NEAR(channel(overGreen, 0), 127, 2);
  // One pixel inside the text's corner at 160,20: white here means that the blue widget below is
  // covered.
  EXPECT_EQ(PixelAt(frame, 161, 21), 0xFFFFFFu) << "an opaque text fills the window background";
  EXPECT_GT(text->GetSize().width, 40);
  if (const char* shot = std::getenv("WEXEL_SCREENSHOT_COMPOSED"); shot && GetVirtualBackBuffer(frame))
    cairo_surface_write_to_png(GetVirtualBackBuffer(frame), shot);

  // The two calls go in opposite directions: disabling the host must disable the root, and
  // enabling the root must bring the host back.
  host->Enable(false);
  EXPECT_FALSE(root->IsEnabled()) << "the window's enable reaches the root";
  root->Enable(true);
  EXPECT_TRUE(host->IsEnabled()) << "and the root's reaches the window";

  host.reset();
  below.reset();
  window.Destroy();
  Pump([&] { return GetNativeWindowCount() == 0; });
}

}  // namespace
}  // namespace Wexel::GUI::Testing
