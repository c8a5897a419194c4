// Functions as custom property values: shared items, equality and reading.
#include "TestSupport.h"

#include "core/ObjectFactory.h"
#include "math/BinaryFunctions.h"
#include "math/Constant.h"
#include "math/FunctionPropertyValue.h"
#include "math/Functions.h"

namespace {

using namespace MathTest;
using Wexel::DataModel::Objects::GenericPropertyValueWrapper;
using Wexel::DataModel::Objects::IDynamicPropertyValue;
using Wexel::Runtime::CreateObject;
using Curve = GenericPropertyValueWrapper<IFunction>;
using Surface = GenericPropertyValueWrapper<IBinaryFunction>;
namespace Lib = Wexel::Math::FunctionsLibrary;

// Creates a property value from its class id through the object factory and gives the caller
// ownership. The tests use such empty values as targets for reading, and build wrappers directly
// when they need a known function inside. Together they check that copies share one held item,
// that equality means sharing that item, and that a read puts a new item in the wrapper instead of
// changing the shared one.
std::unique_ptr<IDynamicPropertyValue> Make(const char* classId) {
  return std::unique_ptr<IDynamicPropertyValue>(
      static_cast<IDynamicPropertyValue*>(CreateObject(classId, IDynamicPropertyValue::InterfaceId)));
}

class PropertyValues : public ::testing::Test {
 protected:
  void SetUp() override { CCountingFunction::s_live = 0; }
  // Locals of the test body are destroyed before this runs, so a count above 0 means a clone was
  // never released.
  void TearDown() override { EXPECT_EQ(CCountingFunction::s_live, 0); }
};

TEST_F(PropertyValues, FactoryMadeIsEmpty) {
  auto value = Make(Curve::ClassId);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->GetInterface(IFunction::InterfaceId), nullptr);
  // An empty value still writes its "object" record, marked null, so emptiness is stated in the
  // text rather than left out.
  EXPECT_EQ(WriteText(*value),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root><object isNull=\"1\"/></Root>");
  EXPECT_NE(Make(Surface::ClassId), nullptr);
  // The class id is known, but the object is a property value and not a function, so asking for
  // the function interface gives null.
  EXPECT_EQ(CreateObject(Curve::ClassId, IFunction::InterfaceId), nullptr);
}

TEST_F(PropertyValues, HoldsACloneSharedByCopies) {
  auto* mine = new CCountingFunction(1);
  Curve wrapper(mine);
  // Deleting the original first proves that the wrapper holds its own clone; the evaluation below
  // gives 1 + 1 = 2 from that clone.
  delete mine;
  const auto* held = static_cast<const IFunction*>(wrapper.GetConstInterface(IFunction::InterfaceId));
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->Evaluate(1), 2);
  EXPECT_EQ(wrapper.GetConstInterface(IBinaryFunction::InterfaceId), nullptr);
  EXPECT_EQ(wrapper.GetConstInterface(nullptr), nullptr);
  EXPECT_EQ(wrapper.GetConstInterface(Curve::ClassId), &wrapper);

  std::unique_ptr<IDynamicPropertyValue> clone(wrapper.Clone());
  EXPECT_EQ(CCountingFunction::s_live, 1);  // shared, not copied
  EXPECT_TRUE(clone->Equals(wrapper));
  EXPECT_TRUE(wrapper.Equals(*clone));
  CCountingFunction same(1);
  Curve separate(&same);
  // Equality follows the held item, not its value: both functions add 1 to their argument, yet
  // separate clones differ.
  EXPECT_FALSE(separate.Equals(wrapper));
  Surface surface(&GetAverageFunction());
  EXPECT_FALSE(surface.Equals(wrapper));
}

TEST_F(PropertyValues, ReadingInstallsANewItem) {
  Curve written(std::make_unique<CConstantFunction>(2).get());
  const std::string text = WriteText(written);
  auto read = Make(Curve::ClassId);
  ASSERT_TRUE(ReadText(text, *read));
  const auto* f = static_cast<const IFunction*>(read->GetConstInterface(IFunction::InterfaceId));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Evaluate(-8), 2);
  // Both hold the constant 2, but reading created a separate item, so they are not equal.
  EXPECT_FALSE(read->Equals(written));

  // A clone sharing the item keeps the old function when the wrapper reads.
  Curve shared(&GetIdentityFunction());
  // The clone shares the identity function until the read. Afterwards it still maps 5 to 5, while
  // the wrapper returns the constant 2.
  std::unique_ptr<IDynamicPropertyValue> clone(shared.Clone());
  ASSERT_TRUE(ReadText(text, shared));
  EXPECT_EQ(static_cast<const IFunction*>(clone->GetConstInterface(IFunction::InterfaceId))->Evaluate(5), 5);
  EXPECT_EQ(shared.GetFunction()->Evaluate(5), 2);
  EXPECT_FALSE(clone->Equals(shared));
}

TEST_F(PropertyValues, IncrementalRecords) {
  CConstantFunction one(1);
  Curve wrapper(&one);
  std::unique_ptr<IDynamicPropertyValue> clone(wrapper.Clone());
  // The clone keeps the old item alive during the read, so its address cannot be reused and
  // comparing pointers is meaningful.
  const IFunction* old = wrapper.GetFunction();
  // Content without "type": a clone of the old function with the content applied.
  ASSERT_TRUE(ReadText("<Root><object><content value=\"6\"/></object></Root>", wrapper, true));
  EXPECT_NE(wrapper.GetFunction(), old);
  EXPECT_EQ(wrapper.GetFunction()->Evaluate(0), 6);
  EXPECT_EQ(static_cast<const IFunction*>(clone->GetConstInterface(IFunction::InterfaceId))->Evaluate(0), 1);

  // No "object": the item stays, the read reports false.
  const IFunction* kept = wrapper.GetFunction();
  // Unlike the function aggregate, which accepts a missing list in an incremental read, the
  // wrapper reports a missing record as false.
  EXPECT_FALSE(ReadText("<Root/>", wrapper, true));
  EXPECT_EQ(wrapper.GetFunction(), kept);

  // A full stream whose record names an unknown class leaves no function.
  EXPECT_FALSE(ReadText("<Root><object isNull=\"0\" type=\"{00000000-0000-0000-0000-000000000000}\"/></Root>",
                        wrapper));
  // A failed read is not always without effect: here the previous function is dropped, whereas the
  // missing record above kept it.
  EXPECT_EQ(wrapper.GetFunction(), nullptr);
}

TEST_F(PropertyValues, SurfaceRoundTrip) {
  TBinaryFunction<&Lib::Module> module;
  Surface written(&module);
  auto read = Make(Surface::ClassId);
  ASSERT_TRUE(ReadText(WriteText(written), *read));
  const auto* f = static_cast<const IBinaryFunction*>(read->GetConstInterface(IBinaryFunction::InterfaceId));
  ASSERT_NE(f, nullptr);
  // Checks the class that came back as well as the record: sqrt(3 * 3 + 4 * 4) = 5.
  EXPECT_EQ(f->Evaluate(3, 4), 5);
}

}  // namespace
