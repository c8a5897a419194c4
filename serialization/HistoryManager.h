// Undo and redo over whole-state snapshots of one serialisable object. Each step is an
// incremental memory stream that shares every unchanged value with the step before.
#pragma once

#include "core/EventProvider.h"
#include "serialization/DataStream.h"
#include "serialization/IncrementalMemDataObject.h"
#include "serialization/NamedAttributes.h"

#include <cstdint>
#include <list>
#include <memory>

namespace Wexel::Serialization {

class IHistoryManager {
 public:
  // A current step with a later one after it.
  virtual bool CanRedo() const = 0;
  // A current step that is not the first.
  virtual bool CanUndo() const = 0;
  virtual void Redo() = 0;
  virtual void Undo() = 0;
  // Records the object's present state as a new step after the current one; a state
  // identical to the current step records nothing.
  virtual void RecordState() = 0;
  // Rewrites the current step with the present state (records a first step if none).
  virtual void UpdateCurrentState() = 0;
  // The object changed outside the recorded steps (a host's automation): every step takes the
  // changed values, so that undo and redo leave them where they are; then the current step
  // is brought up to date.
  virtual void TakeOutsideChanges() { UpdateCurrentState(); }
  virtual void Clear() = 0;
  // True only while the object reads a state during Undo or Redo.
  virtual bool IsRestoring() const = 0;
  // Fired when CanRedo, respectively CanUndo, may have changed.
  virtual Core::IEventProvider& GetRedoStateEvents() = 0;
  virtual Core::IEventProvider& GetUndoStateEvents() = 0;
  virtual ~IHistoryManager() = default;
};

// Every step and restore stream carries the context "ApplicativeContext" = "Undo".
// Single-threaded: the owner's user-interface thread records and restores.
class CIncrementalHistoryManager : public virtual IHistoryManager {
 public:
  // object: not owned; null makes every operation do nothing.
  explicit CIncrementalHistoryManager(ISerializable* object);
  CIncrementalHistoryManager(const CIncrementalHistoryManager&) = delete;
  CIncrementalHistoryManager& operator=(const CIncrementalHistoryManager&) = delete;
  ~CIncrementalHistoryManager() override;

  bool CanRedo() const override;
  bool CanUndo() const override;
  void Redo() override;
  void Undo() override;
  void RecordState() override;
  void UpdateCurrentState() override;
  void TakeOutsideChanges() override;
  void Clear() override;
  bool IsRestoring() const override { return m_restoring; }
  Core::IEventProvider& GetRedoStateEvents() override { return m_redoEvents; }
  Core::IEventProvider& GetUndoStateEvents() override { return m_undoEvents; }

  // Fired after each step recorded.
  virtual Core::IEventProvider& GetStateRecordedEvents() { return m_recordedEvents; }

  // -1: no limit; 0: recording off. Lowering it trims one oldest step per recording.
  void SetMaxSteps(std::int32_t maxSteps) noexcept { m_maxSteps = maxSteps; }
  // On: undo and redo hand the object only what differs between the two steps.
  void SetIncrementalRestore(bool incremental) noexcept { m_incrementalRestore = incremental; }

  std::int32_t GetStepCount() const noexcept { return m_count; }
  // The stream of the current step, or null (for inspection).
  const CIncrementalMemDataObject* GetCurrentStep() const noexcept;

 private:
  using StepList = std::list<std::unique_ptr<CIncrementalMemDataObject>>;

  void Restore(const CIncrementalMemDataObject& left, const CIncrementalMemDataObject& arrived);

  StepList m_steps;
  StepList::iterator m_current;
  ISerializable* m_object;
  Core::CEventProvider m_undoEvents;
  Core::CEventProvider m_redoEvents;
  Core::CEventProvider m_recordedEvents;
  Containers::CNamedAttributes m_attributes;
  std::int32_t m_count = 0;
  std::int32_t m_maxSteps = -1;
  bool m_incrementalRestore = false;
  bool m_restoring = false;
};

}  // namespace Wexel::Serialization
