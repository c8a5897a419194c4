/*
 * Runs a tree of windowless widgets inside one native window, turning the window's input into
 * calls on single widgets. Mouse events go to the captured widget or to the one found by searching
 * down from the root, mostly translated to its coordinates; keys go to the focused widget. Drag
 * sources and drop types of the whole tree are counted and shown to the host as one bridge object
 * of each kind. The focused, away, captured and hovered pointers are shared by these routes, and
 * ForgetWidget clears them. Because a handler can remove the very widget it runs for, those
 * pointers are set before a call and read again after it.
 */
#include "gui/lightwidgets/LightWidgetAdapter.h"

#include <functional>
#include <memory>
#include <utility>

#include "gui/graphics/cursors/Cursor.h"
#include "gui/windowing/GuiSystemFunctions.h"
#include "gui/windowing/VirtualChildren.h"

namespace Wexel::GUI {

namespace {

// Children from the top down, each strictly inside its rectangle (a child's left
// column and top row go to its parent), then the widget itself; hidden ones are skipped.
// Only the first widget asks whether it is visible, which asks its window (a round trip to
// the X server in a host's window): a shown child of a visible widget is visible.
template <class Qualifies>
ILightWidget* FindShownWidget(ILightWidget* widget, const Core::C2DPoint& point, const Qualifies& qualifies) {
  std::unique_ptr<ILightWidgetIterator> children(widget->GetChildren());
  for (children->Last(); !children->IsDone(); children->Previous()) {
    ILightWidget* child = children->Current();
    if (!child->IsShown()) continue;
    const Core::C2DPoint at = child->GetPosition();
    const Core::C2DSize size = child->GetSize();
    // The right and bottom edges are excluded too: a child at x 10 with width 20 takes x above 10
    // and below 30.
    if (point.x > at.x && point.x < at.x + size.width && point.y > at.y && point.y < at.y + size.height) {
      // The point moves into the child's coordinates, so (15, 12) in a child at (10, 10) becomes
      // (5, 2). When nothing in that subtree qualifies, the loop goes on to the sibling
      // underneath.
      if (ILightWidget* found = FindShownWidget(child, {point.x - at.x, point.y - at.y}, qualifies))
        return found;
    }
  }
  return qualifies(widget, point) ? widget : nullptr;
}

template <class Qualifies>
ILightWidget* FindWidget(ILightWidget* widget, const Core::C2DPoint& point, const Qualifies& qualifies) {
  // Null is accepted only here; the recursive search reads its widget at once.
  if (widget == nullptr || !widget->IsVisible()) return nullptr;
  return FindShownWidget(widget, point, qualifies);
}

bool TakesMouse(ILightWidget* widget, const Core::C2DPoint& point) {
  // A failed hit test lets the search fall through to a lower sibling or the parent, so a
  // transparent part of a widget does not block what lies behind it.
  return widget->IsEnabled() && widget->IsMouseSensitive() && widget->HitTest(point);
}

// Whether the subtree holds a shown, enabled, mouse-sensitive widget under shown parents.
bool HasShownMouseSensitiveWidget(ILightWidget* widget) {
  // A hidden widget rules out its whole subtree, while a disabled one rules out only itself: its
  // children are still searched.
  if (!widget->IsShown()) return false;
  if (widget->IsEnabled() && widget->IsMouseSensitive()) return true;
  std::unique_ptr<ILightWidgetIterator> children(widget->GetChildren());
  for (children->First(); !children->IsDone(); children->Next())
    if (HasShownMouseSensitiveWidget(children->Current())) return true;
  return false;
}

// Whether the subtree holds a visible, enabled, mouse-sensitive widget.
bool HasMouseSensitiveWidget(ILightWidget* widget) {
  return widget->IsVisible() && HasShownMouseSensitiveWidget(widget);
}

// The first enabled widget that has an object at the point, with that object.
template <class T>
std::pair<ILightWidget*, T*> FindEnabledAt(ILightWidget* widget, const Core::C2DPoint& point,
                                           T* (ILightWidget::*objectAt)(const Core::C2DPoint&)) {
  // Written by each test of a widget. The search stops at the first non-null object, so the last
  // write belongs to the widget that is returned.
  T* object = nullptr;
  ILightWidget* found =
      FindWidget(widget, point, [&object, objectAt](ILightWidget* w, const Core::C2DPoint& p) {
        object = w->IsEnabled() ? (w->*objectAt)(p) : nullptr;
        return object != nullptr;
      });
  return {found, found != nullptr ? object : nullptr};
}

}  // namespace

ILightWidget* FindMouseWidget(ILightWidget* widget, const Core::C2DPoint& point) {
  return FindWidget(widget, point, TakesMouse);
}

// A widget that takes the mouse but not the focus is passed over, so a point on it can yield its
// parent or a sibling beneath it.
ILightWidget* FindFocusWidget(ILightWidget* widget, const Core::C2DPoint& point) {
  return FindWidget(widget, point, [](ILightWidget* w, const Core::C2DPoint& p) {
    return w->AcceptsFocus() && TakesMouse(w, p);
  });
}

std::pair<ILightWidget*, IDragDropSource*> FindDragSource(ILightWidget* widget, const Core::C2DPoint& point) {
  return FindEnabledAt(widget, point, &ILightWidget::GetDragSourceAt);
}

std::pair<ILightWidget*, IDragDropTarget*> FindDropTarget(ILightWidget* widget, const Core::C2DPoint& point) {
  return FindEnabledAt(widget, point, &ILightWidget::GetDropTargetAt);
}

Private::CTranslatedMouseEvent TranslateEvent(ILightWidget* widget, const IMouseEvent& event) {
  // With the widget's origin at (30, 40) in the window, the host point (50, 45) becomes (20, 5).
  return Private::CTranslatedMouseEvent(event, -widget->GetPositionInWindow());
}

// ---------------------------------------------------------------- adapter

CLightWidgetAdapter::CLightWidgetAdapter(ILightWidget* root, int ownership) : m_root(root, ownership) {
  SetDoubleBuffering(2);
  root->SetHost(this, &m_inputManager);
  root->GetEnableEvents().AddListener(&m_rootEnable);
  root->GetContentGraphics()->GetSizeEvents().AddListener(&m_rootSize);
  // The listeners report only later changes, so the present size and enabled state are copied once
  // by hand.
  SetSize(root->GetContentGraphics()->GetSize());
  Enable(root->IsEnabled());
}

CLightWidgetAdapter::~CLightWidgetAdapter() {
  ILightWidget* root = m_root.Get();
  // The listeners go first, so that nothing the root does while leaving calls back into an adapter
  // being destroyed.
  root->GetEnableEvents().RemoveListener(&m_rootEnable);
  root->GetContentGraphics()->GetSizeEvents().RemoveListener(&m_rootSize);
  // The root leaves while the input manager still exists, because its subtree has to take its drag
  // and drop counts back from it.
  root->SetParent(nullptr, 1, nullptr);
  // Counts a light widget left behind (one outside the tree's own bookkeeping).
  m_inputManager.ReleaseBridges();
}

bool CLightWidgetAdapter::CreateOwnedByWidget(IObject* parent) {
  // A null parent, or one that is not a widget, gives false without creating a window.
  auto* widget = dynamic_cast<IWidget*>(parent);
  return widget != nullptr && CreateChildWindow(widget->GetHandle(), true, true, 0);
}

Graphics::I2DGraphics* CLightWidgetAdapter::GetGraphics() { return m_root->GetGraphics(); }

bool CLightWidgetAdapter::HitTestPoint(const Core::C2DPoint& point) {
  // A sensitive host is not enough: where no light widget takes the mouse, the point does not
  // count as hit.
  return IsMouseSensitive() && FindMouseWidget(m_root.Get(), point) != nullptr;
}

// Without this, moves and releases would still be routed to a widget whose window no longer holds
// the mouse.
void CLightWidgetAdapter::OnCaptureLost() { m_inputManager.SetCapturedWidget(nullptr); }

void CLightWidgetAdapter::SetMouseSensitive(bool sensitive) {
  m_root->SetMouseSensitive(sensitive);
  m_mouseSensitive = sensitive;
}

bool CLightWidgetAdapter::IsMouseSensitive() {
  // The tree is walked only when the host's own flag is off.
  return m_mouseSensitive || HasMouseSensitiveWidget(m_root.Get());
}

void CLightWidgetAdapter::SetCursor(Graphics::ICursor* cursor) { m_root->SetCursor(cursor); }

Graphics::ICursor* CLightWidgetAdapter::GetCursor() {
  // A widget dragging keeps its cursor wherever the pointer goes until the release, as a
  // captured window does: the crossings set nothing on the window.
  ILightWidget* shown = m_inputManager.GetCapturedWidget();
  if (shown == nullptr) shown = m_mouseTarget.m_hovered;
  return shown != nullptr ? shown->GetCursor() : nullptr;
}

void CLightWidgetAdapter::UpdateCursor() {
  if (m_handle == 0) return;
  Graphics::ICursor* cursor = GetCursor();
  const unsigned long native = cursor != nullptr ? cursor->GetHandle() : 0;
  // The mouse handlers end here on nearly every event, so the native cursor last set is remembered
  // and the window is touched only when it differs.
  if (native == m_shownCursor) return;
  m_shownCursor = native;
  // Virtual children have no X window of their own: the cursor goes on their host's.
  const NativeHandle window = IsVirtualHandle(m_handle) ? GetVirtualHost(m_handle) : m_handle;
  if (window != 0) SetNativeWindowCursor(window, native);
}

void CLightWidgetAdapter::ClearLightWidgets() {
  // The focused widget hears of its loss while it still exists; the children go only afterwards.
  m_inputManager.SetFocusedWidget(nullptr);
  m_mouseTarget.m_hovered = nullptr;
  m_root->RemoveAllChildren();
}

void CLightWidgetAdapter::OnRootContentSizeChanged() { SetSize(m_root->GetContentGraphics()->GetSize()); }

void CLightWidgetAdapter::OnRootEnableChanged() { Enable(m_root->IsEnabled()); }

void CLightWidgetAdapter::CEvents::OnEnable(const IEnableEvent& e) {
  // The enabled state travels both ways: the host's change reaches the root here, and the root's
  // change reaches the host through OnRootEnableChanged.
  m_host.m_root->Enable(e.IsEnabled());
  Base()->OnEnable(e);
}

void CLightWidgetAdapter::CEvents::OnDestroy(const IEvent& e) {
  m_host.m_inputManager.SetFocusedWidget(nullptr);
  m_host.m_mouseTarget.m_hovered = nullptr;
  // A window created later starts without the old cursor, so the remembered one must not make
  // UpdateCursor skip it.
  m_host.m_shownCursor = 0;
  Base()->OnDestroy(e);
}

// ---------------------------------------------------------------- input manager

ILightWidget* CLightWidgetAdapter::CInputManager::SetFocusedWidget(ILightWidget* widget) {
  // An explicit choice of focus overrides both a pending automatic one and the widget remembered
  // for the keyboard's return.
  m_layoutChanged = false;
  m_away = nullptr;
  ILightWidget* previous = m_focused;
  // Set before the old widget is told, so that its handler already sees the new focus and may move
  // it again.
  m_focused = widget;
  Private::CDummyEvent dummy;
  if (previous != nullptr && previous != widget) previous->GetKeyboardTarget()->OnFocusLost(dummy);
  // The focus may have moved again meanwhile.
  if (m_focused != widget) return previous;
  const bool wanted = widget != nullptr;
  // When the host's own focus must change, the widget is told by KeyboardBack once the host's
  // focus event arrives. Only a host already in the right state needs the direct call below, which
  // also repeats the gain if the same widget is set twice.
  if (m_host.HasFocus() != wanted)
    m_host.SetFocus(wanted);
  else if (widget != nullptr)
    widget->GetKeyboardTarget()->OnFocusGained(dummy);
  return previous;
}

void CLightWidgetAdapter::CInputManager::KeyboardAway() {
  // A host among the virtual children of its window may have lost the focus to a sibling.
  if (m_focused == nullptr || (IsVirtualHandle(m_host.GetHandle()) && !m_host.HasFocus())) {
    // Nothing is kept for later here, so the keyboard's return will not restore a widget by
    // itself.
    SetFocusedWidget(nullptr);
    return;
  }
  // The widget is set aside rather than dropped, so that KeyboardBack can give it the focus again
  // when the window regains the keyboard.
  m_away = m_focused;
  m_focused = nullptr;
  Private::CDummyEvent dummy;
  m_away->GetKeyboardTarget()->OnFocusLost(dummy);
}

void CLightWidgetAdapter::CInputManager::KeyboardBack(const IEvent& e) {
  // A widget focused in the meantime wins over the one set aside; the swap happens only when there
  // is none.
  if (m_focused == nullptr) std::swap(m_focused, m_away);
  m_away = nullptr;
  if (m_focused != nullptr) m_focused->GetKeyboardTarget()->OnFocusGained(e);
}

ILightWidget* CLightWidgetAdapter::CInputManager::GetFocusedWidget() {
  // Asking for the focus can change it: after a layout change an auto-focus widget may now lie
  // under a resting pointer, and no mouse event would report that. The check waits until somebody
  // asks.
  if (m_layoutChanged) {
    // Cleared first, since SetFocus below can lead back into this manager.
    m_layoutChanged = false;
    if (m_host.IsCreated() && IsInActiveWindow(m_host) && m_host.IsMouseOver()) {
      const Core::C2DPoint at = ConvertScreenToClient(m_host, GetNativeCursorPosition());
      ILightWidget* widget = FindFocusWidget(m_host.m_root.Get(), at);
      if (widget != nullptr && widget->IsAutoFocus()) widget->SetFocus(true);
    }
  }
  return m_focused;
}

ILightWidget* CLightWidgetAdapter::CInputManager::SetCapturedWidget(ILightWidget* widget) {
  ILightWidget* previous = m_captured;
  // Neither widget is told; callers that need the old one get it as the result.
  m_captured = widget;
  return previous;
}

void CLightWidgetAdapter::CInputManager::SetDragSourceActive(bool active) {
  if (active) {
    // Only the first source creates the bridge and only the last one removes it: after two calls
    // with true and one with false the count is 1 and the bridge stays. A surplus false at zero is
    // ignored.
    if (m_dragSources++ > 0) return;
    m_dragSource = std::make_unique<CLightWidgetAdapterDragSource>(m_host.m_root.Get());
    m_host.AddDragSource(m_dragSource.get());
    return;
  }
  if (m_dragSources == 0 || --m_dragSources > 0) return;
  // The host was given a plain pointer, so it must let go before the bridge is deleted.
  m_host.RemoveDragSource(m_dragSource.get());
  m_dragSource.reset();
}

// The host hears the bridge go and come again, so that its list of types is read anew.
void CLightWidgetAdapter::CInputManager::RegisterDropType(const char* type, bool add) {
  if (type == nullptr) return;
  if (add) {
    // Counts registrations, not distinct types: the same type added twice needs two removals
    // before the bridge goes.
    ++m_dropTypes;
    if (!m_dropTarget) m_dropTarget = std::make_unique<CLightWidgetAdapterDropTarget>(m_host.m_root.Get());
    m_host.RemoveDropTarget(m_dropTarget.get());
    m_dropTarget->AddType(type);
    m_host.AddDropTarget(m_dropTarget.get());
    return;
  }
  if (m_dropTypes == 0 || !m_dropTarget) return;
  m_host.RemoveDropTarget(m_dropTarget.get());
  // The bridge is already out of the host at this point, so it can be deleted with the last type
  // or changed and added again.
  if (--m_dropTypes == 0) {
    m_dropTarget.reset();
    return;
  }
  m_dropTarget->RemoveType(type);
  m_host.AddDropTarget(m_dropTarget.get());
}

void CLightWidgetAdapter::CInputManager::ReleaseBridges() {
  if (m_dragSource) m_host.RemoveDragSource(m_dragSource.get());
  if (m_dropTarget) m_host.RemoveDropTarget(m_dropTarget.get());
  m_dragSource.reset();
  m_dropTarget.reset();
  // With both counts at zero, a widget that unregisters later finds nothing to undo and returns
  // early.
  m_dragSources = 0;
  m_dropTypes = 0;
}

void CLightWidgetAdapter::CInputManager::ForgetWidget(ILightWidget* widget) {
  if (widget == nullptr) return;
  if (widget == m_away) m_away = nullptr;
  if (widget == m_focused) {
    // Cleared before the call, so a handler that asks for the focus no longer finds this widget.
    // The widget must still be able to take the call, unlike the capture and hover below, which
    // end silently.
    m_focused = nullptr;
    Private::CDummyEvent dummy;
    widget->GetKeyboardTarget()->OnFocusLost(dummy);
  }
  if (widget == m_captured) m_captured = nullptr;
  if (widget == m_host.m_mouseTarget.m_hovered) m_host.m_mouseTarget.m_hovered = nullptr;
  if (m_dragSource) m_dragSource->ForgetWidget(widget);
  if (m_dropTarget) m_dropTarget->ForgetWidget(widget);
}

// ---------------------------------------------------------------- mouse routing

void CLightWidgetAdapter::CMouseTarget::ButtonDown(const IMouseEvent& e, Handler handler) {
  CInputManager& manager = m_host.m_inputManager;
  const Core::C2DPoint at = e.GetPosition();
  // A press always searches by position, even if another button already captured a widget, and the
  // result replaces that capture.
  ILightWidget* w = FindMouseWidget(Root(), at);
  manager.SetCapturedWidget(w);
  // The press moves the focus from here only if no widget took it, or if the one that did does not
  // accept focus; a widget that accepts focus is left to deal with it itself.
  bool focusHere = w == nullptr;
  if (w != nullptr) {
    (w->GetMouseTarget()->*handler)(TranslateEvent(w, e));
    // A widget that went away meanwhile was forgotten, capture included.
    focusHere = manager.IsCapturedWidget(w) && !w->AcceptsFocus();
  }
  if (focusHere) {
    if (ILightWidget* f = FindFocusWidget(Root(), at)) f->SetFocus(true);
  }
  m_host.UpdateCursor();
}

void CLightWidgetAdapter::CMouseTarget::ButtonUp(const IMouseEvent& e, Handler up, Handler click) {
  CInputManager& manager = m_host.m_inputManager;
  ILightWidget* w = manager.GetCapturedWidget();
  // Without a capture the widget under the pointer hears the release but gets no click, because
  // the click below requires the capture.
  if (w == nullptr) w = FindMouseWidget(Root(), e.GetPosition());
  if (w != nullptr) {
    (w->GetMouseTarget()->*up)(TranslateEvent(w, e));
    // Pressing on one widget and releasing over another sends both calls to the first. The check
    // also stops the click when the release handler removed the widget or ended its capture.
    if (manager.IsCapturedWidget(w)) (w->GetMouseTarget()->*click)(TranslateEvent(w, e));
  }
  // With two buttons held, releasing one keeps the capture until the other is up too.
  if (!e.IsAnyButtonDown()) manager.SetCapturedWidget(nullptr);
  m_host.UpdateCursor();
}

void CLightWidgetAdapter::CMouseTarget::OnLeftDoubleClick(const IMouseEvent& e) {
  if (ILightWidget* w = FindMouseWidget(Root(), e.GetPosition()))
    w->GetMouseTarget()->OnLeftDoubleClick(TranslateEvent(w, e));
}

void CLightWidgetAdapter::CMouseTarget::OnRightDoubleClick(const IMouseEvent& e) {
  // Unlike the left double click, this one prefers the captured widget to the position.
  ILightWidget* w = m_host.m_inputManager.GetCapturedWidget();
  if (w == nullptr) w = FindMouseWidget(Root(), e.GetPosition());
  if (w != nullptr) w->GetMouseTarget()->OnRightDoubleClick(TranslateEvent(w, e));
}

void CLightWidgetAdapter::CMouseTarget::OnMouseEnter(const IMouseEvent& e) {
  m_hovered = nullptr;
  ILightWidget* w = FindMouseWidget(Root(), e.GetPosition());
  if (w != nullptr) {
    // Set before the call, so that ForgetWidget can clear it if the handler removes the widget;
    // the comparison afterwards detects that.
    m_hovered = w;
    w->GetMouseTarget()->OnMouseEnter(TranslateEvent(w, e));
    if (m_hovered == w && !w->AcceptsFocus() && Root()->GetParentWidget() != nullptr &&
        IsInActiveWindow(*Root()->GetParentWidget())) {
      // The entered widget does not accept focus, so the nearest one here that does may take it,
      // provided it asks for automatic focus and the window is active.
      ILightWidget* f = FindFocusWidget(Root(), e.GetPosition());
      if (f != nullptr && f->IsAutoFocus()) f->SetFocus(true);
    }
  }
  m_host.UpdateCursor();
}

// Every widget that was entered is left once before another one is entered; the
// captured widget keeps its moves while the pointer is outside it.
void CLightWidgetAdapter::CMouseTarget::OnMouseMove(const IMouseEvent& e) {
  CInputManager& manager = m_host.m_inputManager;
  ILightWidget* w = manager.GetCapturedWidget();
  const bool captured = w != nullptr;
  if (w == nullptr) w = FindMouseWidget(Root(), e.GetPosition());
  // The pointer went outside the captured widget: it is left, yet keeps the capture. Dragging out
  // gives one leave, then plain moves, and an enter when the pointer returns.
  if (captured && w->IsMouseOver() && !w->HitTest(TranslateEvent(w, e).GetPosition())) {
    if (m_hovered == w) m_hovered = nullptr;
    w->GetMouseTarget()->OnMouseLeave(TranslateEvent(w, e));
  }
  bool leftOther = false;
  if (m_hovered != nullptr && m_hovered != w) {
    ILightWidget* left = m_hovered;
    // Cleared before the leave call, so that a nested event cannot leave the same widget twice.
    m_hovered = nullptr;
    leftOther = true;
    left->GetMouseTarget()->OnMouseLeave(TranslateEvent(left, e));
  }
  // A widget that left the tree during those calls was forgotten: look again.
  if (captured && !manager.IsCapturedWidget(w)) w = nullptr;
  // Handlers ran since the first search, so that result may point to a deleted widget and is
  // replaced, not tested.
  if (!captured && leftOther && w != nullptr) w = FindMouseWidget(Root(), e.GetPosition());
  if (w != nullptr) {
    const Private::CTranslatedMouseEvent local = TranslateEvent(w, e);
    if (m_hovered == w) {
      w->GetMouseTarget()->OnMouseMove(local);
    } else if (m_hovered == nullptr) {
      // A captured widget outside its area gets the move without being entered.
      if (captured && !w->HitTest(local.GetPosition())) {
        w->GetMouseTarget()->OnMouseMove(local);
      } else {
        // The first event over a new widget is the enter alone; its moves start with the next
        // event. If a handler made yet another widget hovered, nothing is sent.
        m_hovered = w;
        w->GetMouseTarget()->OnMouseEnter(local);
      }
    }
  }
  m_host.UpdateCursor();
}

void CLightWidgetAdapter::CMouseTarget::OnMouseHover(const IMouseEvent& e) {
  if (ILightWidget* w = FindMouseWidget(Root(), e.GetPosition()))
    w->GetMouseTarget()->OnMouseHover(TranslateEvent(w, e));
}

void CLightWidgetAdapter::CMouseTarget::OnMouseLeave(const IMouseEvent& e) {
  // While the window holds the mouse, leaving it is part of a drag and the captured widget stays.
  if (!m_host.HasMouseCapture()) m_host.m_inputManager.SetCapturedWidget(nullptr);
  if (ILightWidget* w = m_hovered) {
    m_hovered = nullptr;
    w->GetMouseTarget()->OnMouseLeave(e);
  }
  m_host.UpdateCursor();
}

bool CLightWidgetAdapter::CMouseTarget::OnMouseDrag(const IMouseEvent& e) {
  CInputManager& manager = m_host.m_inputManager;
  ILightWidget* w = manager.GetCapturedWidget();
  if (w == nullptr) return false;
  const Private::CTranslatedMouseEvent local = TranslateEvent(w, e);
  // The pointer came back onto the captured widget, which must be entered before it gets the drag.
  if (m_hovered == nullptr && w->HitTest(local.GetPosition())) {
    m_hovered = w;
    w->GetMouseTarget()->OnMouseEnter(local);
    // The enter handler may have removed the widget or ended the capture; it is not used after
    // that.
    if (!manager.IsCapturedWidget(w)) return false;
  }
  const bool used = w->GetMouseTarget()->OnMouseDrag(local);
  // The leave follows the drag, so the widget sees the position outside its area while it still
  // counts as hovered.
  if (manager.IsCapturedWidget(w) && m_hovered != nullptr && w->IsMouseOver() &&
      !w->HitTest(local.GetPosition())) {
    if (m_hovered == w) m_hovered = nullptr;
    w->GetMouseTarget()->OnMouseLeave(local);
  }
  m_host.UpdateCursor();
  return used;
}

void CLightWidgetAdapter::CMouseTarget::OnMouseWheel(const IMouseWheelEvent& e) {
  // The wheel follows the focus, not the pointer.
  if (ILightWidget* f = m_host.m_inputManager.GetFocusedWidget()) f->GetMouseTarget()->OnMouseWheel(e);
}

// ---------------------------------------------------------------- keyboard routing

bool CLightWidgetAdapter::CKeyboardTarget::HandlesKey(const IKeyEvent& e) {
  ILightWidget* f = m_manager.GetFocusedWidget();
  return f != nullptr && f->GetKeyboardTarget()->HandlesKey(e);
}

namespace {
// The widget handling a key press or release on this thread, null at other times.
thread_local ILightWidget* t_takingKey = nullptr;

// Kept while the key is handled, loops run inside its handling included.
void HandKey(ILightWidget* widget, const std::function<void(IKeyboardTarget&)>& hand) {
  if (widget == nullptr) return;
  // The former value is put back afterwards, so a key handled in a nested loop does not erase the
  // outer widget.
  ILightWidget* const before = std::exchange(t_takingKey, widget);
  hand(*widget->GetKeyboardTarget());
  t_takingKey = before;
}
}  // namespace

ILightWidget* GetLightWidgetTakingKey() { return t_takingKey; }

void CLightWidgetAdapter::CKeyboardTarget::OnKeyDown(const IKeyEvent& e) {
  HandKey(m_manager.GetFocusedWidget(), [&](IKeyboardTarget& keys) { keys.OnKeyDown(e); });
}

void CLightWidgetAdapter::CKeyboardTarget::OnKeyUp(const IKeyEvent& e) {
  HandKey(m_manager.GetFocusedWidget(), [&](IKeyboardTarget& keys) { keys.OnKeyUp(e); });
}

void CLightWidgetAdapter::CKeyboardTarget::OnHotKey(const IHotKeyEvent& e) {
  // Hot keys do not go through HandKey, so GetLightWidgetTakingKey does not report their widget.
  if (ILightWidget* f = m_manager.GetFocusedWidget()) f->GetKeyboardTarget()->OnHotKey(e);
}

void CLightWidgetAdapter::CKeyboardTarget::OnFocusGained(const IEvent& e) {
  // Called for its effect, not its result: a pending automatic focus is settled first, and
  // KeyboardBack then keeps that choice instead of the widget set aside.
  m_manager.GetFocusedWidget();
  m_manager.KeyboardBack(e);
}

void CLightWidgetAdapter::CKeyboardTarget::OnFocusLost(const IEvent&) {
  m_manager.KeyboardAway();
  // Losing the keyboard also ends a drag in progress, so later moves go by position again.
  m_manager.SetCapturedWidget(nullptr);
}

}  // namespace Wexel::GUI
