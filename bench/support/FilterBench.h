// What the format benchmarks share: the voice they play at 48 kHz, the 8-note chord that plays
// the synthesizer, and the product's filter run alone in the same blocks, the figure each
// adapter is measured against.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "audio/dsp/MIDIEvent.h"
#include "product/filter/VocoderFilter.h"
#include "testing/Bench.h"

namespace FilterBench {

constexpr double kRate = 48000;
constexpr int kChord[] = {48, 55, 60, 64, 67, 71, 74, 79};

// Four seconds of a slowly swelling tone.
std::vector<float> Voice();
// The LV2 vocoders' carrier beside ours: a sawtooth chord as long as the voice.
std::vector<float> AnchorCarrier(std::size_t length);

struct EventList : Wexel::Audio::MIDI::IConstMIDIEvents {
  std::vector<Wexel::Audio::MIDI::CMIDIEvent> events;
  std::int32_t GetCount() const override { return std::int32_t(events.size()); }
  const Wexel::Audio::MIDI::IConstMIDIEvent& GetAt(int i) const override { return events[std::size_t(i)]; }
};

// The chord's note-ons at velocity 102.
EventList Chord();

// The product's defaults, but with MIDI playing the synthesizer.
void SetPlayingDefaults(SOLVARAVOCODER::CSOLVARAVOCODERFilter& filter);

// Times `process` once per block while the voice is fed block by block into `input` (room
// for `block` samples), looping over the voice as long as the timer asks.
template <class Process>
Bench::BlockFigures TimeVoice(const std::vector<float>& voice, float* input, int block, Process&& process) {
  const std::size_t blocks = voice.size() / std::size_t(block);
  Bench::BlockTimer timer(block / kRate);
  return timer.Run(
      blocks,
      [&](std::size_t b) {
        std::copy_n(voice.begin() + long((b % blocks) * std::size_t(block)), block, input);
        process();
      },
      0.5);
}

// Prints "<name>" for the filter alone in blocks of the given size, the chord held.
void FilterAlone(const std::string& name, int block);

}  // namespace FilterBench
