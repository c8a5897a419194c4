// The cache creator's work without its window: which rates to compute, one worker thread per
// table length, the shared progress counter and error flag, and the program's outcome.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace Qoravel::CacheCreator {

// The first rate of each family wins its table length, so the order matters.
inline constexpr int kRates[] = {192000, 176400, 96000, 88200, 48000, 44100};

// Table length -> sample rate, started in key order.
using JobMap = std::map<int, int>;
JobMap BuildJobMap(std::span<const int> rates, const std::function<int(int rate)>& tableLength);
// The map of kRates under the engine's table lengths.
JobMap BuildEngineJobMap();

// Writes the cache files of one rate into a folder; returns the engine's cache result.
using CreateCachesFunction = std::function<int(int rate, const std::string& folder)>;
int CreateCachesWithEngine(int rate, const std::string& folder);

// Only "written" (0) and a verified "exists" (1) are success: any other result, not just
// "cannot write", leaves the cache incomplete.
bool IsCacheSuccess(int result) noexcept;

enum class Outcome { kRunning, kSucceeded, kFailed };
// The program's exit code for a finished run: 0, or -1 after a failure.
int ExitCodeOf(Outcome outcome) noexcept;

// Runs the jobs of a map on one thread each. The threads share only the counter and the
// error flag with the thread that watches them.
class CacheJobRunner {
 public:
  CacheJobRunner(std::string folder, JobMap jobs, CreateCachesFunction create);
  ~CacheJobRunner();  // joins
  CacheJobRunner(const CacheJobRunner&) = delete;
  CacheJobRunner& operator=(const CacheJobRunner&) = delete;

  // One step per job, plus the one taken before the first job starts.
  int Maximum() const noexcept { return int(jobs_.size()) + 1; }
  // Raises the counter to 1; then StartJobs starts one thread per job in key order.
  void Begin() noexcept { counter_.store(1); }
  void StartJobs();
  void Join();

  int Progress() const noexcept { return counter_.load(); }
  // At a progress read from Progress(): kRunning until every job has ended; then whether one
  // failed. The caller shows the same value it decides on, so a job that ends between the two
  // cannot end the run before its step is shown.
  Outcome Check(int progress) const noexcept;

 private:
  void RunJob(int rate);

  const std::string folder_;
  const JobMap jobs_;
  const CreateCachesFunction create_;
  std::atomic<int> counter_{0};
  std::atomic<int> error_{0};
  std::vector<std::thread> threads_;
};

}  // namespace Qoravel::CacheCreator
