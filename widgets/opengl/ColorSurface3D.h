// A captured surface drawn as a mesh of quadrilaterals: x and y run over the control
// positions of its X and Y axes, the height is its Z position there, and each vertex
// takes the colour of its height (clamped to 0..1) on a two-colour scale.
#pragma once

#include <vector>

#include "widgets/controls/bindings/FunctionViewers.h"
#include "widgets/display/HSVColorScale.h"
#include "widgets/opengl/Objects3D.h"

namespace Wexel::DataModel::GUIWidgets {

class C3DColorSurface : public GUI::OpenGL::C3DObjectBase {
 public:
  enum DrawStyle { Points = 0, Wireframe = 1, Solid = 2 };

  explicit C3DColorSurface(IConstCaptureSurface* surface = nullptr);
  ~C3DColorSurface() override;

  void SetDrawStyle(int style);
  int GetDrawStyle() const noexcept { return m_style; }
  void SetLowColor(const Graphics::CRGBColor& color);
  void SetHighColor(const Graphics::CRGBColor& color);
  const Graphics::CRGBColor& GetLowColor() const noexcept { return m_low; }
  const Graphics::CRGBColor& GetHighColor() const noexcept { return m_high; }
  Controls::CSurfaceViewer& GetSurfaceViewer() noexcept { return m_surface; }

  // Samples along one side at most: a skin's discrete axis never costs without bound.
  static constexpr int kMaxSide = 2048;

 protected:
  void DrawContent() override;

 private:
  struct Colour {
    double r = 0, g = 0, b = 0;
  };
  Colour ColourOf(double z) const;
  void Vertex(double x, double y, double z, const Colour& c) const;

  Controls::CSurfaceViewer m_surface;
  Graphics::CRGBColor m_low{0, 0, 0};
  Graphics::CRGBColor m_high{255, 255, 255};
  int m_style = Solid;
  CHSVColorScale m_scale;
  std::vector<double> m_heights;
  std::vector<Colour> m_colours;
};

}  // namespace Wexel::DataModel::GUIWidgets
