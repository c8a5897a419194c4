// The worker model's life: enabled and disabled on its own thread, its thread stopped
// before its model is dismantled.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "SkinModelTestSupport.h"
#include "appengine/document/WorkerSkinModel.h"
#include "core/Thread.h"

namespace WexelTest {
namespace {

// Records what happens to the worker, with the thread it happened on.
struct CJournal {
  void Add(const std::string& what) {
    std::lock_guard<std::mutex> hold(lock);
    entries.push_back(what + (System::CurrentThreadId() == mainThread ? "@main" : "@worker"));
  }
  std::mutex lock;
  std::vector<std::string> entries;
  std::uint32_t mainThread = System::CurrentThreadId();
};

class CEnableWatcher : public Core::ICommand {
 public:
  CEnableWatcher(CJournal& journal, Core::IEnable& model) : m_journal(journal), m_model(model) {}
  void Execute() override { m_journal.Add(m_model.IsEnabled() ? "enabled" : "disabled"); }

 private:
  CJournal& m_journal;
  Core::IEnable& m_model;
};

// Owned by the model: its destruction says whether the worker thread still ran.
class CDestroyProbe : public Core::IDestroy {
 public:
  CDestroyProbe(CJournal& journal, System::CMessageLoop& loop) : m_journal(journal), m_loop(loop) {}
  ~CDestroyProbe() override {
    m_journal.Add(m_loop.IsRunning() ? "model destroyed, running" : "model destroyed");
  }

 private:
  CJournal& m_journal;
  System::CMessageLoop& m_loop;
};

TEST(WorkerSkinModel, EnablesAndDisablesOnItsThreadThenStopsBeforeTheModelGoes) {
  CJournal journal;
  {
    CWorkerSkinModel worker;
    ASSERT_TRUE(worker.StartThread(-1.0f));
    CEnableWatcher watcher(journal, worker.GetModel());
    worker.GetModel().GetEnableEvents().AddListener(&watcher);
    worker.GetModel().AddOwnedObject(new CDestroyProbe(journal, worker.GetLoop()));
    EXPECT_EQ(worker.GetModel().GetThreadInvoker(), &worker.GetLoop());
    EXPECT_EQ(worker.GetModel().GetTimerProvider(), &worker.GetLoop());

    worker.Start();
    // Disconnect waits on the worker thread, so the posted enabling has run before it.
    worker.Disconnect();
    EXPECT_FALSE(worker.GetModel().IsEnabled());
    worker.GetModel().GetEnableEvents().RemoveListener(&watcher);
  }
  EXPECT_EQ(journal.entries,
            (std::vector<std::string>{"enabled@worker", "disabled@worker", "model destroyed@main"}));
}

TEST(WorkerSkinModel, NeverStartedIsDestroyedWithoutItsThread) {
  CJournal journal;
  {
    CWorkerSkinModel worker;
    worker.GetModel().AddOwnedObject(new CDestroyProbe(journal, worker.GetLoop()));
    worker.Disconnect();
  }
  EXPECT_EQ(journal.entries, (std::vector<std::string>{"model destroyed@main"}));
}

}  // namespace
}  // namespace WexelTest
