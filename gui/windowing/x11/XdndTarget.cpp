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

namespace Wexel::GUI {

namespace {

constexpr long kXdndVersion = 5;
// A source announcing more types than this is cut short.
constexpr unsigned long kMaxTypes = 512;

struct CSite {
  NativeHandle window;
  CDragDropHelper* helper;
};

// The drag from another program now over one of our top-level windows.
struct CDropSession {
  Window source = 0;
  Window topLevel = 0;
  std::unique_ptr<CX11ClipboardBackend> backend;
  std::unique_ptr<System::CClipboard> clipboard;
  CDragDropHelper* site = nullptr;
  IDragDropTarget* target = nullptr;
  Core::C2DPoint client;
  std::uint32_t keys = 0;
  int allowed = 0;
};

std::vector<CSite> g_sites;
CDropSession g_session;

Atom A(const char* name) { return CX11Display::Get().GetAtom(name); }

int OperationOfAction(Atom action) {
  if (action == A("XdndActionMove")) return kDragDropMove;
  if (action == A("XdndActionLink")) return kDragDropLink;
  // Copy, and what we do not take apart (ask, private): copying loses nothing.
  return kDragDropCopy;
}

Atom ActionOfOperation(DragDropOperation operation) {
  switch (operation) {
    case kDragDropCopy:
      return A("XdndActionCopy");
    case kDragDropMove:
      return A("XdndActionMove");
    case kDragDropLink:
      return A("XdndActionLink");
    default:
      return None;
  }
}

void SetAware(NativeHandle topLevel, bool aware) {
  Display* d = CX11Display::Get().GetDisplay();
  if (d == nullptr || topLevel == 0 || IsVirtualHandle(topLevel)) return;
  CX11ErrorTrap trap(d);
  if (aware) {
    const long version = kXdndVersion;
    XChangeProperty(d, topLevel, A("XdndAware"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&version), 1);
  } else {
    XDeleteProperty(d, topLevel, A("XdndAware"));
  }
  XFlush(d);
}

void Send(Window to, const char* type, long l1, long l2, long l3, long l4) {
  Display* d = CX11Display::Get().GetDisplay();
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = to;
  event.xclient.message_type = A(type);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(g_session.topLevel);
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
    if (GetTopLevelAncestor(site.window) != topLevel || !IsNativeWindowVisible(site.window)) continue;
    const Core::C2DPoint origin = GetNativeClientOrigin(site.window);
    const Core::C2DSize size = GetNativeClientSize(site.window);
    const int x = screen.x - origin.x, y = screen.y - origin.y;
    if (x < 0 || y < 0 || x >= size.width || y >= size.height) continue;
    const int depth = Depth(site.window);
    if (depth > bestDepth) {
      best = &site;
      bestDepth = depth;
    }
  }
  return best;
}

}  // namespace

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

void Forget() {
  g_session.target = nullptr;
  g_session.site = nullptr;
}

void EndSession() {
  if (g_session.target != nullptr) g_session.target->DragLeave();
  g_session = CDropSession{};
}

std::vector<Atom> AnnouncedTypes(const XClientMessageEvent& message) {
  std::vector<Atom> types;
  Display* d = CX11Display::Get().GetDisplay();
  if ((message.data.l[1] & 1) != 0) {
    CX11ErrorTrap trap(d);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, static_cast<Window>(message.data.l[0]), A("XdndTypeList"), 0, kMaxTypes, False,
                           XA_ATOM, &type, &format, &count, &after, &data) == Success &&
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

void OnEnter(const XClientMessageEvent& message) {
  // Sources older than version 3 speak another protocol.
  if ((message.data.l[1] >> 24) < 3) return;
  EndSession();
  g_session.source = static_cast<Window>(message.data.l[0]);
  g_session.topLevel = message.window;
  g_session.backend =
      std::make_unique<CX11ClipboardBackend>(CX11Display::Get().GetDisplay(), "XdndSelection");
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
  const Core::C2DPoint screen{static_cast<int>((packed >> 16) & 0xFFFF), static_cast<int>(packed & 0xFFFF)};
  g_session.keys = GetDragKeyState();
  g_session.allowed = OperationOfAction(static_cast<Atom>(message.data.l[4]));
  const DragDropOperation answer = Transition(screen);
  const Atom action = ActionOfOperation(answer);
  // Bit 1: send positions even inside an empty rectangle.
  Send(g_session.source, "XdndStatus", (action != None ? 1 : 0) | 2, 0, 0, static_cast<long>(action));
}

void OnDrop(const XClientMessageEvent& message) {
  g_session.backend->SetRequestTime(static_cast<Time>(message.data.l[2]));
  DragDropOperation done = kDragDropNone;
  IDragDropTarget* target = g_session.target;
  if (target != nullptr) {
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
  Forget();
  const Atom action = ActionOfOperation(done);
  Send(g_session.source, "XdndFinished", action != None ? 1 : 0, static_cast<long>(action), 0, 0);
  EndSession();
}

}  // namespace

void RegisterNativeDropSite(NativeHandle window, CDragDropHelper* helper) {
  if (window == 0 || helper == nullptr) return;
  g_sites.push_back({window, helper});
  SetAware(GetTopLevelAncestor(window), true);
}

void RevokeNativeDropSite(NativeHandle window, CDragDropHelper* helper) {
  const auto it = std::find_if(g_sites.begin(), g_sites.end(),
                               [&](const CSite& s) { return s.window == window && s.helper == helper; });
  if (it == g_sites.end()) return;
  g_sites.erase(it);
  if (g_session.site == helper) Forget();
  const NativeHandle topLevel = GetTopLevelAncestor(window);
  const bool still = std::any_of(g_sites.begin(), g_sites.end(),
                                 [&](const CSite& s) { return GetTopLevelAncestor(s.window) == topLevel; });
  if (!still && FindNativeWindow(topLevel) != nullptr) SetAware(topLevel, false);
}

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
    if (record != nullptr && record->ours) topLevel = GetTopLevelAncestor(at);
  }
  if (topLevel == 0) return nullptr;
  CSite* site = SiteAt(topLevel, screen);
  if (site == nullptr) return nullptr;
  const Core::C2DPoint origin = GetNativeClientOrigin(site->window);
  client = {screen.x - origin.x, screen.y - origin.y};
  return site->helper;
}

bool HandleXdndMessage(const XClientMessageEvent& message) {
  if (message.format != 32 || CX11Display::Get().GetDisplay() == nullptr) return false;
  const Atom type = message.message_type;
  const bool enter = type == A("XdndEnter");
  if (!enter && type != A("XdndPosition") && type != A("XdndLeave") && type != A("XdndDrop")) return false;
  // Steps of another drag than the one entered, or for a window that is not ours, are ignored.
  const NativeWindowRecord* record = FindNativeWindow(message.window);
  if (record == nullptr || !record->ours) return true;
  if (enter) {
    OnEnter(message);
    return true;
  }
  if (g_session.source == 0 || static_cast<Window>(message.data.l[0]) != g_session.source ||
      message.window != g_session.topLevel)
    return true;
  if (type == A("XdndPosition")) {
    OnPosition(message);
  } else if (type == A("XdndLeave")) {
    EndSession();
  } else {
    OnDrop(message);
  }
  return true;
}

}  // namespace Wexel::GUI
