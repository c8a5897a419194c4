// A canvas draw script (a 200-segment path and a line of text) against the same drawing
// made in C++ through the drawing surface (ratio: script / C++), and the cost of eval,
// which compiles a snippet per call, over 10 000 calls with garbage collection
// (time per call and resident memory growth).
#include <algorithm>
#include <cmath>
#include <memory>

#include "gui/graphics/images/Bitmap.h"
#include "gui/graphics/surface/CurrentDrawSurface.h"
#include "gui/graphics/surface/DrawSurface.h"
#include "scripting/ASEngine.h"
#include "testing/Bench.h"

using namespace Wexel;
using namespace Wexel::AngelScriptEngine;

namespace {

// Makes the same calls in the same order as DrawNative. The ratio compares the two, so a change to
// one drawing has to be made in the other.
const char* const kCanvasScript =
    "void draw() {\n"
    "  Wz::Graphics::Context@ c = Wz::Graphics::GetCurrentContext();\n"
    "  c.source.SetRGB(0.1, 0.6, 0.9); c.settings.lineWidth = 1.5;\n"
    "  c.path.Clear(); c.path.MoveTo(0, 150);\n"
    "  for (int i = 1; i <= 200; ++i) c.path.LineTo(i * 2.0, 150 + 100 * sin(i * 0.05));\n"
    "  c.StrokePath(); c.path.Clear();\n"
    "  c.font.SetFontSize(14); c.path.MoveTo(10, 20); c.WriteText(\"Level 42 dB\");\n"
    "}\n";

void DrawNative(Graphics::IDrawSurface& s) {
  s.GetSource().SetRGB(0.1, 0.6, 0.9);
  s.GetSettings().SetLineWidth(1.5);
  Graphics::IDrawPath& path = s.GetPath();
  path.Clear();
  path.MoveTo(0, 150);
  // The line ends at x = 400, the width of the canvas, and y stays between 50 and 250 of its 300
  // rows, so the curve is drawn inside the image.
  for (int i = 1; i <= 200; ++i) path.LineTo(i * 2.0, 150 + 100 * std::sin(i * 0.05));
  s.StrokePath();
  path.Clear();
  s.GetFont().SetFontSize(14);
  path.MoveTo(10, 20);
  s.WriteText("Level 42 dB");
}

void BenchCanvas(CASEngine& engine) {
  Graphics::CDIBBitmap canvas({400, 300}, 32);
  std::unique_ptr<Graphics::IDrawSurface> surface(canvas.CreateDrawSurface());
  // Comes before the section is built, since the script uses names from this namespace.
  engine.RequireNamespace("Wz::Graphics");
  engine.AddScriptSection("canvas.as", kCanvasScript, nullptr, 0);
  engine.Build(nullptr);
  // Compiled after Build, because the snippet calls the draw function that the section defines. A
  // null result ends the case without a line.
  std::unique_ptr<IASScript> draw(engine.CompileScript("draw();", nullptr, nullptr, 0));
  if (!draw) return;
  constexpr int kDraws = 200;
  // Larger than any real time, so the first run replaces both.
  double script = 1e300, native = 1e300;
  // Script and native runs alternate, so a slow spell of the machine is likely to touch both
  // sides. The best of seven is kept for each.
  for (int run = 0; run < 7; ++run) {
    script = std::min(script, Bench::TimeOnce([&] {
                        // Makes the surface the current one, which the script fetches with
                        // GetCurrentContext. It is entered once per 200 draws, so its own cost
                        // hardly shows.
                        Graphics::CCurrentDrawSurfaceScope scope(surface.get());
                        for (int i = 0; i < kDraws; ++i) draw->Execute(nullptr);
                      }));
    native = std::min(native, Bench::TimeOnce([&] {
                        for (int i = 0; i < kDraws; ++i) DrawNative(*surface);
                      }));
  }
  Bench::Line("scripting_canvas_draw")
      .Add("us_per_draw", script / kDraws * 1e6)
      .Add("native_us_per_draw", native / kDraws * 1e6)
      .Add("ratio", script / native);
}

void BenchEval(CASEngine& engine) {
  constexpr int kCalls = 10000;
  // The outer snippet is compiled once here, while the eval inside it compiles 1 + 2 again at
  // every Execute. The time per call is therefore mostly that inner compilation plus its share of
  // the collections.
  std::unique_ptr<IASScript> once(
      engine.CompileScript("any@ a = eval(\"1 + 2\"); int64 v; a.retrieve(v);", nullptr, nullptr, 0));
  if (!once) return;
  for (int i = 0; i < 100; ++i) once->Execute(nullptr);  // warm up
  // Collects what the warm-up left, so that it does not count in the starting memory.
  engine.CollectGarbage();
  const double before = Bench::ResidentMb();
  const double seconds = Bench::TimeOnce([&] {
    for (int i = 0; i < kCalls; ++i) {
      once->Execute(nullptr);
      // Runs after calls 100, 200 and so on up to 10000, which makes 100 collections. They are
      // inside the timed part and so belong to the time per call.
      if (i % 100 == 99) engine.CollectGarbage();
    }
  });
  engine.CollectGarbage();
  Bench::Line("scripting_eval")
      .Add("calls", kCalls)
      .Add("us_per_call", seconds / kCalls * 1e6)
      .Add("mem_mb", Bench::ResidentMb() - before);
}

}  // namespace

int main(int argc, char** argv) {
  Bench::Start(argc, argv);
  CASEngine engine;
  if (!engine.Initialize(nullptr)) return 1;
  // Both cases share one engine, so with both selected the eval case runs in an engine that
  // already holds the canvas script.
  if (Bench::Selected("scripting_canvas_draw")) BenchCanvas(engine);
  if (Bench::Selected("scripting_eval")) BenchEval(engine);
  return 0;
}
