// The AAX instance through the process procedure (every block through the algorithm object,
// the core and the bypass manager) beside the filter alone, at 48 kHz with an 8-note chord.

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "adapters/aax/AAXPluginParameters.h"
#include "audio/dsp/FilterProperties.h"
#include "audio/dsp/MIDIEvent.h"
#include "bench/support/FilterBench.h"
#include "product/filter/ParamTable.h"
#include "product/filter/VocoderFilter.h"
#include "testing/Bench.h"
#include "testing/FilterBlock.h"
#include "testing/aax/AAXTestHost.h"

using namespace Wexel::Audio::DSP;
using Wexel::Audio::MIDI::CMIDIEvent;

namespace {

using FilterBench::kChord;
using FilterBench::kRate;
using FilterBench::Voice;

// Times one block size. The instance is set up, the chord is started in a block of its own, and
// only then is the voice signal timed.
void Procedure(int block) {
  const std::string name = "aax_process_block" + std::to_string(block);
  if (!Bench::Selected(name)) return;
  std::unique_ptr<WexelExt::AAXPlugin::CAAXPluginParameters> instance(
      WexelExt::AAXPlugin::CAAXPluginParameters::CreateFromProduct());
  if (!instance) {
    std::fprintf(stderr, "bench_aax: the product gives no instance\n");
    return;
  }
  Wexel::Testing::CAAXTestController controller;
  // The rate and the block limit are in place before Initialize receives the controller.
  controller.sampleRate = float(kRate);
  controller.maxBlock = block;
  Wexel::Testing::CAAXTestAutomation automation;
  instance->Initialize(&controller, nullptr, &automation);
  std::string mode;
  // The parameter's index is one above its place in the product's table; its ID is fetched from
  // that index, since values are set by ID.
  instance->GetParameterIDFromIndex(1 + SOLVARAVOCODER::kKeyboardMode, &mode);
  instance->SetParameterNormalizedValue(mode.c_str(), 1.0);
  Wexel::Testing::CAAXTestBlock host(controller, 2, 2, block);
  // 0x90 is a note-on on the first channel, here with velocity 102.
  for (int note : kChord) host.midiIn.input.push_back({0, 3, {0x90, std::uint8_t(note), 102, 0}, false});
  host.Process(block);
  // No note-offs are sent, so the chord stays held; left in the list, the note-ons would still be
  // there for every timed block.
  host.midiIn.input.clear();
  const std::vector<float> voice = Voice();
  const Bench::BlockFigures figures = FilterBench::TimeVoice(voice, host.inputs[0].data(), block, [&] {
    // TimeVoice is given only the first input's buffer, so the callback copies it to the second.
    // The copy is part of the callback's cost.
    std::copy_n(host.inputs[0].begin(), block, host.inputs[1].begin());
    host.Process(block);
    Bench::Keep(host.outputs[0][0]);
  });
  Bench::Line(name).Add("block", double(block)).Add(figures);
}

}  // namespace

// An optional argument selects cases by name (see Bench::Selected).
int main(int argc, char** argv) {
  Bench::Start(argc, argv);
  for (int block : {64, 256}) {
    Procedure(block);
    // Run at the same block size as the procedure, so that the two lines can be compared.
    FilterBench::FilterAlone("aax_filter_alone_block" + std::to_string(block), block);
  }
  return 0;
}
