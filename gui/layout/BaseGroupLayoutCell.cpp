/*
 * Keeps the sizing state that group cells share and runs Resize when a setter really changes it;
 * an equal value returns early and costs no layout. ComputeSize has the derived class measure
 * through LayoutContent, which leaves its result in m_contentSize, and then sets the cell's size.
 * The child helpers convert between a child's own units and the group's by the child's scaling.
 */
#include "gui/layout/BaseGroupLayoutCell.h"

namespace Wexel::Layout {

CBaseGroupLayoutCell::CBaseGroupLayoutCell(int hMargin, int vMargin) : m_margins(hMargin, vMargin) {}

void CBaseGroupLayoutCell::SetFitToContent(bool fit) {
  if (m_fitWidth == fit && m_fitHeight == fit) return;
  m_fitWidth = fit;
  m_fitHeight = fit;
  Resize();
}

void CBaseGroupLayoutCell::SetFitContentWidth(bool fit) {
  if (m_fitWidth == fit) return;
  m_fitWidth = fit;
  Resize();
}

void CBaseGroupLayoutCell::SetFitContentHeight(bool fit) {
  if (m_fitHeight == fit) return;
  m_fitHeight = fit;
  Resize();
}

void CBaseGroupLayoutCell::SetIntrinsicSize(const Core::C2DSize& size) {
  if (size == m_intrinsicSize) return;
  m_intrinsicSize = size;
  Resize();
}

void CBaseGroupLayoutCell::SetInternalAlignment(const CAlignmentPair& alignment) {
  if (alignment.h == m_alignment.h && alignment.v == m_alignment.v) return;
  m_alignment = alignment;
  Resize();
}

void CBaseGroupLayoutCell::SetInternalHAlign(int align) {
  if (align == m_alignment.h) return;
  m_alignment.h = align;
  Resize();
}

void CBaseGroupLayoutCell::SetInternalVAlign(int align) {
  if (align == m_alignment.v) return;
  m_alignment.v = align;
  Resize();
}

void CBaseGroupLayoutCell::SetHMargin(int margin) {
  if (margin == m_margins.x) return;
  m_margins.x = margin;
  Resize();
}

void CBaseGroupLayoutCell::SetVMargin(int margin) {
  if (margin == m_margins.y) return;
  m_margins.y = margin;
  Resize();
}

void CBaseGroupLayoutCell::ComputeSize() {
  if (!m_sizeDirty.IsDirty()) return;
  LayoutContent(true);
  // The content size is current only after LayoutContent. Each axis chooses separately: fitting
  // the width alone, content 120x40 and intrinsic 200x60 give 120x60.
  SetSize({m_fitWidth ? m_contentSize.width : m_intrinsicSize.width,
           m_fitHeight ? m_contentSize.height : m_intrinsicSize.height});
  m_sizeDirty.SetClean();
}

Core::C2DSize CBaseGroupLayoutCell::GetChildLayoutSize(const CLayoutElement& element, bool measure) {
  ILayoutCell* child = element.child;
  if (!child) return {};
  if (measure) child->ComputeSize();
  Core::C2DSize size = child->GetSize();
  if (measure) {
    // A relatively sized child contributes only its minimum to the measure.
    const Core::C2DSize minimum = child->GetMinSize();
    // Counting the present size would feed the child's last share back into the size that share is
    // taken from. A child 300 wide with relative width 0.5 and minimum 40 measures as 40; a
    // negative minimum counts as 0.
    if (element.options && element.options->GetRelativeWidthValue() >= 0.0)
      size.width = minimum.width < 0 ? 0 : minimum.width;
    if (element.options && element.options->GetRelativeHeightValue() >= 0.0)
      size.height = minimum.height < 0 ? 0 : minimum.height;
  }
  const double s = child->GetScaling();
  return {RoundToInt(size.width * s), RoundToInt(size.height * s)};
}

Core::C2DSize CBaseGroupLayoutCell::GetChildScaledSize(ILayoutCell* child) {
  if (!child) return {};
  const Core::C2DSize size = child->GetSize();
  const double s = child->GetScaling();
  return {RoundToInt(size.width * s), RoundToInt(size.height * s)};
}

void CBaseGroupLayoutCell::SetChildSizeUnscaled(ILayoutCell* child, const Core::C2DSize& size) {
  if (!child) return;
  const double s = child->GetScaling();
  Core::C2DSize unscaled;
  // The test keeps a zero or negative scaling out of the division. A group size of 150 at scaling
  // 1.5 becomes 100 for the child.
  if (s > 0.0) unscaled = {RoundToInt(size.width / s), RoundToInt(size.height / s)};
  child->SetSize(unscaled);
}

COrigin CBaseGroupLayoutCell::ComputeChildOrigin(const COrigin& groupOrigin,
                                                 const Core::C2DPoint& childPosition, double scale) {
  const double own = GetScaling();
  // k rescales the offset from the cell's own scaling to the effective one; a zero scaling uses it
  // unchanged. With origin 10, margin 4, position 20, scale 2, own 1 and offset 3, x is 10 + 48 +
  // 6 = 64.
  const double k = own == 0.0 ? 1.0 : scale / own;
  const Core::C2DPoint offset = GetOffset();
  return {groupOrigin.x + (m_margins.x + static_cast<double>(childPosition.x)) * scale + offset.x * k,
          groupOrigin.y + (m_margins.y + static_cast<double>(childPosition.y)) * scale + offset.y * k};
}

}  // namespace Wexel::Layout
