// The linear slider: a track and thumb drawn from images; a press on the track jumps the
// value there, a press on the thumb keeps it, and the drag, wheel and keys are the knob's.
#pragma once

#include "gui/lightwidgets/LightWidget.h"
#include "widgets/controls/images/InvisibleControls.h"
#include "widgets/controls/images/LinearMeterGraphics.h"
#include "widgets/controls/input/KnobUserControls.h"

namespace Wexel::DataModel::GUIWidgets {

// The knob's mouse handler with the slider's press: without graphics (the invisible
// slider) the press jumps over the widget's whole size.
class CParamSliderMouseTarget : public CParamKnobMouseControl {
 public:
  // Nothing is owned; graphics and timers may be null.
  CParamSliderMouseTarget(GUI::IMouseTarget* next, GUI::ILightWidget* widget, CPushableWidgetState* state,
                          Controls::IParamControl* binding, CSkinParamLinearSliderGraphics* graphics,
                          System::ITimerProvider* timers);
  void OnLeftButtonDown(const GUI::IMouseEvent& e) override;

 private:
  // The position of a press on the track (0 on a track not longer than its margins).
  double TrackPosition(Core::C2DPoint p) const;
  double WidgetPosition(Core::C2DPoint p) const;

  GUI::ILightWidget* m_sliderWidget;
  Controls::IParamControl* m_sliderBinding;
  CSkinParamLinearSliderGraphics* m_graphics;
};

class CSkinLinearParamSlider : public GUI::CLightWidget {
 public:
  explicit CSkinLinearParamSlider(ICaptureParam* param = nullptr, System::ITimerProvider* timers = nullptr);
  ~CSkinLinearParamSlider() override;

  GUI::IKeyboardTarget* GetKeyboardHandler() override { return &m_keyboard; }
  GUI::IMouseTarget* GetMouseHandler() override { return &m_mouse; }
  Graphics::I2DGraphics* GetContentGraphics() override { return &m_graphics; }

  // Both handlers' range; the next change of the track's size replaces it.
  void SetPixelRange(int pixels);
  void SetHorizontal(bool horizontal);
  // The range from the usable track length.
  void UpdatePixelRange();

  Controls::CParamControl& GetBinding() noexcept { return m_binding; }
  CPushableWidgetState& GetState() noexcept { return m_state; }
  CSkinParamLinearSliderGraphics& GetSliderGraphics() noexcept { return m_graphics; }
  CParamSliderMouseTarget& GetMouseControl() noexcept { return m_mouse; }
  CParamKnobKeyboardControl& GetKeyboardControl() noexcept { return m_keyboard; }

 private:
  Controls::CParamControl m_binding;
  CPushableWidgetState m_state;
  CSkinParamLinearSliderGraphics m_graphics;
  CParamSliderMouseTarget m_mouse;
  CParamKnobKeyboardControl m_keyboard;
  Core::TCommand<CSkinLinearParamSlider> m_trackSize{this, &CSkinLinearParamSlider::UpdatePixelRange};
  Core::TCommand<CParamKnobMouseControl> m_endGesture{&m_mouse, &CParamKnobMouseControl::EndGesture};
};

// Draws nothing; its range follows its length along the drag axis.
class CGUIInvisibleParamLinearSlider : public CInvisibleControlBase {
 public:
  explicit CGUIInvisibleParamLinearSlider(ICaptureParam* param = nullptr,
                                          System::ITimerProvider* timers = nullptr);
  ~CGUIInvisibleParamLinearSlider() override;
  GUI::IKeyboardTarget* GetKeyboardHandler() override { return &m_keyboard; }
  GUI::IMouseTarget* GetMouseHandler() override { return &m_mouse; }

  void SetPixelRange(int pixels);
  void SetOrientation(bool horizontal);
  Controls::CParamControl& GetBinding() noexcept { return m_binding; }
  CParamSliderMouseTarget& GetMouseControl() noexcept { return m_mouse; }
  CParamKnobKeyboardControl& GetKeyboardControl() noexcept { return m_keyboard; }
  CPushableWidgetState& GetState() noexcept { return m_state; }

 private:
  void OnSizeChanged();

  Controls::CParamControl m_binding;
  CPushableWidgetState m_state;
  CParamSliderMouseTarget m_mouse;
  CParamKnobKeyboardControl m_keyboard;
  Core::TCommand<CGUIInvisibleParamLinearSlider> m_sizeFollower{
      this, &CGUIInvisibleParamLinearSlider::OnSizeChanged};
  Core::TCommand<CParamKnobMouseControl> m_endGesture{&m_mouse, &CParamKnobMouseControl::EndGesture};
};

}  // namespace Wexel::DataModel::GUIWidgets
