// The mouse and keyboard handlers of every continuous parameter control (knobs, text
// controls, sliders): drags measured from an anchor, wheel notches kept as one edit
// until the wheel rests, arrow, page and character keys, and the reset gestures. Each
// gesture reaches the binding as one begin, its changes and one end.
#pragma once

#include <memory>

#include "core/Command.h"
#include "core/StateObjects.h"
#include "core/TimerProvider.h"
#include "gui/lightwidgets/InputTargets.h"
#include "widgets/controls/bindings/ParamBindings.h"
#include "widgets/controls/input/ParamGestures.h"
#include "widgets/controls/input/PushableWidgetState.h"
#include "widgets/controls/input/WheelEditTimer.h"
#include "widgets/controls/native/FineEditDialogs.h"

namespace Wexel::DataModel::GUIWidgets {

class CParamKnobMouseControl : public GUI::CMouseTarget {
 public:
  // Nothing is owned; the timer provider may be null (every notch is then a whole edit).
  CParamKnobMouseControl(GUI::IMouseTarget* next, GUI::ILightWidget* widget, CPushableWidgetState* state,
                         Controls::IParamControl* binding, System::ITimerProvider* timers);
  CParamKnobMouseControl(const CParamKnobMouseControl&) = delete;
  CParamKnobMouseControl& operator=(const CParamKnobMouseControl&) = delete;

  void OnLeftButtonDown(const GUI::IMouseEvent& e) override;
  void OnLeftButtonUp(const GUI::IMouseEvent& e) override;
  // Opens the fine-edit dialog at the click when fine editing is on.
  void OnLeftDoubleClick(const GUI::IMouseEvent& e) override;
  void OnRightButtonDown(const GUI::IMouseEvent& e) override;
  void OnRightButtonUp(const GUI::IMouseEvent& e) override;
  bool OnMouseDrag(const GUI::IMouseEvent& e) override;
  void OnMouseWheel(const GUI::IMouseWheelEvent& e) override;

  // A modifier code (EModifierKey).
  void SetResetModifierKey(int modifier) noexcept { m_resetModifier = modifier; }
  int GetResetModifierKey() const noexcept { return m_resetModifier; }
  void SetReverseMouseWheel(bool reverse) noexcept { m_reverseWheel = reverse; }
  bool IsReverseMouseWheel() const noexcept { return m_reverseWheel; }
  void SetPixelRange(int pixels) noexcept { m_pixelRange = pixels; }
  double GetPixelRange() const noexcept { return m_pixelRange; }
  void SetHorizontal(bool horizontal) noexcept { m_horizontal = horizontal; }
  bool IsHorizontal() const noexcept { return m_horizontal; }
  // 0 ends each wheel notch's edit at once.
  void SetEndCaptureDelay(int ms) noexcept { m_wheel.SetDelay(ms); }
  int GetEndCaptureDelay() const noexcept { return m_wheel.GetDelay(); }
  void SetFineEditEnabled(bool on) noexcept { m_fineEditEnabled = on; }
  bool IsFineEditEnabled() const noexcept { return m_fineEditEnabled; }
  bool IsDragging() const noexcept { return m_dragging; }
  // The open (or last) fine-edit dialog, or null.
  CGUISysParamFineEditDialog* GetFineEditDialog() noexcept { return m_dialog.get(); }
  // Ends whatever gesture is open (drag, pressed flag, pending wheel edit), as when
  // the widget loses the focus in the middle of it.
  void EndGesture();

 private:
  // The point in the host window's coordinates, so that moving the widget mid-drag
  // does not move the anchor.
  Core::C2DPoint InWindow(const GUI::IMouseEvent& e) const;
  // The drag divisor: 1, or 1 / fine factor in fine mode.
  double StepDivisor() const;

  GUI::ILightWidget* m_widget;
  Controls::IParamControl* m_binding;
  CPushableWidgetState* m_state;
  bool m_fineEditEnabled = true;
  bool m_dragging = false;
  bool m_rightHeld = false;  // the right button's reset is open
  bool m_fineAtLastEvent = false;
  int m_resetModifier = kModifierAlt;
  bool m_reverseWheel = false;
  Core::C2DPoint m_pressPoint;
  Core::C2DPoint m_lastPoint;
  double m_positionAtPress = 0.0;
  double m_pixelRange = 60.0;
  bool m_horizontal = false;
  std::unique_ptr<CGUISysParamFineEditDialog> m_dialog;
  CWheelEditTimer m_wheel;
};

class CParamKnobKeyboardControl : public GUI::CKeyboardTarget, public Core::CEnable {
 public:
  CParamKnobKeyboardControl(GUI::IKeyboardTarget* next, GUI::ILightWidget* widget,
                            Controls::IParamControl* binding);

  void OnKeyDown(const GUI::IKeyEvent& e) override;
  void OnKeyUp(const GUI::IKeyEvent& e) override;
  bool HandlesKey(const GUI::IKeyEvent& e) override;
  // Ends a key edit the focus change interrupted.
  void OnFocusLost(const GUI::IEvent& e) override;

  void SetPixelRange(int pixels) noexcept { m_pixelRange = pixels; }
  void SetFineEditEnabled(bool on) noexcept { m_fineEditEnabled = on; }
  bool IsFineEditEnabled() const noexcept { return m_fineEditEnabled; }
  // Run when the focus goes, before the next target hears it (not owned; null: none).
  void SetFocusLostCommand(Core::ICommand* command) noexcept { m_focusLost = command; }
  // The open (or last) fine-edit dialog of the "E" key, or null.
  CGUISysParamFineEditDialog* GetFineEditDialog() noexcept { return m_dialog.get(); }

 private:
  bool IsOwnKey(const GUI::IKeyEvent& e) const;
  double StepUnit() const;
  void Step(double steps);

  bool m_fineEditEnabled = true;
  Controls::IParamControl* m_binding;
  double m_pixelRange = 60.0;
  GUI::ILightWidget* m_widget;
  Core::ICommand* m_focusLost = nullptr;
  bool m_stepping = false;
  std::unique_ptr<CGUISysParamFineEditDialog> m_dialog;
};

}  // namespace Wexel::DataModel::GUIWidgets
