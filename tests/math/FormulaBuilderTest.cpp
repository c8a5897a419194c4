// Formula builders: text to function objects of each kind, their values, the names
// a parametrized build collects, and the texts that yield nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "math/Combination.h"
#include "math/Composition.h"
#include "math/Constant.h"
#include "math/FormulaBuilder.h"
#include "math/Functions.h"
#include "math/IfFunction.h"

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace formulaBuilderTest {

namespace {

using namespace Wexel::Math;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The expected value decides the kind of comparison. For finite numbers the tolerance is 1e-12 up
// to magnitude 1 and grows with the value above that, so an expected 132 allows an error of
// 1.32e-10.
void ExpectValue(double actual, double expected, const std::string& what) {
  // NaN is unequal to everything, itself included, so an equality check could not confirm it.
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(actual)) << what << " gave " << actual;
  } else if (std::isinf(expected)) {
    // Exact equality also checks the sign. A difference is of no use here, since inf - inf is NaN.
    EXPECT_EQ(actual, expected) << what;
  } else {
    EXPECT_NEAR(actual, expected, 1e-12 * std::max(1.0, std::fabs(expected))) << what;
  }
}

struct ConstantCase {
  const char* formula;
  double value;  // NaN: the builder yields nothing (unless marked below)
  // Separates a text that builds and evaluates to NaN, such as 0 / 0, from one that yields no
  // object; both carry NaN in value.
  bool built = true;
};

TEST(FormulaBuilder, Constants) {
  // Several rows pin rules that are easy to break. Unary minus binds tighter than ^, so -2^2 is
  // (-2)^2 = 4, and ^ groups from the left, so 2^3^2 is 8^2 = 64. The remainder keeps the
  // dividend's sign: -7 % 3 is -1. Bits count from zero: 6 is binary 110, so its bits 1 and 2 are
  // set. The root of a negative number counts as 0, which leaves 4 for sqrt(16) + sqrt(-4). A NaN
  // condition takes the else branch, while -1 takes the first.
  const ConstantCase cases[] = {
      {"1 + 2 * 3", 7},
      {"(1 + 2) * 3", 9},
      {"-2^2", 4},
      {"2^3^2", 64},
      {"2^-1", 0.5},
      {"-(-1)", 1},
      {"7 % 3", 1},
      {"-7 % 3", -1},
      {"1 / 0", kInf},
      {"0 / 0", kNaN},
      {"10 - 4 - 3", 3},
      {"12 / 3 / 2", 2},
      {"true + true", 2},
      {"false", 0},
      {"!0", 1},
      {"not 3", 0},
      {"1 < 2 == 1", 1},
      {"2 <= 2 and 3 >= 4", 0},
      {"0 or 0.5", 1},
      {"1 = 1", 1},
      {"1 <> 1", 0},
      {"1 != 2", 1},
      {"pi * 2", 6.283185307179586},
      {".5 + 0.25", 0.75},
      {"007", 7},
      {"123456789012345678901234567890", 123456789012345678901234567890.0},
      {"min(3, -2)", -2},
      {"max(3, -2)", 3},
      {"bitvalue(6, 1)", 1},
      {"bitvalue(6, 2)", 1},
      {"bitvalue(5, 1)", 0},
      {"exp(0) + log(1) + cosh(0) + sinh(0) + tanh(0)", 2},
      {"sqrt(16) + sqrt(-4)", 4},
      {"cos(0) + sin(0) + tan(0)", 1},
      {"floor(-1.5) + ceil(1.2) + round(2.5) + abs(-3)", 6},
      {"if(1, 2, 3)", 2},
      {"if(0, 2, 3)", 3},
      {"if(0/0, 2, 3)", 3},
      {"if(-1, 2, 3)", 2},
      // Nothing.
      {"1 + 2;", kNaN, false},  // a lexical error fails as a syntax error does
      {"1 | 2 + 3", kNaN, false},
      {"1.e3", kNaN, false},
      {"x", kNaN, false},
      {"True", kNaN, false},
      {"Sin(1)", kNaN, false},
      {"sin(1, 2)", kNaN, false},
      {"if(1, 2)", kNaN, false},
      {"f()", kNaN, false},
      {"f(1, 2, 3, 4)", kNaN, false},
      {"min(1, 2, 3)", kNaN, false},
      {"foo(1, 2, 3)", kNaN, false},
      {"'abc'", kNaN, false},
      {"#2020-01-01#", kNaN, false},
      {"1 + 'a'", kNaN, false},
      {"", kNaN, false},
      {"1 +", kNaN, false},
      {"--1", kNaN, false},
  };
  for (const ConstantCase& c : cases) {
    std::unique_ptr<IConstant> constant(CreateConstantFromFormula(c.formula));
    if (!c.built) {
      EXPECT_EQ(constant, nullptr) << c.formula;
      continue;
    }
    // A failed ASSERT leaves the whole test, so a null result is not dereferenced below, but the
    // remaining rows do not run either.
    ASSERT_NE(constant, nullptr) << c.formula;
    ExpectValue(constant->GetValue(), c.value, c.formula);
  }
  // A null text is a failed build, like the empty text in the table.
  EXPECT_EQ(CreateConstantFromFormula(nullptr), nullptr);
}

TEST(FormulaBuilder, TreeShapes) {
  // 1 + 2 * 3 is Sum(1, Product(2, 3)).
  std::unique_ptr<IConstant> sum(CreateConstantFromFormula("1 + 2 * 3"));
  // The casts examine the concrete node classes, which the value 7 alone would not reveal. These
  // pointers are borrowed: sum keeps the tree, so nothing reached through top is deleted here.
  auto* top = dynamic_cast<CConstantsCombination*>(sum.get());
  ASSERT_NE(top, nullptr);
  // Type ids are compared by their characters, so the check does not need both ids to share one
  // address.
  EXPECT_STREQ(top->GetCombineFunction()->GetTypeId(), TBinaryFunction<&FunctionsLibrary::Sum>::ClassId);
  EXPECT_EQ(top->GetOwnership(), 1);
  // The product has to be the second operand. Grouping the text as (1 + 2) * 3 would put Product
  // at the top and fail the type check above.
  auto* product = dynamic_cast<CConstantsCombination*>(top->GetFunc2());
  ASSERT_NE(product, nullptr);
  EXPECT_STREQ(product->GetCombineFunction()->GetTypeId(),
               TBinaryFunction<&FunctionsLibrary::Product>::ClassId);
  // The builders never hand out the shared instances.
  EXPECT_NE(top->GetCombineFunction(), &TBinaryFunction<&FunctionsLibrary::Sum>::Instance());

  // -x is a composition of the child and then Negate.
  std::unique_ptr<IFunction> negate(CreateFunctionFromFormula("-x", "x"));
  auto* composition = dynamic_cast<CFunctionsComposition*>(negate.get());
  ASSERT_NE(composition, nullptr);
  // Entries stand in the order in which they apply: entry 0 passes x on and entry 1 negates it, so
  // 3 stays 3 and then becomes -3.
  ASSERT_EQ(composition->GetCount(), 2);
  EXPECT_STREQ(composition->GetEntry(0)->GetTypeId(), TFunction<&FunctionsLibrary::Identity>::ClassId);
  EXPECT_STREQ(composition->GetEntry(1)->GetTypeId(), TFunction<&FunctionsLibrary::Negate>::ClassId);

  // A three-argument if gets a node class of its own, one for functions and another for constants,
  // instead of a two-operand combination.
  std::unique_ptr<IFunction> condition(CreateFunctionFromFormula("if(x > 0.5, 1, 0)", "x"));
  EXPECT_NE(dynamic_cast<CFunctionsIf*>(condition.get()), nullptr);
  std::unique_ptr<IConstant> constantIf(CreateConstantFromFormula("if(1, 2, 3)"));
  EXPECT_NE(dynamic_cast<CConstantsIf*>(constantIf.get()), nullptr);
  // The minus is not folded into the number: even -2 yields a composition.
  std::unique_ptr<IConstant> composed(CreateConstantFromFormula("-2"));
  EXPECT_NE(dynamic_cast<CConstantComposition*>(composed.get()), nullptr);
}

// A row builds the formula with variable as the name of its argument and evaluates the result at
// x. When built is false, value is not looked at.
struct FunctionCase {
  const char* formula;
  const char* variable;
  double x;
  double value;
  bool built = true;
};

TEST(FormulaBuilder, FunctionsOfOneVariable) {
  // The row at exactly 0.5 shows that > is strict, so the else value 3 comes out. With x = 7, x %
  // 3 + (x > 2) + !x is 1 + 1 + 0 = 2. The text x^2 with a variable named t yields nothing,
  // because this builder rejects names it does not know.
  const FunctionCase cases[] = {
      {"2*x^2 - 1", "x", 3, 17},
      {"-x^2", "x", 3, 9},
      {"t^2", "t", 4, 16},
      {"x^2", "t", 4, kNaN, false},
      {"if(x > 0.5, 2, 3)", "x", 0.5, 3},
      {"if(x > 0.5, 2, 3)", "x", 0.6, 2},
      {"sin(x)", "x", 0.5, std::sin(0.5)},
      {"sqrt(abs(x)) + floor(x)", "x", -2.25, 1.5 - 3},
      {"min(x, 1) * max(x, 0)", "x", 0.5, 0.25},
      {"pi * x", "x", 2, 6.283185307179586},
      {"pi", "pi", 5, 3.141592653589793},  // a variable named pi is still the number
      {"x % 3 + (x > 2) + !x", "x", 7, 2},
      {"1 / x", "x", 0, kInf},
      {"x", "x", kNaN, kNaN},
      {"dsp.input1 * 2", "dsp.input1", 4, 8},
      {"Sin(x)", "x", 0, kNaN, false},
  };
  for (const FunctionCase& c : cases) {
    std::unique_ptr<IFunction> function(CreateFunctionFromFormula(c.formula, c.variable));
    const std::string what = std::string(c.formula) + " at " + std::to_string(c.x);
    if (!c.built) {
      EXPECT_EQ(function, nullptr) << what;
      continue;
    }
    ASSERT_NE(function, nullptr) << what;
    ExpectValue(function->Evaluate(c.x), c.value, what);
    // A clone is an independent copy with the same values.
    std::unique_ptr<IFunction> clone(function->Clone());
    // The original goes first. A clone that still pointed into the original's nodes would now read
    // freed memory.
    function.reset();
    ExpectValue(clone->Evaluate(c.x), c.value, what + " (clone)");
  }
  // A null variable name means x.
  std::unique_ptr<IFunction> defaultName(CreateFunctionFromFormula("x + 1", nullptr));
  ASSERT_NE(defaultName, nullptr);
  EXPECT_EQ(defaultName->Evaluate(1), 2);
}

TEST(FormulaBuilder, FunctionsOfTwoVariables) {
  CBinaryFunctionFormulaBuilder builder("a", "b");
  std::unique_ptr<IBinaryFunction> f(builder.Build("a * 10 + b - sin(0) + if(a > b, 100, 0)"));
  ASSERT_NE(f, nullptr);
  // With a = 2 and b = 3 the condition is false: 20 + 3 - 0 + 0 = 23. Swapping the arguments makes
  // it true: 30 + 2 - 0 + 100 = 132. The pair thus also catches exchanged variables.
  EXPECT_EQ(f->Evaluate(2, 3), 23);
  EXPECT_EQ(f->Evaluate(3, 2), 132);
  EXPECT_NE(dynamic_cast<CBinaryFunctionsCombination*>(f.get()), nullptr);

  // The same builder object is used again, so a build must leave nothing behind that disturbs the
  // next one.
  std::unique_ptr<IBinaryFunction> negated(builder.Build("-(a - b)"));
  ASSERT_NE(negated, nullptr);
  EXPECT_EQ(negated->Evaluate(5, 2), -3);
  EXPECT_NE(dynamic_cast<CBinaryFunctionComposition*>(negated.get()), nullptr);

  // Equal names mean the first variable.
  CBinaryFunctionFormulaBuilder same("v", "v");
  std::unique_ptr<IBinaryFunction> first(same.Build("v"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Evaluate(1, 2), 1);

  CBinaryFunctionFormulaBuilder defaults;
  std::unique_ptr<IBinaryFunction> xy(defaults.Build("min(x, y) * 2 + pi * 0"));
  ASSERT_NE(xy, nullptr);
  EXPECT_EQ(xy->Evaluate(4, 3), 6);
  // Without names given, the builder knows x and y, so z is an unknown name and the build fails.
  EXPECT_EQ(std::unique_ptr<IBinaryFunction>(defaults.Build("z")), nullptr);
}

TEST(FormulaBuilder, NumbersIgnoreTheProcessLocale) {
  // With a null locale, setlocale only reports the current one. The name is copied at once because
  // later setlocale calls may overwrite the returned string.
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = previous ? previous : "C";
  // A comma-decimal locale when the system has one; the test holds either way.
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
  std::unique_ptr<IConstant> constant(CreateConstantFromFormula("1.5 + .25"));
  // The locale is process-wide, so it is restored before any check: a failing ASSERT would
  // otherwise return and leave it changed for later tests.
  std::setlocale(LC_NUMERIC, saved.c_str());
  ASSERT_NE(constant, nullptr);
  // 1.5, 0.25 and 1.75 are exact in binary, so no tolerance is needed.
  EXPECT_EQ(constant->GetValue(), 1.75);
}

// Takes over the iterator and deletes it, so callers pass a freshly created one and must not keep
// it. The set drops order and duplicates, so neither is tested.
std::set<std::string> Names(IConstValueIterator<const char*>* iterator) {
  std::unique_ptr<IConstValueIterator<const char*>> owned(iterator);
  std::set<std::string> names;
  // First has to run before IsDone is asked. Inserting copies the characters into a std::string,
  // so the names outlive the iterator.
  for (owned->First(); !owned->IsDone(); owned->Next()) names.insert(owned->Current());
  return names;
}

TEST(FormulaBuilder, ParametrizedNamesAreCollectedAndBound) {
  // A name is sorted by its argument count, and case matters. sin with one argument is the
  // built-in function, Sin with one is an unknown function, and sin or if with two arguments are
  // unknown binary functions.
  std::unique_ptr<TIParametrizedFunction<IFunction>> function(CreateParametrizedFunction(
      "gain * sin(x) + offset + f(x) * g(x, 2) + Sin(x) + sin(x, 1) + if(1, 2)", "x"));
  ASSERT_NE(function, nullptr);
  EXPECT_EQ(Names(function->CreateParametersIterator()), (std::set<std::string>{"gain", "offset"}));
  EXPECT_EQ(Names(function->CreateFunctionsIterator()), (std::set<std::string>{"f", "Sin"}));
  EXPECT_EQ(Names(function->CreateBinaryFunctionsIterator()), (std::set<std::string>{"g", "sin", "if"}));

  // Unbound placeholders are 0; unbound proxies are the identity and the average.
  IFunction* root = function->GetRootFunction();
  ASSERT_NE(root, nullptr);
  const double x = 0.5;
  // At 0.5 the gain and offset terms vanish, and the rest is 0.5 * 1.25 + 0.5 + 0.75 + 1.5 =
  // 3.375.
  EXPECT_NEAR(root->Evaluate(x), x * (x + 2) / 2 + x + (x + 1) / 2 + 1.5, 1e-12);

  EXPECT_TRUE(function->SetParameter("gain", 2));
  EXPECT_TRUE(function->SetParameter("offset", 10));
  // A name that does not occur in the formula is reported by false, as is a null name.
  EXPECT_FALSE(function->SetParameter("bias", 1));
  EXPECT_FALSE(function->SetParameter(nullptr, 1));
  std::unique_ptr<IFunction> square(CreateFunctionFromFormula("x * x", "x"));
  // square stays with its unique_ptr and is bound under two names, so SetFunction must not take
  // over its deletion.
  EXPECT_TRUE(function->SetFunction("f", square.get()));
  EXPECT_TRUE(function->SetFunction("Sin", square.get()));
  CBinaryFunctionFormulaBuilder binaryBuilder;
  std::unique_ptr<IBinaryFunction> product(binaryBuilder.Build("x * y"));
  EXPECT_TRUE(function->SetBinaryFunction("g", product.get()));
  // The kinds are looked up separately: g was called with two arguments and f with one, so neither
  // can be bound as the other kind.
  EXPECT_FALSE(function->SetFunction("g", square.get()));
  EXPECT_FALSE(function->SetBinaryFunction("f", product.get()));
  const double expected = 2 * std::sin(x) + 10 + (x * x) * (x * 2) + x * x + (x + 1) / 2 + 1.5;
  // root was fetched before the bindings, so these must act on the existing tree. sin and if
  // remain unbound and still average: 2 * sin(0.5) + 10 + 0.25 + 0.25 + 0.75 + 1.5 is about
  // 13.709.
  EXPECT_NEAR(root->Evaluate(x), expected, 1e-12);
}

TEST(FormulaBuilder, ParametrizedConstantsAndRepeatedNames) {
  std::unique_ptr<TIParametrizedFunction<IConstant>> gain(CreateParametrizedConstant("gain * gain"));
  ASSERT_NE(gain, nullptr);
  EXPECT_EQ(gain->GetRootFunction()->GetValue(), 0);
  EXPECT_TRUE(gain->SetParameter("gain", 3));
  // One call has to reach both occurrences of the name: 3 * 3 = 9, whereas binding just one would
  // leave 3 * 0 = 0.
  EXPECT_EQ(gain->GetRootFunction()->GetValue(), 9);
  EXPECT_FALSE(gain->SetParameter("bias", 3));

  // True is a name, pi is not; a variable that the constant builder lacks is a name too.
  std::unique_ptr<TIParametrizedFunction<IConstant>> names(CreateParametrizedConstant("True + pi * x"));
  ASSERT_NE(names, nullptr);
  EXPECT_EQ(Names(names->CreateParametersIterator()), (std::set<std::string>{"True", "x"}));

  std::unique_ptr<TIParametrizedFunction<IFunction>> plain(CreateParametrizedFunction("pi * x", "x"));
  ASSERT_NE(plain, nullptr);
  EXPECT_TRUE(Names(plain->CreateParametersIterator()).empty());
  EXPECT_TRUE(Names(plain->CreateFunctionsIterator()).empty());
  EXPECT_TRUE(Names(plain->CreateBinaryFunctionsIterator()).empty());

  // With the variable named t, x is a parameter.
  std::unique_ptr<TIParametrizedFunction<IFunction>> other(CreateParametrizedFunction("x^2 + t", "t"));
  ASSERT_NE(other, nullptr);
  EXPECT_TRUE(other->SetParameter("x", 3));
  EXPECT_EQ(other->GetRootFunction()->Evaluate(1), 10);

  std::unique_ptr<TIParametrizedFunction<IBinaryFunction>> surface(
      CreateParametrizedBinaryFunction("depth * h(x) + y", nullptr, nullptr));
  ASSERT_NE(surface, nullptr);
  EXPECT_TRUE(surface->SetParameter("depth", 2));
  // Null names fall back to x and y, and the unbound h is the identity: 2 * 3 + 1 = 7.
  EXPECT_EQ(surface->GetRootFunction()->Evaluate(3, 1), 7);
}

TEST(FormulaBuilder, ParametrizedFailures) {
  // A parametrized build accepts unknown names, but only as a parameter or with one or two
  // arguments. Zero, three or four arguments fit no kind of placeholder.
  const char* failing[] = {"f()", "f(1, 2, 3, 4)", "g(1, 2, 3)", "'s' * k", "a +", nullptr};
  for (const char* formula : failing) {
    EXPECT_EQ(std::unique_ptr<TIParametrizedFunction<IFunction>>(CreateParametrizedFunction(formula, "x")),
              nullptr)
        << (formula ? formula : "null");
    EXPECT_EQ(std::unique_ptr<TIParametrizedFunction<IConstant>>(CreateParametrizedConstant(formula)),
              nullptr);
  }
}

TEST(FormulaBuilder, DepthIsBounded) {
  // A chain of one operator is a tree as deep as its terms: a thousand terms build (the flat
  // sums skins write), one more does not.
  constexpr int kTerms = TLocalFormulaBuilder<IFunction>::kMaxDepth;
  std::string chain = "x";
  // Addition groups from the left, so every further term adds one level. The loop starts at 1
  // because x is already the first term.
  for (int i = 1; i < kTerms; ++i) chain += "+1";
  std::unique_ptr<IFunction> longest(CreateFunctionFromFormula(chain.c_str(), "x"));
  ASSERT_NE(longest, nullptr);
  // At 1 the sum is 1 plus kTerms - 1 ones, which is kTerms. The clone at 2 gives one more, so
  // copying has to manage the full depth too.
  EXPECT_EQ(longest->Evaluate(1), kTerms);
  EXPECT_EQ(std::unique_ptr<IFunction>(longest->Clone())->Evaluate(2), kTerms + 1);
  // Swapping the leading x for 1 gives the constant builder a chain of the same depth.
  std::unique_ptr<IConstant> constant(CreateConstantFromFormula(("1" + chain.substr(1)).c_str()));
  ASSERT_NE(constant, nullptr);
  EXPECT_EQ(constant->GetValue(), kTerms);

  chain += "+1";
  EXPECT_EQ(std::unique_ptr<IFunction>(CreateFunctionFromFormula(chain.c_str(), "x")), nullptr);
  EXPECT_EQ(
      std::unique_ptr<TIParametrizedFunction<IFunction>>(CreateParametrizedFunction(chain.c_str(), "x")),
      nullptr);

  // Nested calls of parametrized names fail fast instead of retrying every level.
  std::string nested;
  // The innermost string literal is refused by the builder, so the failure travels up through 30
  // calls. Trying every level twice, as built-in and as placeholder, would mean 2^30 attempts,
  // over a billion.
  for (int i = 0; i < 30; ++i) nested += "sin(";
  nested += "'s'";
  nested += std::string(30, ')');
  EXPECT_EQ(
      std::unique_ptr<TIParametrizedFunction<IFunction>>(CreateParametrizedFunction(nested.c_str(), "x")),
      nullptr);
}

}  // namespace

namespace {

TEST(FormulaBuilder, BuildsRunOnSeveralThreadsAtOnce) {
  constexpr int kThreads = 4;
  std::atomic<int> good{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop changes it while threads run. good is shared by
    // reference and outlives them, since they are joined below.
    threads.emplace_back([t, &good] {
      for (int i = 0; i < 50; ++i) {
        const std::string text =
            "if(x > " + std::to_string(t) + ", gain * x^2, -x) + min(x, " + std::to_string(i) + ")";
        std::unique_ptr<TIParametrizedFunction<IFunction>> f(CreateParametrizedFunction(text.c_str(), "x"));
        // A failure just skips the increment and shows up as a lower total.
        if (!f || !f->SetParameter("gain", 2)) continue;
        const double x = t + 1;
        // x is t + 1, so the condition holds and gain * x^2 is chosen. All values are small
        // integers, so equality is exact: t = 3 and i = 2 give 2 * 16 + 2 = 34.
        if (f->GetRootFunction()->Evaluate(x) == 2 * x * x + std::min<double>(x, i)) ++good;
      }
    });
  }
  // Joining comes before the count is read, so all increments are in: 4 * 50 = 200.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(good.load(), kThreads * 50);
}

}  // namespace
}  // namespace formulaBuilderTest
