// The bipolar curves against single-precision values computed apart (each step rounded to
// a 32-bit float, as Python's struct packing does), their symmetry and round trip, and
// their creation, cloning and storing through the class registry.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/ObjectFactory.h"
#include "product/filter/BipolarPositionMappers.h"
#include "serialization/MemDataObject.h"

using namespace SOLVARAVOCODER;

namespace {

TEST(BipolarMappers, MatchSinglePrecisionReferenceValues) {
  struct Case {
    double x, posToValue, valueToPos;
  };
  const Case cases[] = {
      {0.0, 0.0, 0.0},
      {0.1, 0.03940543532371521, 0.22739028930664062},
      {0.25, 0.11253964900970459, 0.424022376537323},
      {0.5, 0.5, 0.5},
      {0.75, 0.8874603509902954, 0.575977623462677},
      {1.0, 1.0, 1.0},
      {1.5, 1.145227313041687, 3.790442705154419},
      {-0.5, -0.145227313041687, -2.790442705154419},
  };
  const CSOLVARAVOCODERBipolarMapPosToValue posToValue;
  const CSOLVARAVOCODERBipolarMapValueToPos valueToPos;
  for (const Case& c : cases) {
    // One float step of the power at most.
    EXPECT_NEAR(posToValue.Evaluate(c.x), c.posToValue, 4e-7) << c.x;
    EXPECT_NEAR(valueToPos.Evaluate(c.x), c.valueToPos, 4e-7 * std::fmax(1.0, std::fabs(c.valueToPos)))
        << c.x;
  }
}

TEST(BipolarMappers, SymmetricAboutTheCentreAndInverseToEachOther) {
  const CSOLVARAVOCODERBipolarMapPosToValue posToValue;
  const CSOLVARAVOCODERBipolarMapValueToPos valueToPos;
  for (int i = 0; i <= 100; ++i) {
    const double x = i / 100.0;
    EXPECT_NEAR(posToValue.Evaluate(x) + posToValue.Evaluate(1 - x), 1.0, 1e-6) << x;
    EXPECT_NEAR(valueToPos.Evaluate(x) + valueToPos.Evaluate(1 - x), 1.0, 1e-6) << x;
    EXPECT_NEAR(valueToPos.Evaluate(posToValue.Evaluate(x)), x, 1e-6) << x;
    // This way round the flat middle of the value curve magnifies float rounding.
    EXPECT_NEAR(posToValue.Evaluate(valueToPos.Evaluate(x)), x, 1e-5) << x;
  }
}

TEST(BipolarMappers, MadeByIdentifierClonedAndStoredEmpty) {
  const char* functionId = Wexel::Math::IFunction::InterfaceId;
  for (const char* classId :
       {CSOLVARAVOCODERBipolarMapPosToValue::ClassId, CSOLVARAVOCODERBipolarMapValueToPos::ClassId}) {
    std::unique_ptr<Wexel::Math::IFunction> made(
        static_cast<Wexel::Math::IFunction*>(Wexel::Runtime::CreateObject(classId, functionId)));
    ASSERT_NE(made, nullptr) << classId;
    EXPECT_STREQ(made->GetTypeId(), classId);
    EXPECT_EQ(Wexel::Runtime::CreateObject(classId, "{00000000-0000-0000-0000-000000000000}"), nullptr);
    std::unique_ptr<Wexel::Math::IFunction> clone(made->Clone());
    EXPECT_STREQ(clone->GetTypeId(), classId);
    for (double x : {0.1, 0.3, 0.75}) EXPECT_EQ(clone->Evaluate(x), made->Evaluate(x));

    Wexel::Serialization::CMemDataObject stream;
    ASSERT_TRUE(made->SerializeTo(stream));
    EXPECT_EQ(stream.GetItemCount(), 0u) << "nothing is written";
    std::unique_ptr<Wexel::Math::IFunction> readBack(
        static_cast<Wexel::Math::IFunction*>(Wexel::Runtime::CreateObject(made->GetTypeId(), functionId)));
    ASSERT_TRUE(readBack->DeSerializeFrom(stream));
    EXPECT_EQ(readBack->Evaluate(0.75), made->Evaluate(0.75));
  }
  // A clone keeps a non-default exponent.
  const CSOLVARAVOCODERBipolarMapValueToPos squared(2.0f);
  std::unique_ptr<Wexel::Math::IFunction> clone(squared.Clone());
  EXPECT_EQ(clone->Evaluate(0.75), 0.625);
}

}  // namespace
