// What a host's load and unload of each module leaves behind: the module loaded, one instance
// made, started and run for a few blocks, closed, and the module unloaded, again and again. After
// a few cycles of warm-up (the C library's and the X and font libraries' own start-up), each
// line gives the resident memory and the live heap the process gained per cycle.
// Beside them, a fresh process's dlopen of the VST3 and the stereo VST2 module, as a host's scan
// meets it: its time and the libraries it maps besides the module. CYCLES_VST3_BUNDLE,
// CYCLES_VST2_STEREO and CYCLES_VST2_MONO in the environment name other copies of the modules.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "testing/AllocCounter.h"
#include "testing/Bench.h"
#include "testing/vst2/VST2TestHost.h"
#include "testing/vst3/VST3TestHost.h"

namespace {

constexpr int kWarmUp = 3;
constexpr int kCycles = 10;
constexpr float kRate = 48000.0f;
constexpr int kBlock = 256;

bool Vst2Cycle(const char* path) {
  std::string error;
  auto module = VST2TestHost::CModule::Load(path, error);
  if (!module) return false;
  auto plugin = VST2TestHost::CPlugin::Create(*module);
  if (!plugin) return false;
  plugin->Start(kRate, kBlock);
  const auto channels = std::size_t(plugin->Effect()->numInputs);
  std::vector<std::vector<float>> in(channels, std::vector<float>(kBlock, 0.1f));
  std::vector<std::vector<float>> out(2, std::vector<float>(kBlock));
  for (int b = 0; b < 8; ++b) plugin->Process(in, out, kBlock);
  return true;
}

bool Vst3Cycle(const char* path) {
  std::string error;
  auto module = VST3TestHost::CModule::Load(path, error);
  if (!module) return false;
  Steinberg::IPluginFactory* factory = module->GetFactory();
  {
    auto plugin = VST3TestHost::CPlugin::Create(factory, error);
    if (!plugin || !plugin->Start(kRate, kBlock)) {
      factory->release();
      return false;
    }
    std::vector<float> in(kBlock, 0.1f), outL(kBlock), outR(kBlock);
    const float* ins[2] = {in.data(), in.data()};
    float* outs[2] = {outL.data(), outR.data()};
    for (int b = 0; b < 8; ++b) plugin->Process(ins, 2, outs, 2, kBlock);
  }
  factory->release();
  return true;
}

// The module's path: the environment variable of that name (a copy of an earlier build, to
// compare against), or the build's own.
const char* PathOf(const char* variable, const char* built) {
  const char* given = std::getenv(variable);
  return given != nullptr && *given != '\0' ? given : built;
}

template <typename Cycle>
void Cycles(const std::string& name, Cycle&& cycle) {
  if (!Bench::Selected(name)) return;
  for (int k = 0; k < kWarmUp; ++k) {
    if (!cycle()) {
      std::printf("BENCH name=%s skipped=1 reason=does_not_load\n", name.c_str());
      return;
    }
  }
  const double rss = Bench::ResidentMb();
  const long long heap = TestKit::LiveHeapBytes();
  for (int k = 0; k < kCycles; ++k) cycle();
  Bench::Line(name)
      .Add("cycles", double(kCycles))
      .Add("rss_kb_per_cycle", (Bench::ResidentMb() - rss) * 1024.0 / kCycles)
      .Add("heap_bytes_per_cycle", double(TestKit::LiveHeapBytes() - heap) / kCycles);
}

}  // namespace

// Runs the load child (LoadChild.cpp) on one module, without a shell.
bool RunLoadChild(const char* path, double& ms, double& libraries) {
  const char* args[] = {CYCLES_LOAD_CHILD, path, nullptr};
  std::string out;
  return Bench::ChildOutput(CYCLES_LOAD_CHILD, args, out) &&
         std::sscanf(out.c_str(), "%lf %lf", &ms, &libraries) == 2;
}

// The median dlopen time and the libraries it maps, over fresh processes.
void FreshLoads(const std::string& name, const char* path) {
  if (!Bench::Selected(name)) return;
  std::vector<double> times, libraries;
  for (int k = 0; k < 7; ++k) {
    double ms = 0, count = 0;
    if (!RunLoadChild(path, ms, count)) continue;
    times.push_back(ms);
    libraries.push_back(count);
  }
  if (times.empty()) {
    std::printf("BENCH name=%s skipped=1 reason=does_not_load\n", name.c_str());
    return;
  }
  std::sort(times.begin(), times.end());
  std::sort(libraries.begin(), libraries.end());
  Bench::Line(name)
      .Add("runs", double(times.size()))
      .Add("dlopen_ms", times[times.size() / 2])
      .Add("libraries", libraries[libraries.size() / 2]);
}

// An optional argument selects cases by name (see Bench::Selected).
int main(int argc, char** argv) {
  Bench::Start(argc, argv);
  const char* vst3 = PathOf("CYCLES_VST3_BUNDLE", CYCLES_VST3_BUNDLE);
  const char* stereo = PathOf("CYCLES_VST2_STEREO", CYCLES_VST2_STEREO);
  const char* mono = PathOf("CYCLES_VST2_MONO", CYCLES_VST2_MONO);
  const std::string vst3Module = std::string(vst3) + "/Contents/x86_64-linux/SOLVARA VOCODER LITO.so";
  FreshLoads("module_load_fresh_vst3", vst3Module.c_str());
  FreshLoads("module_load_fresh_vst2_stereo", stereo);
  Cycles("module_cycles_vst3", [&] { return Vst3Cycle(vst3); });
  Cycles("module_cycles_vst2_stereo", [&] { return Vst2Cycle(stereo); });
  Cycles("module_cycles_vst2_mono", [&] { return Vst2Cycle(mono); });
  return 0;
}
