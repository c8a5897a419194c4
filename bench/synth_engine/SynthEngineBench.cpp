// Synthesizer engine cost: processing time over audio time (rtf; x_realtime is its inverse)
// and heap allocations per block after warm-up, for 1, 8 and 64 held voices, unison off and 8,
// at 48 and 96 kHz, in each pitch-quantiser mode (0 off, 1 all notes, 2 the played notes).
// Blocks of 512 samples with an event callback and one scheduled event list per block, as the
// product drives it. The figures come from the harness's block timer (thread CPU time). The waveform cache
// goes to a private temporary folder. Denormals are flushed to zero, as the engine's process entry sets them.
// The notes start together, as a chord; a "_staggered" case starts the 8 voices of the 48 kHz case three
// blocks apart, so that no two voices' modulators stand at the same place. The 48 kHz 8-voice unison case
// also runs with each distortion type ("_dist<type>"), each ring mix ("_mix<mode>") and hard sync
// ("_sync"), which take other paths through the unison renderer. Its "_retrigger" variant plays its chord
// again every block with key sync on and no free voice, so that each voice fades out, restarts its phases and
// fades in (about 130 of every 512 samples sample by sample through the retrigger path).
#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "product/engines/common/DenormalMode.h"
#include "product/engines/synth/SynthEngine.h"
#include "product/engines/synth/analysis/SynthPitchTracker.h"
#include "product/engines/synth/shared/SynthMath.h"
#include "testing/Bench.h"

using namespace Qor::Synth;

namespace {

constexpr int kBlock = 512;

struct Folder {
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "synthbench.XXXXXX").string();
    if (mkdtemp(pattern.data())) path = pattern;
  }
  ~Folder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  std::string path;
};

// A voice-like input: a 140 Hz pulse-rich tone with a slow vibrato.
std::vector<float> VoiceInput(double rate, int n) {
  std::vector<float> x(std::size_t(n), 0.0f);
  double phase = 0.0;
  for (int i = 0; i < n; ++i) {
    const double f = 140.0 * (1.0 + 0.01 * std::sin(2.0 * M_PI * 5.0 * i / rate));
    phase += f / rate;
    double s = 0.0;
    for (int h = 1; h <= 12; ++h) s += std::sin(2.0 * M_PI * h * phase) / h;
    x[std::size_t(i)] = float(0.3 * s);
  }
  return x;
}

std::string CaseName(float rate, int voices, int unison, int mode) {
  return "synth_" + std::to_string(int(rate / 1000)) + "k_v" + std::to_string(voices) + "_u" +
         std::to_string(unison) + "_pq" + std::to_string(mode);
}

// How a case departs from the plain cross-fade without distortion.
struct Voicing {
  int mix = 0, type = 0;
  bool sync = false;
  bool retrigger = false;
  std::string suffix;
};

void Case(const std::string& folder, float rate, int voices, int unison, int mode, bool staggered = false,
          const Voicing& voicing = {}) {
  // Retriggered chords take over the oldest voice: no spare slot beside the chord's.
  SynthEngine engine(rate, voicing.retrigger ? voices : 64, 2, folder.c_str());
  int calls = 0;
  engine.SetEventCallback([](int, void*, void* user) { ++*static_cast<int*>(user); }, &calls);
  SynthParameters p;
  p.pitchQMode = mode;
  p.octaveEquivalence = 1;
  p.unisonCount = unison;
  p.detune = 30.0f;
  p.keySyncMode = voicing.retrigger ? 0 : -1;
  p.cutoff = 6000.0f;
  p.resonance = 0.3f;
  p.mod1Source = kSourceLfoPoly;
  p.mod1Value0 = 20.0f;
  p.mod1Value1 = 5.0f;
  p.mod3Source = kSourceEnvelopeFollower;
  p.mod3Value0 = 1200.0f;
  p.mod3Value2 = 5.0f;
  p.mod3Value3 = 50.0f;
  p.ampRelease = 200.0f;
  p.mixMode = voicing.mix;
  p.sync = voicing.sync ? 1 : 0;
  p.distortionType = voicing.type;
  if (voicing.type != 0) p.filterDistortion = 0.7f;
  engine.SetParameters(p);
  auto noteOn = [&](int v) { engine.NoteOn(36 + (v * 7) % 60, 100); };
  if (!staggered)
    for (int v = 0; v < voices; ++v) noteOn(v);

  const int n = int(rate) * 4;
  const auto input = VoiceInput(rate, n);
  std::vector<float> in0(kBlock), in1(kBlock), out[5];
  for (auto& o : out) o.assign(kBlock, 0.0f);
  float* ins[2] = {in0.data(), in1.data()};
  float* outs[5] = {out[0].data(), out[1].data(), out[2].data(), out[3].data(), out[4].data()};
  int marker = 0;
  auto block = [&](int b) {
    std::memcpy(in0.data(), input.data() + (std::size_t(b) * kBlock) % std::size_t(n - kBlock),
                sizeof(float) * kBlock);
    std::memcpy(in1.data(), in0.data(), sizeof(float) * kBlock);
    for (auto& o : out) std::fill(o.begin(), o.end(), 0.0f);
    if (voicing.retrigger)
      for (int v = 0; v < voices; ++v) noteOn(v);
    engine.ScheduleEvents(0, &marker, kBlock);
    engine.SetParameters(p);
    engine.Process(ins, outs, kBlock);
  };
  for (int b = 0; b < 32; ++b) {  // warm-up
    if (staggered && b % 3 == 0 && b / 3 < voices) noteOn(b / 3);
    block(b);
  }

  // At least one second of audio and a quarter second of work.
  Bench::BlockTimer timer(kBlock / double(rate));
  const auto figures =
      timer.Run((std::size_t(rate) + kBlock - 1) / kBlock, [&](std::size_t b) { block(int(b)); }, 0.25);
  Bench::Keep(out[2][0]);
  Bench::Line(CaseName(rate, voices, unison, mode) + (staggered ? "_staggered" : "") + voicing.suffix)
      .Add(figures)
      .Add("active", double(engine.Manager().ActiveCount()));
}

// The pitch tracker alone on the voice input, with the 128 notes as targets.
std::string TrackerName(float rate) { return "pitch_tracker_" + std::to_string(int(rate / 1000)) + "k"; }

void TrackerCase(float rate) {
  PitchTracker tracker(2048, 64, rate, 440.0f);
  std::vector<float> targets(128);
  for (int i = 0; i < 128; ++i) targets[std::size_t(i)] = NoteToFrequency(i, 440.0f);
  tracker.SetTargetFrequencies(targets.data(), 128);
  const int n = int(rate) * 2;
  const auto input = VoiceInput(rate, n);
  std::vector<float> out(static_cast<std::size_t>(n));
  for (int i = 0; i < n / 2; i += kBlock) tracker.Process(kBlock, input.data() + i, out.data() + i, nullptr);
  Bench::BlockTimer timer(kBlock / double(rate));
  const auto figures = timer.Run(std::size_t(n / kBlock), [&](std::size_t b) {
    const std::size_t i = b * kBlock;
    tracker.Process(kBlock, input.data() + i, out.data() + i, nullptr);
  });
  Bench::Line(TrackerName(rate)).Add(figures);
}

}  // namespace

// An optional argument selects cases by name (see Bench::Selected), e.g. to profile one case.
int main(int argc, char** argv) {
  Bench::Start(argc, argv);
  // The engine's process entry runs with flush-to-zero and denormals-are-zero; so does this.
  Qor::Engines::SetFlushToZero();
  for (float rate : {48000.0f, 96000.0f})
    if (Bench::Selected(TrackerName(rate))) TrackerCase(rate);
  Folder folder;
  if (folder.path.empty()) return 1;
  for (float rate : {48000.0f, 96000.0f})
    for (int mode : {0, 1, 2})
      for (int voices : {1, 8, 64})
        for (int unison : {0, 8})
          if (Bench::Selected(CaseName(rate, voices, unison, mode)))
            Case(folder.path, rate, voices, unison, mode);
  if (Bench::Selected(CaseName(48000.0f, 8, 0, 0) + "_staggered")) Case(folder.path, 48000.0f, 8, 0, 0, true);
  std::vector<Voicing> voicings;
  for (int type = 1; type < 8; ++type)
    voicings.push_back({0, type, false, false, "_dist" + std::to_string(type)});
  for (int mix : {1, 2}) voicings.push_back({mix, 0, false, false, "_mix" + std::to_string(mix)});
  voicings.push_back({0, 0, true, false, "_sync"});
  voicings.push_back({0, 0, false, true, "_retrigger"});
  for (const Voicing& v : voicings)
    if (Bench::Selected(CaseName(48000.0f, 8, 8, 0) + v.suffix))
      Case(folder.path, 48000.0f, 8, 8, 0, false, v);
  return 0;
}
