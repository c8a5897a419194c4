// Polyphonic voice manager: note events to per-voice frequency, trigger and envelope commands.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "product/dsp/EventMessages.h"
#include "product/dsp/Processor.h"

namespace Qor::Core {

enum class SynthVoiceState : std::int32_t {
  Free = 0,
  Held = 1,             // key down, sounding
  Released = 2,         // key up, envelope releasing
  Parked = 3,           // legato: key down, waiting behind the note that sounds
  PedalHeld = 4,        // key up, kept by the sustain pedal
  ParkedPedalHeld = 5,  // a parked note kept by the pedal
};

// One voice: a generator with "Frequency" and "Trigger" parameters that renders the voice from
// the input signal, and an envelope with some of "Attack", "Hold", "Decay", "Sustain" and
// "Release" that shapes it and reports EnvelopeEnded when its release has died away.
struct SynthVoice {
  std::unique_ptr<Processor> generator;
  std::unique_ptr<Processor> envelope;
  // Indices of the recognised parameter buffers, -1 when the processor has none.
  int frequencyIndex = -1;
  int triggerIndex = -1;
  int attackIndex = -1;
  int holdIndex = -1;
  int decayIndex = -1;
  int sustainIndex = -1;
  int releaseIndex = -1;
  std::size_t numGeneratorRecognised = 0;
  std::size_t numEnvelopeRecognised = 0;
  std::uint64_t note = 0;
  SynthVoiceState state = SynthVoiceState::Free;
  float glideFrequency = 0.0f;  // Hz, -1 when no glide runs
  std::uint64_t age = 0;        // samples while sounding or waiting
  bool frequencyChanged = false;
  bool triggerChanged = false;
};

// Allocates and steals voices (free first, else the oldest of the first "Voices In Use"),
// plays one voice legato with glide when "Mono Legato On", keeps notes with the sustain
// pedal, applies pitch bend and "Master Tuning" per block, runs every voice on a copy of the
// input and returns the sum. Parameters 0..8: "Voices In Use", "Mono Legato On", "Glide",
// "Attack", "Hold", "Decay", "Sustain", "Release", "Master Tuning"; then the voices' other
// parameters, one block per voice (every voice takes the first block's values).
class Synth : public Processor {
 public:
  Synth();
  ~Synth() override;

  // Takes both processors; voices are added before Prepare.
  void AddVoice(std::unique_ptr<Processor> generator, std::unique_ptr<Processor> envelope);
  void RemoveAllVoices();

  ProcessingSpec Prepare(ProcessingSpec spec, const std::vector<double>& settings) override;
  Block* Process(Block* block) noexcept override;
  void ParametersChanged() override;
  bool HandleEvent(const Event::Msg& event) override;

  std::size_t GetNumVoices() const noexcept { return m_voices.size(); }
  const SynthVoice& GetVoice(std::size_t i) const { return m_voices[i]; }

 private:
  bool StartNote(const Event::NoteOn& event) noexcept;
  bool StopNote(const Event::NoteOff& event) noexcept;
  void FreeVoice(std::size_t v) noexcept;
  void ResetAllVoices() noexcept;
  void ApplyTuning(std::vector<float>& frequency) noexcept;
  void SendEnvelopeOn(const Event::Msg& event, float velocity, std::size_t v) noexcept;
  void SendEnvelopeOff(const Event::Msg& event, std::size_t v) noexcept;
  std::vector<float>* Buffer(Processor& p, int index) noexcept;
  // Grows buf to length within its capacity, new samples repeating the last value.
  static void ResizeRepeat(std::vector<float>& buf, std::int64_t length) noexcept;
  static void ResizeRepeat(std::vector<std::int32_t>& buf, std::int64_t length) noexcept;
  bool Legato() const noexcept;

  std::vector<SynthVoice> m_voices;
  std::vector<Block> m_voiceBuffers;
  std::vector<float> m_noteValues;
  bool m_noteValuesChanged = false;
  std::vector<float> m_bendValues;
  bool m_bendValuesChanged = false;
  std::vector<std::int32_t> m_pedalValues;  // 1 = pedal up, 0 = down
  bool m_pedalValuesChanged = false;
};

}  // namespace Qor::Core
