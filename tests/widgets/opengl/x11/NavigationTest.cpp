#include <GL/gl.h>

#include <cmath>
#include <memory>

#include "gui/windowing/FrameWindow.h"
#include "tests/widgets/opengl/x11/GLTestSupport.h"
#include "widgets/opengl/Objects3D.h"

namespace Wexel::GUI::OpenGL::Testing {
namespace {

class CEmptyView : public COpenGLWidget {
 public:
  ~CEmptyView() override { Destroy(); }

 protected:
  void DrawScene() override {}
};

// A mouse message at a point with its button and modifier flags.
struct Mouse {
  Mouse(int x, int y, std::uintptr_t keys)
      : native(0, Message::MouseMove, keys, PackPoint(x, y)), event(native) {}
  CNativeEvent native;
  CMouseEvent event;
};

class NavigationTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(Open(window, {420, 320}));
    view.SetSize({400, 300});
    view.SetDefaultTranslateZ(-2.5f);
    view.ResetView();
    ASSERT_TRUE(view.Create(window.GetHandle()));
  }
  void TearDown() override {
    view.Destroy();
    window.Destroy();
    GLTest::TearDown();
  }
  void Drag(int x0, int y0, int x1, int y1, std::uintptr_t keys) {
    IMouseTarget& mouse = *view.GetMouseTarget();
    mouse.OnLeftButtonDown(Mouse(x0, y0, keys | MouseKey::Left).event);
    EXPECT_TRUE(mouse.OnMouseDrag(Mouse(x1, y1, keys | MouseKey::Left).event));
    mouse.OnLeftButtonUp(Mouse(x1, y1, keys).event);
  }

  CFrameWindow window;
  CEmptyView view;
};

TEST_F(NavigationTest, CtrlDragsPanInThePlaneOfTheScene) {
  // At 2.5 units the 300 pixels of height see 2 * 2.5 * tan(22.5 degrees).
  const double perPixel = 2 * 2.5 * std::tan(22.5 * 3.14159265358979323846 / 180) / 300;
  Drag(200, 150, 220, 130, MouseKey::Control);
  EXPECT_NEAR(view.GetTranslateX(), 20 * perPixel, 1e-4);
  EXPECT_NEAR(view.GetTranslateY(), 20 * perPixel, 1e-4) << "up on the screen is up in the scene";
  EXPECT_EQ(view.GetRotateX(), 0.0f);
  EXPECT_FALSE(view.GetViewpointCapture().IsCapturing());
}

TEST_F(NavigationTest, ADragTurnsTheSceneLikeATrackball) {
  Drag(200, 150, 240, 150, 0);
  EXPECT_NEAR(view.GetRotateX(), 0, 1e-4);
  // Rightwards turns the scene about the vertical axis: the view's Y angle goes negative.
  EXPECT_LT(view.GetRotateY(), -5.0f);
  EXPECT_NEAR(view.GetRotateZ(), 0, 1e-4);
  EXPECT_EQ(view.GetTranslateX(), 0.0f);

  // The right button alone starts nothing; its press resets the view.
  IMouseTarget& mouse = *view.GetMouseTarget();
  const float turned = view.GetRotateY();
  EXPECT_TRUE(mouse.OnMouseDrag(Mouse(260, 150, MouseKey::Right).event));
  EXPECT_EQ(view.GetRotateY(), turned);
  mouse.OnRightButtonDown(Mouse(260, 150, MouseKey::Right).event);
  EXPECT_EQ(view.GetRotateY(), 0.0f);
  EXPECT_EQ(view.GetTranslateZ(), -2.5f);
}

}  // namespace
}  // namespace Wexel::GUI::OpenGL::Testing
