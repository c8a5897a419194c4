// The mapping between a parameter's values and a control's positions 0..1: range,
// response curve, logarithmic scale, reverse, discrete positions, zoom and offset.
// Every parameter, curve and surface binding embeds one per axis; a control never
// converts values itself.
#pragma once

#include <cstdint>

#include "core/Command.h"
#include "core/Disconnect.h"
#include "core/EventProvider.h"
#include "datamodel/CaptureObjectLink.h"
#include "datamodel/ParamInfo.h"
#include "math/Function.h"

namespace Wexel::DataModel::Controls {

class IParamViewerConfig {
 public:
  virtual const IConstParamInfo* GetParamInfo() const = 0;
  // The functions are shared and never owned.
  virtual void SetResponseCurveFunctions(const Math::IFunction* positionToValue,
                                         const Math::IFunction* valueToPosition) = 0;
  // A response-curve code (EParamValueCurve); unknown codes are linear.
  virtual void SetResponseCurve(int code) = 0;
  virtual void SetLogScale(bool on) = 0;
  virtual void SetUseParameterCurve(bool on) = 0;
  // At least 1.
  virtual void SetZoom(double zoom) = 0;
  virtual double GetZoom() const = 0;
  virtual void SetZoomOffset(double offset) = 0;
  virtual double GetZoomOffset() const = 0;
  virtual void SetPositionsZoomEnabled(bool on) = 0;
  virtual bool IsPositionsZoomEnabled() const = 0;
  virtual void SetPositionsZoomBaseFactor(int factor) = 0;
  virtual void SetMaxPositionsZoom(int factor) = 0;
  // -1: continuous; a stepped parameter never gets more positions than it has values.
  virtual void SetPositionsCount(int count) = 0;
  virtual int GetPositionsCount() const = 0;
  // The count the mapping quantises by (the positions zoom applied).
  virtual int GetZoomedPositionsCount() const = 0;
  // The positions inside the visible (zoomed) range, which user controls step by.
  virtual double GetEffectivePositionsCount() const = 0;
  virtual void ResetPositionsCount() = 0;
  virtual double GetDefaultPosition(bool clamp) const = 0;
  virtual double GetMaxPosition(bool clamp) const = 0;
  virtual double GetMinPosition(bool clamp) const = 0;
  // Never NaN: a non-finite result is position 0.
  virtual double ValueToPosition(double value, bool clamp) const = 0;
  // Never NaN; 0 without a description.
  virtual double PositionToValue(double position) const = 0;
  virtual Core::IEventProvider& GetConfigChangedEvents() = 0;
  virtual Core::TIArgEventProvider<double>& GetZoomChangedEvents() = 0;
  virtual Core::TIArgEventProvider<double>& GetZoomOffsetChangedEvents() = 0;
  virtual Core::IEventProvider& GetParamInfoChangedEvents() = 0;
  virtual ~IParamViewerConfig() = default;
};

// The natural positions count of a description: 2 for the two switch types, max - min + 1
// for integers, -1 (continuous) for real and unknown types and without a description.
int NaturalPositionsCount(const IConstParamInfo* info) noexcept;

class CParamViewerConfig : public virtual IParamViewerConfig,
                           public virtual IReverse,
                           public virtual Core::IDisconnect {
 public:
  explicit CParamViewerConfig(const IConstParamInfo* info = nullptr);
  CParamViewerConfig(const CParamViewerConfig&) = delete;
  CParamViewerConfig& operator=(const CParamViewerConfig&) = delete;
  ~CParamViewerConfig() override;

  // Applies the positions-count rule without notifying; true when the stored count changed.
  virtual bool StorePositionsCount(int requested);

  // Follows the description (null: none), recomputes the range and positions and notifies
  // configuration-changed, then description-changed.
  void SetParamInfo(const IConstParamInfo* info);

  const IConstParamInfo* GetParamInfo() const override { return m_info; }
  void SetResponseCurveFunctions(const Math::IFunction* positionToValue,
                                 const Math::IFunction* valueToPosition) override;
  void SetResponseCurve(int code) override;
  void SetLogScale(bool on) override;
  bool IsLogScale() const noexcept { return m_logScale; }
  void SetUseParameterCurve(bool on) override;
  bool IsUsingParameterCurve() const noexcept { return m_useParameterCurve; }
  void SetZoom(double zoom) override;
  double GetZoom() const override { return m_zoom; }
  void SetZoomOffset(double offset) override;
  double GetZoomOffset() const override { return m_zoomOffset; }
  void SetPositionsZoomEnabled(bool on) override;
  bool IsPositionsZoomEnabled() const override { return m_positionsZoomEnabled; }
  void SetPositionsZoomBaseFactor(int factor) override;
  double GetPositionsZoomBaseFactor() const noexcept { return m_positionsZoomBase; }
  void SetMaxPositionsZoom(int factor) override;
  double GetMaxPositionsZoom() const noexcept { return m_maxPositionsZoom; }
  void SetPositionsCount(int count) override;
  int GetPositionsCount() const override { return m_positionsCount; }
  int GetZoomedPositionsCount() const override;
  double GetEffectivePositionsCount() const override;
  void ResetPositionsCount() override;
  double GetDefaultPosition(bool clamp) const override;
  double GetMaxPosition(bool clamp) const override;
  double GetMinPosition(bool clamp) const override;
  double ValueToPosition(double value, bool clamp) const override;
  double PositionToValue(double position) const override;
  Core::IEventProvider& GetConfigChangedEvents() override { return m_configChanged; }
  Core::TIArgEventProvider<double>& GetZoomChangedEvents() override { return m_zoomChanged; }
  Core::TIArgEventProvider<double>& GetZoomOffsetChangedEvents() override { return m_offsetChanged; }
  Core::IEventProvider& GetParamInfoChangedEvents() override { return m_infoChanged; }

  void SetReverse(bool reverse) override;
  bool IsReverse() const override { return m_reverse; }
  Core::IEventProvider& GetReverseChangedEvent() override { return m_reverseChanged; }

  // Stops following the description and forgets it, without recomputing.
  void Disconnect() override;

  // The positions zoom factor (at least 1).
  double GetPositionsZoomFactor() const;

 protected:
  void NotifyConfigChanged() { m_configChanged.Notify(); }

 private:
  void DetachParamInfo();
  void OnParamInfoChanged();
  void UpdateFromParamInfo();
  double Normalize(double value) const;
  double Denormalize(double normalized) const;

  std::int32_t m_positionsCount = -1;
  bool m_reverse = false;
  bool m_logScale = false;
  const IConstParamInfo* m_info = nullptr;
  Core::CEventProvider m_reverseChanged;
  Core::TArgEventProvider<double> m_zoomChanged;
  Core::TArgEventProvider<double> m_offsetChanged;
  Core::CEventProvider m_configChanged;
  Core::CEventProvider m_infoChanged;
  const Math::IFunction* m_positionToValue = nullptr;
  const Math::IFunction* m_valueToPosition = nullptr;
  double m_zoom = 1.0;
  double m_zoomOffset = 0.0;
  double m_positionsZoomBase = 1.0;
  double m_maxPositionsZoom = -1.0;
  double m_min = 0.0;
  double m_max = 0.0;
  double m_inverseRange = 0.0;
  double m_inverseLogRatio = 0.0;
  double m_rangeRatio = 1.0;
  // A logarithmic scale needs a range of positive numbers; otherwise it maps every
  // value to 0 and every position to min.
  bool m_logUsable = false;
  double m_zoomShift = 0.0;
  double m_inverseZoom = 1.0;
  Core::TCommand<CParamViewerConfig> m_infoListener{this, &CParamViewerConfig::OnParamInfoChanged};
  bool m_positionsZoomEnabled = false;
  bool m_useParameterCurve = true;
};

}  // namespace Wexel::DataModel::Controls
