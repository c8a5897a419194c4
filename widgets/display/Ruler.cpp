#include "widgets/display/Ruler.h"

#include <algorithm>
#include <cmath>

namespace Wexel::DataModel::GUIWidgets {

// One Draw's walk over the label positions: where the surface origin is now.
struct CGUIRulerGraphics::Walk {
  double t;           // position distance of two labels
  int width, height;  // the drawing
  int x = 0, y = 0;   // the origin moved so far
  int shift = 0;      // the vertical column's move up, when centred
  bool first = true;
  int budget = 0;  // labels left to draw
};

CGUIRulerGraphics::CGUIRulerGraphics(Controls::IParamViewerConfig& config, int vertical)
    : m_vertical(vertical), m_config(config) {
  // Labels show the value of their position, also one a zoom puts past the range.
  m_labelParam.SetValueClipping(false);
  m_labelDrawer.SetTransparent(true);
  m_config.GetConfigChangedEvents().AddListener(&m_invalidateCommand);
}

CGUIRulerGraphics::~CGUIRulerGraphics() {
  m_config.GetConfigChangedEvents().RemoveListener(&m_invalidateCommand);
}

void CGUIRulerGraphics::SetVertical(int vertical) {
  if (vertical == m_vertical) return;
  m_vertical = vertical;
  InvalidateAll();
}

void CGUIRulerGraphics::SetColor(const Graphics::CRGBColor& color) {
  if (color == m_labelDrawer.GetTextColor()) return;
  m_labelDrawer.SetTextColor(color);
  InvalidateAll();
}

void CGUIRulerGraphics::SetFont(const Graphics::IFont& font) {
  m_labelDrawer.SetFont(font);
  InvalidateAll();
}

void CGUIRulerGraphics::SetMargin(int margin) {
  if (margin == m_margin) return;
  m_margin = margin;
  InvalidateAll();
}

void CGUIRulerGraphics::SetCentered(bool centered) {
  if (centered == m_centered) return;
  m_centered = centered;
  InvalidateAll();
}

void CGUIRulerGraphics::FitHeightToText() {
  m_labelDrawer.SetAutoSize(true, true);
  const int h = m_labelDrawer.GetSize().height;
  if (h != 0) SetSize({GetCurrentSize().width, h});
  m_labelDrawer.SetAutoSize(false, false);
}

void CGUIRulerGraphics::DrawLabel(Graphics::IDrawSurface& surface, Walk& walk, double p) {
  m_labelParam.SetValue(m_config.PositionToValue(p));
  m_labelText.Update();
  const int m = m_margin;
  int x = 0, y = 0;
  if (m_vertical == 0) {
    x = m + static_cast<int>(std::trunc(p * (walk.width - 2 * m - 1) + 0.5));
    if (m_centered) x -= m_labelDrawer.GetSize().width / 2;
  } else {
    if (walk.first && m_centered) walk.shift = m_labelDrawer.GetSize().height / 2;
    y = walk.height - static_cast<int>(std::trunc(p * (walk.height - 2 * m - 1) + 0.5)) - m - walk.shift;
  }
  walk.first = false;
  surface.GetTransform().Translate(x - walk.x, y - walk.y);
  walk.x = x;
  walk.y = y;
  m_labelDrawer.Draw(surface);
  --walk.budget;
}

void CGUIRulerGraphics::Draw(Graphics::IDrawSurface& surface) {
  const IConstParamInfo* info = m_config.GetParamInfo();
  const Core::C2DSize size = GetCurrentSize();
  if (info == nullptr || size.width <= 0 || size.height <= 0) return;
  const double shown = m_config.GetEffectivePositionsCount();
  const double n = shown == -1 ? size.width : shown;
  if (!(n > 1)) return;
  const double t = 1 / (n - 1), o = m_config.GetDefaultPosition(false);
  if (!std::isfinite(t) || !std::isfinite(o) || !(t > 0)) return;
  m_labelParam.GetInfoObject().CopyFrom(*info);
  const bool vertical = m_vertical != 0;
  m_labelDrawer.SetAutoSize(!vertical, vertical);
  m_labelDrawer.SetSize({size.width, size.height});
  // Labels beyond one per pixel only overlap: no skin value makes this walk unbounded.
  Walk walk{t, size.width, size.height};
  walk.budget = 2 * std::max(size.width, size.height) + 2;
  surface.SaveState();
  // Outward from the origin; an origin far outside starts at the first label inside.
  const double high = 1 + t / 2, low = -t / 2;
  double p = o;
  if (p < low) p += std::max(0.0, std::ceil((low - p) / t) - 2) * t;
  for (; p <= high && walk.budget > 0; p += t) DrawLabel(surface, walk, p);
  p = o - t;
  if (p > high) p -= std::max(0.0, std::ceil((p - high) / t) - 2) * t;
  for (; p >= low && walk.budget > 0; p -= t) DrawLabel(surface, walk, p);
  surface.RestoreState();
}

CGUIRuler::CGUIRuler(const IConstParamInfo* info) : m_config(info) { Attach(); }

CGUIRuler::~CGUIRuler() { Detach(); }

CGUICurveRuler::CGUICurveRuler(IConstCaptureCurve* curve, bool yAxis)
    : m_viewer(curve), m_graphics(yAxis ? m_viewer.GetYConfig() : m_viewer.GetXConfig(), yAxis ? 1 : 0) {
  Attach();
}

CGUICurveRuler::~CGUICurveRuler() { Detach(); }

}  // namespace Wexel::DataModel::GUIWidgets
