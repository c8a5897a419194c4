// The custom widget wrapper over a test widget: drawing through the native device
// context of an image surface, sizes, hit tests, and the order of the widget's input
// handlers against the light widget's own handling.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "appengine/skinui/elements/CustomWidgetWrapper.h"
#include "gui/graphics/images/Bitmap.h"
#include "gui/graphics/surface/CairoDrawSurface.h"
#include "gui/graphics/surface/DrawingRoutines.h"
#include "gui/graphics/surface/NativeBridge.h"
#include "tests/gui/lightwidgets/LightTestSupport.h"

namespace {

using namespace Wexel;
using AppEngine::CCustomWidgetWrapper;
using Graphics::NativeDC;

// A cleared 32-bit bitmap and its drawing surface, which has a device context.
struct Canvas {
  // The surface is made from the bitmap's own memory, so what is drawn on it can be read back
  // through the bitmap.
  Canvas(int width, int height) : bitmap({width, height}, 32), surface(bitmap.CreateDrawSurface()) {}
  // 0xAARRGGBB, premultiplied.
  std::uint32_t Pixel(int x, int y) const {
    // Drawing may still be pending in the surface, so it is flushed before the pixel memory is
    // read directly.
    surface->Flush();
    // Row(y) points to the start of one row. Casting to 32-bit values lets x count pixels instead
    // of bytes.
    return reinterpret_cast<const std::uint32_t*>(bitmap.GetHandle()->Row(y))[x];
  }
  // Must stay declared before the surface: members are initialised in this order and destroyed in
  // reverse, so the surface is created from a finished bitmap and goes away before it.
  Graphics::CDIBBitmap bitmap;
  std::unique_ptr<Graphics::IDrawSurface> surface;
};

// Paints everything it is asked to with one colour through its own cairo context, and
// records what the wrapper tells it.
class CTestRenderer : public AppEngine::ICustomNative2DRenderer {
 public:
  int GetPreferredWidth() override { return preferred.width; }
  int GetPreferredHeight() override { return preferred.height; }
  // Each call is appended, even with an unchanged value, so a test can tell repeated notifications
  // from a single one.
  void SetWidth(int width) override { widths.push_back(width); }
  void SetHeight(int height) override { heights.push_back(height); }
  void Render(NativeDC* dc) override {
    ++renders;
    cairo_t* cr = Graphics::CreateCairoContextForDC(dc);
    // In a void function a failed ASSERT returns at once, so the cairo calls below don't run on a
    // null context.
    ASSERT_NE(cr, nullptr);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_rectangle(cr, 0, 0, 1000, 1000);  // far beyond the widget: the clip holds it
    cairo_fill(cr);
    // The context was created for this call alone and is released here; the device context stays
    // with the caller.
    cairo_destroy(cr);
  }
  bool HandlesOpacity() override { return handlesOpacity; }
  // Splits the widget at x = 5 and ignores y, so a 20-pixel-wide widget has points on both sides
  // and the wrapper's own bounds check can be told apart from this answer.
  bool HitTest(int x, int) override { return x < 5; }

  // Read by UpdateSize in the wrapper. The tests put -1 in a dimension to state no preference for
  // it.
  Core::C2DSize preferred{120, 40};
  std::vector<int> widths, heights;
  int renders = 0;
  // Changed by a test between calls to see that the wrapper asks again each time opacity is set.
  bool handlesOpacity = false;
};

// Answers every event with its own fixed answer and logs it.
class CTestHandlers : public GUI::IMouseEventsHandler, public GUI::IKeyboardEventsHandler {
 public:
  explicit CTestHandlers(std::vector<std::string>& log) : m_log(log) {}
  bool OnMouseMove(const GUI::IMouseEvent&) override { return Log("move"); }
  bool OnMouseDrag(const GUI::IMouseEvent&) override { return Log("drag"); }
  bool OnLeftButtonDown(const GUI::IMouseEvent&) override { return Log("ldown"); }
  bool OnLeftButtonUp(const GUI::IMouseEvent&) override { return Log("lup"); }
  bool OnLeftClick(const GUI::IMouseEvent&) override { return Log("lclick"); }
  bool OnLeftDoubleClick(const GUI::IMouseEvent&) override { return Log("ldouble"); }
  bool OnRightButtonDown(const GUI::IMouseEvent&) override { return Log("rdown"); }
  bool OnRightButtonUp(const GUI::IMouseEvent&) override { return Log("rup"); }
  bool OnRightClick(const GUI::IMouseEvent&) override { return Log("rclick"); }
  bool OnRightDoubleClick(const GUI::IMouseEvent&) override { return Log("rdouble"); }
  bool OnMouseWheel(const GUI::IMouseWheelEvent&) override { return Log("wheel"); }
  bool OnMouseHover(const GUI::IMouseEvent&) override { return Log("hover"); }
  bool OnMouseEnter(const GUI::IMouseEvent&) override { return Log("enter"); }
  bool OnMouseLeave(const GUI::IMouseEvent&) override { return Log("leave"); }
  bool HandlesKey(const GUI::IKeyEvent&) override { return Log("handles"); }
  bool OnKeyDown(const GUI::IKeyEvent&) override { return Log("keydown"); }
  bool OnKeyUp(const GUI::IKeyEvent&) override { return Log("keyup"); }
  // The focus events return nothing, so the answer from Log is dropped and cannot stop any further
  // handling.
  void OnFocusGained(const GUI::IEvent&) override { Log("focus"); }
  void OnFocusLost(const GUI::IEvent&) override { Log("unfocus"); }

  // One answer for all the events that return bool. Tests flip it between sends: true claims the
  // event, false leaves it to the default handling.
  bool answer = false;

 private:
  // The "custom " prefix keeps these entries apart from those of the default handler, which writes
  // to the same list.
  bool Log(const char* what) {
    m_log.push_back(std::string("custom ") + what);
    return answer;
  }
  // A reference to the fixture's list, so the order of entries across several handlers can be
  // checked.
  std::vector<std::string>& m_log;
};

// A custom widget whose renderer and handlers are plain members and can be withheld by flags. It
// reports its destruction through a counter outside itself, since its own fields can't be read
// afterwards.
class CTestCustomWidget : public AppEngine::ICustomWidget {
 public:
  CTestCustomWidget(std::vector<std::string>& log, int& destroyed) : handlers(log), m_destroyed(destroyed) {}
  ~CTestCustomWidget() override { ++m_destroyed; }
  // Stores the new log and returns the one it replaces, so a caller can put the earlier log back.
  Core::IMessageLog* SetContext(Core::IMessageLog* log) override { return std::exchange(m_messageLog, log); }
  bool Link(AppEngine::IAppGuiConnect&) override { return true; }
  void Unlink() override { ++unlinks; }
  // The flag is read at every call, so a test can take the renderer away after the wrapper is
  // built. The pointer refers to a member and is valid only as long as this widget.
  AppEngine::ICustomNative2DRenderer* GetNativeRenderer() override {
    return withRenderer ? &renderer : nullptr;
  }
  // One handlers object serves both the keyboard and the mouse getter, so their events share one
  // answer and one log.
  GUI::IKeyboardEventsHandler* GetKeyboardEventsHandler() override {
    return withHandlers ? &handlers : nullptr;
  }
  GUI::IMouseEventsHandler* GetMouseEventsHandler() override { return withHandlers ? &handlers : nullptr; }

  CTestRenderer renderer;
  CTestHandlers handlers;
  bool withRenderer = true;
  bool withHandlers = true;
  int unlinks = 0;

 private:
  Core::IMessageLog* m_messageLog = nullptr;
  // Refers to a counter that must outlive the widget, because the destructor writes to it.
  int& m_destroyed;
};

// Builds the chain the tests work on: parent, wrapper, custom widget. Removing the wrapper from
// the parent destroys the custom widget too, so the test body deletes neither.
class CustomWidgetWrapperTest : public testing::Test {
 protected:
  CustomWidgetWrapperTest() {
    custom = new CTestCustomWidget(log, destroyed);
    wrapper = new CCustomWidgetWrapper(custom);
    parent.AddChild(wrapper, 1, nullptr);
    // An offset that differs in x and y, so a swapped or forgotten coordinate shows up in the
    // pixel checks.
    wrapper->SetPosition({10, 5});
  }

  // The log and the counter are declared before the parent, so they are destroyed after it and are
  // still there when the custom widget's destructor increments the counter.
  std::vector<std::string> log;
  int destroyed = 0;
  GUI::Testing::CTestWidget parent{{40, 30}};
  // Plain pointers for reaching into the objects. They dangle once the parent's children are
  // removed.
  CTestCustomWidget* custom;
  CCustomWidgetWrapper* wrapper;
};

TEST_F(CustomWidgetWrapperTest, PaintsThroughTheDeviceContextInsideItsRectangleAndRestoresTheContext) {
  // At position (10, 5) this covers x from 10 to 29 and y from 5 to 14. The pixels checked below
  // lie on both sides of those edges.
  wrapper->SetSize({20, 10});
  Canvas canvas(40, 30);
  auto* dc = static_cast<NativeDC*>(canvas.surface->GetInterface(Graphics::NativeDCInterfaceId));
  ASSERT_NE(dc, nullptr) << "a bitmap's surface has a device context";
  // Drawing starts at the parent, so the wrapper is reached with its offset and clip in place and
  // the red of the parent is there to compare with.
  parent.GetGraphics()->Draw(*canvas.surface);
  EXPECT_EQ(custom->renderer.renders, 1);
  EXPECT_EQ(canvas.Pixel(10, 5), 0xFF0000FFu) << "the widget's corner";
  EXPECT_EQ(canvas.Pixel(29, 14), 0xFF0000FFu);
  EXPECT_EQ(canvas.Pixel(30, 14), 0xFFFF0000u) << "the parent beside it, past the clip";
  EXPECT_EQ(canvas.Pixel(9, 5), 0xFFFF0000u);
  EXPECT_EQ(canvas.Pixel(15, 15), 0xFFFF0000u) << "below it";
  // The origin, the clip and the stack of saved states must be back as they were, otherwise
  // whatever draws next on this device context would be shifted or cut off.
  EXPECT_EQ(Graphics::GetViewportOrigin(dc), Core::C2DPoint(0, 0));
  EXPECT_EQ(dc->clip, nullptr);
  EXPECT_TRUE(dc->saved.empty());
  // Drawn after the renderer, cairo sees its pixels (the surface was marked dirty).
  Graphics::SetSourceColor(*canvas.surface, {0, 255, 0}, 0.5);
  // Half-opaque green over the renderer's blue leaves about half of each: 255 * 0.5 is about 0x80
  // in both channels. If cairo worked from stale pixels, the blue part would be wrong.
  Graphics::FillRectangle(*canvas.surface, {10, 5, 1, 1});
  const std::uint32_t mixed = canvas.Pixel(10, 5);
  // Blue is the lowest byte and green the next one. A difference of 1 is allowed for rounding.
  EXPECT_NEAR(int(mixed & 0xFF), 0x80, 1) << std::hex << mixed;
  EXPECT_NEAR(int((mixed >> 8) & 0xFF), 0x80, 1) << std::hex << mixed;
}

TEST_F(CustomWidgetWrapperTest, NothingIsPaintedWithoutADeviceContextOrARenderer) {
  wrapper->SetSize({20, 10});
  // A surface wrapped around a bare cairo context answers null for the device context interface,
  // which gives the first of the two cases.
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 30);
  cairo_t* cr = cairo_create(image);
  {
    // The block ends the wrapper surface before the cairo context it draws on is destroyed.
    Graphics::CairoDrawSurface plain(cr);
    ASSERT_EQ(plain.GetInterface(Graphics::NativeDCInterfaceId), nullptr);
    // The content is drawn directly, without the parent, so nothing else can leave pixels on the
    // target.
    wrapper->GetContentGraphics()->Draw(plain);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(image);
  EXPECT_EQ(custom->renderer.renders, 0);

  // The second case is the reverse: the surface has a device context, but there is no renderer to
  // hand it to.
  custom->withRenderer = false;
  Canvas canvas(40, 30);
  wrapper->GetContentGraphics()->Draw(*canvas.surface);
  EXPECT_EQ(custom->renderer.renders, 0);
  // The bitmap starts cleared, so zero means that not even a background was painted.
  EXPECT_EQ(canvas.Pixel(0, 0), 0u);
}

TEST_F(CustomWidgetWrapperTest, TheRendererAnswersHitTestsAndOpacityAndAbsentItIsNeitherHitNorFaded) {
  wrapper->SetSize({20, 10});
  Graphics::I2DGraphics& content = *wrapper->GetContentGraphics();
  // The point is inside the 20 x 10 widget and 4 < 5, so both the bounds and the renderer agree.
  EXPECT_TRUE(wrapper->HitTest({4, 3}));
  EXPECT_FALSE(wrapper->HitTest({5, 3})) << "the renderer's own test";
  // The renderer would say yes to -1, since -1 < 5. The false answer therefore comes from the
  // bounds check made before it.
  EXPECT_FALSE(wrapper->HitTest({-1, 3})) << "outside the widget the renderer is not asked";
  // The result passes on whether the renderer applies opacity itself: false here, true once its
  // flag is set.
  EXPECT_FALSE(content.SetOpacity(0.5));
  custom->renderer.handlesOpacity = true;
  EXPECT_TRUE(content.SetOpacity(0.5));

  custom->withRenderer = false;
  EXPECT_FALSE(wrapper->HitTest({4, 3}));
  // With no renderer there is nothing to fade, so the request counts as handled.
  EXPECT_TRUE(content.SetOpacity(0.5));
  wrapper->SetSize({7, 8});
  EXPECT_EQ(wrapper->GetSize(), Core::C2DSize(7, 8)) << "the size is still stored";
}

TEST_F(CustomWidgetWrapperTest, SizesReachTheRendererEveryTimeWithNegativesAsZero) {
  int sizeEvents = 0;
  GUI::Testing::CLambdaCommand counter([&] { ++sizeEvents; });
  wrapper->GetContentGraphics()->GetSizeEvents().AddListener(&counter);
  // The negative width is stored and passed on as 0, while the valid height stays 20.
  wrapper->SetSize({-5, 20});
  EXPECT_EQ(wrapper->GetSize(), Core::C2DSize(0, 20));
  // The same size again: the renderer is told a second time, but the size event is not raised
  // again.
  wrapper->SetSize({-5, 20});
  EXPECT_EQ(custom->renderer.widths, (std::vector<int>{0, 0}));
  EXPECT_EQ(custom->renderer.heights, (std::vector<int>{20, 20}));
  EXPECT_EQ(sizeEvents, 1) << "listeners hear changes only";

  // Asks the renderer for its preferred size and applies it, here the initial 120 x 40.
  wrapper->UpdateSize();
  EXPECT_EQ(wrapper->GetSize(), Core::C2DSize(120, 40));
  // Each dimension is taken on its own: -1 leaves the width at 120, while 25 replaces the height
  // of 40.
  custom->renderer.preferred = {-1, 25};
  wrapper->UpdateSize();
  EXPECT_EQ(wrapper->GetSize(), Core::C2DSize(120, 25)) << "no preference keeps the width";
  custom->renderer.preferred = {-1, -1};
  wrapper->UpdateSize();
  EXPECT_EQ(wrapper->GetSize(), Core::C2DSize(120, 25));
  // The listener is a local object and the wrapper outlives it, so it must be unregistered before
  // the test returns.
  wrapper->GetContentGraphics()->GetSizeEvents().RemoveListener(&counter);
}

TEST_F(CustomWidgetWrapperTest, TheCustomHandlersComeFirstAndTheDefaultRunsForWhatTheyLeave) {
  GUI::Testing::CLogHandler defaults("default", log);
  // The default handler writes to the same list as the custom handlers, so one comparison shows
  // both who was called and in which order.
  defaults.Attach(*wrapper);
  // The position (1, 2) reappears in the default handler's entries as "1,2". This shows that the
  // event is passed on with its coordinates.
  GUI::Testing::CMouse press(GUI::Message::LButtonDown, 1, 2);
  GUI::CNativeEvent keyNative(0, GUI::Message::KeyDown, 0, 0);
  GUI::CKeyEvent key(keyNative);
  GUI::Private::CDummyEvent focus;
  // One event with the log expected for each custom answer: false should let the default handler
  // run, true should stop it.
  struct CCase {
    const char* name;
    std::function<void()> send;
    std::vector<std::string> unhandled, handled;
  };
  GUI::IMouseTarget& mouse = *wrapper->GetMouseTarget();
  GUI::IKeyboardTarget& keys = *wrapper->GetKeyboardTarget();
  // Two rows differ from the pattern. "handles key" never logs a default entry, and "focus" logs
  // both either way, because its handlers have no return value to stop anything.
  const std::vector<CCase> cases = {
      {"left press",
       [&] { mouse.OnLeftButtonDown(press.event); },
       {"custom ldown", "default ldown 1,2"},
       {"custom ldown"}},
      {"move", [&] { mouse.OnMouseMove(press.event); }, {"custom move", "default move 1,2"}, {"custom move"}},
      {"key down", [&] { keys.OnKeyDown(key); }, {"custom keydown", "default keydown"}, {"custom keydown"}},
      {"key up", [&] { keys.OnKeyUp(key); }, {"custom keyup", "default keyup"}, {"custom keyup"}},
      {"handles key", [&] { keys.HandlesKey(key); }, {"custom handles"}, {"custom handles"}},
      {"focus",
       [&] { keys.OnFocusGained(focus); },
       {"custom focus", "default focus"},
       {"custom focus", "default focus"}},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool answer : {false, true}) {
      custom->handlers.answer = answer;
      // The log is cleared for every send, so each comparison sees the entries of one event only.
      log.clear();
      c.send();
      EXPECT_EQ(log, answer ? c.handled : c.unhandled);
    }
  }
  // The log doesn't show what the wrapper returns, so this checks that a claimed event is reported
  // as handled to the sender.
  custom->handlers.answer = true;
  EXPECT_TRUE(mouse.OnMouseDrag(press.event));
  custom->handlers.answer = false;
  // The default handler would now say yes, so the false result can only be the custom handler's.
  defaults.handlesKeys = true;
  EXPECT_FALSE(keys.HandlesKey(key)) << "the custom answer stands, the default is not asked";

  // Without custom handlers the default ones act alone. HandlesKey now returns true from the
  // default handler; it adds no log entry, so only the two other events are listed.
  custom->withHandlers = false;
  log.clear();
  mouse.OnLeftButtonDown(press.event);
  keys.OnKeyDown(key);
  EXPECT_TRUE(keys.HandlesKey(key));
  EXPECT_EQ(log, (std::vector<std::string>{"default ldown 1,2", "default keydown"}));
}

TEST_F(CustomWidgetWrapperTest, InvalidationDisconnectAndDestruction) {
  wrapper->SetSize({20, 10});
  std::vector<Core::C2DRectangle> redraws;
  GUI::Testing::CLambdaArgCommand<const Core::C2DRectangle&> listener(
      [&](const Core::C2DRectangle& r) { redraws.push_back(r); });
  wrapper->GetRedrawEvents().AddListener(&listener);
  // Called through the notifier interface, the one a custom widget uses to ask for a redraw.
  static_cast<AppEngine::IAppGuiNotifier*>(wrapper)->Invalidate(2, 3, 4, 5);
  ASSERT_EQ(redraws.size(), 1u);
  EXPECT_EQ(redraws[0], Core::C2DRectangle(2, 3, 4, 5)) << "in the widget's own coordinates";
  wrapper->GetRedrawEvents().RemoveListener(&listener);

  // Disconnect unlinks the custom widget but doesn't destroy it. The unlink count must be read
  // before the children are removed, because after that the pointer is invalid.
  wrapper->Disconnect();
  EXPECT_EQ(custom->unlinks, 1);
  parent.RemoveAllChildren();
  EXPECT_EQ(destroyed, 1);

  // A wrapper may be built around null. It then acts as a plain sized widget that skips the calls
  // to its custom widget.
  CCustomWidgetWrapper empty(nullptr);
  empty.Disconnect();
  empty.UpdateSize();
  empty.SetSize({3, 4});
  EXPECT_EQ(empty.GetSize(), Core::C2DSize(3, 4));
  // The point (1, 1) lies inside the 3 x 4 size, so the miss comes from the absent custom widget
  // and not from the bounds.
  EXPECT_FALSE(empty.HitTest({1, 1}));
}

}  // namespace
