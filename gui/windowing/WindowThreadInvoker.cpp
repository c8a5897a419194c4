#include "gui/windowing/WindowThreadInvoker.h"

namespace Wexel::GUI {

using System::CThreadMessageQueue;

CWindowThreadInvoker::~CWindowThreadInvoker() {
  CThreadMessageQueue::DestroyTarget(GetTarget());
  SetTarget(0);
  DropPendingCalls();
}

void CWindowThreadInvoker::SetWindow(NativeHandle window) {
  const System::MessageTarget old = GetTarget();
  if (window == m_window && (window == 0 || old != 0)) return;
  SetTarget(0);
  if (old != 0) CThreadMessageQueue::DestroyTarget(old);
  m_window = window;
  if (window != 0) SetTarget(CThreadMessageQueue::ForCurrentThread()->CreateTarget(this));
}

void CWindowThreadInvoker::DetachWindow() {
  const System::MessageTarget old = GetTarget();
  m_window = 0;
  // Clears the target first, so that the calls that run now cannot queue more.
  RunPendingCalls();
  if (old != 0) CThreadMessageQueue::DestroyTarget(old);
}

void CWindowThreadInvoker::DropPending() { DropPendingCalls(); }

CWindowClassManager& CWindowClassManager::GetInstance() {
  static CWindowClassManager manager;
  return manager;
}

bool CWindowClassManager::Register(const std::string& name, std::uint32_t classStyle) {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_classes.emplace(name, classStyle).second;
}

bool CWindowClassManager::IsRegistered(const std::string& name) {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_classes.count(name) != 0;
}

void CWindowClassManager::UnregisterAll() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_classes.clear();
}

}  // namespace Wexel::GUI
