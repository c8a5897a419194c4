// The single links of the five value kinds; the parameter link maps the value.
#pragma once

#include <cstdint>

#include "core/Ownership.h"
#include "datamodel/CaptureObject.h"
#include "datamodel/CaptureObjectLink.h"
#include "math/Function.h"

namespace Wexel::DataModel::Objects {

using TParamLinkBase = TCaptureObjectLink<IConstCaptureParam, ICaptureParam>;

// The parameter link. The transform of a source value x:
// - normalized: p = source mapper's position of x, y = f(p), reversed y = 1 - y,
//   result = target mapper's value at y;
// - otherwise: y = f(x), reversed y = max - y + min of the target.
// The result is not clamped. In difference mode the target moves by the change of
// the transformed source value and is kept within its range.
// The setters write the target at once (unless trigger on modify is set), also
// while the link is disabled or paused.
class CCaptureParamLink : public TParamLinkBase, public virtual IReverse {
 public:
  CCaptureParamLink(IConstCaptureParam* source = nullptr, ICaptureParam* target = nullptr);
  CCaptureParamLink(const CCaptureParamLink&) = delete;
  CCaptureParamLink& operator=(const CCaptureParamLink&) = delete;
  ~CCaptureParamLink() override;

  // The function is required; ownership 1 hands it to the link.
  void SetMappingFunction(const Math::IFunction* function, int ownership);
  const Math::IFunction& GetMappingFunction() const noexcept { return *m_mapping.Get(); }
  // The mapping function of a response-curve code (the shared object, not owned).
  void SetResponseCurve(std::int32_t code);
  void SetNormalized(bool normalized);
  bool IsNormalized() const noexcept { return m_normalized; }
  void SetDiffMode(bool diff);
  bool IsDiffMode() const noexcept { return m_diffMode; }

  void SetReverse(bool reverse) override;
  bool IsReverse() const override { return m_reverse; }
  Core::IEventProvider& GetReverseChangedEvent() override { return m_reverseChanged; }

  // The transform of one source value into a target value (needs source and target
  // in normalized mode; without them the value is returned as is).
  double Transform(double x) const;

  void Update() override;

 protected:
  void OnEnabled() override;
  void OnTargetChanging() override;
  void OnTargetChanged() override;

 private:
  void OnDescriptionChanged();
  void ListenToTargetDescription();

  Core::TOwnership<const Math::IFunction> m_mapping;
  bool m_reverse = false;
  Core::CEventProvider m_reverseChanged;
  bool m_normalized = false;
  bool m_diffMode = false;
  double m_lastSourceValue = 0.0;
  Core::TCommand<CCaptureParamLink> m_descriptionListener{this, &CCaptureParamLink::OnDescriptionChanged};
  const IConstParamInfo* m_listenedInfo = nullptr;
};

// The copying links of the other kinds.
using CCaptureCurveLink = TCaptureObjectLink<IConstCaptureCurve, ICaptureCurve>;
using CCaptureSurfaceLink = TCaptureObjectLink<IConstCaptureSurface, ICaptureSurface>;
using CCaptureStringLink = TCaptureObjectLink<IConstCaptureString, ICaptureString>;
using CCaptureCustomPropertyLink = TCaptureObjectLink<IConstCaptureCustomProperty, ICaptureCustomProperty>;

}  // namespace Wexel::DataModel::Objects
