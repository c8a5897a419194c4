// The product's control curves: the cutoff power law, the capped ratio band and the
// single-precision function wrapper.
#include <gtest/gtest.h>

#include <memory>

#include "core/ObjectFactory.h"
#include "product/filter/ParamTable.h"
#include "product/filter/QorCappedPositionMapper.h"
#include "product/filter/QorFunctionPositionMapper.h"
#include "serialization/MemDataObject.h"

using namespace SOLVARAVOCODER;
using Qoravel::Utils::WexelUtils::QorCappedPositionMapper;
using Qoravel::Utils::WexelUtils::QorFunctionPositionMapper;

namespace {

// Takes the mapper from the parameter table rather than building one, so the tests see the curve
// that the cutoff row really uses. The table keeps ownership.
const Wexel::DataModel::Objects::IParamPositionMapper& CutoffMapper() {
  return *GetAllParamInfos().GetAt(kFilterCutoffFreq).GetPositionMapper();
}

// Single-precision powers evaluated offline, rounded as shown.
TEST(CutoffCurve, SamplePoints) {
  // The points follow 20 + 22030 * p^3.463: position 0.5 gives 20 + 22030 * 0.0907, about 2018.
  // Positions outside 0 to 1 are held at the ends, 20 and 22050.
  struct {
    double position;
    double value;
  } forward[] = {{0, 20},         {0.1, 27.59}, {0.25, 201.24}, {0.5, 2018.19}, {0.75, 8155.58},
                 {0.9, 15315.71}, {1, 22050},   {-0.5, 20},     {1.5, 22050}};
  for (const auto& c : forward)
    EXPECT_NEAR(CutoffMapper().PositionToValue(c.position), c.value, 0.005) << c.position;

  // The way back is held at the ends as well: 30000 lies above the range and gives 1. The
  // tolerance is half of the last digit shown.
  struct {
    double value;
    double position;
  } backward[] = {{20, 0},         {100, 0.19741},   {1000, 0.40702},  {2000, 0.49868},
                  {5000, 0.65088}, {10000, 0.79559}, {22000, 0.99934}, {30000, 1}};
  for (const auto& c : backward)
    EXPECT_NEAR(CutoffMapper().ValueToPosition(c.value), c.position, 5e-6) << c.value;
}

// The curve is almost flat near 0. Position 0.001 adds about 9e-7 to 20, too little for a float of
// that size to hold, so the offset must be added and removed in double precision or this position
// would come back as 0.
TEST(CutoffCurve, PositionsSurviveARoundTrip) {
  for (int i = 0; i <= 1000; ++i) {
    const double p = i / 1000.0;
    EXPECT_NEAR(CutoffMapper().ValueToPosition(CutoffMapper().PositionToValue(p)), p, 1e-6) << p;
  }
}

TEST(CappedMapper, HoldsPositionsInsideTheBand) {
  // A range of 0 to 4 with values held between 0.03125 and 4. Position 0.005 maps to 0.02 and is
  // raised to 0.03125; position 1.5 maps to 6 and is lowered to 4.
  const QorCappedPositionMapper mapper(0, 4, 0.03125f, 4);
  EXPECT_EQ(mapper.PositionToValue(0), 0.03125);
  EXPECT_EQ(mapper.PositionToValue(0.005), 0.03125);
  EXPECT_EQ(mapper.PositionToValue(0.5), 2);
  EXPECT_EQ(mapper.PositionToValue(1.5), 4);
  // The value is capped before it is converted: 0 becomes 0.03125, and 0.03125 / 4 is 0.0078125.
  EXPECT_EQ(mapper.ValueToPosition(0), 0.0078125);
  EXPECT_EQ(mapper.ValueToPosition(0.03125), 0.0078125);
  EXPECT_EQ(mapper.ValueToPosition(5), 1);

  // A clone keeps the band; the table's two ratio rows use it.
  std::unique_ptr<Wexel::DataModel::Objects::IParamPositionMapper> clone(mapper.Clone());
  EXPECT_EQ(clone->PositionToValue(0.001), 0.03125);
  for (int row : {kLFO1FMRatioDecimal, kLFO2FMRatioDecimal}) {
    EXPECT_EQ(GetAllParamInfos().GetAt(row).GetPositionMapper()->PositionToValue(0), 0.03125);
  }

  // A degenerate range takes the bounds as positions.
  const QorCappedPositionMapper flat(2, 2, 0.25f, 0.75f);
  // With equal ends there is no range to divide by, so the result is the lower bound itself.
  EXPECT_EQ(flat.ValueToPosition(2), 0.25);
}

TEST(FunctionPositionMapper, FactoryMakesTheSinglePrecisionIdentity) {
  const char* functionId = Wexel::Math::IFunction::InterfaceId;
  std::unique_ptr<Wexel::Math::IFunction> made(static_cast<Wexel::Math::IFunction*>(
      Wexel::Runtime::CreateObject(QorFunctionPositionMapper::ClassId, functionId)));
  ASSERT_NE(made, nullptr);
  // This is 0.3 rounded to a float and widened again, which shows that the argument passes through
  // single precision.
  EXPECT_EQ(made->Evaluate(0.3), 0.30000001192092896);
  EXPECT_STREQ(made->GetTypeId(), QorFunctionPositionMapper::ClassId);

  // Stored curves are not kept: a doubling curve reads back as the identity.
  const QorFunctionPositionMapper doubling([](float x) { return 2 * x; });
  EXPECT_EQ(doubling.Evaluate(0.25), 0.5);
  Wexel::Serialization::CMemDataObject stream;
  ASSERT_TRUE(doubling.SerializeTo(stream));
  // Writing succeeds but stores no items, so there is nothing from which the doubling could be
  // restored.
  EXPECT_EQ(stream.GetItemCount(), 0u);
  std::unique_ptr<Wexel::Math::IFunction> readBack(
      static_cast<Wexel::Math::IFunction*>(Wexel::Runtime::CreateObject(doubling.GetTypeId(), functionId)));
  ASSERT_TRUE(readBack->DeSerializeFrom(stream));
  EXPECT_EQ(readBack->Evaluate(0.25), 0.25);

  // A null function is accepted at construction; the exception comes from calling the empty
  // std::function.
  EXPECT_THROW(QorFunctionPositionMapper(nullptr).Evaluate(1), std::bad_function_call);
}

}  // namespace
