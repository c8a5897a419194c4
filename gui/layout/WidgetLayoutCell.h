// The cell that places and sizes a native widget and lays out child cells inside
// it. Until it is given a fixed size, the cell follows its widget's size.
#pragma once

#include <memory>

#include "core/Command.h"
#include "gui/layout/GroupLayoutCell.h"
#include "gui/windowing/WidgetInterfaces.h"

namespace Wexel::GUI {

class CWidgetLayoutCell : public Layout::CGroupLayoutCell {
 public:
  // The widget is not owned and must outlive the cell.
  CWidgetLayoutCell(IWidget* widget, int hMargin, int vMargin, int spacing, Layout::ELayoutType type);
  ~CWidgetLayoutCell() override;

  // The widget's own wish to be visible, combined with the cell's display.
  virtual void SetWidgetShown(bool shown);
  virtual bool IsWidgetShown() { return m_shown; }

  // Size changes of the widget that the cell did not cause become its explicit size.
  void SetEnableResize(bool enable) noexcept { m_enableResize = enable; }
  // Off for a top-level window, which the cell sizes but does not move.
  void SetPositionManaged(bool managed) noexcept { m_positionManaged = managed; }
  void SetVisibilityManaged(bool managed) noexcept { m_visibilityManaged = managed; }
  void SetContext(void* context) noexcept { m_context = context; }
  void* GetContext() const noexcept { return m_context; }
  IWidget* GetWidget() const noexcept { return m_widget; }

  void ComputeSize() override;
  void Place(const Layout::COrigin& origin, const Core::C2DPoint& position) override;
  void UpdateVisibility() override;
  void SetLayoutDone(bool done, bool apply) override;
  void SetIntrinsicSize(const Core::C2DSize& size) override;

 private:
  void OnWidgetSizeChanged();
  void ApplyWidgetVisibility();
  // Device size to cell units; 0 x 0 when the scaling is not above 0.
  static Core::C2DSize ToCellUnits(const Core::C2DSize& size, double scaling);

  IWidget* m_widget;
  bool m_enableResize = false;
  bool m_positionManaged = true;
  bool m_visibilityManaged = true;
  std::unique_ptr<Core::TCommand<CWidgetLayoutCell>> m_sizeListener;
  void* m_context = nullptr;
  bool m_fixedSizeSet = false;
  bool m_shown;
  bool m_resizing = false;
};

}  // namespace Wexel::GUI
