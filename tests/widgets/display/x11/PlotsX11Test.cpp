// The plots as a light-widget tree in a real window, bound to formula curves and
// surfaces: the grid's columns read back by pixel, and the window saved for a look
// (WEXEL_SCREENSHOT names the file; WEXEL_SCREENSHOT_DIR takes one per case),
// at scale one and two and inside a host's window.
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "datamodel/CaptureFunction.h"
#include "gui/graphics/surface/DisplayScale.h"
#include "gui/graphics/surface/DrawingRoutines.h"
#include "gui/graphics/text/Font.h"
#include "gui/lightwidgets/LightWidgetAdapter.h"
#include "gui/windowing/FrameWindow.h"
#include "gui/windowing/WidgetAdapter.h"
#include "math/FormulaBuilder.h"
#include "testing/ThreadFakes.h"
#include "tests/gui/windowing/x11/X11Fixture.h"
#include "widgets/display/ColorMaps.h"
#include "widgets/display/CurveGraph.h"
#include "widgets/display/CurveOverTime.h"
#include "widgets/display/Grid.h"
#include "widgets/display/Ruler.h"
#include "widgets/display/XYCurves.h"

// After the test framework: X's macros clash with its names.
#include <X11/Xlib.h>

namespace Wexel::DataModel::GUIWidgets {
namespace {

using GUI::Testing::X11Test;

class CBackground : public Graphics::C2DGraphicsBase {
 public:
  void Draw(Graphics::IDrawSurface& surface) override {
    Graphics::SetSourceColor(surface, {255, 255, 255}, 1.0);
    Graphics::FillRectangle(surface, {0, 0, GetCurrentSize().width, GetCurrentSize().height});
  }
  bool IsOpaque(const Core::C2DPoint&) override { return true; }
  bool IsTransparent() override { return false; }
};

class CRoot : public GUI::CLightWidget {
 public:
  explicit CRoot(Core::C2DSize size) {
    m_background.SetSize(size);
    ConnectGraphics();
  }
  ~CRoot() override { DisconnectGraphics(); }
  Graphics::I2DGraphics* GetContentGraphics() override { return &m_background; }

 private:
  CBackground m_background;
};

// The plots and the curves and surfaces they show; the tree is laid out at a
// display scale the way a layout root does it: every place, size, line width and
// font size in device pixels is the layout's times the scale.
class PlotsX11 : public X11Test {
 protected:
  PlotsX11()
      : curve(Math::CreateFunctionFromFormula("sin(x)", "x"), 1),
        surface(Math::CBinaryFunctionFormulaBuilder().Build("sin(x*6)*cos(y*4)"), 1),
        scaleInfo(kReal, -1, 1, 0),
        lissajousX(Math::CreateFunctionFromFormula("sin(x*6.283185307179586*3)", "x"), 1),
        lissajousY(Math::CreateFunctionFromFormula("cos(x*6.283185307179586*2)", "x"), 1),
        spectrum(Math::CreateFunctionFromFormula("x", "x"), 1) {
    curve.GetInfoObject().SetXInfo(Objects::CParamInfo(kReal, 0, 6.283185307179586, 0));
    curve.GetInfoObject().SetYInfo(Objects::CParamInfo(kReal, -1.2, 1.2, 0));
    surface.GetInfoObject().SetXInfo(Objects::CParamInfo(kReal, 0, 1, 0));
    surface.GetInfoObject().SetYInfo(Objects::CParamInfo(kReal, 0, 1, 0));
    surface.GetInfoObject().SetZInfo(Objects::CParamInfo(kReal, -1, 1, 0));
    for (Objects::CCaptureCurve* c : {&lissajousX, &lissajousY}) {
      c->GetInfoObject().SetXInfo(Objects::CParamInfo(kReal, 0, 1, 0));
      c->GetInfoObject().SetYInfo(Objects::CParamInfo(kReal, -1.1, 1.1, 0));
    }
    spectrum.GetInfoObject().SetXInfo(Objects::CParamInfo(kReal, 0, 1, 0));
    spectrum.GetInfoObject().SetYInfo(Objects::CParamInfo(kReal, 0, 1, 0));
  }
  void TearDown() override {
    Graphics::SetHostContentScale(0);
    X11Test::TearDown();
  }

  static constexpr Core::C2DSize kLayout{420, 320};
  int Px(int layout) const { return static_cast<int>(std::lround(layout * scale)); }
  Core::C2DSize Px(Core::C2DSize size) const { return {Px(size.width), Px(size.height)}; }
  Core::C2DPoint Px(Core::C2DPoint point) const { return {Px(point.x), Px(point.y)}; }
  template <class TWidget>
  TWidget* Place(TWidget* widget, Core::C2DPoint position, Core::C2DSize size) {
    widget->GetDrawing().SetSize(Px(size));
    widget->SetPosition(Px(position));
    return widget;
  }

  // An adapter over a tree with every plot, not yet created.
  std::unique_ptr<GUI::CLightWidgetAdapter> BuildTree();
  // The grid's columns, the colour bar's ends, read back from a window showing
  // the tree at (left, top).
  void ExpectPlotsPainted(GUI::NativeHandle window, int left, int top);

  double scale = 1;
  Objects::CCaptureCurve curve;
  Objects::CCaptureSurface surface;
  Objects::CParamInfo scaleInfo;
  Objects::CCaptureCurve lissajousX, lissajousY;
  Objects::CCaptureCurve spectrum;
  WexelTest::FakeClock clock;
  WexelTest::FakeTimerProvider timers;
};

std::unique_ptr<GUI::CLightWidgetAdapter> PlotsX11::BuildTree() {
  auto* root = new CRoot(Px(kLayout));
  // Grid and graph share the curve's axes: 11 X positions, one main column every 20 layout units.
  auto* grid = Place(new CGUICurveGridViewer(&curve), {10, 10}, {201, 121});
  grid->GetViewer().GetXConfig().SetPositionsCount(11);
  grid->GetViewer().GetYConfig().SetPositionsCount(7);
  grid->GetDrawing().SetColor({170, 170, 170});
  grid->GetDrawing().SetOriginColor({0, 0, 0});
  grid->GetDrawing().SetSubdivColor({225, 225, 225});
  grid->GetDrawing().SetXSubdivCount(1);
  grid->GetDrawing().SetLineWidth(scale);
  grid->GetDrawing().SetOriginLineWidth(scale);
  grid->GetDrawing().SetSubdivLineWidth(scale);
  auto* graph = Place(new CGUICurveViewer(&curve), {10, 10}, {201, 121});
  graph->GetDrawing().SetColor({200, 0, 0});
  graph->GetDrawing().SetLineWidth(2 * scale);
  graph->GetDrawing().SetAntiAlias(true);
  auto* filled = Place(new CGUICurveViewer(&curve), {225, 10}, {180, 121});
  filled->GetDrawing().SetGraphStyle(kGraphFilled);
  filled->GetDrawing().SetColor({0, 120, 200});
  filled->SetOpacity(0.6f);
  auto* map = Place(new CGUISurfaceColorMap(&surface), {10, 150}, {201, 150});
  map->GetDrawing().SetLowColor({0, 0, 160});
  map->GetDrawing().SetHighColor({255, 220, 0});
  map->GetDrawing().SetSampleRate(0.25f);
  auto* bar = Place(new CGUIColorScaleViewer(&scaleInfo), {225, 150}, {24, 150});
  bar->GetDrawing().SetLowColor({0, 0, 160});
  bar->GetDrawing().SetHighColor({255, 220, 0});
  bar->GetDrawing().SetOrientation(1);
  auto* xy = Place(new CXYCurvesViewer(&lissajousX, &lissajousY), {265, 150}, {140, 140});
  xy->GetDrawing().SetGraphStyle(kXYCurve);
  xy->GetDrawing().SetAntiAlias(true);
  xy->GetDrawing().SetColor({120, 0, 160});
  xy->GetDrawing().SetLineWidth(scale);
  auto* ruler = Place(new CGUIXCurveRuler(&curve), {2, 132}, {217, 16});
  ruler->GetViewer().GetXConfig().SetPositionsCount(5);
  ruler->GetDrawing().SetColor({0, 0, 0});
  ruler->GetDrawing().SetMargin(Px(8));
  std::unique_ptr<Graphics::IFont> font(Graphics::GetDefaultGUIFont().Clone());
  Graphics::IFontDescription& description = font->GetDescription();
  description.SetSize(Px(description.GetSize()), description.GetSizeMode());
  ruler->GetDrawing().SetFont(*font);
  auto* overTime = Place(new CGUICurveOverTimeColorMap(&timers, &spectrum, &clock), {225, 135}, {180, 12});
  overTime->GetDrawing().SetLowColor({0, 0, 0});
  overTime->GetDrawing().SetHighColor({0, 255, 120});
  overTime->GetDrawing().Tick();
  for (int i = 0; i < 60; ++i) {
    spectrum.SetOwnedValue(Math::CreateFunctionFromFormula(i % 20 < 10 ? "x" : "1-x", "x"), 1);
    clock.AdvanceMs(50);
    overTime->GetDrawing().Tick();
  }
  for (GUI::ILightWidget* child :
       std::initializer_list<GUI::ILightWidget*>{grid, graph, filled, map, bar, xy, ruler, overTime})
    root->AddChild(child, 1, nullptr);
  return std::make_unique<GUI::CLightWidgetAdapter>(root, 1);
}

void PlotsX11::ExpectPlotsPainted(GUI::NativeHandle window, int left, int top) {
  // The origin column at the grid's left edge is black, main columns 20 layout
  // units apart grey. The grid spreads its columns over its device pixels, so at
  // a scale a column lies on the scaled offset or, rounded, one pixel past it; its
  // wider line is centred on that pixel and blends half into both neighbours.
  const int gridX = left + Px(10), row = top + Px(20);
  ASSERT_TRUE(Pump([&] { return PixelAt(window, gridX, row) == 0x000000; }));
  for (int column = 20; column <= 200; column += 20) {
    const int at = gridX + Px(column);
    const bool grey = PixelAt(window, at, row) == 0xAAAAAAu || PixelAt(window, at + 1, row) == 0xAAAAAAu;
    EXPECT_TRUE(grey) << column;
    if (scale > 1) {
      EXPECT_EQ(PixelAt(window, at - 2, row), 0xFFFFFFu) << "nothing well before column " << column;
      EXPECT_EQ(PixelAt(window, at + 3, row), 0xFFFFFFu) << "nor well after it";
    }
  }
  EXPECT_EQ(PixelAt(window, gridX + Px(15), row), 0xFFFFFFu) << "background between lines";
  const unsigned long top0 = PixelAt(window, left + Px(236), top + Px(151));
  const unsigned long bottom = PixelAt(window, left + Px(236), top + Px(298));
  EXPECT_GE(top0 >> 16, 0xF0u) << "the bar's top is the high colour";
  EXPECT_LE(top0 & 0xFF, 0x10u);
  EXPECT_EQ(bottom >> 16, 0u) << "its bottom the low colour";
}

void SaveIfAsked(const char* name, const std::function<void(const char*)>& save) {
  if (const char* dir = std::getenv("WEXEL_SCREENSHOT_DIR")) save((std::string(dir) + "/" + name).c_str());
}

TEST_F(PlotsX11, PlotsInAWindow) {
  GUI::CFrameWindow window;
  ASSERT_TRUE(Open(window, kLayout));
  const GUI::NativeHandle frame = window.GetHandle();
  auto host = BuildTree();
  ASSERT_TRUE(host->CreateOwnedByWidget(GUI::GetWidgetForWindow(frame)));
  ExpectPlotsPainted(frame, 0, 0);
  EXPECT_EQ(PixelAt(frame, 10 + 10, 20), 0xE1E1E1u) << "a subdivision between main columns";
  if (const char* shot = std::getenv("WEXEL_SCREENSHOT")) SaveScreenshot(shot);
  SaveIfAsked("plots_1x.png", [&](const char* path) { SaveScreenshot(path); });
}

TEST_F(PlotsX11, AtDisplayScaleTwoEveryPlotTakesTwiceThePixels) {
  Graphics::SetHostContentScale(2);
  scale = Graphics::GetDisplayScale();
  ASSERT_EQ(scale, 2.0);
  GUI::CFrameWindow window;
  ASSERT_TRUE(Open(window, Px(kLayout)));
  const GUI::NativeHandle frame = window.GetHandle();
  auto host = BuildTree();
  ASSERT_TRUE(host->CreateOwnedByWidget(GUI::GetWidgetForWindow(frame)));
  EXPECT_EQ(host->GetSize(), Core::C2DSize(840, 640));
  ExpectPlotsPainted(frame, 0, 0);
  SaveIfAsked("plots_2x.png", [&](const char* path) { SaveScreenshot(path); });
}

TEST_F(PlotsX11, InsideAHostsWindowTheTreePaintsWithinIt) {
  // A plain window of another client, as a host gives one, larger than the editor.
  XSetWindowAttributes attributes{};
  attributes.background_pixel = 0x808080;
  const Window parent = XCreateWindow(user, DefaultRootWindow(user), 0, 0, 460, 360, 0, CopyFromParent,
                                      InputOutput, CopyFromParent, CWBackPixel, &attributes);
  XMapWindow(user, parent);
  XSync(user, False);
  auto editor = BuildTree();
  editor->SetPosition({20, 20});
  ASSERT_TRUE(editor->CreateChildWindow(parent, true, true, 0));
  const GUI::NativeHandle h = editor->GetHandle();
  Window rootReturn = 0, parentReturn = 0, *children = nullptr;
  unsigned count = 0;
  ASSERT_NE(XQueryTree(user, h, &rootReturn, &parentReturn, &children, &count), 0);
  if (children != nullptr) XFree(children);
  EXPECT_EQ(parentReturn, parent);
  // Read through the host's window: the plots at the editor's place, the host's grey around.
  ExpectPlotsPainted(parent, 20, 20);
  EXPECT_EQ(PixelAt(parent, 10, 10), 0x808080u);
  EXPECT_EQ(PixelAt(parent, 20 + 420 + 5, 200), 0x808080u) << "nothing painted right of the editor";
  EXPECT_EQ(PixelAt(parent, 200, 20 + 320 + 5), 0x808080u) << "nor below it";
  SaveIfAsked("plots_in_host.png", [&](const char* path) { SaveScreenshot(path); });
  editor.reset();
  XDestroyWindow(user, parent);
  XSync(user, False);
}

}  // namespace
}  // namespace Wexel::DataModel::GUIWidgets
