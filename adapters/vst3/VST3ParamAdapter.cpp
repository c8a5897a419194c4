/*
 * Converts one parameter between the plug-in's plain values and the host's 0 to 1, and decides who
 * hears of a change. Edits from the plug-in, values from the host and silent values all pass
 * through Store, which tells whether the plain value really moved. Only then are listeners told,
 * and only SetValue passes the change on to the host. A change made with notify false leaves a
 * mark for FlushNotifications.
 */
#include "adapters/vst3/VST3ParamAdapter.h"

#include <algorithm>
#include <cmath>

#include "datamodel/CaptureParam.h"
#include "datamodel/ParamValueToText.h"
#include "datamodel/PositionMapper.h"

namespace WexelExt::VST3Plugin {

using Wexel::DataModel::IConstParamInfo;
using namespace Wexel::DataModel::Objects;

namespace {

// Without a setting the host's range is the parameter's own.
double LinearPlain(const IConstParamInfo& info, double normalized) {
  // A position outside 0 to 1 lands on the nearer end; with a range of -60 to 0, 0.25 gives -45.
  return info.GetMin() + std::clamp(normalized, 0.0, 1.0) * (info.GetMax() - info.GetMin());
}

double LinearNormalized(const IConstParamInfo& info, double plain) {
  const double range = info.GetMax() - info.GetMin();
  // The negated test also catches a NaN range, besides the empty one that would divide by zero.
  if (!(range > 0.0)) return 0.0;
  return std::clamp((plain - info.GetMin()) / range, 0.0, 1.0);
}

}  // namespace

CVST3ParamAdapter::CVST3ParamAdapter(const IConstParamInfo& info,
                                     const Wexel::Audio::Plugin::IMIDICCSetting* setting,
                                     Steinberg::Vst::ParamID id, CVST3HostCalls* host)
    : m_info(info), m_setting(setting), m_id(id), m_host(host) {
  const double plain = m_info.GetDefaultValue();
  m_plain.store(plain);
  m_normalized.store(ToNormalized(plain));
}

double CVST3ParamAdapter::ToNormalized(double plain) const {
  return m_setting ? ValueToControlPosition(m_info, *m_setting, plain) : LinearNormalized(m_info, plain);
}

double CVST3ParamAdapter::ToPlain(double normalized) const {
  return m_setting ? ControlPositionToValue(m_info, *m_setting, normalized) : LinearPlain(m_info, normalized);
}

bool CVST3ParamAdapter::Store(double plain, double normalized) noexcept {
  // Normalized goes first: whoever reads the new plain value with acquire then finds this position
  // or a later one.
  m_normalized.store(normalized, std::memory_order_release);
  const double previous = m_plain.exchange(plain, std::memory_order_acq_rel);
  const bool changed = previous < plain || previous > plain;
  if (changed) m_reportMark.store(true);
  return changed;
}

void CVST3ParamAdapter::SetValue(double value) {
  const double normalized = ToNormalized(value);
  if (!Store(value, normalized)) return;
  if (m_edit.OpenForChange() && m_host) m_host->BeginEdit(m_id);
  if (m_host) m_host->PerformEdit(m_id, normalized);
  m_valueChanged.Notify();
}

void CVST3ParamAdapter::SetValueFromText(const char* text) {
  const IParamValueToText* converter = m_info.GetValueToText();
  double value = 0.0;
  if (!text || !converter || !converter->TextToValue(text, &value)) return;
  SetValue(ClampParamValue(value, m_info.GetMin(), m_info.GetMax()));
}

void CVST3ParamAdapter::BeginCapture() {
  if (!m_edit.Begin()) return;
  m_beginCapture.Notify();
}

void CVST3ParamAdapter::EndCapture() {
  bool hostOpen = false;
  if (!m_edit.End(hostOpen)) return;
  if (hostOpen && m_host) m_host->EndEdit(m_id);
  m_endCapture.Notify();
}

char* CVST3ParamAdapter::GetValueAsText() const { return ParamValueToTextWithUnit(m_info, GetValue()); }

void CVST3ParamAdapter::SetFromHost(double normalized, bool notify) {
  // std::clamp hands NaN back unchanged, so it has to be refused first.
  if (std::isnan(normalized)) return;
  normalized = std::clamp(normalized, 0.0, 1.0);
  // An equal position ends the call only while the stored plain value still maps to it; if the
  // setting's range or curve has moved, the same position means another value.
  if (normalized == GetNormalized() && normalized == ToNormalized(GetValue())) return;
  if (!Store(ToPlain(normalized), normalized)) return;
  if (notify)
    m_valueChanged.Notify();
  else
    m_notifyPending.store(true, std::memory_order_release);
}

void CVST3ParamAdapter::SetSilently(double plain, bool notify) {
  if (!Store(plain, ToNormalized(plain))) return;
  if (notify)
    m_valueChanged.Notify();
  else
    m_notifyPending.store(true, std::memory_order_release);
}

void CVST3ParamAdapter::FlushNotifications() {
  // The mark is cleared before the listeners run, so a change marked meanwhile is kept for the
  // next flush.
  if (m_notifyPending.exchange(false, std::memory_order_acq_rel)) m_valueChanged.Notify();
}

CVST3ParamAdapters::CVST3ParamAdapters(
    const Wexel::Containers::IConstVector<IConstParamInfo>& infos,
    const Wexel::Containers::IConstVector<Wexel::Audio::Plugin::IMIDICCSetting>* settings,
    Steinberg::Vst::ParamID firstId, CVST3HostCalls* host) {
  m_adapters.Reset(std::size_t(infos.GetCount()));
  for (int j = 0; j < infos.GetCount(); ++j) {
    // Settings may be missing or fewer than the descriptions; the adapters past their end use the
    // linear range. With firstId 10, the entry at index 3 gets identifier 13.
    const auto* setting = settings && j < settings->GetCount() ? &settings->GetAt(j) : nullptr;
    m_adapters.Emplace(infos.GetAt(j), setting, Steinberg::Vst::ParamID(firstId + j), host);
  }
}

}  // namespace WexelExt::VST3Plugin
