// The check box: a square with a check mark and a label beside it, or (button
// style) a push button that stays down while checked. A click toggles the mark,
// then the events handler hears of it, then the push events. Setting the mark from
// code notifies nobody.
#pragma once

#include <string>

#include "core/EventProvider.h"
#include "gui/controls/ControlWidget.h"

namespace Wexel::GUI {

class IButtonEventsHandler {
 public:
  virtual void OnClicked() = 0;
  virtual ~IButtonEventsHandler() = default;
};

}  // namespace Wexel::GUI

namespace Wexel::GUI::Widgets {

class CCheckBoxBase : public CControlWidget {
 public:
  CCheckBoxBase();
  ~CCheckBoxBase() override;

  void SetText(const char* label);
  const std::string& GetText() const noexcept { return m_label; }
  // Push-like look; a live box takes it at its next paint.
  void SetButtonStyle(bool on);
  bool HasButtonStyle() const noexcept { return m_buttonStyle; }
  // False without a window.
  bool IsChecked();
  // Does nothing without a window; never notifies.
  void SetChecked(bool checked);
  Core::IEventProvider& GetPushEvents() { return m_pushEvents; }
  // Receives each click; must not be null.
  virtual IButtonEventsHandler* GetButtonEventsHandler() = 0;

  bool CreateOwnedByWidget(IObject* parent) override;
  void HandleNativeEvent(INativeEvent& event) override;

 protected:
  void Paint(cairo_t* cr, Core::C2DSize size) override;
  bool ControlProc(INativeEvent& event) override;

 private:
  void Toggle();

  Core::CEventProvider m_pushEvents;
  std::string m_label;
  bool m_buttonStyle = false;
  // The control's mark.
  bool m_checked = false;
};

}  // namespace Wexel::GUI::Widgets
