/*
 * Carries out the source side of a drag as an exchange of messages with the window under the
 * pointer. Step picks the window and sends the enter and position messages, Drop sends the
 * release, and the peer's replies come back through HandleXdndSourceEvent to the live drag that
 * recognises them. Flags in the drag record what is under way: a position awaiting its status, a
 * newer position held back, a release held back, a drop awaiting its finish. One loop timer bounds
 * both kinds of wait.
 */
#include "gui/windowing/x11/XdndSource.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "core/Clipboard.h"
#include "core/Command.h"
#include "gui/windowing/DragDropHelper.h"
#include "gui/windowing/GuiLoop.h"
#include "gui/windowing/NativeWindowRegistry.h"
#include "gui/windowing/x11/X11Clipboard.h"
#include "gui/windowing/x11/X11Display.h"
#include "gui/windowing/x11/X11WindowAccess.h"
#include "gui/windowing/x11/XdndTarget.h"

namespace Wexel::GUI {

namespace {

// Older peers speak another protocol.
constexpr long kOldestVersion = 3;

// The first 32-bit item of a window's property of that type; false when it has none.
bool ReadItem(Display* d, Window window, const char* property, Atom wanted, long& value) {
  // The window may belong to another program and can vanish between two requests, so X errors are
  // trapped and count as having no property.
  CX11ErrorTrap trap(d);
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const bool read = XGetWindowProperty(d, window, X11Window::AtomOf(property), 0, 1, False, wanted, &type,
                                       &format, &items, &after, &data) == Success &&
                    type == wanted && format == 32 && items == 1 && data != nullptr;
  // Xlib hands out format 32 data as an array of long, even where long has 64 bits, hence the
  // cast.
  if (read) value = *reinterpret_cast<const long*>(data);
  if (data != nullptr) XFree(data);
  return read && !trap.HadError();
}

class CXdndDrag;
// The drags now alive, not owned: the constructor adds one and the destructor removes it, so
// events find their drag here.
std::vector<CXdndDrag*> g_drags;

class CXdndDrag final : public INativeDrag {
 public:
  CXdndDrag(Display* display, int allowed, std::function<void(DragDropOperation)> answered)
      : m_display(display),
        m_backend(display, "XdndSelection"),
        m_allowed(allowed),
        m_answered(std::move(answered)) {
    m_loop = CGuiLoop::Current() != nullptr ? CGuiLoop::Current() : &CGuiLoop::ForCurrentThread();
    g_drags.push_back(this);
  }
  // Not copyable: g_drags and the timer command hold this object's address.
  CXdndDrag(const CXdndDrag&) = delete;
  CXdndDrag& operator=(const CXdndDrag&) = delete;
  ~CXdndDrag() override {
    // Tells a site still entered that the drag is gone. After Finish the site is already cleared,
    // so nothing is sent.
    Leave();
    StopTimer();
    std::erase(g_drags, this);
  }

  System::IClipboard& GetClipboard() override { return m_clipboard; }
  bool Step(Core::C2DPoint screen, DragDropOperation offer, DragDropOperation& answer) override;
  void Leave() override;
  bool Drop(std::function<void(DragDropOperation)> done) override;
  bool HandleEvent(XEvent& event);

 private:
  struct CSite {
    Window window = 0;
    // The window the messages go to: the site, or the proxy it names.
    Window sendTo = 0;
    long version = 0;
  };

  CSite SiteAt(Core::C2DPoint screen);
  void Send(const char* type, long l1, long l2, long l3, long l4);
  void SendEnter();
  void SendPosition();
  void SendDrop();
  void OnStatus(const XClientMessageEvent& message);
  void OnFinished(const XClientMessageEvent& message);
  void OnTimeout();
  // The drop's outcome to the helper, last: the helper destroys this drag.
  void Finish(DragDropOperation done);
  DragDropOperation Allowed(DragDropOperation operation) const;
  void StartTimer(int ms) { m_loop->AddTimer(&m_timeout, ms); }
  void StopTimer() { m_loop->RemoveTimer(&m_timeout); }

  Display* m_display;
  CX11ClipboardBackend m_backend;
  System::CClipboard m_clipboard{m_backend};
  int m_allowed;
  std::function<void(DragDropOperation)> m_answered;
  CGuiLoop* m_loop = nullptr;
  CSite m_site;
  Core::C2DPoint m_screen;
  DragDropOperation m_offer = kDragDropNone;
  DragDropOperation m_answer = kDragDropNone;
  // One position at a time: the next waits for the status of the one before.
  bool m_waitingStatus = false;
  bool m_positionPending = false;
  // Released before the site answered: the drop goes once it does.
  bool m_dropWaiting = false;
  bool m_dropped = false;
  std::function<void(DragDropOperation)> m_done;
  Core::TCommand<CXdndDrag> m_timeout{this, &CXdndDrag::OnTimeout};
};

// Returns an empty site (window 0) when the point is over one of our windows, over a peer with too
// old a version, or over nothing aware. Windows without XdndAware are passed through to their
// child, 16 levels at most.
CXdndDrag::CSite CXdndDrag::SiteAt(Core::C2DPoint screen) {
  // Down from the root (through a window manager's frame) to the first aware window.
  const Window root = DefaultRootWindow(m_display);
  Window at = root;
  for (int depth = 0; depth < 16; ++depth) {
    int x = 0, y = 0;
    Window child = None;
    {
      CX11ErrorTrap trap(m_display);
      if (!XTranslateCoordinates(m_display, root, at, screen.x, screen.y, &x, &y, &child) ||
          trap.HadError() || child == None)
        break;
    }
    at = child;
    // Our own windows are reached directly, not through the protocol.
    const NativeWindowRecord* record = FindNativeWindow(at);
    if (record != nullptr && record->ours) break;
    long version = 0;
    if (!ReadItem(m_display, at, "XdndAware", XA_ATOM, version)) continue;
    if (version < kOldestVersion) break;
    // The lower version is spoken: a peer at 4 gets 4, one at 7 gets 5.
    CSite site{at, at, std::min(version, kXdndVersion)};
    // A proxy counts when it names itself (else it is left over from a crash).
    long proxy = 0, self = 0;
    if (ReadItem(m_display, at, "XdndProxy", XA_WINDOW, proxy) &&
        ReadItem(m_display, static_cast<Window>(proxy), "XdndProxy", XA_WINDOW, self) && self == proxy)
      site.sendTo = static_cast<Window>(proxy);
    return site;
  }
  return {};
}

// The event names the site even when it travels to the site's proxy. Its first item names our own
// window, to which the replies are addressed.
void CXdndDrag::Send(const char* type, long l1, long l2, long l3, long l4) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = m_site.window;
  event.xclient.message_type = X11Window::AtomOf(type);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(m_backend.GetWindow());
  event.xclient.data.l[1] = l1;
  event.xclient.data.l[2] = l2;
  event.xclient.data.l[3] = l3;
  event.xclient.data.l[4] = l4;
  CX11ErrorTrap trap(m_display);
  XSendEvent(m_display, m_site.sendTo, False, NoEventMask, &event);
  XFlush(m_display);
}

// The type list is written before the message goes out, since the peer may read it on receipt.
// With two types the message carries both and a zero; with four at version 5 its flags item is
// 0x05000001, the first three types follow, and the list holds the full four.
void CXdndDrag::SendEnter() {
  const std::vector<Atom> targets = m_backend.GetDataTargets();
  std::vector<long> items(targets.begin(), targets.end());
  {
    CX11ErrorTrap trap(m_display);
    XChangeProperty(m_display, m_backend.GetWindow(), X11Window::AtomOf("XdndTypeList"), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(items.data()),
                    static_cast<int>(items.size()));
  }
  // Padded after the list is written, so the zeros fill the message's three slots and stay out of
  // the property.
  items.resize(std::max<std::size_t>(items.size(), 3), 0);
  // Bit 0: more than three types, read them from the list.
  Send("XdndEnter", (m_site.version << 24) | (targets.size() > 3 ? 1 : 0), items[0], items[1], items[2]);
}

void CXdndDrag::SendPosition() {
  // x goes in the high half and y in the low: 300, 200 packs to 0x012C00C8.
  const long packed = (static_cast<long>(m_screen.x & 0xFFFF) << 16) | (m_screen.y & 0xFFFF);
  Send("XdndPosition", 0, packed, CurrentTime, static_cast<long>(XdndActionOfOperation(m_offer)));
  m_waitingStatus = true;
  m_positionPending = false;
  StartTimer(kXdndStatusTimeoutMs);
}

void CXdndDrag::SendDrop() {
  Send("XdndDrop", 0, CurrentTime, 0, 0);
  m_dropped = true;
  StartTimer(kXdndFinishTimeoutMs);
}

// False means there is no peer to talk to at this point, or the drop is already under way, and
// answer is left as it was. Otherwise answer is the site's last known one; a change brought by a
// later status is told through m_answered.
bool CXdndDrag::Step(Core::C2DPoint screen, DragDropOperation offer, DragDropOperation& answer) {
  if (m_dropped || m_dropWaiting) return false;
  m_screen = screen;
  m_offer = offer;
  const CSite site = SiteAt(screen);
  // Leave clears the old site's answer and flags before the new one is entered, so the first
  // position to the new site goes out at once.
  if (site.window != m_site.window) {
    Leave();
    if (site.window == 0) return false;
    m_site = site;
    SendEnter();
  }
  if (m_site.window == 0) return false;
  if (m_waitingStatus)
    m_positionPending = true;
  else
    SendPosition();
  answer = m_answer;
  return true;
}

void CXdndDrag::Leave() {
  if (m_site.window == 0) return;
  if (!m_dropped) Send("XdndLeave", 0, 0, 0, 0);
  m_site = {};
  m_waitingStatus = m_positionPending = m_dropWaiting = false;
  m_answer = kDragDropNone;
  StopTimer();
}

// True means done is kept and called later with the outcome. False means it will not be called, as
// when the site's last answer was a refusal.
bool CXdndDrag::Drop(std::function<void(DragDropOperation)> done) {
  if (m_site.window == 0 || m_dropped || m_dropWaiting) return false;
  if (m_waitingStatus) {
    m_dropWaiting = true;
    m_done = std::move(done);
    return true;
  }
  if (m_answer == kDragDropNone) {
    Leave();
    return false;
  }
  m_done = std::move(done);
  SendDrop();
  return true;
}

// Example: copying alone is allowed and offered, the site says move, and the result is copy.
DragDropOperation CXdndDrag::Allowed(DragDropOperation operation) const {
  // A site that names an action we did not allow does what we offered.
  return (operation & m_allowed) != 0 ? operation : m_offer;
}

void CXdndDrag::OnStatus(const XClientMessageEvent& message) {
  // A late status from a site already left does not match and changes nothing.
  if (m_site.window == 0 || m_dropped || static_cast<Window>(message.data.l[0]) != m_site.window) return;
  m_waitingStatus = false;
  StopTimer();
  const DragDropOperation before = m_answer;
  const bool accepted = (message.data.l[1] & 1) != 0;
  m_answer = accepted ? Allowed(static_cast<DragDropOperation>(
                            OperationOfXdndAction(static_cast<Atom>(message.data.l[4]))))
                      : kDragDropNone;
  if (m_dropWaiting) {
    m_dropWaiting = false;
    if (m_answer != kDragDropNone) {
      SendDrop();
      return;
    }
    Leave();
    Finish(kDragDropNone);
    return;
  }
  // Positions held back collapse into one: after steps to x 10, 20 and 30 with 10 unanswered, just
  // 30 goes out now.
  if (m_positionPending) SendPosition();
  // Last: the listener may end the drag (and this).
  if (m_answer != before && m_answered) {
    // Called through a copy, since ending the drag destroys m_answered while the call is still
    // running.
    const std::function<void(DragDropOperation)> tell = m_answered;
    tell(m_answer);
  }
}

void CXdndDrag::OnFinished(const XClientMessageEvent& message) {
  if (!m_dropped || static_cast<Window>(message.data.l[0]) != m_site.window) return;
  // Below version 5 the message is not asked for a result, so the last status stands for it.
  DragDropOperation done = m_answer;
  // Version 5 says whether the drop was taken, and what was done.
  if (m_site.version >= 5) {
    done = (message.data.l[1] & 1) == 0 ? kDragDropNone
                                        : Allowed(static_cast<DragDropOperation>(
                                              OperationOfXdndAction(static_cast<Atom>(message.data.l[2]))));
  }
  Finish(done);
}

void CXdndDrag::OnTimeout() {
  StopTimer();
  if (m_dropped) {
    Finish(kDragDropNone);
    return;
  }
  if (m_dropWaiting) {
    Leave();
    Finish(kDragDropNone);
    return;
  }
  // A site that does not answer refuses; the next position goes out regardless.
  m_waitingStatus = false;
  m_answer = kDragDropNone;
  if (m_positionPending) SendPosition();
}

void CXdndDrag::Finish(DragDropOperation done) {
  StopTimer();
  m_site = {};
  m_dropped = false;
  // Moved to a local first: the call destroys this drag, and m_done with it.
  const std::function<void(DragDropOperation)> tell = std::move(m_done);
  m_done = nullptr;
  if (tell) tell(done);
}

// Client messages to the backend's window are consumed here whatever their type; other events go
// to the backend, which serves the requests for the data.
bool CXdndDrag::HandleEvent(XEvent& event) {
  if (event.type == ClientMessage && event.xclient.window == m_backend.GetWindow()) {
    if (event.xclient.format != 32) return true;
    if (event.xclient.message_type == X11Window::AtomOf("XdndStatus"))
      OnStatus(event.xclient);
    else if (event.xclient.message_type == X11Window::AtomOf("XdndFinished"))
      OnFinished(event.xclient);
    return true;
  }
  return m_backend.HandleEvent(event);
}

}  // namespace

std::unique_ptr<INativeDrag> CreateNativeDrag(int allowed, std::function<void(DragDropOperation)> answered) {
  Display* d = CX11Display::Get().GetDisplay();
  if (d == nullptr) return nullptr;
  return std::make_unique<CXdndDrag>(d, allowed, std::move(answered));
}

bool HandleXdndSourceEvent(XEvent& event) {
  // A drag may end (and go) inside its handler: nothing of it is touched after.
  for (CXdndDrag* drag : g_drags)
    if (drag->HandleEvent(event)) return true;
  return false;
}

}  // namespace Wexel::GUI
