/*
 * Brings parameter edits, restart flags and the dirty mark to the host's component handler on the
 * bound user-interface thread. Edits made there first drain what is waiting, then go straight to
 * the handler. Those from other threads merge into one atomic slot per parameter until a later
 * drain, so memory stays bounded and only the latest value between two drains arrives.
 * SetParameterCount replaces the slots, so it must not run while other threads are posting edits.
 */
#include "adapters/vst3/VST3HostCalls.h"

namespace WexelExt::VST3Plugin {

using namespace Steinberg;
using namespace Steinberg::Vst;

// A failed exchange reloads bits and runs step again, so step must depend on its argument alone.
void CPendingEdit::Update(std::uint32_t (*step)(std::uint32_t)) noexcept {
  std::uint32_t bits = m_bits.load();
  while (!m_bits.compare_exchange_weak(bits, step(bits))) {
  }
}

// While an end is waiting, a new begin needs its own bit, since delivery puts kBegin before kEnd.
// Begin, End, Begin is thus delivered in that order.
void CPendingEdit::Begin() noexcept {
  Update([](std::uint32_t bits) { return bits & kEnd ? bits | kBeginAgain : bits | kBegin; });
}

void CPendingEdit::Perform(double normalized) noexcept {
  // Stored before the bit, so a Take that sees kPerform reads this value or a newer one.
  m_value.store(normalized);
  Update([](std::uint32_t bits) { return bits | kPerform; });
}

void CPendingEdit::End() noexcept {
  // A gesture begun again after the pending end closes with it: one gesture for both.
  Update([](std::uint32_t bits) {
    return bits & kBeginAgain ? bits & ~std::uint32_t(kBeginAgain) : bits | kEnd;
  });
}

std::uint32_t CPendingEdit::Take(double& normalized) noexcept {
  const std::uint32_t bits = m_bits.exchange(0);
  normalized = m_value.load();
  return bits;
}

CVST3HostCalls::~CVST3HostCalls() { SetHandler(nullptr); }

void CVST3HostCalls::SetParameterCount(int count) {
  m_count = count > 0 ? count : 0;
  m_edits = std::make_unique<CPendingEdit[]>(std::size_t(m_count));
}

void CVST3HostCalls::BindToCurrentThread() noexcept { m_uiThread.store(std::this_thread::get_id()); }

bool CVST3HostCalls::IsUIThread() const noexcept { return m_uiThread.load() == std::this_thread::get_id(); }

void CVST3HostCalls::SetHandler(IComponentHandler* handler) {
  if (handler == m_handler) return;
  if (m_handler2) m_handler2->release();
  m_handler2 = nullptr;
  if (m_handler) m_handler->release();
  m_handler = handler;
  if (!m_handler) return;
  m_handler->addRef();
  // The second interface is optional; without it the dirty mark reaches nobody. A successful query
  // adds a reference, released when the handler changes.
  void* second = nullptr;
  if (m_handler->queryInterface(IComponentHandler2::iid, &second) == kResultOk)
    m_handler2 = static_cast<IComponentHandler2*>(second);
}

CPendingEdit* CVST3HostCalls::Pending(ParamID id) noexcept {
  if (id >= ParamID(m_count)) {
    m_dropped.fetch_add(1);
    return nullptr;
  }
  return &m_edits[id];
}

void CVST3HostCalls::BeginEdit(ParamID id) {
  if (IsRestoring()) return;
  if (IsUIThread()) {
    // Edits waiting from other threads came earlier, so the host hears them first.
    Drain();
    if (m_handler) m_handler->beginEdit(id);
  } else if (CPendingEdit* edit = Pending(id)) {
    edit->Begin();
    m_anyEdit.store(1);  // after the edit, so that a drain that clears it sees the edit
  }
}

void CVST3HostCalls::PerformEdit(ParamID id, double normalized) {
  if (IsRestoring()) return;
  if (IsUIThread()) {
    Drain();
    if (m_handler) m_handler->performEdit(id, normalized);
  } else if (CPendingEdit* edit = Pending(id)) {
    edit->Perform(normalized);
    m_anyEdit.store(1);  // after the edit, so that a drain that clears it sees the edit
  }
}

void CVST3HostCalls::EndEdit(ParamID id) {
  if (IsRestoring()) return;
  if (IsUIThread()) {
    Drain();
    if (m_handler) m_handler->endEdit(id);
  } else if (CPendingEdit* edit = Pending(id)) {
    edit->End();
    m_anyEdit.store(1);  // after the edit, so that a drain that clears it sees the edit
  }
}

void CVST3HostCalls::Restart(std::int32_t flags) {
  // Flags of several calls merge into one restart. Unlike edits, they are accepted during a
  // restore too.
  m_restartFlags.fetch_or(flags);
  if (IsUIThread()) Drain();
}

void CVST3HostCalls::SetDirty() {
  if (IsRestoring()) return;
  m_dirty.store(true);
  if (IsUIThread()) Drain();
}

// Needs a handler, which Drain checks beforehand.
void CVST3HostCalls::DeliverEdit(ParamID id, std::uint32_t bits, double value) {
  if (bits & CPendingEdit::kBegin) m_handler->beginEdit(id);
  if (bits & CPendingEdit::kPerform) m_handler->performEdit(id, value);
  if (bits & CPendingEdit::kEnd) m_handler->endEdit(id);
  if (bits & CPendingEdit::kBeginAgain) m_handler->beginEdit(id);
}

void CVST3HostCalls::Drain() {
  // Taken even without a handler, so that a handler set later hears only new calls.
  if (m_anyEdit.exchange(0)) {
    // The flag was cleared before this scan, so an edit posted meanwhile sets it again; at worst
    // the next drain finds empty slots.
    for (int i = 0; i < m_count; ++i) {
      double value = 0.0;
      const std::uint32_t bits = m_edits[i].Take(value);
      if (bits && m_handler) DeliverEdit(ParamID(i), bits, value);
    }
  }
  const std::int32_t flags = m_restartFlags.exchange(0);
  if (flags && m_handler) m_handler->restartComponent(flags);
  if (m_dirty.exchange(false) && m_handler2) m_handler2->setDirty(true);
}

}  // namespace WexelExt::VST3Plugin
