#include "adapters/vst2/VSTHostCalls.h"

namespace WexelExt::VSTPlugin {

using namespace Wexel::Vst2;

CVSTHostCalls::CVSTHostCalls(CVstEffectBase& effect, int parameterCount)
    : m_effect(effect),
      m_count(parameterCount),
      m_slots(std::make_unique<Slot[]>(std::size_t(parameterCount))) {}

void CVSTHostCalls::Mark(int index, std::uint32_t flag) noexcept {
  m_slots[std::size_t(index)].flags.fetch_or(flag, std::memory_order_acq_rel);
  m_pending.store(true, std::memory_order_release);
}

void CVSTHostCalls::BeginEdit(int index) {
  if (!Valid(index)) return;
  if (IsUIThread()) {
    Drain();
    m_effect.beginEdit(index);
  } else {
    Mark(index, kBegin);
  }
}

void CVSTHostCalls::Automate(int index, float normalized) {
  if (!Valid(index)) return;
  if (IsUIThread()) {
    Drain();
    m_effect.setParameterAutomated(index, normalized);
  } else {
    m_slots[std::size_t(index)].value.store(normalized, std::memory_order_release);
    Mark(index, kValue);
  }
}

void CVSTHostCalls::EndEdit(int index) {
  if (!Valid(index)) return;
  if (IsUIThread()) {
    Drain();
    m_effect.endEdit(index);
  } else {
    Mark(index, kEnd);
  }
}

void CVSTHostCalls::IOChanged() {
  if (IsUIThread()) {
    m_ioChanged.store(false);
    m_effect.ioChanged();
    return;
  }
  m_ioChangedAge.store(0);
  m_ioChanged.store(true, std::memory_order_release);
  m_pending.store(true, std::memory_order_release);
}

void CVSTHostCalls::UpdateDisplay() {
  if (IsUIThread()) {
    m_effect.updateDisplay();
    return;
  }
  m_updateDisplay.store(true, std::memory_order_release);
  m_pending.store(true, std::memory_order_release);
}

void CVSTHostCalls::Drain() {
  if (!IsUIThread() || !m_pending.exchange(false, std::memory_order_acq_rel)) return;
  for (int i = 0; i < m_count; ++i) {
    Slot& slot = m_slots[std::size_t(i)];
    const std::uint32_t flags = slot.flags.exchange(0, std::memory_order_acq_rel);
    if (!flags) continue;
    if (flags & kBegin) m_effect.beginEdit(i);
    if (flags & kValue) m_effect.callHost(audioMasterAutomate, i, 0, nullptr, slot.value.load());
    if (flags & kEnd) m_effect.endEdit(i);
  }
  if (m_ioChanged.exchange(false)) m_effect.ioChanged();
  if (m_updateDisplay.exchange(false)) m_effect.updateDisplay();
}

void CVSTHostCalls::Tick() {
  if (!m_ioChanged.load(std::memory_order_acquire)) return;
  if (m_ioChangedAge.fetch_add(1) + 1 < kIOChangedGraceTicks) return;
  if (m_ioChanged.exchange(false)) m_effect.ioChanged();
}

}  // namespace WexelExt::VSTPlugin
