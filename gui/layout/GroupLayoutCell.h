// The container node of the layout tree: a row, a column or a stack of child
// cells, with spacing, alignment, explicit positions, relative sizes, flexible
// growth into spare space, wrapping into lines (reflow) and reversed order (flip).
#pragma once

#include <list>
#include <memory>

#include "core/Iterator.h"
#include "gui/layout/BaseGroupLayoutCell.h"

namespace Wexel::Layout {

class CGroupLayoutCell : public CBaseGroupLayoutCell {
 public:
  CGroupLayoutCell(const Core::C2DSize& fixedSize, int hMargin, int vMargin, int spacing, ELayoutType type);
  CGroupLayoutCell(int width, int height, int hMargin, int vMargin, int spacing, ELayoutType type);
  ~CGroupLayoutCell() override;

  ILayoutOptions* AddCell(ILayoutCell* child, const CLayoutOptions& options, int ownership) override;
  void RemoveCell(ILayoutCell* child, bool destroy) override;
  void SetInsertionPoint(ILayoutCell* after) override;
  ILayoutCell* GetInsertionPoint() override;

  void SetLayoutType(ELayoutType type);
  ELayoutType GetLayoutType() const noexcept { return m_type; }
  void SetSpacing(int spacing);
  int GetSpacing() const noexcept { return m_spacing; }
  // Share of the spare space given to the gaps between children.
  void SetSpacingFlex(double flex);
  void SetReflow(bool reflow);
  bool IsReflow() const noexcept { return m_reflow; }
  void SetFlip(bool flip);
  double GetEffectiveSpacing() const noexcept { return m_effectiveSpacing; }

  // The children in layout order (reversed when flip is on); the caller owns it.
  std::unique_ptr<Containers::IIterator<ILayoutCell>> CreateChildIterator();

  void LayoutContent(bool measure) override;
  void Place(const COrigin& origin, const Core::C2DPoint& position) override;
  void RemoveAllCells() override;
  void UpdateVisibility() override;
  void SetLayoutDone(bool done, bool apply) override;
  bool EnableEvents(bool enable) override;

 protected:
  // Lays the children out inside the cell as if it were placed at origin.
  void PlaceChildren(const COrigin& origin);
  // Every child placed at the origin, hidden.
  void PlaceChildrenHidden();

 private:
  using CElement = CLayoutElement;
  using ElementList = std::list<CElement>;

  template <class F>
  void VisitInOrder(F&& visit);

  void LinearContent(bool measure, bool vertical);
  void StackContent(bool measure);
  void ReflowContent(bool measure, bool vertical);
  bool ApplyRelativeSizes(double& totalFlex);
  void DistributeLinear(double total, bool vertical);
  void DistributeStack(double total);
  void PlaceLinear(const COrigin& origin, bool vertical);
  void PlaceStack(const COrigin& origin);
  void PlaceReflow(const COrigin& origin, bool vertical);
  void PlaceChild(CElement& element, const COrigin& origin, const Core::C2DPoint& p, double s);
  void ReleaseElement(CElement& element, bool destroy);

  ElementList m_children;
  ElementList::iterator m_insertion = m_children.end();
  int m_spacing;
  double m_spacingFlex = 0.0;
  double m_effectiveSpacing = 0.0;
  ELayoutType m_type;
  bool m_reflow = false;
  bool m_flip = false;
};

}  // namespace Wexel::Layout
