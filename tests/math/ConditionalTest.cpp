// Conditional functions and parametrized functions.
#include "TestSupport.h"

#include <set>

#include "core/ObjectFactory.h"
#include "math/BinaryFunctions.h"
#include "math/Combination.h"
#include "math/Composition.h"
#include "math/Constant.h"
#include "math/FunctionProxy.h"
#include "math/Functions.h"
#include "math/IfFunction.h"
#include "math/ParametrizedFunction.h"

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace conditionalTest {

namespace {

using namespace MathTest;
namespace Lib = Wexel::Math::FunctionsLibrary;
using Wexel::Runtime::CreateObject;

template <UnaryLibraryFunction F>
IFunction* U() {
  return new TFunction<F>();
}
template <BinaryLibraryFunction F>
IBinaryFunction* B() {
  return new TBinaryFunction<F>();
}

class Conditionals : public ::testing::Test {
 protected:
  void SetUp() override {
    CCountingFunction::s_live = 0;
    CCountingFunction::s_evaluations = 0;
  }
  void TearDown() override { EXPECT_EQ(CCountingFunction::s_live, 0); }
};

TEST_F(Conditionals, ChooseByConditionAndEvaluateOnlyTheChosen) {
  // if(x > 0.5, 2, 3)
  CFunctionsIf threshold(
      new CFunctionsCombination(U<&Lib::Identity>(), new CConstantFunction(0.5), B<&Lib::GreaterThan>(), 1),
      new CConstantFunction(2), new CConstantFunction(3), 1);
  EXPECT_EQ(threshold.Evaluate(0.5), 3);
  EXPECT_EQ(threshold.Evaluate(0.6), 2);

  auto* counted = new CCountingFunction(1);
  CFunctionsIf choose(new CConstantFunction(0), counted, new CConstantFunction(7), 1);
  EXPECT_EQ(choose.Evaluate(1), 7);
  EXPECT_EQ(CCountingFunction::s_evaluations, 0);

  for (double condition : {0.5, -1.0}) {
    CConstantsIf c(new CConstant(condition), new CConstant(1), new CConstant(2), 1);
    EXPECT_EQ(c.GetValue(), 1);
  }
  for (double condition : {0.0, -0.0, std::nan("")}) {
    CConstantsIf c(new CConstant(condition), new CConstant(1), new CConstant(2), 1);
    EXPECT_EQ(c.GetValue(), 2);
  }
  CBinaryFunctionsIf binary(B<&Lib::LowerThan>(), B<&Lib::Sum>(), B<&Lib::Product>(), 1);
  EXPECT_EQ(binary.Evaluate(2, 3), 5);
  EXPECT_EQ(binary.Evaluate(3, 2), 6);
}

TEST_F(Conditionals, FactoryMadeReadsNewOperandsAndKeepsSharedOnes) {
  CFunctionsIf written(U<&Lib::Sin>(), U<&Lib::Square>(), U<&Lib::Negate>(), 1);
  std::unique_ptr<IFunction> read(
      static_cast<IFunction*>(CreateObject(CFunctionsIf::ClassId, IFunction::InterfaceId)));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Evaluate(3), 3);
  ASSERT_TRUE(ReadText(WriteText(written), *read));
  for (double x : {-2.0, 0.0, 1.0}) EXPECT_EQ(read->Evaluate(x), written.Evaluate(x));
  auto& conditional = dynamic_cast<CFunctionsIf&>(*read);
  EXPECT_EQ(conditional.GetOwnership(), 1);
  EXPECT_NE(conditional.GetCondition(), &GetIdentityFunction());
  read.reset();
  EXPECT_EQ(GetIdentityFunction().Evaluate(2), 2);  // the shared instance survived
}

TEST_F(Conditionals, MissingOperand) {
  CConstantsIf written(new CConstant(1), new CConstant(2), new CConstant(3), 1);
  std::string text = WriteText(written);
  const auto begin = text.find("<func2");
  text.erase(begin, text.find("</func2>") + 8 - begin);

  CConstantsIf full(new CConstant(1), new CConstant(5), new CConstant(6), 1);
  EXPECT_FALSE(ReadText(text, full));
  EXPECT_EQ(full.GetValue(), 0);  // value if true is the default 0
  CConstantsIf incremental(new CConstant(1), new CConstant(5), new CConstant(6), 1);
  EXPECT_TRUE(ReadText(text, incremental, true));
  EXPECT_EQ(incremental.GetValue(), 5);

  // A null record is a failed read as well: no operand ever becomes null.
  CConstantsIf nulled(new CConstant(1), new CConstant(5), new CConstant(6), 1);
  EXPECT_FALSE(ReadText("<Root><func1 isNull=\"1\"/></Root>", nulled));
  EXPECT_EQ(nulled.GetValue(), 0);
}

TEST_F(Conditionals, CloneOfBorrowingOwnsClones) {
  CCountingFunction a(1), b(2), c(3);
  std::unique_ptr<IFunction> clone;
  {
    CFunctionsIf borrowing(&a, &b, &c, 0);
    clone.reset(borrowing.Clone());
  }
  EXPECT_EQ(clone->Evaluate(0), 2);
  clone.reset();
  EXPECT_EQ(CCountingFunction::s_live, 3);
}

// gain * gain as a parametrized constant: both placeholders of "gain" are set.
TEST_F(Conditionals, ParametrizedConstant) {
  TParametrizedFunction<IConstant> parametrized;
  EXPECT_EQ(parametrized.GetRootFunction(), nullptr);
  auto* left = new CConstant();
  auto* right = new CConstant();
  parametrized.AddParameter("gain", left);
  parametrized.AddParameter("gain", right);
  parametrized.SetRootFunction(new CConstantsCombination(left, right, B<&Lib::Product>(), 1));
  EXPECT_TRUE(parametrized.SetParameter("gain", 3));
  EXPECT_EQ(parametrized.GetRootFunction()->GetValue(), 9);
  EXPECT_FALSE(parametrized.SetParameter("bias", 1));
  EXPECT_FALSE(parametrized.SetParameter(nullptr, 1));

  std::unique_ptr<IConstValueIterator<const char*>> names(parametrized.CreateParametersIterator());
  std::set<std::string> seen;
  for (names->First(); !names->IsDone(); names->Next()) seen.insert(names->Current());
  EXPECT_EQ(seen, std::set<std::string>{"gain"});
}

// f(x) + f(2 * x): both proxies share one clone of the bound function, owned by the
// first; destroying everything destroys it exactly once.
TEST_F(Conditionals, ParametrizedFunctionBindsOneCloneToEveryProxy) {
  auto* parametrized = new TParametrizedFunction<IFunction>();
  auto* first = new CFunctionProxy();
  auto* second = new CFunctionProxy();
  parametrized->AddFunctionProxy("f", first);
  parametrized->AddFunctionProxy("f", second);
  auto* twice = new CFunctionsComposition(2, 1);
  twice->SetEntry(
      0, new CFunctionsCombination(new CConstantFunction(2), U<&Lib::Identity>(), B<&Lib::Product>(), 1));
  twice->SetEntry(1, second);
  parametrized->SetRootFunction(new CFunctionsCombination(first, twice, B<&Lib::Sum>(), 1));
  EXPECT_EQ(parametrized->GetRootFunction()->Evaluate(3), 9);  // unbound proxies: x + 2x

  CCountingFunction g(1);
  EXPECT_TRUE(parametrized->SetFunction("f", &g));
  EXPECT_EQ(CCountingFunction::s_live, 2);  // the caller's and one clone
  EXPECT_EQ(first->GetTarget().Get(), second->GetTarget().Get());
  EXPECT_TRUE(first->GetTarget().IsOwned());
  EXPECT_FALSE(second->GetTarget().IsOwned());
  EXPECT_EQ(parametrized->GetRootFunction()->Evaluate(3), 4 + 7);
  // Binding again replaces the clone without leaking or double-freeing.
  EXPECT_TRUE(parametrized->SetFunction("f", &g));
  EXPECT_EQ(CCountingFunction::s_live, 2);
  EXPECT_FALSE(parametrized->SetFunction("h", &g));
  EXPECT_FALSE(parametrized->SetFunction("f", nullptr));
  EXPECT_FALSE(parametrized->SetBinaryFunction("f", &GetAverageFunction()));
  delete parametrized;
  EXPECT_EQ(CCountingFunction::s_live, 1);
}

TEST_F(Conditionals, ParametrizedWithoutFreeNamesListsNothing) {
  TParametrizedFunction<IFunction> parametrized;
  parametrized.SetRootFunction(
      new CFunctionsCombination(new CConstantFunction(3.14159), U<&Lib::Identity>(), B<&Lib::Product>(), 1));
  for (auto* it : {parametrized.CreateParametersIterator(), parametrized.CreateFunctionsIterator(),
                   parametrized.CreateBinaryFunctionsIterator()}) {
    it->First();
    EXPECT_TRUE(it->IsDone());
    delete it;
  }
  TParametrizedFunction<IBinaryFunction> binary;
  auto* proxy = new CBinaryFunctionProxy();
  binary.AddBinaryFunctionProxy("g", proxy);
  binary.SetRootFunction(proxy);
  EXPECT_TRUE(binary.SetBinaryFunction("g", &TBinaryFunction<&Lib::Power>::Instance()));
  EXPECT_EQ(binary.GetRootFunction()->Evaluate(2, 3), 8);
}

}  // namespace
}  // namespace conditionalTest
