// Operations on functions: a list of functions of one variable whose results at x are
// folded from the left with sum, product, difference or division.
#pragma once

#include "math/BinaryFunctions.h"
#include "math/FunctionsAggregate.h"

namespace Wexel::Math {

template <BinaryLibraryFunction F>
struct TFunctionsOperationTraits;

#define WEXEL_MATH_FUNCTIONS_OPERATION(name, id)              \
  template <>                                                 \
  struct TFunctionsOperationTraits<&FunctionsLibrary::name> { \
    static constexpr const char* ClassId = id;                \
  };
WEXEL_MATH_FUNCTIONS_OPERATION(Sum, "{B8280134-87FF-44ae-809E-1B645160B214}")
WEXEL_MATH_FUNCTIONS_OPERATION(Product, "{3D5E106B-C306-476c-8817-24E755168A5C}")
WEXEL_MATH_FUNCTIONS_OPERATION(Difference, "{F95377FF-6828-4a2d-8CB9-2A63C47EA65D}")
WEXEL_MATH_FUNCTIONS_OPERATION(Division, "{41B8F3B2-540C-4c85-B874-FFA435C71129}")
#undef WEXEL_MATH_FUNCTIONS_OPERATION

// At x: entry 0's value (0 when the list is empty or entry 0 is null), then
// F(result, entry i at x) for every further non-null entry, in order.
template <BinaryLibraryFunction F>
class TFunctionsOperation final : public TNFunctionsAggregate<IFunction> {
 public:
  static constexpr const char* ClassId = TFunctionsOperationTraits<F>::ClassId;

  // The factory's state: no entries, borrowing.
  explicit TFunctionsOperation(std::int32_t count = 0, std::int32_t ownership = 0)
      : TNFunctionsAggregate<IFunction>(count, ownership) {}
  TFunctionsOperation(const TFunctionsOperation&) = default;

  TFunctionsOperation* CloneAggregate() const override { return new TFunctionsOperation(*this); }
  const char* GetTypeId() const override { return ClassId; }

  double Evaluate(double x) const override {
    const auto& entries = Entries();
    const std::int32_t count = entries.GetCount();
    if (count == 0) return 0.0;
    double result = entries[0] ? entries[0]->Evaluate(x) : 0.0;
    for (std::int32_t i = 1; i < count; ++i) {
      if (entries[i]) result = F(result, entries[i]->Evaluate(x));
    }
    return result;
  }
};

using CFunctionsSum = TFunctionsOperation<&FunctionsLibrary::Sum>;
using CFunctionsProduct = TFunctionsOperation<&FunctionsLibrary::Product>;
using CFunctionsDifference = TFunctionsOperation<&FunctionsLibrary::Difference>;
using CFunctionsDivision = TFunctionsOperation<&FunctionsLibrary::Division>;

}  // namespace Wexel::Math
