// Observable value holders: notifications only on real changes, per value kind.
#include <cmath>
#include <limits>

#include "TestSupport.h"
#include "core/MTEventProvider.h"
#include "core/Value.h"
#include "datamodel/EmptyDynamicPropertyValue.h"
#include "datamodel/ValueEquality.h"
#include "math/Constant.h"
#include "math/FunctionPropertyValue.h"

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace valueTest {

namespace {

using namespace Wexel::DataModel::Objects;
using DataModelTest::CNotifyCounter;
using Wexel::Core::CEventProvider;
using Wexel::Core::DefaultEqualFunctor;
using Wexel::Core::TValue;
using Wexel::System::CMTEventProvider;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

template <class Holder>
void ExpectScalarRules() {
  Holder value;
  CNotifyCounter changes(value.GetValueChangedEvents());
  EXPECT_FALSE(value.HasValue());
  value.SetValue(0);  // the first set always stores and notifies, even 0
  EXPECT_EQ(changes.Count(), 1);
  value.SetValue(0);
  EXPECT_EQ(changes.Count(), 1);
  value.SetValue(2.5);
  EXPECT_EQ(changes.Count(), 2);
  EXPECT_EQ(value.GetValue(), 2.5);
  value.SetValue(kNaN);  // NaN counts as equal to any held number
  EXPECT_EQ(changes.Count(), 2);
  EXPECT_EQ(value.GetValue(), 2.5);
}

TEST(Value, ScalarsNotifyOnlyOnChange) {
  ExpectScalarRules<TValue<double, CEventProvider, ParamFloatEquals>>();
  ExpectScalarRules<TValue<double, CMTEventProvider, ParamFloatEquals>>();
  ExpectScalarRules<TValue<double, CEventProvider, DefaultEqualFunctor<double>>>();
  ExpectScalarRules<TValue<double, CMTEventProvider, DefaultEqualFunctor<double>>>();

  TValue<double, CEventProvider> fromNaN;
  CNotifyCounter changes(fromNaN.GetValueChangedEvents());
  fromNaN.SetValue(kNaN);
  fromNaN.SetValue(1);  // NaN held: any number counts as equal
  EXPECT_EQ(changes.Count(), 1);
  EXPECT_TRUE(std::isnan(fromNaN.GetValue()));

  TValue<bool, CMTEventProvider> flag(false);
  CNotifyCounter flagChanges(flag.GetValueChangedEvents());
  flag.SetValue(false);
  flag.SetValue(true);
  EXPECT_EQ(flagChanges.Count(), 1);

  enum EState { kIdle, kBusy };
  TValue<EState, CEventProvider> state;
  CNotifyCounter stateChanges(state.GetValueChangedEvents());
  state.SetValue(kBusy);
  state.SetValue(kBusy);
  EXPECT_EQ(stateChanges.Count(), 1);
  TValue<int, CMTEventProvider> count;
  count.SetValue(3);
  EXPECT_EQ(count.GetValue(), 3);
}

TEST(Value, TextsCompareBytesAndKeepTheirOwnCopy) {
  TValue<const char*, CEventProvider, StringEquals> text;
  CNotifyCounter changes(text.GetValueChangedEvents());
  EXPECT_EQ(text.GetValue(), nullptr);
  text.SetValue(nullptr);
  EXPECT_EQ(changes.Count(), 0);
  char buffer[] = "abc";
  text.SetValue(buffer);
  EXPECT_EQ(changes.Count(), 1);
  EXPECT_NE(text.GetValue(), buffer);
  buffer[0] = 'x';
  EXPECT_STREQ(text.GetValue(), "abc");
  text.SetValue("abc");  // another buffer, same bytes
  EXPECT_EQ(changes.Count(), 1);
  text.SetValue(text.GetValue());
  EXPECT_EQ(changes.Count(), 1);
  text.SetValue(nullptr);
  EXPECT_EQ(changes.Count(), 2);
  EXPECT_EQ(text.GetValue(), nullptr);
  text.StoreValue("silent");
  EXPECT_STREQ(text.GetValue(), "silent");
  EXPECT_EQ(changes.Count(), 2);
  text.SetValue("");
  EXPECT_EQ(changes.Count(), 3);
}

TEST(Value, FunctionsCompareByIdentity) {
  TValue<const Wexel::Math::IFunction&, CMTEventProvider, MathFunctionEquals> curve;
  CNotifyCounter changes(curve.GetValueChangedEvents());
  Wexel::Math::CConstantFunction two(2);
  curve.SetValue(two);
  curve.SetValue(two);  // the first store holds a clone: a different object
  EXPECT_EQ(changes.Count(), 2);
  EXPECT_NE(&curve.GetValue(), &two);
  EXPECT_EQ(curve.GetValue().Evaluate(0), 2);
  curve.SetValue(curve.GetValue());  // the held object itself
  EXPECT_EQ(changes.Count(), 2);

  // Adopting: no clone, notified unless the same object.
  const Wexel::Math::IFunction* adopted = new Wexel::Math::CConstantFunction(3);
  curve.SetOwnedValue(adopted, 1);
  EXPECT_EQ(&curve.GetValue(), adopted);
  curve.SetOwnedValue(adopted, 1);
  EXPECT_EQ(changes.Count(), 3);
  Wexel::Math::CConstantFunction borrowed(4);
  curve.SetOwnedValue(&borrowed, 0);
  EXPECT_FALSE(curve.IsOwned());
  EXPECT_EQ(changes.Count(), 4);
}

TEST(Value, PropertyValuesUseTheirEquals) {
  TValue<const IDynamicPropertyValue&, CEventProvider, DynamicPropertyValueEquals> property;
  CNotifyCounter changes(property.GetValueChangedEvents());
  CEmptyDynamicPropertyValue empty;
  property.SetValue(empty);
  property.SetValue(CEmptyDynamicPropertyValue());  // equal: no change
  EXPECT_EQ(changes.Count(), 1);
  Wexel::Math::CConstantFunction one(1);
  GenericPropertyValueWrapper<Wexel::Math::IFunction> wrapper(&one);
  property.SetValue(wrapper);
  EXPECT_EQ(changes.Count(), 2);
  property.SetValue(wrapper);  // a clone shares the item, so it is equal
  EXPECT_EQ(changes.Count(), 2);
  property.SetOwnedValue(wrapper.Clone(), 1);  // equal object adopted: stored, not notified
  EXPECT_EQ(changes.Count(), 2);
}

}  // namespace
}  // namespace valueTest
