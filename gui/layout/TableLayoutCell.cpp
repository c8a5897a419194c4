/*
 * Lays out rows of child cells as a grid. LayoutContent measures columns and rows and sets the
 * content size; Place then fits relative and flexible sizes to the size the table was given,
 * measures again after changes and positions the children. Both share m_columnWidths and
 * m_rowHeights, whose lengths must match m_columnCount and m_rowCount before they are indexed.
 * Editing uses two cursors, one behind the current row and one at the insertion place inside it.
 */
#include "gui/layout/TableLayoutCell.h"

#include <algorithm>
#include <cmath>

namespace Wexel::Layout {

namespace {

// NaN, infinite and negative row flex count as 0, so they cannot spoil the total.
double SafeFlex(double flex) { return std::isfinite(flex) && flex > 0.0 ? flex : 0.0; }

// Position of an extent in its grid box: start, centre or end; other values 0.
int AlignInBox(int align, int start, int box, int extent) {
  switch (align) {
    case 0:
      return start;
    case 1:
      return start + (box - extent) / 2;
    case 2:
      return start + box - extent;
    default:
      return 0;
  }
}

}  // namespace

CTableLayoutCell::CRow::CRow(CTableLayoutCell* table, const CRowOptions& options)
    : m_relativeHeight(options.relativeHeight),
      m_height(options.height),
      m_flex(options.flex),
      m_table(table) {}

// Uses the table's relayout command, so a row must be destroyed before that command is. Children
// with an ownership other than 1 are left alive.
CTableLayoutCell::CRow::~CRow() {
  for (CLayoutElement& e : m_cells) {
    e.options->GetChangedEvents().RemoveListener(&m_table->GetRelayoutCommand());
    if (e.ownership == 1) delete e.child;
  }
}

CTableLayoutCell::CTableLayoutCell(int width, int height, int hMargin, int vMargin, int hSpacing,
                                   int vSpacing)
    : CBaseGroupLayoutCell(hMargin, vMargin), m_hSpacing(hSpacing), m_vSpacing(vSpacing) {
  SetIntrinsicSize({width, height});
}

CTableLayoutCell::~CTableLayoutCell() {
  SetLayoutDone(false, false);
  m_rowCursor = m_rows.end();
  // Cleared here, while the relayout command that the row destructors unsubscribe still exists.
  m_rows.clear();
}

template <class F>
void CTableLayoutCell::ForEachCell(F&& visit) {
  for (auto& row : m_rows)
    for (CLayoutElement& e : row->m_cells) visit(e);
}

template <class F>
void CTableLayoutCell::ForEachDisplayedCell(F&& visit) {
  int i = 0;
  for (auto& row : m_rows) {
    // The column number grows only for displayed cells: with the second of three cells hidden, the
    // third is visited as column 1. Rows keep their number even when all their cells are hidden.
    int j = 0;
    for (CLayoutElement& e : row->m_cells) {
      if (e.child->IsDisplayed()) visit(i, *row, e, j++);
    }
    ++i;
  }
}

// The row cursor stands just behind the current row; at the beginning of the list there is none.
CTableLayoutCell::CRow* CTableLayoutCell::CurrentRow() {
  return m_rowCursor == m_rows.begin() ? nullptr : std::prev(m_rowCursor)->get();
}

ITableLayoutRow* CTableLayoutCell::GetCurrentRow() { return CurrentRow(); }

void CTableLayoutCell::MoveCursorsToEnd() {
  m_rowCursor = m_rows.end();
  if (CRow* row = CurrentRow()) m_cellCursor = row->m_cells.end();
}

void CTableLayoutCell::RecountColumns() {
  m_columnCount = 0;
  for (auto& row : m_rows) m_columnCount = std::max(m_columnCount, row->m_cellCount);
}

ITableLayoutRow* CTableLayoutCell::AddRow(const CRowOptions& options) {
  // Inserting in front of the cursor leaves the cursor behind the new row, which makes it current
  // and keeps successive rows in order.
  auto it = m_rows.insert(m_rowCursor, std::make_unique<CRow>(this, options));
  m_cellCursor = (*it)->m_cells.end();
  ++m_rowCount;
  Resize();
  return it->get();
}

void CTableLayoutCell::RemoveRow(ITableLayoutRow* row) {
  auto it = std::find_if(m_rows.begin(), m_rows.end(), [row](const auto& r) { return r.get() == row; });
  if (it != m_rows.end()) {
    const int cells = (*it)->m_cellCount;
    m_rowCursor = m_rows.end();
    // The row outlives its list entry: its destructor deletes owned children, and by then the list
    // and the counts no longer include it.
    std::unique_ptr<CRow> removed = std::move(*it);
    m_rows.erase(it);
    --m_rowCount;
    if (cells >= m_columnCount) RecountColumns();
    removed.reset();
    Resize();
  }
  MoveCursorsToEnd();
}

void CTableLayoutCell::SetCurrentRow(ITableLayoutRow* row) {
  if (row == GetCurrentRow()) return;
  // The next AddRow then puts its row first, and AddCell refuses cells until a row is current.
  if (!row) {
    m_rowCursor = m_rows.begin();
    return;
  }
  auto it = std::find_if(m_rows.begin(), m_rows.end(), [row](const auto& r) { return r.get() == row; });
  m_rowCursor = it == m_rows.end() ? it : std::next(it);
  if (CRow* current = CurrentRow()) m_cellCursor = current->m_cells.end();
}

// Returns the table's own copy of the options, valid as long as the cell stays in the table. When
// null is returned the child has not been taken over, whatever the ownership says.
ILayoutOptions* CTableLayoutCell::AddCell(ILayoutCell* child, const CLayoutOptions& options, int ownership) {
  CRow* row = CurrentRow();
  if (!child || !row) return nullptr;
  CLayoutElement element;
  element.child = child;
  element.options = std::make_unique<CLayoutOptions>(options);
  element.ownership = ownership;
  CLayoutOptions* copy = element.options.get();
  row->m_cells.insert(m_cellCursor, std::move(element));
  child->SetParentCell(this, copy);
  m_columnCount = std::max(m_columnCount, ++row->m_cellCount);
  Resize();
  copy->GetChangedEvents().AddListener(&GetRelayoutCommand());
  return copy;
}

void CTableLayoutCell::RemoveCell(ILayoutCell* child, bool destroy) {
  for (auto& row : m_rows) {
    auto it = std::find_if(row->m_cells.begin(), row->m_cells.end(),
                           [child](const CLayoutElement& e) { return e.child == child; });
    if (it == row->m_cells.end()) continue;
    it->options->GetChangedEvents().RemoveListener(&GetRelayoutCommand());
    if (destroy && it->ownership == 1) delete it->child;
    const bool current = row.get() == CurrentRow();
    // The cursor might point at the erased cell. In other rows it stays valid, since list
    // iterators survive the removal of other elements.
    if (current) m_cellCursor = row->m_cells.end();
    row->m_cells.erase(it);
    --row->m_cellCount;
    RecountColumns();
    Resize();
    return;
  }
}

ILayoutCell* CTableLayoutCell::GetInsertionPoint() {
  CRow* row = CurrentRow();
  if (!row || m_cellCursor == row->m_cells.begin()) return nullptr;
  return std::prev(m_cellCursor)->child;
}

// Makes the row of the given cell current as well; null means the front of the current row, and an
// unknown cell the end of the last row.
void CTableLayoutCell::SetInsertionPoint(ILayoutCell* after) {
  if (after == GetInsertionPoint()) return;
  if (!after) {
    if (CRow* row = CurrentRow()) m_cellCursor = row->m_cells.begin();
    return;
  }
  for (auto rowIt = m_rows.begin(); rowIt != m_rows.end(); ++rowIt) {
    auto& cells = (*rowIt)->m_cells;
    auto it = std::find_if(cells.begin(), cells.end(),
                           [after](const CLayoutElement& e) { return e.child == after; });
    if (it == cells.end()) continue;
    m_rowCursor = std::next(rowIt);
    m_cellCursor = std::next(it);
    return;
  }
  MoveCursorsToEnd();
}

void CTableLayoutCell::RemoveAllCells() {
  m_rowCursor = m_rows.end();
  m_rows.clear();
  m_columnCount = 0;
  m_rowCount = 0;
  m_columnWidths.clear();
  m_rowHeights.clear();
  Resize();
}

void CTableLayoutCell::UpdateVisibility() {
  ForEachCell([](CLayoutElement& e) { e.child->UpdateVisibility(); });
}

void CTableLayoutCell::SetLayoutDone(bool done, bool apply) {
  ForEachCell([done](CLayoutElement& e) { e.child->SetLayoutDone(done, false); });
  CLayoutCell::SetLayoutDone(done, apply);
}

bool CTableLayoutCell::EnableEvents(bool enable) {
  const bool previous = CLayoutCell::EnableEvents(enable);
  ForEachCell([enable](CLayoutElement& e) { e.child->EnableEvents(enable); });
  return previous;
}

// ---- Sizes ----

void CTableLayoutCell::LayoutContent(bool measure) {
  // With measure set, relative rows count as 0; without it, the heights that Place computed for
  // them are kept.
  if (m_columnCount == 0) {
    // An empty table is its margins, not whatever it held before.
    SetContentSize({ClampExtent(2LL * GetHMargin()), ClampExtent(2LL * GetVMargin())});
    return;
  }
  m_columnWidths.assign(m_columnCount, 0);
  // Heights are not cleared here, because relative rows must carry theirs over from
  // ApplyRelativeSizes into the next pass.
  if (static_cast<int>(m_rowHeights.size()) != m_rowCount) m_rowHeights.resize(m_rowCount, 0);
  int i = 0;
  for (auto& row : m_rows) {
    if (row->IsAutomatic()) m_rowHeights[i] = 0;
    int j = 0;
    for (CLayoutElement& e : row->m_cells) {
      if (!e.child->IsDisplayed()) continue;
      const Core::C2DSize size = GetChildLayoutSize(e, measure);
      m_columnWidths[j] = std::max(m_columnWidths[j], size.width);
      if (row->IsAutomatic()) m_rowHeights[i] = std::max(m_rowHeights[i], size.height);
      ++j;
    }
    if (row->IsFixed())
      m_rowHeights[i] = row->m_height;
    else if (row->IsRelative() && measure)
      m_rowHeights[i] = 0;
    ++i;
  }
  // Summed in long long so that large extents do not overflow before ClampExtent. Column widths
  // 40, 50 and 60 with spacing 5 and margin 10 give 10 + 20 + 150 = 180.
  long long width = static_cast<long long>(m_columnCount - 1) * m_hSpacing + 2LL * GetHMargin();
  for (int w : m_columnWidths) width += w;
  long long height = static_cast<long long>(m_rowCount - 1) * m_vSpacing + 2LL * GetVMargin();
  i = 0;
  for (auto& row : m_rows) {
    if (row->IsFixed() || row->IsAutomatic() || (row->m_relativeHeight > 0.0 && !measure))
      height += m_rowHeights[i];
    ++i;
  }
  SetContentSize({ClampExtent(width), ClampExtent(height)});
}

bool CTableLayoutCell::ApplyRelativeSizes(std::vector<double>& columnFlex, double& totalRowFlex) {
  const Core::C2DSize own = GetSize();
  const double innerW = std::max(0, own.width - 2 * GetHMargin());
  const double innerH = std::max(0, own.height - 2 * GetVMargin());
  bool changed = false;
  int i = 0;
  for (auto& row : m_rows) {
    if (row->IsRelative()) {
      // Rows go first, since a cell's relative height is a fraction of its row. With inner height
      // 200, a row of 0.5 gets 100 and a cell of 0.25 in it gets 25.
      m_rowHeights[i] = TruncToInt(innerH * row->m_relativeHeight);
      // Set even for an unchanged height, because the measuring pass left these rows out of the
      // content size.
      changed = true;
    }
    totalRowFlex += SafeFlex(row->m_flex);
    ++i;
  }
  ForEachDisplayedCell([&](int r, CRow&, CLayoutElement& e, int j) {
    const Core::C2DSize previous = GetChildScaledSize(e.child);
    Core::C2DSize cur = previous;
    const double rw = e.options->GetRelativeWidthValue();
    const double rh = e.options->GetRelativeHeightValue();
    if (rw >= 0.0) cur.width = TruncToInt(innerW * rw);
    if (rh >= 0.0) cur.height = std::max(0, TruncToInt(m_rowHeights[r] * rh));
    if (!(cur == previous)) {
      SetChildSizeUnscaled(e.child, cur);
      changed = true;
    }
    columnFlex[j] = std::max(columnFlex[j], e.options->GetEffectiveFlex());
  });
  return changed;
}

// Spare height to the rows by flex, with a running remainder.
bool CTableLayoutCell::DistributeRowFlex(double totalRowFlex) {
  // Negative when the content is too tall; the rows then shrink, down to 0 at the least.
  const int spare = GetSize().height - GetContentSize().height;
  if (spare == 0 || totalRowFlex == 0.0) return false;
  const double unit = spare / totalRowFlex;
  double r = 0.0;
  bool changed = false;
  int i = 0;
  for (auto& row : m_rows) {
    const double flex = SafeFlex(row->m_flex);
    if (flex != 0.0) {
      // Spare 10 over three rows of flex 1 adds 3.33 each time: 3 is given and 0.33 kept, then 4
      // with -0.33 kept, then 3, so exactly 10 is handed out.
      r += unit * flex;
      const int k = RoundToInt(r);
      r -= k;
      m_rowHeights[i] = std::max(0, ClampExtent(static_cast<long long>(m_rowHeights[i]) + k));
      changed = true;
    }
    ++i;
  }
  return changed;
}

// Each flexible cell gets its column's share of the width plus its share of the
// spare width; rows are independent, each with its own remainder.
bool CTableLayoutCell::DistributeColumnFlex(const std::vector<double>& columnFlex) {
  double total = 0.0;
  for (double f : columnFlex) total += f;
  const double unit = total == 0.0 ? 0.0 : (GetSize().width - GetContentSize().width) / total;
  bool changed = false;
  int lastRow = -1;
  double r = 0.0;
  ForEachDisplayedCell([&](int i, CRow&, CLayoutElement& e, int j) {
    if (i != lastRow) {
      r = 0.0;
      lastRow = i;
    }
    const Core::C2DSize previous = GetChildScaledSize(e.child);
    Core::C2DSize cur = previous;
    const double flex = e.options->GetEffectiveFlex();
    if (flex != 0.0) {
      r += flex * unit;
      const int k = RoundToInt(r);
      r -= k;
      // columnFlex[j] is the largest flex in the column, so it is not 0 here. For a column 60 wide
      // with flex 2 and a unit of 10, a cell of flex 1 gets 30 + 10 = 40 and one of flex 2 gets 60
      // + 20 = 80.
      cur.width =
          ClampExtent(static_cast<long long>(RoundToInt(m_columnWidths[j] * flex / columnFlex[j])) + k);
    }
    const double rh = e.options->GetRelativeHeightValue();
    if (rh >= 0.0) cur.height = std::max(0, TruncToInt(m_rowHeights[i] * rh));
    if (!(cur == previous)) {
      SetChildSizeUnscaled(e.child, cur);
      changed = true;
    }
  });
  return changed;
}

void CTableLayoutCell::Place(const COrigin& origin, const Core::C2DPoint& position) {
  if (!IsEffectivelyDisplayed()) {
    ForEachCell([](CLayoutElement& e) { e.child->Place({0.0, 0.0}, {0, 0}); });
    return;
  }
  SetOrigin(origin);
  SetPosition(position, true);
  // Sizes set on the children below would otherwise raise their events in the middle of placing;
  // the former state is kept per cell and restored at the end.
  ForEachCell([](CLayoutElement& e) { e.eventsWereEnabled = e.child->EnableEvents(false); });
  auto mismatched = [this] {
    return static_cast<int>(m_columnWidths.size()) != m_columnCount ||
           static_cast<int>(m_rowHeights.size()) != m_rowCount;
  };
  if (mismatched()) LayoutContent(true);
  // The lengths can still differ when there are no columns, as LayoutContent then returns before
  // it sizes the heights.
  if (!mismatched() && m_columnCount > 0) {
    std::vector<double> columnFlex(m_columnCount, 0.0);
    double totalRowFlex = 0.0;
    if (ApplyRelativeSizes(columnFlex, totalRowFlex)) LayoutContent(false);
    // Both results are stored first, because joining the calls with || would skip the columns
    // whenever a row had changed. Rows come first, as the column pass reads their heights.
    const bool rows = DistributeRowFlex(totalRowFlex);
    const bool columns = DistributeColumnFlex(columnFlex);
    if (rows || columns) LayoutContent(false);
    PlaceCells(origin);
  }
  ForEachCell([](CLayoutElement& e) {
    if (e.eventsWereEnabled) e.child->EnableEvents(true);
  });
}

void CTableLayoutCell::PlaceCells(const COrigin& origin) {
  const double s = GetEffectiveScaling();
  const Core::C2DSize own = GetSize();
  const Core::C2DSize content = GetContentSize();
  const int x0 = InternalOffset(GetInternalHAlign(), own.width, content.width);
  long long y = InternalOffset(GetInternalVAlign(), own.height, content.height);
  int i = 0;
  for (auto& row : m_rows) {
    long long x = x0;
    const int top = ClampExtent(y);
    int j = 0;
    for (CLayoutElement& e : row->m_cells) {
      if (!e.child->IsDisplayed()) {
        // A hidden cell takes no column, so the next displayed one moves into its place, as in
        // LayoutContent.
        e.child->Place({0.0, 0.0}, {0, 0});
        continue;
      }
      const Core::C2DSize size = GetChildScaledSize(e.child);
      const Core::C2DPoint p(
          AlignInBox(e.options->GetHAlign(), ClampExtent(x), m_columnWidths[j], size.width),
          AlignInBox(e.options->GetVAlign(), top, m_rowHeights[i], size.height));
      e.child->Place(ComputeChildOrigin(origin, p, s), {p.x, p.y - top});
      x += static_cast<long long>(m_columnWidths[j]) + m_hSpacing;
      ++j;
    }
    y += static_cast<long long>(m_rowHeights[i]) + m_vSpacing;
    ++i;
  }
}

}  // namespace Wexel::Layout
