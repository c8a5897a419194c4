// The image knob: a light widget that shows its parameter as one frame of a film strip
// per state and changes it with the continuous controls' mouse and keyboard handlers.
// Its graphics also serve the image parameter button.
#pragma once

#include "gui/graphics/images/FilmStripDrawer.h"
#include "gui/lightwidgets/LightWidget.h"
#include "serialization/MessageLog.h"
#include "widgets/controls/input/KnobUserControls.h"

namespace Wexel::DataModel::GUIWidgets {

// Frame trunc(position x (frames - 1) + 0.5) of the current state's strip.
class CParamKnobGraphics : public Graphics::C2DGraphicsBase {
 public:
  // Neither is owned; both outlive the graphics.
  CParamKnobGraphics(Controls::IParamViewer* viewer, Core::TIConstValue<PushableWidget::EStateValue>* state);
  CParamKnobGraphics(const CParamKnobGraphics&) = delete;
  CParamKnobGraphics& operator=(const CParamKnobGraphics&) = delete;
  ~CParamKnobGraphics() override;

  // Also the binding's positions count; a count below 1 counts as 1, with one warning
  // to the log (null: none), since every frame is a share of the strip.
  void SetImagesCount(int count, Core::IMessageLog* log = nullptr);
  int GetImagesCount() const noexcept { return m_frameCount; }
  // 0: frames side by side; 1: stacked top to bottom.
  void SetStripOrientation(int vertical);
  // One image per state (PushableWidget::EStateValue).
  void SetImage(int state, const Graphics::ISharedBitmap& image, const Graphics::ISharedBitmap* mask);
  void SetAlphaImage(int state, const Graphics::ISharedBitmap& image, const Graphics::ISharedBitmap* mask,
                     std::uint8_t alpha);
  // Takes the size of one frame of the largest strip.
  void UpdateSize();
  void SetSize(const Core::C2DSize& size) override;

  void Draw(Graphics::IDrawSurface& surface) override { m_strip.Draw(surface); }
  bool IsOpaque(const Core::C2DPoint& point) override { return m_strip.IsOpaque(point); }
  bool IsTransparent() override { return m_strip.IsTransparent(); }
  bool SetOpacity(double opacity) override { return m_strip.SetOpacity(opacity); }

  int GetFrameIndex() const noexcept { return m_strip.GetFrameIndex(); }
  int GetImageIndex() const noexcept { return m_strip.GetImageIndex(); }

 private:
  void UpdateFrameAndState();
  void RelayInvalidate(const Core::C2DRectangle& rect) { Invalidate(rect); }

  Controls::IParamViewer* m_viewer;
  Core::TIConstValue<PushableWidget::EStateValue>* m_state;
  Graphics::CMultiFilmStripDrawer m_strip;
  Core::TCommand<CParamKnobGraphics> m_update{this, &CParamKnobGraphics::UpdateFrameAndState};
  Core::TArgCommand<CParamKnobGraphics, const Core::C2DRectangle&> m_relay{
      this, &CParamKnobGraphics::RelayInvalidate};
  int m_frameCount = 2;
};

class CGUIImageParamKnob : public GUI::CLightWidget {
 public:
  // Both may be null: the element binds the parameter later; without timers every
  // wheel notch is a whole edit.
  explicit CGUIImageParamKnob(ICaptureParam* param = nullptr, System::ITimerProvider* timers = nullptr);
  ~CGUIImageParamKnob() override;

  GUI::IKeyboardTarget* GetKeyboardHandler() override { return &m_keyboard; }
  GUI::IMouseTarget* GetMouseHandler() override { return &m_mouse; }
  Graphics::I2DGraphics* GetContentGraphics() override { return &m_graphics; }

  // Both handlers' pixels for the whole range.
  void SetPixelRange(int pixels);
  void SetDragOrientation(bool horizontal) { m_mouse.SetHorizontal(horizontal); }

  Controls::CParamControl& GetBinding() noexcept { return m_binding; }
  CPushableWidgetState& GetState() noexcept { return m_state; }
  CParamKnobGraphics& GetKnobGraphics() noexcept { return m_graphics; }
  CParamKnobMouseControl& GetMouseControl() noexcept { return m_mouse; }
  CParamKnobKeyboardControl& GetKeyboardControl() noexcept { return m_keyboard; }

 private:
  Controls::CParamControl m_binding;
  CPushableWidgetState m_state;
  CParamKnobGraphics m_graphics;
  CParamKnobMouseControl m_mouse;
  CParamKnobKeyboardControl m_keyboard;
  Core::TCommand<CParamKnobMouseControl> m_endGesture{&m_mouse, &CParamKnobMouseControl::EndGesture};
};

}  // namespace Wexel::DataModel::GUIWidgets
