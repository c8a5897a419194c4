/*
 * Turns a response-curve code into two shared function objects, one for each direction, through a
 * single switch. Mirrored codes give the same two objects with the roles swapped, so 5 yields
 * NormLog with NormExp and 7 yields NormExp with NormLog. Both outputs are written on every path,
 * so their earlier contents do not matter.
 */
#include "datamodel/MappingFunctionPair.h"

#include "math/Functions.h"

namespace Wexel::DataModel {

void GetMappingFunctionPair(std::int32_t code, const Math::IFunction*& mapping,
                            const Math::IFunction*& inverse) {
  namespace Lib = Math::FunctionsLibrary;
  using Math::TFunction;
  // Codes of mirrored curves add up to 12, such as 4 with 8 or 0 with 12; a changed pair has to be
  // edited in both of its cases.
  switch (code) {
    case kCurveLog3:
      mapping = &TFunction<&Lib::NormLog3>::Instance();
      inverse = &TFunction<&Lib::NormExp3>::Instance();
      return;
    case kCurveLog2:
      mapping = &TFunction<&Lib::NormLog2>::Instance();
      inverse = &TFunction<&Lib::NormExp2>::Instance();
      return;
    case kCurveLog1:
      mapping = &TFunction<&Lib::NormLog1>::Instance();
      inverse = &TFunction<&Lib::NormExp1>::Instance();
      return;
    case kCurveSquareRoot:
      mapping = &TFunction<&Lib::SquareRoot>::Instance();
      inverse = &TFunction<&Lib::Square>::Instance();
      return;
    case kCurveLog:
      mapping = &TFunction<&Lib::NormLog>::Instance();
      inverse = &TFunction<&Lib::NormExp>::Instance();
      return;
    case kCurveExp:
      mapping = &TFunction<&Lib::NormExp>::Instance();
      inverse = &TFunction<&Lib::NormLog>::Instance();
      return;
    case kCurveSquare:
      mapping = &TFunction<&Lib::Square>::Instance();
      inverse = &TFunction<&Lib::SquareRoot>::Instance();
      return;
    case kCurveExp1:
      mapping = &TFunction<&Lib::NormExp1>::Instance();
      inverse = &TFunction<&Lib::NormLog1>::Instance();
      return;
    case kCurveExp2:
      mapping = &TFunction<&Lib::NormExp2>::Instance();
      inverse = &TFunction<&Lib::NormLog2>::Instance();
      return;
    case kCurveExp3:
      mapping = &TFunction<&Lib::NormExp3>::Instance();
      inverse = &TFunction<&Lib::NormLog3>::Instance();
      return;
    // The codes 3, 6 and 9 have no case and end here.
    default:
      mapping = inverse = &Math::GetIdentityFunction();
      return;
  }
}

}  // namespace Wexel::DataModel
