// The three constant classes: a constant, and functions of one and of two variables
// that yield one number everywhere. Their stream content is the double "value".
#pragma once

#include "math/Function.h"

namespace Wexel::Math {

// Reading "value": a missing or unreadable item resets the value to 0 and fails in
// a full stream; in an incremental stream it keeps the value and succeeds.
bool ReadConstantValue(const IReadDataStream& stream, double& value);

class CConstant : public virtual IConstant {
 public:
  static constexpr const char* ClassId = "{8794ACBA-1CC8-4ab8-902F-3A2C352E66CE}";

  explicit CConstant(double value = 0) noexcept : m_value(value) {}
  CConstant(const CConstant&) noexcept = default;

  bool SerializeTo(IWriteDataStream& stream) const override { return stream.WriteDouble("value", m_value); }
  bool DeSerializeFrom(const IReadDataStream& stream) override { return ReadConstantValue(stream, m_value); }
  const char* GetTypeId() const override { return ClassId; }
  double GetValue() const override { return m_value; }
  IConstant* Clone() const override { return new CConstant(*this); }

  // Formula parameters are placeholders of this kind, set by name later.
  void SetValue(double value) noexcept { m_value = value; }

 private:
  double m_value;
};

class CConstantFunction : public virtual IFunction {
 public:
  static constexpr const char* ClassId = "{72E2E475-5248-41cb-BBE2-9E1F1E4BAF30}";

  explicit CConstantFunction(double value = 0) noexcept : m_value(value) {}
  CConstantFunction(const CConstantFunction&) noexcept = default;

  bool SerializeTo(IWriteDataStream& stream) const override { return stream.WriteDouble("value", m_value); }
  bool DeSerializeFrom(const IReadDataStream& stream) override { return ReadConstantValue(stream, m_value); }
  const char* GetTypeId() const override { return ClassId; }
  double Evaluate(double) const override { return m_value; }
  IFunction* Clone() const override { return new CConstantFunction(*this); }

  double GetValue() const noexcept { return m_value; }
  void SetValue(double value) noexcept { m_value = value; }

 private:
  double m_value;
};

class CConstantBinaryFunction : public virtual IBinaryFunction {
 public:
  static constexpr const char* ClassId = "{D21815E0-885C-4996-B493-90E08E953055}";

  explicit CConstantBinaryFunction(double value = 0) noexcept : m_value(value) {}
  CConstantBinaryFunction(const CConstantBinaryFunction&) noexcept = default;

  double Evaluate(double, double) const override { return m_value; }
  IBinaryFunction* Clone() const override { return new CConstantBinaryFunction(*this); }
  bool SerializeTo(IWriteDataStream& stream) const override { return stream.WriteDouble("value", m_value); }
  bool DeSerializeFrom(const IReadDataStream& stream) override { return ReadConstantValue(stream, m_value); }
  const char* GetTypeId() const override { return ClassId; }

  double GetValue() const noexcept { return m_value; }
  void SetValue(double value) noexcept { m_value = value; }

 private:
  double m_value;
};

}  // namespace Wexel::Math
