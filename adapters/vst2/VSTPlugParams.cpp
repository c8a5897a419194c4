// The effect's parameter operations: values, names, units, texts and the vendor-specific text
// requests of one host maker.
#include <charconv>
#include <string>

#include "adapters/vst2/VSTPlug.h"

namespace WexelExt::VSTPlugin {

using namespace Wexel::Vst2;

namespace {

constexpr std::size_t kParamTextSize = 24;
// The vendor-specific text requests carry longer buffers.
constexpr std::size_t kVendorTextSize = 128;

}  // namespace

// The host sees one flat list with the inputs first and the outputs after them. With m_inputCount
// 4 and m_outputCount 2, index 3 is the last input, 4 is output 0 and 5 is output 1; 6 or -1 gives
// null, which callers must check.
CVSTParamAdapter* CVSTPlug::Adapter(int index) noexcept {
  if (InputIndex(index)) return &m_inputParams->Adapter(index);
  if (index >= m_inputCount && index < m_inputCount + m_outputCount)
    return &m_outputParams->Adapter(index - m_inputCount);
  return nullptr;
}

void CVSTPlug::setParameter(VstInt32 index, float value) {
  CVSTParamAdapter* adapter = Adapter(index);
  if (!adapter) return;
  adapter->SetNormalized(value);
  // Parameter 0 is the bypass switch, and m_bypassed must follow it wherever its value is set. The
  // comparison is strict, so a value of exactly 0.5 leaves bypass off.
  if (index == 0) m_bypassed.store(adapter->GetValue() > 0.5);
}

float CVSTPlug::getParameter(VstInt32 index) {
  const CVSTParamAdapter* adapter = Adapter(index);
  return adapter ? adapter->GetNormalized() : 0.0f;
}

void CVSTPlug::setParameterAutomated(VstInt32 index, float value) {
  const CVSTParamAdapter* adapter = Adapter(index);
  // An output whose setting has automation disabled is stored directly and skips the base class's
  // automated path; inputs, and outputs without a setting, still take that path.
  if (adapter && index >= m_inputCount && adapter->GetSetting() &&
      !adapter->GetSetting()->IsAutomationEnabled()) {
    setParameter(index, value);
    return;
  }
  CVstEffectBase::setParameterAutomated(index, value);
}

void CVSTPlug::getParameterName(VstInt32 index, char* text) {
  const CVSTParamAdapter* adapter = Adapter(index);
  if (index == 0) {
    CopyVstString(text, "Bypass", kParamTextSize);
  } else if (!adapter) {
    CopyVstString(text, "Unknown", kParamTextSize);
  } else if (InputIndex(index)) {
    CopyVstString(text, adapter->GetInfo().GetName(), kParamTextSize);
  } else {
    // The null check is needed because building a std::string from a null pointer is undefined. A
    // name "Gain" is shown as "OUT:Gain".
    const std::string name =
        std::string("OUT:") + (adapter->GetInfo().GetName() ? adapter->GetInfo().GetName() : "");
    CopyVstString(text, name.c_str(), kParamTextSize);
  }
}

void CVSTPlug::getParameterLabel(VstInt32 index, char* text) {
  const CVSTParamAdapter* adapter = Adapter(index);
  CopyVstString(text, index == 0 || !adapter ? "" : adapter->GetInfo().GetUnit(), kParamTextSize);
}

void CVSTPlug::getParameterDisplay(VstInt32 index, char* text) {
  const CVSTParamAdapter* adapter = Adapter(index);
  if (index == 0)
    CopyVstString(text, m_bypassed.load() ? "On" : "Off", kParamTextSize);
  else if (adapter)
    adapter->ValueText(adapter->GetValue(), text, kParamTextSize);
  else
    CopyVstString(text, "", kParamTextSize);
}

bool CVSTPlug::string2parameter(VstInt32 index, char* text) {
  CVSTParamAdapter* adapter = Adapter(index);
  double plain = 0.0;
  // Null text, an unknown index or text that does not parse leaves the parameter as it was.
  if (text && adapter && adapter->TextToValue(text, plain)) {
    adapter->SetValueAndNotify(plain);
    if (index == 0) m_bypassed.store(adapter->GetValue() > 0.5);
  }
  return true;
}

VstIntPtr CVSTPlug::vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  // Here index holds the requested opcode and value holds the parameter index.
  if (index != effGetParamDisplay && index != effString2Parameter) return 0;
  char* text = static_cast<char*>(ptr);
  CVSTParamAdapter* adapter = Adapter(VstInt32(value));
  if (!text || !adapter) return kCockosRequestAnswer;
  if (index == effGetParamDisplay) {
    if (value == 0)
      CopyVstString(text, m_bypassed.load() ? "On" : "Off", kVendorTextSize);
    else
      adapter->ValueText(adapter->ToPlain(opt), text, kVendorTextSize);
    return kCockosRequestAnswer;
  }
  // The buffer is both input and output, so parsing must finish before the result overwrites it.
  // Unlike string2parameter, this only converts and stores nothing in the parameter. A normalized
  // 0.5 is returned as "0.500000"; to_chars writes no terminator, so one byte is held back for the
  // zero.
  double plain = 0.0;
  if (!adapter->TextToValue(text, plain)) return 0;
  // Printed as "%f" would, whatever locale the host set.
  const auto printed = std::to_chars(text, text + kVendorTextSize - 1, adapter->ToNormalized(plain),
                                     std::chars_format::fixed, 6);
  *printed.ptr = 0;
  return kCockosRequestAnswer;
}

}  // namespace WexelExt::VSTPlugin
