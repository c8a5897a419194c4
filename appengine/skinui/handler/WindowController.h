// The controller behind each skin window: it opens the window's native window and
// children when the window is first shown, places it at the stored position (or
// centred on its owner), keeps the positions as the window moves, and makes it modal.
#pragma once

#include <memory>

#include "appengine/skinui/handler/WidgetOpenList.h"
#include "core/Command.h"
#include "core/EventProvider.h"
#include "gui/windowing/Window.h"

namespace Wexel::AppEngine {

class CWindowController : public virtual Core::IDisconnect {
 public:
  // A position at or above this is not set.
  static constexpr double kUnset = 9007199254740992.0;

  // The window is not owned; it lives as long as the skin's model.
  explicit CWindowController(GUI::CWindow* window);
  CWindowController(const CWindowController&) = delete;
  CWindowController& operator=(const CWindowController&) = delete;
  ~CWindowController() override;

  // Closed until the window shows; its first entry is expected to create the window.
  CWidgetOpenList& GetOpenList() noexcept { return m_openList; }
  // The open command: the window opens with the skin when it is to be shown.
  bool Open();
  void SetVisible(bool show);
  bool IsVisible() const { return m_window && m_window->IsShown(); }
  void SetModal(bool modal);
  bool IsModal() const noexcept { return m_modal; }
  void SetHPosition(double position);
  void SetVPosition(double position);
  double GetHPosition() const noexcept { return m_h; }
  double GetVPosition() const noexcept { return m_v; }
  // Null once disconnected.
  GUI::CWindow* GetWindow() const noexcept { return m_window; }
  bool IsResetPositionOnClose() const noexcept { return m_resetOnClose; }
  void SetResetPositionOnClose(bool reset) noexcept { m_resetOnClose = reset; }
  Core::IEventProvider& GetHPositionEvents() noexcept { return m_hEvents; }
  Core::IEventProvider& GetVPositionEvents() noexcept { return m_vEvents; }
  Core::IEventProvider& GetVisibleEvents() noexcept { return m_visibleEvents; }
  void Disconnect() override;

 private:
  bool IsCreated() const { return m_window && m_window->IsCreated(); }
  void ApplyPosition();
  void ForgetPositions();
  void OnClose();
  void OnShow();
  void OnMove();

  CWidgetOpenList m_openList;
  bool m_resetOnClose = false;
  Core::CEventProvider m_hEvents, m_vEvents, m_visibleEvents;
  bool m_modal = false;
  GUI::CWindow* m_window;
  Core::TCommand<CWindowController> m_closeListener{this, &CWindowController::OnClose};
  Core::TCommand<CWindowController> m_showListener{this, &CWindowController::OnShow};
  Core::TCommand<CWindowController> m_moveListener{this, &CWindowController::OnMove};
  bool m_opened = false;
  double m_h = kUnset;
  double m_v = kUnset;
  bool m_tracking = false;
  bool m_notifyVisible = true;
  bool m_wasShown = false;
};

}  // namespace Wexel::AppEngine
