// The image menu button: an action button whose action pops up a menu of the values of a
// stepped parameter and writes the chosen one; the wheel, a right click and the value
// keys change the parameter as well.
#pragma once

#include <functional>
#include <memory>

#include "core/TimerProvider.h"
#include "datamodel/CaptureParam.h"
#include "gui/dialogs/Menu.h"
#include "widgets/controls/bindings/TextBindings.h"
#include "widgets/controls/images/ImageButtons.h"
#include "widgets/controls/input/WheelEditTimer.h"

namespace Wexel::DataModel::GUIWidgets {

// Its execution is the menu: one item per position of the binding, the current one
// checked, and the chosen one written inside one capture.
class CDropDownListButtonAction : public virtual Objects::IConstAction, public Core::CEnable {
 public:
  using MenuFactory = std::function<std::unique_ptr<GUI::CPopupMenu>()>;

  explicit CDropDownListButtonAction(ICaptureParam* param = nullptr);

  void Execute() override;
  bool IsRunning() override { return m_running != 0; }
  Core::IEventProvider& GetRunningStateEvent() override { return m_runningEvents; }
  const Objects::IConstActionInfo& GetInfo() override { return m_info; }

  // Where the menu opens (not owned).
  void SetWidget(GUI::ILightWidget* widget) noexcept { m_widget = widget; }
  Controls::CParamControl& GetBinding() noexcept { return m_binding; }
  // Shapes the item texts ("content" and the number format).
  Controls::CParamTextViewer& GetTextViewer() noexcept { return m_textViewer; }
  // The menu each execution pops up; unset: the framework's pop-up menu.
  void SetMenuFactory(MenuFactory factory) { m_menuFactory = std::move(factory); }

 private:
  void RunMenu(GUI::IWidget& host);
  void FillMenu(GUI::CPopupMenu& menu, int n);

  Objects::CActionInfo m_info;
  Objects::CCaptureParam m_scratch;
  int m_running = 0;
  Core::CEventProvider m_runningEvents;
  GUI::ILightWidget* m_widget = nullptr;
  Controls::CParamControl m_binding;
  Controls::CParamTextViewer m_textViewer{&m_scratch};
  MenuFactory m_menuFactory;
};

// In front of the action button's handler: the wheel, the right-click reset and the
// value keys.
class CSkinParamDropDownUserControl : public GUI::CMouseTarget,
                                      public GUI::CKeyboardTarget,
                                      public Core::CEnable {
 public:
  // Nothing is owned; the timer provider may be null (every notch is then a whole edit).
  CSkinParamDropDownUserControl(GUI::IMouseTarget* nextMouse, GUI::IKeyboardTarget* nextKeys,
                                Controls::IParamControl* binding, System::ITimerProvider* timers);
  CSkinParamDropDownUserControl(const CSkinParamDropDownUserControl&) = delete;
  CSkinParamDropDownUserControl& operator=(const CSkinParamDropDownUserControl&) = delete;

  void OnRightClick(const GUI::IMouseEvent& e) override;
  void OnMouseWheel(const GUI::IMouseWheelEvent& e) override;
  void OnKeyDown(const GUI::IKeyEvent& e) override;
  void OnKeyUp(const GUI::IKeyEvent& e) override;
  bool HandlesKey(const GUI::IKeyEvent& e) override;
  // Ends whatever edit is open, the pending wheel edit included.
  void OnFocusLost(const GUI::IEvent& e) override;

  void SetReverseMouseWheel(bool reverse) noexcept { m_reverseWheel = reverse; }
  bool IsReverseMouseWheel() const noexcept { return m_reverseWheel; }
  // 0 ends each wheel notch's edit at once.
  void SetEndCaptureDelay(int ms) noexcept { m_wheel.SetDelay(ms); }
  int GetEndCaptureDelay() const noexcept { return m_wheel.GetDelay(); }

 private:
  bool IsValueKey(const GUI::IKeyEvent& e) const;
  void Step(int k);
  void Reset();

  Controls::IParamControl* m_binding;
  bool m_reverseWheel = false;
  CWheelEditTimer m_wheel;
};

namespace Private {
// Built before the button, so that the action outlives it.
struct CDropDownActionHolder {
  explicit CDropDownActionHolder(ICaptureParam* param) : m_dropDownAction(param) {}
  CDropDownListButtonAction m_dropDownAction;
};
}  // namespace Private

class CGUIImageParamDropDownList : private Private::CDropDownActionHolder, public CGUIImageActionButton {
 public:
  // Both may be null: the element binds the parameter later.
  explicit CGUIImageParamDropDownList(ICaptureParam* param = nullptr,
                                      System::ITimerProvider* timers = nullptr);

  GUI::IKeyboardTarget* GetKeyboardHandler() override { return &m_dropDownUser; }
  GUI::IMouseTarget* GetMouseHandler() override { return &m_dropDownUser; }

  CDropDownListButtonAction& GetDropDownAction() noexcept { return m_dropDownAction; }
  Controls::CParamControl& GetBinding() noexcept { return m_dropDownAction.GetBinding(); }
  CSkinParamDropDownUserControl& GetDropDownUserControl() noexcept { return m_dropDownUser; }

 private:
  CSkinParamDropDownUserControl m_dropDownUser;
};

}  // namespace Wexel::DataModel::GUIWidgets
