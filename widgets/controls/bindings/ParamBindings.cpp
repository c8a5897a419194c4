/*
 * Keeps a widget's control position in step with a parameter and writes the widget's edits back to
 * it. Refresh is the one place where the position is updated; it runs on value and configuration
 * changes. SetControlPosition only writes the value, and the position follows when the parameter
 * reports the change. Fine mode works by rewriting the positions count of the inherited
 * configuration.
 */
#include "widgets/controls/bindings/ParamBindings.h"

#include <climits>
#include <cmath>
#include <cstdint>

namespace Wexel::DataModel::Controls {

double PositionStepOf(double positions) noexcept {
  // Written as a negation so that NaN also gives 0, as does the -1 of a continuous axis. 11
  // positions give a step of 0.1.
  if (!(positions > 1) || !std::isfinite(positions)) return 0.0;
  return 1.0 / (positions - 1);
}

CBaseParamViewer::CBaseParamViewer(IConstCaptureParam* param) {
  GetConfigChangedEvents().AddListener(&m_configListener);
  ConnectParam(param);
}

CBaseParamViewer::~CBaseParamViewer() {
  ConnectParam(nullptr);
  GetConfigChangedEvents().RemoveListener(&m_configListener);
}

void CBaseParamViewer::ConnectParam(IConstCaptureParam* param) {
  if (m_param != nullptr) {
    m_param->GetValueChangedEvents().RemoveListener(&m_valueListener);
    m_param->GetBeginCaptureEvents().RemoveListener(&m_beginListener);
    m_param->GetEndCaptureEvents().RemoveListener(&m_endListener);
  }
  // Set before SetParamInfo, whose notifications can call Refresh, which must read the new
  // parameter.
  m_param = param;
  if (m_param == nullptr) {
    SetParamInfo(nullptr);
    return;
  }
  m_param->GetValueChangedEvents().AddListener(&m_valueListener);
  m_param->GetBeginCaptureEvents().AddListener(&m_beginListener);
  m_param->GetEndCaptureEvents().AddListener(&m_endListener);
  SetParamInfo(&m_param->GetInfo());
  Refresh();
}

void CBaseParamViewer::Refresh() {
  if (m_param == nullptr) return;
  const double position = ValueToPosition(m_param->GetValue(), true);
  // A value moving further beyond the maximum stays at position 1 and so notifies nobody.
  if (std::isnan(position) || position == m_controlPosition) return;
  m_controlPosition = position;
  m_positionChanged.Notify();
}

bool CBaseParamViewer::IsOutOfRange() const {
  if (m_param == nullptr) return false;
  const double value = m_param->GetValue();
  const IConstParamInfo& info = m_param->GetInfo();
  return value < info.GetMin() || value > info.GetMax() || std::isnan(value);
}

CParamControl::CParamControl(ICaptureParam* param) { Connect(param); }

CParamControl::~CParamControl() { m_controlled = nullptr; }

void CParamControl::Connect(ICaptureParam* param) {
  // Stored first, because ConnectParam notifies listeners that may write through the control at
  // once.
  m_controlled = param;
  ConnectParam(param);
}

void CParamControl::SetControlPosition(double position) {
  if (!m_enable.IsEnabled() || m_controlled == nullptr) return;
  // Upper bound first, so that NaN becomes 1.
  position = position < 1.0 ? position : 1.0;
  position = position > 0.0 ? position : 0.0;
  m_controlled->SetValue(PositionToValue(position));
}

void CParamControl::ResetToDefault() {
  if (!m_enable.IsEnabled() || m_controlled == nullptr) return;
  m_controlled->SetValue(m_controlled->GetInfo().GetDefaultValue());
}

void CParamControl::SetFineMode(bool on) {
  if (on == m_fineMode) return;
  m_fineMode = on;
  const int count = GetPositionsCount();
  // A continuous control has no steps to divide, so only the flag changes.
  if (count == -1) return;
  if (on) {
    // In 64 bits: a large count times a large factor must not wrap.
    const std::int64_t fine = (static_cast<std::int64_t>(count) - 1) * m_fineFactor + 1;
    const int requested = fine > INT_MAX ? INT_MAX : static_cast<int>(fine);
    SetPositionsCount(requested);
    if (GetPositionsCount() != requested) {
      // A stepped parameter already shows all its values.
      SetPositionsCount(count);
      m_fineMode = false;
    }
  } else {
    // Undoes the multiplication above: with factor 10, 11 positions became 101, and (101 - 1) / 10
    // + 1 gives 11 again.
    StorePositionsCount((count - 1) / m_fineFactor + 1);
  }
}

void CParamControl::SetFineFactor(int factor) {
  if (factor < 1) factor = 1;
  if (factor == m_fineFactor) return;
  const bool wasFine = m_fineMode;
  // The old factor must undo its own division: 101 positions go back to 11 before factor 4 makes
  // them 41.
  if (wasFine) SetFineMode(false);
  m_fineFactor = factor;
  if (wasFine) SetFineMode(true);
}

void CParamControl::BeginCapture() {
  if (m_capturing) return;
  m_capturing = true;
  NotifyBeginCapture();
  if (m_controlled != nullptr) m_controlled->BeginCapture();
}

void CParamControl::EndCapture() {
  if (!m_capturing) return;
  m_capturing = false;
  // The reverse order of BeginCapture, so that the parameter's capture is nested inside the
  // widget's own events.
  if (m_controlled != nullptr) m_controlled->EndCapture();
  NotifyEndCapture();
}

}  // namespace Wexel::DataModel::Controls
