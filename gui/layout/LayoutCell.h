// The state every layout cell shares and the rules for when a change re-runs the
// layout. Concrete cells supply ComputeSize, Place and RemoveAllCells.
#pragma once

#include <memory>

#include "core/Dirty.h"
#include "gui/layout/LayoutInterfaces.h"

namespace Wexel::Layout {

// Extents saturate here, so that sums of huge minimum sizes and their scaled
// forms never overflow an int.
constexpr int kMaxLayoutExtent = 1 << 28;

// Halves away from zero; NaN gives 0 and the result saturates at kMaxLayoutExtent.
int RoundToInt(double value) noexcept;
// Toward zero, with the same guards.
int TruncToInt(double value) noexcept;
int ClampExtent(long long value) noexcept;
// Where content of one extent starts inside a box of another: start (0), centre (1) or end (2).
int InternalOffset(int align, int own, int content) noexcept;

class CLayoutCell : public virtual ILayoutCell {
 public:
  // One child of a group, with the group's copy of its options.
  struct CLayoutElement {
    ILayoutCell* child = nullptr;
    std::unique_ptr<CLayoutOptions> options;
    int ownership = 0;
    // Whether the child's events were on before the parent's placement pass.
    bool eventsWereEnabled = false;
  };

  CLayoutCell() = default;
  CLayoutCell(const CLayoutCell&) = delete;
  CLayoutCell& operator=(const CLayoutCell&) = delete;
  ~CLayoutCell() override = default;

  // An explicit dimension changed.
  virtual void OnSizeConstraintChanged();
  virtual void OnOffsetChanged();

  Core::C2DSize GetSize() override { return m_size; }
  Core::IEventProvider& GetSizeEvents() override { return m_sizeEvents; }
  void SetSize(const Core::C2DSize& requested) override;

  void RefreshPlacement() override { LayoutAt(m_origin); }
  void LayoutAt(const COrigin& origin) override;
  void UpdateVisibility() override {}
  ILayoutCell* GetParentCell() override;
  void SetParentCell(IGroupLayoutCell* parent, ILayoutOptions* options) override;
  void DetachFromParent() override;
  void SetDisplay(bool display) override;
  bool IsDisplayed() override { return m_displayed; }
  bool IsEffectivelyDisplayed() override;
  void SetScaling(double scaling) override;
  double GetScaling() override { return m_scaling; }
  double GetEffectiveScaling() override;
  void SetLayoutDone(bool done, bool apply) override;
  bool IsLayoutDone() override { return m_layoutDone; }
  void Resize() override;
  bool EnableEvents(bool enable) override;
  void BeginLayoutChange() override;
  void EndLayoutChange() override;
  Core::C2DPoint GetPosition() override { return m_position; }
  Core::IEventProvider& GetLayoutEvents() override { return m_layoutEvents; }
  void SetExplicitSize(const Core::C2DSize& size) override;
  void SetHeight(const Core::C2DSize& size) override;
  void SetWidth(const Core::C2DSize& size) override;
  void SetMaxSize(const Core::C2DSize& size) override;
  Core::C2DSize GetMaxSize() override { return m_maxSize; }
  void SetMinSize(const Core::C2DSize& size) override;
  Core::C2DSize GetMinSize() override { return m_minSize; }
  Core::C2DPoint GetOffset() override { return m_offset; }
  void SetOffset(const Core::C2DPoint& offset) override;

  bool IsWidthFixed() const noexcept { return m_widthFixed; }
  bool IsHeightFixed() const noexcept { return m_heightFixed; }
  COrigin GetOrigin() const noexcept { return m_origin; }

 protected:
  // For Place: stores the position and tells the layout listeners when it moved.
  void SetPosition(const Core::C2DPoint& position, bool clearPlacementDirty);
  void SetOrigin(const COrigin& origin) noexcept { m_origin = origin; }
  // Applies the layout whenever it is on and something is pending.
  void ApplyPendingLayout();
  ILayoutOptions* GetOptions() const noexcept { return m_options; }
  IGroupLayoutCell* GetParentGroup() const noexcept { return m_parent; }

  Core::CDirty m_sizeDirty{true};
  Core::CDirty m_placementDirty{false};

 private:
  void NotifySizeChanged() { m_sizeEvents.Notify(); }

  Core::C2DPoint m_offset;
  COrigin m_origin;
  Core::C2DPoint m_position;
  Core::C2DSize m_size;
  Core::C2DPoint m_savedPosition;
  Core::C2DSize m_savedSize;
  Core::CEventProvider m_sizeEvents;
  Core::CEventProvider m_layoutEvents;
  bool m_eventsEnabled = true;
  bool m_layoutDone = false;
  bool m_savedLayoutDone = false;
  int m_changeDepth = 0;
  bool m_displayed = true;
  bool m_displayChanged = false;
  bool m_scalingChanged = false;
  double m_scaling = 1.0;
  IGroupLayoutCell* m_parent = nullptr;
  ILayoutOptions* m_options = nullptr;
  bool m_widthFixed = false;
  bool m_heightFixed = false;
  bool m_constraintChanged = false;
  Core::C2DSize m_maxSize{-1, -1};
  Core::C2DSize m_minSize{-1, -1};
};

}  // namespace Wexel::Layout
