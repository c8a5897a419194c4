// Records what both engines output over many configurations, as one line per configuration
// with a 64-bit hash of the output bits, so that a change meant to keep every value can be
// checked against the code before it. It drives the engines only through their flat entries,
// which stay stable, so the same file builds at every commit.
//
// To compare (the hashes depend on the processor's instruction sets, so keep both runs on one
// machine):
//   git checkout <before> && cmake --build --preset default --target engine_record
//   build/default/tests/product/engines/record/engine_record 2>/dev/null > /tmp/before.txt
//   git checkout <after>  && cmake --build --preset default --target engine_record
//   build/default/tests/product/engines/record/engine_record 2>/dev/null > /tmp/after.txt
//   diff /tmp/before.txt /tmp/after.txt     # no output: bit-identical
// `engine_record synth` or `engine_record dsp` records one engine only; a further argument
// keeps the configurations whose name contains it.
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// The flat interfaces moved once; either place builds, so one recorder serves both sides.
#if __has_include("product/engines/include/DspEngineInterface.h")
#include "product/engines/include/DspEngineInterface.h"
#include "product/engines/include/SynthEngineInterface.h"
#else
#include "product/engines/DspEngine.h"
#include "product/engines/SynthEngineInterface.h"
#endif

// The reverb seeds its modulation with the wall-clock second; a fixed wall clock makes every
// run of the recorder the same. Other clocks read the real time.
extern "C" int clock_gettime(clockid_t clock, struct timespec* ts) noexcept {
  // Only the real-time clock is replaced. Other clocks go to the kernel through syscall, because
  // calling clock_gettime by name here would enter this same definition again without end.
  if (clock != CLOCK_REALTIME) return int(syscall(SYS_clock_gettime, clock, ts));
  ts->tv_sec = 1700000000;
  ts->tv_nsec = 0;
  return 0;
}

namespace {

// FNV-1a over the bytes of every value recorded.
class Hash {
 public:
  // XORs in each byte, then multiplies, with the product wrapping modulo 2^64. The result depends
  // on the order of the calls and on how the values are laid out in memory; zero bytes leave it
  // unchanged.
  void Add(const void* data, std::size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < bytes; ++i) {
      m_value ^= p[i];
      m_value *= 0x100000001b3ull;
    }
  }
  // Hashes the bit patterns, not the numeric values, so 0.0f and -0.0f compare equal but hash
  // differently. n must not be negative, since it is converted to an unsigned size.
  void AddFloats(const float* x, int n) { Add(x, sizeof(float) * std::size_t(n)); }
  void AddInt(int x) { Add(&x, sizeof x); }
  std::uint64_t Value() const { return m_value; }

 private:
  // The FNV offset basis, which is also what Value() gives before anything is added. The run
  // functions return a plain 0 when they get no engine, so a printed hash of zeros points to that
  // rather than to an empty recording.
  std::uint64_t m_value = 0xcbf29ce484222325ull;
};

// A deterministic test signal: a buzzy voice with a moving vowel, noise bursts and a carrier.
struct Signals {
  // Generator state shared by Voice and Carrier. Each of their calls draws exactly one noise
  // value, so the number and order of calls fix the whole sequence.
  std::uint32_t seed = 12345;
  float Noise() {
    seed = seed * 1664525u + 1013904223u;
    // The top 24 bits of the seed, centred on zero and scaled to [-1, 1). A shifted value of 0
    // gives -1.0, 2^23 gives 0.0, and 2^24 - 1 gives 8388607/8388608. A float holds each of these
    // integers exactly.
    return float(int(seed >> 8) - (1 << 23)) / float(1 << 23);
  }
  // Channel c of signal kind k at sample i.
  float Voice(int i, double rate, int c) {
    // Time comes from the absolute sample index, so apart from the noise state the signal does not
    // depend on how the run is cut into blocks.
    const double t = i / rate;
    const double f0 = 120.0 + 30.0 * std::sin(2.0 * M_PI * 0.7 * t) + 10.0 * c;
    double s = 0.0;
    for (int h = 1; h <= 12; ++h) {
      // A gain between 0 and 2 that cycles 1.3 times a second, shifted by a tenth of a cycle per
      // harmonic. The emphasis therefore travels through the harmonics; numbers 1 and 11 are a
      // full cycle apart and move together.
      const double formant = 1.0 + std::sin(2.0 * M_PI * (1.3 * t + 0.1 * h));
      s += formant / h * std::sin(2.0 * M_PI * f0 * h * t + 0.3 * h);
    }
    // Each 0.4 s period has 0.3 s of voice at full level, then the voice at a twentieth of it. The
    // noise burst fills the part after 0.33 s, which leaves about 30 ms with neither at full
    // strength.
    const double gate = std::fmod(t, 0.4) < 0.3 ? 1.0 : 0.05;
    const double burst = std::fmod(t, 0.4) > 0.33 ? 0.3 : 0.0;
    // Noise() is called even while burst is 0, so the generator advances by one step per sample
    // whatever the gate does.
    return float(0.15 * gate * s + burst * Noise());
  }
  float Carrier(int i, double rate, int c) {
    const double t = i / rate;
    // A sawtooth at 110 Hz for channel 0 and 165 Hz for channel 1. The second sawtooth stays at
    // 165 Hz, so on channel 0 it is a fifth above the first, while on channel 1 the two coincide
    // and add up to one of amplitude 0.6.
    const double phase = std::fmod((110.0 + 55.0 * c) * t, 1.0);
    const double fifth = std::fmod(165.0 * t, 1.0);
    return float(0.4 * (2.0 * phase - 1.0) + 0.2 * (2.0 * fifth - 1.0) + 0.01 * Noise());
  }
};

// A case-sensitive substring match on the full name, including the rate and block suffix. "alg2"
// keeps alg21, alg22 and alg23, "block33" keeps one block size, and an empty filter keeps
// everything.
bool Wanted(const std::string& name, const char* filter) {
  return filter == nullptr || name.find(filter) != std::string::npos;
}

// ---------------------------------------------------------------------------------------------
// The vocoder engine.

struct DspArgs {
  int vocoderOff = 0;
  int stereo = 0;
  int voicePair = 0;
  int carrierPair = 2;
  float drive = 2.0f;
  float outputGainDb = 0.0f;
  float vocoderGain = 1.0f;
  float carrierGain = 0.0f;
  float voiceGain = 0.0f;
  float tracesTime = 0.0f;
  float negatedTracesTone = 0.0f;
  float algorithm = 21.0f;
  float expansion = 0.0f;
  int expanderPost = 0;
  float formantShift = 0.0f;
  float hfPassThrough = 0.0f;
  float unvoicedLevel = 0.0f;
  int reverbOn = 0;
  float reverbMix = 0.3f;
  float reverbSize = 0.5f;
  float reverbDamping = 0.5f;
  int chorusOn = 0;
  float chorusAmount = 0.5f;
  float chorusRate = 1.0f;
  int compressorOn = 0;
  float compressorThreshold = -30.0f;
  float compressorRange = 24.0f;
  // Paired by index with kFrequencies in RunDsp: entry 2 is the gain at 125 Hz and entry 7 the
  // gain at 4000 Hz.
  float eqGainsDb[10] = {};
  int pitchQuantiserOn = 0;
  int synthOn = 0;
  // Passed to DspEngineProcess by address, unlike the scalar arguments around it.
  int synthLatency = 0;
};

struct DspCase {
  std::string name;
  float rate;
  int block;
  DspArgs args;
  // Applied to the arguments from the middle of the run on (a change mid-stream).
  std::function<void(DspArgs&)> change;
};

// Runs one case through a new engine with a freshly seeded signal generator, so the input of a
// case does not depend on which cases ran before it. If no engine is created it returns 0 and
// leaves *latency as the caller set it.
std::uint64_t RunDsp(const DspCase& c, int* latency) {
  Qor::Engines::DspEngine* engine = Qor::Engines::DspEngineCreate(c.rate, c.block);
  if (engine == nullptr) return 0;
  const int total = int(c.rate * 0.75f);
  Signals gen;
  std::vector<float> in[5], out[2];
  for (auto& s : in) s.resize(std::size_t(c.block));
  for (auto& s : out) s.resize(std::size_t(c.block));
  static const float kFrequencies[10] = {32, 64, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
  Hash hash;
  DspArgs a = c.args;
  for (int pos = 0; pos < total; pos += c.block) {
    // The last block is usually short. At 48000 Hz the run has 36000 samples, so blocks of 512 end
    // with one of 160.
    const int n = std::min(c.block, total - pos);
    // True for exactly one block, the one with pos < total / 2 <= pos + block. At 48000 Hz with
    // blocks of 512 the middle is 18000 and the change takes effect from sample 17920. It must run
    // once only: the change that sets stereo to 1 - stereo would undo itself on a second call.
    if (c.change && pos < total / 2 && pos + c.block >= total / 2) c.change(a);
    for (int i = 0; i < n; ++i) {
      // The four generator calls stay in this order for each sample, since they share one noise
      // sequence. Filling one channel completely before the next would give different noise for
      // each block size.
      in[0][std::size_t(i)] = gen.Voice(pos + i, c.rate, 0);
      in[1][std::size_t(i)] = gen.Voice(pos + i, c.rate, 1);
      in[2][std::size_t(i)] = gen.Carrier(pos + i, c.rate, 0);
      in[3][std::size_t(i)] = gen.Carrier(pos + i, c.rate, 1);
      in[4][std::size_t(i)] = 0.5f * in[0][std::size_t(i)];
    }
    const float* signals[5] = {in[0].data(), in[1].data(), in[2].data(), in[3].data(), in[4].data()};
    float* outputs[2] = {out[0].data(), out[1].data()};
    // The arguments are matched by position alone, and int and float convert into each other
    // silently, so two swapped ones can still compile. The literals are the same in each
    // configuration; what varies comes from the case's arguments.
    Qor::Engines::DspEngineProcess(
        a.vocoderOff, a.stereo, a.voicePair, a.carrierPair, a.drive, a.outputGainDb, 0, a.vocoderGain, 0,
        a.carrierGain, 1, 0, a.voiceGain, a.tracesTime, a.negatedTracesTone, a.algorithm, a.expansion,
        a.expanderPost, 0.25f, a.formantShift, a.hfPassThrough, a.unvoicedLevel, a.reverbOn, a.reverbMix,
        a.reverbSize, a.reverbDamping, a.chorusOn, a.chorusAmount, a.chorusRate, a.compressorOn,
        a.compressorThreshold, a.compressorRange, nullptr, 0.0f, kFrequencies, a.eqGainsDb,
        a.pitchQuantiserOn, a.synthOn, n, signals, outputs, &a.synthLatency, engine);
    // Only the first n samples are hashed, because after a short last block the rest of the buffer
    // still holds the previous block.
    hash.AddFloats(out[0].data(), n);
    hash.AddFloats(out[1].data(), n);
    // Hashed after each block, so a latency that changes during the run shows in the hash even if
    // it ends at the same value.
    hash.AddInt(Qor::Engines::DspEngineGetLatency(engine));
  }
  *latency = Qor::Engines::DspEngineGetLatency(engine);
  Qor::Engines::DspEngineDestroy(engine);
  return hash.Value();
}

// Builds the list in a fixed order, which is also the order of the output lines that diff
// compares. There are 126 basic cases, 320 with one setting varied and 48 with a change during the
// run, 494 in all.
std::vector<DspCase> DspCases() {
  std::vector<DspCase> cases;
  const float rates[] = {44100.0f, 48000.0f, 96000.0f};
  const int blocks[] = {512, 100, 33};
  // 22 and 23 run the processor graph, the rest the frame kernel; 10 is served by the nearest.
  const int algorithms[] = {22, 23, 21, 6, 1, 0, 10};
  for (float rate : rates)
    for (int block : blocks)
      for (int stereo : {0, 1})
        for (int algorithm : algorithms) {
          DspCase c{"", rate, block, {}, {}};
          c.args.stereo = stereo;
          c.args.algorithm = float(algorithm);
          // The dry gains default to 0. Small values here give the carrier and voice pairs a level
          // of their own in the basic cases, next to the vocoder's.
          c.args.carrierGain = 0.1f;
          c.args.voiceGain = 0.05f;
          c.args.eqGainsDb[2] = 3.0f;
          c.args.eqGainsDb[7] = -4.0f;
          c.name = "alg" + std::to_string(algorithm) + (stereo ? " stereo" : " mono");
          cases.push_back(c);
        }

  // The effects and settings, each on both engine paths.
  struct Variant {
    const char* name;
    // Used in two ways: the variants apply it to the arguments before the run starts, while the
    // mid-stream list stores it as the case's change for RunDsp to apply.
    std::function<void(DspArgs&)> set;
  };
  const Variant variants[] = {
      {"reverb", [](DspArgs& a) { a.reverbOn = 1; }},
      {"reverb large dark", [](DspArgs& a) { a.reverbOn = 1, a.reverbSize = 0.95f, a.reverbDamping = 0.9f; }},
      {"chorus", [](DspArgs& a) { a.chorusOn = 1; }},
      {"chorus fast full", [](DspArgs& a) { a.chorusOn = 1, a.chorusAmount = 1.0f, a.chorusRate = 5.0f; }},
      {"compressor", [](DspArgs& a) { a.compressorOn = 1; }},
      {"expansion pre", [](DspArgs& a) { a.expansion = 0.7f; }},
      {"expansion post", [](DspArgs& a) { a.expansion = 0.7f, a.expanderPost = 1; }},
      {"formant up", [](DspArgs& a) { a.formantShift = 0.5f; }},
      {"formant down", [](DspArgs& a) { a.formantShift = -0.5f; }},
      {"hf and unvoiced", [](DspArgs& a) { a.hfPassThrough = 0.6f, a.unvoicedLevel = 0.5f; }},
      {"traces", [](DspArgs& a) { a.tracesTime = 0.6f, a.negatedTracesTone = -0.4f; }},
      {"drive", [](DspArgs& a) { a.drive = 12.0f; }},
      {"eq",
       [](DspArgs& a) {
         // Gives 6, -3, -6 dB repeating over the ten bands, so neighbouring bands always differ.
         for (int i = 0; i < 10; ++i) a.eqGainsDb[i] = float(i % 3 == 0 ? 6 : -3 * (i % 3));
       }},
      {"vocoder off", [](DspArgs& a) { a.vocoderOff = 1; }},
      {"vocoder off carrier pair", [](DspArgs& a) { a.vocoderOff = 1, a.voicePair = 2; }},
      {"pitch quantiser", [](DspArgs& a) { a.pitchQuantiserOn = 1, a.voiceGain = 0.5f; }},
      {"synth on latency", [](DspArgs& a) { a.synthOn = 1, a.synthLatency = 300, a.carrierGain = 0.3f; }},
      {"output gain", [](DspArgs& a) { a.outputGainDb = -6.5f; }},
      {"voice pair 1", [](DspArgs& a) { a.voicePair = 1, a.carrierPair = 0; }},
      {"all effects",
       [](DspArgs& a) {
         a.reverbOn = 1, a.chorusOn = 1, a.compressorOn = 1, a.expansion = 0.4f, a.formantShift = 0.3f;
         a.tracesTime = 0.3f, a.hfPassThrough = 0.3f;
       }},
  };
  for (const Variant& v : variants)
    for (int algorithm : {22, 21, 6, 1})
      for (int stereo : {0, 1})
        for (float rate : {44100.0f, 96000.0f}) {
          // The block size follows the rate, 100 at 96000 Hz and 512 at 44100 Hz, so both are
          // exercised without doubling the number of cases.
          DspCase c{"", rate, rate > 50000.0f ? 100 : 512, {}, {}};
          c.args.stereo = stereo;
          c.args.algorithm = float(algorithm);
          // Runs after the loop's values are stored, so a variant could override them. The name is
          // built from the loop variables, so a variant that set the algorithm or stereo would no
          // longer match its name.
          v.set(c.args);
          c.name = std::string(v.name) + " alg" + std::to_string(algorithm) + (stereo ? " stereo" : " mono");
          cases.push_back(c);
        }

  // Changes mid-stream.
  const Variant changes[] = {
      {"switch graph to kernel", [](DspArgs& a) { a.algorithm = 21.0f; }},
      {"switch kernel to graph", [](DspArgs& a) { a.algorithm = 22.0f; }},
      {"switch kernel to lpc", [](DspArgs& a) { a.algorithm = 6.0f; }},
      {"switch mono to stereo", [](DspArgs& a) { a.stereo = 1 - a.stereo; }},
      {"switch vocoder off", [](DspArgs& a) { a.vocoderOff = 1; }},
      {"switch effects on", [](DspArgs& a) { a.reverbOn = 1, a.chorusOn = 1, a.compressorOn = 1; }},
      {"switch gains", [](DspArgs& a) { a.vocoderGain = 0.2f, a.carrierGain = 0.8f, a.outputGainDb = 4.0f; }},
      {"switch eq", [](DspArgs& a) { a.eqGainsDb[4] = 9.0f; }},
  };
  for (const Variant& v : changes)
    for (int algorithm : {22, 21, 1})
      for (int block : {512, 33}) {
        // The change goes into the last member and the starting arguments keep their defaults
        // except for the algorithm. Each change is crossed with each start, so some pairs keep the
        // algorithm they had, such as a change to 22 that starts from 22.
        DspCase c{"", 48000.0f, block, {}, v.set};
        c.args.algorithm = float(algorithm);
        c.name = std::string(v.name) + " from alg" + std::to_string(algorithm);
        cases.push_back(c);
      }
  for (DspCase& c : cases) {
    char suffix[64];
    // The suffix tells apart cases that share a base name. %g prints these rates as whole numbers,
    // as in " @44100 block512", and snprintf would cut an overlong suffix rather than write past
    // the array.
    std::snprintf(suffix, sizeof suffix, " @%g block%d", double(c.rate), c.block);
    c.name += suffix;
  }
  return cases;
}

// ---------------------------------------------------------------------------------------------
// The synthesizer engine.

// The 101 values of one parameter call, numbered from 1 as the flat entry takes them.
struct SynthArgs {
  // Entry 0 is unused, so that v[n] is argument n. Integer arguments are held as doubles too and
  // are converted only when the call is made.
  double v[102] = {};
  SynthArgs() {
    v[8] = 1.0;                                           // quantiser velocity curve
    v[12] = 0.5;                                          // noise shaping
    v[20] = 1.0;                                          // pan width
    v[24] = 1.0;                                          // freeze bypassed
    v[27] = 440.0;                                        // tuning
    v[32] = 1.0;                                          // osc 1 gain
    v[41] = 0.4;                                          // osc 2 gain
    v[40] = 702.0;                                        // osc 2 a fifth up
    v[50] = 4.0;                                          // filter stages
    v[51] = 3000.0;                                       // cutoff
    v[52] = 0.3;                                          // resonance
    v[68] = 10.0;                                         // amp attack
    v[70] = 0.7;                                          // amp sustain
    v[69] = 200.0;                                        // amp decay
    v[71] = 100.0;                                        // amp release
    v[72] = 1.0;                                          // amp velocity
    v[73] = 1.0;                                          // amp level
    v[74] = 1.0;                                          // amp velocity curve
    v[75] = 1.0;                                          // amp shape
    // The shape is the sixth value of a slot, so this sets entries 38, 47, 59 and 65, the same
    // ones Mod writes last.
    for (int slot : {33, 42, 54, 60}) v[slot + 5] = 1.0;  // AD shapes
    for (int i = 77; i <= 97; i += 2) v[i] = 1.0;         // velocity curves
    v[100] = 0.5;
    v[101] = 1.0;
  }
  // A modulator slot from its first number (33, 42, 54 or 60).
  void Mod(int first, int source, double v0, double v1, double v2 = 0.0, double v3 = 0.0, int shape = 1) {
    // Overwrites six consecutive entries. Mod(54, 4, 900.0, 0.0, 10.0, 100.0) sets 54 to 4, 55 to
    // 900, 56 to 0, 57 to 10, 58 to 100 and 59 to 1. Arguments left out reset their entries to the
    // defaults rather than keep the old values.
    v[first] = source, v[first + 1] = v0, v[first + 2] = v1, v[first + 3] = v2, v[first + 4] = v3;
    v[first + 5] = shape;
  }
};

int* SetSynthParameters(const SynthArgs& a, SynthEngineHandle h) {
  auto I = [&a](int n) { return int(a.v[n]); };
  auto F = [&a](int n) { return float(a.v[n]); };
  // The numbers run from 1 to 101 without a gap, so a number's place in the call is its index in
  // v. The returned pointer may be null, which RunSynth checks before reading a latency through
  // it.
  return SynthEngineSetParameters(
      I(1), I(2), I(3), I(4), F(5), F(6), F(7), F(8), I(9), I(10), F(11), F(12), I(13), I(14), F(15), F(16),
      I(17), I(18), F(19), F(20), I(21), F(22), F(23), I(24), I(25), I(26), F(27), F(28), I(29), I(30), F(31),
      F(32), I(33), F(34), F(35), F(36), F(37), I(38), I(39), F(40), F(41), I(42), F(43), F(44), F(45), F(46),
      I(47), I(48), I(49), I(50), F(51), F(52), F(53), I(54), F(55), F(56), F(57), F(58), I(59), I(60), F(61),
      F(62), F(63), F(64), I(65), F(66), I(67), F(68), F(69), F(70), F(71), F(72), F(73), F(74), I(75), F(76),
      F(77), F(78), F(79), F(80), F(81), F(82), F(83), F(84), F(85), F(86), F(87), F(88), F(89), F(90), F(91),
      F(92), F(93), F(94), F(95), F(96), F(97), I(98), F(99), F(100), F(101), h);
}

enum class Ev { kOn, kOff, kBend, kSustainOn, kSustainOff, kAllOff };
struct NoteEvent {
  double time;  // seconds
  Ev kind;
  // For kOn these are the note and its velocity, for kOff the note, and for kBend the bend value
  // in a. The other kinds use neither.
  int a = 0, b = 0;
};

// The notes of every configuration: overlapping notes, a bend, sustain, a burst that steals
// voices, releases, and notes again after everything stopped.
std::vector<NoteEvent> Script() {
  std::vector<NoteEvent> s = {
      {0.0, Ev::kOn, 60, 100}, {0.05, Ev::kOn, 64, 80}, {0.051, Ev::kOn, 67, 127}, {0.2, Ev::kBend, 12000},
      {0.25, Ev::kOff, 60},    {0.3, Ev::kBend, 8192},  {0.35, Ev::kOn, 72, 50},   {0.45, Ev::kSustainOn},
      {0.46, Ev::kOff, 64},    {0.5, Ev::kSustainOff},  {0.62, Ev::kOff, 67},      {0.62, Ev::kOff, 72},
      {0.75, Ev::kAllOff},     {0.8, Ev::kOn, 45, 110}, {0.95, Ev::kOff, 45},
  };
  // Six notes from 48 to 58 in steps of two, 10 ms apart, with velocities from 60 to 110. They
  // start while 67 and 72 are still held, which is what makes the cases with few voices run short.
  for (int i = 0; i < 6; ++i) s.push_back({0.55 + 0.01 * i, Ev::kOn, 48 + 2 * i, 60 + 10 * i});
  for (int i = 0; i < 6; ++i) s.push_back({0.7 + 0.005 * i, Ev::kOff, 48 + 2 * i});
  // RunSynth walks the script with a cursor that only moves forward, so the times must ascend. A
  // stable sort keeps events of equal time in their written order, such as the two note-offs at
  // 0.62 s.
  std::stable_sort(s.begin(), s.end(),
                   [](const NoteEvent& x, const NoteEvent& y) { return x.time < y.time; });
  return s;
}

struct SynthCase {
  std::string name;
  float rate;
  int block;
  int channels;
  int voices;
  SynthArgs args;
  std::function<void(SynthArgs&)> change;  // applied from 0.3 s on
  bool voiceInput = true;
};

// The events of one offset, delivered from inside the engine's render.
struct Delivery {
  SynthEngineHandle engine;
  // One inner vector for each offset with events in the current block. The engine is given the
  // address of an inner vector, so the outer one must not reallocate between scheduling and the
  // end of SynthEngineProcess.
  std::vector<std::vector<NoteEvent>> lists;
  // Static, so that it can be passed as a plain function pointer; the object comes back through
  // user. The offset is not needed, as the events arrive already grouped by it.
  static void Callback(int /*offset*/, void* events, void* user) {
    if (events == nullptr) return;
    auto* self = static_cast<Delivery*>(user);
    for (const NoteEvent& e : *static_cast<std::vector<NoteEvent>*>(events)) {
      switch (e.kind) {
        case Ev::kOn:
          SynthEngineNoteOn(e.a, e.b, self->engine);
          break;
        case Ev::kOff:
          SynthEngineNoteOff(e.a, self->engine);
          break;
        case Ev::kBend:
          SynthEnginePitchBend(e.a, self->engine);
          break;
        case Ev::kSustainOn:
          SynthEngineSustainOn(self->engine);
          break;
        case Ev::kSustainOff:
          SynthEngineSustainOff(self->engine);
          break;
        case Ev::kAllOff:
          SynthEngineAllNotesOff(self->engine);
          break;
      }
    }
  }
};

std::uint64_t RunSynth(const SynthCase& c, const std::string& cacheFolder, int* latency) {
  SynthEngineHandle h = SynthEngineCreate(c.rate, c.voices, c.channels, cacheFolder.c_str());
  if (h == nullptr) return 0;
  // Its address is registered with the engine, so it must stay in place until the callback is
  // cleared at the end of the run.
  Delivery delivery{h, {}};
  SynthEngineSetEventCallback(&Delivery::Callback, &delivery, h);
  const std::vector<NoteEvent> script = Script();
  // The last event is at 0.95 s, which leaves about a tenth of a second after the final note-off
  // in the recording.
  const int total = int(c.rate * 1.05f);
  const int n = c.block;
  Signals gen;
  std::vector<float> in[2], out[5];
  for (auto& s : in) s.resize(std::size_t(n));
  for (auto& s : out) s.resize(std::size_t(n));
  // A block can need at most one list per event, so this capacity means emplace_back never moves a
  // list whose address the engine already holds. clear() keeps the capacity for the next block.
  delivery.lists.reserve(script.size());
  Hash hash;
  SynthArgs a = c.args;
  std::size_t next = 0;
  bool changed = false;
  for (int pos = 0; pos < total; pos += n) {
    const int m = std::min(n, total - pos);
    // Takes effect at the first block that starts at or after 0.3 s, so the sample depends on the
    // block size. At 48000 Hz that is 14848 for blocks of 512, 14400 for 100 and 14421 for 33.
    if (c.change && !changed && pos >= int(0.3 * c.rate)) {
      c.change(a);
      changed = true;
    }
    int* lat = SetSynthParameters(a, h);
    // This block's events, grouped by offset.
    delivery.lists.clear();
    // Takes the events that fall before the end of this block. At 48000 Hz the event at 0.05 s is
    // sample 2400, which belongs to the block of 512 starting at 2048 and gets offset 352.
    while (next < script.size() && int(script[next].time * c.rate) < pos + m) {
      const int offset = std::max(0, int(script[next].time * c.rate) - pos);
      delivery.lists.emplace_back();
      // The script is sorted, so events with the same offset are neighbours and one pass collects
      // them. The offset lies inside the block, so the inner loop cannot take an event of a later
      // block.
      while (next < script.size() && std::max(0, int(script[next].time * c.rate) - pos) == offset)
        delivery.lists.back().push_back(script[next++]);
      SynthEngineScheduleEvents(offset, &delivery.lists.back(), m, h);
    }
    for (int i = 0; i < m; ++i) {
      in[0][std::size_t(i)] = c.voiceInput ? gen.Voice(pos + i, c.rate, 0) : 0.0f;
      in[1][std::size_t(i)] = c.voiceInput ? gen.Voice(pos + i, c.rate, 1) : 0.0f;
    }
    // Cleared each time, so a channel the engine does not write is hashed as silence rather than
    // as the previous block. With one channel the fourth output is passed as null, and its buffer
    // is hashed as zeros.
    for (auto& s : out) std::fill(s.begin(), s.end(), 0.0f);
    float* inputs[2] = {in[0].data(), in[1].data()};
    float* outputs[5] = {out[0].data(), out[1].data(), out[2].data(),
                         c.channels == 2 ? out[3].data() : nullptr, out[4].data()};
    SynthEngineProcess(inputs, outputs, m, 0, h);
    for (auto& s : out) hash.AddFloats(s.data(), m);
    // Read after the render, through the pointer obtained before it. A null pointer is recorded as
    // -1.
    hash.AddInt(lat ? *lat : -1);
  }
  *latency = 0;
  // Sets the same parameters once more only to obtain the latency for the output line; this value
  // is not part of the hash.
  if (int* lat = SetSynthParameters(a, h)) *latency = *lat;
  // Cleared before the engine is destroyed, so that no later call can reach the local delivery
  // object.
  SynthEngineSetEventCallback(nullptr, nullptr, h);
  SynthEngineDestroy(h);
  return hash.Value();
}

// Returns 270 cases in a fixed order: 18 plain, 212 from the variants, 6 with few voices, 1
// without voice input and 33 with a change during the notes.
std::vector<SynthCase> SynthCases() {
  std::vector<SynthCase> cases;
  // The plain patch at every rate, block size and channel count.
  for (float rate : {44100.0f, 48000.0f, 96000.0f})
    for (int block : {512, 100, 33})
      for (int channels : {1, 2}) cases.push_back({"plain", rate, block, channels, 16, {}, {}});

  struct Variant {
    const char* name;
    std::function<void(SynthArgs&)> set;
  };
  std::vector<Variant> variants = {
      {"unison 1", [](SynthArgs& a) { a.v[14] = 1, a.v[15] = 12, a.v[16] = 20; }},
      {"unison 3", [](SynthArgs& a) { a.v[14] = 3, a.v[15] = 20, a.v[16] = 50; }},
      {"unison 8", [](SynthArgs& a) { a.v[14] = 8, a.v[15] = 35, a.v[16] = 400; }},
      {"unison 4 cluster", [](SynthArgs& a) { a.v[14] = 4, a.v[13] = 1, a.v[16] = 100; }},
      {"unison 5 narrow pan", [](SynthArgs& a) { a.v[14] = 5, a.v[15] = 10, a.v[20] = -0.4; }},
      {"ring mix A", [](SynthArgs& a) { a.v[48] = 1; }},
      {"ring mix B", [](SynthArgs& a) { a.v[48] = 2; }},
      {"ring mix B unison 2", [](SynthArgs& a) { a.v[48] = 2, a.v[14] = 2, a.v[15] = 15; }},
      {"sync", [](SynthArgs& a) { a.v[49] = 1, a.v[40] = 1900; }},
      {"key sync -1", [](SynthArgs& a) { a.v[17] = -1; }},
      {"key sync 1 reseed", [](SynthArgs& a) { a.v[17] = 1, a.v[18] = 1, a.v[14] = 2; }},
      {"osc phase", [](SynthArgs& a) { a.v[28] = 1.7; }},
      {"octave up pitches", [](SynthArgs& a) { a.v[29] = 1, a.v[31] = -30, a.v[40] = 1205; }},
      {"table quality", [](SynthArgs& a) { a.v[10] = 1, a.v[11] = 300; }},
      {"noise shaping", [](SynthArgs& a) { a.v[12] = 2.5; }},
      {"tuning 432", [](SynthArgs& a) { a.v[27] = 432; }},
      {"gain -7 db", [](SynthArgs& a) { a.v[23] = -7; }},
      {"amp linear", [](SynthArgs& a) { a.v[75] = 0, a.v[68] = 50, a.v[71] = 300; }},
      {"amp level 1.6", [](SynthArgs& a) { a.v[73] = 1.6, a.v[72] = 0.3, a.v[74] = 2.0; }},
      {"dc suppression", [](SynthArgs& a) { a.v[98] = 1; }},
      {"keytrack", [](SynthArgs& a) { a.v[53] = 0.8, a.v[51] = 800; }},
      {"keytrack negative", [](SynthArgs& a) { a.v[53] = -0.6; }},
      {"filter open", [](SynthArgs& a) { a.v[51] = 22050, a.v[52] = 0; }},
      {"velocity amounts",
       [](SynthArgs& a) {
         // The even entries from 76 to 96 rise from 0.3 to 1.3 in steps of 0.1. Entries 85 and 93,
         // set next, are odd ones and so belong to the velocity curves.
         for (int i = 76; i <= 96; i += 2) a.v[i] = 0.3 + 0.05 * (i - 76);
         a.v[85] = 2.0, a.v[93] = 0.5;
       }},
      {"mono", [](SynthArgs& a) { a.v[9] = 1; }},
      {"mono legato glide", [](SynthArgs& a) { a.v[9] = 2, a.v[19] = 80; }},
      {"glide poly", [](SynthArgs& a) { a.v[19] = 30; }},
      {"bend range 7", [](SynthArgs& a) { a.v[22] = 7; }},
      {"quantiser all notes", [](SynthArgs& a) { a.v[1] = 1, a.v[5] = 5, a.v[6] = 50; }},
      {"quantiser played notes", [](SynthArgs& a) { a.v[1] = 2, a.v[5] = 2, a.v[6] = 80, a.v[7] = 0.6; }},
      {"quantiser octaves", [](SynthArgs& a) { a.v[1] = 2, a.v[21] = 1, a.v[8] = 2.0; }},
      {"freeze capture", [](SynthArgs& a) { a.v[24] = 0, a.v[25] = 1; }},
  };
  for (int stages = 1; stages <= 4; ++stages) {
    // Variant keeps only a pointer to its name, so the names are string literals; the buffer of a
    // temporary string would be gone by the time the name is read.
    static const char* kNames[] = {"stages 1", "stages 2", "stages 3", "stages 4 resonant"};
    // Captures the loop counter by value, because the function is called after this loop has
    // finished.
    variants.push_back({kNames[stages - 1], [stages](SynthArgs& a) {
                          a.v[50] = stages, a.v[52] = stages == 4 ? 0.95 : 0.5, a.v[51] = 1500;
                        }});
  }
  for (int type = 0; type < 8; ++type) {
    static const char* kNames[] = {"distortion 0", "distortion 1", "distortion 2", "distortion 3",
                                   "distortion 4", "distortion 5", "distortion 6", "distortion 7"};
    variants.push_back({kNames[type], [type](SynthArgs& a) { a.v[67] = type, a.v[66] = 2.5; }});
  }
  // Every source in every slot (depth in cents or FM index, rate or ratio, attack, decay).
  for (int source = 1; source <= 8; ++source) {
    static const char* kNames[] = {"",         "source 1", "source 2", "source 3", "source 4",
                                   "source 5", "source 6", "source 7", "source 8"};
    variants.push_back({kNames[source], [source](SynthArgs& a) {
                          // Source 7 gets small FM indices and ratios where the others get depths
                          // in cents and rates. The first slot receives 2.0 and 2.0 instead of
                          // 200.0 and 5.0.
                          const bool fm = source == 7;
                          a.Mod(33, source, fm ? 2.0 : 200.0, fm ? 2.0 : 5.0, 20.0, 150.0, 1);
                          a.Mod(42, source, fm ? 1.0 : 80.0, fm ? 3.0 : 2.5, 0.0, 300.0, 0);
                          a.Mod(54, source, fm ? 0.5 : 1200.0, fm ? 0.5 : 0.7, 50.0, 60.0, 1);
                          a.Mod(60, source, fm ? 3.0 : 300.0, fm ? 1.5 : 9.0, 5.0, 500.0, 0);
                        }});
  }
  variants.push_back({"sources mixed", [](SynthArgs& a) {
                        a.Mod(33, 1, 30.0, 6.0, 100.0, 0.0);
                        a.Mod(42, 7, 1.5, 2.0);
                        a.Mod(54, 4, 900.0, 0.0, 10.0, 100.0);
                        a.Mod(60, 5, 600.0, 0.0, 30.0, 200.0, 0);
                        a.v[14] = 2, a.v[67] = 3, a.v[66] = 1.0;
                      }});

  for (const Variant& v : variants)
    for (int channels : {1, 2})
      for (float rate : {44100.0f, 96000.0f}) {
        SynthCase c{v.name, rate, rate > 50000.0f ? 100 : 512, channels, 16, {}, {}};
        v.set(c.args);
        cases.push_back(c);
      }

  // Voices stolen: fewer voices than the burst of notes.
  for (int voices : {1, 2, 4})
    for (int block : {512, 33}) {
      SynthCase c{"voices " + std::to_string(voices), 48000.0f, block, 2, voices, {}, {}};
      c.args.v[14] = 1;
      cases.push_back(c);
    }
  SynthCase silent{"no voice input", 44100.0f, 100, 2, 16, {}, {}};
  silent.voiceInput = false;
  cases.push_back(silent);

  // Changes mid-note.
  const Variant changes[] = {
      {"change cutoff", [](SynthArgs& a) { a.v[51] = 600, a.v[52] = 0.8; }},
      {"change stages", [](SynthArgs& a) { a.v[50] = 2; }},
      {"change unison", [](SynthArgs& a) { a.v[14] = 6, a.v[16] = 200; }},
      {"change mix mode", [](SynthArgs& a) { a.v[48] = 1; }},
      {"change distortion", [](SynthArgs& a) { a.v[67] = 5, a.v[66] = 3.0; }},
      {"change voice mode", [](SynthArgs& a) { a.v[9] = 2, a.v[19] = 40; }},
      {"change quantiser mode", [](SynthArgs& a) { a.v[1] = 1; }},
      {"change modulators",
       [](SynthArgs& a) { a.Mod(33, 2, 100.0, 3.0), a.Mod(60, 6, 700.0, 0.0, 0.0, 90.0); }},
      {"change gain and tuning", [](SynthArgs& a) { a.v[23] = 6, a.v[27] = 445; }},
      {"change amp", [](SynthArgs& a) { a.v[70] = 0.2, a.v[71] = 20, a.v[75] = 0; }},
      {"change freeze", [](SynthArgs& a) { a.v[24] = 0, a.v[25] = 1; }},
  };
  // The case starts from the default patch, and v.set is stored as its change rather than applied
  // here.
  for (const Variant& v : changes)
    for (int block : {512, 100, 33}) cases.push_back({v.name, 48000.0f, block, 2, 16, {}, v.set});

  for (SynthCase& c : cases) {
    char suffix[96];
    std::snprintf(suffix, sizeof suffix, " @%g block%d %s voices%d", double(c.rate), c.block,
                  c.channels == 2 ? "stereo" : "mono", c.voices);
    c.name += suffix;
  }
  return cases;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string which = argc > 1 ? argv[1] : "all";
  const char* filter = argc > 2 ? argv[2] : nullptr;
  // An unknown engine name ends the program before any configuration runs, so standard output
  // stays empty.
  if (which != "all" && which != "dsp" && which != "synth") {
    std::fprintf(stderr, "usage: %s [all|dsp|synth] [name filter]\n", argv[0]);
    return 2;
  }
  if (which != "synth") {
    for (const DspCase& c : DspCases()) {
      if (!Wanted(c.name, filter)) continue;
      int latency = 0;
      const std::uint64_t h = RunDsp(c, &latency);
      std::printf("dsp   %016" PRIx64 " latency=%d  %s\n", h, latency, c.name.c_str());
      // Standard output redirected to a file is buffered in large pieces. Flushing after each line
      // keeps the finished cases on disk if a later one stops the program.
      std::fflush(stdout);
    }
  }
  if (which != "dsp") {
    // The waveform caches of the run in a private folder.
    char folder[] = "/tmp/engine_record.XXXXXX";
    // mkdtemp replaces the X characters in place, so folder has to be a writable array and not a
    // pointer to a literal. The new folder starts empty, so files cached by an earlier run are not
    // found in it.
    if (mkdtemp(folder) == nullptr) {
      std::perror("mkdtemp");
      return 1;
    }
    for (const SynthCase& c : SynthCases()) {
      if (!Wanted(c.name, filter)) continue;
      int latency = 0;
      const std::uint64_t h = RunSynth(c, folder, &latency);
      std::printf("synth %016" PRIx64 " latency=%d  %s\n", h, latency, c.name.c_str());
      std::fflush(stdout);
    }
    // With an error code argument, a failed removal is reported there instead of thrown. The lines
    // are already printed by then, and the exit status stays 0.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  return 0;
}
