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
#include "product/filter/ParamTable.h"
#include "product/filter/VocoderFilter.h"
#include "testing/Bench.h"
#include "testing/FilterBlock.h"
#include "testing/aax/AAXTestHost.h"

using namespace Wexel::Audio::DSP;
using Wexel::Audio::MIDI::CMIDIEvent;

namespace {

constexpr double kRate = 48000;
constexpr int kStreamSeconds = 4;
constexpr int kChord[] = {48, 55, 60, 64, 67, 71, 74, 79};

std::vector<float> Voice() {
  const int length = int(kRate) * kStreamSeconds;
  std::vector<float> voice(static_cast<std::size_t>(length));
  for (int i = 0; i < length; ++i)
    voice[std::size_t(i)] = 0.3f * float(std::sin(i * 0.031) * (0.5 + 0.5 * std::sin(i * 0.0003)));
  return voice;
}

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
  controller.sampleRate = float(kRate);
  controller.maxBlock = block;
  Wexel::Testing::CAAXTestAutomation automation;
  instance->Initialize(&controller, nullptr, &automation);
  std::string mode;
  instance->GetParameterIDFromIndex(1 + SOLVARAVOCODER::kKeyboardMode, &mode);
  instance->SetParameterNormalizedValue(mode.c_str(), 1.0);
  Wexel::Testing::CAAXTestBlock host(controller, 2, 2, block);
  for (int note : kChord) host.midiIn.input.push_back({0, 3, {0x90, std::uint8_t(note), 102, 0}, false});
  host.Process(block);
  host.midiIn.input.clear();
  const std::vector<float> voice = Voice();
  const std::size_t blocks = voice.size() / std::size_t(block);
  Bench::BlockTimer timer(block / kRate);
  const Bench::BlockFigures figures = timer.Run(
      blocks,
      [&](std::size_t b) {
        std::copy_n(voice.begin() + long((b % blocks) * std::size_t(block)), block, host.inputs[0].begin());
        std::copy_n(host.inputs[0].begin(), block, host.inputs[1].begin());
        host.Process(block);
        Bench::Keep(host.outputs[0][0]);
      },
      0.5);
  Bench::Line(name).Add("block", double(block)).Add(figures);
}

struct EventList : Wexel::Audio::MIDI::IConstMIDIEvents {
  std::vector<CMIDIEvent> events;
  std::int32_t GetCount() const override { return std::int32_t(events.size()); }
  const Wexel::Audio::MIDI::IConstMIDIEvent& GetAt(int i) const override { return events[std::size_t(i)]; }
};

void FilterAlone(int block) {
  const std::string name = "aax_filter_alone_block" + std::to_string(block);
  if (!Bench::Selected(name)) return;
  SOLVARAVOCODER::CSOLVARAVOCODERFilter filter;
  filter.Setup(kRate, FilterSetup{true, block});
  const std::vector<float> voice = Voice();
  std::vector<float> left(static_cast<std::size_t>(block)), outL(left), outR(left);
  EventList chord, none;
  for (int note : kChord) {
    CMIDIEvent e;
    e.GetData()[0] = 0x90;
    e.GetData()[1] = std::uint8_t(note);
    e.GetData()[2] = 102;
    e.SetSize(3);
    chord.events.push_back(e);
  }
  CFilterProperties properties;
  properties.ResetToDefaults(filter);
  properties.Params().SetAt(SOLVARAVOCODER::kKeyboardMode, 1);
  filter.SetInputValues(properties);
  TestKit::FilterBlock host(left.data(), left.data(), outL.data(), outR.data(), block);
  host.data.inputEvents = &chord;
  filter.Process(host.data);
  host.data.inputEvents = &none;
  const std::size_t blocks = voice.size() / std::size_t(block);
  Bench::BlockTimer timer(block / kRate);
  const Bench::BlockFigures figures = timer.Run(
      blocks,
      [&](std::size_t b) {
        std::copy_n(voice.begin() + long((b % blocks) * std::size_t(block)), block, left.begin());
        filter.Process(host.data);
        Bench::Keep(outL[0]);
      },
      0.5);
  Bench::Line(name).Add("block", double(block)).Add(figures);
}

}  // namespace

// An optional argument selects cases by name (see Bench::Selected).
int main(int argc, char** argv) {
  Bench::Start(argc, argv);
  for (int block : {64, 256}) {
    Procedure(block);
    FilterAlone(block);
  }
  return 0;
}
