// How closely each vocoder algorithm of the DSP engine follows the spectral envelope of speech:
// spoken text (espeak-ng at 48 kHz) as the modulator, the vocoder bus alone at the output, for
// two carriers: white noise and a sawtooth chord (110, 138.6 and 164.8 Hz). The headline is the
// distance itself, lsd_output_db (RMS dB between the output's and the speech's spectral shapes;
// lower is better), beside lsd_carrier_db, the carrier's own distance from the speech.
// When the LV2 tools are installed (scripts/setup.sh --lv2-vocoders), the LV2 vocoders of this
// machine are scored on the same inputs by scripts/score-lv2-vocoders.sh and print beside ours.
// Also the alias level of the analysis-rate conversion at 96 and 192 kHz: the vocoder's output
// for a carrier tone at 30 kHz (which would fold to 18 kHz at the 48 kHz analysis rate) against
// its output for a carrier tone at 18 kHz, and what the plain rate converter leaves of a 30 kHz
// tone when decimating 96 kHz by 2.
// Two extra modes serve the script:
//   --write-inputs DIR                   writes DIR/speech.wav, noise.wav and chord.wav (48 kHz)
//   --score SPEECH CARRIER OUTPUT NAME   prints the distances of OUTPUT (channel 0, aligned by
//                                        the measure) as lsd_NAME
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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
std::vector<float> Vocode(float code, const std::vector<float>& speech, const std::vector<float>& carrierIn) {
  DspEngine* e = DspEngineCreate(static_cast<float>(kRate), kBlock);
  static const float kFrequencies[10] = {32, 64, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
  static const float kFlat[10] = {};
  const int zero = 0;
  const std::size_t n = speech.size() + 8192;
  std::vector<float> voice(speech), carrier(carrierIn);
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

struct Carrier {
  const char* name;
  std::vector<float> samples;
};

std::vector<Carrier> Carriers(std::size_t n) {
  std::vector<float> chord(n, 0.0f);
  for (double f : {110.0, 138.6, 164.8}) {
    const std::vector<float> saw = TestKit::Sawtooth(f, kRate, n, 0.2);
    for (std::size_t i = 0; i < n; ++i) chord[i] += saw[i];
  }
  return {{"noise", TestKit::WhiteNoise(n, 12345, 0.5)}, {"chord", chord}};
}

void Line(const std::string& name, const TestKit::EnvelopeDistance& carrier,
          const TestKit::EnvelopeDistance& output) {
  Bench::Line("lsd_" + name)
      .Add("lsd_output_db", output.lsdDb)
      .Add("lsd_carrier_db", carrier.lsdDb)
      .Add("lag_ms", output.lagSeconds * 1000.0);
}

int WriteInputs(const std::string& folder) {
  std::vector<float> speech;
  std::string reason;
  if (!TestKit::SpeakToSamples(kSentence, kRate, speech, reason)) {
    std::fprintf(stderr, "cannot make speech: %s\n", reason.c_str());
    return 1;
  }
  bool written = TestKit::WriteWav(folder + "/speech.wav", {speech}, static_cast<int>(kRate));
  for (const Carrier& c : Carriers(speech.size()))
    written =
        written && TestKit::WriteWav(folder + "/" + c.name + ".wav", {c.samples}, static_cast<int>(kRate));
  if (!written) {
    std::fprintf(stderr, "cannot write into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}

int ScoreFile(const char* speechPath, const char* carrierPath, const char* outputPath, const char* name) {
  std::vector<float> speech, carrier, output;
  int rates[3] = {};
  if (!TestKit::ReadWav(speechPath, speech, rates[0]) || !TestKit::ReadWav(carrierPath, carrier, rates[1]) ||
      !TestKit::ReadWav(outputPath, output, rates[2])) {
    std::fprintf(stderr, "cannot read the WAV files\n");
    return 1;
  }
  if (rates[0] != rates[1] || rates[0] != rates[2]) {
    std::fprintf(stderr, "the files' rates differ (%d, %d, %d Hz)\n", rates[0], rates[1], rates[2]);
    return 1;
  }
  const double rate = rates[0];
  Line(name,
       TestKit::SpectralShapeDistance(speech.data(), speech.size(), carrier.data(), carrier.size(), rate),
       TestKit::SpectralShapeDistance(speech.data(), speech.size(), output.data(), output.size(), rate));
  return 0;
}

bool OnPath(const char* tool) {
  const char* path = std::getenv("PATH");
  std::string rest = path ? path : "";
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string dir = rest.substr(0, colon);
    if (!dir.empty() && access((dir + "/" + tool).c_str(), X_OK) == 0) return true;
    rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
  }
  return false;
}

// The LV2 vocoders on the same inputs, through the script (which calls back --score); its lines
// go to this standard output. Nothing when the LV2 tools are not installed.
void ScoreLv2Vocoders() {
  if (!OnPath("lv2apply")) {
    std::printf("BENCH name=lsd_lv2 skipped=1 reason=lv2apply_not_installed\n");
    return;
  }
  char self[4096] = {};
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return;
  std::string script = QOR_SCRIPTS_DIR "/score-lv2-vocoders.sh";
  std::string bash = "bash";
  char* args[] = {bash.data(), script.data(), self, nullptr};
  std::fflush(stdout);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "bash", nullptr, nullptr, args, environ) != 0) return;
  int status = 0;
  waitpid(pid, &status, 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--write-inputs") == 0) return WriteInputs(argv[2]);
  if (argc == 6 && std::strcmp(argv[1], "--score") == 0) return ScoreFile(argv[2], argv[3], argv[4], argv[5]);
  if (argc > 2) {
    std::fprintf(stderr, "usage: %s [FILTER | --write-inputs DIR | --score SPEECH CARRIER OUTPUT NAME]\n",
                 argv[0]);
    return 2;
  }
  Bench::Start(argc, argv);
  AliasLevels();
  std::vector<float> speech;
  std::string reason;
  if (!TestKit::SpeakToSamples(kSentence, kRate, speech, reason)) {
    std::printf("BENCH name=lsd skipped=1 reason=%s\n", reason.c_str());
    return 0;
  }
  for (const Carrier& c : Carriers(speech.size())) {
    const auto carrier = TestKit::SpectralShapeDistance(speech.data(), speech.size(), c.samples.data(),
                                                        c.samples.size(), kRate);
    for (const Algorithm& a : kAlgorithms) {
      const std::string name = std::string(a.name) + "_" + c.name;
      if (!Bench::Selected("lsd_" + name)) continue;
      const std::vector<float> out = Vocode(a.code, speech, c.samples);
      Line(name, carrier,
           TestKit::SpectralShapeDistance(speech.data(), speech.size(), out.data(), out.size(), kRate));
    }
  }
  if (Bench::Selected("lsd_lv2")) ScoreLv2Vocoders();
  return 0;
}
