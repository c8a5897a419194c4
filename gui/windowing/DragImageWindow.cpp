/*
 * Shows a picture beside the pointer during a drag, in a popup shaped by the picture's alpha. Show
 * opens the popup, draws the picture once for the shape and then puts a view of the same picture
 * into it; MoveTo keeps the hot spot under the pointer and does nothing while no popup is open.
 * The picture is held by reference and must outlive this object.
 */
#include "gui/windowing/DragImageWindow.h"

#include "gui/graphics/surface/CairoDrawSurface.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "gui/windowing/PopupWindow.h"
#include "gui/windowing/Widget.h"

namespace Wexel::GUI {

class CDragImageWindow::CView : public CWidget {
 public:
  explicit CView(Graphics::I2DGraphics& picture) : m_picture(picture) { SetMouseSensitive(false); }
  Graphics::I2DGraphics* GetGraphics() override { return &m_picture; }

 private:
  Graphics::I2DGraphics& m_picture;
};

CDragImageWindow::CDragImageWindow(Graphics::I2DGraphics& picture, Core::C2DPoint hotSpot)
    : m_picture(picture), m_hotSpot(hotSpot) {}

CDragImageWindow::~CDragImageWindow() {
  if (m_popup) m_popup->Close();
  // The view goes after the window that holds it.
  m_popup.reset();
  m_view.reset();
}

bool CDragImageWindow::Show(NativeHandle owner, Core::C2DPoint screen) {
  const Core::C2DSize size = m_picture.GetSize();
  if (size.width <= 0 || size.height <= 0) return false;
  m_popup = std::make_unique<CPopupWindow>(PopupKind::DragImage);
  // With the pointer at (300, 200) and a hot spot of (5, 10), the top-left corner is (295, 190).
  const Core::C2DRectangle rect{{screen.x - m_hotSpot.x, screen.y - m_hotSpot.y}, size};
  if (!m_popup->Open(owner, rect, false)) {
    m_popup.reset();
    return false;
  }
  // The shape from the picture's alpha, drawn once.
  cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height);
  cairo_t* cr = cairo_create(picture);
  {
    Graphics::CairoDrawSurface surface(cr);
    m_picture.Draw(surface);
  }
  cairo_destroy(cr);
  // Cairo may hold back drawing; the flush completes it before the surface is handed on for the
  // shape.
  cairo_surface_flush(picture);
  ShapeDragImageWindow(m_popup->GetHandle(), picture);
  cairo_surface_destroy(picture);
  m_view = std::make_unique<CView>(m_picture);
  m_view->SetPosition({0, 0});
  m_view->SetSize(size);
  m_view->CreateInWindow(m_popup.get());
  return true;
}

void CDragImageWindow::MoveTo(Core::C2DPoint screen) {
  if (m_popup && m_popup->IsOpen())
    MoveTopLevelWindowTo(m_popup->GetHandle(), {screen.x - m_hotSpot.x, screen.y - m_hotSpot.y});
}

NativeHandle CDragImageWindow::GetHandle() const { return m_popup ? m_popup->GetHandle() : 0; }

}  // namespace Wexel::GUI
