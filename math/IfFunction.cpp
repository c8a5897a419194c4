/*
 * Supplies the conditionals' default operands: new owned constants, or one shared function
 * borrowed three times.
 */
#include "math/IfFunction.h"

#include "math/Constant.h"
#include "math/Functions.h"

namespace Wexel::Math {

// Ownership 1 deletes each operand separately, so they must be distinct objects.
CConstantsIf::CConstantsIf() : TIfFunction(new CConstant(0), new CConstant(0), new CConstant(0), 1) {}

IConstant* CConstantsIf::CreateDefault() const { return new CConstant(0); }

CFunctionsIf::CFunctionsIf()
    : TIfFunction(&GetIdentityFunction(), &GetIdentityFunction(), &GetIdentityFunction(), 0) {}

// Cloned because the caller owns the result, and the shared instance must survive.
IFunction* CFunctionsIf::CreateDefault() const { return GetIdentityFunction().Clone(); }

CBinaryFunctionsIf::CBinaryFunctionsIf()
    : TIfFunction(&GetAverageFunction(), &GetAverageFunction(), &GetAverageFunction(), 0) {}

IBinaryFunction* CBinaryFunctionsIf::CreateDefault() const { return GetAverageFunction().Clone(); }

}  // namespace Wexel::Math
