// The ordered commands that open a skin's native windows and widgets, and the two
// open commands the element handler queues in it. Native objects need their parent on
// screen, so they are created when the list runs, not while the skin is parsed.
#pragma once

#include <memory>
#include <vector>

#include <type_traits>

#include "appengine/skinui/handler/SkinUIHost.h"
#include "gui/windowing/Widget.h"

namespace Wexel::AppEngine {

// Open from construction; a window controller closes its own list until its window
// shows. Entries that fail stay pending and are retried by the next Execute; entries
// that succeeded never run twice.
class CWidgetOpenList : public virtual ISkinWidgetOpenList {
 public:
  CWidgetOpenList() = default;
  CWidgetOpenList(const CWidgetOpenList&) = delete;
  CWidgetOpenList& operator=(const CWidgetOpenList&) = delete;

  void AddCommand(Core::TIReturnCommand<bool>* command) override;
  void AddList(ISkinWidgetOpenList* list) override;
  void RemoveList(ISkinWidgetOpenList* list) override;
  void Reset() override;
  bool IsOpen() override { return m_open; }
  void SetOpen(bool open) override;
  bool Execute() override;
  std::size_t GetEntryCount() const noexcept { return m_entries.size(); }

 private:
  struct CEntry {
    std::unique_ptr<Core::TIReturnCommand<bool>> command;
    ISkinWidgetOpenList* list = nullptr;
    bool done = false;
  };
  std::vector<CEntry> m_entries;
  bool m_open = true;
};

namespace OpenCommand {
// The create operation of a child for each kind of parent.
inline bool CreateIn(GUI::IChildCreate& child, GUI::IWindow* parent) {
  return child.CreateOwnedByWidget(parent);
}
inline bool CreateIn(GUI::IChildCreate& child, GUI::IWidget* parent) {
  return child.CreateOwnedByHandle(parent);
}
inline bool CreateIn(GUI::IChildCreate& child, GUI::ILightWidget* parent) {
  return child.CreateOwnedByParentWidget(parent);
}
}  // namespace OpenCommand

// Opens a window (or any child) inside its parent of type T.
template <class T>
class TOpenWindowCommand : public Core::TIReturnCommand<bool> {
 public:
  TOpenWindowCommand(GUI::IChildCreate* child, T* parent) : m_child(child), m_parent(parent) {}
  bool Execute() override { return m_child && OpenCommand::CreateIn(*m_child, m_parent); }

 private:
  GUI::IChildCreate* m_child;
  T* m_parent;
};

// Opens a native widget inside its parent of type T, before the anchor when one was
// recorded, else at its default place in the stacking order.
template <class T>
class TOpenWidgetCommand : public Core::TIReturnCommand<bool> {
 public:
  TOpenWidgetCommand(GUI::IWidget* widget, GUI::IChildCreate* create, T* parent, GUI::IWidget* anchor)
      : m_widget(widget), m_create(create), m_parent(parent), m_anchor(anchor) {}
  bool Execute() override {
    if (!m_create) return false;
    bool created = false;
    // A widget straight in a window is made under the window's widget and becomes
    // the window's content, whose size the window takes.
    auto* widget = dynamic_cast<GUI::CWidget*>(m_widget);
    if constexpr (std::is_same_v<T, GUI::IWindow>) {
      created = widget ? widget->CreateInWindow(m_parent) : OpenCommand::CreateIn(*m_create, m_parent);
    } else {
      created = OpenCommand::CreateIn(*m_create, m_parent);
    }
    if (m_anchor) m_widget->PlaceBefore(m_anchor);
    return created;
  }

 private:
  GUI::IWidget* m_widget;
  GUI::IChildCreate* m_create;
  T* m_parent;
  GUI::IWidget* m_anchor;
};

}  // namespace Wexel::AppEngine
