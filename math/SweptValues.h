// Swept objects: a quantity recorded over time in a power-of-two ring buffer, answered
// for any moment of the recent past by linear interpolation between neighbouring points.
#pragma once

#include <cstdint>

#include "core/DynamicVector.h"
#include "math/Function.h"

namespace Wexel::Math {

// Largest capacity a swept object takes: larger requests are clamped to it.
inline constexpr std::uint32_t kMaxSweptCapacity = 1u << 20;

// Numbers over time, as a function of the time offset x in seconds from the newest
// point (x <= 0 looks into the past).
class CSweptValues final : public virtual IFunction {
 public:
  static constexpr const char* ClassId = "{852FDB81-5DDA-4440-9598-AF98A8CFBC3D}";

  CSweptValues() = default;
  CSweptValues(const CSweptValues&) = default;
  CSweptValues& operator=(const CSweptValues&) = delete;

  // Drops every point; the capacity becomes n when n is a power of two of at least 2,
  // otherwise 2 to the bit length of n (2 for 1, 1 for 0), at most kMaxSweptCapacity.
  void SetCapacity(std::uint32_t n);
  void SetDuration(double seconds) noexcept { m_duration = seconds; }
  // Records value at time (seconds); refused (false) when time is not later than the
  // newest point, or when the object has no capacity yet.
  bool AddValue(double time, double value);

  // The recorded value at x seconds from the newest point: the newest for x >= 0, the
  // default before the oldest point, for NaN, or with fewer than two points for x < 0.
  double Evaluate(double x) const override;
  IFunction* Clone() const override { return new CSweptValues(*this); }
  const char* GetTypeId() const override { return ClassId; }
  bool SerializeTo(IWriteDataStream& stream) const override;
  // An inconsistent stream (lengths, mask, index or count out of range) resets the
  // object to an empty recording and returns the incremental flag. A failed read
  // changes nothing.
  bool DeSerializeFrom(const IReadDataStream& stream) override;

  std::int32_t GetCapacity() const noexcept { return m_values.GetCount(); }
  std::int32_t GetPointsCount() const noexcept { return m_pointsCount; }
  std::int32_t GetCurrentIndex() const noexcept { return m_currentIndex; }
  std::int32_t GetMask() const noexcept { return m_mask; }
  double GetDuration() const noexcept { return m_duration; }
  double GetPointsPerSecond() const noexcept { return m_pointsPerSecond; }
  double GetDefaultValue() const noexcept { return m_defaultValue; }
  // The value answered where no recorded point applies.
  void SetDefaultValue(double value) noexcept { m_defaultValue = value; }

 private:
  void Reset();
  bool ReadFrom(const IReadDataStream& stream);
  void Swap(CSweptValues& other) noexcept;

  double m_defaultValue = 0.0;
  Core::TDynamicVector<double> m_values;
  Core::TDynamicVector<double> m_times;
  std::int32_t m_currentIndex = -1;
  std::int32_t m_mask = 0;
  std::int32_t m_pointsCount = 0;
  double m_duration = 0.0;
  double m_pointsPerSecond = 0.0;
};

// Curves over time, as a function of (time offset, curve argument).
class CSweptCurvesFunction final : public virtual IBinaryFunction {
 public:
  static constexpr const char* ClassId = "{D4E5AB2C-72BD-446e-BC18-BA7745DCA94A}";

  CSweptCurvesFunction();
  // The copy owns clones of every curve and of the default function.
  CSweptCurvesFunction(const CSweptCurvesFunction& other);
  CSweptCurvesFunction& operator=(const CSweptCurvesFunction&) = delete;
  ~CSweptCurvesFunction() override;

  // As CSweptValues::SetCapacity; destroys every recorded curve.
  void SetCapacity(std::uint32_t n);
  void SetDuration(double seconds) noexcept { m_duration = seconds; }
  // Records a clone of curve at time; the caller keeps its own. Refused (false) for a
  // time not later than the newest point, without capacity, or for a null curve.
  bool AddCurve(double time, const IFunction* curve);
  // Replaces the default function by a clone of curve (null: the constant 0).
  void SetDefaultFunction(const IFunction* curve);

  // The recorded curves at x seconds from the newest point, evaluated at y and
  // interpolated; the default function at y where no point applies.
  double Evaluate(double x, double y) const override;
  IBinaryFunction* Clone() const override { return new CSweptCurvesFunction(*this); }
  const char* GetTypeId() const override { return ClassId; }
  bool SerializeTo(IWriteDataStream& stream) const override;
  // A failed read changes nothing.
  bool DeSerializeFrom(const IReadDataStream& stream) override;

  std::int32_t GetCapacity() const noexcept { return m_values.GetCount(); }
  std::int32_t GetPointsCount() const noexcept { return m_pointsCount; }
  std::int32_t GetCurrentIndex() const noexcept { return m_currentIndex; }
  std::int32_t GetMask() const noexcept { return m_mask; }
  double GetDuration() const noexcept { return m_duration; }
  double GetPointsPerSecond() const noexcept { return m_pointsPerSecond; }
  const IFunction* GetDefaultFunction() const noexcept { return m_defaultFunction; }
  const IFunction* GetCurve(std::int32_t slot) const noexcept {
    return slot >= 0 && slot < m_values.GetCount() ? m_values[slot] : nullptr;
  }

 private:
  void DestroyCurves(std::int32_t from) noexcept;
  void Reset();
  bool ReadFrom(const IReadDataStream& stream);
  void Swap(CSweptCurvesFunction& other) noexcept;
  double Point(std::int64_t index, double y) const;
  double Default(double y) const { return m_defaultFunction ? m_defaultFunction->Evaluate(y) : 0.0; }

  IFunction* m_defaultFunction;
  Core::TDynamicVector<IFunction*> m_values;
  Core::TDynamicVector<double> m_times;
  std::int32_t m_currentIndex = -1;
  std::int32_t m_mask = 0;
  std::int32_t m_pointsCount = 0;
  double m_duration = 0.0;
  double m_pointsPerSecond = 0.0;
};

}  // namespace Wexel::Math
