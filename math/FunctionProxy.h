// Proxies stand in for a function known only by name when a formula is built; the
// owner (a parametrized function) sets the target later through the target holder.
#pragma once

#include "core/Ownership.h"
#include "math/Function.h"

namespace Wexel::Math {

// target(x). Unbound (the shared identity, borrowed) until its owner sets a target.
class CFunctionProxy final : public virtual IFunction {
 public:
  static constexpr const char* ClassId = "{709DCE8B-8C2B-44c4-AF00-EF02D7F53121}";

  // A null target makes the proxy unbound.
  explicit CFunctionProxy(const IFunction* target = nullptr, std::int32_t ownership = 0) noexcept;
  CFunctionProxy(const CFunctionProxy&) = default;

  double Evaluate(double x) const override { return m_target->Evaluate(x); }
  IFunction* Clone() const override { return new CFunctionProxy(*this); }
  const char* GetTypeId() const override { return ClassId; }
  // "value": the target as a typed-object record.
  bool SerializeTo(IWriteDataStream& stream) const override;
  // A failed read of "value" makes the proxy unbound in a full stream (false) and
  // keeps the target in an incremental one (true).
  bool DeSerializeFrom(const IReadDataStream& stream) override;

  // The owner sets the target with SetObject; it must never leave it empty.
  Core::TOwnershipWithClone<const IFunction>& GetTarget() noexcept { return m_target; }
  const Core::TOwnershipWithClone<const IFunction>& GetTarget() const noexcept { return m_target; }

 private:
  Core::TOwnershipWithClone<const IFunction> m_target;
};

// target(x, y). Unbound (the shared Average, borrowed) until its owner sets a target.
class CBinaryFunctionProxy final : public virtual IBinaryFunction {
 public:
  static constexpr const char* ClassId = "{3F409A8F-20F5-4531-80DA-99441215C125}";

  explicit CBinaryFunctionProxy(const IBinaryFunction* target = nullptr, std::int32_t ownership = 0) noexcept;
  CBinaryFunctionProxy(const CBinaryFunctionProxy&) = default;

  double Evaluate(double x, double y) const override { return m_target->Evaluate(x, y); }
  IBinaryFunction* Clone() const override { return new CBinaryFunctionProxy(*this); }
  const char* GetTypeId() const override { return ClassId; }
  bool SerializeTo(IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const IReadDataStream& stream) override;

  Core::TOwnershipWithClone<const IBinaryFunction>& GetTarget() noexcept { return m_target; }
  const Core::TOwnershipWithClone<const IBinaryFunction>& GetTarget() const noexcept { return m_target; }

 private:
  Core::TOwnershipWithClone<const IBinaryFunction> m_target;
};

}  // namespace Wexel::Math
