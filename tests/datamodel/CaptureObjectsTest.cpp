// Text, curve, surface and custom-property capture objects.
#include <vector>

#include "TestSupport.h"
#include "datamodel/CaptureCustomProperty.h"
#include "datamodel/CaptureFunction.h"
#include "datamodel/CaptureString.h"
#include "datamodel/EmptyDynamicPropertyValue.h"
#include "math/Constant.h"
#include "math/FunctionPropertyValue.h"
#include "math/Functions.h"

namespace {

using namespace Wexel::DataModel;
using namespace Wexel::DataModel::Objects;
using DataModelTest::CNotifyCounter;
using DataModelTest::Take;
using Wexel::Math::CConstantBinaryFunction;
using Wexel::Math::CConstantFunction;

template <class Text>
void ExpectTextRules(Text& text) {
  CNotifyCounter changes(text.GetValueChangedEvents());
  EXPECT_STREQ(text.GetValue(), "");
  text.SetValue("");
  EXPECT_EQ(changes.Count(), 0);
  char buffer[] = "hello";
  text.SetValue(buffer);
  EXPECT_EQ(changes.Count(), 1);
  EXPECT_NE(text.GetValue(), buffer);
  EXPECT_STREQ(text.GetValue(), "hello");
  text.SetValue("hello");
  EXPECT_EQ(changes.Count(), 1);
  text.SetValue(nullptr);  // null is a change from the empty text...
  EXPECT_EQ(changes.Count(), 2);
  EXPECT_EQ(text.GetValue(), nullptr);
  EXPECT_EQ(Take(text.GetValueAsText()), "");
  text.SetValue(nullptr);  // ...but not from null
  EXPECT_EQ(changes.Count(), 2);
  text.SetValue("");
  EXPECT_EQ(changes.Count(), 3);
  text.SetValueFromText("typed");
  EXPECT_STREQ(text.GetValue(), "typed");
  EXPECT_EQ(Take(text.GetValueAsText()), "typed");
  EXPECT_EQ(changes.Count(), 4);
}

TEST(CaptureString, ChangesAndCopies) {
  CMTCaptureString mt;
  ExpectTextRules(mt);
  CCaptureString st;
  ExpectTextRules(st);
  CCaptureString initial("start");
  EXPECT_STREQ(initial.GetValue(), "start");
}

// StoreText is the hook through which a derived text object stores.
class CUpperString : public CCaptureString {
 public:
  void StoreText(const char* text) override {
    ++stores;
    CCaptureString::StoreText(text);
  }
  int stores = 0;
};

TEST(CaptureString, StoreTextIsTheStoringHook) {
  CUpperString text;
  CNotifyCounter changes(text.GetValueChangedEvents());
  text.SetValue("a");
  text.SetValue("a");
  EXPECT_EQ(text.stores, 1);
  EXPECT_EQ(changes.Count(), 1);
}

TEST(CaptureCurve, HoldsClonesAndStartsWithTheIdentity) {
  CMTCaptureCurve mt;
  mt.GetInfoObject().SetYInfo(CParamInfo(kReal, 0, 1, 0.5));  // the description's default is not used
  EXPECT_EQ(mt.GetValue().Evaluate(0.25), 0.25);
  EXPECT_NE(&mt.GetValue(), &Wexel::Math::GetIdentityFunction());
  CCaptureCurve st;
  EXPECT_EQ(st.GetValue().Evaluate(3), 3);

  CNotifyCounter changes(mt.GetValueChangedEvents());
  CConstantFunction two(2);
  mt.SetValue(two);
  mt.SetValue(two);  // an equal-looking clone is a different object: a change
  EXPECT_EQ(changes.Count(), 2);
  mt.SetValue(mt.GetValue());
  EXPECT_EQ(changes.Count(), 2);
  mt.SetValueFromText("x");
  EXPECT_EQ(changes.Count(), 2);

  mt.GetInfoObject().SetName("Gain");
  EXPECT_EQ(Take(mt.GetValueAsText()), "Gain");
}

TEST(CaptureSurface, AdoptsOrCopiesTheDefault) {
  CConstantBinaryFunction borrowed(4);
  {
    CCaptureSurface surface(&borrowed, 0);
    EXPECT_EQ(&surface.GetValue(), &borrowed);
    CNotifyCounter changes(surface.GetValueChangedEvents());
    surface.SetValueFromText("1");
    EXPECT_EQ(changes.Count(), 0);
  }
  EXPECT_EQ(borrowed.Evaluate(0, 0), 4);  // never destroyed by the surface

  CCaptureSurface plain;
  EXPECT_EQ(plain.GetValue().Evaluate(1, 1), 0);
  CMTCaptureSurface mt;
  EXPECT_EQ(mt.GetValue().Evaluate(1, 1), 0);
  mt.SetOwnedValue(new CConstantBinaryFunction(6), 1);
  EXPECT_EQ(mt.GetValue().Evaluate(0, 0), 6);
}

class CRecordingAdapter : public ICustomPropertyValueAdapter {
 public:
  void SetInfo(const IConstCustomPropertyInfo& info) override { infos.push_back(info.GetName()); }
  void PrepareValue(IDynamicPropertyValue& value) override { prepared.push_back(&value); }
  std::vector<std::string> infos;
  std::vector<const IDynamicPropertyValue*> prepared;
};

class CAdapterFactory : public ICustomPropertyValueAdapterFactory {
 public:
  ICustomPropertyValueAdapter* CreateAdapter(const IDynamicPropertyValue& value) override {
    asked.push_back(&value);
    if (refuse) return nullptr;
    adapter = new CRecordingAdapter();
    return adapter;
  }
  bool refuse = false;
  std::vector<const IDynamicPropertyValue*> asked;
  CRecordingAdapter* adapter = nullptr;
};

TEST(CaptureCustomProperty, AdapterSeesTheDescriptionOnceAndEveryValue) {
  CAdapterFactory factory;
  CCaptureCustomProperty property(&factory);
  property.GetInfoObject().SetName("Notes");
  EXPECT_TRUE(property.GetValue().Equals(CEmptyDynamicPropertyValue()));
  CNotifyCounter changes(property.GetValueChangedEvents());

  CEmptyDynamicPropertyValue empty;
  property.SetValue(empty);
  ASSERT_EQ(factory.asked.size(), 1u);
  EXPECT_EQ(factory.asked[0], &empty);
  ASSERT_NE(factory.adapter, nullptr);
  EXPECT_EQ(factory.adapter->infos, std::vector<std::string>{"Notes"});
  ASSERT_EQ(factory.adapter->prepared.size(), 1u);
  EXPECT_EQ(factory.adapter->prepared[0], &property.GetValue());  // the clone is what is stored
  EXPECT_EQ(changes.Count(), 0);                                  // equal to the held empty value

  CConstantFunction one(1);
  GenericPropertyValueWrapper<Wexel::Math::IFunction> wrapper(&one);
  property.SetValue(wrapper);
  EXPECT_EQ(factory.asked.size(), 1u);
  EXPECT_EQ(factory.adapter->prepared.size(), 2u);
  EXPECT_EQ(changes.Count(), 1);
  EXPECT_EQ(Take(property.GetValueAsText()), "Notes");
}

TEST(CaptureCustomProperty, RefusingFactoryIsAskedAgain) {
  CAdapterFactory factory;
  factory.refuse = true;
  CCaptureCustomProperty property(&factory);
  CNotifyCounter changes(property.GetValueChangedEvents());
  CConstantFunction one(1);
  GenericPropertyValueWrapper<Wexel::Math::IFunction> wrapper(&one);
  property.SetValue(wrapper);
  property.SetValue(wrapper);  // clone shares the item: equal
  EXPECT_EQ(factory.asked.size(), 2u);
  EXPECT_EQ(changes.Count(), 1);

  CMTCaptureCustomProperty mt;
  mt.SetValue(wrapper);
  EXPECT_TRUE(mt.GetValue().Equals(wrapper));
}

}  // namespace
