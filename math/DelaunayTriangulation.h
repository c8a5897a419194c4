// Delaunay triangulation of planar points by sweeping a convex hull outward.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace Wexel::Math {

// A seed triangle near the centre, the other points inserted in order of distance from
// the seed's circumcentre, the convex hull kept in a linked list with an angular hash
// for the search, and every new edge legalised by flips. About n log n for n points.
class CDelaunayTriangulation {
 public:
  static constexpr std::uint64_t kInvalidIndex = std::numeric_limits<std::uint64_t>::max();

  // Triangulates at construction. points: x0, y0, x1, y1, ... (an odd last value is
  // ignored); borrowed, it must outlive the object. Points with a coordinate that is
  // not finite are left out. Fewer than three distinct points, or points all on one
  // line, give no triangles. A broken half-edge invariant (which the algorithm does
  // not produce on sound input) is reported on the error output and leaves the
  // triangulation empty and failed; it never escapes as an exception.
  explicit CDelaunayTriangulation(const std::vector<double>& points);

  // Vertex indices, three per triangle; triangle t is made of half-edges 3t, 3t+1, 3t+2.
  const std::vector<std::uint64_t>& GetTriangles() const noexcept { return m_triangles; }
  // For each half-edge, the opposite half-edge in the neighbouring triangle, or
  // kInvalidIndex on the hull.
  const std::vector<std::uint64_t>& GetHalfEdges() const noexcept { return m_halfEdges; }
  std::size_t GetTriangleCount() const noexcept { return m_triangles.size() / 3; }
  bool HasFailed() const noexcept { return m_failed; }

 private:
  void Triangulate();
  bool FindSeed(const std::vector<std::uint64_t>& ids, double cx, double cy, std::uint64_t& i0,
                std::uint64_t& i1, std::uint64_t& i2) const;
  void AddHullPoint(std::uint64_t i);
  std::uint64_t Legalize(std::uint64_t a);
  std::uint64_t AddTriangle(std::uint64_t i0, std::uint64_t i1, std::uint64_t i2, std::uint64_t a,
                            std::uint64_t b, std::uint64_t c);
  void Link(std::uint64_t a, std::uint64_t b);
  std::uint64_t HashKey(double x, double y) const noexcept;
  double X(std::uint64_t i) const noexcept { return m_points[2 * i]; }
  double Y(std::uint64_t i) const noexcept { return m_points[2 * i + 1]; }

  const std::vector<double>& m_points;
  std::vector<std::uint64_t> m_triangles;
  std::vector<std::uint64_t> m_halfEdges;
  std::vector<std::uint64_t> m_hullPrevious;
  std::vector<std::uint64_t> m_hullNext;
  std::vector<std::uint64_t> m_hullTriangle;
  std::uint64_t m_hullStart = kInvalidIndex;
  std::vector<std::uint64_t> m_hash;
  double m_centreX = 0;
  double m_centreY = 0;
  std::uint64_t m_hashSize = 0;
  std::vector<std::uint64_t> m_edgeStack;
  std::uint64_t m_flipBudget = 0;
  bool m_failed = false;
};

}  // namespace Wexel::Math
