// What a steady block of the plug-in touches, for a memory tracer to map to its owners: the
// bundle played as bench_vst3's paced case plays it (blocks of 256 at 48 kHz, the chord held,
// the voice looped), with a store to a marker word before each traced block, and every heap
// block still held at the window written out with the return addresses of its allocation.
// Run natively it prints the pages a block references and its time back to back and with the
// caches emptied first, and the pages a block of each installed LV2 vocoder references; under a
// tracer (see trace.sh beside it) the marker's stores split the trace into blocks.

#include <dlfcn.h>
#include <execinfo.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/lv2host/Lv2Host.h"
#include "bench/support/FilterBench.h"
#include "testing/Bench.h"
#include "testing/vst3/VST3TestHost.h"

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace {

constexpr int kFrames = 12;
struct Record {
  std::uintptr_t address;  // 0: empty, 1: freed
  std::size_t size;
  std::size_t order;  // the allocation's place among all those recorded
  void* frames[kFrames];
};
constexpr std::size_t kSlots = std::size_t(1) << 20;
Record g_records[kSlots];
bool g_recording = false;
std::size_t g_order = 0;
bool g_stacks = true;  // off under a tracer, where unwinding would cost more than the whole run
__thread bool t_inside = false;

std::size_t Slot(std::uintptr_t a) { return (a >> 4) * 0x9E3779B97F4A7C15ull >> 44; }

void Remember(void* p, std::size_t size) {
  if (p == nullptr || !g_recording || t_inside) return;
  t_inside = true;
  const auto a = reinterpret_cast<std::uintptr_t>(p);
  for (std::size_t i = Slot(a), n = 0; n < kSlots; i = (i + 1) & (kSlots - 1), ++n) {
    Record& r = g_records[i];
    if (r.address > 1 && r.address != a) continue;
    r.address = a;
    r.size = size;
    r.order = g_order++;
    std::memset(r.frames, 0, sizeof r.frames);
    if (g_stacks) backtrace(r.frames, kFrames);
    break;
  }
  t_inside = false;
}

void Forget(void* p) {
  if (p == nullptr) return;
  const auto a = reinterpret_cast<std::uintptr_t>(p);
  for (std::size_t i = Slot(a), n = 0; n < kSlots; i = (i + 1) & (kSlots - 1), ++n) {
    Record& r = g_records[i];
    if (r.address == 0) return;
    if (r.address == a) {
      r.address = 1;
      return;
    }
  }
}

}  // namespace

extern "C" {
void* malloc(std::size_t n) {
  void* p = __libc_malloc(n);
  Remember(p, n);
  return p;
}
void* calloc(std::size_t c, std::size_t n) {
  void* p = __libc_calloc(c, n);
  Remember(p, c * n);
  return p;
}
void* realloc(void* old, std::size_t n) {
  Forget(old);
  void* p = __libc_realloc(old, n);
  Remember(p, n);
  return p;
}
void* memalign(std::size_t a, std::size_t n) {
  void* p = __libc_memalign(a, n);
  Remember(p, n);
  return p;
}
void* aligned_alloc(std::size_t a, std::size_t n) { return memalign(a, n); }
int posix_memalign(void** out, std::size_t a, std::size_t n) {
  *out = memalign(a, n);
  return *out == nullptr ? 12 : 0;
}
void free(void* p) {
  Forget(p);
  __libc_free(p);
}
}

volatile std::uint64_t g_blockMarker = 0;

namespace {

void WriteRecords(const char* path) {
  FILE* f = std::fopen(path, "w");
  if (f == nullptr) return;
  FILE* maps = std::fopen("/proc/self/maps", "r");
  char line[4096];
  while (maps != nullptr && std::fgets(line, sizeof line, maps) != nullptr) std::fprintf(f, "MAP %s", line);
  if (maps != nullptr) std::fclose(maps);
  for (const Record& r : g_records) {
    if (r.address <= 1) continue;
    std::fprintf(f, "ALLOC %lx %zu %zu", static_cast<unsigned long>(r.address), r.size, r.order);
    for (void* frame : r.frames) {
      if (frame != nullptr) std::fprintf(f, " %lx", reinterpret_cast<unsigned long>(frame));
    }
    std::fprintf(f, "\n");
  }
  std::fprintf(f, "MARKER %lx\n", reinterpret_cast<unsigned long>(&g_blockMarker));
  std::fclose(f);
}

}  // namespace

namespace {

// The median over nine blocks: a block that meets a huge page or another thread's pages stands
// out, and a mean would carry it.
double MedianTouchedKb(const std::function<void()>& block) {
  std::vector<double> kb;
  for (int i = 0; i < 9; ++i) kb.push_back(Bench::TouchedKb(block));
  std::sort(kb.begin(), kb.end());
  return kb[kb.size() / 2];
}

// The LV2 vocoders' pages a block references, measured as ours is, in the same run.
void Anchors(const std::vector<float>& voice) {
  const std::vector<float> carrier = FilterBench::AnchorCarrier(voice.size());
  for (const Bench::Lv2::Anchor& anchor : Bench::Lv2::Anchors()) {
    const std::string name = "working_set_anchor_" + anchor.name + "_block256";
    Bench::Lv2::Player player = Bench::Lv2::Open(anchor, voice, carrier, FilterBench::kRate, 256);
    if (!player.block) {
      std::printf("BENCH name=%s skipped=1 reason=%s\n", name.c_str(), player.reason.c_str());
      continue;
    }
    std::size_t b = 0;
    for (; b < 200; ++b) player.block(b);
    Bench::Line(name).Add("touched_kb_per_block", MedianTouchedKb([&] { player.block(b++); }));
  }
}

}  // namespace

// Arguments: the number of blocks to trace (8 unless given), where to write the heap's records
// (none unless given), the blocks played before (200 unless given) and 0 to leave the records'
// stacks out (a run under valgrind's none tool lays the heap out as the tracer's run does, and
// gives them).
int main(int argc, char** argv) {
  if (argc == 1) Bench::Start(argc, argv);
  const int traced = argc > 1 ? std::atoi(argv[1]) : 8;
  const char* recordsPath = argc > 2 ? argv[2] : nullptr;
  const int before = argc > 3 ? std::atoi(argv[3]) : 200;
  g_stacks = !(argc > 4 && std::string(argv[4]) == "0");
  {
    void* warm[2];
    backtrace(warm, 2);  // loads the unwinder before the first record
  }
  g_recording = recordsPath != nullptr;
  std::string error;
  const char* given = std::getenv("VST3_BENCH_BUNDLE");
  auto module =
      VST3TestHost::CModule::Load(given != nullptr && *given != '\0' ? given : VST3_BENCH_BUNDLE, error);
  if (!module) {
    std::fprintf(stderr, "working_set_trace: %s\n", error.c_str());
    return 1;
  }
  constexpr int kBlock = 256;
  Steinberg::IPluginFactory* factory = module->GetFactory();
  auto plugin = VST3TestHost::CPlugin::Create(factory, error);
  if (!plugin || !plugin->Start(FilterBench::kRate, kBlock)) {
    std::fprintf(stderr, "working_set_trace: the plug-in does not start\n");
    return 1;
  }
  const std::vector<float> voice = FilterBench::Voice();
  const std::size_t voiceBlocks = voice.size() / kBlock;
  std::vector<float> left(kBlock), outL(left), outR(left);
  const float* ins[2] = {left.data(), left.data()};
  float* outs[2] = {outL.data(), outR.data()};
  VST3TestHost::CEventList chord;
  for (int note : FilterBench::kChord) chord.NoteOn(0, 0, note, 0.8f);
  VST3TestHost::CParameterChanges keyboard;
  keyboard.Add(Steinberg::Vst::ParamID(plugin->FindParameter("KEYBOARD MODE")), 0, 1.0);
  plugin->Process(ins, 2, outs, 2, kBlock, &keyboard, &chord);
  std::size_t b = 0;
  auto block = [&] {
    std::copy_n(voice.begin() + long((b++ % voiceBlocks) * kBlock), kBlock, left.begin());
    plugin->Process(ins, 2, outs, 2, kBlock);
    Bench::Keep(outL[0]);
  };
  for (int i = 0; i < before; ++i) block();
  g_recording = false;
  if (recordsPath != nullptr) WriteRecords(recordsPath);
  for (int i = 0; i < traced; ++i) {
    g_blockMarker = std::uint64_t(i) + 1;
    block();
  }
  g_blockMarker = 0;
  const double kb = MedianTouchedKb(block);
  // A block's time after the caches were emptied, and back to back: medians of the thread's clock.
  auto median = [&](bool cold) {
    std::vector<double> times;
    for (int i = 0; i < 301; ++i) {
      if (cold) Bench::EvictCaches();
      const double start = Bench::ThreadSeconds();
      block();
      times.push_back(Bench::ThreadSeconds() - start);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2] * 1e6;
  };
  const double warmUs = median(false), coldUs = median(true);
  Bench::Line("working_set_block256")
      .Add("traced_blocks", double(traced))
      .Add("touched_kb_per_block", kb)
      .Add("warm_us", warmUs)
      .Add("cold_us", coldUs);
  plugin.reset();
  factory->release();
  if (recordsPath == nullptr) Anchors(voice);
  return 0;
}
