/*
 * Makes the test signals and times the product's filter on them, block by block. FilterAlone
 * starts the chord in one untimed block, then swaps in an empty event list and lets TimeVoice
 * refill the input buffer before each timed call. The filter, buffers and event lists live in that
 * one function, because the process data points at them throughout.
 */
#include "bench/support/FilterBench.h"

#include <algorithm>
#include <cmath>

#include "audio/dsp/FilterProperties.h"
#include "product/filter/ParamTable.h"
#include "testing/Bench.h"
#include "testing/FilterBlock.h"

namespace FilterBench {

using namespace Wexel::Audio::DSP;

std::vector<float> Voice() {
  constexpr int kSeconds = 4;
  const int length = int(kRate) * kSeconds;
  std::vector<float> voice(static_cast<std::size_t>(length));
  // At 48 kHz the tone is about 237 Hz and its swell about 2.3 Hz; the swell factor stays within 0
  // to 1, so the peak is 0.3.
  for (int i = 0; i < length; ++i)
    voice[std::size_t(i)] = 0.3f * float(std::sin(i * 0.031) * (0.5 + 0.5 * std::sin(i * 0.0003)));
  return voice;
}

std::vector<float> AnchorCarrier(std::size_t length) {
  std::vector<float> carrier(length, 0.0f);
  for (int note : {48, 55, 60, 64}) {
    const double f = 440.0 * std::pow(2.0, (note - 69) / 12.0);
    // The phase comes from the sample index, so no rounding error builds up; four saws of 0.1 stay
    // within ±0.4.
    for (std::size_t i = 0; i < carrier.size(); ++i)
      carrier[i] += 0.1f * float(2.0 * std::fmod(double(i) * f / kRate, 1.0) - 1.0);
  }
  return carrier;
}

EventList Chord() {
  EventList chord;
  for (int note : kChord) {
    Wexel::Audio::MIDI::CMIDIEvent e;
    // A three-byte note-on on the first MIDI channel.
    e.GetData()[0] = 0x90;
    e.GetData()[1] = std::uint8_t(note);
    e.GetData()[2] = 102;
    e.SetSize(3);
    chord.events.push_back(e);
  }
  return chord;
}

void SetPlayingDefaults(SOLVARAVOCODER::CSOLVARAVOCODERFilter& filter) {
  CFilterProperties properties;
  // Defaults go in first, or they would overwrite the keyboard mode.
  properties.ResetToDefaults(filter);
  properties.Params().SetAt(SOLVARAVOCODER::kKeyboardMode, 1);
  filter.SetInputValues(properties);
}

void FilterAlone(const std::string& name, int block) {
  if (!Bench::Selected(name)) return;
  SOLVARAVOCODER::CSOLVARAVOCODERFilter filter;
  filter.Setup(kRate, FilterSetup{true, block});
  const std::vector<float> voice = Voice();
  std::vector<float> left(static_cast<std::size_t>(block)), outL(left), outR(left);
  EventList chord = Chord(), none;
  SetPlayingDefaults(filter);
  // Both input channels read the same buffer, the one TimeVoice fills.
  TestKit::FilterBlock host(left.data(), left.data(), outL.data(), outR.data(), block);
  FilterProcessData& data = host.data;
  data.inputEvents = &chord;
  filter.Process(data);
  data.inputEvents = &none;
  const Bench::BlockFigures figures = TimeVoice(voice, left.data(), block, [&] {
    filter.Process(data);
    Bench::Keep(outL[0]);
  });
  Bench::Line(name).Add("block", double(block)).Add(figures);
}

}  // namespace FilterBench
