/*
 * Sets up, writes and reads the compositions whose inner part is a constant or a function of two
 * variables. Each one writes its outer function first and the inner part second, as two named
 * records, and reads them back in that order into its two holders. A failed read of a part puts a
 * default there in a full stream only.
 */
#include "math/Composition.h"

#include "math/BinaryFunctions.h"
#include "math/Constant.h"
#include "math/Functions.h"

namespace Wexel::Math {

using Serialization::CTypeSerializer;
using Serialization::TOwnershipWithCloneTypeDeSerializer;

CConstantComposition::CConstantComposition()
    : m_function(GetIdentityFunction().Clone(), 1), m_constFunction(new CConstant(0), 1) {}

bool CConstantComposition::SerializeTo(IWriteDataStream& stream) const {
  CTypeSerializer function(m_function.Get());
  CTypeSerializer constant(m_constFunction.Get());
  bool ok = stream.WriteObject("function", function);
  // The call stands before && so that a failed first record does not skip the second.
  ok = stream.WriteObject("constFunction", constant) && ok;
  return ok;
}

bool CConstantComposition::DeSerializeFrom(const IReadDataStream& stream) {
  const bool full = !stream.GetStreamFlag();
  TOwnershipWithCloneTypeDeSerializer<IFunction> function(m_function);
  bool ok = stream.ReadObject("function", function);
  // Flag 0, since this is the shared identity and must not be deleted by the holder; the new
  // constant below goes in with 1.
  if (!ok && full) m_function.SetObject(&GetIdentityFunction(), 0);
  TOwnershipWithCloneTypeDeSerializer<IConstant> constant(m_constFunction);
  const bool constantOk = stream.ReadObject("constFunction", constant);
  if (!constantOk && full) m_constFunction.SetObject(new CConstant(0), 1);
  return ok && constantOk;
}

CBinaryFunctionComposition::CBinaryFunctionComposition()
    : m_function(&GetIdentityFunction(), 0), m_binaryFunction(&GetAverageFunction(), 0) {}

bool CBinaryFunctionComposition::SerializeTo(IWriteDataStream& stream) const {
  CTypeSerializer function(m_function.Get());
  CTypeSerializer binary(m_binaryFunction.Get());
  bool ok = stream.WriteObject("function", function);
  ok = stream.WriteObject("binaryFunction", binary) && ok;
  return ok;
}

bool CBinaryFunctionComposition::DeSerializeFrom(const IReadDataStream& stream) {
  const bool incremental = stream.GetStreamFlag();
  TOwnershipWithCloneTypeDeSerializer<IFunction> function(m_function);
  bool ok = stream.ReadObject("function", function);
  if (!ok && !incremental) m_function.SetObject(&GetIdentityFunction(), 0);
  TOwnershipWithCloneTypeDeSerializer<IBinaryFunction> binary(m_binaryFunction);
  const bool binaryOk = stream.ReadObject("binaryFunction", binary);
  if (!binaryOk && !incremental) m_binaryFunction.SetObject(&GetAverageFunction(), 0);
  // With only "function" present, an incremental read gives true; a full one gives false, with the
  // shared Average already in place.
  return (ok && binaryOk) || incremental;
}

}  // namespace Wexel::Math
