// Cost of building functions from formula texts, of triangulating point sets and of
// synthesizing values on a principal-component map.
#include "testing/Bench.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "math/DelaunayTriangulation.h"
#include "math/FormulaBuilder.h"
#include "math/PrincipalComponents.h"

namespace {

using namespace Wexel::Math;

// A linear congruential generator: the same seed gives the same data on each run, which keeps
// figures comparable. Next returns 0 to 1, both ends included, in steps of 1/32767.
class Random {
 public:
  explicit Random(std::uint32_t seed) : m_state(seed) {}
  double Next() {
    // Unsigned arithmetic wraps modulo 2^32 by definition. Seed 5 gives 3601076, whose upper half
    // is 54, so the first value is 54 / 32767, about 0.0016.
    m_state = m_state * 214013u + 2531011u;
    return static_cast<double>((m_state >> 16) & 0x7FFF) / 32767.0;
  }

 private:
  std::uint32_t m_state;
};

void BenchFormulas() {
  const char* const formulas[][2] = {
      {"short", "2*x^2 - 1"},
      {"long", "if(x > 0.5, gain * sin(x * pi) + offset, min(x, 0.25) * max(x, 0.1)) + floor(x * 8) / 8"},
  };
  for (const auto& formula : formulas) {
    constexpr int kBuilds = 500;
    const double seconds = Bench::TimeBest(3, [&] {
      for (int i = 0; i < kBuilds; ++i) {
        // The pointer frees the function at the end of each pass, so a build's figure includes its
        // destruction.
        std::unique_ptr<TIParametrizedFunction<IFunction>> f(CreateParametrizedFunction(formula[1], "x"));
        Bench::Keep(f.get());
      }
    });
    Bench::Line(std::string("formula_build_") + formula[0]).Add("us_per_build", seconds * 1e6 / kBuilds);
  }
}

void BenchTriangulation() {
  for (const int count : {1000, 100000}) {
    Random random(5);
    std::vector<double> points;
    // Two coordinates per point in one flat array, each from 0 to 1000.
    for (int i = 0; i < 2 * count; ++i) points.push_back(random.Next() * 1000);
    std::size_t triangles = 0;
    const double seconds = Bench::TimeBest(3, [&] {
      // Constructed within the timed block, so each repeat triangulates from scratch; only the
      // triangle count is carried out.
      const CDelaunayTriangulation triangulation(points);
      triangles = triangulation.GetTriangleCount();
    });
    Bench::Line("delaunay_" + std::to_string(count))
        .Add("ms", seconds * 1e3)
        .Add("triangles", static_cast<double>(triangles));
  }
}

void BenchSynthesis() {
  constexpr int kVariables = 200;
  constexpr int kSamples = 300;
  Random random(9);
  CPrincipalComponents pca;
  pca.SetVariablesCount(kVariables);
  std::vector<double> row(kVariables);
  // 300 rows of 200 independent random values, with the variable count set before the first row is
  // added.
  for (int s = 0; s < kSamples; ++s) {
    for (double& v : row) v = random.Next();
    pca.AddSample(row.data(), kVariables);
  }
  // Update and Build are timed once each, in this order, since the map is made from the analysed
  // components.
  const double analyse = Bench::TimeOnce([&] { pca.Update(); });
  CPrincipalComponentsMap map(pca);
  const double build = Bench::TimeOnce([&] { map.Build(); });
  constexpr int kCalls = 1000;
  // Drawing the two random coordinates is part of the measured time. row is free for reuse as the
  // buffer, the analysis being finished.
  const double synthesize = Bench::TimeBest(3, [&] {
    for (int i = 0; i < kCalls; ++i)
      Bench::Keep(map.Synthesize(random.Next(), random.Next(), row.data(), kVariables));
  });
  Bench::Line("pca_200x300")
      .Add("update_ms", analyse * 1e3)
      .Add("build_ms", build * 1e3)
      .Add("synthesize_us", synthesize * 1e6 / kCalls);
}

}  // namespace

int main(int argc, char** argv) {
  Bench::Start(argc, argv);
  BenchFormulas();
  BenchTriangulation();
  BenchSynthesis();
  return 0;
}
