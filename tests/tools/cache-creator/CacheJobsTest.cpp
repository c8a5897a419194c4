/*
 * Checks how sample rates become jobs, which results count as success, and how the runner counts
 * steps and decides its outcome. The runner test passes in a cache function that blocks on a gate,
 * so progress can be read while no job is able to finish; it then opens the gate, joins the
 * threads and reads the final state.
 */
#include "tools/cache-creator/CacheJobs.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <set>

using namespace Qoravel::CacheCreator;

TEST(CacheJobs, SixRatesGiveOneJobPerTableLengthTheFirstRateOfEachFamilyWinning) {
  const JobMap expected{{2048, 48000}, {4096, 96000}, {8192, 192000}};
  EXPECT_EQ(BuildEngineJobMap(), expected);
  // The order of the list decides which rate of a family is computed.
  const int reversed[] = {44100, 48000, 88200, 96000, 176400, 192000};
  const JobMap firstWins{{2048, 44100}, {4096, 88200}, {8192, 176400}};
  // Integer division groups the rates: 44100 and 48000 give 1 and length 2048, 88200 and 96000
  // give 2 and 4096, 176400 and 192000 give 4 and 8192. The lower rate of each pair comes first
  // here and wins.
  EXPECT_EQ(BuildJobMap(reversed, [](int rate) { return 2048 * std::max(1, rate / 44100); }), firstWins);
}

TEST(CacheJobs, OnlyWrittenAndExistingCountAsSuccess) {
  struct Row {
    int result;
    bool success;
  };
  for (const Row& r : {Row{0, true}, Row{1, true}, Row{2, false}, Row{3, false}, Row{-1, false}})
    EXPECT_EQ(IsCacheSuccess(r.result), r.success) << r.result;
  EXPECT_EQ(ExitCodeOf(Outcome::kSucceeded), 0);
  EXPECT_EQ(ExitCodeOf(Outcome::kFailed), -1);
}

namespace {

// A cache function whose calls wait until the test opens the gate; records the rates it saw.
class GatedCreate {
 public:
  explicit GatedCreate(std::map<int, int> results)
      : m_results(std::move(results)), m_gate(m_open.get_future()) {}
  CreateCachesFunction Function() {
    // The function keeps a pointer to this object, which must therefore outlive the jobs that call
    // it.
    return [this](int rate, const std::string& folder) {
      {
        // The lock ends before the wait on the gate; held any longer, the first job would keep the
        // others and Calls() out.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.insert({rate, folder});
      }
      m_gate.wait();
      const auto it = m_results.find(rate);
      if (it == m_results.end()) throw std::runtime_error("engine failure");
      return it->second;
    };
  }
  // A promise can be set once, so a second call would throw.
  void Open() { m_open.set_value(); }
  std::set<std::pair<int, std::string>> Calls() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
  }

 private:
  std::map<int, int> m_results;
  // Must stay declared before m_gate: members are initialised in this order, and m_gate takes its
  // future from here.
  std::promise<void> m_open;
  std::shared_future<void> m_gate;
  std::mutex m_mutex;
  std::set<std::pair<int, std::string>> m_calls;
};

}  // namespace

TEST(CacheJobs, TheRunnerCountsOneStepBeforeTheJobsAndOnePerJobWhateverItsResult) {
  struct Case {
    const char* what;
    std::map<int, int> results;  // a rate missing here throws
    Outcome outcome;
  };
  const Case cases[] = {
      {"all written", {{48000, 0}, {96000, 0}, {192000, 0}}, Outcome::kSucceeded},
      {"all present", {{48000, 1}, {96000, 1}, {192000, 0}}, Outcome::kSucceeded},
      {"one cannot write", {{48000, 0}, {96000, 3}, {192000, 0}}, Outcome::kFailed},
      {"one unknown result", {{48000, 2}, {96000, 0}, {192000, 0}}, Outcome::kFailed},
      {"one throws", {{48000, 0}, {96000, 0}}, Outcome::kFailed},
  };
  for (const Case& c : cases) {
    GatedCreate create(c.results);
    CacheJobRunner runner("/cache", BuildEngineJobMap(), create.Function());
    EXPECT_EQ(runner.Maximum(), 4);
    EXPECT_EQ(runner.Progress(), 0);
    runner.Begin();
    runner.StartJobs();
    // The gate is still shut, so the single step cannot come from a job.
    EXPECT_EQ(runner.Progress(), 1) << c.what;
    EXPECT_EQ(runner.Check(runner.Progress()), Outcome::kRunning) << c.what;
    create.Open();
    // After the join no thread can still add a step, so the count is final: 1 + 3 = 4, even when a
    // job throws.
    runner.Join();
    EXPECT_EQ(runner.Progress(), 4) << c.what;
    EXPECT_EQ(runner.Check(runner.Progress()), c.outcome) << c.what;
    // A failing job does not keep the others from running.
    const std::set<std::pair<int, std::string>> all{{48000, "/cache"}, {96000, "/cache"}, {192000, "/cache"}};
    EXPECT_EQ(create.Calls(), all) << c.what;
  }
}
