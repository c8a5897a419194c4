/*
 * Runs a tree of windows that exist as records alone, inside a real window or under a virtual
 * root. Input for the real window enters through RouteInputToVirtualChild, which picks a target by
 * capture, hit test or focus and sends it the message in its own coordinates. A HostState per root
 * holds focus, capture, hover and the last press. Nearly every message sent may run code that
 * destroys windows, so records and hosts are looked up again, and IsAlive asked again, after a
 * send. State is changed before the message that reports it, so handlers see the new state.
 */
#include "gui/windowing/VirtualChildren.h"

#include <X11/X.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <unordered_map>

#include "gui/windowing/FunctionCommand.h"
#include "gui/windowing/GuiLoop.h"
#include "gui/windowing/VirtualHostState.h"

namespace Wexel::GUI {

using namespace VirtualTree;

namespace VirtualTree {

// Keyed by root handle, real or virtual. The states sit behind unique_ptr, so a HostState pointer
// outlives the adding of other hosts, though not the removal of its own.
std::unordered_map<NativeHandle, std::unique_ptr<HostState>>& Hosts() {
  static std::unordered_map<NativeHandle, std::unique_ptr<HostState>> hosts;
  return hosts;
}

HostState* FindHost(NativeHandle root) {
  auto& hosts = Hosts();
  auto it = hosts.find(root);
  return it == hosts.end() ? nullptr : it->second.get();
}

HostState& GetHost(NativeHandle root) {
  auto& slot = Hosts()[root];
  if (!slot) slot = std::make_unique<HostState>();
  return *slot;
}

// Null for a real handle, for an unknown one and for 0. Upward walks in this file use that to stop
// at the real window.
NativeWindowRecord* FindVirtual(NativeHandle handle) {
  NativeWindowRecord* r = IsVirtualHandle(handle) ? FindNativeWindow(handle) : nullptr;
  return r != nullptr && r->isVirtual ? r : nullptr;
}

// A window being destroyed still has its record but counts as dead here, so focus, capture and
// hover are no longer reported on it.
bool IsAlive(NativeHandle handle) {
  NativeWindowRecord* r = FindNativeWindow(handle);
  return r != nullptr && !r->destroying;
}

Core::C2DSize RootSize(NativeHandle root) {
  if (NativeWindowRecord* r = FindVirtual(root)) return {r->bounds.width, r->bounds.height};
  NativeWindowRecord* r = FindNativeWindow(root);
  if (r == nullptr || !r->ours) return GetNativeClientSize(root);
  // A negative width means the cached size is out of date. The server is asked once and the answer
  // kept for later calls.
  if (r->serverSize.width < 0) {
    const Core::C2DSize size = GetNativeClientSize(root);
    // An empty answer is passed on but not cached, so the next call asks again.
    if (size.width <= 0) return size;
    if (NativeWindowRecord* again = FindNativeWindow(root)) again->serverSize = size;
    return size;
  }
  return r->serverSize;
}

}  // namespace VirtualTree

namespace {

// Counts up and is not wound back, so a stale virtual handle does not come to mean a newer window.
NativeHandle g_nextHandle = kVirtualHandleBase;

// The window's area in its root's coordinates.
Core::C2DRectangle AreaInRoot(NativeHandle handle) {
  NativeWindowRecord* r = FindNativeWindow(handle);
  if (r == nullptr) return {};
  const Core::C2DPoint offset = GetOffsetInHost(handle);
  const Core::C2DSize size =
      r->isVirtual ? Core::C2DSize{r->bounds.width, r->bounds.height} : GetNativeClientSize(handle);
  return {offset, size};
}

// The subtree's area is repainted where it was.
void DamageWhereShown(NativeHandle handle) {
  NativeWindowRecord* r = FindVirtual(handle);
  // A hidden window has nothing on the screen to repaint. Callers that change the Visible bit or
  // the bounds must therefore call this while the old state still holds, and again for the new
  // one.
  if (r == nullptr || !IsShownEntry(*r)) return;
  DamageRoot(GetVirtualRoot(handle), AreaInRoot(handle));
}

// Takes the handle out of its parent's list but leaves r.parent as it was; the caller changes or
// discards that link.
void Unlink(NativeWindowRecord& r) {
  if (NativeWindowRecord* p = FindNativeWindow(r.parent)) {
    auto& c = p->children;
    c.erase(std::remove(c.begin(), c.end(), r.handle), c.end());
  }
}

// Climbs from the handle to the ancestor, and a window contains itself. Handle 0 gives false, so
// empty focus or capture slots need no test of their own. The climb goes on through virtual
// records alone and ends at a real handle once that has been compared.
bool Contains(NativeHandle ancestor, NativeHandle handle) {
  for (NativeHandle h = handle; h != 0;) {
    if (h == ancestor) return true;
    NativeWindowRecord* r = FindVirtual(h);
    h = r != nullptr ? r->parent : 0;
  }
  return false;
}

// The holder hears that the capture went (given up or taken away alike).
void ChangeCapture(HostState& host, NativeHandle next) {
  const NativeHandle old = host.capture;
  // Written before the message, so a holder that asks for the capture while handling it gets the
  // new one. The host is not touched after the send, since the handler may have removed it.
  host.capture = next;
  if (old != next && IsAlive(old))
    SendToNativeWindow(old, Message::CaptureChanged, 0, static_cast<std::intptr_t>(next));
}

// A capture held inside the subtree is taken away, while its holder can still hear it.
void LoseCapture(NativeHandle root, NativeHandle subtree) {
  HostState* host = FindHost(root);
  if (host != nullptr && host->capture != 0 && Contains(subtree, host->capture)) ChangeCapture(*host, 0);
}

// A focus inside the subtree goes to nothing; its holder hears KillFocus while it
// can still act on it (a hidden, disabled or destroyed window keeps no focus).
void LoseFocus(NativeHandle root, NativeHandle subtree) {
  HostState* host = FindHost(root);
  if (host == nullptr || host->focus == 0 || !Contains(subtree, host->focus)) return;
  const NativeHandle old = host->focus;
  // When the real window has lost the keyboard the holder was already sent KillFocus, so it must
  // not get a second one.
  const bool away = host->focusAway;
  host->focus = 0;
  if (!away && IsAlive(old)) SendToNativeWindow(old, Message::KillFocus, 0, 0);
}

// Focus, capture, hover and the last press forget the subtree.
void ForgetSubtree(NativeHandle root, NativeHandle subtree) {
  HostState* host = FindHost(root);
  if (host == nullptr) return;
  if (Contains(subtree, host->focus)) host->focus = 0;
  if (Contains(subtree, host->capture)) host->capture = 0;
  if (Contains(subtree, host->hover)) host->hover = 0;
  if (Contains(subtree, host->pressWindow)) host->pressWindow = 0;
}

// ---------------------------------------------------------------- hit testing

NativeHandle HitTestChildren(NativeHandle parent, Core::C2DPoint point, Core::C2DPoint screenOffset) {
  NativeWindowRecord* r = FindNativeWindow(parent);
  if (r == nullptr) return 0;
  // A copy, because the hit-test message below runs window code that may add, remove or restack
  // children.
  const std::vector<NativeHandle> children = r->children;
  // The list is kept bottom first, so walking it backwards meets the topmost window first.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    NativeWindowRecord* c = FindNativeWindow(*it);
    // The copied list may name windows that have gone meanwhile, hence the null test. A real child
    // counts only when it has an xParent, which marks it as placed under a virtual parent.
    if (c == nullptr || c->destroying || !IsShownEntry(*c) || (!c->isVirtual && c->xParent == 0)) continue;
    const Core::C2DRectangle& b = c->bounds;
    // The right and bottom edges are outside: a child at x 10 with width 20 takes 10 to 29, so
    // neighbours that touch do not both claim a point.
    if (point.x < b.x || point.y < b.y || point.x >= b.x + b.width || point.y >= b.y + b.height) continue;
    // A real window takes the whole of its area (X gives it its input directly).
    if (!c->isVirtual) return *it;
    // Goes on in the child's own coordinates: the point 35,12 over a child at 30,10 becomes 5,2,
    // while childOffset grows by the same 30,10 so that the screen position stays right.
    const Core::C2DPoint local{point.x - b.x, point.y - b.y};
    const Core::C2DPoint childOffset{screenOffset.x + b.x, screenOffset.y + b.y};
    if (NativeHandle deeper = HitTestChildren(*it, local, childOffset)) return deeper;
    // A transparent window lets the point through to what lies below.
    const Core::C2DPoint screen{point.x + screenOffset.x, point.y + screenOffset.y};
    // The window is asked after its children, so a transparent panel can still hold children that
    // take the point. An answer of -1 means transparent.
    if (SendToNativeWindow(*it, Message::NcHitTest, 0, PackPoint(screen.x, screen.y)) != -1) return *it;
  }
  return 0;
}

// A virtual root has no place on the screen, so its own corner serves as the origin.
Core::C2DPoint RootScreenOrigin(NativeHandle root) {
  return IsVirtualHandle(root) ? Core::C2DPoint{} : GetNativeClientOrigin(root);
}

// Pre-order list of the virtual windows under the root.
void CollectTree(NativeHandle parent, std::vector<NativeHandle>& out) {
  NativeWindowRecord* r = FindNativeWindow(parent);
  if (r == nullptr) return;
  for (NativeHandle c : r->children) {
    out.push_back(c);
    CollectTree(c, out);
  }
}

bool IsMouseMessage(std::uint32_t m) {
  return m == Message::MouseMove || m == Message::LButtonDown || m == Message::LButtonUp ||
         m == Message::RButtonDown || m == Message::RButtonUp || m == Message::MButtonDown ||
         m == Message::MButtonUp || m == Message::MouseWheel || m == Message::XButtonDown ||
         m == Message::XButtonUp;
}

bool IsPress(std::uint32_t m) {
  return m == Message::LButtonDown || m == Message::RButtonDown || m == Message::MButtonDown ||
         m == Message::XButtonDown;
}

bool IsRelease(std::uint32_t m) {
  return m == Message::LButtonUp || m == Message::RButtonUp || m == Message::MButtonUp ||
         m == Message::XButtonUp;
}

// Hover: the pointer rests on a window for a while. One tracking at a time, as
// there is one pointer; a move restarts it, and it fires once.
struct HoverTracking {
  NativeHandle root = 0, target = 0;
  Core::C2DPoint at;
};
HoverTracking g_hover;
void FireHover();
CFunctionCommand g_hoverCommand([] { FireHover(); });

void FireHover() {
  // Removed at once, so the timer does not fire a second time for the same rest.
  if (CGuiLoop* loop = CGuiLoop::Current()) loop->RemoveTimer(&g_hoverCommand);
  const HoverTracking h = g_hover;
  // Cleared before the message, so that a tracking started by the handler is not wiped afterwards.
  g_hover = {};
  // The pointer may have left, a capture begun or the window gone since the timer was set; in each
  // case the rest no longer counts.
  if (!IsAlive(h.target) || GetVirtualHover(h.root) != h.target || GetVirtualCapture(h.root) != 0) return;
  SendToNativeWindow(h.target, Message::MouseHover, 0, PackPoint(h.at.x, h.at.y));
}

void TrackHover(NativeHandle root, NativeHandle target, Core::C2DPoint at) {
  g_hover = {root, target, at};
  CGuiLoop::ForCurrentThread().AddTimer(&g_hoverCommand, kHoverMs);
}

void SetHover(NativeHandle root, NativeHandle target) {
  HostState* host = FindHost(root);
  if (host == nullptr || host->hover == target) return;
  const NativeHandle old = host->hover;
  // Set before MouseLeave goes out, so a handler that asks for the hover no longer finds itself.
  // Target 0 means that no child is under the pointer.
  host->hover = target;
  if (IsAlive(old)) SendToNativeWindow(old, Message::MouseLeave, 0, 0);
}

// Turns a second press into a double click for windows that want them.
std::uint32_t PressMessage(NativeHandle root, NativeHandle target, std::uint32_t message, Core::C2DPoint at) {
  HostState& host = GetHost(root);
  NativeWindowRecord* r = FindNativeWindow(target);
  const bool wants = r != nullptr && (r->classStyle & kClassDoubleClicks) != 0;
  const std::int64_t now = CGuiLoop::ForCurrentThread().Now();
  // The second press must match the first in window and button, and be near it in time and in both
  // directions. The middle and X buttons have no double click here.
  if (wants && (message == Message::LButtonDown || message == Message::RButtonDown) &&
      host.pressWindow == target && host.pressMessage == message && now - host.pressTime <= kDoubleClickNs &&
      std::abs(at.x - host.pressAt.x) <= kDoubleClickDistance &&
      std::abs(at.y - host.pressAt.y) <= kDoubleClickDistance) {
    // Forgets the first press, so that three quick presses give press, double click, press and not
    // two double clicks.
    host.pressWindow = 0;
    return message == Message::LButtonDown ? kLButtonDoubleClick : kRButtonDoubleClick;
  }
  // A press that is no double click becomes the first half of the next one.
  host.pressWindow = target;
  host.pressMessage = message;
  host.pressTime = now;
  host.pressAt = at;
  return message;
}

bool RouteMouse(NativeHandle real, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  // Not null here: RouteInputToVirtualChild has found the host before calling.
  HostState* host = FindHost(real);
  Core::C2DPoint point{LowWord(lParam), HighWord(lParam)};
  // Wheel messages carry screen coordinates.
  if (message == Message::MouseWheel) {
    const Core::C2DPoint origin = GetNativeClientOrigin(real);
    // With the client origin at 100,50 a wheel turn at screen 130,70 is hit-tested at 30,20.
    point = {point.x - origin.x, point.y - origin.y};
  }
  // A living capture takes the input wherever the pointer is; the tree is hit-tested only without
  // one.
  NativeHandle target = IsAlive(host->capture) ? host->capture : HitTestVirtual(real, point);
  // The real window holding its own capture is no child to hover: X tells it when the pointer
  // leaves, and the next press over it would otherwise send it a leave.
  if (IsRelease(message) || message == Message::MouseMove || message == Message::MouseWheel ||
      IsPress(message))
    SetHover(real, target == real ? 0 : target);
  if (target == 0) {
    // The host itself under the pointer (an editor's top inside a host's window): its
    // own second press is a double click too, when its class wants them.
    if (IsPress(message) && host->capture == 0) {
      // Notes the press for the host too. A plain press returns false so that the host handles it
      // itself, and only a double click is sent from here.
      const std::uint32_t sent = PressMessage(real, real, message, point);
      if (sent != message) {
        SendToNativeWindow(real, sent, wParam, lParam);
        return true;
      }
    }
    return false;
  }
  NativeWindowRecord* r = FindNativeWindow(target);
  // The MouseLeave sent by SetHover can have destroyed the target; the message then counts as used
  // up and does not fall to the host.
  if (r == nullptr) return true;
  // A disabled window takes no input, and nothing below it does either.
  if ((r->style & Style::Disabled) != 0) return true;
  std::uint32_t sent = message;
  if (IsPress(message)) {
    // A press captures for its window, so moves and the release reach it even when the pointer has
    // left it. A capture already held is kept. The host is looked up again because MouseLeave ran
    // window code.
    if (HostState* h = FindHost(real); h != nullptr && h->capture == 0) h->capture = target;
    sent = PressMessage(real, target, message, point);
  }
  const Core::C2DPoint offset = GetOffsetInHost(target);
  // Wheel messages keep their screen coordinates. The others are moved into the target: host point
  // 50,40 with the target at offset 30,10 is sent as 20,30.
  const std::intptr_t param =
      message == Message::MouseWheel ? lParam : PackPoint(point.x - offset.x, point.y - offset.y);
  SendToNativeWindow(target, sent, wParam, param);
  if (message == Message::MouseMove && IsAlive(target))
    TrackHover(real, target, {point.x - offset.x, point.y - offset.y});
  // The capture ends with the last of the three buttons: releasing the left while the right is
  // held keeps it. The holder gets no CaptureChanged for this.
  if (IsRelease(message) && (wParam & (MouseKey::Left | MouseKey::Right | MouseKey::Middle)) == 0) {
    if (HostState* h = FindHost(real)) h->capture = 0;
  }
  return true;
}

// Our tab stops in walking order.
std::vector<NativeHandle> TabStops(NativeHandle root) {
  std::vector<NativeHandle> tree;
  CollectTree(root, tree);
  std::vector<NativeHandle> stops;
  for (NativeHandle h : tree) {
    NativeWindowRecord* r = FindNativeWindow(h);
    if (r == nullptr || r->destroying) continue;
    if ((r->style & Style::TabStop) == 0 || (r->style & Style::Disabled) != 0) continue;
    // Under a virtual root that is not shown itself nothing counts as visible, so there the
    // window's own Visible bit is enough.
    if (!IsVirtualWindowVisible(h) && !(IsVirtualHandle(root) && IsShownEntry(*r))) continue;
    stops.push_back(h);
  }
  return stops;
}

// With the stops A, B, C the end is C going forwards and A going backwards; the answer is false
// without stops or with the focus elsewhere.
bool IsEndTabStop(NativeHandle root, NativeHandle focus, bool backwards) {
  const std::vector<NativeHandle> stops = TabStops(root);
  return !stops.empty() && (backwards ? stops.front() : stops.back()) == focus;
}

bool RouteKey(NativeHandle real, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  HostState* host = FindHost(real);
  // A holder that is being destroyed counts as no focus, so keys do not go to it.
  const NativeHandle focus = IsAlive(host->focus) ? host->focus : 0;
  const bool tab = message == Message::KeyDown && TranslateKeySym(wParam) == Key::Tab;
  // The modifier state sits above the low 32 bits of lParam and is read only when the flag says
  // that it was filled in.
  const bool shift = (lParam & kKeyStateValid) != 0 && ((lParam >> 32) & ShiftMask) != 0;
  const bool backwards = shift || wParam == 0xFE20;  // ISO_Left_Tab
  if (focus == 0) {
    std::vector<NativeHandle> tree;
    CollectTree(real, tree);
    // With no focus in the tree Tab enters it at the first or last stop; every other key is left
    // to the real window.
    if (tab && !tree.empty()) return FocusNextVirtualTabStop(real, backwards);
    return false;
  }
  if (tab) {
    // The focused window may want Tab for itself, as a text editor would. If it does, the key
    // falls through to the ordinary send below.
    const std::intptr_t code = SendToNativeWindow(focus, Message::GetDlgCode, wParam, 0);
    if ((code & (kWantTab | kWantAllKeys)) == 0) {
      // Off our last stop inside an embedder, the walk goes on among the host's stops.
      if (!(IsEndTabStop(real, focus, backwards) && PassFocusToEmbedder(real, backwards)))
        FocusNextVirtualTabStop(real, backwards);
      return true;
    }
  }
  // Key messages carry no position, so the parameters pass unchanged.
  SendToNativeWindow(focus, message, wParam, lParam);
  return true;
}

}  // namespace

// ---------------------------------------------------------------- the tree

NativeHandle CreateVirtualWindow(const NativeWindowParams& params, INativeWindowSink* sink) {
  const NativeHandle parent = params.parent;
  if (parent != 0) {
    NativeWindowRecord* p = FindNativeWindow(parent);
    // A dying parent is refused, as its children are about to be destroyed and a new one could be
    // missed.
    if (p == nullptr || !p->ours || p->destroying || !CheckWindowThread(*p, "a window creation")) return 0;
  }
  const NativeHandle handle = g_nextHandle++;
  // The record is filled and linked before Create is sent, because SendToNativeWindow finds the
  // sink through it and the handler may already ask for parent or bounds.
  NativeWindowRecord& r = GetOrAddNativeWindow(handle);
  r.ours = true;
  r.isVirtual = true;
  r.parent = parent;
  // The Child bit follows the parent, whatever the caller passed: set with one, cleared without.
  r.style = parent != 0 ? params.style | Style::Child : params.style & ~Style::Child;
  r.exStyle = params.exStyle;
  r.classStyle = params.classStyle;
  r.className = params.className;
  r.sink = sink;
  r.bounds = params.rect;
  if (parent != 0) {
    FindNativeWindow(parent)->children.push_back(handle);
    if (!IsVirtualHandle(parent)) EnsureVirtualHost(parent);
  }
  Core::C2DRectangle rect = params.rect;
  // The handler may answer -1 to refuse the creation; the half-made window is then destroyed the
  // ordinary way.
  if (SendToNativeWindow(handle, Message::Create, 0, reinterpret_cast<std::intptr_t>(&rect)) == -1) {
    DestroyVirtualWindow(handle);
    return 0;
  }
  // Any of these first messages may destroy the window, so it is tested after each and 0 returned
  // if it has gone.
  if (!IsAlive(handle)) return 0;
  SendToNativeWindow(handle, Message::Size, 0, PackPoint(rect.width, rect.height));
  if (IsAlive(handle)) SendToNativeWindow(handle, Message::Move, 0, PackPoint(rect.x, rect.y));
  if (!IsAlive(handle)) return 0;
  DamageWhereShown(handle);
  return handle;
}

void DestroyVirtualWindow(NativeHandle handle) {
  NativeWindowRecord* r = FindVirtual(handle);
  if (r == nullptr || r->destroying || !CheckWindowThread(*r, "a window destruction")) return;
  // Capture and focus go first, while the window still counts as alive; once destroying is set
  // their holder would no longer be told.
  LoseCapture(GetVirtualRoot(handle), handle);
  LoseFocus(GetVirtualRoot(handle), handle);
  // The two messages may have destroyed the window already, in which case the inner call has done
  // the work.
  r = FindVirtual(handle);
  if (r == nullptr || r->destroying) return;
  // From here on a nested call for this window returns early, and IsAlive is false for it.
  r->destroying = true;
  const NativeHandle root = GetVirtualRoot(handle);
  // Damaged while the window is still linked, since its area is worked out through its parents.
  if (IsShownEntry(*r) && root != handle) DamageRoot(root, AreaInRoot(handle));
  RunDestroyWatchers(handle);
  SendToNativeWindow(handle, Message::Destroy, 0, 0);
  std::vector<NativeHandle> children;
  // A copy taken after Destroy, so it includes children that the handler added or dropped; each
  // one destroyed unlinks itself from the original list.
  if (NativeWindowRecord* again = FindNativeWindow(handle)) children = again->children;
  for (auto it = children.rbegin(); it != children.rend(); ++it) DestroyNativeWindow(*it);
  // Clears what handlers may have set on the subtree since the focus and capture were taken away.
  ForgetSubtree(root, handle);
  if (NativeWindowRecord* again = FindNativeWindow(handle)) Unlink(*again);
  // The last message, sent while the record still exists, for without a record it would reach
  // nobody.
  SendToNativeWindow(handle, Message::NcDestroy, 0, 0);
  if (root == handle) ForgetVirtualHost(handle);
  RemoveNativeWindow(handle);
}

std::vector<NativeHandle> GetVirtualChildren(NativeHandle parent) {
  NativeWindowRecord* r = FindNativeWindow(parent);
  return r != nullptr ? r->children : std::vector<NativeHandle>{};
}

NativeHandle GetVirtualParent(NativeHandle handle) {
  NativeWindowRecord* r = FindVirtual(handle);
  return r != nullptr ? r->parent : 0;
}

bool SetVirtualParent(NativeHandle handle, NativeHandle parent) {
  NativeWindowRecord* r = FindVirtual(handle);
  // Refuses the window itself or one below it as parent, which would close the parent links into a
  // loop.
  if (r == nullptr || r->destroying || Contains(handle, parent)) return false;
  if (parent != 0) {
    NativeWindowRecord* p = FindNativeWindow(parent);
    if (p == nullptr || !p->ours || p->destroying) return false;
  }
  if (r->parent == parent) return true;
  const NativeHandle oldRoot = GetVirtualRoot(handle);
  LoseCapture(oldRoot, handle);
  // The capture's holder ran its own code, so the record is fetched again before it is changed.
  r = FindVirtual(handle);
  if (r == nullptr || r->destroying) return false;
  // Damages the old place while the old parent link still holds; the call after the change damages
  // the new one.
  DamageWhereShown(handle);
  // Uses the old root, whose state must not keep naming windows that may now belong to another
  // tree.
  ForgetSubtree(oldRoot, handle);
  Unlink(*r);
  r->parent = parent;
  r->style = parent != 0 ? r->style | Style::Child : r->style & ~Style::Child;
  if (parent != 0) {
    FindNativeWindow(parent)->children.push_back(handle);
    if (!IsVirtualHandle(parent)) EnsureVirtualHost(parent);
  }
  DamageWhereShown(handle);
  FollowVirtualParent(handle);
  return true;
}

namespace {
// The place function gets the sibling list without the handle and must put it back, or the window
// would be lost from its parent. A window without a parent has no siblings and is left alone.
void Restack(NativeHandle handle, const std::function<void(std::vector<NativeHandle>&)>& place) {
  NativeWindowRecord* r = FindVirtual(handle);
  NativeWindowRecord* p = r != nullptr ? FindNativeWindow(r->parent) : nullptr;
  if (p == nullptr) return;
  auto& c = p->children;
  c.erase(std::remove(c.begin(), c.end(), handle), c.end());
  place(c);
  DamageWhereShown(handle);
}
}  // namespace

void RaiseVirtualWindow(NativeHandle handle) {
  // The list runs bottom to top, so its end is the top.
  Restack(handle, [handle](auto& c) { c.push_back(handle); });
}

void LowerVirtualWindow(NativeHandle handle) {
  Restack(handle, [handle](auto& c) { c.insert(c.begin(), handle); });
}

void PlaceVirtualWindowAbove(NativeHandle handle, NativeHandle sibling) {
  // The equal parents make sure that the sibling is in the list being searched.
  if (handle == sibling || GetVirtualParent(sibling) != GetVirtualParent(handle)) return;
  // From A, B, C, placing A above B first leaves B, C and then inserts after B: B, A, C.
  Restack(handle,
          [handle, sibling](auto& c) { c.insert(std::find(c.begin(), c.end(), sibling) + 1, handle); });
}

void PlaceVirtualWindowBelow(NativeHandle handle, NativeHandle sibling) {
  if (handle == sibling || GetVirtualParent(sibling) != GetVirtualParent(handle)) return;
  Restack(handle, [handle, sibling](auto& c) { c.insert(std::find(c.begin(), c.end(), sibling), handle); });
}

Core::C2DRectangle GetVirtualBounds(NativeHandle handle) {
  NativeWindowRecord* r = FindVirtual(handle);
  return r != nullptr ? r->bounds : Core::C2DRectangle{};
}

void SetVirtualBounds(NativeHandle handle, const Core::C2DRectangle& bounds) {
  NativeWindowRecord* r = FindVirtual(handle);
  if (r == nullptr || r->destroying || r->bounds == bounds) return;
  const Core::C2DRectangle old = r->bounds;
  // Two repaints, one for the area uncovered and one for the area now taken.
  DamageWhereShown(handle);
  r->bounds = bounds;
  DamageWhereShown(handle);
  if (old.x != bounds.x || old.y != bounds.y) {
    // Real windows inside the subtree are placed by X and do not move with a record, so they are
    // moved here.
    FollowVirtualParent(handle);
    SendToNativeWindow(handle, Message::Move, 0, PackPoint(bounds.x, bounds.y));
  }
  // The Move handler may have destroyed the window, so it is tested again before Size.
  if ((old.width != bounds.width || old.height != bounds.height) && IsAlive(handle))
    SendToNativeWindow(handle, Message::Size, 0, PackPoint(bounds.width, bounds.height));
}

void ShowVirtualWindow(NativeHandle handle, bool show) {
  NativeWindowRecord* r = FindVirtual(handle);
  if (r == nullptr || r->destroying || IsShownEntry(*r) == show) return;
  // Hiding must damage before the bit is cleared and showing after it is set, as a hidden window
  // damages nothing.
  if (!show) DamageWhereShown(handle);
  r->style = show ? r->style | Style::Visible : r->style & ~Style::Visible;
  if (show) DamageWhereShown(handle);
  FollowVirtualParent(handle);
  // A hidden window keeps neither the pointer nor the capture.
  if (!show) {
    const NativeHandle root = GetVirtualRoot(handle);
    if (HostState* host = FindHost(root); host != nullptr && Contains(handle, host->hover)) host->hover = 0;
    LoseCapture(root, handle);
    LoseFocus(root, handle);
    // Losing the capture or focus ran window code, which may have destroyed the window.
    if (!IsAlive(handle)) return;
  }
  SendToNativeWindow(handle, Message::ShowWindow, show ? 1 : 0, 0);
}

// Each window up to the root must be shown: one hidden ancestor hides all below it. A virtual root
// answers for itself, and a real window at the top is asked in its own way.
bool IsVirtualWindowVisible(NativeHandle handle) {
  NativeHandle h = handle;
  while (NativeWindowRecord* r = FindVirtual(h)) {
    if (r->destroying || !IsShownEntry(*r)) return false;
    if (r->parent == 0) return true;
    h = r->parent;
  }
  return h != 0 && IsNativeWindowVisible(h);
}

void SetVirtualOpacity(NativeHandle handle, float opacity) {
  NativeWindowRecord* r = FindVirtual(handle);
  if (r == nullptr || r->opacity == opacity) return;
  r->opacity = opacity;
  // The Layered bit follows the value: 0.5 sets it and 1.0 clears it.
  r->exStyle = opacity < 1.0f ? r->exStyle | ExStyle::Layered : r->exStyle & ~ExStyle::Layered;
  DamageWhereShown(handle);
}

// A real handle is its own root, so callers may pass any window of the tree.
NativeHandle GetVirtualRoot(NativeHandle handle) {
  NativeHandle h = handle;
  while (NativeWindowRecord* r = FindVirtual(h)) {
    if (r->parent == 0) break;
    h = r->parent;
  }
  return h;
}

// Returns 0 while the tree hangs from a virtual root and so has no real window to be drawn in.
NativeHandle GetVirtualHost(NativeHandle handle) {
  const NativeHandle root = GetVirtualRoot(handle);
  return IsVirtualHandle(root) ? 0 : root;
}

Core::C2DPoint GetOffsetInHost(NativeHandle handle) {
  Core::C2DPoint offset;
  NativeHandle h = handle;
  while (NativeWindowRecord* r = FindVirtual(h)) {
    // Stops before adding the root's own bounds, as the offset is counted from the root's corner.
    // A window at 5,6 in a child at 10,20 gives 15,26.
    if (r->parent == 0) break;
    offset.x += r->bounds.x;
    offset.y += r->bounds.y;
    h = r->parent;
  }
  return offset;
}

NativeHandle HitTestVirtual(NativeHandle root, Core::C2DPoint point) {
  return HitTestChildren(root, point, RootScreenOrigin(root));
}

void FollowVirtualParent(NativeHandle subtree) {
  // Starts with the subtree's own handle, because CollectTree leaves it out and it may itself be a
  // real window.
  std::vector<NativeHandle> tree{subtree};
  CollectTree(subtree, tree);
  for (NativeHandle h : tree) {
    NativeWindowRecord* r = FindNativeWindow(h);
    if (r == nullptr || r->xParent == 0 || r->destroying) continue;
    // X places the real child in the host's window, so its bounds, kept in the virtual parent's
    // area, are moved by the parent's offset. It is shown only if the whole chain of parents is.
    const Core::C2DPoint offset = GetOffsetInHost(r->parent);
    PlaceRealChildWindow(h, GetVirtualHost(r->parent), {offset.x + r->bounds.x, offset.y + r->bounds.y},
                         IsVirtualWindowVisible(r->parent));
  }
}

// ---------------------------------------------------------------- focus, capture

NativeHandle GetVirtualFocus(NativeHandle anyInTree) {
  HostState* host = FindHost(GetVirtualRoot(anyInTree));
  // Answers the remembered focus even while the real window is without the keyboard.
  return host != nullptr && IsAlive(host->focus) ? host->focus : 0;
}

void SetVirtualFocus(NativeHandle handle) {
  NativeWindowRecord* r = FindNativeWindow(handle);
  const bool real = r != nullptr && r->xParent != 0;
  if (!IsAlive(handle) || (!IsVirtualHandle(handle) && !real)) return;
  // A real window under a virtual parent is focused in its parent's tree.
  const NativeHandle root = GetVirtualRoot(real ? r->parent : handle);
  HostState& host = GetHost(root);
  const NativeHandle old = host.focus;
  const bool away = host.focusAway;
  host.focusAway = false;
  // Nothing to do for the present holder, unless the focus was away: then it had been sent
  // KillFocus and needs SetFocus again.
  if (old == handle && !away) return;
  host.focus = handle;
  if (old != handle && !away && IsAlive(old)) SendToNativeWindow(old, Message::KillFocus, handle, 0);
  // Each side is told of the other: KillFocus carries the new holder and SetFocus the old. The new
  // one is tested again, since the KillFocus handler may have destroyed it.
  if (IsAlive(handle)) SendToNativeWindow(handle, Message::SetFocus, old, 0);
  // A real window among the virtual ones takes the keyboard itself.
  if (real) {
    if (IsNativeWindowVisible(handle)) SetNativeFocus(handle);
    return;
  }
  // The real window takes the keyboard so that keys reach the tree.
  if (!IsVirtualHandle(root) && IsNativeWindowVisible(root) && !HasNativeFocus(root)) {
    // Cleared again after the handlers ran, so that the focus message this brings to the real
    // window does not send the child a second SetFocus.
    if (HostState* h = FindHost(root)) h->focusAway = false;
    SetNativeFocus(root);
  }
}

void DropVirtualFocusFrom(NativeHandle subtree) {
  // Does nothing for a real handle or a dying window.
  if (IsVirtualHandle(subtree) && IsAlive(subtree)) LoseFocus(GetVirtualRoot(subtree), subtree);
}

void ClearVirtualFocus(NativeHandle anyInTree) {
  HostState* host = FindHost(GetVirtualRoot(anyInTree));
  if (host == nullptr || host->focus == 0) return;
  const NativeHandle old = host->focus;
  const bool away = host->focusAway;
  host->focus = 0;
  if (!away && IsAlive(old)) SendToNativeWindow(old, Message::KillFocus, 0, 0);
}

NativeHandle GetVirtualCapture(NativeHandle anyInTree) {
  HostState* host = FindHost(GetVirtualRoot(anyInTree));
  return host != nullptr && IsAlive(host->capture) ? host->capture : 0;
}

void SetVirtualCapture(NativeHandle handle) {
  if (!IsAlive(handle)) return;
  ChangeCapture(GetHost(GetVirtualRoot(handle)), handle);
}

void ReleaseVirtualCapture(NativeHandle anyInTree) {
  if (HostState* host = FindHost(GetVirtualRoot(anyInTree))) ChangeCapture(*host, 0);
}

NativeHandle FindAnyVirtualCapture() {
  // Looks through the trees of all roots and returns the first living capture met; the map gives
  // them in no set order.
  for (auto& [root, host] : Hosts()) {
    if (IsAlive(host->capture)) return host->capture;
  }
  return 0;
}

NativeHandle GetVirtualHover(NativeHandle anyInTree) {
  HostState* host = FindHost(GetVirtualRoot(anyInTree));
  return host != nullptr && IsAlive(host->hover) ? host->hover : 0;
}

bool FocusNextVirtualTabStop(NativeHandle root, bool backwards) {
  const std::vector<NativeHandle> stops = TabStops(root);
  if (stops.empty()) return false;
  const NativeHandle focus = GetVirtualFocus(root);
  auto at = std::find(stops.begin(), stops.end(), focus);
  const auto n = static_cast<std::ptrdiff_t>(stops.size());
  std::ptrdiff_t i = 0;
  // With the focus on none of the stops the walk begins at the first, or at the last when going
  // backwards.
  if (at == stops.end())
    i = backwards ? n - 1 : 0;
  else
    i = ((at - stops.begin()) + (backwards ? n - 1 : 1)) % n;
  SetVirtualFocus(stops[static_cast<std::size_t>(i)]);
  return true;
}

bool RouteInputToVirtualChild(NativeHandle real, std::uint32_t message, std::uintptr_t wParam,
                              std::intptr_t lParam) {
  // A window that never had virtual children has no host and keeps its input.
  HostState* host = FindHost(real);
  if (host == nullptr) return false;
  if (IsMouseMessage(message)) return RouteMouse(real, message, wParam, lParam);
  switch (message) {
    case Message::MouseLeave:
      // During a drag the capture's holder keeps the hover although the pointer has left the real
      // window.
      if (host->capture == 0) SetHover(real, 0);
      return false;
    case Message::KeyDown:
    case Message::KeyUp:
    case Message::Char:
      return RouteKey(real, message, wParam, lParam);
    case Message::SetFocus:
      // The child that had the focus gets it back when the real window does; the message still
      // goes on to the real window, hence false.
      if (host->focusAway && IsAlive(host->focus)) {
        host->focusAway = false;
        SendToNativeWindow(host->focus, Message::SetFocus, 0, 0);
      }
      return false;
    case Message::KillFocus:
      // The focus stays remembered and is only marked as away. The mark is set before the message,
      // so a nested KillFocus is not sent twice.
      if (!host->focusAway && IsAlive(host->focus)) {
        host->focusAway = true;
        SendToNativeWindow(host->focus, Message::KillFocus, 0, 0);
      }
      return false;
    default:
      return false;
  }
}

}  // namespace Wexel::GUI
