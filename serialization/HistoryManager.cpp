/*
 * Keeps a list of snapshots of one object, with m_current marking the step that undo and redo
 * start from. Recording serialises the object into a stream laid over the current step, drops any
 * later steps and appends the result. Undo and redo move m_current by one and let the object read
 * the step arrived at, whole or as a difference between neighbours. Changes made outside the
 * history go into the other steps before the current one is rewritten.
 */
#include "serialization/HistoryManager.h"

namespace Wexel::Serialization {

// m_steps is declared before m_current, so its end iterator already exists here. End means that
// there is no current step, and it stays valid while a list grows and shrinks.
CIncrementalHistoryManager::CIncrementalHistoryManager(ISerializable* object)
    : m_current(m_steps.end()), m_object(object) {
  m_attributes.SetAttribute(kApplicativeContext, kContextUndo);
}

CIncrementalHistoryManager::~CIncrementalHistoryManager() { Clear(); }

const CIncrementalMemDataObject* CIncrementalHistoryManager::GetCurrentStep() const noexcept {
  return m_current == m_steps.end() ? nullptr : m_current->get();
}

bool CIncrementalHistoryManager::CanRedo() const {
  if (m_current == m_steps.end()) return false;
  return std::next(m_current) != m_steps.end();
}

bool CIncrementalHistoryManager::CanUndo() const {
  return m_current != m_steps.end() && m_current != m_steps.begin();
}

void CIncrementalHistoryManager::RecordState() {
  // Read before the list changes, so that listeners can be told of a switch: with no limit, the
  // first step leaves undo off and the second turns it on.
  const bool couldRedo = CanRedo();
  const bool couldUndo = CanUndo();
  if (!m_object || m_maxSteps == 0) return;

  const CIncrementalMemDataObject* previous = GetCurrentStep();
  auto step = std::make_unique<CIncrementalMemDataObject>(previous, false, &m_attributes);
  static_cast<const ISerialize&>(*m_object).SerializeTo(*step);
  if (step->IsIdenticalToPrevious()) return;

  if (m_current != m_steps.end()) {
    // The redo steps go: a new branch of history starts here.
    auto after = std::next(m_current);
    while (after != m_steps.end()) {
      after = m_steps.erase(after);
      --m_count;
    }
  }
  m_steps.push_back(std::move(step));
  m_current = std::prev(m_steps.end());
  ++m_count;

  if (m_maxSteps != -1 && m_count > m_maxSteps) {
    const bool droppedCurrent = m_current == m_steps.begin();
    m_steps.pop_front();
    --m_count;
    // With a limit of 3, a fourth step removes the first. The new front must forget it or its
    // previous pointer would dangle; values they shared live on by their counts.
    if (!m_steps.empty()) m_steps.front()->SetPrevious(nullptr);
    if (droppedCurrent) m_current = m_steps.begin();
  }

  m_recordedEvents.Notify();
  if (!couldUndo && CanUndo()) m_undoEvents.Notify();
  if (couldRedo) m_redoEvents.Notify();
}

void CIncrementalHistoryManager::UpdateCurrentState() {
  if (!m_object) return;
  if (m_current == m_steps.end()) {
    RecordState();
    return;
  }
  CIncrementalMemDataObject& step = **m_current;
  step.Clear();
  // Clear leaves the identical flag false; this lets the rewrite be compared with the step before
  // again.
  step.ResetIdentical();
  static_cast<const ISerialize&>(*m_object).SerializeTo(step);
}

void CIncrementalHistoryManager::TakeOutsideChanges() {
  if (!m_object || m_restoring) return;
  if (m_current == m_steps.end()) {
    RecordState();
    return;
  }
  CIncrementalMemDataObject present(m_current->get(), false, &m_attributes);
  static_cast<const ISerialize&>(*m_object).SerializeTo(present);
  if (present.IsIdenticalToPrevious()) return;
  CIncrementalMemDataObject::CValueChanges changes;
  (*m_current)->CollectChanges(present, changes);
  if (!changes.IsEmpty())
    for (auto& step : m_steps)
      if (step != *m_current) step->TakeChanges(changes);
  // Comes last so that the rewritten step can share the new values its previous step has just
  // taken.
  UpdateCurrentState();
}

void CIncrementalHistoryManager::Restore(const CIncrementalMemDataObject& left,
                                         const CIncrementalMemDataObject& arrived) {
  IDeSerialize& reader = *m_object;
  if (!m_incrementalRestore) {
    reader.DeSerializeFrom(arrived);
    return;
  }
  CIncrementalMemDataObject difference(&m_attributes);
  // Neighbours are accepted in either direction, so the same call serves undo and redo.
  if (left.BuildDifference(arrived, difference))
    reader.DeSerializeFrom(difference);
  else
    reader.DeSerializeFrom(arrived);
}

void CIncrementalHistoryManager::Undo() {
  if (!CanUndo() || !m_object) return;
  const bool couldRedo = CanRedo();
  m_restoring = true;
  // List nodes do not move, so left stays valid after m_current steps back.
  const CIncrementalMemDataObject& left = **m_current;
  --m_current;
  Restore(left, **m_current);
  if (!CanUndo()) m_undoEvents.Notify();
  if (!couldRedo) m_redoEvents.Notify();
  // Cleared after the notifications, so a listener that calls TakeOutsideChanges returns from it
  // at once.
  m_restoring = false;
}

void CIncrementalHistoryManager::Redo() {
  if (!CanRedo() || !m_object) return;
  const bool couldUndo = CanUndo();
  m_restoring = true;
  const CIncrementalMemDataObject& left = **m_current;
  ++m_current;
  Restore(left, **m_current);
  if (!CanRedo()) m_redoEvents.Notify();
  if (!couldUndo) m_undoEvents.Notify();
  m_restoring = false;
}

void CIncrementalHistoryManager::Clear() {
  const bool couldRedo = CanRedo();
  const bool couldUndo = CanUndo();
  // Newest first, so that no step outlives the one it refers to.
  while (!m_steps.empty()) {
    m_steps.pop_back();
    --m_count;
  }
  m_current = m_steps.end();
  if (couldRedo) m_redoEvents.Notify();
  if (couldUndo) m_undoEvents.Notify();
}

}  // namespace Wexel::Serialization
