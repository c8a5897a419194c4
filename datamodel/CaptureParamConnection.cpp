#include "datamodel/CaptureParamConnection.h"

#include <algorithm>

#include "datamodel/MappingFunctionPair.h"
#include "datamodel/PositionMapper.h"

namespace Wexel::DataModel::Objects {

namespace {

// An echo of an echo is dropped: with the constraint on, settling takes one echo.
constexpr std::int32_t kMaxDepth = 2;

double ToPosition(const ICaptureParam& param, double value) {
  const IParamPositionMapper* mapper = param.GetInfo().GetPositionMapper();
  return mapper ? mapper->ValueToPosition(value) : value;
}

double ToValue(const ICaptureParam& param, double position) {
  const IParamPositionMapper* mapper = param.GetInfo().GetPositionMapper();
  return mapper ? mapper->PositionToValue(position) : position;
}

double Mirror(const ICaptureParam& param, double value) {
  const IConstParamInfo& info = param.GetInfo();
  return (info.GetMax() - value) + info.GetMin();
}

}  // namespace

CCaptureParamConnection::CCaptureParamConnection(ICaptureParam* second, ICaptureParam* first)
    : m_first(first), m_second(second) {
  GetMappingFunctionPair(kCurveLinear, m_mapping, m_inverse);
}

CCaptureParamConnection::~CCaptureParamConnection() { Enable(false); }

void CCaptureParamConnection::SetFirst(ICaptureParam* param) {
  const bool wasEnabled = m_enabled;
  Enable(false);
  m_first = param;
  Enable(wasEnabled);
}

void CCaptureParamConnection::SetSecond(ICaptureParam* param) {
  const bool wasEnabled = m_enabled;
  Enable(false);
  m_second = param;
  Enable(wasEnabled);
}

void CCaptureParamConnection::SetResponseCurve(std::int32_t code) {
  GetMappingFunctionPair(code, m_mapping, m_inverse);
  if (m_enabled) OnFirstValueChanged();
}

void CCaptureParamConnection::SetDiffMode(bool diff) {
  if (diff == m_diffMode) return;
  m_diffMode = diff;
  if (m_enabled && !diff) OnFirstValueChanged();
}

void CCaptureParamConnection::SetNormalized(bool normalized) {
  if (normalized == m_normalized) return;
  m_normalized = normalized;
  if (m_enabled) OnFirstValueChanged();
}

void CCaptureParamConnection::SetReverse(bool reverse) {
  if (reverse == m_reverse) return;
  m_reverse = reverse;
  if (m_enabled) OnFirstValueChanged();
  m_reverseChanged.Notify();
}

double CCaptureParamConnection::MapValue(const ICaptureParam& sending, const ICaptureParam& receiving,
                                         double x) const {
  const bool forward = &sending != m_second;
  if (forward) {
    if (m_normalized) {
      double y = m_mapping->Evaluate(ToPosition(sending, x));
      if (m_reverse) y = 1.0 - y;
      return ToValue(receiving, y);
    }
    const double y = m_mapping->Evaluate(x);
    return m_reverse ? Mirror(receiving, y) : y;
  }
  // Second to first: the forward steps undone in the opposite order.
  if (m_normalized) {
    double p = ToPosition(sending, x);
    if (m_reverse) p = 1.0 - p;
    return ToValue(receiving, m_inverse->Evaluate(p));
  }
  return m_inverse->Evaluate(m_reverse ? Mirror(sending, x) : x);
}

void CCaptureParamConnection::Transfer(ICaptureParam* sending, ICaptureParam* receiving,
                                       double lastSendingValue) {
  if (m_paused) return;
  ++m_depth;
  const bool proceed =
      sending && receiving && (m_depth == 1 || (m_constraint && !m_diffMode && m_depth <= kMaxDepth));
  if (proceed) {
    if (m_diffMode) {
      const double v = sending->GetValue();
      const double c = MapValue(*sending, *receiving, lastSendingValue);
      const double d = MapValue(*sending, *receiving, v);
      if (m_normalized) {
        double w = ToPosition(*receiving, receiving->GetValue()) + ToPosition(*receiving, d) -
                   ToPosition(*receiving, c);
        w = std::max(std::min(w, 1.0), 0.0);
        receiving->SetValue(ToValue(*receiving, w));
      } else {
        const IConstParamInfo& info = receiving->GetInfo();
        double t = receiving->GetValue() + d - c;
        t = std::max(std::min(t, info.GetMax()), info.GetMin());
        receiving->SetValue(t);
      }
    } else {
      const double b = MapValue(*sending, *receiving, sending->GetValue());
      receiving->SetValue(b);
      const double accepted = receiving->GetValue();
      if ((accepted < b || accepted > b) && m_constraint && m_depth < kMaxDepth)
        Transfer(receiving, sending, 0.0);
    }
    if (m_first) m_lastFirst = m_first->GetValue();
    if (m_second) m_lastSecond = m_second->GetValue();
  }
  --m_depth;
}

void CCaptureParamConnection::OnFirstBeginCapture() {
  if (!m_second) return;
  // Only a capture this connection began is ours to end.
  if (!m_second->IsCapturing()) m_secondCaptureOpen = true;
  m_second->BeginCapture();
}

void CCaptureParamConnection::OnFirstValueChanged() { Transfer(m_first, m_second, m_lastFirst); }

void CCaptureParamConnection::OnFirstEndCapture() {
  m_secondCaptureOpen = false;
  if (m_second) m_second->EndCapture();
}

void CCaptureParamConnection::OnSecondBeginCapture() {
  if (!m_first) return;
  if (!m_first->IsCapturing()) m_firstCaptureOpen = true;
  m_first->BeginCapture();
}

void CCaptureParamConnection::OnSecondValueChanged() { Transfer(m_second, m_first, m_lastSecond); }

void CCaptureParamConnection::OnSecondEndCapture() {
  m_firstCaptureOpen = false;
  if (m_first) m_first->EndCapture();
}

void CCaptureParamConnection::AddListeners(ICaptureParam& param, Core::ICommand& value, Core::ICommand& begin,
                                           Core::ICommand& end) {
  param.GetValueChangedEvents().AddListener(&value);
  param.GetBeginCaptureEvents().AddListener(&begin);
  param.GetEndCaptureEvents().AddListener(&end);
}

void CCaptureParamConnection::RemoveListeners(ICaptureParam& param, Core::ICommand& value,
                                              Core::ICommand& begin, Core::ICommand& end) {
  param.GetValueChangedEvents().RemoveListener(&value);
  param.GetBeginCaptureEvents().RemoveListener(&begin);
  param.GetEndCaptureEvents().RemoveListener(&end);
}

void CCaptureParamConnection::Enable(bool enable) {
  const bool changed = enable != m_enabled;
  if (m_first && m_second) {
    if (!enable && m_listening) {
      RemoveListeners(*m_first, m_firstValue, m_firstBegin, m_firstEnd);
      RemoveListeners(*m_second, m_secondValue, m_secondBegin, m_secondEnd);
      m_listening = false;
      if (m_secondCaptureOpen) {
        m_secondCaptureOpen = false;
        m_second->EndCapture();
      }
      if (m_firstCaptureOpen) {
        m_firstCaptureOpen = false;
        m_first->EndCapture();
      }
    } else if (enable && !m_enabled) {
      if (m_first->IsCapturing()) OnFirstBeginCapture();
      AddListeners(*m_first, m_firstValue, m_firstBegin, m_firstEnd);
      if (!m_first->IsCapturing() && m_second->IsCapturing()) OnSecondBeginCapture();
      AddListeners(*m_second, m_secondValue, m_secondBegin, m_secondEnd);
      m_listening = true;
      m_enabled = true;
      m_lastFirst = m_first->GetValue();
      m_lastSecond = m_second->GetValue();
      OnFirstValueChanged();
    }
  }
  m_enabled = enable;
  if (changed) m_enableEvents.Notify();
}

void CCaptureParamConnection::SetPaused(bool paused) {
  if (paused == m_paused) return;
  m_paused = paused;
  if (!paused && m_enabled) {
    Enable(false);
    Enable(true);
  }
}

void CCaptureParamConnection::Disconnect() {
  SetFirst(nullptr);
  SetSecond(nullptr);
}

}  // namespace Wexel::DataModel::Objects
