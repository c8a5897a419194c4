#include "gui/windowing/HandleTimers.h"

#include <cstdint>

#include "gui/windowing/GuiLoop.h"
#include "gui/windowing/NativeWindowFunctions.h"

namespace Wexel::GUI {

CHandleTimers::~CHandleTimers() {
  if (m_gone != nullptr) *m_gone = true;
  Stop();
}

void CHandleTimers::AddTimer(int periodMs, Core::ICommand* command) {
  if (command == nullptr || m_entries.count(command) != 0) return;
  auto entry =
      std::make_unique<Entry>(Entry{periodMs, CFunctionCommand([this, command] { Deliver(command); })});
  Entry* raw = entry.get();
  m_entries.emplace(command, std::move(entry));
  m_byTick.emplace(&raw->message, command);
  if (m_loop != nullptr) m_loop->AddTick(&raw->message, periodMs);
}

void CHandleTimers::RemoveTimer(Core::ICommand* command, bool destroy) {
  auto it = m_entries.find(command);
  if (it != m_entries.end()) {
    if (m_loop != nullptr) m_loop->RemoveTimer(&it->second->message);
    m_byTick.erase(&it->second->message);
    m_entries.erase(it);
  }
  if (destroy) delete command;
}

// While it lasts, notes whether these timers go (a command destroyed their owner); an outer scope
// hears of it too. Once they went, nothing of theirs is touched again.
class CHandleTimers::CGoneScope {
 public:
  explicit CGoneScope(bool*& slot) : m_slot(slot), m_outer(slot) { slot = &m_gone; }
  CGoneScope(const CGoneScope&) = delete;
  CGoneScope& operator=(const CGoneScope&) = delete;
  ~CGoneScope() {
    if (!m_gone)
      m_slot = m_outer;
    else if (m_outer != nullptr)
      *m_outer = true;
  }
  bool Gone() const noexcept { return m_gone; }

 private:
  bool*& m_slot;
  bool* m_outer;
  bool m_gone = false;
};

void CHandleTimers::Deliver(Core::ICommand* first) {
  if (m_handle == 0) return;
  std::vector<Core::ICommand*> timers;
  timers.reserve(m_entries.size());
  timers.push_back(first);
  if (m_loop != nullptr)
    m_loop->TakeDueTimers([this, &timers](Core::ICommand* tick) {
      const auto it = m_byTick.find(tick);
      if (it == m_byTick.end()) return false;
      timers.push_back(it->second);
      return true;
    });
  const std::vector<Core::ICommand*>* const outer = m_delivery;
  m_delivery = &timers;
  const CGoneScope scope(m_gone);
  SendToNativeWindow(m_handle, Message::Timer, reinterpret_cast<std::uintptr_t>(&timers), 0);
  if (!scope.Gone()) m_delivery = outer;
}

void CHandleTimers::RunDelivery(const std::vector<Core::ICommand*>& timers) {
  const CGoneScope scope(m_gone);
  for (Core::ICommand* timer : timers) {
    // One removed by an earlier one does not run.
    if (m_entries.count(timer) == 0) continue;
    timer->Execute();
    if (scope.Gone()) return;
  }
}

void CHandleTimers::Start() {
  m_loop = &CGuiLoop::ForCurrentThread();
  for (auto& [command, entry] : m_entries) m_loop->AddTick(&entry->message, entry->periodMs);
}

void CHandleTimers::Stop() {
  if (m_loop == nullptr) return;
  // The loop may have gone with its thread before the owner.
  if (CGuiLoop::Current() == m_loop) {
    for (auto& [command, entry] : m_entries) m_loop->RemoveTimer(&entry->message);
  }
  m_loop = nullptr;
}

bool CHandleTimers::Run(Core::ICommand* command) {
  if (m_delivery != nullptr && static_cast<const void*>(command) == m_delivery) {
    RunDelivery(*m_delivery);
    return true;
  }
  if (m_entries.count(command) == 0) return false;
  command->Execute();
  return true;
}

}  // namespace Wexel::GUI
