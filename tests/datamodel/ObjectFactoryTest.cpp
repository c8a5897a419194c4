// Creation by class identifier of the data model's and the function library's classes.
#include <memory>

#include "TestSupport.h"
#include "core/ObjectFactory.h"
#include "datamodel/EmptyDynamicPropertyValue.h"
#include "math/Constant.h"

namespace {

using Wexel::Math::CConstantFunction;
using Wexel::Math::IBinaryFunction;
using Wexel::Math::IFunction;
using Wexel::Runtime::CanCreateObject;
using Wexel::Runtime::CreateObject;

// Creation needs a registered pair of class and interface, both spelled exactly. A known class
// with an interface it is not registered for gives null, and so does the same identifier in lower
// case.
TEST(ObjectFactory, CreatesRegisteredPairsOnly) {
  std::unique_ptr<IFunction> constant(static_cast<IFunction*>(
      CreateObject("{72E2E475-5248-41cb-BBE2-9E1F1E4BAF30}", IFunction::InterfaceId)));
  ASSERT_NE(constant, nullptr);
  // A constant made by the factory starts at 0, whatever the argument.
  EXPECT_EQ(constant->Evaluate(5), 0);
  EXPECT_EQ(CreateObject(CConstantFunction::ClassId, IBinaryFunction::InterfaceId), nullptr);
  EXPECT_EQ(CreateObject("{72e2e475-5248-41cb-bbe2-9e1f1e4baf30}", IFunction::InterfaceId), nullptr);
  EXPECT_FALSE(CanCreateObject(nullptr, IFunction::InterfaceId));
  EXPECT_TRUE(CanCreateObject(Wexel::DataModel::Objects::CEmptyDynamicPropertyValue::ClassId,
                              "{DED55871-A4C3-4ccf-856E-9EBFB0637FD9}"));

  auto& factory =
      Wexel::Runtime::TObjectFactory<Wexel::DataModel::Objects::CEmptyDynamicPropertyValue,
                                     Wexel::DataModel::Objects::IDynamicPropertyValue>::Instance();
  auto kept = std::make_unique<Wexel::DataModel::Objects::CEmptyDynamicPropertyValue>();
  // The interface does not match, so the factory must leave the object alone: the unique_ptr still
  // owns it and will delete it.
  EXPECT_FALSE(factory.DestroyObject(IFunction::InterfaceId, kept.get()));
  // Here the pair matches and the factory destroys the object, so no delete follows.
  EXPECT_TRUE(factory.DestroyObject("{DED55871-A4C3-4ccf-856E-9EBFB0637FD9}",
                                    new Wexel::DataModel::Objects::CEmptyDynamicPropertyValue()));
}

}  // namespace
