/*
 * Builds the starting states of the three combination classes and the fallback operands that a
 * failed read in a full stream puts in place.
 */
#include "math/Combination.h"

#include "math/Constant.h"
#include "math/Functions.h"

namespace Wexel::Math {

CConstantsCombination::CConstantsCombination()
    : TNFunctionsCombination(new CConstant(0), new CConstant(0), GetAverageFunction().Clone(), 1) {}

IConstant* CConstantsCombination::CreateDefault() const { return new CConstant(0); }

// Ownership has to be 0: one shared object fills two slots, so an owning destructor would delete
// it twice.
CFunctionsCombination::CFunctionsCombination()
    : TNFunctionsCombination(&GetIdentityFunction(), &GetIdentityFunction(), &GetAverageFunction(), 0) {}

// A clone, because the combination that takes it in will delete it.
IFunction* CFunctionsCombination::CreateDefault() const { return GetIdentityFunction().Clone(); }

CBinaryFunctionsCombination::CBinaryFunctionsCombination()
    : TNFunctionsCombination(&GetAverageFunction(), &GetAverageFunction(), &GetAverageFunction(), 0) {}

IBinaryFunction* CBinaryFunctionsCombination::CreateDefault() const { return GetAverageFunction().Clone(); }

}  // namespace Wexel::Math
