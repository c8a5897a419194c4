/*
 * Keeps each proxy bound to a callable target: a null constructor argument, or a failed read from
 * a full stream, selects a shared library function held with ownership 0.
 */
#include "math/FunctionProxy.h"

#include "math/BinaryFunctions.h"
#include "math/Functions.h"
#include "math/TypeSerializer.h"

namespace Wexel::Math {

using Serialization::CTypeSerializer;
using Serialization::TOwnershipWithCloneTypeDeSerializer;

// A null target also discards the ownership argument, so (nullptr, 1) still borrows the
// process-wide identity, which must never be destroyed.
CFunctionProxy::CFunctionProxy(const IFunction* target, std::int32_t ownership) noexcept
    : m_target(target ? target : &GetIdentityFunction(), target ? ownership : 0) {}

bool CFunctionProxy::SerializeTo(IWriteDataStream& stream) const {
  CTypeSerializer target(m_target.Get());
  return stream.WriteObject("value", target);
}

bool CFunctionProxy::DeSerializeFrom(const IReadDataStream& stream) {
  TOwnershipWithCloneTypeDeSerializer<IFunction> target(m_target);
  if (stream.ReadObject("value", target)) return true;
  if (stream.GetStreamFlag()) return true;
  // Evaluate calls the target without a null check, so the fallback must be a real function.
  m_target.SetObject(&GetIdentityFunction(), 0);
  return false;
}

// Unbound, the proxy averages its arguments: Evaluate(2, 4) gives (2 + 4) * 0.5 = 3.
CBinaryFunctionProxy::CBinaryFunctionProxy(const IBinaryFunction* target, std::int32_t ownership) noexcept
    : m_target(target ? target : &GetAverageFunction(), target ? ownership : 0) {}

bool CBinaryFunctionProxy::SerializeTo(IWriteDataStream& stream) const {
  CTypeSerializer target(m_target.Get());
  return stream.WriteObject("value", target);
}

bool CBinaryFunctionProxy::DeSerializeFrom(const IReadDataStream& stream) {
  TOwnershipWithCloneTypeDeSerializer<IBinaryFunction> target(m_target);
  if (stream.ReadObject("value", target)) return true;
  if (stream.GetStreamFlag()) return true;
  m_target.SetObject(&GetAverageFunction(), 0);
  return false;
}

}  // namespace Wexel::Math
