// What a skin reads of a widget's keyboard and mouse input without a script: each
// wrapper listens to one input source of the widget, keeps the last state and fires
// its own events, already up to date when they fire. GUI thread only.
#pragma once

#include <memory>
#include <string>

#include "appengine/skinui/attributes/SkinAttributeTables.h"
#include "core/Command.h"
#include "core/EventProvider.h"
#include "gui/windowing/KeyEventsManager.h"
#include "gui/windowing/WidgetInterfaces.h"

namespace Wexel::AppEngine {

class CWidgetKeyEventsWrapper {
 public:
  // The handled-keys list: whole items, a typed character named by its whole text.
  using CKeysFilter = SkinUI::CSkinKeyFilter;

  CWidgetKeyEventsWrapper(const CWidgetKeyEventsWrapper&) = delete;
  CWidgetKeyEventsWrapper& operator=(const CWidgetKeyEventsWrapper&) = delete;

  int GetKey() const noexcept { return m_key; }
  const char* GetCharacters() const noexcept { return m_characters.c_str(); }
  // Null for "all" (every key); otherwise the filter, made on the first call.
  const GUI::IKeyEventFilter* GetKeysFilter(const char* keys);

  Core::CEventProvider pressedEvents;
  Core::CEventProvider keyChangedEvents;
  Core::CEventProvider charactersChangedEvents;

 protected:
  CWidgetKeyEventsWrapper(GUI::IWidgetBase* widget, const char* keys);
  ~CWidgetKeyEventsWrapper();
  void OnKeyEvent(const GUI::IKeyEvent& event);

  Core::TArgCommand<CWidgetKeyEventsWrapper, const GUI::IKeyEvent&> m_keyCommand{
      this, &CWidgetKeyEventsWrapper::OnKeyEvent};
  GUI::IWidgetBase* m_widget;
  const GUI::IKeyEventFilter* m_filter = nullptr;

 private:
  std::string m_characters;
  int m_key = GUI::Key::Unknown;
  std::unique_ptr<CKeysFilter> m_ownFilter;
};

class CWidgetKeyDownEventsWrapper : public CWidgetKeyEventsWrapper {
 public:
  CWidgetKeyDownEventsWrapper(GUI::IWidgetBase* widget, const char* keys);
  ~CWidgetKeyDownEventsWrapper();
};

class CWidgetKeyUpEventsWrapper : public CWidgetKeyEventsWrapper {
 public:
  CWidgetKeyUpEventsWrapper(GUI::IWidgetBase* widget, const char* keys);
  ~CWidgetKeyUpEventsWrapper();
};

// The buttons held over the widget as a mask: 1 left, 2 right, 4 middle.
class CWidgetMouseButtonsState {
 public:
  explicit CWidgetMouseButtonsState(GUI::IWidgetBase* widget);
  CWidgetMouseButtonsState(const CWidgetMouseButtonsState&) = delete;
  CWidgetMouseButtonsState& operator=(const CWidgetMouseButtonsState&) = delete;
  ~CWidgetMouseButtonsState();
  double GetButtons() const noexcept { return m_buttons; }

  Core::CEventProvider stateChangedEvents;

 private:
  void OnMouseButtonEvent(const GUI::IMouseEvent& event);
  // A release outside the widget is never seen: forget the buttons once the pointer
  // has left, unless the widget holds the capture.
  void OnMouseOverChanged();

  Core::TArgCommand<CWidgetMouseButtonsState, const GUI::IMouseEvent&> m_buttonCommand{
      this, &CWidgetMouseButtonsState::OnMouseButtonEvent};
  Core::TCommand<CWidgetMouseButtonsState> m_overCommand{this, &CWidgetMouseButtonsState::OnMouseOverChanged};
  GUI::IWidgetBase* m_widget;
  int m_buttons = 0;
};

class CWidgetMouseDoubleClickEventWrapper {
 public:
  explicit CWidgetMouseDoubleClickEventWrapper(GUI::IWidgetBase* widget);
  CWidgetMouseDoubleClickEventWrapper(const CWidgetMouseDoubleClickEventWrapper&) = delete;
  CWidgetMouseDoubleClickEventWrapper& operator=(const CWidgetMouseDoubleClickEventWrapper&) = delete;
  ~CWidgetMouseDoubleClickEventWrapper();

  Core::CEventProvider doubleClickEvents;

 private:
  void OnDoubleClick(const GUI::IMouseEvent&) { doubleClickEvents.Notify(); }

  Core::TArgCommand<CWidgetMouseDoubleClickEventWrapper, const GUI::IMouseEvent&> m_command{
      this, &CWidgetMouseDoubleClickEventWrapper::OnDoubleClick};
  GUI::IWidgetBase* m_widget;
};

class CWidgetMousePositionWrapper {
 public:
  // scale: widget pixels per skin unit; a scale that is not above 0 counts as 1.
  CWidgetMousePositionWrapper(GUI::IWidgetBase* widget, double scale);
  CWidgetMousePositionWrapper(const CWidgetMousePositionWrapper&) = delete;
  CWidgetMousePositionWrapper& operator=(const CWidgetMousePositionWrapper&) = delete;
  ~CWidgetMousePositionWrapper();

  double GetX() const noexcept { return m_position.x / m_scale; }
  double GetY() const noexcept { return m_position.y / m_scale; }
  // Screen pixels, not scaled.
  double GetScreenX() const;
  double GetScreenY() const;

  Core::CEventProvider xChangedEvents;
  Core::CEventProvider yChangedEvents;

 private:
  void OnMouseMove(const Core::C2DPoint& point);
  Core::C2DPoint GetScreenOrigin() const;

  double m_scale;
  Core::TArgCommand<CWidgetMousePositionWrapper, const Core::C2DPoint&> m_command{
      this, &CWidgetMousePositionWrapper::OnMouseMove};
  Core::C2DPoint m_position;
  GUI::IWidgetBase* m_widget;
};

class CWidgetMouseWheelEventsWrapper {
 public:
  explicit CWidgetMouseWheelEventsWrapper(GUI::IWidgetBase* widget);
  CWidgetMouseWheelEventsWrapper(const CWidgetMouseWheelEventsWrapper&) = delete;
  CWidgetMouseWheelEventsWrapper& operator=(const CWidgetMouseWheelEventsWrapper&) = delete;
  ~CWidgetMouseWheelEventsWrapper();

  Core::CEventProvider wheelUpEvents;
  Core::CEventProvider wheelDownEvents;

 private:
  void OnMouseWheel(const GUI::IMouseWheelEvent& event);

  Core::TArgCommand<CWidgetMouseWheelEventsWrapper, const GUI::IMouseWheelEvent&> m_command{
      this, &CWidgetMouseWheelEventsWrapper::OnMouseWheel};
  GUI::IWidgetBase* m_widget;
};

}  // namespace Wexel::AppEngine
