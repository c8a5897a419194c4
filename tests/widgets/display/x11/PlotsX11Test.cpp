// The plots as a light-widget tree in a real window, bound to formula curves and
// surfaces: the grid's columns read back by pixel, and the window saved for a look
// (WEXEL_SCREENSHOT names the file).
#include <cstdlib>
#include <memory>

#include "datamodel/CaptureFunction.h"
#include "gui/graphics/surface/DrawingRoutines.h"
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

TEST_F(X11Test, PlotsInAWindow) {
  GUI::CFrameWindow window;
  ASSERT_TRUE(Open(window, {420, 320}));
  const GUI::NativeHandle frame = window.GetHandle();

  Objects::CCaptureCurve curve(Math::CreateFunctionFromFormula("sin(x)", "x"), 1);
  curve.GetInfoObject().SetXInfo(Objects::CParamInfo(kReal, 0, 6.283185307179586, 0));
  curve.GetInfoObject().SetYInfo(Objects::CParamInfo(kReal, -1.2, 1.2, 0));
  std::unique_ptr<Math::IBinaryFunction> waves(
      Math::CBinaryFunctionFormulaBuilder().Build("sin(x*6)*cos(y*4)"));
  Objects::CCaptureSurface surface(waves.release(), 1);
  surface.GetInfoObject().SetXInfo(Objects::CParamInfo(kReal, 0, 1, 0));
  surface.GetInfoObject().SetYInfo(Objects::CParamInfo(kReal, 0, 1, 0));
  surface.GetInfoObject().SetZInfo(Objects::CParamInfo(kReal, -1, 1, 0));
  Objects::CParamInfo scaleInfo(kReal, -1, 1, 0);

  auto* root = new CRoot({420, 320});
  // Grid and graph share the curve's axes: 11 X positions, one main column every 20 pixels.
  auto* grid = new CGUICurveGridViewer(&curve);
  grid->GetViewer().GetXConfig().SetPositionsCount(11);
  grid->GetViewer().GetYConfig().SetPositionsCount(7);
  grid->GetDrawing().SetColor({170, 170, 170});
  grid->GetDrawing().SetOriginColor({0, 0, 0});
  grid->GetDrawing().SetSubdivColor({225, 225, 225});
  grid->GetDrawing().SetXSubdivCount(1);
  grid->GetDrawing().SetSize({201, 121});
  grid->SetPosition({10, 10});
  auto* graph = new CGUICurveViewer(&curve);
  graph->GetDrawing().SetColor({200, 0, 0});
  graph->GetDrawing().SetLineWidth(2);
  graph->GetDrawing().SetAntiAlias(true);
  graph->GetDrawing().SetSize({201, 121});
  graph->SetPosition({10, 10});
  auto* filled = new CGUICurveViewer(&curve);
  filled->GetDrawing().SetGraphStyle(kGraphFilled);
  filled->GetDrawing().SetColor({0, 120, 200});
  filled->SetOpacity(0.6f);
  filled->GetDrawing().SetSize({180, 121});
  filled->SetPosition({225, 10});
  auto* map = new CGUISurfaceColorMap(&surface);
  map->GetDrawing().SetLowColor({0, 0, 160});
  map->GetDrawing().SetHighColor({255, 220, 0});
  map->GetDrawing().SetSampleRate(0.25f);
  map->GetDrawing().SetSize({201, 150});
  map->SetPosition({10, 150});
  auto* bar = new CGUIColorScaleViewer(&scaleInfo);
  bar->GetDrawing().SetLowColor({0, 0, 160});
  bar->GetDrawing().SetHighColor({255, 220, 0});
  bar->GetDrawing().SetOrientation(1);
  bar->GetDrawing().SetSize({24, 150});
  bar->SetPosition({225, 150});
  Objects::CCaptureCurve lissajousX(Math::CreateFunctionFromFormula("sin(x*6.283185307179586*3)", "x"), 1);
  Objects::CCaptureCurve lissajousY(Math::CreateFunctionFromFormula("cos(x*6.283185307179586*2)", "x"), 1);
  for (Objects::CCaptureCurve* c : {&lissajousX, &lissajousY}) {
    c->GetInfoObject().SetXInfo(Objects::CParamInfo(kReal, 0, 1, 0));
    c->GetInfoObject().SetYInfo(Objects::CParamInfo(kReal, -1.1, 1.1, 0));
  }
  auto* xy = new CXYCurvesViewer(&lissajousX, &lissajousY);
  xy->GetDrawing().SetGraphStyle(kXYCurve);
  xy->GetDrawing().SetAntiAlias(true);
  xy->GetDrawing().SetColor({120, 0, 160});
  xy->GetDrawing().SetSize({140, 140});
  xy->SetPosition({265, 150});
  auto* ruler = new CGUIXCurveRuler(&curve);
  ruler->GetViewer().GetXConfig().SetPositionsCount(5);
  ruler->GetDrawing().SetColor({0, 0, 0});
  ruler->GetDrawing().SetMargin(8);
  ruler->GetDrawing().SetSize({217, 16});
  ruler->SetPosition({2, 132});
  WexelTest::FakeClock clock;
  WexelTest::FakeTimerProvider timers;
  Objects::CCaptureCurve spectrum(Math::CreateFunctionFromFormula("x", "x"), 1);
  spectrum.GetInfoObject().SetXInfo(Objects::CParamInfo(kReal, 0, 1, 0));
  spectrum.GetInfoObject().SetYInfo(Objects::CParamInfo(kReal, 0, 1, 0));
  auto* overTime = new CGUICurveOverTimeColorMap(&timers, &spectrum, &clock);
  overTime->GetDrawing().SetLowColor({0, 0, 0});
  overTime->GetDrawing().SetHighColor({0, 255, 120});
  overTime->GetDrawing().SetSize({180, 12});
  overTime->SetPosition({225, 135});
  overTime->GetDrawing().Tick();
  for (int i = 0; i < 60; ++i) {
    spectrum.SetOwnedValue(Math::CreateFunctionFromFormula(i % 20 < 10 ? "x" : "1-x", "x"), 1);
    clock.AdvanceMs(50);
    overTime->GetDrawing().Tick();
  }
  for (GUI::ILightWidget* child :
       std::initializer_list<GUI::ILightWidget*>{grid, graph, filled, map, bar, xy, ruler, overTime})
    root->AddChild(child, 1, nullptr);
  auto host = std::make_unique<GUI::CLightWidgetAdapter>(root, 1);
  ASSERT_TRUE(host->CreateOwnedByWidget(GUI::GetWidgetForWindow(frame)));

  // The origin column at x = 0 of the grid is black, main columns 20 apart are grey.
  ASSERT_TRUE(Pump([&] { return PixelAt(frame, 10, 20) == 0x000000; }));
  for (int column = 20; column <= 200; column += 20)
    EXPECT_EQ(PixelAt(frame, 10 + column, 20), 0xAAAAAAu) << column;
  EXPECT_EQ(PixelAt(frame, 10 + 10, 20), 0xE1E1E1u) << "a subdivision between main columns";
  EXPECT_EQ(PixelAt(frame, 10 + 15, 20), 0xFFFFFFu) << "background between lines";
  const unsigned long top = PixelAt(frame, 236, 151), bottom = PixelAt(frame, 236, 298);
  EXPECT_GE(top >> 16, 0xF0u) << "the bar's top is the high colour";
  EXPECT_LE(top & 0xFF, 0x10u);
  EXPECT_EQ(bottom >> 16, 0u) << "its bottom the low colour";
  if (const char* shot = std::getenv("WEXEL_SCREENSHOT")) SaveScreenshot(shot);
}

}  // namespace
}  // namespace Wexel::DataModel::GUIWidgets
