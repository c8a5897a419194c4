// Cost of evaluating function trees against the same formulas as inlined lambdas.
#include "testing/Bench.h"

#include <cmath>
#include <vector>

#include "math/BinaryFunctions.h"
#include "math/Combination.h"
#include "math/Composition.h"
#include "math/Constant.h"
#include "math/Functions.h"

namespace {

using namespace Wexel::Math;
namespace Lib = Wexel::Math::FunctionsLibrary;

constexpr int kPoints = 4096;
constexpr int kRepeats = 200;
constexpr int kRuns = 7;

template <class F>
double NsPerCall(const std::vector<double>& xs, F&& evaluate) {
  const double seconds = Bench::TimeBest(kRuns, [&] {
    double sum = 0;
    for (int r = 0; r < kRepeats; ++r)
      for (double x : xs) sum += evaluate(x);
    Bench::Keep(sum);
  });
  return seconds * 1e9 / (double(kPoints) * kRepeats);
}

// The lambda is inlined into its loop: the reference is the formula written by hand.
template <class Lambda>
void Report(const char* name, const std::vector<double>& xs, const IFunction& tree, Lambda lambda) {
  // Both must compute the same values before their speed means anything.
  for (double x : xs) {
    if (std::fabs(tree.Evaluate(x) - lambda(x)) > 1e-12 * (1 + std::fabs(lambda(x)))) {
      std::printf("mismatch in %s at %g\n", name, x);
      return;
    }
  }
  const double treeNs = NsPerCall(xs, [&](double x) { return tree.Evaluate(x); });
  const double lambdaNs = NsPerCall(xs, lambda);
  Bench::Line(name).Add("ns_per_call", treeNs).Add("lambda_ns", lambdaNs).Add("ratio", treeNs / lambdaNs);
}

}  // namespace

int main(int argc, char** argv) {
  Bench::Start(argc, argv);
  std::vector<double> xs(kPoints);
  for (int i = 0; i < kPoints; ++i) xs[std::size_t(i)] = -2.0 + 4.0 * i / kPoints;

  // tanh(normlog(exp(sin(x)^2))): five functions applied in a row.
  CFunctionsComposition chain(5, 1);
  chain.SetEntry(0, new TFunction<&Lib::Sin>());
  chain.SetEntry(1, new TFunction<&Lib::Square>());
  chain.SetEntry(2, new TFunction<&Lib::Exp>());
  chain.SetEntry(3, new TFunction<&Lib::NormLog>());
  chain.SetEntry(4, new TFunction<&Lib::Tanh>());
  Report("composition_5_deep", xs, chain, [](double x) {
    const double s = std::sin(x);
    return std::tanh(std::log(std::exp(s * s) + 1.0) * 1.4426950408889634);
  });

  // The same depth of cheap arithmetic, where the calls themselves dominate:
  // -(|x| * 0.5 + 1)^2 built from combinations and compositions.
  auto* inner = new CFunctionsCombination(new TFunction<&Lib::Abs>(), new CConstantFunction(0.5),
                                          new TBinaryFunction<&Lib::Product>(), 1);
  auto* shifted =
      new CFunctionsCombination(inner, new CConstantFunction(1.0), new TBinaryFunction<&Lib::Sum>(), 1);
  CFunctionsComposition arithmetic(3, 1);
  arithmetic.SetEntry(0, shifted);
  arithmetic.SetEntry(1, new TFunction<&Lib::Square>());
  arithmetic.SetEntry(2, new TFunction<&Lib::Negate>());
  Report("arithmetic_tree_5_deep", xs, arithmetic, [](double x) {
    const double v = std::fabs(x) * 0.5 + 1.0;
    return -(v * v);
  });
  return 0;
}
