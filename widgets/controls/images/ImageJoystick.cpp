/*
 * Draws a thumb image at the point given by two parameters and lets mouse and keyboard move it.
 * The graphics listen to both parameters and the pushable state, and redraw the old and new thumb
 * areas on a change. The widget passes the thumb's travel, the size less the margins, to both
 * input handlers as their pixel ranges.
 */
#include "widgets/controls/images/ImageJoystick.h"

#include <algorithm>

namespace Wexel::DataModel::GUIWidgets {

// All three pointers are used here and again in the destructor, so they must be non-null and
// outlive the graphics.
CImageJoystickGraphics::CImageJoystickGraphics(CPushableWidgetState* state, Controls::IParamViewer* x,
                                               Controls::IParamViewer* y)
    : m_state(state), m_x(x), m_y(y) {
  m_x->GetControlPositionChangedEvents().AddListener(&m_thumbMoved);
  m_y->GetControlPositionChangedEvents().AddListener(&m_thumbMoved);
  m_state->GetValueChangedEvents().AddListener(&m_stateChanged);
  // Gives the first move a real old area to redraw.
  m_lastThumb = GetThumbPosition();
}

CImageJoystickGraphics::~CImageJoystickGraphics() {
  m_state->GetValueChangedEvents().RemoveListener(&m_stateChanged);
  m_y->GetControlPositionChangedEvents().RemoveListener(&m_thumbMoved);
  m_x->GetControlPositionChangedEvents().RemoveListener(&m_thumbMoved);
}

void CImageJoystickGraphics::SetImage(int state, const Graphics::ISharedBitmap& image,
                                      const Graphics::ISharedBitmap* mask) {
  m_images.SetImage(state, image, mask);
  // A new normal image can change the thumb's size and so its position, which is why this counts
  // as a move.
  OnThumbMoved();
}

void CImageJoystickGraphics::SetAlphaImage(int state, const Graphics::ISharedBitmap& image,
                                           const Graphics::ISharedBitmap* mask, std::uint8_t alpha) {
  m_images.SetAlphaImage(state, image, mask, alpha);
  OnThumbMoved();
}

// A dimension of -1 means that of the normal image: -1 x 20 takes the width from the image and
// fixes the height at 20.
void CImageJoystickGraphics::SetThumbSize(int width, int height) { m_thumbSize = {width, height}; }

void CImageJoystickGraphics::SetHorizontalMargin(int pixels) {
  if (pixels == m_hMargin) return;
  m_hMargin = pixels;
  // Notified after the margin is stored, because the travel that listeners ask for is computed
  // from it.
  m_marginsChanged.Notify();
  InvalidateAll();
}

void CImageJoystickGraphics::SetVerticalMargin(int pixels) {
  if (pixels == m_vMargin) return;
  m_vMargin = pixels;
  m_marginsChanged.Notify();
  InvalidateAll();
}

// Never negative: margins wider than the joystick would reverse the drags.
int CImageJoystickGraphics::GetXTravel() const { return std::max(0, GetCurrentSize().width - 2 * m_hMargin); }
int CImageJoystickGraphics::GetYTravel() const {
  // With a height of 100, a margin of 10 leaves 80 pixels of travel and a margin of 60 leaves 0.
  return std::max(0, GetCurrentSize().height - 2 * m_vMargin);
}

Core::C2DSize CImageJoystickGraphics::NormalImageSize() const {
  Core::C2DSize size;
  m_images.GetImageSize(size, PushableWidget::kNormal);
  return size;
}

Core::C2DSize CImageJoystickGraphics::GetThumbBoxSize() const {
  const Core::C2DSize n = NormalImageSize();
  return {m_thumbSize.width != -1 ? m_thumbSize.width : n.width,
          m_thumbSize.height != -1 ? m_thumbSize.height : n.height};
}

// The top-left corner of the thumb box, whose centre follows the values. With a width of 100, a
// margin of 10, a box 20 wide and x at 0.5, the travel is 80 and the left edge is 40 + 10 - 10 =
// 40. The y value is reversed, since pixels count downwards: 1 is the top.
Core::C2DPoint CImageJoystickGraphics::GetThumbPosition() const {
  const Core::C2DSize box = GetThumbBoxSize();
  const double px = m_x->GetControlPosition(), py = m_y->GetControlPosition();
  return {int(px * GetXTravel() + 0.5) + m_hMargin - box.width / 2,
          int((1 - py) * GetYTravel() + 0.5) + m_vMargin - box.height / 2};
}

// The smallest rectangle round both the box and the image, which may stick out of it. A 20 x 20
// box at (40, 40) with a 30 x 30 image puts the image at (30, 30), so the area is 30 x 30 from
// there.
Core::C2DRectangle CImageJoystickGraphics::ThumbArea(Core::C2DPoint box) const {
  const Core::C2DSize b = GetThumbBoxSize(), n = NormalImageSize();
  const Core::C2DPoint image{box.x + b.width - n.width, box.y + b.height - n.height};
  const int left = std::min(box.x, image.x), top = std::min(box.y, image.y);
  return {left, top, std::max(box.x + b.width, image.x + n.width) - left,
          std::max(box.y + b.height, image.y + n.height) - top};
}

// The image's bottom-right corner sits on the box's.
void CImageJoystickGraphics::Draw(Graphics::IDrawSurface& surface) {
  const Core::C2DSize box = GetThumbBoxSize(), n = NormalImageSize();
  Core::C2DPoint p = GetThumbPosition();
  p.x += box.width - n.width;
  p.y += box.height - n.height;
  // The state picks the image, but the normal image's size sets the part drawn for every state.
  m_images.DrawPart(m_state->GetValue(), surface, {0, 0, n.width, n.height}, p, m_opacity);
}

bool CImageJoystickGraphics::IsOpaque(const Core::C2DPoint& point) {
  const Core::C2DPoint p = GetThumbPosition();
  const Core::C2DPoint q{point.x - p.x, point.y - p.y};
  // With no thumb size set, the box is the image and its pixels decide. Setting even one dimension
  // makes the whole box rectangle the target.
  if (m_thumbSize.width == -1 && m_thumbSize.height == -1)
    return m_images.HitTest(m_state->GetValue(), q, Graphics::kImageHitThreshold, {0, 0});
  const Core::C2DSize box = GetThumbBoxSize();
  return q.x >= 0 && q.y >= 0 && q.x < box.width && q.y < box.height;
}

bool CImageJoystickGraphics::SetOpacity(double opacity) {
  m_opacity = opacity;
  return true;
}

void CImageJoystickGraphics::OnThumbMoved() {
  // The old area must be redrawn as well, or the thumb would leave its former picture behind;
  // m_lastThumb is replaced only after that.
  const Core::C2DPoint p = GetThumbPosition();
  Invalidate(ThumbArea(m_lastThumb));
  Invalidate(ThumbArea(p));
  m_lastThumb = p;
}

// The graphics' constructor already uses m_state, m_x and m_y, so these must be declared before
// m_graphics in the class.
CGUIImageParamJoystick::CGUIImageParamJoystick(ICaptureParam* x, ICaptureParam* y, ICaptureParam* z,
                                               System::ITimerProvider* timers)
    : m_x(x),
      m_y(y),
      m_z(z),
      m_state(this),
      m_graphics(&m_state, &m_x, &m_y),
      m_mouse(&m_mouseHandler, this, {&m_x, &m_y, &m_z}, &m_state, timers),
      m_keyboard(&m_keyboardHandler, this, {&m_x, &m_y, &m_z}) {
  m_keyboard.SetFocusLostCommand(&m_endGesture);
  ConnectGraphics();
  // Size and margins both enter the travel, so a change of either has to refresh the pixel ranges.
  m_graphics.GetSizeEvents().AddListener(&m_pixelRanges);
  m_graphics.GetMarginsChangedEvents().AddListener(&m_pixelRanges);
  SetAutoFocus(true);
}

CGUIImageParamJoystick::~CGUIImageParamJoystick() {
  m_graphics.GetMarginsChangedEvents().RemoveListener(&m_pixelRanges);
  m_graphics.GetSizeEvents().RemoveListener(&m_pixelRanges);
  DisconnectGraphics();
}

// Mouse and keyboard each keep their own setting, so both are switched together.
void CGUIImageParamJoystick::SetFineEditEnabled(bool on) {
  m_mouse.SetFineEditEnabled(on);
  m_keyboard.SetFineEditEnabled(on);
}

// One pixel of drag, or one arrow step of a continuous axis, moves the thumb one pixel.
void CGUIImageParamJoystick::UpdatePixelRanges() {
  const int x = m_graphics.GetXTravel(), y = m_graphics.GetYTravel();
  m_mouse.SetXPixelRange(x);
  m_keyboard.SetXPixelRange(x);
  m_mouse.SetYPixelRange(y);
  m_keyboard.SetYPixelRange(y);
}

}  // namespace Wexel::DataModel::GUIWidgets
