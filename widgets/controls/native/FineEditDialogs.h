// The fine-edit dialogs: a small top-level window with one edit box for typing an exact
// parameter value or string. It lives while it has the keyboard focus: Enter, Escape or
// the focus going elsewhere closes it. The opener owns the object; closing destroys
// only the native window.
#pragma once

#include <memory>

#include "gui/windowing/FunctionCommand.h"
#include "gui/windowing/LightWidgetInterfaces.h"
#include "gui/windowing/Window.h"
#include "widgets/controls/bindings/ParamBindings.h"
#include "widgets/controls/native/ModelEditBoxes.h"

namespace Wexel::DataModel::GUIWidgets {

class CFineEditDialog : public GUI::CWindow, public GUI::CWidgetEventsTarget {
 public:
  CFineEditDialog();
  // Destroys the native window first, so that its end runs on a whole object.
  ~CFineEditDialog() override;

  // Opens over the widget's top-level window (transient for it, kept above it) with the
  // top-left corner at point (in the widget's coordinates) on screen, and takes the focus
  // once it is mapped. False when the window could not be made.
  bool OpenAt(GUI::ILightWidget* widget, Core::C2DPoint point);
  // The same at a screen point over an owner window (0: none).
  bool OpenOnScreen(GUI::NativeHandle owner, Core::C2DPoint screenPoint);

  GUI::IWidgetEventsTarget* GetEventsTarget() override { return this; }
  void HandleMessage(GUI::INativeEvent& event) override;
  virtual GUI::Widgets::CTextEditBoxBase& GetEditBox() = 0;
  // At scale one (110 unless told).
  void SetEditWidth(int width);
  // Escape: closes without writing what was typed.
  void Cancel();

 protected:
  // The face and the edit box in the window; false without a face.
  bool BuildContent();
  void SubscribeClosing();
  void UnsubscribeClosing();
  // Queued on the window's thread: never inside the handler that asked for it.
  void CloseLater();
  // Parts the box from the model, so that closing writes nothing.
  virtual void DropEdit() = 0;

 private:
  class CFace;
  void OnFocusChange();

  std::unique_ptr<CFace> m_face;
  CDefaultEventsTarget m_defaults;
  GUI::CFunctionCommand m_closeOnEnter{[this] { CloseLater(); }};
  GUI::CFunctionCommand m_editFocus{[this] { OnFocusChange(); }};
  GUI::CFunctionCommand m_windowFocus{[this] { OnFocusChange(); }};
  GUI::CFunctionCommand m_destroy{[this] { Destroy(); }};
  bool m_subscribed = false;
  bool m_closeQueued = false;
  bool m_hadFocus = false;
  int m_editWidth = 110;
};

// Edits a parameter through the control of the widget that opened it; the control is
// captured from the window's creation to its destruction.
class CGUISysParamFineEditDialog : public CFineEditDialog {
 public:
  // The control is not owned and outlives the dialog.
  explicit CGUISysParamFineEditDialog(Controls::IParamControl* control);
  ~CGUISysParamFineEditDialog() override;

  bool Create(GUI::NativeHandle owner) override;
  bool OnCreate(const GUI::IWindowCreateEvent& e) override;
  void OnDestroy(const GUI::IEvent& e) override;
  GUI::Widgets::CTextEditBoxBase& GetEditBox() override;
  CGUISysParamTextEditBox& GetParamEditBox();

 protected:
  void DropEdit() override;

 private:
  class CBox;
  void Reconnect();

  std::unique_ptr<CBox> m_box;
  Core::TCommand<CGUISysParamFineEditDialog> m_reconnect{this, &CGUISysParamFineEditDialog::Reconnect};
  Controls::IParamControl* m_control;
  bool m_capturing = false;
};

// Edits a string; the string is captured from the window's creation to its destruction.
class CGUISysStringFineEditDialog : public CFineEditDialog {
 public:
  explicit CGUISysStringFineEditDialog(ICaptureString* string);
  ~CGUISysStringFineEditDialog() override;

  bool Create(GUI::NativeHandle owner) override;
  bool OnCreate(const GUI::IWindowCreateEvent& e) override;
  void OnDestroy(const GUI::IEvent& e) override;
  GUI::Widgets::CTextEditBoxBase& GetEditBox() override;

 protected:
  void DropEdit() override;

 private:
  class CBox;
  std::unique_ptr<CBox> m_box;
  ICaptureString* m_string;
  bool m_capturing = false;
};

}  // namespace Wexel::DataModel::GUIWidgets
