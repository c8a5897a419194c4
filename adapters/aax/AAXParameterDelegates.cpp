/*
 * Routes the AAX parameter's scaling and text callbacks to the framework's own conversions. The
 * taper only refers to its description and control setting, which must outlive it and its clones;
 * the display delegate owns copies of its converter and unit and depends on neither original.
 */
#include "adapters/aax/AAXParameterDelegates.h"

#include <cmath>

#include "core/CharString.h"
#include "datamodel/PositionMapper.h"

namespace WexelExt::AAXPlugin {

namespace Objects = Wexel::DataModel::Objects;

CAAXParameterSteps GetAAXParameterSteps(const Wexel::DataModel::IConstParamInfo& info) noexcept {
  switch (info.GetType()) {
    case Wexel::DataModel::kBoolean:
    case Wexel::DataModel::kTwoState:
      return {2, AAX_eParameterType_Discrete};
    case Wexel::DataModel::kInteger:
      // Both ends of the range count, hence 1, and the other 0.5 rounds before the cast truncates:
      // 0 to 10 gives 11.5, so 11 steps. The absolute value allows a maximum below the minimum.
      return {std::int32_t(std::fabs(info.GetMax() - info.GetMin()) + 1.5), AAX_eParameterType_Discrete};
    case Wexel::DataModel::kReal:
      return {1024, AAX_eParameterType_Continuous};
    default:
      return {1024, AAX_eParameterType_Discrete};
  }
}

double CAAXCustomTaperDelegate::ConstrainRealValue(double value) const {
  return Objects::QuantizeParamValue(value, m_info.GetMin(), m_info.GetMax(), m_info.GetType());
}

double CAAXCustomTaperDelegate::NormalizedToReal(double normalized) const {
  return Objects::ControlPositionToValue(m_info, m_setting, normalized);
}

double CAAXCustomTaperDelegate::RealToNormalized(double real) const {
  return Objects::ValueToControlPosition(m_info, m_setting, real);
}

CAAXPluginDisplayDelegate::CAAXPluginDisplayDelegate(const Objects::IParamValueToText* converter,
                                                     const char* unit)
    : m_converter(converter ? converter->Clone() : nullptr), m_unit(unit ? unit : "") {}

CAAXPluginDisplayDelegate* CAAXPluginDisplayDelegate::Clone() const {
  // The constructor clones the converter again, so no two delegates share one.
  return new CAAXPluginDisplayDelegate(m_converter.get(), m_unit.c_str());
}

bool CAAXPluginDisplayDelegate::ValueToString(double value, std::string* text) const {
  // Without a converter the text is left as it was and the call still reports success, whereas
  // StringToValue reports failure.
  if (!m_converter || !text) return true;
  char* converted = nullptr;
  m_converter->ValueToText(value, &converted);
  // The converter hands over a new array; owning it here frees it even if building the string
  // throws.
  const std::unique_ptr<char[]> owned(converted);
  *text = converted ? converted : "";
  if (!m_unit.empty()) *text += " " + m_unit;
  return true;
}

bool CAAXPluginDisplayDelegate::ValueToString(double value, std::int32_t maxChars, std::string* text) const {
  if (!m_converter || !text) return true;
  std::string full;
  // The unit is appended before shortening, so it counts towards maxChars and may itself be
  // shortened.
  ValueToString(value, &full);
  Wexel::Core::TDynamicVector<char> shortened;
  Wexel::Core::ShortenString(shortened, full.c_str(), maxChars, nullptr, false);
  *text = shortened.CStr();
  return true;
}

bool CAAXPluginDisplayDelegate::StringToValue(const std::string& text, double* value) const {
  return m_converter && value && m_converter->TextToValue(text.c_str(), value);
}

}  // namespace WexelExt::AAXPlugin
