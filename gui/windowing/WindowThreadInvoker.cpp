/*
 * Ties queued calls to the life of a window, and keeps lock-guarded records of adapters and class
 * names. Binding creates a message target on the calling thread's queue, so the thread that binds
 * is the one that serves the calls. An invoker for an adopted parent adds a destruction watch that
 * unbinds it when the parent goes. Pending calls are run by DetachWindow but discarded by the
 * destructors and by a change of parent.
 */
#include "gui/windowing/WindowThreadInvoker.h"

#include "gui/windowing/NativeWindowFunctions.h"
#include "gui/windowing/NativeWindowRegistry.h"

namespace Wexel::GUI {

using System::CThreadMessageQueue;

CWindowThreadInvoker::~CWindowThreadInvoker() {
  CThreadMessageQueue::DestroyTarget(GetTarget());
  SetTarget(0);
  DropPendingCalls();
}

void CWindowThreadInvoker::SetWindow(NativeHandle window) {
  const System::MessageTarget old = GetTarget();
  // The same window passes through when it has no target yet, so a repeated call can still create
  // one.
  if (window == m_window && (window == 0 || old != 0)) return;
  // The target is cleared before it is destroyed, so the invoker never holds one that is already
  // gone.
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

CThreadInvoker::CThreadInvoker(NativeHandle parent) { AttachToParent(parent); }

// The watch callback captures this, so it must be removed before the object goes.
CThreadInvoker::~CThreadInvoker() { AttachToParent(0); }

void CThreadInvoker::SetParentWindow(NativeHandle parent) {
  if (GetWindow() == 0 || parent == 0) AttachToParent(parent);
}

void CThreadInvoker::AttachToParent(NativeHandle parent) {
  if (m_watch != 0) UnwatchNativeWindowDestruction(m_parent, m_watch);
  m_watch = 0;
  m_parent = 0;
  SetWindow(0);
  DropPending();
  if (parent == 0 || !IsNativeWindow(parent)) return;
  m_watch = WatchNativeWindowDestruction(parent, [this] { OnParentDestroyed(); });
  // Without a watch the parent's end would go unnoticed, so the invoker stays unbound.
  if (m_watch == 0) return;
  m_parent = parent;
  SetWindow(parent);
}

void CThreadInvoker::OnParentDestroyed() {
  // The parent's destruction took the invoker's window with it: nothing more runs.
  m_watch = 0;
  m_parent = 0;
  SetWindow(0);
  DropPending();
}

CWidgetAdapterRegistry& CWidgetAdapterRegistry::GetInstance() {
  static CWidgetAdapterRegistry registry;
  return registry;
}

CWidgetAdapterRegistry::~CWidgetAdapterRegistry() { DetachAll(); }

void CWidgetAdapterRegistry::Add(IObjectAdapter* adapter) {
  System::CLockScope lock(m_lock);
  m_adapters.push_back(adapter);
}

void CWidgetAdapterRegistry::Remove(IObjectAdapter* adapter) {
  System::CLockScope lock(m_lock);
  m_adapters.remove(adapter);
}

void CWidgetAdapterRegistry::DetachAll() {
  // Taken out first: deleting an adapter removes it from the registry.
  std::list<IObjectAdapter*> adapters;
  {
    System::CLockScope lock(m_lock);
    adapters.swap(m_adapters);
  }
  // Runs without the lock; an adapter added meanwhile lands in the emptied member list and stays
  // registered.
  for (IObjectAdapter* adapter : adapters) {
    adapter->Detach();
    delete adapter;
  }
}

std::size_t CWidgetAdapterRegistry::GetCount() {
  System::CLockScope lock(m_lock);
  return m_adapters.size();
}

CWindowClassManager& CWindowClassManager::GetInstance() {
  static CWindowClassManager manager;
  return manager;
}

bool CWindowClassManager::Register(const std::string& name, std::uint32_t classStyle) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // A duplicate keeps its first style: registering a name with 1, then 2, returns false and leaves
  // 1.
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
