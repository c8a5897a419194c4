// How closely each vocoder algorithm of the DSP engine follows the spectral envelope of speech:
// spoken text (espeak-ng at 48 kHz) as the modulator, the vocoder bus alone at the output, for
// three carriers: white noise, a sawtooth chord (110, 138.6 and 164.8 Hz) and one sawtooth note
// (392 Hz). The headline is the distance itself, lsd_output_db (RMS dB between the output's and
// the speech's spectral shapes; lower is better), beside lsd_carrier_db, the carrier's own
// distance from the speech.
// The LV2 vocoders of this machine (scripts/setup.sh --lv2-vocoders) run on the same inputs in
// blocks of 256 by our own LV2 host and print beside ours, each with the share of its output on
// the carrier's harmonics for a probe (voice_probe_share, near 1 when the voice is wired as the
// modulator, 0.2 to 0.25 when swapped) and the level it passes on with a silent carrier
// (voice_leak_db: a vocoder that passes the voice through is flattered by a spectral measure).
// lsd_product_default_*: the whole filter at its defaults (SPCH DETAILED, the built-in
// synthesizer playing the 8-note chord of the render tools as the carrier), stage by stage:
// the synthesizer's carrier, the vocoder bus (chorus amount 0), the output, and the output
// 10 dB louder; beside it the LV2 vocoders fed that same carrier. The synthesizer plays one
// note at the defaults (mono legato, the chord's last key an octave down), so every carrier
// line also runs on a lone sawtooth at that note, 392 Hz ("note"), to tell the carrier's share
// of the distance from the product's.
// Also the alias level of the analysis-rate conversion at 96 and 192 kHz: the vocoder's output
// for a carrier tone at 30 kHz (which would fold to 18 kHz at the 48 kHz analysis rate) against
// its output for a carrier tone at 18 kHz, and what the plain rate converter leaves of a 30 kHz
// tone when decimating 96 kHz by 2.
// One extra mode scores any file:
//   --score SPEECH CARRIER OUTPUT NAME   prints the distances of OUTPUT (channel 0, aligned by
//                                        the measure) as lsd_NAME
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "audio/dsp/FilterProperties.h"
#include "audio/dsp/MIDIEvent.h"
#include "bench/lv2host/Lv2Host.h"
#include "product/filter/ParamTable.h"
#include "product/filter/VocoderFilter.h"

#include "product/engines/common/RateConverter.h"
#include "product/engines/include/DspEngineInterface.h"
#include "testing/Bench.h"
#include "testing/DspTestKit.h"
#include "testing/EnvelopeTracking.h"
#include "testing/FilterBlock.h"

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
  return {{"noise", TestKit::WhiteNoise(n, 12345, 0.5)},
          {"chord", chord},
          {"note", TestKit::Sawtooth(392.0, kRate, n, 0.3)}};
}

void Line(const std::string& name, const TestKit::EnvelopeDistance& carrier,
          const TestKit::EnvelopeDistance& output) {
  Bench::Line("lsd_" + name)
      .Add("lsd_output_db", output.lsdDb)
      .Add("lsd_carrier_db", carrier.lsdDb)
      .Add("lag_ms", output.lagSeconds * 1000.0);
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

// Each installed LV2 vocoder on the voice and carrier, with its wiring probe.
void AnchorLines(const std::vector<float>& speech, const std::vector<float>& carrier,
                 const std::string& suffix, const TestKit::EnvelopeDistance& carrierDistance) {
  for (const Bench::Lv2::Anchor& anchor : Bench::Lv2::Anchors()) {
    const std::string name = anchor.name + "_" + suffix;
    if (!Bench::Selected("lsd_" + name)) continue;
    const Bench::Lv2::Run run = Bench::Lv2::Process(anchor, speech, carrier, kRate, kBlock);
    if (!run.ok) {
      std::printf("BENCH name=lsd_%s skipped=1 reason=%s\n", name.c_str(), run.reason.c_str());
      continue;
    }
    const auto output = TestKit::SpectralShapeDistance(speech.data(), speech.size(), run.output.data(),
                                                       run.output.size(), kRate);
    Bench::Line("lsd_" + name)
        .Add("lsd_output_db", output.lsdDb)
        .Add("lsd_carrier_db", carrierDistance.lsdDb)
        .Add("lag_ms", output.lagSeconds * 1000.0)
        .Add("voice_probe_share", Bench::Lv2::HarmonicShare(anchor, kRate))
        .Add("voice_leak_db", Bench::Lv2::VoiceLeakDb(anchor, kRate));
  }
}

struct EventList : Wexel::Audio::MIDI::IConstMIDIEvents {
  std::vector<Wexel::Audio::MIDI::CMIDIEvent> events;
  std::int32_t GetCount() const override { return std::int32_t(events.size()); }
  const Wexel::Audio::MIDI::IConstMIDIEvent& GetAt(int i) const override { return events[std::size_t(i)]; }
};

// One run of the whole filter at its defaults but for the given values of its input parameters
// (the first rows of the table; the others keep their defaults in the product): the speech
// as the voice, the render tools' chord held from the first block; channel 0 of the output.
std::vector<float> RunFilter(const std::vector<float>& speech,
                             const std::vector<std::pair<int, double>>& changes) {
  using namespace Wexel::Audio::DSP;
  SOLVARAVOCODER::CSOLVARAVOCODERFilter filter;
  filter.Setup(kRate, FilterSetup{true, kBlock});
  CFilterProperties properties;
  properties.ResetToDefaults(filter);
  properties.Params().SetAt(SOLVARAVOCODER::kKeyboardMode, 1);  // MIDI plays the synthesizer
  for (const auto& [index, value] : changes)
    if (index < SOLVARAVOCODER::kNumInputParams) properties.Params().SetAt(index, value);
  filter.SetInputValues(properties);
  EventList chord, none;
  for (int note : {48, 55, 60, 64, 67, 71, 74, 79}) {
    Wexel::Audio::MIDI::CMIDIEvent e;
    e.GetData()[0] = 0x90;
    e.GetData()[1] = std::uint8_t(note);
    e.GetData()[2] = 102;
    e.SetSize(3);
    chord.events.push_back(e);
  }
  const std::size_t n = (speech.size() / kBlock + 1) * kBlock;
  std::vector<float> voice(speech), left(n), right(n);
  voice.resize(n, 0.0f);
  for (std::size_t pos = 0; pos + kBlock <= n; pos += kBlock) {
    TestKit::FilterBlock host(voice.data() + pos, voice.data() + pos, left.data() + pos, right.data() + pos,
                              kBlock);
    host.data.inputEvents = pos == 0 ? &chord : &none;
    filter.Process(host.data);
  }
  return left;
}

// The filter at its defaults, stage by stage, beside the LV2 vocoders fed its own carrier.
void ProductDefault(const std::vector<float>& speech) {
  using namespace SOLVARAVOCODER;
  auto distance = [&](const std::vector<float>& x) {
    return TestKit::SpectralShapeDistance(speech.data(), speech.size(), x.data(), x.size(), kRate);
  };
  // The synthesizer's output alone, as the engine's mix passes it on.
  const std::vector<float> carrier =
      RunFilter(speech, {{kMixVocoderLevel, 0.0}, {kCarrierMixLevel, 1.0}, {kChorusAmount, 0.0}});
  const auto carrierDistance = distance(carrier);
  const struct {
    const char* stage;
    std::vector<std::pair<int, double>> changes;
  } stages[] = {
      {"carrier", {{kMixVocoderLevel, 0.0}, {kCarrierMixLevel, 1.0}, {kChorusAmount, 0.0}}},
      {"vocoder", {{kChorusAmount, 0.0}}},
      {"output", {}},
      {"gain_plus_10_db", {{kOutputGain, 4.0}}},
  };
  for (const auto& s : stages) {
    const std::string name = std::string("lsd_product_default_") + s.stage;
    if (!Bench::Selected(name)) continue;
    const std::vector<float> out = RunFilter(speech, s.changes);
    const auto d = distance(out);
    Bench::Line(name)
        .Add("lsd_output_db", d.lsdDb)
        .Add("lsd_carrier_db", carrierDistance.lsdDb)
        .Add("lag_ms", d.lagSeconds * 1000.0)
        .Add("rms_db", TestKit::ToDb(TestKit::Rms(out.data(), out.size())));
  }
  std::vector<float> fed(carrier.begin(), carrier.begin() + static_cast<std::ptrdiff_t>(speech.size()));
  AnchorLines(speech, fed, "product_default", carrierDistance);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::strcmp(argv[1], "--score") == 0) return ScoreFile(argv[2], argv[3], argv[4], argv[5]);
  if (argc > 2) {
    std::fprintf(stderr, "usage: %s [FILTER | --score SPEECH CARRIER OUTPUT NAME]\n", argv[0]);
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
    AnchorLines(speech, c.samples, c.name, carrier);
  }
  ProductDefault(speech);
  return 0;
}
