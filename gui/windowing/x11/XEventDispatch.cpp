#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <utility>
#include <vector>

#include "gui/windowing/FunctionCommand.h"
#include "gui/windowing/GuiLoop.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "gui/windowing/NativeWindowRegistry.h"
#include "gui/windowing/VirtualChildren.h"
#include "gui/windowing/x11/PopupGrabEvents.h"
#include "gui/windowing/x11/X11Clipboard.h"
#include "gui/windowing/x11/X11Display.h"
#include "gui/windowing/x11/XEventDispatch.h"
#include "gui/windowing/x11/XdndSource.h"
#include "gui/windowing/x11/XdndTarget.h"

namespace Wexel::GUI {

namespace {

bool IsInForeignParent(const NativeWindowRecord& record);
// Input goes to the virtual child under the pointer or with the focus first.
void DeliverInput(NativeHandle handle, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  if (RouteInputToVirtualChild(handle, message, wParam, lParam)) return;
  SendToNativeWindow(handle, message, wParam, lParam);
}

// A drag moves the pointer more often than frames are painted (a hundred motions a second and
// more), and each motion handed on sets a value, formats its text and damages what the next frame
// paints anyway. So a motion with a button held goes on at once only when a frame may be painted;
// else the latest one waits for the first motion after the frame's time, at the latest half a
// frame later (the loop's timer). Any other event, a motion without a button too, first hands on
// the motion waiting, so the order holds.
struct PendingMotion {
  NativeHandle handle = 0;
  std::uintptr_t keys = 0;
  std::intptr_t at = 0;
};
PendingMotion g_motion;

// The window's record while it still takes events: those for a window gone or going are dropped.
NativeWindowRecord* LiveRecord(NativeHandle handle) {
  NativeWindowRecord* record = FindNativeWindow(handle);
  if (record == nullptr || (record->sink == nullptr && record->hook == nullptr) || record->destroying)
    return nullptr;
  return record;
}

void DeliverPendingMotion();
CFunctionCommand g_motionCommand([] { DeliverPendingMotion(); });

// What the input being handled came from, for as long as its handling lasts (loops run inside
// it included, until one of them handles an input of its own).
InputSource g_inputSource = InputSource::kNone;
class CInputScope {
 public:
  explicit CInputScope(InputSource source) : m_before(std::exchange(g_inputSource, source)) {}
  ~CInputScope() { g_inputSource = m_before; }
  CInputScope(const CInputScope&) = delete;
  CInputScope& operator=(const CInputScope&) = delete;

 private:
  InputSource m_before;
};
InputSource SourceOf(int type) {
  switch (type) {
    case KeyPress:
    case KeyRelease:
      return InputSource::kKeyboard;
    case ButtonPress:
    case ButtonRelease:
    case MotionNotify:
      return InputSource::kPointer;
    default:
      return g_inputSource;
  }
}

bool IsInputEvent(int type);
std::uintptr_t MouseKeys(unsigned state);

void DeliverPendingMotion() {
  if (g_motion.handle == 0) return;
  const PendingMotion motion = std::exchange(g_motion, PendingMotion{});
  if (CGuiLoop* loop = CGuiLoop::Current()) loop->RemoveTimer(&g_motionCommand);
  // The window may have gone, or been disabled, meanwhile.
  const NativeWindowRecord* record = LiveRecord(motion.handle);
  if (record == nullptr || (record->style & Style::Disabled) != 0) return;
  const CInputScope input(InputSource::kPointer);
  DeliverInput(motion.handle, Message::MouseMove, motion.keys, motion.at);
}

void TakeMotion(NativeHandle handle, const XMotionEvent& event) {
  NotePointerWindow(handle);
  g_motion = {handle, MouseKeys(event.state), PackPoint(event.x, event.y)};
  constexpr unsigned kButtons = Button1Mask | Button2Mask | Button3Mask;
  CGuiLoop& loop = CGuiLoop::ForCurrentThread();
  const std::int64_t frame = NextVirtualFrameAt();
  if ((event.state & kButtons) == 0 || loop.Now() >= frame)
    DeliverPendingMotion();
  else if (!loop.HasTimer(&g_motionCommand))
    loop.RunOnceAt(&g_motionCommand, frame + kFrameNs / 2);
}

bool IsInputEvent(int type) {
  switch (type) {
    case KeyPress:
    case KeyRelease:
    case ButtonPress:
    case ButtonRelease:
    case MotionNotify:
      return true;
    default:
      return false;
  }
}

std::uintptr_t MouseKeys(unsigned state) {
  std::uintptr_t keys = 0;
  if (state & Button1Mask) keys |= MouseKey::Left;
  if (state & Button3Mask) keys |= MouseKey::Right;
  if (state & Button2Mask) keys |= MouseKey::Middle;
  if (state & ShiftMask) keys |= MouseKey::Shift;
  if (state & ControlMask) keys |= MouseKey::Control;
  return keys;
}

// Decodes UTF-8 into code points (malformed bytes are skipped).
std::vector<std::uint32_t> DecodeUtf8(const char* text, int length) {
  std::vector<std::uint32_t> out;
  for (int i = 0; i < length;) {
    const auto b = static_cast<unsigned char>(text[i]);
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + extra >= length) {
      ++i;
      continue;
    }
    std::uint32_t c = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out.push_back(c);
    i += extra + 1;
  }
  return out;
}

void TranslateKeyPress(NativeWindowRecord& record, XKeyEvent& key) {
  const NativeHandle handle = record.handle;
  char buffer[64];
  KeySym keysym = NoSymbol;
  int length = 0;
  std::vector<std::uint32_t> characters;
  if (record.inputContext != nullptr) {
    Status status = 0;
    length = Xutf8LookupString(static_cast<XIC>(record.inputContext), &key, buffer, sizeof buffer - 1,
                               &keysym, &status);
    if (status == XBufferOverflow) length = 0;
    if (status != XLookupChars && status != XLookupBoth) length = 0;
    if (status == XLookupChars) keysym = XLookupKeysym(&key, 0);
    characters = DecodeUtf8(buffer, length);
  } else {
    length = XLookupString(&key, buffer, sizeof buffer - 1, &keysym, nullptr);
    if (std::uint32_t c = KeySymToCharacter(keysym)) {
      characters.push_back(c);
    } else if (length == 1 && static_cast<unsigned char>(buffer[0]) < 0x20) {
      characters.push_back(static_cast<unsigned char>(buffer[0]));
    }
  }
  if (keysym == NoSymbol) keysym = XLookupKeysym(&key, 0);
  const std::intptr_t param = PackKeyParam(1, key.state);
  DeliverInput(handle, Message::KeyDown, keysym, param);
  for (std::uint32_t c : characters) {
    // The key handler may have destroyed the window.
    if (FindNativeWindow(handle) == nullptr) return;
    DeliverInput(handle, Message::Char, c, param);
  }
}

void TranslateConfigure(NativeWindowRecord& record) {
  const NativeHandle handle = record.handle;
  const Core::C2DSize size = GetNativeClientSize(handle);
  // Read back after the window went with a host's window: nothing to report, its DestroyNotify
  // follows.
  if (size.width <= 0) return;
  record.serverSize = size;
  const Core::C2DPoint position =
      (record.style & Style::Child) != 0 ? GetNativeWindowPosition(handle) : GetNativeClientOrigin(handle);
  if (!(position == record.position)) {
    record.position = position;
    SendToNativeWindow(handle, Message::Move, 0, PackPoint(position.x, position.y));
  }
  NativeWindowRecord* again = FindNativeWindow(handle);
  if (again != nullptr && !(size == again->size)) {
    again->size = size;
    SendToNativeWindow(handle, Message::Size, 0, PackPoint(size.width, size.height));
  }
}

// The embedder's side of XEmbed: it tells us we are embedded, activates its
// window, and hands the keyboard in and out while it keeps the X focus itself.
void TranslateXEmbed(NativeWindowRecord& record, XClientMessageEvent& message) {
  enum : long { kEmbeddedNotify = 0, kFocusIn = 4, kFocusOut = 5, kFocusFirst = 1, kFocusLast = 2 };
  const NativeHandle handle = record.handle;
  switch (message.data.l[1]) {
    case kEmbeddedNotify:
      record.embedder = static_cast<NativeHandle>(message.data.l[3]);
      break;
    case kFocusIn:
      record.embedFocus = true;
      // Tabbing in from the host starts at the first (or last) tab stop.
      if (message.data.l[2] == kFocusFirst || message.data.l[2] == kFocusLast) {
        ClearVirtualFocus(handle);
        FocusNextVirtualTabStop(handle, message.data.l[2] == kFocusLast);
      }
      if (FindNativeWindow(handle) != nullptr) DeliverInput(handle, Message::SetFocus, 0, 0);
      break;
    case kFocusOut:
      record.embedFocus = false;
      DeliverInput(handle, Message::KillFocus, 0, 0);
      break;
    default:
      break;
  }
}

void TranslateClientMessage(NativeWindowRecord& record, XClientMessageEvent& message) {
  CX11Display& x = CX11Display::Get();
  if (message.message_type == x.GetAtom("_XEMBED") && message.format == 32)
    return TranslateXEmbed(record, message);
  if (message.message_type != x.GetAtom("WM_PROTOCOLS")) return;
  if (static_cast<Atom>(message.data.l[0]) != x.GetAtom("WM_DELETE_WINDOW")) return;
  // A window without a close command ignores the request.
  if ((record.classStyle & kClassNoClose) != 0) return;
  const NativeHandle handle = record.handle;
  SendToNativeWindow(handle, Message::SysCommand, kSysCommandClose, 0);
  if (FindNativeWindow(handle) != nullptr) SendToNativeWindow(handle, Message::Close, 0, 0);
}

void TranslateButton(NativeWindowRecord& record, XButtonEvent& button, bool press) {
  const std::intptr_t at = PackPoint(button.x, button.y);
  std::uintptr_t keys = MouseKeys(button.state);
  std::uint32_t message = 0;
  switch (button.button) {
    case Button1:
      message = press ? Message::LButtonDown : Message::LButtonUp;
      keys = press ? keys | MouseKey::Left : keys & ~MouseKey::Left;
      break;
    case Button2:
      message = press ? Message::MButtonDown : Message::MButtonUp;
      keys = press ? keys | MouseKey::Middle : keys & ~MouseKey::Middle;
      break;
    case Button3:
      message = press ? Message::RButtonDown : Message::RButtonUp;
      keys = press ? keys | MouseKey::Right : keys & ~MouseKey::Right;
      break;
    case Button4:
    case Button5:
      // The wheel: one notch per press.
      if (press) {
        const int delta = button.button == Button4 ? kWheelDelta : -kWheelDelta;
        const std::uintptr_t w =
            keys | (static_cast<std::uintptr_t>(static_cast<std::uint16_t>(delta)) << 16);
        DeliverInput(record.handle, Message::MouseWheel, w, PackPoint(button.x_root, button.y_root));
      }
      return;
    case 8:
    case 9:
      message = press ? Message::XButtonDown : Message::XButtonUp;
      keys |= button.button == 8 ? MouseKey::X1 : MouseKey::X2;
      break;
    default:
      return;
  }
  DeliverInput(record.handle, message, keys, at);
}

bool IsInForeignParent(const NativeWindowRecord& record) {
  if ((record.style & Style::Child) == 0 || record.isVirtual || record.xParent != 0) return false;
  const NativeWindowRecord* parent = FindNativeWindow(record.parent);
  return parent == nullptr || !parent->ours;
}

}  // namespace

std::uint64_t WatchNativeWindowDestruction(NativeHandle handle, std::function<void()> watcher) {
  static std::uint64_t next = 1;
  NativeWindowRecord* existing = FindNativeWindow(handle);
  if (existing == nullptr || !existing->ours) {
    Display* d = CX11Display::Get().GetDisplay();
    if (d == nullptr || handle == 0) return 0;
    // Our event mask on a window of another client: only its structure events.
    CX11ErrorTrap trap(d);
    XSelectInput(d, handle, StructureNotifyMask);
    if (trap.HadError()) return 0;
  } else if (existing->destroying) {
    return 0;
  }
  NativeWindowRecord& record = GetOrAddNativeWindow(handle);
  const std::uint64_t id = next++;
  record.destroyWatchers.emplace_back(id, std::move(watcher));
  return id;
}

bool IsPointerMotionPending() { return g_motion.handle != 0; }

InputSource GetInputBeingHandled() { return g_inputSource; }

void DispatchXEvent(XEvent& event) {
  const CInputScope input(SourceOf(event.type));
  // A newer motion of the same window supersedes the one waiting (also when a drag out of the
  // window or a pop-up's grab takes it below); any other event hands that one on first.
  if (event.type == MotionNotify && event.xmotion.window == g_motion.handle)
    g_motion = PendingMotion{};
  else
    DeliverPendingMotion();
  if (HandleXdndSourceEvent(event)) return;
  if (HandleX11ClipboardEvent(event)) return;
  if (event.type == ClientMessage && HandleXdndMessage(event.xclient)) return;
  if (FilterPopupGrabEvent(event)) return;
  // A foreign window we watched is gone: its watchers run and its record goes.
  if (event.type == DestroyNotify && event.xdestroywindow.event == event.xdestroywindow.window) {
    NativeWindowRecord* gone = FindNativeWindow(event.xdestroywindow.window);
    if (gone != nullptr && !gone->ours) {
      RunDestroyWatchers(gone->handle);
      RemoveNativeWindow(event.xdestroywindow.window);
      return;
    }
    // One of ours went with a parent of another client (a host closing the
    // window that held the editor): the destruction runs without the X call.
    if (gone != nullptr && !gone->destroying) {
      gone->goneFromServer = true;
      DestroyNativeWindow(gone->handle);
      return;
    }
  }
  // Events still queued for a window that is gone are dropped here.
  NativeWindowRecord* record = LiveRecord(event.xany.window);
  if (record == nullptr) return;
  // A disabled window takes no input (the owner of a modal window among them).
  if (IsInputEvent(event.type) && (record->style & Style::Disabled) != 0) return;
  const NativeHandle handle = record->handle;
  switch (event.type) {
    case KeyPress:
      TranslateKeyPress(*record, event.xkey);
      break;
    case KeyRelease: {
      const KeySym keysym = XLookupKeysym(&event.xkey, 0);
      DeliverInput(handle, Message::KeyUp, keysym, PackKeyParam(1, event.xkey.state));
      break;
    }
    case ButtonPress:
    case ButtonRelease:
      // A click inside a host's window gives our window the keyboard.
      if (event.type == ButtonPress && IsInForeignParent(*record) && !HasNativeFocus(handle)) {
        SetNativeFocus(handle);
        if (FindNativeWindow(handle) == nullptr) break;
      }
      TranslateButton(*record, event.xbutton, event.type == ButtonPress);
      break;
    case MotionNotify:
      TakeMotion(handle, event.xmotion);
      break;
    case EnterNotify:
      NotePointerWindow(handle);
      break;
    case LeaveNotify:
      if (event.xcrossing.detail != NotifyInferior) DeliverInput(handle, Message::MouseLeave, 0, 0);
      break;
    case FocusIn:
    case FocusOut:
      if (event.xfocus.detail == NotifyPointer || event.xfocus.detail == NotifyInferior) break;
      // A pop-up grabbing the keyboard (a drop-down list, a menu) leaves the focus where
      // it was: the field that opened it keeps it.
      if (event.xfocus.mode == NotifyGrab || event.xfocus.mode == NotifyUngrab) break;
      if (record->inputContext != nullptr) {
        if (event.type == FocusIn)
          XSetICFocus(static_cast<XIC>(record->inputContext));
        else
          XUnsetICFocus(static_cast<XIC>(record->inputContext));
      }
      DeliverInput(handle, event.type == FocusIn ? Message::SetFocus : Message::KillFocus, 0, 0);
      break;
    case Expose:
      // A window with a back buffer is served from it; others paint themselves.
      if (HasVirtualHost(handle))
        ExposeVirtualHost(handle,
                          {event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height});
      else if (event.xexpose.count == 0)
        SendToNativeWindow(handle, Message::Paint, 0, 0);
      break;
    case ConfigureNotify:
      TranslateConfigure(*record);
      break;
    case MapNotify:
    case UnmapNotify:
      // Unmapped by someone else (iconified): the pointer grab is gone with it.
      if (event.type == UnmapNotify) ReleaseVirtualCapture(handle);
      SendToNativeWindow(handle, Message::ShowWindow, event.type == MapNotify ? 1 : 0, 0);
      break;
    case ClientMessage:
      TranslateClientMessage(*record, event.xclient);
      break;
    default:
      break;
  }
}

}  // namespace Wexel::GUI
