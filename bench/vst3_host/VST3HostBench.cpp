// The product hosted as a VST3 plug-in by our host (bundle, adapter, audio processor with its
// parameter collection, chunking and MIDI conversion) beside the headless test host driving the
// same bundle, at 48 kHz stereo with a chord, so that what our hosting adds per block shows;
// and what making the test plug-in costs, its bus probing included.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "audio/dsp/AudioStream.h"
#include "audio/dsp/MIDIEvent.h"
#include "bench/support/FilterBench.h"
#include "plugin-host/vst3/VST3PluginAdapter.h"
#include "testing/Bench.h"
#include "testing/vst3/VST3TestHost.h"

using namespace Wexel::Audio;
using FilterBench::kChord;
using FilterBench::kRate;
using FilterBench::Voice;

namespace {

// Each ID names the class to create from its bundle's factory, so it has to match the one that the
// bundle registers.
const Steinberg::FUID kProductClass(0xC2A16E1D, 0x984C404B, 0xA03AC12B, 0xBB1C4C87);
const Steinberg::FUID kFixtureClass(0x5E7A11C0, 0xF1C7A3E5, 0x0B0E5EAD, 0x64DE1A75);

// Returns the rtf for main's ratio, or 0 when the case is not selected or the plug-in cannot be
// created or started.
double TestHost(int block) {
  const std::string name = "vst3_host_testhost_block" + std::to_string(block);
  if (!Bench::Selected(name)) return 0.0;
  std::string error;
  auto module = VST3TestHost::CModule::Load(VST3_BENCH_BUNDLE, error);
  // A failed load leaves the factory null, which in turn leaves the plug-in null, so the single
  // check below covers all three steps.
  Steinberg::IPluginFactory* factory = module ? module->GetFactory() : nullptr;
  auto plugin = factory ? VST3TestHost::CPlugin::Create(factory, error) : nullptr;
  if (!plugin || !plugin->Start(kRate, block)) {
    std::fprintf(stderr, "bench_vst3_host: %s\n", error.c_str());
    if (factory) factory->release();
    return 0.0;
  }
  const std::vector<float> voice = Voice();
  std::vector<float> left(static_cast<std::size_t>(block)), outL(left), outR(left);
  // Both input channels point at one buffer, so TimeVoice has only that one to fill for a stereo
  // input.
  const float* ins[2] = {left.data(), left.data()};
  float* outs[2] = {outL.data(), outR.data()};
  VST3TestHost::CEventList chord;
  for (int note : kChord) chord.NoteOn(0, 0, note, 0.8f);
  VST3TestHost::CParameterChanges keyboard;
  keyboard.Add(Steinberg::Vst::ParamID(plugin->FindParameter("KEYBOARD MODE")), 0, 1.0);
  // The mode change and the chord go in with this unmeasured block. The timed calls pass neither,
  // and the notes stay held because no note-off is sent.
  plugin->Process(ins, 2, outs, 2, block, &keyboard, &chord);
  const Bench::BlockFigures figures = FilterBench::TimeVoice(voice, left.data(), block, [&] {
    plugin->Process(ins, 2, outs, 2, block);
    Bench::Keep(outL[0]);
  });
  Bench::Line(name).Add("block", double(block)).Add(figures);
  // The instance is destroyed before the factory reference is released, and the module, a local
  // declared earlier, goes last at the return.
  plugin.reset();
  factory->release();
  return figures.rtf;
}

// Repeats TestHost's case through our adapter with the same voice, chord and block size, so that
// the two rtf figures can be divided. It too returns 0 when there is no figure.
double OurHost(int block) {
  const std::string name = "vst3_host_ours_block" + std::to_string(block);
  if (!Bench::Selected(name)) return 0.0;
  auto adapter = VST3Host::CVST3PluginAdapter::Create(VST3_BENCH_BUNDLE, kProductClass);
  if (!adapter) {
    std::fprintf(stderr, "bench_vst3_host: the product's bundle cannot be hosted\n");
    return 0.0;
  }
  // The processor is reached by reference through the adapter, which must stay alive for as long
  // as the processor is used.
  VST3Host::CVST3AudioProcessor& processor = adapter->AudioProcessor();
  DSP::FilterSetup setup;
  setup.maxBlockSize = block;
  processor.Setup(kRate, setup);
  auto& params = processor.Params();
  // The parameter is found by its name and set to its own maximum, the counterpart of the
  // normalized 1.0 that TestHost sends.
  for (int i = 0; i < params.GetTotalCount(); ++i)
    if (std::string(params.Item(i).GetConstInfo().GetName()) == "KEYBOARD MODE")
      params.Item(i).SetValue(params.Item(i).GetConstInfo().GetMax());

  const std::vector<float> voice = Voice();
  std::vector<float> left(static_cast<std::size_t>(block)), outL(left), outR(left);
  DSP::CAudioStream ins[2] = {{left.data(), block}, {left.data(), block}};
  DSP::CAudioStream outs[2] = {{outL.data(), block}, {outR.data(), block}};
  DSP::CAudioStreams inputs(2, ins), outputs(2, outs);
  std::vector<MIDI::CMIDIEvent> notes;
  for (int note : kChord) {
    MIDI::CMIDIEvent on;
    on.GetData()[0] = 0x90;
    on.GetData()[1] = std::uint8_t(note);
    // 102 of 127 is about 0.803, close to the 0.8 velocity that TestHost gives its notes.
    on.GetData()[2] = 102;
    notes.push_back(on);
  }
  MIDI::CMIDIEventCollection chord(int(notes.size()), notes.data());
  DSP::FilterProcessData data;
  data.inputs = &inputs;
  data.outputs = &outputs;
  data.sampleCount = block;
  data.inputEvents = &chord;
  processor.Process(data);
  // Without this the same data would deliver the chord's note-ons again in every timed block.
  data.inputEvents = nullptr;
  const Bench::BlockFigures figures = FilterBench::TimeVoice(voice, left.data(), block, [&] {
    processor.Process(data);
    Bench::Keep(outL[0]);
  });
  Bench::Line(name).Add("block", double(block)).Add(figures);
  return figures.rtf;
}

void FixtureInstances() {
  const std::string name = "vst3_host_fixture_instantiate";
  if (!Bench::Selected(name)) return;
  constexpr int kRuns = 20;
  double best = 1e300, total = 0;
  for (int r = 0; r < kRuns; ++r) {
    const auto start = std::chrono::steady_clock::now();
    auto adapter = VST3Host::CVST3PluginAdapter::Create(VST3_FIXTURE_BUNDLE, kFixtureClass);
    // Taken before the adapter goes out of scope at the end of the round, so closing the plug-in
    // is not counted.
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!adapter) {
      std::fprintf(stderr, "bench_vst3_host: the test plug-in's bundle cannot be hosted\n");
      // One failed round ends the case without a line, so a printed mean is always over all 20
      // runs.
      return;
    }
    best = std::min(best, ms);
    total += ms;
  }
  Bench::Line(name).Add("runs", double(kRuns)).Add("best_ms", best).Add("mean_ms", total / kRuns);
}

}  // namespace

int main(int argc, char** argv) {
  Bench::Start(argc, argv);
  for (int block : {64, 256}) {
    const double theirs = TestHost(block);
    const double ours = OurHost(block);
    // Skipped when either case gave 0, for example when only one of them was selected. A higher
    // rtf means more processing time: 0.012 over 0.010 gives 1.2, or 20 percent more per block in
    // our host.
    if (theirs > 0 && ours > 0)
      Bench::Line("vst3_host_over_testhost_block" + std::to_string(block)).Add("rtf_ratio", ours / theirs);
  }
  FixtureInstances();
  return 0;
}
