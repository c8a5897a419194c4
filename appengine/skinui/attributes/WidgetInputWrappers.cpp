#include "appengine/skinui/attributes/WidgetInputWrappers.h"

#include <cstring>

#include "gui/windowing/GuiSystemFunctions.h"

namespace Wexel::AppEngine {

CWidgetKeyEventsWrapper::CWidgetKeyEventsWrapper(GUI::IWidgetBase* widget, const char* keys)
    : m_widget(widget) {
  m_filter = GetKeysFilter(keys);
}

CWidgetKeyEventsWrapper::~CWidgetKeyEventsWrapper() = default;

const GUI::IKeyEventFilter* CWidgetKeyEventsWrapper::GetKeysFilter(const char* keys) {
  if (m_ownFilter) return m_ownFilter.get();
  if (keys && std::strcmp(keys, "all") == 0) return nullptr;
  m_ownFilter = std::make_unique<CKeysFilter>(keys);
  return m_ownFilter.get();
}

void CWidgetKeyEventsWrapper::OnKeyEvent(const GUI::IKeyEvent& event) {
  const int key = event.GetKey();
  const char* text = key == GUI::Key::Character && event.GetText() ? event.GetText() : "";
  const bool textChanged = m_characters != text;
  const int previous = m_key;
  m_key = key;
  m_characters = text;
  if (key != previous) keyChangedEvents.Notify();
  if (textChanged) charactersChangedEvents.Notify();
  for (int i = 0; i < event.GetRepeatCount(); ++i) pressedEvents.Notify();
}

CWidgetKeyDownEventsWrapper::CWidgetKeyDownEventsWrapper(GUI::IWidgetBase* widget, const char* keys)
    : CWidgetKeyEventsWrapper(widget, keys) {
  m_widget->GetKeyPressedEvents(m_filter).AddListener(&m_keyCommand);
}

CWidgetKeyDownEventsWrapper::~CWidgetKeyDownEventsWrapper() {
  m_widget->GetKeyPressedEvents(m_filter).RemoveListener(&m_keyCommand);
}

CWidgetKeyUpEventsWrapper::CWidgetKeyUpEventsWrapper(GUI::IWidgetBase* widget, const char* keys)
    : CWidgetKeyEventsWrapper(widget, keys) {
  m_widget->GetKeyReleasedEvents(m_filter).AddListener(&m_keyCommand);
}

CWidgetKeyUpEventsWrapper::~CWidgetKeyUpEventsWrapper() {
  m_widget->GetKeyReleasedEvents(m_filter).RemoveListener(&m_keyCommand);
}

CWidgetMouseButtonsState::CWidgetMouseButtonsState(GUI::IWidgetBase* widget) : m_widget(widget) {
  m_widget->GetMouseButtonEvents().AddListener(&m_buttonCommand);
  m_widget->GetMouseOverEvents().AddListener(&m_overCommand);
}

CWidgetMouseButtonsState::~CWidgetMouseButtonsState() {
  m_widget->GetMouseOverEvents().RemoveListener(&m_overCommand);
  m_widget->GetMouseButtonEvents().RemoveListener(&m_buttonCommand);
}

void CWidgetMouseButtonsState::OnMouseButtonEvent(const GUI::IMouseEvent& event) {
  const int mask =
      (event.IsButtonDown(0) ? 1 : 0) | (event.IsButtonDown(1) ? 2 : 0) | (event.IsButtonDown(2) ? 4 : 0);
  if (mask == m_buttons) return;
  m_buttons = mask;
  stateChangedEvents.Notify();
}

void CWidgetMouseButtonsState::OnMouseOverChanged() {
  if (m_widget->IsMouseOver() || m_widget->HasMouseCapture() || m_buttons == 0) return;
  m_buttons = 0;
  stateChangedEvents.Notify();
}

CWidgetMouseDoubleClickEventWrapper::CWidgetMouseDoubleClickEventWrapper(GUI::IWidgetBase* widget)
    : m_widget(widget) {
  m_widget->GetMouseDoubleClickEvents().AddListener(&m_command);
}

CWidgetMouseDoubleClickEventWrapper::~CWidgetMouseDoubleClickEventWrapper() {
  m_widget->GetMouseDoubleClickEvents().RemoveListener(&m_command);
}

CWidgetMousePositionWrapper::CWidgetMousePositionWrapper(GUI::IWidgetBase* widget, double scale)
    : m_scale(scale > 0.0 ? scale : 1.0), m_widget(widget) {
  m_widget->GetMouseMoveEvents().AddListener(&m_command);
}

CWidgetMousePositionWrapper::~CWidgetMousePositionWrapper() {
  m_widget->GetMouseMoveEvents().RemoveListener(&m_command);
}

void CWidgetMousePositionWrapper::OnMouseMove(const Core::C2DPoint& point) {
  const Core::C2DPoint previous = m_position;
  m_position = point;
  if (point.x != previous.x) xChangedEvents.Notify();
  if (point.y != previous.y) yChangedEvents.Notify();
}

Core::C2DPoint CWidgetMousePositionWrapper::GetScreenOrigin() const {
  const Core::C2DPoint inWindow = m_widget->GetPositionInWindow();
  GUI::IWidget* parent = m_widget->GetParentWidget();
  return parent ? GUI::ConvertClientToScreen(*parent, inWindow)
                : GUI::ConvertClientToScreen(*m_widget, inWindow);
}

double CWidgetMousePositionWrapper::GetScreenX() const { return GetScreenOrigin().x + m_position.x; }
double CWidgetMousePositionWrapper::GetScreenY() const { return GetScreenOrigin().y + m_position.y; }

CWidgetMouseWheelEventsWrapper::CWidgetMouseWheelEventsWrapper(GUI::IWidgetBase* widget) : m_widget(widget) {
  m_widget->GetMouseWheelEvents().AddListener(&m_command);
}

CWidgetMouseWheelEventsWrapper::~CWidgetMouseWheelEventsWrapper() {
  m_widget->GetMouseWheelEvents().RemoveListener(&m_command);
}

void CWidgetMouseWheelEventsWrapper::OnMouseWheel(const GUI::IMouseWheelEvent& event) {
  // The event counts whole notches already: a delta below one notch gives 0.
  const int steps = event.GetWheelDelta();
  for (int i = 0; i < steps; ++i) wheelUpEvents.Notify();
  for (int i = 0; i > steps; --i) wheelDownEvents.Notify();
}

}  // namespace Wexel::AppEngine
