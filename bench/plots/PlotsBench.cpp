// Paint time of each plot on a cairo image surface at 400 x 200 and 1000 x 300, with
// default settings and with the worst a skin can ask (sample rate 8, 65 536 positions),
// and the colour map's surface evaluations per second.
#include <cairo.h>

#include <functional>
#include <memory>
#include <string>

#include "datamodel/CaptureFunction.h"
#include "gui/graphics/surface/DrawSurface.h"
#include "gui/graphics/surface/NativeBridge.h"
#include "math/FormulaBuilder.h"
#include "testing/Bench.h"
#include "testing/ThreadFakes.h"
#include "widgets/display/ColorMaps.h"
#include "widgets/display/CurveGraph.h"
#include "widgets/display/CurveOverTime.h"
#include "widgets/display/Grid.h"
#include "widgets/display/Ruler.h"

namespace {

using namespace Wexel;
using namespace Wexel::DataModel;
using namespace Wexel::DataModel::GUIWidgets;

// Owns a cairo image and the two wrappers stacked on it: the bitmap is built on the image and the
// surface comes from the bitmap. The unique_ptr members make the struct non-copyable, so the image
// is destroyed once.
struct Canvas {
  Canvas(int width, int height) : image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)) {
    bitmap = std::make_unique<Graphics::CCairoBitmap>(image);
    surface.reset(bitmap->CreateDrawSurface());
  }
  // Releases in the reverse order of creation. The resets are explicit because members are
  // destroyed after the destructor body, which would otherwise free the image while both wrappers
  // still stood on it.
  ~Canvas() {
    surface.reset();
    bitmap.reset();
    cairo_surface_destroy(image);
  }
  cairo_surface_t* image;
  std::unique_ptr<Graphics::CCairoBitmap> bitmap;
  std::unique_ptr<Graphics::IDrawSurface> surface;
};

const int kSizes[][2] = {{400, 200}, {1000, 300}};

// Times one widget at one size and prints a line under the given name. The drawing keeps whatever
// settings the caller made before the call; extra, if given, runs after the line has been filled.
void Paint(const std::string& name, Graphics::I2DGraphics& drawing, int width, int height,
           const std::function<void()>& extra = {}) {
  // Tested before the canvas is made, so a case that is filtered out costs neither an image nor a
  // paint, and its extra does not run either.
  if (!Bench::Selected(name)) return;
  Canvas canvas(width, height);
  drawing.SetSize({width, height});
  // An untimed draw after the resize, so that work a widget does just for its first paint stays
  // out of the timing.
  drawing.Draw(*canvas.surface);
  int paints = 0;
  const double seconds = Bench::TimeBest(3, [&] {
    paints = 0;
    const auto start = Bench::Clock::now();
    // Repeats for at least 50 ms, because a single paint may be too short to time well: paints of
    // 2 ms give about 25 rounds. The test comes after the draw, so a paint slower than 50 ms still
    // counts as one and the divisor below is not zero.
    do {
      drawing.Draw(*canvas.surface);
      ++paints;
    } while (std::chrono::duration<double>(Bench::Clock::now() - start).count() < 0.05);
  });
  Bench::Line line(name);
  line.Add("ms_per_paint", seconds / paints * 1e3);
  if (extra) extra();
}

// Builds the text that the filter matches and the line prints: curve_graph, rate8, 400 and 200
// give plots_curve_graph_rate8_400x200.
std::string Name(const char* widget, const char* settings, int width, int height) {
  return std::string("plots_") + widget + "_" + settings + "_" + std::to_string(width) + "x" +
         std::to_string(height);
}

// One viewer serves the four cases of a size, and its settings carry over from case to case. Each
// case therefore has to take back what the one before it set, and a case inserted in the middle
// changes those after it.
void BenchCurveGraph(Objects::CCaptureCurve& curve) {
  for (const auto& s : kSizes) {
    CGUICurveViewer graph(&curve);
    graph.GetDrawing().SetAntiAlias(true);
    Paint(Name("curve_graph", "default", s[0], s[1]), graph.GetDrawing(), s[0], s[1]);
    graph.GetDrawing().SetSampleRate(8);
    Paint(Name("curve_graph", "rate8", s[0], s[1]), graph.GetDrawing(), s[0], s[1]);
    // Back to a rate of 1, so that the next case shows the cost of the 65536 positions alone.
    graph.GetDrawing().SetSampleRate(1);
    graph.GetViewer().GetXConfig().SetPositionsCount(65536);
    Paint(Name("curve_graph", "positions65536", s[0], s[1]), graph.GetDrawing(), s[0], s[1]);
    // Takes the position count back to -1, the value BenchGrid uses for a continuous axis, before
    // the bars are timed at rate 8.
    graph.GetViewer().GetXConfig().SetPositionsCount(-1);
    graph.GetDrawing().SetGraphStyle(kGraphBars);
    graph.GetDrawing().SetSampleRate(8);
    Paint(Name("curve_bars", "rate8", s[0], s[1]), graph.GetDrawing(), s[0], s[1]);
  }
}

void BenchGrid(Objects::CCaptureCurve& curve) {
  for (const auto& s : kSizes) {
    CGUICurveGridViewer grid(&curve);
    grid.GetViewer().GetXConfig().SetPositionsCount(11);
    grid.GetViewer().GetYConfig().SetPositionsCount(7);
    // Set once per viewer, so the continuous case below runs with 4 subdivisions too.
    grid.GetDrawing().SetXSubdivCount(4);
    Paint(Name("grid", "default", s[0], s[1]), grid.GetDrawing(), s[0], s[1]);
    // Continuous axes: a line on every column and row.
    grid.GetViewer().GetXConfig().SetPositionsCount(-1);
    grid.GetViewer().GetYConfig().SetPositionsCount(-1);
    Paint(Name("grid", "continuous", s[0], s[1]), grid.GetDrawing(), s[0], s[1]);
  }
}

// The default case goes through Paint. The rate 8 case is timed by hand, because it also needs the
// column and row counts the drawing reports after a paint.
void BenchColorMap(Objects::CCaptureSurface& surface) {
  for (const auto& s : kSizes) {
    CGUISurfaceColorMap map(&surface);
    Paint(Name("surface_colormap", "default", s[0], s[1]), map.GetDrawing(), s[0], s[1], [&] {});
    map.GetDrawing().SetSampleRate(8);
    const std::string name = Name("surface_colormap", "rate8", s[0], s[1]);
    // Skips the rate 8 case of this size and goes on with the next one; a return here would drop
    // the larger size as well.
    if (!Bench::Selected(name)) continue;
    Canvas canvas(s[0], s[1]);
    map.GetDrawing().SetSize({s[0], s[1]});
    // Each run is a single draw, so the result is already the time per paint and needs no
    // division.
    const double seconds = Bench::TimeBest(2, [&] { map.GetDrawing().Draw(*canvas.surface); });
    // The cast comes before the product, so it is computed in double and cannot overflow an int.
    // With 1000 columns and 300 rows it gives 300000 evaluations; at 10 ms a paint that is 30
    // million per second.
    const double evaluations = double(map.GetDrawing().GetLastColumns()) * map.GetDrawing().GetLastRows();
    Bench::Line(name)
        .Add("ms_per_paint", seconds * 1e3)
        .Add("evaluations", evaluations)
        .Add("evaluations_per_s", evaluations / seconds);
  }
}

void BenchColorScale() {
  // Declared outside the loop because each bar is built on its address and has to be gone before
  // it is.
  Objects::CParamInfo info(kReal, -1, 1, 0);
  for (const auto& s : kSizes) {
    CGUIColorScaleViewer bar(&info);
    Paint(Name("color_scale", "default", s[0], s[1]), bar.GetDrawing(), s[0], s[1]);
    bar.GetConfig().SetPositionsCount(65536);
    Paint(Name("color_scale", "positions65536", s[0], s[1]), bar.GetDrawing(), s[0], s[1]);
  }
}

void BenchRuler() {
  Objects::CParamInfo info(kReal, 0, 100, 0);
  for (const auto& s : kSizes) {
    CGUIRuler ruler(&info);
    ruler.GetConfig().SetPositionsCount(11);
    Paint(Name("ruler", "default", s[0], s[1]), ruler.GetDrawing(), s[0], s[1]);
  }
  // A continuous axis: one label per pixel.
  CGUIRuler ruler(&info);
  // No position count is set here, unlike in the loop above, so this ruler runs with its default
  // axis.
  Paint("plots_ruler_continuous_1000x30", ruler.GetDrawing(), 1000, 30);
}

// One tick of a curve-over-time map 256 slots wide with 128 samples, each adding one line.
void BenchCurveOverTime(Objects::CCaptureCurve& curve) {
  if (!Bench::Selected("plots_curve_over_time_tick_256")) return;
  // Time moves when AdvanceMs is called and not with the real clock, so the work per tick does not
  // depend on the speed of the machine.
  WexelTest::FakeClock clock;
  WexelTest::FakeTimerProvider timers;
  CGUICurveOverTimeColorMap map(&timers, &curve, &clock);
  map.GetDrawing().SetSize({256, 128});
  // 256 slots of 50 ms make 12800 ms. The loop below advances the clock by 50 ms per tick, which
  // is one slot; change the width, the duration or the step and the other two must follow.
  map.GetDrawing().SetDuration(256 * 50);
  map.GetDrawing().Tick();
  constexpr int kTicks = 2000;
  std::size_t allocations = 0;
  const double seconds = Bench::TimeBest(3, [&] {
    // A new scope for each run, read before it ends, so the count covers the 2000 ticks of one run
    // and not the sum of all runs.
    TestKit::AllocationScope scope;
    for (int i = 0; i < kTicks; ++i) {
      clock.AdvanceMs(50);
      map.GetDrawing().Tick();
    }
    allocations = scope.Count();
  });
  Bench::Line("plots_curve_over_time_tick_256")
      .Add("us_per_tick", seconds / kTicks * 1e6)
      .Add("allocs", double(allocations) / kTicks);
}

}  // namespace

int main(int argc, char** argv) {
  Bench::Start(argc, argv);
  Objects::CCaptureCurve curve(Math::CreateFunctionFromFormula("sin(x)", "x"), 1);
  // The x range is one full period of the sine, and the y range below leaves a margin of 0.2
  // around its peaks at 1 and -1.
  curve.GetInfoObject().SetXInfo(Objects::CParamInfo(kReal, 0, 6.283185307179586, 0));
  curve.GetInfoObject().SetYInfo(Objects::CParamInfo(kReal, -1.2, 1.2, 0));
  std::unique_ptr<Math::IBinaryFunction> waves(
      Math::CBinaryFunctionFormulaBuilder().Build("sin(x*6)*cos(y*4)"));
  // release() hands over the raw pointer, so waves no longer deletes the function.
  Objects::CCaptureSurface surface(waves.release(), 1);
  // The product of a sine and a cosine stays within -1 and 1, so this range covers the whole
  // surface.
  surface.GetInfoObject().SetZInfo(Objects::CParamInfo(kReal, -1, 1, 0));
  BenchCurveGraph(curve);
  BenchGrid(curve);
  BenchColorMap(surface);
  BenchColorScale();
  BenchRuler();
  BenchCurveOverTime(curve);
  return 0;
}
