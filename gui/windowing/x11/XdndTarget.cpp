/*
 * Receives drags from other programs and turns their messages into calls on our drop targets.
 * Registering a site puts the XDND properties on our outermost window, and on a host's top-level
 * when ours is embedded, so that sources address us. HandleXdndMessage then drives the one session
 * in g_session: an enter opens it, positions move it between targets and are answered with a
 * status, and a leave or a drop closes it. Through the session's clipboard the targets reach the
 * source's data.
 */
#include "gui/windowing/x11/XdndTarget.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "gui/windowing/DragDropBases.h"
#include "gui/windowing/DragDropHelper.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "gui/windowing/NativeWindowRegistry.h"
#include "gui/windowing/VirtualChildren.h"
#include "gui/windowing/x11/X11Clipboard.h"
#include "gui/windowing/x11/X11Display.h"
#include "gui/windowing/x11/X11WindowAccess.h"

namespace Wexel::GUI {

namespace {

// A source announcing more types than this is cut short.
constexpr unsigned long kMaxTypes = 512;

struct CSite {
  NativeHandle window;
  CDragDropHelper* helper;
};

// The drag from another program now over one of our top-level windows.
struct CDropSession {
  // 0 while no drag is under way.
  Window source = 0;
  // Our outermost window the drag is over, and the window the source addresses (the
  // same, or the host's window that names ours as its proxy).
  Window topLevel = 0;
  Window addressed = 0;
  std::unique_ptr<CX11ClipboardBackend> backend;
  std::unique_ptr<System::CClipboard> clipboard;
  CDragDropHelper* site = nullptr;
  IDragDropTarget* target = nullptr;
  Core::C2DPoint client;
  std::uint32_t keys = 0;
  // The one operation the source proposed in its last position.
  int allowed = 0;
};

// A host's top-level window that sends its drags to our editor root inside it.
struct CProxy {
  Window host;
  NativeHandle root;
};

// The helpers are held by plain pointer, so one must be revoked before it is destroyed.
std::vector<CSite> g_sites;
CDropSession g_session;
std::vector<CProxy> g_proxies;
// Limits on what a drop's source hands over.
std::uint64_t g_maxDropBytes = 64ull << 20;
// In milliseconds. Like the byte limit, 64 MiB at the start, it is handed to the backend when a
// drag enters.
int g_dropTimeoutMs = 2000;

// Our outermost window over the handle: a top-level, or an editor root inside a host.
NativeHandle OurRoot(NativeHandle window) {
  for (;;) {
    const NativeHandle parent = GetParentIfChild(window);
    const NativeWindowRecord* record = parent != 0 ? FindNativeWindow(parent) : nullptr;
    // A parent that is unknown or foreign ends the climb, so a window embedded in a host is its
    // own root.
    if (record == nullptr || !record->ours) return window;
    window = parent;
  }
}

void SetWindowItem(Display* d, Window window, const char* property, Atom type, long value) {
  XChangeProperty(d, window, X11Window::AtomOf(property), type, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&value), 1);
}

// True for a property of whatever type and length. value is written just for a single 32-bit item
// and otherwise keeps what the caller put in.
bool HasWindowProperty(Display* d, Window window, const char* property, long* value = nullptr) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const bool read = XGetWindowProperty(d, window, X11Window::AtomOf(property), 0, 1, False, AnyPropertyType,
                                       &type, &format, &items, &after, &data) == Success &&
                    type != None;
  if (read && value != nullptr && data != nullptr && format == 32 && items == 1)
    *value = *reinterpret_cast<const long*>(data);
  if (data != nullptr) XFree(data);
  return read;
}

// The host's top-level over our root: the highest ancestor a window manager manages,
// else the one below the root window.
Window HostTopLevel(Display* d, Window window) {
  const Window screenRoot = DefaultRootWindow(d);
  Window highest = 0, managed = 0;
  // Example: our root sits in a client window with WM_STATE, inside a window manager's frame. The
  // climb visits the client, then the frame; managed ends as the client, highest as the frame, and
  // the client is returned.
  for (int depth = 0; depth < 32 && window != screenRoot; ++depth) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, window, &root, &parent, &children, &count)) return 0;
    if (children != nullptr) XFree(children);
    if (parent == 0 || parent == screenRoot) break;
    window = parent;
    highest = window;
    if (HasWindowProperty(d, window, "WM_STATE")) managed = window;
  }
  return managed != 0 ? managed : highest;
}

// A root inside a host's window: sources look for aware top-levels only, so the
// host's top-level names our root as its proxy, unless it takes drops itself.
void SetProxy(Display* d, NativeHandle root) {
  const NativeWindowRecord* record = FindNativeWindow(root);
  if (record == nullptr || !record->ours || (record->style & Style::Child) == 0) return;
  const Window host = HostTopLevel(d, root);
  if (host == 0 || HasWindowProperty(d, host, "XdndAware")) return;
  SetWindowItem(d, host, "XdndAware", XA_ATOM, kXdndVersion);
  SetWindowItem(d, host, "XdndProxy", XA_WINDOW, static_cast<long>(root));
  // The root names itself too, which is how a source tells a live proxy from a leftover.
  SetWindowItem(d, root, "XdndProxy", XA_WINDOW, static_cast<long>(root));
  g_proxies.push_back({host, root});
}

// Callers hold an error trap, since the host's window may be gone by now.
void RemoveProxy(Display* d, NativeHandle root) {
  // Backwards, so erasing an entry does not shift those still to be looked at.
  for (std::size_t i = g_proxies.size(); i-- > 0;) {
    if (g_proxies[i].root != root) continue;
    const Window host = g_proxies[i].host;
    g_proxies.erase(g_proxies.begin() + static_cast<std::ptrdiff_t>(i));
    // Only while the host's window still names ours.
    long named = 0;
    if (HasWindowProperty(d, host, "XdndProxy", &named) && named == static_cast<long>(root)) {
      XDeleteProperty(d, host, X11Window::AtomOf("XdndProxy"));
      XDeleteProperty(d, host, X11Window::AtomOf("XdndAware"));
    }
    XDeleteProperty(d, root, X11Window::AtomOf("XdndProxy"));
  }
}

void SetAware(NativeHandle root, bool aware) {
  Display* d = CX11Display::Get().GetDisplay();
  if (d == nullptr || root == 0 || IsVirtualHandle(root)) return;
  CX11ErrorTrap trap(d);
  // The old proxy goes first: our own XdndAware left on the host would make SetProxy take it for a
  // host that handles drops itself.
  RemoveProxy(d, root);
  if (aware) {
    SetWindowItem(d, root, "XdndAware", XA_ATOM, kXdndVersion);
    SetProxy(d, root);
  } else {
    XDeleteProperty(d, root, X11Window::AtomOf("XdndAware"));
  }
  XFlush(d);
}

// The first item is the window the source addressed, not the proxy behind it, as the source
// matches replies by that. It is read from g_session, so the session must still be there.
void Send(Window to, const char* type, long l1, long l2, long l3, long l4) {
  Display* d = CX11Display::Get().GetDisplay();
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = to;
  event.xclient.message_type = X11Window::AtomOf(type);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(g_session.addressed);
  event.xclient.data.l[1] = l1;
  event.xclient.data.l[2] = l2;
  event.xclient.data.l[3] = l3;
  event.xclient.data.l[4] = l4;
  CX11ErrorTrap trap(d);
  XSendEvent(d, to, False, NoEventMask, &event);
  XFlush(d);
}

int Depth(NativeHandle window) {
  int depth = 0;
  for (NativeHandle w = GetParentIfChild(window); w != 0; w = GetParentIfChild(w)) ++depth;
  return depth;
}

// The deepest site of the top-level window that holds the screen point.
CSite* SiteAt(Window topLevel, Core::C2DPoint screen) {
  CSite* best = nullptr;
  int bestDepth = -1;
  for (CSite& site : g_sites) {
    if (OurRoot(site.window) != topLevel || !IsNativeWindowVisible(site.window)) continue;
    const Core::C2DPoint origin = GetNativeClientOrigin(site.window);
    const Core::C2DSize size = GetNativeClientSize(site.window);
    const int x = screen.x - origin.x, y = screen.y - origin.y;
    // The right and bottom edges are outside: with origin 100 and width 50, screen x 149 gives 49
    // and hits, 150 gives 50 and misses.
    if (x < 0 || y < 0 || x >= size.width || y >= size.height) continue;
    const int depth = Depth(site.window);
    // Strictly deeper, so of two sites at the same depth the one registered first wins.
    if (depth > bestDepth) {
      best = &site;
      bestDepth = depth;
    }
  }
  return best;
}

}  // namespace

// None comes out as copy too, so a caller that can be refused has to look at the accept bit first.
int OperationOfXdndAction(Atom action) {
  if (action == X11Window::AtomOf("XdndActionMove")) return kDragDropMove;
  if (action == X11Window::AtomOf("XdndActionLink")) return kDragDropLink;
  // Copy, and what we do not take apart (ask, private): copying loses nothing.
  return kDragDropCopy;
}

// None for kDragDropNone and for a combination of operations; OnPosition and OnDrop report it to
// the source as a refusal.
Atom XdndActionOfOperation(DragDropOperation operation) {
  switch (operation) {
    case kDragDropCopy:
      return X11Window::AtomOf("XdndActionCopy");
    case kDragDropMove:
      return X11Window::AtomOf("XdndActionMove");
    case kDragDropLink:
      return X11Window::AtomOf("XdndActionLink");
    default:
      return None;
  }
}

// Asks the X server for the state at this moment, as the position message is not read for buttons
// or modifiers.
std::uint32_t GetDragKeyState() {
  Display* d = CX11Display::Get().GetDisplay();
  Window root = 0, child = 0;
  int rx = 0, ry = 0, wx = 0, wy = 0;
  unsigned state = 0;
  XQueryPointer(d, DefaultRootWindow(d), &root, &child, &rx, &ry, &wx, &wy, &state);
  std::uint32_t keys = 0;
  if ((state & Button1Mask) != 0) keys |= DragKey::Left;
  if ((state & Button2Mask) != 0) keys |= DragKey::Middle;
  if ((state & Button3Mask) != 0) keys |= DragKey::Right;
  if ((state & ShiftMask) != 0) keys |= DragKey::Shift;
  if ((state & ControlMask) != 0) keys |= DragKey::Control;
  if ((state & Mod1Mask) != 0) keys |= DragKey::Alt;
  return keys;
}

namespace {

// Drops the target without a DragLeave, for when it has had its last call or its site is revoked.
// The session itself goes on.
void Forget() {
  g_session.target = nullptr;
  g_session.site = nullptr;
}

// The target hears DragLeave while the session's clipboard still exists. The reset then puts
// source back to 0, so later steps of that drag are ignored.
void EndSession() {
  if (g_session.target != nullptr) g_session.target->DragLeave();
  g_session = CDropSession{};
}

// Bit 0 of the second item says the types are in a property on the source's window; otherwise up
// to three sit in the message, with 0 for an unused slot. A property that cannot be read gives an
// empty list.
std::vector<Atom> AnnouncedTypes(const XClientMessageEvent& message) {
  std::vector<Atom> types;
  Display* d = CX11Display::Get().GetDisplay();
  if ((message.data.l[1] & 1) != 0) {
    CX11ErrorTrap trap(d);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, static_cast<Window>(message.data.l[0]), X11Window::AtomOf("XdndTypeList"), 0,
                           kMaxTypes, False, XA_ATOM, &type, &format, &count, &after, &data) == Success &&
        type == XA_ATOM && format == 32 && data != nullptr) {
      const auto* atoms = reinterpret_cast<const long*>(data);
      for (unsigned long i = 0; i < count; ++i) types.push_back(static_cast<Atom>(atoms[i]));
    }
    if (data != nullptr) XFree(data);
  } else {
    for (int i = 2; i < 5; ++i)
      if (message.data.l[i] != 0) types.push_back(static_cast<Atom>(message.data.l[i]));
  }
  return types;
}

void OnEnter(const XClientMessageEvent& message, NativeHandle root) {
  // Sources older than version 3 speak another protocol.
  if ((message.data.l[1] >> 24) < 3) return;
  // An enter with no leave or drop since the last one ends the earlier drag, so its target still
  // gets DragLeave.
  EndSession();
  g_session.source = static_cast<Window>(message.data.l[0]);
  g_session.topLevel = root;
  g_session.addressed = message.window;
  g_session.backend =
      std::make_unique<CX11ClipboardBackend>(CX11Display::Get().GetDisplay(), "XdndSelection");
  g_session.backend->SetLimits(g_maxDropBytes, g_dropTimeoutMs);
  g_session.backend->SetAnnouncedTargets(AnnouncedTypes(message));
  g_session.clipboard = std::make_unique<System::CClipboard>(*g_session.backend);
}

// Moves the session to the target under its point: the one left gets DragLeave and
// the new one DragEnter; the answer is the current target's.
DragDropOperation Transition(Core::C2DPoint screen) {
  CSite* site = SiteAt(g_session.topLevel, screen);
  IDragDropTarget* target = nullptr;
  Core::C2DPoint client;
  if (site != nullptr) {
    const Core::C2DPoint origin = GetNativeClientOrigin(site->window);
    client = {screen.x - origin.x, screen.y - origin.y};
    target = site->helper->FindDropTargetAt(client);
  }
  // Kept for OnDrop, which takes no coordinates from its message.
  g_session.client = client;
  const CDragDropMouseEvent event(g_session.keys, client);
  if (target != nullptr && target == g_session.target)
    return target->DragOver(*g_session.clipboard, event, g_session.allowed);
  if (g_session.target != nullptr) g_session.target->DragLeave();
  g_session.target = target;
  g_session.site = target != nullptr ? site->helper : nullptr;
  if (target == nullptr) return kDragDropNone;
  return target->DragEnter(*g_session.clipboard, event, g_session.allowed);
}

void OnPosition(const XClientMessageEvent& message) {
  const long packed = message.data.l[2];
  // x is in the high 16 bits and y in the low: 0x012C00C8 is 300, 200.
  const Core::C2DPoint screen{static_cast<int>((packed >> 16) & 0xFFFF), static_cast<int>(packed & 0xFFFF)};
  g_session.keys = GetDragKeyState();
  g_session.allowed = OperationOfXdndAction(static_cast<Atom>(message.data.l[4]));
  const DragDropOperation answer = Transition(screen);
  // An accepted copy is answered with 3 and the copy action, a refusal with 2 and None.
  const Atom action = XdndActionOfOperation(answer);
  // Bit 1: send positions even inside an empty rectangle.
  Send(g_session.source, "XdndStatus", (action != None ? 1 : 0) | 2, 0, 0, static_cast<long>(action));
}

// The source gets XdndFinished even when there is no target or the target refuses, so it need not
// wait for a timeout. On success the reply follows the return of Drop, so the source is not told
// it is finished while the target may still be reading.
void OnDrop(const XClientMessageEvent& message) {
  // The drop's own timestamp, given to the backend before CanDrop and Drop can read from the
  // clipboard.
  g_session.backend->SetRequestTime(static_cast<Time>(message.data.l[2]));
  DragDropOperation done = kDragDropNone;
  IDragDropTarget* target = g_session.target;
  if (target != nullptr) {
    // The keys are those of the last position: the button is normally released by now, and a fresh
    // query would no longer show it.
    const CDragDropMouseEvent ask(g_session.keys, g_session.client);
    const DragDropOperation chosen = target->CanDrop(*g_session.clipboard, ask, g_session.allowed);
    if (chosen == kDragDropNone) {
      // Refused: the receiver loads nothing.
      target->DragLeave();
    } else {
      const CDragDropMouseEvent drop(g_session.keys, g_session.client);
      done = target->Drop(*g_session.clipboard, drop, chosen);
    }
  }
  // The target has had its DragLeave or Drop, so EndSession must not send it another leave. The
  // session stays until the reply is out, because Send reads the addressed window from it.
  Forget();
  const Atom action = XdndActionOfOperation(done);
  Send(g_session.source, "XdndFinished", action != None ? 1 : 0, static_cast<long>(action), 0, 0);
  EndSession();
}

}  // namespace

void RegisterNativeDropSite(NativeHandle window, CDragDropHelper* helper) {
  if (window == 0 || helper == nullptr) return;
  // The properties sit on the outermost window, so ten sites in one top-level share one set, and
  // registering another just writes it again.
  g_sites.push_back({window, helper});
  SetAware(OurRoot(window), true);
}

void RevokeNativeDropSite(NativeHandle window, CDragDropHelper* helper) {
  const auto it = std::find_if(g_sites.begin(), g_sites.end(),
                               [&](const CSite& s) { return s.window == window && s.helper == helper; });
  if (it == g_sites.end()) return;
  g_sites.erase(it);
  // A drag may be over this very site. The session survives without its target, and the next
  // position looks for one anew.
  if (g_session.site == helper) Forget();
  const NativeHandle root = OurRoot(window);
  const bool still =
      std::any_of(g_sites.begin(), g_sites.end(), [&](const CSite& s) { return OurRoot(s.window) == root; });
  // The root may be unregistered already, and then its properties are left alone.
  if (!still && FindNativeWindow(root) != nullptr) SetAware(root, false);
}

void RefreshXdndAwareness(NativeHandle moved) {
  Display* d = CX11Display::Get().GetDisplay();
  if (d == nullptr || g_sites.empty()) return;
  std::vector<NativeHandle> roots;
  for (const CSite& site : g_sites) {
    const NativeHandle root = OurRoot(site.window);
    if (std::find(roots.begin(), roots.end(), root) == roots.end()) roots.push_back(root);
  }
  // A window that went inside another of ours is no root any more.
  if (std::find(roots.begin(), roots.end(), moved) == roots.end() && FindNativeWindow(moved) != nullptr) {
    CX11ErrorTrap trap(d);
    RemoveProxy(d, moved);
    XDeleteProperty(d, moved, X11Window::AtomOf("XdndAware"));
  }
  // SetAware takes off the old proxy and looks for the host again, which moves the proxy to the
  // new host's top-level.
  for (const NativeHandle root : roots) SetAware(root, true);
}

// Takes effect with the next enter; a drag under way keeps the limits it started with.
void SetXdndDropLimits(std::uint64_t maxBytes, int timeoutMs) {
  g_maxDropBytes = maxBytes;
  g_dropTimeoutMs = timeoutMs;
}

// client is written when a site is found and otherwise left as it was.
CDragDropHelper* FindNativeDropSiteAt(Core::C2DPoint screen, Core::C2DPoint& client) {
  Display* d = CX11Display::Get().GetDisplay();
  if (d == nullptr) return nullptr;
  // Down from the root to the first window of ours under the point (through a window
  // manager's frame).
  const Window root = DefaultRootWindow(d);
  Window at = root;
  NativeHandle topLevel = 0;
  CX11ErrorTrap trap(d);
  for (int depth = 0; depth < 16 && topLevel == 0; ++depth) {
    int x = 0, y = 0;
    Window child = None;
    if (!XTranslateCoordinates(d, root, at, screen.x, screen.y, &x, &y, &child) || child == None) break;
    at = child;
    const NativeWindowRecord* record = FindNativeWindow(at);
    if (record != nullptr && record->ours) topLevel = OurRoot(at);
  }
  if (topLevel == 0) return nullptr;
  CSite* site = SiteAt(topLevel, screen);
  if (site == nullptr) return nullptr;
  const Core::C2DPoint origin = GetNativeClientOrigin(site->window);
  client = {screen.x - origin.x, screen.y - origin.y};
  return site->helper;
}

// True takes the message from the caller even when it is then ignored. False is for other formats,
// other message types, or no display.
bool HandleXdndMessage(const XClientMessageEvent& message) {
  if (message.format != 32 || CX11Display::Get().GetDisplay() == nullptr) return false;
  const Atom type = message.message_type;
  const bool enter = type == X11Window::AtomOf("XdndEnter");
  if (!enter && type != X11Window::AtomOf("XdndPosition") && type != X11Window::AtomOf("XdndLeave") &&
      type != X11Window::AtomOf("XdndDrop"))
    return false;
  // Steps of another drag than the one entered, or for a window that is neither ours
  // nor a host's that names ours as its proxy, are ignored.
  NativeHandle root = 0;
  if (const NativeWindowRecord* record = FindNativeWindow(message.window); record != nullptr && record->ours)
    root = OurRoot(message.window);
  // A host's window is not ours, so the lookup above misses it; the proxy list leads to our root
  // inside.
  for (const CProxy& proxy : g_proxies)
    if (proxy.host == message.window) root = proxy.root;
  if (root == 0) return true;
  if (enter) {
    OnEnter(message, root);
    return true;
  }
  // source is 0 outside a session, so a position or drop without an accepted enter before it does
  // nothing.
  if (g_session.source == 0 || static_cast<Window>(message.data.l[0]) != g_session.source ||
      message.window != g_session.addressed)
    return true;
  if (type == X11Window::AtomOf("XdndPosition")) {
    OnPosition(message);
  } else if (type == X11Window::AtomOf("XdndLeave")) {
    EndSession();
  } else {
    OnDrop(message);
  }
  return true;
}

}  // namespace Wexel::GUI
