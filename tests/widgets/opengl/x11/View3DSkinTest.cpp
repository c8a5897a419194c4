// A skin's VIEW_3D under Mesa's software renderer: a grid, a colour surface over a formula
// surface, a curve pair over two formula curves and a script object drawing a triangle
// through the script OpenGL interface, read back from the frame with glReadPixels.
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "appengine/model/ObjectLookup.h"
#include "appengine/skinui/load/SkinWidget.h"
#include "tests/appengine/skinui/x11/SkinInHostFixture.h"
#include "tests/widgets/opengl/x11/GLTestSupport.h"
#include "widgets/opengl/View3DElements.h"

// Last: its X headers define names the others use.
#include <GL/glx.h>

namespace Wexel::GUI::OpenGL::Testing {
namespace {

// Viewed from above and to the side so that every object shows its extent in depth.
constexpr char kSkin[] = R"skin(<SKIN width="240" height="180">
  <MODEL>
    <SCRIPT script="int g_frames = 0;"/>
    <PARAM id="unit" max="1"/>
    <FORMULA_CURVE id="sx" formula="0.5+0.4*sin(6.2832*t)" variable="t" x_max="1" y_max="1"/>
    <FORMULA_CURVE id="sy" formula="0.5+0.4*cos(6.2832*t)" variable="t" x_max="1" y_max="1"/>
    <FORMULA_SURFACE id="bowl" formula="0.2+0.6*x*y" x_max="1" y_max="1" z_max="1"/>
  </MODEL>
  <VIEW_3D id="view" width="240" height="180" transform.tz="-4.5" transform.rx="20" transform.ry="-20">
    <GRID_3D x_position="0.3" y_position="-1.3" x_param_info_id="unit.info" y_param_info_id="unit.info"
      z_param_info_id="unit.info"/>
    <COLOR_SURFACE_3D surface_id="bowl" x_position="-1.4" y_position="-1.3" low_color="#0000ff"
      high_color="#00a0ff"/>
    <XY_CURVES_3D x_curve_id="sx" y_curve_id="sy" color="#00ff00" x_position="0.3" y_position="0.1"/>
    <GL_OBJECT_3D id="tri" x_position="-1.6" y_position="0.2" render_script="g_frames++;
      glColor4f(1, 0.5f, 0, 1); glBegin(GL_TRIANGLES);
      glVertex3f(0, 0, 0); glVertex3f(0.8f, 0, 0); glVertex3f(0.4f, 0.8f, 0); glEnd();"/>
    <READ_BACK_PROBE/>
  </VIEW_3D>
</SKIN>
)skin";

// The last object of the scene: what the others drew is in the back buffer when it draws.
class CReadBackProbe : public C3DObjectBase {
 public:
  // Read anew at each draw, so it shows the latest frame and not the first.
  CGLPixels pixels;
  std::string vendor;
  int frames = 0;

 protected:
  // Runs during the viewer's draw, so the GL queries speak for its context. The viewport gives the
  // size to read, in device pixels: 480 by 360 for this skin at scale 2.
  void DrawContent() override {
    int viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    pixels.Read(viewport[2], viewport[3]);
    // glGetString returns null on an error, which must not reach std::string; the earlier value
    // then stays.
    if (const auto* text = reinterpret_cast<const char*>(glGetString(GL_VENDOR))) vendor = text;
    // Counted last, so that a test which waits for frames above 0 finds the pixels and the vendor
    // already filled in.
    ++frames;
  }
};

// Adds a probe to the current 3D container; refers to the viewer's OpenGL texts.
class CProbeElement : public AppEngine::ISkinCustomElement {
 public:
  // The names are those the tests look up later through Param() and Text(); their prefix is the id
  // of the VIEW_3D in kSkin, so the two must change together.
  bool PreParse(AppEngine::CSkinUIElementsHandler& h, const Containers::IConstNamedAttributes&) override {
    h.GetModelFactory().AddIdentifierList(
        "view.vendor;view.renderer;view.version;view.transform.rx;view.transform.ry;view.transform.tz");
    return true;
  }
  bool Begin(AppEngine::CSkinUIElementsHandler& h, const Containers::IConstNamedAttributes&) override {
    // Null when there is no 3D container to draw in; the element then fails instead of adding a
    // probe.
    I3DObject* container = DataModel::GUIWidgets::Get3DObject(h.GetCurrent3DContainer());
    if (!container) return false;
    // The element keeps a bare pointer for the tests to read and never deletes the object itself.
    probe = new CReadBackProbe;
    container->AddChild(probe);
    viewer = dynamic_cast<CGUI3DObjectViewer*>(h.GetCurrentParents().widget);
    return true;
  }
  bool End(AppEngine::CSkinUIElementsHandler&) override { return true; }
  CReadBackProbe* probe = nullptr;
  CGUI3DObjectViewer* viewer = nullptr;
};

// The begins and ends of capture of one parameter.
class CCaptureCount {
 public:
  // Registers the addresses of its own two counters, so a counter has to stay where it was built
  // and end before the parameter does.
  explicit CCaptureCount(DataModel::IConstCaptureParam& param) : m_param(param) {
    m_param.GetBeginCaptureEvents().AddListener(&begins);
    m_param.GetEndCaptureEvents().AddListener(&ends);
  }
  // The parameter belongs to the skin's model and outlives a counter local to a test; a listener
  // left behind would be called after its memory is gone.
  ~CCaptureCount() {
    m_param.GetBeginCaptureEvents().RemoveListener(&begins);
    m_param.GetEndCaptureEvents().RemoveListener(&ends);
  }
  struct CCounter : Core::ICommand {
    void Execute() override { ++count; }
    int count = 0;
  } begins, ends;

 private:
  DataModel::IConstCaptureParam& m_param;
};

// Counts the pixels whose colour satisfies match, for example 0xFF8000 as 255, 128, 0. Red is not
// masked, so it is right only while the top byte is zero. A plain function pointer takes only
// lambdas without captures.
int Count(const CGLPixels& p, bool (*match)(int r, int g, int b)) {
  int n = 0;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const std::uint32_t c = p.At(x, y);
      if (match(int(c >> 16), int((c >> 8) & 0xFF), int(c & 0xFF))) ++n;
    }
  }
  return n;
}

// Open() comes first in each test: it registers the elements, loads the skin and creates the
// widget. Param() and Text() then search the loaded model.
class View3DSkin : public SkinUITest::CSkinInHostTest {
 protected:
  void SetUp() override {
    CSkinInHostTest::SetUp();
    // Without a connection there is no display to ask about GLX.
    if (user == nullptr) return;
    int error = 0, event = 0;
    if (!glXQueryExtension(user, &error, &event)) GTEST_SKIP() << "the X server has no GLX";
  }
  // Under the viewer's root, after the skin's objects.
  bool Open(double scale) {
    const std::string path = Write("view.wexml", kSkin);
    AppEngine::CSkinUIElementsHandler& handler = widget->GetFactory().GetHandler();
    // Both registrations come before LoadSkin, which has to know VIEW_3D and READ_BACK_PROBE when
    // it meets them in the file.
    DataModel::GUIWidgets::AddOpenGLElements(handler);
    handler.AddCustomElement("READ_BACK_PROBE", &probeElement);
    // The host is 20 units larger each way than the 240 by 180 skin: 260 by 200 at scale 1, 520 by
    // 400 at scale 2.
    MakeHost(static_cast<int>(260 * scale), static_cast<int>(200 * scale));
    // The chain stops at the first step that fails; its last term makes sure that the probe
    // element was really reached.
    return widget->LoadSkin(path.c_str()) && widget->OpenSkin(path.c_str(), scale, true) &&
           widget->CreateInParent(host) && probeElement.probe != nullptr;
  }
  // Null when the model has no such parameter, so callers check before they use it.
  DataModel::IConstCaptureParam* Param(const char* id) {
    return AppEngine::FindObjectOrReport<DataModel::IConstCaptureParam>(
        widget->GetSkinData().GetModel().GetObjectsDictionary(), id, false);
  }
  const char* Text(const char* id) {
    auto* text = AppEngine::FindObjectOrReport<DataModel::IConstCaptureString>(
        widget->GetSkinData().GetModel().GetObjectsDictionary(), id, false);
    return text ? text->GetValue() : nullptr;
  }
  // What the same server's own tool prints for a query ("OpenGL vendor string").
  static std::string GlxInfo(const char* query) {
    // pclose runs on each way out. If the tool is missing the pipe is just empty, and the result
    // is an empty string that CheckScene takes as nothing to compare.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen("glxinfo -B 2>/dev/null", "r"), pclose);
    if (!pipe) return {};
    char line[512];
    const std::string prefix = std::string(query) + ": ";
    while (std::fgets(line, sizeof line, pipe.get())) {
      std::string text(line);
      // A match is wanted at position 0 only, so this is a starts-with test: for "OpenGL vendor
      // string: X" the rest, "X", is returned without its line end.
      if (text.rfind(prefix, 0) != 0) continue;
      text = text.substr(prefix.size());
      while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
      return text;
    }
    return {};
  }

  void CheckScene(double scale);

  CProbeElement probeElement;
};

// The ASSERT macros return from this function only, so the tests call it as their last step.
void View3DSkin::CheckScene(double scale) {
  {
    ASSERT_TRUE(Open(scale));
    CReadBackProbe* probe = probeElement.probe;
    // The result is asserted after the screenshot, so that a scene that never appears still leaves
    // a picture.
    const bool drawn = Pump([&] { return probe->frames > 0 && probe->pixels.width > 0; });
    Shot(scale == 1 ? "view3d_screen_1x" : "view3d_screen_2x");
    ASSERT_TRUE(drawn) << probe->frames << " frames, " << probe->pixels.width << " wide";
    EXPECT_EQ(probe->pixels.width, static_cast<int>(240 * scale));
    EXPECT_EQ(probe->pixels.height, static_cast<int>(180 * scale));
    const CGLPixels& p = probe->pixels;
    p.Shot(scale == 1 ? "view3d_skin_1x" : "view3d_skin_2x");
    // Limits are shares of the area, so they hold at both scales: of 43200 pixels at scale 1 the
    // triangle needs over 432, the surface over 864, the curve and the grid over 108 each. The
    // four colour tests exclude one another, so no pixel counts for two objects.
    const int area = p.width * p.height;
    const int triangle =
        Count(p, [](int r, int g, int b) { return r > 240 && g > 110 && g < 150 && b < 20; });
    // The skin's two colours differ only in green, 0 to 160. Asking for more than 10 leaves out
    // the plain low colour, so only blended pixels count.
    const int surface = Count(p, [](int r, int g, int b) { return r < 20 && b > 200 && g < 170 && g > 10; });
    const int curve = Count(p, [](int r, int g, int b) { return r < 40 && g > 100 && b < 40; });
    const int grid =
        Count(p, [](int r, int g, int b) { return r > 90 && std::abs(r - g) < 8 && std::abs(g - b) < 8; });
    EXPECT_GT(triangle, area / 100) << "the script's triangle";
    EXPECT_GT(surface, area / 50) << "the colour surface, between its two colours";
    EXPECT_GT(curve, area / 400) << "the curve pair";
    EXPECT_GT(grid, area / 400) << "the grid's lines";
    // The read-only texts are those of the viewer's own context, as the server's tool lists them.
    ASSERT_NE(Text("view.vendor"), nullptr);
    // The probe read its vendor while drawing; the skin's text has to match it, compared by
    // content since one side is a std::string.
    EXPECT_FALSE(probe->vendor.empty());
    EXPECT_EQ(Text("view.vendor"), probe->vendor);
    for (const auto& [id, query] : {std::pair{"view.vendor", "OpenGL vendor string"},
                                    std::pair{"view.renderer", "OpenGL renderer string"},
                                    std::pair{"view.version", "OpenGL version string"}}) {
      const std::string listed = GlxInfo(query);
      if (!listed.empty()) {
        EXPECT_EQ(Text(id), listed) << id;
      }
    }
  }
}

TEST_F(View3DSkin, EveryObjectOfTheSkinsSceneIsDrawn) { CheckScene(1); }

TEST_F(View3DSkin, EveryObjectOfTheSkinsSceneIsDrawnAtTwiceTheSize) { CheckScene(2); }

// Follows captures of the turn and of the distance through one drag and one wheel click. Both
// counters are attached after loading, so nothing from the skin's start is counted.
TEST_F(View3DSkin, ADragTurnsTheViewAsOneEditAndEachWheelStepIsAnother) {
  if (!HasXdotool()) GTEST_SKIP() << "xdotool is not installed";
  ASSERT_TRUE(Open(1));
  CReadBackProbe* probe = probeElement.probe;
  // The first frame shows that the view is up before xdotool sends it input.
  ASSERT_TRUE(Pump([&] { return probe->frames > 0; }));
  DataModel::IConstCaptureParam* rx = Param("view.transform.rx");
  DataModel::IConstCaptureParam* ry = Param("view.transform.ry");
  DataModel::IConstCaptureParam* tz = Param("view.transform.tz");
  ASSERT_TRUE(rx && ry && tz);
  EXPECT_NEAR(ry->GetValue(), -20, 1e-4);
  EXPECT_NEAR(tz->GetValue(), -4.5, 1e-6);
  CCaptureCount turns(*ry), moves(*tz);
  const int frames = probe->frames;
  // The press is at the middle of the view; two moves then carry it 70 pixels right and 5 down,
  // enough to show that several motions still make one capture.
  Xdo("mousemove 120 90");
  Xdo("mousedown 1");
  Xdo("mousemove 150 92");
  Xdo("mousemove 190 95");
  Xdo("mouseup 1");
  ASSERT_TRUE(Pump([&] { return turns.ends.count == 1; }));
  EXPECT_EQ(turns.begins.count, 1) << "the whole drag is one edit";
  EXPECT_GT(std::abs(ry->GetValue() + 20), 1) << "dragged sideways, the view turned about its vertical axis";
  ASSERT_TRUE(Pump([&] { return probe->frames > frames; })) << "the turned view is drawn again";

  // Button 4 is the wheel turned up in X. The pointer still rests at 190, 95, over the view. The
  // drag captured the distance as well, so the wheel's end is the second.
  Xdo("click 4");
  ASSERT_TRUE(Pump([&] { return moves.ends.count == 2; }));
  EXPECT_EQ(moves.begins.count, 2) << "the drag, then the wheel step";
  EXPECT_GT(std::abs(tz->GetValue() + 4.5), 0.1) << "the wheel moved the scene along the view axis";
  // This point lies beyond the view's 240 by 180 extent.
  Xdo("mousemove 250 190");
}

}  // namespace
}  // namespace Wexel::GUI::OpenGL::Testing
