// Combinations, two-part compositions and proxies: evaluation, defaults, reading and
// who owns what.
#include "TestSupport.h"

#include "core/ObjectFactory.h"
#include "math/BinaryFunctions.h"
#include "math/Combination.h"
#include "math/Composition.h"
#include "math/Constant.h"
#include "math/FunctionProxy.h"
#include "math/Functions.h"

namespace {

using namespace MathTest;
namespace Lib = Wexel::Math::FunctionsLibrary;
using Wexel::Runtime::CreateObject;
using Wexel::Serialization::ContentKey;

template <UnaryLibraryFunction F>
IFunction* U() {
  return new TFunction<F>();
}
template <BinaryLibraryFunction F>
IBinaryFunction* B() {
  return new TBinaryFunction<F>();
}
template <class I>
std::unique_ptr<I> Make(const char* classId) {
  return std::unique_ptr<I>(static_cast<I*>(CreateObject(classId, I::InterfaceId)));
}
// The record of a stateless object: its content is empty.
std::string Record(const char* key, const ITypeSerializable& object) {
  const char* id = object.GetTypeId();
  return std::string("<") + key + " isNull=\"0\" type=\"" + id + "\"><" + ContentKey(id).CStr() + "/></" +
         key + ">";
}

class Combinations : public ::testing::Test {
 protected:
  void SetUp() override { CCountingFunction::s_live = 0; }
  void TearDown() override { EXPECT_EQ(CCountingFunction::s_live, 0); }
};

TEST_F(Combinations, EvaluateInOperandOrder) {
  CFunctionsCombination product(U<&Lib::Sin>(), U<&Lib::Cos>(), B<&Lib::Product>(), 1);
  EXPECT_DOUBLE_EQ(product.Evaluate(0.7), std::sin(0.7) * std::cos(0.7));
  CFunctionsCombination difference(U<&Lib::Square>(), U<&Lib::Identity>(), B<&Lib::Difference>(), 1);
  EXPECT_EQ(difference.Evaluate(3), 6);
  CConstantsCombination power(new CConstant(2), new CConstant(5), B<&Lib::Power>(), 1);
  EXPECT_EQ(power.GetValue(), 32);
  CBinaryFunctionsCombination binary(B<&Lib::X>(), B<&Lib::Y>(), B<&Lib::Difference>(), 1);
  EXPECT_EQ(binary.Evaluate(3, 7), -4);
  CConstantComposition composition(U<&Lib::Square>(), new CConstant(-3), 1);
  EXPECT_EQ(composition.GetValue(), 9);
  CBinaryFunctionComposition binaryComposition(U<&Lib::Negate>(), B<&Lib::Sum>(), 1);
  EXPECT_EQ(binaryComposition.Evaluate(2, 3), -5);
}

TEST_F(Combinations, FactoryDefaults) {
  EXPECT_EQ(Make<IConstant>(CConstantsCombination::ClassId)->GetValue(), 0);
  EXPECT_EQ(Make<IFunction>(CFunctionsCombination::ClassId)->Evaluate(4.5), 4.5);
  EXPECT_EQ(Make<IBinaryFunction>(CBinaryFunctionsCombination::ClassId)->Evaluate(1, 4), 2.5);
  EXPECT_EQ(Make<IBinaryFunction>(CBinaryFunctionComposition::ClassId)->Evaluate(1, 4), 2.5);
  EXPECT_EQ(Make<IConstant>(CConstantComposition::ClassId)->GetValue(), 0);
  EXPECT_EQ(Make<IFunction>(CFunctionsComposition::ClassId)->Evaluate(-4), -4);
  EXPECT_EQ(Make<IFunction>(CFunctionProxy::ClassId)->Evaluate(7), 7);
  EXPECT_EQ(Make<IBinaryFunction>(CBinaryFunctionProxy::ClassId)->Evaluate(3, 4), 3.5);
  EXPECT_EQ(CreateObject(CFunctionsCombination::ClassId, IBinaryFunction::InterfaceId), nullptr);
}

TEST_F(Combinations, WritesThreeRecordsInOrder) {
  CFunctionsCombination combination(U<&Lib::Sin>(), U<&Lib::Cos>(), B<&Lib::Product>(), 1);
  const std::string text = WriteText(combination);
  const auto f1 = text.find("<func1 isNull=\"0\" type=\"" + std::string(TFunction<&Lib::Sin>::ClassId));
  const auto f2 = text.find("<func2 isNull=\"0\" type=\"" + std::string(TFunction<&Lib::Cos>::ClassId));
  const auto c = text.find("<combineFunction isNull=\"0\" type=\"" +
                           std::string(TBinaryFunction<&Lib::Product>::ClassId));
  ASSERT_NE(f1, std::string::npos);
  ASSERT_NE(f2, std::string::npos);
  ASSERT_NE(c, std::string::npos);
  EXPECT_LT(f1, f2);
  EXPECT_LT(f2, c);
}

TEST_F(Combinations, MissingCombineFunction) {
  const std::string text = "<Root>" + Record("func1", TFunction<&Lib::Sin>::Instance()) +
                           Record("func2", TFunction<&Lib::Cos>::Instance()) + "</Root>";
  // Full stream: a new Average and a failed read; the shared instances are untouched.
  auto full = Make<IFunction>(CFunctionsCombination::ClassId);
  EXPECT_FALSE(ReadText(text, *full));
  auto& combination = dynamic_cast<CFunctionsCombination&>(*full);
  EXPECT_NE(combination.GetCombineFunction(), &GetAverageFunction());
  EXPECT_STREQ(combination.GetCombineFunction()->GetTypeId(), TBinaryFunction<&Lib::Average>::ClassId);
  EXPECT_EQ(combination.GetOwnership(), 1);
  EXPECT_DOUBLE_EQ(full->Evaluate(1), (std::sin(1.0) + std::cos(1.0)) * 0.5);

  // Incremental: keeps the combining function and succeeds.
  CFunctionsCombination kept(U<&Lib::Identity>(), U<&Lib::Identity>(), B<&Lib::Product>(), 1);
  IBinaryFunction* product = kept.GetCombineFunction();
  EXPECT_TRUE(ReadText(text, kept, true));
  EXPECT_EQ(kept.GetCombineFunction(), product);
  EXPECT_DOUBLE_EQ(kept.Evaluate(1), std::sin(1.0) * std::cos(1.0));
}

// A combination that borrows shared members clones them before it owns anything, in
// either kind of stream, so the shared objects are neither changed nor destroyed.
TEST_F(Combinations, BorrowedMembersAreClonedBeforeOwnership) {
  CCountingFunction a(1), b(2);
  for (bool incremental : {false, true}) {
    CFunctionsCombination combination(&a, &b, &GetAverageFunction(), 0);
    // A null record and a record of the class of the member.
    const std::string text = "<Root><func1 isNull=\"1\"/><func2 isNull=\"0\" type=\"" +
                             std::string(CCountingFunction().GetTypeId()) +
                             "\"><content value=\"9\"/></func2>" +
                             Record("combineFunction", TBinaryFunction<&Lib::Sum>::Instance()) + "</Root>";
    ReadText(text, combination, incremental);
    EXPECT_EQ(combination.GetOwnership(), 1);
    EXPECT_NE(combination.GetFunc1(), &a);
    EXPECT_NE(combination.GetFunc2(), &b);
    EXPECT_EQ(b.Evaluate(0), 2);  // the borrowed object was not read into
  }
  EXPECT_EQ(GetAverageFunction().Evaluate(1, 3), 2);
}

// A record marked null is a failed read: the member never becomes null.
TEST_F(Combinations, NullMemberRecordIsAFailedRead) {
  const std::string text = "<Root><func1 isNull=\"1\"/>" + Record("func2", TFunction<&Lib::Cos>::Instance()) +
                           Record("combineFunction", TBinaryFunction<&Lib::Sum>::Instance()) + "</Root>";
  CFunctionsCombination full(new CCountingFunction(1), U<&Lib::Identity>(), B<&Lib::Product>(), 1);
  EXPECT_FALSE(ReadText(text, full));
  ASSERT_NE(full.GetFunc1(), nullptr);
  EXPECT_STREQ(full.GetFunc1()->GetTypeId(), TFunction<&Lib::Identity>::ClassId);  // the default
  EXPECT_DOUBLE_EQ(full.Evaluate(2), 2 + std::cos(2.0));

  auto* kept = new CCountingFunction(1);
  CFunctionsCombination incremental(kept, U<&Lib::Identity>(), B<&Lib::Product>(), 1);
  EXPECT_TRUE(ReadText(text, incremental, true));
  EXPECT_EQ(incremental.GetFunc1(), kept);
}

TEST_F(Combinations, CloneOwnsCopiesIndependentOfTheSource) {
  CCountingFunction a(1), b(2);
  std::unique_ptr<IFunction> clone;
  {
    CFunctionsCombination borrowing(&a, &b, &GetAverageFunction(), 0);
    clone.reset(borrowing.Clone());
    EXPECT_EQ(CCountingFunction::s_live, 4);
  }
  EXPECT_EQ(dynamic_cast<CFunctionsCombination&>(*clone).GetOwnership(), 1);
  EXPECT_EQ(clone->Evaluate(0), 1.5);
  clone.reset();
  EXPECT_EQ(CCountingFunction::s_live, 2);
  EXPECT_EQ(a.Evaluate(0) + b.Evaluate(0), 3);
}

TEST_F(Combinations, TwoPartCompositionsReadRules) {
  const std::string onlyFunction =
      "<Root>" + Record("function", TFunction<&Lib::Negate>::Instance()) + "</Root>";
  CConstantComposition constant(U<&Lib::Identity>(), new CConstant(4), 1);
  const IConstant* keptConstant = constant.GetConstFunction().Get();
  EXPECT_FALSE(ReadText(onlyFunction, constant, true));
  EXPECT_EQ(constant.GetConstFunction().Get(), keptConstant);
  EXPECT_EQ(constant.GetValue(), -4);

  CBinaryFunctionComposition binary(U<&Lib::Identity>(), B<&Lib::Product>(), 1);
  EXPECT_TRUE(ReadText(onlyFunction, binary, true));
  EXPECT_EQ(binary.Evaluate(2, 3), -6);

  // Full stream: the missing part takes its default.
  EXPECT_FALSE(ReadText(onlyFunction, constant));
  EXPECT_EQ(constant.GetValue(), -0.0);
  EXPECT_FALSE(ReadText(onlyFunction, binary));
  EXPECT_EQ(binary.GetBinaryFunction().Get(), &GetAverageFunction());
  EXPECT_EQ(binary.Evaluate(2, 3), -2.5);

  // A null record never leaves a holder empty.
  const std::string nullFunction = "<Root><function isNull=\"1\"/></Root>";
  EXPECT_FALSE(ReadText(nullFunction, binary));
  ASSERT_NE(binary.GetFunction().Get(), nullptr);
  EXPECT_EQ(binary.Evaluate(2, 4), 3);
  EXPECT_TRUE(ReadText(nullFunction, binary, true));
  ASSERT_NE(binary.GetFunction().Get(), nullptr);
}

TEST_F(Combinations, ProxyTargets) {
  CCountingFunction borrowed(10);
  CFunctionProxy proxy(&borrowed, 0);
  EXPECT_EQ(proxy.Evaluate(1), 11);
  // Another class replaces the target, owned by the proxy; the borrowed one survives.
  const std::string text = "<Root>" + Record("value", TFunction<&Lib::Square>::Instance()) + "</Root>";
  EXPECT_TRUE(ReadText(text, proxy));
  EXPECT_TRUE(proxy.GetTarget().IsOwned());
  EXPECT_EQ(proxy.Evaluate(3), 9);
  EXPECT_EQ(CCountingFunction::s_live, 1);

  // An incremental record without "type" updates a private clone of a borrowed target.
  CFunctionProxy other(&borrowed, 0);
  EXPECT_TRUE(ReadText("<Root><value><content value=\"20\"/></value></Root>", other, true));
  EXPECT_EQ(other.Evaluate(1), 21);
  EXPECT_EQ(borrowed.Evaluate(1), 11);
  EXPECT_TRUE(other.GetTarget().IsOwned());

  // Missing "value": unbound and false in a full stream, unchanged in an incremental one.
  EXPECT_TRUE(ReadText("<Root/>", other, true));
  EXPECT_EQ(other.Evaluate(1), 21);
  EXPECT_FALSE(ReadText("<Root/>", other));
  EXPECT_EQ(other.GetTarget().Get(), &GetIdentityFunction());
  EXPECT_EQ(other.Evaluate(1), 1);

  CBinaryFunctionProxy binary(nullptr, 1);
  EXPECT_EQ(binary.GetTarget().Get(), &GetAverageFunction());
  EXPECT_FALSE(binary.GetTarget().IsOwned());
  binary.GetTarget().SetObject(B<&Lib::Max>(), 1);
  EXPECT_EQ(binary.Evaluate(2, 5), 5);
  std::unique_ptr<IBinaryFunction> copy(binary.Clone());
  EXPECT_EQ(copy->Evaluate(7, 1), 7);
}

}  // namespace
