// What the format benchmarks share: the voice they play at 48 kHz, the 8-note chord that plays
// the synthesizer, and the product's filter run alone in the same blocks, the figure each
// adapter is measured against.
#pragma once

#include <string>
#include <vector>

#include "audio/dsp/MIDIEvent.h"
#include "product/filter/VocoderFilter.h"

namespace FilterBench {

constexpr double kRate = 48000;
constexpr int kChord[] = {48, 55, 60, 64, 67, 71, 74, 79};

// Four seconds of a slowly swelling tone.
std::vector<float> Voice();

struct EventList : Wexel::Audio::MIDI::IConstMIDIEvents {
  std::vector<Wexel::Audio::MIDI::CMIDIEvent> events;
  std::int32_t GetCount() const override { return std::int32_t(events.size()); }
  const Wexel::Audio::MIDI::IConstMIDIEvent& GetAt(int i) const override { return events[std::size_t(i)]; }
};

// The chord's note-ons at velocity 102.
EventList Chord();

// The product's defaults, but with MIDI playing the synthesizer.
void SetPlayingDefaults(SOLVARAVOCODER::CSOLVARAVOCODERFilter& filter);

// Prints "<name>" for the filter alone in blocks of the given size, the chord held.
void FilterAlone(const std::string& name, int block);

}  // namespace FilterBench
