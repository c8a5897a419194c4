// The targets that hand a window's or widget's notifications and keys back to its own
// window procedure: the defaults of every framework window and native widget, which
// derived classes replace with their own.
#pragma once

#include "gui/windowing/Events.h"
#include "gui/windowing/WidgetInterfaces.h"

namespace Wexel::GUI {

// Creation succeeds; every other notification goes to the window procedure.
class CNativeWidgetEventsHandler : public IWidgetEventsTarget {
 public:
  explicit CNativeWidgetEventsHandler(IWindowProc& proc) : m_proc(proc) {}
  void OnSize(const ISizeEvent& e) override { Pass(e); }
  void OnMove(const IPositionEvent& e) override { Pass(e); }
  void OnEnable(const IEnableEvent& e) override { Pass(e); }
  void OnOtherEvent(const IEvent& e) override { Pass(e); }
  bool OnCreate(const IWindowCreateEvent&) override { return true; }
  void OnDestroy(const IEvent& e) override { Pass(e); }
  void OnWidgetEvent(const IEvent& e) override { Pass(e); }

 private:
  void Pass(const IEvent& e) { m_proc.WindowProc(e.GetNativeEvent()); }
  IWindowProc& m_proc;
};

// Hands keys back to the window procedure; which keys it handles follows the
// window's GetDlgCode answer.
class CNativeKeyboardTarget : public IKeyboardTarget {
 public:
  explicit CNativeKeyboardTarget(IWindowProc& proc) : m_proc(proc) {}
  void OnKeyDown(const IKeyEvent& e) override { m_proc.WindowProc(e.GetNativeEvent()); }
  void OnKeyUp(const IKeyEvent& e) override { m_proc.WindowProc(e.GetNativeEvent()); }
  void OnHotKey(const IHotKeyEvent& e) override { m_proc.WindowProc(e.GetNativeEvent()); }
  bool HandlesKey(const IKeyEvent& event) override;
  void OnFocusGained(const IEvent& e) override { m_proc.WindowProc(e.GetNativeEvent()); }
  void OnFocusLost(const IEvent& e) override { m_proc.WindowProc(e.GetNativeEvent()); }

 private:
  IWindowProc& m_proc;
};

// What a GetDlgCode answer says about a key.
bool DialogCodeWantsKey(std::intptr_t code, int key);

}  // namespace Wexel::GUI
