/*
 * Implements the ready-made source and target as small state holders whose observers hear only
 * real changes. A source maps each type name to one provider and passes a save request on to it,
 * while BeginDrag, GiveFeedback and EndDrag move its dragging flag and operation. In a target,
 * DragEnter, DragOver and CanDrop share Offer, which asks the receivers what they can load, and
 * Drop does the loading. Providers, receivers and commands are plain pointers and must stay alive
 * while the object uses them.
 */
#include "gui/windowing/DragDropBases.h"

#include <memory>

namespace Wexel::GUI {

namespace {
struct CMapKeyText {
  template <class It>
  static const char* Get(const It& it) {
    return it->first.c_str();
  }
};
struct CSetText {
  template <class It>
  static const char* Get(const It& it) {
    return it->c_str();
  }
};
}  // namespace

bool CDragDropMouseEvent::IsModifierDown(int modifier) const {
  switch (modifier) {
    case Modifier::Alt:
      return (m_keys & DragKey::Alt) != 0;
    case Modifier::Shift:
      return (m_keys & DragKey::Shift) != 0;
    case Modifier::Control:
      return (m_keys & DragKey::Control) != 0;
    default:
      return false;
  }
}

bool CDragDropMouseEvent::IsButtonDown(int button) const {
  switch (button) {
    case 0:
      return (m_keys & DragKey::Left) != 0;
    case 1:
      return (m_keys & DragKey::Right) != 0;
    case 2:
      return (m_keys & DragKey::Middle) != 0;
    default:
      return false;
  }
}

// A key counts only if its operation is allowed, otherwise the choice falls through. With allowed
// 3 (copy and move), Control gives copy, no key gives move, and Alt also gives move because link
// (4) is missing.
DragDropOperation ChooseDragDropOperation(int allowed, const IMouseEvent& event) {
  if (event.IsModifierDown(Modifier::Control) && (allowed & kDragDropCopy) != 0) return kDragDropCopy;
  if (event.IsModifierDown(Modifier::Alt) && (allowed & kDragDropLink) != 0) return kDragDropLink;
  for (const DragDropOperation op : {kDragDropMove, kDragDropCopy, kDragDropLink})
    if ((allowed & op) != 0) return op;
  return kDragDropNone;
}

// The source.

bool CDragDropSourceBase::HasDataType(const char* type) {
  // The lookup builds a std::string from the name, which a null pointer must not reach.
  if (type == nullptr) return false;
  const auto it = m_providers.find(type);
  return it != m_providers.end() && it->second != nullptr;
}

void CDragDropSourceBase::SetOperation(DragDropOperation operation) {
  if (operation == m_operation) return;
  m_operation = operation;
  m_operationEvents.Notify();
}

void CDragDropSourceBase::SetDragging(bool dragging) {
  if (dragging == m_dragging) return;
  m_dragging = dragging;
  m_draggingEvents.Notify();
}

int CDragDropSourceBase::BeginDrag(const IMouseEvent&) {
  SetOperation(kDragDropNone);
  SetDragging(true);
  return m_allowed;
}

bool CDragDropSourceBase::GiveFeedback(DragDropOperation operation) {
  SetOperation(operation);
  return false;
}

void CDragDropSourceBase::EndDrag(DragDropOperation operation) {
  SetOperation(operation);
  if (operation == kDragDropMove && (m_allowed & kDragDropMove) != 0) {
    // The list may not change while its commands run: a copy runs.
    const std::vector<Core::ICommand*> commands = m_moveDone;
    for (Core::ICommand* command : commands) command->Execute();
  }
  // The dragging flag falls before the operation is cleared: the move commands run with the drag
  // still on, and observers of its end can still read what was done.
  SetDragging(false);
  SetOperation(kDragDropNone);
}

Containers::IConstValueIterator<const char*>* CDragDropSourceBase::BuildSupportedTypesIterator() const {
  return new Containers::TStdConstValueIterator<const char*, decltype(m_providers), CMapKeyText>(m_providers);
}

bool CDragDropSourceBase::SaveDataForType(System::IClipboard& clipboard, const char* type) const {
  if (type == nullptr) return false;
  const auto it = m_providers.find(type);
  return it != m_providers.end() && it->second != nullptr && it->second->SaveDataForType(clipboard, type);
}

bool CDragDropSourceBase::AddDataProvider(IClipboardDataProvider* provider) {
  if (provider == nullptr) return false;
  std::unique_ptr<Containers::IConstValueIterator<const char*>> types(
      provider->BuildSupportedTypesIterator());
  if (!types) return false;
  bool entered = false;
  // The emplace stands left of the || so that it runs for every type, even after one was entered.
  // If A is taken and B is new, A yields false, B yields true, and the result is true.
  for (types->First(); !types->IsDone(); types->Next())
    entered = m_providers.emplace(types->Current(), provider).second || entered;
  return entered;
}

// The target.

Containers::IConstValueIterator<const char*>* CDragDropTargetBase::BuildSupportedTypesIterator() const {
  return new Containers::TStdConstValueIterator<const char*, decltype(m_types), CSetText>(m_types);
}

bool CDragDropTargetBase::AddDataReceiver(IClipboardDataReceiver* receiver, int operations) {
  if (receiver == nullptr) return false;
  m_receivers.emplace_back(receiver, operations);
  std::unique_ptr<Containers::IConstValueIterator<const char*>> types(
      receiver->BuildSupportedTypesIterator());
  if (types)
    for (types->First(); !types->IsDone(); types->Next()) m_types.insert(types->Current());
  return true;
}

void CDragDropTargetBase::SetOperation(DragDropOperation operation) {
  if (operation == m_operation) return;
  m_operation = operation;
  m_operationEvents.Notify();
}

void CDragDropTargetBase::SetDropping(bool dropping) {
  if (dropping == m_dropping) return;
  m_dropping = dropping;
  m_droppingEvents.Notify();
}

DragDropOperation CDragDropTargetBase::Offer(System::IClipboard& clipboard, const IMouseEvent& event,
                                             int allowed) {
  // With one receiver for copy (1) and one for move (2), of which only the first can load, offered
  // is 1; an allowed set of 3 leaves 1, so the answer is copy even without Control.
  int offered = 0;
  for (const auto& [receiver, operations] : m_receivers)
    if (receiver->CanLoadData(clipboard)) offered |= operations;
  const DragDropOperation result = ChooseDragDropOperation(offered & allowed, event);
  SetOperation(result);
  // A step that offers nothing keeps the dropping state of an earlier one.
  if (result != kDragDropNone) SetDropping(true);
  return result;
}

void CDragDropTargetBase::DragLeave() {
  SetOperation(kDragDropNone);
  SetDropping(false);
}

DragDropOperation CDragDropTargetBase::Drop(System::IClipboard& clipboard, const IMouseEvent& event,
                                            int allowed) {
  // The receivers' own sets play no part here: allowed is expected to be narrowed to CanDrop's
  // answer already, as CDragDropHelper does.
  DragDropOperation result = ChooseDragDropOperation(allowed, event);
  bool loaded = false;
  // Each receiver that can load does so, not just the first, and one success is enough for the
  // drop to count.
  for (const auto& [receiver, operations] : m_receivers)
    if (receiver->CanLoadData(clipboard)) loaded = receiver->LoadData(clipboard) || loaded;
  if (!loaded) result = kDragDropNone;
  // The result is published before dropping ends and cleared after it, so observers of the end can
  // still read it.
  SetOperation(result);
  SetDropping(false);
  SetOperation(kDragDropNone);
  return result;
}

}  // namespace Wexel::GUI
