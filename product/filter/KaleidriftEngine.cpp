/*
 * Keeps a stock of generated parameter settings per model, so that a caller can take one without
 * waiting for a model to run. Each model has an entry with its recipes, a queue and a worker
 * thread; a scope is a list of entries to choose from. GetNext takes a result and wakes the worker
 * when the queue runs low; the worker then loads its model, generates a batch, appends it and lets
 * the model go. The entry's mutex guards the queue, while the recipes are fixed before the workers
 * start and are read without it.
 */
#include "product/filter/KaleidriftEngine.h"

#include <cmath>
#include <string>

#include "core/DebugOutput.h"
#include "platform/FileSystem.h"
#include "product/filter/KaleidriftModel.h"
#include "product/folders/DataFolders.h"

namespace Qoravel::Kaleidrift {

namespace {

// Far above what a model of the largest parameter list and accuracy takes.
constexpr std::size_t kMaxModelFileBytes = std::size_t(256) << 20;

// Uniform index below count; no draw for a single choice.
std::size_t Choose(std::size_t count, std::mt19937& random) {
  // An empty list gives 0 too, so callers must rule it out before they index with the result.
  if (count <= 1) return 0;
  return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
}

// Rounded by adding 0.5 and truncating; a value out of int's range is in no small range.
bool RoundsInto(float value, int low, int high) {
  // 5.5 becomes 6 and 8.49 becomes 8, but 8.5 becomes 9. Not a number fails the range test below.
  const double r = double(value) + 0.5;
  if (!(r > -1e9 && r < 1e9)) return false;
  const int rounded = int(r);
  return rounded >= low && rounded <= high;
}

}  // namespace

std::shared_ptr<CQorWexelPluginKaleidrift> CQorWexelPluginKaleidrift::GetInstance(
    const KaleidriftParameterList& parameters, const std::vector<std::string>& modelPaths,
    const KaleidriftScopes& scopes, const KaleidriftKnowledge& knowledge) {
  static std::mutex mutex;
  static std::weak_ptr<CQorWexelPluginKaleidrift> current;
  std::lock_guard<std::mutex> lock(mutex);
  // While somebody holds the engine, later callers get the same one and their arguments are
  // ignored. Only a weak reference is kept here, so the last holder's release destroys it, and the
  // next call builds anew.
  if (auto engine = current.lock()) return engine;
  auto engine = std::make_shared<CQorWexelPluginKaleidrift>(parameters, modelPaths, scopes, knowledge);
  current = engine;
  return engine;
}

CQorWexelPluginKaleidrift::CQorWexelPluginKaleidrift(KaleidriftParameterList parameters,
                                                     std::vector<std::string> modelPaths,
                                                     KaleidriftScopes scopes,
                                                     const KaleidriftKnowledge& knowledge, Options options)
    : parameters_(std::move(parameters)),
      modelPaths_(std::move(modelPaths)),
      scopes_(std::move(scopes)),
      options_(std::move(options)),
      random_(std::random_device{}()) {
  for (std::size_t e = 0; e < modelPaths_.size(); ++e) {
    entries_.push_back(std::make_unique<Entry>());
    if (e < knowledge.size())
      for (const std::string& text : knowledge[e]) ParseKnowledge(text, entries_.back()->records);
  }
  try {
    // Started only once the list of entries is complete, since the workers index it without a
    // lock. Each gets a generator of its own, seeded here, and never touches the shared one.
    for (std::size_t e = 0; e < entries_.size(); ++e)
      entries_[e]->worker =
          std::thread(&CQorWexelPluginKaleidrift::WorkerLoop, this, int(e), std::mt19937(random_()));
  } catch (...) {
    // A constructor that throws gets no destructor call, and destroying a thread that is still
    // joinable would end the process. Threads already started are therefore joined here.
    StopWorkers();
    throw;
  }
}

CQorWexelPluginKaleidrift::~CQorWexelPluginKaleidrift() { StopWorkers(); }

void CQorWexelPluginKaleidrift::StopWorkers() noexcept {
  stop_.store(true);
  for (auto& entry : entries_) {
    // Taking the lock orders the flag before a worker's next look at it.
    { std::lock_guard<std::mutex> lock(entry->mutex); }
    entry->wake.notify_all();
  }
  // A second loop, so that all workers are told to stop before the first is waited for. Entries
  // whose thread never started are not joinable.
  for (auto& entry : entries_)
    if (entry->worker.joinable()) entry->worker.join();
}

// Never waits for a result to be generated: a bad scope, a bad entry or an empty queue gives an
// empty result.
KaleidriftResult CQorWexelPluginKaleidrift::GetNext(int scope) {
  if (scope < 0 || std::size_t(scope) >= scopes_.size()) return {};
  const std::vector<int>& members = scopes_[std::size_t(scope)];
  if (members.empty()) return {};
  std::size_t pick = 0;
  if (members.size() > 1) {
    std::lock_guard<std::mutex> lock(randomMutex_);
    pick = Choose(members.size(), random_);
  }
  const int e = members[pick];
  if (e < 0 || std::size_t(e) >= entries_.size()) return {};
  Entry& entry = *entries_[std::size_t(e)];
  KaleidriftResult result;
  bool low;
  {
    std::lock_guard<std::mutex> lock(entry.mutex);
    if (!entry.queue.empty()) {
      // Taken from the back, so the newest result goes out first.
      result = std::move(entry.queue.back());
      entry.queue.pop_back();
    }
    low = entry.queue.size() < kRefillBelow;
  }
  if (low) entry.wake.notify_all();
  return result;
}

// Only a nudge: a worker whose queue is long enough finds its condition false and sleeps on.
void CQorWexelPluginKaleidrift::Wake(int scope) {
  if (scope < 0 || std::size_t(scope) >= scopes_.size()) return;
  for (const int e : scopes_[std::size_t(scope)])
    if (e >= 0 && std::size_t(e) < entries_.size()) entries_[std::size_t(e)]->wake.notify_all();
}

std::unique_ptr<KaleidriftModel, void (*)(KaleidriftModel*)> CQorWexelPluginKaleidrift::LoadModel(int e) {
  std::unique_ptr<KaleidriftModel, void (*)(KaleidriftModel*)> model(
      KaleidriftModelCreate(std::int64_t(parameters_.size()), 0), &KaleidriftModelFree);
  // Folder and model path are joined as they stand, so one of them must bring the separator.
  const std::string folder =
      options_.modelFolder.empty() ? SOLVARAVOCODER::GetMakerProgramDataFolder() : options_.modelFolder;
  const std::string path = folder + modelPaths_[std::size_t(e)];
  // Only a regular file of a bounded size: a FIFO or a device at the path never holds the worker.
  std::string bytes;
  if (Wexel::Platform::ReadRegularFile(path.c_str(), kMaxModelFileBytes, bytes) !=
      Wexel::Platform::FileReadResult::kRead) {
    Wexel::System::OutputDebugLine(("Kaleidrift: Can't load knowledge from path '" + path + "'.").c_str());
    model.reset();
    return model;
  }
  // Checked around the load as well, so that stopping need not wait for more than the step under
  // way.
  if (stop_.load()) return {nullptr, &KaleidriftModelFree};
  const std::uint64_t count = KaleidriftModelLoad(bytes.data(), bytes.size(), model.get());
  // A refused file or one for another parameter list ends the worker; the model layer has said why.
  if (stop_.load() || !KaleidriftModelIsLoaded(model.get()) || count != parameters_.size()) model.reset();
  return model;
}

void CQorWexelPluginKaleidrift::WorkerLoop(int e, std::mt19937 random) {
  Entry& entry = *entries_[std::size_t(e)];
  if (entry.records.empty()) {
    // Without a recipe nothing can be drawn: the entry stays empty.
    Wexel::System::OutputDebugLine(
        ("Kaleidrift: no knowledge for '" + modelPaths_[std::size_t(e)] + "'.").c_str());
    return;
  }
  while (!stop_.load()) {
    std::size_t length;
    {
      std::unique_lock<std::mutex> lock(entry.mutex);
      entry.wake.wait(lock, [&] { return stop_.load() || entry.queue.size() < kRefillBelow; });
      if (stop_.load()) return;
      // Only this worker adds to the queue, so by the time the batch is appended it can have
      // shrunk but not grown.
      length = entry.queue.size();
    }
    // Loaded and run without the lock, so GetNext is not held up meanwhile. If loading fails the
    // worker ends for good: what is queued is still handed out, then results are empty.
    const auto model = LoadModel(e);
    if (!model) return;
    std::vector<KaleidriftResult> made;
    const std::size_t wanted = length < kQueueTarget ? kQueueTarget - length : 1;
    for (std::size_t i = 0; i < wanted && !stop_.load(); ++i) made.push_back(Generate(entry, *model, random));
    if (stop_.load()) return;
    {
      std::lock_guard<std::mutex> lock(entry.mutex);
      for (auto& result : made) entry.queue.push_back(std::move(result));
      length = entry.queue.size();
    }
    entry.wake.notify_all();
    // Called on the worker thread with the entry's lock released.
    if (options_.appended) options_.appended(e, length);
  }
}

KaleidriftResult CQorWexelPluginKaleidrift::Generate(const Entry& entry, KaleidriftModel& model,
                                                     std::mt19937& random) const {
  const std::size_t n = parameters_.size();
  KaleidriftResult result{{}, std::vector<float>(n, 0.0f)};
  std::vector<int> modes(n, kModeSample);
  const KnowledgeRecord& record = entry.records[Choose(entry.records.size(), random)];
  result.name = record.name;

  // These pointers lead into the record, which does not change while the workers run.
  std::vector<const Assignment*> chosen;
  for (const Assignment& a : record.fixed) chosen.push_back(&a);
  for (const auto& [name, alternatives] : record.groups)
    if (!alternatives.empty())
      for (const Assignment& a : alternatives[Choose(alternatives.size(), random)]) chosen.push_back(&a);
  // Fixed assignments come first, then one alternative from each group, so where both name a
  // position the group's value stands.
  for (const Assignment* a : chosen) {
    // A recipe may name positions this parameter list does not have.
    if (a->position < 0 || std::size_t(a->position) >= n || a->values.empty()) continue;
    result.values[std::size_t(a->position)] = float(a->values[Choose(a->values.size(), random)]);
    modes[std::size_t(a->position)] = kModeAnchor;
  }

  KaleidriftModelRandomise(result.values.data(), modes.data(), record.iterations, false, &model);
  NeutraliseInactiveTypes(result.values.data(), n);

  bool plainFlag = false;
  for (const int flag : record.flags) plainFlag = plainFlag || flag == 0;
  // One zero among the flags is enough; a record without flags never gets here. The length test
  // covers index 16, the highest one written. Values from 5.5 up to just below 8.5 count as 6 to
  // 8.
  if (plainFlag && n > 16 && RoundsInto(result.values[9], 6, 8) && RoundsInto(result.values[11], 6, 8)) {
    result.values[15] = 1.0f;
    result.values[16] = 0.5f;
  }
  return result;
}

}  // namespace Qoravel::Kaleidrift
