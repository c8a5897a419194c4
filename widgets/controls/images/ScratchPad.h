// The scratch pad: an invisible area that edits up to three parameters at once. A left
// drag moves x with horizontal and y with vertical motion (up increases), relative to
// the press; the wheel, "+" and "-" step z; the right button, the reset modifier and "D"
// reset all three. Its two handlers also drive the joystick and the click pad.
#pragma once

#include <memory>

#include "core/Command.h"
#include "core/StateObjects.h"
#include "core/TimerProvider.h"
#include "gui/lightwidgets/InputTargets.h"
#include "widgets/controls/bindings/ParamBindings.h"
#include "widgets/controls/images/InvisibleControls.h"
#include "widgets/controls/input/ParamGestures.h"
#include "widgets/controls/input/PushableWidgetState.h"
#include "widgets/controls/input/WheelEditTimer.h"
#include "widgets/controls/native/FineEditDialogs.h"

namespace Wexel::DataModel::GUIWidgets {

// The three axes a pad edits; none is owned.
struct CXYZControls {
  Controls::IParamControl* x;
  Controls::IParamControl* y;
  Controls::IParamControl* z;
};

class CScratchPadMouseControl : public GUI::CMouseTarget {
 public:
  // Nothing is owned; the state and the timer provider may be null.
  CScratchPadMouseControl(GUI::IMouseTarget* next, GUI::ILightWidget* widget, CXYZControls axes,
                          CPushableWidgetState* state, System::ITimerProvider* timers);
  CScratchPadMouseControl(const CScratchPadMouseControl&) = delete;
  CScratchPadMouseControl& operator=(const CScratchPadMouseControl&) = delete;

  void OnLeftButtonDown(const GUI::IMouseEvent& e) override;
  void OnLeftButtonUp(const GUI::IMouseEvent& e) override;
  void OnLeftDoubleClick(const GUI::IMouseEvent& e) override;
  void OnRightButtonDown(const GUI::IMouseEvent& e) override;
  void OnRightButtonUp(const GUI::IMouseEvent& e) override;
  bool OnMouseDrag(const GUI::IMouseEvent& e) override;
  void OnMouseWheel(const GUI::IMouseWheelEvent& e) override;

  void SetXPixelRange(double pixels) noexcept { m_xRange = pixels; }
  void SetYPixelRange(double pixels) noexcept { m_yRange = pixels; }
  void SetZPixelRange(double pixels) noexcept { m_zRange = pixels; }
  double GetXPixelRange() const noexcept { return m_xRange; }
  double GetYPixelRange() const noexcept { return m_yRange; }
  double GetZPixelRange() const noexcept { return m_zRange; }
  // A modifier code (EModifierKey).
  void SetResetModifierKey(int modifier) noexcept { m_resetModifier = modifier; }
  int GetResetModifierKey() const noexcept { return m_resetModifier; }
  void SetReverseMouseWheel(bool reverse) noexcept { m_reverseWheel = reverse; }
  void SetEndCaptureDelay(int ms) noexcept { m_wheel.SetDelay(ms); }
  void SetFineEditEnabled(bool on) noexcept { m_fineEditEnabled = on; }
  bool IsFineEditEnabled() const noexcept { return m_fineEditEnabled; }
  bool IsDragging() const noexcept { return m_dragging; }
  CGUISysParamFineEditDialog* GetFineEditDialog() noexcept { return m_dialog.get(); }
  // Ends whatever the mouse opened (drag, pressed flag, pending wheel edit), as when the
  // pad loses the focus in the middle of it.
  void EndGesture();

 protected:
  // Point in the parent's coordinates, so that a pad moved mid-drag keeps its anchor.
  Core::C2DPoint PadPoint(const GUI::IMouseEvent& e) const;
  const CXYZControls& Axes() const noexcept { return m_axes; }
  GUI::ILightWidget* Widget() const noexcept { return m_widget; }
  // The press without the click pad's jump: a reset, or the start of a relative drag.
  void PressOrReset(const GUI::IMouseEvent& e);

 private:
  void SetFine(bool fine);
  void SetPressed(bool pressed);

  GUI::ILightWidget* m_widget;
  CXYZControls m_axes;
  CPushableWidgetState* m_state;
  bool m_dragging = false;
  bool m_lastFine = false;
  int m_resetModifier = kModifierAlt;
  bool m_reverseWheel = false;
  Core::C2DPoint m_origin;
  Core::C2DPoint m_last;
  double m_xOrigin = 0.0;
  double m_yOrigin = 0.0;
  double m_xRange = 40.0;
  double m_yRange = 40.0;
  double m_zRange = 40.0;
  bool m_fineEditEnabled = true;
  std::unique_ptr<CGUISysParamFineEditDialog> m_dialog;
  CWheelEditTimer m_wheel;
};

class CScratchPadKeyboardControl : public GUI::CKeyboardTarget, public Core::CEnable {
 public:
  CScratchPadKeyboardControl(GUI::IKeyboardTarget* next, GUI::ILightWidget* widget, CXYZControls axes);

  void OnKeyDown(const GUI::IKeyEvent& e) override;
  void OnKeyUp(const GUI::IKeyEvent& e) override;
  bool HandlesKey(const GUI::IKeyEvent& e) override;
  // Ends every capture the pad opened: the keys' on all three axes, then the mouse's
  // through the focus-lost command.
  void OnFocusLost(const GUI::IEvent& e) override;

  void SetXPixelRange(double pixels) noexcept { m_xRange = pixels; }
  void SetYPixelRange(double pixels) noexcept { m_yRange = pixels; }
  void SetZPixelRange(double pixels) noexcept { m_zRange = pixels; }
  double GetXPixelRange() const noexcept { return m_xRange; }
  double GetYPixelRange() const noexcept { return m_yRange; }
  void SetFineEditEnabled(bool on) noexcept { m_fineEditEnabled = on; }
  bool IsFineEditEnabled() const noexcept { return m_fineEditEnabled; }
  // Run when the focus goes (not owned; null: none).
  void SetFocusLostCommand(Core::ICommand* command) noexcept { m_focusLost = command; }
  CGUISysParamFineEditDialog* GetFineEditDialog() noexcept { return m_dialog.get(); }

 private:
  void Step(Controls::IParamControl* axis, double range, double steps);
  void SetFine(bool fine);
  void EndCaptures();

  GUI::ILightWidget* m_widget;
  CXYZControls m_axes;
  double m_xRange = 40.0;
  double m_yRange = 40.0;
  double m_zRange = 40.0;
  bool m_fineEditEnabled = true;
  bool m_stepping = false;  // a key step's edit is open
  Core::ICommand* m_focusLost = nullptr;
  std::unique_ptr<CGUISysParamFineEditDialog> m_dialog;
};

// Begin, reset and end on each of the three, the way every reset gesture of a pad does.
void ResetAxes(const CXYZControls& axes);

class CParamScratchPad : public CInvisibleControlBase {
 public:
  // All may be null: the element binds the parameters later.
  CParamScratchPad(ICaptureParam* x = nullptr, ICaptureParam* y = nullptr, ICaptureParam* z = nullptr,
                   System::ITimerProvider* timers = nullptr);
  GUI::IKeyboardTarget* GetKeyboardHandler() override { return &m_keyboard; }
  GUI::IMouseTarget* GetMouseHandler() override { return &m_mouse; }

  // Both handlers; read back from the mouse handler, rounded.
  void SetXPixelRange(int pixels);
  void SetYPixelRange(int pixels);
  void SetZPixelRange(int pixels);
  int GetXPixelRange() const;
  int GetYPixelRange() const;
  int GetZPixelRange() const;
  void SetFineEditEnabled(bool on);

  Controls::CParamControl& GetX() noexcept { return m_x; }
  Controls::CParamControl& GetY() noexcept { return m_y; }
  Controls::CParamControl& GetZ() noexcept { return m_z; }
  CPushableWidgetState& GetState() noexcept { return m_state; }
  CScratchPadMouseControl& GetMouseControl() noexcept { return m_mouse; }
  CScratchPadKeyboardControl& GetKeyboardControl() noexcept { return m_keyboard; }

 private:
  Controls::CParamControl m_x, m_y, m_z;
  CPushableWidgetState m_state;
  CScratchPadMouseControl m_mouse;
  CScratchPadKeyboardControl m_keyboard;
  Core::TCommand<CScratchPadMouseControl> m_endGesture{&m_mouse, &CScratchPadMouseControl::EndGesture};
};

// The click pad's press: x and y first jump to the pointer, then drag from there.
class CParamPadMouseTarget : public CScratchPadMouseControl {
 public:
  using CScratchPadMouseControl::CScratchPadMouseControl;
  void OnLeftButtonDown(const GUI::IMouseEvent& e) override;
};

// The click pad: the scratch pad with the jump, its x and y ranges following its size.
class CGUIInvisibleParamPad : public CInvisibleControlBase {
 public:
  CGUIInvisibleParamPad(ICaptureParam* x = nullptr, ICaptureParam* y = nullptr, ICaptureParam* z = nullptr,
                        System::ITimerProvider* timers = nullptr);
  ~CGUIInvisibleParamPad() override;
  GUI::IKeyboardTarget* GetKeyboardHandler() override { return &m_keyboard; }
  GUI::IMouseTarget* GetMouseHandler() override { return &m_mouse; }

  // The fine-edit dialog of z, from the mouse and from the keys.
  void SetZEnabled(bool on);

  Controls::CParamControl& GetX() noexcept { return m_x; }
  Controls::CParamControl& GetY() noexcept { return m_y; }
  Controls::CParamControl& GetZ() noexcept { return m_z; }
  CParamPadMouseTarget& GetMouseControl() noexcept { return m_mouse; }
  CScratchPadKeyboardControl& GetKeyboardControl() noexcept { return m_keyboard; }
  CPushableWidgetState& GetState() noexcept { return m_state; }

 private:
  void OnSizeChanged();

  Controls::CParamControl m_x, m_y, m_z;
  CPushableWidgetState m_state;
  CParamPadMouseTarget m_mouse;
  CScratchPadKeyboardControl m_keyboard;
  Core::TCommand<CGUIInvisibleParamPad> m_sizeFollower{this, &CGUIInvisibleParamPad::OnSizeChanged};
  Core::TCommand<CScratchPadMouseControl> m_endGesture{&m_mouse, &CScratchPadMouseControl::EndGesture};
};

}  // namespace Wexel::DataModel::GUIWidgets
