#include "adapters/vst3/VST3HostCalls.h"

namespace WexelExt::VST3Plugin {

using namespace Steinberg;
using namespace Steinberg::Vst;

CHostCallQueue::CHostCallQueue() noexcept {
  for (std::size_t i = 0; i < kCapacity; ++i) m_slots[i].sequence.store(i, std::memory_order_relaxed);
}

bool CHostCallQueue::Push(const CHostCall& call) noexcept {
  std::size_t position = m_tail.load(std::memory_order_relaxed);
  for (;;) {
    Slot& slot = m_slots[position % kCapacity];
    const std::size_t sequence = slot.sequence.load(std::memory_order_acquire);
    const auto difference = std::intptr_t(sequence) - std::intptr_t(position);
    if (difference == 0) {
      if (m_tail.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) {
        slot.call = call;
        slot.sequence.store(position + 1, std::memory_order_release);
        return true;
      }
    } else if (difference < 0) {
      return false;  // full
    } else {
      position = m_tail.load(std::memory_order_relaxed);
    }
  }
}

bool CHostCallQueue::Pop(CHostCall& call) noexcept {
  const std::size_t position = m_head.load(std::memory_order_relaxed);
  Slot& slot = m_slots[position % kCapacity];
  if (slot.sequence.load(std::memory_order_acquire) != position + 1) return false;
  call = slot.call;
  slot.sequence.store(position + kCapacity, std::memory_order_release);
  m_head.store(position + 1, std::memory_order_relaxed);
  return true;
}

CVST3HostCalls::~CVST3HostCalls() { SetHandler(nullptr); }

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
  void* second = nullptr;
  if (m_handler->queryInterface(IComponentHandler2::iid, &second) == kResultOk)
    m_handler2 = static_cast<IComponentHandler2*>(second);
}

void CVST3HostCalls::Call(const CHostCall& call) {
  if (IsUIThread()) {
    Drain();
    Deliver(call);
  } else if (!m_queue.Push(call)) {
    m_dropped.fetch_add(1);
  }
}

void CVST3HostCalls::Drain() {
  CHostCall call;
  while (m_queue.Pop(call)) Deliver(call);
}

void CVST3HostCalls::Deliver(const CHostCall& call) {
  if (!m_handler) return;
  switch (call.kind) {
    case CHostCall::kBeginEdit:
      m_handler->beginEdit(call.id);
      break;
    case CHostCall::kPerformEdit:
      m_handler->performEdit(call.id, call.value);
      break;
    case CHostCall::kEndEdit:
      m_handler->endEdit(call.id);
      break;
    case CHostCall::kRestart:
      m_handler->restartComponent(call.flags);
      break;
    case CHostCall::kDirty:
      if (m_handler2) m_handler2->setDirty(true);
      break;
  }
}

}  // namespace WexelExt::VST3Plugin
