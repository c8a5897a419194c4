// The curves of the product's bipolar controls, whose centre position 0.5 is the neutral
// value: the distance from the centre is bent by a power and keeps its side. The two are
// inverse to each other and are made by class identifier.
#pragma once

#include "math/Function.h"

namespace SOLVARAVOCODER {

// The exponent every object made by the class registry has: the float nearest to e.
constexpr float kBipolarExponent = 2.7182817f;

// Evaluate in single precision: t = |2x - 1|, a = t^power, negated below the centre,
// (a + 1) / 2. Inputs outside 0..1 are not clamped.
double EvaluateBipolar(double x, float power) noexcept;

// Written to a stream it stores nothing: a read-back object has its factory's exponent.
class CSOLVARAVOCODERBipolarMapPosToValue : public virtual Wexel::Math::IFunction {
 public:
  static constexpr char ClassId[] = "{943C5B94-2C64-4B0E-BEE8-0694AF37B376}";

  explicit CSOLVARAVOCODERBipolarMapPosToValue(float exponent = kBipolarExponent) noexcept
      : m_exponent(exponent) {}

  double Evaluate(double x) const override { return EvaluateBipolar(x, 1.0f / m_exponent); }
  IFunction* Clone() const override { return new CSOLVARAVOCODERBipolarMapPosToValue(m_exponent); }
  const char* GetTypeId() const override { return ClassId; }
  bool SerializeTo(Wexel::Serialization::IWriteDataStream&) const override { return true; }
  bool DeSerializeFrom(const Wexel::Serialization::IReadDataStream&) override { return true; }
  float GetExponent() const noexcept { return m_exponent; }

 private:
  float m_exponent;
};

class CSOLVARAVOCODERBipolarMapValueToPos : public virtual Wexel::Math::IFunction {
 public:
  static constexpr char ClassId[] = "{67653AC6-05AC-4F0C-8B8A-AB19C5011439}";

  explicit CSOLVARAVOCODERBipolarMapValueToPos(float exponent = kBipolarExponent) noexcept
      : m_exponent(exponent) {}

  double Evaluate(double x) const override { return EvaluateBipolar(x, m_exponent); }
  IFunction* Clone() const override { return new CSOLVARAVOCODERBipolarMapValueToPos(m_exponent); }
  const char* GetTypeId() const override { return ClassId; }
  bool SerializeTo(Wexel::Serialization::IWriteDataStream&) const override { return true; }
  bool DeSerializeFrom(const Wexel::Serialization::IReadDataStream&) override { return true; }
  float GetExponent() const noexcept { return m_exponent; }

 private:
  float m_exponent;
};

}  // namespace SOLVARAVOCODER
