// Principal-component analysis of stored parameter snapshots, and the map on the plane
// of the two strongest components that interpolates new snapshots from positions.
#pragma once

#include <Eigen/Dense>

#include <cstdint>
#include <vector>

namespace Wexel::Math {

// Samples (one row per snapshot, one column per variable) and their components: the
// eigen decomposition of the scatter matrix of the centred samples (not divided by
// the number of samples). Eigenvalues increase, so the last component is the
// strongest. The signs of the eigenvectors are the solver's.
class CPrincipalComponents {
 public:
  // A different count (negative counts as 0) clears the samples and the analysis.
  void SetVariablesCount(std::int32_t count);
  std::int32_t GetVariablesCount() const noexcept { return m_variablesCount; }
  // Empties the samples and the analysis.
  void Clear();
  // Appends one row of the variables count's values: missing values are 0, extra
  // values are ignored.
  void AddSample(const double* values, std::int32_t count);
  // Recomputes the analysis when samples were added or removed; without samples it
  // does nothing.
  void Update();
  bool IsDirty() const noexcept { return m_dirty; }
  // True once Update has analysed the current samples.
  bool IsAnalysed() const noexcept;

  // The sum of the count largest eigenvalues over the sum of all of them (the
  // partial sum when the total is 0); 0 before any analysis.
  double GetExplainedVariance(std::int32_t count) const;
  // The samples in component coordinates, each column scaled to [0, 1] (a constant
  // column becomes 0); unscaled when every column is constant; empty before any analysis.
  void GetNormalizedProjection(Eigen::MatrixXd& out) const;

  const Eigen::MatrixXd& GetSamples() const noexcept { return m_samples; }
  const Eigen::VectorXd& GetEigenvalues() const noexcept { return m_eigenvalues; }
  // Columns are the unit eigenvectors, in the order of the eigenvalues.
  const Eigen::MatrixXd& GetEigenvectors() const noexcept { return m_eigenvectors; }
  const Eigen::MatrixXd& GetTransposedEigenvectors() const noexcept { return m_transposedEigenvectors; }

 private:
  Eigen::MatrixXd m_samples;
  std::int32_t m_variablesCount = 0;
  bool m_dirty = true;
  Eigen::VectorXd m_eigenvalues;
  Eigen::MatrixXd m_eigenvectors;
  Eigen::MatrixXd m_transposedEigenvectors;
};

// The map on components n-1 (x) and n-2 (y): the samples, four corner points that
// stretch the map to the samples' ranges, and a Delaunay triangulation of all of
// them. Map row i is sample i for i below the sample count, a corner above.
class CPrincipalComponentsMap {
 public:
  // analysis: borrowed; it must outlive the map. The owner rebuilds the map after
  // every Update of the analysis.
  explicit CPrincipalComponentsMap(const CPrincipalComponents& analysis) noexcept : m_analysis(analysis) {}

  // Builds the map from the analysed samples. Refused (an empty map, false) with
  // fewer than two variables, without samples or before an analysis; a failed
  // triangulation leaves a map without triangles (false).
  bool Build();

  // Replaces the n values (count at least n) by their component coordinates and
  // gives the map position of the set, in [0, 1] inside the samples' range (0, 0
  // when a map component is constant). Does nothing with fewer than two variables.
  void Project(double* values, std::int32_t count, double& x, double& y) const;

  // Sets components n-1 and n-2 from the map position, interpolates the others in
  // the first triangle that contains it, turns the components back into variable
  // values and returns the vertex with the largest weight (a sample index, or the
  // sample count or more for a corner). Returns -1 when no triangle contains the
  // position (the components not set keep the values given) or with fewer than two
  // variables or values.
  std::int32_t Synthesize(double x, double y, double* values, std::int32_t count) const;

  const Eigen::MatrixXd& GetMapPoints() const noexcept { return m_mapPoints; }
  const std::vector<std::uint64_t>& GetTriangles() const noexcept { return m_triangles; }
  double GetMinimum1() const noexcept { return m_minimum1; }
  double GetMaximum1() const noexcept { return m_maximum1; }
  double GetMinimum2() const noexcept { return m_minimum2; }
  double GetMaximum2() const noexcept { return m_maximum2; }

 private:
  void Reset();
  bool Usable(std::int32_t count) const noexcept;

  const CPrincipalComponents& m_analysis;
  Eigen::MatrixXd m_mapPoints;
  double m_minimum1 = 0;
  double m_maximum1 = 0;
  double m_minimum2 = 0;
  double m_maximum2 = 0;
  std::vector<std::uint64_t> m_triangles;
};

}  // namespace Wexel::Math
