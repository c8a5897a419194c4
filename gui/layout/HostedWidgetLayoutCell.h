// What the widget cell and the light-widget cell share: a group cell that places,
// sizes, shows and hides one widget and lays out child cells inside it. Until it is
// given a fixed size, the cell follows its widget's size.
#pragma once

#include <memory>

#include "core/Command.h"
#include "gui/layout/GroupLayoutCell.h"

namespace Wexel::GUI {

class CHostedWidgetLayoutCell : public Layout::CGroupLayoutCell {
 public:
  ~CHostedWidgetLayoutCell() override;

  // The widget's own wish to be visible, combined with the cell's display.
  virtual void SetWidgetShown(bool shown);
  virtual bool IsWidgetShown() { return m_shown; }

  // Size changes of the widget that the cell did not cause become its explicit size.
  void SetEnableResize(bool enable) noexcept { m_enableResize = enable; }

  void ComputeSize() override;
  void Place(const Layout::COrigin& origin, const Core::C2DPoint& position) override;
  void UpdateVisibility() override;
  void SetLayoutDone(bool done, bool apply) override;
  void SetIntrinsicSize(const Core::C2DSize& size) override;

 protected:
  // size: the widget's current size (device units); shown: whether it is shown now.
  CHostedWidgetLayoutCell(const Core::C2DSize& size, bool shown, int hMargin, int vMargin, int spacing,
                          Layout::ELayoutType type);

  // The widget, in device units.
  virtual Core::C2DSize GetWidgetSize() = 0;
  virtual void SetWidgetSize(const Core::C2DSize& size) = 0;
  virtual void ShowWidget(bool show) = 0;
  virtual void MoveWidget(const Core::C2DPoint& position) = 0;
  virtual Core::IEventProvider& GetWidgetSizeEvents() = 0;
  // What the widget's frame takes beyond its client area, right and bottom.
  virtual Core::C2DSize GetFrameExtent() { return {}; }

  bool m_positionManaged = true;
  bool m_visibilityManaged = true;

 private:
  void OnWidgetSizeChanged();
  void ApplyWidgetVisibility();
  // Device size to cell units; 0 x 0 when the scaling is not above 0.
  static Core::C2DSize ToCellUnits(const Core::C2DSize& size, double scaling);

  bool m_enableResize = false;
  std::unique_ptr<Core::TCommand<CHostedWidgetLayoutCell>> m_sizeListener;
  // Where the listener is subscribed (the destructor cannot ask a derived class).
  Core::IEventProvider* m_sizeSource = nullptr;
  bool m_fixedSizeSet = false;
  bool m_shown;
  bool m_resizing = false;
};

}  // namespace Wexel::GUI
