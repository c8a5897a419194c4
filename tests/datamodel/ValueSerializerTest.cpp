// Value serializers of model objects, typed records, the delayed-load handler and the
// custom property file loaders.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "PersistencySupport.h"
#include "TestSupport.h"
#include "datamodel/CaptureCustomProperty.h"
#include "datamodel/CaptureFunction.h"
#include "datamodel/CustomPropertyFileLoader.h"
#include "datamodel/ModelValueSerializer.h"
#include "math/Constant.h"
#include "serialization/XmlDataObject.h"

namespace {

using namespace Wexel;
using namespace Wexel::DataModel;
using namespace Wexel::DataModel::Objects;
using DataModelTest::AttachMetadata;
using DataModelTest::CNotifyCounter;
using DataModelTest::CTestValue;
using DataModelTest::TestValueOf;
using Serialization::CXmlBaseDataObject;
using Serialization::CXmlDataObject;

// The root scope of a document as an incremental stream.
CXmlBaseDataObject Incremental(CXmlDataObject& document) {
  // The last argument makes the stream incremental. A plain value missing from such a stream keeps
  // its current content and the read succeeds; read from the document itself, it is reset to its
  // default and the read returns false.
  return CXmlBaseDataObject(document.GetRootElement(), Serialization::kXmlAttributeMode, nullptr, true);
}

// Counts the objects a typed reader creates.
struct CCreationCounter : Serialization::ITypeCreationHook<Math::IFunction> {
  int created = 0;
  void OnObjectCreated(Math::IFunction*) override { ++created; }
};

// Queues posted commands until the test runs them, as a UI thread's queue would.
class CQueueInvoker : public virtual System::IThreadInvoker {
 public:
  // Commands still queued are run here, so the owned ones are also deleted.
  ~CQueueInvoker() override { Run(); }
  // The command runs on the calling thread, whichever that is. An owned command is deleted after
  // it has run.
  bool InvokeSync(Core::ICommand* command, bool owned) override {
    command->Execute();
    if (owned) delete command;
    return true;
  }
  bool InvokeAsync(Core::ICommand* command, bool owned) override {
    // Worker threads post here while the test's thread may be emptying the queue.
    std::lock_guard<std::mutex> guard(m_mutex);
    m_queue.push_back({command, owned});
    return true;
  }
  bool IsCurrentThread() override { return std::this_thread::get_id() == m_thread; }
  int Run() {
    std::vector<std::pair<Core::ICommand*, bool>> queue;
    {
      // The queue is swapped out under the lock and run without it. A command that posts another
      // one would otherwise lock the same mutex twice; its new command waits for the next Run.
      std::lock_guard<std::mutex> guard(m_mutex);
      queue.swap(m_queue);
    }
    for (auto& [command, owned] : queue) {
      command->Execute();
      if (owned) delete command;
    }
    return static_cast<int>(queue.size());
  }

 private:
  // The thread that creates the invoker counts as its own thread.
  std::thread::id m_thread = std::this_thread::get_id();
  std::mutex m_mutex;
  // The flag says whether the queue must delete the command after running it.
  std::vector<std::pair<Core::ICommand*, bool>> m_queue;
};

// A value whose content arrives later through the handler's command.
struct CLink : Core::IDestroy {
  explicit CLink(int& destroyed) : destroyed(destroyed) {}
  ~CLink() override { ++destroyed; }
  // A reference to an outside counter, so the destruction can still be seen when the link is gone.
  int& destroyed;
};
// StartDelayedLoad runs inside the reading code and cannot reach a test's locals, so the link
// counter and the command are passed through globals.
int g_linksDestroyed = 0;
Core::TIArgCommand<IDynamicPropertyValue*>* g_loadCommand = nullptr;

class CDelayedValue : public CTestValue, public virtual IDelayLoadedPropertyValue {
 public:
  static constexpr const char* ClassId = "{3F0C2A61-7B7E-4F11-A5B1-6A2E9D0C0B02}";
  using CTestValue::CTestValue;
  // The delayed-load interface is a separate base with its own address, so the pointer is cast to
  // it before it becomes void. Returning plain this for that identifier would give the caller a
  // wrong pointer. Other identifiers go on to CTestValue.
  const void* GetConstInterface(const char* id) const override {
    if (Runtime::Detail::SameId(id, IDelayLoadedPropertyValue::InterfaceId)) {
      return static_cast<const IDelayLoadedPropertyValue*>(this);
    }
    return Runtime::Detail::SameId(id, ClassId) ? this : CTestValue::GetConstInterface(id);
  }
  void* GetInterface(const char* id) override { return const_cast<void*>(GetConstInterface(id)); }
  const char* GetTypeId() const override { return ClassId; }
  // The copy must be of this class too, or it would lose the delayed-load interface.
  IDynamicPropertyValue* Clone() const override { return new CDelayedValue(*this); }
  // Keeps the command's address so that a test can deliver values later. The returned link is a
  // new object that the caller has to destroy.
  Core::IDestroy* StartDelayedLoad(Core::TIArgCommand<IDynamicPropertyValue*>& command) override {
    g_loadCommand = &command;
    return new CLink(g_linksDestroyed);
  }
};

}  // namespace

// An explicit instantiation has to stand in a namespace that encloses the template, so the unnamed
// namespace is closed before it and opened again after it.
template struct Wexel::Runtime::TStaticFactory<CDelayedValue,
                                               Wexel::DataModel::Objects::IDynamicPropertyValue>;

namespace {

TEST(ValueSerializerTest, MissingPlainValues) {
  CCaptureParam param;
  param.GetInfoObject().SetMax(10);
  param.GetInfoObject().SetDefaultValue(2);
  // 7 differs from the default 2, so a kept value and a reset one can be told apart. The
  // incremental read comes first because the complete one overwrites the 7.
  param.SetValue(7);
  ModelValueDeSerializer<ICaptureParam> reader(param);
  CXmlDataObject empty;
  auto incremental = Incremental(empty);
  EXPECT_TRUE(Serialization::ReadValue(incremental, "p", reader));
  EXPECT_EQ(param.GetValue(), 7);
  EXPECT_FALSE(Serialization::ReadValue(empty, "p", reader));
  EXPECT_EQ(param.GetValue(), 2);

  CCaptureString text("old");
  text.GetInfoObject().SetDefaultValue("dflt");
  ModelValueDeSerializer<ICaptureString> textReader(text);
  CXmlDataObject state;
  state.WriteString("t", "new");
  EXPECT_TRUE(Serialization::ReadValue(state, "t", textReader));
  EXPECT_STREQ(text.GetValue(), "new");
  EXPECT_FALSE(Serialization::ReadValue(state, "missing", textReader));
  EXPECT_STREQ(text.GetValue(), "dflt");
}

TEST(ValueSerializerTest, CurveIsReadIntoANewObjectUnlessItIsAReference) {
  for (const bool reference : {false, true}) {
    SCOPED_TRACE(reference ? "reference" : "not a reference");
    CCaptureCurve curve(new Math::CConstantFunction(1), 1);
    // This metadata number decides between the two ways of reading: with 1 the existing function
    // is filled, with 0 a new one is created and put in its place.
    AttachMetadata(curve.GetInfoObject()).AddNumber(kMetaIsReference, reference ? 1 : 0);
    CXmlDataObject state;
    // The serializer refers to a temporary curve, which lives until the end of this statement,
    // long enough for the write.
    Serialization::WriteValue(state, "c",
                              ModelTypedValueSerializer<ICaptureCurve>(
                                  *std::make_unique<CCaptureCurve>(new Math::CConstantFunction(4), 1)));
    CCreationCounter counter;
    ModelTypedValueDeSerializer<ICaptureCurve> reader(curve, &counter);
    EXPECT_TRUE(Serialization::ReadValue(state, "c", reader));
    EXPECT_EQ(curve.GetValue().Evaluate(0), 4);
    // The curve evaluates to 4 either way, so only the count of created objects shows which way
    // was taken.
    EXPECT_EQ(counter.created, reference ? 0 : 1);
  }
}

TEST(ValueSerializerTest, TypedRecordsCreateOnlyTheExpectedInterface) {
  // A record naming a class registered for functions, read into a custom property.
  CCaptureCustomProperty property;
  property.SetValue(CTestValue(5));
  CXmlDataObject state;
  Math::CConstantFunction function(3);
  // The record names a function class, which is no property value, so the reader cannot use it.
  Serialization::CTypeSerializer record(&function);
  state.WriteObject("p", record);
  ModelTypedValueDeSerializer<ICaptureCustomProperty> reader(property);
  auto incremental = Incremental(state);
  // The unusable record is treated like a missing value: kept and reported as success here, reset
  // and reported as failure from the complete stream below.
  EXPECT_TRUE(Serialization::ReadValue(incremental, "p", reader)) << "an incremental stream keeps the value";
  EXPECT_EQ(TestValueOf(property.GetValue()), 5);
  EXPECT_FALSE(Serialization::ReadValue(state, "p", reader));
  EXPECT_EQ(TestValueOf(property.GetValue()), -1) << "a complete stream resets to the empty value";
}

TEST(ValueSerializerTest, IncrementalRecordWithoutTypeUpdatesACopyOfTheCurrentValue) {
  CCaptureCustomProperty property;
  property.SetValue(CTestValue(5));
  // The address is kept only for comparison. The object behind it may be destroyed by the read, so
  // it is not used again.
  const IDynamicPropertyValue* before = &property.GetValue();
  CXmlDataObject state;
  // Writes the content under the key of CTestValue's class but no type record. The reader
  // therefore has to take the type from the value the property already holds.
  struct CContent : Serialization::ISerialize {
    bool SerializeTo(Serialization::IWriteDataStream& s) const override {
      return s.WriteBool("isNull", false) &&
             s.WriteObject(Serialization::ContentKey(CTestValue::ClassId).CStr(), CTestValue(9));
    }
  };
  state.WriteObject("p", CContent());
  ModelTypedValueDeSerializer<ICaptureCustomProperty> reader(property);
  auto incremental = Incremental(state);
  EXPECT_TRUE(Serialization::ReadValue(incremental, "p", reader));
  EXPECT_EQ(TestValueOf(property.GetValue()), 9);
  // A different address shows that a changed copy was set and the old object was not edited in
  // place.
  EXPECT_NE(&property.GetValue(), before);
}

TEST(ValueSerializerTest, MissingGroupResetsItsMembersInACompleteStream) {
  std::vector<std::unique_ptr<Runtime::CDynamicObject>> objects;
  CCaptureParam member;
  // The group holds plain pointers to serializers owned by the vector. It is declared later and so
  // destroyed first.
  CObjectsGroup group;
  member.GetInfoObject().SetMax(10);
  member.GetInfoObject().SetDefaultValue(3);
  member.SetValue(8);
  objects.emplace_back(CCaptureSerializerBuilder().BuildParamSerializer(&member, 0));
  ASSERT_TRUE(group.Add("m", objects.back().get()));
  CObjectsGroupContentValueDeSerializer reader(group, nullptr);
  CXmlDataObject empty;
  auto incremental = Incremental(empty);
  // Unlike a missing plain value, a missing group returns false even from an incremental stream,
  // but its member keeps 8. The complete stream resets the member to 3.
  EXPECT_FALSE(Serialization::ReadValue(incremental, "g", reader));
  EXPECT_EQ(member.GetValue(), 8);
  EXPECT_FALSE(Serialization::ReadValue(empty, "g", reader));
  EXPECT_EQ(member.GetValue(), 3);
}

TEST(ValueSerializerTest, DelayedLoadAppliesOnTheInvokerThread) {
  // The counter is global and would otherwise carry over from an earlier use.
  g_linksDestroyed = 0;
  CQueueInvoker invoker;
  CCaptureCustomProperty property;
  CCustomPropertyDeSerializer reader(property, nullptr, &invoker);
  CNotifyCounter applied(reader.GetHandler().GetAppliedEvents());
  CXmlDataObject state;
  CDelayedValue loading(1);
  Serialization::CTypeSerializer record(&loading);
  state.WriteObject("p", record);
  ASSERT_TRUE(Serialization::ReadValue(state, "p", reader));
  // The value from the record is in place at once; the loaded content comes later through the
  // command.
  EXPECT_EQ(TestValueOf(property.GetValue()), 1);
  ASSERT_NE(g_loadCommand, nullptr) << "the read value's load was started";

  // Two loaded values arrive on a worker thread before the invoker runs: the first is
  // destroyed, the second applied.
  std::thread([] {
    // Executed off the invoker's thread, the command stores the value and posts an apply. The 77
    // replaces the 70 before anything has been applied, yet two applies are queued.
    g_loadCommand->Execute(new CTestValue(70));
    g_loadCommand->Execute(new CTestValue(77));
  }).join();
  EXPECT_EQ(TestValueOf(property.GetValue()), 1) << "nothing applied off the invoker's thread";
  EXPECT_EQ(invoker.Run(), 2);
  EXPECT_EQ(TestValueOf(property.GetValue()), 77);
  // The event is raised for both applies, also for the one that found no value waiting.
  EXPECT_EQ(applied.Count(), 2);
  EXPECT_FALSE(reader.GetHandler().LastApplyFoundValue()) << "the second posted apply found nothing";
  EXPECT_EQ(g_linksDestroyed, 1) << "the first apply ended the loading link";

  // On the invoker's own thread the value applies at once.
  g_loadCommand->Execute(new CTestValue(5));
  EXPECT_EQ(TestValueOf(property.GetValue()), 5);
  // The pointer owns nothing, so it is cleared before the reader it came from is destroyed.
  g_loadCommand = nullptr;
}

TEST(ValueSerializerTest, PostedApplyAfterTheHandlerIsGoneDoesNothing) {
  CQueueInvoker invoker;
  CCaptureCustomProperty property;
  property.SetValue(CTestValue(1));
  {
    // The handler ends with this block while its posted apply is still in the queue.
    CCustomPropertyDelayLoadHandler handler(property, &invoker);
    // Another thread is needed here: on the invoker's own thread the value would be applied at
    // once and nothing would be queued.
    std::thread([&] { handler.Execute(new CTestValue(9)); }).join();
  }
  // The queued command still runs, so it has to notice that its handler is gone. The property
  // keeps 1.
  EXPECT_EQ(invoker.Run(), 1);
  EXPECT_EQ(TestValueOf(property.GetValue()), 1);
}

// A metadata factory of per-format loaders and savers that records what it is asked.
class CFormatsFactory : public virtual Runtime::IClonableNamedObjectsFactory {
 public:
  struct CLoader : IDynamicPropertyValueLoader {
    explicit CLoader(int v) : value(v) {}
    // A negative number stands for a loader that exists but fails to read the file.
    IDynamicPropertyValue* LoadValue(const char*) override {
      return value < 0 ? nullptr : new CTestValue(value);
    }
    int value;
  };
  struct CSaver : IDynamicPropertyValueSaver {
    // Writes no file; it succeeds for values from 0 upwards.
    bool SaveValue(const IDynamicPropertyValue& v, const char*) override { return TestValueOf(v) >= 0; }
  };

  std::vector<std::pair<std::string, int>> loaders;  // entry name, value made (-1: none)
  std::vector<std::string> savers;
  mutable std::vector<std::string> asked;
  // Goes up in CreateObject and down in DestroyObject, so 0 at the end means that created objects
  // were given back.
  mutable int live = 0;

  void* CreateObject(const char* name, const char* typeId, System::IThreadInvoker*) const override {
    // The name is noted before the lookup, so requests that find nothing are recorded too, in
    // order.
    asked.emplace_back(name);
    if (Runtime::Detail::SameId(typeId, IDynamicPropertyValueLoader::InterfaceId)) {
      for (const auto& [entry, value] : loaders) {
        // The object is cast to its interface before it becomes void, because DestroyObject casts
        // the pointer back to that same interface.
        if (entry == name) return ++live, static_cast<IDynamicPropertyValueLoader*>(new CLoader(value));
      }
    }
    if (Runtime::Detail::SameId(typeId, IDynamicPropertyValueSaver::InterfaceId)) {
      for (const auto& entry : savers) {
        if (entry == name) return ++live, static_cast<IDynamicPropertyValueSaver*>(new CSaver);
      }
    }
    return nullptr;
  }
  bool DestroyObject(void* object, const char* typeId) const override {
    --live;
    // A void pointer does not tell its type, so the identifier decides which interface the object
    // is deleted through. It must be the one used to create it.
    if (Runtime::Detail::SameId(typeId, IDynamicPropertyValueLoader::InterfaceId)) {
      delete static_cast<IDynamicPropertyValueLoader*>(object);
    } else {
      delete static_cast<IDynamicPropertyValueSaver*>(object);
    }
    return true;
  }
  Containers::IConstValueIterator<const char*>* CreateNamesIterator() const override { return nullptr; }
  IClonableNamedObjectsFactory* Clone() const override { return new CFormatsFactory(*this); }
};

TEST(ValueSerializerTest, FileLoaderChoosesByExtension) {
  // The extension follows the last dot of the file name and is put into lower case, so "Lead.FXP"
  // asks for fxp_file_loader. With no loader for fxb the ANY entry is tried. A loader that was
  // found but failed is final, so "b.bad" does not go on to ANY. No extension, a trailing dot or a
  // dot in a directory name asks for nothing.
  struct Case {
    const char* path;
    std::vector<std::string> asked;
    bool loaded;
  } cases[] = {
      {"/a/Lead.FXP", {"fxp_file_loader"}, true},
      {"/a/b.c.fxb", {"fxb_file_loader", "ANY_file_loader"}, true},
      {"/a/b.bad", {"bad_file_loader"}, false},
      {"/a/noext", {}, false},
      {"/a/dot.", {}, false},
      {"/a.dir/noext", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    CCaptureCustomProperty property;
    property.SetValue(CTestValue(1));
    // The plain pointer is kept so that the factory can be examined after the load, while the
    // property is still alive.
    auto* factory = new CFormatsFactory;
    factory->loaders = {{"fxp_file_loader", 11}, {"bad_file_loader", -1}, {"ANY_file_loader", 22}};
    property.GetInfoObject().AttachMetadataFactory(factory, 1);
    CCustomPropertyFileLoader loader(property, nullptr, nullptr);
    EXPECT_EQ(loader.LoadFile(c.path), c.loaded);
    EXPECT_EQ(factory->asked, c.asked);
    EXPECT_EQ(factory->live, 0) << "every per-format object is given back";
    if (!c.loaded) {
      // A failed load leaves the old value.
      EXPECT_EQ(TestValueOf(property.GetValue()), 1);
    }
  }
  CCaptureCustomProperty bare;
  EXPECT_FALSE(CCustomPropertyFileLoader(bare, nullptr, nullptr).LoadFile("x.fxp")) << "no metadata";
}

TEST(ValueSerializerTest, FileSaverFallsBackToAny) {
  CCaptureCustomProperty property;
  property.SetValue(CTestValue(3));
  auto* factory = new CFormatsFactory;
  // There is no saver for vstpreset, so its name is asked for first and ANY second. The value 3 is
  // not negative, so that saver succeeds.
  factory->savers = {"ANY_file_saver"};
  property.GetInfoObject().AttachMetadataFactory(factory, 1);
  CCustomPropertyFileSaver saver(property);
  EXPECT_TRUE(saver.SaveFile("/x/state.vstpreset"));
  EXPECT_EQ(factory->asked, (std::vector<std::string>{"vstpreset_file_saver", "ANY_file_saver"}));
  EXPECT_EQ(factory->live, 0);
}

}  // namespace
