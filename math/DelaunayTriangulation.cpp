/*
 * Triangulates points in the plane by growing a hull outward from a seed triangle. The constructor
 * runs the whole job: it picks the seed, sorts the points by distance from the seed's
 * circumcentre, joins them one by one to the hull edges they see, and flips edges that fail the
 * circle test. Three consecutive entries of m_triangles form a triangle; m_halfEdges holds, at the
 * same index, the twin of the edge starting there, or kInvalid on the hull. The hull is a ring of
 * previous and next links, entered through a hash on angle.
 */
#include "math/DelaunayTriangulation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace Wexel::Math {

namespace {

constexpr std::uint64_t kInvalid = CDelaunayTriangulation::kInvalidIndex;
constexpr double kEpsilon = 2.220446049250313e-16;

// True when p, q, r turn counterclockwise with y up, false on a straight line: (0,0), (1,0), (0,1)
// gives 0 * -1 - 1 * 1 = -1, so true. Triangles and hull run the other way, so true for a new
// point and a hull edge means that the point sees the edge.
bool Orient(double px, double py, double qx, double qy, double rx, double ry) noexcept {
  return (qy - py) * (rx - qx) - (qx - px) * (ry - qy) < 0.0;
}

// Squared circumradius; the largest finite double for a degenerate triangle.
double CircumRadius(double ax, double ay, double bx, double by, double cx, double cy) noexcept {
  const double dx = bx - ax;
  const double dy = by - ay;
  const double ex = cx - ax;
  const double ey = cy - ay;
  const double bl = dx * dx + dy * dy;
  const double cl = ex * ex + ey * ey;
  const double d = dx * ey - dy * ex;
  if (bl == 0.0 || cl == 0.0 || d == 0.0) return std::numeric_limits<double>::max();
  // x and y are the centre's offset from a. For (0,0), (2,0), (0,2): bl = cl = d = 4, x = y = 1,
  // and the result is 2.
  const double x = (ey * bl - dy * cl) * 0.5 / d;
  const double y = (dx * cl - ex * bl) * 0.5 / d;
  return x * x + y * y;
}

// The same formula as CircumRadius, moved back by a. A zero d gives a non-finite centre, which
// Triangulate tests for after the call.
void CircumCentre(double ax, double ay, double bx, double by, double cx, double cy, double& x,
                  double& y) noexcept {
  const double dx = bx - ax;
  const double dy = by - ay;
  const double ex = cx - ax;
  const double ey = cy - ay;
  const double bl = dx * dx + dy * dy;
  const double cl = ex * ex + ey * ey;
  const double d = dx * ey - dy * ex;
  x = ax + (ey * bl - dy * cl) * 0.5 / d;
  y = ay + (dx * cl - ex * bl) * 0.5 / d;
}

// True when p lies strictly inside the circle through a, b, c, given in the clockwise order (y up)
// of the stored triangles; the other order reverses the sign. A point exactly on the circle gives
// 0 and so causes no flip.
bool InCircle(double ax, double ay, double bx, double by, double cx, double cy, double px,
              double py) noexcept {
  const double dx = ax - px;
  const double dy = ay - py;
  const double ex = bx - px;
  const double ey = by - py;
  const double fx = cx - px;
  const double fy = cy - py;
  const double ap = dx * dx + dy * dy;
  const double bp = ex * ex + ey * ey;
  const double cp = fx * fx + fy * fy;
  return dx * (ey * cp - bp * fy) - dy * (ex * cp - bp * fx) + ap * (ex * fy - ey * fx) < 0.0;
}

// The tolerance is absolute: for coordinates of 2 and above, neighbouring doubles are further
// apart than kEpsilon, so only equal values match.
bool SamePoint(double x1, double y1, double x2, double y2) noexcept {
  return std::fabs(x1 - x2) <= kEpsilon && std::fabs(y1 - y2) <= kEpsilon;
}

double SquaredDistance(double ax, double ay, double bx, double by) noexcept {
  const double dx = ax - bx;
  const double dy = ay - by;
  return dx * dx + dy * dy;
}

}  // namespace

CDelaunayTriangulation::CDelaunayTriangulation(const std::vector<double>& points) : m_points(points) {
  try {
    Triangulate();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "Delaunay triangulation: %s\n", error.what());
    m_failed = true;
    // A partly built mesh is dropped. Too few or collinear points do not come here: Triangulate
    // returns early and the lists stay empty.
    m_triangles.clear();
    m_halfEdges.clear();
  }
  m_edgeStack.clear();
  m_edgeStack.shrink_to_fit();
}

// Maps the direction from the centre to a bucket without trigonometry. The angle grows from 0 at
// the left through 0.25 below and 0.5 at the right to 0.75 above; with 4 buckets, a point straight
// above lands in bucket 3.
std::uint64_t CDelaunayTriangulation::HashKey(double x, double y) const noexcept {
  const double dx = x - m_centreX;
  const double dy = y - m_centreY;
  const double p = dx / (std::fabs(dx) + std::fabs(dy));
  const double angle = (dy > 0.0 ? 3.0 - p : 1.0 + p) / 4.0;
  const double scaled = std::floor(angle * static_cast<double>(m_hashSize));
  // A point at the centre has no angle: any bucket will do.
  if (!(scaled >= 0.0) || scaled >= 1.8e19) return 0;
  // The angle can round up to 1, which the modulo wraps to bucket 0.
  return static_cast<std::uint64_t>(std::llround(scaled)) % m_hashSize;
}

// Seed: the point nearest the centre, its nearest distinct neighbour, and the
// point that makes the smallest circumcircle with them.
bool CDelaunayTriangulation::FindSeed(const std::vector<std::uint64_t>& ids, double cx, double cy,
                                      std::uint64_t& i0, std::uint64_t& i1, std::uint64_t& i2) const {
  double minDistance = std::numeric_limits<double>::max();
  for (const std::uint64_t i : ids) {
    const double d = SquaredDistance(cx, cy, X(i), Y(i));
    if (d < minDistance) {
      i0 = i;
      minDistance = d;
    }
  }
  if (i0 == kInvalid) return false;
  minDistance = std::numeric_limits<double>::max();
  for (const std::uint64_t i : ids) {
    if (i == i0) continue;
    const double d = SquaredDistance(X(i0), Y(i0), X(i), Y(i));
    // Duplicates of i0 have distance 0 and are passed over, since they would give a seed without
    // area.
    if (d < minDistance && d > 0.0) {
      i1 = i;
      minDistance = d;
    }
  }
  if (i1 == kInvalid) return false;
  double minRadius = std::numeric_limits<double>::max();
  for (const std::uint64_t i : ids) {
    if (i == i0 || i == i1) continue;
    const double r = CircumRadius(X(i0), Y(i0), X(i1), Y(i1), X(i), Y(i));
    // Collinear candidates return the largest double and never pass this test, so points all on
    // one line leave i2 at kInvalid.
    if (r < minRadius) {
      i2 = i;
      minRadius = r;
    }
  }
  return minRadius < std::numeric_limits<double>::max() && i2 != kInvalid;
}

void CDelaunayTriangulation::Triangulate() {
  const std::uint64_t n = m_points.size() / 2;
  std::vector<std::uint64_t> ids;
  ids.reserve(n);
  double minX = std::numeric_limits<double>::infinity();
  double minY = minX;
  double maxX = -minX;
  double maxY = -minX;
  for (std::uint64_t i = 0; i < n; ++i) {
    const double x = X(i);
    const double y = Y(i);
    // Skipped points still count in the numbering, so triangles hold positions in the input.
    if (!std::isfinite(x) || !std::isfinite(y)) continue;
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    maxX = std::max(maxX, x);
    maxY = std::max(maxY, y);
    ids.push_back(i);
  }
  if (ids.size() < 3) return;
  const double cx = (minX + maxX) / 2.0;
  const double cy = (minY + maxY) / 2.0;

  std::uint64_t i0 = kInvalid;
  std::uint64_t i1 = kInvalid;
  std::uint64_t i2 = kInvalid;
  if (!FindSeed(ids, cx, cy, i0, i1, i2)) return;

  // Fixes the turn that Orient, InCircle and the hull links rely on.
  if (Orient(X(i0), Y(i0), X(i1), Y(i1), X(i2), Y(i2))) std::swap(i1, i2);
  CircumCentre(X(i0), Y(i0), X(i1), Y(i1), X(i2), Y(i2), m_centreX, m_centreY);
  if (!std::isfinite(m_centreX) || !std::isfinite(m_centreY)) return;

  std::vector<double> distances(n, 0.0);
  for (const std::uint64_t i : ids) distances[i] = SquaredDistance(X(i), Y(i), m_centreX, m_centreY);
  // Going outward from the centre keeps each new point outside the hull built so far. The ties on
  // x and y put equal points side by side, where the loop below can drop them by comparing with
  // the previous one.
  std::sort(ids.begin(), ids.end(), [&](std::uint64_t a, std::uint64_t b) {
    if (distances[a] != distances[b]) return distances[a] < distances[b];
    if (X(a) != X(b)) return X(a) < X(b);
    return Y(a) < Y(b);
  });

  m_hashSize = static_cast<std::uint64_t>(std::ceil(std::sqrt(static_cast<double>(n))));
  m_hash.assign(m_hashSize, kInvalid);
  m_hullPrevious.assign(n, kInvalid);
  m_hullNext.assign(n, kInvalid);
  m_hullTriangle.assign(n, kInvalid);
  m_hullStart = i0;
  m_hullNext[i0] = m_hullPrevious[i2] = i1;
  m_hullNext[i1] = m_hullPrevious[i0] = i2;
  m_hullNext[i2] = m_hullPrevious[i1] = i0;
  // m_hullTriangle holds, for a hull point, the half-edge that starts there. These three are the
  // edges of the first triangle, which AddTriangle creates below at index 0.
  m_hullTriangle[i0] = 0;
  m_hullTriangle[i1] = 1;
  m_hullTriangle[i2] = 2;
  m_hash[HashKey(X(i0), Y(i0))] = i0;
  m_hash[HashKey(X(i1), Y(i1))] = i1;
  m_hash[HashKey(X(i2), Y(i2))] = i2;

  const std::uint64_t maxTriangles = n < 3 ? 1 : 2 * n - 5;
  m_triangles.reserve(maxTriangles * 3);
  m_halfEdges.reserve(maxTriangles * 3);
  // Flips are amortised constant per point; a budget far above that stops a run
  // whose predicates disagree with each other instead of cycling.
  m_flipBudget = 256 * n + 65536;
  AddTriangle(i0, i1, i2, kInvalid, kInvalid, kInvalid);

  double previousX = 0;
  double previousY = 0;
  for (std::size_t k = 0; k < ids.size(); ++k) {
    const std::uint64_t i = ids[k];
    const double x = X(i);
    const double y = Y(i);
    if (k > 0 && SamePoint(x, y, previousX, previousY)) continue;
    previousX = x;
    previousY = y;
    // The seed points are in ids as well and are already in the mesh.
    if (SamePoint(x, y, X(i0), Y(i0)) || SamePoint(x, y, X(i1), Y(i1)) || SamePoint(x, y, X(i2), Y(i2))) {
      continue;
    }

    AddHullPoint(i);
  }
}

// Joins point i, outside the hull, to the hull edges it sees and legalises the new triangles.
void CDelaunayTriangulation::AddHullPoint(std::uint64_t i) {
  const double x = X(i);
  const double y = Y(i);
  // A visible edge of the hull, found from the hash.
  std::uint64_t start = kInvalid;
  const std::uint64_t key = HashKey(x, y);
  for (std::uint64_t j = 0; j < m_hashSize; ++j) {
    const std::uint64_t candidate = m_hash[(key + j) % m_hashSize];
    // A point whose next link is itself has left the hull; its stale bucket is passed over.
    if (candidate != kInvalid && candidate != m_hullNext[candidate]) {
      start = candidate;
      break;
    }
  }
  if (start == kInvalid) return;
  // One step back, so that the edge leading into the candidate is tested too.
  start = m_hullPrevious[start];
  std::uint64_t e = start;
  std::uint64_t q = m_hullNext[e];
  while (!Orient(x, y, X(e), Y(e), X(q), Y(q))) {
    e = q;
    if (e == start) {
      e = kInvalid;
      break;
    }
    q = m_hullNext[e];
  }
  // A full turn without a visible edge leaves the point out of the triangulation.
  if (e == kInvalid) return;

  std::uint64_t t = AddTriangle(e, i, m_hullNext[e], kInvalid, kInvalid, m_hullTriangle[e]);
  // Edge t + 2 lies against the old hull. Legalize returns the edge that starts at i, which is now
  // on the hull.
  m_hullTriangle[i] = Legalize(t + 2);
  m_hullTriangle[e] = t;

  // Forward along the hull.
  std::uint64_t next = m_hullNext[e];
  q = m_hullNext[next];
  while (Orient(x, y, X(next), Y(next), X(q), Y(q))) {
    t = AddTriangle(next, i, q, m_hullTriangle[i], kInvalid, m_hullTriangle[next]);
    m_hullTriangle[i] = Legalize(t + 2);
    // The point is now covered by triangles; the self link marks it as removed for the hash
    // lookup.
    m_hullNext[next] = next;
    next = q;
    q = m_hullNext[next];
  }

  // Backward along the hull.
  if (e == start) {
    q = m_hullPrevious[e];
    while (Orient(x, y, X(q), Y(q), X(e), Y(e))) {
      t = AddTriangle(q, i, e, kInvalid, m_hullTriangle[e], m_hullTriangle[q]);
      // The result is not needed: the hull edge starting at i was settled by the forward pass.
      Legalize(t + 2);
      m_hullTriangle[q] = t;
      m_hullNext[e] = e;
      e = q;
      q = m_hullPrevious[e];
    }
  }

  m_hullPrevious[i] = e;
  m_hullStart = e;
  m_hullPrevious[next] = i;
  m_hullNext[e] = i;
  m_hullNext[i] = next;
  m_hash[HashKey(x, y)] = i;
  // Buckets keep the last point written, so e is entered again as a live neighbour.
  m_hash[HashKey(X(e), Y(e))] = e;
}

// Checks edge a and flips it while the point across lies inside the circle, following the edges
// each flip exposes with a stack instead of recursion. Returns the edge before the last one
// checked.
std::uint64_t CDelaunayTriangulation::Legalize(std::uint64_t a) {
  m_edgeStack.clear();
  std::uint64_t ar = 0;
  while (true) {
    const std::uint64_t b = m_halfEdges[a];
    // Index arithmetic inside one triangle: a = 7 gives a0 = 6, next edge 8 and previous edge 6.
    const std::uint64_t a0 = a - a % 3;
    ar = a0 + (a + 2) % 3;

    bool illegal = false;
    std::uint64_t b0 = 0;
    if (b != kInvalid) {
      b0 = b - b % 3;
      const std::uint64_t al = a0 + (a + 1) % 3;
      const std::uint64_t bl = b0 + (b + 2) % 3;
      const std::uint64_t p0 = m_triangles[ar];
      const std::uint64_t pr = m_triangles[a];
      const std::uint64_t pl = m_triangles[al];
      const std::uint64_t p1 = m_triangles[bl];
      illegal = InCircle(X(p0), Y(p0), X(pr), Y(pr), X(pl), Y(pl), X(p1), Y(p1));
      if (illegal) {
        // The budget is shared by the whole run, not renewed per call; the constructor catches the
        // exception.
        if (m_flipBudget-- == 0) throw std::runtime_error("Edge flips do not converge");
        m_triangles[a] = p1;
        m_triangles[b] = p0;
        const std::uint64_t hbl = m_halfEdges[bl];
        // The flipped edge was on the hull: its hull point now touches triangle a.
        if (hbl == kInvalid) {
          std::uint64_t e = m_hullStart;
          std::uint64_t steps = 0;
          do {
            if (m_hullTriangle[e] == bl) {
              m_hullTriangle[e] = a;
              break;
            }
            // AddHullPoint changes the previous links only after its last call here, so this walk
            // still sees the whole old ring.
            e = m_hullPrevious[e];
          } while (e != m_hullStart && ++steps < m_hullPrevious.size());
        }
        Link(a, hbl);
        // The twin of ar must be handed to b before the next line overwrites it with the new
        // diagonal.
        Link(b, m_halfEdges[ar]);
        Link(ar, bl);
        // Two outer edges now face p0: a is checked next and this one waits on the stack.
        m_edgeStack.push_back(b0 + (b + 1) % 3);
        continue;
      }
    }
    if (m_edgeStack.empty()) break;
    a = m_edgeStack.back();
    m_edgeStack.pop_back();
  }
  return ar;
}

// Appends a triangle and pairs its edges with a, b and c. The links go in rising order because
// Link can extend the list by one entry at a time.
std::uint64_t CDelaunayTriangulation::AddTriangle(std::uint64_t i0, std::uint64_t i1, std::uint64_t i2,
                                                  std::uint64_t a, std::uint64_t b, std::uint64_t c) {
  const std::uint64_t t = m_triangles.size();
  m_triangles.push_back(i0);
  m_triangles.push_back(i1);
  m_triangles.push_back(i2);
  Link(t, a);
  Link(t + 1, b);
  Link(t + 2, c);
  return t;
}

void CDelaunayTriangulation::Link(std::uint64_t a, std::uint64_t b) {
  std::uint64_t size = m_halfEdges.size();
  if (a == size) {
    m_halfEdges.push_back(b);
  } else if (a < size) {
    m_halfEdges[a] = b;
  } else {
    throw std::runtime_error("Cannot link edge");
  }
  // On the hull there is no twin to point back.
  if (b == kInvalid) return;
  // Read again, since the first half may have appended an entry.
  size = m_halfEdges.size();
  if (b == size) {
    m_halfEdges.push_back(a);
  } else if (b < size) {
    m_halfEdges[b] = a;
  } else {
    throw std::runtime_error("Cannot link edge");
  }
}

}  // namespace Wexel::Math
