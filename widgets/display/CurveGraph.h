// The curve graph: a captured curve drawn as a line, a bar graph or a filled area, sampled
// across the widget through the curve binding's two axis configurations.
#pragma once

#include "gui/graphics/images/PixelAccess.h"
#include "widgets/controls/bindings/FunctionViewers.h"
#include "widgets/display/PlotSupport.h"

namespace Wexel::DataModel::GUIWidgets {

enum EGraphStyle : int { kGraphLine = 0, kGraphBars = 1, kGraphFilled = 2 };

class CCurveGraphics : public Graphics::C2DGraphicsBase {
 public:
  explicit CCurveGraphics(Controls::ICurveViewer& viewer);
  CCurveGraphics(const CCurveGraphics&) = delete;
  CCurveGraphics& operator=(const CCurveGraphics&) = delete;
  ~CCurveGraphics() override;

  // Setters redraw only on a change.
  void SetColor(const Graphics::CRGBColor& color);
  const Graphics::CRGBColor& GetColor() const noexcept { return m_color; }
  // Stored and published; every curve is stroked solid.
  void SetPenStyle(int style);
  int GetPenStyle() const noexcept { return m_penStyle; }
  // Any style but the three draws nothing.
  void SetGraphStyle(int style);
  int GetGraphStyle() const noexcept { return m_graphStyle; }
  void SetAntiAlias(bool on);
  bool IsAntiAlias() const noexcept { return m_antiAlias; }
  // cairo's numbering (4 fast, 6 best); a change to 0 is stored without a redraw.
  void SetAntiAliasMode(int mode);
  int GetAntiAliasMode() const noexcept { return m_antiAliasMode; }
  // Samples per pixel, at most kMaxSampleRate.
  void SetSampleRate(float rate);
  float GetSampleRate() const noexcept { return m_sampleRate; }
  void SetLineWidth(double width);
  double GetLineWidth() const noexcept { return m_lineWidth; }

  // The pixels by which the zoomed curve exceeds the visible area.
  double GetXExtraPixels() const;
  double GetYExtraPixels() const;
  Core::IEventProvider& GetExtraPixelsEvents() noexcept { return m_extraPixelsEvents; }

  void Draw(Graphics::IDrawSurface& surface) override;
  bool IsOpaque(const Core::C2DPoint& point) override;
  bool SetOpacity(double opacity) override;
  bool IsTransparent() override { return true; }

 private:
  struct Layout;
  double Y(double position) const;
  void DrawLine(Graphics::IDrawSurface& surface, const Layout& layout);
  void DrawBars(Graphics::IDrawSurface& surface, const Layout& layout);
  void DrawFilled(Graphics::IDrawSurface& surface, const Layout& layout);
  void OnExtraPixels() { m_extraPixelsEvents.Notify(); }

  Controls::ICurveViewer& m_viewer;
  Graphics::CRGBColor m_color;
  int m_penStyle = 0;
  int m_graphStyle = kGraphLine;
  Core::CEventProvider m_extraPixelsEvents;
  float m_sampleRate = 1.0f;
  double m_opacity = 1.0;
  bool m_antiAlias = false;
  int m_antiAliasMode = 6;
  double m_lineWidth = 1.0;
  Core::TCommand<CCurveGraphics> m_extraPixelsCommand{this, &CCurveGraphics::OnExtraPixels};
  Core::TCommand<C2DGraphicsBase> m_invalidateCommand{this, &C2DGraphicsBase::InvalidateAll};
};

// CURVE_GRAPH: the curve binding and its graph.
class CGUICurveViewer : public CPlotWidget {
 public:
  explicit CGUICurveViewer(IConstCaptureCurve* curve = nullptr);
  ~CGUICurveViewer() override;
  Graphics::I2DGraphics* GetContentGraphics() override { return &m_graphics; }

  Controls::CCurveViewer& GetViewer() noexcept { return m_viewer; }
  CCurveGraphics& GetDrawing() noexcept { return m_graphics; }

 private:
  Controls::CCurveViewer m_viewer;
  CCurveGraphics m_graphics{m_viewer};
};

}  // namespace Wexel::DataModel::GUIWidgets
