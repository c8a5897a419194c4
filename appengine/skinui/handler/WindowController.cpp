/*
 * Takes a window through opening, placing, moving and closing. Open permits creation, and
 * SetVisible carries it out: it runs the open list, places the window and only then shows it.
 * Events of the window flow back through the three listeners, which update the stored positions
 * and flags and notify the controller's own listeners.
 */
#include "appengine/skinui/handler/WindowController.h"

#include <cmath>

#include "gui/graphics/surface/GraphicsMath.h"
#include "gui/windowing/GuiSystemFunctions.h"

namespace Wexel::AppEngine {

namespace {

// NaN, infinities and magnitudes from kUnset up count as missing. Negative values such as -20 are
// valid positions.
bool IsSet(double position) {
  return std::isfinite(position) && std::fabs(position) < CWindowController::kUnset;
}

}  // namespace

CWindowController::CWindowController(GUI::CWindow* window) : m_window(window) {
  m_openList.SetOpen(false);
  if (!m_window) return;
  m_wasShown = m_window->IsShown();
  m_window->GetClosedByUserEvents().AddListener(&m_closeListener);
  m_window->GetShowEvents().AddListener(&m_showListener);
  m_window->GetMoveEvents().AddListener(&m_moveListener);
}

CWindowController::~CWindowController() { Disconnect(); }

void CWindowController::Disconnect() {
  if (!m_window) return;
  m_window->GetClosedByUserEvents().RemoveListener(&m_closeListener);
  m_window->GetShowEvents().RemoveListener(&m_showListener);
  m_window->GetMoveEvents().RemoveListener(&m_moveListener);
  m_window = nullptr;
}

bool CWindowController::Open() {
  m_opened = true;
  if (!m_window) return true;
  SetVisible(m_window->IsShown());
  return IsCreated();
}

void CWindowController::SetVisible(bool show) {
  if (!m_window) return;
  if (show && m_opened) {
    if (!IsCreated()) {
      // Created hidden: it shows once it is placed.
      m_notifyVisible = false;
      m_window->Show(false);
      m_notifyVisible = true;
    }
    m_openList.SetOpen(true);
    m_openList.Execute();
    if (IsCreated()) {
      // Tracking starts only after creation, so moves during creation cannot overwrite the stored
      // position before ApplyPosition uses it.
      m_tracking = true;
      ApplyPosition();
    }
  }
  // Modality follows visibility: hiding lifts it, while m_modal keeps the wish for the next
  // showing.
  if (IsCreated()) m_window->SetModal(show && m_modal);
  m_window->Show(show);
  // If OnShow has already cleared the positions, this call finds both unset and notifies no one.
  if (!show && m_resetOnClose) ForgetPositions();
}

void CWindowController::SetModal(bool modal) {
  if (modal == m_modal) return;
  m_modal = modal;
  if (IsCreated() && m_window->IsShown()) m_window->SetModal(modal);
}

void CWindowController::SetHPosition(double position) {
  if (position == m_h) return;
  m_h = position;
  if (IsCreated() && m_window->IsShown()) {
    ApplyPosition();
  } else {
    m_hEvents.Notify();
  }
}

void CWindowController::SetVPosition(double position) {
  if (position == m_v) return;
  m_v = position;
  if (IsCreated() && m_window->IsShown()) {
    ApplyPosition();
  } else {
    m_vEvents.Notify();
  }
}

// A coordinate given by the skin wins; a missing one comes from centring on the owner.
void CWindowController::ApplyPosition() {
  if (!IsCreated()) return;
  const bool h = IsSet(m_h);
  const bool v = IsSet(m_v);
  // Centring moves both coordinates, so it comes before the position is read. With m_h 100 and m_v
  // unset, x then becomes 100 and the centred y stays.
  if (!h || !v) GUI::CenterWindowOnOwner(*m_window);
  Core::C2DPoint position = m_window->GetPosition();
  if (h) position.x = Graphics::RoundHalfAway(m_h);
  if (v) position.y = Graphics::RoundHalfAway(m_v);
  m_window->SetPosition(position);
}

// Both values are cleared before either event goes out, so no listener sees one old and one
// cleared coordinate.
void CWindowController::ForgetPositions() {
  const bool h = m_h != kUnset;
  const bool v = m_v != kUnset;
  m_h = kUnset;
  m_v = kUnset;
  if (h) m_hEvents.Notify();
  if (v) m_vEvents.Notify();
}

// Resetting the list lets its entries run again for a new window. Open must be called again before
// SetVisible will run them.
void CWindowController::OnClose() {
  m_openList.Reset();
  m_openList.SetOpen(false);
  m_opened = false;
  m_tracking = false;
}

void CWindowController::OnMove() {
  if (!m_tracking || !m_window) return;
  const Core::C2DPoint position = m_window->GetPosition();
  if (position.x != m_h) {
    m_h = position.x;
    m_hEvents.Notify();
  }
  if (position.y != m_v) {
    m_v = position.y;
    m_vEvents.Notify();
  }
}

void CWindowController::OnShow() {
  const bool shown = m_window && m_window->IsShown();
  // Hiding a window only to create it is no close.
  if (m_notifyVisible && m_wasShown && !shown && m_resetOnClose) ForgetPositions();
  m_wasShown = shown;
  if (m_notifyVisible) m_visibleEvents.Notify();
}

}  // namespace Wexel::AppEngine
