/*
 * Counts open gestures in m_openEdits and remembers in m_changeSeen that a value has moved; m_lock
 * guards both, because several threads can reach them. The edit callbacks only update this state
 * and hand m_runChange or m_changeAfterEnd to the slot's OnModelThread, so the change command is
 * not executed from the callback's own code.
 */
#include "plugin-host/slot/SlotUndoTracker.h"

#include "plugin-host/PluginActionSupport.h"

namespace Wexel::Audio::PluginHost {

void CSlotUndoTracker::Watch(Plugin::IAudioProcessor& processor) {
  const Plugin::IConstParamList& params = processor.GetConstParams();
  for (int i = 0; i < params.GetCount(); ++i) {
    auto& param = const_cast<DataModel::ICaptureParam&>(params.GetAt(i));
    param.GetBeginCaptureEvents().AddListener(&m_editBegins);
    param.GetValueChangedEvents().AddListener(&m_editValue);
    param.GetEndCaptureEvents().AddListener(&m_editEnds);
    m_watched.push_back(&param);
  }
}

// Must run while the watched parameters still exist, since m_watched holds bare pointers that are
// dereferenced here.
void CSlotUndoTracker::Unwatch() {
  for (DataModel::ICaptureParam* param : m_watched) {
    param->GetBeginCaptureEvents().RemoveListener(&m_editBegins);
    param->GetValueChangedEvents().RemoveListener(&m_editValue);
    param->GetEndCaptureEvents().RemoveListener(&m_editEnds);
  }
  m_watched.clear();
}

void CSlotUndoTracker::ForgetEdits() {
  System::CLockScope scope(m_lock);
  m_openEdits = 0;
  m_changeSeen = false;
}

void CSlotUndoTracker::OnTrackUndoChanged() {
  if (m_slot.trackUndo) m_on = m_slot.trackUndo->GetValue() != 0.0;
}

void CSlotUndoTracker::Toggle() {
  m_on = !m_on;
  if (m_slot.trackUndo) SetInGesture(*m_slot.trackUndo, m_on ? 1.0 : 0.0);
}

void CSlotUndoTracker::OnEditBegins() {
  System::CLockScope scope(m_lock);
  ++m_openEdits;
}

void CSlotUndoTracker::OnEditValue() {
  {
    System::CLockScope scope(m_lock);
    // Later values stop here: a drag that sends 200 values asks for one change command.
    if (m_changeSeen) return;
    m_changeSeen = true;
  }
  m_slot.OnModelThread(m_runChange);
}

void CSlotUndoTracker::OnEditEnds() {
  bool last = false;
  {
    System::CLockScope scope(m_lock);
    // An end without a begin, such as one after ForgetEdits, leaves the count at 0; a count of -1
    // would upset the next gesture.
    if (m_openEdits > 0) --m_openEdits;
    last = m_openEdits == 0;
  }
  if (last && m_on) m_slot.OnModelThread(m_changeAfterEnd);
}

void CSlotUndoTracker::RunChangeCommand() {
  if (m_changeCommand) m_changeCommand->Execute();
}

void CSlotUndoTracker::ChangeAfterLastEnd() {
  if (!m_on) return;
  bool run = false;
  {
    System::CLockScope scope(m_lock);
    // The count is read again because a new gesture may have begun since the last end.
    run = m_openEdits == 0 && m_changeSeen;
    m_changeSeen = false;
  }
  if (!run || !m_changeCommand) return;
  if (m_slot.guiLock) m_slot.guiLock->Lock();
  m_changeCommand->Execute();
  if (m_slot.guiLock) m_slot.guiLock->Unlock();
}

}  // namespace Wexel::Audio::PluginHost
