// One model's objects in another: prefixes, exclusions, the proxy kind chosen, objects
// that are not exposed, proxies across two threads pumped by the test, and removal.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "SkinModelTestSupport.h"
#include "appengine/document/SkinModelSharing.h"
#include "appengine/document/WorkerSkinModel.h"
#include "core/MessageTargetInvoker.h"
#include "core/Thread.h"
#include "datamodel/CaptureObjectMTProxy.h"

namespace WexelTest {
namespace {

using Runtime::IDynamicObject;
using Runtime::TInterfaceIdentifier;

// Checks how one skin model's objects reach another: through proxies from a worker model whose
// loop runs on its own thread, and by handing over the same objects on one thread. In the proxy
// tests, changes made on the worker's loop wait in the main side's queue until the test thread
// pumps it, while OnWorker runs a callable on the loop and waits for it. Both ways put a named
// source's name in front of its identifiers, and RemoveNamedObjects relies on the same naming to
// take the shared entries out again.
class CFn : public Core::ICommand {
 public:
  explicit CFn(std::function<void()> fn) : m_fn(std::move(fn)) {}
  void Execute() override { m_fn(); }

 private:
  std::function<void()> m_fn;
};

// Null goes in and comes out as null, so a failed dictionary lookup can be passed straight in and
// asserted once on the result.
template <class T>
T* Part(IDynamicObject* object) {
  return object ? static_cast<T*>(object->GetInterface(TInterfaceIdentifier<T>::Get())) : nullptr;
}

// A main side on the test's own queue (pumped by the test) and a worker model whose
// loop thread is the source side.
struct SharingFixture : ::testing::Test {
  // Passing &mainInvoker works because it is declared before main and so is already constructed;
  // on destruction it also outlives worker and main.
  SharingFixture() : main(nullptr, &mainInvoker, nullptr, nullptr) {
    mainInvoker.RebindToCurrentThread();
    worker.StartThread(-1.0f);
  }
  // The body runs before the members are destroyed, so commands still queued for the main side run
  // while both models are alive.
  ~SharingFixture() override { Pump(); }
  std::size_t Pump() { return mainInvoker.GetQueue()->Pump(); }
  // Tests capture locals by reference here, which works because the call is synchronous: what fn
  // wrote can be read on the next line.
  void OnWorker(std::function<void()> fn) { worker.GetLoop().InvokeSync(new CFn(std::move(fn)), true); }
  // Registers a parameter in the worker's model and marks it exposed.
  CCaptureParam* AddWorkerParam(const char* id, double value) {
    CCaptureParam* param = NewParam(id, 0, 10, value);
    // EXPECT rather than ASSERT: gtest's ASSERT macros return without a value, which a function
    // returning a pointer cannot do.
    EXPECT_TRUE(worker.GetModel().AddEditableParam(id, param, nullptr, 1));
    EXPECT_TRUE(worker.GetModel().AddToExposedObjects(id, nullptr));
    return param;
  }

  GUI::CMainThreadInvoker mainInvoker;
  CWorkerSkinModel worker;
  CSkinModel main;
};

TEST_F(SharingFixture, NamedSourceTakesItsNameInFrontAndAnswersAsAModel) {
  AddWorkerParam("gain", 2);
  worker.GetModel().SetName("worker1");
  ASSERT_TRUE(ExposeModel(main, worker.GetModel(), nullptr));

  IDynamicObject* self = main.GetObjectsDictionary().GetObject("worker1");
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(self->GetInterface(ISkinModel::InterfaceId), static_cast<ISkinModel*>(&worker.GetModel()));
  EXPECT_NE(self->GetInterface(kNamedObjectsFactoryInterfaceId), nullptr);
  auto* gain = Part<DataModel::ICaptureParam>(main.GetObjectsDictionary().GetObject("worker1.gain"));
  ASSERT_NE(gain, nullptr);
  EXPECT_DOUBLE_EQ(gain->GetValue(), 2.0);
  EXPECT_EQ(main.GetObjectsDictionary().GetObject("gain"), nullptr);
  // The proxy brings its family like any registration.
  EXPECT_NE(main.GetObjectsDictionary().GetObject("worker1.gain.text_value"), nullptr);
}

TEST_F(SharingFixture, UnnamedSourceKeepsIdentifiersAndRegistersNoModelObject) {
  AddWorkerParam("gain", 2);
  ASSERT_TRUE(ExposeModel(main, worker.GetModel(), nullptr));
  EXPECT_NE(Part<DataModel::ICaptureParam>(main.GetObjectsDictionary().GetObject("gain")), nullptr);
  EXPECT_EQ(main.GetObjectsDictionary().GetObject(""), nullptr);
}

TEST_F(SharingFixture, ExposureFiltersTheProxies) {
  AddWorkerParam("gain", 2);
  AddWorkerParam("pan", 5);
  worker.GetModel().SetName("w");
  // The exposure is asked with the prefixed identifier of the target, so the entry is w.pan; a
  // plain pan would cover nothing.
  CExactExposure exposure({"w.pan"});
  // The model's own name is not covered: no model object, but the covered proxy comes.
  EXPECT_TRUE(ExposeModel(main, worker.GetModel(), &exposure));
  EXPECT_EQ(main.GetObjectsDictionary().GetObject("w"), nullptr);
  EXPECT_EQ(main.GetObjectsDictionary().GetObject("w.gain"), nullptr);
  EXPECT_NE(main.GetObjectsDictionary().GetObject("w.pan"), nullptr);
}

TEST_F(SharingFixture, ChangeOnTheWorkerArrivesWhenTheMainSidePumps) {
  CCaptureParam* gain = AddWorkerParam("gain", 2);
  worker.GetModel().SetName("worker1");
  ASSERT_TRUE(ExposeModel(main, worker.GetModel(), nullptr));
  auto* proxy = Part<DataModel::ICaptureParam>(main.GetObjectsDictionary().GetObject("worker1.gain"));
  ASSERT_NE(proxy, nullptr);
  int notified = 0;
  // The counter sits on the stack and serves as the listener, so it must be removed before the
  // test returns; the fixture's destructor pumps once more after that.
  CFn count([&] { ++notified; });
  proxy->GetValueChangedEvents().AddListener(&count);
  std::atomic<std::uint32_t> changedOn{0};
  OnWorker([&] {
    changedOn = System::CurrentThreadId();
    gain->SetValue(7);
  });
  EXPECT_NE(changedOn.load(), System::CurrentThreadId());
  EXPECT_EQ(notified, 0);  // nothing crosses before the main side pumps
  Pump();
  EXPECT_EQ(notified, 1);
  EXPECT_DOUBLE_EQ(proxy->GetValue(), 7.0);
  // And the other way: an edit of the proxy reaches the worker's object.
  proxy->SetValue(4);
  double seen = 0;
  // No pump is needed in this direction: by the time the synchronous call has run on the loop, the
  // proxy's edit is visible there.
  OnWorker([&] { seen = gain->GetValue(); });
  EXPECT_DOUBLE_EQ(seen, 4.0);
  proxy->GetValueChangedEvents().RemoveListener(&count);
}

// A source object of every kind that the walk meets: only capture objects and actions
// cross; the writable face wins when both faces exist.
TEST_F(SharingFixture, ProxyKindFollowsTheFirstInterfaceOffered) {
  CCaptureParam* both = NewParam("both", 0, 1, 0);
  // Built just like both; only the registration with AddConstParam makes it offer the read-only
  // face alone.
  auto* readOnly = NewParam("ro", 0, 1, 0);
  auto* list = new CTestCollection(0, 10);
  CSkinModel& source = worker.GetModel();
  ASSERT_TRUE(source.AddEditableParam("both", both, nullptr, 1));
  ASSERT_TRUE(source.AddConstParam("ro", readOnly, nullptr, 1));
  ASSERT_TRUE(source.AddConnectedCollection("list", list, nullptr, 1));
  for (const char* id : {"both", "ro", "list"}) ASSERT_TRUE(source.AddToExposedObjects(id, nullptr));

  // The list is exposed as well, yet the call still returns true: an object with no proxy kind is
  // passed over and is not a failure.
  ASSERT_TRUE(ExposeModelObjects(main, "", &worker.GetLoop(), source.GetExposedObjects(), nullptr));
  IDynamicObject* w = main.GetObjectsDictionary().GetObject("both");
  IDynamicObject* r = main.GetObjectsDictionary().GetObject("ro");
  EXPECT_NE(Part<DataModel::ICaptureParam>(w), nullptr);
  EXPECT_NE(Part<DataModel::IConstCaptureParam>(r), nullptr);
  EXPECT_EQ(Part<DataModel::ICaptureParam>(r), nullptr);
  EXPECT_EQ(main.GetObjectsDictionary().GetObject("list"), nullptr);
}

TEST_F(SharingFixture, TakenIdentifierFailsTheResultAndTheWalkGoesOn) {
  AddWorkerParam("a", 1);
  AddWorkerParam("b", 1);
  // The main model takes the identifier a first. Exposing the worker's a then collides and turns
  // the result false, while b is still registered.
  ASSERT_TRUE(main.AddEditableParam("a", NewParam("a", 0, 1, 0), nullptr, 1));
  EXPECT_FALSE(ExposeModel(main, worker.GetModel(), nullptr));
  EXPECT_NE(main.GetObjectsDictionary().GetObject("b"), nullptr);
}

// Sharing hands the same objects over, with no proxy.
struct ShareFixture : ::testing::Test {
  ShareFixture() : parent(nullptr, nullptr, nullptr, nullptr), child(nullptr, nullptr, nullptr, nullptr) {}
  void Add(const char* id) { ASSERT_TRUE(parent.AddEditableParam(id, NewParam(id, 0, 1, 0), nullptr, 1)); }
  std::vector<std::string> Shared() const {
    std::vector<std::string> names = SortedNames(child.GetObjectsDictionary());
    return names;
  }
  CSkinModel parent;
  CSkinModel child;
};

TEST_F(ShareFixture, ExclusionsHideTheIdentifiersAndThoseBelowThem) {
  // Exact identifiers keep the parameters' other family members, such as gain.min, out of the
  // result. The two value_changed entries are covered here, so only the exclusions can hide them.
  CExactExposure onlyRoots({"window.loaded", "window.loadedx", "alive", "alive.value_changed", "alivex",
                            "gain", "window.loaded.value_changed"});
  for (const char* id : {"window.loaded", "window.loadedx", "alive", "alivex", "gain"}) Add(id);
  CSkinModelExposure exclusions;
  // Two patterns for each root: the plain one hides the object, the one with .* hides what lies
  // below it. The dot keeps alivex and window.loadedx visible.
  for (const char* pattern : {"window.loaded", "window.loaded.*", "alive", "alive.*"})
    exclusions.Expose(pattern);

  ASSERT_TRUE(ShareModelObjects(child, parent, &onlyRoots, &exclusions));
  EXPECT_EQ(Shared(), (std::vector<std::string>{"alivex", "gain", "window.loadedx"}));
  EXPECT_EQ(child.GetObjectsDictionary().GetObject("gain"), parent.GetObjectsDictionary().GetObject("gain"));
}

TEST_F(ShareFixture, NamedSourceSharesUnderItsPrefixAndRemovesWithIt) {
  Add("gain");
  parent.SetName("M");
  ASSERT_TRUE(ShareModelObjects(child, parent, nullptr, nullptr));
  ASSERT_NE(child.GetObjectsDictionary().GetObject("M.gain"), nullptr);
  ASSERT_NE(child.GetObjectsDictionary().GetObject("M.gain.min"), nullptr);
  EXPECT_EQ(child.GetObjectsDictionary().GetObject("gain"), nullptr);
  RemoveNamedObjects(child, parent);
  EXPECT_TRUE(Shared().empty());
}

TEST_F(ShareFixture, UnnamedSourceRemovesByItsOwnIdentifiers) {
  Add("gain");
  // An object of the target itself: an unnamed source gives no prefix to remove by, so this checks
  // that removal touches just the source's identifiers.
  ASSERT_TRUE(child.AddEditableParam("own", NewParam("own", 0, 1, 0), nullptr, 1));
  ASSERT_TRUE(ShareModelObjects(child, parent, nullptr, nullptr));
  ASSERT_NE(child.GetObjectsDictionary().GetObject("gain"), nullptr);
  RemoveNamedObjects(child, parent);
  EXPECT_EQ(child.GetObjectsDictionary().GetObject("gain"), nullptr);
  EXPECT_NE(child.GetObjectsDictionary().GetObject("own"), nullptr);
}

TEST_F(ShareFixture, ShareNamedObjectsWalksTheExposedObjectsOnly) {
  Add("gain");
  Add("pan");
  ASSERT_TRUE(parent.AddToExposedObjects("pan", nullptr));
  ASSERT_TRUE(ShareNamedObjects(child, parent, nullptr));
  EXPECT_EQ(Shared(), (std::vector<std::string>{"pan"}));
}

// A named source that goes away after its removal leaves nothing the target could
// reach (the sanitizer builds catch a dangling entry).
TEST(SharedSourceLifetime, RemovedAndDestroyedSourceLeavesNoEntry) {
  CSkinModel target(nullptr, nullptr, nullptr, nullptr);
  {
    CSkinModel source(nullptr, nullptr, nullptr, nullptr);
    source.SetName("item[0]");
    ASSERT_TRUE(source.AddEditableParam("v", NewParam("v", 0, 1, 0), nullptr, 1));
    ASSERT_TRUE(ShareModelObjects(target, source, nullptr, nullptr));
    // Without this check the empty listing at the end would also pass if nothing had been shared.
    ASSERT_FALSE(SortedNames(target.GetObjectsDictionary()).empty());
    RemoveNamedObjects(target, source);
  }
  EXPECT_TRUE(SortedNames(target.GetObjectsDictionary()).empty());
}

}  // namespace
}  // namespace WexelTest
