#include "gui/windowing/NativeWindowFunctions.h"

#include <X11/Xatom.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "core/ModuleFileName.h"
#include "gui/windowing/NativeWindowRegistry.h"
#include "gui/windowing/PopupGrab.h"
#include "gui/windowing/ResourcesManager.h"
#include "gui/windowing/VirtualChildren.h"
#include "gui/windowing/x11/X11Display.h"
#include "gui/windowing/x11/X11WindowAccess.h"
#include "gui/windowing/x11/XdndTarget.h"

namespace Wexel::GUI {

namespace X11Window {

Display* Dpy() {
  CX11Display& x = CX11Display::Get();
  return x.IsOpen() ? x.GetDisplay() : nullptr;
}

// X calls on a window id need a connection and a window; foreign ids may be gone.
// Virtual children have no X window: X calls on them are skipped.
Display* DpyFor(NativeHandle handle) { return handle != 0 && !IsVirtualHandle(handle) ? Dpy() : nullptr; }

Window Root(Display* d) { return DefaultRootWindow(d); }

Atom AtomOf(const char* name) { return CX11Display::Get().GetAtom(name); }

bool ReadCardinalsOfType(NativeHandle handle, const char* property, Atom wanted, long* out,
                         unsigned long count) {
  Display* d = DpyFor(handle);
  if (d == nullptr) return false;
  // A failed read says so in its reply.
  const CX11QuietErrors quiet(d);
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(d, handle, AtomOf(property), 0, static_cast<long>(count), False,
                                        wanted, &type, &format, &items, &after, &data);
  bool ok = status == Success && type == wanted && format == 32 && items == count && data != nullptr;
  if (ok) std::memcpy(out, data, count * sizeof(long));
  if (data != nullptr) XFree(data);
  return ok;
}

bool ReadCardinals(NativeHandle handle, const char* property, long* out, unsigned long count) {
  return ReadCardinalsOfType(handle, property, XA_CARDINAL, out, count);
}

FrameExtents GetFrameExtents(NativeHandle handle) {
  FrameExtents e;
  long v[4];
  if (ReadCardinals(handle, "_NET_FRAME_EXTENTS", v, 4)) {
    e.left = static_cast<int>(v[0]);
    e.right = static_cast<int>(v[1]);
    e.top = static_cast<int>(v[2]);
    e.bottom = static_cast<int>(v[3]);
  }
  return e;
}

bool GetAttributes(NativeHandle handle, XWindowAttributes& attributes) {
  Display* d = DpyFor(handle);
  if (d == nullptr) return false;
  if (!MayBeGone(handle)) return XGetWindowAttributes(d, handle, &attributes) != 0;
  const CX11QuietErrors quiet(d);
  return XGetWindowAttributes(d, handle, &attributes) != 0;
}

bool IsOurs(NativeHandle handle) {
  NativeWindowRecord* r = FindNativeWindow(handle);
  return r != nullptr && r->ours && !r->destroying;
}

bool MayBeGone(NativeHandle handle) { return !IsOurs(handle) || IsInForeignWindow(handle); }

void SetNetWmState(NativeHandle handle, const char* state, bool on) {
  Display* d = DpyFor(handle);
  if (d == nullptr) return;
  XWindowAttributes attributes;
  const Atom netState = AtomOf("_NET_WM_STATE");
  const Atom value = AtomOf(state);
  if (GetAttributes(handle, attributes) && attributes.map_state != IsUnmapped) {
    // A mapped window asks the window manager.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = handle;
    event.xclient.message_type = netState;
    event.xclient.format = 32;
    event.xclient.data.l[0] = on ? 1 : 0;
    event.xclient.data.l[1] = static_cast<long>(value);
    event.xclient.data.l[3] = 1;
    XSendEvent(d, Root(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  }
  // The property also states it, for before mapping and without a window manager.
  std::vector<Atom> states;
  {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, handle, netState, 0, 64, False, XA_ATOM, &type, &format, &items, &after,
                           &data) == Success &&
        data != nullptr && format == 32) {
      const auto* atoms = reinterpret_cast<const Atom*>(data);
      states.assign(atoms, atoms + items);
    }
    if (data != nullptr) XFree(data);
  }
  states.erase(std::remove(states.begin(), states.end(), value), states.end());
  if (on) states.push_back(value);
  XChangeProperty(d, handle, netState, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(states.data()), static_cast<int>(states.size()));
  XFlush(d);
}

// Motif hints, window type and size limits from the style bits.
void ApplyFrameHints(Display* d, Window w, const NativeWindowRecord& r, Core::C2DSize size) {
  enum : long { kFuncResize = 2, kFuncMove = 4, kFuncMinimize = 8, kFuncMaximize = 16, kFuncClose = 32 };
  enum : long {
    kDecBorder = 2,
    kDecResize = 4,
    kDecTitle = 8,
    kDecMenu = 16,
    kDecMinimize = 32,
    kDecMaximize = 64
  };
  long functions = kFuncMove;
  long decorations = 0;
  if (r.style & Style::Border) decorations |= kDecBorder;
  if ((r.style & Style::Caption) == Style::Caption) decorations |= kDecTitle;
  if (r.style & Style::SysMenu) decorations |= kDecMenu;
  if (r.style & Style::MinimizeBox) {
    decorations |= kDecMinimize;
    functions |= kFuncMinimize;
  }
  if (r.style & Style::MaximizeBox) {
    decorations |= kDecMaximize;
    functions |= kFuncMaximize;
  }
  if (r.style & Style::ThickFrame) {
    decorations |= kDecResize | kDecBorder;
    functions |= kFuncResize;
  }
  if ((r.classStyle & kClassNoClose) == 0) functions |= kFuncClose;
  const long motif[5] = {1 | 2, functions, decorations, 0, 0};
  const Atom motifAtom = AtomOf("_MOTIF_WM_HINTS");
  XChangeProperty(d, w, motifAtom, motifAtom, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(motif), 5);

  const char* typeName = (r.exStyle & ExStyle::ToolWindow) != 0 ? "_NET_WM_WINDOW_TYPE_UTILITY"
                         : r.owner != 0                         ? "_NET_WM_WINDOW_TYPE_DIALOG"
                                                                : "_NET_WM_WINDOW_TYPE_NORMAL";
  const Atom type = AtomOf(typeName);
  XChangeProperty(d, w, AtomOf("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&type), 1);

  XSizeHints hints{};
  hints.flags = PPosition | PSize;
  if ((r.style & Style::ThickFrame) == 0) {
    hints.flags |= PMinSize | PMaxSize;
    hints.min_width = hints.max_width = std::max(size.width, 1);
    hints.min_height = hints.max_height = std::max(size.height, 1);
  }
  XSetWMNormalHints(d, w, &hints);
}

// The window type tells a compositor how to treat the pop-up (shadows, fades);
// the transient hint names the window it belongs to.
void SetPopupHints(Display* d, Window w, const NativeWindowParams& p) {
  const char* typeName = p.popup == PopupKind::Tooltip     ? "_NET_WM_WINDOW_TYPE_TOOLTIP"
                         : p.popup == PopupKind::DropDown  ? "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU"
                         : p.popup == PopupKind::DragImage ? "_NET_WM_WINDOW_TYPE_DND"
                                                           : "_NET_WM_WINDOW_TYPE_POPUP_MENU";
  const Atom type = AtomOf(typeName);
  XChangeProperty(d, w, AtomOf("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&type), 1);
  const NativeHandle owner =
      GetTopLevelAncestor(IsVirtualHandle(p.owner) ? GetVirtualHost(p.owner) : p.owner);
  if (owner != 0) {
    CForeignTrap trap(d, owner);
    XSetTransientForHint(d, w, owner);
  }
}

// The window that owns a dialog: the outermost of our windows above the one given
// (a virtual widget's real window, then its parents while they are ours), so that
// disabling the owner disables everything of ours the user sees with it.
NativeHandle OwnerWindowOf(NativeHandle handle) {
  if (IsVirtualHandle(handle)) handle = GetVirtualHost(handle);
  while (handle != 0 && IsChildWindow(handle)) {
    const NativeHandle parent = GetParentIfChild(handle);
    const NativeWindowRecord* p = FindNativeWindow(parent);
    if (p == nullptr || !p->ours) break;
    handle = parent;
  }
  return handle;
}

void SendXEmbedMessage(Display* d, NativeHandle embedder, long message) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = embedder;
  event.xclient.message_type = AtomOf("_XEMBED");
  event.xclient.format = 32;
  event.xclient.data.l[0] = CurrentTime;
  event.xclient.data.l[1] = message;
  CX11ErrorTrap trap(d);
  XSendEvent(d, embedder, False, NoEventMask, &event);
}

// Tells an XEmbed embedder (a host's window) that we speak version 0 and are mapped.
void SetXEmbedInfo(Display* d, Window w) {
  const long info[2] = {0, 1};
  const Atom atom = AtomOf("_XEMBED_INFO");
  XChangeProperty(d, w, atom, atom, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(info), 2);
}

struct WindowVisual {
  Visual* visual;
  int depth;
  Colormap ownColormap;  // made for the window, freed with it
  unsigned long backgroundMask;
};

// Our own choice, never the parent's: a host's window may have a 32-bit visual,
// and a window that copied it would not match our back buffer's copy. The
// caller's visual (an OpenGL view's) comes with its depth and a colormap of its
// own unless one is given.
WindowVisual ChooseVisual(Display* d, const NativeWindowParams& p, XSetWindowAttributes& attributes) {
  const int screen = DefaultScreen(d);
  attributes.border_pixel = 0;
  if (p.visual == nullptr) {
    attributes.colormap = DefaultColormap(d, screen);
    attributes.background_pixel = WhitePixel(d, screen);
    return {DefaultVisual(d, screen), DefaultDepth(d, screen), 0, CWBackPixel};
  }
  auto* visual = static_cast<Visual*>(p.visual);
  Colormap own = 0;
  attributes.colormap = p.colormap;
  if (p.colormap == 0) attributes.colormap = own = XCreateColormap(d, Root(d), visual, AllocNone);
  // No background: what the view draws is all there is, with no white flash first.
  return {visual, p.depth, own, 0};
}

void UpdateSizeLimits(NativeHandle handle, Core::C2DSize size) {
  NativeWindowRecord* r = FindNativeWindow(handle);
  Display* d = DpyFor(handle);
  if (r == nullptr || !r->ours || d == nullptr || (r->style & Style::Child) != 0 || r->popup) return;
  ApplyFrameHints(d, handle, *r, size);
}

}  // namespace X11Window

using namespace X11Window;

// ---------------------------------------------------------------- creation

namespace {

// Above the others when topmost; a tool window lives in its owner's entry of the task bar.
void SetExtendedStyleStates(Window w, std::uint32_t exStyle) {
  if (exStyle & ExStyle::TopMost) SetNetWmState(w, "_NET_WM_STATE_ABOVE", true);
  if (exStyle & ExStyle::ToolWindow) SetNetWmState(w, "_NET_WM_STATE_SKIP_TASKBAR", true);
}

// What a framed top-level window tells the window manager before it is first mapped: the title
// among it, so that nobody sees it untitled.
void SetTopLevelProperties(Display* d, Window w, const NativeWindowRecord& r, const NativeWindowParams& p,
                           Core::C2DSize size) {
  Atom protocols[] = {AtomOf("WM_DELETE_WINDOW")};
  XSetWMProtocols(d, w, protocols, 1);
  if (r.owner != 0) {
    CForeignTrap trap(d, GetTopLevelAncestor(r.owner));
    XSetTransientForHint(d, w, GetTopLevelAncestor(r.owner));
  }
  ApplyFrameHints(d, w, r, size);
  const long pid = static_cast<long>(getpid());
  XChangeProperty(d, w, AtomOf("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  SetExtendedStyleStates(w, p.exStyle);
  if (!p.title.empty()) SetNativeWindowText(w, p.title.c_str());
}

}  // namespace

NativeHandle CreateNativeWindow(const NativeWindowParams& p, INativeWindowSink* sink) {
  if (p.virtualChild || (IsVirtualHandle(p.parent) && !p.ownXWindow)) return CreateVirtualWindow(p, sink);
  Display* d = CX11Display::Get().GetDisplay();
  if (d == nullptr) return 0;
  const CX11ErrorScope errors;
  const bool child = (p.style & Style::Child) != 0;
  if (child && !IsNativeWindow(p.parent)) return 0;
  if (const NativeWindowRecord* parent = FindNativeWindow(p.parent);
      parent != nullptr && parent->ours && !CheckWindowThread(*parent, "a window creation"))
    return 0;
  // Under a virtual parent the X window sits in the parent's real window.
  const bool inVirtual = child && IsVirtualHandle(p.parent);
  const Window xParent = inVirtual ? GetVirtualHost(p.parent) : child ? p.parent : Root(d);
  if (xParent == 0) return 0;
  Core::C2DPoint at{p.rect.x, p.rect.y};
  if (inVirtual) {
    const Core::C2DPoint offset = GetOffsetInHost(p.parent);
    at = {at.x + offset.x, at.y + offset.y};
  }

  XSetWindowAttributes attributes{};
  attributes.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                          PointerMotionMask | EnterWindowMask | LeaveWindowMask | ExposureMask |
                          StructureNotifyMask | FocusChangeMask;
  const unsigned width = static_cast<unsigned>(std::max(p.rect.width, 1));
  const unsigned height = static_cast<unsigned>(std::max(p.rect.height, 1));
  const bool popup = !child && p.popup != PopupKind::NotPopup;
  const WindowVisual visual = ChooseVisual(d, p, attributes);
  unsigned long mask = CWEventMask | CWColormap | CWBorderPixel | visual.backgroundMask;
  if (popup) {
    // Placed by us where the menu or list belongs, above everything, and never framed.
    attributes.override_redirect = True;
    attributes.save_under = True;
    mask |= CWOverrideRedirect | CWSaveUnder;
  }
  Window w = 0;
  {
    // A host's window may be gone already.
    CForeignTrap trap(d, xParent == Root(d) ? 0 : xParent);
    w = XCreateWindow(d, xParent, at.x, at.y, width, height, 0, visual.depth, InputOutput, visual.visual,
                      mask, &attributes);
    if (trap.HadError() && w != 0) {
      XDestroyWindow(d, w);
      w = 0;
    }
  }
  if (w == 0) {
    if (visual.ownColormap != 0) XFreeColormap(d, visual.ownColormap);
    return 0;
  }

  NativeWindowRecord& r = GetOrAddNativeWindow(w);
  r.ours = true;
  // A dialog's owner is a window of its own, as on the desktop, never a widget in one.
  r.owner = child ? 0 : popup ? p.owner : OwnerWindowOf(p.owner);
  r.parent = child ? p.parent : 0;
  r.style = p.style;
  r.exStyle = p.exStyle;
  r.classStyle = p.classStyle;
  r.className = p.className;
  r.sink = sink;
  r.popup = popup;
  r.visual = visual.visual;
  r.depth = visual.depth;
  r.ownColormap = visual.ownColormap;
  r.serverSize = {static_cast<int>(width), static_cast<int>(height)};
  r.paintsItself = p.paintsItself;
  if (inVirtual) {
    r.xParent = xParent;
    r.bounds = p.rect;
    FindNativeWindow(p.parent)->children.push_back(w);
  }

  if (child && !inVirtual && !IsOurs(xParent)) SetXEmbedInfo(d, w);
  if (popup) {
    SetPopupHints(d, w, p);
  } else if (!child) {
    SetTopLevelProperties(d, w, r, p, {static_cast<int>(width), static_cast<int>(height)});
  }
  if (XIM im = CX11Display::Get().GetInputMethod()) {
    r.inputContext = XCreateIC(im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, w,
                               XNFocusWindow, w, nullptr);
    long filter = 0;
    if (r.inputContext != nullptr &&
        XGetICValues(static_cast<XIC>(r.inputContext), XNFilterEvents, &filter, nullptr) == nullptr &&
        filter != 0) {
      attributes.event_mask |= filter;
      XChangeWindowAttributes(d, w, CWEventMask, &attributes);
    }
  }

  Core::C2DRectangle rect = p.rect;
  if (SendToNativeWindow(w, Message::Create, 0, reinterpret_cast<std::intptr_t>(&rect)) == -1) {
    DestroyNativeWindow(w);
    return 0;
  }
  if (!IsOurs(w)) return 0;
  // As a new window is told its first size and position.
  NativeWindowRecord* again = FindNativeWindow(w);
  again->size = {static_cast<int>(width), static_cast<int>(height)};
  SendToNativeWindow(w, Message::Size, 0, PackPoint(again->size.width, again->size.height));
  if (NativeWindowRecord* r3 = FindNativeWindow(w)) {
    r3->position = child ? Core::C2DPoint{p.rect.x, p.rect.y} : GetNativeClientOrigin(w);
    SendToNativeWindow(w, Message::Move, 0, PackPoint(r3->position.x, r3->position.y));
  }
  if (IsOurs(w) && (p.style & Style::Visible) != 0 && (!inVirtual || IsVirtualWindowVisible(p.parent)))
    XMapWindow(d, w);
  XFlush(d);
  return IsOurs(w) ? w : 0;
}

void DestroyNativeWindow(NativeHandle handle) {
  if (IsVirtualHandle(handle)) {
    DestroyVirtualWindow(handle);
    return;
  }
  NativeWindowRecord* r = FindNativeWindow(handle);
  if (r == nullptr || !r->ours || r->destroying || !CheckWindowThread(*r, "a window destruction")) return;
  const CX11ErrorScope errors;
  ReleaseVirtualCapture(handle);
  r = FindNativeWindow(handle);
  if (r == nullptr || r->destroying) return;
  r->destroying = true;
  for (NativeHandle owned : GetOwnedNativeWindows(handle)) DestroyNativeWindow(owned);
  RunDestroyWatchers(handle);
  SendToNativeWindow(handle, Message::Destroy, 0, 0);
  r = FindNativeWindow(handle);
  if (Display* d = Dpy()) {
    if (r != nullptr && r->inputContext != nullptr) XDestroyIC(static_cast<XIC>(r->inputContext));
    if (r != nullptr) r->inputContext = nullptr;
    if (r == nullptr || !r->goneFromServer) XDestroyWindow(d, handle);
    if (r != nullptr && r->ownColormap != 0) XFreeColormap(d, r->ownColormap);
    // Waits for the answer inside the error scope: when a host has destroyed its window
    // first, the error for ours arrives now and is contained, not later at a read with
    // no handler of ours in place.
    XSync(d, False);
  }
  SendToNativeWindow(handle, Message::NcDestroy, 0, 0);
  ForgetVirtualHost(handle);
  if (NativeWindowRecord* again = FindNativeWindow(handle); again != nullptr && again->xParent != 0) {
    if (NativeWindowRecord* parent = FindNativeWindow(again->parent)) {
      auto& c = parent->children;
      c.erase(std::remove(c.begin(), c.end(), handle), c.end());
    }
  }
  RemoveNativeWindow(handle);
}

bool IsNativeWindow(NativeHandle handle) {
  if (handle == 0) return false;
  if (NativeWindowRecord* r = FindNativeWindow(handle); r != nullptr && r->ours) return !r->destroying;
  XWindowAttributes attributes;
  return GetAttributes(handle, attributes);
}

std::string FormatModuleName(const char* text) {
  static const System::CModuleFileName module(reinterpret_cast<const void*>(&FormatModuleName));
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, "%p", module.GetModuleHandle());
  return std::string(prefix) + "::" + (text != nullptr ? text : "");
}

// ---------------------------------------------------------------- properties

void* GetWidgetFromWindow(NativeHandle handle) {
  NativeWindowRecord* r = FindNativeWindow(handle);
  return r != nullptr ? r->widget : nullptr;
}

void* GetWindowObjectFromWindow(NativeHandle handle) {
  NativeWindowRecord* r = FindNativeWindow(handle);
  return r != nullptr ? r->windowObject : nullptr;
}

bool SetWidgetProperty(NativeHandle handle, void* widget) {
  if (handle == 0) return false;
  if (widget == nullptr) {
    if (NativeWindowRecord* r = FindNativeWindow(handle)) r->widget = nullptr;
    return true;
  }
  GetOrAddNativeWindow(handle).widget = widget;
  return true;
}

bool SetWindowObjectProperty(NativeHandle handle, void* object) {
  if (handle == 0) return false;
  if (object == nullptr) {
    if (NativeWindowRecord* r = FindNativeWindow(handle)) r->windowObject = nullptr;
    return true;
  }
  GetOrAddNativeWindow(handle).windowObject = object;
  return true;
}

bool IsNullWindow(NativeHandle handle) {
  NativeWindowRecord* r = FindNativeWindow(handle);
  return r != nullptr && r->nullWindow;
}

void MarkNullWindow(NativeHandle handle, bool on) {
  if (handle == 0) return;
  if (on)
    GetOrAddNativeWindow(handle).nullWindow = true;
  else if (NativeWindowRecord* r = FindNativeWindow(handle))
    r->nullWindow = false;
}

// ---------------------------------------------------------------- z-order

void RaiseNativeWindow(NativeHandle handle) {
  if (IsVirtualHandle(handle)) return RaiseVirtualWindow(handle);
  if (Display* d = DpyFor(handle)) {
    CForeignTrap trap(d, handle);
    XRaiseWindow(d, handle);
    XFlush(d);
  }
}

void LowerNativeWindow(NativeHandle handle) {
  if (IsVirtualHandle(handle)) return LowerVirtualWindow(handle);
  if (Display* d = DpyFor(handle)) {
    CForeignTrap trap(d, handle);
    XLowerWindow(d, handle);
    XFlush(d);
  }
}

void MakeNativeWindowTopMost(NativeHandle handle) {
  NativeWindowRecord* r = FindNativeWindow(handle);
  if (r == nullptr || !r->ours) return;
  r->exStyle |= ExStyle::TopMost;
  SetNetWmState(handle, "_NET_WM_STATE_ABOVE", true);
  RaiseNativeWindow(handle);
}

void PlaceNativeWindowBefore(NativeHandle handle, NativeHandle other) {
  if (IsVirtualHandle(handle)) return PlaceVirtualWindowAbove(handle, other);
  Display* d = DpyFor(handle);
  if (d == nullptr || other == 0) return;
  CForeignTrap trap(d, handle, other);
  Window windows[2] = {handle, other};
  XRestackWindows(d, windows, 2);
  XFlush(d);
}

void PlaceNativeWindowAfter(NativeHandle handle, NativeHandle other) {
  if (IsVirtualHandle(handle)) return PlaceVirtualWindowBelow(handle, other);
  Display* d = DpyFor(handle);
  if (d == nullptr || other == 0) return;
  CForeignTrap trap(d, handle, other);
  Window windows[2] = {other, handle};
  XRestackWindows(d, windows, 2);
  XFlush(d);
}

// ---------------------------------------------------------------- state

void ShowNativeWindow(NativeHandle handle, bool show) {
  if (IsVirtualHandle(handle)) return ShowVirtualWindow(handle, show);
  Display* d = DpyFor(handle);
  NativeWindowRecord* r = FindNativeWindow(handle);
  if (d == nullptr || r == nullptr || !r->ours || r->destroying) return;
  if (r->xParent != 0) {
    r->style = show ? r->style | Style::Visible : r->style & ~Style::Visible;
    return FollowVirtualParent(handle);
  }
  CForeignTrap trap(d, handle);
  if (show) {
    r->style |= Style::Visible;
    XMapWindow(d, handle);
  } else {
    r->style &= ~Style::Visible;
    XUnmapWindow(d, handle);
    // An unmapped window loses the pointer grab: the capture inside goes with it.
    ReleaseVirtualCapture(handle);
  }
  XFlush(d);
}

void EnableNativeWindow(NativeHandle handle, bool enable) {
  NativeWindowRecord* r = FindNativeWindow(handle);
  if (r == nullptr || !r->ours || r->destroying) return;
  const bool was = (r->style & Style::Disabled) == 0;
  if (was == enable) return;
  if (enable)
    r->style &= ~Style::Disabled;
  else
    r->style |= Style::Disabled;
  if (!enable) DropVirtualFocusFrom(handle);
  SendToNativeWindow(handle, Message::Enable, enable ? 1 : 0, 0);
}

bool IsNativeWindowEnabled(NativeHandle handle) {
  NativeWindowRecord* r = FindNativeWindow(handle);
  if (r == nullptr || !r->ours) return handle != 0;
  return (r->style & Style::Disabled) == 0;
}

void SetNativeFocus(NativeHandle handle) {
  if (IsVirtualHandle(handle)) return SetVirtualFocus(handle);
  Display* d = Dpy();
  if (d == nullptr) return;
  // An XEmbed embedder keeps the X focus: it is asked for the keyboard instead.
  if (NativeWindowRecord* r = FindNativeWindow(handle); r != nullptr && r->ours && r->embedder != 0) {
    SendXEmbedMessage(d, r->embedder, 3 /* request focus */);
    return;
  }
  CX11ErrorTrap trap(d);
  // Not viewable windows cannot take the focus; the trap swallows that refusal.
  XSetInputFocus(d, handle != 0 ? handle : PointerRoot, RevertToParent, CurrentTime);
  XFlush(d);
}

bool PassFocusToEmbedder(NativeHandle handle, bool backwards) {
  NativeWindowRecord* r = FindNativeWindow(handle);
  Display* d = Dpy();
  if (r == nullptr || !r->ours || r->embedder == 0 || d == nullptr) return false;
  enum : long { kFocusNext = 6, kFocusPrev = 7 };
  SendXEmbedMessage(d, r->embedder, backwards ? kFocusPrev : kFocusNext);
  XFlush(d);
  return true;
}

NativeHandle GetNativeCapture() {
  const NativeHandle capture = FindAnyVirtualCapture();
  return capture != 0 ? capture : GetPopupGrabTop();
}

NativeHandle GetNativeFocus() {
  Display* d = Dpy();
  if (d == nullptr) return 0;
  Window focus = None;
  int revert = 0;
  XGetInputFocus(d, &focus, &revert);
  return focus == PointerRoot ? 0 : focus;
}

bool IsNativeFocusNowhere() {
  Display* d = Dpy();
  if (d == nullptr) return true;
  Window focus = None;
  int revert = 0;
  XGetInputFocus(d, &focus, &revert);
  return focus == None || focus == PointerRoot || focus == DefaultRootWindow(d);
}

bool HasNativeFocus(NativeHandle handle) {
  if (IsVirtualHandle(handle)) return GetVirtualFocus(handle) == handle;
  if (NativeWindowRecord* r = FindNativeWindow(handle); r != nullptr && r->embedder != 0)
    return r->embedFocus;
  return handle != 0 && GetNativeFocus() == handle;
}

bool IsNativeWindowVisible(NativeHandle handle) {
  if (IsVirtualHandle(handle)) return IsVirtualWindowVisible(handle);
  XWindowAttributes attributes;
  return GetAttributes(handle, attributes) && attributes.map_state == IsViewable;
}

std::uint32_t GetNativeStyle(NativeHandle handle) {
  NativeWindowRecord* r = FindNativeWindow(handle);
  return r != nullptr ? r->style : 0;
}

std::uint32_t GetNativeExStyle(NativeHandle handle) {
  NativeWindowRecord* r = FindNativeWindow(handle);
  return r != nullptr ? r->exStyle : 0;
}

bool IsChildWindow(NativeHandle handle) { return (GetNativeStyle(handle) & Style::Child) != 0; }
bool HasTabStop(NativeHandle handle) { return (GetNativeStyle(handle) & Style::TabStop) != 0; }
bool HasStyle(NativeHandle handle, std::uint32_t bits) { return (GetNativeStyle(handle) & bits) != 0; }

void SetStyleBits(NativeHandle handle, std::uint32_t bits, bool on) {
  if (NativeWindowRecord* r = FindNativeWindow(handle)) r->style = on ? r->style | bits : r->style & ~bits;
}

void SetExStyleBits(NativeHandle handle, std::uint32_t bits, bool on) {
  if (NativeWindowRecord* r = FindNativeWindow(handle))
    r->exStyle = on ? r->exStyle | bits : r->exStyle & ~bits;
}

bool IsOpaqueNativeWindow(NativeHandle handle) { return (GetNativeExStyle(handle) & ExStyle::Layered) == 0; }

void SetNativeModalState(NativeHandle handle, bool modal) {
  NativeWindowRecord* r = FindNativeWindow(handle);
  if (r == nullptr || !r->ours || r->isVirtual) return;
  SetNetWmState(handle, "_NET_WM_STATE_MODAL", modal);
}

void SetNativeOpacity(NativeHandle handle, float opacity) {
  if (IsVirtualHandle(handle)) return SetVirtualOpacity(handle, std::clamp(opacity, 0.0f, 1.0f));
  NativeWindowRecord* r = FindNativeWindow(handle);
  Display* d = DpyFor(handle);
  if (r == nullptr || !r->ours || d == nullptr) return;
  const auto alpha = static_cast<unsigned>(std::clamp(opacity, 0.0f, 1.0f) * 255.0f);
  const Atom property = AtomOf("_NET_WM_WINDOW_OPACITY");
  if (alpha > 254) {
    r->exStyle &= ~ExStyle::Layered;
    XDeleteProperty(d, handle, property);
  } else {
    r->exStyle |= ExStyle::Layered;
    // 0..255 spread over 0..0xFFFFFFFF.
    const long value = static_cast<long>(static_cast<unsigned long>(alpha) * 0x01010101UL);
    XChangeProperty(d, handle, property, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
  }
  XFlush(d);
}

std::string GetNativeClassName(NativeHandle handle) {
  NativeWindowRecord* r = FindNativeWindow(handle);
  return r != nullptr ? r->className : std::string();
}

// ---------------------------------------------------------------- owner, parent

NativeHandle GetNativeOwner(NativeHandle handle) {
  NativeWindowRecord* r = FindNativeWindow(handle);
  return r != nullptr && r->ours ? r->owner : 0;
}

void SetNativeOwner(NativeHandle handle, NativeHandle owner) {
  NativeWindowRecord* r = FindNativeWindow(handle);
  Display* d = DpyFor(handle);
  if (r == nullptr || !r->ours || d == nullptr || (r->style & Style::Child) != 0) return;
  owner = r->popup ? owner : OwnerWindowOf(owner);
  r->owner = owner;
  if (owner != 0)
    XSetTransientForHint(d, handle, GetTopLevelAncestor(owner));
  else
    XDeleteProperty(d, handle, XA_WM_TRANSIENT_FOR);
  XFlush(d);
}

void PlaceRealChildWindow(NativeHandle real, NativeHandle xParent, Core::C2DPoint at, bool shown) {
  NativeWindowRecord* r = FindNativeWindow(real);
  Display* d = Dpy();
  if (r == nullptr || r->xParent == 0 || r->destroying || d == nullptr) return;
  if (xParent != 0 && xParent != r->xParent) {
    XReparentWindow(d, real, xParent, at.x, at.y);
    r->xParent = xParent;
  } else {
    XMoveWindow(d, real, at.x, at.y);
  }
  shown = shown && xParent != 0 && (r->style & Style::Visible) != 0;
  if (shown)
    XMapWindow(d, real);
  else
    XUnmapWindow(d, real);
  XFlush(d);
}

void SetNativeParent(NativeHandle child, NativeHandle parent) {
  if (child == 0 || !IsChildWindow(child)) return;
  if (IsVirtualHandle(child)) {
    SetVirtualParent(child, parent);
    return;
  }
  NativeWindowRecord* r = FindNativeWindow(child);
  Display* d = Dpy();
  if (r == nullptr || !r->ours || r->destroying || d == nullptr || parent == 0 || IsVirtualHandle(parent) ||
      parent == r->parent || !CheckWindowThread(*r, "a parent change"))
    return;
  const CX11ErrorScope errors;
  XWindowAttributes attributes;
  if (!GetAttributes(child, attributes)) return;
  {
    // A host's window may be gone: the window then stays where it was.
    CForeignTrap trap(d, parent);
    XReparentWindow(d, child, parent, attributes.x, attributes.y);
    if (trap.HadError()) return;
  }
  if (NativeWindowRecord* again = FindNativeWindow(child)) {
    again->parent = parent;
    // A new host: whether it speaks XEmbed is heard afresh.
    again->embedder = 0;
    again->embedFocus = false;
  }
  if (!IsOurs(parent)) SetXEmbedInfo(d, child);
  // Drops follow the window into its new host.
  RefreshXdndAwareness(child);
  XFlush(d);
}

NativeHandle GetParentIfChild(NativeHandle handle) {
  NativeWindowRecord* r = FindNativeWindow(handle);
  return r != nullptr && (r->style & Style::Child) != 0 ? r->parent : 0;
}

NativeHandle GetTopLevelAncestor(NativeHandle handle) {
  while (handle != 0 && IsChildWindow(handle)) handle = GetParentIfChild(handle);
  return handle;
}

NativeHandle GetActivePopup() {
  Display* d = Dpy();
  if (d == nullptr) return 0;
  long active = 0;
  if (ReadCardinalsOfType(Root(d), "_NET_ACTIVE_WINDOW", XA_WINDOW, &active, 1) && active != 0)
    return static_cast<NativeHandle>(active);
  return GetNativeFocus();
}

bool IsMessageWindow(NativeHandle handle) { return handle != 0 && GetNativeClassName(handle) == "Message"; }

bool NativeHitTest(NativeHandle handle, Core::C2DPoint screenPoint) {
  return SendToNativeWindow(handle, Message::NcHitTest, 0, PackPoint(screenPoint.x, screenPoint.y)) != -1;
}

void SendNativeMessage(NativeHandle handle, INativeEvent& event) {
  if (handle == 0) return;
  event.SetResult(SendToNativeWindow(handle, event.GetMessage(), event.GetWParam(), event.GetLParam()));
}

void SendKeyToForeignWindow(NativeHandle handle, std::uint32_t message, std::uintptr_t keysym,
                            std::intptr_t lParam) {
  Display* d = DpyFor(handle);
  if (d == nullptr || (message != Message::KeyDown && message != Message::KeyUp)) return;
  const KeyCode code = XKeysymToKeycode(d, static_cast<KeySym>(keysym));
  if (code == 0) return;
  XEvent event{};
  event.xkey.type = message == Message::KeyDown ? KeyPress : KeyRelease;
  event.xkey.display = d;
  event.xkey.window = handle;
  event.xkey.root = Root(d);
  event.xkey.subwindow = None;
  event.xkey.time = CurrentTime;
  event.xkey.same_screen = True;
  event.xkey.keycode = code;
  event.xkey.state = (lParam & kKeyStateValid) != 0 ? static_cast<unsigned>((lParam >> 32) & 0xFFFF) : 0;
  CX11ErrorTrap trap(d);
  XSendEvent(d, handle, True, message == Message::KeyDown ? KeyPressMask : KeyReleaseMask, &event);
  XFlush(d);
}

// ---------------------------------------------------------------- text

std::string GetNativeWindowText(NativeHandle handle) {
  Display* d = DpyFor(handle);
  if (d == nullptr) return {};
  CX11ErrorTrap trap(d);
  std::string text;
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, handle, AtomOf("_NET_WM_NAME"), 0, 1 << 16, False, AtomOf("UTF8_STRING"), &type,
                         &format, &items, &after, &data) == Success &&
      data != nullptr && format == 8) {
    text.assign(reinterpret_cast<const char*>(data), items);
  } else {
    if (data != nullptr) XFree(data);
    data = nullptr;
    char* name = nullptr;
    if (XFetchName(d, handle, &name) != 0 && name != nullptr) {
      text = name;
      XFree(name);
    }
  }
  if (data != nullptr) XFree(data);
  return trap.HadError() ? std::string() : text;
}

void SetNativeWindowText(NativeHandle handle, const char* text) {
  Display* d = DpyFor(handle);
  if (d == nullptr) return;
  CForeignTrap trap(d, handle);
  const char* t = text != nullptr ? text : "";
  XChangeProperty(d, handle, AtomOf("_NET_WM_NAME"), AtomOf("UTF8_STRING"), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(t), static_cast<int>(std::strlen(t)));
  // WM_NAME for older window managers: Latin-1 when it fits, else compound text.
  char* list[] = {const_cast<char*>(t)};
  XTextProperty name{};
  // A positive answer counts characters it could not convert; the rest is set.
  if (Xutf8TextListToTextProperty(d, list, 1, XStdICCTextStyle, &name) >= Success && name.value != nullptr) {
    XSetWMName(d, handle, &name);
    XFree(name.value);
  }
  XFlush(d);
}

}  // namespace Wexel::GUI
