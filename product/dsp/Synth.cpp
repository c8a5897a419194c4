/*
 * Plays notes on a set of voices, each a generator followed by an envelope, and sums them into the
 * block. HandleEvent writes notes, bends and pedal moves into buffers as values per sample, so the
 * events of a block must arrive before its Process call, which reads the buffers and cuts them
 * back to one value. Voices are added first, then Prepare finds their parameters and sizes their
 * buffers. In legato mode one voice sounds while others merely record notes still held. A released
 * voice becomes free again when its envelope reports its end.
 */
#include "product/dsp/Synth.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Qor::Core {

using State = SynthVoiceState;

namespace {

// Parameters of the synth itself come first in m_parameterValues; those passed on to generators
// and envelopes start at this index.
constexpr std::size_t kNumOwnParameters = 9;
// Indices into m_parameterValues, so their order has to match the descriptor list built in
// Prepare.
enum Param : std::size_t {
  kVoicesInUse = 0,
  kMonoLegato = 1,
  kGlide = 2,
  kAttack = 3,
  kHold = 4,
  kDecay = 5,
  kSustain = 6,
  kRelease = 7,
  kMasterTuning = 8
};

// Parked and ParkedPedalHeld are left out: such a voice only records a note while another one
// sounds.
bool IsActive(State s) noexcept { return s == State::Held || s == State::Released || s == State::PedalHeld; }

// MIDI note numbers as the voices keep them.
std::uint64_t NoteNumber(float note) noexcept {
  // The negated test sends NaN to 0 along with negatives, and the cap keeps the conversion in
  // range. Rounding to an integer lets a note-off find its note by plain equality; 60.4 is kept as
  // 60.
  if (!(note > 0.0f)) return 0;
  if (note > 1.0e6f) return 1000000;
  return static_cast<std::uint64_t>(std::round(note));
}

// Equal temperament around note 69 at 440 Hz, so note 81 gives 880 Hz. Master tuning is left out
// here; ApplyTuning adds it later as a ratio to 440.
float NoteFrequency(float note) noexcept { return 440.0f * std::exp2((note - 69.0f) / 12.0f); }

// The -1 for a name not found is what Buffer turns into a null pointer, so a generator or envelope
// may lack a parameter.
int FindDescriptor(const Processor& p, const char* name) {
  const std::vector<ParameterDescriptor>& d = p.GetParameterDescriptors();
  for (std::size_t i = 0; i < d.size(); ++i) {
    if (d[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

// The five settings are the upper limits of the time parameters; Prepare reads them by position
// when it builds the ranges.
Synth::Synth()
    : Processor(kNumOwnParameters,
                {{"Max Glide", "ms"},
                 {"Max Attack", "ms"},
                 {"Max Hold", "ms"},
                 {"Max Decay", "ms"},
                 {"Max Release", "ms"}},
                {2000.0, 5000.0, 5000.0, 5000.0, 5000.0}) {
  // Envelope-ended events are not listed, as AddVoice routes them here from each envelope.
  m_handledEventTypes = {Event::kNoteOn,        Event::kNoteOff,        Event::kPitchBend,
                         Event::kKillAllVoices, Event::kSustainPedalOn, Event::kSustainPedalOff};
}

Synth::~Synth() = default;

// Takes ownership of both processors, neither of which may be null. The envelope is given a route
// to this object, by which its end frees the voice. Prepare must run afterwards, because the
// parameter indices and the voice's buffer are set up only there.
void Synth::AddVoice(std::unique_ptr<Processor> generator, std::unique_ptr<Processor> envelope) {
  SynthVoice voice;
  voice.generator = std::move(generator);
  voice.envelope = std::move(envelope);
  voice.envelope->AddEventRoute(this, {Event::kEnvelopeEnded});
  m_voices.push_back(std::move(voice));
}

void Synth::RemoveAllVoices() { m_voices.clear(); }

// Null means the processor has no such parameter, and callers then skip it. The pointer refers to
// the processor's own buffer, so writing through it sets the parameter directly.
std::vector<float>* Synth::Buffer(Processor& p, int index) noexcept {
  if (index < 0) return nullptr;
  ParameterBuffers& b = p.GetParameterValues();
  return static_cast<std::size_t>(index) < b.size() ? &b[static_cast<std::size_t>(index)] : nullptr;
}

ProcessingSpec Synth::Prepare(ProcessingSpec spec, const std::vector<double>& settings) {
  PrepareBase(kNumOwnParameters, spec, settings);
  const std::size_t maxBlock = spec.maxBlockSize;
  // The reserved capacity is the limit ResizeRepeat keeps to, so events can stretch these buffers
  // to a full block without allocating.
  m_noteValues.reserve(maxBlock);
  m_noteValues.assign(maxBlock, 0.0f);
  m_bendValues.reserve(std::max<std::size_t>(maxBlock, 1));
  m_bendValues.assign(1, 1.0f);
  m_pedalValues.reserve(std::max<std::size_t>(maxBlock, 1));
  // At rest each buffer holds one value for the whole block: a bend ratio of 1 is no bend, and a
  // pedal value of 1 means up, 0 down.
  m_pedalValues.assign(1, 1);
  m_noteValuesChanged = m_bendValuesChanged = m_pedalValuesChanged = false;

  const auto f = [&](std::size_t i) { return static_cast<float>(m_settings[i]); };
  m_parameterDescriptors = {
      MakeDescriptor("Voices In Use", "", RoundedFromNormalised, LinearToNormalised, 1.0f,
                     static_cast<float>(m_voices.size())),
      MakeDescriptor("Mono Legato On", "", RoundedFromNormalised, LinearToNormalised, 0.0f, 1.0f),
      MakeDescriptor("Glide", "ms", LinearFromNormalised, LinearToNormalised, 0.0f, f(0)),
      MakeDescriptor("Attack", "ms", LinearFromNormalised, LinearToNormalised, 0.0f, f(1)),
      MakeDescriptor("Hold", "ms", LinearFromNormalised, LinearToNormalised, 0.0f, f(2)),
      MakeDescriptor("Decay", "ms", LinearFromNormalised, LinearToNormalised, 0.0f, f(3)),
      MakeDescriptor("Sustain", "", UnitFromNormalised, UnitToNormalised, 0.0f, 1.0f),
      MakeDescriptor("Release", "ms", LinearFromNormalised, LinearToNormalised, 0.0f, f(4)),
      MakeDescriptor("Master Tuning", "Hz", LinearFromNormalised, LinearToNormalised, 380.0f, 500.0f)};

  for (SynthVoice& voice : m_voices) {
    Processor& gen = *voice.generator;
    Processor& env = *voice.envelope;
    gen.Prepare(spec, {});
    env.Prepare(spec, {});
    voice.frequencyIndex = FindDescriptor(gen, "Frequency");
    voice.triggerIndex = FindDescriptor(gen, "Trigger");
    // Counts the parameters the synth drives itself. Only those from this index on are published,
    // so the recognised ones must come first in the generator: with Frequency, Trigger and a third
    // one, the count is 2 and the third is published. The envelope below follows the same rule.
    voice.numGeneratorRecognised = 0;
    for (int index : {voice.frequencyIndex, voice.triggerIndex}) {
      if (std::vector<float>* b = Buffer(gen, index)) {
        b->assign(1, 0.0f);
        gen.ParametersChanged();
        ++voice.numGeneratorRecognised;
      }
    }
    voice.attackIndex = FindDescriptor(env, "Attack");
    voice.holdIndex = FindDescriptor(env, "Hold");
    voice.decayIndex = FindDescriptor(env, "Decay");
    voice.sustainIndex = FindDescriptor(env, "Sustain");
    voice.releaseIndex = FindDescriptor(env, "Release");
    voice.numEnvelopeRecognised = 0;
    for (int index :
         {voice.attackIndex, voice.holdIndex, voice.decayIndex, voice.sustainIndex, voice.releaseIndex}) {
      if (std::vector<float>* b = Buffer(env, index)) {
        // Full sustain and zero times, until ParametersChanged copies in the synth's own values.
        b->assign(1, index == voice.sustainIndex ? 1.0f : 0.0f);
        env.ParametersChanged();
        ++voice.numEnvelopeRecognised;
      }
    }
    const std::vector<ParameterDescriptor>& gd = gen.GetParameterDescriptors();
    for (std::size_t i = voice.numGeneratorRecognised; i < gd.size(); ++i)
      m_parameterDescriptors.push_back(gd[i]);
    const std::vector<ParameterDescriptor>& ed = env.GetParameterDescriptors();
    for (std::size_t i = voice.numEnvelopeRecognised; i < ed.size(); ++i)
      m_parameterDescriptors.push_back(ed[i]);
  }

  m_parameterValues.resize(m_parameterDescriptors.size());
  for (std::vector<float>& b : m_parameterValues) {
    b.reserve(maxBlock);
    b.assign(maxBlock, 0.0f);
  }
  m_voiceBuffers.resize(m_voices.size());
  for (Block& b : m_voiceBuffers) SizeBlock(b, spec.numChannels, maxBlock);
  // Has to follow the index lookup above, since freeing a voice writes its trigger and frequency
  // buffers.
  ResetAllVoices();
  return spec;
}

// Hands parameter values down to the voices. Frequency and Trigger are passed over, as they are
// set by events and by Process; copying here would overwrite a note being played. Envelope stages
// come from the synth's own parameters, the remaining ones from the published list, generator
// before envelope as in Prepare. Both processors are notified once their buffers are complete.
void Synth::ParametersChanged() {
  for (SynthVoice& voice : m_voices) {
    Processor& gen = *voice.generator;
    Processor& env = *voice.envelope;
    ParameterBuffers& gp = gen.GetParameterValues();
    ParameterBuffers& ep = env.GetParameterValues();
    std::size_t from = kNumOwnParameters;
    for (std::size_t i = voice.numGeneratorRecognised; i < gp.size() && from < m_parameterValues.size();
         ++i, ++from) {
      gp[i].assign(m_parameterValues[from].begin(), m_parameterValues[from].end());
    }
    const std::pair<int, std::size_t> envelopeMap[] = {{voice.attackIndex, kAttack},
                                                       {voice.holdIndex, kHold},
                                                       {voice.decayIndex, kDecay},
                                                       {voice.sustainIndex, kSustain},
                                                       {voice.releaseIndex, kRelease}};
    for (const auto& [index, own] : envelopeMap) {
      if (std::vector<float>* b = Buffer(env, index))
        b->assign(m_parameterValues[own].begin(), m_parameterValues[own].end());
    }
    for (std::size_t i = voice.numEnvelopeRecognised; i < ep.size() && from < m_parameterValues.size();
         ++i, ++from) {
      ep[i].assign(m_parameterValues[from].begin(), m_parameterValues[from].end());
    }
    gen.ParametersChanged();
    env.ParametersChanged();
  }
}

bool Synth::Legato() const noexcept {
  const std::vector<float>& b = m_parameterValues[kMonoLegato];
  // Only the first value counts, so the mode cannot change within a block.
  return !b.empty() && b[0] >= 0.5f;
}

// Stretches a buffer to the block by repeating its last value, so that FillFrom can change it from
// the event's sample on. A bend buffer {1} with an octave up at sample 2 of 4 becomes {1, 1, 1,
// 1}, then {1, 1, 2, 2}. A second event in the same block finds the size already right and keeps
// what the first one wrote.
void Synth::ResizeRepeat(std::vector<float>& buf, std::int64_t length) noexcept {
  // Events of the current block never need more than the capacity reserved by Prepare.
  std::size_t n = length > 0 ? static_cast<std::size_t>(length) : 1;
  n = std::min(n, std::max<std::size_t>(buf.capacity(), 1));
  const float last = buf.empty() ? 0.0f : buf.back();
  // Without any capacity n is still 1, and the buffer is left as it is rather than allocated.
  if (n <= buf.capacity()) buf.resize(n, last);
}

void Synth::ResizeRepeat(std::vector<std::int32_t>& buf, std::int64_t length) noexcept {
  std::size_t n = length > 0 ? static_cast<std::size_t>(length) : 1;
  n = std::min(n, std::max<std::size_t>(buf.capacity(), 1));
  const std::int32_t last = buf.empty() ? 0 : buf.back();
  if (n <= buf.capacity()) buf.resize(n, last);
}

namespace {

// A negative t fills from the start; one past the end changes nothing.
template <typename T>
void FillFrom(std::vector<T>& buf, std::int64_t t, T value) noexcept {
  for (std::size_t i = static_cast<std::size_t>(std::max<std::int64_t>(t, 0)); i < buf.size(); ++i)
    buf[i] = value;
}

// Keeps the value reached at the end of the block as the start of the next: {1, 1, 2, 2} becomes
// {2}.
template <typename T>
void ShrinkToLast(std::vector<T>& buf) noexcept {
  if (buf.size() > 1) {
    buf[0] = buf.back();
    buf.resize(1);
  }
}

}  // namespace

bool Synth::HandleEvent(const Event::Msg& event) {
  bool handled = true;
  const std::int64_t t = Event::SampleIndex(event);
  switch (event.type) {
    case Event::kNoteOn:
      if (const auto* on = dynamic_cast<const Event::NoteOn*>(&event)) {
        const std::uint64_t note = NoteNumber(on->note);
        // A note already held or parked is freed first, so that a repeated note-on does not leave
        // two voices waiting for the same note-off.
        for (std::size_t v = 0; v < m_voices.size(); ++v) {
          const State s = m_voices[v].state;
          if (m_voices[v].note == note &&
              (s == State::Held || s == State::Parked || s == State::ParkedPedalHeld)) {
            if (s == State::Held || s == State::Parked) FreeVoice(v);
            break;
          }
        }
        StartNote(*on);
      }
      break;
    case Event::kNoteOff:
      if (const auto* off = dynamic_cast<const Event::NoteOff*>(&event)) StopNote(*off);
      break;
    case Event::kPitchBend:
      if (const auto* bend = dynamic_cast<const Event::PitchBend*>(&event)) {
        ResizeRepeat(m_bendValues, event.blockLength);
        FillFrom(m_bendValues, t, std::exp2(bend->semitones / 12.0f));
        m_bendValuesChanged = true;
      }
      break;
    case Event::kKillAllVoices:
      ResetAllVoices();
      break;
    case Event::kEnvelopeEnded:
      if (const auto* ended = dynamic_cast<const Event::EnvelopeEnded*>(&event)) {
        // The index comes from outside the voice list, so it is checked before use.
        if (ended->voiceIndex < m_voices.size()) FreeVoice(ended->voiceIndex);
      }
      break;
    case Event::kSustainPedalOn:
      ResizeRepeat(m_pedalValues, event.blockLength);
      FillFrom(m_pedalValues, t, std::int32_t{0});
      m_pedalValuesChanged = true;
      break;
    case Event::kSustainPedalOff:
      ResizeRepeat(m_pedalValues, event.blockLength);
      FillFrom(m_pedalValues, t, std::int32_t{1});
      m_pedalValuesChanged = true;
      // The pedal was all that kept these notes on, so their release starts now. Voices in state
      // Held still have their key down and go on.
      for (std::size_t v = 0; v < m_voices.size(); ++v) {
        if (m_voices[v].state == State::PedalHeld || m_voices[v].state == State::ParkedPedalHeld) {
          SendEnvelopeOff(event, v);
          m_voices[v].state = State::Released;
        }
      }
      break;
    default:
      handled = false;
      break;
  }
  // The base class gets every event, including those handled above; the result is true if either
  // side took it.
  const bool routed = Processor::HandleEvent(event);
  return handled || routed;
}

// Picks a voice, settles in legato mode which voice sounds and which one records, then writes
// trigger, pitch and envelope start at the event's sample. Returns false only when there are no
// voices.
bool Synth::StartNote(const Event::NoteOn& event) noexcept {
  if (m_voices.empty()) return false;
  const std::vector<float>& inUse = m_parameterValues[kVoicesInUse];
  float requested = inUse.empty() ? 1.0f : std::round(inUse[0]);
  // NaN and values below 1 count as one voice. The cap on the next line keeps the conversion in
  // range before the limit to the real voice count.
  if (!(requested >= 1.0f)) requested = 1.0f;
  const std::size_t n = std::min(static_cast<std::size_t>(std::min(requested, 1.0e6f)), m_voices.size());

  // n stands for "no free voice". Then the voice with the greatest age, counted in samples by
  // Process, is taken over; ages 4800, 9600 and 9600 give voice 1, since a tie keeps the lower
  // index.
  std::size_t chosen = n;
  for (std::size_t v = 0; v < n; ++v) {
    if (m_voices[v].state == State::Free) {
      chosen = v;
      break;
    }
  }
  if (chosen == n) {
    chosen = 0;
    for (std::size_t v = 1; v < n; ++v) {
      if (m_voices[v].age > m_voices[chosen].age) chosen = v;
    }
    m_voices[chosen].age = 0;
  }

  const bool legato = Legato();
  std::size_t v = chosen;
  if (legato) {
    std::size_t q = m_voices.size();
    for (std::size_t i = 0; i < m_voices.size(); ++i) {
      if (m_voices[i].state == State::Held || m_voices[i].state == State::PedalHeld) {
        q = i;
        break;
      }
    }
    if (q == m_voices.size()) {
      // A negative glide frequency marks a voice with no pitch to glide from, so the note below
      // starts directly on its own pitch.
      m_voices[chosen].glideFrequency = -1.0f;
    } else {
      // The chosen voice keeps the record of q's note; q plays the new one.
      SynthVoice& record = m_voices[chosen];
      record.state = m_voices[q].state == State::PedalHeld ? State::ParkedPedalHeld : State::Parked;
      record.note = m_voices[q].note;
      record.age = 0;
      record.glideFrequency = -1.0f;
      if (std::vector<float>* trig = Buffer(*record.generator, record.triggerIndex)) trig->assign(1, -1.0f);
      v = q;
    }
  }

  SynthVoice& voice = m_voices[v];
  const std::int64_t t = Event::SampleIndex(event);
  // A freed voice holds -1, so a start at sample 2 of 4 gives {-1, -1, 1, 1}. A legato voice
  // already at 1 stays there and sees no new step.
  if (std::vector<float>* trig = Buffer(*voice.generator, voice.triggerIndex)) {
    ResizeRepeat(*trig, event.blockLength);
    FillFrom(*trig, t, 1.0f);
    voice.triggerChanged = true;
  }
  if (std::vector<float>* freq = Buffer(*voice.generator, voice.frequencyIndex)) {
    const float f = NoteFrequency(event.note);
    ResizeRepeat(*freq, event.blockLength);
    // Three cases. Without legato the pitch steps at the event's sample and the envelope starts. A
    // legato voice that already has a glide pitch only gets a new target note, and its envelope
    // runs on. A first legato note sets the glide pitch to its target, so nothing glides. The
    // limit of -0.5 parts the -1 marker from real pitches, which are never negative.
    if (!legato) {
      FillFrom(*freq, t, f);
      voice.frequencyChanged = true;
      SendEnvelopeOn(event, event.velocity, v);
    } else if (voice.glideFrequency >= -0.5f) {
      ResizeRepeat(m_noteValues, event.blockLength);
      FillFrom(m_noteValues, t, event.note);
      m_noteValuesChanged = true;
    } else {
      m_noteValues.assign(1, event.note);
      voice.glideFrequency = f;
      SendEnvelopeOn(event, event.velocity, v);
      m_noteValuesChanged = true;
    }
  }
  voice.state = State::Held;
  voice.note = NoteNumber(event.note);
  return true;
}

// Looks for a voice by note number. One in state PedalHeld or Released has had its note-off
// already and is not matched; a note-off without a match is ignored and still returns true.
bool Synth::StopNote(const Event::NoteOff& event) noexcept {
  const std::uint64_t note = NoteNumber(event.note);
  std::size_t v = m_voices.size();
  for (std::size_t i = 0; i < m_voices.size(); ++i) {
    const State s = m_voices[i].state;
    if (m_voices[i].note == note && (s == State::Held || s == State::Parked || s == State::ParkedPedalHeld)) {
      v = i;
      break;
    }
  }
  if (v == m_voices.size() || m_voices[v].triggerIndex < 0) return true;
  const std::int64_t t = Event::SampleIndex(event);
  // A single value holds for the whole block; otherwise the pedal is read at the note-off's own
  // sample. With {1, 1, 0, 0}, a note-off at sample 1 finds it up and one at sample 3 finds it
  // down.
  const std::size_t pedalAt = m_pedalValues.size() == 1 ? 0 : static_cast<std::size_t>(t);
  const bool pedalDown =
      pedalAt < m_pedalValues.size() ? m_pedalValues[pedalAt] == 0 : m_pedalValues.back() == 0;
  SynthVoice& voice = m_voices[v];

  if (Legato() && voice.state == State::Held) {
    std::size_t parked = m_voices.size();
    for (std::size_t i = 0; i < m_voices.size(); ++i) {
      if (m_voices[i].state != State::Parked) continue;
      // Age starts at 0 when a note is parked and grows with each block, so the smallest is the
      // latest: of 9600 and 2400 samples, the second wins.
      if (parked == m_voices.size() || m_voices[i].age < m_voices[parked].age) parked = i;
    }
    if (parked != m_voices.size()) {
      // The sounding voice glides back to the most recent waiting note.
      SynthVoice& record = m_voices[parked];
      voice.note = record.note;
      ResizeRepeat(m_noteValues, event.blockLength);
      FillFrom(m_noteValues, t, static_cast<float>(record.note));
      m_noteValuesChanged = true;
      if (pedalDown) {
        record.state = State::ParkedPedalHeld;
      } else {
        record.state = State::Free;
        record.age = 0;
      }
      return true;
    }
    // No parked note is left to return to, so the voice sounds on until the pedal-off event
    // releases it.
    if (pedalDown) {
      voice.state = State::PedalHeld;
      return true;
    }
  } else if (pedalDown) {
    voice.state = voice.state == State::Parked ? State::ParkedPedalHeld : State::PedalHeld;
    return true;
  }
  // Reached only with the pedal up. The voice is not free yet: it stays Released while its
  // envelope fades, until the ended event arrives.
  SendEnvelopeOff(event, v);
  voice.state = State::Released;
  return true;
}

void Synth::FreeVoice(std::size_t v) noexcept {
  SynthVoice& voice = m_voices[v];
  voice.state = State::Free;
  voice.glideFrequency = -1.0f;
  voice.age = 0;
  voice.note = 0;
  if (std::vector<float>* trig = Buffer(*voice.generator, voice.triggerIndex)) trig->assign(1, -1.0f);
  if (std::vector<float>* freq = Buffer(*voice.generator, voice.frequencyIndex)) {
    // Process runs the generator of a free voice too, so its last pitch is kept instead of
    // dropping to 0.
    const float last = freq->empty() ? 0.0f : freq->back();
    freq->assign(1, last);
  }
  voice.frequencyChanged = false;
  voice.triggerChanged = false;
}

void Synth::ResetAllVoices() noexcept {
  for (std::size_t v = 0; v < m_voices.size(); ++v) FreeVoice(v);
}

// The new event repeats the time and block length of the note, so the envelope starts on the same
// sample. The index v goes with it, the number by which HandleEvent expects an ended envelope to
// name its voice.
void Synth::SendEnvelopeOn(const Event::Msg& event, float velocity, std::size_t v) noexcept {
  const Event::EnvelopeOnData data{velocity, v};
  const Event::EnvelopeOn on(event.time, event.blockLength, &data);
  m_voices[v].envelope->HandleEvent(on);
}

void Synth::SendEnvelopeOff(const Event::Msg& event, std::size_t v) noexcept {
  const Event::EnvelopeOff off(event.time, event.blockLength);
  m_voices[v].envelope->HandleEvent(off);
}

// Scales in place by tuning over 440: a 440 Hz note at a tuning of 442 becomes 442 Hz. If tuning
// varies within the block, a single frequency is first stretched to match. Process undoes the
// change afterwards.
void Synth::ApplyTuning(std::vector<float>& frequency) noexcept {
  const std::vector<float>& tuning = m_parameterValues[kMasterTuning];
  if (tuning.empty() || frequency.empty()) return;
  if (tuning.size() == 1) {
    const float scale = tuning[0] / 440.0f;
    for (float& f : frequency) f *= scale;
    return;
  }
  if (frequency.size() == 1) ResizeRepeat(frequency, static_cast<std::int64_t>(tuning.size()));
  const std::size_t n = std::min(frequency.size(), tuning.size());
  for (std::size_t j = 0; j < n; ++j) frequency[j] *= tuning[j] / 440.0f;
}

Block* Synth::Process(Block* block) noexcept {
  const std::size_t channels = block->size();
  const std::size_t n = channels > 0 ? (*block)[0].size() : 0;
  const bool legato = Legato();
  const float sampleRate = static_cast<float>(m_spec.sampleRate);

  // The input is copied for all voices first, because the block itself is overwritten with the mix
  // at the end.
  for (std::size_t v = 0; v < m_voices.size(); ++v) {
    Block& vb = m_voiceBuffers[v];
    const std::size_t vc = std::min(channels, vb.size());
    // Channels not given run silent, so every voice's state advances as for the others.
    for (std::size_t c = 0; c < vb.size(); ++c) {
      if (c < vc) {
        vb[c].assign((*block)[c].begin(), (*block)[c].end());
      } else {
        vb[c].assign(n, 0.0f);
      }
    }
  }
  for (std::size_t v = 0; v < m_voices.size(); ++v) {
    SynthVoice& voice = m_voices[v];
    Block& vb = m_voiceBuffers[v];
    std::vector<float>* freq = Buffer(*voice.generator, voice.frequencyIndex);

    if (freq != nullptr && IsActive(voice.state) && legato) {
      float glideMs = m_parameterValues[kGlide].empty() ? 0.0f : m_parameterValues[kGlide][0];
      if (!(glideMs >= 0.0f)) glideMs = 0.0f;
      const float samples = glideMs / 1000.0f * sampleRate;
      // One-pole glide whose remaining distance shrinks to 1 % over the glide time. With g = e /
      // (1 - e), the update below equals (1 - e) * target + e * previous. At 100 ms and 48 kHz
      // that is 4800 samples, after which a glide from 440 to 880 Hz has reached about 875.6. A
      // glide time of 0 gives e = 0 and jumps at once.
      const float e = samples > 0.0f ? std::exp(std::log(0.01f) / samples) : 0.0f;
      const float g = e / (1.0f - e);
      ResizeRepeat(*freq, static_cast<std::int64_t>(n));
      for (std::size_t j = 0; j < freq->size(); ++j) {
        const float note =
            m_noteValues.size() == 1 ? m_noteValues[0] : m_noteValues[std::min(j, m_noteValues.size() - 1)];
        const float target = NoteFrequency(note);
        voice.glideFrequency = std::max(0.0f, (target + g * voice.glideFrequency) / (g + 1.0f));
        (*freq)[j] = voice.glideFrequency;
      }
      voice.frequencyChanged = true;
    }

    // Pitch before tuning and bend, put back after the voice has run. Otherwise the ratios would
    // pile up block by block: 440 Hz at a tuning of 442 would give 442, then about 444.
    float remembered = 0.0f;
    if (freq != nullptr && !freq->empty()) {
      remembered = freq->back();
      ApplyTuning(*freq);
      if (m_bendValues.size() > freq->size())
        ResizeRepeat(*freq, static_cast<std::int64_t>(m_bendValues.size()));
      for (std::size_t j = 0; j < freq->size(); ++j) {
        (*freq)[j] *=
            m_bendValues.size() == 1 ? m_bendValues[0] : m_bendValues[std::min(j, m_bendValues.size() - 1)];
      }
      voice.frequencyChanged = true;
    }

    Block* out = voice.generator->Process(&vb);
    // Counted before the envelope runs, so that if its end frees the voice during the call, the
    // age stays at 0.
    if (IsActive(voice.state) || voice.state == State::Parked) voice.age += n;
    out = voice.envelope->Process(out);
    // A processor may return a block of its own, but the mix reads m_voiceBuffers, so the result
    // is copied back.
    if (out != &vb) {
      for (std::size_t c = 0; c < vb.size() && c < out->size(); ++c)
        vb[c].assign((*out)[c].begin(), (*out)[c].end());
    }

    if (freq != nullptr && !freq->empty()) std::fill(freq->begin(), freq->end(), remembered);

    if (v == 0) {
      if (m_noteValuesChanged) ShrinkToLast(m_noteValues);
      if (m_bendValuesChanged) ShrinkToLast(m_bendValues);
      if (m_pedalValuesChanged) ShrinkToLast(m_pedalValues);
      m_noteValuesChanged = m_bendValuesChanged = m_pedalValuesChanged = false;
    }
    // Leaves the final trigger value for the next block, without the step that started the note.
    if (voice.triggerChanged) {
      if (std::vector<float>* trig = Buffer(*voice.generator, voice.triggerIndex)) ShrinkToLast(*trig);
      voice.triggerChanged = false;
    }
    if (voice.frequencyChanged) {
      if (freq != nullptr) ShrinkToLast(*freq);
      voice.frequencyChanged = false;
    }
  }

  // Voices are added without scaling. A channel beyond the prepared count has no voice data and
  // comes out silent.
  for (std::size_t c = 0; c < channels; ++c) {
    std::vector<float>& ch = (*block)[c];
    std::fill(ch.begin(), ch.end(), 0.0f);
    for (const Block& vb : m_voiceBuffers) {
      if (c >= vb.size()) continue;
      const std::size_t len = std::min(ch.size(), vb[c].size());
      for (std::size_t i = 0; i < len; ++i) ch[i] += vb[c][i];
    }
  }
  return block;
}

}  // namespace Qor::Core
