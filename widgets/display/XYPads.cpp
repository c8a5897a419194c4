/*
 * Turns pointer input over a plot into parameter values and draws the outline of a dragged
 * selection. A move inside the area sets two controls from the normalised position; the zoom
 * selector's mouse control adds a left drag, which moves the outline and on release is converted
 * into new zooms and offsets. The four zoom and offset controls are captured for the whole
 * gesture, so each begin needs its matching end. The outline lives in its own coordinates, and the
 * selector graphics shifts both its drawing and its redraw requests to the selection's place.
 */
#include "widgets/display/XYPads.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gui/graphics/surface/DrawingRoutines.h"

namespace Wexel::Graphics {

void C2DRectangleGraphics::SetColor(const CRGBColor& color) {
  if (color == m_color) return;
  m_color = color;
  InvalidateAll();
}

bool C2DRectangleGraphics::SetOpacity(double opacity) {
  m_opacity = opacity;
  return true;
}

void C2DRectangleGraphics::Draw(IDrawSurface& surface) {
  const Core::C2DSize size = GetCurrentSize();
  if (size.width == 0 && size.height == 0) return;
  SetSourceColor(surface, m_color, m_opacity);
  surface.GetSettings().SetLineWidth(1.0);
  // A selection with only one zero side gets this far but has no outline to stroke; without the
  // test the extent below would be negative.
  if (size.width < 1 || size.height < 1) return;
  surface.GetPath().Clear();
  // A one-pixel line centred on a half coordinate fills exactly one pixel row or column. For a
  // width of 10 the edges lie at 0.5 and 9.5, the centres of pixels 0 and 9.
  surface.GetPath().Rectangle(0.5, 0.5, size.width - 1, size.height - 1);
  surface.StrokePath();
}

}  // namespace Wexel::Graphics

namespace Wexel::DataModel::GUIWidgets {

namespace {

// The rectangle between two corners, with a positive extent.
Core::C2DRectangle Between(const Core::C2DPoint& a, const Core::C2DPoint& b) {
  // Makes the drag direction irrelevant: corners (30, 5) and (10, 25) give x 10, y 5, width 20,
  // height 20.
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

// The comparisons are negated so that NaN, which fails every comparison, takes the first return
// instead of reaching the cast, where it would be undefined behaviour. The cast cuts towards zero:
// 7.9 gives 7 and -2.7 gives -2.
int Truncated(double v) {
  // Zooms and offsets come from skins and scripts: keep the pixel bounds in int range.
  if (!(v > -1e9)) return -1000000000;
  if (!(v < 1e9)) return 1000000000;
  return static_cast<int>(v);
}

}  // namespace

void CMouseCoordinatesMouseControl::OnMouseMove(const GUI::IMouseEvent& e) {
  GUI::CMouseTarget::OnMouseMove(e);
  const Core::C2DSize size = m_size.GetSize();
  const Core::C2DPoint p = e.GetPosition();
  if (p.x < 0 || p.y < 0 || p.x >= size.width || p.y >= size.height) return;
  // A one-pixel side has no span to divide by, so its control keeps its value. On a 101 by 51 area
  // the point (25, 10) gives x = 25 / 100 = 0.25 and y = (51 - 10 - 1) / 50 = 0.8.
  if (size.width > 1) m_x.SetControlPosition(p.x / double(size.width - 1));
  if (size.height > 1) m_y.SetControlPosition((size.height - p.y - 1) / double(size.height - 1));
}

CGUIParamMouseCoordinates::CGUIParamMouseCoordinates(ICaptureParam* x, ICaptureParam* y) : m_x(x), m_y(y) {}

CGUIXYZoomSelectorGraphics::CGUIXYZoomSelectorGraphics() {
  m_outline.GetInvalidateEvents().AddListener(&m_redraw);
  m_outline.SetSize({0, 0});
}

// m_redraw is declared after m_outline and so destroyed before it; unhooking it here keeps the
// outline from holding a listener that is gone.
CGUIXYZoomSelectorGraphics::~CGUIXYZoomSelectorGraphics() {
  m_outline.GetInvalidateEvents().RemoveListener(&m_redraw);
}

// The outline reports areas relative to its own corner. With the selection at (40, 20), its area
// (0, 0, 10, 10) becomes (40, 20, 10, 10) here.
void CGUIXYZoomSelectorGraphics::OnOutlineRedraw(const Core::C2DRectangle& rect) {
  Invalidate({rect.x + m_position.x, rect.y + m_position.y, rect.width, rect.height});
}

// The old rectangle is read first because GetSelection is built from the members changed below.
// The position is set before the size, so a redraw raised by the resize is already shifted to the
// new place.
void CGUIXYZoomSelectorGraphics::SetSelection(const Core::C2DRectangle& selection) {
  const Core::C2DRectangle old = GetSelection();
  const bool moved = selection.x != m_position.x || selection.y != m_position.y;
  const bool resized = selection.width != old.width || selection.height != old.height;
  if (moved) m_position = {selection.x, selection.y};
  if (resized) m_outline.SetSize({selection.width, selection.height});
  if (!moved && !resized) return;
  Invalidate(old);
  Invalidate(selection);
}

void CGUIXYZoomSelectorGraphics::Draw(Graphics::IDrawSurface& surface) {
  surface.SaveState();
  surface.GetTransform().Translate(m_position.x, m_position.y);
  m_outline.Draw(surface);
  surface.RestoreState();
}

// Runs while the selector is still under construction, as the initialiser of its last member. The
// drawing and the controls passed on are declared before that member and must stay so.
CGUIXYZoomSelectorMouseControl::CGUIXYZoomSelectorMouseControl(GUI::IMouseTarget* next,
                                                               CGUIXYZoomSelector& selector)
    : CMouseCoordinatesMouseControl(next, selector.GetDrawing(), selector.GetXControl(),
                                    selector.GetYControl()),
      m_selector(selector) {}

// Opens a capture on all four zoom and offset controls. Every path that calls it has to reach
// EndEdits, either in the same handler or on the button's release.
void CGUIXYZoomSelectorMouseControl::BeginEdits() {
  m_selector.GetXZoomControl().BeginCapture();
  m_selector.GetYZoomControl().BeginCapture();
  m_selector.GetXOffsetControl().BeginCapture();
  m_selector.GetYOffsetControl().BeginCapture();
}

void CGUIXYZoomSelectorMouseControl::EndEdits() {
  m_selector.GetXZoomControl().EndCapture();
  m_selector.GetYZoomControl().EndCapture();
  m_selector.GetXOffsetControl().EndCapture();
  m_selector.GetYOffsetControl().EndCapture();
}

void CGUIXYZoomSelectorMouseControl::Reset() {
  m_selector.GetXZoomControl().ResetToDefault();
  m_selector.GetYZoomControl().ResetToDefault();
  m_selector.GetXOffsetControl().ResetToDefault();
  m_selector.GetYOffsetControl().ResetToDefault();
}

// A reset click opens and closes its captures at once and leaves m_selecting false, so the later
// release only forwards the event. Otherwise the captures stay open until OnLeftButtonUp, and the
// drag starts from an empty rectangle at the anchor.
void CGUIXYZoomSelectorMouseControl::OnLeftButtonDown(const GUI::IMouseEvent& e) {
  if (e.IsModifierDown(m_resetModifier)) {
    BeginEdits();
    Reset();
    EndEdits();
  } else {
    m_selecting = true;
    m_anchor = e.GetPosition();
    m_selector.GetDrawing().SetSelection({m_anchor.x, m_anchor.y, 0, 0});
    BeginEdits();
  }
  GUI::CMouseTarget::OnLeftButtonDown(e);
}

// The x and y controls keep following the pointer during a drag, but only inside the area, while
// the selection rectangle also follows it outside.
bool CGUIXYZoomSelectorMouseControl::OnMouseDrag(const GUI::IMouseEvent& e) {
  if (m_selecting) m_selector.GetDrawing().SetSelection(Between(m_anchor, e.GetPosition()));
  CMouseCoordinatesMouseControl::OnMouseMove(e);
  return true;
}

// The selection becomes the whole view: new zooms from its size, offsets that centre it.
void CGUIXYZoomSelectorMouseControl::ApplySelection(Core::C2DPoint p) {
  // Needs a width and height above 1, which OnLeftButtonUp checks, since w and h are divisors. A
  // view position u from 0 to 1 shows the content position (u + (zoom - 1) * offset) / zoom; the
  // limits and centres below follow from that, with y flipped because pixels count downwards.
  const Core::C2DSize size = m_selector.GetDrawing().GetSize();
  const double w = size.width - 1, h = size.height - 1;
  double zx = m_selector.GetXControl().GetZoom(), zy = m_selector.GetYControl().GetZoom();
  const double ox = m_selector.GetXControl().GetZoomOffset(), oy = m_selector.GetYControl().GetZoomOffset();
  // The release point is kept inside the zoomed content.
  const double dx = (zx - 1) * ox, dy = (1 - oy) * (zy - 1);
  p.x = std::min(std::max(p.x, Truncated(0.5 - w * dx)), Truncated((zx - dx) * w + 0.5));
  p.y = std::min(std::max(p.y, Truncated(0.5 - h * dy)), Truncated((zy - dy) * h + 0.5));
  const Core::C2DRectangle s = Between(m_anchor, p);
  m_selector.GetDrawing().SetSelection(s);
  // The centre in content coordinates must be taken with the old zoom, before zx and zy change. At
  // zoom 1 with w = 100, a selection from 20 to 70 has its centre at 0.45.
  const double cx = ((s.x + (s.x + s.width)) / 2.0 / w + (zx - 1) * ox) / zx;
  const double cy = (1 - (s.y + (s.y + s.height)) / 2.0 / h + (zy - 1) * oy) / zy;
  // A side of at most one pixel leaves its zoom alone, so a plain click only recentres. A 50 pixel
  // selection in a width of 101 multiplies the zoom by 2.02.
  if (s.width > 1) zx *= size.width / double(s.width);
  if (s.height > 1) zy *= size.height / double(s.height);
  if (ICaptureParam* zoom = m_selector.GetXZoomControl().GetControlledParam()) {
    zoom->SetValue(zx);
    // Read back because the parameter may hold another value than the one set; the offset has to
    // fit the zoom really in effect.
    zx = zoom->GetValue();
  }
  if (ICaptureParam* zoom = m_selector.GetYZoomControl().GetControlledParam()) {
    zoom->SetValue(zy);
    zy = zoom->GetValue();
  }
  ICaptureParam* xOffset = m_selector.GetXOffsetControl().GetControlledParam();
  // Solves the view formula for the offset that puts cx at u = 0.5. Zoom 2.02 and centre 0.45 give
  // (0.909 - 0.5) / 1.02, about 0.401. At zoom 1 the offset has no effect and the divisor would be
  // zero.
  if (zx != 1 && xOffset != nullptr) xOffset->SetValue((zx * cx - 0.5) / (zx - 1));
  ICaptureParam* yOffset = m_selector.GetYOffsetControl().GetControlledParam();
  if (zy != 1 && yOffset != nullptr) yOffset->SetValue((zy * cy - 0.5) / (zy - 1));
}

// The values are applied before EndEdits so that they fall inside the captures. The outline then
// collapses to an empty rectangle, which draws nothing.
void CGUIXYZoomSelectorMouseControl::OnLeftButtonUp(const GUI::IMouseEvent& e) {
  if (m_selecting) {
    m_selecting = false;
    const Core::C2DSize size = m_selector.GetDrawing().GetSize();
    if (size.width > 1 && size.height > 1) ApplySelection(e.GetPosition());
    EndEdits();
    m_selector.GetDrawing().SetSelection({e.GetPosition().x, e.GetPosition().y, 0, 0});
  }
  GUI::CMouseTarget::OnLeftButtonUp(e);
}

// The captures open on the press, and the reset waits for the release. Unlike the left-button
// handlers, this pair does not call the base class.
void CGUIXYZoomSelectorMouseControl::OnRightButtonDown(const GUI::IMouseEvent&) { BeginEdits(); }

void CGUIXYZoomSelectorMouseControl::OnRightButtonUp(const GUI::IMouseEvent&) {
  Reset();
  EndEdits();
}

CGUIXYZoomSelector::CGUIXYZoomSelector(ICaptureParam* x, ICaptureParam* y, ICaptureParam* xZoom,
                                       ICaptureParam* xOffset, ICaptureParam* yZoom, ICaptureParam* yOffset)
    : m_x(x), m_y(y), m_xZoom(xZoom), m_yZoom(yZoom), m_xOffset(xOffset), m_yOffset(yOffset) {
  ConnectGraphics();
}

// Disconnects in the destructor body, while the graphics and the controls still exist.
CGUIXYZoomSelector::~CGUIXYZoomSelector() { DisconnectGraphics(); }

}  // namespace Wexel::DataModel::GUIWidgets
