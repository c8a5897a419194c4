// Records the edits made inside a hosted plug-in for the host's undo: the first change of a
// gesture runs the change command, and the end of the last open gesture runs it again under the
// GUI lock while tracking is on. The plug-in's parameters call in from any thread.
#pragma once

#include <vector>

#include "core/Command.h"
#include "core/CriticalSection.h"
#include "plugin-host/slot/SlotObjects.h"
#include "plugin/AudioPlugin.h"

namespace Wexel::Audio::PluginHost {

class CSlotUndoTracker {
 public:
  // changeCommand: not owned, may be null.
  CSlotUndoTracker(CSlotObjects& slot, Core::ICommand* changeCommand)
      : m_slot(slot), m_changeCommand(changeCommand) {}
  CSlotUndoTracker(const CSlotUndoTracker&) = delete;
  CSlotUndoTracker& operator=(const CSlotUndoTracker&) = delete;

  // Follows the edits of every parameter of processor until Unwatch.
  void Watch(Plugin::IAudioProcessor& processor);
  void Unwatch();
  // Forgets the open gestures and the change seen (the plug-in has gone).
  void ForgetEdits();
  bool IsOn() const noexcept { return m_on; }
  // Follows the skin's track-undo parameter.
  void OnTrackUndoChanged();
  void Toggle();
  Core::ICommand& GetTrackUndoChanged() noexcept { return m_trackUndoChanged; }

 private:
  void OnEditBegins();
  void OnEditValue();
  void OnEditEnds();
  void RunChangeCommand();
  void ChangeAfterLastEnd();

  CSlotObjects& m_slot;
  Core::ICommand* m_changeCommand;
  std::vector<DataModel::ICaptureParam*> m_watched;
  bool m_on = true;
  int m_openEdits = 0;
  bool m_changeSeen = false;
  System::CCriticalSection m_lock;
  Core::TCommand<CSlotUndoTracker> m_trackUndoChanged{this, &CSlotUndoTracker::OnTrackUndoChanged};
  Core::TCommand<CSlotUndoTracker> m_editBegins{this, &CSlotUndoTracker::OnEditBegins};
  Core::TCommand<CSlotUndoTracker> m_editValue{this, &CSlotUndoTracker::OnEditValue};
  Core::TCommand<CSlotUndoTracker> m_editEnds{this, &CSlotUndoTracker::OnEditEnds};
  Core::TCommand<CSlotUndoTracker> m_runChange{this, &CSlotUndoTracker::RunChangeCommand};
  Core::TCommand<CSlotUndoTracker> m_changeAfterEnd{this, &CSlotUndoTracker::ChangeAfterLastEnd};
};

}  // namespace Wexel::Audio::PluginHost
