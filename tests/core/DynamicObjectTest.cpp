// The dynamic object made of parts registered under interface identifiers.
#include <gtest/gtest.h>

#include "core/DynamicObject.h"

namespace {

using Wexel::Runtime::CDynamicObject;

// Reports its destruction to a counter outside itself, so the tests can tell an owned part from a
// borrowed one after the object is gone.
struct CPart {
  explicit CPart(int& destroyed) : destroyed(destroyed) {}
  ~CPart() { ++destroyed; }
  int& destroyed;
};

// The bucket count is the smallest power of two that holds the expected count, with a floor of 4:
// 5 gives 8, 9 gives 16, and a negative count gives 4.
TEST(DynamicObjectTest, BucketCountFollowsTheExpectedCount) {
  struct Case {
    int expected;
    std::size_t buckets;
  } cases[] = {{0, 4}, {2, 4}, {4, 4}, {5, 8}, {8, 8}, {9, 16}, {-3, 4}};
  for (const Case& c : cases) {
    CDynamicObject object(c.expected);
    EXPECT_EQ(object.GetBucketCount(), c.buckets) << c.expected;
  }
  EXPECT_EQ(CDynamicObject().GetBucketCount(), 4u);
}

// The second argument of AddPart is 1 for a part the object must delete and 0 for a borrowed one.
// The borrowed part is declared outside the inner scope, so it outlives the object and its own
// destruction comes after the last check.
TEST(DynamicObjectTest, PartsOwnedOrBorrowed) {
  int destroyed = 0;
  CPart borrowed(destroyed);
  {
    CDynamicObject object(2);
    CPart* owned = new CPart(destroyed);
    EXPECT_TRUE(object.AddPart(owned, 1, "{A}"));
    EXPECT_TRUE(object.AddPart(&borrowed, 0, "{B}"));
    EXPECT_FALSE(object.AddPart(new CPart(destroyed), 1, "{A}")) << "the identifier is taken";
    EXPECT_EQ(destroyed, 1) << "the refused holder deleted its owned part";
    EXPECT_EQ(object.GetInterface("{A}"), owned) << "the first part stays";
    EXPECT_EQ(object.GetConstInterface("{B}"), &borrowed);
    EXPECT_EQ(object.GetInterface("{a}"), nullptr) << "identifiers compare with case";
    EXPECT_EQ(object.GetInterface("{C}"), nullptr);
    EXPECT_EQ(object.GetCount(), 2u);
  }
  EXPECT_EQ(destroyed, 2) << "the owned part went with the object, the borrowed one stayed";
}

}  // namespace
