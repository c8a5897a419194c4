/*
 * Hosts a tree of light widgets in a native OpenGL child window and checks drawing, size, enabled
 * state and mouse routing between the two. The host subclass copies the pixels after each paint,
 * so tests can look at single points of the frame. Painting and input arrive through the event
 * loop, so the tests pump until a condition holds before they check the result. The host works on
 * a light widget it is given by pointer, and is therefore destroyed before that widget and before
 * the frame window.
 */
#include <GL/gl.h>

#include <functional>

#include "gui/layout/ColorDrawer.h"
#include "gui/lightwidgets/ContentLightWidgets.h"
#include "gui/windowing/FrameWindow.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "tests/widgets/opengl/x11/GLTestSupport.h"
#include "widgets/opengl/GLLightWidgetAdapter.h"

namespace Wexel::GUI::OpenGL::Testing {
namespace {

using LightWidgets::CGraphicsLightWidget;

class CLambdaButtons : public Core::TIArgCommand<const IMouseEvent&> {
 public:
  explicit CLambdaButtons(std::function<void(const IMouseEvent&)> f) : m_f(std::move(f)) {}
  void Execute(const IMouseEvent& e) override { m_f(e); }

 private:
  std::function<void(const IMouseEvent&)> m_f;
};

// The host with the frame's pixels kept.
class CReadBackHost : public CGLLightWidgetAdapter {
 public:
  using CGLLightWidgetAdapter::CGLLightWidgetAdapter;
  // Destroy runs here while the override and the pixel buffer still exist; in the base destructor
  // virtual calls would no longer reach this class.
  ~CReadBackHost() override { Destroy(); }
  CGLPixels pixels;
  int paints = 0;

 protected:
  void PaintGLArea(const Core::C2DRectangle& area) override {
    // The base draws first, so the read gets the finished frame. The counter rises last: whoever
    // waits on it finds the pixels already updated.
    CGLLightWidgetAdapter::PaintGLArea(area);
    pixels.Read(area.width, area.height);
    ++paints;
  }
};

class GLLightWidgetHost : public GLTest {
 protected:
  void TearDown() override {
    // The host's native window is a child of the frame, so it goes first, and both go before the
    // base fixture cleans up.
    host.reset();
    window.Destroy();
    GLTest::TearDown();
  }
  void Repaint() {
    // Waiting for a count above the earlier one keeps a previous paint from passing as the new
    // one. A failed ASSERT leaves only this helper, not the calling test.
    const int before = host->paints;
    host->InvalidateAll();
    ASSERT_TRUE(Pump([&] { return host->paints > before; }));
  }

  CFrameWindow window;
  CGraphicsLightWidget light{new Graphics::CColorDrawer({255, 0, 0}, true), true};
  std::unique_ptr<CReadBackHost> host;
};

TEST_F(GLLightWidgetHost, TheLightWidgetDrawsIntoAWindowOfItsOwnSize) {
  ASSERT_TRUE(Open(window, {300, 200}));
  auto* blue = new CGraphicsLightWidget(new Graphics::CColorDrawer({0, 0, 255}, true), true);
  blue->SetPosition({20, 10});
  blue->SetSize({30, 20});
  light.AddChild(blue, 1, nullptr);
  light.SetSize({120, 80});
  // The host gets no size of its own; its window must take 120 x 80 from the light widget.
  host = std::make_unique<CReadBackHost>(&light);
  host->SetPosition({40, 30});
  ASSERT_TRUE(host->Create(window.GetHandle()));
  EXPECT_EQ(GetNativeClientSize(host->GetHandle()), Core::C2DSize(120, 80));
  Repaint();
  // Points count from the top left. Blue covers x 20 to 49 and y 10 to 29, so (5, 5) is red and
  // (25, 15) blue; (119, 79) is the last pixel.
  EXPECT_EQ(host->pixels.At(5, 5), 0xFF0000u);
  EXPECT_EQ(host->pixels.At(119, 79), 0xFF0000u);
  EXPECT_EQ(host->pixels.At(25, 15), 0x0000FFu) << "a child light widget at its place";
  // This looks at the native window itself, not at the copy taken during painting.
  ASSERT_TRUE(Pump([&] { return PixelAt(host->GetHandle(), 25, 15) == 0x0000FF; }));
  ShotIfAsked("gl_light_widget");
  // A change inside the tree repaints the window by itself.
  blue->Show(false);
  // No Repaint call here: the copy can change only if hiding the child triggers a paint.
  ASSERT_TRUE(Pump([&] { return host->pixels.At(25, 15) == 0xFF0000; }));

  // Sizes both ways.
  light.SetSize({100, 60});
  EXPECT_EQ(host->GetSize(), Core::C2DSize(100, 60));
  EXPECT_EQ(GetNativeClientSize(host->GetHandle()), Core::C2DSize(100, 60));
  host->SetSize({140, 90});
  ASSERT_TRUE(Pump([&] { return light.GetSize() == Core::C2DSize(140, 90); }));
  Repaint();
  // The point lies outside both earlier sizes, so it is red only if the drawing area grew too.
  EXPECT_EQ(host->pixels.At(135, 85), 0xFF0000u);

  // Enabled state both ways.
  light.Enable(false);
  EXPECT_FALSE(IsNativeWindowEnabled(host->GetHandle()));
  light.Enable(true);
  EXPECT_TRUE(IsNativeWindowEnabled(host->GetHandle()));
  EnableNativeWindow(host->GetHandle(), false);
  EXPECT_FALSE(light.IsEnabled());
  EnableNativeWindow(host->GetHandle(), true);
  EXPECT_TRUE(light.IsEnabled());
}

TEST_F(GLLightWidgetHost, ATranslucentTreeComposesOverTheContextsClearColour) {
  ASSERT_TRUE(Open(window, {200, 150}));
  CGraphicsLightWidget half(new Graphics::CColorDrawer({0, 255, 0}, false), true);
  half.SetSize({50, 40});
  half.SetOpacity(0.5f);
  host = std::make_unique<CReadBackHost>(&half);
  ASSERT_TRUE(host->Create(window.GetHandle()));
  Repaint();
  // Pixels are 0xRRGGBB: the mask checks that red and blue are 0, and the shift takes out green,
  // 255 * 0.5 or about 128.
  const std::uint32_t c = host->pixels.At(25, 20);
  EXPECT_EQ(c & 0xFF00FF, 0u);
  EXPECT_NEAR(int((c >> 8) & 0xFF), 128, 2) << "premultiplied green at half over black";
  // The light widget is local to this test and dies before TearDown runs, so the host must go now.
  host.reset();
}

TEST_F(GLLightWidgetHost, TheMouseReachesTheLightWidgetUnderIt) {
  ASSERT_TRUE(Open(window, {300, 200}));
  auto* blue = new CGraphicsLightWidget(new Graphics::CColorDrawer({0, 0, 255}, true), true);
  blue->SetPosition({20, 10});
  blue->SetSize({30, 20});
  light.AddChild(blue, 1, nullptr);
  light.SetSize({120, 80});
  int onBlue = 0, onRed = 0;
  CLambdaButtons blueButtons([&](const IMouseEvent&) { ++onBlue; });
  CLambdaButtons redButtons([&](const IMouseEvent&) { ++onRed; });
  blue->GetMouseButtonEvents().AddListener(&blueButtons);
  light.GetMouseButtonEvents().AddListener(&redButtons);
  host = std::make_unique<CReadBackHost>(&light);
  host->SetPosition({40, 30});
  ASSERT_TRUE(host->Create(window.GetHandle()));
  Repaint();
  // Clicks use screen coordinates, so offsets are added to the host's origin. (30, 18) falls
  // within blue, (100, 60) only on red.
  const Core::C2DPoint origin = NativeClientToScreen(host->GetHandle(), {0, 0});
  ClickAt(origin.x + 30, origin.y + 18);
  ASSERT_TRUE(Pump([&] { return onBlue > 0; }));
  // The parent must not also receive the click its child got.
  EXPECT_EQ(onRed, 0);
  ClickAt(origin.x + 100, origin.y + 60);
  ASSERT_TRUE(Pump([&] { return onRed > 0; }));
  // The commands are locals while the fixture's light widget outlives the test body, so they are
  // taken off first.
  blue->GetMouseButtonEvents().RemoveListener(&blueButtons);
  light.GetMouseButtonEvents().RemoveListener(&redButtons);
}

}  // namespace
}  // namespace Wexel::GUI::OpenGL::Testing
