// Two captured curves of one parameter t in 0..1 drawn against each other: the first gives
// the horizontal coordinate, the second the vertical one, as a polyline or as dots.
#pragma once

#include <vector>

#include "gui/graphics/images/PixelAccess.h"
#include "widgets/controls/bindings/FunctionViewers.h"
#include "widgets/display/PlotSupport.h"

namespace Wexel::DataModel::GUIWidgets {

enum EXYGraphStyle : int { kXYDots = 0, kXYCurve = 1 };

// Keeps references to two curve viewers that it does not own, so both must outlive it. Copying is
// deleted because the command members hold this object's address, and a copy's commands would
// still call the original.
class CXYCurvesGraphics : public Graphics::C2DGraphicsBase {
 public:
  CXYCurvesGraphics(Controls::ICurveViewer& x, Controls::ICurveViewer& y);
  CXYCurvesGraphics(const CXYCurvesGraphics&) = delete;
  CXYCurvesGraphics& operator=(const CXYCurvesGraphics&) = delete;
  ~CXYCurvesGraphics() override;

  void SetColor(const Graphics::CRGBColor& color);
  // Stored and published; every segment is stroked solid.
  void SetPenStyle(int style);
  int GetPenStyle() const noexcept { return m_penStyle; }
  void SetGraphStyle(int style);
  int GetGraphStyle() const noexcept { return m_graphStyle; }
  void SetAntiAlias(bool on);
  bool IsAntiAlias() const noexcept { return m_antiAlias; }
  void SetAntiAliasMode(int mode);
  void SetLineWidth(double width);
  // At most kMaxPlotPositions.
  void SetPositionsCount(int count);
  int GetPositionsCount() const noexcept { return m_positions; }

  double GetXExtraPixels() const;
  double GetYExtraPixels() const;
  Core::IEventProvider& GetContentEvents() noexcept { return m_contentEvents; }

  void Draw(Graphics::IDrawSurface& surface) override;
  bool IsOpaque(const Core::C2DPoint&) override { return true; }
  bool SetOpacity(double opacity) override;
  bool IsTransparent() override { return true; }

 private:
  // Comparing first means that setting the current value again causes no repaint. T is deduced
  // from both arguments, so their types must match exactly: Set(m_lineWidth, 2) does not compile,
  // Set(m_lineWidth, 2.0) does.
  template <class T>
  void Set(T& field, const T& value) {
    if (field == value) return;
    field = value;
    InvalidateAll();
  }
  // Passes a content change on to the listeners of GetContentEvents. It does not repaint; that is
  // the job of m_invalidateCommand.
  void OnContent() { m_contentEvents.Notify(); }

  Controls::ICurveViewer& m_x;
  Controls::ICurveViewer& m_y;
  Graphics::CRGBColor m_color;
  int m_penStyle = 0;
  int m_graphStyle = kXYDots;
  Core::CEventProvider m_contentEvents;
  bool m_antiAlias = false;
  int m_antiAliasMode = 6;
  int m_positions = 1024;
  double m_opacity = 1.0;
  double m_lineWidth = 1.0;
  // Both commands are bound to this object, so they have to be taken off any event they listen to
  // before it dies.
  Core::TCommand<CXYCurvesGraphics> m_contentCommand{this, &CXYCurvesGraphics::OnContent};
  Core::TCommand<C2DGraphicsBase> m_invalidateCommand{this, &C2DGraphicsBase::InvalidateAll};
  // Reused between paints; grows to the positions count.
  std::vector<float> m_points;
};

// XY_CURVES_GRAPH.
class CXYCurvesViewer : public CPlotWidget {
 public:
  CXYCurvesViewer(IConstCaptureCurve* x = nullptr, IConstCaptureCurve* y = nullptr);
  ~CXYCurvesViewer() override;
  Graphics::I2DGraphics* GetContentGraphics() override { return &m_graphics; }

  Controls::CCurveViewer& GetXViewer() noexcept { return m_x; }
  Controls::CCurveViewer& GetYViewer() noexcept { return m_y; }
  CXYCurvesGraphics& GetDrawing() noexcept { return m_graphics; }

 private:
  // The viewers must stay declared above m_graphics, which is initialised with references to them.
  // Members are destroyed in reverse order, so the drawing goes first, while both viewers still
  // exist.
  Controls::CCurveViewer m_x;
  Controls::CCurveViewer m_y;
  CXYCurvesGraphics m_graphics{m_x, m_y};
};

}  // namespace Wexel::DataModel::GUIWidgets
