#include "gui/layout/WidgetLayoutCell.h"

#include <algorithm>

namespace Wexel::GUI {

using Layout::RoundToInt;

CWidgetLayoutCell::CWidgetLayoutCell(IWidget* widget, int hMargin, int vMargin, int spacing,
                                     Layout::ELayoutType type)
    : CGroupLayoutCell(widget->GetSize(), hMargin, vMargin, spacing, type),
      m_widget(widget),
      m_shown(widget->IsShown()) {
  SetFitToContent(false);
}

CWidgetLayoutCell::~CWidgetLayoutCell() {
  if (m_sizeListener) m_widget->GetSizeEvents().RemoveListener(m_sizeListener.get());
}

Core::C2DSize CWidgetLayoutCell::ToCellUnits(const Core::C2DSize& size, double scaling) {
  if (!(scaling > 0.0)) return {};
  return {RoundToInt(size.width / scaling), RoundToInt(size.height / scaling)};
}

void CWidgetLayoutCell::SetWidgetShown(bool shown) {
  m_shown = shown;
  ApplyWidgetVisibility();
}

void CWidgetLayoutCell::ApplyWidgetVisibility() {
  if (m_visibilityManaged) m_widget->Show(m_shown && IsEffectivelyDisplayed());
}

// Only a measuring pass that actually ran adds the frame, so that repeated calls
// do not grow the cell.
void CWidgetLayoutCell::ComputeSize() {
  if (!m_sizeDirty.IsDirty()) return;
  const double s = GetEffectiveScaling();
  if (!m_fixedSizeSet) StoreIntrinsicSize(ToCellUnits(m_widget->GetSize(), s));
  CGroupLayoutCell::ComputeSize();
  const Core::C2DSize widgetSize = m_widget->GetSize();
  const Core::C2DRectangle client = m_widget->GetClientArea();
  const Core::C2DSize size = GetSize();
  const Core::C2DSize plain(RoundToInt(size.width * s), RoundToInt(size.height * s));
  Core::C2DSize target = plain;
  if (IsFitContentWidth()) target.width += widgetSize.width - (client.x + client.width);
  if (IsFitContentHeight()) target.height += widgetSize.height - (client.y + client.height);
  if (target == plain) return;
  SetSize(ToCellUnits(target, s));
  m_sizeDirty.SetClean();
}

void CWidgetLayoutCell::Place(const Layout::COrigin& origin, const Core::C2DPoint& position) {
  const bool displayed = IsEffectivelyDisplayed();
  if (m_visibilityManaged) m_widget->Show(displayed && m_shown);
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
    m_widget->SetPosition({RoundToInt(origin.x + offset.x * ratio), RoundToInt(origin.y + offset.y * ratio)});
  const Core::C2DSize size = GetSize();
  m_resizing = true;
  m_widget->SetSize({RoundToInt(std::max(size.width, 0) * s), RoundToInt(std::max(size.height, 0) * s)});
  m_resizing = false;
  // Children are placed relative to the widget's top-left corner; the group adds
  // its offset back, which the widget already carries.
  PlaceChildren({-offset.x * ratio, -offset.y * ratio});
  SetOrigin(origin);
}

void CWidgetLayoutCell::UpdateVisibility() {
  ApplyWidgetVisibility();
  CGroupLayoutCell::UpdateVisibility();
}

void CWidgetLayoutCell::SetLayoutDone(bool done, bool apply) {
  if (done && !m_sizeListener) {
    m_sizeListener =
        std::make_unique<Core::TCommand<CWidgetLayoutCell>>(this, &CWidgetLayoutCell::OnWidgetSizeChanged);
    m_widget->GetSizeEvents().AddListener(m_sizeListener.get());
  } else if (!done && m_sizeListener) {
    m_widget->GetSizeEvents().RemoveListener(m_sizeListener.get());
    m_sizeListener.reset();
  }
  CGroupLayoutCell::SetLayoutDone(done, apply);
}

// The flag goes first: the layout this runs must not replace the new size with
// the widget's current one.
void CWidgetLayoutCell::SetIntrinsicSize(const Core::C2DSize& size) {
  m_fixedSizeSet = true;
  CGroupLayoutCell::SetIntrinsicSize(size);
}

void CWidgetLayoutCell::OnWidgetSizeChanged() {
  if (m_fixedSizeSet && !m_enableResize) return;
  const Core::C2DSize size = ToCellUnits(m_widget->GetSize(), GetEffectiveScaling());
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
