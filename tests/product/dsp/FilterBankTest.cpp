/*
 * Runs a carrier and a modulator through the band vocoder and judges the output in three ways:
 * against a double-precision model of the same bank, by the level found around each band centre,
 * and against other vocoder runs that must match exactly. A test prepares an instance, sets the
 * formant shift in semitones and then hands both signals to one helper that cuts them into blocks.
 * The filters and envelopes carry state from block to block, so a fresh instance serves each run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "DspTestUtil.h"
#include "product/dsp/MinPhaseVocoderOpt.h"
#include "testing/AllocCounter.h"
#include "testing/DspTestKit.h"

using Qor::MinPhaseVocoderOpt;
using Qor::Core::Block;

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace filterBankTest {

namespace {

// The level measurement below assumes this rate, so a signal measured there has to be made at it.
// The model comparison uses rates of its own and skips that measurement.
constexpr double kRate = 48000.0;
constexpr std::size_t kBands = MinPhaseVocoderOpt::kNumBands;

// Carrier call then modulator call per block; returns the output.
Block Vocode(MinPhaseVocoderOpt& v, const Block& carrier, const Block& modulator, std::size_t blockSize) {
  // Length and channel count come from the carrier: it needs at least one channel, and the
  // modulator at least as many channels and samples.
  const std::size_t n = carrier[0].size();
  Block out(carrier.size());
  Block c(carrier.size()), m(carrier.size());
  for (std::size_t start = 0; start < n; start += blockSize) {
    // The last block may be short: 6000 samples in blocks of 37 give 162 full blocks and one of 6.
    const std::size_t len = std::min(blockSize, n - start);
    for (std::size_t ch = 0; ch < carrier.size(); ++ch) {
      c[ch].assign(carrier[ch].begin() + start, carrier[ch].begin() + start + len);
      m[ch].assign(modulator[ch].begin() + start, modulator[ch].begin() + start + len);
    }
    // The index tells the next Process call which signal it gets. The carrier has to go first,
    // because the output is taken from the modulator call.
    v.SetInputIndex(0);
    v.Process(&c);
    v.SetInputIndex(1);
    const Block* o = v.Process(&m);
    for (std::size_t ch = 0; ch < carrier.size(); ++ch)
      out[ch].insert(out[ch].end(), (*o)[ch].begin(), (*o)[ch].end());
  }
  return out;
}

// Output level around each band centre: regions split at the geometric means of neighbours.
std::vector<double> RegionLevels(const std::vector<float>& x, std::size_t from) {
  const auto& f = MinPhaseVocoderOpt::CentreFrequencies();
  std::vector<double> levels(kBands);
  for (std::size_t k = 0; k < kBands; ++k) {
    // Neighbouring regions share an edge, so none overlap: centres at 100 and 400 Hz would meet at
    // 200 Hz. The outer edges are fixed, the upper one just below half of kRate.
    const double lo = k == 0 ? 70.0 : std::sqrt(f[k - 1] * f[k]);
    const double hi = k + 1 == kBands ? 23000.0 : std::sqrt(f[k] * f[k + 1]);
    levels[k] = TestKit::BandLevelDb(x.data() + from, x.size() - from, kRate, lo, hi);
  }
  return levels;
}

// Power-weighted mean of log2 band frequency: where the output energy sits, in octaves.
double LogCentroid(const std::vector<double>& levels) {
  const auto& f = MinPhaseVocoderOpt::CentreFrequencies();
  double w = 0.0, s = 0.0;
  for (std::size_t k = 0; k < kBands; ++k) {
    // Back from dB to power, so strong bands decide the mean: a band 20 dB down has a hundredth of
    // the weight.
    const double p = std::pow(10.0, levels[k] / 10.0);
    w += p;
    s += p * std::log2(f[k]);
  }
  return s / w;
}

Block NoiseCarrier(std::size_t n) { return {TestKit::WhiteNoise(n, 7, 0.5)}; }

// The bank as a plain double-precision model: direct-form band-pass biquads (bilinear, Q at the
// centre), the rectifier's difference quotient as written, the envelopes' one-poles.
class ReferenceBank {
 public:
  ReferenceBank(double rate, double attackMs, double releaseMs, double perBand) {
    const auto& f = MinPhaseVocoderOpt::CentreFrequencies();
    for (std::size_t k = 0; k < kBands; ++k) {
      Band& b = m_bands[k];
      // Both times shrink geometrically with the band number: at 0.95 per band, band 10 has 0.599
      // of the base, so 50 ms becomes about 29.9 ms.
      const double m = std::pow(perBand, double(k));
      b.attack = OnePole(attackMs * m, rate);
      b.release = OnePole(releaseMs * m, rate);
      // A centre at or above half the rate cannot be realised. The band keeps b0 = 0, so its
      // output stays 0 and it adds nothing to the sum.
      if (!(f[k] < 0.5 * rate)) continue;
      // Q rises from 1 at band 0 to 6 at band 25.
      const double q = 1.0 + 5.0 * std::pow(double(k) / 25.0, 0.9);
      const double w = 2.0 * M_PI * f[k] / rate, alpha = std::sin(w) / (2.0 * q);
      b.b0 = alpha / (1.0 + alpha);
      b.a1 = -2.0 * std::cos(w) / (1.0 + alpha);
      b.a2 = (1.0 - alpha) / (1.0 + alpha);
      // Odd bands are inverted. This matters where overlapping bands are summed; the envelopes do
      // not notice, as the rectifier gives the same value for a negated signal.
      b.sign = k % 2 == 1 ? -1.0 : 1.0;
    }
  }
  // Band values and envelopes of the next sample.
  void Step(double x, double* band, double* env) {
    for (std::size_t k = 0; k < kBands; ++k) {
      Band& b = m_bands[k];
      // Two identical band-passes in series, s[0] and s[1] for the first, s[2] and s[3] for the
      // second. The middle input coefficient is zero, so s[0] gets no x term. It must be updated
      // before s[1], whose old value it reads.
      const double y = b.b0 * x + b.s[0];
      b.s[0] = b.s[1] - b.a1 * y;
      b.s[1] = -b.b0 * x - b.a2 * y;
      const double v = b.b0 * y + b.s[2];
      b.s[2] = b.s[3] - b.a1 * v;
      b.s[3] = -b.b0 * y - b.a2 * v;
      band[k] = b.sign * v;
      // The inner call is stage 0 and runs first; stage 1 then rectifies and smooths its result
      // again.
      env[k] = Envelope(b, 1, Envelope(b, 0, band[k]));
    }
  }

 private:
  // s holds the filter states. For each envelope stage, p is the previous input, o the previous
  // output and z the smoother's state.
  struct Band {
    double b0 = 0, a1 = 0, a2 = 0, sign = 1, attack = 0, release = 0;
    double s[4] = {};
    double p[2] = {}, o[2] = {}, z[2] = {};
  };
  static double OnePole(double ms, double rate) {
    // The corner is 1000 / ms in Hz, so 50 ms gives 20 Hz. At 0.05 ms it is 20 kHz, which at a
    // rate of 44100 gives g of about 6.8 and a coefficient of about 0.87.
    const double g = std::tan(M_PI * (1000.0 / ms) / rate);
    return g / (1.0 + g);
  }
  static double Envelope(Band& b, int i, double r) {
    // F is the integral of |r|, so the quotient is the mean of |r| along a straight line between
    // two samples. From -1 to 1 it is (0.5 + 0.5) / 2 = 0.5, where plain rectifying would give 1.
    const double F = r * std::abs(r) / 2.0, Fp = b.p[i] * std::abs(b.p[i]) / 2.0;
    // For nearly equal samples the quotient would approach 0 / 0, so the plain absolute value
    // stands in.
    const double u = std::abs(r - b.p[i]) < 1e-10 ? std::abs(r) : (F - Fp) / (r - b.p[i]);
    b.p[i] = r;
    // Attack or release is chosen against the last output, but the step is taken from the state z.
    // With z = 1, u = 0 and a coefficient of 0.87, the output is 0.13 and z becomes -0.74, so the
    // next output is about -0.10.
    const double d = (u - b.z[i]) * (u > b.o[i] ? b.attack : b.release);
    b.o[i] = b.z[i] + d;
    b.z[i] = b.o[i] + d;
    return b.o[i];
  }
  std::array<Band, kBands> m_bands;
};

std::vector<double> ReferenceVocode(const std::vector<float>& carrier, const std::vector<float>& modulator,
                                    double rate, double low, double attackMs = 50.0, double releaseMs = 70.0,
                                    double perBand = 0.95) {
  ReferenceBank c(rate, attackMs, releaseMs, perBand), m(rate, attackMs, releaseMs, perBand);
  std::vector<double> out(carrier.size());
  double band[kBands], env[kBands], modBand[kBands], modEnv[kBands];
  for (std::size_t i = 0; i < carrier.size(); ++i) {
    c.Step(carrier[i], band, env);
    m.Step(modulator[i], modBand, modEnv);
    double sum = 0.0;
    // Each carrier band is levelled by its own envelope, then given the modulator's. The floor of
    // 0.00125 avoids dividing by zero in silence and caps the levelling gain at 800. The factor
    // low touches bands 0 and 1.
    for (std::size_t k = 0; k < kBands; ++k)
      sum += (k < 2 ? low : 1.0) * band[k] / std::max(env[k], 0.00125) * modEnv[k];
    out[i] = sum;
  }
  return out;
}

// A voice-like modulator: a buzz whose loudness and brightness move, over a little noise.
std::vector<float> MovingVoice(double rate, std::size_t n) {
  const auto noise = TestKit::WhiteNoise(n, 11, 0.02);
  std::vector<float> v(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = double(i) / rate;
    // Loudness swings between 0.05 and 0.95 three times a second, so attack and release both get
    // used.
    const double loud = 0.5 + 0.45 * std::sin(2.0 * M_PI * 3.0 * t);
    v[i] = float(loud * (0.3 * std::sin(2.0 * M_PI * 140.0 * t) + 0.2 * std::sin(2.0 * M_PI * 420.0 * t) +
                         0.1 * std::sin(2.0 * M_PI * (1500.0 + 800.0 * std::sin(2.0 * M_PI * t)) * t)) +
                 noise[i]);
  }
  return v;
}

}  // namespace

// Single precision against the double model: at every rate the product runs, on bright and dark
// carriers, the difference stays 100 dB below the output (102-118 dB today). Envelope times
// short enough for one-pole coefficients above 1/2 let the first envelope stage go below 0, so
// the second's input crosses zero.
TEST(MinPhaseVocoderOpt, OutputMatchesADoublePrecisionReference) {
  for (double rate : {44100.0, 48000.0, 96000.0, 192000.0}) {
    const auto n = static_cast<std::size_t>(rate * 0.6);
    const struct {
      const char* name;
      std::vector<float> carrier, modulator;
      bool highPass;
      double attackMs = 50.0, releaseMs = 70.0, perBand = 0.95;
    } cases[] = {
        {"saw", TestKit::Sawtooth(110, rate, n, 0.3), MovingVoice(rate, n), false},
        {"noise", TestKit::WhiteNoise(n, 5, 0.5), MovingVoice(rate, n), true},
        {"low saw", TestKit::Sawtooth(55, rate, n, 0.8), TestKit::WhiteNoise(n, 6, 0.3), false},
        {"fast envelopes", TestKit::Sawtooth(110, rate, n, 0.3), MovingVoice(rate, n), false, 0.05, 0.05,
         1.0},
    };
    for (const auto& c : cases) {
      MinPhaseVocoderOpt v;
      // Starting from the instance's own settings leaves the entries not set here at their
      // defaults.
      std::vector<double> s = v.GetSettings();
      s[0] = c.attackMs;
      s[1] = c.releaseMs;
      s[2] = c.perBand;
      s[8] = c.highPass ? 1.0 : 0.0;
      v.Prepare({rate, 1, 256}, s);
      v.SetParameterValues({{0.0f}});
      const Block out = Vocode(v, {c.carrier}, {c.modulator}, 256);
      const std::vector<double> expected = ReferenceVocode(
          c.carrier, c.modulator, rate, c.highPass ? 0.5 : 1.0, c.attackMs, c.releaseMs, c.perBand);
      double error = 0.0, level = 0.0;
      for (std::size_t i = 0; i < n; ++i) {
        error += (out[0][i] - expected[i]) * (out[0][i] - expected[i]);
        level += expected[i] * expected[i];
      }
      // This is a ratio of RMS values over the whole run, onset included; -100 dB means an error
      // of 1e-5 of the output.
      const double db = TestKit::ToDb(std::sqrt(error / level));
      EXPECT_LT(db, -100.0) << c.name << " at " << rate;
    }
  }
}

TEST(MinPhaseVocoderOpt, SineAtBandKConcentratesTheNoiseCarrierAroundBandK) {
  const auto& f = MinPhaseVocoderOpt::CentreFrequencies();
  // The first 9600 samples, 0.2 s, let filters and envelopes settle; the 8192 after them are
  // measured.
  const std::size_t n = 9600 + 8192;
  const Block carrier = NoiseCarrier(n);
  for (std::size_t k = 0; k < kBands; ++k) {
    MinPhaseVocoderOpt v;
    v.Prepare({kRate, 1, 512}, {});
    v.SetParameterValues({{0.0f}});
    const Block out = Vocode(v, carrier, {TestKit::Sine(f[k], kRate, n, 0.5)}, 512);
    const std::vector<double> levels = RegionLevels(out[0], 9600);
    const auto peak = std::max_element(levels.begin(), levels.end()) - levels.begin();
    EXPECT_EQ(static_cast<std::size_t>(peak), k) << "band " << k;
    double far = -400.0;
    // Bands up to two away overlap band k and are exempt: for k = 10, bands 8 to 12. Writing m + 3
    // <= k avoids k - 3, which would wrap around for k below 3.
    for (std::size_t m = 0; m < kBands; ++m)
      if (m + 3 <= k || m >= k + 3) far = std::max(far, levels[m]);
    EXPECT_GT(levels[k] - far, 10.0) << "band " << k;
  }
}

TEST(MinPhaseVocoderOpt, FormantShiftOfAnOctaveMovesTheOutputAnOctave) {
  const auto& f = MinPhaseVocoderOpt::CentreFrequencies();
  const std::size_t n = 9600 + 8192;
  const Block carrier = NoiseCarrier(n);
  const Block modulator = {TestKit::Sine(f[10], kRate, n, 0.5)};
  double centroid[3];
  // The unshifted run comes first as the baseline. Comparing differences cancels any offset the
  // region measurement adds to all three centroids.
  const float shifts[3] = {0.0f, 12.0f, -12.0f};
  for (int s = 0; s < 3; ++s) {
    MinPhaseVocoderOpt v;
    v.Prepare({kRate, 1, 256}, {});
    v.SetParameterValues({{shifts[s]}});
    centroid[s] = LogCentroid(RegionLevels(Vocode(v, carrier, modulator, 256)[0], 9600));
  }
  EXPECT_NEAR(centroid[0], std::log2(f[10]), 0.2);
  EXPECT_NEAR(centroid[1] - centroid[0], 1.0, 0.25);   // band m reads the envelope at f_m / 2
  EXPECT_NEAR(centroid[2] - centroid[0], -1.0, 0.25);  // and at 2 f_m
}

TEST(MinPhaseVocoderOpt, SilenceInGivesSilenceOut) {
  const std::size_t n = 4800;
  const Block noise = NoiseCarrier(n);
  const Block silence = {std::vector<float>(n, 0.0f)};
  // Case 0 silences the carrier, case 1 the modulator, case 2 both. The comparison is exact, so
  // even a tiny residue fails.
  for (int silentInput = 0; silentInput < 3; ++silentInput) {
    MinPhaseVocoderOpt v;
    v.Prepare({kRate, 1, 480}, {});
    v.SetParameterValues({{0.0f}});
    const Block& carrier = silentInput == 1 ? noise : silence;
    const Block& modulator = silentInput == 0 ? noise : silence;
    const Block out = Vocode(v, carrier, modulator, 480);
    EXPECT_EQ(out[0], silence[0]) << silentInput;
  }
}

TEST(MinPhaseVocoderOpt, CarrierCallLeavesItsBufferAndBlockSizeDoesNotMatter) {
  const std::size_t n = 6000;
  const Block carrier = {TestKit::Sawtooth(110, kRate, n, 0.4), TestKit::WhiteNoise(n, 3, 0.3)};
  const Block modulator = {TestKit::Sine(700, kRate, n, 0.5), TestKit::Sine(3000, kRate, n, 0.2)};
  MinPhaseVocoderOpt v;
  v.Prepare({kRate, 2, 1000}, {});
  v.SetParameterValues({{3.0f}});
  Block c = carrier;
  v.SetInputIndex(0);
  EXPECT_EQ(v.Process(&c), &c);
  EXPECT_EQ(c, carrier);

  MinPhaseVocoderOpt a, b;
  // Both are prepared for 1000 samples, though b gets 37 at a time: the prepared size is an upper
  // limit.
  a.Prepare({kRate, 2, 1000}, {});
  b.Prepare({kRate, 2, 1000}, {});
  a.SetParameterValues({{3.0f}});
  b.SetParameterValues({{3.0f}});
  EXPECT_EQ(Vocode(a, carrier, modulator, 1000), Vocode(b, carrier, modulator, 37));
}

// Channels share vectors in pairs (an odd last one alone): each must still come out as its own
// mono run, with and without a formant shift, and the plain kernel must agree with the wide one.
TEST(MinPhaseVocoderOpt, StereoChannelsAreIndependentAndBothKernelsAgree) {
  const std::size_t n = 4000;
  const Block carrier = {TestKit::Sawtooth(110, kRate, n, 0.4), TestKit::WhiteNoise(n, 3, 0.3),
                         TestKit::Sawtooth(220, kRate, n, 0.2)};
  const Block modulator = {TestKit::Sine(700, kRate, n, 0.5), TestKit::Sine(3000, kRate, n, 0.2),
                           TestKit::WhiteNoise(n, 9, 0.1)};
  for (const float shift : {-5.0f, 0.0f}) {
    Block mono[3];
    for (std::size_t ch = 0; ch < 3; ++ch) {
      MinPhaseVocoderOpt v;
      v.Prepare({kRate, 1, 256}, {});
      v.SetParameterValues({{shift}});
      mono[ch] = Vocode(v, {carrier[ch]}, {modulator[ch]}, 256);
    }
    // Two channels fill one pair; three add the odd one that runs alone.
    for (const std::size_t channels : {2u, 3u}) {
      const Block c(carrier.begin(), carrier.begin() + channels);
      const Block m(modulator.begin(), modulator.begin() + channels);
      Block outputs[2];
      for (int wide = 0; wide < 2; ++wide) {
        MinPhaseVocoderOpt v;
        v.SetWideKernel(wide == 1);
        v.Prepare({kRate, channels, 256}, {});
        v.SetParameterValues({{shift}});
        outputs[wide] = Vocode(v, c, m, 256);
      }
      // Exact equality here lets the mono comparison below check one kernel and still cover both.
      EXPECT_EQ(outputs[0], outputs[1]) << channels << " channels, shift " << shift;
      for (std::size_t ch = 0; ch < channels; ++ch)
        EXPECT_EQ(mono[ch][0], outputs[0][ch])
            << channels << " channels, shift " << shift << ", channel " << ch;
    }
  }
}

TEST(MinPhaseVocoderOpt, SettingsCountFromTheNextPrepare) {
  const std::size_t n = 4800;
  const Block carrier = NoiseCarrier(n);
  const Block modulator = {TestKit::Sine(300, kRate, n, 0.5)};
  MinPhaseVocoderOpt ref, changed, doubled;
  for (MinPhaseVocoderOpt* v : {&ref, &changed, &doubled}) {
    v->Prepare({kRate, 1, 480}, {});
    v->SetParameterValues({{0.0f}});
  }
  std::vector<double> s = changed.GetSettings();
  s[0] = 5.0;
  s[7] = 2.0;
  changed.SetSettings(s);  // no Prepare: nothing audible changes
  const Block r = Vocode(ref, carrier, modulator, 480);
  EXPECT_EQ(Vocode(changed, carrier, modulator, 480), r);

  std::vector<double> g = doubled.GetSettings();
  g[7] = 2.0;  // "Out Gain"
  // This second Prepare comes before any processing, so the new gain applies from the first
  // sample.
  doubled.Prepare({kRate, 1, 480}, g);
  doubled.SetParameterValues({{0.0f}});
  const Block d = Vocode(doubled, carrier, modulator, 480);
  // Doubling a float changes just its exponent, so the match can be exact rather than within a
  // tolerance.
  for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(d[0][i], 2.0f * r[0][i]) << i;
}

TEST(MinPhaseVocoderOpt, SlightHighPassHalvesTheTwoLowestBands) {
  const std::size_t n = 9600 + 8192;
  const Block carrier = NoiseCarrier(n);
  const Block modulator = {TestKit::Sine(100, kRate, n, 0.5)};
  double level[2];
  for (int on = 0; on < 2; ++on) {
    MinPhaseVocoderOpt v;
    std::vector<double> s = v.GetSettings();
    // The switch turns on above 0.5, so these two values lie on either side of it.
    s[8] = on == 1 ? 0.51 : 0.5;
    v.Prepare({kRate, 1, 512}, s);
    v.SetParameterValues({{0.0f}});
    level[on] = RegionLevels(Vocode(v, carrier, modulator, 512)[0], 9600)[0];
  }
  // Half the amplitude is -6.02 dB. The tolerance leaves room for higher bands, which are not
  // halved but reach into this region.
  EXPECT_NEAR(level[1] - level[0], -6.02, 0.3);
}

TEST(MinPhaseVocoderOpt, NonFiniteInputIsTakenAsSilence) {
  const std::size_t n = 4800;
  Block carrier = NoiseCarrier(n);
  Block modulator = {TestKit::Sine(440, kRate, n, 0.5)};
  Block badCarrier = carrier, badModulator = modulator;
  badCarrier[0][100] = NAN;
  badModulator[0][2000] = INFINITY;
  badModulator[0][2001] = -INFINITY;
  carrier[0][100] = 0.0f;
  modulator[0][2000] = modulator[0][2001] = 0.0f;
  MinPhaseVocoderOpt a, b;
  for (MinPhaseVocoderOpt* v : {&a, &b}) {
    v->Prepare({kRate, 1, 480}, {});
    v->SetParameterValues({{0.0f}});
  }
  // Equality over the whole run shows that no filter or envelope state keeps a trace of the bad
  // samples. A NaN in either output would fail too, since it never equals itself.
  EXPECT_EQ(Vocode(a, badCarrier, badModulator, 480), Vocode(b, carrier, modulator, 480));
}

TEST(MinPhaseVocoderOpt, ProcessDoesNotAllocate) {
  MinPhaseVocoderOpt v;
  v.Prepare({kRate, 2, 256}, {});
  // All buffers are built before the scope opens, so their own allocations are not counted.
  const Qor::Core::ParameterBuffers perSample = {std::vector<float>(256, 4.0f)};
  v.SetParameterValues({{0.0f}});
  Block c = {TestKit::WhiteNoise(256, 1), TestKit::WhiteNoise(256, 2)};
  Block m = {TestKit::Sine(500, kRate, 256), TestKit::Sine(900, kRate, 256)};
  TestKit::AllocationScope scope;
  for (int i = 0; i < 10; ++i) {
    // Halfway through, the single shift value gives way to one per sample, so both forms, and the
    // change itself, are covered.
    if (i == 5) v.SetParameterValues(perSample);
    v.SetInputIndex(0);
    v.Process(&c);
    v.SetInputIndex(1);
    v.Process(&m);
  }
  EXPECT_EQ(scope.Count(), 0u);
}
}  // namespace filterBankTest
