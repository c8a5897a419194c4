/*
 * Creates the widget's child window and turns the messages that reach it into calls on the
 * targets. HandleNativeEvent offers each message to HandleMouse first and sorts out what is left
 * itself; keys go through HandleKeyDown or HandleKeyUp to the keyboard target, then to the key
 * listeners, then out through PassKeyOn. Button flags, the virtual capture and the drag helper
 * share one press, so the order in which they change decides whether a click, a drag or neither
 * follows. Painting arrives as PrintClient and is drawn by the widget's graphics into the context
 * the sender supplies.
 */
#include "gui/windowing/Widget.h"

#include "gui/windowing/SystemCursor.h"

#include "gui/graphics/surface/CairoDrawSurface.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "gui/windowing/VirtualChildren.h"
#include "gui/windowing/WidgetAdapter.h"

namespace Wexel::GUI {

namespace {
constexpr const char* kChildWindowClass = "_Wexel_GUI_ChildWindowClass64_";
constexpr const char* kDoubleClickChildWindowClass = "_Wexel_GUI_DoubleClickChildWindowClass64_";
constexpr std::uint32_t kClipSiblings = 0x04000000u;
// The button mask includes the default push button bit, so a code of just 0x0010 claims Enter and
// Space alike in DialogCodeWantsKey.
constexpr std::intptr_t kWantArrows = 0x0001, kHasSetSel = 0x0008, kDefPushButton = 0x0010,
                        kWantChars = 0x0080, kButtonCodes = 0x2070;
}  // namespace

// The tests run from the broadest claim to the narrowest. A code of 0x0081 takes characters and
// arrows but leaves Tab, Enter and Space to others.
bool DialogCodeWantsKey(std::intptr_t code, int key) {
  if (code & kWantAllKeys) return true;
  // An edit-like window answers for every key here and does not reach the switch: Enter and Esc
  // are refused even if other bits would claim them, and Tab needs its own bit.
  if (code & kHasSetSel) {
    if (key == Key::Enter || key == Key::Esc) return false;
    if (key == Key::Tab) return (code & kWantTab) != 0;
    return true;
  }
  switch (key) {
    case Key::Character:
      return (code & kWantChars) != 0;
    case Key::Enter:
      return (code & kDefPushButton) != 0;
    case Key::Space:
      return (code & kButtonCodes) != 0;
    case Key::Tab:
      return (code & kWantTab) != 0;
    case Key::ArrowUp:
    case Key::ArrowDown:
    case Key::ArrowLeft:
    case Key::ArrowRight:
      return (code & kWantArrows) != 0;
    default:
      return false;
  }
}

bool CNativeKeyboardTarget::HandlesKey(const IKeyEvent& event) {
  const INativeEvent& key = event.GetNativeEvent();
  // The question goes through the window procedure, so a window that answers GetDlgCode itself
  // decides which keys it gets. The key's wParam goes along, which lets the answer depend on the
  // key.
  CNativeEvent ask(key.GetWindowHandle(), Message::GetDlgCode, key.GetWParam(), 0);
  m_proc.WindowProc(ask);
  return DialogCodeWantsKey(ask.GetResult(), event.GetKey());
}

// The arrow until a widget chooses another cursor.
CWidget::CWidget() {
  CSystemCursor arrow(0);
  SetCursor(&arrow);
}

CWidget::~CWidget() {
  if (m_contentWindow == nullptr) return;
  // The command is a member of this widget, so it must leave the window's listener list before the
  // widget is gone.
  m_contentWindow->GetDeleteEvents().RemoveListener(&m_contentWindowDeleted);
  // A window that has been given other content in the meantime keeps it.
  if (m_contentWindow->GetContent() == static_cast<IWidget*>(this))
    m_contentWindow->SetContent(nullptr, false);
}

// Runs from the window's delete event. With the pointer null, the destructor returns early and
// does not touch the deleted window.
void CWidget::ForgetContentWindow() { m_contentWindow = nullptr; }

// Builds the window from the state the widget already holds, so visibility, enabling, tab stop and
// size set beforehand take effect at creation. The old window goes before the parent is checked: a
// call with parent 0 returns false and leaves the widget without a window.
bool CWidget::CreateChildWindow(NativeHandle parent, bool clipChildren, bool doubleClicks,
                                std::uint32_t classStyle) {
  if (m_handle != 0) Destroy();
  // A handle still set after Destroy means the old window did not go away, and a second one must
  // not be made beside it.
  if (m_handle != 0 || parent == 0) return false;
  NativeWindowParams params;
  params.className = FormatModuleName(doubleClicks ? kDoubleClickChildWindowClass : kChildWindowClass);
  params.classStyle = classStyle | (doubleClicks ? kClassDoubleClicks : 0);
  // The class has to be known before CreateNativeWindow refers to it by name.
  CWindowClassManager::GetInstance().Register(params.className, params.classStyle);
  params.style = Style::Child | kClipSiblings | (clipChildren ? Style::ClipChildren : 0) |
                 (m_shown ? Style::Visible : 0) | (m_enabled ? 0 : Style::Disabled) |
                 (m_tabStop ? Style::TabStop : 0);
  params.parent = parent;
  const Core::C2DPoint position = GetPositionInWindow();
  params.rect = {position, m_size};
  // Inside our own windows a widget is drawn in their back buffer; inside a window
  // of another program it needs an X window of its own.
  NativeWindowRecord* p = FindNativeWindow(parent);
  params.virtualChild = p != nullptr && p->ours && !m_ownNativeWindow;
  params.ownXWindow = m_ownNativeWindow;
  params.visual = m_visual;
  params.depth = m_depth;
  params.colormap = m_colormap;
  // UpdateVirtualHost sends such a window a Paint message when damage is due, and renders nothing
  // into a back buffer for it.
  params.paintsItself = m_ownNativeWindow && m_doubleBuffering == 0;
  const NativeHandle made = CreateNativeWindow(params, this);
  // The handle was 0 on the way in and is not assigned here, so the creation itself has to store
  // it. A window the widget does not hold afterwards counts as a failure.
  if (made == 0 || m_handle != made) return false;
  // A real window is the root of its own buffer. This sets up its host state and damages its full
  // area, so that a first paint is scheduled; a virtual child uses the host of its root.
  if (!IsVirtualHandle(made)) EnsureVirtualHost(made);
  // PaintWindow reads a virtual child's opacity from its window record, so a value set before the
  // window existed has to be carried over.
  if (m_opacity < 1.0f && IsVirtualHandle(made)) SetNativeOpacity(made, m_opacity);
  return true;
}

bool CWidget::CreateOwnedByWidget(IObject* parent) {
  auto* widget = dynamic_cast<IWidget*>(parent);
  if (widget == nullptr) return false;
  return CreateChildWindow(widget->GetHandle(), true, true, 0);
}

bool CWidget::CreateOwnedByHandle(IWidget* widget) {
  if (widget == nullptr) return false;
  // The parent is whichever widget is registered for the handle; a handle without one makes the
  // call fail.
  IWidget* parent = GetWidgetForWindow(widget->GetHandle());
  return parent != nullptr && CreateOwnedByWidget(parent);
}

bool CWidget::CreateOwnedByParentWidget(IWidgetBase* reference) {
  IWidget* parent = reference != nullptr ? reference->GetParentWidget() : nullptr;
  if (parent == nullptr) return false;
  SetReferenceWidget(reference);
  return CreateOwnedByWidget(parent);
}

bool CWidget::CreateInWindow(IWindow* window) {
  if (window == nullptr) return false;
  IWidget* parent = GetWidgetForWindow(window->GetHandle());
  const bool made = parent != nullptr && CreateOwnedByWidget(parent);
  // The content is set even when no window could be made, so a false result does not mean that the
  // window was left unchanged.
  window->SetContent(this, false);
  // The delete event is followed for a CWindowRoot alone. Calling again with the same root adds no
  // second listener; a different root first loses the old registration, since the destructor
  // removes just one.
  if (auto* root = dynamic_cast<CWindowRoot*>(window); root != nullptr && root != m_contentWindow) {
    if (m_contentWindow != nullptr)
      m_contentWindow->GetDeleteEvents().RemoveListener(&m_contentWindowDeleted);
    m_contentWindow = root;
    root->GetDeleteEvents().AddListener(&m_contentWindowDeleted);
  }
  return made;
}

// A widget that ignores the mouse has no points at all. A transparent child owns just its opaque
// pixels, except while it holds the capture: then every point counts, so a drag that strays over a
// clear pixel stays with it.
bool CWidget::HitTestPoint(const Core::C2DPoint& point) {
  if (!m_mouseSensitive) return false;
  if (IsTransparent() && IsChildWindow(m_handle)) {
    Graphics::I2DGraphics* graphics = GetGraphics();
    if (graphics == nullptr || HasMouseCapture()) return true;
    return graphics->IsOpaque(point);
  }
  return true;
}

bool CWidget::IsTransparent() {
  // A window that is not a child counts as opaque, whatever its opacity or graphics say.
  if (m_handle != 0 && !IsChildWindow(m_handle)) return false;
  if (m_opacity < 1.0f) return true;
  Graphics::I2DGraphics* graphics = GetGraphics();
  return graphics != nullptr && graphics->IsTransparent();
}

void CWidget::SetSize(const Core::C2DSize& size) {
  // Without a window no Size message will come, so the graphics are resized here. With one,
  // HandleNativeEvent does it when the message arrives.
  if (Graphics::I2DGraphics* graphics = GetGraphics(); graphics != nullptr && m_handle == 0)
    graphics->SetSize(size);
  CWidgetBase::SetSize(size);
}

bool CWidget::ApplyOpacityToGraphics() {
  Graphics::I2DGraphics* graphics = GetGraphics();
  return graphics != nullptr && graphics->SetOpacity(m_opacity);
}

void CWidget::PrintTo(cairo_t* cr) {
  Graphics::I2DGraphics* graphics = GetGraphics();
  if (graphics == nullptr || cr == nullptr) return;
  // The context comes from PaintWindow already moved to the widget's corner and clipped to its
  // bounds, so the graphics draw from 0,0.
  Graphics::CairoDrawSurface surface(cr);
  graphics->Draw(surface);
}

// Takes opaque parts out of the context's clip; CoversOpaquely then looks whether anything is left
// and restores the clip. Without graphics the clip stays as it was, and the widget counts as
// hiding nothing.
void CWidget::ExcludeOpaqueAreaFrom(cairo_t* cr, const Core::C2DRectangle& clip) {
  Graphics::I2DGraphics* graphics = GetGraphics();
  if (graphics == nullptr || cr == nullptr) return;
  Graphics::CairoDrawSurface surface(cr);
  graphics->ExcludeOpaqueArea(surface, {0, 0}, clip);
}

void CWidget::MouseEnter(INativeEvent& event) {
  if (m_mouseOver) return;
  // Set before the handlers run, so a nested event does not announce the entry twice. MouseLeave
  // clears it.
  m_mouseOver = true;
  CMouseEvent mouse(event);
  // A handler may delete the widget. This copy of the shared flag stays readable afterwards, while
  // members do not, hence the test before m_mouseOverEvents.
  const std::shared_ptr<bool> alive = m_alive;
  GetMouseTarget()->OnMouseEnter(mouse);
  if (*alive) m_mouseOverEvents.Notify();
}

void CWidget::TakeCapture() {
  if (m_mouseSensitive && m_acceptsFocus) SetFocus(true);
  // The press itself grabbed the pointer for this window (see RouteInputToVirtualChild).
  if (m_handle != 0 && GetMouseTarget() != &m_mouseTarget) SetVirtualCapture(m_handle);
}

void CWidget::ReleaseCapture() {
  // The capture lasts until the last button is up. With left and right both pressed, releasing
  // left stops here because m_rightDown is still set; releasing right then gives it up. Callers
  // must clear their own flag first.
  if (m_handle == 0 || m_leftDown || m_rightDown || m_middleDown || !HasMouseCapture()) return;
  // A CaptureChanged that arrives during the release finds this flag and is not taken for a loss.
  m_releasingCapture = true;
  ReleaseVirtualCapture(m_handle);
  m_releasingCapture = false;
}

void CWidget::PostToParent(INativeEvent& event) {
  const NativeHandle parent = GetParentIfChild(m_handle);
  if (parent == 0) return;
  const std::uint32_t message = event.GetMessage();
  const std::uintptr_t wParam = event.GetWParam();
  const std::intptr_t lParam = event.GetLParam();
  // A host's window hears it as a key event of its own (best effort: many
  // programs ignore sent events).
  if (NativeWindowRecord* r = FindNativeWindow(parent); r == nullptr || !r->ours) {
    SendKeyToForeignWindow(parent, message, wParam, lParam);
    return;
  }
  // Queued, so the parent hears the key after this message has been dealt with. The values are
  // copied and the widget is not captured, so it may be gone by then.
  GetThreadInvoker()->InvokeAsync(new CFunctionCommand([parent, message, wParam, lParam] {
                                    SendToNativeWindow(parent, message, wParam, lParam);
                                  }),
                                  true);
}

void CWidget::HandleKeyDown(INativeEvent& event) {
  constexpr std::uintptr_t kEscapeKeysym = 0xFF1B;
  // Escape ends a running drag and is used up by that; neither the keyboard target nor the
  // listeners see it.
  if (GetDragDropHelper().IsDragging() && event.GetWParam() == kEscapeKeysym) {
    GetDragDropHelper().CancelDrag();
    return;
  }
  CKeyEvent key(event);
  IKeyboardTarget* keyboard = GetKeyboardTarget();
  if (keyboard->HandlesKey(key)) {
    keyboard->OnKeyDown(key);
    return;
  }
  // An untaken Char or SysKeyDown ends here; just a plain KeyDown can go on to the parent.
  if (m_keyPressed.Accepts(key) || event.GetMessage() != Message::KeyDown) return;
  // The character this key makes: when the widget takes it, the key stays here.
  if (const std::uint32_t c = KeySymToCharacter(event.GetWParam())) {
    CNativeEvent charMessage(event.GetWindowHandle(), Message::Char, c, event.GetLParam());
    CKeyEvent character(charMessage);
    if (keyboard->HandlesKey(character) && m_keyPressed.Accepts(character)) return;
  }
  PassKeyOn(event);
}

void CWidget::PassKeyOn(INativeEvent& event) {
  // A window the widget adopted handles what the widget leaves, as it would alone.
  if (m_hasDefaultSink)
    CWidgetBase::WindowProc(event);
  else
    PostToParent(event);
}

void CWidget::HandleKeyUp(INativeEvent& event) {
  CKeyEvent key(event);
  IKeyboardTarget* keyboard = GetKeyboardTarget();
  if (keyboard->HandlesKey(key)) {
    keyboard->OnKeyUp(key);
    return;
  }
  if (!m_keyReleased.Accepts(key)) PassKeyOn(event);
}

// True means the message was a mouse message, not that a target used it; HandleNativeEvent then
// stops. Since a handler may delete the widget, members are read after one only behind a test of
// the alive flag.
bool CWidget::HandleMouse(INativeEvent& event) {
  IMouseTarget* mouse = GetMouseTarget();
  CMouseEvent m(event);
  const std::shared_ptr<bool> alive = m_alive;
  switch (event.GetMessage()) {
    case Message::MouseMove:
      MouseEnter(event);
      if (*alive) mouse->OnMouseMove(m);
      // A running drag takes every move; one that starts here means no click follows.
      if (*alive && GetDragDropHelper().IsDragging()) {
        GetDragDropHelper().OnMouseMove(m);
        return true;
      }
      // The target gets the move first, and returning true from OnMouseDrag keeps the drag helper
      // out of it. The flag is tested again after each call, because either one may delete the
      // widget.
      if (*alive && (m_leftDown || m_rightDown || m_middleDown) && !mouse->OnMouseDrag(m) && *alive &&
          GetDragDropHelper().OnMouseMove(m) && *alive)
        m_leftDown = false;
      return true;
    case Message::LButtonDown:
      m_leftDown = true;
      MouseEnter(event);
      if (*alive) TakeCapture();
      if (*alive) mouse->OnLeftButtonDown(m);
      if (*alive) GetDragDropHelper().OnLeftButtonDown(m);
      return true;
    case Message::LButtonUp: {
      // The flag is read before it is cleared, and cleared before ReleaseCapture, which would
      // otherwise see the button as held. A release without a press here, or after the capture was
      // lost, gives a button-up but no click.
      const bool was = m_leftDown;
      m_leftDown = false;
      // A drag that ends here drops; no click follows it.
      if (GetDragDropHelper().OnLeftButtonUp()) {
        if (*alive) ReleaseCapture();
        return true;
      }
      ReleaseCapture();
      mouse->OnLeftButtonUp(m);
      if (*alive && was) mouse->OnLeftClick(m);
      return true;
    }
    // Does not set m_leftDown. When it comes in place of a second press, the sequence press,
    // release, double click, release gives one click and one double click.
    case kLButtonDoubleClick:
      mouse->OnLeftDoubleClick(m);
      return true;
    case Message::RButtonDown:
      m_rightDown = true;
      MouseEnter(event);
      if (*alive) TakeCapture();
      if (*alive) mouse->OnRightButtonDown(m);
      return true;
    case Message::RButtonUp: {
      const bool was = m_rightDown;
      m_rightDown = false;
      ReleaseCapture();
      mouse->OnRightButtonUp(m);
      if (*alive && was) mouse->OnRightClick(m);
      return true;
    }
    case kRButtonDoubleClick:
      mouse->OnRightDoubleClick(m);
      return true;
    // The target has no calls for the middle button, but the press still takes focus and capture,
    // and its flag makes moves count as drags.
    case Message::MButtonDown:
      m_middleDown = true;
      MouseEnter(event);
      if (*alive) TakeCapture();
      return true;
    case Message::MButtonUp:
      m_middleDown = false;
      ReleaseCapture();
      return true;
    case Message::MouseWheel: {
      CMouseWheelEvent wheel(event);
      mouse->OnMouseWheel(wheel);
      return true;
    }
    case Message::MouseHover:
      mouse->OnMouseHover(m);
      return true;
    case Message::MouseLeave:
      m_mouseOver = false;
      mouse->OnMouseLeave(m);
      return true;
    default:
      return false;
  }
}

void CWidget::HandleNativeEvent(INativeEvent& event) {
  if (HandleMouse(event)) return;
  IWidgetEventsTarget* target = GetEventsTarget();
  CTypedEventBase plain(event);
  switch (event.GetMessage()) {
    case Message::Create: {
      COpenEvent open(event);
      event.SetResult(target->OnCreate(open) ? 0 : -1);
      return;
    }
    case Message::Destroy:
      target->OnDestroy(plain);
      return;
    case Message::Move: {
      CPositionEvent position(event);
      target->OnMove(position);
      return;
    }
    case Message::Size: {
      CSizeEvent size(event);
      // The graphics take the new size before OnSize, so a handler that uses them finds them
      // already fitted.
      if (Graphics::I2DGraphics* graphics = GetGraphics()) graphics->SetSize(size.GetSize());
      target->OnSize(size);
      return;
    }
    case Message::SetFocus:
      GetKeyboardTarget()->OnFocusGained(plain);
      return;
    case Message::KillFocus:
      GetKeyboardTarget()->OnFocusLost(plain);
      return;
    case Message::Enable: {
      CEnableEvent enable(event);
      target->OnEnable(enable);
      return;
    }
    case Message::CaptureChanged:
      // Taken away, not given up: the button-ups go elsewhere, so no click may follow.
      if (!m_releasingCapture) {
        m_leftDown = m_rightDown = m_middleDown = false;
        GetDragDropHelper().CancelDrag();
        OnCaptureLost();
      }
      return;
    case Message::PrintClient:
      PrintTo(reinterpret_cast<cairo_t*>(event.GetWParam()));
      return;
    case Message::ExcludeOpaqueArea:
      // The rectangle belongs to the sender (a local in CoversOpaquely) and is good for the length
      // of this message; it must not be kept.
      if (event.GetLParam() != 0)
        ExcludeOpaqueAreaFrom(reinterpret_cast<cairo_t*>(event.GetWParam()),
                              *reinterpret_cast<const Core::C2DRectangle*>(event.GetLParam()));
      return;
    case Message::NcHitTest: {
      const Core::C2DPoint origin = GetClientOrigin();
      // The message packs a point with x in the low word and y in the high word, measured like the
      // client origin. With the origin at 300,200, a point of 310,225 is tested as 10,25.
      const Core::C2DPoint at{LowWord(event.GetLParam()) - origin.x, HighWord(event.GetLParam()) - origin.y};
      event.SetResult(HitTestPoint(at) ? 1 : -1);
      return;
    }
    case Message::GetDlgCode:
      // The built-in target asks this very question in HandlesKey, so the base class has to give
      // the answer. A replaced target decides key by key in its own HandlesKey, so all keys are
      // claimed for it here.
      if (GetKeyboardTarget() == &m_keyboardTarget)
        CWidgetBase::HandleNativeEvent(event);
      else
        event.SetResult(kWantAllKeys);
      return;
    case Message::KeyDown:
    case Message::Char:
    case Message::SysKeyDown:
      HandleKeyDown(event);
      return;
    case Message::KeyUp:
    case Message::SysKeyUp:
      HandleKeyUp(event);
      return;
    case Message::HotKey: {
      CHotKeyEvent hotKey(event);
      GetKeyboardTarget()->OnHotKey(hotKey);
      return;
    }
    default:
      CWidgetBase::HandleNativeEvent(event);
      return;
  }
}

}  // namespace Wexel::GUI
