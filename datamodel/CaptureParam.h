// Live parameters: a number clamped into its description's range, thread-safe or
// single-threaded.
#pragma once

#include "core/MTEventProvider.h"
#include "datamodel/CaptureObject.h"

namespace Wexel::DataModel::Objects {

// min(max(x, minimum), maximum): raised to the minimum first, then capped, so a
// minimum above the maximum gives the maximum and a NaN gives the maximum.
double ClampParamValue(double value, double min, double max) noexcept;

// Parses text with the description's converter; on success clamps it into the range
// and sets it (SetValue); false, and nothing changed, when the text is unreadable.
bool SetParamValueFromText(ICaptureParam& param, const char* text);

// The parameter shared between threads (the plug-in's input parameters): the value is
// an atomic double, read without a lock; setters run under the owner's lock when one
// is given. A change of the description re-applies the value, clamping it into a
// narrowed range.
class CMTCaptureParam : public TCaptureObject<IConstParamInfo, CParamInfo, System::CMTEventProvider> {
 public:
  explicit CMTCaptureParam(Core::ILock* lock = nullptr);
  CMTCaptureParam(const CMTCaptureParam&) = delete;
  CMTCaptureParam& operator=(const CMTCaptureParam&) = delete;
  ~CMTCaptureParam() override;

 protected:
  void ApplyValue(double value) override;

 private:
  void OnInfoChanged();

  Core::TCommand<CMTCaptureParam> m_infoListener{this, &CMTCaptureParam::OnInfoChanged};
};

// The parameter of one thread (the skin model's parameters). Clipping may be turned
// off, then any value is stored as given (text input is still clamped).
class CCaptureParam : public TCaptureObject<IConstParamInfo, CParamInfo, Core::CEventProvider> {
 public:
  CCaptureParam();
  CCaptureParam(const CCaptureParam&) = delete;
  CCaptureParam& operator=(const CCaptureParam&) = delete;
  ~CCaptureParam() override;

  void SetValueClipping(bool on) noexcept { m_clipping = on; }
  bool GetValueClipping() const noexcept { return m_clipping; }

 protected:
  void ApplyValue(double value) override;

 private:
  void OnInfoChanged();

  bool m_clipping = true;
  Core::TCommand<CCaptureParam> m_infoListener{this, &CCaptureParam::OnInfoChanged};
};

}  // namespace Wexel::DataModel::Objects
