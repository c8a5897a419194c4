#include "adapters/vst2/VSTParams.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "datamodel/CaptureParam.h"
#include "datamodel/ParamValueToText.h"
#include "datamodel/PositionMapper.h"

namespace WexelExt::VSTPlugin {

using Wexel::DataModel::IConstParamInfo;
using namespace Wexel::DataModel::Objects;

CVSTParamAdapter::CVSTParamAdapter(Wexel::Vst2::CVstEffectBase& effect, CVSTHostCalls& hostCalls,
                                   const IConstParamInfo& info,
                                   const Wexel::Audio::Plugin::IMIDICCSetting* setting, int index)
    : m_effect(effect), m_hostCalls(hostCalls), m_info(info), m_setting(setting), m_index(index) {
  const double plain = m_info.GetDefaultValue();
  Store(plain, float(ToNormalized(plain)));
}

double CVSTParamAdapter::ToNormalized(double plain) const {
  if (m_setting) return ValueToControlPosition(m_info, *m_setting, plain);
  const double range = m_info.GetMax() - m_info.GetMin();
  return range > 0.0 ? std::clamp((plain - m_info.GetMin()) / range, 0.0, 1.0) : 0.0;
}

double CVSTParamAdapter::ToPlain(double normalized) const {
  if (m_setting) return ControlPositionToValue(m_info, *m_setting, normalized);
  return m_info.GetMin() + std::clamp(normalized, 0.0, 1.0) * (m_info.GetMax() - m_info.GetMin());
}

bool CVSTParamAdapter::Store(double plain, float normalized) noexcept {
  m_normalized.store(normalized, std::memory_order_release);
  const double previous = m_value.exchange(plain, std::memory_order_acq_rel);
  return previous < plain || previous > plain;
}

void CVSTParamAdapter::Changed(bool now) {
  if (now)
    m_valueChanged.Notify();
  else
    m_notifyPending.store(true, std::memory_order_release);
}

void CVSTParamAdapter::FlushNotifications() {
  if (m_beginPending.exchange(false, std::memory_order_acq_rel)) m_beginCapture.Notify();
  if (m_notifyPending.exchange(false, std::memory_order_acq_rel)) m_valueChanged.Notify();
}

void CVSTParamAdapter::BeginCaptureFromBlock() {
  if (!m_edit.Begin()) return;
  m_beginPending.store(true, std::memory_order_release);
}

void CVSTParamAdapter::SetNormalized(float normalized) {
  if (std::isnan(normalized)) return;
  normalized = std::clamp(normalized, 0.0f, 1.0f);
  if (normalized == GetNormalized()) return;
  if (Store(ToPlain(normalized), normalized)) Changed(m_hostCalls.IsUIThread());
}

void CVSTParamAdapter::Set(double value, bool record, bool notifyNow) {
  const float normalized = float(ToNormalized(value));
  const bool changed = Store(value, normalized);
  const bool recorded = record && m_hostNotify.load();
  if (recorded && changed && m_edit.OpenForChange()) m_hostCalls.BeginEdit(m_index);
  if (recorded && m_edit.IsOpenOnHost())
    m_hostCalls.Automate(m_index, normalized);
  else
    m_effect.setParameter(m_index, normalized);
  if (changed) Changed(notifyNow);
}

void CVSTParamAdapter::SetValue(double value) { Set(value, true, true); }
void CVSTParamAdapter::SetValueAndNotify(double value) { Set(value, false, true); }
void CVSTParamAdapter::SetValueFromBlock(double value) { Set(value, true, false); }
void CVSTParamAdapter::SetValueAndNotifyFromBlock(double value) { Set(value, false, false); }

bool CVSTParamAdapter::TextToValue(const char* text, double& plain) const {
  const IParamValueToText* converter = m_info.GetValueToText();
  double value = 0.0;
  if (!text) return false;
  if (converter ? !converter->TextToValue(text, &value) : !ParseParamValue(text, &value, m_info.GetType()))
    return false;
  plain = ClampParamValue(value, m_info.GetMin(), m_info.GetMax());
  return true;
}

void CVSTParamAdapter::SetValueFromText(const char* text) {
  double value = 0.0;
  if (TextToValue(text, value)) SetValue(value);
}

void CVSTParamAdapter::ValueText(double plain, char* text, std::size_t size) const {
  char* printed = nullptr;
  if (const auto* converter = m_info.GetValueToText())
    converter->ValueToText(plain, &printed);
  else
    FormatParamValue(plain, &printed, m_info.GetType());
  const std::unique_ptr<char[]> owned(printed);
  Wexel::Vst2::CopyVstString(text, printed, size);
}

void CVSTParamAdapter::BeginCapture() {
  if (!m_edit.Begin()) return;
  m_beginCapture.Notify();
}

void CVSTParamAdapter::EndCapture() {
  bool hostOpen = false;
  if (!m_edit.End(hostOpen)) return;
  if (hostOpen) m_hostCalls.EndEdit(m_index);
  m_endCapture.Notify();
}

char* CVSTParamAdapter::GetValueAsText() const { return ParamValueToTextWithUnit(m_info, GetValue()); }

CVSTParamsAdapter::CVSTParamsAdapter(
    Wexel::Vst2::CVstEffectBase& effect, CVSTHostCalls& hostCalls,
    const Wexel::Containers::IConstVector<IConstParamInfo>& infos,
    const Wexel::Containers::IConstVector<Wexel::Audio::Plugin::IMIDICCSetting>* settings, int firstIndex) {
  m_adapters.Reset(std::size_t(infos.GetCount()));
  for (int j = 0; j < infos.GetCount(); ++j) {
    const auto* setting = settings && j < settings->GetCount() ? &settings->GetAt(j) : nullptr;
    m_adapters.Emplace(effect, hostCalls, infos.GetAt(j), setting, firstIndex + j);
  }
}

void CVSTParamsAdapter::SetHostNotify(bool on) noexcept {
  for (auto& adapter : m_adapters) adapter.SetHostNotify(on);
}

void CVSTParamsAdapter::FlushNotifications() {
  for (auto& adapter : m_adapters) adapter.FlushNotifications();
}

}  // namespace WexelExt::VSTPlugin
