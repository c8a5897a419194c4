// Regression guards of how closely each vocoder algorithm follows the spectral envelope of speech
// on a noise and on a chord carrier (the figures themselves come from bench/dsp_engine_quality).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DspEngineTestSupport.h"
#include "testing/DspTestKit.h"
#include "testing/EnvelopeTracking.h"

namespace {

using namespace DspEngineTest;

// The vocoder bus for the speech on one carrier, shifted back by the engine's latency.
std::vector<float> Vocode(float algorithm, const std::vector<float>& speech,
                          const std::vector<float>& carrier, double rate) {
  EngineHolder h(static_cast<float>(rate), 256);
  const std::size_t n = speech.size() + 4096;
  Streams s(n);
  std::copy(speech.begin(), speech.end(), s.in[0].begin());
  std::copy(carrier.begin(), carrier.end(), s.in[2].begin());
  s.in[1] = s.in[0];
  s.in[3] = s.in[2];
  Args a;
  a.algorithmCode = algorithm;
  RunStreams(h.engine, a, s, 256);
  const auto latency = static_cast<std::ptrdiff_t>(Qor::Engines::DspEngineGetLatency(h.engine));
  return std::vector<float>(s.out[0].begin() + latency,
                            s.out[0].begin() + latency + static_cast<std::ptrdiff_t>(speech.size()));
}

TEST(DspEngineQuality, TracksTheSpeechEnvelope) {
  constexpr double kRate = 48000.0;
  std::vector<float> speech;
  std::string reason;
  if (!TestKit::SpeakToSamples("The quick brown fox jumps over the lazy dog.", kRate, speech, reason)) {
    GTEST_SKIP() << reason;
  }
  const std::vector<float> noise = TestKit::WhiteNoise(speech.size(), 12345, 0.5);
  std::vector<float> chord(speech.size(), 0.0f);
  for (double f : {110.0, 138.6, 164.8}) {
    const std::vector<float> saw = TestKit::Sawtooth(f, kRate, chord.size(), 0.2);
    for (std::size_t i = 0; i < chord.size(); ++i) chord[i] += saw[i];
  }
  // White noise: measured 9.0 (graph), 7.8 (spectral), 7.8 (LPC) and 10.3 dB (bands) closer
  // than the carrier on this sentence, whose carrier distance is about 18 dB; two white noises
  // alone lie about 4.6 dB apart.
  const std::pair<float, double> floors[] = {
      {kLiveTight, 7.0}, {kSpectral, 6.0}, {kLpcMedium, 6.0}, {kSpeechDetailed, 8.5}};
  for (auto [algorithm, floor] : floors) {
    const double score =
        TestKit::EnvelopeTrackingScore(speech, noise, Vocode(algorithm, speech, noise, kRate), kRate);
    std::printf("algorithm %g, noise: score %.2f dB\n", algorithm, score);
    EXPECT_GE(score, floor) << "algorithm " << algorithm;
  }
  // The sawtooth chord (110, 138.6, 164.8 Hz), whose own distance is about 15 dB: the
  // output's distance from the speech, measured 9.1 (graph), 4.7 (spectral), 10.2 (LPC) and
  // 5.0 dB (bands) on this sentence.
  const std::pair<float, double> ceilings[] = {
      {kLiveTight, 10.5}, {kSpectral, 6.0}, {kLpcMedium, 11.5}, {kSpeechDetailed, 6.0}};
  for (auto [algorithm, ceiling] : ceilings) {
    const std::vector<float> out = Vocode(algorithm, speech, chord, kRate);
    const auto distance =
        TestKit::SpectralShapeDistance(speech.data(), speech.size(), out.data(), out.size(), kRate);
    std::printf("algorithm %g, chord: lsd_output_db %.2f\n", algorithm, distance.lsdDb);
    EXPECT_LE(distance.lsdDb, ceiling) << "algorithm " << algorithm;
  }
}

}  // namespace
