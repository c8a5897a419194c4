// The cell that places, sizes, shows and hides a light widget (always: it has no
// switches for that) and lays out child cells inside it. The light widget's size
// is its content graphics' size.
#pragma once

#include "gui/layout/HostedWidgetLayoutCell.h"
#include "gui/windowing/LightWidgetInterfaces.h"

namespace Wexel::GUI {

class CLightWidgetLayoutCell : public CHostedWidgetLayoutCell {
 public:
  // The widget is not owned and must outlive the cell.
  CLightWidgetLayoutCell(ILightWidget* widget, int hMargin, int vMargin, int spacing,
                         Layout::ELayoutType type);

  ILightWidget* GetWidget() const noexcept { return m_widget; }

 protected:
  Core::C2DSize GetWidgetSize() override { return m_widget->GetContentGraphics()->GetSize(); }
  void SetWidgetSize(const Core::C2DSize& size) override { m_widget->GetContentGraphics()->SetSize(size); }
  void ShowWidget(bool show) override { m_widget->Show(show); }
  void MoveWidget(const Core::C2DPoint& position) override { m_widget->SetPosition(position); }
  Core::IEventProvider& GetWidgetSizeEvents() override { return m_widget->GetSizeEvents(); }

 private:
  ILightWidget* m_widget;
};

}  // namespace Wexel::GUI
