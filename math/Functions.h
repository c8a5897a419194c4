// The elementary functions of one variable: one stateless class per library
// function, creatable by class identifier, most with a process-wide shared instance.
#pragma once

#include "math/Function.h"
#include "math/FunctionsLibrary.h"

namespace Wexel::Math {

using UnaryLibraryFunction = double (*)(double) noexcept;

// Class identifier of each member and whether it has a shared instance.
template <UnaryLibraryFunction F>
struct TFunctionTraits;

#define WEXEL_MATH_UNARY_FUNCTION(name, id, shared)   \
  template <>                                         \
  struct TFunctionTraits<&FunctionsLibrary::name> {   \
    static constexpr const char* ClassId = id;        \
    static constexpr bool HasSharedInstance = shared; \
  };
WEXEL_MATH_UNARY_FUNCTION(Abs, "{7D162F87-5903-4052-9DE6-1A40211A5812}", true)
WEXEL_MATH_UNARY_FUNCTION(Ceil, "{BC7532AE-67AC-4498-9173-B49FBADBBCD8}", true)
WEXEL_MATH_UNARY_FUNCTION(Cos, "{8D84EA0E-1D78-4169-96A2-A6C37A8ACD46}", true)
WEXEL_MATH_UNARY_FUNCTION(Cosh, "{83C7C189-D7BB-4b92-899F-892D82545E44}", true)
WEXEL_MATH_UNARY_FUNCTION(Exp, "{40211AEA-B310-4254-BE94-B7E5B99CE707}", true)
WEXEL_MATH_UNARY_FUNCTION(Floor, "{D40F8690-718C-4618-8C0F-0557C0DE4093}", true)
WEXEL_MATH_UNARY_FUNCTION(FromdB, "{18C4A2D7-BD79-486a-B12E-B21F32FBBF0F}", false)
WEXEL_MATH_UNARY_FUNCTION(Identity, "{83A9F6B1-2360-44f2-9EA2-C0A75A47A554}", true)
WEXEL_MATH_UNARY_FUNCTION(Log, "{7367BBAB-A156-48b9-A512-4F1912C56839}", true)
WEXEL_MATH_UNARY_FUNCTION(Negate, "{69196412-EAD8-45aa-B0F6-BD128B2E5E8E}", true)
WEXEL_MATH_UNARY_FUNCTION(NormExp, "{FB1F81BF-F8E7-40ba-8EBE-403988A2E994}", true)
WEXEL_MATH_UNARY_FUNCTION(NormExp1, "{8D0E0F88-5C79-4f48-AD24-1C6BE1A8904B}", true)
WEXEL_MATH_UNARY_FUNCTION(NormExp2, "{47C095AC-4502-4b60-97D3-B3D3F3A7A87A}", true)
WEXEL_MATH_UNARY_FUNCTION(NormExp3, "{F9CA1474-22AE-400b-AFC8-D9A077738A81}", true)
WEXEL_MATH_UNARY_FUNCTION(NormLog, "{94E073D9-BACD-49be-B08C-A70980F5E84E}", true)
WEXEL_MATH_UNARY_FUNCTION(NormLog1, "{10DF14BD-357A-4458-905B-369AD2FD8B21}", true)
WEXEL_MATH_UNARY_FUNCTION(NormLog2, "{716AB1B3-FEA8-4dec-B3EA-99B1CCDF852D}", true)
WEXEL_MATH_UNARY_FUNCTION(NormLog3, "{7F4CF089-3DF2-40e4-83F3-736603B40160}", true)
WEXEL_MATH_UNARY_FUNCTION(NormSymSquare, "{A5C847A7-CAE4-4950-AE75-F03245ACDAD9}", false)
WEXEL_MATH_UNARY_FUNCTION(NormSymSquareRoot, "{4C6119FA-911C-4C11-80D8-9BA9BBE844DA}", false)
WEXEL_MATH_UNARY_FUNCTION(Not, "{F6D3F1CB-9FC7-414e-A0EF-A5D60928AC52}", true)
WEXEL_MATH_UNARY_FUNCTION(Round, "{D5FB4F0A-614D-422e-877F-87FB9894ADCB}", true)
WEXEL_MATH_UNARY_FUNCTION(SignedSquare, "{9753A270-3E4D-48B8-AA98-37483A960268}", false)
WEXEL_MATH_UNARY_FUNCTION(SignedSquareRoot, "{44A1E876-9610-4AF3-8684-D90A779E2E7B}", false)
WEXEL_MATH_UNARY_FUNCTION(Sin, "{50F1B4E0-13CD-42b1-AD49-4D63F0CF2432}", true)
WEXEL_MATH_UNARY_FUNCTION(Sinh, "{07429AE8-D018-4df8-B2F3-C9534773818F}", true)
WEXEL_MATH_UNARY_FUNCTION(Square, "{F31A0DDB-1670-420a-AA0B-4AED41271DBC}", true)
WEXEL_MATH_UNARY_FUNCTION(SquareRoot, "{9BA5267D-D300-4315-8C25-BDF46423F139}", true)
WEXEL_MATH_UNARY_FUNCTION(Tan, "{4E0F4888-B561-4e5a-9563-315B667D1E18}", true)
WEXEL_MATH_UNARY_FUNCTION(Tanh, "{37350F24-0D6A-43ac-BAF2-EC78838DA237}", true)
WEXEL_MATH_UNARY_FUNCTION(TodB, "{9C5BC273-DBD2-4900-B2C7-BAA8A4284487}", false)
#undef WEXEL_MATH_UNARY_FUNCTION

// The member of the family that evaluates F. Holds no state: its stream content
// is empty and every instance of one class is interchangeable.
template <UnaryLibraryFunction F>
class TFunction final : public virtual IFunction {
 public:
  static constexpr const char* ClassId = TFunctionTraits<F>::ClassId;

  TFunction() noexcept = default;
  TFunction(const TFunction&) noexcept = default;

  bool SerializeTo(IWriteDataStream&) const override { return true; }
  bool DeSerializeFrom(const IReadDataStream&) override { return true; }
  const char* GetTypeId() const override { return ClassId; }
  double Evaluate(double x) const override { return F(x); }
  IFunction* Clone() const override { return new TFunction(*this); }

  // The process-wide instance, made on first use (thread-safe) and destroyed at
  // exit. Never destroy it; Clone it to own a copy.
  static IFunction& Instance() requires TFunctionTraits<F>::HasSharedInstance {
    static TFunction instance;
    return instance;
  }
};

// The shared identity function: the default mapping of links, curves and combinations.
inline IFunction& GetIdentityFunction() { return TFunction<&FunctionsLibrary::Identity>::Instance(); }

}  // namespace Wexel::Math
