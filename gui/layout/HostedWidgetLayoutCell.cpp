#include "gui/layout/HostedWidgetLayoutCell.h"

#include <algorithm>

namespace Wexel::GUI {

using Layout::RoundToInt;

CHostedWidgetLayoutCell::CHostedWidgetLayoutCell(const Core::C2DSize& size, bool shown, int hMargin,
                                                 int vMargin, int spacing, Layout::ELayoutType type)
    : CGroupLayoutCell(size, hMargin, vMargin, spacing, type), m_shown(shown) {
  SetFitToContent(false);
}

CHostedWidgetLayoutCell::~CHostedWidgetLayoutCell() {
  if (m_sizeListener) m_sizeSource->RemoveListener(m_sizeListener.get());
}

Core::C2DSize CHostedWidgetLayoutCell::ToCellUnits(const Core::C2DSize& size, double scaling) {
  if (!(scaling > 0.0)) return {};
  return {RoundToInt(size.width / scaling), RoundToInt(size.height / scaling)};
}

void CHostedWidgetLayoutCell::SetWidgetShown(bool shown) {
  m_shown = shown;
  ApplyWidgetVisibility();
}

void CHostedWidgetLayoutCell::ApplyWidgetVisibility() {
  if (m_visibilityManaged) ShowWidget(m_shown && IsEffectivelyDisplayed());
}

// Only a measuring pass that actually ran adds the frame, so that repeated calls
// do not grow the cell.
void CHostedWidgetLayoutCell::ComputeSize() {
  if (!m_sizeDirty.IsDirty()) return;
  const double s = GetEffectiveScaling();
  if (!m_fixedSizeSet) StoreIntrinsicSize(ToCellUnits(GetWidgetSize(), s));
  CGroupLayoutCell::ComputeSize();
  const Core::C2DSize extra = GetFrameExtent();
  const Core::C2DSize size = GetSize();
  const Core::C2DSize plain(RoundToInt(size.width * s), RoundToInt(size.height * s));
  Core::C2DSize target = plain;
  if (IsFitContentWidth()) target.width += extra.width;
  if (IsFitContentHeight()) target.height += extra.height;
  if (target == plain) return;
  SetSize(ToCellUnits(target, s));
  m_sizeDirty.SetClean();
}

void CHostedWidgetLayoutCell::Place(const Layout::COrigin& origin, const Core::C2DPoint& position) {
  const bool displayed = IsEffectivelyDisplayed();
  if (m_visibilityManaged) ShowWidget(displayed && m_shown);
  if (!displayed) {
    PlaceChildrenHidden();
    return;
  }
  SetPosition(position, true);
  const double s = GetEffectiveScaling();
  const double own = GetScaling();
  const double ratio = own == 0.0 ? 1.0 : s / own;
  const Core::C2DPoint offset = GetOffset();
  if (m_positionManaged)
    MoveWidget({RoundToInt(origin.x + offset.x * ratio), RoundToInt(origin.y + offset.y * ratio)});
  const Core::C2DSize size = GetSize();
  m_resizing = true;
  SetWidgetSize({RoundToInt(std::max(size.width, 0) * s), RoundToInt(std::max(size.height, 0) * s)});
  m_resizing = false;
  // Children are placed relative to the widget's top-left corner; the group adds
  // its offset back, which the widget already carries.
  PlaceChildren({-offset.x * ratio, -offset.y * ratio});
  SetOrigin(origin);
}

void CHostedWidgetLayoutCell::UpdateVisibility() {
  ApplyWidgetVisibility();
  CGroupLayoutCell::UpdateVisibility();
}

void CHostedWidgetLayoutCell::SetLayoutDone(bool done, bool apply) {
  if (done && !m_sizeListener) {
    m_sizeListener = std::make_unique<Core::TCommand<CHostedWidgetLayoutCell>>(
        this, &CHostedWidgetLayoutCell::OnWidgetSizeChanged);
    m_sizeSource = &GetWidgetSizeEvents();
    m_sizeSource->AddListener(m_sizeListener.get());
  } else if (!done && m_sizeListener) {
    m_sizeSource->RemoveListener(m_sizeListener.get());
    m_sizeListener.reset();
  }
  CGroupLayoutCell::SetLayoutDone(done, apply);
}

// The flag goes first: the layout this runs must not replace the new size with
// the widget's current one.
void CHostedWidgetLayoutCell::SetIntrinsicSize(const Core::C2DSize& size) {
  m_fixedSizeSet = true;
  CGroupLayoutCell::SetIntrinsicSize(size);
}

void CHostedWidgetLayoutCell::OnWidgetSizeChanged() {
  if (m_fixedSizeSet && !m_enableResize) return;
  const Core::C2DSize size = ToCellUnits(GetWidgetSize(), GetEffectiveScaling());
  if (!m_enableResize) {
    // The cell keeps following its widget: not an explicit fixed size.
    if (m_resizing)
      StoreIntrinsicSize(size);
    else
      CGroupLayoutCell::SetIntrinsicSize(size);
  } else if (!m_resizing) {
    SetExplicitSize(size);
  }
}

}  // namespace Wexel::GUI
