// The layout tree: cells that measure themselves, take a size from their parent
// and place what they hold. All calls happen on the thread that owns the windows.
#pragma once

#include "core/EventProvider.h"
#include "core/Geometry2D.h"
#include "core/Size2D.h"
#include "gui/layout/LayoutOptions.h"

namespace Wexel::Layout {

// Where a cell's box begins on the host surface: device units, scaled, not rounded.
using COrigin = Core::C2DDoublePair;

enum ELayoutType : int { kLayoutHorizontal = 0, kLayoutVertical = 1, kLayoutStack = 2 };

class IGroupLayoutCell;

// I2DSize::SetSize is the size the layout gives the cell: explicit dimensions,
// minimum and maximum apply. The explicit size is set with SetExplicitSize.
class ILayoutCell : public virtual Graphics::I2DSize {
 public:
  // Detaches and drops every child.
  virtual void RemoveAllCells() = 0;
  // Lays the cell out again at its stored origin.
  virtual void RefreshPlacement() = 0;
  // Measures, then places at origin: how the root of a tree is laid out.
  virtual void LayoutAt(const COrigin& origin) = 0;
  // Brings the size up to date and leaves it clean.
  virtual void ComputeSize() = 0;
  // Applies the effective display state to what the cell holds.
  virtual void UpdateVisibility() = 0;
  // position: where the cell lies inside its parent, in the parent's units.
  virtual void Place(const COrigin& origin, const Core::C2DPoint& position) = 0;
  virtual ILayoutCell* GetParentCell() = 0;
  virtual void SetParentCell(IGroupLayoutCell* parent, ILayoutOptions* options) = 0;
  virtual void DetachFromParent() = 0;
  virtual void SetDisplay(bool display) = 0;
  virtual bool IsDisplayed() = 0;
  // False when this cell or any ancestor is hidden.
  virtual bool IsEffectivelyDisplayed() = 0;
  // Factor from the cell's units to its parent's.
  virtual void SetScaling(double scaling) = 0;
  virtual double GetScaling() = 0;
  // Product of the scalings from the root down to this cell.
  virtual double GetEffectiveScaling() = 0;
  // Layout runs by itself only while done; apply runs what is pending.
  virtual void SetLayoutDone(bool done, bool apply) = 0;
  virtual bool IsLayoutDone() = 0;
  // Re-runs the layout for this cell, asking the parent when the outward size changed.
  virtual void Resize() = 0;
  // Returns the previous state; turning on delivers one event per net change.
  virtual bool EnableEvents(bool enable) = 0;
  // Brackets a batch of changes so that the layout runs once, at the outermost end.
  virtual void BeginLayoutChange() = 0;
  virtual void EndLayoutChange() = 0;
  virtual Core::C2DPoint GetPosition() = 0;
  // Notified when the position changes.
  virtual Core::IEventProvider& GetLayoutEvents() = 0;
  // Explicit dimensions are kept by every later layout size.
  virtual void SetExplicitSize(const Core::C2DSize& size) = 0;
  virtual void SetHeight(const Core::C2DSize& size) = 0;
  virtual void SetWidth(const Core::C2DSize& size) = 0;
  // Negative dimensions mean no limit; the minimum wins over the maximum.
  virtual void SetMaxSize(const Core::C2DSize& size) = 0;
  virtual Core::C2DSize GetMaxSize() = 0;
  virtual void SetMinSize(const Core::C2DSize& size) = 0;
  virtual Core::C2DSize GetMinSize() = 0;
  virtual Core::C2DPoint GetOffset() = 0;
  // Shifts what the cell shows, in parent units, without changing the layout.
  virtual void SetOffset(const Core::C2DPoint& offset) = 0;
};

// Internal alignment values: 0 left/top, 1 centre, 2 right/bottom.
struct CAlignmentPair {
  int h = 0;
  int v = 0;
};

class IGroupLayoutCell : public virtual ILayoutCell {
 public:
  // ownership 1: the group deletes the child when it removes it. Returns the
  // group's copy of the options (changing it re-runs the layout), or null.
  virtual ILayoutOptions* AddCell(ILayoutCell* child, const CLayoutOptions& options, int ownership) = 0;
  virtual void RemoveCell(ILayoutCell* child, bool destroy) = 0;
  // New cells go just after this one (null: to the front).
  virtual void SetInsertionPoint(ILayoutCell* after) = 0;
  virtual ILayoutCell* GetInsertionPoint() = 0;
  virtual void SetFitContentWidth(bool fit) = 0;
  virtual void SetFitContentHeight(bool fit) = 0;
  // The size on the axes that do not fit the content.
  virtual void SetIntrinsicSize(const Core::C2DSize& size) = 0;
  virtual void SetInternalAlignment(const CAlignmentPair& alignment) = 0;
  virtual void SetInternalHAlign(int align) = 0;
  virtual int GetInternalHAlign() = 0;
  virtual void SetInternalVAlign(int align) = 0;
  virtual int GetInternalVAlign() = 0;
  virtual void SetHMargin(int margin) = 0;
  virtual int GetHMargin() = 0;
  virtual void SetVMargin(int margin) = 0;
  virtual int GetVMargin() = 0;
};

}  // namespace Wexel::Layout
