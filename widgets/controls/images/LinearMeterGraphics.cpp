/*
 * Works out how a linear track divides into selected and unselected zones, where the thumb goes,
 * and which pixels to redraw when the value or the widget's state changes. A change event from the
 * viewer or the state runs a handler that updates the track's ratio, direction or image index;
 * drawing and sizes are then computed afresh from those settings. Zones are measured from the
 * value-zero end and flipped to top-down y for vertical tracks. Derived classes must call Start
 * from their own constructor to load the first state and value.
 */
#include "widgets/controls/images/LinearMeterGraphics.h"

#include <algorithm>
#include <cmath>

#include "gui/graphics/surface/DrawSurface.h"

namespace Wexel::DataModel::GUIWidgets {

namespace {

// True only on a real change, which keeps the setters below from redrawing for an unchanged value.
template <class T>
bool Store(T& field, T value) {
  if (field == value) return false;
  field = value;
  return true;
}

// Adding a half before cutting rounds to the nearest pixel for the non-negative lengths used here:
// 99 at 0.5 gives 49.5 + 0.5 = 50.
int RoundedShare(int length, float ratio) {
  return static_cast<int>(std::trunc(float(length) * ratio + 0.5f));
}

}  // namespace

void CMultiBitmapLinearDrawer::SetHorizontal(bool horizontal) {
  if (Store(m_horizontal, horizontal)) InvalidateAll();
}
void CMultiBitmapLinearDrawer::SetImageIndex(int index) {
  if (Store(m_index, index)) InvalidateAll();
}
void CMultiBitmapLinearDrawer::SetMarginBefore(int pixels) {
  if (Store(m_marginBefore, pixels)) InvalidateAll();
}
void CMultiBitmapLinearDrawer::SetMarginAfter(int pixels) {
  if (Store(m_marginAfter, pixels)) InvalidateAll();
}
void CMultiBitmapLinearDrawer::SetFillRatio(float ratio) {
  if (Store(m_ratio, ratio)) InvalidateAll();
}
void CMultiBitmapLinearDrawer::SetReverse(bool reverse) {
  if (Store(m_reverse, reverse)) InvalidateAll();
}

bool CMultiBitmapLinearDrawer::SetOpacity(double opacity) {
  m_opacity = opacity;
  return true;
}

Core::C2DSize CMultiBitmapLinearDrawer::GetImagesMaxSize() const {
  Core::C2DSize size;
  for (const Graphics::CDynamicImageCatalog* catalog : {&m_unselected, &m_selected})
    for (int i = 0; i < catalog->GetCount(); ++i) {
      Core::C2DSize image;
      catalog->GetImageSize(image, i);
      size.width = std::max(size.width, image.width);
      size.height = std::max(size.height, image.height);
    }
  return size;
}

// Zero or negative when the margins fill the track; GetZones tests for that before using the
// split.
int CMultiBitmapLinearDrawer::Length() const {
  const Core::C2DSize size = GetCurrentSize();
  return (m_horizontal ? size.width : size.height) - m_marginBefore - m_marginAfter;
}

int CMultiBitmapLinearDrawer::SelectedLength() const { return RoundedShare(Length(), m_ratio); }

// A track no longer than its margins has no split: all of it is drawn unselected.
void CMultiBitmapLinearDrawer::GetZones(Zone zones[4]) const {
  const Core::C2DSize size = GetCurrentSize();
  const int axis = m_horizontal ? size.width : size.height;
  if (Length() <= 0) {
    zones[0] = {0, axis, false};
    for (int i = 1; i < 4; ++i) zones[i] = {axis, axis, false};
    return;
  }
  // With an axis of 110, margins of 5 and a ratio of 0.25, 25 of the 100 usable pixels are
  // selected and the split lies at 30.
  const int split = m_marginBefore + SelectedLength();
  // The margins follow the exact end values: the one before is selected at any ratio but 0, the
  // one after only at 1, and reverse inverts both.
  const bool r0 = m_ratio == 0.0f, r1 = m_ratio == 1.0f;
  zones[0] = {0, m_marginBefore, m_reverse ? r0 : !r0};
  zones[1] = {m_marginBefore, split, !m_reverse};
  zones[2] = {split, axis - m_marginAfter, m_reverse};
  zones[3] = {axis - m_marginAfter, axis, m_reverse ? !r1 : r1};
}

Core::C2DRectangle CMultiBitmapLinearDrawer::GetSelectedArea() const {
  Zone zones[4];
  GetZones(zones);
  int from = 0, to = 0;
  bool any = false;
  for (const Zone& z : zones) {
    // Empty zones carry a selected flag too, such as the lower part at ratio 0, and must not
    // count.
    if (!z.selected || z.to <= z.from) continue;
    from = any ? std::min(from, z.from) : z.from;
    to = any ? std::max(to, z.to) : z.to;
    any = true;
  }
  if (!any) return {};
  const Core::C2DSize size = GetCurrentSize();
  if (m_horizontal) return {from, 0, to - from, size.height};
  // Distances from the bottom become y from the top: a span of 0 to 30 on a height of 110 starts
  // at y = 80.
  return {0, size.height - to, size.width, to - from};
}

void CMultiBitmapLinearDrawer::DrawZone(Graphics::IDrawSurface& surface, const Zone& zone, bool lower) const {
  if (zone.to <= zone.from) return;
  const Core::C2DSize size = GetCurrentSize();
  Graphics::CDynamicImageCatalog& catalog =
      const_cast<Graphics::CDynamicImageCatalog&>(zone.selected ? m_selected : m_unselected);
  Core::C2DRectangle rect =
      m_horizontal ? Core::C2DRectangle{zone.from, 0, zone.to - zone.from, size.height}
                   : Core::C2DRectangle{0, size.height - zone.to, size.width, zone.to - zone.from};
  Core::C2DRectangle source = rect;
  // An image wider than the track is aligned on its right edge in the lower part.
  if (m_horizontal && lower) {
    Core::C2DSize image;
    catalog.GetImageSize(image, m_index);
    source.x += std::max(0, image.width - size.width);
  }
  catalog.DrawPart(m_index, surface, source, {rect.x, rect.y}, m_opacity);
}

void CMultiBitmapLinearDrawer::Draw(Graphics::IDrawSurface& surface) {
  Zone zones[4];
  GetZones(zones);
  for (int i = 0; i < 4; ++i) DrawZone(surface, zones[i], i == 1);
}

bool CMultiBitmapLinearDrawer::IsOpaque(const Core::C2DPoint& point) {
  Core::C2DSize image;
  m_unselected.GetImageSize(image, m_index);
  const int s = RoundedShare(m_horizontal ? image.width : image.height, m_ratio);
  const bool selected = m_horizontal ? point.x < s : point.y >= image.height - s;
  return (selected ? m_selected : m_unselected).HitTest(m_index, point, Graphics::kImageHitThreshold, {0, 0});
}

CLinearMeterGraphicsBase::CLinearMeterGraphicsBase(Controls::IParamViewer* viewer,
                                                   Core::TIConstValue<GUI::IWidgetBase::EWidgetState>* state,
                                                   int states)
    : m_viewer(viewer), m_state(state) {
  m_track.GetUnselectedCatalog().SetCount(states);
  m_track.GetSelectedCatalog().SetCount(states);
  m_thumb.GetCatalog().SetCount(states);
  m_viewer->GetControlPositionChangedEvents().AddListener(&m_valueCommand);
  m_viewer->GetReverseChangedEvent().AddListener(&m_valueCommand);
  m_state->GetValueChangedEvents().AddListener(&m_stateCommand);
}

CLinearMeterGraphicsBase::~CLinearMeterGraphicsBase() {
  m_state->GetValueChangedEvents().RemoveListener(&m_stateCommand);
  m_viewer->GetReverseChangedEvent().RemoveListener(&m_valueCommand);
  m_viewer->GetControlPositionChangedEvents().RemoveListener(&m_valueCommand);
}

// Calls the virtual ConvertState, which has no override in place while the base constructor runs;
// hence a separate step for derived constructors.
void CLinearMeterGraphicsBase::Start() {
  OnStateChanged();
  OnValueChanged();
}

Core::C2DPoint CLinearMeterGraphicsBase::TrackCentre() const {
  const Core::C2DSize t = m_track.GetCurrentSize();
  return {m_trackCentre.x == -1 ? (t.width - 1) / 2 : m_trackCentre.x,
          m_trackCentre.y == -1 ? (t.height - 1) / 2 : m_trackCentre.y};
}

Core::C2DPoint CLinearMeterGraphicsBase::ThumbCentre() const {
  // The largest size over the images is used, so the centre stays put when the state picks another
  // image.
  const Core::C2DSize s = m_thumb.GetImagesMaxSize();
  return {m_thumbCentre.x == -1 ? (s.width - 1) / 2 : m_thumbCentre.x,
          m_thumbCentre.y == -1 ? (s.height - 1) / 2 : m_thumbCentre.y};
}

// The track moves in only as far as the thumb's centre exceeds the margin: a centre at 10 with a
// margin of 4 gives 6. Across the axis the two centres are lined up. Vertically the end at the top
// is the margin after.
Core::C2DPoint CLinearMeterGraphicsBase::GetTrackOffset() const {
  const Core::C2DPoint c = TrackCentre(), t = ThumbCentre();
  if (m_track.IsHorizontal()) return {std::max(0, t.x - m_track.GetMarginBefore()), std::max(t.y, c.y) - c.y};
  return {std::max(t.x, c.x) - c.x, std::max(0, t.y - m_track.GetMarginAfter())};
}

// A track no longer than its margins keeps the thumb at its value-zero end.
Core::C2DPoint CLinearMeterGraphicsBase::GetThumbPosition() const {
  const Core::C2DPoint c = TrackCentre(), t = ThumbCentre(), o = GetTrackOffset();
  const Core::C2DSize size = m_track.GetCurrentSize();
  const int mb = m_track.GetMarginBefore(), ma = m_track.GetMarginAfter();
  const float r = m_track.GetFillRatio();
  if (m_track.IsHorizontal()) {
    // One less than the usable length, because the thumb's centre lands on pixels: 110 with
    // margins of 5 travels 99, from pixel 5 to pixel 104.
    const int travel = std::max(0, size.width - ma - mb - 1);
    return {RoundedShare(travel, r) + mb + o.x - t.x, std::max(t.y, c.y) - t.y};
  }
  const int travel = size.height - mb - ma - 1;
  const int y = travel >= 0 ? RoundedShare(travel, 1.0f - r) + ma : std::max(0, size.height - mb - 1);
  return {std::max(t.x, c.x) - t.x, y + o.y - t.y};
}

// Track length plus what the thumb sticks out at each end: a 110 pixel track with margins of 5 and
// a 21 pixel thumb centred at 10 needs 110 + 5 + 5 = 120. Across the axis, the larger reach on
// each side of the common centre line is added up.
Core::C2DSize CLinearMeterGraphicsBase::ComputeExtent() const {
  const Core::C2DPoint c = TrackCentre(), t = ThumbCentre();
  const Core::C2DSize track = m_track.GetCurrentSize(), s = m_thumb.GetImagesMaxSize();
  const int mb = m_track.GetMarginBefore(), ma = m_track.GetMarginAfter();
  Core::C2DSize extent = track;
  if (m_track.IsHorizontal()) {
    extent.height = std::max(track.height - c.y, s.height - t.y) + std::max(t.y, c.y);
    if (s.width != 0)
      extent.width = track.width + std::max(0, t.x - mb) + std::max(0, s.width - 1 - t.x - ma);
  } else {
    extent.width = std::max(track.width - c.x, s.width - t.x) + std::max(t.x, c.x);
    if (s.height != 0)
      extent.height = track.height + std::max(0, t.y - ma) + std::max(0, s.height - 1 - t.y - mb);
  }
  return extent;
}

// Reverses the length sum of ComputeExtent, so 120 gives back a track of 110, and stops at 0 when
// the thumb needs more than there is.
void CLinearMeterGraphicsBase::SetSize(const Core::C2DSize& size) {
  C2DGraphicsBase::SetSize(size);
  const Core::C2DPoint t = ThumbCentre();
  const Core::C2DSize s = m_thumb.GetImagesMaxSize();
  Core::C2DSize track = m_track.GetCurrentSize();
  const int mb = m_track.GetMarginBefore(), ma = m_track.GetMarginAfter();
  if (m_track.IsHorizontal() && s.width != 0)
    track.width = std::max(0, size.width - std::max(0, t.x - mb) - std::max(0, s.width - 1 - t.x - ma));
  else if (!m_track.IsHorizontal() && s.height != 0)
    track.height = std::max(0, size.height - std::max(0, t.y - ma) - std::max(0, s.height - 1 - t.y - mb));
  m_track.SetSize(track);
}

bool CLinearMeterGraphicsBase::IsTransparent() {
  const Core::C2DSize extent = ComputeExtent(), track = m_track.GetCurrentSize();
  // A drawing larger than its track has pixels that the track does not cover.
  return m_track.IsTransparent() || extent.width > track.width || extent.height > track.height;
}

void CLinearMeterGraphicsBase::Draw(Graphics::IDrawSurface& surface) {
  const Core::C2DPoint o = GetTrackOffset(), p = GetThumbPosition();
  surface.SaveState();
  surface.GetTransform().Translate(o.x, o.y);
  m_track.Draw(surface);
  surface.RestoreState();
  surface.SaveState();
  surface.GetTransform().Translate(p.x, p.y);
  m_thumb.Draw(surface);
  surface.RestoreState();
}

bool CLinearMeterGraphicsBase::IsOpaque(const Core::C2DPoint& point) {
  const Core::C2DPoint o = GetTrackOffset(), p = GetThumbPosition();
  return m_track.IsOpaque({point.x - o.x, point.y - o.y}) || m_thumb.IsOpaque({point.x - p.x, point.y - p.y});
}

Core::C2DRectangle CLinearMeterGraphicsBase::ThumbRect() const {
  return {GetThumbPosition(), m_thumb.GetImagesMaxSize()};
}

void CLinearMeterGraphicsBase::InvalidateTrack() { Invalidate({GetTrackOffset(), m_track.GetCurrentSize()}); }

namespace {

// The strip between two selected areas that share an edge along the axis.
Core::C2DRectangle ChangedStrip(const Core::C2DRectangle& a, const Core::C2DRectangle& b, bool horizontal) {
  const bool aEmpty = a.width <= 0 || a.height <= 0, bEmpty = b.width <= 0 || b.height <= 0;
  // An unreversed track at ratio 0 can have nothing selected; then the whole of the other area has
  // changed.
  if (aEmpty) return b;
  if (bEmpty) return a;
  const int a0 = horizontal ? a.x : a.y, a1 = a0 + (horizontal ? a.width : a.height);
  const int b0 = horizontal ? b.x : b.y, b1 = b0 + (horizontal ? b.width : b.height);
  int from = std::min(a0, b0), to = std::max(a1, b1);
  // Areas that share their start differ at the end: 0 to 30 and 0 to 50 leave 30 to 50. Fills that
  // share the far end, such as an upright unreversed one, are handled next.
  if (a0 == b0) from = std::min(a1, b1);
  if (a1 == b1) to = std::max(a0, b0);
  if (to < from) std::swap(from, to);
  if (horizontal) return {from, a.y, to - from, a.height};
  return {a.x, from, a.width, to - from};
}

}  // namespace

void CLinearMeterGraphicsBase::SetPositionsCount(int count) {
  if (count == m_positionsCount) return;
  m_positionsCount = count;
  OnValueChanged();
}

void CLinearMeterGraphicsBase::OnValueChanged() {
  // The thumb's rectangle depends on the ratio, so it is marked at the old place here and again
  // after the change; the selected area is also taken before the ratio moves.
  Invalidate(ThumbRect());
  const Core::C2DRectangle before = m_track.GetSelectedArea();
  const bool reverse = m_track.IsReverse();
  double position = m_viewer->GetControlPosition();
  if (m_positionsCount >= 2) {
    // Snaps to the nearest stop: 5 positions and 0.3 give trunc(1.2 + 0.5) = 1, and 1 / 4 = 0.25.
    position = std::trunc((m_positionsCount - 1.0) * position + 0.5) / (m_positionsCount - 1.0);
  } else if (m_positionsCount == 1) {
    // A single stop would divide by zero above.
    position = 0.0;
  }
  m_track.SetFillRatio(static_cast<float>(position));
  m_track.SetReverse(m_viewer->IsReverse());
  Invalidate(ThumbRect());
  // Reversing swaps selected and unselected along the track, so no single strip describes the
  // change.
  if (reverse != m_track.IsReverse()) return InvalidateTrack();
  Core::C2DRectangle strip = ChangedStrip(before, m_track.GetSelectedArea(), m_track.IsHorizontal());
  if (strip.width <= 0 || strip.height <= 0) return;
  const Core::C2DPoint o = GetTrackOffset();
  // The strip is in track coordinates; the offset brings it into those of the whole drawing.
  strip.x += o.x;
  strip.y += o.y;
  Invalidate(strip);
}

void CLinearMeterGraphicsBase::OnStateChanged() {
  const int index = ConvertState(m_state->GetValue());
  m_track.SetImageIndex(index);
  m_thumb.SetImageIndex(index);
  Invalidate(ThumbRect());
  InvalidateTrack();
}

CGUIImageParamLinearMeterGraphics::CGUIImageParamLinearMeterGraphics(
    Controls::IParamViewer* viewer, Core::TIConstValue<GUI::IWidgetBase::EWidgetState>* state)
    : CLinearMeterGraphicsBase(viewer, state, 2) {
  Start();
}

CSkinParamLinearSliderGraphics::CSkinParamLinearSliderGraphics(
    Controls::IParamViewer* viewer, Core::TIConstValue<GUI::IWidgetBase::EWidgetState>* state)
    : CLinearMeterGraphicsBase(viewer, state, 4) {
  // Runs ConvertState, which uses the state's value as the image index itself, so the four images
  // per catalog have to cover the states.
  Start();
}

}  // namespace Wexel::DataModel::GUIWidgets
