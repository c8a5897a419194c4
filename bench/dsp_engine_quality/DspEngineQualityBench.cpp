// How closely each vocoder algorithm of the DSP engine follows the spectral envelope of speech:
// spoken text (espeak-ng at 48 kHz) as the modulator, white noise as the carrier, the vocoder
// bus alone at the output. score_db = LSD(carrier vs speech) - LSD(output vs speech).
// Also the alias level of the analysis-rate conversion at 96 and 192 kHz: the vocoder's output
// for a carrier tone at 30 kHz (which would fold to 18 kHz at the 48 kHz analysis rate) against
// its output for a carrier tone at 18 kHz, and what the plain rate converter leaves of a 30 kHz
// tone when decimating 96 kHz by 2.
// Other vocoders are scored on the same inputs with two extra modes (scripts/score-lv2-vocoders.sh):
//   --write-inputs DIR          writes DIR/speech.wav and DIR/noise.wav (48 kHz, 32-bit float)
//   --score SPEECH NOISE OUTPUT prints the score of OUTPUT (channel 0, aligned by the measure)
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "product/engines/common/RateConverter.h"
#include "product/engines/include/DspEngineInterface.h"
#include "testing/Bench.h"
#include "testing/DspTestKit.h"
#include "testing/EnvelopeTracking.h"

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

double VocoderLevel(double rate, double carrierHz) {
  const auto n = static_cast<std::size_t>(rate);
  DspEngine* e = DspEngineCreate(static_cast<float>(rate), kBlock);
  const std::vector<float> voice = TestKit::WhiteNoise(n, 3, 0.5);
  const std::vector<float> carrier = TestKit::Sine(carrierHz, rate, n, 0.5);
  static const float kFrequencies[10] = {32, 64, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
  static const float kFlat[10] = {};
  const int zero = 0;
  std::vector<float> left(n), right(n);
  for (std::size_t pos = 0; pos + kBlock <= n; pos += kBlock) {
    const float* in[5] = {voice.data() + pos, voice.data() + pos, carrier.data() + pos, carrier.data() + pos,
                          voice.data() + pos};
    float* out[2] = {left.data() + pos, right.data() + pos};
    DspEngineProcess(0, 0, 0, 2, 2.0f, 0.0f, 0, 1.0f, 0, 0.0f, 1, 0, 0.0f, 0.0f, 0.0f, 21.0f, 0.0f, 0, 0.25f,
                     0.0f, 0.0f, 0.0f, 0, 0.0f, 0.5f, 0.5f, 0, 0.0f, 0.0f, 0, -80.0f, 72.0f, nullptr, 0.0f,
                     kFrequencies, kFlat, 0, 0, kBlock, in, out, &zero, e);
  }
  DspEngineDestroy(e);
  return TestKit::Rms(left.data() + n / 2, n / 2 - kBlock);
}

void AliasLevels() {
  for (double rate : {96000.0, 192000.0}) {
    const double ratio = VocoderLevel(rate, 30000.0) / VocoderLevel(rate, 18000.0);
    Bench::Line("engine_alias_" + std::to_string(static_cast<int>(rate)))
        .Add("alias_db", TestKit::ToDb(ratio));
  }
  RateConverter c;
  RateConverterInit(c);
  RateConverterSetRatio(c, 2.0, 1.0);
  const std::vector<float> x = TestKit::Sine(30000.0, 96000.0, 8192, 1.0);
  std::vector<float> y(5000);
  std::int32_t produced = 0;
  RateConverterProcess(c, x.data(), y.data(), 8192, produced, 5000);
  RateConverterRelease(c);
  const double level =
      TestKit::SineAmplitude(y.data() + 100, static_cast<std::size_t>(produced - 100), 48000.0, 18000.0);
  Bench::Line("plain_rate_converter_alias_96000").Add("alias_db", TestKit::ToDb(level));
}

constexpr const char* kSentence =
    "The quick brown fox jumps over the lazy dog. She sells sea shells by the sea shore.";

int WriteInputs(const std::string& folder) {
  std::vector<float> speech;
  std::string reason;
  if (!TestKit::SpeakToSamples(kSentence, kRate, speech, reason)) {
    std::fprintf(stderr, "cannot make speech: %s\n", reason.c_str());
    return 1;
  }
  const std::vector<float> noise = TestKit::WhiteNoise(speech.size(), 12345, 0.5);
  if (!TestKit::WriteWav(folder + "/speech.wav", {speech}, static_cast<int>(kRate)) ||
      !TestKit::WriteWav(folder + "/noise.wav", {noise}, static_cast<int>(kRate))) {
    std::fprintf(stderr, "cannot write into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}

int ScoreFile(const char* speechPath, const char* noisePath, const char* outputPath, const char* name) {
  std::vector<float> speech, noise, output;
  int rates[3] = {};
  if (!TestKit::ReadWav(speechPath, speech, rates[0]) || !TestKit::ReadWav(noisePath, noise, rates[1]) ||
      !TestKit::ReadWav(outputPath, output, rates[2])) {
    std::fprintf(stderr, "cannot read the WAV files\n");
    return 1;
  }
  if (rates[0] != rates[1] || rates[0] != rates[2]) {
    std::fprintf(stderr, "the files' rates differ (%d, %d, %d Hz)\n", rates[0], rates[1], rates[2]);
    return 1;
  }
  const double rate = rates[0];
  const auto before =
      TestKit::SpectralShapeDistance(speech.data(), speech.size(), noise.data(), noise.size(), rate);
  const auto after =
      TestKit::SpectralShapeDistance(speech.data(), speech.size(), output.data(), output.size(), rate);
  Bench::Line(std::string("envelope_tracking_") + name)
      .Add("score_db", before.lsdDb - after.lsdDb)
      .Add("lsd_carrier_db", before.lsdDb)
      .Add("lsd_output_db", after.lsdDb)
      .Add("lag_ms", after.lagSeconds * 1000.0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--write-inputs") == 0) return WriteInputs(argv[2]);
  if ((argc == 5 || argc == 6) && std::strcmp(argv[1], "--score") == 0)
    return ScoreFile(argv[2], argv[3], argv[4], argc == 6 ? argv[5] : "file");
  if (argc != 1) {
    std::fprintf(stderr, "usage: %s [--write-inputs DIR | --score SPEECH NOISE OUTPUT [NAME]]\n", argv[0]);
    return 2;
  }
  Bench::Start(argc, argv);
  AliasLevels();
  std::vector<float> speech;
  std::string reason;
  if (!TestKit::SpeakToSamples(kSentence, kRate, speech, reason)) {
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
