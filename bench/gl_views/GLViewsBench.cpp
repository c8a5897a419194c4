// Frames of the OpenGL views under the system's renderer (Mesa's software renderer
// under Xvfb): a 400 x 300 3D view with a 128 x 128 colour surface and a grid, and the
// light-widget host drawing and uploading an 800 x 600 tree. Needs an X server with GLX;
// without one it says so and prints no figures.
#include <GL/glx.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

#include "datamodel/CaptureFunction.h"
#include "gui/layout/ColorDrawer.h"
#include "gui/lightwidgets/ContentLightWidgets.h"
#include "gui/windowing/FrameWindow.h"
#include "gui/windowing/GuiLoop.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "gui/windowing/x11/X11Display.h"
#include "math/FormulaBuilder.h"
#include "testing/Bench.h"
#include "widgets/opengl/ColorSurface3D.h"
#include "widgets/opengl/Curves3D.h"
#include "widgets/opengl/GLLightWidgetAdapter.h"

namespace {

using namespace Wexel;
using namespace Wexel::GUI;
using namespace Wexel::GUI::OpenGL;
using namespace Wexel::DataModel;

// Paints the widget again and again for at least a second; milliseconds per frame.
double TimeFrames(CWidgetBase& widget, int& frames) {
  frames = 0;
  const auto start = Bench::Clock::now();
  double seconds = 0;
  do {
    widget.InvalidateAll();
    widget.UpdateNow();
    ++frames;
    seconds = std::chrono::duration<double>(Bench::Clock::now() - start).count();
  } while (seconds < 1.0);
  return seconds / frames * 1e3;
}

void SceneView(CFrameWindow& window) {
  if (!Bench::Selected("gl_views.scene_400x300")) return;
  const Objects::CParamInfo unit(kReal, 0, 1, 0);
  std::unique_ptr<Math::IBinaryFunction> f(
      Math::CBinaryFunctionFormulaBuilder().Build("0.5 + 0.4 * sin(6 * x) * cos(5 * y)"));
  Objects::CCaptureSurface surface(f.release(), 1);
  surface.GetInfoObject().SetXInfo(unit);
  surface.GetInfoObject().SetYInfo(unit);
  surface.GetInfoObject().SetZInfo(unit);
  auto* root = new C3DCompositeObject;
  auto* mesh = new GUIWidgets::C3DColorSurface(&surface);
  mesh->SetLowColor({0, 0, 255});
  mesh->SetHighColor({255, 0, 0});
  root->AddChild(mesh);
  root->AddChild(new GUIWidgets::C3DGrid(&unit, &unit, &unit));
  CGUI3DObjectViewer view(root);
  view.SetDefaultTranslateX(-0.5f);
  view.SetDefaultTranslateY(-0.5f);
  view.SetDefaultTranslateZ(-2.5f);
  view.SetDefaultRotateX(-30);
  view.ResetView();
  view.SetSize({400, 300});
  if (!view.Create(window.GetHandle())) return;
  int frames = 0;
  const double ms = TimeFrames(view, frames);
  Bench::Line("gl_views.scene_400x300")
      .Add("surface", "128x128")
      .Add("ms_per_frame", ms)
      .Add("fps", 1e3 / ms)
      .Add("renderer", std::string(view.GetGLRenderer()).substr(0, 8));
  view.Destroy();
}

void LightWidgetHost(CFrameWindow& window) {
  if (!Bench::Selected("gl_views.light_widgets_800x600")) return;
  LightWidgets::CGraphicsLightWidget root(new Graphics::CColorDrawer({40, 40, 40}, true), true);
  root.SetSize({800, 600});
  // A grid of 10 x 8 coloured cells, as a panel of controls would be.
  for (int i = 0; i < 80; ++i) {
    const std::uint8_t shade = static_cast<std::uint8_t>(60 + i * 2);
    auto* cell =
        new LightWidgets::CGraphicsLightWidget(new Graphics::CColorDrawer({shade, 90, 200}, true), true);
    cell->SetPosition({10 + (i % 10) * 78, 10 + (i / 10) * 72});
    cell->SetSize({70, 64});
    root.AddChild(cell, 1, nullptr);
  }
  CGLLightWidgetAdapter host(&root);
  if (!host.Create(window.GetHandle())) return;
  int frames = 0;
  const double ms = TimeFrames(host, frames);
  Bench::Line("gl_views.light_widgets_800x600").Add("widgets", 81).Add("ms_per_frame", ms);
  host.Destroy();
}

}  // namespace

int main(int argc, char** argv) {
  Bench::Start(argc, argv);
  Display* d = CX11Display::Get().GetDisplay();
  int error = 0, event = 0;
  if (d == nullptr || !glXQueryExtension(d, &error, &event)) {
    std::fprintf(stderr, "bench_gl_views: no X server with GLX; nothing measured\n");
    return 0;
  }
  CGuiLoop loop;
  CFrameWindow window;
  window.SetSize({820, 620});
  if (!window.Create(0)) return 0;
  loop.RunUntil([&] { return IsNativeWindowVisible(window.GetHandle()); }, 2'000'000'000);
  SceneView(window);
  LightWidgetHost(window);
  window.Destroy();
  return 0;
}
