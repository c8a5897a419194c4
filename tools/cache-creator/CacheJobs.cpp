/*
 * Reduces the rates to one per table length and runs each on its own thread. A worker reports
 * through two atomics: first the error flag on failure, then the counter, which Check compares
 * with the maximum.
 */
#include "tools/cache-creator/CacheJobs.h"

#include "product/engines/include/SynthEngineInterface.h"

namespace Qoravel::CacheCreator {

JobMap BuildJobMap(std::span<const int> rates, const std::function<int(int rate)>& tableLength) {
  JobMap jobs;
  // try_emplace keeps the entry already there: if 192000 and 96000 gave the same length, 192000
  // would stay.
  for (const int rate : rates) jobs.try_emplace(tableLength(rate), rate);
  return jobs;
}

JobMap BuildEngineJobMap() {
  return BuildJobMap(kRates, [](int rate) { return SynthEngineTableLength(float(rate)); });
}

int CreateCachesWithEngine(int rate, const std::string& folder) {
  return SynthEngineCreateCaches(float(rate), folder.c_str());
}

bool IsCacheSuccess(int result) noexcept { return result == 0 || result == 1; }

int ExitCodeOf(Outcome outcome) noexcept { return outcome == Outcome::kSucceeded ? 0 : -1; }

CacheJobRunner::CacheJobRunner(std::string folder, JobMap jobs, CreateCachesFunction create)
    : folder_(std::move(folder)), jobs_(std::move(jobs)), create_(std::move(create)) {}

CacheJobRunner::~CacheJobRunner() { Join(); }

void CacheJobRunner::StartJobs() {
  threads_.reserve(jobs_.size());
  for (const auto& [length, rate] : jobs_) threads_.emplace_back([this, rate = rate] { RunJob(rate); });
}

void CacheJobRunner::Join() {
  for (auto& thread : threads_)
    if (thread.joinable()) thread.join();
  // Emptied so that the destructor's Join after an explicit one does nothing.
  threads_.clear();
}

void CacheJobRunner::RunJob(int rate) {
  const std::string folder = folder_;
  // Counts as a failure if the call throws; an exception leaving the thread would end the program.
  int result = -1;
  try {
    result = create_(rate, folder);
  } catch (...) {
    // An engine that throws has written nothing usable.
  }
  if (!IsCacheSuccess(result)) error_.exchange(1);
  // Failed jobs count too, or the run would never finish: two jobs go from 1 to the maximum of 3.
  counter_.fetch_add(1);
}

Outcome CacheJobRunner::Check(int progress) const noexcept {
  // A job sets the error flag before it counts, so the flag is final once the counter is.
  if (progress < Maximum()) return Outcome::kRunning;
  return error_.load() == 0 ? Outcome::kSucceeded : Outcome::kFailed;
}

}  // namespace Qoravel::CacheCreator
