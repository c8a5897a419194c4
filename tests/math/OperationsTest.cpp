// Operations on functions and the list reading of the function aggregate.
#include "TestSupport.h"

#include "math/BinaryFunctions.h"
#include "math/Composition.h"
#include "math/Constant.h"
#include "math/Functions.h"
#include "math/FunctionsOperation.h"
#include "serialization/DataStream.h"
#include "serialization/StreamSupport.h"

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace operationsTest {

namespace {

using namespace MathTest;
namespace Lib = Wexel::Math::FunctionsLibrary;

template <UnaryLibraryFunction F>
IFunction* U() {
  return new TFunction<F>();
}

class Operations : public ::testing::Test {
 protected:
  void SetUp() override { CCountingFunction::s_live = 0; }
  void TearDown() override { EXPECT_EQ(CCountingFunction::s_live, 0); }
};

TEST_F(Operations, FoldFromTheLeft) {
  CFunctionsSum empty;
  EXPECT_EQ(empty.GetCount(), 0);
  EXPECT_EQ(empty.Evaluate(5), 0);

  CFunctionsSum sum(2, 0);
  sum.SetEntry(0, &GetIdentityFunction());
  sum.SetEntry(1, &TFunction<&Lib::Square>::Instance());
  EXPECT_EQ(sum.Evaluate(3), 12);
  CFunctionsProduct product(2, 0);
  product.SetEntry(0, &GetIdentityFunction());
  product.SetEntry(1, &TFunction<&Lib::Square>::Instance());
  EXPECT_EQ(product.Evaluate(3), 27);

  CFunctionsDifference difference(3, 1);
  difference.SetEntry(0, U<&Lib::Square>());
  difference.SetEntry(1, U<&Lib::Identity>());
  difference.SetEntry(2, new CConstantFunction(1));
  EXPECT_EQ(difference.Evaluate(3), 5);

  CFunctionsDivision division(2, 1);
  division.SetEntry(1, U<&Lib::Identity>());
  EXPECT_EQ(division.Evaluate(2), 0);  // a null first entry contributes 0
  division.SetEntry(0, U<&Lib::Identity>());
  division.SetEntry(1, new CConstantFunction(0));
  EXPECT_EQ(division.Evaluate(1), std::numeric_limits<double>::infinity());
}

TEST_F(Operations, SetCountDestroysOwnedTailAndAddsNulls) {
  CFunctionsSum sum(3, 1);
  for (int i = 0; i < 3; ++i) sum.SetEntry(i, new CCountingFunction(i));
  EXPECT_EQ(CCountingFunction::s_live, 3);
  sum.SetCount(1);
  EXPECT_EQ(CCountingFunction::s_live, 1);
  sum.SetCount(3);
  EXPECT_EQ(sum.GetEntry(1), nullptr);
  EXPECT_EQ(sum.GetEntry(2), nullptr);
  sum.SetEntry(0, new CCountingFunction(9));  // the replaced owned entry is destroyed
  EXPECT_EQ(CCountingFunction::s_live, 1);
}

TEST_F(Operations, CloneOfBorrowingOperationOwnsClones) {
  CCountingFunction a(1), b(2);
  auto* sum = new CFunctionsSum(2, 0);
  sum->SetEntry(0, &a);
  sum->SetEntry(1, &b);
  std::unique_ptr<IFunction> clone(sum->Clone());
  EXPECT_EQ(CCountingFunction::s_live, 4);
  delete sum;  // borrowed entries survive
  EXPECT_EQ(CCountingFunction::s_live, 4);
  EXPECT_EQ(clone->Evaluate(1), 5);
  clone.reset();
  EXPECT_EQ(CCountingFunction::s_live, 2);
}

TEST_F(Operations, WritesCountAndOneRecordPerEntry) {
  CFunctionsSum sum(3, 1);
  sum.SetEntry(0, U<&Lib::Sin>());
  sum.SetEntry(2, U<&Lib::Exp>());
  const std::string text = WriteText(sum);
  EXPECT_NE(text.find("<functions itemCount=\"3\"><item0 isNull=\"0\" type=\"" +
                      std::string(TFunction<&Lib::Sin>::ClassId)),
            std::string::npos);
  EXPECT_NE(text.find("<item1 isNull=\"1\"/>"), std::string::npos);

  std::unique_ptr<IFunction> read(
      static_cast<IFunction*>(Wexel::Runtime::CreateObject(CFunctionsSum::ClassId, IFunction::InterfaceId)));
  ASSERT_TRUE(ReadText(text, *read));
  auto& op = dynamic_cast<CFunctionsSum&>(*read);
  EXPECT_EQ(op.GetCount(), 3);
  EXPECT_EQ(op.GetEntry(1), nullptr);
  EXPECT_EQ(op.GetOwnership(), 1);
  EXPECT_DOUBLE_EQ(op.Evaluate(0.4), std::sin(0.4) + std::exp(0.4));
}

TEST_F(Operations, SameClassReadInPlaceOtherClassReplaces) {
  CFunctionsSum written(2, 1);
  written.SetEntry(0, new CConstantFunction(4));
  written.SetEntry(1, U<&Lib::Cos>());
  const std::string text = WriteText(written);

  CFunctionsSum target(2, 1);
  auto* constant = new CConstantFunction(1);
  target.SetEntry(0, constant);
  target.SetEntry(1, new CCountingFunction());
  ASSERT_TRUE(ReadText(text, target));
  EXPECT_EQ(target.GetEntry(0), constant);  // same object, content read in place
  EXPECT_EQ(constant->GetValue(), 4);
  EXPECT_EQ(CCountingFunction::s_live, 0);  // replaced and destroyed
  EXPECT_STREQ(target.GetEntry(1)->GetTypeId(), TFunction<&Lib::Cos>::ClassId);
}

// A record marked null empties its entry (destroying the owned one); leaving the old
// entry would let a saved null come back as a function.
TEST_F(Operations, NullRecordEmptiesTheEntry) {
  CFunctionsSum written(2, 1);
  written.SetEntry(1, new CConstantFunction(2));
  const std::string text = WriteText(written);
  for (bool incremental : {false, true}) {
    CFunctionsSum target(2, 1);
    target.SetEntry(0, new CCountingFunction(5));
    target.SetEntry(1, new CConstantFunction(1));
    ASSERT_TRUE(ReadText(text, target, incremental));
    EXPECT_EQ(target.GetEntry(0), nullptr);
    EXPECT_EQ(CCountingFunction::s_live, 0);
    EXPECT_EQ(target.Evaluate(0), 2);
  }
}

TEST_F(Operations, ReadingBorrowedEntriesNeverTouchesThem) {
  CCountingFunction shared(1);
  CFunctionsSum target(1, 0);
  target.SetEntry(0, &shared);
  CFunctionsSum written(1, 1);
  written.SetEntry(0, U<&Lib::Sin>());
  ASSERT_TRUE(ReadText(WriteText(written), target));
  EXPECT_EQ(target.GetOwnership(), 1);
  EXPECT_EQ(CCountingFunction::s_live, 1);  // the borrowed one lives; its clone was replaced
  EXPECT_EQ(shared.Evaluate(0), 1);
}

TEST_F(Operations, FailedReads) {
  const std::string unknown =
      "<Root><functions itemCount=\"2\"><item0 isNull=\"0\" type=\"{00000000-0000-0000-0000-000000000000}\"/>"
      "<item1 isNull=\"0\" type=\"" +
      std::string(CConstantFunction::ClassId) + "\"><" +
      Wexel::Serialization::ContentKey(CConstantFunction::ClassId).CStr() +
      " value=\"7\"/></item1></functions></Root>";
  {
    // Full stream: the read fails, what it created is destroyed, the list stays.
    CFunctionsSum target(1, 1);
    target.SetEntry(0, new CCountingFunction(3));
    EXPECT_FALSE(ReadText(unknown, target));
    EXPECT_EQ(target.GetCount(), 1);
    EXPECT_EQ(target.Evaluate(0), 3);
  }
  {
    // Incremental: the unknown entry stays, the others are read.
    CFunctionsSum target(2, 1);
    auto* kept = new CCountingFunction(3);
    target.SetEntry(0, kept);
    EXPECT_TRUE(ReadText(unknown, target, true));
    EXPECT_EQ(target.GetEntry(0), kept);
    EXPECT_EQ(target.Evaluate(0), 10);
  }
  {
    // No "functions": fails in a full stream, holds in an incremental one; both keep it.
    CFunctionsSum target(1, 1);
    target.SetEntry(0, new CCountingFunction(3));
    EXPECT_TRUE(ReadText("<Root/>", target, true));
    EXPECT_EQ(target.GetCount(), 1);
    EXPECT_FALSE(ReadText("<Root/>", target, false));
    EXPECT_EQ(target.GetCount(), 1);
  }
  {
    // A hostile count is refused before anything is allocated for it.
    CFunctionsSum target(1, 1);
    target.SetEntry(0, new CCountingFunction(3));
    EXPECT_FALSE(ReadText("<Root><functions itemCount=\"2000000000\"/></Root>", target));
    EXPECT_EQ(target.GetCount(), 1);
    EXPECT_FALSE(ReadText("<Root><functions itemCount=\"-4\"/></Root>", target));
    // The largest accepted count with no items fails at the first missing one.
    EXPECT_FALSE(ReadText("<Root><functions itemCount=\"1048576\"/></Root>", target));
    EXPECT_EQ(target.GetCount(), 1);
    EXPECT_EQ(target.Evaluate(0), 3);
  }
}

TEST_F(Operations, CompositionAppliesEntriesInOrder) {
  CFunctionsComposition composition(3, 1);
  composition.SetEntry(0, U<&Lib::Square>());
  composition.SetEntry(2, U<&Lib::Negate>());
  EXPECT_EQ(composition.Evaluate(3), -9);
  CFunctionsComposition reversed(2, 1);
  reversed.SetEntry(0, U<&Lib::Negate>());
  reversed.SetEntry(1, U<&Lib::Square>());
  EXPECT_EQ(reversed.Evaluate(3), 9);
  EXPECT_EQ(CFunctionsComposition().Evaluate(-2.5), -2.5);
}

}  // namespace
}  // namespace operationsTest
