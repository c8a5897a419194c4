/*
 * Maps parameter values to widget positions and back. Going to a position, a value is normalized
 * (log, the parameter's own curve or linear), shaped by the response curve, reversed, snapped to
 * the steps, then zoomed; PositionToValue undoes this and rounds to the parameter type.
 * UpdateFromParamInfo caches the range factors that both directions use, and the zoom setters
 * cache theirs, so the caches must be updated before listeners are notified. The description and
 * the curve functions are held by pointer and must outlive their use here.
 */
#include "widgets/controls/bindings/ParamViewerConfig.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "datamodel/MappingFunctionPair.h"

namespace Wexel::DataModel::Controls {

namespace {

// A double count to an int, saturating (a huge range or factor would overflow the cast).
int SaturatedCount(double count) noexcept {
  // The negated comparison also catches NaN, which becomes INT_MAX instead of reaching an
  // undefined cast.
  if (!(count < static_cast<double>(INT_MAX))) return INT_MAX;
  if (!(count > static_cast<double>(INT_MIN))) return INT_MIN;
  return static_cast<int>(count);
}

double ClampUnit(double position) noexcept {
  // NaN fails the comparison and becomes 1; the infinities go to the nearer end.
  position = position < 1.0 ? position : 1.0;
  return position > 0.0 ? position : 0.0;
}

}  // namespace

// Number of distinct values of a stepped parameter, or -1 for a continuous one or none. An integer
// range of 0 to 10 gives 11.
int NaturalPositionsCount(const IConstParamInfo* info) noexcept {
  if (info == nullptr) return -1;
  switch (info->GetType()) {
    case kBoolean:
    case kTwoState:
      return 2;
    case kInteger: {
      const double count = std::trunc(info->GetMax() - info->GetMin() + 1.0);
      // An inverted or unreadable range is not a stepped one.
      if (!(count >= 1.0)) return -1;
      return SaturatedCount(count);
    }
    default:
      return -1;
  }
}

CParamViewerConfig::CParamViewerConfig(const IConstParamInfo* info) {
  // The curves are set first, since SetParamInfo notifies and listeners may map values straight
  // away.
  GetMappingFunctionPair(kCurveLinear, m_positionToValue, m_valueToPosition);
  SetParamInfo(info);
}

CParamViewerConfig::~CParamViewerConfig() { DetachParamInfo(); }

// Not virtual: the bindings' own Disconnect (a connect with none) ends here too.
void CParamViewerConfig::DetachParamInfo() {
  if (m_info != nullptr) m_info->GetChangedEventProvider().RemoveListener(&m_infoListener);
  m_info = nullptr;
}

void CParamViewerConfig::Disconnect() { DetachParamInfo(); }

void CParamViewerConfig::SetParamInfo(const IConstParamInfo* info) {
  DetachParamInfo();
  m_info = info;
  // With null, the cached range and the positions count keep their last values; only the
  // info-changed event is sent.
  if (m_info != nullptr) {
    m_info->GetChangedEventProvider().AddListener(&m_infoListener);
    UpdateFromParamInfo();
  }
  m_infoChanged.Notify();
}

void CParamViewerConfig::OnParamInfoChanged() { UpdateFromParamInfo(); }

// Needs a description: it is called only after a null check or from the listener, which is
// registered only while there is one.
void CParamViewerConfig::UpdateFromParamInfo() {
  const int natural = NaturalPositionsCount(m_info);
  // A continuous description keeps a count that was set explicitly.
  if (natural != -1) m_positionsCount = natural;
  m_min = m_info->GetMin();
  m_max = m_info->GetMax();
  const double range = m_max - m_min;
  // A zero factor puts every value of an empty or unbounded range at normalized 0 instead of
  // dividing by zero.
  m_inverseRange = (std::isfinite(range) && range != 0.0) ? 1.0 / range : 0.0;
  m_inverseLogRatio = 0.0;
  // A logarithm needs both ends above zero. For 20 to 20000 the ratio is 1000, so 200 normalizes
  // to ln 10 / ln 1000, a third.
  m_logUsable = m_min > 0.0 && m_max > 0.0 && std::isfinite(m_min) && std::isfinite(m_max);
  if (m_logUsable) {
    m_rangeRatio = m_max / m_min;
    if (m_rangeRatio != 1.0) m_inverseLogRatio = 1.0 / std::log(m_rangeRatio);
  }
  NotifyConfigChanged();
}

// The two functions should be inverses of each other, or a position will not survive the round
// trip; null stands for the identity.
void CParamViewerConfig::SetResponseCurveFunctions(const Math::IFunction* positionToValue,
                                                   const Math::IFunction* valueToPosition) {
  m_positionToValue = positionToValue;
  m_valueToPosition = valueToPosition;
  NotifyConfigChanged();
}

void CParamViewerConfig::SetResponseCurve(int code) {
  GetMappingFunctionPair(code, m_positionToValue, m_valueToPosition);
  NotifyConfigChanged();
}

void CParamViewerConfig::SetLogScale(bool on) {
  if (on == m_logScale) return;
  m_logScale = on;
  NotifyConfigChanged();
}

void CParamViewerConfig::SetUseParameterCurve(bool on) {
  if (on == m_useParameterCurve) return;
  m_useParameterCurve = on;
  NotifyConfigChanged();
}

void CParamViewerConfig::SetZoom(double zoom) {
  // Skins and scripts may write anything: below 1, NaN and infinity mean no zoom.
  if (!(zoom >= 1.0) || !std::isfinite(zoom)) zoom = 1.0;
  if (zoom == m_zoom) return;
  m_zoom = zoom;
  m_inverseZoom = 1.0 / m_zoom;
  // Zoom 4 with offset 0.5 gives a shift of 1.5, so positions 0 to 1 show the part of the axis
  // from 0.375 to 0.625.
  m_zoomShift = (m_zoom - 1.0) * m_zoomOffset;
  m_zoomChanged.Notify(m_zoom);
  NotifyConfigChanged();
}

void CParamViewerConfig::SetZoomOffset(double offset) {
  // The offset is not limited to 0..1; at 0 the zoomed view starts at the low end, at 1 it
  // finishes at the high end.
  if (!std::isfinite(offset)) offset = 0.0;
  if (offset == m_zoomOffset) return;
  m_zoomOffset = offset;
  m_zoomShift = (m_zoom - 1.0) * m_zoomOffset;
  m_offsetChanged.Notify(m_zoomOffset);
  NotifyConfigChanged();
}

void CParamViewerConfig::SetPositionsZoomEnabled(bool on) {
  if (on == m_positionsZoomEnabled) return;
  m_positionsZoomEnabled = on;
  NotifyConfigChanged();
}

void CParamViewerConfig::SetPositionsZoomBaseFactor(int factor) {
  if (static_cast<double>(factor) == m_positionsZoomBase) return;
  m_positionsZoomBase = factor;
  NotifyConfigChanged();
}

void CParamViewerConfig::SetMaxPositionsZoom(int factor) {
  if (static_cast<double>(factor) == m_maxPositionsZoom) return;
  m_maxPositionsZoom = factor;
  NotifyConfigChanged();
}

// Returns whether the count changed and leaves notifying to the caller.
bool CParamViewerConfig::StorePositionsCount(int requested) {
  if (m_info != nullptr && m_info->GetType() != kReal) {
    const int natural = NaturalPositionsCount(m_info);
    // A stepped parameter may show fewer positions than it has values, never more: with 11 values,
    // 101 or -1 becomes 11, while 5 stays.
    if (natural < requested || requested < 0) requested = natural;
  }
  // Any negative count means continuous, and 0 is raised to 1, so 0 is never stored.
  const int stored = requested < 0 ? -1 : (requested == 0 ? 1 : requested);
  if (stored == m_positionsCount) return false;
  m_positionsCount = stored;
  return true;
}

void CParamViewerConfig::SetPositionsCount(int count) {
  if (StorePositionsCount(count)) NotifyConfigChanged();
}

// Drops an explicit count; a continuous parameter goes back to -1.
void CParamViewerConfig::ResetPositionsCount() { SetPositionsCount(NaturalPositionsCount(m_info)); }

// How many times finer the steps get under zoom. At zoom 50, base 10 gives 10, while a base of 1
// or less gives 50.
double CParamViewerConfig::GetPositionsZoomFactor() const {
  if (!m_positionsZoomEnabled || !(m_zoom >= 1.0)) return 1.0;
  double factor;
  if (m_positionsZoomBase > 1.0) {
    // The small margin keeps exact powers (zoom 1000 on base 10) from flooring one below.
    const double exponent = std::floor(std::log(m_zoom) / std::log(m_positionsZoomBase) + 1e-9);
    factor = std::pow(m_positionsZoomBase, exponent);
  } else {
    factor = std::floor(m_zoom);
  }
  // A maximum of -1 means no limit; the last line keeps the factor at 1 or more even if the limit
  // is lower.
  if (m_maxPositionsZoom != -1.0 && factor > m_maxPositionsZoom) factor = m_maxPositionsZoom;
  return factor > 1.0 ? factor : 1.0;
}

int CParamViewerConfig::GetZoomedPositionsCount() const {
  if (m_positionsCount <= 0) return m_positionsCount;
  // Steps are multiplied, not positions, so the coarse positions stay on the finer grid: 11
  // positions at factor 10 give 101.
  return SaturatedCount(std::trunc(GetPositionsZoomFactor() * (m_positionsCount - 1.0)) + 1.0);
}

// Counts the steps that fit in the visible part, and may be fractional. With 11 positions, factor
// 10 and zoom 50 it is 10 * 10 / 50 + 1 = 3, so one step moves the control by 0.5.
double CParamViewerConfig::GetEffectivePositionsCount() const {
  if (m_positionsCount < 1) return m_positionsCount;
  return GetPositionsZoomFactor() * (m_positionsCount - 1.0) * m_inverseZoom + 1.0;
}

double CParamViewerConfig::GetDefaultPosition(bool clamp) const {
  return m_info ? ValueToPosition(m_info->GetDefaultValue(), clamp) : 0.0;
}

double CParamViewerConfig::GetMaxPosition(bool clamp) const {
  if (m_info == nullptr) return 0.0;
  // The greater end in position, not in value: when reversed, the minimum lies there. Unclamped,
  // zoom can carry it beyond 1.
  return ValueToPosition(m_reverse ? m_info->GetMin() : m_info->GetMax(), clamp);
}

double CParamViewerConfig::GetMinPosition(bool clamp) const {
  if (m_info == nullptr) return 0.0;
  return ValueToPosition(m_reverse ? m_info->GetMax() : m_info->GetMin(), clamp);
}

double CParamViewerConfig::Normalize(double value) const {
  // Log scale takes precedence over the parameter's own curve.
  if (m_logScale) return m_logUsable ? std::log(value / m_min) * m_inverseLogRatio : 0.0;
  if (m_useParameterCurve && m_info != nullptr) {
    if (const Objects::IParamPositionMapper* mapper = m_info->GetPositionMapper())
      return mapper->ValueToPosition(value);
  }
  return (value - m_min) * m_inverseRange;
}

double CParamViewerConfig::Denormalize(double normalized) const {
  // Inverse of Normalize: on 20 to 20000, a third gives 1000^(1/3) * 20 = 200. An unusable log
  // range always gives the minimum.
  if (m_logScale) return m_logUsable ? std::pow(m_rangeRatio, normalized) * m_min : m_min;
  if (m_useParameterCurve && m_info != nullptr) {
    if (const Objects::IParamPositionMapper* mapper = m_info->GetPositionMapper())
      return mapper->PositionToValue(normalized);
  }
  return m_min + (m_max - m_min) * normalized;
}

double CParamViewerConfig::ValueToPosition(double value, bool clamp) const {
  if (!std::isfinite(value)) return 0.0;
  const double normalized = Normalize(value);
  double u = m_valueToPosition ? m_valueToPosition->Evaluate(normalized) : normalized;
  if (m_reverse) u = 1.0 - u;
  if (m_positionsCount != -1) {
    const double steps = GetZoomedPositionsCount() - 1.0;
    // Rounds to the nearest step before zooming, so the grid belongs to the whole axis: with 11
    // positions, 0.37 becomes 4 / 10. A single position has no steps and gives 0, hence the guard
    // on the division.
    u = std::trunc(steps * u + 0.5);
    if (steps > 0.0) u /= steps;
  }
  double position = u * m_zoom - m_zoomShift;
  if (clamp) position = ClampUnit(position);
  // A response curve or log of an out-of-range value may give NaN or infinity.
  return std::isfinite(position) ? position : 0.0;
}

// Does not clamp: a finite position outside 0..1 can give a value beyond the range, so callers
// such as SetControlPosition clamp first.
double CParamViewerConfig::PositionToValue(double position) const {
  if (m_info == nullptr) return 0.0;
  if (std::isnan(position)) position = 0.0;
  if (std::isinf(position)) position = position > 0.0 ? 1.0 : 0.0;
  double f = (position + m_zoomShift) * m_inverseZoom;
  const int count = GetZoomedPositionsCount();
  if (count >= 2) {
    // Uses the same grid as ValueToPosition, so a snapped position reads back as the same step.
    f = std::trunc((count - 1.0) * f + 0.5) / (count - 1.0);
  } else if (count == 1) {
    f = 0.0;
  }
  if (m_reverse) f = 1.0 - f;
  const double shaped = m_positionToValue ? m_positionToValue->Evaluate(f) : f;
  double value = Denormalize(shaped);
  switch (m_info->GetType()) {
    case kReal:
      break;
    case kBoolean:
    case kTwoState:
      // Exactly halfway counts as the minimum.
      value = (value - m_min > (m_max - m_min) / 2.0) ? m_max : m_min;
      break;
    default:
      // + 0.0: a value just below zero rounds to +0, never to a "-0" in texts.
      value = (value > 0.0 ? std::trunc(value + 0.5) : std::trunc(value - 0.5)) + 0.0;
      break;
  }
  // A curve or mapper may return NaN; the minimum replaces it so that NaN is never written to a
  // parameter.
  if (std::isnan(value)) return std::isfinite(m_min) ? m_min : 0.0;
  return value;
}

void CParamViewerConfig::SetReverse(bool reverse) {
  if (reverse == m_reverse) return;
  m_reverse = reverse;
  m_reverseChanged.Notify();
  NotifyConfigChanged();
}

}  // namespace Wexel::DataModel::Controls
