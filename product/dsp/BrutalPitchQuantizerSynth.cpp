/*
 * Runs a layer of pitch-looping voices at twice the caller's rate. Process passes the block
 * through zero stuffer, filter, synth, filter and sample dropper in turn. Parameters and events
 * arrive in the caller's terms, so ParametersChanged maps them to the inner synth's numbering and
 * HandleEvent rescales event times before they are forwarded. Prepare builds the voices first and
 * sizes their shared ring pool last.
 */
#include "product/dsp/BrutalPitchQuantizerSynth.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "product/dsp/LinASExpREnvelope.h"

namespace Qor {

using Core::Block;
using Core::ProcessingSpec;

namespace {

constexpr std::size_t kNumSynthParameters = 9;

}  // namespace

BrutalPitchQuantizerSynth::BrutalPitchQuantizerSynth() : Core::Processor(8, {{"Max Voices", ""}}, {64.0}) {
  m_handledEventTypes = m_synth.GetHandledEventTypes();
  AddEventRoute(&m_synth, m_handledEventTypes);
}

BrutalPitchQuantizerSynth::~BrutalPitchQuantizerSynth() = default;

ProcessingSpec BrutalPitchQuantizerSynth::Prepare(ProcessingSpec spec, const std::vector<double>& settings) {
  PrepareBase(8, spec, settings);
  // Preparing again would otherwise add a second set of voices to the first.
  m_synth.RemoveAllVoices();
  const std::uint64_t voices = Core::SettingToCount(m_settings[0]);
  std::size_t stored = 0;
  for (std::uint64_t v = 0; v < voices; ++v) {
    auto generator = std::make_unique<BrutalPitchQuantizerDelayMorph>();
    // Has to come before the synth is prepared, because a generator without a pool allocates a
    // ring of its own.
    generator->UseRingPool(&m_ringPool);
    m_synth.AddVoice(std::move(generator), std::make_unique<LinASExpREnvelope>());
  }
  m_stuffer.Prepare(spec, {2.0});
  // Everything after the zero stuffer sees blocks of 2n samples at twice the rate: prepared
  // for twice the block size, so that nothing grows on the audio thread.
  ProcessingSpec doubled = spec;
  doubled.sampleRate = 2.0 * spec.sampleRate;
  doubled.maxBlockSize = 2 * spec.maxBlockSize;
  m_upFilter.Prepare(doubled, {});
  m_synth.Prepare(doubled, {});
  // Every voice records the same length; each takes its rings at its first note.
  if (m_synth.GetNumVoices() > 0) {
    // The cast holds because the loop above gives every voice this generator type.
    const auto& first = static_cast<const BrutalPitchQuantizerDelayMorph&>(*m_synth.GetVoice(0).generator);
    stored = first.GetStoredLength() * static_cast<std::size_t>(doubled.numChannels);
  }
  // The stored length is known only once the generators are prepared, so the pool comes after
  // them. With 64 voices it holds 8 sets, with 4 voices 4; a voice that finds none left stays
  // silent.
  m_ringPool.Prepare(std::min<std::size_t>(kRecordingVoices, m_synth.GetNumVoices()), stored);
  m_downFilter.Prepare(doubled, {});
  m_dropper.Prepare(doubled, {0.5});
  m_stuffer.SetParameterValues({{2.0f}});
  m_dropper.SetParameterValues({{0.5f}});

  const std::vector<Core::ParameterDescriptor>& sd = m_synth.GetParameterDescriptors();
  const Core::ParameterDescriptor none;
  const bool haveVoice = m_synth.GetNumVoices() > 0;
  // These pairs must match the copies in ParametersChanged, or a parameter would show the range of
  // another. Voice 0 speaks for all voices, as they are built alike; without voices, entries 2 and
  // 5 stay blank.
  m_parameterDescriptors[0] = sd[3];
  m_parameterDescriptors[1] = sd[7];
  m_parameterDescriptors[2] = haveVoice ? m_synth.GetVoice(0).envelope->GetParameterDescriptors()[2] : none;
  m_parameterDescriptors[3] = sd[1];
  m_parameterDescriptors[4] = sd[2];
  m_parameterDescriptors[5] = haveVoice ? m_synth.GetVoice(0).generator->GetParameterDescriptors()[2] : none;
  m_parameterDescriptors[6] = sd[0];
  m_parameterDescriptors[7] = sd[8];
  m_synth.ParametersChanged();
  return spec;
}

// The inner synth's nine own parameters come first, followed by two per voice, generator then
// envelope. Voice 3 therefore has its grain morph rate at 9 + 6 = 15 and its velocity scaling at
// 16. Targets beyond the synth's buffers are skipped.
void BrutalPitchQuantizerSynth::ParametersChanged() {
  Core::ParameterBuffers& sp = m_synth.GetParameterValues();
  auto copy = [&](std::size_t from, std::size_t to) {
    if (to < sp.size()) sp[to].assign(m_parameterValues[from].begin(), m_parameterValues[from].end());
  };
  copy(0, 3);
  copy(1, 7);
  copy(4, 2);
  copy(3, 1);
  copy(6, 0);
  copy(7, 8);
  for (std::size_t i = 0; i < m_synth.GetNumVoices(); ++i) {
    copy(5, kNumSynthParameters + 2 * i);
    copy(2, kNumSynthParameters + 1 + 2 * i);
  }
  m_synth.ParametersChanged();
}

Block* BrutalPitchQuantizerSynth::Process(Block* block) noexcept {
  Block* up = m_stuffer.Process(block);
  up = m_upFilter.Process(up);
  up = m_synth.Process(up);
  up = m_downFilter.Process(up);
  Block* out = m_dropper.Process(up);
  for (Core::Channel& c : *out) {
    // Putting a zero beside every sample halves the signal's level in the band the filters keep;
    // this restores it.
    for (float& s : c) s *= 2.0f;
  }
  return out;
}

bool BrutalPitchQuantizerSynth::HandleEvent(const Event::Msg& event) {
  // Events live on the sender's stack (never const objects); the doubled position is the
  // documented effect on the caller's event.
  auto& doubled = const_cast<Event::Msg&>(event);
  // Must happen before forwarding, as the synth counts in doubled samples: time 10 in a block of
  // 256 becomes 20 in 512. An event object handed in twice would be doubled twice.
  doubled.time *= 2.0f;
  doubled.blockLength *= 2;
  return Processor::HandleEvent(event);
}

}  // namespace Qor
