// The elementary functions of two variables: one stateless class per library
// function, creatable by class identifier, most with a process-wide shared instance.
#pragma once

#include "math/Function.h"
#include "math/FunctionsLibrary.h"

namespace Wexel::Math {

using BinaryLibraryFunction = double (*)(double, double) noexcept;

// Class identifier of each member and whether it has a shared instance.
template <BinaryLibraryFunction F>
struct TBinaryFunctionTraits;

#define WEXEL_MATH_BINARY_FUNCTION(name, id, shared)      \
  template <>                                             \
  struct TBinaryFunctionTraits<&FunctionsLibrary::name> { \
    static constexpr const char* ClassId = id;            \
    static constexpr bool HasSharedInstance = shared;     \
  };
WEXEL_MATH_BINARY_FUNCTION(And, "{CB069C1A-0CF5-46e2-B43F-E0DDDCDC739F}", true)
WEXEL_MATH_BINARY_FUNCTION(Average, "{9038848C-7E52-4f6e-AE4A-ED90434DA85A}", true)
WEXEL_MATH_BINARY_FUNCTION(BitValue, "{4DBEFED1-6F7A-4A1A-9611-87AC7CB54F66}", true)
WEXEL_MATH_BINARY_FUNCTION(Difference, "{B32E9916-D75D-4a9f-B240-C07B49A87E16}", true)
WEXEL_MATH_BINARY_FUNCTION(Distance, "{9704DD1D-629D-45ea-AB62-D54657D47EC9}", false)
WEXEL_MATH_BINARY_FUNCTION(Division, "{B5669294-5F80-4c67-B405-5D4B61363532}", true)
WEXEL_MATH_BINARY_FUNCTION(Equality, "{63B8D979-D152-438a-87B6-B48231AA2B6E}", true)
WEXEL_MATH_BINARY_FUNCTION(GreaterThan, "{7C4EE5B2-03D0-4d5c-A040-35E565535C0A}", true)
WEXEL_MATH_BINARY_FUNCTION(GreaterThanEqual, "{1840E00F-B2A7-46e7-B48B-79ECC2E61AEA}", true)
WEXEL_MATH_BINARY_FUNCTION(LowerThan, "{A8DC6D2E-36B4-4c13-859A-A79594E40ABA}", true)
WEXEL_MATH_BINARY_FUNCTION(LowerThanEqual, "{AEE0F237-8EEC-43fc-B440-EFA3DC05AA2E}", true)
WEXEL_MATH_BINARY_FUNCTION(Max, "{B48E24EF-CB0D-4bc6-B55E-370474A89CE7}", true)
WEXEL_MATH_BINARY_FUNCTION(Min, "{95C6E20A-3D3C-4087-AE9E-33900A0BE55C}", true)
WEXEL_MATH_BINARY_FUNCTION(Module, "{5300A115-1DD0-4694-B21A-6D6E1232AF8A}", false)
WEXEL_MATH_BINARY_FUNCTION(Modulo, "{531FD5C1-F795-41af-8E20-BB3B4C1DAEA4}", true)
WEXEL_MATH_BINARY_FUNCTION(NotEqual, "{BA4B3571-18B4-41af-90BE-C43889CFB186}", true)
WEXEL_MATH_BINARY_FUNCTION(Or, "{31547569-62DE-4f2d-817B-E272ACD7E188}", true)
WEXEL_MATH_BINARY_FUNCTION(Power, "{F9BD87B6-6B43-4678-BF35-84EB34DC47C2}", true)
WEXEL_MATH_BINARY_FUNCTION(Product, "{6CD1764A-CCA1-4872-B522-E5D286388A08}", true)
WEXEL_MATH_BINARY_FUNCTION(Sum, "{A5E6BA89-DBC5-4659-BCAB-6CAD11C0FDB3}", true)
WEXEL_MATH_BINARY_FUNCTION(X, "{665E9CCB-3130-40d1-A010-CF45501EF826}", true)
WEXEL_MATH_BINARY_FUNCTION(Y, "{5B8476AC-CC3B-4cd5-9F3B-3AB71CE7E2D0}", true)
#undef WEXEL_MATH_BINARY_FUNCTION

// The member of the family that evaluates F(x, y). Holds no state: its stream
// content is empty and every instance of one class is interchangeable.
template <BinaryLibraryFunction F>
class TBinaryFunction final : public virtual IBinaryFunction {
 public:
  static constexpr const char* ClassId = TBinaryFunctionTraits<F>::ClassId;

  TBinaryFunction() noexcept = default;
  TBinaryFunction(const TBinaryFunction&) noexcept = default;

  double Evaluate(double x, double y) const override { return F(x, y); }
  IBinaryFunction* Clone() const override { return new TBinaryFunction(*this); }
  bool SerializeTo(IWriteDataStream&) const override { return true; }
  bool DeSerializeFrom(const IReadDataStream&) override { return true; }
  const char* GetTypeId() const override { return ClassId; }

  // The process-wide instance, made on first use (thread-safe) and destroyed at
  // exit. Never destroy it; Clone it to own a copy.
  static IBinaryFunction& Instance() requires TBinaryFunctionTraits<F>::HasSharedInstance {
    static TBinaryFunction instance;
    return instance;
  }
};

// The shared Average instance: the default function of two variables.
inline IBinaryFunction& GetAverageFunction() {
  return TBinaryFunction<&FunctionsLibrary::Average>::Instance();
}

}  // namespace Wexel::Math
