// Colour displays: a captured surface sampled on a grid and shown through a two-colour
// scale, and the colour bar that is the legend of such a display. Both sample into a
// small premultiplied image and stretch it over the widget, bilinear with padded edges.
#pragma once

#include "widgets/controls/bindings/FunctionViewers.h"
#include "widgets/controls/bindings/ParamViewerConfig.h"
#include "widgets/display/HSVColorScale.h"
#include "widgets/display/PlotSupport.h"

namespace Wexel::DataModel::GUIWidgets {

// Draws the surface of a viewer held by reference, which must outlive this object. The image and
// grid size are kept after a paint, so the getters can report them.
class CGUISurfaceColorMapDrawer : public Graphics::C2DGraphicsBase {
 public:
  explicit CGUISurfaceColorMapDrawer(Controls::ISurfaceViewer& viewer);
  // A copy would not be registered with the event providers, yet its destructor would try to
  // remove its commands from them.
  CGUISurfaceColorMapDrawer(const CGUISurfaceColorMapDrawer&) = delete;
  CGUISurfaceColorMapDrawer& operator=(const CGUISurfaceColorMapDrawer&) = delete;
  ~CGUISurfaceColorMapDrawer() override;

  void SetLowColor(const Graphics::CRGBColor& color);
  void SetHighColor(const Graphics::CRGBColor& color);
  // 0 horizontal, 1 vertical (the surface's x axis from the bottom up).
  void SetOrientation(int orientation);
  int GetOrientation() const noexcept { return m_orientation; }
  // Samples per pixel in both directions, at most kMaxSampleRate.
  void SetSampleRate(float rate);
  float GetSampleRate() const noexcept { return m_sampleRate; }
  const CHSVColorScale& GetScale() const noexcept { return m_scale; }

  // Pixels by which the zoomed map exceeds the current size; 0 at zoom 1.
  double GetXExtraPixels() const;
  double GetYExtraPixels() const;
  // Notified when the size or the viewer's scale changes, which is when the extra pixels have to
  // be read again.
  Core::IEventProvider& GetContentEvents() noexcept { return m_contentEvents; }
  // The grid of the last paint.
  int GetLastColumns() const noexcept { return m_lastColumns; }
  int GetLastRows() const noexcept { return m_lastRows; }
  const CPlotImage& GetImage() const noexcept { return m_image; }

  void Draw(Graphics::IDrawSurface& surface) override;
  // The image is stretched over the whole widget, so the point makes no difference.
  bool IsOpaque(const Core::C2DPoint&) override { return true; }
  bool SetOpacity(double opacity) override;
  bool IsTransparent() override { return false; }

 private:
  void Sample(int columns, int rows);
  void OnContent() { m_contentEvents.Notify(); }
  void OnScale(double) { m_contentEvents.Notify(); }

  Controls::ISurfaceViewer& m_viewer;
  // The constructor passes both default colours to the scale, since the setters ignore a colour
  // equal to the stored one.
  Graphics::CRGBColor m_low{0, 0, 0};
  Graphics::CRGBColor m_high{255, 255, 255};
  Core::CEventProvider m_contentEvents;
  float m_sampleRate = 1.0f;
  CPlotImage m_image;
  Core::TCommand<CGUISurfaceColorMapDrawer> m_contentCommand{this, &CGUISurfaceColorMapDrawer::OnContent};
  Core::TCommand<C2DGraphicsBase> m_invalidateCommand{this, &C2DGraphicsBase::InvalidateAll};
  CHSVColorScale m_scale;
  // The value 1 turns the map; any other is drawn as horizontal.
  int m_orientation = 0;
  double m_opacity = 1.0;
  // Stored after the side limit and the swap for orientation 1; a paint that ends early leaves
  // both as they were.
  int m_lastColumns = 0;
  int m_lastRows = 0;
};

// SURFACE_COLORMAP_2DPLOT.
class CGUISurfaceColorMap : public CPlotWidget {
 public:
  explicit CGUISurfaceColorMap(IConstCaptureSurface* surface = nullptr);
  ~CGUISurfaceColorMap() override;
  Graphics::I2DGraphics* GetContentGraphics() override { return &m_drawer; }

  Controls::CSurfaceViewer& GetViewer() noexcept { return m_viewer; }
  CGUISurfaceColorMapDrawer& GetDrawing() noexcept { return m_drawer; }

 private:
  Controls::CSurfaceViewer m_viewer;
  // Must stay declared after the viewer: it adds listeners to it when built and removes them when
  // destroyed, so the viewer has to exist for longer on both ends.
  CGUISurfaceColorMapDrawer m_drawer{m_viewer};
};

// Draws the bar from a parameter configuration held by reference, whose change event requests a
// redraw. Without parameter info there is no range to colour and nothing is painted.
class CColorScaleGraphics : public Graphics::C2DGraphicsBase {
 public:
  explicit CColorScaleGraphics(Controls::IParamViewerConfig& config);
  CColorScaleGraphics(const CColorScaleGraphics&) = delete;
  CColorScaleGraphics& operator=(const CColorScaleGraphics&) = delete;
  ~CColorScaleGraphics() override;

  void SetLowColor(const Graphics::CRGBColor& color);
  void SetHighColor(const Graphics::CRGBColor& color);
  // 0 horizontal (low values at the left), otherwise vertical (low at the bottom).
  void SetOrientation(int orientation);
  int GetOrientation() const noexcept { return m_orientation; }
  const CHSVColorScale& GetScale() const noexcept { return m_scale; }
  // The count after the limit of kMaxImageSide; for a discrete parameter it does not depend on the
  // length in pixels.
  int GetLastSamples() const noexcept { return m_lastSamples; }
  const CPlotImage& GetImage() const noexcept { return m_image; }

  void Draw(Graphics::IDrawSurface& surface) override;
  bool IsOpaque(const Core::C2DPoint&) override { return true; }
  bool SetOpacity(double opacity) override;
  bool IsTransparent() override { return false; }

 private:
  // lo and hi are the parameter's minimum and maximum, passed in so that Draw reads them once and
  // not for every sample.
  Graphics::CRGBColor ColorAt(double position, double lo, double hi) const;

  Core::TCommand<C2DGraphicsBase> m_invalidateCommand{this, &C2DGraphicsBase::InvalidateAll};
  int m_orientation = 0;
  Controls::IParamViewerConfig& m_config;
  CHSVColorScale m_scale;
  CPlotImage m_image;
  double m_opacity = 1.0;
  int m_lastSamples = 0;
};

// COLOR_SCALE.
class CGUIColorScaleViewer : public CPlotWidget {
 public:
  explicit CGUIColorScaleViewer(const IConstParamInfo* info = nullptr);
  ~CGUIColorScaleViewer() override;
  Graphics::I2DGraphics* GetContentGraphics() override { return &m_graphics; }

  Controls::CParamViewerConfig& GetConfig() noexcept { return m_config; }
  CColorScaleGraphics& GetDrawing() noexcept { return m_graphics; }

 private:
  Controls::CParamViewerConfig m_config;
  // Refers to m_config and therefore has to stay declared below it.
  CColorScaleGraphics m_graphics{m_config};
};

}  // namespace Wexel::DataModel::GUIWidgets
