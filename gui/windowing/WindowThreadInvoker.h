// Running calls on the thread that owns a window, and the module's bookkeeping
// of window class names.
#pragma once

#include <mutex>
#include <string>
#include <unordered_map>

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
