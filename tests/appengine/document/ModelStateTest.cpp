// Model states: capture, stream form and apply of every kind, versions, full and
// incremental loads, persistency contexts, collection counts and damaged input.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "SkinModelTestSupport.h"
#include "appengine/document/ModelState.h"
#include "datamodel/SharedMetadata.h"
#include "math/Constant.h"
#include "math/FunctionPropertyValue.h"
#include "serialization/IncrementalMemDataObject.h"
#include "serialization/MemDataObject.h"
#include "serialization/XmlDataObject.h"
#include "testing/CommandOutput.h"

namespace WexelTest {
namespace {

using DataModel::Objects::CCaptureCurve;
using DataModel::Objects::CCaptureCustomProperty;
using DataModel::Objects::CCaptureString;
using DataModel::Objects::CCaptureSurface;
using DataModel::Objects::GenericPropertyValueWrapper;

// Every kind of persistent object, with a group inside a group and a locked item.
struct CFilledModel {
  // Each object is created here and handed to the model with the trailing 1. The members stay
  // plain pointers for the tests to use and are valid as long as the model holds the objects.
  CFilledModel() {
    gain = NewParam("gain", 0, 10, 1);
    curve = new CCaptureCurve(new Math::CConstantFunction(0), 1);
    surface = new CCaptureSurface(new Math::CConstantBinaryFunction(0), 1);
    label = new CCaptureString();
    label->GetInfoObject().SetDefaultValue("def");
    property = new CCaptureCustomProperty();
    list = new CTestCollection(0, 100);
    depth = NewParam("depth", 0, 1, 0);
    locked = NewParam("locked", 0, 1, 0);
    DataModel::Objects::CMTSharedMetadata metadata;
    // The metadata gives the parameter a companion item, found in the model as
    // "locked.meta.locked" and returned by LockedItem().
    metadata.AddLockedParamWithDefault(false);
    locked->GetInfoObject().SetMetadataFactory(&metadata);
    EXPECT_TRUE(model.AddParam("gain", gain, nullptr, 1));
    EXPECT_TRUE(model.AddCurve("curve", curve, nullptr, 1));
    EXPECT_TRUE(model.AddSurface("surface", surface, nullptr, 1));
    EXPECT_TRUE(model.AddString("label", label, nullptr, 1));
    EXPECT_TRUE(model.AddCustomProperty("prop", property, nullptr, 1));
    EXPECT_TRUE(model.AddConnectedCollection("list", list, nullptr, 1));
    EXPECT_TRUE(model.AddParam("depth", depth, nullptr, 1));
    EXPECT_TRUE(model.AddParam("locked", locked, nullptr, 1));
    // Groups are built from the inside out, since each one fetches its member from the model's
    // dictionary: first depth, then inner holding depth, then outer holding inner.
    auto* inner = new DataModel::CObjectsGroup();
    inner->Add("depth", model.GetObjectsDictionary().GetObject("depth"));
    EXPECT_TRUE(model.AddConnectedGroup("inner", inner, nullptr, 1));
    auto* outer = new DataModel::CObjectsGroup();
    outer->Add("inner", model.GetObjectsDictionary().GetObject("inner"));
    EXPECT_TRUE(model.AddConnectedGroup("outer", outer, nullptr, 1));
    // depth and inner are left out on purpose. They can be saved only through outer, so a restored
    // depth proves that nested groups work.
    for (const char* id : {"gain", "curve", "surface", "label", "prop", "list", "outer", "locked"})
      EXPECT_TRUE(model.AddToPersistentObjects(id, nullptr, true));
  }
  // Looks the item up by its full name without a null check, which relies on the constructor
  // having registered it.
  ICaptureParam* LockedItem() {
    return static_cast<ICaptureParam*>(
        model.GetObjectsDictionary()
            .GetObject("locked.meta.locked")
            ->GetInterface(Runtime::TInterfaceIdentifier<ICaptureParam>::Get()));
  }
  // Gives each object a value in one call. The lock item is not included; a test that needs it
  // calls LockedItem() as well.
  void Set(double g, double c, double s, const char* text, double p, int count, double d,
           double lockedValue) {
    gain->SetValue(g);
    // The 1 passes the new function to the curve; the surface below works in the same way.
    curve->SetOwnedValue(new Math::CConstantFunction(c), 1);
    surface->SetOwnedValue(new Math::CConstantBinaryFunction(s), 1);
    label->SetValue(text);
    // This function exists only until Set() returns, while PropertyValue() reads the property
    // later, so the property must not hold on to the address passed here.
    Math::CConstantFunction function(p);
    property->SetValue(GenericPropertyValueWrapper<Math::IFunction>(&function));
    list->SetCount(count);
    depth->SetValue(d);
    locked->SetValue(lockedValue);
  }
  // Returns -1 when the property holds no function, a value that no test sets, so an empty
  // property cannot pass for a restored one.
  double PropertyValue() const {
    auto* f = static_cast<const Math::IFunction*>(
        property->GetValue().GetConstInterface(Math::IFunction::InterfaceId));
    return f ? f->Evaluate(0) : -1;
  }
  // Curve, surface and property hold constant functions, so evaluating at 0 is enough to tell
  // their values. The locked parameter is not checked here, because whether it comes back depends
  // on the context of the save.
  void ExpectValues(double g, double c, double s, const char* text, double p, int count, double d) {
    EXPECT_EQ(gain->GetValue(), g);
    EXPECT_EQ(curve->GetValue().Evaluate(0), c);
    EXPECT_EQ(surface->GetValue().Evaluate(0, 0), s);
    EXPECT_STREQ(label->GetValue(), text);
    EXPECT_EQ(PropertyValue(), p);
    EXPECT_EQ(list->GetCount(), count);
    EXPECT_EQ(depth->GetValue(), d);
  }

  CSkinModel model{nullptr, nullptr, nullptr, nullptr};
  CCaptureParam* gain;
  CCaptureCurve* curve;
  CCaptureSurface* surface;
  CCaptureString* label;
  CCaptureCustomProperty* property;
  CTestCollection* list;
  CCaptureParam* depth;
  CCaptureParam* locked;
};

TEST(ModelState, EveryKindSurvivesTheXmlAndTheMemoryStreams) {
  for (const bool xml : {true, false}) {
    SCOPED_TRACE(xml ? "xml" : "memory");
    CFilledModel filled;
    // The values differ from kind to kind, so a mix-up between two lists would show.
    filled.Set(7, 2, 5, "text", 3, 4, 0.75, 1);
    filled.LockedItem()->SetValue(1);
    CModelState saved;
    ASSERT_TRUE(filled.model.SaveState(saved, nullptr, false));
    ASSERT_EQ(saved.GetMeta().size(), 1u);
    // The lock is stored in a list of its own, under the name of the parameter plus ".meta", and
    // not among the parameters.
    EXPECT_EQ(saved.GetMeta()[0].name, "locked.meta");
    // The entry carries the collection's identifier followed by ".count".
    EXPECT_EQ(saved.GetCollectionCounts()[0].name, "list.count");
    // Only outer stands at the top level, and inner is found inside its value.
    ASSERT_EQ(saved.GetGroups().size(), 1u);
    ASSERT_EQ(saved.GetGroups()[0].value->GetGroups().size(), 1u);

    Serialization::CXmlDataObject xmlStream;
    Serialization::CMemDataObject memStream;
    // The cast on one branch gives both sides of the conditional a common type, as the two stream
    // classes do not convert to each other.
    Serialization::IReadWriteDataStream& stream =
        xml ? static_cast<Serialization::IReadWriteDataStream&>(xmlStream) : memStream;
    ASSERT_TRUE(stream.WriteObject("state", saved));
    if (xml) {
      char* text = nullptr;
      ASSERT_TRUE(xmlStream.SaveToString(text));
      const std::string document(text);
      delete[] text;
      // "version" is the state's first item.
      EXPECT_EQ(document.find("<state version=\"5\""), document.find("<state"));
      const std::string path = testing::TempDir() + "model_state.xml";
      // The temporary stream is closed at the end of this statement, so the file is complete
      // before xmllint opens it.
      std::ofstream(path) << document;
      // Needs xmllint on the machine. Error output is merged in and the exit code is echoed, so
      // "0" alone means success without a single message.
      EXPECT_EQ(TestKit::CommandOutput("xmllint --noout '" + path + "' 2>&1; echo $?"), "0\n");
    }
    // Each value is overwritten, the lock included, so that the checks after loading can pass only
    // with what came from the stream.
    filled.Set(0, 0, 0, "other", 0, 1, 0, 0);
    filled.LockedItem()->SetValue(0);
    CModelState loaded;
    ASSERT_TRUE(stream.ReadObject("state", loaded));
    filled.model.LoadState(loaded);
    filled.ExpectValues(7, 2, 5, "text", 3, 4, 0.75);
    EXPECT_EQ(filled.LockedItem()->GetValue(), 1);
  }
}

TEST(ModelState, AnEmptyStateWritesOnlyItsVersion) {
  CModelState empty;
  Serialization::CMemDataObject stream;
  ASSERT_TRUE(empty.SerializeTo(stream));
  // Empty lists are left out altogether instead of being written with a count of 0, and reading
  // accepts their absence.
  EXPECT_EQ(stream.GetItemCount(), 1u);
  EXPECT_TRUE(stream.HasItem("version"));
  CModelState read;
  EXPECT_TRUE(read.DeSerializeFrom(stream));
  EXPECT_TRUE(read.GetParams().empty());
}

TEST(ModelState, OlderVersionsReadOnlyTheListsTheyHeld) {
  CFilledModel filled;
  filled.Set(7, 2, 5, "text", 3, 4, 0.75, 1);
  CModelState saved;
  ASSERT_TRUE(filled.model.SaveState(saved, nullptr, false));
  // -1 stands for a stream without a version item; 6 is one above the version 5 that is written
  // now.
  for (int version = -1; version <= 6; ++version) {
    SCOPED_TRACE(version);
    Serialization::CMemDataObject stream;
    ASSERT_TRUE(saved.SerializeTo(stream));
    if (version < 0) {
      stream.RemoveItem("version");
    } else {
      // Replaces only the number. All lists are still in the stream, so a list that stays empty
      // was skipped because of the version.
      stream.WriteInt("version", version);
    }
    CModelState read;
    EXPECT_TRUE(read.DeSerializeFrom(stream));
    // A missing version counts as 0.
    const int v = version < 0 ? 0 : version;
    EXPECT_EQ(read.GetParams().empty(), false);
    EXPECT_EQ(read.GetCurves().size(), 1u);
    EXPECT_EQ(read.GetSurfaces().size(), 1u);
    EXPECT_EQ(read.GetStrings().size(), 1u);
    // The four lists above are read at every version, and the others join one by one: collection
    // counts from 2, properties from 3, groups from 4, metadata from 5. At version 3, for example,
    // counts and properties are read but groups and metadata stay empty.
    EXPECT_EQ(read.GetCollectionCounts().size(), v >= 2 ? 1u : 0u);
    EXPECT_EQ(read.GetProperties().size(), v >= 3 ? 1u : 0u);
    EXPECT_EQ(read.GetGroups().size(), v >= 4 ? 1u : 0u);
    EXPECT_EQ(read.GetMeta().size(), v >= 5 ? 1u : 0u);
  }
}

TEST(ModelState, FullLoadsResetWhatTheStateDoesNotNameAndIncrementalOnesKeepIt) {
  for (const bool incremental : {false, true}) {
    SCOPED_TRACE(incremental ? "incremental" : "full");
    CSkinModel model(nullptr, nullptr, nullptr, nullptr);
    CCaptureParam* named = NewParam("named", 0, 1, 0.1);
    ASSERT_TRUE(model.AddParam("named", named, nullptr, 1));
    ASSERT_TRUE(model.AddToPersistentObjects("named", nullptr, true));
    named->SetValue(0.6);
    CModelState saved;
    // The state remembers whether it was saved as incremental; LoadState() gets no such flag and
    // must take it from the state.
    ASSERT_TRUE(model.SaveState(saved, nullptr, incremental));
    // Added after the save, so the state cannot name it.
    CCaptureParam* unnamed = NewParam("unnamed", 0, 1, 0.2);
    ASSERT_TRUE(model.AddParam("unnamed", unnamed, nullptr, 1));
    ASSERT_TRUE(model.AddToPersistentObjects("unnamed", nullptr, true));
    unnamed->SetValue(0.9);
    // Moved away from the saved 0.6 so that only the load can bring it back.
    named->SetValue(0);
    model.LoadState(saved);
    EXPECT_EQ(named->GetValue(), 0.6);
    // A full load returns the unnamed parameter to its default of 0.2; an incremental one leaves
    // the 0.9.
    EXPECT_EQ(unnamed->GetValue(), incremental ? 0.9 : 0.2);
  }
  // An incremental stream that lacks "params" keeps the captured values; a full one empties the list.
  CModelState state;
  Runtime::CDynamicObjectsDictionary dictionary;
  CCaptureParam gain;
  gain.GetInfoObject().SetMax(1);
  gain.SetValue(0.5);
  DataModel::CCaptureSerializerBuilder builder;
  dictionary.AddObject("gain", builder.BuildParamSerializer(&gain, 0), 1);
  // Fills the state with one parameter, so the two reads below start from a list that is not
  // empty.
  ASSERT_TRUE(state.CaptureFrom(&dictionary, nullptr, false));
  Serialization::CIncrementalMemDataObject incrementalStream(nullptr, true, nullptr);
  // The stream holds nothing but a version, so "params" is absent. In an incremental stream that
  // means unchanged, and the captured entry stays.
  incrementalStream.WriteInt("version", 5);
  EXPECT_TRUE(state.DeSerializeFrom(incrementalStream));
  EXPECT_EQ(state.GetParams().size(), 1u);
  Serialization::CMemDataObject fullStream;
  // The same content in a plain stream means that there are no parameters, so the list is emptied.
  fullStream.WriteInt("version", 5);
  EXPECT_TRUE(state.DeSerializeFrom(fullStream));
  EXPECT_TRUE(state.GetParams().empty());
}

TEST(ModelState, ALockedItemIsSavedInPresetsButNotRestoredFromThem) {
  CFilledModel filled;
  filled.Set(1, 0, 0, "", 0, 0, 0, 0.25);
  // Switches the lock on; the parameter itself holds 0.25 at this point.
  filled.LockedItem()->SetValue(1);
  Containers::CNamedAttributes preset;
  // Marks the save as made for a preset.
  preset.SetAttribute(Serialization::kApplicativeContext, Serialization::kContextPreset);
  CModelState saved;
  ASSERT_TRUE(filled.model.SaveState(saved, &preset, false));
  bool found = false;
  // The locked value does get into the preset, so what protects the parameter must act when
  // loading.
  for (const auto& e : saved.GetParams()) found = found || e.name == "locked";
  EXPECT_TRUE(found);
  filled.locked->SetValue(0.5);
  filled.model.LoadState(saved);
  // Still 0.5 and not the saved 0.25. LoadState() is given only the state, so the preset context
  // must travel inside it.
  EXPECT_EQ(filled.locked->GetValue(), 0.5);
  CModelState plain;
  ASSERT_TRUE(filled.model.SaveState(plain, nullptr, false));
  filled.locked->SetValue(0.75);
  // Loads from a copy of a state saved without a context. The lock is still on, yet 0.75 goes back
  // to the saved 0.5: the lock counts only for presets. The copy has to carry all that the load
  // needs.
  CModelState restore(plain);
  filled.model.LoadState(restore);
  EXPECT_EQ(filled.locked->GetValue(), 0.5);
}

TEST(ModelState, CollectionsGrowBeforeTheirItemsValuesLand) {
  CSkinModel model(nullptr, nullptr, nullptr, nullptr);
  auto* list = new CTestCollection(0, 100);
  ASSERT_TRUE(model.AddConnectedCollection("list", list, nullptr, 1));
  ASSERT_TRUE(model.AddToPersistentObjects("list", nullptr, true));
  // Items appear with the count: list[i].value, and in the last item a nested collection.
  std::vector<CCaptureParam*> values;
  CTestCollection* nested = nullptr;
  // Stands in for a model that creates items as its collection grows. The loop starts at
  // values.size(), so an item that already exists is not registered again.
  list->onCount = [&](int count) {
    for (int i = static_cast<int>(values.size()); i < count; ++i) {
      const std::string id = "list[" + std::to_string(i) + "].value";
      values.push_back(NewParam(id.c_str(), 0, 10, 0));
      model.AddParam(id.c_str(), values.back(), nullptr, 1);
      model.AddToPersistentObjects(id.c_str(), nullptr, true);
    }
    // The nested collection appears only once the list holds at least five items, because it
    // belongs to item 4.
    if (count >= 5 && !nested) {
      nested = new CTestCollection(0, 100);
      model.AddConnectedCollection("list[4].sub", nested, nullptr, 1);
      model.AddToPersistentObjects("list[4].sub", nullptr, true);
    }
  };
  // Growing to 5 runs the callback, which must happen before values and nested are used on the
  // next lines.
  list->SetCount(5);
  for (int i = 0; i < 5; ++i) values[i]->SetValue(i + 1);
  nested->SetCount(3);
  CModelState saved;
  ASSERT_TRUE(model.SaveState(saved, nullptr, false));
  Serialization::CXmlDataObject stream;
  ASSERT_TRUE(stream.WriteObject("state", saved));

  // A fresh model holding 2 items.
  CSkinModel fresh(nullptr, nullptr, nullptr, nullptr);
  auto* freshList = new CTestCollection(0, 100);
  ASSERT_TRUE(fresh.AddConnectedCollection("list", freshList, nullptr, 1));
  ASSERT_TRUE(fresh.AddToPersistentObjects("list", nullptr, true));
  // Both callbacks share these two variables. They are cleared so that the new model creates its
  // own items; from here on they refer to objects of fresh.
  values.clear();
  nested = nullptr;
  CSkinModel* target = &fresh;
  freshList->onCount = [&](int count) {
    for (int i = static_cast<int>(values.size()); i < count; ++i) {
      const std::string id = "list[" + std::to_string(i) + "].value";
      values.push_back(NewParam(id.c_str(), 0, 10, 0));
      target->AddParam(id.c_str(), values.back(), nullptr, 1);
      target->AddToPersistentObjects(id.c_str(), nullptr, true);
    }
    if (count >= 5 && !nested) {
      nested = new CTestCollection(0, 100);
      target->AddConnectedCollection("list[4].sub", nested, nullptr, 1);
      target->AddToPersistentObjects("list[4].sub", nullptr, true);
    }
  };
  // With two items present, list[2] to list[4] and list[4].sub do not exist yet. Loading must set
  // the count to 5 first, which creates them, then apply the nested count of 3 and the item
  // values. Values applied earlier would find no object and be lost.
  freshList->SetCount(2);
  ASSERT_TRUE(fresh.DeSerializeFrom(stream));
  ASSERT_EQ(freshList->GetCount(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(values[i]->GetValue(), i + 1);
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(nested->GetCount(), 3);
}

TEST(ModelState, ACollectionThatClampsTheCountEndsTheCountPass) {
  CSkinModel model(nullptr, nullptr, nullptr, nullptr);
  auto* a = new CTestCollection(0, 100);
  auto* b = new CTestCollection(0, 100);
  ASSERT_TRUE(model.AddConnectedCollection("a", a, nullptr, 1));
  ASSERT_TRUE(model.AddConnectedCollection("b", b, nullptr, 1));
  ASSERT_TRUE(model.AddToPersistentObjects("a", nullptr, true));
  ASSERT_TRUE(model.AddToPersistentObjects("b", nullptr, true));
  a->SetCount(5);
  b->SetCount(6);
  CModelState saved;
  ASSERT_TRUE(model.SaveState(saved, nullptr, false));
  CSkinModel other(nullptr, nullptr, nullptr, nullptr);
  // Accepts at most 4 items, while the saved state asks for 5.
  auto* clamped = new CTestCollection(0, 4);
  auto* plain = new CTestCollection(0, 100);
  ASSERT_TRUE(other.AddConnectedCollection("a", clamped, nullptr, 1));
  ASSERT_TRUE(other.AddConnectedCollection("b", plain, nullptr, 1));
  ASSERT_TRUE(other.AddToPersistentObjects("a", nullptr, true));
  ASSERT_TRUE(other.AddToPersistentObjects("b", nullptr, true));
  other.LoadState(saved);
  EXPECT_EQ(clamped->GetCount(), 4);
  // The limited collection must not keep the other one from getting its count.
  EXPECT_EQ(plain->GetCount(), 6);
  // The count remains 4 although 5 was asked for. A loader that repeats until both agree would
  // never finish, so one attempt has to be enough.
  EXPECT_LE(clamped->setCalls, 1);
}

TEST(ModelState, EntriesFollowTheByteOrderOfTheirNames) {
  // Chosen so that byte order differs from alphabetical order. The expected sequence is B, Z9, a,
  // a.b, a1, a[2], a_b, ab, b and last the name that starts with byte c3. That one comes last only
  // if bytes are compared as unsigned.
  const std::vector<std::string> names = {"b",    "B", "a", "ab", "a.b", "a_b", "Z9", "\xc3\xa9t\xc3\xa9",
                                          "a[2]", "a1"};
  Runtime::CDynamicObjectsDictionary dictionary;
  DataModel::CCaptureSerializerBuilder builder;
  std::vector<std::unique_ptr<CCaptureParam>> params;
  for (const std::string& name : names) {
    params.emplace_back(new CCaptureParam());
    // The 0 leaves the parameter with the params vector, which deletes it; the 1 gives the new
    // serializer to the dictionary.
    dictionary.AddObject(name.c_str(), builder.BuildParamSerializer(params.back().get(), 0), 1);
  }
  CModelState state;
  ASSERT_TRUE(state.CaptureFrom(&dictionary, nullptr, false));
  std::string captured;
  for (const auto& e : state.GetParams()) captured += e.name + "\n";
  const std::string path = testing::TempDir() + "model_state_names.txt";
  {
    // The inner block closes the file, so its content is on disk before sort reads it.
    std::ofstream file(path);
    for (const std::string& name : names) file << name << "\n";
  }
  // LC_ALL=C makes sort compare plain bytes; another locale could order case and punctuation
  // differently. Names end with a line break on both sides, so the texts can be compared as a
  // whole.
  EXPECT_EQ(captured, TestKit::CommandOutput("LC_ALL=C sort '" + path + "'"));
  // The read side sorts too.
  Serialization::CMemDataObject stream;
  ASSERT_TRUE(state.SerializeTo(stream));
  CModelState read;
  ASSERT_TRUE(read.DeSerializeFrom(stream));
  std::string readNames;
  for (const auto& e : read.GetParams()) readNames += e.name + "\n";
  EXPECT_EQ(readNames, captured);
}

// One damaged input. The state text starts inside the opening tag, with the version attribute,
// because the test puts "<state " in front of it and the closing tag behind it.
struct CHostileRow {
  const char* what;
  const char* state;  // the content of <state>
  // The result expected from DeSerializeFrom(); it also selects which checks follow.
  bool loads;
};

TEST(ModelState, DamagedAndHostileStatesFailCleanlyAndChangeNothing) {
  // A list is refused when its count does not match its numbered items. With a count of 3 and only
  // p0 and p2 present, p1 is missing and the whole state fails. The rows expected to load show
  // what is tolerated: a count beyond the collection's limit and a version that is too high or not
  // a number.
  const std::vector<CHostileRow> rows = {
      {"a count of 2^30 with two items",
       R"(version="5"><params pCount="1073741824"><p0 name="gain" value="2"/><p1 name="depth" value="0.5"/></params>)",
       false},
      {"a large count with two items",
       R"(version="5"><params pCount="1000000"><p0 name="gain" value="2"/><p1 name="depth" value="0.5"/></params>)",
       false},
      {"a negative count", R"(version="5"><params pCount="-1"><p0 name="gain" value="2"/></params>)", false},
      {"an item missing",
       R"(version="5"><params pCount="3"><p0 name="gain" value="2"/><p2 name="depth" value="0.5"/></params>)",
       false},
      {"no count", R"(version="5"><params><p0 name="gain" value="2"/></params>)", false},
      {"a value abc", R"(version="5"><params pCount="1"><p0 name="gain" value="abc"/></params>)", false},
      {"a value nan", R"(version="5"><params pCount="1"><p0 name="gain" value="nan"/></params>)", false},
      {"an entry without name", R"(version="5"><params pCount="1"><p0 value="2"/></params>)", false},
      {"an unknown function type",
       R"(version="5"><curves cCount="1"><c0 name="curve"><value isNull="0" type="{00000000-0000-0000-0000-000000000000}"/></c0></curves>)",
       false},
      {"a damaged nested group",
       R"(version="5"><groups gCount="1"><g0 name="outer"><value version="5"><params pCount="2"><p0 name="depth" value="1"/></params></value></g0></groups>)",
       false},
      {"a collection that clamps",
       R"(version="5"><collectionCounts cCount="1"><c0 name="list.count" value="500"/></collectionCounts><params pCount="1"><p0 name="gain" value="2"/></params>)",
       true},
      {"a wrong version", R"(version="99"><params pCount="1"><p0 name="gain" value="2"/></params>)", true},
      {"a version that is no number",
       R"(version="five"><params pCount="1"><p0 name="gain" value="2"/></params>)", true},
  };
  for (const CHostileRow& row : rows) {
    SCOPED_TRACE(row.what);
    // A new model for each row, so that one input cannot influence the next.
    CFilledModel filled;
    // gain starts at 3 while the rows carry 2 for it, and depth at 0.25 while several carry 0.5,
    // so even a partly applied state would be noticed.
    filled.Set(3, 1, 1, "kept", 1, 2, 0.25, 0);
    Serialization::CXmlDataObject stream;
    // Parsing has to succeed: the XML is well formed, and the damage lies only in what the state
    // makes of it.
    ASSERT_TRUE(stream.Parse((std::string("<Root><state ") + row.state + "</state></Root>").c_str()))
        << stream.GetErrorText();
    EXPECT_EQ(filled.model.DeSerializeFrom(stream), row.loads);
    if (!row.loads) {
      // Entries before the damaged one must not have been applied either. In the first row
      // gain="2" is readable, yet gain has to stay 3, so the state must be read completely before
      // the model is touched.
      filled.ExpectValues(3, 1, 1, "kept", 1, 2, 0.25);
    } else {
      EXPECT_EQ(filled.gain->GetValue(), 2);
      // The collection accepts up to 100 items, so the row asking for 500 may not leave more than
      // that.
      EXPECT_LE(filled.list->GetCount(), 100);
    }
  }
}

// A state naming one collection's count twice takes the last: the two counts do not undo
// each other pass after pass.
TEST(ModelStateHostile, ACollectionCountedTwiceTakesItsLastCountOnce) {
  CFilledModel filled;
  filled.Set(3, 1, 1, "kept", 1, 2, 0.25, 0);
  // Set() has already changed the count once, so the call counter is cleared to measure the load
  // alone.
  filled.list->setCalls = 0;
  Serialization::CXmlDataObject stream;
  ASSERT_TRUE(stream.Parse(
      R"(<Root><state version="5"><collectionCounts cCount="2"><c0 name="list.count" value="0"/><c1 name="list.count" value="7"/></collectionCounts></state></Root>)"));
  EXPECT_TRUE(filled.model.DeSerializeFrom(stream));
  EXPECT_EQ(filled.list->GetCount(), 7);
  // Applying both entries in turn would take two calls, 0 and then 7. A single call shows that the
  // duplicate was settled before the collection was touched.
  EXPECT_EQ(filled.list->setCalls, 1);
}

}  // namespace
}  // namespace WexelTest
