// The pitch quantiser per supported rate: heap it holds once prepared, prepare time, speed of
// a busy passage, and a hash of that passage's output (equal hashes: the same output bits).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "product/dsp/BrutalPitchQuantizerSynth.h"
#include "product/dsp/EventMessages.h"
#include "testing/AllocCounter.h"
#include "testing/DspTestKit.h"

namespace {

namespace Ev = Qor::Event;
using Clock = std::chrono::steady_clock;
constexpr std::size_t kBlock = 256;

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

void SetParameter(Qor::BrutalPitchQuantizerSynth& q, std::size_t index, float value) {
  // The parameter's value list is replaced by a single entry, and the synth is told afterwards so
  // that it sees the new value.
  q.GetParameterValues()[index].assign(1, value);
  q.ParametersChanged();
}

// As the product filter drives it: 8 voices, morph rate 1 Hz.
void Configure(Qor::BrutalPitchQuantizerSynth& q) {
  // Listed by parameter index; Passage later changes index 5, which starts here at 1.
  const float values[8] = {5.0f, 50.0f, 0.5f, 0.0f, 0.0f, 1.0f, 8.0f, 440.0f};
  for (std::size_t i = 0; i < 8; ++i) q.GetParameterValues()[i].assign(1, values[i]);
  q.ParametersChanged();
}

// Chains from the h passed in, so a stream can be hashed block by block and the order of samples
// counts. It works on bit patterns, not values: 0.0 and -0.0 compare equal but hash differently.
std::uint64_t Hash(std::uint64_t h, const float* x, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    std::uint32_t bits;
    // memcpy reads the float's bits without breaking the aliasing rules.
    std::memcpy(&bits, x + i, sizeof bits);
    h = (h ^ bits) * 1099511628211ull;
  }
  return h;
}

// Six seconds of a sung voice with chords (ten notes: the oldest are stolen), bends, the pedal,
// releases, morph-rate changes and a kill.
std::uint64_t Passage(Qor::BrutalPitchQuantizerSynth& q, double rate, double& seconds) {
  // Whole blocks only: 48000 Hz gives 288000 / 256 = 1125, while 44100 Hz gives 1033 and drops the
  // remainder.
  const std::size_t blocks = static_cast<std::size_t>(6.0 * rate) / kBlock;
  std::vector<float> voice = TestKit::Sawtooth(147.0, rate, blocks * kBlock, 0.3);
  const std::vector<float> breath = TestKit::WhiteNoise(voice.size(), 3, 0.05);
  for (std::size_t i = 0; i < voice.size(); ++i) voice[i] += breath[i];
  std::uint64_t h = 1469598103934665603ull;
  Qor::Core::Block b{std::vector<float>(kBlock)};
  double busy = 0.0;
  for (std::size_t k = 0; k < blocks; ++k) {
    // Moves the events about within the block, from 0 to 255: block 5 gives 185, block 7 gives 259
    // % 256 = 3.
    const float at = static_cast<float>((k * 37) % kBlock);
    if (k % 40 == 5) {
      for (int n = 0; n < 10; ++n) {
        // Pitches stay within 48 to 83. Block 5 plays 48, 52 and so on up to 80, then the tenth
        // note wraps round to 48 again.
        Ev::NoteOn on(at, kBlock, static_cast<float>(48 + (k / 40 * 5 + n * 4) % 36), 0.5f + 0.05f * n);
        q.HandleEvent(on);
      }
    }
    if (k % 40 == 25) {
      for (int n = 0; n < 10; n += 2) {
        // Twenty blocks after the chord k / 40 is unchanged, so the same formula finds its pitches
        // again; the step of two releases every other note.
        Ev::NoteOff off(at, kBlock, static_cast<float>(48 + (k / 40 * 5 + n * 4) % 36));
        q.HandleEvent(off);
      }
    }
    if (k % 13 == 0) {
      Ev::PitchBend bend(at, kBlock, static_cast<float>(std::sin(0.1 * static_cast<double>(k))));
      q.HandleEvent(bend);
    }
    // The pedal is held for 30 blocks. The first time, from block 50 to 80, the releases of block
    // 65 fall under it.
    if (k % 97 == 50) {
      Ev::SustainPedalOn on(at, kBlock);
      q.HandleEvent(on);
    }
    if (k % 97 == 80) {
      Ev::SustainPedalOff off(at, kBlock);
      q.HandleEvent(off);
    }
    if (k == blocks / 3) SetParameter(q, 5, 0.25f);
    if (k == blocks / 2) SetParameter(q, 5, 8.0f);
    // At 48000 Hz this is block 750, so the next chord, at block 765, starts after the kill.
    if (k == 2 * blocks / 3) {
      Ev::KillAllVoices kill(at, kBlock);
      q.HandleEvent(kill);
      SetParameter(q, 5, 1.0f);
    }
    b[0].assign(voice.begin() + static_cast<std::ptrdiff_t>(k * kBlock),
                voice.begin() + static_cast<std::ptrdiff_t>((k + 1) * kBlock));
    // The clock covers Process alone; events, parameter changes, the input copy and the hashing
    // stay outside it.
    const auto t0 = Clock::now();
    const Qor::Core::Block& out = *q.Process(&b);
    busy += Ms(t0, Clock::now());
    h = Hash(h, out[0].data(), out[0].size());
  }
  seconds = busy / 1000.0;
  return h;
}

}  // namespace

int main() {
  for (double rate : {44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0}) {
    // The slowest of three: every run touches fresh pages, as a new instance in a host does.
    double prepareMs = 0.0;
    long long bytes = 0;
    for (int run = 0; run < 3; ++run) {
      const long long before = TestKit::LiveHeapBytes();
      const auto t0 = Clock::now();
      auto q = std::make_unique<Qor::BrutalPitchQuantizerSynth>();
      q->Prepare({rate, 1, 512}, q->GetSettings());
      prepareMs = std::max(prepareMs, Ms(t0, Clock::now()));
      // Read while q is still alive, so it counts the object and what it holds. The last run's
      // figure is the one kept, unlike the time.
      bytes = TestKit::LiveHeapBytes() - before;
    }
    // A separate instance plays the passage, prepared for blocks of kBlock instead of the 512 used
    // above.
    Qor::BrutalPitchQuantizerSynth q;
    q.Prepare({rate, 1, kBlock}, q.GetSettings());
    Configure(q);
    double seconds = 0.0;
    const std::uint64_t hash = Passage(q, rate, seconds);
    // Half a second of processing for the six-second passage would print x_realtime=12.0.
    std::printf(
        "BENCH name=pitch_quantiser_%d memory_mb=%.1f prepare_ms=%.1f x_realtime=%.1f output_hash=%016llx\n",
        static_cast<int>(rate), static_cast<double>(bytes) / (1024.0 * 1024.0), prepareMs, 6.0 / seconds,
        static_cast<unsigned long long>(hash));
  }
  return 0;
}
