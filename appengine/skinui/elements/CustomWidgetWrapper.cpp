/*
 * Puts a custom widget into the light widget tree by forwarding drawing, sizes and input to it.
 * Drawing goes to the widget's native renderer, with cairo's transform and clip copied to the
 * device context first. Input goes to the custom handler and, depending on the event and its
 * answer, on to the base light widget's target. Renderer and handlers are fetched from the widget
 * at each use, so a null one simply means the default behaviour.
 */
#include "appengine/skinui/elements/CustomWidgetWrapper.h"

#include "gui/graphics/surface/DrawSurface.h"
#include "gui/graphics/surface/NativeBridge.h"

namespace Wexel::AppEngine {

using GUI::IKeyEvent;
using GUI::IMouseEvent;
using GUI::IMouseEventsHandler;
using GUI::IMouseTarget;

// ---- Content graphics

void CCustomWidgetGraphics::Draw(Graphics::IDrawSurface& surface) {
  auto* dc = static_cast<Graphics::NativeDC*>(surface.GetInterface(Graphics::NativeDCInterfaceId));
  if (!dc) return;
  ICustomNative2DRenderer* renderer = Renderer();
  if (!renderer) return;
  // What was drawn so far reaches the pixels the renderer paints over.
  surface.Flush();
  // Saving and restoring bracket the transform, the clip and whatever the renderer changes, so
  // none of it carries over into later drawing on the same context.
  Graphics::SaveNativeDC(dc);
  if (auto* cr = static_cast<cairo_t*>(surface.GetInterface(Graphics::CairoContextInterfaceId))) {
    Graphics::ApplyCairoTransformToDC(cr, dc);
    Graphics::ApplyCairoClipToDC(cr, dc);
  }
  renderer->Render(dc);
  Graphics::RestoreNativeDC(dc);
  // cairo rereads what the renderer painted behind its back.
  surface.MarkDirty();
}

bool CCustomWidgetGraphics::IsOpaque(const Core::C2DPoint& point) {
  ICustomNative2DRenderer* renderer = Renderer();
  return renderer && renderer->HitTest(point.x, point.y);
}

// The opacity value is not passed on; the renderer only says whether it deals with opacity itself.
bool CCustomWidgetGraphics::SetOpacity(double) {
  ICustomNative2DRenderer* renderer = Renderer();
  return renderer ? renderer->HandlesOpacity() : true;
}

void CCustomWidgetGraphics::SetSize(const Core::C2DSize& size) {
  if (ICustomNative2DRenderer* renderer = Renderer()) {
    // Only the renderer's numbers are raised to 0; the base class keeps the size as given. A size
    // of -1 by 20 reaches the renderer as 0 and 20.
    renderer->SetWidth(size.width < 0 ? 0 : size.width);
    renderer->SetHeight(size.height < 0 ? 0 : size.height);
  }
  C2DGraphicsBase::SetSize(size);
}

// ---- Wrapper

CCustomWidgetWrapper::CCustomWidgetWrapper(ICustomWidget* widget) : m_widget(widget), m_graphics(widget) {
  ConnectGraphics();
}

CCustomWidgetWrapper::~CCustomWidgetWrapper() {
  // The graphics hold a plain pointer to the widget, so they are disconnected before it is
  // deleted. Without the explicit reset the widget would go last of these members, after the
  // graphics and the input handlers, because it is declared first.
  DisconnectGraphics();
  m_widget.reset();
}

void CCustomWidgetWrapper::Invalidate(int x, int y, int width, int height) {
  InvalidateRect({x, y, width, height}, true);
}

void CCustomWidgetWrapper::UpdateSize() {
  ICustomNative2DRenderer* renderer = m_widget ? m_widget->GetNativeRenderer() : nullptr;
  if (!renderer) return;
  const Core::C2DSize current = m_graphics.GetSize();
  int width = renderer->GetPreferredWidth();
  int height = renderer->GetPreferredHeight();
  // Each dimension falls back on its own: with a current size of 80 by 20 and preferences of 120
  // and -1, the new size is 120 by 20.
  if (width < 0) width = current.width;
  if (height < 0) height = current.height;
  m_graphics.SetSize({width, height});
}

void CCustomWidgetWrapper::Disconnect() {
  // The widget stays owned and alive after this; only what Link took is dropped.
  if (m_widget) m_widget->Unlink();
}

// ---- Mouse

IMouseEventsHandler* CCustomWidgetWrapper::CMouseHandler::Handler() const {
  return m_owner.m_widget ? m_owner.m_widget->GetMouseEventsHandler() : nullptr;
}

void CCustomWidgetWrapper::CMouseHandler::Route(const IMouseEvent& e, Custom custom, Next next) {
  // True from the custom handler means the event is used up. The base target is named with its
  // class below, since the virtual GetMouseTarget would return this handler again and recurse.
  if (IMouseEventsHandler* handler = Handler(); handler && (handler->*custom)(e)) return;
  (m_owner.CLightWidget::GetMouseTarget()->*next)(e);
}

// Each use defines one override that pairs the custom handler's bool member with the target's void
// member of the same name. Drag and wheel are written out because their signatures do not fit
// Route.
#define WEXEL_ROUTE_MOUSE(Operation)                                          \
  void CCustomWidgetWrapper::CMouseHandler::Operation(const IMouseEvent& e) { \
    Route(e, &IMouseEventsHandler::Operation, &IMouseTarget::Operation);      \
  }
WEXEL_ROUTE_MOUSE(OnMouseMove)
WEXEL_ROUTE_MOUSE(OnLeftButtonDown)
WEXEL_ROUTE_MOUSE(OnLeftButtonUp)
WEXEL_ROUTE_MOUSE(OnLeftClick)
WEXEL_ROUTE_MOUSE(OnLeftDoubleClick)
WEXEL_ROUTE_MOUSE(OnRightButtonDown)
WEXEL_ROUTE_MOUSE(OnRightButtonUp)
WEXEL_ROUTE_MOUSE(OnRightClick)
WEXEL_ROUTE_MOUSE(OnRightDoubleClick)
WEXEL_ROUTE_MOUSE(OnMouseHover)
WEXEL_ROUTE_MOUSE(OnMouseEnter)
WEXEL_ROUTE_MOUSE(OnMouseLeave)
#undef WEXEL_ROUTE_MOUSE

bool CCustomWidgetWrapper::CMouseHandler::OnMouseDrag(const IMouseEvent& e) {
  if (IMouseEventsHandler* handler = Handler(); handler && handler->OnMouseDrag(e)) return true;
  return m_owner.CLightWidget::GetMouseTarget()->OnMouseDrag(e);
}

void CCustomWidgetWrapper::CMouseHandler::OnMouseWheel(const GUI::IMouseWheelEvent& e) {
  if (IMouseEventsHandler* handler = Handler(); handler && handler->OnMouseWheel(e)) return;
  m_owner.CLightWidget::GetMouseTarget()->OnMouseWheel(e);
}

// ---- Keyboard

GUI::IKeyboardEventsHandler* CCustomWidgetWrapper::CKeyboardHandler::Handler() const {
  return m_owner.m_widget ? m_owner.m_widget->GetKeyboardEventsHandler() : nullptr;
}

void CCustomWidgetWrapper::CKeyboardHandler::OnKeyDown(const IKeyEvent& e) {
  if (GUI::IKeyboardEventsHandler* handler = Handler(); handler && handler->OnKeyDown(e)) return;
  Next().OnKeyDown(e);
}

void CCustomWidgetWrapper::CKeyboardHandler::OnKeyUp(const IKeyEvent& e) {
  if (GUI::IKeyboardEventsHandler* handler = Handler(); handler && handler->OnKeyUp(e)) return;
  Next().OnKeyUp(e);
}

// Hot keys go straight to the light widget; the custom handler is not asked.
void CCustomWidgetWrapper::CKeyboardHandler::OnHotKey(const GUI::IHotKeyEvent& e) { Next().OnHotKey(e); }

bool CCustomWidgetWrapper::CKeyboardHandler::HandlesKey(const IKeyEvent& e) {
  // A custom handler's answer is final here, even when it is false, unlike key presses, which pass
  // on when it declines them.
  if (GUI::IKeyboardEventsHandler* handler = Handler()) return handler->HandlesKey(e);
  return Next().HandlesKey(e);
}

void CCustomWidgetWrapper::CKeyboardHandler::OnFocusGained(const GUI::IEvent& e) {
  // Focus changes reach both sides, the custom handler first, because neither can use them up and
  // the light widget has to keep track as well.
  if (GUI::IKeyboardEventsHandler* handler = Handler()) handler->OnFocusGained(e);
  Next().OnFocusGained(e);
}

void CCustomWidgetWrapper::CKeyboardHandler::OnFocusLost(const GUI::IEvent& e) {
  if (GUI::IKeyboardEventsHandler* handler = Handler()) handler->OnFocusLost(e);
  Next().OnFocusLost(e);
}

}  // namespace Wexel::AppEngine
