/*
 * Keeps one entry per command and, between Start and Stop, has each entry's message ticking on the
 * thread's loop. A tick sends the command's address to the owner's handle, and Run executes it if
 * it is still recorded. Timers added earlier wait in the map for Start.
 */
#include "gui/windowing/HandleTimers.h"

#include <cstdint>

#include "gui/windowing/GuiLoop.h"
#include "gui/windowing/NativeWindowFunctions.h"

namespace Wexel::GUI {

CHandleTimers::~CHandleTimers() { Stop(); }

void CHandleTimers::AddTimer(int periodMs, Core::ICommand* command) {
  // Adding a command again changes nothing; the first period stays.
  if (command == nullptr || m_entries.count(command) != 0) return;
  const NativeHandle* handle = &m_handle;
  auto entry = std::make_unique<Entry>(
      Entry{periodMs, CFunctionCommand([handle, command] {
              if (*handle != 0)
                SendToNativeWindow(*handle, Message::Timer, reinterpret_cast<std::uintptr_t>(command), 0);
            })});
  // The loop keeps the message's address, so entries live on the heap, where a rehash of the map
  // cannot move them.
  Entry* raw = entry.get();
  m_entries.emplace(command, std::move(entry));
  if (m_loop != nullptr) m_loop->AddTick(&raw->message, periodMs);
}

void CHandleTimers::RemoveTimer(Core::ICommand* command, bool destroy) {
  auto it = m_entries.find(command);
  if (it != m_entries.end()) {
    // Must precede the erase, which destroys the message.
    if (m_loop != nullptr) m_loop->RemoveTimer(&it->second->message);
    m_entries.erase(it);
  }
  if (destroy) delete command;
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
  if (m_entries.count(command) == 0) return false;
  command->Execute();
  return true;
}

}  // namespace Wexel::GUI
