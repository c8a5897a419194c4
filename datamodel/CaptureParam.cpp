#include "datamodel/CaptureParam.h"

namespace Wexel::DataModel {

char* TCaptureKind<IConstParamInfo>::ValueAsText(const IConstParamInfo& info, double value) {
  return Objects::ParamValueToTextWithUnit(info, value);
}

void TCaptureKind<IConstParamInfo>::SetFromText(ICaptureParam& object, const char* text) {
  Objects::SetParamValueFromText(object, text);
}

char* TCaptureKind<IConstStringInfo>::ValueAsText(const IConstStringInfo&, const char* value) {
  return Core::DuplicateString(value ? value : "");
}

}  // namespace Wexel::DataModel

namespace Wexel::DataModel::Objects {

double ClampParamValue(double value, double min, double max) noexcept {
  double y = value < min ? min : value;
  return y < max ? y : max;
}

bool SetParamValueFromText(ICaptureParam& param, const char* text) {
  const IConstParamInfo& info = param.GetInfo();
  const IParamValueToText* converter = info.GetValueToText();
  double value = 0;
  const bool parsed =
      converter ? converter->TextToValue(text, &value) : ParseParamValue(text, &value, info.GetType());
  if (!parsed) return false;
  param.SetValue(ClampParamValue(value, info.GetMin(), info.GetMax()));
  return true;
}

// ---------------------------------------------------------------- CMTCaptureParam

CMTCaptureParam::CMTCaptureParam(Core::ILock* lock) : TCaptureObject(lock) {
  m_info.GetChangedEventProvider().AddListener(&m_infoListener);
}

CMTCaptureParam::~CMTCaptureParam() { m_info.GetChangedEventProvider().RemoveListener(&m_infoListener); }

void CMTCaptureParam::ApplyValue(double value) {
  m_value.SetValue(ClampParamValue(value, m_info.GetMin(), m_info.GetMax()));
}

void CMTCaptureParam::OnInfoChanged() {
  COptionalLockScope scope(m_lock);
  ApplyValue(m_value.GetValue());
}

// ---------------------------------------------------------------- CCaptureParam

CCaptureParam::CCaptureParam() : TCaptureObject(nullptr) {
  m_info.GetChangedEventProvider().AddListener(&m_infoListener);
}

CCaptureParam::~CCaptureParam() { m_info.GetChangedEventProvider().RemoveListener(&m_infoListener); }

void CCaptureParam::ApplyValue(double value) {
  m_value.SetValue(m_clipping ? ClampParamValue(value, m_info.GetMin(), m_info.GetMax()) : value);
}

void CCaptureParam::OnInfoChanged() { ApplyValue(m_value.GetValue()); }

}  // namespace Wexel::DataModel::Objects
