/*
 * Finds the principal components of stored sample rows and lays the samples out as a triangulated
 * map on the two strongest ones. Rows gather in m_samples until Update turns them into eigenvalues
 * and eigenvectors; Build then projects the samples, adds corner points and triangulates the
 * result. Project takes a set of values to a map position, and Synthesize goes back from a
 * position to values. Build reads the analysis as it stands, so Update has to run first and Build
 * again after it. Projections use the uncentred samples, so no mean has to be added back.
 */
#include "math/PrincipalComponents.h"

#include <cmath>

#include "math/DelaunayTriangulation.h"

namespace Wexel::Math {

void CPrincipalComponents::SetVariablesCount(std::int32_t count) {
  if (count < 0) count = 0;
  if (count == m_variablesCount) return;
  m_variablesCount = count;
  Clear();
}

void CPrincipalComponents::Clear() {
  m_samples.resize(0, m_variablesCount);
  m_eigenvalues.resize(0);
  m_eigenvectors.resize(0, 0);
  m_transposedEigenvectors.resize(0, 0);
  m_dirty = true;
}

void CPrincipalComponents::AddSample(const double* values, std::int32_t count) {
  const Eigen::Index row = m_samples.rows();
  m_samples.conservativeResize(row + 1, m_variablesCount);
  for (std::int32_t k = 0; k < m_variablesCount; ++k) {
    m_samples(row, k) = values && k < count ? values[k] : 0.0;
  }
  m_dirty = true;
}

void CPrincipalComponents::Update() {
  if (!m_dirty || m_samples.rows() == 0) return;
  const Eigen::RowVectorXd mean = m_samples.colwise().mean();
  const Eigen::MatrixXd centred = m_samples.rowwise() - mean;
  // Only this local copy is centred. The samples (0, 0) and (2, 2) become (-1, -1) and (1, 1), the
  // scatter matrix is all 2s, and its eigenvalues are 0 and 4.
  const Eigen::MatrixXd scatter = centred.transpose() * centred;
  const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(scatter, Eigen::ComputeEigenvectors);
  m_eigenvalues = solver.eigenvalues();
  m_eigenvectors = solver.eigenvectors();
  // The eigenvectors are orthonormal, so the transpose is the inverse and turns component
  // coordinates back into variable values.
  m_transposedEigenvectors = m_eigenvectors.transpose();
  m_dirty = false;
}

bool CPrincipalComponents::IsAnalysed() const noexcept {
  return m_variablesCount > 0 && m_eigenvectors.rows() == m_variablesCount &&
         m_eigenvectors.cols() == m_variablesCount && m_eigenvalues.size() == m_variablesCount;
}

double CPrincipalComponents::GetExplainedVariance(std::int32_t count) const {
  if (!IsAnalysed() || count <= 0) return 0.0;
  const Eigen::Index n = m_eigenvalues.size();
  const Eigen::Index used = count < n ? count : n;
  // Eigenvalues are in increasing order, so the largest sit at the tail: for 1, 3, 6 and a count
  // of 2 the result is 9 / 10 = 0.9.
  const double partial = m_eigenvalues.tail(used).sum();
  const double total = m_eigenvalues.sum();
  return total == 0.0 ? partial : partial / total;
}

void CPrincipalComponents::GetNormalizedProjection(Eigen::MatrixXd& out) const {
  if (!IsAnalysed() || m_samples.cols() != m_variablesCount) {
    out.resize(0, 0);
    return;
  }
  out = m_samples * m_eigenvectors;
  if (out.rows() == 0) return;
  const Eigen::RowVectorXd minimum = out.colwise().minCoeff();
  const Eigen::RowVectorXd maximum = out.colwise().maxCoeff();
  if ((minimum.array() == maximum.array()).all()) return;
  for (Eigen::Index k = 0; k < out.cols(); ++k) {
    const double range = maximum(k) - minimum(k);
    if (range == 0.0) {
      out.col(k).setZero();
    } else {
      out.col(k) = (out.col(k).array() - minimum(k)) / range;
    }
  }
}

void CPrincipalComponentsMap::Reset() {
  m_mapPoints.resize(0, 0);
  m_triangles.clear();
  m_minimum1 = m_maximum1 = m_minimum2 = m_maximum2 = 0.0;
}

bool CPrincipalComponentsMap::Usable(std::int32_t count) const noexcept {
  const std::int32_t n = m_analysis.GetVariablesCount();
  return n >= 2 && count >= n && m_analysis.IsAnalysed();
}

bool CPrincipalComponentsMap::Build() {
  Reset();
  const std::int32_t n = m_analysis.GetVariablesCount();
  const Eigen::MatrixXd& samples = m_analysis.GetSamples();
  // Two components make the plane; a single variable gives no map.
  if (n < 2 || samples.rows() == 0 || !m_analysis.IsAnalysed() || samples.cols() != n) return false;

  const Eigen::MatrixXd p = samples * m_analysis.GetEigenvectors();
  const Eigen::Index s = p.rows();
  const Eigen::Index c1 = n - 1;
  const Eigen::Index c2 = n - 2;

  // The samples that reach each end of both ranges (the last one on ties).
  Eigen::Index end1[2] = {0, 0};
  Eigen::Index end2[2] = {0, 0};
  m_minimum1 = m_maximum1 = p(0, c1);
  m_minimum2 = m_maximum2 = p(0, c2);
  for (Eigen::Index i = 0; i < s; ++i) {
    if (p(i, c1) <= m_minimum1) m_minimum1 = p(i, c1), end1[0] = i;
    if (p(i, c1) >= m_maximum1) m_maximum1 = p(i, c1), end1[1] = i;
    if (p(i, c2) <= m_minimum2) m_minimum2 = p(i, c2), end2[0] = i;
    if (p(i, c2) >= m_maximum2) m_maximum2 = p(i, c2), end2[1] = i;
  }

  m_mapPoints.resize(s + 4, n);
  m_mapPoints.topRows(s) = p;
  for (int b = 0; b < 2; ++b) {
    for (int a = 0; a < 2; ++a) {
      // a picks the end of the c1 range and b that of c2, so rows s to s + 3 are min/min, max/min,
      // min/max and max/max.
      const Eigen::Index row = s + a + 2 * b;
      const Eigen::Index u = end1[a];
      const Eigen::Index w = end2[b];
      m_mapPoints(row, c1) = p(u, c1);
      m_mapPoints(row, c2) = p(w, c2);
      // The other components blend the two samples, each weighted by its
      // distance from the corner along the other sample's axis.
      const double d = std::pow(m_mapPoints(row, c2) - p(u, c2), 2.0);
      const double g = std::pow(m_mapPoints(row, c1) - p(w, c1), 2.0);
      const double f = d + g;
      // The nearer sample counts more: with d = 1 and g = 3, u gets 0.75 and w 0.25. When both
      // distances are 0 the corner falls on both samples, and equal weights avoid 0 / 0.
      const double weightU = f == 0.0 ? 0.5 : g / f;
      const double weightW = f == 0.0 ? 0.5 : d / f;
      for (Eigen::Index k = 0; k < c2; ++k) m_mapPoints(row, k) = weightU * p(u, k) + weightW * p(w, k);
    }
  }

  std::vector<double> points(static_cast<std::size_t>(2 * (s + 4)));
  for (Eigen::Index i = 0; i < s + 4; ++i) {
    // Points are written in map row order, so the vertex numbers of the triangles serve directly
    // as rows of m_mapPoints.
    points[static_cast<std::size_t>(2 * i)] = m_mapPoints(i, c1);
    points[static_cast<std::size_t>(2 * i + 1)] = m_mapPoints(i, c2);
  }
  const CDelaunayTriangulation triangulation(points);
  if (triangulation.HasFailed()) return false;
  m_triangles = triangulation.GetTriangles();
  return true;
}

void CPrincipalComponentsMap::Project(double* values, std::int32_t count, double& x, double& y) const {
  if (!values || !Usable(count)) return;
  const std::int32_t n = m_analysis.GetVariablesCount();
  Eigen::Map<Eigen::RowVectorXd> row(values, n);
  // row is a view of the caller's array, both read and written here, so the product is completed
  // in a temporary before it is stored.
  row = (row * m_analysis.GetEigenvectors()).eval();
  x = 0.0;
  y = 0.0;
  if (m_maximum1 != m_minimum1 && m_maximum2 != m_minimum2) {
    // The position is not clamped: with a range of -2 to 6 a coordinate of 0 gives 0.25, and one
    // of 8 gives 1.25.
    x = (values[n - 1] - m_minimum1) / (m_maximum1 - m_minimum1);
    y = (values[n - 2] - m_minimum2) / (m_maximum2 - m_minimum2);
  }
}

std::int32_t CPrincipalComponentsMap::Synthesize(double x, double y, double* values,
                                                 std::int32_t count) const {
  if (!values || !Usable(count)) return -1;
  const std::int32_t n = m_analysis.GetVariablesCount();
  const Eigen::Index c1 = n - 1;
  const Eigen::Index c2 = n - 2;
  const double px = m_minimum1 + x * (m_maximum1 - m_minimum1);
  const double py = m_minimum2 + y * (m_maximum2 - m_minimum2);
  values[c1] = px;
  values[c2] = py;

  std::int32_t result = -1;
  for (std::size_t t = 0; t + 2 < m_triangles.size() && m_mapPoints.rows() > 0; t += 3) {
    const auto t0 = static_cast<Eigen::Index>(m_triangles[t]);
    const auto t1 = static_cast<Eigen::Index>(m_triangles[t + 1]);
    const auto t2 = static_cast<Eigen::Index>(m_triangles[t + 2]);
    const double x0 = m_mapPoints(t0, c1), y0 = m_mapPoints(t0, c2);
    const double x1 = m_mapPoints(t1, c1), y1 = m_mapPoints(t1, c2);
    const double x2 = m_mapPoints(t2, c1), y2 = m_mapPoints(t2, c2);
    const double det = (y1 - y2) * (x0 - x2) + (x2 - x1) * (y0 - y2);
    // w0, w1 and w2 are barycentric weights that sum to 1; det is twice the signed area and is 0
    // for a triangle without area.
    const double w0 = ((y1 - y2) * (px - x2) + (x2 - x1) * (py - y2)) / det;
    const double w1 = ((y2 - y0) * (px - x2) + (x0 - x2) * (py - y2)) / det;
    double w2 = 1.0 - w0 - w1;
    // w2 comes from a subtraction, so on the edge between t0 and t1 rounding could leave it just
    // below 0 and reject the triangle.
    if (std::fabs(w2) < 1e-6) w2 = 0.0;
    // Comparisons with NaN are false: a degenerate triangle contains nothing.
    const auto inside = [](double w) { return w >= 0.0 && w <= 1.0; };
    if (!inside(w0) || !inside(w1) || !inside(w2)) continue;

    for (Eigen::Index k = 0; k < c2; ++k) {
      values[k] = w0 * m_mapPoints(t0, k) + w1 * m_mapPoints(t1, k) + w2 * m_mapPoints(t2, k);
    }
    // Weights of 0.2, 0.5 and 0.3 give t1. On a tie for the largest, t1 loses to either other
    // vertex, and t0 wins over t2.
    if (w0 < w1 && w2 < w1) {
      result = static_cast<std::int32_t>(t1);
    } else if (w2 > w0) {
      result = static_cast<std::int32_t>(t2);
    } else {
      result = static_cast<std::int32_t>(t0);
    }
    break;
  }

  Eigen::Map<Eigen::RowVectorXd> row(values, n);
  row = (row * m_analysis.GetTransposedEigenvectors()).eval();
  return result;
}

}  // namespace Wexel::Math
