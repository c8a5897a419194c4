// Every registered function class travels through the XML stream as a typed-object
// record and evaluates the same afterwards.
#include "TestSupport.h"

#include <set>
#include <vector>

#include "FunctionIds.h"
#include "core/ObjectFactory.h"
#include "math/BinaryFunctions.h"
#include "math/Combination.h"
#include "math/Composition.h"
#include "math/Constant.h"
#include "math/FunctionProxy.h"
#include "math/Functions.h"
#include "math/FunctionsOperation.h"
#include "math/IfFunction.h"
#include "serialization/MemDataObject.h"

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace roundTripTest {

namespace {

using namespace MathTest;
namespace Lib = Wexel::Math::FunctionsLibrary;
using Wexel::Runtime::CreateObject;

// Builds a heap instance of the library function's wrapper class and returns it as a raw pointer,
// so the call can stand directly as an entry or constructor argument of a composite. The pointer
// is owning: a result that is handed to nobody leaks.
template <UnaryLibraryFunction F>
IFunction* U() {
  return new TFunction<F>();
}
// The two-argument counterpart of U, with the same ownership rule.
template <BinaryLibraryFunction F>
IBinaryFunction* B() {
  return new TBinaryFunction<F>();
}

template <class I>
I* Make(const char* classId) {
  return static_cast<I*>(CreateObject(classId, I::InterfaceId));
}

// Composite objects in states other than their factory's.
std::vector<std::unique_ptr<IFunction>> CompositeFunctions() {
  std::vector<std::unique_ptr<IFunction>> list;
  auto* sum = new CFunctionsSum(3, 1);
  sum->SetEntry(0, U<&Lib::Sin>());
  sum->SetEntry(2, U<&Lib::Exp>());
  list.emplace_back(sum);
  auto* difference = new CFunctionsDifference(3, 1);
  difference->SetEntry(0, U<&Lib::Square>());
  difference->SetEntry(1, U<&Lib::Identity>());
  difference->SetEntry(2, new CConstantFunction(1));
  list.emplace_back(difference);
  auto* product = new CFunctionsProduct(2, 1);
  product->SetEntry(0, U<&Lib::Identity>());
  product->SetEntry(1, U<&Lib::Square>());
  list.emplace_back(product);
  auto* division = new CFunctionsDivision(2, 1);
  division->SetEntry(1, U<&Lib::Identity>());
  list.emplace_back(division);
  list.emplace_back(new CFunctionsCombination(U<&Lib::Sin>(), U<&Lib::Cos>(), B<&Lib::Product>(), 1));
  auto* composition = new CFunctionsComposition(3, 1);
  composition->SetEntry(0, U<&Lib::Square>());
  composition->SetEntry(2, U<&Lib::Negate>());
  list.emplace_back(composition);
  // The conditional after this proxy has its threshold at 0.5. The sample points 0.3, 0.5 and 0.7
  // lie below, on and above it, so both branches and the boundary itself are compared after
  // reading.
  list.emplace_back(new CFunctionProxy(U<&Lib::Tanh>(), 1));
  // if(x > 0.5, 2, 3)
  list.emplace_back(new CFunctionsIf(
      new CFunctionsCombination(U<&Lib::Identity>(), new CConstantFunction(0.5), B<&Lib::GreaterThan>(), 1),
      new CConstantFunction(2), new CConstantFunction(3), 1));
  list.emplace_back(new CConstantFunction(2.5));
  return list;
}

// Every constructor argument is a fresh object from B or U, so no two composites in the list share
// a child.
std::vector<std::unique_ptr<IBinaryFunction>> CompositeBinaryFunctions() {
  std::vector<std::unique_ptr<IBinaryFunction>> list;
  list.emplace_back(new CBinaryFunctionsCombination(B<&Lib::X>(), B<&Lib::Y>(), B<&Lib::Power>(), 1));
  list.emplace_back(new CBinaryFunctionComposition(U<&Lib::Sin>(), B<&Lib::Module>(), 1));
  list.emplace_back(new CBinaryFunctionProxy(B<&Lib::Min>(), 1));
  list.emplace_back(new CBinaryFunctionsIf(B<&Lib::LowerThan>(), B<&Lib::Product>(), B<&Lib::Distance>(), 1));
  list.emplace_back(new CConstantBinaryFunction(-1.25));
  return list;
}

// The operands differ from one another within each object, so a stream that swapped or dropped one
// would be likely to show in GetValue.
std::vector<std::unique_ptr<IConstant>> CompositeConstants() {
  std::vector<std::unique_ptr<IConstant>> list;
  list.emplace_back(new CConstant(3.75));
  list.emplace_back(new CConstantsCombination(new CConstant(2), new CConstant(5), B<&Lib::Power>(), 1));
  list.emplace_back(new CConstantComposition(U<&Lib::Exp>(), new CConstant(1.5), 1));
  list.emplace_back(new CConstantsIf(new CConstant(-1), new CConstant(4), new CConstant(8), 1));
  return list;
}

// Both zeros are listed because SameValue tells their signs apart, and the negative value reaches
// functions that give NaN there. SameBinary uses the list for both arguments, which makes 8 * 8 =
// 64 pairs per object, so a new sample adds to the binary checks quadratically.
const double kXs[] = {-2.5, -0.0, 0.0, 0.3, 0.5, 0.7, 1.0, 4.0};

// Takes one object through two independent paths: a full typed record in XML, then its bare
// content in a memory stream. The type id enters the set only at the end. The ASSERT macros return
// from this function alone, so after a fatal failure the caller goes on with its next object, and
// the class may then also be missing from the final count.
template <class I, class Check>
void RoundTrip(const I& original, std::set<std::string>& classes, Check&& same) {
  const std::string text = WriteRecord(&original);
  // The slot starts empty, so the reader has to create the object from the recorded type and
  // cannot read into an existing one.
  I* slot = nullptr;
  ASSERT_TRUE(ReadRecord(text, slot)) << text;
  // Takes ownership before the next checks, so an early return does not leak the object.
  std::unique_ptr<I> read(slot);
  ASSERT_NE(read, nullptr);
  EXPECT_STREQ(read->GetTypeId(), original.GetTypeId());
  same(original, *read);
  // Comparing the text as well catches state that happens not to influence the values at the
  // sample points.
  EXPECT_EQ(WriteRecord(read.get()), text);  // the read object writes the same record

  // The memory stream carries the same content.
  Wexel::Serialization::CMemDataObject memory;
  // SerializeTo writes only the content, without a type. The receiving object therefore has to be
  // made from the type id first and then filled by DeSerializeFrom.
  ASSERT_TRUE(original.SerializeTo(memory));
  std::unique_ptr<I> fresh(Make<I>(original.GetTypeId()));
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(fresh->DeSerializeFrom(memory)) << original.GetTypeId();
  same(original, *fresh);
  classes.insert(original.GetTypeId());
}

// SameValue is used in place of EXPECT_EQ because a function may give NaN at some samples, and NaN
// never compares equal to itself.
void SameFunction(const IFunction& a, const IFunction& b) {
  for (double x : kXs) EXPECT_TRUE(SameValue(a.Evaluate(x), b.Evaluate(x))) << a.GetTypeId() << " at " << x;
}
void SameBinary(const IBinaryFunction& a, const IBinaryFunction& b) {
  for (double x : kXs)
    for (double y : kXs) EXPECT_TRUE(SameValue(a.Evaluate(x, y), b.Evaluate(x, y))) << a.GetTypeId();
}
void SameConstant(const IConstant& a, const IConstant& b) {
  EXPECT_TRUE(SameValue(a.GetValue(), b.GetValue())) << a.GetTypeId();
}

// Runs the elementary classes from the id tables first, then the hand-built composites, then the
// states the factory produces. All of them feed one set of type ids, whose size at the end shows
// whether a class was left out. A newly registered class needs an object here and a higher
// expected count.
TEST(RoundTrip, EveryRegisteredFunctionClass) {
  std::set<std::string> classes;
  for (const auto& [name, id, shared] : kUnaryIds) {
    std::unique_ptr<IFunction> f(Make<IFunction>(id));
    ASSERT_NE(f, nullptr) << name;
    RoundTrip(*f, classes, SameFunction);
    // Stateless classes write an empty content object.
    EXPECT_NE(
        WriteRecord(f.get()).find("<" + std::string(Wexel::Serialization::ContentKey(id).CStr()) + "/>"),
        std::string::npos);
  }
  for (const auto& [name, id, shared] : kBinaryIds) {
    std::unique_ptr<IBinaryFunction> f(Make<IBinaryFunction>(id));
    ASSERT_NE(f, nullptr) << name;
    RoundTrip(*f, classes, SameBinary);
  }
  // These lists bring in the classes that the two id tables do not cover, and each object carries
  // state that has to survive the trip.
  for (const auto& f : CompositeFunctions()) RoundTrip(*f, classes, SameFunction);
  for (const auto& f : CompositeBinaryFunctions()) RoundTrip(*f, classes, SameBinary);
  for (const auto& f : CompositeConstants()) RoundTrip(*f, classes, SameConstant);

  // The factory-made states round trip too.
  for (const char* id : {CFunctionsSum::ClassId, CFunctionsCombination::ClassId,
                         CFunctionsComposition::ClassId, CFunctionProxy::ClassId, CFunctionsIf::ClassId}) {
    // The classes in these last three loops are already in the set through the composite lists, so
    // they add states to the test but nothing to the count.
    std::unique_ptr<IFunction> f(Make<IFunction>(id));
    ASSERT_NE(f, nullptr) << id;
    RoundTrip(*f, classes, SameFunction);
  }
  for (const char* id : {CBinaryFunctionsCombination::ClassId, CBinaryFunctionComposition::ClassId,
                         CBinaryFunctionProxy::ClassId, CBinaryFunctionsIf::ClassId}) {
    std::unique_ptr<IBinaryFunction> f(Make<IBinaryFunction>(id));
    ASSERT_NE(f, nullptr) << id;
    RoundTrip(*f, classes, SameBinary);
  }
  for (const char* id :
       {CConstantsCombination::ClassId, CConstantComposition::ClassId, CConstantsIf::ClassId}) {
    std::unique_ptr<IConstant> f(Make<IConstant>(id));
    ASSERT_NE(f, nullptr) << id;
    RoundTrip(*f, classes, SameConstant);
  }
  // 53 elementary classes, 3 constants, 4 operations, 8 combinations, compositions
  // and proxies, 3 conditionals.
  EXPECT_EQ(classes.size(), 71u);
}

// The condition is a strict comparison. At 0.5 it is false and the tree yields -x, exactly -0.5;
// at 2.0 it is true and the product branch is taken.
TEST(RoundTrip, FormulaTreeEvaluatesTheSame) {
  // sin(x) * cos(x) inside if(x > 0.5, ..., -x)
  CFunctionsIf tree(
      new CFunctionsCombination(U<&Lib::Identity>(), new CConstantFunction(0.5), B<&Lib::GreaterThan>(), 1),
      new CFunctionsCombination(U<&Lib::Sin>(), U<&Lib::Cos>(), B<&Lib::Product>(), 1), U<&Lib::Negate>(), 1);
  IFunction* slot = nullptr;
  // The tree lives on the stack and is only written. The object read back is a separate heap tree,
  // which the unique_ptr below releases.
  ASSERT_TRUE(ReadRecord(WriteRecord(&tree), slot));
  std::unique_ptr<IFunction> read(slot);
  EXPECT_EQ(read->Evaluate(0.5), -0.5);
  // The product is compared with a tolerance of a few units in the last place, while the negation
  // above is exact and can use EXPECT_EQ.
  EXPECT_DOUBLE_EQ(read->Evaluate(2.0), std::sin(2.0) * std::cos(2.0));
}

}  // namespace
}  // namespace roundTripTest
