// Running calls on the thread that owns a window, and the module's bookkeeping
// of window class names.
#pragma once

#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

#include "core/CriticalSection.h"
#include "core/MessageTargetInvoker.h"
#include "gui/windowing/NativeTypes.h"

namespace Wexel::GUI {

// The invoker of a window or widget: calls travel through the message queue of
// the thread that set the window, which the thread's loop pumps. Calls made on
// that thread synchronously run at once; asynchronous ones run at the next round
// of its loop. A thread that waits in a synchronous call keeps serving calls sent
// to it. Without a window every call fails and an owned command is deleted.
class CWindowThreadInvoker : public System::CMessageTargetInvokerBase {
 public:
  CWindowThreadInvoker() = default;
  // Pending calls are dropped unrun.
  ~CWindowThreadInvoker() override;

  // Binds the invoker to the window, served by the calling thread's queue; a null
  // handle unbinds it (calls still pending stay until DetachWindow or DropPending).
  void SetWindow(NativeHandle window);
  NativeHandle GetWindow() const noexcept { return m_window; }
  // The window is going: later calls fail at once, pending ones run now, here.
  void DetachWindow();
  // Discards every pending call unrun.
  void DropPending();

 private:
  NativeHandle m_window = 0;
};

// The invoker of an adapted window that the module did not create (a host's
// window): bound to the calling thread while the parent window lives, so that
// calls fail once the parent is gone, as its hidden invoker window would.
class CThreadInvoker : public CWindowThreadInvoker {
 public:
  explicit CThreadInvoker(NativeHandle parent);
  ~CThreadInvoker() override;
  // Moves to the parent only when there is no window yet, or the parent is null
  // (which lets the current one go).
  void SetParentWindow(NativeHandle parent);

 private:
  void AttachToParent(NativeHandle parent);
  void OnParentDestroyed();

  NativeHandle m_parent = 0;
  std::uint64_t m_watch = 0;
};

// An object that adopted a window it did not create.
class IObjectAdapter {
 public:
  // Lets the window go; the adapter stays alive without one.
  virtual void Detach() = 0;
  virtual ~IObjectAdapter() = default;
};

// The live widget adapters of this module; those still alive when the module
// unloads are detached and deleted then.
class CWidgetAdapterRegistry {
 public:
  static CWidgetAdapterRegistry& GetInstance();
  CWidgetAdapterRegistry() = default;
  CWidgetAdapterRegistry(const CWidgetAdapterRegistry&) = delete;
  CWidgetAdapterRegistry& operator=(const CWidgetAdapterRegistry&) = delete;
  ~CWidgetAdapterRegistry();

  void Add(IObjectAdapter* adapter);
  // Removes every entry of the adapter.
  void Remove(IObjectAdapter* adapter);
  // Detaches and deletes every adapter, in the order they were added.
  void DetachAll();
  std::size_t GetCount();

 private:
  System::CCriticalSection m_lock;
  std::list<IObjectAdapter*> m_adapters;
};

// The class names registered by this module ("<module>::<suffix>") with their
// class style. X has no classes: this is the record that the Create path reads
// and that tests inspect.
class CWindowClassManager {
 public:
  static CWindowClassManager& GetInstance();
  // True when the name was not registered yet.
  bool Register(const std::string& name, std::uint32_t classStyle);
  bool IsRegistered(const std::string& name);
  void UnregisterAll();

 private:
  std::mutex m_mutex;
  std::unordered_map<std::string, std::uint32_t> m_classes;
};

// Class name suffixes.
constexpr const char* kFrameWindowClass = "_Wexel_GUI_FrameWindowClass_";
constexpr const char* kDialogWindowClass = "_Wexel_GUI_DialogWindowClass64_";
constexpr const char* kGenericWindowClass = "_Wexel_GUI_GenericWindowClass_";

}  // namespace Wexel::GUI
