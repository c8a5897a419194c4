// A read-only object that shows one of several candidate objects of its kind, chosen
// by an index: its value, description, capture state and events are the selected
// candidate's.
#pragma once

#include <vector>

#include "core/CaptureObject.h"
#include "core/EventProvider.h"
#include "datamodel/CaptureObject.h"

namespace Wexel::DataModel::Objects {

// Indexes from -1 to the number of candidates; both ends select nothing, and then
// the value is the empty value given at construction and the description is empty.
// Single-threaded, on the model's thread.
template <class TValue, class TConstInfo, class TInfo>
class TConstCaptureObjectSelector : public virtual TIConstCaptureObjectWrapper<TValue, TConstInfo> {
 public:
  using Candidate = TIConstCaptureObject<TValue, TConstInfo>;

  explicit TConstCaptureObjectSelector(TValue empty) : m_empty(empty) {}
  TConstCaptureObjectSelector(const TConstCaptureObjectSelector&) = delete;
  TConstCaptureObjectSelector& operator=(const TConstCaptureObjectSelector&) = delete;
  ~TConstCaptureObjectSelector() override { Disconnect(); }

  // Appends a candidate; the selection stays.
  void AddCandidate(Candidate* candidate) {
    if (candidate) m_candidates.push_back(candidate);
  }
  int GetCandidateCount() const noexcept { return static_cast<int>(m_candidates.size()); }
  int GetSelectedIndex() const noexcept { return m_index; }

  void SetSelectedIndex(int index) {
    const int count = GetCandidateCount();
    index = index > count ? count : (index < -1 ? -1 : index);
    if (index == m_index) return;
    const bool wasCapturing = IsCapturing();
    m_index = index;
    Candidate* selected = Selected();
    m_valueRelay.SetEventProvider(selected ? &selected->GetValueChangedEvents() : nullptr);
    m_beginRelay.SetEventProvider(selected ? &selected->GetBeginCaptureEvents() : nullptr);
    m_endRelay.SetEventProvider(selected ? &selected->GetEndCaptureEvents() : nullptr);
    if (selected) {
      m_info.CopyFrom(selected->GetInfo());
    } else {
      m_info.CopyFrom(TInfo());
    }
    const bool capturing = IsCapturing();
    if (capturing && !wasCapturing) m_beginRelay.Notify();
    m_valueRelay.Notify();
    if (!capturing && wasCapturing) m_endRelay.Notify();
  }

  TValue GetValue() const override { return Selected() ? Selected()->GetValue() : m_empty; }
  Core::IEventProvider& GetValueChangedEvents() const override { return m_valueRelay; }
  Core::IEventProvider& GetBeginCaptureEvents() const override { return m_beginRelay; }
  Core::IEventProvider& GetEndCaptureEvents() const override { return m_endRelay; }
  bool IsCapturing() const override { return Selected() && Selected()->IsCapturing(); }
  const TConstInfo& GetInfo() const override { return m_info; }
  const TConstInfo& GetConstInfo() const override { return m_info; }
  char* GetValueAsText() const override {
    return Selected() ? Selected()->GetValueAsText() : TCaptureKind<TConstInfo>::ValueAsText(m_info, m_empty);
  }

  // Stops following the candidate and forgets them all, without a change signal.
  void Disconnect() override {
    m_valueRelay.SetEventProvider(nullptr);
    m_beginRelay.SetEventProvider(nullptr);
    m_endRelay.SetEventProvider(nullptr);
    m_candidates.clear();
    m_index = -1;
  }

 private:
  Candidate* Selected() const noexcept {
    return m_index >= 0 && m_index < GetCandidateCount() ? m_candidates[static_cast<std::size_t>(m_index)]
                                                         : nullptr;
  }

  TValue m_empty;
  TInfo m_info;
  std::vector<Candidate*> m_candidates;
  int m_index = -1;
  mutable Core::CEventProviderWrapper m_valueRelay;
  mutable Core::CEventProviderWrapper m_beginRelay;
  mutable Core::CEventProviderWrapper m_endRelay;
};

}  // namespace Wexel::DataModel::Objects
