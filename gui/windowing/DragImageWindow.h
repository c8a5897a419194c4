// The picture that follows the pointer during a drag: a pop-up shaped to the
// picture's visible pixels, which the pointer passes through, so that the window
// under it stays the one the drag is over.
#pragma once

#include <cairo.h>

#include <memory>

#include "core/Geometry2D.h"
#include "gui/windowing/NativeTypes.h"

namespace Wexel::Graphics {
class I2DGraphics;
}  // namespace Wexel::Graphics

namespace Wexel::GUI {

class CPopupWindow;

class CDragImageWindow {
 public:
  // hotSpot: where the pointer lies in the picture. The picture is not owned.
  CDragImageWindow(Graphics::I2DGraphics& picture, Core::C2DPoint hotSpot);
  CDragImageWindow(const CDragImageWindow&) = delete;
  CDragImageWindow& operator=(const CDragImageWindow&) = delete;
  ~CDragImageWindow();

  // Shows the picture with its hot spot at the screen point; false for an empty
  // picture, or when no window could be made.
  bool Show(NativeHandle owner, Core::C2DPoint screen);
  void MoveTo(Core::C2DPoint screen);
  NativeHandle GetHandle() const;

 private:
  class CView;
  Graphics::I2DGraphics& m_picture;
  Core::C2DPoint m_hotSpot;
  std::unique_ptr<CPopupWindow> m_popup;
  std::unique_ptr<CView> m_view;
};

// The platform's part: the window shows only the picture's pixels with some alpha,
// and takes no pointer input anywhere.
void ShapeDragImageWindow(NativeHandle window, cairo_surface_t* picture);

}  // namespace Wexel::GUI
