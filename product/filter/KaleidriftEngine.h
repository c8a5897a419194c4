// The Kaleidrift engine: per knowledge entry (a model file and its knowledge texts) a queue of
// ready parameter sets that a worker thread refills in the background, so that asking for a
// set never waits. One engine per process, shared by whoever asks while it lives.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "product/filter/KaleidriftKnowledge.h"

namespace Qoravel::Kaleidrift {

struct KaleidriftModel;

// The knowledge record's name and one value per listed parameter, in parameter units; empty
// when nothing was ready.
struct KaleidriftResult {
  std::string name;
  std::vector<float> values;
};

// (parameter index, apply rounded to an integer), one per model parameter.
using KaleidriftParameterList = std::vector<std::pair<int, bool>>;
using KaleidriftScopes = std::vector<std::vector<int>>;
using KaleidriftKnowledge = std::vector<std::vector<std::string>>;

class CQorWexelPluginKaleidrift {
 public:
  static constexpr std::size_t kRefillBelow = 64;
  static constexpr std::size_t kQueueTarget = 128;

  struct Options {
    // Base of the model paths; empty: the maker's program-data folder.
    std::string modelFolder;
    // Called on a worker thread after it appended results, with the entry and its queue length.
    std::function<void(int entry, std::size_t length)> appended;
  };

  // The process's engine: the living one, or a new one made from the arguments.
  static std::shared_ptr<CQorWexelPluginKaleidrift> GetInstance(const KaleidriftParameterList& parameters,
                                                                const std::vector<std::string>& modelPaths,
                                                                const KaleidriftScopes& scopes,
                                                                const KaleidriftKnowledge& knowledge);

  // Parses the knowledge and starts one worker per model path; throws std::system_error when a
  // thread cannot be started. The lists are copied, so callers need not outlive the engine.
  CQorWexelPluginKaleidrift(KaleidriftParameterList parameters, std::vector<std::string> modelPaths,
                            KaleidriftScopes scopes, const KaleidriftKnowledge& knowledge,
                            Options options = {});
  ~CQorWexelPluginKaleidrift();
  CQorWexelPluginKaleidrift(const CQorWexelPluginKaleidrift&) = delete;
  CQorWexelPluginKaleidrift& operator=(const CQorWexelPluginKaleidrift&) = delete;

  const KaleidriftParameterList& Parameters() const noexcept { return parameters_; }
  // The newest ready set of one entry of the scope, chosen at random; never blocks.
  KaleidriftResult GetNext(int scope);
  // Wakes the workers of the scope's entries.
  void Wake(int scope);

 private:
  struct Entry {
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<KaleidriftResult> queue;
    std::vector<KnowledgeRecord> records;
    std::thread worker;
  };

  void StopWorkers() noexcept;
  void WorkerLoop(int entry, std::mt19937 random);
  // Loads the entry's model file; null (the worker ends) when it cannot be used.
  std::unique_ptr<KaleidriftModel, void (*)(KaleidriftModel*)> LoadModel(int entry);
  KaleidriftResult Generate(const Entry& entry, KaleidriftModel& model, std::mt19937& random) const;

  const KaleidriftParameterList parameters_;
  const std::vector<std::string> modelPaths_;
  const KaleidriftScopes scopes_;
  const Options options_;
  std::atomic<bool> stop_{false};
  std::mutex randomMutex_;
  std::mt19937 random_;
  std::vector<std::unique_ptr<Entry>> entries_;
};

}  // namespace Qoravel::Kaleidrift
