/*
 * Checks how the dynamic vector chooses its capacity and what happens to elements when the block
 * changes. Growth strategy and element copier are template arguments, so the cases pair them with
 * plain numbers, standard strings and a string class that owns memory. The growth rules are tables
 * run through one helper; the rest compares the vector that keeps its contents on reallocation
 * with the one that discards them.
 */
#include "core/CharString.h"
#include "core/DynamicVector.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Wexel::Core::CExpGrowthStrategy;
using Wexel::Core::CStepGrowthStrategy;
using Wexel::Core::TDynamicVector;
using Wexel::Core::TEqualOperatorCopier;
using Wexel::Core::TMemoryCopier;
using Wexel::Core::TNCDynamicVector;

struct GrowthCase {
  int capacity;
  int request;
  bool exact;
  int expectedCapacity;
};

// Drives a vector to a given capacity, then applies one request.
template <typename Vector>
void CheckGrowth(const GrowthCase& c) {
  Vector v;
  // Reach the starting capacity with an exact shrink from above (or grow from 0).
  v.Resize(c.capacity, true);
  ASSERT_EQ(v.GetCapacity(), c.capacity) << "setup";
  v.Resize(c.request, c.exact);
  EXPECT_EQ(v.GetCapacity(), c.expectedCapacity)
      << "cap " << c.capacity << " req " << c.request << " exact " << c.exact;
  EXPECT_EQ(v.GetCount(), c.request) << "count follows every request";
  // The block is null exactly when the capacity is 0.
  EXPECT_EQ(v.GetElements() == nullptr, v.GetCapacity() == 0);
}

TEST(DynamicVector, ExponentialGrowthRules) {
  // Growth takes the larger of the request and one and a half times the old capacity, rounded up
  // to a multiple of 4: from 12, a request for 13 gives 18 and so 20. An exact request gives
  // memory back if it is below two thirds of the capacity, so at 12 a request for 8 keeps the
  // block and 7 shrinks it to 8.
  const GrowthCase cases[] = {
      {0, 1, false, 4},    {4, 5, false, 8},    {8, 9, false, 12},  {12, 20, false, 20},
      {12, 8, true, 12},   {12, 7, true, 8},    {12, 7, false, 12}, {12, 0, true, 0},
      {12, 13, false, 20}, {20, 21, false, 32}, {4, 4, true, 4},    {8, 1, true, 4},
  };
  for (const auto& c : cases) CheckGrowth<TDynamicVector<int, CExpGrowthStrategy>>(c);
}

TEST(DynamicVector, StepGrowthRules) {
  // Step growth allocates just what is asked for. An exact request tolerates one spare element (5
  // to 4 stays at 5) but gives back two (5 to 3 becomes 3).
  const GrowthCase cases[] = {
      {5, 6, false, 6}, {5, 3, true, 3},  {5, 4, true, 5}, {1, 0, true, 1},
      {5, 3, false, 5}, {0, 1, false, 1}, {0, 0, true, 0}, {2, 0, true, 0},
  };
  for (const auto& c : cases) CheckGrowth<TDynamicVector<int, CStepGrowthStrategy>>(c);
}

TEST(DynamicVector, KeepingVectorKeepsLeadingElements) {
  TDynamicVector<std::string> v;
  for (int i = 0; i < 5; ++i) {
    v.Resize(v.GetCount() + 1, false);
    v[v.GetCount() - 1] = "item" + std::to_string(i);
  }
  ASSERT_EQ(v.GetCount(), 5);
  v.Resize(2, true);  // shrinks the block to 2 and keeps min(2, 5)
  EXPECT_EQ(v.GetCapacity(), 2);
  EXPECT_EQ(v[0], "item0");
  EXPECT_EQ(v[1], "item1");
  v.Resize(4, false);  // grows: new class elements are default-constructed
  EXPECT_EQ(v[1], "item1");
  EXPECT_EQ(v[3], "");

  // This copier moves raw bytes, which suits floats but not elements that own memory.
  TDynamicVector<float, CStepGrowthStrategy, TMemoryCopier> f;
  f.Resize(3, false);
  f[0] = 1.5f, f[1] = 2.5f, f[2] = 3.5f;
  f.Resize(10, false);
  EXPECT_EQ(f[2], 3.5f);
}

TEST(DynamicVector, NonCopyingVectorDiscardsOnReallocation) {
  // The capacity is 2, so a count of 1 fits in place and a count of 3 forces a new block.
  TNCDynamicVector<std::string> v(2);
  v[0] = "a";
  v.Resize(1, false);  // fits: block and contents stay
  EXPECT_EQ(v[0], "a");
  v.Resize(3, false);  // reallocates: contents are gone
  EXPECT_EQ(v[0], "");
}

TEST(DynamicVector, ConstructionAndCopy) {
  const int initial[] = {3, 1, 4};
  TDynamicVector<int> v(3, initial);
  EXPECT_EQ(v.GetCount(), 3);
  EXPECT_EQ(v.GetCapacity(), 3);
  TDynamicVector<int> copy(v);
  // Changing the copy must not reach the source, so each vector has its own block.
  copy[0] = 9;
  EXPECT_EQ(v[0], 3);
  EXPECT_EQ(copy[2], 4);
  TDynamicVector<int> assigned;
  assigned = copy;
  EXPECT_EQ(assigned.GetCount(), 3);
  EXPECT_EQ(assigned[0], 9);
  TDynamicVector<int> moved(std::move(assigned));
  EXPECT_EQ(moved[1], 1);
  EXPECT_EQ(assigned.GetCount(), 0);

  // Elements that own memory are carried over with their assignment operator; copying their bytes
  // would leave two owners of one text block.
  TDynamicVector<Wexel::Core::CCharString, CStepGrowthStrategy, TEqualOperatorCopier> names;
  names.Resize(2, false);
  names[0] = "gain";
  names[1] = "mix";
  names.Resize(3, false);
  EXPECT_TRUE(names[1].Equals("mix"));
  EXPECT_TRUE(names[2].IsEmpty());
}

TEST(DynamicVector, NegativeRequestCountsAsZero) {
  TDynamicVector<int> v(4);
  v.Resize(-3, true);
  EXPECT_EQ(v.GetCount(), 0);
  EXPECT_EQ(v.GetCapacity(), 0);
}

}  // namespace
