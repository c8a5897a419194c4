/*
 * Presents the drop targets of a light widget tree to the host as one target, and turns pointer
 * movement between them into leave and enter calls. DragEnter sets the current pair; DragOver and
 * CanDrop look up the pair at the pointer and, on a change, let SwitchTarget leave the old target
 * and enter the new one; DragLeave and Drop clear this state before passing the call on.
 * Registered type names are counted apart from that and feed the iterator.
 */
#include "gui/lightwidgets/LightWidgetAdapterDropTarget.h"

#include <vector>

#include "gui/lightwidgets/LightWidgetAdapter.h"

namespace Wexel::GUI {

namespace {

// Owns a copy of the names, so that it outlives changes of the bridge's list.
class CTypeNamesIterator : public Containers::IConstValueIterator<const char*> {
 public:
  explicit CTypeNamesIterator(std::vector<std::string> names) : m_names(std::move(names)) {}
  bool IsDone() const override { return m_index >= m_names.size(); }
  void End() override { m_index = m_names.size(); }
  void First() override { m_index = 0; }
  void Next() override {
    if (m_index < m_names.size()) ++m_index;
  }
  // Needs IsDone() to be false, since the index is not checked. The pointer leads into this
  // iterator's own string and dies with it.
  const char* Current() const override { return m_names[m_index].c_str(); }

 private:
  std::vector<std::string> m_names;
  std::size_t m_index = 0;
};

}  // namespace

void CLightWidgetAdapterDropTarget::AddType(const char* type) {
  if (type != nullptr) ++m_types[type];
}

void CLightWidgetAdapterDropTarget::RemoveType(const char* type) {
  if (type == nullptr) return;
  auto it = m_types.find(type);
  // A type registered twice goes from 2 to 1 and stays listed; the second removal reaches 0 and
  // erases it. Unknown names are ignored.
  if (it != m_types.end() && --it->second <= 0) m_types.erase(it);
}

Containers::IConstValueIterator<const char*>* CLightWidgetAdapterDropTarget::BuildSupportedTypesIterator()
    const {
  std::vector<std::string> names;
  names.reserve(m_types.size());
  for (const auto& [name, count] : m_types) names.push_back(name);
  return new CTypeNamesIterator(std::move(names));
}

void CLightWidgetAdapterDropTarget::LookUp(const Core::C2DPoint& point) {
  // During a drag a found target is reused for the same point, so HitTest and then DragOver at one
  // position search once. A miss is searched again, and so is every point while no drag is under
  // way.
  if (m_lookupValid && m_lookedUp.target != nullptr && point == m_lookedUpAt) return;
  const auto [widget, target] = FindDropTarget(m_root, point);
  m_lookedUp = {widget, target};
  m_lookedUpAt = point;
}

bool CLightWidgetAdapterDropTarget::HitTest(const Core::C2DPoint& point) {
  LookUp(point);
  return m_lookedUp.target != nullptr;
}

DragDropOperation CLightWidgetAdapterDropTarget::DragEnter(System::IClipboard& clipboard,
                                                           const IMouseEvent& event, int allowed) {
  m_lookupValid = true;
  const auto [widget, target] = FindDropTarget(m_root, event.GetPosition());
  m_lookedUp = {widget, target};
  m_lookedUpAt = event.GetPosition();
  m_current = m_lookedUp;
  if (target == nullptr) return kDragDropNone;
  return target->DragEnter(clipboard, TranslateEvent(widget, event), allowed);
}

bool CLightWidgetAdapterDropTarget::SwitchTarget(System::IClipboard& clipboard, const IMouseEvent& event,
                                                 int allowed, DragDropOperation& entered) {
  const CFound left = m_current;
  // Made current before the leave call, so that a ForgetWidget during that call can still clear
  // the new pair.
  m_current = m_lookedUp;
  entered = kDragDropNone;
  // This copy keeps the flag readable even if DragLeave or DragEnter deletes the bridge; once it
  // is false, no member may be touched.
  const std::shared_ptr<bool> alive = m_alive;
  if (left.target != nullptr) left.target->DragLeave();
  if (!*alive) return false;
  // Leaving may have taken the new widget out of the tree: then it was forgotten.
  const CFound entering = m_current;
  if (entering.target == nullptr) return true;
  entered = entering.target->DragEnter(clipboard, TranslateEvent(entering.widget, event), allowed);
  return *alive;
}

DragDropOperation CLightWidgetAdapterDropTarget::DragOver(System::IClipboard& clipboard,
                                                          const IMouseEvent& event, int allowed) {
  LookUp(event.GetPosition());
  if (m_lookedUp == m_current) {
    if (m_current.target == nullptr) return kDragDropNone;
    return m_current.target->DragOver(clipboard, TranslateEvent(m_current.widget, event), allowed);
  }
  DragDropOperation entered = kDragDropNone;
  // The result can be ignored here because only a local value is used afterwards.
  SwitchTarget(clipboard, event, allowed, entered);
  return entered;
}

void CLightWidgetAdapterDropTarget::DragLeave() {
  const CFound left = m_current;
  Clear();
  if (left.target != nullptr) left.target->DragLeave();
}

DragDropOperation CLightWidgetAdapterDropTarget::CanDrop(System::IClipboard& clipboard,
                                                         const IMouseEvent& event, int allowed) {
  LookUp(event.GetPosition());
  DragDropOperation entered = kDragDropNone;
  // On false the bridge is gone, so the local value is returned at once. After a completed switch
  // the new target gets DragEnter and then CanDrop for the same event.
  if (m_lookedUp.target != m_current.target && !SwitchTarget(clipboard, event, allowed, entered))
    return entered;
  if (m_current.target == nullptr) return entered;
  return m_current.target->CanDrop(clipboard, TranslateEvent(m_current.widget, event), allowed);
}

// Cleared before the call: dropping may unregister the last type, and this bridge with it.
DragDropOperation CLightWidgetAdapterDropTarget::Drop(System::IClipboard& clipboard, const IMouseEvent& event,
                                                      int allowed) {
  LookUp(event.GetPosition());
  const CFound current = m_current;
  Clear();
  if (current.target == nullptr) return kDragDropNone;
  return current.target->Drop(clipboard, TranslateEvent(current.widget, event), allowed);
}

void CLightWidgetAdapterDropTarget::Clear() noexcept {
  m_current = {};
  m_lookedUp = {};
  m_lookupValid = false;
}

// A forgotten current target gets no DragLeave. Emptying the lookup makes the next LookUp search
// again, even at the same point.
void CLightWidgetAdapterDropTarget::ForgetWidget(ILightWidget* widget) noexcept {
  if (widget == nullptr) return;
  if (m_current.widget == widget) m_current = {};
  if (m_lookedUp.widget == widget) m_lookedUp = {};
}

}  // namespace Wexel::GUI
