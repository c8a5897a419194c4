// Conditional functions: if(condition, value if true, value if false) for constants,
// functions of one variable and functions of two variables.
#pragma once

#include "math/BinaryFunctions.h"
#include "math/Combination.h"
#include "math/Function.h"
#include "math/TypeSerializer.h"

#include <cmath>

namespace Wexel::Math {

// The three operands are never null. Ownership 1 owns them; any other value borrows
// them, and a read first replaces borrowed operands by owned clones.
template <class I>
class TIfFunction : public virtual I {
 public:
  TIfFunction(I* condition, I* valueIfTrue, I* valueIfFalse, std::int32_t owned) noexcept
      : m_condition(condition), m_valueIfTrue(valueIfTrue), m_valueIfFalse(valueIfFalse), m_owned(owned) {}
  // The copy owns clones of the three operands.
  TIfFunction(const TIfFunction& other)
      : m_condition(other.m_condition->Clone()),
        m_valueIfTrue(other.m_valueIfTrue->Clone()),
        m_valueIfFalse(other.m_valueIfFalse->Clone()),
        m_owned(1) {}
  TIfFunction& operator=(const TIfFunction&) = delete;
  ~TIfFunction() override {
    if (m_owned == 1) {
      delete m_condition;
      delete m_valueIfTrue;
      delete m_valueIfFalse;
    }
  }

  // A new operand, owned by the caller, for an operand missing from a full stream.
  virtual I* CreateDefault() const = 0;

  // "func1" (condition), "func2" (value if true), "func3" (value if false); attempts all.
  bool SerializeTo(IWriteDataStream& stream) const override {
    Serialization::CTypeSerializer condition(m_condition);
    Serialization::CTypeSerializer valueIfTrue(m_valueIfTrue);
    Serialization::CTypeSerializer valueIfFalse(m_valueIfFalse);
    bool ok = stream.WriteObject("func1", condition);
    ok = stream.WriteObject("func2", valueIfTrue) && ok;
    ok = stream.WriteObject("func3", valueIfFalse) && ok;
    return ok;
  }

  // True when all three operands were read; otherwise the incremental flag (missing
  // operands of a full stream take CreateDefault's objects).
  bool DeSerializeFrom(const IReadDataStream& stream) override {
    if (m_owned != 1) {
      m_condition = m_condition->Clone();
      m_valueIfTrue = m_valueIfTrue->Clone();
      m_valueIfFalse = m_valueIfFalse->Clone();
      m_owned = 1;
    }
    const auto makeDefault = [this] { return CreateDefault(); };
    bool ok = Detail::ReadOwnedMember(stream, "func1", m_condition, makeDefault);
    ok = Detail::ReadOwnedMember(stream, "func2", m_valueIfTrue, makeDefault) && ok;
    ok = Detail::ReadOwnedMember(stream, "func3", m_valueIfFalse, makeDefault) && ok;
    return ok || stream.GetStreamFlag();
  }

  I* GetCondition() const noexcept { return m_condition; }
  I* GetValueIfTrue() const noexcept { return m_valueIfTrue; }
  I* GetValueIfFalse() const noexcept { return m_valueIfFalse; }
  std::int32_t GetOwnership() const noexcept { return m_owned; }

 protected:
  // A condition holds when it is neither 0 nor NaN.
  static bool Holds(double condition) noexcept { return condition != 0 && !std::isnan(condition); }

  I* m_condition;
  I* m_valueIfTrue;
  I* m_valueIfFalse;
  std::int32_t m_owned;
};

class CConstantsIf final : public TIfFunction<IConstant> {
 public:
  static constexpr const char* ClassId = "{549EE09F-9F56-4242-88D7-AE4A6F915E8B}";

  // The factory's state: three owned constants of value 0.
  CConstantsIf();
  CConstantsIf(IConstant* condition, IConstant* valueIfTrue, IConstant* valueIfFalse,
               std::int32_t owned) noexcept
      : TIfFunction(condition, valueIfTrue, valueIfFalse, owned) {}
  CConstantsIf(const CConstantsIf&) = default;

  IConstant* CreateDefault() const override;
  const char* GetTypeId() const override { return ClassId; }
  double GetValue() const override {
    return Holds(m_condition->GetValue()) ? m_valueIfTrue->GetValue() : m_valueIfFalse->GetValue();
  }
  IConstant* Clone() const override { return new CConstantsIf(*this); }
};

class CFunctionsIf final : public TIfFunction<IFunction> {
 public:
  static constexpr const char* ClassId = "{73BD765D-A0CB-4069-8B58-A08ABA3A88F7}";

  // The factory's state: the shared identity three times, borrowed.
  CFunctionsIf();
  CFunctionsIf(IFunction* condition, IFunction* valueIfTrue, IFunction* valueIfFalse,
               std::int32_t owned) noexcept
      : TIfFunction(condition, valueIfTrue, valueIfFalse, owned) {}
  CFunctionsIf(const CFunctionsIf&) = default;

  IFunction* CreateDefault() const override;
  const char* GetTypeId() const override { return ClassId; }
  double Evaluate(double x) const override {
    return Holds(m_condition->Evaluate(x)) ? m_valueIfTrue->Evaluate(x) : m_valueIfFalse->Evaluate(x);
  }
  IFunction* Clone() const override { return new CFunctionsIf(*this); }
};

class CBinaryFunctionsIf final : public TIfFunction<IBinaryFunction> {
 public:
  static constexpr const char* ClassId = "{3CBEA486-8961-436A-8448-1A70D5E80E37}";

  // The factory's state: the shared Average three times, borrowed.
  CBinaryFunctionsIf();
  CBinaryFunctionsIf(IBinaryFunction* condition, IBinaryFunction* valueIfTrue, IBinaryFunction* valueIfFalse,
                     std::int32_t owned) noexcept
      : TIfFunction(condition, valueIfTrue, valueIfFalse, owned) {}
  CBinaryFunctionsIf(const CBinaryFunctionsIf&) = default;

  IBinaryFunction* CreateDefault() const override;
  const char* GetTypeId() const override { return ClassId; }
  double Evaluate(double x, double y) const override {
    return Holds(m_condition->Evaluate(x, y)) ? m_valueIfTrue->Evaluate(x, y)
                                              : m_valueIfFalse->Evaluate(x, y);
  }
  IBinaryFunction* Clone() const override { return new CBinaryFunctionsIf(*this); }
};

}  // namespace Wexel::Math
