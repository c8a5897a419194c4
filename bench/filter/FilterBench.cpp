// The whole vocoder filter at 48 kHz stereo, an 8-note chord on the built-in synthesizer, for
// each vocoder algorithm and block size, prepared for blocks of up to 8192 samples.

#include <cmath>
#include <string>
#include <vector>

#include "audio/dsp/AudioStream.h"
#include "audio/dsp/FilterProperties.h"
#include "audio/dsp/MIDIEvent.h"
#include "product/filter/VocoderFilter.h"
#include "testing/Bench.h"
#include "testing/FilterBlock.h"

using namespace Wexel::Audio::DSP;
using Wexel::Audio::MIDI::CMIDIEvent;

namespace {

constexpr double kRate = 48000;
constexpr int kMaxBlock = 8192;
constexpr int kStreamSeconds = 4;

// Owns its events and hands out references into the vector, which hold only until the vector
// changes. GetAt does no range check.
struct EventList : Wexel::Audio::MIDI::IConstMIDIEvents {
  std::vector<CMIDIEvent> events;
  std::int32_t GetCount() const override { return std::int32_t(events.size()); }
  const Wexel::Audio::MIDI::IConstMIDIEvent& GetAt(int i) const override { return events[std::size_t(i)]; }
};

// Builds a new filter for each combination, so no sound or state carries over from the case
// before.
void Case(int algorithm, int block) {
  const std::string name = "filter_alg" + std::to_string(algorithm) + "_block" + std::to_string(block);
  if (!Bench::Selected(name)) return;
  SOLVARAVOCODER::CSOLVARAVOCODERFilter filter;
  filter.Setup(kRate, FilterSetup{true, kMaxBlock});
  CFilterProperties properties;
  // The defaults are taken from the filter, so this comes first; the two settings below then
  // override them, and SetInputValues passes the whole set on.
  properties.ResetToDefaults(filter);
  properties.Params().SetAt(6, algorithm);  // "VOCODER ALGORITHM"
  properties.Params().SetAt(9, 1);          // "KEYBOARD MODE": MIDI plays the synthesizer
  filter.SetInputValues(properties);

  const int length = int(kRate) * kStreamSeconds;
  std::vector<float> voice(static_cast<std::size_t>(length));
  // A sine near 237 Hz whose level swings between 0 and 0.3 about 2.3 times a second, so the
  // vocoder sees a changing envelope.
  for (int i = 0; i < length; ++i)
    voice[std::size_t(i)] = 0.3f * float(std::sin(i * 0.031) * (0.5 + 0.5 * std::sin(i * 0.0003)));
  std::vector<float> left(static_cast<std::size_t>(block)), right(left), outL(left), outR(left);
  EventList chord, none;
  for (int note : {48, 55, 60, 64, 67, 71, 74, 79}) {
    CMIDIEvent e;
    // Note on, first MIDI channel, with velocity 100 in the third byte.
    e.GetData()[0] = 0x90;
    e.GetData()[1] = std::uint8_t(note);
    e.GetData()[2] = 100;
    e.SetSize(3);
    chord.events.push_back(e);
  }
  TestKit::FilterBlock host(left.data(), right.data(), outL.data(), outR.data(), block);
  FilterProcessData& data = host.data;
  data.inputEvents = &chord;
  filter.Process(data);  // the chord starts and sounds through every measured block
  // From here on the blocks carry no events: the chord is not struck again, and no note off ever
  // ends it.
  data.inputEvents = &none;

  // Whole blocks only: 192000 samples at 1024 give 187 blocks, and the last 512 samples go unused.
  const std::size_t blocks = std::size_t(length / block);
  // The time a block lasts in real time, for example 64 / 48000, about 1.33 ms.
  Bench::BlockTimer timer(block / kRate);
  const Bench::BlockFigures figures = timer.Run(
      blocks,
      [&](std::size_t b) {
        // The modulo wraps the block index, so an index beyond the count starts the voice again
        // instead of reading past its end.
        const std::size_t at = (b % blocks) * std::size_t(block);
        std::copy_n(voice.begin() + long(at), block, left.begin());
        std::copy_n(voice.begin() + long(at), block, right.begin());
        filter.Process(data);
        Bench::Keep(outL[0]);
      },
      0.5);
  Bench::Line(name).Add("algorithm", double(algorithm)).Add("block", double(block)).Add(figures);
}

}  // namespace

// An optional argument selects cases by name (see Bench::Selected).
int main(int argc, char** argv) {
  Bench::Start(argc, argv);
  for (int algorithm = 0; algorithm < 4; ++algorithm)
    for (int block : {32, 64, 256, 1024}) Case(algorithm, block);
  return 0;
}
