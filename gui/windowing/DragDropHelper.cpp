#include "gui/windowing/DragDropHelper.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "core/Clipboard.h"
#include "gui/windowing/DragDropBases.h"
#include "gui/windowing/NativeWindowFunctions.h"

namespace Wexel::GUI {

namespace {

template <typename T>
bool RemoveFirst(std::vector<T*>& list, T* item) {
  const auto it = std::find(list.begin(), list.end(), item);
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

// Half the 4-pixel drag rectangle.
constexpr int kDragThreshold = 2;
constexpr int kLeftButton = 0;

}  // namespace

// A running drag: the source's data rendered once into a clipboard of its own, and
// the target under the pointer.
struct CDragDropHelper::CDrag {
  explicit CDrag(IDragDropSource& from, int operations) : source(from), allowed(operations) {}
  IDragDropSource& source;
  int allowed;
  System::CInProcessClipboardBackend backend;
  System::CClipboard clipboard{backend};
  IDragDropTarget* target = nullptr;
  DragDropOperation answer = kDragDropNone;
};

CDragDropHelper::CDragDropHelper() = default;

CDragDropHelper::~CDragDropHelper() {
  CancelDrag();
  SetWindow(0);
  m_sources.clear();
  m_targets.clear();
}

void CDragDropHelper::SetWindow(NativeHandle window) {
  if (window == m_window) return;
  Revoke();
  m_window = window;
  if (!m_targets.empty()) Register();
}

void CDragDropHelper::AddDragSource(IDragDropSource* source) {
  if (source != nullptr) m_sources.push_back(source);
}

bool CDragDropHelper::RemoveDragSource(IDragDropSource* source) { return RemoveFirst(m_sources, source); }

void CDragDropHelper::AddDropTarget(IDragDropTarget* target) {
  if (target == nullptr) return;
  m_targets.push_back(target);
  Register();
}

bool CDragDropHelper::RemoveDropTarget(IDragDropTarget* target) {
  if (!RemoveFirst(m_targets, target)) return false;
  // A drag over the one removed must not reach it again.
  RevokeNativeDropSite(m_window, this);
  m_registered = false;
  if (!m_targets.empty()) Register();
  return true;
}

IDragDropSource* CDragDropHelper::FindDragSourceAt(const Core::C2DPoint& point) {
  for (IDragDropSource* source : m_sources)
    if (source->HitTest(point)) return source;
  return nullptr;
}

IDragDropTarget* CDragDropHelper::FindDropTargetAt(const Core::C2DPoint& point) {
  for (IDragDropTarget* target : m_targets)
    if (target->HitTest(point)) return target;
  return nullptr;
}

bool CDragDropHelper::HasDropTarget(const IDragDropTarget* target) const {
  return std::find(m_targets.begin(), m_targets.end(), target) != m_targets.end();
}

bool CDragDropHelper::OnLeftButtonDown(const IMouseEvent& event) {
  m_candidate = nullptr;
  if (!m_sources.empty() && event.IsButtonDown(kLeftButton))
    m_candidate = FindDragSourceAt(event.GetPosition());
  m_press = event.GetPosition();
  return m_candidate != nullptr;
}

bool CDragDropHelper::OnMouseMove(const IMouseEvent& event) {
  if (m_drag) {
    Step(event.GetPosition());
    return true;
  }
  if (m_candidate == nullptr || !event.IsButtonDown(kLeftButton)) return false;
  const Core::C2DPoint at = event.GetPosition();
  if (std::abs(at.x - m_press.x) <= kDragThreshold && std::abs(at.y - m_press.y) <= kDragThreshold)
    return false;
  const int allowed = m_candidate->BeginDrag(event) & (kDragDropCopy | kDragDropMove | kDragDropLink);
  if (allowed == 0) {
    m_candidate = nullptr;
    return false;
  }
  m_drag = std::make_unique<CDrag>(*m_candidate, allowed);
  if (Containers::IConstValueIterator<const char*>* types = m_candidate->BuildSupportedTypesIterator()) {
    for (types->First(); !types->IsDone(); types->Next())
      m_candidate->SaveDataForType(m_drag->clipboard, types->Current());
    delete types;
  }
  Step(at);
  return true;
}

void CDragDropHelper::Step(Core::C2DPoint at) {
  CDrag& drag = *m_drag;
  Core::C2DPoint client;
  CDragDropHelper* site = FindNativeDropSiteAt(NativeClientToScreen(m_window, at), client);
  IDragDropTarget* target = site != nullptr ? site->FindDropTargetAt(client) : nullptr;
  const CDragDropMouseEvent event(GetDragKeyState(), client);
  if (target != nullptr && target == drag.target) {
    drag.answer = target->DragOver(drag.clipboard, event, drag.allowed);
  } else {
    if (drag.target != nullptr) drag.target->DragLeave();
    drag.target = target;
    drag.answer = target != nullptr ? target->DragEnter(drag.clipboard, event, drag.allowed) : kDragDropNone;
  }
  m_lastClient = client;
  drag.source.GiveFeedback(drag.answer);
}

bool CDragDropHelper::OnLeftButtonUp() {
  m_candidate = nullptr;
  if (!m_drag) return false;
  CDrag& drag = *m_drag;
  DragDropOperation done = kDragDropNone;
  if (IDragDropTarget* target = drag.target) {
    drag.target = nullptr;
    const CDragDropMouseEvent ask(GetDragKeyState(), m_lastClient);
    const DragDropOperation chosen = target->CanDrop(drag.clipboard, ask, drag.allowed);
    if (chosen == kDragDropNone) {
      // Refused: the receiver loads nothing.
      target->DragLeave();
    } else {
      const CDragDropMouseEvent drop(GetDragKeyState(), m_lastClient);
      done = target->Drop(drag.clipboard, drop, chosen);
    }
  }
  EndDrag(done);
  return true;
}

void CDragDropHelper::CancelDrag() {
  m_candidate = nullptr;
  if (!m_drag) return;
  if (m_drag->target != nullptr) m_drag->target->DragLeave();
  m_drag->target = nullptr;
  EndDrag(kDragDropNone);
}

void CDragDropHelper::EndDrag(DragDropOperation done) {
  const std::unique_ptr<CDrag> drag = std::move(m_drag);
  drag->source.EndDrag(done);
}

void CDragDropHelper::Register() {
  if (m_registered || m_window == 0) return;
  RegisterNativeDropSite(m_window, this);
  m_registered = true;
}

void CDragDropHelper::Revoke() {
  if (!m_registered) return;
  RevokeNativeDropSite(m_window, this);
  m_registered = false;
}

}  // namespace Wexel::GUI
