// The parameter controls: one knob motion event through a light-widget host to the new
// frame and its invalidation (microseconds per event); one timer-proxy tick that moves
// 200 knobs followed by the redraw of their 1000 x 700 tree (milliseconds per frame); 50
// linear meters moved every frame, with the pixels each change invalidates; a 1000 x 1000
// group box tiled and stretched; and a stretched image's first and next drawings.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "datamodel/CaptureParam.h"
#include "datamodel/ParamTimerProxy.h"
#include "gui/graphics/images/Bitmap.h"
#include "gui/graphics/images/ImageGraphics.h"
#include "gui/graphics/surface/DrawSurface.h"
#include "gui/graphics/surface/NativeBridge.h"
#include "gui/lightwidgets/LightWidgetAdapter.h"
#include "testing/Bench.h"
#include "testing/ThreadFakes.h"
#include "widgets/controls/images/ImageGroupBox.h"
#include "widgets/controls/images/ImageMeters.h"
#include "widgets/controls/images/ImageParamKnob.h"

namespace {

using namespace Wexel;
using DataModel::GUIWidgets::CGUIImageParamKnob;

// Together they make a strip 40 pixels wide and 5120 high.
constexpr int kFrames = 128, kKnobSize = 40;

// A vertical strip of kFrames frames, each a distinct colour.
std::unique_ptr<Graphics::CSharedBitmap> MakeStrip() {
  Graphics::NativeBitmap* b = Graphics::CreateDIB({kKnobSize, kKnobSize * kFrames}, 32);
  // The frame number, y / 40, goes into the red byte shifted up by one bit: frame 127 becomes
  // 0xFE, so all 128 frames fit without touching alpha and differ from each other.
  for (int y = 0; y < kKnobSize * kFrames; ++y)
    for (int x = 0; x < kKnobSize; ++x)
      reinterpret_cast<std::uint32_t*>(b->Row(y))[x] =
          0xFF000000u | std::uint32_t(y / kKnobSize) << 17 | 0x40u;
  return std::make_unique<Graphics::CSharedBitmap>(b);
}

// The root of a test tree. Its background has a size but draws nothing, and reports itself as
// transparent to match, so the drawing cost comes from the children.
class CRoot : public GUI::CLightWidget {
 public:
  explicit CRoot(Core::C2DSize size) {
    m_background.SetSize(size);
    // Called from this constructor's body, where m_background already exists and a virtual call
    // reaches this class's GetContentGraphics; neither would hold in the base constructor.
    ConnectGraphics();
  }
  // Disconnected in the destructor's body, because m_background is destroyed before the base
  // destructor runs.
  ~CRoot() override { DisconnectGraphics(); }
  Graphics::I2DGraphics* GetContentGraphics() override { return &m_background; }

 private:
  class CWhite : public Graphics::C2DGraphicsBase {
   public:
    void Draw(Graphics::IDrawSurface&) override {}
    bool IsOpaque(const Core::C2DPoint&) override { return false; }
    bool IsTransparent() override { return true; }
  } m_background;
};

// A host without a window counts as visible, as its window would be while it takes input.
class CHost : public GUI::CLightWidgetAdapter {
 public:
  using CLightWidgetAdapter::CLightWidgetAdapter;
  bool IsVisible() override { return IsShown(); }
};

// Gives all five image slots the same strip. UpdateSize comes last, once the frame count and the
// images are in place.
void SetUpKnob(CGUIImageParamKnob& knob, const Graphics::CSharedBitmap& strip) {
  knob.GetKnobGraphics().SetImagesCount(kFrames);
  for (int s = 0; s < 5; ++s) knob.GetKnobGraphics().SetImage(s, strip, nullptr);
  knob.GetKnobGraphics().UpdateSize();
}

// Counts invalidations whatever their size; Area further down sums their pixels instead.
struct Counter {
  void On(const Core::C2DRectangle&) { ++count; }
  long count = 0;
};

// Drives the knob through the host's mouse target, as real input would, with a single button press
// held over all timed motion.
void BenchKnobMotion(const Graphics::CSharedBitmap& strip) {
  const char* name = "controls_knob_motion";
  if (!Bench::Selected(name)) return;
  DataModel::Objects::CCaptureParam param;
  param.GetInfoObject().SetType(DataModel::kReal);
  param.GetInfoObject().SetMax(1);
  auto* root = new CRoot({200, 200});
  auto* knob = new CGUIImageParamKnob(&param);
  SetUpKnob(*knob, strip);
  root->AddChild(knob, 1, nullptr);
  // A 40-pixel knob at 80 spans 80 to 120, so the pointer at (100, 100) starts at its centre.
  knob->SetPosition({80, 80});
  CHost host(root, 1);
  Counter invalidated;
  Core::TArgCommand<Counter, const Core::C2DRectangle&> listener{&invalidated, &Counter::On};
  knob->GetKnobGraphics().GetInvalidateEvents().AddListener(&listener);
  GUI::IMouseTarget& mouse = *host.GetMouseTarget();
  // x stays at 100 and only y varies, so the drag is purely vertical.
  auto event = [](std::uint32_t message, int y, std::uintptr_t keys) {
    return GUI::CNativeEvent(0, message, keys, GUI::PackPoint(100, y));
  };
  GUI::CNativeEvent down = event(GUI::Message::LButtonDown, 100, GUI::MouseKey::Left);
  // Pressed before the timing and released after it, so the timed loop contains only motion during
  // a drag.
  mouse.OnLeftButtonDown(GUI::CMouseEvent(down));
  // Up and down over the whole range: each event moves one pixel of 60, about two frames.
  long events = 0;
  const double seconds = Bench::TimeBest(3, [&] {
    // Both counters restart with each run, so that invalidations_per_event divides two figures of
    // the same run.
    events = 0;
    invalidated.count = 0;
    const auto start = Bench::Clock::now();
    do {
      // y = 0 to 59 moves the pointer from 100 up to 41, y = 60 reaches 40, and y = 119 is back at
      // 99. Each pass thus ends one pixel from where the next begins, without a jump.
      for (int y = 0; y < 120; ++y) {
        GUI::CNativeEvent move =
            event(GUI::Message::MouseMove, 100 - (y < 60 ? y : 120 - y), GUI::MouseKey::Left);
        const GUI::CMouseEvent e(move);
        // One motion is delivered as a move and a drag from the same native event, and is counted
        // as one event.
        mouse.OnMouseMove(e);
        mouse.OnMouseDrag(e);
      }
      events += 120;
    } while (std::chrono::duration<double>(Bench::Clock::now() - start).count() < 0.1);
  });
  GUI::CNativeEvent up = event(GUI::Message::LButtonUp, 100, 0);
  mouse.OnLeftButtonUp(GUI::CMouseEvent(up));
  // The listener is a local declared after the host, so it is destroyed first; it must be removed
  // before then, or the knob's event list would keep a pointer to a dead object.
  knob->GetKnobGraphics().GetInvalidateEvents().RemoveListener(&listener);
  Bench::Line(name)
      .Add("us_per_event", seconds / events * 1e6)
      .Add("invalidations_per_event", double(invalidated.count) / double(events));
}

void BenchProxyTick(const Graphics::CSharedBitmap& strip) {
  const char* name = "controls_proxy_tick_200_knobs";
  if (!Bench::Selected(name)) return;
  constexpr int kKnobs = 200, kColumns = 20;
  // The timers and the sources are declared before the proxies that point to them, so they outlive
  // them.
  WexelTest::FakeTimerProvider timers;
  std::vector<std::unique_ptr<DataModel::Objects::CCaptureParam>> sources;
  std::vector<std::unique_ptr<DataModel::Objects::CCaptureParamTimerProxy>> proxies;
  auto* root = new CRoot({1000, 700});
  for (int i = 0; i < kKnobs; ++i) {
    sources.push_back(std::make_unique<DataModel::Objects::CCaptureParam>());
    sources.back()->GetInfoObject().SetType(DataModel::kReal);
    sources.back()->GetInfoObject().SetMax(1);
    proxies.push_back(
        std::make_unique<DataModel::Objects::CCaptureParamTimerProxy>(sources.back().get(), &timers));
    auto* knob = new CGUIImageParamKnob(proxies.back().get());
    SetUpKnob(*knob, strip);
    root->AddChild(knob, 1, nullptr);
    // A grid of 20 columns and 10 rows: the last knob, i = 199, sits at (941, 622) and ends at
    // (981, 662), inside the 1000 x 700 root.
    knob->SetPosition({10 + (i % kColumns) * 49, 10 + (i / kColumns) * 68});
  }
  // No mouse input is sent here, so the plain adapter is enough and CHost's changed visibility is
  // not needed.
  GUI::CLightWidgetAdapter host(root, 1);
  Graphics::CDIBBitmap canvas({1000, 700}, 32);
  std::unique_ptr<Graphics::IDrawSurface> surface(canvas.CreateDrawSurface());
  // Not reset between runs, unlike frames, so the automation continues where the last run stopped.
  int frame = 0;
  long frames = 0;
  // Automation moves every parameter each frame; one tick carries it to the knobs, then
  // the tree is drawn.
  const double seconds = Bench::TimeBest(3, [&] {
    frames = 0;
    const auto start = Bench::Clock::now();
    do {
      ++frame;
      // Each knob runs one step ahead of the one before it. The value moves by 1/127 per frame,
      // one image of the strip: knob 0 has 1/127 at frame 1, exactly 1 at frame 127 and 0 again at
      // frame 128.
      for (int i = 0; i < kKnobs; ++i)
        sources[std::size_t(i)]->SetValue(((frame + i) % kFrames) / double(kFrames - 1));
      timers.TickAll();
      root->GetGraphics()->Draw(*surface);
      ++frames;
    } while (std::chrono::duration<double>(Bench::Clock::now() - start).count() < 0.3);
  });
  Bench::Line(name)
      .Add("ms_per_frame", seconds / frames * 1e3)
      .Add("knobs", kKnobs)
      .Add("frames", double(frames));
}

// Not a flat colour: x * 3 + y is mixed into the low bits. At the largest size used here, 200 x
// 150, that is at most 746, which stays within the low ten bits, so alpha and red are unchanged.
std::unique_ptr<Graphics::CSharedBitmap> Solid(int w, int h, std::uint32_t argb) {
  Graphics::NativeBitmap* b = Graphics::CreateDIB({w, h}, 32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      reinterpret_cast<std::uint32_t*>(b->Row(y))[x] = argb ^ std::uint32_t(x * 3 + y);
  return std::make_unique<Graphics::CSharedBitmap>(b);
}

struct Area {
  // The width is converted before multiplying, so the product is not computed in integers.
  // Overlapping rectangles are counted each time they are reported.
  void On(const Core::C2DRectangle& r) { pixels += double(r.width) * r.height; }
  double pixels = 0;
};

// 50 horizontal meters on a 1000 x 700 tree, each moved every frame as at 60 Hz; only
// what the meters invalidate is redrawn.
void BenchLinearMeters() {
  const char* name = "controls_linear_meters_50";
  if (!Bench::Selected(name)) return;
  constexpr int kMeters = 50;
  const auto off = Solid(180, 8, 0xFF202020), on = Solid(180, 8, 0xFF20C020),
             thumb = Solid(9, 14, 0xFFE0E0E0);
  std::vector<std::unique_ptr<DataModel::Objects::CCaptureParam>> params;
  auto* root = new CRoot({1000, 700});
  // Kept so that the listener can be taken off each meter at the end.
  std::vector<DataModel::GUIWidgets::CGUIImageParamLinearMeter*> meters;
  Area area;
  Core::TArgCommand<Area, const Core::C2DRectangle&> listener{&area, &Area::On};
  for (int i = 0; i < kMeters; ++i) {
    params.push_back(std::make_unique<DataModel::Objects::CCaptureParam>());
    params.back()->GetInfoObject().SetType(DataModel::kReal);
    params.back()->GetInfoObject().SetMax(1);
    auto* meter = new DataModel::GUIWidgets::CGUIImageParamLinearMeter(params.back().get());
    meter->GetViewer().SetPositionsCount(-1);
    auto& g = meter->GetMeterGraphics();
    g.GetTrack().SetHorizontal(true);
    g.GetTrack().GetUnselectedCatalog().SetImage(1, *off, nullptr);
    g.GetTrack().GetSelectedCatalog().SetImage(1, *on, nullptr);
    g.GetThumb().GetCatalog().SetImage(1, *thumb, nullptr);
    // The order matters: the track and the thumb are fitted once their images are set, and only
    // then is the meter's own size taken from the extent they produce.
    g.GetTrack().FitToImages();
    g.GetThumb().FitToImages();
    g.SetSize(g.ComputeExtent());
    g.GetInvalidateEvents().AddListener(&listener);
    root->AddChild(meter, 1, nullptr);
    // Five columns and ten rows: the last meter starts at (800, 605), and its 180-pixel track fits
    // within the 1000-pixel width.
    meter->SetPosition({20 + (i % 5) * 195, 20 + (i / 5) * 65});
    meters.push_back(meter);
  }
  CHost host(root, 1);
  Graphics::CDIBBitmap canvas({1000, 700}, 32);
  std::unique_ptr<Graphics::IDrawSurface> surface(canvas.CreateDrawSurface());
  // Draws the whole tree once before timing, so that first-time drawing work is not charged to the
  // measured frames.
  root->GetGraphics()->Draw(*surface);
  long frames = 0, changes = 0;
  const double seconds = Bench::TimeBest(3, [&] {
    frames = changes = 0;
    // Discards what set-up or the previous run added, so that the sum belongs to the same changes
    // as the count beside it.
    area.pixels = 0;
    const auto start = Bench::Clock::now();
    do {
      ++frames;
      for (int i = 0; i < kMeters; ++i) {
        // The sine stays within the parameter's range of 0 to 1, and a full swing takes about 126
        // frames. Adding i shifts each meter by one radian, so they do not move in step. The
        // meters are attached directly to the parameters, without timer proxies, so no tick is
        // needed before drawing.
        params[std::size_t(i)]->SetValue(0.5 + 0.5 * std::sin(0.05 * double(frames) + i));
        ++changes;
      }
      root->GetGraphics()->Draw(*surface);
    } while (std::chrono::duration<double>(Bench::Clock::now() - start).count() < 0.3);
  });
  // Detached while the meters and the listener both still exist.
  for (auto* m : meters) m->GetMeterGraphics().GetInvalidateEvents().RemoveListener(&listener);
  // The budget figure is the share of a 60 Hz frame: 2 ms per frame would be 0.002 * 60 * 100 = 12
  // percent.
  Bench::Line(name)
      .Add("ms_per_frame", seconds / frames * 1e3)
      .Add("invalidated_px_per_change", area.pixels / double(changes))
      .Add("frame_budget_60hz_pct", seconds / frames * 60.0 * 100.0);
}

// Draws one box repeatedly at a fixed size. The mode decides how the 24-pixel parts fill the much
// larger box, and is the only difference between the two cases.
void BenchGroupBox(int mode, const char* name) {
  if (!Bench::Selected(name)) return;
  DataModel::GUIWidgets::CImageGroupBoxGraphics box;
  std::unique_ptr<Graphics::CSharedBitmap> parts[9];
  for (int i = 0; i < 9; ++i) {
    // Each part gets its own red level in steps of 0x1C; the last, 8 * 0x1C = 0xE0, still fits in
    // the byte.
    parts[i] = Solid(24, 24, 0xFF000000u | std::uint32_t(i * 0x1C) << 16);
    box.SetPartImage(i, *parts[i], nullptr);
  }
  box.SetEdgeFillMode(mode);
  box.SetSize({1000, 1000});
  Graphics::CDIBBitmap canvas({1000, 1000}, 32);
  std::unique_ptr<Graphics::IDrawSurface> surface(canvas.CreateDrawSurface());
  long draws = 0;
  const double seconds = Bench::TimeBest(3, [&] {
    draws = 0;
    const auto start = Bench::Clock::now();
    do {
      box.Draw(*surface);
      ++draws;
    } while (std::chrono::duration<double>(Bench::Clock::now() - start).count() < 0.2);
  });
  Bench::Line(name).Add("ms_per_draw", seconds / draws * 1e3);
}

// The first drawing at a size builds the stretched copy; the next ones only copy it.
void BenchStretchedImage() {
  const char* name = "controls_stretched_image_800x600";
  if (!Bench::Selected(name)) return;
  const auto image = Solid(200, 150, 0xFF336699);
  Graphics::CDIBBitmap canvas({800, 600}, 32);
  std::unique_ptr<Graphics::IDrawSurface> surface(canvas.CreateDrawSurface());
  // Larger than any real time, so the first measurement always replaces it.
  double first = 1e300, next = 1e300;
  for (int run = 0; run < 5; ++run) {
    // A new object for each run: a reused one would already hold its stretched copy, and the first
    // drawing would no longer measure building it.
    Graphics::CImageGraphics graphics;
    graphics.SetDrawMode(Graphics::CImageGraphics::kStretch);
    graphics.SetImage(*image, nullptr);
    // The size is four times the image's in both directions, so a stretched copy really is needed.
    graphics.SetSize({800, 600});
    first = std::min(first, Bench::TimeOnce([&] { graphics.Draw(*surface); }));
    next = std::min(next, Bench::TimeOnce([&] { graphics.Draw(*surface); }));
  }
  Bench::Line(name).Add("first_draw_ms", first * 1e3).Add("next_draw_ms", next * 1e3);
}

}  // namespace

int main(int argc, char** argv) {
  Bench::Start(argc, argv);
  // Made once and lent to both knob benchmarks; it lives until main returns, so it outlasts the
  // widgets they create.
  const std::unique_ptr<Graphics::CSharedBitmap> strip = MakeStrip();
  BenchKnobMotion(*strip);
  BenchProxyTick(*strip);
  BenchLinearMeters();
  BenchGroupBox(Graphics::CImageGraphics::kRepeat, "controls_group_box_1000x1000_repeat");
  BenchGroupBox(Graphics::CImageGraphics::kStretch, "controls_group_box_1000x1000_stretch");
  BenchStretchedImage();
  return 0;
}
