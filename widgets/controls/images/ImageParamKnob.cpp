/*
 * Shows a parameter as a film strip frame and lets mouse and keyboard handlers edit it through one
 * shared binding. The handlers write to the binding, its position event leads back to the
 * graphics, and the graphics choose the frame, so input never touches the picture directly. The
 * pushable state chooses which strip is shown. The number of frames is also the number of
 * positions of the binding, so both are set together.
 */
#include "widgets/controls/images/ImageParamKnob.h"

#include <cmath>

namespace Wexel::DataModel::GUIWidgets {

CParamKnobGraphics::CParamKnobGraphics(Controls::IParamViewer* viewer,
                                       Core::TIConstValue<PushableWidget::EStateValue>* state)
    : m_viewer(viewer), m_state(state) {
  m_strip.m_catalog.SetCount(PushableWidget::kStateCount);
  m_strip.m_frameCount = m_frameCount;
  m_viewer->GetControlPositionChangedEvents().AddListener(&m_update);
  // Position and state share one command: either change recomputes both frame and strip.
  m_state->GetValueChangedEvents().AddListener(&m_update);
  m_strip.GetInvalidateEvents().AddListener(&m_relay);
  UpdateFrameAndState();
}

CParamKnobGraphics::~CParamKnobGraphics() {
  m_strip.GetInvalidateEvents().RemoveListener(&m_relay);
  m_state->GetValueChangedEvents().RemoveListener(&m_update);
  m_viewer->GetControlPositionChangedEvents().RemoveListener(&m_update);
}

void CParamKnobGraphics::UpdateFrameAndState() {
  const double position = m_viewer->GetControlPosition();
  // Rounds to the nearest frame: with 101 frames, position 0.426 gives 42.6 + 0.5 = 43.1, so frame
  // 43. Position 1 gives the last frame, never one past it.
  m_strip.SetFrameIndex(static_cast<int>(std::trunc(position * (m_frameCount - 1) + 0.5)));
  m_strip.SetImageIndex(m_state->GetValue());
}

void CParamKnobGraphics::SetImagesCount(int count, Core::IMessageLog* log) {
  if (count < 1) {
    if (log) log->Log(Core::kMessageWarning, "\"images_count\" below 1: using 1.", 0);
    count = 1;
  }
  // Both counts are stored before the viewer is told, so a position change raised by that call is
  // already drawn with the new count.
  m_frameCount = count;
  m_strip.m_frameCount = count;
  m_viewer->SetPositionsCount(count);
  UpdateFrameAndState();
}

void CParamKnobGraphics::SetStripOrientation(int vertical) { m_strip.m_vertical = vertical != 0 ? 1 : 0; }

void CParamKnobGraphics::SetImage(int state, const Graphics::ISharedBitmap& image,
                                  const Graphics::ISharedBitmap* mask) {
  m_strip.m_catalog.SetImage(state, image, mask);
}

void CParamKnobGraphics::SetAlphaImage(int state, const Graphics::ISharedBitmap& image,
                                       const Graphics::ISharedBitmap* mask, std::uint8_t alpha) {
  m_strip.m_catalog.SetAlphaImage(state, image, mask, alpha);
}

void CParamKnobGraphics::UpdateSize() {
  m_strip.UpdateSize();
  C2DGraphicsBase::SetSize(m_strip.GetSize());
}

void CParamKnobGraphics::SetSize(const Core::C2DSize& size) {
  m_strip.SetSize(size);
  C2DGraphicsBase::SetSize(size);
}

CGUIImageParamKnob::CGUIImageParamKnob(ICaptureParam* param, System::ITimerProvider* timers)
    : m_binding(param),
      m_state(this),
      m_graphics(&m_binding, &m_state),
      m_mouse(&m_mouseHandler, this, &m_state, &m_binding, timers),
      m_keyboard(&m_keyboardHandler, this, &m_binding) {
  // Losing the keyboard focus also ends the mouse handler's gesture, so an edit begun there does
  // not stay open.
  m_keyboard.SetFocusLostCommand(&m_endGesture);
  ConnectGraphics();
  SetAutoFocus(true);
  // The graphics already start with 2 frames, but their constructor does not tell the binding;
  // this call does.
  m_graphics.SetImagesCount(2);
}

CGUIImageParamKnob::~CGUIImageParamKnob() { DisconnectGraphics(); }

// Both handlers get the same range, so a pixel distance means the same share of the parameter in
// each.
void CGUIImageParamKnob::SetPixelRange(int pixels) {
  m_mouse.SetPixelRange(pixels);
  m_keyboard.SetPixelRange(pixels);
}

}  // namespace Wexel::DataModel::GUIWidgets
