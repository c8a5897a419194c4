/*
 * Presents each parameter of a VST2 effect, a float from 0 to 1, as a framework parameter with
 * name, unit, text and capture events. Text conversion tries the plug-in first, through its
 * extension calls where they are flagged, and falls back to percent. SetValue and the capture
 * calls report to the host callback, while SetValueFromHost and the Notify methods do not, so a
 * change made by the host is not reported back to it from here.
 */
#include "plugin-host/vst2/VSTHostParams.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "datamodel/CaptureParam.h"

namespace Wexel::Audio::VSTHost {

using namespace Vst2;
using DataModel::Objects::FormatParamValue;
using DataModel::Objects::ParseParamValue;

namespace {

// Integer, for the percent texts.
constexpr int kIntegerType = 1;
constexpr int kRealType = 2;

// The caller owns the result and must release it with delete[].
char* CopyText(const char* text) {
  const std::size_t length = std::strlen(text);
  char* copy = new char[length + 1];
  std::memcpy(copy, text, length + 1);
  return copy;
}

}  // namespace

void CVSTParamInfoAdapter::ReadTexts() {
  if (!m_item.GetEffect()) return;
  char text[kVstHostTextSize] = {};
  m_item.Dispatch(effGetParamName, m_item.GetIndex(), 0, text, 0.0f);
  text[kVstHostTextSize - 1] = 0;
  m_name = text;
  std::memset(text, 0, sizeof text);
  m_item.Dispatch(effGetParamLabel, m_item.GetIndex(), 0, text, 0.0f);
  text[kVstHostTextSize - 1] = 0;
  m_unit = text;
  if (m_extensions) {
    std::memset(text, 0, sizeof text);
    // Asks for the text of value 0 as a trial: if the plug-in answers with text, its own label
    // stays as the unit; otherwise the unit becomes percent.
    const VstIntPtr answer =
        m_item.Dispatch(effVendorSpecific, effGetParamDisplay, m_item.GetIndex(), text, 0.0f);
    if (answer >= kCockosRequestAnswer && text[0]) {
      m_percent = false;
      return;
    }
  }
  m_percent = true;
  m_unit = "%";
}

void CVSTParamInfoAdapter::ValueToText(double value, char** text) const {
  *text = nullptr;
  if (!m_item.GetEffect()) return;
  if (m_extensions) {
    char buffer[kVstHostTextSize] = {};
    const VstIntPtr answer =
        m_item.Dispatch(effVendorSpecific, effGetParamDisplay, m_item.GetIndex(), buffer, float(value));
    buffer[kVstHostTextSize - 1] = 0;
    if (answer >= kCockosRequestAnswer && buffer[0]) {
      *text = CopyText(buffer);
      return;
    }
  }
  // 0.5 is printed as 50, matching the percent unit set in ReadTexts.
  FormatParamValue(value * 100.0, text, kIntegerType);
}

bool CVSTParamInfoAdapter::TextToValue(const char* text, double* value) const {
  if (m_item.GetEffect() && text && m_extensions) {
    char buffer[kVstHostTextSize] = {};
    std::strncpy(buffer, text, kVstHostTextSize - 1);
    // The buffer goes both ways: the user's text in, and the parameter value as a number out,
    // which is taken without the percent scaling.
    const VstIntPtr answer =
        m_item.Dispatch(effVendorSpecific, effString2Parameter, m_item.GetIndex(), buffer, 0.0f);
    if (answer >= kCockosRequestAnswer && buffer[0]) {
      double parsed = 0.0;
      if (ParseParamValue(buffer, &parsed, kRealType)) {
        *value = parsed;
        return true;
      }
    }
  }
  if (!m_percent) return false;
  double parsed = 0.0;
  if (!ParseParamValue(text, &parsed, kRealType)) return false;
  *value = parsed * 0.01;
  return true;
}

CVSTHostParamAdapter::CVSTHostParamAdapter(AEffect* effect, audioMasterCallback host, int index)
    : m_index(index), m_effect(effect), m_host(host), m_info(*this) {
  m_info.ReadTexts();
  char label[kVstHostTextSize] = {};
  // Kept apart from the unit in m_info, which ReadTexts may have replaced by the percent sign.
  Dispatch(effGetParamLabel, index, 0, label, 0.0f);
  label[kVstHostTextSize - 1] = 0;
  m_label = label;
}

VstIntPtr CVSTHostParamAdapter::Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                         float opt) const {
  return m_effect ? m_effect->dispatcher(m_effect, opcode, index, value, ptr, opt) : 0;
}

double CVSTHostParamAdapter::GetValue() const {
  return m_effect ? double(m_effect->getParameter(m_effect, m_index)) : 0.0;
}

void CVSTHostParamAdapter::SetValue(double value) {
  if (!m_effect) return;
  // Narrowed before comparing: 0.1 as a double differs from the float the effect stores, so
  // setting it again would report a change each time.
  const float v = float(value);
  const float current = m_effect->getParameter(m_effect, m_index);
  // An unordered comparison counts as equal.
  if (!(current < v || current > v)) return;
  m_effect->setParameter(m_effect, m_index, v);
  if (m_host) m_host(m_effect, audioMasterAutomate, m_index, 0, nullptr, v);
}

void CVSTHostParamAdapter::SetValueFromHost(double value) {
  if (m_effect) m_effect->setParameter(m_effect, m_index, float(value));
}

void CVSTHostParamAdapter::SetValueFromText(const char* text) {
  if (!text) return;
  // A nonzero answer means that the plug-in has set the value itself. Otherwise the text is read
  // as percent and limited, so 150 gives 1.0.
  if (Dispatch(effString2Parameter, m_index, 0, const_cast<char*>(text), 0.0f) != 0) return;
  double parsed = 0.0;
  if (!ParseParamValue(text, &parsed, kRealType)) return;
  SetValue(std::clamp(parsed * 0.01, 0.0, 1.0));
}

void CVSTHostParamAdapter::BeginCapture() {
  if (m_capturing.load()) return;
  // Set before the callback, so a nested BeginCapture returns at once.
  m_capturing.store(true);
  if (m_host) m_host(m_effect, audioMasterBeginEdit, m_index, 0, nullptr, 0.0f);
}

void CVSTHostParamAdapter::EndCapture() {
  if (!m_capturing.load()) return;
  m_capturing.store(false);
  if (m_host) m_host(m_effect, audioMasterEndEdit, m_index, 0, nullptr, 0.0f);
}

void CVSTHostParamAdapter::NotifyBeginEdit() {
  m_capturing.store(true);
  m_beginCapture.Notify();
}

void CVSTHostParamAdapter::NotifyEndEdit() {
  m_capturing.store(false);
  m_endCapture.Notify();
}

char* CVSTHostParamAdapter::GetValueAsText() const {
  char text[kVstHostTextSize + 1] = {};
  Dispatch(effGetParamDisplay, m_index, 0, text, 0.0f);
  text[kVstHostTextSize] = 0;
  if (text[0]) {
    std::string shown = text;
    // An answer of -6.0 with the label dB gives -6.0 dB; an empty answer falls through to the
    // percent number.
    if (!m_label.empty()) shown += " " + m_label;
    return CopyText(shown.c_str());
  }
  char* printed = nullptr;
  FormatParamValue(GetValue() * 100.0, &printed, kIntegerType);
  return printed;
}

void CVSTHostParamAdapter::SetExtensionFlag(bool on) {
  if (on == m_info.UsesExtensions()) return;
  m_info.SetExtensionFlag(on);
  // The unit depends on the flag, so the texts are read again.
  m_info.ReadTexts();
}

CVSTHostParamsAdapter::CVSTHostParamsAdapter(AEffect* effect, audioMasterCallback host) {
  const int count = effect ? std::max(effect->numParams, 0) : 0;
  m_items.reserve(std::size_t(count));
  // Items are held by pointer because each m_info refers back to its own item, which therefore
  // must not move. A null effect or a negative count gives an empty list.
  for (int i = 0; i < count; ++i) m_items.push_back(std::make_unique<CVSTHostParamAdapter>(effect, host, i));
}

}  // namespace Wexel::Audio::VSTHost
