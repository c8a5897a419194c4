// The meters: display widgets that show a parameter and take no input, as one frame of
// a film strip, or as a linear track filled up to the position.
#pragma once

#include "core/Value.h"
#include "gui/graphics/images/FilmStripDrawer.h"
#include "gui/lightwidgets/LightWidget.h"
#include "serialization/MessageLog.h"
#include "widgets/controls/images/LinearMeterGraphics.h"

namespace Wexel::DataModel::GUIWidgets {

namespace InactiveWidget {
enum EStateValue : int { kDisabled = 0, kEnabled = 1 };
}

// 1 while the widget is enabled, 0 while it is not; mouse over and focus change nothing.
class CInactiveWidgetState : public Core::TValue<InactiveWidget::EStateValue, Core::CEventProvider>,
                             public virtual Core::IUpdate {
 public:
  // The widget is not owned and outlives the state.
  explicit CInactiveWidgetState(GUI::ILightWidget* widget);
  CInactiveWidgetState(const CInactiveWidgetState&) = delete;
  CInactiveWidgetState& operator=(const CInactiveWidgetState&) = delete;
  ~CInactiveWidgetState() override;
  void Update() override;

 private:
  Core::TCommand<CInactiveWidgetState> m_updateCommand{this, &CInactiveWidgetState::Update};
  GUI::ILightWidget* m_widget;
};

// Frame trunc(position x (frames - 1) + 0.5) of the strip of the current state.
class CGUIImageParamMeterGraphics : public Graphics::C2DGraphicsBase {
 public:
  // Neither is owned; both outlive the graphics.
  CGUIImageParamMeterGraphics(Controls::IParamViewer* viewer, CInactiveWidgetState* state);
  CGUIImageParamMeterGraphics(const CGUIImageParamMeterGraphics&) = delete;
  CGUIImageParamMeterGraphics& operator=(const CGUIImageParamMeterGraphics&) = delete;
  ~CGUIImageParamMeterGraphics() override;

  // Also the viewer's positions count; a count below 1 counts as 1, with one warning to
  // the log (null: none), since every frame is a share of the strip.
  void SetImagesCount(int count, Core::IMessageLog* log = nullptr);
  int GetImagesCount() const noexcept { return m_count; }
  // True (the default): frames stacked top to bottom.
  void SetVertical(bool vertical) { m_strip.m_vertical = vertical ? 1 : 0; }
  // InactiveWidget::EStateValue entries.
  Graphics::CDynamicImageCatalog& GetCatalog() noexcept { return m_strip.m_catalog; }
  void UpdateSize();
  void SetSize(const Core::C2DSize& size) override;

  void Draw(Graphics::IDrawSurface& surface) override { m_strip.Draw(surface); }
  bool IsOpaque(const Core::C2DPoint& point) override { return m_strip.IsOpaque(point); }
  bool SetOpacity(double opacity) override { return m_strip.SetOpacity(opacity); }
  bool IsTransparent() override { return m_strip.IsTransparent(); }
  int GetFrameIndex() const noexcept { return m_strip.GetFrameIndex(); }
  int GetImageIndex() const noexcept { return m_strip.GetImageIndex(); }

 private:
  void OnValueOrStateChanged();
  void RelayInvalidate(const Core::C2DRectangle& rect) { Invalidate(rect); }

  Controls::IParamViewer* m_viewer;
  CInactiveWidgetState* m_state;
  Graphics::CMultiFilmStripDrawer m_strip;
  int m_count = 2;
  Core::TCommand<CGUIImageParamMeterGraphics> m_change{this,
                                                       &CGUIImageParamMeterGraphics::OnValueOrStateChanged};
  Core::TArgCommand<CGUIImageParamMeterGraphics, const Core::C2DRectangle&> m_relay{
      this, &CGUIImageParamMeterGraphics::RelayInvalidate};
};

class CGUIImageParamMeter : public GUI::CLightWidget {
 public:
  explicit CGUIImageParamMeter(IConstCaptureParam* param = nullptr);
  ~CGUIImageParamMeter() override;
  Graphics::I2DGraphics* GetContentGraphics() override { return &m_graphics; }
  Controls::CParamViewer& GetViewer() noexcept { return m_viewer; }
  CInactiveWidgetState& GetInactiveState() noexcept { return m_state; }
  CGUIImageParamMeterGraphics& GetMeterGraphics() noexcept { return m_graphics; }

 private:
  Controls::CParamViewer m_viewer;
  CInactiveWidgetState m_state;
  CGUIImageParamMeterGraphics m_graphics;
};

class CGUIImageParamLinearMeter : public GUI::CLightWidget {
 public:
  explicit CGUIImageParamLinearMeter(IConstCaptureParam* param = nullptr);
  ~CGUIImageParamLinearMeter() override;
  Graphics::I2DGraphics* GetContentGraphics() override { return &m_graphics; }
  Controls::CParamViewer& GetViewer() noexcept { return m_viewer; }
  CGUIImageParamLinearMeterGraphics& GetMeterGraphics() noexcept { return m_graphics; }

 private:
  Controls::CParamViewer m_viewer;
  CGUIImageParamLinearMeterGraphics m_graphics;
};

}  // namespace Wexel::DataModel::GUIWidgets
