#include "core/PlainArray.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace Wexel::Core;

class CountingAllocator : public IArrayAllocator {
 public:
  void* Allocate(std::size_t bytes) override {
    ++allocations;
    live += bytes;
    return std::malloc(bytes);
  }
  void Free(void* block, std::size_t bytes) noexcept override {
    ++frees;
    live -= bytes;
    std::free(block);
  }
  int allocations = 0;
  int frees = 0;
  std::size_t live = 0;
};

TEST(PlainArray, AppendGrowthAndReallocate) {
  PlainArray<int> a;
  for (int i = 0; i < 50; ++i) {
    if (a.count + 1 > a.capacity) a.Reallocate(std::max(a.count + 1, 2 * a.count));
    a.SetCount(a.count + 1, i);
  }
  EXPECT_EQ(a.count, 50);
  EXPECT_EQ(a.capacity, 64);
  EXPECT_EQ(a[49], 49);
  EXPECT_EQ(a.Reallocate(10), 50);
  EXPECT_EQ(a.count, 10);
  EXPECT_EQ(a[9], 9);
  a.SetCount(12, -1);
  EXPECT_EQ(a[11], -1);
}

TEST(PlainArray, FixedArraysThroughAnAllocator) {
  CountingAllocator pool;
  {
    PlainArray<double> d;
    const double initial[] = {1.5, 2.5, 3.5};
    InitFixedArray<double>(d, 3, initial, &pool);
    EXPECT_EQ(d.count, 3);
    EXPECT_EQ(d.capacity, 3);
    EXPECT_TRUE(d.countIsValid);
    EXPECT_EQ(d[2], 3.5);
    InitZeroDoubleArray(d, 4);
    EXPECT_EQ(d[3], 0.0);
    EXPECT_EQ(pool.frees, 1);
    InitZeroDoubleArray(d, 0);
    EXPECT_EQ(d.data, nullptr);
  }
  EXPECT_EQ(pool.allocations, pool.frees);
  EXPECT_EQ(pool.live, 0u);
}

TEST(PlainArray, ResizeIntArrayKeepsTheValidPart) {
  PlainArray<int> a;
  a.Reallocate(4);
  a.SetCount(2, 7);
  a.countIsValid = true;
  EXPECT_EQ(ResizeIntArray(a, 8), 2);
  EXPECT_EQ(a.capacity, 8);
  EXPECT_EQ(a[1], 7);
  a.countIsValid = false;
  EXPECT_EQ(ResizeIntArray(a, 8), 8);  // same size: nothing moves
  EXPECT_EQ(ResizeIntArray(a, 0), 8);
  EXPECT_EQ(a.data, nullptr);
}

}  // namespace
