// Rulers label an axis with values: at every position the axis shows, the value of that
// position is written by a private parameter carrying the axis' description, so labels
// use its range, unit and value texts.
#pragma once

#include "datamodel/CaptureParam.h"
#include "gui/graphics/text/TextDrawer.h"
#include "widgets/controls/bindings/FunctionViewers.h"
#include "widgets/controls/bindings/TextBindings.h"
#include "widgets/display/PlotSupport.h"

namespace Wexel::DataModel::GUIWidgets {

class CGUIRulerGraphics : public Graphics::C2DGraphicsBase {
 public:
  explicit CGUIRulerGraphics(Controls::IParamViewerConfig& config, int vertical = 0);
  CGUIRulerGraphics(const CGUIRulerGraphics&) = delete;
  CGUIRulerGraphics& operator=(const CGUIRulerGraphics&) = delete;
  ~CGUIRulerGraphics() override;

  // 0: labels along a horizontal axis; otherwise along a vertical one.
  void SetVertical(int vertical);
  int GetVertical() const noexcept { return m_vertical; }
  void SetColor(const Graphics::CRGBColor& color);
  void SetFont(const Graphics::IFont& font);
  // Pixels kept free at both ends of the axis.
  void SetMargin(int margin);
  int GetMargin() const noexcept { return m_margin; }
  // Each label centred on its position.
  void SetCentered(bool centered);
  bool IsCentered() const noexcept { return m_centered; }
  // The drawing becomes one label line high.
  void FitHeightToText();

  // The label text (its template and number format) and the label drawer (font, colour,
  // alignment), for the element creator.
  Controls::CParamTextViewer& GetLabelText() noexcept { return m_labelText; }
  Graphics::CTextDrawer& GetLabelDrawer() noexcept { return m_labelDrawer; }

  void Draw(Graphics::IDrawSurface& surface) override;
  bool IsOpaque(const Core::C2DPoint&) override { return true; }
  bool SetOpacity(double opacity) override { return m_labelDrawer.SetOpacity(opacity); }
  bool IsTransparent() override { return true; }

 private:
  struct Walk;
  void DrawLabel(Graphics::IDrawSurface& surface, Walk& walk, double position);

  int m_vertical;
  Controls::IParamViewerConfig& m_config;
  Objects::CCaptureParam m_labelParam;
  int m_margin = 0;
  bool m_centered = true;
  Controls::CParamTextViewer m_labelText{&m_labelParam};
  Graphics::CTextDrawer m_labelDrawer{&m_labelText, false};
  Core::TCommand<C2DGraphicsBase> m_invalidateCommand{this, &C2DGraphicsBase::InvalidateAll};
};

// RULER: an axis on a parameter description.
class CGUIRuler : public CPlotWidget {
 public:
  explicit CGUIRuler(const IConstParamInfo* info = nullptr);
  ~CGUIRuler() override;
  Graphics::I2DGraphics* GetContentGraphics() override { return &m_graphics; }
  Controls::CParamViewerConfig& GetConfig() noexcept { return m_config; }
  CGUIRulerGraphics& GetDrawing() noexcept { return m_graphics; }

 private:
  Controls::CParamViewerConfig m_config;
  CGUIRulerGraphics m_graphics{m_config};
};

// CURVE_XSCALE and CURVE_YSCALE: the X axis of a curve horizontally, its Y axis vertically.
class CGUICurveRuler : public CPlotWidget {
 public:
  CGUICurveRuler(IConstCaptureCurve* curve, bool yAxis);
  ~CGUICurveRuler() override;
  Graphics::I2DGraphics* GetContentGraphics() override { return &m_graphics; }
  Controls::CCurveViewer& GetViewer() noexcept { return m_viewer; }
  CGUIRulerGraphics& GetDrawing() noexcept { return m_graphics; }

 private:
  Controls::CCurveViewer m_viewer;
  CGUIRulerGraphics m_graphics;
};

class CGUIXCurveRuler : public CGUICurveRuler {
 public:
  explicit CGUIXCurveRuler(IConstCaptureCurve* curve = nullptr) : CGUICurveRuler(curve, false) {}
};

class CGUIYCurveRuler : public CGUICurveRuler {
 public:
  explicit CGUIYCurveRuler(IConstCaptureCurve* curve = nullptr) : CGUICurveRuler(curve, true) {}
};

}  // namespace Wexel::DataModel::GUIWidgets
