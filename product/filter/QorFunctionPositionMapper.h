// A single-precision curve wrapped as a function object, so that the product's curves
// can drive the framework's function position mapper.
#pragma once

#include <functional>

#include "math/Function.h"

namespace Qoravel::Utils::WexelUtils {

// Evaluates its curve in single precision: the argument is rounded to float, the
// result widened back. Written to a stream it stores nothing, so a mapper read back
// through the class factory holds the identity curve.
class QorFunctionPositionMapper : public virtual Wexel::Math::IFunction {
 public:
  static constexpr char ClassId[] = "{3D6DB829-301C-4993-88A4-EA16038CC61E}";
  using Curve = std::function<float(float)>;

  // The identity curve: what the class factory makes.
  QorFunctionPositionMapper();
  explicit QorFunctionPositionMapper(Curve curve) : m_curve(std::move(curve)) {}

  // An empty curve throws std::bad_function_call; every mapper of the product holds one.
  double Evaluate(double x) const override { return static_cast<double>(m_curve(static_cast<float>(x))); }
  IFunction* Clone() const override { return new QorFunctionPositionMapper(*this); }
  const char* GetTypeId() const override { return ClassId; }
  bool SerializeTo(Wexel::Serialization::IWriteDataStream&) const override { return true; }
  bool DeSerializeFrom(const Wexel::Serialization::IReadDataStream&) override { return true; }

 private:
  Curve m_curve;
};

}  // namespace Qoravel::Utils::WexelUtils
