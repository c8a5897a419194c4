/*
 * Keeps each parameter's live value in step between the core and its AAX parameter. Plug-in
 * changes pass through Set, which stores the value and then tells the host; host changes arrive in
 * OnHostNormalizedValue, which stores and notifies without setting the AAX parameter again.
 * Changes made in a block only raise a pending flag, which FlushNotifications later turns into a
 * notification.
 */
#include "adapters/aax/AAXParamAdapter.h"

#include <algorithm>
#include <cmath>

#include "adapters/aax/AAXPluginParameter.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/ParamValueToText.h"

namespace WexelExt::AAXPlugin {

std::int64_t AAXNormalizedStep(double normalized) noexcept {
  const double v = std::clamp(normalized, 0.0, 1.0);
  // Spreads 0..1 over the signed 32-bit range, rounding to the nearest step: 0 gives -2147483648,
  // 0.5 gives 0 and 1 gives 2147483647.
  return std::int64_t(std::floor(v * 4294967295.0 - 2147483648.0 + 0.5));
}

void CAAXPluginParamAdapter::Fill(const Wexel::DataModel::IConstParamInfo& info, const char* prefix) {
  m_info.CopyFrom(info);
  m_value.store(m_info.GetDefaultValue());
  m_identifier = std::string(prefix ? prefix : "") + (info.GetName() ? info.GetName() : "");
}

void CAAXPluginParamAdapter::Set(double value, bool automate, bool notifyNow) {
  // Until SetParameter has supplied an AAX parameter, a change is dropped whole: neither stored
  // nor notified.
  CAAXPluginParameter* parameter = m_parameter.load();
  if (!parameter || value == GetValue()) return;
  // Stored before the host is told, so that the same value coming back through
  // OnHostNormalizedValue already equals the current one and is ignored.
  m_value.store(value, std::memory_order_release);
  if (automate && !IsRestoring() && m_edit.OpenForChange()) parameter->Touch();
  if (automate && !IsRestoring())
    parameter->SetValue(value);
  else
    parameter->UpdateNormalizedValueQuietly(parameter->GetTaperDelegate().RealToNormalized(value));
  if (notifyNow)
    m_valueChanged.Notify();
  else
    m_notifyPending.store(true, std::memory_order_release);
}

void CAAXPluginParamAdapter::OnHostNormalizedValue(double normalized) {
  CAAXPluginParameter* parameter = m_parameter.load();
  if (!parameter) return;
  const auto& taper = parameter->GetTaperDelegate();
  const double current = GetValue();
  const double currentNormalized = taper.RealToNormalized(current);
  const double real = taper.NormalizedToReal(normalized);
  // A host value on the same 32-bit step is the current value, merely rounded; taking it would
  // replace the exact value and notify for nothing. The last test covers different positions that
  // the taper maps to one real value.
  if (normalized == currentNormalized ||
      AAXNormalizedStep(normalized) == AAXNormalizedStep(currentNormalized) || real == current)
    return;
  m_value.store(real, std::memory_order_release);
  m_valueChanged.Notify();
}

void CAAXPluginParamAdapter::FlushNotifications() {
  // The flag is cleared before notifying, so a change that arrives meanwhile raises it again for
  // the next flush. Several changes between two flushes give one notification.
  if (m_notifyPending.exchange(false, std::memory_order_acq_rel)) m_valueChanged.Notify();
}

void CAAXPluginParamAdapter::SetValueFromText(const char* text) {
  Wexel::DataModel::Objects::SetParamValueFromText(*this, text);
}

// The host's touch comes with the gesture's first change (Set); a gesture before the AAX
// parameter exists touches nothing on the host.
void CAAXPluginParamAdapter::BeginCapture() {
  if (!m_edit.Begin()) return;
  m_beginCapture.Notify();
}

void CAAXPluginParamAdapter::EndCapture() {
  bool touched = false;
  if (!m_edit.End(touched)) return;
  // Release answers a Touch: a gesture that changed nothing has none to close, yet its end is
  // still notified to the core's listeners below.
  if (CAAXPluginParameter* parameter = m_parameter.load(); touched && parameter && !IsRestoring())
    parameter->Release();
  m_endCapture.Notify();
}

char* CAAXPluginParamAdapter::GetValueAsText() const {
  return Wexel::DataModel::Objects::ParamValueToTextWithUnit(m_info, GetValue());
}

void CAAXPluginParamsAdapter::FillFromCore(
    const Wexel::Containers::IConstVector<Wexel::DataModel::IConstParamInfo>& infos, const char* prefix) {
  // Destroys the earlier adapters, so references to them end here. Room for all is made first
  // because an adapter can be neither copied nor moved.
  m_adapters.Reset(std::size_t(infos.GetCount()));
  for (int i = 0; i < infos.GetCount(); ++i) m_adapters.Emplace().Fill(infos.GetAt(i), prefix);
}

void CAAXPluginParamsAdapter::FlushNotifications() {
  for (auto& adapter : m_adapters) adapter.FlushNotifications();
}

void CAAXPluginParamsAdapter::SetRestoringThread(std::thread::id thread) noexcept {
  for (auto& adapter : m_adapters) adapter.SetRestoringThread(thread);
}

}  // namespace WexelExt::AAXPlugin
