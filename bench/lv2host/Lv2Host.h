// A minimal LV2 host for the benchmarks: Debian's LV2 vocoders run in blocks of our choosing,
// their audio inputs wired by role (voice or carrier), their controls at their defaults unless
// an anchor says otherwise, and the thread's CPU time of the whole stream counted as our own
// plug-in's is (Bench::BlockTimer).
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "testing/Bench.h"

namespace Bench::Lv2 {

enum class Role { Voice, Carrier };

// One LV2 vocoder and how to wire it: which input takes the voice and which the carrier.
struct Anchor {
  std::string name;  // in BENCH names
  std::string uri;
  std::vector<std::pair<std::string, Role>> inputs;     // audio input port symbol -> role
  std::vector<std::pair<std::string, float>> controls;  // control port symbol -> value
};

// The vocoders compared with ours, each run as its name says: Calf at its default (16 bands) and
// at 24 and 32 bands with high Q, MDA at 16 bands, lv2vocoder with all 16 bands.
const std::vector<Anchor>& Anchors();

// Whether the plug-in is installed on this machine.
bool Installed(const Anchor& anchor);

struct Run {
  bool ok = false;
  std::string reason;         // when not ok
  std::vector<float> output;  // the first audio output, as long as the inputs
  BlockFigures figures;       // CPU figures of the timed stream (when timed)
};

// Runs the anchor over voice and carrier (equal lengths) in blocks of `block` samples. With
// timed, the stream is run through a BlockTimer (at least minSeconds) and its figures kept;
// the output is that of one untimed pass from a fresh instance.
Run Process(const Anchor& anchor, const std::vector<float>& voice, const std::vector<float>& carrier,
            double rate, int block, bool timed = false, double minSeconds = 0.5);

// A running anchor, for timing beside ours: block(b) processes block b of the stream (wrapping
// around its end) from voice and carrier, which must outlive it. Empty, with a reason, when the
// anchor does not run.
struct Player {
  std::function<void(std::size_t)> block;
  std::string reason;
};
Player Open(const Anchor& anchor, const std::vector<float>& voice, const std::vector<float>& carrier,
            double rate, int block);

// Checks that the anchor takes the voice as its modulator: a gated noise as the voice and a
// 187.5 Hz sawtooth as the carrier must give an output whose energy lies on the carrier's
// harmonics (a swapped wiring puts the noise's fine structure there). Returns the share of the
// output's energy (100 Hz to 8 kHz) within a bin of a harmonic, 0 when the run fails.
double HarmonicShare(const Anchor& anchor, double rate);

// The level of the output against the voice's when the carrier is silent, in dB: how much of
// the voice the anchor passes on by itself (a spectral measure then sees the voice's own shape).
double VoiceLeakDb(const Anchor& anchor, double rate);

// The level of the output against the voice's, in dB, with the voice on the carrier inputs alone
// (the voice inputs silent): an anchor wired as it says gives silence, at most kSilentDb.
double CarrierAloneDb(const Anchor& anchor, double rate);
constexpr double kSilentDb = -60.0;

// The paced comparison of the plug-in benchmarks: every installed anchor is added to `rounds`
// beside ours (already added, their indices in `ours`), all run in alternated rounds of `blocks`
// blocks, and one line printed per subject, "<prefix>paced_<name><suffix>": back-to-back, paced
// and cold rtf (see Bench::Pacing), the paced and cold factors, the memory a block touches, ours' lines with
// their shares of each anchor's and their factor over each anchor's in the same round, the anchors' lines
// with their carrier-alone probe. Runs when any of the lines is selected.
void PacedComparison(PacedRounds& rounds, const std::vector<int>& ours, const std::string& prefix,
                     const std::string& suffix, const std::vector<float>& voice,
                     const std::vector<float>& carrier, double rate, int block, int roundCount,
                     std::size_t blocks);

}  // namespace Bench::Lv2
