// Delaunay triangulation: small known cases, degenerate inputs, and the empty
// circumcircle property with consistent half-edges on grids and random point sets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "math/DelaunayTriangulation.h"

namespace {

using Wexel::Math::CDelaunayTriangulation;
constexpr std::uint64_t kInvalid = CDelaunayTriangulation::kInvalidIndex;

// The 15-bit generator of the framework, scaled to [0, 1].
class Random {
 public:
  explicit Random(std::uint32_t seed) : m_state(seed) {}
  double Next() {
    m_state = m_state * 214013u + 2531011u;
    return static_cast<double>((m_state >> 16) & 0x7FFF) / 32767.0;
  }

 private:
  std::uint32_t m_state;
};

double SignedArea(const std::vector<double>& p, std::uint64_t a, std::uint64_t b, std::uint64_t c) {
  return 0.5 * ((p[2 * b] - p[2 * a]) * (p[2 * c + 1] - p[2 * a + 1]) -
                (p[2 * c] - p[2 * a]) * (p[2 * b + 1] - p[2 * a + 1]));
}

// Checks what every Delaunay triangulation must satisfy and returns the covered area.
double CheckTriangulation(const std::vector<double>& p, const CDelaunayTriangulation& d) {
  const auto& triangles = d.GetTriangles();
  const auto& halfEdges = d.GetHalfEdges();
  EXPECT_FALSE(d.HasFailed());
  EXPECT_EQ(triangles.size() % 3, 0u);
  EXPECT_EQ(triangles.size(), halfEdges.size());
  const std::size_t n = p.size() / 2;
  double area = 0;
  double orientation = 0;
  for (std::size_t e = 0; e < halfEdges.size(); ++e) {
    const std::uint64_t opposite = halfEdges[e];
    if (opposite == kInvalid) continue;
    if (opposite >= halfEdges.size()) {
      ADD_FAILURE() << "half-edge " << e << " out of range";
      continue;
    }
    EXPECT_EQ(halfEdges[opposite], e);
    // Opposite half-edges join the same two vertices in reverse.
    const std::uint64_t next = e - e % 3 + (e + 1) % 3;
    const std::uint64_t oppositeNext = opposite - opposite % 3 + (opposite + 1) % 3;
    EXPECT_EQ(triangles[e], triangles[oppositeNext]);
    EXPECT_EQ(triangles[next], triangles[opposite]);
  }
  for (std::size_t t = 0; t < triangles.size(); t += 3) {
    const std::uint64_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
    const double s = SignedArea(p, a, b, c);
    EXPECT_NE(s, 0.0);
    // Every triangle has the same orientation.
    if (orientation == 0) orientation = s;
    EXPECT_GT(s * orientation, 0.0);
    area += std::fabs(s);

    // Empty circumcircle, with a relative tolerance for cocircular points.
    const double ax = p[2 * a], ay = p[2 * a + 1];
    const double bx = p[2 * b] - ax, by = p[2 * b + 1] - ay;
    const double cx = p[2 * c] - ax, cy = p[2 * c + 1] - ay;
    const double d2 = 2 * (bx * cy - by * cx);
    const double ux = (cy * (bx * bx + by * by) - by * (cx * cx + cy * cy)) / d2;
    const double uy = (bx * (cx * cx + cy * cy) - cx * (bx * bx + by * by)) / d2;
    const double r2 = ux * ux + uy * uy;
    for (std::size_t i = 0; i < n; ++i) {
      const double dx = p[2 * i] - ax - ux, dy = p[2 * i + 1] - ay - uy;
      EXPECT_GE(dx * dx + dy * dy, r2 * (1 - 1e-9)) << "point " << i << " inside triangle " << t / 3;
    }
  }
  return area;
}

TEST(DelaunayTriangulation, ThreePointsMakeOneTriangle) {
  const std::vector<double> p = {0, 0, 1, 0, 0, 1};
  const CDelaunayTriangulation d(p);
  ASSERT_EQ(d.GetTriangleCount(), 1u);
  for (const auto h : d.GetHalfEdges()) EXPECT_EQ(h, kInvalid);
  EXPECT_DOUBLE_EQ(CheckTriangulation(p, d), 0.5);
}

TEST(DelaunayTriangulation, SquareMakesTwoTrianglesSharingOneEdge) {
  const std::vector<double> p = {0, 0, 1, 0, 1, 1, 0, 1};
  const CDelaunayTriangulation d(p);
  ASSERT_EQ(d.GetTriangleCount(), 2u);
  int shared = 0;
  for (const auto h : d.GetHalfEdges()) shared += h != kInvalid;
  EXPECT_EQ(shared, 2);
  EXPECT_DOUBLE_EQ(CheckTriangulation(p, d), 1.0);
}

TEST(DelaunayTriangulation, DegenerateInputsGiveNoTriangles) {
  const std::vector<std::vector<double>> cases = {
      {},
      {1, 2},
      {0, 0, 1, 1},
      {0, 0, 1, 1, 2, 2, 3, 3, 4, 4},  // all on a line
      {3, 3, 3, 3, 3, 3},              // one point three times
      {0, 0, 1, 0, 0, 0, 1, 0},        // two distinct points
  };
  for (const auto& p : cases) {
    const CDelaunayTriangulation d(p);
    EXPECT_EQ(d.GetTriangleCount(), 0u) << p.size();
    EXPECT_FALSE(d.HasFailed());
  }
}

TEST(DelaunayTriangulation, DuplicatesAndNonFinitePointsAreLeftOut) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<double> p = {0, 0, 1, 0, 1, 1, 0, 1, 1, 1, 0.5, 0.5, 0.5, 0.5 + 1e-17, nan, 0, 2, inf};
  const CDelaunayTriangulation d(p);
  // The square split at its centre: four triangles, each point used once.
  EXPECT_EQ(d.GetTriangleCount(), 4u);
  std::vector<int> uses(p.size() / 2, 0);
  for (const auto v : d.GetTriangles()) ++uses[v];
  EXPECT_EQ(uses[7], 0);
  EXPECT_EQ(uses[8], 0);
  EXPECT_EQ(uses[4] == 0 || uses[2] == 0, true);
  EXPECT_EQ(uses[5] == 0 || uses[6] == 0, true);
  const std::vector<double> finite(p.begin(), p.begin() + 14);
  EXPECT_DOUBLE_EQ(CheckTriangulation(finite, d), 1.0);
}

TEST(DelaunayTriangulation, GridsOfCocircularPoints) {
  for (const int size : {2, 3, 5, 10, 32}) {
    std::vector<double> p;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) p.insert(p.end(), {double(x), double(y)});
    const CDelaunayTriangulation d(p);
    const double side = size - 1;
    EXPECT_NEAR(CheckTriangulation(p, d), side * side, 1e-9) << size;
    // A grid is covered by unit right triangles: two per cell.
    EXPECT_EQ(d.GetTriangleCount(), std::size_t(2 * (size - 1) * (size - 1))) << size;
  }
}

TEST(DelaunayTriangulation, RandomPointSets) {
  Random random(2024);
  for (const int count : {4, 10, 100, 1000}) {
    std::vector<double> p;
    for (int i = 0; i < count; ++i) p.insert(p.end(), {random.Next() * 100 - 50, random.Next() * 20});
    const CDelaunayTriangulation d(p);
    CheckTriangulation(p, d);
    EXPECT_GT(d.GetTriangleCount(), 0u);
    // Every point is a vertex: n points give 2n - 2 - h triangles for h hull vertices.
    std::vector<int> uses(count, 0);
    for (const auto v : d.GetTriangles()) ++uses[v];
    for (int i = 0; i < count; ++i) EXPECT_GT(uses[i], 0) << i;
  }
}

}  // namespace
