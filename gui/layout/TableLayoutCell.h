// A grid of cells: rows hold cells, and the n-th displayed cell of every row is in
// column n. Columns are as wide as their widest cell; rows are automatic (tallest
// cell), fixed or relative to the table; rows and columns share spare space by flex.
#pragma once

#include <list>
#include <memory>
#include <vector>

#include "gui/layout/BaseGroupLayoutCell.h"

namespace Wexel::Layout {

class ITableLayoutRow {
 public:
  // Asks the owning table to remove this row.
  virtual void Remove() = 0;
  virtual ~ITableLayoutRow() = default;
};

class CTableLayoutCell : public CBaseGroupLayoutCell {
 public:
  struct CRowOptions {
    double relativeHeight = -1.0;  // fraction of the inner height; negative: none
    int height = -1;               // fixed height; negative: none
    double flex = 0.0;
  };

  class CRow : public ITableLayoutRow {
   public:
    CRow(CTableLayoutCell* table, const CRowOptions& options);
    ~CRow() override;
    void Remove() override { m_table->RemoveRow(this); }

   private:
    friend class CTableLayoutCell;
    bool IsFixed() const noexcept { return m_height >= 0; }
    bool IsRelative() const noexcept { return m_height < 0 && m_relativeHeight >= 0.0; }
    bool IsAutomatic() const noexcept { return m_height < 0 && m_relativeHeight < 0.0; }

    std::list<CLayoutElement> m_cells;
    double m_relativeHeight;
    int m_height;
    double m_flex;
    int m_cellCount = 0;
    CTableLayoutCell* m_table;
  };

  CTableLayoutCell(int width, int height, int hMargin, int vMargin, int hSpacing, int vSpacing);
  ~CTableLayoutCell() override;

  // Appends a row before the row cursor; it becomes the current row.
  ITableLayoutRow* AddRow(const CRowOptions& options);
  void RemoveRow(ITableLayoutRow* row);
  // Null leaves no current row.
  void SetCurrentRow(ITableLayoutRow* row);
  ITableLayoutRow* GetCurrentRow();

  // Cells go to the current row; null without one.
  ILayoutOptions* AddCell(ILayoutCell* child, const CLayoutOptions& options, int ownership) override;
  void RemoveCell(ILayoutCell* child, bool destroy) override;
  void SetInsertionPoint(ILayoutCell* after) override;
  ILayoutCell* GetInsertionPoint() override;

  void LayoutContent(bool measure) override;
  void Place(const COrigin& origin, const Core::C2DPoint& position) override;
  void RemoveAllCells() override;
  void UpdateVisibility() override;
  void SetLayoutDone(bool done, bool apply) override;
  bool EnableEvents(bool enable) override;

  int GetColumnCount() const noexcept { return m_columnCount; }
  int GetRowCount() const noexcept { return m_rowCount; }
  const std::vector<int>& GetColumnWidths() const noexcept { return m_columnWidths; }
  const std::vector<int>& GetRowHeights() const noexcept { return m_rowHeights; }

 private:
  using RowList = std::list<std::unique_ptr<CRow>>;

  template <class F>
  void ForEachCell(F&& visit);
  // Calls visit(row index, row, element, column) for the displayed cells.
  template <class F>
  void ForEachDisplayedCell(F&& visit);
  CRow* CurrentRow();
  void MoveCursorsToEnd();
  void RecountColumns();
  bool ApplyRelativeSizes(std::vector<double>& columnFlex, double& totalRowFlex);
  bool DistributeRowFlex(double totalRowFlex);
  bool DistributeColumnFlex(const std::vector<double>& columnFlex);
  void PlaceCells(const COrigin& origin);

  int m_hSpacing;
  int m_vSpacing;
  int m_columnCount = 0;
  int m_rowCount = 0;
  std::vector<int> m_columnWidths;
  std::vector<int> m_rowHeights;
  RowList m_rows;
  RowList::iterator m_rowCursor = m_rows.end();
  std::list<CLayoutElement>::iterator m_cellCursor;
};

}  // namespace Wexel::Layout
