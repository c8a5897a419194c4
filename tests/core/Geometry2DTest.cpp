/*
 * Checks point arithmetic and the building, overlapping, normalizing and cutting of rectangles.
 * Rows are written as x, y, width, height, and Same prints both rectangles when they differ.
 */
#include "core/Geometry2D.h"

#include <gtest/gtest.h>

namespace {

using Wexel::Core::C2DPoint;
using Wexel::Core::C2DRectangle;
using Wexel::Core::C2DSize;
using Wexel::Core::C2DVector;

::testing::AssertionResult Same(const C2DRectangle& r, const C2DRectangle& e) {
  if (r == e) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ") != (" << e.x << ", " << e.y
         << ", " << e.width << ", " << e.height << ")";
}

TEST(Geometry2D, PointsAndConstruction) {
  C2DPoint p(3, 4);
  p += C2DPoint(1, 1);
  p += C2DVector(-2, 5);
  EXPECT_EQ(p, C2DPoint(2, 10));
  EXPECT_EQ(-p, C2DPoint(-2, -10));
  EXPECT_NE(p, C2DPoint(2, 11));
  EXPECT_NE(C2DSize(1, 2), C2DSize(2, 1));
  EXPECT_TRUE(Same(C2DRectangle(C2DPoint(1, 2), C2DSize(3, 4)), {1, 2, 3, 4}));
  // Both corners belong to the rectangle, so a width is right - left + 1: equal corners give 1,
  // and 0 to 9 gives 10.
  EXPECT_TRUE(Same(C2DRectangle::FromCorners({2, 3}, {2, 3}), {2, 3, 1, 1}));
  EXPECT_TRUE(Same(C2DRectangle::FromCorners({0, 0}, {9, 4}), {0, 0, 10, 5}));
}

TEST(Geometry2D, IntersectionTable) {
  struct Case {
    C2DRectangle a, b, expected;
  };
  // Without overlap the origin is still the larger left and top, and the size stops at zero. In
  // the first row x is max(0, 20) = 20 and the right edge min(10, 25) = 10, giving width 0, not
  // -10.
  const Case cases[] = {
      {{0, 0, 10, 10}, {20, 20, 5, 5}, {20, 20, 0, 0}},
      {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
      {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},
      {{0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}},  // touching edges share no pixel
      {{-5, -5, 10, 10}, {0, 0, 10, 10}, {0, 0, 5, 5}},
  };
  for (const auto& c : cases) {
    C2DRectangle out;
    Wexel::Core::Intersect(out, c.a, c.b);
    EXPECT_TRUE(Same(out, c.expected));
    Wexel::Core::Intersect(out, c.b, c.a);
    EXPECT_TRUE(Same(out, c.expected)) << "symmetric";
  }
}

TEST(Geometry2D, NormalizeAndSubtract) {
  // From x 10, a width of -4 reaches back to 6, so x becomes 6 and the width 4.
  C2DRectangle n(10, 10, -4, -6);
  n.Normalize();
  EXPECT_TRUE(Same(n, {6, 4, 4, 6}));

  struct Case {
    C2DRectangle r, o, expected;
  };
  // A cut happens only where one rectangle remains: the other must span it in one direction and
  // cover an edge in the other. In the first row y runs from 10 to 60 and loses 10 to 30, leaving
  // y 30, height 30. Full cover moves y to 100 and holds the height at 0.
  const Case cases[] = {
      {{10, 10, 50, 50}, {0, 0, 100, 30}, {10, 30, 50, 30}},    // top cut away
      {{10, 10, 50, 50}, {0, 40, 100, 100}, {10, 10, 50, 30}},  // bottom cut away
      {{10, 10, 50, 50}, {0, 0, 100, 100}, {10, 100, 50, 0}},   // covered entirely
      {{10, 10, 50, 50}, {20, 20, 10, 10}, {10, 10, 50, 50}},   // strictly inside: unchanged
      {{10, 10, 50, 50}, {0, 0, 20, 100}, {20, 10, 40, 50}},    // left cut away
      {{10, 10, 50, 50}, {40, 0, 100, 100}, {10, 10, 30, 50}},  // right cut away
      {{10, 10, 50, 50}, {0, 0, 5, 100}, {10, 10, 50, 50}},     // spans but misses
      {{10, 10, 50, 50}, {0, 20, 100, 10}, {10, 10, 50, 50}},   // a band through the middle
  };
  for (const auto& c : cases) {
    C2DRectangle r = c.r;
    r.Subtract(c.o);
    EXPECT_TRUE(Same(r, c.expected));
  }
}

}  // namespace
