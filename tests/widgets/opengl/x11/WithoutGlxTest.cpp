// The test framework first: X's macros clash with its names.
#include "tests/gui/windowing/x11/X11Fixture.h"

#include <string>
#include <vector>

#include "core/DebugOutput.h"
#include "gui/windowing/FrameWindow.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "gui/windowing/x11/X11Display.h"
#include "widgets/opengl/OpenGLWidget.h"

#include <GL/glx.h>

namespace Wexel::GUI::OpenGL::Testing {
namespace {

// Runs on a server started without GLX (its own test entry); skipped elsewhere.
class WithoutGlx : public GUI::Testing::X11Test {
 protected:
  void SetUp() override {
    X11Test::SetUp();
    // After a skip in the base there may be no display to query.
    if (IsSkipped()) return;
    int error = 0, event = 0;
    if (glXQueryExtension(CX11Display::Get().GetDisplay(), &error, &event))
      GTEST_SKIP() << "the X server has GLX";
    // The sink gets this fixture as its context; the previous sink is kept for TearDown, which
    // puts it back before the fixture goes.
    System::SetDebugSink(
        [](const char* line, void* self) { static_cast<WithoutGlx*>(self)->lines.push_back(line); }, this,
        &m_previous, &m_previousContext);
  }
  void TearDown() override {
    System::SetDebugSink(m_previous, m_previousContext);
    X11Test::TearDown();
  }
  std::vector<std::string> lines;

 private:
  System::DebugSink m_previous = nullptr;
  void* m_previousContext = nullptr;
};

class CSceneCountingView : public COpenGLWidget {
 public:
  // Destroyed here, while the DrawScene override and its counter still exist; in the base
  // destructor virtual calls no longer reach them.
  ~CSceneCountingView() override { Destroy(); }
  int scenes = 0;

 protected:
  void DrawScene() override { ++scenes; }
};

TEST_F(WithoutGlx, TheViewShowsNothingLogsOnceAndTheWindowWorks) {
  CFrameWindow window;
  ASSERT_TRUE(Open(window, {200, 150}));
  // With two views, a single logged line shows that the message is not repeated for each view.
  CSceneCountingView first, second;
  first.SetSize({60, 40});
  second.SetSize({60, 40});
  second.SetPosition({100, 0});
  EXPECT_TRUE(first.Create(window.GetHandle()));
  EXPECT_TRUE(second.Create(window.GetHandle()));
  EXPECT_TRUE(IsNativeWindow(first.GetHandle()));
  EXPECT_STREQ(first.GetGLRenderer(), "");
  // A forced repaint must neither draw a scene nor log again.
  first.InvalidateAll();
  Settle();
  EXPECT_EQ(first.scenes + second.scenes, 0);
  EXPECT_EQ(lines, std::vector<std::string>{"OpenGL: the display has no GLX 1.3"});
  // At y 100 the point is below both views, which are 40 high.
  EXPECT_EQ(PixelAt(window.GetHandle(), 80, 100), 0xFFFFFFu) << "the rest of the window paints";
  // The views go before the window that is their parent.
  first.Destroy();
  second.Destroy();
  window.Destroy();
}

}  // namespace
}  // namespace Wexel::GUI::OpenGL::Testing
