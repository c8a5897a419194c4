/*
 * Draws grids, colour surfaces and curve pairs in a real OpenGL child window and checks pixels at
 * places computed from the frame's own matrices. The viewer saves the matrices and viewport before
 * drawing and reads the pixels after it, so Project can turn a scene point into the pixel where it
 * must appear. Show builds the window, the root and the viewer; a later change to an object or the
 * view reaches the checks once Repaint has waited for a new frame. A scene that points to a test's
 * local surface or curves needs its viewer gone before that test returns.
 */
#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <functional>
#include <memory>

#include "datamodel/CaptureFunction.h"
#include "gui/windowing/FrameWindow.h"
#include "math/FormulaBuilder.h"
#include "tests/widgets/opengl/x11/GLTestSupport.h"
#include "widgets/opengl/ColorSurface3D.h"
#include "widgets/opengl/Curves3D.h"
#include "widgets/opengl/ViewMath.h"

namespace Wexel::GUI::OpenGL::Testing {
namespace {

using DataModel::GUIWidgets::C3DColorSurface;
using DataModel::GUIWidgets::C3DGrid;
using DataModel::GUIWidgets::C3DXYZCurves;
namespace Objects = DataModel::Objects;
using DataModel::kInteger;
using DataModel::kReal;

// A viewer that keeps the matrices its scene was drawn with and the frame's pixels.
class CReadBackViewer : public CGUI3DObjectViewer {
 public:
  explicit CReadBackViewer(I3DObject* root) : CGUI3DObjectViewer(root) {}
  ~CReadBackViewer() override { Destroy(); }

  // Window coordinates (y from the top) of a point of the scene.
  Core::C2DPoint Project(double x, double y, double z) const {
    // gluProject counts y from the bottom: in a 300 pixel high view wy = 200 becomes y = 100. The
    // matrices are those of the last frame drawn, so a view change needs a repaint before
    // projecting.
    double wx = 0, wy = 0, wz = 0;
    gluProject(x, y, z, modelview, projection, viewport, &wx, &wy, &wz);
    return {static_cast<int>(std::lround(wx)), static_cast<int>(std::lround(viewport[3] - wy))};
  }
  // The brightest green channel within a pixel of the point.
  int GreenNear(Core::C2DPoint p) const {
    // The 3 x 3 search absorbs rounding in Project and in line rasterization. A neighbour outside
    // the frame reads as 0xFFFFFFFF and so counts as green 255, which is why points have to
    // project at least one pixel inside.
    int best = 0;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        best = std::max(best, int((pixels.At(p.x + dx, p.y + dy) >> 8) & 0xFF));
    return best;
  }

  CGLPixels pixels;
  double modelview[16] = {}, projection[16] = {};
  int viewport[4] = {};
  int paints = 0;
  std::function<void()> onScene;

 protected:
  void DrawScene() override {
    // The matrices are saved before onScene and the objects run, so they hold the view's transform
    // alone. Any GL state that onScene sets then applies to the objects.
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (onScene) onScene();
    CGUI3DObjectViewer::DrawScene();
  }
  void PaintGLArea(const Core::C2DRectangle& area) override {
    pixels.Read(area.width, area.height);
    // Counted after the read, so a test that waits for paints to rise finds the new pixels in
    // place.
    ++paints;
  }
};

class SceneTest : public GLTest {
 protected:
  // A 400 x 300 viewer in a window, looking at the unit cube's corner from 2.5 units.
  void Show(C3DObjectBase* object) {
    ASSERT_TRUE(Open(window, {420, 320}));
    root = new C3DCompositeObject;
    root->AddChild(object);
    viewer = std::make_unique<CReadBackViewer>(root);
    // Shifting by half a unit puts the centre of the unit square on the view axis. ResetView then
    // makes the defaults the current view.
    viewer->SetDefaultTranslateX(-0.5f);
    viewer->SetDefaultTranslateY(-0.5f);
    viewer->SetDefaultTranslateZ(-2.5f);
    viewer->ResetView();
    viewer->SetPosition({10, 10});
    viewer->SetSize({400, 300});
    // Mesa's software renderer drops some multisampled lines that lie on a pixel edge;
    // positions are checked on single samples.
    viewer->onScene = [] { glDisable(GL_MULTISAMPLE); };
    ASSERT_TRUE(viewer->Create(window.GetHandle()));
    Repaint();
  }
  void Repaint() {
    // Taking the count first makes the wait end on a new frame, not on one already painted.
    const int before = viewer->paints;
    viewer->InvalidateAll();
    ASSERT_TRUE(Pump([&] { return viewer->paints > before; }));
  }
  void TearDown() override {
    viewer.reset();
    window.Destroy();
    GLTest::TearDown();
  }

  // The last number is the origin of the axis: the lower end, the middle, a far 1e12, and no
  // number at all.
  const Objects::CParamInfo unit{kReal, 0, 1, 0};
  const Objects::CParamInfo half{kReal, 0, 1, 0.5};
  const Objects::CParamInfo far{kReal, -1e12, 1e12, 1e12};
  const Objects::CParamInfo nan{kReal, 0, 1, std::nan("")};
  CFrameWindow window;
  C3DCompositeObject* root = nullptr;
  std::unique_ptr<CReadBackViewer> viewer;
};

TEST_F(SceneTest, TheGridsLinesLieWhereTheProjectionPutsThem) {
  Show(new C3DGrid(&unit, &unit, &unit));
  const CReadBackViewer& v = *viewer;
  v.pixels.Shot("gl_grid");
  // The lines of the x-y plane, crossed between two lines of the other axis.
  for (int i = 0; i <= 10; ++i) {
    SCOPED_TRACE(i);
    const double at = i / 10.0;
    EXPECT_GT(v.GreenNear(v.Project(at, 0.45, 0)), 100);
    EXPECT_GT(v.GreenNear(v.Project(0.45, at, 0)), 100);
    if (i < 10) {
      EXPECT_LT(v.GreenNear(v.Project(at + 0.05, 0.45, 0)), 40) << "nothing between the lines";
      EXPECT_LT(v.GreenNear(v.Project(0.45, at + 0.05, 0)), 40);
    }
  }
  EXPECT_LT(v.GreenNear(v.Project(1.1, 0.45, 0)), 40) << "no line beyond the end";
  EXPECT_EQ(v.pixels.At(2, 2), 0u) << "the cleared background";
  // On the screen too, inside its window.
  const Core::C2DPoint line = v.Project(0.5, 0.45, 0);
  ASSERT_TRUE(Pump([&] { return (PixelAt(viewer->GetHandle(), line.x, line.y) & 0xFF00) > 0x6400; }));
  EXPECT_EQ(PixelAt(window.GetHandle(), 5, 5), 0xFFFFFFu);
  ShotIfAsked("gl_view_screen");
}

TEST_F(SceneTest, AGridOriginInsideTheRangeDrawsOutwardBothWays) {
  Show(new C3DGrid(&half, &unit, &unit));
  // From the origin 0.5, lines must appear at 0 to 0.4 as well as at 0.6 to 1.
  for (int i = 0; i <= 10; ++i) EXPECT_GT(viewer->GreenNear(viewer->Project(i / 10.0, 0.45, 0)), 100) << i;
  EXPECT_LT(viewer->GreenNear(viewer->Project(-0.1, 0.45, 0)), 40);
  // Hostile axes: an origin far away costs nothing, a NaN origin draws none of its lines.
  auto* grid = new C3DGrid(&far, &unit, &nan);
  root->AddChild(grid);
  // The wait is part of the check: a frame that walked line by line in from 1e12 would not finish
  // in time.
  Repaint();
  EXPECT_GT(viewer->GreenNear(viewer->Project(0.5, 0.45, 0)), 100) << "the first grid still draws";
}

// A surface function that counts its evaluations.
class CCountingSurface : public Math::IBinaryFunction {
 public:
  // The counter is borrowed and shared with clones, so evaluations made through a copy are counted
  // too. It must outlive them all.
  CCountingSurface(std::function<double(double, double)> f, int* counter)
      : m_f(std::move(f)), m_counter(counter) {}
  double Evaluate(double x, double y) const override {
    ++*m_counter;
    return m_f(x, y);
  }
  IBinaryFunction* Clone() const override { return new CCountingSurface(m_f, m_counter); }
  const char* GetTypeId() const override { return "{2B1B8E51-7B0B-4C7D-9A3D-5E9A1C0B7E21}"; }
  bool SerializeTo(Serialization::IWriteDataStream&) const override { return true; }
  bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }

 private:
  std::function<double(double, double)> m_f;
  int* m_counter;
};

TEST_F(SceneTest, TheColourSurfaceSamplesItsAxesAndColoursByHeight) {
  int evaluations = 0;
  // height is captured by reference below, so a later assignment changes the surface at the next
  // repaint without building a new function.
  double height = 1.5;
  Objects::CCaptureSurface surface(new CCountingSurface([&](double, double) { return height; }, &evaluations),
                                   1);
  surface.GetInfoObject().SetXInfo(Objects::CParamInfo(kReal, 0, 1, 0));
  surface.GetInfoObject().SetYInfo(Objects::CParamInfo(kInteger, 0, 4, 0));
  surface.GetInfoObject().SetZInfo(Objects::CParamInfo(kReal, 0, 1, 0));
  auto* mesh = new C3DColorSurface(&surface);
  mesh->SetLowColor({0, 0, 255});
  mesh->SetHighColor({255, 0, 0});
  Show(mesh);
  viewer->pixels.Shot("gl_surface");
  evaluations = 0;
  Repaint();
  // 128 columns on the continuous axis, 5 rows on the five-position one, each height once.
  EXPECT_EQ(evaluations, 128 * 5);
  // Above the unit cube, in the high colour.
  const Core::C2DPoint centre = viewer->Project(0.5, 0.5, 1.5);
  EXPECT_EQ(viewer->pixels.At(centre.x, centre.y), 0xFF0000u);

  height = 0;
  mesh->SetOpacity(0.5f);
  Repaint();
  const Core::C2DPoint low = viewer->Project(0.5, 0.5, 0);
  const std::uint32_t half = viewer->pixels.At(low.x, low.y);
  // Blue 255 at opacity 0.5 over black gives 127.5, hence 128 with a small margin.
  EXPECT_NEAR(int(half & 0xFF), 128, 3) << std::hex << half << " blends half the low colour";
  EXPECT_EQ(half & 0xFFFF00, 0u);

  mesh->SetOpacity(1);
  // No repaint has run since the half-opaque frame, so this counts that frame's covered area; its
  // blue of about 128 is far above the tolerance of 20.
  const int solid = viewer->pixels.CountNot(0, 20);
  mesh->SetDrawStyle(C3DColorSurface::Points);
  Repaint();
  const int points = viewer->pixels.CountNot(0, 20);
  EXPECT_GT(points, 128 * 5 / 2) << "a point at the vertices";
  EXPECT_LT(points, solid / 4);
  // The scene points to the local surface, so the viewer must go before the surface does; TearDown
  // would come too late.
  viewer.reset();
}

TEST_F(SceneTest, TheCurvePairDrawsItsCurveAndAHalfTransparentRibbon) {
  std::unique_ptr<Math::IFunction> fx(Math::CFunctionFormulaBuilder().Build("x"));
  std::unique_ptr<Math::IFunction> fy(Math::CFunctionFormulaBuilder().Build("0.8"));
  Objects::CCaptureCurve cx(fx.release(), 1), cy(fy.release(), 1);
  for (Objects::CCaptureCurve* c : {&cx, &cy}) {
    c->GetInfoObject().SetXInfo(Objects::CParamInfo(kReal, 0, 1, 0));
    c->GetInfoObject().SetYInfo(Objects::CParamInfo(kReal, 0, 1, 0));
  }
  auto* curves = new C3DXYZCurves(&cx, &cy);
  curves->SetColor({0, 255, 0});
  Show(curves);
  viewer->pixels.Shot("gl_curves");
  // P(t) = (t, 0.8, t); the ribbon runs down to (0, 0, t), at half the line's alpha.
  const Core::C2DPoint mid = viewer->Project(0.25, 0.4, 0.5);
  // t = 0.5 gives the curve point (0.5, 0.8, 0.5) and the foot (0, 0, 0.5); mid is halfway between
  // them. Green 255 at half alpha over black reads about 128.
  EXPECT_NEAR(int((viewer->pixels.At(mid.x, mid.y) >> 8) & 0xFF), 128, 4);
  EXPECT_GT(viewer->GreenNear(viewer->Project(0.5, 0.8, 0.5)), 140);
  // 0.1 above the curve is about 18 pixels away, and the ribbon runs downwards only.
  EXPECT_EQ(viewer->GreenNear(viewer->Project(0.5, 0.9, 0.5)), 0);

  // Two positions: one segment, one quad.
  curves->SetPositionsCount(2);
  Repaint();
  EXPECT_GT(viewer->GreenNear(viewer->Project(0.5, 0.8, 0.5)), 140);
  EXPECT_NEAR(int((viewer->pixels.At(mid.x, mid.y) >> 8) & 0xFF), 128, 4);
  curves->SetPositionsCount(1);
  Repaint();
  EXPECT_EQ(viewer->pixels.CountNot(0, 0), 0);
  viewer.reset();
}

TEST_F(SceneTest, AHiddenRootShowsOnlyTheClearedBackground) {
  Show(new C3DGrid(&unit, &unit, &unit));
  EXPECT_GT(viewer->pixels.CountNot(0, 0), 0);
  root->SetVisible(false);
  Repaint();
  EXPECT_EQ(viewer->pixels.CountNot(0, 0), 0);
}

TEST_F(SceneTest, TheViewsRotationIsGlRotateInItsOrder) {
  Show(new C3DGrid(&unit, &unit, &unit));
  viewer->SetRotateX(25);
  viewer->SetRotateY(-40);
  viewer->SetRotateZ(70);
  double expected[16] = {};
  // GL itself builds the expected matrix in the frame whose modelview was just saved: translation
  // first, then X, Y and Z with negated angles. Push and pop leave the scene's own matrix as it
  // was.
  viewer->onScene = [&] {
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(viewer->GetTranslateX(), viewer->GetTranslateY(), viewer->GetTranslateZ());
    glRotatef(-25, 1, 0, 0);
    glRotatef(40, 0, 1, 0);
    glRotatef(-70, 0, 0, 1);
    glGetDoublev(GL_MODELVIEW_MATRIX, expected);
    glPopMatrix();
  };
  Repaint();
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(viewer->modelview[i], expected[i], 1e-5) << i;
}

// A surface over a grid seen from above the front, for looking at.
C3DCompositeObject* LookedAtScene(Objects::CCaptureSurface& surface, const Objects::CParamInfo& unit) {
  auto* root = new C3DCompositeObject;
  auto* mesh = new C3DColorSurface(&surface);
  mesh->SetLowColor({0, 40, 255});
  mesh->SetHighColor({255, 60, 0});
  mesh->SetOpacity(0.85f);
  root->AddChild(new C3DGrid(&unit, &unit, &unit));
  root->AddChild(mesh);
  return root;
}

TEST_F(SceneTest, TheViewShowsInsideAHostsWindowAndAtTwiceTheSize) {
  std::unique_ptr<Math::IBinaryFunction> f(
      Math::CBinaryFunctionFormulaBuilder().Build("0.5 + 0.35 * sin(6 * x) * cos(5 * y)"));
  Objects::CCaptureSurface surface(f.release(), 1);
  surface.GetInfoObject().SetXInfo(unit);
  surface.GetInfoObject().SetYInfo(unit);
  surface.GetInfoObject().SetZInfo(unit);
  // A window of another program, as a host gives an editor.
  const Window host = XCreateSimpleWindow(user, DefaultRootWindow(user), 0, 0, 440, 340, 0, 0, 0x404040);
  XMapWindow(user, host);
  // XSync returns once the server has handled the requests, so the host exists before the view is
  // made in it.
  XSync(user, False);
  for (const int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    auto view = std::make_unique<CReadBackViewer>(LookedAtScene(surface, unit));
    view->SetDefaultTranslateX(-0.5f);
    view->SetDefaultTranslateY(-0.3f);
    view->SetDefaultTranslateZ(-2.4f);
    view->SetDefaultRotateX(-55);
    view->SetDefaultRotateZ(-25);
    view->ResetView();
    view->SetPosition({20 * scale, 20 * scale});
    view->SetSize({400 * scale, 300 * scale});
    if (scale == 1) {
      ASSERT_TRUE(view->Create(host));
    } else {
      ASSERT_TRUE(Open(window, {840, 640}));
      ASSERT_TRUE(view->Create(window.GetHandle()));
    }
    ASSERT_TRUE(Pump([&] { return view->paints > 0; }));
    EXPECT_GT(view->pixels.CountNot(0, 30), 400 * scale * 300 * scale / 10) << "the surface fills a part";
    const NativeHandle parent = scale == 1 ? host : window.GetHandle();
    // (5, 5) lies outside the view, which starts at 20 or 40; a difference shows that the swapped
    // frame has reached the screen.
    ASSERT_TRUE(Pump([&] { return PixelAt(parent, 5, 5) != PixelAt(view->GetHandle(), 200, 150); }));
    ShotIfAsked(scale == 1 ? "gl_view_in_host" : "gl_view_2x");
    view.reset();
  }
  XDestroyWindow(user, host);
  XSync(user, False);
}

}  // namespace
}  // namespace Wexel::GUI::OpenGL::Testing
