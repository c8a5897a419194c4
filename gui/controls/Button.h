// The push button: a label in a font, the default-button state (a thick border)
// while it has the focus or the window's default-button manager gives it, Enter
// and Space push it, and each push runs OnClicked and then notifies the push events.
#pragma once

#include <string>

#include "core/EventProvider.h"
#include "gui/controls/ControlWidget.h"

namespace Wexel::GUI::Widgets {

class CButton : public CControlWidget, public virtual IButton {
 public:
  CButton();
  ~CButton() override;

  void SetText(const char* label);
  const std::string& GetText() const noexcept { return m_label; }
  // Keeps a clone (the previous one is destroyed).
  void SetFont(const Graphics::IFont& font);
  Core::IEventProvider& GetPushEvents() { return m_pushEvents; }
  bool IsDefault() const noexcept { return m_default; }

  // IButton
  void SetDefault(bool on) override;
  // Without a window, does nothing.
  void Click() override;

  bool CreateOwnedByWidget(IObject* parent) override;
  void HandleNativeEvent(INativeEvent& event) override;

  // Run on each push before the push events.
  virtual void OnClicked() {}

 protected:
  void Paint(cairo_t* cr, Core::C2DSize size) override;
  bool ControlProc(INativeEvent& event) override;

 private:
  Core::CEventProvider m_pushEvents;
  std::string m_label;
  bool m_default = false;
};

}  // namespace Wexel::GUI::Widgets
