// The plug-in core around the vocoder filter at 48 kHz stereo in 64-sample blocks: the whole
// block cycle as an adapter drives it beside the filter alone, so that the core's own cost per
// block shows; the first blocks after set-up; the state's save and load time and size; a user
// preset folder of 1000 presets scanned.
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plugin/AudioPluginInternals.h"
#include "product/filter/ProductHooks.h"
#include "product/filter/VocoderFilter.h"
#include "serialization/XmlDataObject.h"
#include "testing/AllocCounter.h"
#include "testing/Bench.h"
#include "testing/CoreTestAdapter.h"
#include "testing/FilterBlock.h"
#include "testing/ThreadFakes.h"

using namespace Wexel;
using namespace Wexel::Audio::Plugin;
namespace fs = std::filesystem;

namespace {

constexpr double kRate = 48000;
constexpr int kBlock = 64;
constexpr int kSeconds = 4;

// A fixed test signal, the same on every run: a sine of 0.031 rad per sample, about 237 Hz at 48
// kHz, under a slow gain that swings between 0 and 1 about 2.3 times a second. The peak stays
// within 0.3.
std::vector<float> Voice(int length) {
  std::vector<float> voice(static_cast<std::size_t>(length));
  for (int i = 0; i < length; ++i)
    voice[std::size_t(i)] = 0.3f * float(std::sin(i * 0.031) * (0.5 + 0.5 * std::sin(i * 0.0003)));
  return voice;
}

PluginDescription ProductDescription() {
  PluginDescription description;
  description.filter = SOLVARAVOCODER::CreateFilter();
  description.productInfo = SOLVARAVOCODER::GetPluginProductInfo();
  description.packageInfo = SOLVARAVOCODER::GetPluginPackageInfo();
  SOLVARAVOCODER::GetPluginOptions(description.options);
  return description;
}

const int kChord[] = {48, 55, 60, 64, 67, 71, 74, 79};

// Returns the core's real-time factor, or 0 when the case is not selected. The chord and the 16
// warm-up blocks match those in FilterAlone, since main subtracts the two figures.
double CoreBlocks(IStaticSettings& settings) {
  if (!Bench::Selected("core_cycle_block64")) return 0;
  WexelTest::FakeTimerProvider timers;
  CAudioPluginInternalsBase core(ProductDescription(), &settings, "VST3", &timers);
  PluginTest::CTestAdapter adapter(core);
  adapter.Setup(kRate, kBlock);
  // 0x90 is a MIDI note-on, here with velocity 100. The notes are sent once and no note-off
  // follows, so the chord is held through the whole measurement.
  for (int note : kChord) adapter.Send(PluginTest::Midi(0x90, std::uint8_t(note), 100));
  adapter.Process(kBlock);
  const auto voice = Voice(int(kRate) * kSeconds);
  // Warm-up: the engines settle into the chord before anything is counted.
  for (int b = 0; b < 16; ++b) adapter.Process(kBlock);
  const std::size_t blocks = voice.size() / kBlock;
  // The range of the parameter at index 3, which the loop moves by the same index. It alternates
  // between two values: at blocks 0 and 32 it gets the minimum plus half the maximum, at 16 and 48
  // the minimum.
  const auto& info = core.GetInputParamInfos().GetAt(3);
  Bench::BlockTimer timer(kBlock / kRate);
  const auto figures = timer.Run(
      blocks,
      [&](std::size_t b) {
        // The voice holds 192000 samples, exactly 3000 blocks. The wrap keeps the read inside it
        // if the timer passes a higher block number: 3000 starts again at sample 0.
        const std::size_t at = (b % blocks) * kBlock;
        std::copy_n(voice.begin() + long(at), kBlock, adapter.in[0].begin());
        std::copy_n(voice.begin() + long(at), kBlock, adapter.in[1].begin());
        // A parameter moves every 16th block, as automation would.
        if (b % 16 == 0) adapter.Change(3, info.GetMin() + 0.5 * double(b % 32 == 0) * info.GetMax());
        adapter.Process(kBlock);
        Bench::Keep(adapter.out[0][0]);
      },
      0.5);
  Bench::Line("core_cycle_block64").Add("block", double(kBlock)).Add(figures);
  return figures.rtf;
}

double FilterAlone() {
  if (!Bench::Selected("filter_alone_block64")) return 0;
  using namespace Wexel::Audio::DSP;
  SOLVARAVOCODER::CSOLVARAVOCODERFilter filter;
  filter.Setup(kRate, FilterSetup{true, kBlock});
  std::vector<float> left(kBlock), right(kBlock), outL(kBlock), outR(kBlock);
  TestKit::FilterBlock host(left.data(), right.data(), outL.data(), outR.data(), kBlock);
  PluginTest::CEventList chord, none;
  for (int note : kChord) chord.events.push_back(PluginTest::Midi(0x90, std::uint8_t(note), 100));
  FilterProcessData& data = host.data;
  data.inputEvents = &chord;
  filter.Process(data);
  // An empty list replaces the chord after one block; left in place, the same note-ons would be
  // handed to the filter again in each block.
  data.inputEvents = &none;
  for (int b = 0; b < 16; ++b) filter.Process(data);
  const auto voice = Voice(int(kRate) * kSeconds);
  const std::size_t blocks = voice.size() / kBlock;
  Bench::BlockTimer timer(kBlock / kRate);
  const auto figures = timer.Run(
      blocks,
      [&](std::size_t b) {
        const std::size_t at = (b % blocks) * kBlock;
        // These copies are timed here just as in CoreBlocks, so they drop out when main subtracts
        // one factor from the other.
        std::copy_n(voice.begin() + long(at), kBlock, left.begin());
        std::copy_n(voice.begin() + long(at), kBlock, right.begin());
        filter.Process(data);
        Bench::Keep(outL[0]);
      },
      0.5);
  Bench::Line("filter_alone_block64").Add("block", double(kBlock)).Add(figures);
  return figures.rtf;
}

// What a host meets right after set-up, once for each algorithm the filter kept from before
// it: the allocations of the first blocks (the chord arrives with the first) and how often the
// latency the core reports differs from the one the host read at set-up.
void FirstBlocksAfterSetup(IStaticSettings& settings) {
  if (!Bench::Selected("core_first_blocks_after_setup")) return;
  WexelTest::FakeTimerProvider timers;
  // One core serves all four set-ups, so each after the first starts from what the previous
  // algorithm left behind.
  CAudioPluginInternalsBase core(ProductDescription(), &settings, "VST3", &timers);
  PluginTest::CTestAdapter adapter(core);
  const auto voice = Voice(kBlock);
  std::size_t allocations = 0;
  int changes = 0;
  for (int algorithm = 0; algorithm < 4; ++algorithm) {
    // The algorithm is set before Setup, so that set-up already finds it; set afterwards, the
    // switch would fall into the counted blocks.
    adapter.inputs.GetAt(1 + SOLVARAVOCODER::kAlgorithm).SetValue(algorithm);
    adapter.Setup(kRate, kBlock, false);
    const int reported = core.GetFilter()->GetLatency();
    for (auto& channel : adapter.in) std::copy(voice.begin(), voice.end(), channel.begin());
    // The chord is sent before the counting scope opens: allocations made by Send stay out of the
    // figure, those made while Process handles the notes go in.
    for (int note : kChord) adapter.Send(PluginTest::Midi(0x90, std::uint8_t(note), 100));
    TestKit::AllocationScope scope;
    for (int b = 0; b < 4; ++b) {
      adapter.Process(kBlock);
      changes += adapter.latency != reported;
    }
    allocations += scope.Count();
  }
  Bench::Line("core_first_blocks_after_setup")
      .Add("setups", 4.0)
      .Add("allocs", double(allocations))
      .Add("latency_changes", double(changes));
}

void State(IStaticSettings& settings) {
  if (!Bench::Selected("core_state")) return;
  WexelTest::FakeTimerProvider timers;
  CAudioPluginInternalsBase core(ProductDescription(), &settings, "VST3", &timers);
  PluginTest::CTestAdapter adapter(core);
  adapter.Setup(kRate, kBlock);
  // Filled by the save runs and parsed by the load runs, so saving has to be timed first. It ends
  // up with the text of the last save, whose length is the reported size.
  std::string text;
  const int runs = 200;
  const double save = Bench::TimeBest(runs, [&] {
    Serialization::CXmlDataObject document("Preset");
    core.WritePluginState(document);
    char* printed = nullptr;
    document.SaveToString(printed);
    text = printed;
    delete[] printed;
  });
  const double load = Bench::TimeBest(runs, [&] {
    Serialization::CXmlDataObject document("Preset");
    document.Parse(text.c_str());
    core.ReadPluginState(document);
  });
  Bench::Line("core_state")
      .Add("save_ms", save * 1e3)
      .Add("load_ms", load * 1e3)
      .Add("xml_bytes", double(text.size()));
}

void PresetScan(IStaticSettings& settings, const std::string& home) {
  if (!Bench::Selected("core_preset_scan_1000")) return;
  const std::string folder = settings.GetDataPath().GetUserPresetsFolder();
  for (int bank = 0; bank < 10; ++bank)
    for (int i = 0; i < 100; ++i) {
      // Joined without a separator, so folder has to end in one. Bank 3, file 7 becomes "Bank
      // 3/Preset 7.preset" inside it.
      const std::string dir = folder + "Bank " + std::to_string(bank);
      fs::create_directories(dir);
      // The temporary stream closes at the end of the statement, so each file is written out
      // before the scan starts.
      std::ofstream(dir + "/Preset " + std::to_string(i) + ".preset")
          << "<?xml version=\"1.0\"?>\n<Preset version=\"4\"><inputParams count=\"12\" "
             "p3=\"0.5\"/></Preset>\n";
    }
  WexelTest::FakeTimerProvider timers;
  CAudioPluginInternalsBase core(ProductDescription(), &settings, "VST3", &timers);
  const double scan = Bench::TimeBest(20, [&] { core.RescanUserPresets(); });
  Bench::Line("core_preset_scan_1000")
      .Add("presets", double(core.GetUserPresets().GetCount()))
      .Add("banks", double(core.GetPresetBankStarts().size()))
      .Add("scan_ms", scan * 1e3);
  (void)home;
}

}  // namespace

int main(int argc, char** argv) {
  Bench::Start(argc, argv);
  // The user's folders go to a temporary home, left behind for no one.
  char pattern[] = "/tmp/wexel-core-bench-XXXXXX";
  // mkdtemp writes the final name into pattern itself, so it has to be a modifiable array and is
  // copied to home only afterwards.
  if (!mkdtemp(pattern)) return 1;
  const std::string home = pattern;
  // Both variables are set before the settings object is built, so that anything it looks up
  // through them lands in the temporary home.
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
  const std::string plugins = home + "/plugins";
  fs::create_directories(plugins + "/SOLVARA VOCODER LITO VST3 data/Presets");
  CStaticSettings settings(new CAudioPluginDllFilePaths((plugins + "/SOLVARA VOCODER LITO VST3.so").c_str(),
                                                        SOLVARAVOCODER::GetPluginPackageInfo()));
  const double filterRtf = FilterAlone();
  const double coreRtf = CoreBlocks(settings);
  // Needs both cases, as either returns 0 when deselected. Factors turn into time through the
  // block's length: 0.05 for the core and 0.04 for the filter leave 0.01 of 1333 µs, about 13.3 µs
  // per block.
  if (filterRtf > 0 && coreRtf > 0)
    Bench::Line("core_own_cost_block64").Add("us_per_block", (coreRtf - filterRtf) * kBlock / kRate * 1e6);
  FirstBlocksAfterSetup(settings);
  State(settings);
  PresetScan(settings, home);
  fs::remove_all(home);
  return 0;
}
