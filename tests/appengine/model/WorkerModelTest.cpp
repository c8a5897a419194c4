// WORKER_MODEL: a model file run on a thread of its own, reached from the main model
// through proxies under the worker's name; imports between workers, failures, and the
// thread's life. The main side's queue is pumped by the test; nothing sleeps.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "appengine/model/SkinModelFactory.h"
#include "core/MessageTargetInvoker.h"

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace workerModelTest {

namespace {

using namespace Wexel;
using namespace Wexel::AppEngine;
namespace fs = std::filesystem;

class CTextLog : public Core::IMessageLog {
 public:
  void Log(std::int32_t type, const char* text, std::int32_t) override {
    if (type == Core::kMessageError) errors.emplace_back(text);
    if (type == Core::kMessageWarning) warnings.emplace_back(text);
  }
  std::vector<std::string> errors;
  std::vector<std::string> warnings;
};

class CFn : public Core::ICommand {
 public:
  explicit CFn(std::function<void()> fn) : m_fn(std::move(fn)) {}
  void Execute() override { m_fn(); }

 private:
  std::function<void()> m_fn;
};

std::size_t ThreadCount() {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator()));
}

// The count once a joined thread has left the process's task list: the kernel wakes the
// joiner before it removes the task, so a count taken right after a join can still see it.
std::size_t ThreadCountAfterJoins(std::size_t expected) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  std::size_t count = ThreadCount();
  while (count != expected && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
    count = ThreadCount();
  }
  return count;
}

template <class I>
I* Find(const IConstAppObjectsDictionary& dictionary, const std::string& id) {
  Runtime::IDynamicObject* object = dictionary.GetObject(id.c_str());
  return object ? static_cast<I*>(object->GetInterface(Runtime::TInterfaceIdentifier<I>::Get())) : nullptr;
}

class WorkerFixture : public testing::Test {
 protected:
  WorkerFixture() { invoker.RebindToCurrentThread(); }
  void SetUp() override {
    folder = fs::path(testing::TempDir()) / ("workers_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    threadsBefore = ThreadCount();
  }
  void TearDown() override {
    model.Reset();
    invoker.GetQueue()->Pump();
    fs::remove_all(folder);
  }
  void Write(const std::string& name, const std::string& text) { std::ofstream(folder / name) << text; }
  bool Build(const std::string& body, const std::vector<std::string>& includeFolders = {}) {
    Write("main.model", "<MODEL>" + body + "</MODEL>");
    CSkinParser parser(&log);
    parser.SetIncludeFolders(includeFolders);
    CSkinModelFactory factory(&log, &parser, &model, nullptr);
    return factory.Parse((folder / "main.model").string().c_str(), true);
  }
  ISkinModel* Worker(const char* name) { return Find<ISkinModel>(model.GetObjectsDictionary(), name); }
  // Runs fn on the model's own thread and returns after it ran.
  static void On(ISkinModel& worker, std::function<void()> fn) {
    worker.GetThreadInvoker()->InvokeSync(new CFn(std::move(fn)), true);
  }

  fs::path folder;
  CTextLog log;
  GUI::CMainThreadInvoker invoker;
  CSkinModel model{nullptr, &invoker, nullptr, &log};
  std::size_t threadsBefore = 0;
};

const char kGainWorker[] = R"(<MODEL><PARAM id="gain" max="10" exposed="1"/></MODEL>)";

TEST_F(WorkerFixture, NamedWorkerIsReachedThroughProxiesUnderItsName) {
  Write("worker.model", kGainWorker);
  ASSERT_TRUE(Build(R"(<WORKER_MODEL src="worker.model" id="worker1"/>
                       <REQUIRED_OBJECTS object_ids="worker1.gain"/>)"));
  EXPECT_EQ(ThreadCount(), threadsBefore + 1);
  ISkinModel* worker = Worker("worker1");
  ASSERT_NE(worker, nullptr);
  EXPECT_STREQ(worker->GetName(), "worker1");
  auto* proxy = Find<ICaptureParam>(model.GetObjectsDictionary(), "worker1.gain");
  ASSERT_NE(proxy, nullptr);
  EXPECT_EQ(model.GetObjectsDictionary().GetObject("gain"), nullptr);

  int notified = 0;
  CFn count([&] { ++notified; });
  proxy->GetValueChangedEvents().AddListener(&count);
  bool enabled = false;
  On(*worker, [&] {
    enabled = worker->IsEnabled();  // the start posted before this call has run
    Find<ICaptureParam>(worker->GetObjectsDictionary(), "gain")->SetValue(6);
  });
  EXPECT_TRUE(enabled);
  EXPECT_EQ(notified, 0);
  invoker.GetQueue()->Pump();
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(proxy->GetValue(), 6);
  proxy->GetValueChangedEvents().RemoveListener(&count);
  EXPECT_TRUE(log.errors.empty());
}

TEST_F(WorkerFixture, UnnamedWorkerKeepsItsObjectsNames) {
  Write("worker.model", kGainWorker);
  ASSERT_TRUE(Build(R"(<WORKER_MODEL src="worker.model"/><REQUIRED_OBJECTS object_ids="gain"/>)"));
  EXPECT_NE(Find<ICaptureParam>(model.GetObjectsDictionary(), "gain"), nullptr);
}

TEST_F(WorkerFixture, SecondWorkerImportsTheFirstAndAMissingNameDropsIt) {
  Write("a.model", R"(<MODEL><PARAM id="level" max="10" exposed="1"/></MODEL>)");
  Write("b.model", R"(<MODEL><EXPOSED_OBJECTS object_ids="a.level"/></MODEL>)");
  Write("c.model", R"(<MODEL><EXPOSED_OBJECTS object_ids="a.level"/></MODEL>)");
  ASSERT_TRUE(Build(R"(<WORKER_MODEL src="a.model" id="a"/>
                       <WORKER_MODEL src="b.model" id="b" imported_models="a"/>
                       <WORKER_MODEL src="c.model" id="c" imported_models="a;nothere"/>
                       <REQUIRED_OBJECTS object_ids="b.a.level;c.a.level"/>)"));
  ISkinModel* b = Worker("b");
  ASSERT_NE(b, nullptr);
  EXPECT_NE(Find<ICaptureParam>(b->GetObjectsDictionary(), "a.level"), nullptr);
  auto* twoHops = Find<ICaptureParam>(model.GetObjectsDictionary(), "b.a.level");
  ASSERT_NE(twoHops, nullptr);
  On(*Worker("a"), [&] { Find<ICaptureParam>(Worker("a")->GetObjectsDictionary(), "level")->SetValue(3); });
  // The change crosses to b's thread first, and only once b's loop has run what a posted
  // does the main side's proxy know its copy is stale: b's loop and our queue are pumped
  // until it arrives, a bounded number of rounds.
  int rounds = 0;
  for (; rounds < 1000 && twoHops->GetValue() != 3; ++rounds) {
    On(*b, [] {});
    invoker.GetQueue()->Pump();
  }
  EXPECT_EQ(twoHops->GetValue(), 3) << "after " << rounds << " rounds";
  // The third worker failed and went, its thread with it.
  EXPECT_EQ(Worker("c"), nullptr);
  EXPECT_EQ(model.GetObjectsDictionary().GetObject("c.a.level"), nullptr);
  EXPECT_EQ(log.errors, (std::vector<std::string>{"nothere: Unknown identifier (object does not exist)."}));
  EXPECT_EQ(ThreadCount(), threadsBefore + 2);
}

TEST_F(WorkerFixture, FailuresAreLoggedAndLeaveNoWorkerOrThread) {
  Write("broken.model", R"(<MODEL><PARAM id="x")");
  EXPECT_TRUE(Build(R"(<WORKER_MODEL src="broken.model" id="w"/><REQUIRED_OBJECTS object_ids="w"/>)"));
  EXPECT_EQ(Worker("w"), nullptr);
  ASSERT_FALSE(log.errors.empty());
  EXPECT_EQ(log.errors.back(), "Fatal error: model parsing failed");
  log.errors.clear();
  model.Reset();
  EXPECT_FALSE(Build(R"(<WORKER_MODEL id="w"/><PARAM id="after"/><REQUIRED_OBJECTS object_ids="after"/>)"));
  EXPECT_EQ(log.errors.front(), "cannot create worker model, src field is empty");
  EXPECT_NE(model.GetObjectsDictionary().GetObject("after"), nullptr);  // the skin goes on loading
  EXPECT_EQ(ThreadCountAfterJoins(threadsBefore), threadsBefore);
}

// A worker file that names itself, directly, through a second file or as the main file,
// is refused with a message naming it; a chain of distinct files stops at the cap. The
// workers above the refused one and the rest of the skin load.
TEST_F(WorkerFixture, AWorkerThatLoadsItselfOrNestsTooDeepIsRefusedAndLoadingGoesOn) {
  Write("self.model", R"(<MODEL><WORKER_MODEL src="self.model"/><PARAM id="x" exposed="1"/></MODEL>)");
  Write("a.model", R"(<MODEL><WORKER_MODEL src="b.model"/></MODEL>)");
  Write("b.model", R"(<MODEL><WORKER_MODEL src="a.model"/></MODEL>)");
  ASSERT_TRUE(Build(R"(<WORKER_MODEL src="self.model" id="one"/>
                       <WORKER_MODEL src="a.model" id="two"/>
                       <WORKER_MODEL src="main.model" id="three"/>
                       <PARAM id="after"/><REQUIRED_OBJECTS object_ids="after;one;one.x;two;three"/>)"));
  const auto refused = [&](const char* name) {
    return "cannot create worker model, " + (folder / name).string() + " loads itself";
  };
  // Warnings: only the worker fails, and the skin that holds it opens.
  EXPECT_TRUE(log.errors.empty());
  EXPECT_EQ(log.warnings,
            (std::vector<std::string>{refused("self.model"), refused("a.model"), refused("main.model")}));
  EXPECT_NE(Worker("one"), nullptr);
  EXPECT_NE(Find<ICaptureParam>(model.GetObjectsDictionary(), "one.x"), nullptr);
  EXPECT_NE(Worker("two"), nullptr);
  EXPECT_EQ(Worker("three"), nullptr);
  EXPECT_NE(model.GetObjectsDictionary().GetObject("after"), nullptr);
  EXPECT_EQ(ThreadCount(), threadsBefore + 3);  // one, two and the b that two loads
  model.Reset();
  EXPECT_EQ(ThreadCountAfterJoins(threadsBefore), threadsBefore);

  log.warnings.clear();
  for (int level = 0; level < 20; ++level) {
    Write("level" + std::to_string(level) + ".model",
          "<MODEL><WORKER_MODEL src=\"level" + std::to_string(level + 1) + ".model\"/></MODEL>");
  }
  ASSERT_TRUE(Build(R"(<WORKER_MODEL src="level0.model"/>)"));
  EXPECT_EQ(log.warnings,
            (std::vector<std::string>{"cannot create worker model, " + (folder / "level8.model").string() +
                                      ": a skin starts at most 8 worker models"}));
  EXPECT_EQ(ThreadCount(), threadsBefore + CSkinModelFactory::kMaxSkinWorkers);
}

// 228 bytes that would start 10,000 workers, each a thread with its descriptors: the skin starts a
// few, each further one fails alone with a message, and the rest of the skin loads. Workers that
// collection items declare count against the same skin.
TEST_F(WorkerFixture, ASkinStartsAFewWorkersAndTheRestOfItLoads) {
  Write("worker.model", kGainWorker);
  const int cap = CSkinModelFactory::kMaxSkinWorkers;
  for (const char* body :
       {R"(<REPEAT count="100"><REPEAT count="100"><WORKER_MODEL src="worker.model"/></REPEAT></REPEAT>)",
        R"(<COLLECTION id="c" count="40" max_count="40"><WORKER_MODEL src="worker.model"/></COLLECTION>
           <WORKER_MODEL src="worker.model"/><REQUIRED_OBJECTS object_ids="c[*].gain"/>)"}) {
    SCOPED_TRACE(body);
    log.warnings.clear();
    EXPECT_TRUE(Build(std::string(body) + R"(<PARAM id="after"/><REQUIRED_OBJECTS object_ids="after"/>)"));
    // (A collection's prototype item starts its worker too, and lets it go.)
    EXPECT_LE(ThreadCount(), threadsBefore + std::size_t(cap));
    EXPECT_GE(ThreadCount(), threadsBefore + std::size_t(cap) - 1);
    EXPECT_NE(model.GetObjectsDictionary().GetObject("after"), nullptr);
    EXPECT_TRUE(log.errors.empty());
    ASSERT_FALSE(log.warnings.empty());
    EXPECT_EQ(log.warnings.front(), "cannot create worker model, " + (folder / "worker.model").string() +
                                        ": a skin starts at most 8 worker models");
    model.Reset();
    EXPECT_EQ(ThreadCountAfterJoins(threadsBefore), threadsBefore);
  }
}

TEST_F(WorkerFixture, ThreadExistsOnlyWhileAWorkerIsLoaded) {
  ASSERT_TRUE(Build(R"(<PARAM id="plain"/>)"));
  EXPECT_EQ(ThreadCountAfterJoins(threadsBefore), threadsBefore);
  model.Reset();
  Write("worker.model", kGainWorker);
  ASSERT_TRUE(Build(R"(<WORKER_MODEL src="worker.model" id="w"/><REQUIRED_OBJECTS object_ids="w.gain"/>)"));
  EXPECT_EQ(ThreadCount(), threadsBefore + 1);
  model.Disconnect();
  EXPECT_FALSE(Worker("w")->IsEnabled());
  model.Reset();
  EXPECT_EQ(ThreadCountAfterJoins(threadsBefore), threadsBefore);
}

// The names of the files in folder that were opened or read since watch began.
std::vector<std::string> FilesOpened(int watch) {
  std::vector<std::string> names;
  alignas(inotify_event) char buffer[4096];
  for (ssize_t size; (size = ::read(watch, buffer, sizeof buffer)) > 0;) {
    for (char* p = buffer; p < buffer + size;) {
      const auto* event = reinterpret_cast<const inotify_event*>(p);
      names.emplace_back(event->len ? event->name : "(the folder)");
      p += sizeof(inotify_event) + event->len;
    }
  }
  return names;
}

// A worker's file is read only from the skin's folders, as an include is: one named by an
// absolute path, by ".." or through a folder link out fails alone with a warning and is never
// opened. The worker's own includes read from the skin's folders, also above its own folder.
TEST_F(WorkerFixture, AWorkerFileOutsideTheSkinsFoldersIsNeverOpenedAndTheRestLoads) {
  const std::string pid = std::to_string(::getpid());
  const fs::path outside = fs::path(testing::TempDir()) / ("workers_outside_" + pid);
  const fs::path user = fs::path(testing::TempDir()) / ("workers_user_" + pid);
  struct CRemoved {
    ~CRemoved() {
      for (const fs::path& path : paths) fs::remove_all(path);
    }
    std::vector<fs::path> paths;
  } removed{{outside, user}};
  fs::create_directories(outside);
  fs::create_directories(user);
  fs::create_directories(folder / "parts");
  // Read, either would give the worker the gain the skin asks for.
  std::ofstream(outside / "secret.model") << kGainWorker;
  std::ofstream(outside / "secret.xml") << R"(<PARAM id="gain" exposed="1"/>)";
  std::ofstream(user / "user.model") << kGainWorker;
  fs::create_directory_symlink(outside, folder / "out");
  Write("shared.xml", R"(<PARAM id="gain" max="10" exposed="1"/>)");
  Write("parts/inner.model", R"(<MODEL><INCLUDE file="../shared.xml"/></MODEL>)");
  Write("parts/leaky.model", R"(<MODEL><INCLUDE file="../out/secret.xml"/></MODEL>)");
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, outside.c_str(), IN_OPEN | IN_ACCESS), 0);

  const auto refused = [](const std::string& path, const char* what) {
    return path + ": outside the skin's folders; the " + what + " is not read";
  };
  struct Row {
    std::string src;
    std::vector<std::string> warnings;  // none: the worker loads
    std::vector<std::string> errors;
  };
  const std::string up = "../workers_outside_" + pid + "/secret.model";
  const std::vector<Row> rows = {
      {(outside / "secret.model").string(),
       {refused((outside / "secret.model").string(), "worker model")},
       {}},
      {up, {refused((outside / "secret.model").string(), "worker model")}, {}},
      {"out/secret.model", {refused((folder / "out/secret.model").string(), "worker model")}, {}},
      // (told by the worker's pre-parse and again by its build)
      {"parts/leaky.model",
       {},
       {refused((folder / "out/secret.xml").string(), "file"),
        refused((folder / "out/secret.xml").string(), "file"), "Fatal error: model parsing failed"}},
      {"parts/inner.model", {}, {}},
      {(user / "user.model").string(), {}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.src);
    log.errors.clear();
    log.warnings.clear();
    EXPECT_TRUE(Build(R"(<WORKER_MODEL src=")" + row.src + R"(" id="w"/><PARAM id="after"/>
                         <REQUIRED_OBJECTS object_ids="after;w.gain"/>)",
                      {user.string()}));
    EXPECT_NE(model.GetObjectsDictionary().GetObject("after"), nullptr);
    const bool loads = row.warnings.empty() && row.errors.empty();
    EXPECT_EQ(Worker("w") != nullptr, loads);
    EXPECT_EQ(Find<ICaptureParam>(model.GetObjectsDictionary(), "w.gain") != nullptr, loads);
    EXPECT_EQ(log.warnings, row.warnings);
    EXPECT_EQ(log.errors, row.errors);
    model.Reset();
    EXPECT_EQ(ThreadCountAfterJoins(threadsBefore), threadsBefore);
  }
  EXPECT_EQ(FilesOpened(watch), std::vector<std::string>());
  std::ifstream(outside / "secret.model").get();  // the watch itself sees a read
  EXPECT_EQ(FilesOpened(watch), (std::vector<std::string>{"secret.model", "secret.model"}));
  ::close(watch);
}

}  // namespace
}  // namespace workerModelTest
