// The plug-in through its VST3 bundle (loaded by the headless host, every block through the
// component, the core and the bypass manager) beside the filter alone, at 48 kHz stereo with
// an 8-note chord, so that what the adapter and the core add per block is visible; and what the
// first blocks after activation allocate; and what one instance costs to create and to keep.
// Beside them, the LV2 vocoders of this machine at 48 kHz in blocks of 256, run by our LV2 host
// on the same block timer with the same voice (and a sawtooth chord as their carrier), and the
// bundle's CPU as a share of each; the bundle and the LV2 vocoders paced as a host's audio thread
// runs them, beside their back-to-back figures; and the filter's first blocks after set-up
// at 192 kHz in blocks of 32, each against its budget, and its steady blocks there; and the first
// block of the bundle in fresh processes there, on a host's audio thread.

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "audio/dsp/AudioStream.h"
#include "audio/dsp/FilterProperties.h"
#include "audio/dsp/MIDIEvent.h"
#include "bench/lv2host/Lv2Host.h"
#include "bench/support/FilterBench.h"
#include "product/filter/ParamTable.h"
#include "product/filter/VocoderFilter.h"
#include "testing/Bench.h"
#include "testing/FilterBlock.h"
#include "testing/vst3/VST3TestHost.h"

using namespace Wexel::Audio::DSP;
using Wexel::Audio::MIDI::CMIDIEvent;

namespace {

using FilterBench::AnchorCarrier;
using FilterBench::kChord;
using FilterBench::kRate;
using FilterBench::Voice;

// Returns the stream's rtf, 0 when the case did not run.
double Bundle(VST3TestHost::CModule& module, int block) {
  const std::string name = "vst3_bundle_block" + std::to_string(block);
  if (!Bench::Selected(name)) return 0.0;
  Steinberg::IPluginFactory* factory = module.GetFactory();
  std::string error;
  auto plugin = VST3TestHost::CPlugin::Create(factory, error);
  if (!plugin || !plugin->Start(kRate, block)) {
    std::fprintf(stderr, "bench_vst3: %s\n", plugin ? "the plug-in does not start" : error.c_str());
    factory->release();
    return 0.0;
  }
  const std::vector<float> voice = Voice();
  std::vector<float> left(static_cast<std::size_t>(block)), outL(left), outR(left);
  const float* ins[2] = {left.data(), left.data()};
  float* outs[2] = {outL.data(), outR.data()};
  VST3TestHost::CEventList chord;
  for (int note : kChord) chord.NoteOn(0, 0, note, 0.8f);
  // MIDI notes play the synthesizer; the chord sounds through every measured block.
  VST3TestHost::CParameterChanges keyboard;
  keyboard.Add(Steinberg::Vst::ParamID(plugin->FindParameter("KEYBOARD MODE")), 0, 1.0);
  // The first blocks after activation: the host read the latency at activation, and they
  // neither allocate nor move it. The engines settle into the chord meanwhile.
  const auto atActivation = plugin->Processor()->getLatencySamples();
  std::size_t firstAllocations = 0;
  {
    TestKit::AllocationScope scope;
    plugin->Process(ins, 2, outs, 2, block, &keyboard, &chord);
    for (int b = 0; b < 16; ++b) plugin->Process(ins, 2, outs, 2, block);
    firstAllocations = scope.Count();
  }
  Bench::Line(name + "_first_blocks")
      .Add("blocks", 17.0)
      .Add("allocs", double(firstAllocations))
      .Add("latency_moved", plugin->Processor()->getLatencySamples() != atActivation ? 1.0 : 0.0);

  const Bench::BlockFigures figures = FilterBench::TimeVoice(voice, left.data(), block, [&] {
    plugin->Process(ins, 2, outs, 2, block);
    Bench::Keep(outL[0]);
  });
  Bench::Line(name).Add("block", double(block)).Add(figures);
  plugin.reset();
  factory->release();
  return figures.rtf;
}

// The machine's load average over the last minute, 0 when unknown.
double LoadAverage() {
  double load = 0.0;
  std::ifstream("/proc/loadavg") >> load;
  return load;
}

// Resident memory of the process in MB.
double ResidentMB() {
  long pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The bytes malloc holds free in its arenas, in MB: pages the process keeps though no instance
// uses them.
double ArenaFreeMB() { return double(mallinfo2().fordblks) / (1024.0 * 1024.0); }

// What one instance costs a host: the time to create it, to create and start it, to its first
// processed block, and the resident memory of the first and of one more instance at a rate, for
// a host's maximum block, beside the live heap and what malloc holds free after each (the process
// keeps pages freed by earlier instances), all without our host's own bus buffers. The process's
// first case runs before any other instance, so that its first is the first.
void Instances(VST3TestHost::CModule& module, double rate, int maxBlock) {
  const std::string name =
      rate == kRate ? "vst3_instance_block" + std::to_string(maxBlock)
                    : "vst3_instance_" + std::to_string(int(rate)) + "_block" + std::to_string(maxBlock);
  if (!Bench::Selected(name)) return;
  Steinberg::IPluginFactory* factory = module.GetFactory();
  const int block = std::min(maxBlock, 256);
  std::vector<float> in(std::size_t(block), 0.1f), outL(in), outR(in);
  const float* ins[2] = {in.data(), in.data()};
  float* outs[2] = {outL.data(), outR.data()};
  std::vector<std::unique_ptr<VST3TestHost::CPlugin>> plugins;
  double createMs[2] = {0, 0}, startedMs[2] = {0, 0}, firstBlockMs[2] = {0, 0};
  double residentMB[2] = {0, 0}, heapMB[2] = {0, 0}, arenaFreeMB[2] = {0, 0};
  const double before = ResidentMB();
  double hostTotalMB = 0.0;
  for (int k = 0; k < 2; ++k) {
    const double start = ResidentMB();
    const long long heapStart = TestKit::LiveHeapBytes();
    std::string error;
    const auto made = std::chrono::steady_clock::now();
    auto plugin = VST3TestHost::CPlugin::Create(factory, error);
    createMs[k] = MillisecondsSince(made);
    if (!plugin || !plugin->Start(rate, maxBlock)) {
      std::fprintf(stderr, "bench_vst3: %s\n", plugin ? "the plug-in does not start" : error.c_str());
      factory->release();
      return;
    }
    startedMs[k] = MillisecondsSince(made);
    plugin->Process(ins, 2, outs, 2, block);
    firstBlockMs[k] = MillisecondsSince(made);
    // Without the bus buffers of our host, which it fills with zeros.
    const double hostMB = double(plugin->HostBufferBytes()) / (1024.0 * 1024.0);
    hostTotalMB += hostMB;
    residentMB[k] = ResidentMB() - start - hostMB;
    heapMB[k] = double(TestKit::LiveHeapBytes() - heapStart) / (1024.0 * 1024.0) - hostMB;
    arenaFreeMB[k] = ArenaFreeMB();
    plugins.push_back(std::move(plugin));
  }
  Bench::Line(name)
      .Add("rate", rate)
      .Add("max_block", double(maxBlock))
      .Add("create_ms", createMs[0])
      .Add("create_next_ms", createMs[1])
      .Add("create_start_ms", startedMs[0])
      .Add("create_start_next_ms", startedMs[1])
      .Add("first_block_ms", firstBlockMs[0])
      .Add("rss_first_mb", residentMB[0])
      .Add("rss_next_mb", residentMB[1])
      .Add("rss_both_mb", ResidentMB() - before - hostTotalMB)
      .Add("heap_first_mb", heapMB[0])
      .Add("heap_next_mb", heapMB[1])
      .Add("arena_free_first_mb", arenaFreeMB[0])
      .Add("arena_free_both_mb", arenaFreeMB[1])
      .Add("load1", LoadAverage());
  plugins.clear();
  factory->release();
}

// The first blocks of a filter just set up, the chord arriving with the first: the worst of the
// first 64 as a fraction of the block's duration (the best of a few fresh filters, so that one
// preemption is not the figure).
void FirstBlocks(double rate, int block) {
  const std::string name =
      "vst3_filter_first_blocks_" + std::to_string(static_cast<int>(rate)) + "_block" + std::to_string(block);
  if (!Bench::Selected(name)) return;
  constexpr int kBlocks = 64;
  constexpr int kRuns = 5;
  std::vector<float> in(static_cast<std::size_t>(block)), outL(in), outR(in);
  double first = 0.0, worst = 0.0;
  for (int r = 0; r < kRuns; ++r) {
    SOLVARAVOCODER::CSOLVARAVOCODERFilter filter;
    filter.Setup(rate, FilterSetup{true, block});
    FilterBench::SetPlayingDefaults(filter);
    FilterBench::EventList chord = FilterBench::Chord(), none;
    TestKit::FilterBlock host(in.data(), in.data(), outL.data(), outR.data(), block);
    double runFirst = 0.0, runWorst = 0.0;
    for (int b = 0; b < kBlocks; ++b) {
      for (int i = 0; i < block; ++i) in[std::size_t(i)] = 0.3f * float(std::sin((b * block + i) * 0.0078));
      host.data.inputEvents = b == 0 ? &chord : &none;
      const double t0 = Bench::ThreadSeconds();
      filter.Process(host.data);
      const double t = (Bench::ThreadSeconds() - t0) / (block / rate);
      if (b == 0) runFirst = t;
      runWorst = std::max(runWorst, t);
    }
    if (r == 0 || runWorst < worst) {
      worst = runWorst;
      first = runFirst;
    }
  }
  Bench::Line(name).Add("first", first).Add("max", worst).Add("blocks", double(kBlocks));
}

// The filter at 192 kHz in blocks of 32, the chord held, over the voice (a second of it at this
// rate): rtf, p99 and max against the block's budget, and the dearest block that recurs over
// fresh filters on the same stream (see Bench::RecurringWorst), since on a shared machine one
// pass's single dearest block is mostly the machine's.
void SteadyBlocks(double rate, int block) {
  const std::string name =
      "vst3_filter_alone_" + std::to_string(static_cast<int>(rate)) + "_block" + std::to_string(block);
  if (!Bench::Selected(name)) return;
  const std::vector<float> voice = Voice();
  const std::size_t blocks = voice.size() / std::size_t(block);
  std::vector<float> in(static_cast<std::size_t>(block)), outL(in), outR(in);
  FilterBench::EventList chord = FilterBench::Chord(), none;
  TestKit::FilterBlock host(in.data(), in.data(), outL.data(), outR.data(), block);
  auto blockAt = [&](SOLVARAVOCODER::CSOLVARAVOCODERFilter& filter, std::size_t b) {
    std::copy_n(voice.begin() + long((b % blocks) * std::size_t(block)), block, in.begin());
    filter.Process(host.data);
  };
  // Set up, the chord in the first block, then a quarter of the stream unmeasured.
  auto fresh = [&] {
    auto filter = std::make_unique<SOLVARAVOCODER::CSOLVARAVOCODERFilter>();
    filter->Setup(rate, FilterSetup{true, block});
    FilterBench::SetPlayingDefaults(*filter);
    host.data.inputEvents = &chord;
    for (std::size_t b = 0; b < blocks / 4; ++b) {
      blockAt(*filter, b);
      host.data.inputEvents = &none;
    }
    return filter;
  };
  const double blockSeconds = block / rate;
  auto filter = fresh();
  Bench::BlockTimer timer(blockSeconds);
  const Bench::BlockFigures figures = timer.Run(blocks, [&](std::size_t b) { blockAt(*filter, b); });
  const double recurring = Bench::RecurringWorst(3, [&](std::vector<double>& times) {
    auto one = fresh();
    for (std::size_t b = 0; b < blocks; ++b) {
      const double t0 = Bench::ThreadSeconds();
      blockAt(*one, b);
      times.push_back(Bench::ThreadSeconds() - t0);
    }
  });
  Bench::Keep(outL[0]);
  Bench::Line(name).Add("block", double(block)).Add(figures).Add("max_recurring", recurring / blockSeconds);
}

// The LV2 vocoders on the bundle's voice in blocks of 256; the bundle's rtf as a share of each.
void Anchors(double bundleRtf) {
  constexpr int kBlock = 256;
  const std::vector<float> voice = Voice();
  const std::vector<float> carrier = AnchorCarrier(voice.size());
  for (const Bench::Lv2::Anchor& anchor : Bench::Lv2::Anchors()) {
    const std::string name = "vst3_anchor_" + anchor.name + "_block256";
    if (!Bench::Selected(name)) continue;
    const Bench::Lv2::Run run = Bench::Lv2::Process(anchor, voice, carrier, kRate, kBlock, true);
    if (!run.ok) {
      std::printf("BENCH name=%s skipped=1 reason=%s\n", name.c_str(), run.reason.c_str());
      continue;
    }
    Bench::Line line(name);
    line.Add("block", double(kBlock)).Add(run.figures);
    if (bundleRtf > 0.0 && run.figures.rtf > 0.0) line.Add("bundle_share", bundleRtf / run.figures.rtf);
  }
}

// A host's audio thread, started before the plug-in is loaded: it waits until it is handed a
// block, runs it and gives back its thread CPU time, so that its core holds nothing of what
// the set-up thread ran.
class CAudioThread {
 public:
  CAudioThread() : m_thread([this] { Run(); }) {}
  ~CAudioThread() {
    Hand({});
    m_thread.join();
  }
  // Seconds of the audio thread's CPU time in block(); waits for it.
  double Time(std::function<void()> block) {
    Hand(std::move(block));
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [&] { return !m_block; });
    return m_seconds;
  }

 private:
  void Hand(std::function<void()> block) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_block = std::move(block);
    m_stop = !m_block;
    m_changed.notify_all();
  }
  void Run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
      m_changed.wait(lock, [&] { return m_block || m_stop; });
      if (m_stop) return;
      const double t0 = Bench::ThreadSeconds();
      m_block();
      m_seconds = Bench::ThreadSeconds() - t0;
      m_block = nullptr;
      m_changed.notify_all();
    }
  }
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::function<void()> m_block;
  bool m_stop = false;
  double m_seconds = 0.0;
  std::thread m_thread;
};

// One fresh process's first block through the bundle at 192 kHz in blocks of 32, the chord
// arriving with it, on a host's audio thread: loads the bundle, creates and starts an instance
// and hands its first block to the audio thread; then does the same for a second instance.
// Prints the two blocks' thread CPU times in microseconds (what the children of
// FreshFirstBlocks run).
int FreshFirstBlockChild(const char* bundle) {
  constexpr double kFreshRate = 192000.0;
  constexpr int kBlock = 32;
  CAudioThread audio;
  std::string error;
  auto module = VST3TestHost::CModule::Load(bundle, error);
  if (!module) return 1;
  Steinberg::IPluginFactory* factory = module->GetFactory();
  std::vector<float> in(kBlock), outL(in), outR(in);
  for (int i = 0; i < kBlock; ++i) in[std::size_t(i)] = 0.3f * float(std::sin(i * 0.0078));
  const float* ins[2] = {in.data(), in.data()};
  float* outs[2] = {outL.data(), outR.data()};
  VST3TestHost::CEventList chord;
  for (int note : kChord) chord.NoteOn(0, 0, note, 0.8f);
  std::vector<std::unique_ptr<VST3TestHost::CPlugin>> plugins;
  double firsts[2] = {0.0, 0.0};
  for (double& first : firsts) {
    auto plugin = VST3TestHost::CPlugin::Create(factory, error);
    if (!plugin || !plugin->Start(kFreshRate, kBlock)) return 1;
    VST3TestHost::CParameterChanges keyboard;
    keyboard.Add(Steinberg::Vst::ParamID(plugin->FindParameter("KEYBOARD MODE")), 0, 1.0);
    first = audio.Time([&] { plugin->Process(ins, 2, outs, 2, kBlock, &keyboard, &chord); });
    plugins.push_back(std::move(plugin));
  }
  std::printf("%.3f %.3f\n", firsts[0] * 1e6, firsts[1] * 1e6);
  plugins.clear();
  factory->release();
  return 0;
}

// Runs this program afresh as FreshFirstBlockChild, without a shell; its two figures (the
// first instance's and the second's), 0 when it failed.
std::pair<double, double> RunFreshChild(const char* bundle) {
  const char* args[] = {"bench_vst3", "--fresh-first-block", bundle, nullptr};
  std::string out;
  double first = 0.0, next = 0.0;
  if (!Bench::ChildOutput("/proc/self/exe", args, out) ||
      std::sscanf(out.c_str(), "%lf %lf", &first, &next) != 2)
    return {0.0, 0.0};
  return {first, next};
}

// The first block a host sees after loading the bundle, in fresh processes (each a new run of
// this program), run on a host's audio thread: the median and the dearest over the runs against
// the block's budget, and in how many runs it went over; the same for a second instance's first
// block in each process; the machine's load beside them.
void FreshFirstBlocks(const char* bundle) {
  const std::string name = "vst3_bundle_first_block_fresh_192000_block32";
  if (!Bench::Selected(name)) return;
  constexpr int kRuns = 9;
  constexpr double kBudgetUs = 32 / 192000.0 * 1e6;
  std::vector<double> firsts, nexts;
  const double loadBefore = LoadAverage();
  for (int r = 0; r < kRuns; ++r) {
    const auto [first, next] = RunFreshChild(bundle);
    if (first <= 0.0) continue;
    firsts.push_back(first);
    nexts.push_back(next);
  }
  if (firsts.empty()) return;
  Bench::Line line(name);
  line.Add("runs", double(firsts.size()));
  for (auto [key, times] : {std::pair{"", &firsts}, std::pair{"next_", &nexts}}) {
    std::sort(times->begin(), times->end());
    const auto over = std::count_if(times->begin(), times->end(), [&](double us) { return us > kBudgetUs; });
    const std::string prefix = key;
    line.Add((prefix + "median").c_str(), (*times)[times->size() / 2] / kBudgetUs)
        .Add((prefix + "max").c_str(), times->back() / kBudgetUs)
        .Add((prefix + "median_us").c_str(), (*times)[times->size() / 2])
        .Add((prefix + "over_budget").c_str(), double(over));
  }
  line.Add("budget_us", kBudgetUs)
      .Add("load1_before", loadBefore)
      .Add("load1_after", LoadAverage())
      .Add("cores", double(std::thread::hardware_concurrency()));
}

// The bundle in blocks of 256 with the chord playing, beside the LV2 vocoders, back to back and
// paced as a host's audio thread runs it (see Bench::Lv2::PacedComparison): five alternated
// rounds of a second of audio each way.
void Paced(VST3TestHost::CModule& module) {
  constexpr int kBlock = 256;
  Steinberg::IPluginFactory* factory = module.GetFactory();
  std::string error;
  auto plugin = VST3TestHost::CPlugin::Create(factory, error);
  if (!plugin || !plugin->Start(kRate, kBlock)) {
    std::fprintf(stderr, "bench_vst3: %s\n", plugin ? "the plug-in does not start" : error.c_str());
    factory->release();
    return;
  }
  const std::vector<float> voice = Voice();
  const std::vector<float> carrier = AnchorCarrier(voice.size());
  const std::size_t voiceBlocks = voice.size() / kBlock;
  std::vector<float> left(kBlock), outL(left), outR(left);
  const float* ins[2] = {left.data(), left.data()};
  float* outs[2] = {outL.data(), outR.data()};
  VST3TestHost::CEventList chord;
  for (int note : kChord) chord.NoteOn(0, 0, note, 0.8f);
  VST3TestHost::CParameterChanges keyboard;
  keyboard.Add(Steinberg::Vst::ParamID(plugin->FindParameter("KEYBOARD MODE")), 0, 1.0);
  plugin->Process(ins, 2, outs, 2, kBlock, &keyboard, &chord);
  for (int b = 0; b < 16; ++b) plugin->Process(ins, 2, outs, 2, kBlock);
  Bench::PacedRounds rounds;
  const int ours = rounds.Add("bundle", [&](std::size_t b) {
    std::copy_n(voice.begin() + long((b % voiceBlocks) * kBlock), kBlock, left.begin());
    plugin->Process(ins, 2, outs, 2, kBlock);
    Bench::Keep(outL[0]);
  });
  Bench::Lv2::PacedComparison(rounds, {ours}, "vst3_", "_block256", voice, carrier, kRate, kBlock, 5,
                              std::size_t(kRate / kBlock));
  plugin.reset();
  factory->release();
}

}  // namespace

// An optional argument selects cases by name (see Bench::Selected). VST3_BENCH_BUNDLE in the
// environment names another bundle (a copy of an earlier build, to alternate against).
int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--fresh-first-block") return FreshFirstBlockChild(argv[2]);
  Bench::Start(argc, argv);
  std::string error;
  const char* given = std::getenv("VST3_BENCH_BUNDLE");
  const char* bundle = given != nullptr && *given != '\0' ? given : VST3_BENCH_BUNDLE;
  // Before this process loads the bundle: the children's loads are their own.
  FreshFirstBlocks(bundle);
  auto module = VST3TestHost::CModule::Load(bundle, error);
  if (!module) {
    std::fprintf(stderr, "bench_vst3: %s\n", error.c_str());
    return 1;
  }
  for (int maxBlock : {256, 1024, 8192}) Instances(*module, kRate, maxBlock);
  Instances(*module, 192000.0, 32);
  double bundleRtf = 0.0;
  for (int block : {64, 256, 1024}) {
    const double rtf = Bundle(*module, block);
    if (block == 256) bundleRtf = rtf;
    FilterBench::FilterAlone("vst3_filter_alone_block" + std::to_string(block), block);
  }
  Anchors(bundleRtf);
  Paced(*module);
  FirstBlocks(192000.0, 32);
  SteadyBlocks(192000.0, 32);
  return 0;
}
