// A formula constant seen by the data model as a read-only captured parameter.
#pragma once

#include "core/Ownership.h"
#include "datamodel/CaptureObject.h"
#include "math/Function.h"

namespace Wexel::DataModel::Objects {

// Its description is real (type 2) with range, default 0 and no name, unit or
// comment; a plain constant never changes, so its events fire only for owners that
// change the constant (formula parameters).
class CConstantToCaptureParamAdapter : public virtual TIConstCaptureObject<double, IConstParamInfo> {
 public:
  // Without a constant a new constant 0 is made and owned; ownership 1 owns constant.
  explicit CConstantToCaptureParamAdapter(Math::IConstant* constant = nullptr, int ownership = 1);
  CConstantToCaptureParamAdapter(const CConstantToCaptureParamAdapter&) = delete;
  CConstantToCaptureParamAdapter& operator=(const CConstantToCaptureParamAdapter&) = delete;
  ~CConstantToCaptureParamAdapter() override = default;

  double GetValue() const override { return m_constant.Get()->GetValue(); }
  Core::IEventProvider& GetValueChangedEvents() const override { return m_valueChanged; }
  Core::IEventProvider& GetBeginCaptureEvents() const override { return m_beginCapture; }
  Core::IEventProvider& GetEndCaptureEvents() const override { return m_endCapture; }
  bool IsCapturing() const override { return m_capturing; }
  const IConstParamInfo& GetInfo() const override { return m_info; }
  const IConstParamInfo& GetConstInfo() const override { return m_info; }
  // The description's text of the value with its unit; a new[] text.
  char* GetValueAsText() const override;

  const Math::IConstant* GetConstant() const noexcept { return m_constant.Get(); }
  // The description, for its builder to fill.
  CParamInfo& GetInfoObject() noexcept { return m_info; }

 protected:
  // For owners that change what the constant evaluates to.
  void FireValueChanged() { m_valueChanged.Notify(); }
  void SetCapturing(bool capturing) {
    if (capturing == m_capturing) return;
    m_capturing = capturing;
    (capturing ? m_beginCapture : m_endCapture).Notify();
  }

 private:
  CParamInfo m_info{kReal, 0, 0, 0};
  Core::TOwnershipWithClone<Math::IConstant> m_constant;
  bool m_capturing = false;
  mutable Core::CEventProvider m_valueChanged;
  mutable Core::CEventProvider m_beginCapture;
  mutable Core::CEventProvider m_endCapture;
};

}  // namespace Wexel::DataModel::Objects
