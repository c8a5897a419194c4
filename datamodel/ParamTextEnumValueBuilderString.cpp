/*
 * Maps the items of a list text to consecutive integers of a parameter, starting at its rounded
 * minimum. A new list or out-of-bounds text goes through Rebuild, which lends the parameter the
 * enumeration or the fallback, while a change of the parameter renumbers the items if the rounded
 * minimum moved. Both converters are lent unowned, so Disconnect has to leave a clone behind.
 */
#include "datamodel/ParamTextEnumValueBuilderString.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/TextFunctions.h"

namespace Wexel::DataModel::Objects {

CParamTextEnumValueBuilderString::CParamTextEnumValueBuilderString(IParamInfo* param,
                                                                   IParamValueToText* fallback)
    : TSTCaptureStringBase(nullptr), CCaptureString(nullptr), m_fallback(fallback), m_param(param) {
  GetInfoObject().SetName("Enum Values");
  if (m_param) {
    // Installed before the listener is added, so this change does not call back into
    // OnParamChanged.
    if (m_fallback) m_param->SetValueToText(m_fallback, 0);
    m_param->GetChangedEventProvider().AddListener(&m_paramListener);
  }
}

CParamTextEnumValueBuilderString::~CParamTextEnumValueBuilderString() {
  // Must precede the delete, because it may clone m_fallback.
  Disconnect();
  delete m_fallback;
}

void CParamTextEnumValueBuilderString::Disconnect() {
  if (!m_param) return;
  m_param->GetChangedEventProvider().RemoveListener(&m_paramListener);
  const IParamValueToText* lent = m_param->GetValueToText();
  // A converter that someone else has installed meanwhile is left alone.
  if (lent == &m_enumeration || (lent && lent == m_fallback)) m_param->SetValueToText(lent->Clone(), 1);
  m_param = nullptr;
}

void CParamTextEnumValueBuilderString::SetOutOfBoundsValue(const char* text) {
  m_enumeration.SetOutOfBoundsText(text);
  Rebuild();
}

void CParamTextEnumValueBuilderString::ApplyValue(const char* text) {
  CCaptureString::ApplyValue(text);
  Rebuild();
}

bool CParamTextEnumValueBuilderString::FirstValue(int& first) const {
  const double min = m_param->GetMin();
  // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
  const double rounded = min >= 0 ? std::floor(min + 0.5) : std::ceil(min - 0.5);
  // Also false for NaN.
  if (!(rounded >= std::numeric_limits<int>::min() && rounded <= std::numeric_limits<int>::max()))
    return false;
  first = static_cast<int>(rounded);
  return true;
}

void CParamTextEnumValueBuilderString::Rebuild() {
  if (!m_param) return;
  int first = 0;
  const char* text = GetValue();
  // A list whose values an int cannot number leaves the parameter as it is.
  if (!FirstValue(first)) return;
  // For "a;b;c" starting at 1 the last value is 3; 64 bits keep the sum from overflowing.
  const std::int64_t last = std::int64_t(first) + Core::CountOccurrences(text, ";");
  if (last > std::numeric_limits<int>::max()) return;
  // Comes before the setters below, whose notifications re-enter OnParamChanged; it then finds the
  // first value current.
  m_enumeration.SetItems(text, first);
  if (!Core::IsEmptyText(text) || !m_fallback) {
    m_param->SetValueToText(&m_enumeration, 0);
    m_param->SetMax(first + Core::CountOccurrences(text, ";"));
  } else {
    m_param->SetValueToText(m_fallback, 0);
  }
}

void CParamTextEnumValueBuilderString::OnParamChanged() {
  if (!m_param) return;
  int first = 0;
  if (!FirstValue(first)) return;
  const std::int64_t last = std::int64_t(first) + Core::CountOccurrences(GetValue(), ";");
  if (last > std::numeric_limits<int>::max()) return;
  if (first != m_enumeration.GetFirstValue()) m_enumeration.SetItems(GetValue(), first);
}

}  // namespace Wexel::DataModel::Objects
