// Figures of the DSP engine's toolkit: transform accuracy against the direct DFT, the rate
// converter's pass band, aliasing and latency, reverb decay times, and the cost of each piece.
#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <memory>
#include <string>
#include <vector>

#include "product/engines/common/RateConverter.h"
#include "product/engines/common/ToolkitFft.h"
#include "product/engines/vocoder/CriticalBandVocoder.h"
#include "product/engines/vocoder/LinearPrediction.h"
#include "product/engines/vocoder/LpcCrossSynthesis.h"
#include "product/engines/vocoder/RoomReverb.h"
#include "testing/Bench.h"
#include "testing/DspTestKit.h"

using namespace Qor::Engines;

namespace {

using Complex = std::complex<double>;

// Energy of the reference over energy of the difference, in dB: an error with a millionth of the
// signal's energy gives 60. The loop runs over ref, so got needs at least as many values. A
// perfect match would divide by zero and returns 400 instead.
double SnrDb(const std::vector<Complex>& got, const std::vector<Complex>& ref) {
  double s = 0, e = 0;
  for (std::size_t i = 0; i < ref.size(); ++i) {
    s += std::norm(ref[i]);
    e += std::norm(got[i] - ref[i]);
  }
  return e == 0 ? 400.0 : 10 * std::log10(s / e);
}

// Reads interleaved pairs, real part first, so {1, 2, 3, 4} becomes 1+2i and 3+4i. A last unpaired
// float is dropped.
std::vector<Complex> ToComplex(const std::vector<float>& x) {
  std::vector<Complex> c(x.size() / 2);
  for (std::size_t i = 0; i < c.size(); ++i) c[i] = Complex(x[2 * i], x[2 * i + 1]);
  return c;
}

// Each transform gets the same noise and is held against a direct DFT of matching sign computed in
// double precision. The 1024-point forward and inverse pair is timed afterwards.
void FftAccuracy() {
  for (int m : {3, 6, 10, 12}) {
    // m is the exponent and n the length, from 8 to 4096 points. FftForward and FftInverse take m,
    // while the other two transforms take n.
    const int n = 1 << m;
    std::vector<float> table(static_cast<std::size_t>(FftTableSize(n)));
    FftExponent e;
    FftInitTable(e, n, table.data());
    const auto input = TestKit::WhiteNoise(2 * n, 40 + m);
    const auto x = ToComplex(input);
    const auto fwd = TestKit::Dft(x, -1);
    auto bwd = TestKit::Dft(x, +1);
    auto data = input;
    FftForward(data.data(), m, table.data());
    const double forward = SnrDb(ToComplex(data), fwd);
    // Runs on the forward result still in data. SnrDb applies no scaling, so the round trip scores
    // well only if the pair returns the input at its original level; a leftover factor of n would
    // count as error.
    FftInverse(data.data(), m, table.data());
    const double roundTrip = SnrDb(ToComplex(data), x);
    // The transforms overwrite their argument, so the input is restored before each further
    // variant.
    data = input;
    // Sign +1 is compared with bwd; the band transform below runs with -1 and is compared with
    // fwd.
    ToolkitComplexFft(data.data(), n, +1, table.data(), n);
    const double toolkit = SnrDb(ToComplex(data), bwd);
    data = input;
    BandVocoderFft(data.data(), n, -1, table.data(), n);
    const double band = SnrDb(ToComplex(data), fwd);
    Bench::Line("fft_accuracy_n" + std::to_string(n))
        .Add("forward_snr_db", forward)
        .Add("toolkit_snr_db", toolkit)
        .Add("band_snr_db", band)
        .Add("roundtrip_snr_db", roundTrip);
  }
  const int m = 10, n = 1024;
  std::vector<float> table(static_cast<std::size_t>(FftTableSize(n)));
  FftExponent e;
  FftInitTable(e, n, table.data());
  // On a cache line: where the heap puts the data (32- or 16-byte aligned) moves the time by
  // about 12 %, which would hide the transform's own changes.
  const auto noise = TestKit::WhiteNoise(2 * n, 1);
  alignas(64) std::array<float, 2 * n> data;
  std::copy(noise.begin(), noise.end(), data.begin());
  const int runs = 2000;
  const double t = Bench::TimeBest(5, [&] {
    for (int i = 0; i < runs; ++i) {
      FftForward(data.data(), m, table.data());
      FftInverse(data.data(), m, table.data());
    }
  });
  Bench::Line("fft_1024_pair").Add("us", t / runs * 1e6);
}

// Output amplitude in dB of a sine of `freq` (input rate) measured at `measure` (output rate).
double ConvertedLevelDb(double ratio, double inRate, double freq, double measure) {
  // A fresh converter for each tone, so no filter history leaks from one figure into the next.
  RateConverter c;
  RateConverterInit(c);
  RateConverterSetRatio(c, ratio, 1.0);
  const std::size_t n = static_cast<std::size_t>(inRate);  // one second
  const auto in = TestKit::Sine(freq, inRate, n, 0.5);
  std::vector<float> out(n + 16);
  std::int32_t produced = 0;
  RateConverterProcess(c, in.data(), out.data(), static_cast<int>(n), produced, static_cast<int>(out.size()));
  // The ratio counts input samples per output sample: 96000 / 2 gives 48000, and 48000 / 0.5 gives
  // 96000.
  const double outRate = inRate / ratio;
  // Leaves the converter's start-up out of the measured amplitude. The subtraction below is
  // unsigned, so produced has to exceed 64.
  const std::size_t skip = 64;
  const double a =
      TestKit::SineAmplitude(out.data() + skip, static_cast<std::size_t>(produced) - skip, outRate, measure);
  // Relative to the input amplitude of 0.5, so 0 dB means unchanged level and an output amplitude
  // of 0.25 reads about -6 dB.
  return TestKit::ToDb(a / 0.5);
}

void RateConverterFigures() {
  {
    RateConverter c;
    RateConverterInit(c);
    RateConverterSetRatio(c, 1.0, 1.0);
    // At ratio 1 input and output share one time scale, so the output peak's index less the
    // impulse's position, 50, is the delay: a peak at 66 would mean 16 samples.
    const auto in = TestKit::Impulse(256, 50);
    std::vector<float> out(512);
    std::int32_t produced = 0;
    RateConverterProcess(c, in.data(), out.data(), 256, produced, 512);
    int peak = 0;
    for (int i = 0; i < produced; ++i)
      if (std::fabs(out[i]) > std::fabs(out[peak])) peak = i;
    Bench::Line("src_design")
        .Add("phases", c.phaseCount)
        .Add("taps", c.tapsPerPhase)
        .Add("design_length", c.designLength)
        .Add("beta", c.beta)
        .Add("latency_samples", peak - 50);
  }
  // Ratio 2: 96 kHz to 48 kHz; ratio 4: 192 kHz to 48 kHz. Alias = level of the folded image.
  Bench::Line("src_ratio2")
      .Add("pass_1k_db", ConvertedLevelDb(2, 96000, 1000, 1000))
      .Add("pass_10k_db", ConvertedLevelDb(2, 96000, 10000, 10000))
      .Add("pass_20k_db", ConvertedLevelDb(2, 96000, 20000, 20000))
      .Add("alias_30k_to_18k_db", ConvertedLevelDb(2, 96000, 30000, 18000))
      .Add("alias_40k_to_8k_db", ConvertedLevelDb(2, 96000, 40000, 8000));
  // Tones above 24 kHz fold around multiples of the 48 kHz output rate: 48 - 30 = 18, 60 - 48 = 12
  // and 96 - 90 = 6 kHz.
  Bench::Line("src_ratio4")
      .Add("pass_1k_db", ConvertedLevelDb(4, 192000, 1000, 1000))
      .Add("pass_10k_db", ConvertedLevelDb(4, 192000, 10000, 10000))
      .Add("pass_20k_db", ConvertedLevelDb(4, 192000, 20000, 20000))
      .Add("alias_30k_to_18k_db", ConvertedLevelDb(4, 192000, 30000, 18000))
      .Add("alias_60k_to_12k_db", ConvertedLevelDb(4, 192000, 60000, 12000))
      .Add("alias_90k_to_6k_db", ConvertedLevelDb(4, 192000, 90000, 6000));
  // Upsampling to 96 kHz leaves room for images of the 48 kHz input spectrum: 10 kHz mirrors to 48
  // - 10 = 38 kHz, still below the output's 48 kHz limit.
  Bench::Line("src_ratio0.5")
      .Add("pass_1k_db", ConvertedLevelDb(0.5, 48000, 1000, 1000))
      .Add("pass_10k_db", ConvertedLevelDb(0.5, 48000, 10000, 10000))
      .Add("image_10k_to_38k_db", ConvertedLevelDb(0.5, 48000, 10000, 38000));
}

// Decay time in seconds from the impulse response, by backward integration of its energy. Returns
// -1 when the curve does not fall 25 dB within the 40 seconds simulated.
double Rt60(float rate, float size, float decay) {
  auto r = std::make_unique<RoomReverb>();
  RoomReverbInit(*r, rate);
  const float p[5] = {1, size, 0, 0, decay};
  RoomReverbSetParameters(*r, p);
  const int n = static_cast<int>(rate * 40);
  std::vector<double> energy(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    float l = 0, rr = 0;
    RoomReverbTick(*r, i == 0 ? 1.0f : 0.0f, i == 0 ? 1.0f : 0.0f, l, rr);
    energy[i] = double(l) * l + double(rr) * rr;
  }
  // edc[i] holds the energy from sample i to the end. The extra zero element lets the last sample
  // read edc[n].
  std::vector<double> edc(energy.size() + 1, 0.0);
  for (int i = n - 1; i >= 0; --i) edc[i] = edc[i + 1] + energy[i];
  int t5 = -1, t25 = -1;
  for (int i = 0; i < n && t25 < 0; ++i) {
    // The curve never rises, so -5 dB is reached no later than -25 dB and t5 is set whenever t25
    // is.
    const double db = 10 * std::log10(edc[i] / edc[0]);
    if (t5 < 0 && db <= -5) t5 = i;
    if (db <= -25) t25 = i;
  }
  // The span covers 20 dB, hence the factor 3 for 60 dB: 44100 samples between the marks at 44.1
  // kHz give 3 seconds.
  return t25 < 0 ? -1 : 3.0 * (t25 - t5) / rate;
}

void ReverbFigures() {
  TestKit::FlushToZeroGuard ftz;
  for (float size : {0.0f, 0.5f, 1.0f}) {
    // to_string writes six decimals, so the first three characters keep the names short: 0.500000
    // becomes 0.5.
    Bench::Line line("reverb_rt60_size" + std::to_string(size).substr(0, 3));
    for (float decay : {0.0f, 0.5f, 1.0f}) {
      const std::string key = "decay" + std::to_string(decay).substr(0, 3) + "_s";
      line.Add(key.c_str(), Rt60(44100, size, decay));
    }
  }
  auto r = std::make_unique<RoomReverb>();
  RoomReverbInit(*r, 48000);
  const float p[5] = {0.5f, 1, 0.5f, 1, 1};
  RoomReverbSetParameters(*r, p);
  const auto noise = TestKit::WhiteNoise(48000, 3);
  float l = 0, rr = 0;
  // The reverb is not reset between repeats, so later ones start with the tail of the earlier ones
  // still sounding.
  const double t = Bench::TimeBest(3, [&] {
    for (float x : noise) RoomReverbTick(*r, x, x, l, rr);
  });
  Bench::Keep(l);
  // One second of audio.
  Bench::Line("reverb_tick_48k").Add("x_realtime", 1.0 / t).Add("rtf", t);
}

void FrameAlgorithmFigures() {
  const int n = 1024;
  // Real time is counted per hop, not per frame: a 1024-sample frame is due every 256 samples,
  // about 5.8 ms, so a frame costing 58 us has an rtf near 0.01.
  const double hopSeconds = 256.0 / 44100.0;
  CriticalBandVocoder v;
  CriticalBandVocoderPrepare(v, n);
  const auto voiceIn = TestKit::WhiteNoise(n, 1);
  const auto carrierIn = TestKit::WhiteNoise(n, 2);
  auto voice = voiceIn;
  const int runs = 500;
  double t = Bench::TimeBest(3, [&] {
    for (int i = 0; i < runs; ++i) {
      // The frame is processed in place, so each run starts from the same voice. The copy is part
      // of the measured time.
      voice = voiceIn;
      CriticalBandVocode(voice.data(), carrierIn.data(), n, 44100, true, v);
    }
  });
  Bench::Line("critical_band_frame")
      .Add("us", t / runs * 1e6)
      .Add("x_realtime", hopSeconds * runs / t)
      .Add("rtf", t / runs / hopSeconds);

  LpcCrossScratch scratch;
  LpcCrossScratchPrepare(scratch, n);
  // Created once outside the timing, so its sequence runs on through the repeats.
  Random15 random(1);
  auto carrier = carrierIn;
  t = Bench::TimeBest(3, [&] {
    for (int i = 0; i < runs; ++i) {
      voice = voiceIn;
      carrier = carrierIn;
      LpcCrossSynthesis(35, voice.data(), carrier.data(), n, true, scratch, random);
    }
  });
  Bench::Line("lpc_cross_frame")
      .Add("us", t / runs * 1e6)
      .Add("x_realtime", hopSeconds * runs / t)
      .Add("rtf", t / runs / hopSeconds);
}

}  // namespace

int main(int argc, char** argv) {
  Bench::Start(argc, argv);
  FftAccuracy();
  RateConverterFigures();
  ReverbFigures();
  FrameAlgorithmFigures();
  return 0;
}
