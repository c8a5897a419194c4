#include "gui/layout/LayoutCell.h"

#include <cmath>

namespace Wexel::Layout {

int RoundToInt(double value) noexcept {
  if (std::isnan(value)) return 0;
  return TruncToInt(value >= 0.0 ? value + 0.5 : value - 0.5);
}

int TruncToInt(double value) noexcept {
  if (std::isnan(value)) return 0;
  if (value >= kMaxLayoutExtent) return kMaxLayoutExtent;
  if (value <= -kMaxLayoutExtent) return -kMaxLayoutExtent;
  return static_cast<int>(value);
}

int ClampExtent(long long value) noexcept {
  if (value > kMaxLayoutExtent) return kMaxLayoutExtent;
  if (value < -kMaxLayoutExtent) return -kMaxLayoutExtent;
  return static_cast<int>(value);
}

int InternalOffset(int align, int own, int content) noexcept {
  if (own == content) return 0;
  if (align == 1) return (own - content) / 2;
  if (align == 2) return own - content;
  return 0;
}

namespace {

// Maximum first, then the minimum, so that a minimum above the maximum wins; a
// size is never negative.
int Constrain(int value, int minimum, int maximum) {
  if (maximum >= 0 && value > maximum) value = maximum;
  if (minimum >= 0 && value < minimum) value = minimum;
  if (value < 0) return 0;
  return value > kMaxLayoutExtent ? kMaxLayoutExtent : value;
}

}  // namespace

void CLayoutCell::SetSize(const Core::C2DSize& requested) {
  Core::C2DSize next = m_size;
  if (!m_widthFixed) next.width = requested.width;
  if (!m_heightFixed) next.height = requested.height;
  next.width = Constrain(next.width, m_minSize.width, m_maxSize.width);
  next.height = Constrain(next.height, m_minSize.height, m_maxSize.height);
  if (next == m_size) return;
  m_size = next;
  m_sizeDirty.SetDirty();
  NotifySizeChanged();
}

void CLayoutCell::OnSizeConstraintChanged() {
  m_sizeDirty.SetDirty();
  m_constraintChanged = true;
  NotifySizeChanged();
  if (!m_layoutDone) return;
  m_constraintChanged = false;
  if (m_parent) {
    m_parent->Resize();
    return;
  }
  ComputeSize();
  Place(m_origin, m_position);
}

void CLayoutCell::OnOffsetChanged() {
  m_placementDirty.SetDirty();
  if (m_layoutDone) Place(m_origin, m_position);
}

void CLayoutCell::LayoutAt(const COrigin& origin) {
  ComputeSize();
  Place(origin, {0, 0});
}

ILayoutCell* CLayoutCell::GetParentCell() { return m_parent; }

void CLayoutCell::SetParentCell(IGroupLayoutCell* parent, ILayoutOptions* options) {
  m_parent = parent;
  m_options = options;
}

void CLayoutCell::DetachFromParent() {
  if (!m_parent) return;
  m_options = nullptr;
  m_parent->RemoveCell(this, false);
  m_parent = nullptr;
}

void CLayoutCell::SetDisplay(bool display) {
  if (display == m_displayed) return;
  m_displayed = display;
  m_displayChanged = true;
  Resize();
}

bool CLayoutCell::IsEffectivelyDisplayed() {
  if (!m_displayed) return false;
  return m_parent ? m_parent->IsEffectivelyDisplayed() : true;
}

void CLayoutCell::SetScaling(double scaling) {
  if (scaling == m_scaling) return;
  m_scaling = scaling;
  m_scalingChanged = true;
  Resize();
}

double CLayoutCell::GetEffectiveScaling() {
  return m_parent ? m_parent->GetEffectiveScaling() * m_scaling : m_scaling;
}

void CLayoutCell::SetLayoutDone(bool done, bool apply) {
  m_layoutDone = done;
  if (done && apply) ApplyPendingLayout();
}

void CLayoutCell::ApplyPendingLayout() {
  if (m_sizeDirty.IsDirty())
    Resize();
  else if (m_placementDirty.IsDirty())
    OnOffsetChanged();
}

void CLayoutCell::Resize() {
  m_sizeDirty.SetDirty();
  if (!m_layoutDone) return;
  const bool wasEnabled = EnableEvents(false);
  const Core::C2DSize oldSize = m_size;
  ComputeSize();
  if (m_options && m_options->GetFlex() == 0.0f) {
    // The parent decides the dimensions given relative to it.
    const bool relW = m_options->GetRelativeWidth() >= 0.0f;
    const bool relH = m_options->GetRelativeHeight() >= 0.0f;
    Core::C2DSize next = m_size;
    if (relW) next.width = oldSize.width;
    if (relH) next.height = oldSize.height;
    SetSize(next);
    if (relW && relH) m_scalingChanged = false;
  }
  const bool sizeMatters = m_displayed && (!(m_size == oldSize) || m_scalingChanged);
  if (m_parent && (m_constraintChanged || sizeMatters || m_displayChanged))
    m_parent->Resize();
  else
    Place(m_origin, m_position);
  m_displayChanged = false;
  m_scalingChanged = false;
  m_constraintChanged = false;
  if (wasEnabled) EnableEvents(true);
}

bool CLayoutCell::EnableEvents(bool enable) {
  const bool previous = m_eventsEnabled;
  if (enable == previous) return previous;
  m_eventsEnabled = enable;
  m_sizeEvents.EnableNotifications(enable);
  m_layoutEvents.EnableNotifications(enable);
  if (!enable) {
    m_savedPosition = m_position;
    m_savedSize = m_size;
    return previous;
  }
  if (!(m_size == m_savedSize)) m_sizeEvents.Notify();
  if (!(m_position == m_savedPosition)) m_layoutEvents.Notify();
  return previous;
}

void CLayoutCell::BeginLayoutChange() {
  if (m_changeDepth++ == 0) {
    m_savedLayoutDone = m_layoutDone;
    m_layoutDone = false;
  }
}

void CLayoutCell::EndLayoutChange() {
  // An unmatched end is ignored rather than unbalancing later pairs.
  if (m_changeDepth == 0 || --m_changeDepth > 0 || !m_savedLayoutDone) return;
  m_layoutDone = true;
  ApplyPendingLayout();
}

void CLayoutCell::SetExplicitSize(const Core::C2DSize& size) {
  m_widthFixed = true;
  m_heightFixed = true;
  if (size == m_size) return;
  m_size = size;
  OnSizeConstraintChanged();
}

void CLayoutCell::SetWidth(const Core::C2DSize& size) {
  m_widthFixed = true;
  if (size.width == m_size.width) return;
  m_size.width = size.width;
  OnSizeConstraintChanged();
}

void CLayoutCell::SetHeight(const Core::C2DSize& size) {
  m_heightFixed = true;
  if (size.height == m_size.height) return;
  m_size.height = size.height;
  OnSizeConstraintChanged();
}

void CLayoutCell::SetMaxSize(const Core::C2DSize& size) {
  if (size == m_maxSize) return;
  m_maxSize = size;
  Resize();
}

void CLayoutCell::SetMinSize(const Core::C2DSize& size) {
  if (size == m_minSize) return;
  m_minSize = size;
  Resize();
}

void CLayoutCell::SetOffset(const Core::C2DPoint& offset) {
  if (offset == m_offset) return;
  m_offset = offset;
  OnOffsetChanged();
}

void CLayoutCell::SetPosition(const Core::C2DPoint& position, bool clearPlacementDirty) {
  if (clearPlacementDirty) m_placementDirty.SetClean();
  if (position == m_position) return;
  m_position = position;
  m_layoutEvents.Notify();
}

}  // namespace Wexel::Layout
