// The cell that places and sizes a native widget and lays out child cells inside
// it. Until it is given a fixed size, the cell follows its widget's size.
#pragma once

#include "gui/layout/HostedWidgetLayoutCell.h"
#include "gui/windowing/WidgetInterfaces.h"

namespace Wexel::GUI {

class CWidgetLayoutCell : public CHostedWidgetLayoutCell {
 public:
  // The widget is not owned and must outlive the cell.
  CWidgetLayoutCell(IWidget* widget, int hMargin, int vMargin, int spacing, Layout::ELayoutType type);

  // Off for a top-level window, which the cell sizes but does not move.
  void SetPositionManaged(bool managed) noexcept { m_positionManaged = managed; }
  void SetVisibilityManaged(bool managed) noexcept { m_visibilityManaged = managed; }
  void SetContext(void* context) noexcept { m_context = context; }
  void* GetContext() const noexcept { return m_context; }
  IWidget* GetWidget() const noexcept { return m_widget; }

 protected:
  Core::C2DSize GetWidgetSize() override { return m_widget->GetSize(); }
  void SetWidgetSize(const Core::C2DSize& size) override { m_widget->SetSize(size); }
  void ShowWidget(bool show) override { m_widget->Show(show); }
  void MoveWidget(const Core::C2DPoint& position) override { m_widget->SetPosition(position); }
  Core::IEventProvider& GetWidgetSizeEvents() override { return m_widget->GetSizeEvents(); }
  // A window that fits its content grows by its frame's right and bottom extents.
  Core::C2DSize GetFrameExtent() override;

 private:
  IWidget* m_widget;
  void* m_context = nullptr;
};

}  // namespace Wexel::GUI
