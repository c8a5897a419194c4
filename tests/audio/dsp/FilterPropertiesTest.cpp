/*
 * Checks the fixed and growing parameter vectors, then the property sets that hold a filter's
 * values with their dirty flags. The variation tests follow one cycle: reset from the filter's
 * described defaults, commit to clear the flags, write values and flags into the end set, compute
 * increments for a block length, read them and commit again. A commit turns the end set into the
 * next start set, so a step depends on what the one before it left behind.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "audio/dsp/BaseCoreDSPFilter.h"
#include "audio/dsp/FilterProperties.h"
#include "audio/dsp/ParamsValues.h"
#include "math/Constant.h"
#include "testing/AllocCounter.h"

using namespace Wexel::Audio::DSP;
using Wexel::DataModel::Objects::CParamInfo;
using Wexel::DataModel::Objects::CStringInfo;

namespace {

// Two parameters (defaults 0.25 and 0) and one string (default "abc").
class CDescribedFilter : public CBaseCoreDSPFilter {
 public:
  CDescribedFilter() : m_info(1, 1) {
    // The count is set first because the defaults are then copied into existing slots through raw
    // storage.
    m_inputParams.SetCount(2);
    m_inputParams.GetStorage()[0].CopyFrom(CParamInfo(2, 0, 1, 0.25, "a"));
    m_inputParams.GetStorage()[1].CopyFrom(CParamInfo(2, 0, 1, 0.0, "b"));
    m_inputStrings.SetCount(1);
    m_inputStrings.GetStorage()[0].CopyFrom(CStringInfo("s", nullptr, "abc"));
  }
  IFilter* Clone() const override { return nullptr; }
  const IConstFilterProductInfo* GetProductInfo() const override { return nullptr; }
  const IProcessInfo* GetProcessInfo() const override { return &m_info; }

 private:
  CProcessInfo m_info;
};

}  // namespace

TEST(ParamsValues, FixedVectorToleratesWrongIndices) {
  CParamsValues none(0);
  EXPECT_EQ(none.GetCount(), 0);
  EXPECT_EQ(none.GetAt(0), 0.0);
  CParamsValues three(3);
  EXPECT_EQ(three.GetAt(1), 0.0);
  // Index 3 is one past the end and -1 one before the start. Both writes are dropped, and reads
  // there give 0 instead of touching foreign memory.
  three.SetAt(3, 1.5);
  three.SetAt(-1, 1.5);
  EXPECT_EQ(three.GetAt(-1), 0.0);
  EXPECT_EQ(three.GetAt(3), 0.0);
  three.SetAt(2, 1.5);
  EXPECT_EQ(three.GetAt(2), 1.5);
  const double initial[2] = {0.25, 0.75};
  CParamsValues two(2, initial);
  EXPECT_EQ(two.GetAt(0), 0.25);
  EXPECT_EQ(two.GetAt(1), 0.75);
  CParamsValues copy(two);
  // Assignment takes over the length too: the copy had 2 entries and now has 3.
  copy = three;
  EXPECT_EQ(copy.GetCount(), 3);
}

TEST(ParamsValues, DynamicVectorGrowsWithZeros) {
  CDynamicParamsValues values(2);
  values.SetAt(0, 7);
  values.SetAt(1, 8);
  // Shrinking to 1 leaves the 8 behind in old storage. Growing to 4 has to clear it, or a dropped
  // value would come back at index 1; index 0 keeps its 7.
  values.SetCount(1);
  values.SetCount(4);  // reused and new entries read zero
  EXPECT_EQ(values.GetAt(0), 7);
  EXPECT_EQ(values.GetAt(1), 0.0);
  EXPECT_EQ(values.GetAt(3), 0.0);
  CDynamicParamsValues other;
  other = values;
  EXPECT_EQ(other.GetCount(), 4);
  EXPECT_EQ(other.GetAt(0), 7);
}

TEST(FilterProperties, DefaultsAndDirtyFlags) {
  CDescribedFilter filter;
  CFilterProperties properties;
  properties.ResetToDefaults(filter);
  EXPECT_EQ(properties.GetParamValues().GetAt(0), 0.25);
  EXPECT_STREQ(properties.GetStringValues().GetAt(0).GetValue(), "abc");
  // A reset marks the described parameters and strings as changed. The filter describes no curves,
  // so that kind has nothing to mark.
  EXPECT_TRUE(properties.IsAnyDirty(kParameterKind));
  EXPECT_TRUE(properties.IsAnyDirty(kStringKind));
  EXPECT_FALSE(properties.IsAnyDirty(kCurveKind));
  properties.ClearDirtyFlags();
  EXPECT_FALSE(properties.IsAnyDirty(kParameterKind));
  // A kind of 9 yields an empty flag list, so a loop over its count simply does nothing.
  EXPECT_EQ(properties.GetDirtyFlags(9).GetCount(), 0);
  properties.ReleaseItems();
  // After the release the slot can still be reached and holds null, not a stale pointer.
  EXPECT_EQ(properties.Strings().ElementAt(0).Get(), nullptr);
}

TEST(FilterPropertiesVariations, IncrementsAndLimits) {
  CDescribedFilter filter;
  CFilterPropertiesVariations variations;
  variations.ResetToDefaults(filter, 2);
  // The reset leaves the start set marked as changed. Clearing that here means a case below sees
  // just the flag it sets itself.
  variations.Commit(true);

  struct Case {
    // The limits are magnitudes per frame, and end is the value really reached. From 0 to 1 in 100
    // frames needs 0.01 per frame; a rise limit of 0.001 cuts that, so the end becomes 100 * 0.001
    // = 0.1. A fall limit of 0.002 gives 1 - 0.2 = 0.8.
    double from, to, rise, fall;
    int n;
    double increment, end;
  };
  const Case cases[] = {
      {0, 1, 0, 0, 100, 0.01, 1},          // no limits
      {0, 1, 0.001, 0, 100, 0.001, 0.1},   // rise limited
      {1, 0, 0, 0.002, 100, -0.002, 0.8},  // fall limited
      {1, 0, 0, 0, 100, -0.01, 0},         // a fall limit of 0 does not limit
      {0, 1, -0.5, 0, 100, 0.01, 1},       // a negative rise limit does not turn the ramp round
      {1, 0, 0, -0.5, 100, -0.01, 0},      // nor a negative fall limit
      {0, 1, 0.001, 0, 0, 0.0, 1},         // an empty block: no increment
  };
  for (const Case& c : cases) {
    variations.StartProperties().Params().SetAt(0, c.from);
    variations.EndProperties().Params().SetAt(0, c.to);
    // Value and flag are written separately. The second parameter stays unmarked, which is why its
    // increment reads 0.
    variations.EndProperties().Dirty(kParameterKind).GetStorage()[0].SetDirty();
    const double riseValues[1] = {c.rise}, fallValues[1] = {c.fall};
    CParamsValues rise(1, riseValues), fall(1, fallValues);
    {
      // The scope encloses the computation alone; the limit vectors are built before it, so their
      // memory is not counted.
      TestKit::AllocationScope scope;
      variations.ComputeVariations(c.n, &rise, &fall);
      EXPECT_EQ(scope.Count(), 0u);
    }
    const auto& increments = variations.GetVariations(kParameterKind);
    ASSERT_EQ(increments.GetCount(), 1);
    EXPECT_NEAR(increments.GetAt(0).GetAt(0), c.increment, 1e-15) << c.from << "->" << c.to;
    EXPECT_EQ(increments.GetAt(0).GetAt(1), 0.0);  // not dirty
    // A limit changes the end set as well as the increment, so the next block starts from the
    // value reached and not from the one requested.
    EXPECT_NEAR(variations.GetEndProperties().GetParamValues().GetAt(0), c.end, 1e-12);
    EXPECT_EQ(variations.GetVariations(kStringKind).GetCount(), 0);  // no string changed
    // The cases share one object, so the pending variations and flags have to be cleared before
    // the next case writes its own.
    variations.Commit(true);
    EXPECT_EQ(variations.GetVariations(kParameterKind).GetCount(), 0);
  }
}

TEST(FilterPropertiesVariations, CommitSharesItemsAndKeepsFlags) {
  CDescribedFilter filter;
  CFilterPropertiesVariations variations;
  variations.ResetToDefaults(filter, 1);
  EXPECT_TRUE(variations.GetStartProperties().GetDirtyFlags(kParameterKind).GetAt(0).IsDirty());
  EXPECT_FALSE(variations.GetEndProperties().GetDirtyFlags(kParameterKind).GetAt(0).IsDirty());
  variations.Commit(true);

  StringItem* text = NewStringItem("changed");
  variations.EndProperties().Strings().ElementAt(0) = text;
  // The slot took its own reference, so the local one is given up here. Without this the count
  // checked below would be 3.
  text->Release();
  variations.EndProperties().Dirty(kStringKind).GetStorage()[0].SetDirty();
  variations.ComputeVariations(64, nullptr, nullptr);
  ASSERT_EQ(variations.GetVariations(kStringKind).GetCount(), 1);
  // A string has no numeric difference to ramp. Its entry is the share of the block per frame,
  // 1/64, which adds up to 1 over 64 frames.
  EXPECT_EQ(variations.GetVariations(kStringKind).GetAt(0).GetAt(0), 1.0 / 64);
  EXPECT_EQ(variations.GetVariations(kParameterKind).GetCount(), 0);
  variations.Commit(false);
  // Both sets hold the same item: the one the end set got, two references.
  EXPECT_EQ(&variations.GetStartProperties().GetStringValues().GetAt(0),
            &variations.GetEndProperties().GetStringValues().GetAt(0));
  EXPECT_EQ(variations.GetStartProperties().GetStringValues().GetAt(0).GetRefCount(), 2);
  EXPECT_STREQ(variations.GetEndProperties().GetStringValues().GetAt(0).GetValue(), "changed");
  // With false the new start set still marks the change.
  EXPECT_TRUE(variations.GetStartProperties().GetDirtyFlags(kStringKind).GetAt(0).IsDirty());
  EXPECT_FALSE(variations.GetEndProperties().GetDirtyFlags(kStringKind).GetAt(0).IsDirty());
  variations.Commit(true);
  EXPECT_FALSE(variations.GetStartProperties().GetDirtyFlags(kStringKind).GetAt(0).IsDirty());
}
