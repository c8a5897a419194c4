// What every cell that holds other cells shares: margins, internal alignment,
// fit-to-content and the conversions between a child's units and the group's.
#pragma once

#include "core/Command.h"
#include "gui/layout/LayoutCell.h"

namespace Wexel::Layout {

class CBaseGroupLayoutCell : public CLayoutCell, public virtual IGroupLayoutCell {
 public:
  CBaseGroupLayoutCell(int hMargin, int vMargin);
  ~CBaseGroupLayoutCell() override = default;

  // Both fit flags at once.
  virtual void SetFitToContent(bool fit);
  // Lays the children out and writes the content size; measure: the children
  // are measured first and relatively sized ones count with their minimum.
  virtual void LayoutContent(bool measure) = 0;
  // The child's size as this group sees it (scaled, rounded).
  virtual Core::C2DSize GetChildLayoutSize(const CLayoutElement& element, bool measure);

  void ComputeSize() override;

  void SetFitContentWidth(bool fit) override;
  void SetFitContentHeight(bool fit) override;
  void SetIntrinsicSize(const Core::C2DSize& size) override;
  void SetInternalAlignment(const CAlignmentPair& alignment) override;
  void SetInternalHAlign(int align) override;
  int GetInternalHAlign() override { return m_alignment.h; }
  void SetInternalVAlign(int align) override;
  int GetInternalVAlign() override { return m_alignment.v; }
  void SetHMargin(int margin) override;
  int GetHMargin() override { return m_margins.x; }
  void SetVMargin(int margin) override;
  int GetVMargin() override { return m_margins.y; }

  bool IsFitContentWidth() const noexcept { return m_fitWidth; }
  bool IsFitContentHeight() const noexcept { return m_fitHeight; }
  Core::C2DSize GetIntrinsicSize() const noexcept { return m_intrinsicSize; }
  Core::C2DSize GetContentSize() const noexcept { return m_contentSize; }

  // (0, 0) for a null child.
  static Core::C2DSize GetChildScaledSize(ILayoutCell* child);
  // Converts a size in the group's units into the child's and gives it to the child.
  static void SetChildSizeUnscaled(ILayoutCell* child, const Core::C2DSize& size);
  // scale: the group's effective scaling.
  COrigin ComputeChildOrigin(const COrigin& groupOrigin, const Core::C2DPoint& childPosition, double scale);

 protected:
  void SetContentSize(const Core::C2DSize& size) noexcept { m_contentSize = size; }
  // Stores the intrinsic size without running the layout (for measuring passes).
  void StoreIntrinsicSize(const Core::C2DSize& size) noexcept { m_intrinsicSize = size; }
  // Subscribed to every child's option copy: a change re-runs the layout.
  Core::ICommand& GetRelayoutCommand() noexcept { return m_relayout; }

 private:
  void OnChildOptionsChanged() { Resize(); }

  Core::TCommand<CBaseGroupLayoutCell> m_relayout{this, &CBaseGroupLayoutCell::OnChildOptionsChanged};
  Core::C2DPoint m_margins;
  Core::C2DSize m_intrinsicSize;
  CAlignmentPair m_alignment;
  bool m_fitWidth = true;
  bool m_fitHeight = true;
  Core::C2DSize m_contentSize;
};

}  // namespace Wexel::Layout
