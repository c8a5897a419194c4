// Regression floor of how closely each vocoder algorithm follows the spectral envelope of speech
// (the figures themselves come from bench/dsp_engine_quality).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DspEngineTestSupport.h"
#include "testing/DspTestKit.h"
#include "testing/EnvelopeTracking.h"

namespace {

using namespace DspEngineTest;

TEST(DspEngineQuality, TracksTheSpeechEnvelope) {
  constexpr double kRate = 48000.0;
  std::vector<float> speech;
  std::string reason;
  if (!TestKit::SpeakToSamples("The quick brown fox jumps over the lazy dog.", kRate, speech, reason)) {
    GTEST_SKIP() << reason;
  }
  const std::vector<float> noise = TestKit::WhiteNoise(speech.size(), 12345, 0.5);
  // Measured 9.0 (graph), 7.8 (spectral), 7.8 (LPC) and 10.3 dB (bands) on this sentence, whose
  // carrier distance is about 18 dB; two white noises alone lie about 4.6 dB apart.
  const std::pair<float, double> floors[] = {
      {kLiveTight, 7.0}, {kSpectral, 6.0}, {kLpcMedium, 6.0}, {kSpeechDetailed, 8.5}};
  for (auto [algorithm, floor] : floors) {
    EngineHolder h(static_cast<float>(kRate), 256);
    const std::size_t n = speech.size() + 4096;
    Streams s(n);
    std::copy(speech.begin(), speech.end(), s.in[0].begin());
    std::copy(noise.begin(), noise.end(), s.in[2].begin());
    s.in[1] = s.in[0];
    s.in[3] = s.in[2];
    Args a;
    a.algorithmCode = algorithm;
    RunStreams(h.engine, a, s, 256);
    const auto latency = static_cast<std::ptrdiff_t>(Qor::Engines::DspEngineGetLatency(h.engine));
    const std::vector<float> out(s.out[0].begin() + latency,
                                 s.out[0].begin() + latency + static_cast<std::ptrdiff_t>(speech.size()));
    const double score = TestKit::EnvelopeTrackingScore(speech, noise, out, kRate);
    std::printf("algorithm %g: score %.2f dB\n", algorithm, score);
    EXPECT_GE(score, floor) << "algorithm " << algorithm;
  }
}

}  // namespace
