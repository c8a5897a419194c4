// Invisible pads over plots: the XY parameter pad turns the pointer position into two
// parameter positions, and the zoom selector zooms by a dragged rectangle (drawn as a
// one-pixel outline) and resets with a right click or the reset modifier.
#pragma once

#include "gui/graphics/images/PixelAccess.h"
#include "gui/graphics/surface/EmptyGraphics.h"
#include "gui/lightwidgets/InputTargets.h"
#include "gui/lightwidgets/LightWidget.h"
#include "widgets/controls/bindings/ParamBindings.h"

namespace Wexel::Graphics {

// A one-pixel outline of its area on the border's pixel centres; takes no mouse.
class C2DRectangleGraphics : public C2DGraphicsBase {
 public:
  void SetColor(const CRGBColor& color);
  const CRGBColor& GetColor() const noexcept { return m_color; }
  void Draw(IDrawSurface& surface) override;
  bool IsOpaque(const Core::C2DPoint&) override { return false; }
  bool SetOpacity(double opacity) override;
  bool IsTransparent() override { return true; }

 private:
  CRGBColor m_color{255, 255, 255};
  double m_opacity = 1.0;
};

}  // namespace Wexel::Graphics

namespace Wexel::DataModel::GUIWidgets {

// Sets the x and y controls from the pointer position on every move inside the area
// (x / (w - 1), and (h - y - 1) / (h - 1) so the bottom row is 0); forwards everything.
class CMouseCoordinatesMouseControl : public GUI::CMouseTarget {
 public:
  CMouseCoordinatesMouseControl(GUI::IMouseTarget* next, Graphics::I2DSize& size, Controls::IParamControl& x,
                                Controls::IParamControl& y)
      : GUI::CMouseTarget(next), m_size(size), m_x(x), m_y(y) {}
  void OnMouseMove(const GUI::IMouseEvent& e) override;

 protected:
  Graphics::I2DSize& m_size;
  Controls::IParamControl& m_x;
  Controls::IParamControl& m_y;
};

// XY_PARAM_PAD.
class CGUIParamMouseCoordinates : public GUI::CLightWidget {
 public:
  CGUIParamMouseCoordinates(ICaptureParam* x = nullptr, ICaptureParam* y = nullptr);
  Graphics::I2DGraphics* GetContentGraphics() override { return &m_empty; }
  GUI::IMouseTarget* GetMouseHandler() override { return &m_mouse; }

  Controls::CParamControl& GetXControl() noexcept { return m_x; }
  Controls::CParamControl& GetYControl() noexcept { return m_y; }

 private:
  Controls::CParamControl m_x;
  Controls::CParamControl m_y;
  Graphics::C2DEmptyGraphics m_empty{true, true};
  CMouseCoordinatesMouseControl m_mouse{CLightWidget::GetMouseHandler(), m_empty, m_x, m_y};
};

// The selection outline at its place; takes the mouse everywhere.
class CGUIXYZoomSelectorGraphics : public Graphics::C2DGraphicsBase {
 public:
  CGUIXYZoomSelectorGraphics();
  ~CGUIXYZoomSelectorGraphics() override;

  // Redraws the old and the new rectangle when the selection changed.
  void SetSelection(const Core::C2DRectangle& selection);
  Core::C2DRectangle GetSelection() noexcept { return {m_position, m_outline.GetSize()}; }
  Graphics::C2DRectangleGraphics& GetOutline() noexcept { return m_outline; }

  void Draw(Graphics::IDrawSurface& surface) override;
  bool IsOpaque(const Core::C2DPoint&) override { return true; }
  bool SetOpacity(double opacity) override { return m_outline.SetOpacity(opacity); }
  bool IsTransparent() override { return true; }

 private:
  void OnOutlineRedraw(const Core::C2DRectangle& rect);

  Graphics::C2DRectangleGraphics m_outline;
  Core::TArgCommand<CGUIXYZoomSelectorGraphics, const Core::C2DRectangle&> m_redraw{
      this, &CGUIXYZoomSelectorGraphics::OnOutlineRedraw};
  Core::C2DPoint m_position;
};

class CGUIXYZoomSelector;

class CGUIXYZoomSelectorMouseControl : public CMouseCoordinatesMouseControl {
 public:
  CGUIXYZoomSelectorMouseControl(GUI::IMouseTarget* next, CGUIXYZoomSelector& selector);

  // A modifier code (0 Alt, 1 Shift, 3 Ctrl) whose left click resets.
  void SetResetModifier(int modifier) noexcept { m_resetModifier = modifier; }
  int GetResetModifier() const noexcept { return m_resetModifier; }
  bool IsSelecting() const noexcept { return m_selecting; }

  void OnLeftButtonDown(const GUI::IMouseEvent& e) override;
  void OnLeftButtonUp(const GUI::IMouseEvent& e) override;
  void OnRightButtonDown(const GUI::IMouseEvent& e) override;
  void OnRightButtonUp(const GUI::IMouseEvent& e) override;
  bool OnMouseDrag(const GUI::IMouseEvent& e) override;

 private:
  void BeginEdits();
  void EndEdits();
  void Reset();
  void ApplySelection(Core::C2DPoint release);

  CGUIXYZoomSelector& m_selector;
  Core::C2DPoint m_anchor;
  bool m_selecting = false;
  int m_resetModifier = 0;
};

// XY_ZOOM_SELECT_PAD.
class CGUIXYZoomSelector : public GUI::CLightWidget {
 public:
  CGUIXYZoomSelector(ICaptureParam* x = nullptr, ICaptureParam* y = nullptr, ICaptureParam* xZoom = nullptr,
                     ICaptureParam* xOffset = nullptr, ICaptureParam* yZoom = nullptr,
                     ICaptureParam* yOffset = nullptr);
  ~CGUIXYZoomSelector() override;
  Graphics::I2DGraphics* GetContentGraphics() override { return &m_graphics; }
  GUI::IMouseTarget* GetMouseHandler() override { return &m_mouse; }

  Controls::CParamControl& GetXControl() noexcept { return m_x; }
  Controls::CParamControl& GetYControl() noexcept { return m_y; }
  Controls::CParamControl& GetXZoomControl() noexcept { return m_xZoom; }
  Controls::CParamControl& GetYZoomControl() noexcept { return m_yZoom; }
  Controls::CParamControl& GetXOffsetControl() noexcept { return m_xOffset; }
  Controls::CParamControl& GetYOffsetControl() noexcept { return m_yOffset; }
  CGUIXYZoomSelectorGraphics& GetDrawing() noexcept { return m_graphics; }
  CGUIXYZoomSelectorMouseControl& GetMouseControl() noexcept { return m_mouse; }

 private:
  Controls::CParamControl m_x;
  Controls::CParamControl m_y;
  Controls::CParamControl m_xZoom;
  Controls::CParamControl m_yZoom;
  Controls::CParamControl m_xOffset;
  Controls::CParamControl m_yOffset;
  CGUIXYZoomSelectorGraphics m_graphics;
  CGUIXYZoomSelectorMouseControl m_mouse{CLightWidget::GetMouseHandler(), *this};
};

}  // namespace Wexel::DataModel::GUIWidgets
