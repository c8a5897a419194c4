/*
 * Turns a mouse press into a position along the slider and wires two slider widgets around that
 * handler, one drawn from images and one that draws nothing. A press sets the position through the
 * parameter binding and then goes on to the knob's handler, which takes over the drag. Both
 * widgets hand one binding to their mouse and keyboard handlers and listen to a size event, so the
 * pixel range of both handlers follows the length of the track or widget.
 */
#include "widgets/controls/images/ImageSlider.h"

namespace Wexel::DataModel::GUIWidgets {

CParamSliderMouseTarget::CParamSliderMouseTarget(GUI::IMouseTarget* next, GUI::ILightWidget* widget,
                                                 CPushableWidgetState* state,
                                                 Controls::IParamControl* binding,
                                                 CSkinParamLinearSliderGraphics* graphics,
                                                 System::ITimerProvider* timers)
    : CParamKnobMouseControl(next, widget, state, binding, timers),
      m_sliderWidget(widget),
      m_sliderBinding(binding),
      m_graphics(graphics) {}

// Takes off the track's offset and the margin at its start: on a 110 pixel track with margins of 5
// and no offset, x = 30 gives 25 / 100 = 0.25. Vertically y grows downwards while the value grows
// upwards, so the margin after, at the top, is taken off and the share is subtracted from 1. A
// press in a margin falls outside 0..1.
double CParamSliderMouseTarget::TrackPosition(Core::C2DPoint p) const {
  CMultiBitmapLinearDrawer& track = m_graphics->GetTrack();
  const Core::C2DSize size = track.GetCurrentSize();
  const Core::C2DPoint o = m_graphics->GetTrackOffset();
  const int mb = track.GetMarginBefore(), ma = track.GetMarginAfter();
  if (track.IsHorizontal()) {
    const int len = size.width - mb - ma;
    return len >= 1 ? double(p.x - mb - o.x) / len : 0.0;
  }
  const int len = size.height - mb - ma;
  return len >= 1 ? 1.0 - double(p.y - ma - o.y) / len : 0.0;
}

double CParamSliderMouseTarget::WidgetPosition(Core::C2DPoint p) const {
  const Core::C2DSize size = m_sliderWidget->GetSize();
  if (IsHorizontal()) return size.width >= 1 ? double(p.x) / size.width : 0.0;
  return size.height >= 1 ? 1.0 - double(p.y) / size.height : 0.0;
}

// The value jumps to the press, then the knob's press starts the drag from there.
void CParamSliderMouseTarget::OnLeftButtonDown(const GUI::IMouseEvent& e) {
  const Core::C2DPoint p = e.GetPosition();
  const bool reset = e.IsModifierDown(GetResetModifierKey());
  bool onThumb = false;
  if (m_graphics != nullptr) {
    const Core::C2DPoint thumb = m_graphics->GetThumbPosition();
    onThumb = m_graphics->GetThumb().IsOpaque({p.x - thumb.x, p.y - thumb.y});
  }
  if (!onThumb && !reset) {
    // The capture starts before the jump, so the new position is set inside it.
    m_sliderBinding->BeginCapture();
    m_sliderBinding->SetControlPosition(m_graphics != nullptr ? TrackPosition(p) : WidgetPosition(p));
  }
  CParamKnobMouseControl::OnLeftButtonDown(e);
}

// The graphics subscribe to the binding and the state while being built, so both are declared, and
// built, before them.
CSkinLinearParamSlider::CSkinLinearParamSlider(ICaptureParam* param, System::ITimerProvider* timers)
    : m_binding(param),
      m_state(this),
      m_graphics(&m_binding, &GetStateValue()),
      m_mouse(&m_mouseHandler, this, &m_state, &m_binding, &m_graphics, timers),
      m_keyboard(&m_keyboardHandler, this, &m_binding) {
  m_keyboard.SetFocusLostCommand(&m_endGesture);
  SetAutoFocus(true);
  ConnectGraphics();
  m_graphics.GetTrack().GetSizeEvents().AddListener(&m_trackSize);
}

CSkinLinearParamSlider::~CSkinLinearParamSlider() {
  // The command is destroyed before the track it listens to, so it has to leave the track's list
  // first.
  m_graphics.GetTrack().GetSizeEvents().RemoveListener(&m_trackSize);
  DisconnectGraphics();
}

void CSkinLinearParamSlider::SetPixelRange(int pixels) {
  m_mouse.SetPixelRange(pixels);
  m_keyboard.SetPixelRange(pixels);
}

// The track and the mouse handler each hold a direction, and presses read the track's, so both
// change together.
void CSkinLinearParamSlider::SetHorizontal(bool horizontal) {
  m_graphics.GetTrack().SetHorizontal(horizontal);
  m_mouse.SetHorizontal(horizontal);
}

void CSkinLinearParamSlider::UpdatePixelRange() {
  CMultiBitmapLinearDrawer& track = m_graphics.GetTrack();
  const Core::C2DSize size = track.GetCurrentSize();
  SetPixelRange((track.IsHorizontal() ? size.width : size.height) - track.GetMarginBefore() -
                track.GetMarginAfter());
}

CGUIInvisibleParamLinearSlider::CGUIInvisibleParamLinearSlider(ICaptureParam* param,
                                                               System::ITimerProvider* timers)
    : m_binding(param),
      m_state(this),
      m_mouse(&m_mouseHandler, this, &m_state, &m_binding, nullptr, timers),
      m_keyboard(&m_keyboardHandler, this, &m_binding) {
  m_keyboard.SetFocusLostCommand(&m_endGesture);
  GetEmptyGraphics().GetSizeEvents().AddListener(&m_sizeFollower);
}

CGUIInvisibleParamLinearSlider::~CGUIInvisibleParamLinearSlider() {
  GetEmptyGraphics().GetSizeEvents().RemoveListener(&m_sizeFollower);
}

void CGUIInvisibleParamLinearSlider::SetPixelRange(int pixels) {
  m_mouse.SetPixelRange(pixels);
  m_keyboard.SetPixelRange(pixels);
}

void CGUIInvisibleParamLinearSlider::SetOrientation(bool horizontal) { m_mouse.SetHorizontal(horizontal); }

// With no track there are no margins, and the whole side along the drag axis counts: a 200 by 20
// widget lying horizontally gets 200.
void CGUIInvisibleParamLinearSlider::OnSizeChanged() {
  const Core::C2DSize size = GetEmptyGraphics().GetCurrentSize();
  SetPixelRange(m_mouse.IsHorizontal() ? size.width : size.height);
}

}  // namespace Wexel::DataModel::GUIWidgets
