/*
 * Paints a widget's window into a Cairo context, either directly or through an image that is
 * blended with the widget's opacity. The recursive drawer walks the visible virtual children and
 * calls each widget's own drawer, moving the origin to each child in turn. The image is kept
 * between draws, but its pixels are painted anew each time.
 */
#include "gui/windowing/WidgetDrawer.h"

#include "gui/graphics/surface/DrawSurface.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "gui/windowing/VirtualChildren.h"
#include "gui/windowing/WidgetBase.h"

namespace Wexel::GUI {

CWidgetDrawer::CWidgetDrawer(CWidgetBase& owner) : m_owner(owner) {}

CWidgetDrawer::~CWidgetDrawer() {
  if (m_listening) m_owner.GetOpacityEvents().RemoveListener(&m_opacityListener);
  ReleaseCache();
}

void CWidgetDrawer::ReleaseCache() {
  if (m_cache != nullptr) cairo_surface_destroy(m_cache);
  m_cache = nullptr;
}

void CWidgetDrawer::OnOpacityChanged() {
  // At full opacity Draw paints directly and has no use for the image.
  if (m_owner.GetOpacity() == 1.0f) ReleaseCache();
}

void CWidgetDrawer::Draw(cairo_t* cr) {
  if (!m_owner.IsShown() || cr == nullptr) return;
  if (!m_listening) {
    // Connected on first use: the owner's providers are not built yet while it
    // constructs its drawer.
    m_owner.GetOpacityEvents().AddListener(&m_opacityListener);
    m_listening = true;
  }
  const Core::C2DSize size = m_owner.GetSize();
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, size.width, size.height);
  cairo_clip(cr);
  // Rounded to the nearest of 255 steps: 0.5 gives 128, while 0.999 gives 255 and already counts
  // as opaque.
  const int alpha = static_cast<int>(m_owner.GetOpacity() * 255.0f + 0.5f);
  if (alpha >= 255 || m_owner.ApplyOpacityToGraphics()) {
    m_owner.PrintTo(cr);
    cairo_restore(cr);
    return;
  }
  if (size.width <= 0 || size.height <= 0) {
    cairo_restore(cr);
    return;
  }
  if (m_cache != nullptr && (cairo_image_surface_get_width(m_cache) != size.width ||
                             cairo_image_surface_get_height(m_cache) != size.height))
    ReleaseCache();
  if (m_cache == nullptr) m_cache = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height);
  cairo_t* memory = cairo_create(m_cache);
  // The kept image still holds the previous picture, which would show through transparent parts.
  // The operator must return to OVER before the widget paints.
  cairo_set_operator(memory, CAIRO_OPERATOR_CLEAR);
  cairo_paint(memory);
  cairo_set_operator(memory, CAIRO_OPERATOR_OVER);
  m_owner.PrintTo(memory);
  cairo_destroy(memory);
  cairo_surface_flush(m_cache);
  cairo_set_source_surface(cr, m_cache, 0, 0);
  cairo_paint_with_alpha(cr, alpha / 255.0);
  cairo_restore(cr);
}

bool CWidgetDrawer::IsOpaque(const Core::C2DPoint& point) {
  if (m_owner.GetHandle() == 0) return false;
  const Core::C2DPoint origin = m_owner.GetClientOrigin();
  // HitTest gets the point with the client origin added: with an origin of (2, 20), client point
  // (5, 5) becomes (7, 25).
  return m_owner.HitTest({point.x + origin.x, point.y + origin.y});
}

namespace {
void DrawSubtree(NativeHandle handle, cairo_t* cr) {
  auto* widget = dynamic_cast<CWidgetBase*>(static_cast<IWidget*>(GetWidgetFromWindow(handle)));
  // Opacity is applied per widget here; a parent's value is not carried down to its children.
  if (widget != nullptr) widget->GetDrawer()->Draw(cr);
  for (NativeHandle child : GetVirtualChildren(handle)) {
    if (!IsVirtualHandle(child) || (GetNativeStyle(child) & Style::Visible) == 0) continue;
    const Core::C2DRectangle b = GetVirtualBounds(child);
    cairo_save(cr);
    cairo_rectangle(cr, b.x, b.y, b.width, b.height);
    cairo_clip(cr);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    // An empty clip skips the child with its whole subtree. Otherwise the origins add up: a child
    // at (10, 20) holding one at (5, 5) draws the latter at (15, 25).
    if (x2 > x1 && y2 > y1) {
      cairo_translate(cr, b.x, b.y);
      DrawSubtree(child, cr);
    }
    cairo_restore(cr);
  }
}
}  // namespace

void CRecursiveWidgetDrawer::Draw(Graphics::IDrawSurface& surface) {
  auto* cr = static_cast<cairo_t*>(surface.GetInterface(Graphics::CairoContextInterfaceId));
  if (cr == nullptr || m_owner.GetHandle() == 0) return;
  cairo_save(cr);
  DrawSubtree(m_owner.GetHandle(), cr);
  cairo_restore(cr);
}

bool CRecursiveWidgetDrawer::IsOpaque(const Core::C2DPoint& point) {
  // Only the owner's window is asked; children drawn over it play no part.
  return m_owner.GetDrawer()->IsOpaque(point);
}

}  // namespace Wexel::GUI
