// Object descriptions: texts, change notifications, copies and attached objects.
#include <cmath>
#include <limits>

#include "TestSupport.h"
#include "datamodel/CurveInfo.h"
#include "datamodel/CustomPropertyInfo.h"
#include "datamodel/EmptyDynamicPropertyValue.h"
#include "datamodel/ParamInfo.h"
#include "datamodel/StringInfo.h"
#include "math/Constant.h"
#include "math/Functions.h"

namespace {

using namespace Wexel::DataModel;
using namespace Wexel::DataModel::Objects;
using DataModelTest::CNotifyCounter;
using DataModelTest::Take;

// A metadata factory that counts its live instances.
class CCountingFactory : public virtual Wexel::Runtime::IClonableNamedObjectsFactory {
 public:
  // Both constructors raise this and the destructor lowers it, so a count of zero at the end of a
  // test means that each factory, clones included, was destroyed.
  static inline int live = 0;
  explicit CCountingFactory(int tag) : m_tag(tag) { ++live; }
  // Clone goes through this constructor, so it has to count as well; otherwise destroying a clone
  // would take the counter below zero.
  CCountingFactory(const CCountingFactory& other) : m_tag(other.m_tag) { ++live; }
  ~CCountingFactory() override { --live; }

  // Creates nothing: the tests only look at which factory a description holds, not at what it
  // makes.
  void* CreateObject(const char*, const char*, Wexel::System::IThreadInvoker*) const override {
    return nullptr;
  }
  bool DestroyObject(void*, const char*) const override { return false; }
  Wexel::Containers::IConstValueIterator<const char*>* CreateNamesIterator() const override {
    return nullptr;
  }
  // The clone keeps the tag but has another address, so a test can tell a clone from the original
  // and still see where it came from. The caller owns the result.
  IClonableNamedObjectsFactory* Clone() const override { return new CCountingFactory(*this); }

  int Tag() const { return m_tag; }

 private:
  int m_tag;
};

// Gives the tag of the factory a description holds. The result -1 covers both no factory at all
// and a factory of another class, so tests should use tags other than -1.
int TagOf(const IConstObjectInfo& info) {
  // The interface is a virtual base of CCountingFactory, and static_cast cannot go down from a
  // virtual base. A null factory passes through the cast as null.
  auto* factory = dynamic_cast<const CCountingFactory*>(info.GetMetadataFactory());
  return factory ? factory->Tag() : -1;
}

// A parameter description from elsewhere that has neither converter nor mapper.
class CBareParamInfo : public virtual IConstParamInfo {
 public:
  const char* GetName() const override { return "bare"; }
  const char* GetComment() const override { return ""; }
  const Wexel::Runtime::IClonableNamedObjectsFactory* GetMetadataFactory() const override { return nullptr; }
  Wexel::Core::IEventProvider& GetChangedEventProvider() const override { return m_events; }
  int GetType() const override { return kInteger; }
  const char* GetUnit() const override { return "Hz"; }
  // This null and the null mapper below are the point of the class: a description copied from it
  // has to find replacements for both.
  const IParamValueToText* GetValueToText() const override { return nullptr; }
  const IParamPositionMapper* GetPositionMapper() const override { return nullptr; }
  double GetMin() const override { return 0; }
  double GetDefaultValue() const override { return 5; }
  double GetMax() const override { return 10; }

 private:
  // The getter is const yet hands out a non-const reference, hence mutable.
  mutable Wexel::Core::CEventProvider m_events;
};

TEST(ObjectInfo, TextsAndMetadata) {
  {
    // The inner block destroys the descriptions before the live count is read. The factory is
    // declared first, so it outlives info, which ends up borrowing it.
    CCountingFactory factory(7);
    CObjectInfo info(nullptr, "help", &factory);
    // A null name reads back as an empty text, not as null.
    EXPECT_STREQ(info.GetName(), "");
    EXPECT_STREQ(info.GetComment(), "help");
    EXPECT_EQ(TagOf(info), 7);
    EXPECT_NE(info.GetMetadataFactory(), &factory);  // a clone

    CNotifyCounter changes(info.GetChangedEventProvider());
    info.SetName("Gain");
    info.SetName(info.GetName());  // own text: copied before it is freed
    EXPECT_STREQ(info.GetName(), "Gain");
    // Setting the same name again counts as a change: the first call and the one with its own text
    // make two notifications.
    EXPECT_EQ(changes.Count(), 2);
    info.SetMetadataFactory(nullptr);
    EXPECT_EQ(info.GetMetadataFactory(), nullptr);
    EXPECT_EQ(changes.Count(), 3);

    CObjectInfo other("Other", "c", &factory);
    info.CopyNameAndCommentFrom(other);
    EXPECT_STREQ(info.GetName(), "Other");
    // Only the two texts were taken over; the factory that other holds was not copied along with
    // them.
    EXPECT_EQ(info.GetMetadataFactory(), nullptr);
    EXPECT_TRUE(info.HasSameNameAndComment(other));
    CObjectInfo unnamed;
    EXPECT_FALSE(unnamed.HasSameNameAndComment(CObjectInfo()));  // a stored null never matches

    info.CopyFrom(other);
    EXPECT_EQ(TagOf(info), 7);
    // The two copies together bring the count from 3 to 5, while the comparisons in between add
    // nothing.
    EXPECT_EQ(changes.Count(), 5);

    // An attached factory is the given object itself; mode 0 leaves it to its owner.
    info.AttachMetadataFactory(&factory, 0);
    EXPECT_EQ(info.GetMetadataFactory(), &factory);
  }
  // This covers the clones that info let go of on the way as well as the one in other. The
  // attached factory must be destroyed by its own scope only, or the count would be negative.
  EXPECT_EQ(CCountingFactory::live, 0);
}

TEST(ParamInfo, DefaultConvertersFollowTheType) {
  // The types 7 and -1 are deliberately none of the named ones. They are expected to print like
  // kReal, with two decimals, while the boolean, integer and two-state types print whole numbers.
  struct Case {
    int type;
    double value;
    const char* expected;
  } cases[] = {{kBoolean, 1, "1"},  {kInteger, 3, "3"}, {kReal, 0.5, "0.50"},
               {kTwoState, 1, "1"}, {7, 0.5, "0.50"},   {-1, 0.25, "0.25"}};
  for (const Case& c : cases) {
    CParamInfo info(c.type, 0, 1, 0);
    char* text = nullptr;
    info.GetValueToText()->ValueToText(c.value, &text);
    EXPECT_EQ(Take(text), c.expected) << c.type;
  }
}

TEST(ParamInfo, SettersNotifyOnlyOnRealChanges) {
  CParamInfo info(kReal, 0, 10, 5, "Gain", "dB");
  CNotifyCounter changes(info.GetChangedEventProvider());
  // These four calls repeat the values given to the constructor, so none of them may notify.
  info.SetMin(0);
  info.SetMax(10);
  info.SetDefaultValue(5);
  info.SetType(kReal);
  // A NaN compares unequal to everything, so a plain inequality test would take it for a change.
  // The setters have to refuse it: the count stays 0 and the minimum stays 0.
  info.SetMin(std::numeric_limits<double>::quiet_NaN());
  info.SetMax(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(changes.Count(), 0);
  EXPECT_EQ(info.GetMin(), 0);
  info.SetUnit(info.GetUnit());  // always notifies, keeps the text
  EXPECT_STREQ(info.GetUnit(), "dB");
  EXPECT_EQ(changes.Count(), 1);
  // Four real changes follow, one notification each, which takes the count from 1 to 5. The range
  // grows from 0..10 to 0..20 and then to -20..20, so 0 lies in the middle, at position 0.5.
  info.SetMax(20);
  info.SetMin(-20);
  info.SetType(kInteger);
  info.SetDefaultValue(1);
  EXPECT_EQ(changes.Count(), 5);
  // The embedded linear mapper follows the setters.
  EXPECT_DOUBLE_EQ(info.GetPositionMapper()->ValueToPosition(0), 0.5);
  // The new type reaches the mapper too: as the description is now kInteger, the position gives a
  // whole number.
  EXPECT_EQ(info.GetPositionMapper()->PositionToValue(0.26), -10);  // -20 + 40 * 0.26 = -9.6
}

TEST(ParamInfo, CopiesOwnClonesAndStopFollowingTheSetters) {
  CCountingFactory factory(3);
  // No mapper is given, so the source uses its default linear one over 0..10, while the converter
  // is handed in by the test.
  CParamInfo source(kInteger, 0, 10, 2, "Steps", "st", "comment", new CEnumToText("a;b;c", 0), nullptr,
                    &factory);
  CParamInfo copy(source);
  EXPECT_STREQ(copy.GetName(), "Steps");
  EXPECT_STREQ(copy.GetUnit(), "st");
  EXPECT_EQ(TagOf(copy), 3);
  // Different addresses show that the copy holds its own converter and mapper, which do not depend
  // on how long the source lives.
  EXPECT_NE(copy.GetValueToText(), source.GetValueToText());
  EXPECT_NE(copy.GetPositionMapper(), source.GetPositionMapper());
  char* text = nullptr;
  // The entries of the list are counted from 0, so the value 1 picks the second one, "b".
  copy.GetValueToText()->ValueToText(1, &text);
  EXPECT_EQ(Take(text), "b");

  CParamInfo target;
  CNotifyCounter changes(target.GetChangedEventProvider());
  // The cast passes the source as the interface, so the target can only use what IConstParamInfo
  // offers.
  target.CopyFrom(static_cast<const IConstParamInfo&>(source));
  // The copy replaces texts, range, default and type, yet listeners hear of it once and not once
  // per field.
  EXPECT_EQ(changes.Count(), 1);
  EXPECT_EQ(target.GetMax(), 10);
  EXPECT_EQ(target.GetDefaultValue(), 2);
  EXPECT_EQ(target.GetType(), kInteger);
  // On the cloned range 0..10 the value 5 sits at 0.5. Had the mapper followed the new maximum of
  // 100, it would sit at 0.05.
  const double before = target.GetPositionMapper()->ValueToPosition(5);
  target.SetMax(100);  // the mapper is a clone now and keeps its range
  EXPECT_EQ(target.GetPositionMapper()->ValueToPosition(5), before);

  // A copy from itself changes nothing.
  target.CopyFrom(static_cast<const IConstParamInfo&>(target));
  // Source and target are one object here, so a copy that freed the old texts before reading them
  // would lose the name.
  EXPECT_STREQ(target.GetName(), "Steps");
  EXPECT_EQ(target.GetMax(), 100);

  // CopyDescriptionFrom leaves the metadata alone.
  CParamInfo described(kReal, 0, 1, 0, "x", nullptr, nullptr, nullptr, nullptr, nullptr);
  described.CopyDescriptionFrom(source);
  // The source does hold a factory, the clone with tag 3, so a null here shows that it was left
  // out.
  EXPECT_EQ(described.GetMetadataFactory(), nullptr);
  EXPECT_STREQ(described.GetName(), "Steps");
  EXPECT_EQ(described.GetMax(), 10);
}

TEST(ParamInfo, MissingConverterOrMapperFallsBackToTheTypeDefaults) {
  CBareParamInfo bare;
  // The constructor takes any IConstParamInfo, including one whose converter and mapper are null.
  CParamInfo copy(bare);
  ASSERT_NE(copy.GetValueToText(), nullptr);
  ASSERT_NE(copy.GetPositionMapper(), nullptr);
  char* text = nullptr;
  // The copied type is kInteger, so the replacement converter writes 3 as "3" and not as "3.00".
  copy.GetValueToText()->ValueToText(3, &text);
  EXPECT_EQ(Take(text), "3");
  // The replacement mapper takes its range from the copied limits: 5 lies halfway between 0 and
  // 10.
  EXPECT_DOUBLE_EQ(copy.GetPositionMapper()->ValueToPosition(5), 0.5);

  CParamInfo target;
  target.CopyFrom(static_cast<const IConstParamInfo&>(bare));
  EXPECT_DOUBLE_EQ(target.GetPositionMapper()->PositionToValue(0.25), 3);  // 2.5 away from zero
  // A cloned mapper would keep the range 0..10 and put the value 10 at position 1. The embedded
  // one now spans 0..20 and puts it at 0.5.
  target.SetMax(20);  // back on the embedded mapper, which follows
  EXPECT_DOUBLE_EQ(target.GetPositionMapper()->ValueToPosition(10), 0.5);

  // Passing null does not leave the description without a converter or mapper; the getters below
  // still return an object.
  target.SetValueToText(nullptr, 1);
  target.SetPositionMapper(nullptr, 1);
  ASSERT_NE(target.GetValueToText(), nullptr);
  ASSERT_NE(target.GetPositionMapper(), nullptr);
}

TEST(ParamInfo, AttachedObjectsFollowTheirOwnership) {
  // Declared outside the block so that it outlives the description that borrows it.
  CLinearPositionMapper borrowed(kReal, 0, 2);
  {
    CParamInfo info;
    info.SetPositionMapper(&borrowed, 0);
    EXPECT_EQ(info.GetPositionMapper(), &borrowed);
    // This replaces the borrowed mapper while info is alive, so letting go of it is tested as well
    // as the end of info. Mode 1 hands the new mapper over to the description.
    info.SetPositionMapper(new CLinearPositionMapper(kReal, 0, 4), 1);
  }
  // The mapper is a local variable, so neither the replacement nor the destructor of info may
  // delete it. Its range 0..2 still puts 1 at 0.5.
  EXPECT_DOUBLE_EQ(borrowed.ValueToPosition(1), 0.5);  // not destroyed
}

TEST(StringInfo, DefaultTextAndCopies) {
  CStringInfo info("Name", nullptr, nullptr);
  // A default that was given as null reads as an empty text.
  EXPECT_STREQ(info.GetDefaultValue(), "");
  CNotifyCounter changes(info.GetChangedEventProvider());
  info.SetDefaultValue("abc");
  // The argument points into the text being replaced, so it has to be copied before the old one is
  // freed. The call still notifies, which makes two.
  info.SetDefaultValue(info.GetDefaultValue());
  EXPECT_EQ(changes.Count(), 2);
  CStringInfo copy(info);
  EXPECT_STREQ(copy.GetDefaultValue(), "abc");
  CStringInfo other;
  other.CopyFrom(static_cast<const IConstStringInfo&>(info));
  EXPECT_STREQ(other.GetName(), "Name");
  EXPECT_STREQ(other.GetDefaultValue(), "abc");
}

TEST(CurveInfo, DefaultConstantFollowsTheValueAxis) {
  CCurveInfo curve("Curve", nullptr);
  // With no function set, the default is a constant equal to the default of the Y axis, which
  // starts at 0; the argument 123 has no influence.
  EXPECT_EQ(curve.GetDefaultValue().Evaluate(123), 0);
  CNotifyCounter changes(curve.GetChangedEventProvider());
  // The temporary description ends with this statement, so the curve has to keep a copy. Listeners
  // hear of it once, although the default constant changes along with the axis.
  curve.SetYInfo(CParamInfo(kReal, 0, 1, 0.75));
  EXPECT_EQ(changes.Count(), 1);
  EXPECT_EQ(curve.GetDefaultValue().Evaluate(-5), 0.75);

  // An explicit function takes the place of the constant from here on, and the Y default of 0.75
  // no longer decides the result.
  curve.SetDefaultValue(Wexel::Math::GetIdentityFunction());
  EXPECT_EQ(curve.GetDefaultValue().Evaluate(3), 3);
  EXPECT_EQ(changes.Count(), 2);

  CCurveInfo copy;
  copy.CopyFrom(static_cast<const IConstCurveInfo&>(curve));
  EXPECT_STREQ(copy.GetName(), "Curve");
  // The explicit identity function is copied with the curve: 4 gives 4, not the 0.75 of the Y
  // axis.
  EXPECT_EQ(copy.GetDefaultValue().Evaluate(4), 4);
  EXPECT_EQ(copy.GetYParamInfo().GetDefaultValue(), 0.75);
  // The copy still follows its own axes.
  CNotifyCounter copyChanges(copy.GetChangedEventProvider());
  // A change of one axis has to reach listeners of the whole curve description, also after the
  // axes were filled by a copy.
  copy.SetXInfo(CParamInfo(kReal, -1, 1, 0));
  EXPECT_EQ(copyChanges.Count(), 1);
}

TEST(SurfaceInfo, DefaultConstantIsTheValueAxisDefault) {
  CSurfaceInfo surface("Surface", nullptr);
  // The Y default differs from the Z default on purpose: for a surface the value axis is Z, so 0.5
  // is expected below and not 0.25.
  surface.SetYInfo(CParamInfo(kReal, 0, 1, 0.25));
  surface.SetZInfo(CParamInfo(kReal, 0, 1, 0.5));
  EXPECT_EQ(surface.GetDefaultValue().Evaluate(1, 2), 0.5);
  // The evaluation above has already built a constant of 0.5. Setting the axis has to discard it,
  // or the old value would still come back.
  surface.SetZInfo(CParamInfo(kReal, 0, 1, 0.125));
  EXPECT_EQ(surface.GetDefaultValue().Evaluate(1, 2), 0.125);

  // A copy keeps the target's own default function; a constant built before is dropped.
  CSurfaceInfo target;
  // The function passed is a temporary, so the description must hold its own copy for the
  // evaluation after this statement.
  target.SetDefaultValue(Wexel::Math::CConstantBinaryFunction(9));
  target.CopyFrom(static_cast<const IConstSurfaceInfo&>(surface));
  EXPECT_EQ(target.GetDefaultValue().Evaluate(0, 0), 9);
  CSurfaceInfo plain;
  // This read matters for the next step: it makes the description build its constant 0 before the
  // copy, so the 0.125 below proves that the constant was renewed.
  EXPECT_EQ(plain.GetDefaultValue().Evaluate(0, 0), 0);
  plain.CopyFrom(static_cast<const IConstSurfaceInfo&>(surface));
  EXPECT_EQ(plain.GetDefaultValue().Evaluate(0, 0), 0.125);

  CSurfaceInfo fromInterface(static_cast<const IConstSurfaceInfo&>(surface));
  EXPECT_EQ(fromInterface.GetZParamInfo().GetDefaultValue(), 0.125);
  EXPECT_EQ(fromInterface.GetDefaultValue().Evaluate(0, 0), 0.125);
}

TEST(CustomPropertyInfo, DefaultIsTheEmptyValue) {
  CCustomPropertyInfo info("Prop", nullptr);
  CEmptyDynamicPropertyValue empty;
  // The comparison is by value, through Equals, since the default and the local empty value are
  // different objects.
  EXPECT_TRUE(info.GetDefaultValue().Equals(empty));
  CCustomPropertyInfo copy(info);
  // Each description holds a default value of its own, so a copy does not refer to the object
  // inside its source.
  EXPECT_NE(&copy.GetDefaultValue(), &info.GetDefaultValue());
  CNotifyCounter changes(copy.GetChangedEventProvider());
  // A copy from itself still notifies once, and the name has to survive it.
  copy.CopyFrom(static_cast<const IConstCustomPropertyInfo&>(copy));
  EXPECT_EQ(changes.Count(), 1);
  EXPECT_STREQ(copy.GetName(), "Prop");
}

}  // namespace
