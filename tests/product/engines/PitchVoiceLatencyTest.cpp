// The pitch-quantised voice through both engines: the synthesizer engine's latency is the real
// delay of its quantiser, so after the vocoder engine's alignment the quantised voice, the dry
// voice and the vocoder bus arrive together.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "DspEngineTestSupport.h"
#include "SynthEngineTestSupport.h"
#include "product/engines/synth/SynthEngine.h"
#include "product/engines/vocoder/DspEngine.h"

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace pitchVoiceLatencyTest {

namespace {

using namespace DspEngineTest;

int PeakIndex(const std::vector<float>& y) {
  int best = 0;
  for (std::size_t i = 0; i < y.size(); ++i)
    if (std::fabs(y[i]) > std::fabs(y[static_cast<std::size_t>(best)])) best = static_cast<int>(i);
  return best;
}

// Last sample above a tenth of the peak.
int EndIndex(const std::vector<float>& y) {
  const float peak = std::fabs(y[static_cast<std::size_t>(PeakIndex(y))]);
  int last = 0;
  for (std::size_t i = 0; i < y.size(); ++i)
    if (std::fabs(y[i]) > 0.1f * peak) last = static_cast<int>(i);
  return last;
}

// A vowel-like tone of ten harmonics.
std::vector<float> Tone(double f0, float rate, int length, int n) {
  std::vector<float> x(static_cast<std::size_t>(n), 0.0f);
  for (int i = 0; i < length; ++i) {
    double s = 0.0;
    for (int h = 1; h <= 10; ++h) s += std::sin(2.0 * M_PI * h * f0 * i / rate + 0.3 * h) / h;
    x[static_cast<std::size_t>(i)] = static_cast<float>(0.3 * s);
  }
  return x;
}

// The voice through the synthesizer engine in the all-notes quantiser mode, as the product
// hands it on; returns the pitch-quantised voice and the engine's latency.
std::vector<float> QuantisedVoice(float rate, const std::vector<float>& voice, int& latency) {
  Qor::Synth::SynthEngine synth(rate, 8, 2, SynthTest::CacheFolder().c_str());
  Qor::Synth::SynthParameters p;
  p.pitchQMode = 1;
  p.pitchQAttack = 0.0f;
  p.pitchQRelease = 0.0f;
  latency = *synth.SetParameters(p);
  const int n = static_cast<int>(voice.size());
  std::vector<float> pitch(voice.size(), 0.0f);
  constexpr int kBlock = 256;
  std::vector<float> in0(kBlock), in1(kBlock), out[5];
  for (auto& o : out) o.resize(kBlock);
  for (int pos = 0; pos < n; pos += kBlock) {
    const int m = std::min(kBlock, n - pos);
    std::copy_n(voice.data() + pos, m, in0.data());
    std::fill(in1.begin(), in1.end(), 0.0f);
    for (auto& o : out) std::fill(o.begin(), o.end(), 0.0f);
    float* ins[2] = {in0.data(), in1.data()};
    float* outs[5] = {out[0].data(), out[1].data(), out[2].data(), out[3].data(), out[4].data()};
    synth.Process(ins, outs, m);
    std::copy_n(out[4].data(), m, pitch.data() + pos);
  }
  return pitch;
}

// Output of the vocoder engine with the voice on the voice and carrier pairs and the quantised
// voice as the pitch voice; one mix gain at 1.
std::vector<float> Mixed(float rate, const std::vector<float>& voice, const std::vector<float>& pitch,
                         int synthLatency, bool pitchOn, float Args::*gain, int& latency) {
  EngineHolder h(rate, 512);
  Streams s(voice.size());
  for (int i = 0; i < 4; ++i) s.in[static_cast<std::size_t>(i)] = voice;
  s.in[4] = pitch;
  Args a;
  a.algorithmCode = kSpectral;  // keeps an impulse's phase: its peak is at the latency
  a.vocoderGain = 0.0f;
  a.*gain = 1.0f;
  a.pitchQuantiserOn = pitchOn ? 1 : 0;
  a.synthLatency = synthLatency;
  RunStreams(h.engine, a, s, 256);
  latency = Qor::Engines::DspEngineGetLatency(h.engine);
  return s.out[0];
}

// A click: grains are read at whole periods (100 samples when nothing is voiced) nearest the
// latency, so the quantised click lands within half of one.
TEST(PitchVoiceLatency, AClickArrivesWithTheDryVoiceAndTheVocoder) {
  for (float rate : {48000.0f, 96000.0f, 192000.0f}) {
    const int at = static_cast<int>(rate * 0.2f);  // after the gain smoothers have settled
    std::vector<float> voice(static_cast<std::size_t>(at + rate * 0.3f), 0.0f);
    voice[static_cast<std::size_t>(at)] = 1.0f;
    int synthLatency = 0, latency = 0;
    const std::vector<float> pitch = QuantisedVoice(rate, voice, synthLatency);
    EXPECT_NEAR(PeakIndex(pitch) - at, synthLatency, 50) << rate;

    const auto dry = Mixed(rate, voice, pitch, synthLatency, false, &Args::voiceGain, latency);
    EXPECT_EQ(latency, std::max(synthLatency, Qor::Engines::DspEngine::KernelLatency(rate))) << rate;
    EXPECT_EQ(PeakIndex(dry) - at, latency) << rate;
    const auto bus = Mixed(rate, voice, pitch, synthLatency, false, &Args::vocoderGain, latency);
    EXPECT_EQ(PeakIndex(bus) - at, latency) << rate;
    const auto quantised = Mixed(rate, voice, pitch, synthLatency, true, &Args::voiceGain, latency);
    EXPECT_NEAR(PeakIndex(quantised) - at, latency, 50) << rate;
  }
}

// A sung note that stops: its end arrives at the latency whatever the pitch moved, within a
// quarter of its period (a drifting read position put it up to a third of a frame late).
TEST(PitchVoiceLatency, TheEndOfANoteArrivesWithTheDryVoice) {
  for (float rate : {48000.0f, 96000.0f, 192000.0f}) {
    for (double f0 : {110.0, 150.0, 233.0}) {
      const int end = static_cast<int>(rate * 0.6f);
      const std::vector<float> voice = Tone(f0, rate, end, static_cast<int>(rate));
      int synthLatency = 0, latency = 0;
      const std::vector<float> pitch = QuantisedVoice(rate, voice, synthLatency);
      const double tolerance = 0.25 * rate / f0;
      EXPECT_NEAR(EndIndex(pitch) - end, synthLatency, tolerance) << rate << " " << f0;
      const auto dry = Mixed(rate, voice, pitch, synthLatency, false, &Args::voiceGain, latency);
      const auto quantised = Mixed(rate, voice, pitch, synthLatency, true, &Args::voiceGain, latency);
      EXPECT_NEAR(EndIndex(quantised), EndIndex(dry), tolerance) << rate << " " << f0;
    }
  }
}

}  // namespace
}  // namespace pitchVoiceLatencyTest
