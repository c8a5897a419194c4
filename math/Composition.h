// Compositions: a function of one variable applied to the result of an inner constant,
// function of one variable (a list, applied in order) or function of two variables.
// They carry the one-argument functions and unary operators of formulas.
#pragma once

#include "core/Ownership.h"
#include "math/FunctionsAggregate.h"

namespace Wexel::Math {

// function(constFunction.GetValue()). Both parts live in holders with their own
// ownership flag; neither is ever empty.
class CConstantComposition final : public virtual IConstant {
 public:
  static constexpr const char* ClassId = "{83F37E7C-0ABF-4083-9F35-DD6310CC0951}";

  // The factory's state: an owned clone of the identity and an owned constant 0.
  CConstantComposition();
  // Both holders receive ownership; the parts are stored, not copied.
  CConstantComposition(const IFunction* function, const IConstant* constant, std::int32_t ownership) noexcept
      : m_function(function, ownership), m_constFunction(constant, ownership) {}
  CConstantComposition(const CConstantComposition&) = default;

  double GetValue() const override { return m_function->Evaluate(m_constFunction->GetValue()); }
  IConstant* Clone() const override { return new CConstantComposition(*this); }
  const char* GetTypeId() const override { return ClassId; }
  // "function" and "constFunction"; attempts both.
  bool SerializeTo(IWriteDataStream& stream) const override;
  // True only when both parts were read, incremental stream or not.
  bool DeSerializeFrom(const IReadDataStream& stream) override;

  const Core::TOwnershipWithClone<const IFunction>& GetFunction() const noexcept { return m_function; }
  const Core::TOwnershipWithClone<const IConstant>& GetConstFunction() const noexcept {
    return m_constFunction;
  }

 private:
  Core::TOwnershipWithClone<const IFunction> m_function;
  Core::TOwnershipWithClone<const IConstant> m_constFunction;
};

// x passed through every non-null entry in list order; an empty list gives x.
class CFunctionsComposition final : public TNFunctionsAggregate<IFunction> {
 public:
  static constexpr const char* ClassId = "{C6B18AB7-10C4-46c3-975E-91255060ECA9}";

  explicit CFunctionsComposition(std::int32_t count = 0, std::int32_t ownership = 0)
      : TNFunctionsAggregate<IFunction>(count, ownership) {}
  CFunctionsComposition(const CFunctionsComposition&) = default;

  CFunctionsComposition* CloneAggregate() const override { return new CFunctionsComposition(*this); }
  const char* GetTypeId() const override { return ClassId; }
  double Evaluate(double x) const override {
    const auto& entries = Entries();
    for (std::int32_t i = 0; i < entries.GetCount(); ++i) {
      if (entries[i]) x = entries[i]->Evaluate(x);
    }
    return x;
  }
};

// function(binaryFunction(x, y)).
class CBinaryFunctionComposition final : public virtual IBinaryFunction {
 public:
  static constexpr const char* ClassId = "{D9BEEC6F-C530-46c7-A19C-FF009E5E2C26}";

  // The factory's state: the shared identity and the shared Average, borrowed.
  CBinaryFunctionComposition();
  CBinaryFunctionComposition(const IFunction* function, const IBinaryFunction* binaryFunction,
                             std::int32_t ownership) noexcept
      : m_function(function, ownership), m_binaryFunction(binaryFunction, ownership) {}
  CBinaryFunctionComposition(const CBinaryFunctionComposition&) = default;

  double Evaluate(double x, double y) const override {
    return m_function->Evaluate(m_binaryFunction->Evaluate(x, y));
  }
  IBinaryFunction* Clone() const override { return new CBinaryFunctionComposition(*this); }
  const char* GetTypeId() const override { return ClassId; }
  // "function" and "binaryFunction"; attempts both.
  bool SerializeTo(IWriteDataStream& stream) const override;
  // True when both parts were read, otherwise the incremental flag.
  bool DeSerializeFrom(const IReadDataStream& stream) override;

  const Core::TOwnershipWithClone<const IFunction>& GetFunction() const noexcept { return m_function; }
  const Core::TOwnershipWithClone<const IBinaryFunction>& GetBinaryFunction() const noexcept {
    return m_binaryFunction;
  }

 private:
  Core::TOwnershipWithClone<const IFunction> m_function;
  Core::TOwnershipWithClone<const IBinaryFunction> m_binaryFunction;
};

}  // namespace Wexel::Math
