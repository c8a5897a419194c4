// Two more objects of a 3D scene, both in control positions: reference lines in the
// three planes through an origin, spaced like the positions of three parameter axes;
// and a curve in space made of two captured curves (x and y at a running t, z = t)
// with a translucent ribbon down to the line through the origin of x and y.
#pragma once

#include <vector>

#include "widgets/controls/bindings/FunctionViewers.h"
#include "widgets/controls/bindings/ParamViewerConfig.h"
#include "widgets/display/HSVColorScale.h"
#include "widgets/opengl/Objects3D.h"

namespace Wexel::DataModel::GUIWidgets {

class C3DGrid : public GUI::OpenGL::C3DObjectBase {
 public:
  C3DGrid(const IConstParamInfo* x = nullptr, const IConstParamInfo* y = nullptr,
          const IConstParamInfo* z = nullptr);
  ~C3DGrid() override;

  Controls::CParamViewerConfig& GetXConfig() noexcept { return m_axes[0]; }
  Controls::CParamViewerConfig& GetYConfig() noexcept { return m_axes[1]; }
  Controls::CParamViewerConfig& GetZConfig() noexcept { return m_axes[2]; }

  // Lines one loop draws at most, whatever range and step an axis has.
  static constexpr int kMaxLines = 65536;

 protected:
  void DrawContent() override;

 private:
  Controls::CParamViewerConfig m_axes[3];
  Graphics::CRGBColor m_colour{225, 225, 225};
};

class C3DXYZCurves : public GUI::OpenGL::C3DObjectBase {
 public:
  C3DXYZCurves(IConstCaptureCurve* x = nullptr, IConstCaptureCurve* y = nullptr);
  ~C3DXYZCurves() override;

  void SetColor(const Graphics::CRGBColor& color);
  const Graphics::CRGBColor& GetColor() const noexcept { return m_colour; }
  void SetPositionsCount(int count);
  int GetPositionsCount() const noexcept { return m_count; }
  Controls::CCurveViewer& GetXCurve() noexcept { return m_x; }
  Controls::CCurveViewer& GetYCurve() noexcept { return m_y; }

  // Vertices of one curve at most.
  static constexpr int kMaxPositions = 65536;

 protected:
  void DrawContent() override;

 private:
  struct Point {
    double x, y, z;
  };

  Controls::CCurveViewer m_x;
  Controls::CCurveViewer m_y;
  Graphics::CRGBColor m_colour{0, 0, 0};
  int m_count = 1024;
  std::vector<Point> m_points;
};

}  // namespace Wexel::DataModel::GUIWidgets
