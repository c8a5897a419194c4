/*
 * Ties a top-level native window to an object and carries it from creation through its messages to
 * destruction. CreateWith starts the creation; the Create message that arrives meanwhile makes
 * Attach store the handle, and Detach undoes this on NcDestroy or in the destructor. A message for
 * the stored handle passes through PreHandle, DefaultProcess and Notify in that order, and CWindow
 * replaces the middle step with calls to its event and keyboard targets. Title, position, size,
 * opacity and the shown and enabled flags are kept in fields, from which CreateWith sets up a new
 * window.
 */
#include "gui/windowing/Window.h"

#include <algorithm>
#include <vector>

#include "gui/windowing/GuiLoop.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "gui/windowing/NativeWindowRegistry.h"
#include "gui/windowing/WidgetAdapter.h"

namespace Wexel::GUI {

IWindow* GetWindowInterface(NativeHandle handle) {
  return static_cast<CWindowRoot*>(GetWindowObjectFromWindow(handle));
}

// ================================================================ CWindowRoot

CWindowRoot::CWindowRoot() = default;

CWindowRoot::~CWindowRoot() {
  *m_alive = false;
  m_defaultButtons.Clear();
  m_deleteEvents.Notify();
  m_handle = 0;
}

NativeHandle CWindowRoot::GetWindow() { return m_handle != 0 ? GetNativeOwner(m_handle) : 0; }

bool CWindowRoot::IsVisible() { return m_handle != 0 && IsNativeWindowVisible(m_handle); }

void CWindowRoot::SetPosition(const Core::C2DPoint& position) {
  // Stored even without a window, because CreateWith builds the new window's rectangle from
  // m_position and m_size.
  m_position = position;
  if (m_handle == 0) return;
  const Core::C2DPoint current = GetNativeWindowPosition(m_handle);
  if (!(current == position)) MoveTopLevelWindowTo(m_handle, position);
}

void CWindowRoot::Move(const Core::C2DPoint& offset) {
  if (m_handle != 0) {
    MoveTopLevelWindowBy(m_handle, offset);
    return;
  }
  m_position.x += offset.x;
  m_position.y += offset.y;
}

Core::C2DPoint CWindowRoot::GetPosition() {
  if (m_handle != 0) m_position = GetNativeWindowPosition(m_handle);
  return m_position;
}

void CWindowRoot::BringToFront() { RaiseNativeWindow(m_handle); }

bool CWindowRoot::IsTransparent() { return m_handle != 0 && !IsOpaqueNativeWindow(m_handle); }

void CWindowRoot::SetFocus(bool focus) {
  if (m_handle == 0) return;
  if (focus)
    SetNativeFocus(m_handle);
  else if (HasNativeFocus(m_handle))
    SetNativeFocus(0);
}

bool CWindowRoot::HasFocus() { return HasNativeFocus(m_handle); }

void CWindowRoot::SetOpacity(float opacity) {
  opacity = std::clamp(opacity, 0.0f, 1.0f);
  if (opacity == m_opacity) return;
  m_opacity = opacity;
  SetNativeOpacity(m_handle, opacity);
  m_opacityEvents.Notify();
}

Core::C2DSize CWindowRoot::GetSize() {
  if (m_handle == 0) return {};
  m_size = GetNativeOuterSize(m_handle);
  return m_size;
}

void CWindowRoot::SetSize(const Core::C2DSize& size) {
  m_size = size;
  if (m_handle == 0) return;
  const Core::C2DSize current = GetNativeOuterSize(m_handle);
  if (!(current == size)) SetNativeOuterSize(m_handle, size);
}

void CWindowRoot::Destroy() {
  if (m_handle != 0) DestroyNativeWindow(m_handle);
}

Core::C2DSize CWindowRoot::GetClientSize() {
  return m_handle != 0 ? GetNativeClientSize(m_handle) : Core::C2DSize{};
}

Core::C2DRectangle CWindowRoot::GetClientArea() { return GetNativeClientArea(m_handle); }

void CWindowRoot::SendNativeMessage(INativeEvent& event) { GUI::SendNativeMessage(m_handle, event); }

void CWindowRoot::SetTopMost() { MakeNativeWindowTopMost(m_handle); }

void CWindowRoot::SetTitle(const char* title) {
  m_title = title != nullptr ? title : "";
  if (m_handle != 0) SetNativeWindowText(m_handle, m_title.c_str());
}

// The pointer refers to m_title's buffer, so it holds only until the next GetTitle or SetTitle, or
// the end of this object. Copy the text to keep it longer.
const char* CWindowRoot::GetTitle() {
  if (m_handle != 0) m_title = GetNativeWindowText(m_handle);
  return m_title.c_str();
}

void CWindowRoot::SetOwner(NativeHandle owner) { SetNativeOwner(m_handle, owner); }

void CWindowRoot::OnContentResized() {
  // Here the content sets the window's size, while the Size message in PreHandle sets the
  // content's size from the window. The exchange settles once both agree, as CWidgetRoot::SetSize
  // makes no native call for a size the window already has.
  if (m_content.Get() == nullptr || m_handle == 0) return;
  SetNativeClientSize(m_handle, m_content->GetSize());
}

// ================================================================ CWindowBase

CWindowBase::CWindowBase() = default;

// The order matters. SetModal needs m_handle to find the owner it enables again, so it comes
// before Detach. Detach then takes this object out of the window's record, so the messages of the
// destruction below do not reach a half-destroyed object; the created and destroyed listeners hear
// nothing from here. The handle is saved first because Detach sets it to 0.
CWindowBase::~CWindowBase() {
  m_modalLoopRunning = false;
  SetModal(false);
  const NativeHandle old = m_handle;
  Detach();
  DestroyNativeWindow(old);
  DisconnectContent();
  m_content.SetObject(nullptr, 0);
  m_timers.Stop();
  m_invoker.DropPending();
}

void CWindowBase::Attach(NativeHandle handle) {
  NativeWindowRecord* record = FindNativeWindow(handle);
  if (record != nullptr) record->sink = this;
  // Stored as a CWindowRoot pointer, the same type GetWindowInterface casts to when it reads the
  // property back.
  SetWindowObjectProperty(handle, static_cast<CWindowRoot*>(this));
  m_handle = handle;
  m_invoker.SetWindow(handle);
  // Until a content is given, the window's own widget is its content (not owned).
  if (m_content.Get() == nullptr) m_content.SetObject(GetWidgetForWindow(handle), 0);
}

// Runs from NcDestroy and again from the destructor. The second run finds no handle and no
// connected listener, so it only repeats the harmless stops. The object can be given a new window
// afterwards.
void CWindowBase::Detach() {
  DisconnectContent();
  // The window's own widget goes with the window.
  if (m_handle != 0 && m_content.Get() != nullptr && m_content->GetHandle() == m_handle)
    m_content.SetObject(nullptr, 0);
  if (m_handle != 0) {
    // From here the window's messages reach nobody.
    if (NativeWindowRecord* record = FindNativeWindow(m_handle); record != nullptr && record->sink == this)
      record->sink = nullptr;
    SetWindowObjectProperty(m_handle, nullptr);
  }
  m_handle = 0;
  m_timers.Stop();
  m_invoker.SetWindow(0);
  m_invoker.DropPending();
}

void CWindowBase::DisconnectContent() {
  if (!m_contentConnected) return;
  // The listener is removed through m_content, so this has to run before m_content is cleared or
  // replaced.
  if (m_content.Get() != nullptr) m_content->GetSizeEvents().RemoveListener(&m_contentResize);
  m_contentConnected = false;
}

void CWindowBase::OnNativeMessage(INativeEvent& event) {
  // Create comes while CreateNativeWindow is still running, before the caller has the handle, so
  // the handle is taken from the event. Without this the next check would drop the message, since
  // m_handle is still 0.
  if (event.GetMessage() == Message::Create && m_handle == 0) Attach(event.GetWindowHandle());
  if (event.GetWindowHandle() != m_handle) return;
  HandleMessage(event);
}

void CWindowBase::HandleMessage(INativeEvent& event) {
  // Processing may delete this object, for example from a handler. The local copy keeps the flag
  // readable then, and Notify, which uses members, is skipped. When PreHandle returns false the
  // default step is left out, but listeners are still notified.
  const std::shared_ptr<bool> alive = m_alive;
  Core::CEventProvider* extra = nullptr;
  if (PreHandle(event, extra)) DefaultProcess(event);
  if (*alive) Notify(event, extra);
}

bool CWindowBase::PreHandle(INativeEvent& event, Core::CEventProvider*& extra) {
  switch (event.GetMessage()) {
    case Message::Destroy:
      // Has to happen while m_handle is still set: GiveKeyboardBack does nothing without it.
      GiveKeyboardBack();
      m_invoker.DetachWindow();
      return true;
    case Message::ShowWindow:
      if (event.GetWParam() != 0 && m_takesKeyboard) TakeKeyboard();
      if (event.GetWParam() == 0) GiveKeyboardBack();
      return true;
    case Message::Move:
    case Message::Size:
      // Called for their side effect: both refresh the stored m_size and m_position from the
      // window before any listener or target reads them.
      GetSize();
      GetPosition();
      if (m_content.Get() != nullptr && m_handle != 0) m_content->SetSize(GetNativeClientSize(m_handle));
      return true;
    case Message::Enable:
      // Enable changes m_enabled and notifies before the native call, so the message that follows
      // finds no difference and the event is not sent twice. After Enable(false), wParam 0
      // compares false with false. A difference means the change came from elsewhere, such as
      // another window's SetModal acting on this one as its owner.
      if ((event.GetWParam() == 1) != m_enabled) {
        m_enabled = event.GetWParam() == 1;
        extra = &m_enableEvents;
      }
      return true;
    case Message::Close:
      if (!m_hideOnClose) return true;
      // Hiding replaces closing: the modal loop is told to stop and the owner is enabled before
      // the window is hidden. Returning false keeps the request from WindowProc, which would
      // destroy the window.
      EndModalLoop();
      SetModal(false);
      Show(false);
      event.SetResult(1);
      return false;
    case Message::NcDestroy:
      SetModal(false);
      DisconnectContent();
      if (m_content.Get() != nullptr && m_content->GetHandle() == m_handle) m_content.SetObject(nullptr, 0);
      return true;
    case Message::KeyDown: {
      const int key = TranslateKeySym(event.GetWParam());
      if (key == Key::Enter && m_defaultButtons.GetDefaultButton() != nullptr) {
        m_defaultButtons.GetDefaultButton()->Click();
        return false;
      }
      if (key == Key::Esc && m_escapeCloses) {
        // Set before Destroy, because the Destroy message reads the flag in Notify to decide
        // whether the closed-by-user listeners are called. No member is touched after Destroy, as
        // its handlers may delete this object.
        m_closedByUser = true;
        Destroy();
        return false;
      }
      return true;
    }
    case Message::SysCommand:
      // A system command other than close resets the flag, so a later Destroy from code is not
      // reported as the user's doing.
      m_closedByUser = event.GetWParam() == kSysCommandClose;
      return true;
    case Message::Timer:
      // The timer message carries the command to run as a pointer in wParam.
      m_timers.Run(reinterpret_cast<Core::ICommand*>(event.GetWParam()));
      return true;
    default:
      return true;
  }
}

void CWindowBase::Notify(INativeEvent& event, Core::CEventProvider* extra) {
  if (extra != nullptr) extra->Notify();
  switch (event.GetMessage()) {
    case Message::Create:
      // A result of -1 means that OnCreate refused the window: the timers stay stopped and nobody
      // is told that it was created.
      if (event.GetResult() != -1) {
        m_timers.Start();
        m_createdEvents.Notify();
      }
      break;
    case Message::Destroy:
      // The closed-by-user listeners run before the destroyed ones, and the flag is cleared in
      // between so that it counts for one destruction only.
      if (m_closedByUser) m_closedByUserEvents.Notify();
      m_closedByUser = false;
      m_destroyedEvents.Notify();
      break;
    case Message::Move:
      m_moveEvents.Notify();
      break;
    case Message::Size:
      m_sizeEvents.Notify();
      break;
    case Message::SetFocus:
    case Message::KillFocus:
      m_focusEvents.Notify();
      break;
    case Message::Close:
      if (event.GetResult() == 0) m_closedByUser = false;
      break;
    default:
      break;
  }
  CNativeEvent copy(event);
  m_rawEvents.Notify(copy);
}

void CWindowBase::DefaultProcess(INativeEvent& event) {
  if (event.GetMessage() == Message::NcDestroy) {
    // NcDestroy gives up the handle, so Notify, which follows, runs with m_handle at 0.
    Detach();
    event.SetResult(0);
    return;
  }
  WindowProc(event);
}

void CWindowBase::WindowProc(INativeEvent& event) {
  if (m_handle == 0 || event.GetWindowHandle() != m_handle) {
    event.SetResult(0);
    return;
  }
  // What the system would do by default: a close request destroys the window.
  if (event.GetMessage() == Message::Close) DestroyNativeWindow(m_handle);
  event.SetResult(0);
}

// The function gets the handle as it is when the call runs, not when it was posted, which is why
// the callers test it for 0. Without a window nothing is posted; the flag the caller has already
// changed takes effect in CreateWith.
void CWindowBase::PostToWindowThread(std::function<void(NativeHandle)> function) {
  if (m_handle == 0) return;
  CWindowBase* self = this;
  // Dropped with the invoker's pending calls when the window goes first.
  m_invoker.InvokeAsync(
      new CFunctionCommand([self, function = std::move(function)] { function(self->m_handle); }), true);
}

void CWindowBase::TakeKeyboard() {
  if (m_handle == 0) return;
  const NativeHandle focus = GetNativeFocus();
  // The window that had the focus is remembered only if it is another one. Showing this window
  // again while it has the keyboard must not replace the remembered handle with its own.
  if (focus != m_handle && !IsNativeFocusNowhere()) m_keyboardBefore = focus;
  SetNativeFocus(m_handle);
}

// Only when the keyboard is still here, or went nowhere with this window: a click that gave it
// to another window meanwhile keeps it there.
void CWindowBase::GiveKeyboardBack() {
  const NativeHandle before = m_keyboardBefore;
  // Cleared before the checks, so the keyboard is handed back at most once per taking: a Destroy
  // that follows a hide finds 0 here and leaves the focus alone.
  m_keyboardBefore = 0;
  if (before == 0 || m_handle == 0 || !IsNativeWindow(before)) return;
  if (HasNativeFocus(m_handle) || IsNativeFocusNowhere()) SetNativeFocus(before);
}

void CWindowBase::Show(bool show) {
  if (show == m_shown) return;
  m_shown = show;
  PostToWindowThread([show](NativeHandle handle) {
    if (handle != 0) ShowNativeWindow(handle, show);
  });
  m_showEvents.Notify();
}

void CWindowBase::Enable(bool enable) {
  if (enable == m_enabled) return;
  m_enabled = enable;
  PostToWindowThread([enable](NativeHandle handle) {
    if (handle != 0) EnableNativeWindow(handle, enable);
  });
  m_enableEvents.Notify();
}

void CWindowBase::SetContent(IWidget* content, bool own) {
  // The old content must lose the listener while m_content still refers to it. The new content
  // gets it last, after moving in and the first fit, so size events during those steps do not come
  // back to this window.
  DisconnectContent();
  m_content.SetObject(content, own ? 1 : 0);
  if (content == nullptr) return;
  if (m_handle != 0) {
    // The content lives inside the window: made elsewhere, it moves in here.
    if (IWidget* widget = GetWidgetForWindow(m_handle); widget != nullptr && widget != content)
      content->SetParentWidget(widget);
    OnContentResized();
  }
  content->GetSizeEvents().AddListener(&m_contentResize);
  m_contentConnected = true;
}

void CWindowBase::SetModal(bool modal) {
  // Close, NcDestroy and the destructor all call SetModal(false). This check lets only the first
  // of them touch the owner, so an owner disabled by something else later is not enabled by a
  // repeat. Without a window or owner only the flag changes.
  if (modal == m_modal) return;
  m_modal = modal;
  const NativeHandle owner = m_handle != 0 ? GetNativeOwner(m_handle) : 0;
  if (owner != 0) EnableNativeWindow(owner, !modal);
}

// Blocks until EndModalLoop is called, the window is gone or this object is deleted. The owner is
// disabled for that time if asked.
void CWindowBase::RunModalLoop(bool disableOwner) {
  const NativeHandle owner = m_handle != 0 ? GetNativeOwner(m_handle) : 0;
  bool ownerWasEnabled = true;
  std::uint64_t ownerWatch = 0;
  if (disableOwner && owner != 0) {
    // The earlier state is restored at the end instead of plain enabling. If an outer modal window
    // has already disabled the owner, false is kept here and the owner stays disabled when this
    // inner loop returns.
    ownerWasEnabled = IsNativeWindowEnabled(owner);
    EnableNativeWindow(owner, false);
    // An owner that goes meanwhile (a host closing the editor's window) hears that it is enabled
    // again first: its widget keeps that state for its next window.
    if (ownerWasEnabled)
      ownerWatch =
          WatchNativeWindowDestruction(owner, [owner] { SendToNativeWindow(owner, Message::Enable, 1, 0); });
  }
  m_modalLoopRunning = true;
  // A handler run by the loop may delete this object. The loop condition tests the flag first, so
  // no member is read after that.
  const std::shared_ptr<bool> alive = m_alive;
  if (m_handle != 0) {
    CGuiLoop& loop = CGuiLoop::ForCurrentThread();
    // Other windows of the thread stay served; the disabled owner gets no input.
    while (*alive && m_modalLoopRunning && m_handle != 0) loop.RunOnce(-1);
  }
  // Uses only local values, so the watch is removed even when this object is already gone. An
  // owner that no longer exists has nothing left to unwatch.
  if (ownerWatch != 0 && IsNativeWindow(owner)) UnwatchNativeWindowDestruction(owner, ownerWatch);
  if (!*alive) return;
  m_modalLoopRunning = false;
  if (disableOwner && owner != 0 && IsNativeWindow(owner)) {
    // Enabled first and focused second, so that the owner receives the keyboard in its restored
    // state.
    EnableNativeWindow(owner, ownerWasEnabled);
    SetNativeFocus(owner);
  }
}

void CWindowBase::EndModalLoop() {
  // Clearing the flag does not itself leave the loop; RunModalLoop sees it when its current
  // RunOnce returns. On the window's own thread that happens once the running handler is done.
  m_modalLoopRunning = false;
  // From another thread: an empty call wakes the window thread's wait.
  if (m_handle != 0 && !m_invoker.IsCurrentThread()) m_invoker.InvokeAsync(new CFunctionCommand([] {}), true);
}

// ================================================================ CWindow

CWindow::CWindow() = default;
CWindow::~CWindow() = default;

bool CWindow::CreateOwnedByHandle(IWidget* widget) {
  return Create(widget != nullptr ? widget->GetHandle() : 0);
}

bool CWindow::CreateOwnedByWidget(IObject* object) {
  return Create(object != nullptr ? object->GetWindow() : 0);
}

bool CWindow::CreateOwnedByParentWidget(IWidgetBase* lightWidget) {
  IWidget* parent = lightWidget != nullptr ? lightWidget->GetParentWidget() : nullptr;
  // Unlike the two methods above, which create an unowned window for a null argument, this one
  // fails when there is no parent widget.
  return parent != nullptr && CreateOwnedByWidget(parent);
}

IWidgetEventsTarget* CWindow::GetEventsTarget() { return &m_eventsHandler; }
IKeyboardTarget* CWindow::GetKeyboardTarget() { return &m_keyboardTarget; }

bool CWindow::CreateWith(NativeHandle parent, const std::string& classSuffix, std::uint32_t classStyle,
                         std::uint32_t style, std::uint32_t exStyle, PopupKind popup) {
  // An existing window is destroyed first, so the object has one window at a time. A null window
  // as parent is refused only after that, so a failed call can still cost the old window.
  m_closedByUser = false;
  if (m_handle != 0) Destroy();
  if (parent != 0 && IsNullWindow(parent)) return false;
  NativeWindowParams params;
  params.className = FormatModuleName(classSuffix.c_str());
  params.classStyle = classStyle;
  CWindowClassManager::GetInstance().Register(params.className, classStyle);
  params.owner = GetNativeClassName(parent) == "Message" ? 0 : parent;
  // The fields become creation styles: a window that is hidden and disabled gets Disabled and no
  // Visible, so it does not appear first and vanish again.
  params.style = style | (IsShown() ? Style::Visible : 0) | (IsEnabled() ? 0 : Style::Disabled);
  params.exStyle = exStyle;
  params.rect = Core::C2DRectangle(m_position, m_size);
  params.popup = popup;
  params.title = m_title;
  // Both tests are needed. The handle is adopted by the Create message during the call, and
  // NcDestroy may have cleared it again before the call returns.
  if (CreateNativeWindow(params, this) == 0 || m_handle == 0) return false;
  SetNativeWindowText(m_handle, m_title.c_str());
  // An opacity chosen before creation is so far only in m_opacity, and the parameters above do not
  // carry it.
  SetNativeOpacity(m_handle, m_opacity);
  return true;
}

bool CWindow::CreatePopupWindow(NativeHandle owner, PopupKind kind) {
  return CreateWith(owner, kGenericWindowClass, 0, Style::Popup | Style::ClipChildren, 0, kind);
}

bool CWindow::CreateDialogWindow(NativeHandle parent, std::uint32_t extraStyle) {
  return CreateWith(parent, kDialogWindowClass, 0, extraStyle | Style::Frame, ExStyle::ToolWindow);
}

bool CWindow::CreateFrameWindow(NativeHandle parent, std::uint32_t extraStyle, std::uint32_t exStyle) {
  return CreateWith(parent, kFrameWindowClass, 0, extraStyle | Style::Frame, exStyle);
}

bool CWindow::CreateToolFrameWindow(NativeHandle parent) {
  return CreateFrameWindow(parent, 0, ExStyle::ToolWindow);
}

// Translates the flags into styles. With kTitleBar and kCloseBox the window gets ClipChildren,
// Border and Caption and the plain generic class. With kResizable alone it gets ClipChildren,
// Border, Popup and ThickFrame, and the class whose suffix ends in NoClose.
bool CWindow::CreateGenericWindow(NativeHandle parent, std::uint32_t flags) {
  std::uint32_t style = Style::ClipChildren;
  if (flags & kMinimizeBox) style |= Style::MinimizeBox | Style::SysMenu;
  if (flags & kMaximizeBox) style |= Style::MaximizeBox | Style::SysMenu;
  if ((flags & kBorderless) == 0) style |= Style::Border;
  if (flags & kSysMenu) style |= Style::SysMenu;
  // An overlapped window gets a caption; without a title bar it is a pop-up.
  style |= (flags & kTitleBar) != 0 ? Style::Caption : Style::Popup;
  if (flags & kResizable) style |= Style::ThickFrame;
  const std::uint32_t exStyle = (flags & kFloating) != 0 ? ExStyle::ToolWindow : 0;
  const bool closable = (flags & kCloseBox) != 0;
  // The missing close box is a class style, not a window style. The two variants therefore need
  // different class names, or they would share one registration.
  const std::string suffix = std::string(kGenericWindowClass) + (closable ? "" : "NoClose");
  return CreateWith(parent, suffix, closable ? 0 : kClassNoClose, style, exStyle);
}

void CWindow::DefaultProcess(INativeEvent& event) {
  IWidgetEventsTarget* target = GetEventsTarget();
  IKeyboardTarget* keyboard = GetKeyboardTarget();
  CTypedEventBase plain(event);
  switch (event.GetMessage()) {
    case Message::Create: {
      COpenEvent open(event);
      if (target->OnCreate(open)) {
        event.SetResult(0);
        m_defaultButtons.SetDefaultButton(m_defaultButtons.GetDefaultButton());
      } else {
        event.SetResult(-1);
      }
      return;
    }
    case Message::Destroy:
      target->OnDestroy(plain);
      return;
    case Message::Move: {
      GetPosition();
      CPositionEvent position(event);
      target->OnMove(position);
      return;
    }
    case Message::Size: {
      GetSize();
      CSizeEvent size(event);
      target->OnSize(size);
      return;
    }
    case Message::SetFocus:
      keyboard->OnFocusGained(plain);
      return;
    case Message::KillFocus:
      keyboard->OnFocusLost(plain);
      return;
    case Message::Enable: {
      CEnableEvent enable(event);
      target->OnEnable(enable);
      return;
    }
    case Message::GetDlgCode:
      // A keyboard target other than the built-in one asks for all keys; the built-in one leaves
      // the answer to the base, which is 0.
      if (keyboard == &m_keyboardTarget)
        CWindowBase::DefaultProcess(event);
      else
        event.SetResult(kWantAllKeys);
      return;
    case Message::KeyDown:
    case Message::Char:
      HandleKey(event);
      return;
    case Message::KeyUp:
      HandleKeyUp(event);
      return;
    case Message::HotKey: {
      CHotKeyEvent hotKey(event);
      keyboard->OnHotKey(hotKey);
      return;
    }
    case Message::Paint:
    case Message::NcHitTest:
    case Message::PrintClient:
    case Message::NcDestroy:
      CWindowBase::DefaultProcess(event);
      return;
    default:
      // Once the handle is gone the remaining messages are dropped. NcDestroy is listed above so
      // that it reaches the base, where the window is detached.
      if (m_handle != 0) CWindowBase::DefaultProcess(event);
      return;
  }
}

// Keys are offered in a fixed order: Tab moves the focus and is never seen by the target, then the
// target may take the key, then a key press goes to the owner. What is left, such as an untaken
// Char, gets the default handling.
void CWindow::HandleKey(INativeEvent& event) {
  IKeyboardTarget* keyboard = GetKeyboardTarget();
  CKeyEvent key(event);
  if (key.GetKey() == Key::Tab) {
    FocusNextTabStop(key.IsModifierDown(Modifier::Shift));
    return;
  }
  if (keyboard->HandlesKey(key)) {
    keyboard->OnKeyDown(key);
    return;
  }
  if (event.GetMessage() == Message::KeyDown && GetNativeOwner(m_handle) != 0) {
    // The character the key makes: when the target takes it, the character
    // message that follows goes to the target instead.
    if (const std::uint32_t c = KeySymToCharacter(event.GetWParam())) {
      CNativeEvent charMessage(event.GetWindowHandle(), Message::Char, c, event.GetLParam());
      CKeyEvent character(charMessage);
      // Nothing is done with the key press here. If the target takes only characters, pressing "a"
      // is refused as KeyDown but accepted as the character, so the owner must not get the press
      // as well; the Char message then reaches OnKeyDown above.
      if (keyboard->HandlesKey(character)) return;
    }
    ForwardToOwner(event);
    return;
  }
  CWindowBase::DefaultProcess(event);
}

void CWindow::HandleKeyUp(INativeEvent& event) {
  IKeyboardTarget* keyboard = GetKeyboardTarget();
  CKeyEvent key(event);
  if (keyboard->HandlesKey(key)) {
    keyboard->OnKeyUp(key);
  } else if (GetNativeOwner(m_handle) != 0) {
    ForwardToOwner(event);
  } else {
    CWindowBase::DefaultProcess(event);
  }
}

void CWindow::ForwardToOwner(INativeEvent& event) {
  const NativeHandle owner = GetNativeOwner(m_handle);
  // Copied out because the posted call runs after this event has ended. It captures the owner's
  // handle and these values, not this object, so it does not depend on this window still existing.
  const std::uint32_t message = event.GetMessage();
  const std::uintptr_t wParam = event.GetWParam();
  const std::intptr_t lParam = event.GetLParam();
  // Posted: the owner sees the key after this message is done.
  if (IWindow* window = GetWindowInterface(owner)) {
    window->GetThreadInvoker()->InvokeAsync(new CFunctionCommand([owner, message, wParam, lParam] {
                                              SendToNativeWindow(owner, message, wParam, lParam);
                                            }),
                                            true);
    return;
  }
  // A host's window hears it as a key event of its own.
  SendKeyToForeignWindow(owner, message, wParam, lParam);
}

void CWindow::FocusNextTabStop(bool backwards) {
  // The child windows of this window, in creation order (the sibling order).
  std::vector<NativeHandle> children;
  for (NativeHandle h : GetOwnedNativeWindows(m_handle)) {
    if (IsChildWindow(h) && GetParentIfChild(h) == m_handle) children.push_back(h);
  }
  std::sort(children.begin(), children.end());
  if (children.empty()) return;
  const NativeHandle focus = GetNativeFocus();
  const auto n = static_cast<std::ptrdiff_t>(children.size());
  // Forward goes down the sorted list and backwards goes up, both wrapping round. With three
  // children, forward from index 0 gives (0 - 1 + 3) % 3 = 2; adding n keeps the remainder from
  // going negative. Backwards from 2 gives 0.
  auto step = [&](std::ptrdiff_t i) { return backwards ? (i + 1) % n : (i - 1 + n) % n; };
  std::ptrdiff_t start = 0;
  auto at = std::find(children.begin(), children.end(), focus);
  // With the focus on one of the children the search starts at its neighbour; otherwise it starts
  // at index 0, which is itself a candidate.
  if (focus != m_handle && at != children.end()) start = step(at - children.begin());
  std::ptrdiff_t i = start;
  auto qualifies = [&](NativeHandle h) { return IsNativeWindowEnabled(h) && HasTabStop(h); };
  while (!qualifies(children[static_cast<std::size_t>(i)])) {
    i = step(i);
    // Back at the start after a full circle: this keeps the loop finite when no child is both
    // enabled and a tab stop.
    if (i == start) break;
  }
  SetNativeFocus(children[static_cast<std::size_t>(i)]);
}

// ================================================================ CNullWindow

CNullWindow::CNullWindow() : CWidgetEventsTarget(CWindow::GetEventsTarget()) { Show(false); }

bool CNullWindow::Create(NativeHandle parent) { return CreateFrameWindow(parent, 0, 0); }

bool CNullWindow::OnCreate(const IWindowCreateEvent& event) {
  // The mark makes CreateWith refuse this window as a parent. It is set during Create, before the
  // creating call returns.
  MarkNullWindow(event.GetNativeEvent().GetWindowHandle(), true);
  return true;
}

}  // namespace Wexel::GUI
