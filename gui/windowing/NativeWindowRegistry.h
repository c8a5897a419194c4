// The module's table of native windows: what X does not keep for us (style bits,
// owner, enabled flag, class name, the objects attached to a window), and the
// dispatch of X events to the window that receives them as messages.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/Geometry2D.h"
#include "gui/windowing/Events.h"
#include "gui/windowing/NativeTypes.h"

namespace Wexel::GUI {

// The window procedure of a native window that this module created.
class INativeWindowSink {
 public:
  // Handles one message and stores the answer in the event.
  virtual void OnNativeMessage(INativeEvent& event) = 0;

 protected:
  ~INativeWindowSink() = default;
};

struct NativeWindowRecord {
  NativeHandle handle = 0;
  // The thread that made the record: the only one that may use the window.
  std::thread::id thread = std::this_thread::get_id();
  bool ours = false;  // created by this module (not a foreign id with properties)
  NativeHandle owner = 0;
  NativeHandle parent = 0;  // for child windows
  std::uint32_t style = 0;
  std::uint32_t exStyle = 0;
  std::uint32_t classStyle = 0;
  std::string className;
  // A pop-up: no window manager frames or places it.
  bool popup = false;
  // Real windows: the visual and depth they were made with (the back buffer's copy
  // needs them), and a colormap made for the window.
  void* visual = nullptr;
  int depth = 0;
  unsigned long ownColormap = 0;
  // A real window without a back buffer: it is sent Paint instead (OpenGL views).
  bool paintsItself = false;
  // A real window whose parent is virtual: the X window it sits in (the parent's
  // real window); its bounds are kept in the parent's client area as a virtual
  // child's are.
  NativeHandle xParent = 0;
  // Inside a host's window that speaks XEmbed: the embedder, and whether it gave us
  // the keyboard (it keeps the X focus and forwards keys).
  NativeHandle embedder = 0;
  bool embedFocus = false;
  // Device pixels per unit of what the window shows, when it keeps a scale of its own
  // (a zoomed skin); 0: the display scale.
  double scale = 0;
  // The cursor defined on the window (real windows of ours).
  unsigned long cursor = 0;
  INativeWindowSink* sink = nullptr;
  // A widget that adopted the window: it sees every message first and hands on
  // to the sink what it does not take (CallNativeWindowSink).
  INativeWindowSink* hook = nullptr;
  void* inputContext = nullptr;  // the window's XIC
  // Properties.
  void* widget = nullptr;
  void* windowObject = nullptr;
  bool nullWindow = false;
  // Last geometry reported as Move and Size (client origin on the screen, size).
  Core::C2DPoint position{-32768, -32768};
  Core::C2DSize size{-1, -1};
  // Real windows of ours: the client size as the server last gave it (made, asked, configured),
  // so that a paint needs no round trip; negative after a resize of ours until asked again.
  Core::C2DSize serverSize{-1, -1};
  bool destroying = false;
  // X destroyed the window already (with a parent of another client).
  bool goneFromServer = false;
  // Virtual children: drawn into their real window's back buffer, never seen by X.
  bool isVirtual = false;
  Core::C2DRectangle bounds;  // in the parent's client area
  float opacity = 1.0f;
  // The virtual children on this window, bottom of the z-order first.
  std::vector<NativeHandle> children;
  // Run once when the window goes (ours: as it is destroyed; foreign: when the
  // server reports it gone).
  std::vector<std::pair<std::uint64_t, std::function<void()>>> destroyWatchers;
};

// Null when the module knows nothing of the handle. Records are used on the
// user-interface thread; the pointer stays valid until the window is destroyed.
NativeWindowRecord* FindNativeWindow(NativeHandle handle);
// The record of the handle, made for a foreign window when there is none.
NativeWindowRecord& GetOrAddNativeWindow(NativeHandle handle);
void RemoveNativeWindow(NativeHandle handle);
// Windows of this module whose owner is the handle.
std::vector<NativeHandle> GetOwnedNativeWindows(NativeHandle owner);
std::size_t GetNativeWindowCount();
// A window of ours that lies, through child windows of ours, in a window of another client (a
// host's): the host may destroy it with its own at any moment.
bool IsInForeignWindow(NativeHandle handle);

// A scale of the window's own for what opens over it (menus, tips); 0 or less forgets it.
void SetNativeWindowScale(NativeHandle handle, double scale);
// The scale of the nearest of the window and its parents that keeps one, else the
// display scale.
double GetNativeWindowScale(NativeHandle handle);

// Calls the function once when the window is destroyed; 0 for a window that does
// not exist. Foreign windows are watched through their structure events.
std::uint64_t WatchNativeWindowDestruction(NativeHandle handle, std::function<void()> watcher);
void UnwatchNativeWindowDestruction(NativeHandle handle, std::uint64_t watch);
// Runs and forgets the window's watchers.
void RunDestroyWatchers(NativeHandle handle);

// The window entry points (create, destroy, invalidate, message dispatch) run on
// the window's own thread: on any other they would race on the module's unlocked
// tables and make a loop of their own. A call from another thread is counted and
// refused (false); with the thread checks on (debug and sanitizer builds) it ends
// the process with a message. Other threads reach windows through their invokers.
bool CheckWindowThread(const NativeWindowRecord& record, const char* entryPoint);
std::size_t GetWindowThreadFaultCount();

// Sends the message to the window's procedure now; the answer, or 0 when the
// window has none.
std::intptr_t SendToNativeWindow(NativeHandle handle, std::uint32_t message, std::uintptr_t wParam,
                                 std::intptr_t lParam);
// The default processing of a window whose messages a widget took over: the
// window's own sink, when it still has one. Stores and returns the answer.
std::intptr_t CallNativeWindowSink(INativeEvent& event);

}  // namespace Wexel::GUI
