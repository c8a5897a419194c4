// The track-and-thumb drawing of sliders and meters: the zones of the track, the thumb's
// place, the extent, the rectangles a value change redraws, and the pixels drawn.
#include <gtest/gtest.h>

#include "gui/lightwidgets/LightWidget.h"
#include "tests/gui/graphics/GraphicsTestSupport.h"
#include "tests/widgets/controls/ControlTestSupport.h"
#include "widgets/controls/images/LinearMeterGraphics.h"

namespace Wexel::DataModel::GUIWidgets {
// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace linearMeterGraphicsTest {
namespace {

using Zone = CMultiBitmapLinearDrawer::Zone;

std::unique_ptr<Graphics::CSharedBitmap> Solid(int w, int h, std::uint32_t argb) {
  return Graphics::Test::MakeBitmap(w, h, std::vector<std::uint32_t>(std::size_t(w * h), argb));
}

std::string ZonesOf(const CMultiBitmapLinearDrawer& track) {
  Zone zones[4];
  track.GetZones(zones);
  std::string s;
  for (const Zone& z : zones)
    s += (s.empty() ? "" : " ") + std::to_string(z.from) + ".." + std::to_string(z.to) +
         (z.selected ? "S" : "u");
  return s;
}

TEST(LinearTrack, ZonesAtTheSplitWithMarginsAndReverse) {
  struct Case {
    float ratio;
    bool reverse;
    const char* zones;
    Core::C2DRectangle selected;
  };
  const Case cases[] = {
      {0.5f, false, "0..5S 5..55S 55..105u 105..110u", {0, 0, 55, 8}},
      {0.5f, true, "0..5u 5..55u 55..105S 105..110S", {55, 0, 55, 8}},
      {0.0f, false, "0..5u 5..5S 5..105u 105..110u", {}},
      {1.0f, false, "0..5S 5..105S 105..105u 105..110S", {0, 0, 110, 8}},
      {0.0f, true, "0..5S 5..5u 5..105S 105..110S", {0, 0, 110, 8}},
      {1.0f, true, "0..5u 5..105u 105..105S 105..110u", {}},
  };
  for (const Case& c : cases) {
    CMultiBitmapLinearDrawer track;
    track.SetHorizontal(true);
    track.SetSize({110, 8});
    track.SetMarginBefore(5);
    track.SetMarginAfter(5);
    track.SetFillRatio(c.ratio);
    track.SetReverse(c.reverse);
    EXPECT_EQ(ZonesOf(track), c.zones) << c.ratio << " " << c.reverse;
    EXPECT_EQ(track.GetSelectedArea(), c.selected) << c.ratio << " " << c.reverse;
  }
  // Vertical: the value-zero end at the bottom.
  CMultiBitmapLinearDrawer vertical;
  vertical.SetSize({8, 110});
  vertical.SetMarginBefore(5);
  vertical.SetMarginAfter(5);
  vertical.SetFillRatio(0.5f);
  EXPECT_EQ(vertical.GetSelectedArea(), (Core::C2DRectangle{0, 55, 8, 55}));
  // A track no longer than its margins: nothing selected.
  CMultiBitmapLinearDrawer tiny;
  tiny.SetHorizontal(true);
  tiny.SetSize({8, 8});
  tiny.SetMarginBefore(5);
  tiny.SetMarginAfter(5);
  tiny.SetFillRatio(1.0f);
  EXPECT_EQ(ZonesOf(tiny), "0..8u 8..8u 8..8u 8..8u");
  EXPECT_EQ(tiny.GetSelectedArea(), (Core::C2DRectangle{}));
}

TEST(LinearTrack, DrawsSelectedAndUnselectedPixels) {
  CMultiBitmapLinearDrawer track;
  track.GetUnselectedCatalog().SetCount(1);
  track.GetSelectedCatalog().SetCount(1);
  const auto off = Solid(110, 4, 0xFF000080), on = Solid(110, 4, 0xFF00FF00);
  track.GetUnselectedCatalog().SetImage(0, *off, nullptr);
  track.GetSelectedCatalog().SetImage(0, *on, nullptr);
  track.SetHorizontal(true);
  track.FitToImages();
  track.SetMarginBefore(5);
  track.SetMarginAfter(5);
  track.SetFillRatio(0.5f);
  Graphics::Test::Canvas canvas(110, 4);
  track.Draw(*canvas.surface);
  for (int x : {0, 4, 5, 54}) EXPECT_EQ(canvas.Pixel(x, 2), 0xFF00FF00u) << x;
  for (int x : {55, 104, 105, 109}) EXPECT_EQ(canvas.Pixel(x, 2), 0xFF000080u) << x;
}

class CTestState : public Core::TValue<GUI::IWidgetBase::EWidgetState, Core::CEventProvider> {
 public:
  CTestState() : TValue(GUI::IWidgetBase::kNormal) {}
};

struct Sink {
  void On(const Core::C2DRectangle& r) { rects.push_back(r); }
  std::vector<Core::C2DRectangle> rects;
};

// A horizontal slider drawing: track 110 x 8 with margins 5 and 5, thumb 11 x 11.
struct SliderFixture {
  explicit SliderFixture(int trackWidth = 110, int margin = 5) {
    param.GetInfoObject().SetType(kReal);
    param.GetInfoObject().SetMax(1);
    viewer.Connect(&param);
    viewer.SetPositionsCount(-1);
    track = Solid(trackWidth, 8, 0xFF808080);
    for (int s = 0; s < 4; ++s) {
      graphics.GetTrack().GetUnselectedCatalog().SetImage(s, *track, nullptr);
      graphics.GetTrack().GetSelectedCatalog().SetImage(s, *track, nullptr);
      graphics.GetThumb().GetCatalog().SetImage(s, *thumb, nullptr);
    }
    graphics.GetTrack().SetHorizontal(true);
    graphics.GetTrack().SetMarginBefore(margin);
    graphics.GetTrack().SetMarginAfter(margin);
    graphics.GetTrack().FitToImages();
    graphics.GetThumb().FitToImages();
    graphics.SetSize(graphics.ComputeExtent());
    graphics.GetInvalidateEvents().AddListener(&listener);
  }
  ~SliderFixture() { graphics.GetInvalidateEvents().RemoveListener(&listener); }

  Objects::CCaptureParam param;
  Controls::CParamViewer viewer;
  CTestState state;
  std::unique_ptr<Graphics::CSharedBitmap> track;
  std::unique_ptr<Graphics::CSharedBitmap> thumb = Solid(11, 11, 0xFFFF0000);
  CSkinParamLinearSliderGraphics graphics{&viewer, &state};
  Sink sink;
  Core::TArgCommand<Sink, const Core::C2DRectangle&> listener{&sink, &Sink::On};
};

TEST(LinearMeterGraphics, ThumbPlacesAndExtent) {
  SliderFixture s;
  EXPECT_EQ(s.graphics.GetTrackOffset(), (Core::C2DPoint{0, 2}))
      << "thumb centre 5 within the margin; the axis lines meet (track centre 3, thumb's 5)";
  EXPECT_EQ(s.graphics.ComputeExtent(), (Core::C2DSize{110, 11}));
  for (double r : {0.0, 0.3, 0.5, 1.0}) {
    s.param.SetValue(r);
    const int expected = int(std::trunc(99.0f * float(r) + 0.5f)) + 5 - 5;
    EXPECT_EQ(s.graphics.GetThumbPosition().x, expected) << r;
  }
  EXPECT_EQ(s.graphics.GetThumbPosition().x, 99) << "at 1 the thumb covers 99..109, its centre at 104";

  // A thumb centre beyond the margin shifts the track and grows the extent.
  s.graphics.SetThumbCentre({8, -1});
  EXPECT_EQ(s.graphics.GetTrackOffset().x, 3);
  EXPECT_EQ(s.graphics.ComputeExtent().width, 113);

  // Vertical: ratio 1 puts the thumb centre ma below the top, ratio 0 mb + 1 above the bottom.
  SliderFixture v;
  v.graphics.GetTrack().SetHorizontal(false);
  v.graphics.GetTrack().SetSize({8, 110});
  v.param.SetValue(1);
  EXPECT_EQ(v.graphics.GetThumbPosition().y + 5, 5);
  v.param.SetValue(0);
  EXPECT_EQ(v.graphics.GetThumbPosition().y + 5, 110 - 5 - 1);
  EXPECT_FALSE(v.graphics.SetOpacity(0.5));
}

TEST(LinearMeterGraphics, AValueChangeRedrawsTheThumbsAndTheStripOnly) {
  SliderFixture s(100, 0);
  s.param.SetValue(0.25);
  s.sink.rects.clear();
  s.param.SetValue(0.5);
  // Without margins the track starts at the thumb's centre: offset 5.
  const Core::C2DPoint o = s.graphics.GetTrackOffset();
  ASSERT_EQ(o, (Core::C2DPoint{5, 2}));
  const int oldX = int(std::trunc(99 * 0.25f + 0.5f)) + o.x - 5,
            newX = int(std::trunc(99 * 0.5f + 0.5f)) + o.x - 5;
  ASSERT_EQ(s.sink.rects.size(), 3u);
  EXPECT_EQ(s.sink.rects[0], (Core::C2DRectangle{oldX, 0, 11, 11}));
  EXPECT_EQ(s.sink.rects[1], (Core::C2DRectangle{newX, 0, 11, 11}));
  EXPECT_EQ(s.sink.rects[2], (Core::C2DRectangle{25 + o.x, o.y, 25, 8})) << "the strip 25..50";

  s.sink.rects.clear();
  s.viewer.SetReverse(true);
  ASSERT_FALSE(s.sink.rects.empty());
  EXPECT_EQ(s.sink.rects.back(), (Core::C2DRectangle{o, {100, 8}})) << "reverse redraws the whole track";

  s.state.SetValue(GUI::IWidgetBase::kDisabled);
  EXPECT_EQ(s.graphics.GetTrack().GetImageIndex(), 0);
  EXPECT_EQ(s.graphics.GetThumb().GetImageIndex(), 0);
}

TEST(LinearMeterGraphics, MeterStatesAndATrackShorterThanItsMargins) {
  Objects::CCaptureParam param;
  param.GetInfoObject().SetMax(1);
  param.SetValue(1);
  Controls::CParamViewer viewer(&param);
  CTestState state;
  CGUIImageParamLinearMeterGraphics meter(&viewer, &state);
  EXPECT_EQ(meter.GetTrack().GetImageIndex(), 1);
  state.SetValue(GUI::IWidgetBase::kMouseOver);
  EXPECT_EQ(meter.GetTrack().GetImageIndex(), 1) << "hover changes nothing";
  state.SetValue(GUI::IWidgetBase::kDisabled);
  EXPECT_EQ(meter.GetTrack().GetImageIndex(), 0);
  meter.GetTrack().SetHorizontal(true);
  meter.GetTrack().SetSize({8, 4});
  meter.GetTrack().SetMarginBefore(6);
  meter.GetTrack().SetMarginAfter(6);
  EXPECT_EQ(meter.GetTrack().GetSelectedArea(), (Core::C2DRectangle{}));
  EXPECT_EQ(meter.GetThumbPosition().x, 6) << "the thumb stays at the track's start";
}

}  // namespace
}  // namespace linearMeterGraphicsTest
}  // namespace Wexel::DataModel::GUIWidgets
