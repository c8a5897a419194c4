// The function classes that the object factory creates by class identifier, one row
// per class and interface. Link this library whole so that the rows are kept.
#include "core/ObjectFactory.h"
#include "math/BinaryFunctions.h"
#include "math/Combination.h"
#include "math/Composition.h"
#include "math/Constant.h"
#include "math/FunctionPropertyValue.h"
#include "math/FunctionProxy.h"
#include "math/Functions.h"
#include "math/FunctionsOperation.h"
#include "math/IfFunction.h"

using Wexel::DataModel::Objects::GenericPropertyValueWrapper;
using Wexel::DataModel::Objects::IDynamicPropertyValue;
using Wexel::Runtime::TStaticFactory;
using namespace Wexel::Math;
namespace Lib = Wexel::Math::FunctionsLibrary;

// Constants.
template struct TStaticFactory<CConstant, IConstant>;
template struct TStaticFactory<CConstantFunction, IFunction>;
template struct TStaticFactory<CConstantBinaryFunction, IBinaryFunction>;

// Functions of one variable.
template struct TStaticFactory<TFunction<&Lib::Abs>, IFunction>;
template struct TStaticFactory<TFunction<&Lib::Ceil>, IFunction>;
template struct TStaticFactory<TFunction<&Lib::Cos>, IFunction>;
template struct TStaticFactory<TFunction<&Lib::Cosh>, IFunction>;
template struct TStaticFactory<TFunction<&Lib::Exp>, IFunction>;
template struct TStaticFactory<TFunction<&Lib::Floor>, IFunction>;
template struct TStaticFactory<TFunction<&Lib::FromdB>, IFunction>;
template struct TStaticFactory<TFunction<&Lib::Identity>, IFunction>;
template struct TStaticFactory<TFunction<&Lib::Log>, IFunction>;
template struct TStaticFactory<TFunction<&Lib::Negate>, IFunction>;
template struct TStaticFactory<TFunction<&Lib::NormExp>, IFunction>;
template struct TStaticFactory<TFunction<&Lib::NormExp1>, IFunction>;
template struct TStaticFactory<TFunction<&Lib::NormExp2>, IFunction>;
template struct TStaticFactory<TFunction<&Lib::NormExp3>, IFunction>;
template struct TStaticFactory<TFunction<&Lib::NormLog>, IFunction>;
template struct TStaticFactory<TFunction<&Lib::NormLog1>, IFunction>;
template struct TStaticFactory<TFunction<&Lib::NormLog2>, IFunction>;
template struct TStaticFactory<TFunction<&Lib::NormLog3>, IFunction>;
template struct TStaticFactory<TFunction<&Lib::NormSymSquare>, IFunction>;
template struct TStaticFactory<TFunction<&Lib::NormSymSquareRoot>, IFunction>;
template struct TStaticFactory<TFunction<&Lib::Not>, IFunction>;
template struct TStaticFactory<TFunction<&Lib::Round>, IFunction>;
template struct TStaticFactory<TFunction<&Lib::SignedSquare>, IFunction>;
template struct TStaticFactory<TFunction<&Lib::SignedSquareRoot>, IFunction>;
template struct TStaticFactory<TFunction<&Lib::Sin>, IFunction>;
template struct TStaticFactory<TFunction<&Lib::Sinh>, IFunction>;
template struct TStaticFactory<TFunction<&Lib::Square>, IFunction>;
template struct TStaticFactory<TFunction<&Lib::SquareRoot>, IFunction>;
template struct TStaticFactory<TFunction<&Lib::Tan>, IFunction>;
template struct TStaticFactory<TFunction<&Lib::Tanh>, IFunction>;
template struct TStaticFactory<TFunction<&Lib::TodB>, IFunction>;

// Functions of two variables.
template struct TStaticFactory<TBinaryFunction<&Lib::And>, IBinaryFunction>;
template struct TStaticFactory<TBinaryFunction<&Lib::Average>, IBinaryFunction>;
template struct TStaticFactory<TBinaryFunction<&Lib::BitValue>, IBinaryFunction>;
template struct TStaticFactory<TBinaryFunction<&Lib::Difference>, IBinaryFunction>;
template struct TStaticFactory<TBinaryFunction<&Lib::Distance>, IBinaryFunction>;
template struct TStaticFactory<TBinaryFunction<&Lib::Division>, IBinaryFunction>;
template struct TStaticFactory<TBinaryFunction<&Lib::Equality>, IBinaryFunction>;
template struct TStaticFactory<TBinaryFunction<&Lib::GreaterThan>, IBinaryFunction>;
template struct TStaticFactory<TBinaryFunction<&Lib::GreaterThanEqual>, IBinaryFunction>;
template struct TStaticFactory<TBinaryFunction<&Lib::LowerThan>, IBinaryFunction>;
template struct TStaticFactory<TBinaryFunction<&Lib::LowerThanEqual>, IBinaryFunction>;
template struct TStaticFactory<TBinaryFunction<&Lib::Max>, IBinaryFunction>;
template struct TStaticFactory<TBinaryFunction<&Lib::Min>, IBinaryFunction>;
template struct TStaticFactory<TBinaryFunction<&Lib::Module>, IBinaryFunction>;
template struct TStaticFactory<TBinaryFunction<&Lib::Modulo>, IBinaryFunction>;
template struct TStaticFactory<TBinaryFunction<&Lib::NotEqual>, IBinaryFunction>;
template struct TStaticFactory<TBinaryFunction<&Lib::Or>, IBinaryFunction>;
template struct TStaticFactory<TBinaryFunction<&Lib::Power>, IBinaryFunction>;
template struct TStaticFactory<TBinaryFunction<&Lib::Product>, IBinaryFunction>;
template struct TStaticFactory<TBinaryFunction<&Lib::Sum>, IBinaryFunction>;
template struct TStaticFactory<TBinaryFunction<&Lib::X>, IBinaryFunction>;
template struct TStaticFactory<TBinaryFunction<&Lib::Y>, IBinaryFunction>;

// Operations on functions.
template struct TStaticFactory<CFunctionsSum, IFunction>;
template struct TStaticFactory<CFunctionsProduct, IFunction>;
template struct TStaticFactory<CFunctionsDifference, IFunction>;
template struct TStaticFactory<CFunctionsDivision, IFunction>;

// Combinations, compositions and proxies.
template struct TStaticFactory<CConstantsCombination, IConstant>;
template struct TStaticFactory<CFunctionsCombination, IFunction>;
template struct TStaticFactory<CBinaryFunctionsCombination, IBinaryFunction>;
template struct TStaticFactory<CConstantComposition, IConstant>;
template struct TStaticFactory<CFunctionsComposition, IFunction>;
template struct TStaticFactory<CBinaryFunctionComposition, IBinaryFunction>;
template struct TStaticFactory<CFunctionProxy, IFunction>;
template struct TStaticFactory<CBinaryFunctionProxy, IBinaryFunction>;

// Conditional functions.
template struct TStaticFactory<CConstantsIf, IConstant>;
template struct TStaticFactory<CFunctionsIf, IFunction>;
template struct TStaticFactory<CBinaryFunctionsIf, IBinaryFunction>;

// Functions as custom property values.
template struct TStaticFactory<GenericPropertyValueWrapper<IFunction>, IDynamicPropertyValue>;
template struct TStaticFactory<GenericPropertyValueWrapper<IBinaryFunction>, IDynamicPropertyValue>;
