// The drop-down list: a field showing the selected item and, opened by a click or
// Alt+Down, a list of the items in a pop-up window that holds the pointer and the
// keyboard. Its notifications reach an events handler: a choice in the open list
// is confirmed (then the selection changed), leaving it without one is a cancel,
// and arrow keys on the closed field change the selection alone.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/Command.h"
#include "core/EventProvider.h"
#include "gui/controls/ControlWidget.h"
#include "gui/windowing/PopupWindow.h"

namespace Wexel::GUI {

class IDropDownListEventsHandler {
 public:
  virtual void OnSelectionEndOk() = 0;
  virtual void OnSelectionChanged(int index) = 0;
  virtual void OnSelectionEndCancel() = 0;
  virtual ~IDropDownListEventsHandler() = default;
};

}  // namespace Wexel::GUI

namespace Wexel::GUI::Widgets {

class CDropDownListWidgetBase : public CControlWidget {
 public:
  CDropDownListWidgetBase();
  ~CDropDownListWidgetBase() override;

  // The new item's index; -1 without a window (items live in the live control only).
  int AddItem(const char* text);
  // 0 without a window.
  int GetCount();
  // -1 for none; 0 without a window.
  int GetSelection();
  // Notifies nobody.
  void SetSelection(int index);
  void ResetContent();
  void InitStorage(int items, int bytes);
  void SetFont(const Graphics::IFont& font);
  // Receives the notifications; must not be null.
  virtual IDropDownListEventsHandler* GetEventsHandler() = 0;

  bool IsListOpen() const noexcept;
  // The open list's window (0 while closed) and its highlighted item.
  NativeHandle GetListWindow();
  int GetHighlight() const noexcept { return m_highlight; }
  bool IsRedrawEnabled() const noexcept { return m_redraw; }
  const std::string& GetItem(int index) const { return m_items[static_cast<std::size_t>(index)]; }
  int GetItemHeight() const;

  void Show(bool show) override;
  bool CreateOwnedByWidget(IObject* parent) override;
  void HandleNativeEvent(INativeEvent& event) override;

 protected:
  void Paint(cairo_t* cr, Core::C2DSize size) override;
  bool ControlProc(INativeEvent& event) override;

 private:
  class CListView;
  class CListPopup;
  friend class CListView;

  void OpenList();
  // Closes the open list; a choice confirms it, anything else cancels.
  void CloseList(int choice);
  void OnListDismissed();
  void MoveSelection(int to);
  void SetHighlight(int index);
  bool ListKey(std::uintptr_t keysym);

  // The control's own state.
  std::vector<std::string> m_items;
  int m_selection = -1;
  int m_highlight = -1;
  bool m_redraw = true;
  bool m_choosing = false;
  std::unique_ptr<CListView> m_view;
  std::unique_ptr<CListPopup> m_popup;
  Core::TCommand<CDropDownListWidgetBase> m_dismissed{this, &CDropDownListWidgetBase::OnListDismissed};
};

// The plain list: its owner adds the items and listens to the selection changes.
class CDropDownList : public CDropDownListWidgetBase {
 public:
  CDropDownList();
  ~CDropDownList() override;
  Core::IEventProvider& GetSelectionChangedEvents() { return m_handler.events; }
  IDropDownListEventsHandler* GetEventsHandler() override { return &m_handler; }

 private:
  class CDropDownListEventsHandler : public virtual IDropDownListEventsHandler {
   public:
    void OnSelectionEndOk() override {}
    void OnSelectionChanged(int) override { events.Notify(); }
    void OnSelectionEndCancel() override {}
    Core::CEventProvider events;
  };
  CDropDownListEventsHandler m_handler;
};

}  // namespace Wexel::GUI::Widgets
