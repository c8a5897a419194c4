// Synthesizer voice layer: allocation, stealing, legato, pedal, bend and tuning.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "product/dsp/EventMessages.h"
#include "product/dsp/LinASExpREnvelope.h"
#include "product/dsp/Synth.h"
#include "testing/AllocCounter.h"

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace synthTest {

namespace {

using Qor::Core::Block;
using Qor::Core::SynthVoiceState;
namespace Ev = Qor::Event;

// Generator that records the frequency and trigger values it was given per sample and
// outputs 1 while triggered.
class RecordingGenerator : public Qor::Core::Processor {
 public:
  RecordingGenerator() : Processor(3, {}, {}) {}
  Qor::Core::ProcessingSpec Prepare(Qor::Core::ProcessingSpec spec,
                                    const std::vector<double>& settings) override {
    PrepareBase(3, spec, settings);
    m_parameterDescriptors[0].name = "Frequency";
    m_parameterDescriptors[1].name = "Trigger";
    m_parameterDescriptors[2].name = "Extra";
    frequency.reserve(spec.maxBlockSize);
    trigger.reserve(spec.maxBlockSize);
    return spec;
  }
  Block* Process(Block* block) noexcept override {
    const std::size_t n = (*block)[0].size();
    frequency.resize(n);
    trigger.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      frequency[i] = ParameterAt(0, i);
      trigger[i] = ParameterAt(1, i);
      for (auto& c : *block) c[i] = trigger[i] > 0 ? 1.0f : 0.0f;
    }
    return block;
  }
  float Extra() const { return m_parameterValues[2][0]; }
  std::vector<float> frequency, trigger;
};

constexpr std::size_t kBlock = 64;

class SynthFixture : public ::testing::Test {
 protected:
  void SetUpSynth(std::size_t voices, float inUse, bool legato, float glideMs = 0, float releaseMs = 0) {
    for (std::size_t v = 0; v < voices; ++v) {
      synth.AddVoice(std::make_unique<RecordingGenerator>(), std::make_unique<Qor::LinASExpREnvelope>());
    }
    synth.Prepare({48000, 1, kBlock}, {});
    auto& p = synth.GetParameterValues();
    ASSERT_EQ(p.size(), 9 + 2 * voices);  // one "Extra" and one "Velocity Scaling Amount" per voice
    auto set = [&](std::size_t i, float v) { p[i].assign(1, v); };
    for (std::size_t i = 0; i < p.size(); ++i) set(i, 0);
    set(0, inUse);
    set(1, legato ? 1.0f : 0.0f);
    set(2, glideMs);
    set(7, releaseMs);
    set(8, 440);
    set(9, 0.75f);  // the first voice's "Extra": every voice takes it
    synth.ParametersChanged();
  }
  void Block1() {
    // Reuses its buffers, so that the allocation check sees only the synth.
    in.resize(1);
    in[0].reserve(kBlock);
    in[0].assign(kBlock, 0.5f);
    const Block& result = *synth.Process(&in);
    out.resize(1);
    out[0].reserve(kBlock);
    out[0].assign(result[0].begin(), result[0].end());
  }
  void Blocks(int n) {
    for (int i = 0; i < n; ++i) Block1();
  }
  void On(float note, float time = 0) {
    Ev::NoteOn e(time, kBlock, note, 1.0f);
    synth.HandleEvent(e);
  }
  void Off(float note, float time = 0) {
    Ev::NoteOff e(time, kBlock, note);
    synth.HandleEvent(e);
  }
  void Pedal(bool down, float time = 0) {
    if (down) {
      Ev::SustainPedalOn e(time, kBlock);
      synth.HandleEvent(e);
    } else {
      Ev::SustainPedalOff e(time, kBlock);
      synth.HandleEvent(e);
    }
  }
  SynthVoiceState State(std::size_t v) const { return synth.GetVoice(v).state; }
  std::uint64_t Note(std::size_t v) const { return synth.GetVoice(v).note; }
  RecordingGenerator& Gen(std::size_t v) {
    return static_cast<RecordingGenerator&>(*synth.GetVoice(v).generator);
  }
  const Qor::LinASExpREnvelope& Env(std::size_t v) {
    return static_cast<const Qor::LinASExpREnvelope&>(*synth.GetVoice(v).envelope);
  }

  Qor::Core::Synth synth;
  Block in, out;
};

using S = SynthVoiceState;

TEST_F(SynthFixture, StealsTheOldestOfTheVoicesInUseButPrefersAFreeOne) {
  SetUpSynth(4, 3, false, 0, 0);
  On(60);
  Blocks(3);
  On(61);
  Blocks(2);
  On(62);
  Block1();
  EXPECT_EQ(State(3), S::Free);  // beyond "Voices In Use"
  On(63);                        // all three busy: voice 0 (note 60) is the oldest
  Block1();
  EXPECT_EQ(Note(0), 63u);
  EXPECT_EQ(State(0), S::Held);
  // A released voice whose envelope has ended (release 0) is free again and preferred.
  Off(62);
  Block1();
  EXPECT_EQ(State(2), S::Free);
  On(64);
  EXPECT_EQ(Note(2), 64u);
  EXPECT_EQ(Note(1), 61u);
  // Extra parameters reach every voice from the first voice's block.
  EXPECT_FLOAT_EQ(Gen(3).Extra(), 0.75f);
}

TEST_F(SynthFixture, PolyphonicFrequencyTuningAndBend) {
  SetUpSynth(2, 2, false);
  Block1();
  On(69, 10);
  On(57, 0);
  Block1();
  for (std::size_t i = 0; i < 10; ++i) ASSERT_FLOAT_EQ(Gen(0).frequency[i], 0.0f);
  for (std::size_t i = 10; i < kBlock; ++i) ASSERT_FLOAT_EQ(Gen(0).frequency[i], 440.0f);
  for (std::size_t i = 0; i < 10; ++i) ASSERT_FLOAT_EQ(Gen(0).trigger[i], -1.0f);
  EXPECT_FLOAT_EQ(Gen(0).trigger[10], 1.0f);
  EXPECT_FLOAT_EQ(Gen(1).frequency[0], 220.0f);
  // +12 semitones at sample 20: sample-accurate for the first voice, the whole block for the
  // others (the bend buffer shrinks to its last value after the first voice).
  Ev::PitchBend bend(20, kBlock, 12.0f);
  synth.HandleEvent(bend);
  Block1();
  EXPECT_FLOAT_EQ(Gen(0).frequency[19], 440.0f);
  EXPECT_FLOAT_EQ(Gen(0).frequency[20], 880.0f);
  EXPECT_FLOAT_EQ(Gen(1).frequency[0], 440.0f);
  // Tuning scales afresh every block.
  synth.GetParameterValues()[8].assign(1, 442.0f);
  synth.ParametersChanged();
  Blocks(2);
  EXPECT_FLOAT_EQ(Gen(0).frequency[0], 880.0f * 442.0f / 440.0f);
  Ev::PitchBend reset(0, kBlock, 0.0f);
  synth.HandleEvent(reset);
  Block1();
  EXPECT_FLOAT_EQ(Gen(0).frequency[5], 442.0f);
}

TEST_F(SynthFixture, LegatoGlidesOneVoiceWithoutRestartingItsEnvelope) {
  SetUpSynth(4, 4, true, /*glide*/ 50.0f);
  On(57);  // first note of a phrase: starts at its target, envelope started
  Block1();
  EXPECT_FLOAT_EQ(Gen(0).frequency[0], 220.0f);
  EXPECT_EQ(Env(0).GetStage(), Qor::LinASExpREnvelope::StageSustain);
  On(69, 8);
  EXPECT_EQ(State(0), S::Held);
  EXPECT_EQ(Note(0), 69u);
  EXPECT_EQ(State(1), S::Parked);
  EXPECT_EQ(Note(1), 57u);
  Block1();
  EXPECT_FLOAT_EQ(Gen(1).trigger[0], -1.0f);          // the parked record never sounds
  EXPECT_FLOAT_EQ(Gen(0).trigger[kBlock - 1], 1.0f);  // no retrigger
  EXPECT_EQ(Env(0).GetStage(), Qor::LinASExpREnvelope::StageSustain);
  EXPECT_NEAR(Gen(0).frequency[7], 220.0f, 0.5f);
  EXPECT_GT(Gen(0).frequency[kBlock - 1], 221.0f);
  // 99 % of the way after the glide time (50 ms = 2400 samples).
  Blocks(2400 / kBlock);
  EXPECT_NEAR(Gen(0).frequency[kBlock - 1], 440.0f, 0.011f * 220.0f);
  // Releasing the newer key returns to the parked note; releasing that one releases the voice.
  Off(69);
  EXPECT_EQ(Note(0), 57u);
  EXPECT_EQ(State(1), S::Free);
  Blocks(100);
  EXPECT_NEAR(Gen(0).frequency[0], 220.0f, 0.01f);
  Off(57);
  EXPECT_EQ(State(0), S::Released);
}

TEST_F(SynthFixture, ZeroGlideJumps) {
  SetUpSynth(2, 2, true, 0.0f);
  On(57);
  Block1();
  On(69, 30);
  Block1();
  EXPECT_FLOAT_EQ(Gen(0).frequency[29], 220.0f);
  EXPECT_FLOAT_EQ(Gen(0).frequency[30], 440.0f);
}

TEST_F(SynthFixture, ParkedKeyReleasedWithPedalUpStaysReleased) {
  // Intended behaviour: a parked note never started its envelope, so after its key is
  // released it stays Released (never reports an end) until it is stolen or reset.
  SetUpSynth(3, 3, true);
  On(60);
  On(64);
  EXPECT_EQ(State(1), S::Parked);
  Off(60);
  EXPECT_EQ(State(1), S::Released);
  Blocks(2000);  // 2.7 s
  EXPECT_EQ(State(1), S::Released);
  EXPECT_EQ(State(0), S::Held);
  // A new note takes the free voice 2 as its legato record; voice 1 stays Released.
  On(67);
  EXPECT_EQ(Note(0), 67u);
  EXPECT_EQ(State(2), S::Parked);
  EXPECT_EQ(State(1), S::Released);
  Ev::KillAllVoices kill(0, kBlock);
  synth.HandleEvent(kill);
  for (std::size_t v = 0; v < 3; ++v) EXPECT_EQ(State(v), S::Free);
}

TEST_F(SynthFixture, PedalKeepsReleasedNotesUntilLifted) {
  SetUpSynth(2, 2, false, 0, /*release*/ 10.0f);
  On(60);
  Block1();
  Pedal(true, 5);
  Block1();
  Off(60, 3);
  EXPECT_EQ(State(0), S::PedalHeld);
  Blocks(10);
  EXPECT_EQ(State(0), S::PedalHeld);
  Pedal(false, 7);
  EXPECT_EQ(State(0), S::Released);
  Blocks(40);  // 10 ms release: about 16 ms to -96 dB
  EXPECT_EQ(State(0), S::Free);
}

TEST_F(SynthFixture, StateMachineTable) {
  // Each step: an action, then the expected states of voices 0..2.
  enum Action { kOn, kOff, kPedalOn, kPedalOff, kProcess };
  struct Step {
    Action action;
    float note;
    S s0, s1, s2;
  };
  const Step legato[] = {
      {kOn, 60, S::Held, S::Free, S::Free},
      {kProcess, 0, S::Held, S::Free, S::Free},
      {kOn, 62, S::Held, S::Parked, S::Free},  // voice 1 keeps the record of 60
      {kProcess, 0, S::Held, S::Parked, S::Free},
      {kOn, 64, S::Held, S::Parked, S::Parked},  // voice 2 keeps the record of 62
      {kProcess, 0, S::Held, S::Parked, S::Parked},
      {kPedalOn, 0, S::Held, S::Parked, S::Parked},
      {kOff, 64, S::Held, S::Parked, S::ParkedPedalHeld},           // back to 62, the newest record
      {kOff, 62, S::Held, S::ParkedPedalHeld, S::ParkedPedalHeld},  // back to 60
      {kOff, 60, S::PedalHeld, S::ParkedPedalHeld, S::ParkedPedalHeld},
      {kPedalOff, 0, S::Released, S::Released, S::Released},
      {kProcess, 0, S::Free, S::Released, S::Released},  // only the sounding voice's envelope ends
  };
  SetUpSynth(3, 3, true, 0, 0);
  for (const Step& s : legato) {
    switch (s.action) {
      case kOn:
        On(s.note);
        break;
      case kOff:
        Off(s.note);
        break;
      case kPedalOn:
        Pedal(true);
        break;
      case kPedalOff:
        Pedal(false);
        break;
      case kProcess:
        Block1();
        break;
    }
    EXPECT_EQ(State(0), s.s0) << "after " << s.action << " " << s.note;
    EXPECT_EQ(State(1), s.s1) << "after " << s.action << " " << s.note;
    EXPECT_EQ(State(2), s.s2) << "after " << s.action << " " << s.note;
  }
}

TEST_F(SynthFixture, RepeatedNoteCutsTheVoiceAndStartsAgain) {
  SetUpSynth(3, 3, false, 0, 500.0f);
  On(60);
  On(62);
  Block1();
  On(60, 4);  // voice 0 freed without release, then the first free voice takes the note
  EXPECT_EQ(State(0), S::Held);
  EXPECT_EQ(Note(0), 60u);
  Block1();
  EXPECT_FLOAT_EQ(Gen(0).trigger[3], -1.0f);
  EXPECT_FLOAT_EQ(Gen(0).trigger[4], 1.0f);
}

TEST_F(SynthFixture, SumsTheVoicesAndAllocatesNothing) {
  SetUpSynth(4, 4, false, 0, 5.0f);
  Block1();
  TestKit::AllocationScope scope;
  for (int i = 0; i < 20; ++i) {
    On(60 + i % 4, static_cast<float>(i));
    Ev::PitchBend bend(static_cast<float>(2 * i), kBlock, 0.1f * i);
    synth.HandleEvent(bend);
    Block1();
    if (i % 3 == 0) Off(60 + i % 4, 1);
  }
  EXPECT_EQ(scope.Count(), 0u);
  // Two voices sounding at full sustain (velocity 1, scaling 0) give 2.
  Ev::KillAllVoices kill(0, kBlock);
  synth.HandleEvent(kill);
  On(50);
  On(52);
  Blocks(2);
  EXPECT_FLOAT_EQ(out[0][kBlock - 1], 2.0f);
}

}  // namespace
}  // namespace synthTest
