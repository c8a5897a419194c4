// Principal components and their map: explained variance against a reference
// computed offline, and projection and synthesis by barycentric interpolation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "math/PrincipalComponents.h"

namespace {

using Wexel::Math::CPrincipalComponents;
using Wexel::Math::CPrincipalComponentsMap;

void AddRows(CPrincipalComponents& pca, const std::vector<std::vector<double>>& rows) {
  for (const auto& row : rows) pca.AddSample(row.data(), static_cast<std::int32_t>(row.size()));
}

// Reference: python3, scatter matrix of the centred samples, eigenvalues by cyclic
// Jacobi rotations (no numerical library), sums of the largest over the total.
TEST(PrincipalComponents, ExplainedVarianceMatchesReference) {
  const std::vector<std::vector<double>> samples = {
      {0.231452, 0.302133, 0.056261, 0.090295},  {0.675222, 0.575750, -0.125355, 0.105190},
      {0.838557, 0.703885, -0.183572, 0.130651}, {0.714255, 0.662709, 0.092761, 0.080880},
      {0.623890, 0.631758, 0.244325, 0.060291},  {0.429579, 0.477737, 0.241652, 0.052657},
      {0.795770, 0.660720, -0.033293, 0.070972}, {0.254067, 0.271114, 0.029719, 0.059348},
      {0.080447, 0.128355, -0.035945, 0.069335}, {0.109500, 0.095706, -0.233061, 0.089917},
      {0.649068, 0.532145, -0.086621, 0.072069}, {0.969573, 0.803125, -0.138395, 0.117499},
  };
  const double eigenvalues[] = {5.9100424570963028e-13, 0.0040855852200921425, 0.2760153200264453,
                                1.580342860717123};
  const double explained[] = {0.84944403568040416, 0.99780397274272592, 0.99999999999968237, 1, 1};

  CPrincipalComponents pca;
  pca.SetVariablesCount(4);
  AddRows(pca, samples);
  EXPECT_TRUE(pca.IsDirty());
  EXPECT_EQ(pca.GetExplainedVariance(1), 0.0);
  pca.Update();
  ASSERT_TRUE(pca.IsAnalysed());
  EXPECT_FALSE(pca.IsDirty());
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(pca.GetEigenvalues()(k), eigenvalues[k], 1e-12) << k;
  for (int count = 1; count <= 5; ++count) {
    EXPECT_NEAR(pca.GetExplainedVariance(count), explained[count - 1], 1e-9) << count;
  }
  EXPECT_EQ(pca.GetExplainedVariance(0), 0.0);
  // The eigenvectors are orthonormal.
  const Eigen::MatrixXd identity = pca.GetTransposedEigenvectors() * pca.GetEigenvectors();
  EXPECT_TRUE(identity.isApprox(Eigen::MatrixXd::Identity(4, 4), 1e-12));

  Eigen::MatrixXd projection;
  pca.GetNormalizedProjection(projection);
  ASSERT_EQ(projection.rows(), 12);
  ASSERT_EQ(projection.cols(), 4);
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(projection.col(k).minCoeff(), 0.0, 1e-12);
    EXPECT_NEAR(projection.col(k).maxCoeff(), 1.0, 1e-12);
  }
}

TEST(PrincipalComponents, SingleDirectionAndLifecycle) {
  CPrincipalComponents pca;
  pca.SetVariablesCount(3);
  AddRows(pca, {{1, 2, 3}, {2, 4, 6}, {-1, -2, -3}, {0.5, 1, 1.5}});
  pca.Update();
  EXPECT_NEAR(pca.GetExplainedVariance(1), 1.0, 1e-12);

  // Constant samples: a zero total gives the partial sum, and the projection stays unscaled.
  pca.Clear();
  EXPECT_TRUE(pca.IsDirty());
  EXPECT_FALSE(pca.IsAnalysed());
  AddRows(pca, {{1, 1, 1}, {1, 1, 1}});
  pca.Update();
  EXPECT_EQ(pca.GetExplainedVariance(2), 0.0);
  Eigen::MatrixXd projection;
  pca.GetNormalizedProjection(projection);
  EXPECT_TRUE(projection.isApprox(pca.GetSamples() * pca.GetEigenvectors()));

  // Short rows are padded with zeros; a new count clears everything.
  const double shortRow[] = {7};
  pca.AddSample(shortRow, 1);
  EXPECT_EQ(pca.GetSamples().rows(), 3);
  EXPECT_EQ(pca.GetSamples()(2, 0), 7);
  EXPECT_EQ(pca.GetSamples()(2, 2), 0);
  pca.SetVariablesCount(2);
  EXPECT_EQ(pca.GetSamples().rows(), 0);
  pca.Update();  // nothing to analyse
  EXPECT_TRUE(pca.IsDirty());
}

// Samples whose scatter matrix is diagonal: variable 0 is constant, so every
// synthesized set keeps it exactly when the interpolation weights sum to 1.
TEST(PrincipalComponentsMap, SynthesisWeightsSumToOneAndProjectInverts) {
  CPrincipalComponents pca;
  pca.SetVariablesCount(3);
  AddRows(pca, {{5, 2, 1},
                {5, 2, -1},
                {5, -2, 1},
                {5, -2, -1},
                {5, 1, 0.5},
                {5, -1, -0.5},
                {5, 1, -0.5},
                {5, -1, 0.5},
                {5, 0, 0}});
  pca.Update();
  CPrincipalComponentsMap map(pca);
  ASSERT_TRUE(map.Build());
  EXPECT_EQ(map.GetMapPoints().rows(), 9 + 4);
  EXPECT_FALSE(map.GetTriangles().empty());

  std::uint32_t state = 99;
  for (int i = 0; i < 200; ++i) {
    state = state * 214013u + 2531011u;
    const double x = ((state >> 16) & 0x7FFF) / 32767.0;
    state = state * 214013u + 2531011u;
    const double y = ((state >> 16) & 0x7FFF) / 32767.0;
    double values[3] = {0, 0, 0};
    const int vertex = map.Synthesize(x, y, values, 3);
    ASSERT_GE(vertex, 0) << x << " " << y;
    EXPECT_LT(vertex, 13);
    EXPECT_NEAR(values[0], 5.0, 1e-12);
    double px = -1, py = -1;
    map.Project(values, 3, px, py);
    EXPECT_NEAR(px, x, 1e-12);
    EXPECT_NEAR(py, y, 1e-12);
  }
  // Outside the map nothing contains the position.
  double values[3] = {0, 0, 0};
  EXPECT_EQ(map.Synthesize(1.5, 0.5, values, 3), -1);
  // Too few values are refused.
  EXPECT_EQ(map.Synthesize(0.5, 0.5, values, 2), -1);
}

TEST(PrincipalComponentsMap, SamplesAndCornersOfTwoVariables) {
  const std::vector<std::vector<double>> samples = {{0, 0}, {1, 0.25}, {0.25, 1}};
  CPrincipalComponents pca;
  pca.SetVariablesCount(2);
  AddRows(pca, samples);
  pca.Update();
  CPrincipalComponentsMap map(pca);
  ASSERT_TRUE(map.Build());
  for (int i = 0; i < 3; ++i) {
    double values[2] = {samples[i][0], samples[i][1]};
    double x = 0, y = 0;
    map.Project(values, 2, x, y);
    double synthesized[2] = {0, 0};
    EXPECT_EQ(map.Synthesize(x, y, synthesized, 2), i);
    EXPECT_NEAR(synthesized[0], samples[i][0], 1e-12);
    EXPECT_NEAR(synthesized[1], samples[i][1], 1e-12);
  }
  // The map's corners are points of their own, after the samples: near a corner
  // that no sample occupies, the corner has the largest weight.
  const Eigen::MatrixXd& points = map.GetMapPoints();
  int distinctCorners = 0;
  for (int corner = 3; corner < 7; ++corner) {
    bool occupied = false;
    for (int i = 0; i < 3; ++i) occupied = occupied || points.row(i) == points.row(corner);
    if (occupied) continue;
    ++distinctCorners;
    const double x = points(corner, 1) == map.GetMinimum1() ? 1e-6 : 1 - 1e-6;
    const double y = points(corner, 0) == map.GetMinimum2() ? 1e-6 : 1 - 1e-6;
    double values[2] = {0, 0};
    EXPECT_EQ(map.Synthesize(x, y, values, 2), corner);
  }
  EXPECT_GE(distinctCorners, 1);
}

TEST(PrincipalComponentsMap, BuildIsRefusedWithoutTwoVariablesOrSamples) {
  CPrincipalComponents pca;
  CPrincipalComponentsMap map(pca);
  EXPECT_FALSE(map.Build());
  pca.SetVariablesCount(1);
  AddRows(pca, {{1}, {2}, {3}});
  pca.Update();
  EXPECT_FALSE(map.Build());
  double values[1] = {2};
  double x = 7, y = 7;
  map.Project(values, 1, x, y);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(values[0], 2);
  EXPECT_EQ(map.Synthesize(0.5, 0.5, values, 1), -1);

  // Identical samples: no triangle, and Synthesize finds none.
  pca.SetVariablesCount(2);
  AddRows(pca, {{1, 1}, {1, 1}});
  pca.Update();
  EXPECT_TRUE(map.Build());
  EXPECT_TRUE(map.GetTriangles().empty());
  double two[2] = {0, 0};
  EXPECT_EQ(map.Synthesize(0, 0, two, 2), -1);
}

}  // namespace

namespace {

// Just outside a boundary edge whose opposite vertex comes third in its triangle, the
// third weight is slightly negative: within 1e-6 it counts as 0 and the triangle
// contains the position; beyond, no triangle does.
TEST(PrincipalComponentsMap, ThirdWeightTolerance) {
  CPrincipalComponents pca;
  pca.SetVariablesCount(2);
  std::uint32_t state = 3;
  for (int i = 0; i < 24; ++i) {
    double row[2];
    for (double& v : row) {
      state = state * 214013u + 2531011u;
      v = ((state >> 16) & 0x7FFF) / 32767.0;
    }
    row[1] = 0.3 * row[1];  // one direction clearly stronger
    pca.AddSample(row, 2);
  }
  pca.Update();
  CPrincipalComponentsMap map(pca);
  ASSERT_TRUE(map.Build());
  const Eigen::MatrixXd& m = map.GetMapPoints();
  const auto& triangles = map.GetTriangles();
  const double range1 = map.GetMaximum1() - map.GetMinimum1();
  const double range2 = map.GetMaximum2() - map.GetMinimum2();
  int checked = 0;
  for (std::size_t t = 0; t < triangles.size(); t += 3) {
    const auto a = static_cast<Eigen::Index>(triangles[t]);
    const auto b = static_cast<Eigen::Index>(triangles[t + 1]);
    const auto c = static_cast<Eigen::Index>(triangles[t + 2]);
    // Map x is component 1, map y component 0.
    for (const bool right : {false, true}) {
      const double edge = right ? map.GetMaximum1() : map.GetMinimum1();
      if (m(a, 1) != edge || m(b, 1) != edge || m(c, 1) == edge) continue;
      const double height = std::fabs(edge - m(c, 1));
      const double midY = (m(a, 0) + m(b, 0)) / 2;
      const double outward = right ? 1 : -1;
      for (const double weight : {5e-7, 5e-6}) {
        const double px = edge + outward * weight * height;
        double values[2] = {0, 0};
        const int vertex =
            map.Synthesize((px - map.GetMinimum1()) / range1, (midY - map.GetMinimum2()) / range2, values, 2);
        if (weight < 1e-6) {
          EXPECT_TRUE(vertex == a || vertex == b) << vertex;
        } else {
          EXPECT_EQ(vertex, -1);
        }
      }
      ++checked;
    }
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
