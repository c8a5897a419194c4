// The skin model's life: enabled state and paused connections, state loads, reset,
// removal, persistent and exposed objects, the script engine and its stream form.
#include <gtest/gtest.h>

#include "SkinModelTestSupport.h"
#include "appengine/document/ModelState.h"
#include "datamodel/SharedMetadata.h"
#include "serialization/MemDataObject.h"
#include "serialization/XmlDataObject.h"

namespace WexelTest {
// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace skinModelLifecycleTest {
namespace {

// Stands in for a connection and records what the model does to it. `paused` starts false, so a
// true value proves that the model called SetPaused(true). The last call wins, which lets a test
// read the current state at any moment.
class CFakeConnection : public virtual DataModel::IDisconnectAndPause {
 public:
  void SetPaused(bool paused) override {
    this->paused = paused;
    ++pauseCalls;
  }
  void Disconnect() override { ++disconnects; }
  bool paused = false;
  int pauseCalls = 0;
  int disconnects = 0;
};

struct CCounter : Core::ICommand {
  void Execute() override { ++count; }
  int count = 0;
};

// Script engine whose one observable effect is the disconnect count. It writes through a pointer
// into the factory, so a test can read the count after the model has dropped the engine. The
// factory must therefore live as long as the engine does.
class CFakeEngine : public virtual IAppScriptEngine {
 public:
  explicit CFakeEngine(int* disconnects) : m_disconnects(disconnects) {}
  void Disconnect() override { ++*m_disconnects; }
  bool AddScriptFile(const char*, Core::IMessageLog*) override { return true; }
  bool Build(Core::IMessageLog*) override { return true; }
  // Reports failure and leaves the output pointer untouched, so a caller must not read or free the
  // text.
  bool EvaluateToString(const char*, char**, Core::IMessageLog*) override { return false; }

 private:
  int* m_disconnects;
};

class CFakeEngineFactory : public virtual IAppScriptEngineFactory {
 public:
  IAppScriptEngine* CreateScriptEngine() override {
    // Counted before the refusal is decided, so `created` is the number of requests, not of
    // engines: one refusal and one success give 2.
    ++created;
    return yieldNone ? nullptr : new CFakeEngine(&disconnects);
  }
  int created = 0;
  int disconnects = 0;
  bool yieldNone = false;
};

TEST(SkinModelLifecycle, StartsDisabledWithConnectionsPaused) {
  CSkinModel model(nullptr, nullptr, nullptr, nullptr);
  CCounter enableEvents;
  model.GetEnableEvents().AddListener(&enableEvents);
  EXPECT_FALSE(model.IsEnabled());
  CFakeConnection connection;
  // The model is still disabled here, so the connection has to be paused as it is added, without
  // waiting for a later Enable call. The 0 leaves the stack object with the test.
  model.AddConnection(&connection, 0);
  EXPECT_TRUE(connection.paused);
  model.Enable(true);
  // Repeats the current state on purpose. An event is due for a change of state, not for a call,
  // so the count below is 1 after two calls and reaches 2 with Enable(false).
  model.Enable(true);
  EXPECT_FALSE(connection.paused);
  EXPECT_EQ(enableEvents.count, 1);
  model.Enable(false);
  EXPECT_TRUE(connection.paused);
  EXPECT_EQ(enableEvents.count, 2);
  model.Disconnect();
  // A second Disconnect must not reach the connection again, hence the expected count of 1.
  model.Disconnect();
  EXPECT_EQ(connection.disconnects, 1);
  // The counter is declared after the model and so destroyed before it. It has to be taken off the
  // list while both exist.
  model.GetEnableEvents().RemoveListener(&enableEvents);
}

TEST(SkinModelLifecycle, LoadStatePausesAnEnabledModelAndLeavesADisabledOneDisabled) {
  CFakeConnection connection;  // outlives the model, which holds it
  CSkinModel model(nullptr, nullptr, nullptr, nullptr);
  CCounter enableEvents;
  model.GetEnableEvents().AddListener(&enableEvents);
  CCaptureParam* gain = NewParam("gain", 0, 1, 0);
  ASSERT_TRUE(model.AddParam("gain", gain, nullptr, 1));
  // With nullptr as the object, the model looks the name up among its own objects, so AddParam has
  // to come first.
  ASSERT_TRUE(model.AddToPersistentObjects("gain", nullptr, true));
  gain->SetValue(0.75);
  CModelState state;
  ASSERT_TRUE(model.SaveState(state, nullptr, false));
  gain->SetValue(0.1);
  model.LoadState(state);
  EXPECT_EQ(gain->GetValue(), 0.75);
  // Loading wrote 0.75 over 0.1, yet a disabled model stays disabled and sends no enable event. A
  // load must not switch on a model that nobody enabled.
  EXPECT_FALSE(model.IsEnabled());
  EXPECT_EQ(enableEvents.count, 0);

  // The connections stay paused while the values are written.
  model.AddConnection(&connection, 0);
  model.Enable(true);
  // Drops the event from Enable(true), so that the later count covers LoadState alone.
  enableEvents.count = 0;
  bool pausedDuringWrite = false;
  struct CProbe : Core::ICommand {
    std::function<void()> run;
    void Execute() override { run(); }
  } probe;
  probe.run = [&] { pausedDuringWrite = connection.paused; };
  gain->GetValueChangedEvents().AddListener(&probe);
  // Moves the value off the saved 0.75 so the load has something to change. The probe is already
  // attached and runs here too, with the connection unpaused, so a true result afterwards can come
  // only from the write inside LoadState.
  gain->SetValue(0.2);
  model.LoadState(state);
  gain->GetValueChangedEvents().RemoveListener(&probe);
  EXPECT_TRUE(pausedDuringWrite);
  EXPECT_TRUE(model.IsEnabled());
  // Two events for one load: one as the model is disabled before the write and one as it is
  // enabled again afterwards.
  EXPECT_EQ(enableEvents.count, 2);
  model.GetEnableEvents().RemoveListener(&enableEvents);
}

TEST(SkinModelLifecycle, ResetEmptiesTheModelAndKeepsItUsable) {
  CSkinModel empty(nullptr, nullptr, nullptr, nullptr);
  empty.Reset();
  EXPECT_TRUE(SortedNames(empty.GetObjectsDictionary()).empty());

  CSkinModel model(nullptr, nullptr, nullptr, nullptr);
  model.SetName("main");
  model.GetReferencedIdentifiers().Expose("gain");
  ASSERT_TRUE(model.AddParam("gain", NewParam("gain", 0, 1, 0), nullptr, 1));
  ASSERT_TRUE(model.AddToPersistentObjects("gain", nullptr, true));
  ASSERT_TRUE(model.AddToExposedObjects("gain", nullptr));
  model.Enable(true);
  model.Reset();
  // The name survives a reset, while the enabled state, the dictionaries, the exposed identifiers
  // and the owned objects do not.
  EXPECT_STREQ(model.GetName(), "main");
  EXPECT_FALSE(model.IsEnabled());
  EXPECT_TRUE(SortedNames(model.GetObjectsDictionary()).empty());
  EXPECT_TRUE(SortedNames(model.GetPersistentObjects()).empty());
  EXPECT_TRUE(SortedNames(model.GetExposedObjects()).empty());
  EXPECT_FALSE(model.GetReferencedIdentifiers().IsExposed("gain"));
  EXPECT_EQ(model.GetOwnedCount(), 0u);
  // The same identifier is accepted again because the reset removed the earlier entry. A leftover
  // would make AddParam return false.
  ASSERT_TRUE(model.AddParam("gain", NewParam("gain", 0, 1, 0), nullptr, 1));
  model.Enable(true);
  EXPECT_TRUE(model.IsEnabled());
}

TEST(SkinModelLifecycle, RemoveObjectTakesTheIdentifierOutOfEveryDictionary) {
  CSkinModel model(nullptr, nullptr, nullptr, nullptr);
  CCaptureParam* gain = NewParam("gain", 0, 1, 0);
  ASSERT_TRUE(model.AddParam("gain", gain, nullptr, 1));
  ASSERT_TRUE(model.AddParam("only", NewParam("only", 0, 1, 0), nullptr, 1));
  ASSERT_TRUE(model.AddToPersistentObjects("gain", nullptr, true));
  ASSERT_TRUE(model.AddToExposedObjects("gain", nullptr));
  CCounter persistent;
  model.GetPersistentObjectsEvents().AddListener(&persistent);
  EXPECT_TRUE(model.RemoveObject("gain"));
  // The pointer is used after RemoveObject, so removal must take the object out of the
  // dictionaries without destroying it.
  gain->SetValue(1);  // no longer listened to
  EXPECT_EQ(persistent.count, 0);
  EXPECT_EQ(model.GetObjectsDictionary().GetObject("gain"), nullptr);
  EXPECT_EQ(model.GetPersistentObjects().GetObject("gain"), nullptr);
  EXPECT_EQ(model.GetExposedObjects().GetObject("gain"), nullptr);
  // "only" was never made persistent or exposed. Being in the objects dictionary is enough for
  // success, and an unknown name gives false.
  EXPECT_TRUE(model.RemoveObject("only"));
  EXPECT_FALSE(model.RemoveObject("never"));
  model.GetPersistentObjectsEvents().RemoveListener(&persistent);
}

TEST(SkinModelLifecycle, PersistentObjectsReportChangesOfValuesAndMetadata) {
  CSkinModel model(nullptr, nullptr, nullptr, nullptr);
  CCaptureParam* gain = NewParam("gain", 0, 1, 0);
  DataModel::Objects::CMTSharedMetadata metadata;
  DataModel::Objects::CMTCaptureParam* locked = metadata.AddLockedParamWithDefault(false);
  // Set before AddParam, because registration is what puts the description's metadata into the
  // dictionary, as the lookup of "gain.meta.locked" shows.
  gain->GetInfoObject().SetMetadataFactory(&metadata);
  CCaptureParam* quiet = NewParam("quiet", 0, 1, 0);
  ASSERT_TRUE(model.AddParam("gain", gain, nullptr, 1));
  ASSERT_TRUE(model.AddParam("quiet", quiet, nullptr, 1));
  EXPECT_NE(model.GetObjectsDictionary().GetObject("gain.meta.locked"), nullptr);
  EXPECT_FALSE(model.AddToPersistentObjects("missing", nullptr, true));
  ASSERT_TRUE(model.AddToPersistentObjects("gain", nullptr, true));
  // Passes the object explicitly, so it can be made persistent under a name that the objects
  // dictionary does not contain.
  ASSERT_TRUE(model.AddToPersistentObjects("alias", model.GetObjectsDictionary().GetObject("gain"), true));
  ASSERT_TRUE(model.AddToPersistentObjects("quiet", nullptr, false));
  CCounter persistent;
  CCounter modified;
  model.GetPersistentObjectsEvents().AddListener(&persistent);
  model.GetStateModifiedEvents().AddListener(&modified);
  gain->SetValue(1);  // listened twice: under gain and alias
  EXPECT_EQ(persistent.count, 2);
  EXPECT_EQ(modified.count, 2);
  // "quiet" was added with false as the last argument: its change reaches the persistent events (2
  // to 3) but does not mark the state as modified (still 2).
  quiet->SetValue(1);
  EXPECT_EQ(persistent.count, 3);
  EXPECT_EQ(modified.count, 2);
  // The metadata of the description (one chain per object).
  auto* lockedItem =
      static_cast<ICaptureParam*>(model.GetObjectsDictionary()
                                      .GetObject("gain.meta.locked")
                                      ->GetInterface(Runtime::TInterfaceIdentifier<ICaptureParam>::Get()));
  ASSERT_TRUE(lockedItem);
  // Adds one event, 3 to 4, although gain is persistent under two names. A value change of gain
  // itself counts twice.
  lockedItem->SetValue(1);
  (void)locked;
  EXPECT_EQ(persistent.count, 4);
  model.Disconnect();
  gain->SetValue(0);
  EXPECT_EQ(persistent.count, 4);
  model.GetPersistentObjectsEvents().RemoveListener(&persistent);
  model.GetStateModifiedEvents().RemoveListener(&modified);
}

TEST(SkinModelLifecycle, ScriptEngineComesFromTheFactoryOnce) {
  CSkinModel model(nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(model.GetOrCreateScriptEngine(), nullptr);
  EXPECT_EQ(model.GetOrCreateScriptEngine(), nullptr);
  CFakeEngineFactory factory;
  factory.yieldNone = true;
  EXPECT_EQ(model.SetScriptEngineFactory(&factory), nullptr);
  // A factory that yields nothing is not remembered as a final answer. The next call asks again,
  // which is how the engine can be obtained below.
  EXPECT_EQ(model.GetOrCreateScriptEngine(), nullptr);
  factory.yieldNone = false;
  IAppScriptEngine* engine = model.GetOrCreateScriptEngine();
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(model.GetOrCreateScriptEngine(), engine);
  EXPECT_EQ(model.GetScriptEngine(), engine);
  // One refused request and one successful one. The later calls return the stored engine without
  // going back to the factory.
  EXPECT_EQ(factory.created, 2);
  model.Disconnect();
  EXPECT_EQ(factory.disconnects, 1);
  // The factory is declared after the model and destroyed before it. Dropping the engine here
  // means that none is left to count into a factory that has gone.
  model.Reset();
  EXPECT_EQ(model.GetScriptEngine(), nullptr);
}

TEST(SkinModelLifecycle, StreamFormKeepsOrResetsTheValues) {
  CSkinModel model(nullptr, nullptr, nullptr, nullptr);
  // The default 0.5 differs from the saved 0.25 and from the live 0.75, so the value read back
  // tells the outcomes apart: 0.25 is the stream, 0.5 the default and 0.75 an untouched object.
  CCaptureParam* gain = NewParam("gain", 0, 1, 0.5);
  ASSERT_TRUE(model.AddParam("gain", gain, nullptr, 1));
  ASSERT_TRUE(model.AddToPersistentObjects("gain", nullptr, true));
  gain->SetValue(0.25);
  Serialization::CXmlDataObject saved;
  ASSERT_TRUE(model.SerializeTo(saved));
  gain->SetValue(0.75);
  ASSERT_TRUE(model.DeSerializeFrom(saved));
  EXPECT_EQ(gain->GetValue(), 0.25);

  // No "state", complete stream: a failed read applies nothing, not even the defaults.
  Serialization::CXmlDataObject empty;
  gain->SetValue(0.75);
  EXPECT_FALSE(model.DeSerializeFrom(empty));
  EXPECT_EQ(gain->GetValue(), 0.75);
  // No "state", incremental stream: the values captured just before stay.
  Serialization::CEmptyDataObject incremental(nullptr, true);
  gain->SetValue(0.75);
  EXPECT_FALSE(model.DeSerializeFrom(incremental));
  EXPECT_EQ(gain->GetValue(), 0.75);
}

}  // namespace
}  // namespace skinModelLifecycleTest
}  // namespace WexelTest
