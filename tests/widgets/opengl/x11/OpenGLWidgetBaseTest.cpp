/*
 * Checks the order in which the widget base calls its hooks and the platform binding, and then
 * draws real pixels through OpenGL. The hook widget and the recording platform write to one shared
 * log, so a single list comparison proves how hooks and binding calls interleave. The tests clear
 * that log between phases such as creation, paint, resize and destruction, and pump messages until
 * an expected effect appears. The last test passes no platform and reads colours back both from
 * the frame and from the screen.
 */
#include <GL/gl.h>

#include <algorithm>

#include "gui/windowing/FrameWindow.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "tests/widgets/opengl/x11/GLTestSupport.h"
#include "widgets/opengl/OpenGLWidgetBase.h"

namespace Wexel::GUI::OpenGL::Testing {
namespace {

// Logs each hook beside the binding's calls; clears to a colour and keeps the pixels.
class CHookWidget : public COpenGLWidgetBase {
 public:
  CHookWidget(std::vector<std::string>& log, IGLPlatform* platform)
      : COpenGLWidgetBase(true, platform), m_log(log) {}
  // Destroy runs here because ReleaseGL is virtual: once this destructor has finished, a call from
  // the base would no longer reach this class or its log.
  ~CHookWidget() override { Destroy(); }

  float red = 0, green = 0, blue = 0;
  CGLPixels pixels;
  int paints = 0;
  // Stays off with the recording platform, which makes no real context for GL calls to work on.
  bool readBack = false;

 protected:
  void InitializeGL() override { m_log.push_back("InitializeGL"); }
  void ReleaseGL() override { m_log.push_back("ReleaseGL"); }
  void ResizeGL() override { m_log.push_back("ResizeGL"); }
  void PaintGL() override {
    m_log.push_back("PaintGL");
    if (!readBack) return;
    glClearColor(red, green, blue, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  void PaintGLArea(const Core::C2DRectangle& area) override {
    m_log.push_back("PaintGLArea " + std::to_string(area.width) + "x" + std::to_string(area.height));
    ++paints;
    if (readBack) pixels.Read(area.width, area.height);
  }

 private:
  std::vector<std::string>& m_log;
};

using Log = std::vector<std::string>;

TEST_F(GLTest, HooksRunInOrderWithTheContextCurrentAroundEach) {
  CFrameWindow window;
  ASSERT_TRUE(Open(window, {200, 150}));
  CRecordingGLPlatform platform;
  CHookWidget view(platform.log, &platform);
  view.SetPosition({10, 20});
  view.SetSize({120, 90});
  ASSERT_TRUE(view.Create(window.GetHandle()));
  // The format is chosen before the window; the size arrives while it is made.
  EXPECT_EQ(platform.log, (Log{"ChooseFormat multisample", "CreateContext", "MakeCurrent", "ResizeGL",
                               "DoneCurrent", "MakeCurrent", "InitializeGL", "DoneCurrent"}));
  // GetString is counted and not logged, so the three reads leave no line in the sequence above.
  // The texts carry the values of GL_VENDOR, GL_RENDERER and GL_VERSION.
  EXPECT_EQ(platform.strings, 3);
  EXPECT_STREQ(view.GetGLVendor(), "text 7936");
  EXPECT_STREQ(view.GetGLRenderer(), "text 7937");
  EXPECT_STREQ(view.GetGLVersion(), "text 7938");

  platform.log.clear();
  ASSERT_TRUE(Pump([&] { return view.paints > 0; }));
  EXPECT_EQ(platform.log,
            (Log{"MakeCurrent", "PaintGL", "PaintGLArea 120x90", "SwapBuffers", "DoneCurrent"}));

  // Invalidations reach the window as one paint.
  platform.log.clear();
  view.InvalidateAll();
  view.InvalidateAll();
  ASSERT_TRUE(Pump([&] { return view.paints > 1; }));
  Settle();
  EXPECT_EQ(view.paints, 2);

  // A paint whose context cannot be made current calls no hook and does not swap.
  platform.log.clear();
  platform.currentWorks = false;
  view.InvalidateAll();
  // No hook runs in this case, so the wait watches the log and not the paint count.
  ASSERT_TRUE(Pump([&] { return !platform.log.empty(); }));
  Settle();
  EXPECT_EQ(platform.log, Log{"MakeCurrent failed"});

  platform.currentWorks = true;
  platform.log.clear();
  view.SetSize({100, 80});
  ASSERT_TRUE(Pump([&] { return std::count(platform.log.begin(), platform.log.end(), "ResizeGL") > 0; }));
  // A repaint may log more after the resize, so the first three entries alone are compared.
  EXPECT_EQ(Log(platform.log.begin(), platform.log.begin() + 3),
            (Log{"MakeCurrent", "ResizeGL", "DoneCurrent"}));

  platform.log.clear();
  // ReleaseGL needs a current context to free GL objects, so DestroyContext comes last.
  view.Destroy();
  EXPECT_EQ(platform.log, (Log{"MakeCurrent", "ReleaseGL", "DoneCurrent", "DestroyContext"}));
}

TEST_F(GLTest, WithoutAFormatOrAContextTheWindowIsMadeAndShowsNothing) {
  CFrameWindow window;
  ASSERT_TRUE(Open(window, {200, 150}));
  // Without a format CreateContext is not even tried; with one it is tried and returns null.
  for (const bool formatFound : {false, true}) {
    SCOPED_TRACE(formatFound ? "no context" : "no format");
    CRecordingGLPlatform platform;
    platform.formatFound = formatFound;
    platform.contextMade = false;
    CHookWidget view(platform.log, &platform);
    view.SetSize({50, 40});
    ASSERT_TRUE(view.Create(window.GetHandle()));
    EXPECT_TRUE(IsNativeWindow(view.GetHandle()));
    view.InvalidateAll();
    Settle();
    const Log expected =
        formatFound ? Log{"ChooseFormat multisample", "CreateContext"} : Log{"ChooseFormat multisample"};
    EXPECT_EQ(platform.log, expected);
    EXPECT_STREQ(view.GetGLRenderer(), "");
    view.Destroy();
    // With no context there is nothing to release, so Destroy logs nothing.
    EXPECT_EQ(platform.log, expected);
  }
}

TEST_F(GLTest, TheSoftwareRendererDrawsIntoTheChildWindow) {
  CFrameWindow window;
  ASSERT_TRUE(Open(window, {240, 180}));
  Log log;
  CHookWidget view(log, nullptr);
  view.readBack = true;
  view.red = 1;
  view.blue = 1;
  view.SetPosition({30, 20});
  view.SetSize({160, 120});
  ASSERT_TRUE(view.Create(window.GetHandle()));
  EXPECT_FALSE(std::string(view.GetGLRenderer()).empty());
  EXPECT_FALSE(std::string(view.GetGLVersion()).empty());
  EXPECT_GT(view.GetSamples(), 0) << "Mesa offers multisampled formats";
  ASSERT_TRUE(Pump([&] { return view.paints > 0; }));
  EXPECT_EQ(view.pixels.width, 160);
  EXPECT_EQ(view.pixels.At(0, 0), 0xFF00FFu);
  EXPECT_EQ(view.pixels.At(159, 119), 0xFF00FFu);
  // The swap put the frame on the screen, inside the parent at the view's place.
  ASSERT_TRUE(Pump([&] { return PixelAt(view.GetHandle(), 80, 60) == 0xFF00FF; }));
  // The view starts at (30, 20), so (10, 10) is still the parent's own background.
  EXPECT_EQ(PixelAt(window.GetHandle(), 10, 10), 0xFFFFFFu);

  view.red = 0;
  view.green = 1;
  view.blue = 0;
  view.InvalidateAll();
  ASSERT_TRUE(Pump([&] { return PixelAt(view.GetHandle(), 80, 60) == 0x00FF00; }));
  EXPECT_EQ(view.pixels.At(80, 60), 0x00FF00u);
  // Later frames reuse the context set up at creation.
  EXPECT_EQ(std::count(log.begin(), log.end(), "InitializeGL"), 1);
}

}  // namespace
}  // namespace Wexel::GUI::OpenGL::Testing
