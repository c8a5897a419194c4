/*
 * Keeps two kinds of display widget in step with their parameter and their enabled state. In the
 * film strip meter a change of position or state reaches one shared command, which picks the frame
 * and the image again; the strip's own invalidations are passed on to the graphics around it. The
 * linear meter hands its viewer and the widget's state value straight to its graphics. Listeners
 * are added in constructors and removed in destructors, so the observed objects must outlive the
 * observers.
 */
#include "widgets/controls/images/ImageMeters.h"

#include <cmath>

namespace Wexel::DataModel::GUIWidgets {

CInactiveWidgetState::CInactiveWidgetState(GUI::ILightWidget* widget)
    : TValue(InactiveWidget::kEnabled), m_widget(widget) {
  m_widget->GetStateValue().GetValueChangedEvents().AddListener(&m_updateCommand);
  // The event reports later changes only, so a widget that is already disabled is read here.
  Update();
}

CInactiveWidgetState::~CInactiveWidgetState() {
  m_widget->GetStateValue().GetValueChangedEvents().RemoveListener(&m_updateCommand);
}

void CInactiveWidgetState::Update() {
  SetValue(m_widget->IsEnabled() ? InactiveWidget::kEnabled : InactiveWidget::kDisabled);
}

CGUIImageParamMeterGraphics::CGUIImageParamMeterGraphics(Controls::IParamViewer* viewer,
                                                         CInactiveWidgetState* state)
    : m_viewer(viewer), m_state(state) {
  // One slot for each InactiveWidget value, because the state value itself is used as the image
  // index.
  m_strip.m_catalog.SetCount(2);
  m_strip.m_frameCount = m_count;
  m_viewer->GetControlPositionChangedEvents().AddListener(&m_change);
  m_state->GetValueChangedEvents().AddListener(&m_change);
  m_strip.GetInvalidateEvents().AddListener(&m_relay);
  OnValueOrStateChanged();
}

CGUIImageParamMeterGraphics::~CGUIImageParamMeterGraphics() {
  m_strip.GetInvalidateEvents().RemoveListener(&m_relay);
  m_state->GetValueChangedEvents().RemoveListener(&m_change);
  m_viewer->GetControlPositionChangedEvents().RemoveListener(&m_change);
}

void CGUIImageParamMeterGraphics::SetImagesCount(int count, Core::IMessageLog* log) {
  if (count < 1) {
    if (log) log->Log(Core::kMessageWarning, "\"images_count\" below 1: using 1.", 0);
    count = 1;
  }
  m_viewer->SetPositionsCount(count);
  m_strip.m_frameCount = count;
  m_count = count;
  // Picks the frame again, since the same position falls on another frame under the new count.
  OnValueOrStateChanged();
}

void CGUIImageParamMeterGraphics::OnValueOrStateChanged() {
  // Adding 0.5 before truncating rounds to the nearest frame: with 5 frames, position 0.6 gives
  // 0.6 x 4 + 0.5 = 2.9, so frame 2.
  m_strip.SetFrameIndex(static_cast<int>(std::trunc(m_viewer->GetControlPosition() * (m_count - 1) + 0.5)));
  m_strip.SetImageIndex(m_state->GetValue());
}

void CGUIImageParamMeterGraphics::UpdateSize() {
  m_strip.UpdateSize();
  // Calls the base version, since the strip already has its size and the override would set it
  // again.
  C2DGraphicsBase::SetSize(m_strip.GetSize());
}

void CGUIImageParamMeterGraphics::SetSize(const Core::C2DSize& size) {
  C2DGraphicsBase::SetSize(size);
  m_strip.SetSize(size);
}

CGUIImageParamMeter::CGUIImageParamMeter(IConstCaptureParam* param)
    : m_viewer(param), m_state(this), m_graphics(&m_viewer, &m_state) {
  ConnectGraphics();
  SetMouseSensitive(false);
}

// Disconnects while m_graphics still exists; members are destroyed after this body.
CGUIImageParamMeter::~CGUIImageParamMeter() { DisconnectGraphics(); }

CGUIImageParamLinearMeter::CGUIImageParamLinearMeter(IConstCaptureParam* param)
    : m_viewer(param), m_graphics(&m_viewer, &GetStateValue()) {
  SetMouseSensitive(false);
  ConnectGraphics();
}

CGUIImageParamLinearMeter::~CGUIImageParamLinearMeter() { DisconnectGraphics(); }

}  // namespace Wexel::DataModel::GUIWidgets
