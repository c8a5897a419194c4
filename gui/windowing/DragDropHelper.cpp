/*
 * Turns a widget's mouse messages into drags and routes them to targets. A press over a source
 * makes it the candidate, and a move past the threshold starts a CDrag, which is stepped on each
 * further move. The release drops at once on one of our targets, or parks the drag in m_finishing
 * until another program answers. Sources and targets may remove each other or destroy the helper
 * while they are called, so the code moves a drag out of its member first or checks m_alive
 * afterwards.
 */
#include "gui/windowing/DragDropHelper.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "core/Clipboard.h"
#include "gui/windowing/DragDropBases.h"
#include "gui/windowing/DragImageWindow.h"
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

// A running drag: the source's data rendered once into the platform's clipboard for
// drags (or a clipboard of its own inside the process), and the target under the
// pointer: one of ours, or another program's site.
struct CDragDropHelper::CDrag {
  // Without a native drag the data goes into ownClipboard; the rest of the code uses the clipboard
  // pointer and needn't know which one it is.
  CDrag(IDragDropSource& from, int operations, std::function<void(DragDropOperation)> answered)
      : source(from), allowed(operations), native(CreateNativeDrag(operations, std::move(answered))) {
    clipboard = native ? &native->GetClipboard() : &ownClipboard;
  }
  IDragDropSource& source;
  int allowed;
  std::unique_ptr<INativeDrag> native;
  System::CInProcessClipboardBackend backend;
  System::CClipboard ownClipboard{backend};
  System::IClipboard* clipboard;
  std::unique_ptr<CDragImageWindow> image;
  IDragDropTarget* target = nullptr;
  bool foreign = false;
  DragDropOperation answer = kDragDropNone;
};

namespace {
// The helpers running a drag (GUI thread only), so that a target going away is
// forgotten by every drag over it.
std::vector<CDragDropHelper*> g_dragging;
}  // namespace

CDragDropHelper::CDragDropHelper() = default;

CDragDropHelper::~CDragDropHelper() {
  // The sources may be gone already (members of the widget destroyed before this):
  // the drag ends without EndDrag.
  Abandon(m_drag);
  Abandon(m_finishing);
  std::erase(g_dragging, this);
  *m_alive = false;
  SetWindow(0);
  // Drags of other helpers may be over these targets. They forget them without a DragLeave, since
  // the targets may be gone already.
  for (IDragDropTarget* target : m_targets) ForgetTargetInDrags(target, false);
  m_sources.clear();
  m_targets.clear();
}

void CDragDropHelper::Abandon(std::unique_ptr<CDrag>& drag) {
  if (!drag) return;
  const std::unique_ptr<CDrag> gone = std::move(drag);
  if (gone->target != nullptr) gone->target->DragLeave();
  if (!m_drag && !m_finishing) std::erase(g_dragging, this);
}

// Walks all helpers with a drag, since one started in this widget can be over a target of another.
// The pointer is cleared before DragLeave, and the source hears the answer at once instead of at
// the next mouse move.
void CDragDropHelper::ForgetTargetInDrags(IDragDropTarget* target, bool leave) {
  for (CDragDropHelper* helper : g_dragging) {
    CDrag* drag = helper->m_drag.get();
    if (drag == nullptr || drag->target != target) continue;
    drag->target = nullptr;
    if (leave) target->DragLeave();
    if (!drag->foreign) drag->answer = kDragDropNone;
    drag->source.GiveFeedback(drag->answer);
  }
}

void CDragDropHelper::SetWindow(NativeHandle window) {
  if (window == m_window) return;
  // Must run while m_window is still the old handle, which the revocation names. With a new handle
  // of 0, Register does nothing.
  Revoke();
  m_window = window;
  if (!m_targets.empty()) Register();
}

void CDragDropHelper::AddDragSource(IDragDropSource* source) {
  if (source != nullptr) m_sources.push_back(source);
}

bool CDragDropHelper::RemoveDragSource(IDragDropSource* source) {
  if (!RemoveFirst(m_sources, source)) return false;
  if (m_candidate == source) m_candidate = nullptr;
  // A source that goes hears nothing more of its drag.
  if (m_drag && &m_drag->source == source) Abandon(m_drag);
  // OnLeftButtonUp holds this drag on its stack, so it can't be destroyed here; the flag makes
  // that method skip EndDrag.
  if (m_dropping != nullptr && &m_dropping->source == source) m_droppingSourceGone = true;
  if (m_finishing && &m_finishing->source == source) Abandon(m_finishing);
  return true;
}

void CDragDropHelper::AddDropTarget(IDragDropTarget* target) {
  if (target == nullptr) return;
  m_targets.push_back(target);
  Register();
}

bool CDragDropHelper::RemoveDropTarget(IDragDropTarget* target) {
  if (!RemoveFirst(m_targets, target)) return false;
  // A drag over the one removed must not reach it again.
  ForgetTargetInDrags(target, true);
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
  // No new drag starts while an earlier one still waits for another program, so m_drag and
  // m_finishing are not both set.
  if (m_candidate == nullptr || m_finishing || !event.IsButtonDown(kLeftButton)) return false;
  const Core::C2DPoint at = event.GetPosition();
  // From a press at (10, 10), a move to (12, 8) starts nothing yet, while (13, 10) starts the
  // drag.
  if (std::abs(at.x - m_press.x) <= kDragThreshold && std::abs(at.y - m_press.y) <= kDragThreshold)
    return false;
  const int allowed = m_candidate->BeginDrag(event) & (kDragDropCopy | kDragDropMove | kDragDropLink);
  if (allowed == 0) {
    m_candidate = nullptr;
    return false;
  }
  m_drag = std::make_unique<CDrag>(*m_candidate, allowed,
                                   [this](DragDropOperation answer) { OnForeignAnswer(answer); });
  g_dragging.push_back(this);
  // Every type is rendered before the first step, since targets are handed only the clipboard and
  // never the source.
  if (Containers::IConstValueIterator<const char*>* types = m_candidate->BuildSupportedTypesIterator()) {
    for (types->First(); !types->IsDone(); types->Next())
      m_candidate->SaveDataForType(*m_drag->clipboard, types->Current());
    delete types;
  }
  if (Graphics::I2DGraphics* picture = m_candidate->GetDragImage()) {
    // With the pointer at (50, 40) and the image origin at (45, 30), the hot spot is (5, 10), and
    // the image keeps that offset from the pointer.
    const Core::C2DPoint origin = m_candidate->GetDragImageOrigin();
    m_drag->image =
        std::make_unique<CDragImageWindow>(*picture, Core::C2DPoint{at.x - origin.x, at.y - origin.y});
    if (!m_drag->image->Show(m_window, NativeClientToScreen(m_window, at))) m_drag->image.reset();
  }
  Step(at);
  return true;
}

void CDragDropHelper::Step(Core::C2DPoint at) {
  CDrag& drag = *m_drag;
  const Core::C2DPoint screen = NativeClientToScreen(m_window, at);
  if (drag.image) drag.image->MoveTo(screen);
  Core::C2DPoint client;
  CDragDropHelper* site = FindNativeDropSiteAt(screen, client);
  IDragDropTarget* target = site != nullptr ? site->FindDropTargetAt(client) : nullptr;
  const CDragDropMouseEvent event(GetDragKeyState(), client);
  // Over none of our sites: another program's, if any.
  DragDropOperation foreignAnswer = kDragDropNone;
  // While this is false, OnForeignAnswer ignores what it hears, so an answer that arrives inside
  // native->Step counts only through foreignAnswer.
  drag.foreign = false;
  if (drag.native && site == nullptr)
    drag.foreign = drag.native->Step(screen, ChooseDragDropOperation(drag.allowed, event), foreignAnswer);
  else if (drag.native)
    drag.native->Leave();
  // This copy outlives the helper: the destructor sets the shared flag to false, so the check
  // after the target returns needs no member.
  const std::shared_ptr<bool> alive = m_alive;
  if (target != nullptr && target == drag.target) {
    drag.answer = target->DragOver(*drag.clipboard, event, drag.allowed);
  } else {
    // The old target is left before the new one is entered. Null takes part in this too: moving
    // off all targets sends DragLeave and sets the answer to none.
    if (drag.target != nullptr) drag.target->DragLeave();
    drag.target = target;
    drag.answer = target != nullptr ? target->DragEnter(*drag.clipboard, event, drag.allowed) : kDragDropNone;
  }
  // The target may have ended the drag (removed its source, or this widget).
  if (!*alive || m_drag.get() != &drag) return;
  if (drag.foreign) drag.answer = foreignAnswer;
  m_lastClient = client;
  drag.source.GiveFeedback(drag.answer);
}

bool CDragDropHelper::OnLeftButtonUp() {
  m_candidate = nullptr;
  if (!m_drag) return false;
  CDrag& drag = *m_drag;
  drag.image.reset();
  if (drag.foreign) {
    // The other program reads the data and answers later; the drag waits for it.
    if (drag.native->Drop([this](DragDropOperation done) { FinishForeignDrop(done); })) {
      // Moved only after Drop has returned, which works because done is called later, from the
      // loop. The helper stays in g_dragging meanwhile.
      m_finishing = std::move(m_drag);
    } else {
      EndDrag(kDragDropNone);
    }
    return true;
  }
  // Held here through the drop, whatever the target does meanwhile: its data stays
  // readable until the target returns.
  const std::unique_ptr<CDrag> held = std::move(m_drag);
  m_dropping = held.get();
  m_droppingSourceGone = false;
  DragDropOperation done = kDragDropNone;
  const std::shared_ptr<bool> alive = m_alive;
  if (IDragDropTarget* target = drag.target) {
    drag.target = nullptr;
    const CDragDropMouseEvent ask(GetDragKeyState(), m_lastClient);
    const DragDropOperation chosen = target->CanDrop(*drag.clipboard, ask, drag.allowed);
    if (chosen == kDragDropNone) {
      // Refused: the receiver loads nothing.
      target->DragLeave();
    } else {
      const CDragDropMouseEvent drop(GetDragKeyState(), m_lastClient);
      // Passes chosen, not the full set, as allowed: if CanDrop answered copy (1) with Control
      // held, releasing Control before this call can't make ChooseDragDropOperation return move.
      done = target->Drop(*drag.clipboard, drop, chosen);
    }
  }
  // A drop that destroyed this widget (and its sources), or removed the source,
  // leaves nobody to tell.
  if (!*alive) return true;
  m_dropping = nullptr;
  std::erase(g_dragging, this);
  // Comes last, with the members already reset, and nothing of the helper is used after it.
  if (!m_droppingSourceGone) held->source.EndDrag(done);
  return true;
}

// A drop that already waits in m_finishing is not cancelled here, only a drag still held in
// m_drag.
void CDragDropHelper::CancelDrag() {
  m_candidate = nullptr;
  if (!m_drag) return;
  if (m_drag->target != nullptr) m_drag->target->DragLeave();
  m_drag->target = nullptr;
  if (m_drag->native) m_drag->native->Leave();
  EndDrag(kDragDropNone);
}

void CDragDropHelper::EndDrag(DragDropOperation done) {
  const std::unique_ptr<CDrag> drag = std::move(m_drag);
  if (!m_finishing) std::erase(g_dragging, this);
  drag->source.EndDrag(done);
}

void CDragDropHelper::OnForeignAnswer(DragDropOperation answer) {
  if (!m_drag || !m_drag->foreign || m_drag->answer == answer) return;
  m_drag->answer = answer;
  m_drag->source.GiveFeedback(answer);
}

void CDragDropHelper::FinishForeignDrop(DragDropOperation done) {
  const std::unique_ptr<CDrag> drag = std::move(m_finishing);
  if (!m_drag) std::erase(g_dragging, this);
  // Empty when RemoveDragSource abandoned the drag while the answer was pending.
  if (drag) drag->source.EndDrag(done);
}

void CDragDropHelper::Register() {
  // Called for each added target, but only the first one with a window registers; without a
  // window, SetWindow catches up later.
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
