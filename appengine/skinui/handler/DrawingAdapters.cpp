/*
 * Implements two drawing objects for light widgets. One forwards drawing, hit testing and opacity
 * to a native widget's recursive drawer, doing nothing when the widget has none. The other
 * prepares a surface with font, colour and scale, then lets a script callback draw on it.
 */
#include "appengine/skinui/handler/DrawingAdapters.h"

#include "gui/graphics/surface/DrawSurface.h"
#include "gui/graphics/surface/DrawingRoutines.h"

namespace Wexel::AppEngine {

void CRecursiveWidgetGraphics::Draw(Graphics::IDrawSurface& surface) {
  if (Graphics::I2DDrawer* drawer = m_widget->GetRecursiveDrawer()) drawer->Draw(surface);
}

bool CRecursiveWidgetGraphics::IsOpaque(const Core::C2DPoint& point) {
  Graphics::I2DDrawer* drawer = m_widget->GetRecursiveDrawer();
  return drawer && drawer->IsOpaque(point);
}

bool CRecursiveWidgetGraphics::SetOpacity(double opacity) {
  // The iterator belongs to this call, hence the unique_ptr; one Next is enough to tell whether
  // there are children.
  std::unique_ptr<GUI::IWidgetIterator> children(m_widget->GetChildren(false));
  const bool hasChildren = children && children->Next() != nullptr;
  Graphics::I2DDrawer* drawer = m_widget->GetRecursiveDrawer();
  if (!drawer) return false;
  if (hasChildren) return drawer->SetOpacity(1.0);
  // For example, a given 0.5 on a widget with opacity 0.8 draws at 0.4.
  drawer->SetOpacity(opacity * m_widget->GetOpacity());
  return false;
}

void CRecursiveWidgetGraphics::ExcludeOpaqueArea(Graphics::IDrawSurface& surface,
                                                 const Core::C2DPoint& origin,
                                                 const Core::C2DRectangle& clip) {
  // A transparent widget must not mask what lies behind it, so the clip stays whole.
  if (m_widget->IsTransparent()) return;
  Core::C2DRectangle area;
  Core::Intersect(area, {origin, m_widget->GetSize()}, clip);
  Graphics::ExcludeRectangleFromClip(surface, area);
}

void CScriptCanvasGraphics::SetColor(std::uint32_t color) {
  if (color == m_color) return;
  m_color = color;
  InvalidateAll();
}

void CScriptCanvasGraphics::SetFont(const Graphics::IFontDescription& font) {
  m_font = std::make_unique<Graphics::CFontDescription>(font);
}

void CScriptCanvasGraphics::Draw(Graphics::IDrawSurface& surface) {
  // The callback is null after Disconnect, and the canvas then draws nothing.
  if (!m_callback) return;
  surface.SaveState();
  // The script starts a path of its own, not on what drew before it.
  surface.GetPath().Clear();
  if (m_font) {
    // Weights collapse to two faces: 600 and above is bold, 599 is normal.
    surface.GetFont().SelectFontFace(
        m_font->GetFaceName(), m_font->IsItalic() ? Graphics::kFontSlantItalic : Graphics::kFontSlantNormal,
        m_font->GetWeight() >= 600 ? Graphics::kFontWeightBold : Graphics::kFontWeightNormal);
    if (m_font->GetSize() > 0) surface.GetFont().SetFontSize(m_font->GetSize());
  }
  // Each byte maps to 0 to 1: 0xFF0000 gives 1, 0, 0.
  surface.GetSource().SetRGB(((m_color >> 16) & 0xff) / 255.0, ((m_color >> 8) & 0xff) / 255.0,
                             (m_color & 0xff) / 255.0);
  surface.GetTransform().Scale(m_scale, m_scale);
  m_callback->DrawCanvas(surface);
  surface.RestoreState();
}

}  // namespace Wexel::AppEngine
