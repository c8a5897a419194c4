#include "datamodel/ParamTextEnumValueBuilderString.h"

#include <cstring>

#include "core/TextFunctions.h"

namespace Wexel::DataModel::Objects {

CParamTextEnumValueBuilderString::CParamTextEnumValueBuilderString(IParamInfo* param,
                                                                   IParamValueToText* fallback)
    : TSTCaptureStringBase(nullptr), CCaptureString(nullptr), m_fallback(fallback), m_param(param) {
  GetInfoObject().SetName("Enum Values");
  if (m_param) {
    if (m_fallback) m_param->SetValueToText(m_fallback, 0);
    m_param->GetChangedEventProvider().AddListener(&m_paramListener);
  }
}

CParamTextEnumValueBuilderString::~CParamTextEnumValueBuilderString() {
  Disconnect();
  delete m_fallback;
}

void CParamTextEnumValueBuilderString::Disconnect() {
  if (!m_param) return;
  m_param->GetChangedEventProvider().RemoveListener(&m_paramListener);
  const IParamValueToText* lent = m_param->GetValueToText();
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

int CParamTextEnumValueBuilderString::FirstValue() const {
  const double min = m_param->GetMin();
  return static_cast<int>(min >= 0 ? min + 0.5 : min - 0.5);
}

void CParamTextEnumValueBuilderString::Rebuild() {
  if (!m_param) return;
  const int first = FirstValue();
  const char* text = GetValue();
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
  const int first = FirstValue();
  if (first != m_enumeration.GetFirstValue()) m_enumeration.SetItems(GetValue(), first);
}

}  // namespace Wexel::DataModel::Objects
