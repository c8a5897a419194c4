// Saving and restoring a small model with its metadata under the applicative contexts.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>

#include "PersistencySupport.h"
#include "datamodel/CaptureCustomProperty.h"
#include "datamodel/CaptureFunction.h"
#include "datamodel/DataModelPersistencyPolicy.h"
#include "datamodel/SharedMetadata.h"
#include "math/Constant.h"
#include "serialization/MemDataObject.h"
#include "serialization/NamedAttributes.h"
#include "serialization/XmlDataObject.h"

// Nothing else here names this factory. The explicit instantiation makes the compiler generate its
// members, static ones included, for this pair of class and interface.
template struct Wexel::Runtime::TStaticFactory<DataModelTest::CTestValue,
                                               Wexel::DataModel::Objects::IDynamicPropertyValue>;

namespace {

using namespace Wexel;
using namespace Wexel::DataModel;
using namespace Wexel::DataModel::Objects;
using DataModelTest::AttachMetadata;
using DataModelTest::CTestValue;
using DataModelTest::MetadataOf;
using DataModelTest::TestValueOf;

// A parameter, a locked parameter, a parameter kept out of every stream, a text kept
// out of the undo history, a curve, a custom property and a group with metadata whose
// members are a parameter locked in presets and defaults, and a text.
struct CModel {
  // Declared first and so destroyed last: the two groups that list these objects by plain pointer
  // are gone before the objects are freed.
  std::vector<std::unique_ptr<Runtime::CDynamicObject>> objects;
  CCaptureParam gain, volume, scratch, memberA;
  CCaptureString title, memberB;
  CCaptureCurve shape;
  CCaptureCustomProperty prop;
  CObjectsGroup group;
  CObjectsGroup root;

  CModel() {
    for (CCaptureParam* p : {&gain, &volume, &scratch, &memberA}) {
      // The maximum leaves room for what Fill stores: with base 50 the largest number is 53.
      p->GetInfoObject().SetMax(100);
      p->GetInfoObject().SetDefaultValue(1);
      p->SetValue(1);
    }
    // No lock context is given here. The cases of the round-trip test show the effect: the lock
    // holds under "Preset", but not under "Init", "Undo" or in a full state.
    AttachMetadata(volume.GetInfoObject()).AddNumber(kMetaLocked, 1);
    // The value 0 differs from the item's default of 1. The round-trip test expects to find this
    // item in the output although the parameter's value is left out.
    AttachMetadata(scratch.GetInfoObject()).AddNumber(kMetaPersistent, 0, 1);
    AttachMetadata(title.GetInfoObject()).AddText(kMetaPersistenceContext, "-Undo");
    AttachMetadata(memberA.GetInfoObject())
        .AddNumber(kMetaLocked, 1)
        .AddText(kMetaLockContext, "Preset;Init");
    // The metadata set is a temporary that dies at the end of this statement, so the group's
    // description has to hold its own copy and not this pointer. AttachMetadata differs: there the
    // factory is allocated and filled afterwards.
    group.GetInfo().SetMetadataFactory(&DataModelTest::CTestMetadata().AddNumber(kMetaReadOnly, 1));

    const CCaptureSerializerBuilder builder(&CDataModelPersistencyPolicy::Default());
    // The order of these calls fixes the indexes in the objects list: 0 is "a", 1 is "b" and 8,
    // the last, is the group. Tests use objects[0], objects.back() and a parallel array of names,
    // so a new object put in between means changing them too.
    Add(group, "a", builder.BuildParamSerializer(&memberA, 0));
    Add(group, "b", builder.BuildStringSerializer(&memberB, 0));
    Add(root, "gain", builder.BuildParamSerializer(&gain, 0));
    Add(root, "volume", builder.BuildParamSerializer(&volume, 0));
    Add(root, "scratch", builder.BuildParamSerializer(&scratch, 0));
    Add(root, "title", builder.BuildStringSerializer(&title, 0));
    Add(root, "shape", builder.BuildCurveSerializer(&shape, 0));
    Add(root, "prop", builder.BuildCustomPropertySerializer(&prop, 0));
    Add(root, "group", builder.BuildGroupSerializer(&group, 0));
  }

  // The list takes ownership before the group is asked, so the object is freed even if Add refuses
  // it. A failed ASSERT_TRUE leaves only this function, which must return void for that; the
  // constructor goes on.
  void Add(CObjectsGroup& to, const char* name, Runtime::CDynamicObject* object) {
    objects.emplace_back(object);
    ASSERT_TRUE(to.Add(name, object));
  }

  // Each member gets a value of its own, so that a mix-up between members shows. Base 10 gives
  // gain 10, volume 11, scratch 12 and memberA 13; the text "written" gives memberB "written-b".
  void Fill(double base, const char* text, double curve, int property) {
    gain.SetValue(base);
    volume.SetValue(base + 1);
    scratch.SetValue(base + 2);
    memberA.SetValue(base + 3);
    title.SetValue(text);
    memberB.SetValue((std::string(text) + "-b").c_str());
    shape.SetValue(Math::CConstantFunction(curve));
    prop.SetValue(CTestValue(property));
  }

  // All values become text, so that one map can compare numbers, strings, the curve and the
  // property alike. Sampling the curve at 0 is enough because Fill stores constant functions.
  std::map<std::string, std::string> Values() const {
    return {{"gain", std::to_string(gain.GetValue())},
            {"volume", std::to_string(volume.GetValue())},
            {"scratch", std::to_string(scratch.GetValue())},
            {"a", std::to_string(memberA.GetValue())},
            {"title", title.GetValue()},
            {"b", memberB.GetValue()},
            {"shape", std::to_string(shape.GetValue().Evaluate(0))},
            {"prop", std::to_string(TestValueOf(prop.GetValue()))}};
  }
};

// Appends its name to a list when run.
struct CRecord : Core::ICommand {
  // Only a reference to the list is kept, so the list must outlive the command.
  CRecord(std::vector<std::string>& list, const char* name) : list(list), name(name) {}
  void Execute() override { list.push_back(name); }
  std::vector<std::string>& list;
  std::string name;
};

std::string Print(const Serialization::CXmlDataObject& document) {
  char* text = nullptr;
  EXPECT_TRUE(document.SaveToString(text));
  // The text arrives as a character array that the caller has to free; the owner releases it after
  // the returned string has been built. If saving leaves the pointer null, the result is an empty
  // string and not a crash.
  std::unique_ptr<char[]> owned(text);
  return text ? text : "";
}

TEST(PersistencyTest, ModelRoundTripUnderEachContext) {
  // Which objects a state written and read under the context restores (the others
  // keep the reader's values).
  struct Case {
    const char* context;  // null: a full state
    // "scratch" is in none of the sets, as its metadata says persistent 0. Under "Preset" the
    // locks of volume and memberA both hold, so the reader keeps 51 and 53. Under "Init" only
    // memberA's lock holds, and under "Undo" the title stays out through its "-Undo" context.
    std::set<std::string> restored;
    bool volumeMeta;  // whether "volume.meta" (holding only "locked") is written
  } cases[] = {
      {nullptr, {"gain", "volume", "a", "title", "b", "shape", "prop"}, true},
      {"Preset", {"gain", "title", "b", "shape", "prop"}, false},
      {"Init", {"gain", "volume", "title", "b", "shape", "prop"}, true},
      {"Undo", {"gain", "volume", "a", "b", "shape", "prop"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.context ? c.context : "full state");
    Containers::CNamedAttributes attributes;
    // For a full state the attribute set is still attached to the streams, but stays empty.
    if (c.context) attributes.SetAttribute(Serialization::kApplicativeContext, c.context);

    CModel writer;
    writer.Fill(10, "written", 0.25, 42);
    Serialization::CXmlDataObject saved("Preset");
    saved.SetAttributes(&attributes);
    EXPECT_TRUE(WriteGroupContent(saved, writer.root, &CDataModelPersistencyPolicy::Default()));
    const std::string text = Print(saved);
    // An object kept out of every stream writes its metadata but not its value.
    EXPECT_NE(text.find("<scratch.meta persistent=\"0\""), std::string::npos) << text;
    // The leading space makes the search match an attribute holding the value, and not the end of
    // a longer name.
    EXPECT_EQ(text.find(" scratch="), std::string::npos) << text;
    // Comparing two truth values checks both directions: the element must be there when expected
    // and absent otherwise. Under "Preset" the lock applies, "locked" is left out, and as it is
    // the only item no element remains.
    EXPECT_EQ(text.find("<volume.meta") != std::string::npos, c.volumeMeta) << text;
    EXPECT_NE(text.find("<group.meta read_only="), std::string::npos) << text;
    // A locked object's value is always written; "locked" itself only outside its lock contexts.
    EXPECT_NE(text.find(" volume=\"11"), std::string::npos) << text;
    // memberA's lock context is "Preset;Init", so among the four cases its lock holds exactly when
    // there is a context and it is not "Undo".
    const bool memberLockApplies = c.context && std::string(c.context) != "Undo";
    EXPECT_EQ(text.find("<a.meta locked=\"1\"") != std::string::npos, !memberLockApplies) << text;

    CModel reader;
    reader.Fill(50, "kept", 0.75, 7);
    const auto written = writer.Values();
    // Both snapshots must be taken before reading, since ReadGroupContent changes the reader.
    const auto kept = reader.Values();
    Serialization::CXmlDataObject loaded;
    // Loading starts from the printed text and not from the saved document, so printing and
    // parsing are part of the round trip.
    ASSERT_TRUE(loaded.Parse(text.c_str()));
    // The reading side decides again by context: volume's value is in the text under "Preset" too,
    // and only the lock check during reading keeps it from being applied.
    loaded.SetAttributes(&attributes);
    ReadGroupContent(loaded, reader.root, &CDataModelPersistencyPolicy::Default());
    for (const auto& [name, value] : reader.Values()) {
      const bool restored = c.restored.count(name) > 0;
      // A member that is not restored must still have the reader's old value, so a reset to the
      // default of 1 would fail as well as an unwanted overwrite.
      EXPECT_EQ(value, restored ? written.at(name) : kept.at(name)) << name;
    }
  }
}

TEST(PersistencyTest, MetadataTravelsWithTheValue) {
  CModel writer;
  // The description gives out its metadata as const, but the factory was created as a plain
  // object, so casting const away to change an item is allowed.
  const_cast<DataModelTest::CTestMetadata&>(MetadataOf(writer.memberA.GetInfo())).SetNumber(kMetaLocked, 0);
  Serialization::CXmlDataObject saved("Preset");
  WriteGroupContent(saved, writer.root, &CDataModelPersistencyPolicy::Default());

  CModel reader;
  auto& readerMeta = const_cast<DataModelTest::CTestMetadata&>(MetadataOf(reader.memberA.GetInfo()));
  // Makes sure the reader starts locked; otherwise the 0 expected after reading would prove
  // nothing.
  ASSERT_EQ(readerMeta.Number(kMetaLocked), 1);
  // No context is set on the stream, so memberA's lock does not hold and the saved "locked" of 0
  // may replace the reader's 1.
  ReadGroupContent(saved, reader.root, &CDataModelPersistencyPolicy::Default());
  EXPECT_EQ(readerMeta.Number(kMetaLocked), 0) << "a full state restores the metadata";

  // A complete state without the ".meta" item resets the metadata to its defaults; an
  // incremental one leaves it.
  ASSERT_TRUE(saved.HasItem("group"));
  readerMeta.SetNumber(kMetaLocked, 1);
  Serialization::CXmlDataObject bare("Preset");
  bare.WriteDouble("a", 5);
  // objects[0] is the serializer of memberA, the first one added by the model's constructor. The
  // stream holds "a" but no "a.meta".
  EXPECT_TRUE(ReadObjectValue(bare, "a", *reader.objects[0], nullptr));
  // AddNumber was called without a default for this item, so its default is 0 and the reset
  // removes the lock.
  EXPECT_EQ(readerMeta.Number(kMetaLocked), 0) << "back to the item's default";
  EXPECT_EQ(reader.memberA.GetValue(), 5);
  readerMeta.SetNumber(kMetaLocked, 1);
  // This is a second view of the same root element, so it finds the same "a" and the same lack of
  // metadata. That leaves the way the view is opened to explain why the lock of 1 now stays. The
  // document "bare" must outlive the view.
  Serialization::CXmlBaseDataObject incremental(bare.GetRootElement(), Serialization::kXmlAttributeMode,
                                                nullptr, true);
  EXPECT_TRUE(ReadObjectValue(incremental, "a", *reader.objects[0], nullptr));
  EXPECT_EQ(readerMeta.Number(kMetaLocked), 1);
}

TEST(PersistencyTest, PolicyDecisionsFromMetadata) {
  const auto& policy = CDataModelPersistencyPolicy::Default();
  struct Case {
    const char* name;
    // Each case brings a function that fills a fresh metadata set, so no case sees the items of
    // another.
    std::function<void(DataModelTest::CTestMetadata&)> fill;
    const char* context;
    // saveLockedItem is the answer expected for the "locked" item alone, for saving as well as
    // loading, and does not follow from the other two. With persistent 0 the object is neither
    // saved nor loaded, yet the item is allowed; with no metadata under "Preset" the object passes
    // and the item is refused.
    bool save, load, saveLockedItem;
  } cases[] = {
      {"no metadata", [](auto&) {}, "Preset", true, true, false},
      {"no metadata, no context", [](auto&) {}, nullptr, true, true, true},
      {"persistent 0", [](auto& m) { m.AddNumber(kMetaPersistent, 0); }, nullptr, false, false, true},
      {"persistent -1", [](auto& m) { m.AddNumber(kMetaPersistent, -1); }, nullptr, true, true, true},
      {"persistent 0.5", [](auto& m) { m.AddNumber(kMetaPersistent, 0.5); }, nullptr, true, true, true},
      {"locked, no context", [](auto& m) { m.AddNumber(kMetaLocked, 1); }, nullptr, true, true, true},
      {"locked in Preset", [](auto& m) { m.AddNumber(kMetaLocked, 1); }, "Preset", true, false, false},
      {"locked 2 in Preset", [](auto& m) { m.AddNumber(kMetaLocked, 2); }, "Preset", true, true, false},
      {"locked, lock context -Preset",
       [](auto& m) { m.AddNumber(kMetaLocked, 1).AddText(kMetaLockContext, "-Preset"); }, "Preset", true,
       true, true},
      {"locked, lock context Undo",
       [](auto& m) { m.AddNumber(kMetaLocked, 1).AddText(kMetaLockContext, "Undo"); }, "Undo", true, false,
       false},
      {"context Preset;Init in Undo", [](auto& m) { m.AddText(kMetaPersistenceContext, "Preset;Init"); },
       "Undo", false, false, true},
      {"context Preset;Init in Init", [](auto& m) { m.AddText(kMetaPersistenceContext, "Preset;Init"); },
       "Init", true, true, true},
      {"context + in Preset", [](auto& m) { m.AddText(kMetaPersistenceContext, "+"); }, "Preset", false,
       false, false},
      {"context - in Preset", [](auto& m) { m.AddText(kMetaPersistenceContext, "-"); }, "Preset", true, true,
       false},
      {"context empty in Init", [](auto& m) { m.AddText(kMetaPersistenceContext, ""); }, "Init", false, false,
       true},
  };
  // The table also pins down odd numbers: persistent -1 and 0.5 still save and load, while 0 stops
  // both; locked 1 blocks loading under "Preset", while locked 2 does not. A lock by itself never
  // blocks saving.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CObjectInfo info;
    // The set is filled after it was attached, through the returned reference. This works because
    // the description holds that very factory and not a copy.
    c.fill(AttachMetadata(info));
    Containers::CNamedAttributes attributes;
    if (c.context) attributes.SetAttribute(Serialization::kApplicativeContext, c.context);
    EXPECT_EQ(policy.ShouldSaveObject(&attributes, &info), c.save);
    EXPECT_EQ(policy.ShouldLoadObject(&attributes, &info), c.load);
    EXPECT_EQ(policy.CanSaveMetadataItem(&attributes, *info.GetMetadataFactory(), kMetaLocked),
              c.saveLockedItem);
    EXPECT_EQ(policy.CanLoadMetadataItem(&attributes, *info.GetMetadataFactory(), kMetaLocked),
              c.saveLockedItem);
  }
  // Neither a stream context nor a description is required: with both null the object is saved and
  // loaded.
  EXPECT_TRUE(policy.ShouldSaveObject(nullptr, nullptr));
  EXPECT_TRUE(policy.ShouldLoadObject(nullptr, nullptr));
}

TEST(PersistencyTest, PriorityMembersAreReadFirst) {
  // Members go before their group, so that the group leaves them first.
  std::vector<std::unique_ptr<Runtime::CDynamicObject>> objects;
  CCaptureParam first, last;
  CObjectsGroup group;
  for (CCaptureParam* p : {&first, &last}) p->GetInfoObject().SetMax(100);
  // The priority goes to the member that is added second, so the expected order differs from the
  // order in the group.
  AttachMetadata(last.GetInfoObject()).AddNumber(kMetaPersistencePriority, 1);
  const CCaptureSerializerBuilder builder;
  objects.emplace_back(builder.BuildParamSerializer(&first, 0));
  objects.emplace_back(builder.BuildParamSerializer(&last, 0));
  std::vector<std::string> order;
  CRecord firstChanged{order, "first"};
  CRecord lastChanged{order, "last"};
  // The listeners record the moment each parameter changes, which makes the reading order visible
  // from outside.
  first.GetValueChangedEvents().AddListener(&firstChanged);
  last.GetValueChangedEvents().AddListener(&lastChanged);
  ASSERT_TRUE(group.Add("first", objects[0].get()));
  ASSERT_TRUE(group.Add("last", objects[1].get()));
  Serialization::CXmlDataObject state;
  // The stream lists "first" before "last" too, so neither the group's order nor the stream's
  // could give the expected result by chance.
  state.WriteDouble("first", 3);
  state.WriteDouble("last", 4);
  // Has to be checked before reading, because the read below resets the metadata this answer comes
  // from.
  EXPECT_TRUE(HasPersistencePriority(*objects[1]));
  EXPECT_FALSE(HasPersistencePriority(*objects[0]));
  EXPECT_TRUE(ReadGroupContent(state, group, nullptr));
  // Comparing the whole list also shows that each parameter reported exactly one change.
  EXPECT_EQ(order, (std::vector<std::string>{"last", "first"}));
  EXPECT_FALSE(HasPersistencePriority(*objects[1])) << "a complete state without metadata resets it";
  // The commands are declared after the parameters and so are destroyed before them; without the
  // removal the parameters would be left with listeners that no longer exist.
  first.GetValueChangedEvents().RemoveListener(&firstChanged);
  last.GetValueChangedEvents().RemoveListener(&lastChanged);
}

TEST(PersistencyTest, ResetAndDataTypes) {
  CModel model;
  model.Fill(10, "x", 0.5, 3);
  EXPECT_TRUE(ResetToDefault(*model.objects.back()));  // the group
  // Resetting the group reaches its members: memberA goes from 13 to its default of 1 although it
  // is marked as locked, and memberB goes from "x-b" to an empty text.
  EXPECT_EQ(model.memberA.GetValue(), 1);
  EXPECT_STREQ(model.memberB.GetValue(), "");
  std::map<std::string, Runtime::CDynamicObject*> byName;
  // The names follow the order of the Add calls in the model's constructor. The loop runs over the
  // objects, so this array needs at least as many entries.
  const char* names[] = {"a", "b", "gain", "volume", "scratch", "title", "shape", "prop", "group"};
  for (std::size_t i = 0; i < model.objects.size(); ++i) byName[names[i]] = model.objects[i].get();
  EXPECT_TRUE(ResetToDefault(*byName["prop"]));
  EXPECT_EQ(TestValueOf(model.prop.GetValue()), -1) << "the empty value";
  EXPECT_FALSE(ResetToDefault(*byName["shape"])) << "curves are not reset";
  // For a parameter and a text the expected identifiers are the same ones with which the shared
  // metadata test asks for the const interfaces.
  EXPECT_STREQ(GetDataTypeId(*byName["gain"]), "{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}");
  EXPECT_STREQ(GetDataTypeId(*byName["title"]), "{30196F3F-B5D5-4571-930A-83D3F0E32D16}");
  EXPECT_STREQ(GetDataTypeId(*byName["shape"]), "{AAFF14E1-90D5-4e7b-96A5-FB6FE8A42F04}");
  EXPECT_STREQ(GetDataTypeId(*byName["prop"]), "{3DBC9638-F75F-40c4-866D-74377031ECC8}");
  EXPECT_STREQ(GetDataTypeId(*byName["group"]), "{0779F8E6-34E0-4DA5-9307-ECC37BE0FA8A}");
  EXPECT_TRUE(IsReadOnly(&model.group.GetInfo()));
  EXPECT_FALSE(IsReadOnly(&model.gain.GetInfo()));
  // A dynamic object without any parts has no data type and no value to reset, write or read; the
  // calls below report this with null or false and do not fail hard.
  Runtime::CDynamicObject empty;
  EXPECT_EQ(GetDataTypeId(empty), nullptr);
  EXPECT_FALSE(ResetToDefault(empty));
  Serialization::CXmlDataObject stream;
  EXPECT_FALSE(WriteObjectValue(stream, "x", empty, nullptr)) << "no value serializer";
  EXPECT_FALSE(ReadObjectValue(stream, "x", empty, nullptr));
}

}  // namespace

// Metadata from a real shared set (as the parameter tables and skins build it): a
// "locked" value the user changed is written with the object and read back into
// another object with the same metadata, through XML and memory streams.
TEST(PersistencyTest, SharedMetadataSetTravelsWithTheValue) {
  // The identifiers ending in W are used to get an interface for changing a value, those ending in
  // R for reading it. CreateObject returns a void pointer, so the cast must match the identifier
  // passed, and DestroyObject gets the same identifier again.
  static constexpr char kParamW[] = "{0EDF723E-2CF6-4a83-A57A-8BEA35A7C866}";
  static constexpr char kParamR[] = "{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}";
  static constexpr char kStringW[] = "{1D41C51D-D802-4836-BFC9-14D33EDE6974}";
  static constexpr char kStringR[] = "{30196F3F-B5D5-4571-930A-83D3F0E32D16}";
  struct CSide {
    CCaptureParam value;
    std::unique_ptr<Runtime::CDynamicObject> object;  // outlives the group that lists it
    CObjectsGroup root;
    explicit CSide(const Runtime::IClonableNamedObjectsFactory* metadata) {
      value.GetInfoObject().SetMax(100);
      value.GetInfoObject().SetMetadataFactory(metadata);
      object.reset(CCaptureSerializerBuilder().BuildParamSerializer(&value, 0));
      root.Add("v", object.get());
    }
    const Runtime::INamedObjectsFactory& Metadata() { return *value.GetInfo().GetMetadataFactory(); }
    double Locked() {
      auto* p = static_cast<IConstCaptureParam*>(Metadata().CreateObject("locked", kParamR, nullptr));
      // The number is fetched before the view is given back, as the pointer must not be used after
      // DestroyObject.
      const double v = p->GetValue();
      Metadata().DestroyObject(p, kParamR);
      return v;
    }
    void SetLocked(double v) {
      auto* p = static_cast<ICaptureParam*>(Metadata().CreateObject("locked", kParamW, nullptr));
      // ASSERT_NE returns from the function without a value, so it can be used in this void method
      // but not in Locked, which returns a number.
      ASSERT_NE(p, nullptr);
      p->SetValue(v);
      Metadata().DestroyObject(p, kParamW);
    }
    std::string LockContext() {
      auto* s = static_cast<IConstCaptureString*>(Metadata().CreateObject("lock_context", kStringR, nullptr));
      // Copied into a string of its own, so the text no longer depends on the view that is given
      // back next.
      std::string text = s->GetValue();
      Metadata().DestroyObject(s, kStringR);
      return text;
    }
    void SetLockContext(const char* text) {
      auto* s = static_cast<ICaptureString*>(Metadata().CreateObject("lock_context", kStringW, nullptr));
      s->SetValue(text);
      Metadata().DestroyObject(s, kStringW);
    }
  };
  CMTSharedMetadata metadata;
  metadata.AddLockedParamWithDefault(true);
  metadata.AddLockContext("Init");
  metadata.AddPersistenceContext("-Undo");
  // Both sides start from the same set, yet they hold different values later on, so each
  // description must end up with its own instance of the items.
  CSide writer(&metadata), reader(&metadata);
  writer.value.SetValue(7);
  writer.SetLocked(0);
  writer.SetLockContext("Preset;Init");
  for (const bool xml : {true, false}) {
    SCOPED_TRACE(xml ? "xml" : "memory");
    std::unique_ptr<Serialization::IReadWriteDataStream> saved;
    if (xml)
      saved = std::make_unique<Serialization::CXmlDataObject>();
    else
      saved = std::make_unique<Serialization::CMemDataObject>();
    // No policy is passed here or to the serializer builder, and the metadata is still expected to
    // travel with the value.
    ASSERT_TRUE(WriteGroupContent(*saved, writer.root, nullptr));
    // The reader is put back before each pass; otherwise the memory pass could succeed on what the
    // XML pass left behind. The values chosen differ from the writer's 0, "Preset;Init" and 7, so
    // a match can only come from the stream.
    reader.SetLocked(1);
    reader.SetLockContext("Init");
    reader.value.SetValue(0);
    ASSERT_TRUE(ReadGroupContent(*saved, reader.root, nullptr));
    EXPECT_EQ(reader.value.GetValue(), 7);
    EXPECT_EQ(reader.Locked(), 0);
    EXPECT_EQ(reader.LockContext(), "Preset;Init");
  }
}
