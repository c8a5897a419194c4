/*
 * Both classes drop a write equal to the held text, so repeating a value notifies nobody.
 */
#include "datamodel/CaptureString.h"

namespace Wexel::DataModel::Objects {

void CMTCaptureString::ApplyValue(const char* text) {
  if (StringEquals()(m_value.GetValue(), text)) return;
  StoreText(text);
}

CCaptureString::CCaptureString(const char* text) : TSTCaptureStringBase(nullptr) {
  m_value.SetValue(text ? text : "");
}

void CCaptureString::ApplyValue(const char* text) {
  if (StringEquals()(m_value.GetValue(), text)) return;
  StoreText(text);
  // StoreText is silent here, so listeners are told once the new text is stored.
  m_value.GetEventProvider().Notify();
}

}  // namespace Wexel::DataModel::Objects
