/*
 * Arranges child cells in a row, a column, a stack or wrapped lines, in two passes. Measuring
 * (LayoutContent) turns the child sizes into a content size; placing (Place, then PlaceChildren)
 * hands out relative and flex sizes, refreshes the content size if they changed anything, and
 * gives the children their origins. m_effectiveSpacing links the passes: measuring resets it to
 * m_spacing, and flex distribution may change it before placement reads it. Rows and columns share
 * one code path through Main and Cross, which select the axis.
 */
#include "gui/layout/GroupLayoutCell.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Wexel::Layout {

namespace {

// Main is the layout axis of a row (x) or a column (y); cross the other one.
int& Main(Core::C2DSize& s, bool vertical) { return vertical ? s.height : s.width; }
int& Cross(Core::C2DSize& s, bool vertical) { return vertical ? s.width : s.height; }
int& Main(Core::C2DPoint& p, bool vertical) { return vertical ? p.y : p.x; }
int& Cross(Core::C2DPoint& p, bool vertical) { return vertical ? p.x : p.y; }

bool MainPositionSet(const CLayoutOptions& o, bool vertical) {
  return vertical ? o.IsVPositionSet() : o.IsHPositionSet();
}
bool CrossPositionSet(const CLayoutOptions& o, bool vertical) {
  return vertical ? o.IsHPositionSet() : o.IsVPositionSet();
}
int MainPosition(const CLayoutOptions& o, bool vertical) {
  return vertical ? o.GetVPosition() : o.GetHPosition();
}
int CrossPosition(const CLayoutOptions& o, bool vertical) {
  return vertical ? o.GetHPosition() : o.GetVPosition();
}
int CrossAlign(const CLayoutOptions& o, bool vertical) { return vertical ? o.GetHAlign() : o.GetVAlign(); }

// Offset of an extent inside a box: 0 start, 1 centre, 2 end, others at the start.
int AlignedOffset(int align, int box, int extent, int margin) {
  // The result leaves out the margin because ComputeChildOrigin adds it. With box 100, extent 40
  // and margin 10, centre gives 20 and lands at 30, and end gives 40 and lands at 50, ten short of
  // the far edge. An extent larger than the box can give a negative offset.
  switch (align) {
    case 1:
      return (box - extent) / 2 - margin;
    case 2:
      return box - extent - 2 * margin;
    default:
      return 0;
  }
}

// Walks a snapshot of the child pointers, so cells added or removed later do not alter the
// sequence. The cells are not owned and must outlive their use here. Current indexes without a
// check and needs IsDone to be false.
class CChildIterator : public Containers::IIterator<ILayoutCell> {
 public:
  explicit CChildIterator(std::vector<ILayoutCell*> cells) : m_cells(std::move(cells)) {}
  bool IsDone() const override { return m_index >= m_cells.size(); }
  void End() override { m_index = m_cells.size(); }
  void First() override { m_index = 0; }
  void Next() override { ++m_index; }
  const ILayoutCell* Current() const override { return m_cells[m_index]; }
  ILayoutCell* Current() override { return m_cells[m_index]; }

 private:
  std::vector<ILayoutCell*> m_cells;
  std::size_t m_index = 0;
};

}  // namespace

CGroupLayoutCell::CGroupLayoutCell(const Core::C2DSize& fixedSize, int hMargin, int vMargin, int spacing,
                                   ELayoutType type)
    : CBaseGroupLayoutCell(hMargin, vMargin), m_spacing(spacing), m_type(type) {
  SetIntrinsicSize(fixedSize);
}

CGroupLayoutCell::CGroupLayoutCell(int width, int height, int hMargin, int vMargin, int spacing,
                                   ELayoutType type)
    : CGroupLayoutCell(Core::C2DSize{width, height}, hMargin, vMargin, spacing, type) {}

CGroupLayoutCell::~CGroupLayoutCell() {
  for (CElement& e : m_children) ReleaseElement(e, true);
}

// Ownership 1 makes the group delete the child; with another value the child survives even when
// destroy is true. The listener comes off while the option copy still exists, and the element
// stays in m_children until the caller erases it.
void CGroupLayoutCell::ReleaseElement(CElement& element, bool destroy) {
  element.options->GetChangedEvents().RemoveListener(&GetRelayoutCommand());
  if (destroy && element.ownership == 1) delete element.child;
  element.child = nullptr;
}

// With m_flip set the children are visited last to first, which reverses the layout while
// m_children keeps its order.
template <class F>
void CGroupLayoutCell::VisitInOrder(F&& visit) {
  if (m_flip) {
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) visit(*it);
  } else {
    for (CElement& e : m_children) visit(e);
  }
}

ILayoutOptions* CGroupLayoutCell::AddCell(ILayoutCell* child, const CLayoutOptions& options, int ownership) {
  if (!child) return nullptr;
  CElement element;
  element.child = child;
  // The group keeps its own copy of the options, so the caller's object may go away. The returned
  // pointer refers to this copy and is valid until the child's element is removed.
  element.options = std::make_unique<CLayoutOptions>(options);
  element.ownership = ownership;
  CLayoutOptions* copy = element.options.get();
  // The cell goes in front of m_insertion, which is then kept as it is. Successive calls therefore
  // add cells in call order, and m_children has to be a container whose iterators survive an
  // insertion.
  m_children.insert(m_insertion, std::move(element));
  child->SetParentCell(this, copy);
  Resize();
  // Subscribed after the Resize above, so an option change made before this point starts no
  // further layout.
  copy->GetChangedEvents().AddListener(&GetRelayoutCommand());
  return copy;
}

void CGroupLayoutCell::RemoveCell(ILayoutCell* child, bool destroy) {
  // Reset before the search so that m_insertion cannot refer to the element erased below. It moves
  // to the end even when child is not found.
  m_insertion = m_children.end();
  auto it = std::find_if(m_children.begin(), m_children.end(),
                         [child](const CElement& e) { return e.child == child; });
  if (it == m_children.end()) return;
  ReleaseElement(*it, destroy);
  m_children.erase(it);
  Resize();
}

// The insertion point lies just behind the given cell: with children A and B, passing A puts the
// next added cell between them. Null means the front, and a cell that is not a child of this group
// means the end.
void CGroupLayoutCell::SetInsertionPoint(ILayoutCell* after) {
  if (after == GetInsertionPoint()) return;
  if (!after) {
    m_insertion = m_children.begin();
    return;
  }
  auto it = std::find_if(m_children.begin(), m_children.end(),
                         [after](const CElement& e) { return e.child == after; });
  m_insertion = it == m_children.end() ? it : std::next(it);
}

ILayoutCell* CGroupLayoutCell::GetInsertionPoint() {
  if (m_insertion == m_children.begin()) return nullptr;
  return std::prev(m_insertion)->child;
}

void CGroupLayoutCell::SetLayoutType(ELayoutType type) {
  if (type == m_type) return;
  m_type = type;
  Resize();
}

void CGroupLayoutCell::SetSpacing(int spacing) {
  if (spacing == m_spacing) return;
  m_spacing = spacing;
  Resize();
}

void CGroupLayoutCell::SetSpacingFlex(double flex) {
  if (flex == m_spacingFlex) return;
  m_spacingFlex = flex;
  Resize();
}

void CGroupLayoutCell::SetReflow(bool reflow) {
  if (reflow == m_reflow) return;
  m_reflow = reflow;
  Resize();
}

void CGroupLayoutCell::SetFlip(bool flip) {
  if (flip == m_flip) return;
  m_flip = flip;
  Resize();
}

std::unique_ptr<Containers::IIterator<ILayoutCell>> CGroupLayoutCell::CreateChildIterator() {
  std::vector<ILayoutCell*> cells;
  VisitInOrder([&cells](CElement& e) { cells.push_back(e.child); });
  return std::make_unique<CChildIterator>(std::move(cells));
}

void CGroupLayoutCell::RemoveAllCells() {
  for (CElement& e : m_children) {
    ILayoutCell* child = e.child;
    e.options->GetChangedEvents().RemoveListener(&GetRelayoutCommand());
    // Runs whatever the ownership, so the contents of children that this group does not own are
    // emptied too. It has to come before the delete.
    child->RemoveAllCells();
    if (e.ownership == 1) delete child;
  }
  m_children.clear();
  // Clearing the container invalidated the old position, so it is set again before Resize or a
  // later AddCell can use it.
  m_insertion = m_children.end();
  Resize();
}

void CGroupLayoutCell::UpdateVisibility() {
  for (CElement& e : m_children) e.child->UpdateVisibility();
}

void CGroupLayoutCell::SetLayoutDone(bool done, bool apply) {
  // The children always get false for apply; the caller's value reaches just the group's own base
  // call.
  for (CElement& e : m_children) e.child->SetLayoutDone(done, false);
  CLayoutCell::SetLayoutDone(done, apply);
}

bool CGroupLayoutCell::EnableEvents(bool enable) {
  for (CElement& e : m_children) e.child->EnableEvents(enable);
  return CLayoutCell::EnableEvents(enable);
}

// ---- Content size ----

void CGroupLayoutCell::LayoutContent(bool measure) {
  // A pass with measure false follows the flex distribution and must keep the gap computed there,
  // so only measuring resets it.
  if (measure) m_effectiveSpacing = m_spacing;
  if (m_type == kLayoutStack)
    StackContent(measure);
  else if (m_reflow)
    ReflowContent(measure, m_type == kLayoutVertical);
  else
    LinearContent(measure, m_type == kLayoutVertical);
}

void CGroupLayoutCell::LinearContent(bool measure, bool vertical) {
  const int mainMargin = vertical ? GetVMargin() : GetHMargin();
  const int crossMargin = vertical ? GetHMargin() : GetVMargin();
  // The sums run in long long so that large sizes or positions do not overflow int before
  // ClampExtent brings them back.
  long long extent = mainMargin;
  long long crossExtent = 0;
  double r = 0.0;
  int n = 0;
  int k = 0;
  VisitInOrder([&](CElement& e) {
    if (!e.child->IsDisplayed()) return;
    Core::C2DSize size = GetChildLayoutSize(e, measure);
    ++n;
    const CLayoutOptions& o = *e.options;
    // A set position replaces the running extent. It counts from the group's edge with the margin
    // included, which is why PlaceLinear subtracts the margin from it.
    if (MainPositionSet(o, vertical))
      extent = static_cast<long long>(MainPosition(o, vertical)) + Main(size, vertical);
    else
      extent += Main(size, vertical);
    // The remainder carries the rounding error into the next gap: a spacing of 2.4 produces gaps
    // of 2, 3 and 2 instead of drifting.
    r += m_effectiveSpacing;
    k = RoundToInt(r);
    extent += k;
    r -= k;
    const long long need =
        CrossPositionSet(o, vertical)
            ? static_cast<long long>(CrossPosition(o, vertical)) + crossMargin + Cross(size, vertical)
            : static_cast<long long>(Cross(size, vertical)) + 2LL * crossMargin;
    crossExtent = std::max(crossExtent, need);
  });
  // The loop adds a gap after each displayed child, so the last one, still in k, comes off again.
  // Margin 5, spacing 10 and widths 30 and 50 give 5 + 30 + 10 + 50 + 5 = 100.
  if (n > 0) extent -= k;
  Core::C2DSize content;
  Main(content, vertical) = ClampExtent(extent + mainMargin);
  Cross(content, vertical) = ClampExtent(crossExtent);
  SetContentSize(content);
}

void CGroupLayoutCell::StackContent(bool measure) {
  const long long hm = GetHMargin();
  const long long vm = GetVMargin();
  long long w = 0;
  long long h = 0;
  VisitInOrder([&](CElement& e) {
    if (!e.child->IsDisplayed()) return;
    const Core::C2DSize size = GetChildLayoutSize(e, measure);
    const CLayoutOptions& o = *e.options;
    // A set position already includes the near margin, so only the far one is added. With margin 5
    // and width 30, position 20 needs 55, while an unpositioned child needs 40.
    w = std::max(w, o.IsHPositionSet() ? hm + o.GetHPosition() + size.width : size.width + 2 * hm);
    h = std::max(h, o.IsVPositionSet() ? vm + o.GetVPosition() + size.height : size.height + 2 * vm);
  });
  SetContentSize({ClampExtent(w), ClampExtent(h)});
}

void CGroupLayoutCell::ReflowContent(bool measure, bool vertical) {
  Core::C2DSize available = GetSize();
  const bool fits = vertical ? IsFitContentHeight() : IsFitContentWidth();
  const bool fixed = vertical ? IsHeightFixed() : IsWidthFixed();
  ILayoutOptions* own = GetOptions();
  const bool relative = own && (vertical ? own->GetRelativeHeight() : own->GetRelativeWidth()) >= 0.0f;
  // Chooses the length at which lines wrap. A group that neither fits nor is fixed on this axis
  // uses its intrinsic size, unless its own size is relative, when the current size stands.
  // Otherwise a maximum of 0 or more takes the place of the current size.
  if (!fits && !fixed) {
    Core::C2DSize intrinsic = GetIntrinsicSize();
    if (!relative) Main(available, vertical) = Main(intrinsic, vertical);
  } else {
    Core::C2DSize maximum = GetMaxSize();
    if (Main(maximum, vertical) >= 0) Main(available, vertical) = Main(maximum, vertical);
  }
  const int mainMargin = vertical ? GetVMargin() : GetHMargin();
  const int crossMargin = vertical ? GetHMargin() : GetVMargin();
  const long long limit = static_cast<long long>(Main(available, vertical)) - 2LL * mainMargin;
  long long widest = 0, total = 0, x = 0, line = 0;
  int m = 0;
  int k = 0;
  double r = 0.0;
  VisitInOrder([&](CElement& e) {
    if (!e.child->IsDisplayed()) return;
    Core::C2DSize size = GetChildLayoutSize(e, measure);
    const CLayoutOptions& o = *e.options;
    const bool posSet = MainPositionSet(o, vertical);
    const long long start = posSet ? MainPosition(o, vertical) : 0;
    long long next;
    // The first child of a line is accepted whatever its size, so an oversized one gets a line
    // instead of an empty line before it. With limit 100, gap 10 and three widths of 40, the third
    // would start at 100 and therefore wraps.
    if (m == 0 || x + Main(size, vertical) > limit) {
      widest = std::max(widest, x);
      total += line;
      // Lines are separated by the cross margin, not by the spacing; PlaceReflow gives its
      // container the same value as spacing.
      if (m > 0) total += crossMargin;
      line = 0;
      m = 0;
      next = start + Main(size, vertical);
    } else {
      next = (posSet ? start : x) + Main(size, vertical);
    }
    r += m_effectiveSpacing;
    k = RoundToInt(r);
    r -= k;
    x = next + k;
    const long long need =
        CrossPositionSet(o, vertical)
            ? static_cast<long long>(CrossPosition(o, vertical)) + crossMargin + Cross(size, vertical)
            : Cross(size, vertical);
    line = std::max(line, need);
    ++m;
  });
  if (m > 0) x -= k;
  widest = std::max(widest, x);
  total += line;
  Core::C2DSize content;
  Main(content, vertical) = ClampExtent(widest + 2LL * mainMargin);
  Cross(content, vertical) = ClampExtent(total + 2LL * crossMargin);
  SetContentSize(content);
}

// ---- Placement ----

void CGroupLayoutCell::PlaceChildrenHidden() {
  VisitInOrder([](CElement& e) { e.child->Place({0.0, 0.0}, {0, 0}); });
}

void CGroupLayoutCell::Place(const COrigin& origin, const Core::C2DPoint& position) {
  // A group that is not displayed keeps its stored origin and position, but its children still get
  // a Place call, so nested groups are reached as well.
  if (!IsEffectivelyDisplayed()) {
    PlaceChildrenHidden();
    return;
  }
  SetOrigin(origin);
  SetPosition(position, true);
  PlaceChildren(origin);
}

void CGroupLayoutCell::PlaceChildren(const COrigin& origin) {
  // Events stay off while the children are resized and placed. The earlier state is remembered so
  // that a child whose events were already off is not switched on at the end.
  VisitInOrder([](CElement& e) { e.eventsWereEnabled = e.child->EnableEvents(false); });
  double total = 0.0;
  // Relative sizes come before flex, because flex shares out what they leave. The content size has
  // to be refreshed here since DistributeLinear computes the spare space from it.
  if (ApplyRelativeSizes(total)) LayoutContent(false);
  // Both distributions divide by total, so zero must not reach them. Wrapped layouts are left out
  // because PlaceReflow passes the flex values on to its line groups.
  if (total != 0.0 && !m_reflow) {
    if (m_type == kLayoutStack)
      DistributeStack(total);
    else
      DistributeLinear(total, m_type == kLayoutVertical);
  }
  if (m_type == kLayoutStack)
    PlaceStack(origin);
  else if (m_reflow)
    PlaceReflow(origin, m_type == kLayoutVertical);
  else
    PlaceLinear(origin, m_type == kLayoutVertical);
  VisitInOrder([](CElement& e) {
    if (e.eventsWereEnabled) e.child->EnableEvents(true);
  });
}

// Gives relatively sized children their share of the inner box and sums the
// flex weights; true when a child changed size.
bool CGroupLayoutCell::ApplyRelativeSizes(double& totalFlex) {
  const Core::C2DSize own = GetSize();
  const double innerW = std::max(0, own.width - 2 * GetHMargin());
  const double innerH = std::max(0, own.height - 2 * GetVMargin());
  totalFlex = std::isfinite(m_spacingFlex) && m_spacingFlex > 0.0 ? m_spacingFlex : 0.0;
  bool changed = false;
  VisitInOrder([&](CElement& e) {
    if (!e.child->IsDisplayed()) return;
    const Core::C2DSize previous = GetChildScaledSize(e.child);
    Core::C2DSize cur = previous;
    const double flex = e.options->GetEffectiveFlex();
    // Stacked children overlap and do not compete for space, so the largest weight is the
    // reference; along a row or column the weights add up.
    totalFlex = m_type == kLayoutStack ? std::max(totalFlex, flex) : totalFlex + flex;
    const double rw = e.options->GetRelativeWidthValue();
    const double rh = e.options->GetRelativeHeightValue();
    // Truncating keeps shares that sum to 1 within the inner box: two halves of 101 become 50
    // each.
    if (rw >= 0.0) cur.width = TruncToInt(innerW * rw);
    if (rh >= 0.0) cur.height = TruncToInt(innerH * rh);
    if (!(cur == previous)) {
      SetChildSizeUnscaled(e.child, cur);
      changed = true;
    }
  });
  return changed;
}

// Spare space along the axis, shared by flex with a running remainder so that
// the rounded shares add up; what the children leave goes into the gaps.
void CGroupLayoutCell::DistributeLinear(double total, bool vertical) {
  Core::C2DSize own = GetSize();
  Core::C2DSize content = GetContentSize();
  // A negative spare shrinks the flexible children. With 200 available, content 140 and weights 1
  // and 2, the children grow by 20 and 40.
  const int spare = Main(own, vertical) - Main(content, vertical);
  if (spare == 0) return;
  const double unit = spare / total;
  // A very small total can make the quotient infinite; the sizes then stay as they are.
  if (!std::isfinite(unit)) return;
  double r = 0.0;
  int n = 0;
  bool changed = false;
  VisitInOrder([&](CElement& e) {
    if (!e.child->IsDisplayed()) return;
    // Children without flex count too, since the gaps lie between all displayed ones.
    ++n;
    const double flex = e.options->GetEffectiveFlex();
    if (flex == 0.0) return;
    const Core::C2DSize previous = GetChildScaledSize(e.child);
    Core::C2DSize cur = previous;
    r += unit * flex;
    const int k = RoundToInt(r);
    r -= k;
    Main(cur, vertical) = ClampExtent(static_cast<long long>(Main(cur, vertical)) + k);
    if (!(cur == previous)) {
      SetChildSizeUnscaled(e.child, cur);
      changed = true;
    }
  });
  const double spacingFlex = std::isfinite(m_spacingFlex) && m_spacingFlex > 0.0 ? m_spacingFlex : 0.0;
  if (n - 1 > 0 && spacingFlex != 0.0) {
    // Rows grow the gap they already had; columns start again from the spacing.
    const double base = vertical ? m_spacing : m_effectiveSpacing;
    // The gaps share the spacing's part of the spare space plus the children's rounding remainder.
    // For three children with flex summing to 2, spacing flex 1 and spare 60, unit is 20, the
    // children take 40, and each of the two gaps grows by 10 over base.
    m_effectiveSpacing = (spacingFlex * unit + r) / (n - 1) + base;
    LayoutContent(false);
  } else if (changed) {
    // PlaceLinear aligns by the content size, so changed children need a new one. Measuring
    // instead would reset the gap and count relative children at their minimum.
    LayoutContent(false);
  }
}

void CGroupLayoutCell::DistributeStack(double total) {
  const Core::C2DSize own = GetSize();
  const double availW = own.width - 2.0 * GetHMargin();
  const double availH = own.height - 2.0 * GetVMargin();
  bool changed = false;
  VisitInOrder([&](CElement& e) {
    if (!e.child->IsDisplayed()) return;
    const double flex = e.options->GetEffectiveFlex();
    if (flex == 0.0) return;
    // f is the part of the distance to the inner box that a child covers: at width 40 in 100, f of
    // 1 gives 100 and f of 0.5 gives 70. A child larger than the box shrinks in the same way.
    const double f = flex / total;
    const Core::C2DSize previous = GetChildScaledSize(e.child);
    Core::C2DSize cur = previous;
    cur.width = ClampExtent(static_cast<long long>(cur.width) + RoundToInt((availW - cur.width) * f));
    cur.height = ClampExtent(static_cast<long long>(cur.height) + RoundToInt((availH - cur.height) * f));
    if (!(cur == previous)) {
      SetChildSizeUnscaled(e.child, cur);
      changed = true;
    }
  });
  if (changed) LayoutContent(false);
}

void CGroupLayoutCell::PlaceChild(CElement& element, const COrigin& origin, const Core::C2DPoint& p,
                                  double s) {
  element.child->Place(ComputeChildOrigin(origin, p, s), p);
}

void CGroupLayoutCell::PlaceLinear(const COrigin& origin, bool vertical) {
  const double s = GetEffectiveScaling();
  Core::C2DSize own = GetSize();
  Core::C2DSize content = GetContentSize();
  const int mainMargin = vertical ? GetVMargin() : GetHMargin();
  const int crossMargin = vertical ? GetHMargin() : GetVMargin();
  const int align = vertical ? GetInternalVAlign() : GetInternalHAlign();
  // x and p exclude the margins, because ComputeChildOrigin adds them when it turns p into an
  // origin.
  long long x = InternalOffset(align, Main(own, vertical), Main(content, vertical));
  double r = 0.0;
  VisitInOrder([&](CElement& e) {
    if (!e.child->IsDisplayed()) {
      // A child that is not displayed is put at zero and takes up neither space nor a gap, as in
      // LinearContent.
      e.child->Place({0.0, 0.0}, {0, 0});
      return;
    }
    const CLayoutOptions& o = *e.options;
    if (MainPositionSet(o, vertical)) x = static_cast<long long>(MainPosition(o, vertical)) - mainMargin;
    Core::C2DSize size = GetChildScaledSize(e.child);
    Core::C2DPoint p;
    Main(p, vertical) = ClampExtent(x);
    Cross(p, vertical) = CrossPositionSet(o, vertical)
                             ? CrossPosition(o, vertical) - crossMargin
                             : AlignedOffset(CrossAlign(o, vertical), Cross(own, vertical),
                                             Cross(size, vertical), crossMargin);
    PlaceChild(e, origin, p, s);
    // Repeats the rounding of LinearContent in the same visiting order, so the gaps placed are the
    // gaps that were measured.
    r += m_effectiveSpacing;
    const int k = RoundToInt(r);
    r -= k;
    x = static_cast<long long>(Main(p, vertical)) + k + Main(size, vertical);
  });
}

void CGroupLayoutCell::PlaceStack(const COrigin& origin) {
  const double s = GetEffectiveScaling();
  const Core::C2DSize own = GetSize();
  const int hm = GetHMargin();
  const int vm = GetVMargin();
  VisitInOrder([&](CElement& e) {
    const CLayoutOptions& o = *e.options;
    const Core::C2DSize size = GetChildScaledSize(e.child);
    const Core::C2DPoint p(
        o.IsHPositionSet() ? o.GetHPosition() - hm : AlignedOffset(o.GetHAlign(), own.width, size.width, hm),
        o.IsVPositionSet() ? o.GetVPosition() - vm
                           : AlignedOffset(o.GetVAlign(), own.height, size.height, vm));
    PlaceChild(e, origin, p, s);
  });
}

// Wraps the children into lines by laying out placeholders in a temporary tree
// of groups (one line group per line inside a container) and copying the result.
void CGroupLayoutCell::PlaceReflow(const COrigin& origin, bool vertical) {
  const Core::C2DSize own = GetSize();
  const int mainMargin = vertical ? GetVMargin() : GetHMargin();
  const int crossMargin = vertical ? GetHMargin() : GetVMargin();
  Core::C2DSize ownCopy = own;
  const int limit = std::max(0, Main(ownCopy, vertical) - 2 * mainMargin);
  // The container has this group's size and margins and runs across the lines. Its positions
  // therefore exclude the margins just as p does in the other placements.
  CGroupLayoutCell container(own, GetHMargin(), GetVMargin(), crossMargin,
                             vertical ? kLayoutHorizontal : kLayoutVertical);
  container.SetFitToContent(false);
  container.SetExplicitSize(own);
  container.SetInternalAlignment({GetInternalHAlign(), GetInternalVAlign()});

  struct Placed {
    CElement* element;
    CGroupLayoutCell* placeholder;
    CGroupLayoutCell* line;
  };
  std::vector<Placed> placed;
  CGroupLayoutCell* line = nullptr;
  long long x = 0;
  double r = 0.0;
  VisitInOrder([&](CElement& e) {
    if (!e.child->IsDisplayed()) {
      e.child->Place({0.0, 0.0}, {0, 0});
      return;
    }
    Core::C2DSize size = GetChildScaledSize(e.child);
    // Placeholders stand in for the real children, because AddCell would make a temporary group
    // their parent. With fit off, a placeholder takes the child's scaled size from its intrinsic
    // size.
    auto* placeholder = new CGroupLayoutCell(size, 0, 0, 0, kLayoutHorizontal);
    placeholder->SetFitToContent(false);
    if (!line || x + Main(size, vertical) > limit) {
      Core::C2DSize lineSize;
      // A line gets the full wrap length, and fit is turned off on that axis below, so flex and
      // alignment inside it have space to work with. The other axis still fits the placeholders.
      Main(lineSize, vertical) = limit;
      line = new CGroupLayoutCell(lineSize, 0, 0, m_spacing, m_type);
      line->SetSpacingFlex(m_spacingFlex);
      if (vertical) {
        line->SetFitContentHeight(false);
      } else {
        line->SetFitContentWidth(false);
      }
      line->SetInternalAlignment({GetInternalHAlign(), GetInternalVAlign()});
      // Ownership 1 here and for the placeholders lets the container free the whole temporary tree
      // when it goes out of scope. The raw pointers in placed are valid until then.
      container.AddCell(line, CLayoutOptions(), 1);
      x = 0;
    }
    line->AddCell(placeholder, *e.options, 1);
    placed.push_back({&e, placeholder, line});
    x = MainPositionSet(*e.options, vertical) ? Main(size, vertical) + MainPosition(*e.options, vertical)
                                              : x + Main(size, vertical);
    r += m_effectiveSpacing;
    const int k = RoundToInt(r);
    r -= k;
    x += k;
  });
  container.RefreshPlacement();
  const double s = GetEffectiveScaling();
  for (const Placed& item : placed) {
    // Flex in the line may have changed the placeholder's size, so the size is copied back along
    // with the position.
    SetChildSizeUnscaled(item.element->child, GetChildScaledSize(item.placeholder));
    // The line's position in the container and the placeholder's in the line add up, as lines have
    // no margins: a line at (0, 30) and a placeholder at (50, 0) give (50, 30).
    Core::C2DPoint p = item.line->GetPosition();
    p += item.placeholder->GetPosition();
    PlaceChild(*item.element, origin, p, s);
  }
}

}  // namespace Wexel::Layout
