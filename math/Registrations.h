// The classes of the math library that the object factory creates by class identifier,
// one row per class and interface: the functions and their operations, then the filter
// response and swept curves.
#pragma once

#include "core/ObjectFactory.h"
#include "math/BinaryFunctions.h"
#include "math/Combination.h"
#include "math/Composition.h"
#include "math/Constant.h"
#include "math/FilterResponse.h"
#include "math/FunctionPropertyValue.h"
#include "math/FunctionProxy.h"
#include "math/Functions.h"
#include "math/FunctionsOperation.h"
#include "math/IfFunction.h"
#include "math/SweptValues.h"

namespace Wexel::Math::Registry {

using Wexel::DataModel::Objects::GenericPropertyValueWrapper;
using Wexel::DataModel::Objects::IDynamicPropertyValue;
using Wexel::Math::IFunction;
using Wexel::Runtime::TRegistration;
namespace Lib = Wexel::Math::FunctionsLibrary;
using namespace Wexel::Audio::DSP::Functions;
using namespace Wexel::Math;

using FunctionRegistrations = Wexel::Runtime::TRegistrationTable<
    // Constants.
    TRegistration<CConstant, IConstant>, TRegistration<CConstantFunction, IFunction>,
    TRegistration<CConstantBinaryFunction, IBinaryFunction>,
    // Functions of one variable.
    TRegistration<TFunction<&Lib::Abs>, IFunction>, TRegistration<TFunction<&Lib::Ceil>, IFunction>,
    TRegistration<TFunction<&Lib::Cos>, IFunction>, TRegistration<TFunction<&Lib::Cosh>, IFunction>,
    TRegistration<TFunction<&Lib::Exp>, IFunction>, TRegistration<TFunction<&Lib::Floor>, IFunction>,
    TRegistration<TFunction<&Lib::FromdB>, IFunction>, TRegistration<TFunction<&Lib::Identity>, IFunction>,
    TRegistration<TFunction<&Lib::Log>, IFunction>, TRegistration<TFunction<&Lib::Negate>, IFunction>,
    TRegistration<TFunction<&Lib::NormExp>, IFunction>, TRegistration<TFunction<&Lib::NormExp1>, IFunction>,
    TRegistration<TFunction<&Lib::NormExp2>, IFunction>, TRegistration<TFunction<&Lib::NormExp3>, IFunction>,
    TRegistration<TFunction<&Lib::NormLog>, IFunction>, TRegistration<TFunction<&Lib::NormLog1>, IFunction>,
    TRegistration<TFunction<&Lib::NormLog2>, IFunction>, TRegistration<TFunction<&Lib::NormLog3>, IFunction>,
    TRegistration<TFunction<&Lib::NormSymSquare>, IFunction>,
    TRegistration<TFunction<&Lib::NormSymSquareRoot>, IFunction>,
    TRegistration<TFunction<&Lib::Not>, IFunction>, TRegistration<TFunction<&Lib::Round>, IFunction>,
    TRegistration<TFunction<&Lib::SignedSquare>, IFunction>,
    TRegistration<TFunction<&Lib::SignedSquareRoot>, IFunction>,
    TRegistration<TFunction<&Lib::Sin>, IFunction>, TRegistration<TFunction<&Lib::Sinh>, IFunction>,
    TRegistration<TFunction<&Lib::Square>, IFunction>, TRegistration<TFunction<&Lib::SquareRoot>, IFunction>,
    TRegistration<TFunction<&Lib::Tan>, IFunction>, TRegistration<TFunction<&Lib::Tanh>, IFunction>,
    TRegistration<TFunction<&Lib::TodB>, IFunction>,
    // Functions of two variables.
    TRegistration<TBinaryFunction<&Lib::And>, IBinaryFunction>,
    TRegistration<TBinaryFunction<&Lib::Average>, IBinaryFunction>,
    TRegistration<TBinaryFunction<&Lib::BitValue>, IBinaryFunction>,
    TRegistration<TBinaryFunction<&Lib::Difference>, IBinaryFunction>,
    TRegistration<TBinaryFunction<&Lib::Distance>, IBinaryFunction>,
    TRegistration<TBinaryFunction<&Lib::Division>, IBinaryFunction>,
    TRegistration<TBinaryFunction<&Lib::Equality>, IBinaryFunction>,
    TRegistration<TBinaryFunction<&Lib::GreaterThan>, IBinaryFunction>,
    TRegistration<TBinaryFunction<&Lib::GreaterThanEqual>, IBinaryFunction>,
    TRegistration<TBinaryFunction<&Lib::LowerThan>, IBinaryFunction>,
    TRegistration<TBinaryFunction<&Lib::LowerThanEqual>, IBinaryFunction>,
    TRegistration<TBinaryFunction<&Lib::Max>, IBinaryFunction>,
    TRegistration<TBinaryFunction<&Lib::Min>, IBinaryFunction>,
    TRegistration<TBinaryFunction<&Lib::Module>, IBinaryFunction>,
    TRegistration<TBinaryFunction<&Lib::Modulo>, IBinaryFunction>,
    TRegistration<TBinaryFunction<&Lib::NotEqual>, IBinaryFunction>,
    TRegistration<TBinaryFunction<&Lib::Or>, IBinaryFunction>,
    TRegistration<TBinaryFunction<&Lib::Power>, IBinaryFunction>,
    TRegistration<TBinaryFunction<&Lib::Product>, IBinaryFunction>,
    TRegistration<TBinaryFunction<&Lib::Sum>, IBinaryFunction>,
    TRegistration<TBinaryFunction<&Lib::X>, IBinaryFunction>,
    TRegistration<TBinaryFunction<&Lib::Y>, IBinaryFunction>,
    // Operations on functions.
    TRegistration<CFunctionsSum, IFunction>, TRegistration<CFunctionsProduct, IFunction>,
    TRegistration<CFunctionsDifference, IFunction>, TRegistration<CFunctionsDivision, IFunction>,
    // Combinations, compositions and proxies.
    TRegistration<CConstantsCombination, IConstant>, TRegistration<CFunctionsCombination, IFunction>,
    TRegistration<CBinaryFunctionsCombination, IBinaryFunction>,
    TRegistration<CConstantComposition, IConstant>, TRegistration<CFunctionsComposition, IFunction>,
    TRegistration<CBinaryFunctionComposition, IBinaryFunction>, TRegistration<CFunctionProxy, IFunction>,
    TRegistration<CBinaryFunctionProxy, IBinaryFunction>,
    // Conditional functions.
    TRegistration<CConstantsIf, IConstant>, TRegistration<CFunctionsIf, IFunction>,
    TRegistration<CBinaryFunctionsIf, IBinaryFunction>,
    // Functions as custom property values.
    TRegistration<GenericPropertyValueWrapper<IFunction>, IDynamicPropertyValue>,
    TRegistration<GenericPropertyValueWrapper<IBinaryFunction>, IDynamicPropertyValue>>;

using CurveRegistrations = Wexel::Runtime::TRegistrationTable<
    // Filter response curves.
    TRegistration<CBiquadGain, IFunction>, TRegistration<CBiquadPhaseShift, IFunction>,
    TRegistration<CMonoQuadGain, IFunction>, TRegistration<CMonoQuadPhaseShift, IFunction>,
    TRegistration<CFilterCascadeGainResponse, IFunction>,
    // Swept values and swept curves.
    TRegistration<Wexel::Math::CSweptValues, IFunction>,
    TRegistration<Wexel::Math::CSweptCurvesFunction, Wexel::Math::IBinaryFunction>>;

}  // namespace Wexel::Math::Registry
