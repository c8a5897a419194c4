// Combinations: a function of two variables applied to the results of two operands
// (constants, functions of one variable or functions of two variables). They carry
// the two-operand operators of formulas: a + b is the combination of a and b by Sum.
#pragma once

#include "math/BinaryFunctions.h"
#include "math/Function.h"
#include "math/TypeSerializer.h"

namespace Wexel::Math {

namespace Detail {

// Reads one owned member of a combination or conditional under key. A member that
// cannot be read, or a record marked null, is a failed read: a full stream puts
// makeDefault()'s object in place (destroying the old member), an incremental one
// keeps the member. A record of the member's class is read in place; another class
// replaces (and destroys) the member.
template <class T, class MakeDefault>
bool ReadOwnedMember(const IReadDataStream& stream, const char* key, T*& member, MakeDefault&& makeDefault) {
  T* slot = member;
  Serialization::TRuntimeDeSerializer<T> reader(&slot);
  if (stream.ReadObject(key, reader) && slot) {
    if (slot != member) {
      delete member;
      member = slot;
    }
    return true;
  }
  if (slot && slot != member) delete slot;
  if (!stream.GetStreamFlag()) {
    T* replacement = makeDefault();
    delete member;
    member = replacement;
  }
  return false;
}

}  // namespace Detail

// The two operands and the combining function are never null. Ownership 1 owns all
// three; any other value borrows them, and a read first replaces borrowed members by
// owned clones, so that shared objects are never changed nor destroyed.
template <class I>
class TNFunctionsCombination : public virtual I {
 public:
  TNFunctionsCombination(I* func1, I* func2, IBinaryFunction* combineFunction,
                         std::int32_t ownership) noexcept
      : m_func1(func1), m_func2(func2), m_combineFunction(combineFunction), m_ownership(ownership) {}
  // The copy owns clones of the three members.
  TNFunctionsCombination(const TNFunctionsCombination& other)
      : m_func1(other.m_func1->Clone()),
        m_func2(other.m_func2->Clone()),
        m_combineFunction(other.m_combineFunction->Clone()),
        m_ownership(1) {}
  TNFunctionsCombination& operator=(const TNFunctionsCombination&) = delete;
  ~TNFunctionsCombination() override {
    if (m_ownership == 1) {
      delete m_func1;
      delete m_func2;
      delete m_combineFunction;
    }
  }

  // A new default operand, owned by the caller, for an operand missing from a full stream.
  virtual I* CreateDefault() const = 0;

  // Writes "func1", "func2" and "combineFunction" as typed-object records; attempts
  // all three and succeeds when all did.
  bool SerializeTo(IWriteDataStream& stream) const override {
    Serialization::CTypeSerializer first(m_func1);
    Serialization::CTypeSerializer second(m_func2);
    Serialization::CTypeSerializer combine(m_combineFunction);
    bool ok = stream.WriteObject("func1", first);
    ok = stream.WriteObject("func2", second) && ok;
    ok = stream.WriteObject("combineFunction", combine) && ok;
    return ok;
  }

  // True when all three members were read; otherwise the incremental flag (missing
  // members of a full stream take their defaults).
  bool DeSerializeFrom(const IReadDataStream& stream) override {
    TakeOwnership();
    bool ok = Detail::ReadOwnedMember(stream, "func1", m_func1, [this] { return CreateDefault(); });
    ok = Detail::ReadOwnedMember(stream, "func2", m_func2, [this] { return CreateDefault(); }) && ok;
    ok = Detail::ReadOwnedMember(stream, "combineFunction", m_combineFunction,
                                 [] { return GetAverageFunction().Clone(); }) &&
         ok;
    return ok || stream.GetStreamFlag();
  }

  I* GetFunc1() const noexcept { return m_func1; }
  I* GetFunc2() const noexcept { return m_func2; }
  IBinaryFunction* GetCombineFunction() const noexcept { return m_combineFunction; }
  std::int32_t GetOwnership() const noexcept { return m_ownership; }

 protected:
  I* m_func1;
  I* m_func2;
  IBinaryFunction* m_combineFunction;
  std::int32_t m_ownership;

 private:
  void TakeOwnership() {
    if (m_ownership == 1) return;
    m_func1 = m_func1->Clone();
    m_func2 = m_func2->Clone();
    m_combineFunction = m_combineFunction->Clone();
    m_ownership = 1;
  }
};

// combineFunction(func1.GetValue(), func2.GetValue()).
class CConstantsCombination final : public TNFunctionsCombination<IConstant> {
 public:
  static constexpr const char* ClassId = "{5145420A-1DCF-449e-8AC4-0006CF96D0F2}";

  // The factory's state: two owned constants of value 0 combined by an owned Average.
  CConstantsCombination();
  CConstantsCombination(IConstant* func1, IConstant* func2, IBinaryFunction* combineFunction,
                        std::int32_t ownership) noexcept
      : TNFunctionsCombination(func1, func2, combineFunction, ownership) {}
  CConstantsCombination(const CConstantsCombination&) = default;

  IConstant* CreateDefault() const override;
  const char* GetTypeId() const override { return ClassId; }
  double GetValue() const override {
    return m_combineFunction->Evaluate(m_func1->GetValue(), m_func2->GetValue());
  }
  IConstant* Clone() const override { return new CConstantsCombination(*this); }
};

// combineFunction(func1(x), func2(x)), func1 evaluated first.
class CFunctionsCombination final : public TNFunctionsCombination<IFunction> {
 public:
  static constexpr const char* ClassId = "{FA439331-DF20-4e00-8922-1FEEE83F9B39}";

  // The factory's state: the shared identity twice and the shared Average, borrowed.
  CFunctionsCombination();
  CFunctionsCombination(IFunction* func1, IFunction* func2, IBinaryFunction* combineFunction,
                        std::int32_t ownership) noexcept
      : TNFunctionsCombination(func1, func2, combineFunction, ownership) {}
  CFunctionsCombination(const CFunctionsCombination&) = default;

  IFunction* CreateDefault() const override;
  const char* GetTypeId() const override { return ClassId; }
  double Evaluate(double x) const override {
    const double a = m_func1->Evaluate(x);
    return m_combineFunction->Evaluate(a, m_func2->Evaluate(x));
  }
  IFunction* Clone() const override { return new CFunctionsCombination(*this); }
};

// combineFunction(func1(x, y), func2(x, y)), func1 evaluated first.
class CBinaryFunctionsCombination final : public TNFunctionsCombination<IBinaryFunction> {
 public:
  static constexpr const char* ClassId = "{A8FBFEF4-0FFE-41a6-83AC-D8B94B84AABF}";

  // The factory's state: the shared Average for all three members, borrowed.
  CBinaryFunctionsCombination();
  CBinaryFunctionsCombination(IBinaryFunction* func1, IBinaryFunction* func2,
                              IBinaryFunction* combineFunction, std::int32_t ownership) noexcept
      : TNFunctionsCombination(func1, func2, combineFunction, ownership) {}
  CBinaryFunctionsCombination(const CBinaryFunctionsCombination&) = default;

  IBinaryFunction* CreateDefault() const override;
  const char* GetTypeId() const override { return ClassId; }
  double Evaluate(double x, double y) const override {
    const double a = m_func1->Evaluate(x, y);
    return m_combineFunction->Evaluate(a, m_func2->Evaluate(x, y));
  }
  IBinaryFunction* Clone() const override { return new CBinaryFunctionsCombination(*this); }
};

}  // namespace Wexel::Math
