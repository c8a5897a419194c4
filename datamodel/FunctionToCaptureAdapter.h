// A formula's function seen by the data model as a read-only captured curve or
// surface, for the formula objects whose owner changes what the function evaluates to.
#pragma once

#include "datamodel/CaptureObject.h"
#include "datamodel/CurveInfo.h"
#include "math/Function.h"

namespace Wexel::DataModel::Objects {

template <class TFunction, class TConstInfo, class TInfo>
class TFunctionToCaptureAdapter : public virtual TIConstCaptureObject<const TFunction&, TConstInfo> {
 public:
  // The function stays its owner's (ownership is not taken).
  TFunctionToCaptureAdapter(const TFunction* function, int /*ownership*/) : m_function(function) {}
  TFunctionToCaptureAdapter(const TFunctionToCaptureAdapter&) = delete;
  TFunctionToCaptureAdapter& operator=(const TFunctionToCaptureAdapter&) = delete;

  const TFunction& GetValue() const override { return *m_function; }
  Core::IEventProvider& GetValueChangedEvents() const override { return m_valueChanged; }
  Core::IEventProvider& GetBeginCaptureEvents() const override { return m_beginCapture; }
  Core::IEventProvider& GetEndCaptureEvents() const override { return m_endCapture; }
  bool IsCapturing() const override { return m_capturing; }
  const TConstInfo& GetInfo() const override { return m_info; }
  const TConstInfo& GetConstInfo() const override { return m_info; }
  char* GetValueAsText() const override { return Core::DuplicateString(m_info.GetName()); }
  // The description, for its builder to fill.
  TInfo& GetInfoObject() noexcept { return m_info; }

 protected:
  void FireValueChanged() { m_valueChanged.Notify(); }
  void SetCapturing(bool capturing) {
    if (capturing == m_capturing) return;
    m_capturing = capturing;
    (capturing ? m_beginCapture : m_endCapture).Notify();
  }

 private:
  const TFunction* m_function;
  TInfo m_info;
  bool m_capturing = false;
  mutable Core::CEventProvider m_valueChanged;
  mutable Core::CEventProvider m_beginCapture;
  mutable Core::CEventProvider m_endCapture;
};

using CFunctionToCaptureCurveAdapter =
    TFunctionToCaptureAdapter<Math::IFunction, IConstCurveInfo, CCurveInfo>;
using CFunctionToCaptureSurfaceAdapter =
    TFunctionToCaptureAdapter<Math::IBinaryFunction, IConstSurfaceInfo, CSurfaceInfo>;

}  // namespace Wexel::DataModel::Objects
