// A rendered sawtooth voice holds only harmonics of its pitch: at pitches that divide no table
// length or rate (3011 Hz at 48 kHz, and a two-octave sweep of bends around it), with the plain
// and the interpolating table readers, everything between the harmonics stays 80 dB down
// (measured: about -102 dBc at worst).
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <vector>

#include "SynthEngineTestSupport.h"
#include "testing/DspTestKit.h"

namespace {

using SynthTest::VoiceRig;

constexpr double kPi = 3.141592653589793;
constexpr std::size_t kFrame = 16384;

struct Purity {
  double fundamentalDb = 0.0;   // power of the fundamental
  double nonHarmonicDb = 0.0;   // power between the harmonics, relative to the fundamental
  double worstFrequency = 0.0;  // strongest bin between the harmonics
};

// Power spectrum of a frame under the square of a 4-term Blackman-Harris window (side lobes far
// below -150 dB, main lobe 16 bins wide); bins within twelve of a harmonic belong to it,
// everything else (but DC) is between harmonics.
Purity Measure(const std::vector<float>& x, double f0, double rate) {
  std::vector<std::complex<double>> a(kFrame);
  for (std::size_t i = 0; i < kFrame; ++i) {
    const double t = 2.0 * kPi * static_cast<double>(i) / kFrame;
    const double w = 0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
    a[i] = w * w * static_cast<double>(x[i]);
  }
  TestKit::Fft(a);
  const double binHz = rate / kFrame;
  double fundamental = 0.0, between = 0.0, worst = 0.0;
  Purity p;
  for (std::size_t k = 8; k < kFrame / 2; ++k) {
    const double power = std::norm(a[k]);
    const double f = static_cast<double>(k) * binHz;
    const double harmonic = std::round(f / f0);
    if (harmonic >= 1.0 && std::fabs(f - harmonic * f0) <= 12.0 * binHz) {
      if (harmonic == 1.0) fundamental += power;
      continue;
    }
    between += power;
    if (power > worst) {
      worst = power;
      p.worstFrequency = f;
    }
  }
  p.fundamentalDb = 10.0 * std::log10(fundamental);
  p.nonHarmonicDb = 10.0 * std::log10(between / fundamental + 1e-30);
  return p;
}

// One oscillator, no unison, the filter wide open: the table reader is all that shapes it.
std::vector<float> RenderSawtooth(double rate, double frequency, int tableQuality) {
  VoiceRig rig(static_cast<float>(rate));
  rig.parSet.tableQuality = tableQuality;
  rig.parSet.filterStages = 1;
  rig.parSet.panWidth = 0.0f;
  rig.Start(static_cast<float>(frequency));
  rig.Warm();
  rig.Render(4096);  // past the attack and the smoothers
  rig.Render(static_cast<int>(kFrame));
  return rig.left;
}

TEST(SynthAliasing, RenderedSawtoothHoldsOnlyHarmonics) {
  constexpr double kRate = 48000.0;
  for (int quality : {0, 1}) {
    double worstDb = -400.0, worstAt = 0.0, worstAlias = 0.0;
    // 3011 Hz, then bends from one octave down to one octave up in steps of a quarter tone
    // and a little (no step lands on a note).
    std::vector<double> pitches = {3011.0};
    for (int step = -24; step <= 24; ++step)
      pitches.push_back(3011.0 * std::exp2(step * 0.5 / 12.0 + 0.0137));
    for (double f : pitches) {
      const std::vector<float> y = RenderSawtooth(kRate, f, quality);
      const Purity p = Measure(y, f, kRate);
      ASSERT_GT(p.fundamentalDb, 0.0) << f;
      if (p.nonHarmonicDb > worstDb) {
        worstDb = p.nonHarmonicDb;
        worstAt = f;
        worstAlias = p.worstFrequency;
      }
      EXPECT_LT(p.nonHarmonicDb, -80.0)
          << "quality " << quality << " at " << f << " Hz: strongest at " << p.worstFrequency << " Hz";
    }
    std::printf("table quality %d: worst %.1f dBc at %.1f Hz (strongest at %.0f Hz)\n", quality, worstDb,
                worstAt, worstAlias);
  }
}

}  // namespace
