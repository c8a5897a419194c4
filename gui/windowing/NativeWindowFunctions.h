// Small functions over a native window handle: properties linking a handle to
// its objects, z-order, visibility, focus, geometry, styles, opacity, text,
// cursors, key and button state, system colours. They act on the calling thread,
// which must be the window's user-interface thread. A null handle gives the
// neutral answer (null, false, zero) and changes nothing.
#pragma once

#include <cstdint>
#include <string>

#include "core/Geometry2D.h"
#include "gui/windowing/Events.h"
#include "gui/windowing/NativeTypes.h"

namespace Wexel::GUI {

class INativeWindowSink;

// Pop-up windows: top-levels that no window manager places or decorates
// (override-redirect), typed for compositors.
enum class PopupKind { NotPopup, Menu, DropDown, Tooltip, DragImage };

// How a native window is made.
struct NativeWindowParams {
  std::string className;
  std::uint32_t classStyle = 0;
  std::uint32_t style = 0;
  std::uint32_t exStyle = 0;
  NativeHandle owner = 0;   // top-level windows: WM_TRANSIENT_FOR
  NativeHandle parent = 0;  // child windows (Style::Child): the X parent
  Core::C2DRectangle rect;
  // Drawn in the parent's back buffer instead of being an X window.
  bool virtualChild = false;
  // A pop-up top-level at rect (screen coordinates); owner: the window it belongs to.
  PopupKind popup = PopupKind::NotPopup;
  // Framed top-level windows: the title, set before a visible one is mapped, so that nobody
  // sees it untitled.
  std::string title;
  // Real windows: an X visual (Visual*) with its depth, as an OpenGL view chooses;
  // null for ours. Without a colormap (0) the window gets one of its own.
  void* visual = nullptr;
  int depth = 0;
  unsigned long colormap = 0;
  // A real X window even under a virtual parent (an OpenGL view): it sits in the
  // parent's real window at the parent's place and follows its moves, visibility
  // and destruction.
  bool ownXWindow = false;
  // Real windows only: no back buffer; damage and exposure reach the window as Paint
  // messages at the end of the loop's round (an OpenGL view draws its own pixels).
  bool paintsItself = false;
};

// Makes the window and, with a sink, runs Create through it (the sink attaches
// itself there). 0 when no X server is reachable or the sink answers -1 to Create.
NativeHandle CreateNativeWindow(const NativeWindowParams& params, INativeWindowSink* sink);
// Destroys the windows it owns, sends Destroy, destroys the X window, then sends
// NcDestroy. A window destroyed from inside its own handler stays usable as an
// object; only its handle goes.
void DestroyNativeWindow(NativeHandle handle);
// The handle names a live window (ours, or a foreign X window).
bool IsNativeWindow(NativeHandle handle);

// "<module address>::<text>": names private to this module.
std::string FormatModuleName(const char* text);

// Properties.
void* GetWidgetFromWindow(NativeHandle handle);
void* GetWindowObjectFromWindow(NativeHandle handle);
bool SetWidgetProperty(NativeHandle handle, void* widget);
bool SetWindowObjectProperty(NativeHandle handle, void* object);
bool IsNullWindow(NativeHandle handle);
void MarkNullWindow(NativeHandle handle, bool on);

// Z-order.
void RaiseNativeWindow(NativeHandle handle);
void LowerNativeWindow(NativeHandle handle);
void MakeNativeWindowTopMost(NativeHandle handle);
void PlaceNativeWindowBefore(NativeHandle handle, NativeHandle other);
void PlaceNativeWindowAfter(NativeHandle handle, NativeHandle other);

// State.
void ShowNativeWindow(NativeHandle handle, bool show);
// Our own flag: a disabled window gets no input. Sends Enable when it changes.
void EnableNativeWindow(NativeHandle handle, bool enable);
bool IsNativeWindowEnabled(NativeHandle handle);
void SetNativeFocus(NativeHandle handle);
bool HasNativeFocus(NativeHandle handle);
// Tab walking off our last (or, backwards, first) tab stop: a window inside an
// embedder that speaks XEmbed hands the focus on to the embedder's next (previous)
// stop. False when the window has no such embedder.
bool PassFocusToEmbedder(NativeHandle handle, bool backwards);
NativeHandle GetNativeFocus();
// The keyboard is with no window of a program: none, the pointer's or the root's (where it
// goes when the window that had it is unmapped without a window manager).
bool IsNativeFocusNowhere();
// The window holding the mouse capture in any of our trees, else the pop-up that
// holds the pointer grab; 0 for none.
NativeHandle GetNativeCapture();
bool IsNativeWindowVisible(NativeHandle handle);
bool IsChildWindow(NativeHandle handle);
bool HasTabStop(NativeHandle handle);
bool HasStyle(NativeHandle handle, std::uint32_t bits);
std::uint32_t GetNativeStyle(NativeHandle handle);
std::uint32_t GetNativeExStyle(NativeHandle handle);
void SetStyleBits(NativeHandle handle, std::uint32_t bits, bool on);
void SetExStyleBits(NativeHandle handle, std::uint32_t bits, bool on);
bool IsOpaqueNativeWindow(NativeHandle handle);
// _NET_WM_STATE_MODAL of a top-level window of ours (before or after it is mapped).
void SetNativeModalState(NativeHandle handle, bool modal);
// alpha = opacity x 255 truncated; above 254 the window is opaque again.
void SetNativeOpacity(NativeHandle handle, float opacity);
// The class name given at creation ("" for foreign windows).
std::string GetNativeClassName(NativeHandle handle);

// Owner and parent.
NativeHandle GetNativeOwner(NativeHandle handle);
void SetNativeOwner(NativeHandle handle, NativeHandle owner);
NativeHandle GetParentIfChild(NativeHandle handle);
// Moves a child window under another parent, keeping its position in the parent
// and everything inside it: virtual children among our windows, real ones
// (an editor root) between X windows, ours or a host's. Nothing for a null handle
// or a window that is not a child.
void SetNativeParent(NativeHandle child, NativeHandle parent);
NativeHandle GetTopLevelAncestor(NativeHandle handle);
// The active top-level window (_NET_ACTIVE_WINDOW, else the focus window).
NativeHandle GetActivePopup();
// Windows of the class "Message" own nothing.
bool IsMessageWindow(NativeHandle handle);
// Asks the window whether the screen point belongs to it: false only when it
// answers NcHitTest with -1 (transparent).
bool NativeHitTest(NativeHandle handle, Core::C2DPoint screenPoint);
void SendNativeMessage(NativeHandle handle, INativeEvent& event);
// Sends a key message to a window of another client (a host's window) as an X
// key event. Best effort: many programs ignore sent events.
void SendKeyToForeignWindow(NativeHandle handle, std::uint32_t message, std::uintptr_t keysym,
                            std::intptr_t lParam);

// Text: _NET_WM_NAME (UTF-8) and WM_NAME.
std::string GetNativeWindowText(NativeHandle handle);
void SetNativeWindowText(NativeHandle handle, const char* text);

// Geometry. The X window's size is the client size; the outer size adds the
// frame the window manager reports (_NET_FRAME_EXTENTS), nothing without one.
Core::C2DPoint GetNativeWindowPosition(NativeHandle handle);
Core::C2DPoint GetNativeClientOrigin(NativeHandle handle);
// A child window's screen position minus its parent's; (0, 0) for others.
Core::C2DPoint GetNativePositionInParent(NativeHandle handle);
// The position in the parent's client coordinates; the screen position without one.
Core::C2DPoint GetNativePositionInParentClient(NativeHandle handle);
Core::C2DSize GetNativeOuterSize(NativeHandle handle);
Core::C2DSize GetNativeClientSize(NativeHandle handle);
Core::C2DSize GetNativeSize(NativeHandle handle);
Core::C2DRectangle GetNativeClientArea(NativeHandle handle);
Core::C2DRectangle GetNativeClientBounds(NativeHandle handle);
void MoveTopLevelWindowBy(NativeHandle handle, Core::C2DPoint offset);
void MoveTopLevelWindowTo(NativeHandle handle, Core::C2DPoint position);
void MoveNativeWindowBy(NativeHandle handle, Core::C2DPoint offset);
void MoveNativeWindowTo(NativeHandle handle, Core::C2DPoint position);
void SetNativeOuterSize(NativeHandle handle, Core::C2DSize size);
void SetNativeClientSize(NativeHandle handle, Core::C2DSize size);
Core::C2DPoint NativeClientToScreen(NativeHandle handle, Core::C2DPoint point);
// The virtual screen: the root window's extent.
Core::C2DRectangle GetVirtualScreen();
// The part of the screen that windows may take: the current desktop's work area a
// window manager publishes (without its panels), else the whole screen.
Core::C2DRectangle GetWorkArea();
Core::C2DPoint ClampToVirtualScreen(const Core::C2DRectangle& rect);
Core::C2DPoint ClampToScreen(const Core::C2DRectangle& rect, const Core::C2DRectangle& screen);
Core::C2DPoint GetNativeCursorPosition();

// Cursors: index 0 "normal" to 13 "open_hand"; 0 outside the table or without a
// display. Cursors are made once and live as long as the connection.
unsigned long GetStandardCursor(int index);
const char* GetStandardCursorName(int index);
// A cursor that shows nothing, made once per connection like the standard ones.
unsigned long GetHiddenCursor();
void SetNativeWindowCursor(NativeHandle handle, unsigned long cursor);
// A cursor file (X cursor file or ".cur") at the display's default size; 0 for a
// null path or a file that cannot be loaded. The caller frees it (FreeNativeCursor).
unsigned long LoadCursorFromFile(const char* path);
// The cursor shown over our window under the pointer; set only when it differs.
// X has no cursor of the pointer: it is the cursor of the window the pointer is in.
unsigned long GetCurrentCursor();
void SetCurrentCursor(unsigned long cursor);
// The pointer entered or moved in one of our real windows (the current cursor's window).
void NotePointerWindow(NativeHandle real);
// Whether a pointer motion waits to be handed on at the next frame's time (motions come faster
// than frames are painted; the latest one of a frame is handed on).
bool IsPointerMotionPending();
// While an input event is handled, what it came from: the pointer (a button or a motion) or the
// keyboard; kNone outside one (a timer, a script run by one, a posted call).
enum class InputSource { kNone, kPointer, kKeyboard };
InputSource GetInputBeingHandled();

// No per-monitor awareness to switch on this platform: returns null, changes nothing.
void* SetThreadDpiAwareness(void* context);

// Keys, buttons, colours.
bool IsModifierKeyDown(int modifier);
void SetAsyncAltKeyState(bool on);
// 0 primary, 1 secondary, 2 middle; extra buttons have no state to query.
bool IsMouseButtonDown(int button);
struct SystemColor {
  std::uint8_t red, green, blue;
};
// 0 window text (black), 1 to 3 window background (white), else black.
SystemColor GetSystemColor(int kind);

}  // namespace Wexel::GUI
