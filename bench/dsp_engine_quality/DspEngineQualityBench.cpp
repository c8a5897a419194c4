// How closely each vocoder algorithm of the DSP engine follows the spectral envelope of speech:
// spoken text (espeak-ng at 48 kHz) as the modulator, white noise as the carrier, the vocoder
// bus alone at the output. score_db = LSD(carrier vs speech) - LSD(output vs speech).
#include <cstdio>
#include <string>
#include <vector>

#include "Bench.h"
#include "DspTestKit.h"
#include "EnvelopeTracking.h"
#include "product/engines/DspEngine.h"

namespace {

using namespace Qor::Engines;

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

struct Algorithm {
  const char* name;
  float code;
};
const Algorithm kAlgorithms[] = {
    {"live_tight", 22}, {"spectral", 21}, {"lpc_medium", 6}, {"spch_detailed", 1}};

// The vocoder bus for the whole speech, shifted back by the engine's latency.
std::vector<float> Vocode(float code, const std::vector<float>& speech, const std::vector<float>& noise) {
  DspEngine* e = DspEngineCreate(static_cast<float>(kRate), kBlock);
  static const float kFrequencies[10] = {32, 64, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
  static const float kFlat[10] = {};
  const int zero = 0;
  const std::size_t n = speech.size() + 8192;
  std::vector<float> voice(speech), carrier(noise);
  voice.resize(n, 0.0f);
  carrier.resize(n, 0.0f);
  std::vector<float> left(n), right(n);
  for (std::size_t pos = 0; pos + kBlock <= n; pos += kBlock) {
    const float* in[5] = {voice.data() + pos, voice.data() + pos, carrier.data() + pos, carrier.data() + pos,
                          voice.data() + pos};
    float* out[2] = {left.data() + pos, right.data() + pos};
    DspEngineProcess(0, 0, 0, 2, 2.0f, 0.0f, 0, 1.0f, 0, 0.0f, 1, 0, 0.0f, 0.0f, 0.0f, code, 0.0f, 0, 0.25f,
                     0.0f, 0.0f, 0.0f, 0, 0.0f, 0.5f, 0.5f, 0, 0.0f, 0.0f, 0, -80.0f, 72.0f, nullptr, 0.0f,
                     kFrequencies, kFlat, 0, 0, kBlock, in, out, &zero, e);
  }
  const auto latency = static_cast<std::size_t>(DspEngineGetLatency(e));
  DspEngineDestroy(e);
  return std::vector<float>(left.begin() + static_cast<std::ptrdiff_t>(latency),
                            left.begin() + static_cast<std::ptrdiff_t>(latency + speech.size()));
}

}  // namespace

int main() {
  std::vector<float> speech;
  std::string reason;
  if (!TestKit::SpeakToSamples(
          "The quick brown fox jumps over the lazy dog. She sells sea shells by the sea shore.", kRate,
          speech, reason)) {
    std::printf("BENCH name=envelope_tracking skipped=1 reason=%s\n", reason.c_str());
    return 0;
  }
  const std::vector<float> noise = TestKit::WhiteNoise(speech.size(), 12345, 0.5);
  // The measure's ceiling: an output with the speech's own shape but another noise's fine
  // structure (two white noises differ by the frame estimates' spread).
  const auto ceiling =
      TestKit::SpectralShapeDistance(speech.data(), speech.size(), noise.data(), noise.size(), kRate);
  for (const Algorithm& a : kAlgorithms) {
    const std::vector<float> out = Vocode(a.code, speech, noise);
    const double score = TestKit::EnvelopeTrackingScore(speech, noise, out, kRate);
    const auto after =
        TestKit::SpectralShapeDistance(speech.data(), speech.size(), out.data(), out.size(), kRate);
    Bench::Line(std::string("envelope_tracking_") + a.name)
        .Add("score_db", score)
        .Add("lsd_carrier_db", ceiling.lsdDb)
        .Add("lsd_output_db", after.lsdDb)
        .Add("lag_ms", after.lagSeconds * 1000.0);
  }
  return 0;
}
