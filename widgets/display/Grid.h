// The grid behind plots: main lines at the positions an axis shows, an origin line per
// axis at its default value, and subdivisions between main lines, placed outward from
// the origin so that zoom and offset move the grid with the values.
#pragma once

#include "gui/graphics/images/PixelAccess.h"
#include "widgets/controls/bindings/FunctionViewers.h"
#include "widgets/controls/bindings/ParamViewerConfig.h"
#include "widgets/display/PlotSupport.h"

namespace Wexel::DataModel::GUIWidgets {

// Colour, width and (stored only) pen style of one set of lines.
struct CGridPen {
  Graphics::CRGBColor color;
  int style = 0;
  double width = 1.0;
};

class CGridGraphics : public Graphics::C2DGraphicsBase {
 public:
  CGridGraphics(Controls::IParamViewerConfig& x, Controls::IParamViewerConfig& y);
  CGridGraphics(const CGridGraphics&) = delete;
  CGridGraphics& operator=(const CGridGraphics&) = delete;
  ~CGridGraphics() override;

  // Setters redraw only on a change.
  void SetColor(const Graphics::CRGBColor& color) { SetPen(m_main.color, color); }
  void SetPenStyle(int style) { SetPen(m_main.style, style); }
  void SetLineWidth(double width) { SetPen(m_main.width, width); }
  void SetOriginColor(const Graphics::CRGBColor& color) { SetPen(m_origin.color, color); }
  void SetOriginPenStyle(int style) { SetPen(m_origin.style, style); }
  void SetOriginLineWidth(double width) { SetPen(m_origin.width, width); }
  void SetSubdivColor(const Graphics::CRGBColor& color) { SetPen(m_subdiv.color, color); }
  void SetSubdivPenStyle(int style) { SetPen(m_subdiv.style, style); }
  void SetSubdivLineWidth(double width) { SetPen(m_subdiv.width, width); }
  void SetXSubdivCount(int count) { SetPen(m_xSubdivs, count); }
  void SetYSubdivCount(int count) { SetPen(m_ySubdivs, count); }
  int GetXSubdivCount() const noexcept { return m_xSubdivs; }
  int GetYSubdivCount() const noexcept { return m_ySubdivs; }
  void SetXLinesVisible(bool visible) { SetPen(m_xVisible, visible); }
  void SetYLinesVisible(bool visible) { SetPen(m_yVisible, visible); }
  const CGridPen& GetMainPen() const noexcept { return m_main; }
  const CGridPen& GetOriginPen() const noexcept { return m_origin; }
  const CGridPen& GetSubdivPen() const noexcept { return m_subdiv; }

  double GetXExtraPixels() const;
  double GetYExtraPixels() const;
  Core::IEventProvider& GetExtraPixelsEvents() noexcept { return m_extraPixelsEvents; }

  void Draw(Graphics::IDrawSurface& surface) override;
  bool IsOpaque(const Core::C2DPoint&) override { return true; }
  bool SetOpacity(double opacity) override;
  bool IsTransparent() override { return true; }

 private:
  // One axis of lines: pixel index of a position, and the line at an index.
  struct Axis;
  template <class T>
  void SetPen(T& field, const T& value) {
    if (field == value) return;
    field = value;
    InvalidateAll();
  }
  void ApplyPen(Graphics::IDrawSurface& surface, const CGridPen& pen);
  void DrawAxis(Graphics::IDrawSurface& surface, const Axis& axis);
  void DrawInterval(Graphics::IDrawSurface& surface, const Axis& axis, double main, int direction,
                    bool mainLine);
  void OnExtraPixels() { m_extraPixelsEvents.Notify(); }

  Controls::IParamViewerConfig& m_x;
  Controls::IParamViewerConfig& m_y;
  bool m_xVisible = true;
  bool m_yVisible = true;
  CGridPen m_main;
  CGridPen m_origin;
  CGridPen m_subdiv;
  Core::CEventProvider m_extraPixelsEvents;
  int m_xSubdivs = 0;
  int m_ySubdivs = 0;
  Core::TCommand<CGridGraphics> m_extraPixelsCommand{this, &CGridGraphics::OnExtraPixels};
  Core::TArgCommand<CGridGraphics, double> m_zoomCommand{this, &CGridGraphics::OnZoom};
  Core::TCommand<C2DGraphicsBase> m_invalidateCommand{this, &C2DGraphicsBase::InvalidateAll};
  double m_opacity = 1.0;

  void OnZoom(double) { OnExtraPixels(); }
};

inline bool operator==(const CGridPen& a, const CGridPen& b) noexcept {
  return a.color == b.color && a.style == b.style && a.width == b.width;
}

// GRID: two axis configurations on parameter descriptions.
class CGUIGrid : public CPlotWidget {
 public:
  CGUIGrid(const IConstParamInfo* x = nullptr, const IConstParamInfo* y = nullptr);
  ~CGUIGrid() override;
  Graphics::I2DGraphics* GetContentGraphics() override { return &m_graphics; }

  Controls::CParamViewerConfig& GetXConfig() noexcept { return m_x; }
  Controls::CParamViewerConfig& GetYConfig() noexcept { return m_y; }
  CGridGraphics& GetDrawing() noexcept { return m_graphics; }

 private:
  Controls::CParamViewerConfig m_x;
  Controls::CParamViewerConfig m_y;
  CGridGraphics m_graphics{m_x, m_y};
};

// CURVE_GRID: the axes of a captured curve; the X axis is always horizontal.
class CGUICurveGridViewer : public CPlotWidget {
 public:
  explicit CGUICurveGridViewer(IConstCaptureCurve* curve = nullptr);
  ~CGUICurveGridViewer() override;
  Graphics::I2DGraphics* GetContentGraphics() override { return &m_graphics; }

  Controls::CCurveViewer& GetViewer() noexcept { return m_viewer; }
  CGridGraphics& GetDrawing() noexcept { return m_graphics; }

 private:
  Controls::CCurveViewer m_viewer;
  CGridGraphics m_graphics{m_viewer.GetXConfig(), m_viewer.GetYConfig()};
};

}  // namespace Wexel::DataModel::GUIWidgets
