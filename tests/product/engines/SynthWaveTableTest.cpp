#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "SynthTestSupport.h"
#include "product/engines/synth/content/SynthContent.h"
#include "product/engines/synth/content/SynthWaveTable.h"
#include "testing/DspTestKit.h"

using namespace Qor::Synth;

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace synthWaveTableTest {

namespace {

constexpr double kPi = 3.141592653589793;

// Harmonic amplitudes 0..n/2 of one table period, from the reference DFT.
std::vector<double> Harmonics(const float* table, int n) {
  const auto X = TestKit::Dft(TestKit::ToDouble(std::vector<float>(table, table + n)), -1);
  std::vector<double> a(std::size_t(n / 2 + 1));
  for (int k = 0; k <= n / 2; ++k) a[std::size_t(k)] = std::abs(X[std::size_t(k)]) * 2.0 / n;
  return a;
}

// Checks that exactly harmonics 1..last are present (sawtooth amplitudes fall as 1/k, so every
// kept one is within 70 dB of the first) and every other one is 120 dB down. `unsure` marks a
// harmonic whose presence depends on rounding at the cut.
void ExpectHarmonics(const float* table, int n, int last, int unsure, const std::string& what) {
  const auto a = Harmonics(table, n);
  const double ref = a[1];
  ASSERT_GT(ref, 0.1) << what;
  for (int k = 0; k <= n / 2; ++k) {
    if (k == unsure) continue;
    const double db = 20 * std::log10(a[std::size_t(k)] / ref + 1e-300);
    if (k >= 1 && k <= last)
      EXPECT_GT(db, -70.0) << what << " harmonic " << k;
    else
      EXPECT_LT(db, -120.0) << what << " harmonic " << k;
  }
  double peak = 0, mean = 0;
  for (int i = 0; i < n; ++i) {
    peak = std::max(peak, std::fabs(double(table[i])));
    mean += table[i];
  }
  EXPECT_NEAR(peak, 1.0, 1e-6) << what;
  EXPECT_NEAR(mean / n, 0.0, 1e-6) << what;
}

// Highest harmonic kept for note j: K = int(21168 / f(j) + 0.5), harmonics 1..K-1 up to n/2 - 1.
// Returns -1 in `unsure` unless 21168/f sits so close to a half that float rounding may decide.
int LastHarmonic(int note, int n, int& unsure) {
  const double f = 440.0 * std::exp2((note - 69) / 12.0);
  const double kx = 21168.0 / f + 0.5;
  const int k = int(kx);
  unsure = std::fabs(kx - std::round(kx)) < 1e-3 ? int(std::round(kx)) - 1 : -1;
  return std::min(k - 1, n / 2 - 1);
}

class WaveContent : public ::testing::Test {
 protected:
  static SynthContent& Content(float rate) {
    static SynthTest::TempDir dir;
    static std::vector<std::unique_ptr<SynthContent>> contents;
    for (auto& c : contents)
      if (c->SampleRate() == rate) return *c;
    SynthTest::MessageCapture quiet;
    contents.push_back(std::make_unique<SynthContent>(rate, 1));
    EXPECT_EQ(contents.back()->ReadOrCreateWavCache(dir.Path().c_str(), CacheMode::kReading), 0);
    return *contents.back();
  }
};

}  // namespace

TEST(SynthWaveTable, TellingRowsKeepExactlyTheirHarmonics) {
  struct Row {
    int note, last;
  };
  const Row rows[] = {{0, 1023}, {21, 769}, {36, 323}, {60, 80}, {69, 47},
                      {81, 23},  {93, 11},  {105, 5},  {117, 2}, {127, 1}};
  std::vector<float> table(2048);
  for (const Row& r : rows) {
    const float peak = GenerateWavTable(table.data(), 2048, r.note, &SawtoothShape);
    EXPECT_NEAR(peak, 1.0f, 1e-6);
    ExpectHarmonics(table.data(), 2048, r.last, -1, "note " + std::to_string(r.note));
  }
  // Table 127 is a pure sine of peak 1 in the phase of the sampled sawtooth's first harmonic
  // (falling through zero half a sample before the first sample).
  GenerateWavTable(table.data(), 2048, 127, &SawtoothShape);
  for (int i = 0; i < 2048; i += 97)
    EXPECT_NEAR(table[std::size_t(i)], -std::sin(2 * kPi * (i + 0.5) / 2048), 2e-6);
}

TEST_F(WaveContent, EveryTableOfTheBaseFamilyHoldsOnlyItsHarmonics) {
  const SynthContent& c = Content(44100.0f);
  ASSERT_EQ(c.TableLength(), 2048);
  for (int note = 0; note < 128; ++note) {
    int unsure = -1;
    const int last = LastHarmonic(note, 2048, unsure);
    ExpectHarmonics(c.Table(0, note), 2048, last, unsure, "note " + std::to_string(note));
  }
}

TEST_F(WaveContent, LongerTablesOfHigherRateFamilies) {
  for (float rate : {96000.0f, 192000.0f}) {
    const SynthContent& c = Content(rate);
    const int n = c.TableLength();
    EXPECT_EQ(n, rate == 96000.0f ? 4096 : 8192);
    for (int note : {0, 60, 100, 127}) {
      int unsure = -1;
      const int last = LastHarmonic(note, n, unsure);
      ExpectHarmonics(c.Table(0, note), n, last, unsure,
                      std::to_string(rate) + " note " + std::to_string(note));
    }
  }
}

TEST_F(WaveContent, LookupChoosesTheNoteTableAndInterpolatesInside) {
  const SynthContent& c = Content(44100.0f);
  const float b = 440.0f / 44100.0f;
  const float* t69 = c.Table(0, 69);
  const float* t70 = c.Table(0, 70);
  // Phase 0.3 rad: position 2048 * 0.3 / 2pi, between two samples.
  const float q = float(2048 * 0.15915494309189535) * 0.3f;
  const int i = int(q);
  const float r = q - float(i);
  const float a69 = t69[i] + (t69[i + 1] - t69[i]) * r;
  const float a70 = t70[i] + (t70[i + 1] - t70[i]) * r;
  EXPECT_FLOAT_EQ(LookupTable(c, 0.3f, b, 1.0f, 0, 0.0f), a69);
  EXPECT_FLOAT_EQ(LookupTable(c, 0.1f, b, 1.0f, 0, 0.2f), LookupTable(c, 0.3f, b, 1.0f, 0, 0.0f));
  // 440 Hz gives note 69.5: the interpolated reader blends tables 69 and 70 half and half.
  EXPECT_NEAR(LookupTableInterpolated(c, 0.3f, b, 1.0f, 0, 0.0f), 0.5f * (a69 + a70), 1e-6);
  // Doubling the anti-aliasing factor reads one octave up.
  EXPECT_FLOAT_EQ(LookupTable(c, 0.3f, b, 2.0f, 0, 0.0f), LookupTable(c, 0.3f, 2 * b, 1.0f, 0, 0.0f));
}

TEST_F(WaveContent, LookupEdges) {
  const SynthContent& c = Content(44100.0f);
  const float* t127 = c.Table(0, 127);
  // Half the rate still reads; beyond it the oscillator is silent.
  EXPECT_NE(LookupTable(c, 1.0f, 0.5f, 1.0f, 0, 0.0f), 0.0f);
  EXPECT_EQ(LookupTable(c, 1.0f, 0.5001f, 1.0f, 0, 0.0f), 0.0f);
  EXPECT_EQ(LookupTableInterpolated(c, 1.0f, 0.5001f, 1.0f, 0, 0.0f), 0.0f);
  // Between 0.49 and 0.5 the interpolated reader fades out: half way at 0.495.
  const float q = float(2048 * 0.15915494309189535) * 1.0f;
  const int i = int(q);
  const float plain = t127[i] + (t127[i + 1] - t127[i]) * (q - float(i));
  EXPECT_NEAR(LookupTableInterpolated(c, 1.0f, 0.495f, 1.0f, 0, 0.0f), 0.5f * plain, 1e-4);
  // Phase 2pi reads position N, which wraps to 0.
  EXPECT_NEAR(LookupTable(c, float(2 * kPi), 0.01f, 1.0f, 0, 0.0f),
              LookupTable(c, 0.0f, 0.01f, 1.0f, 0, 0.0f), 1e-4);
  // A set the content does not hold reads as silence.
  EXPECT_EQ(LookupTable(c, 0.3f, 0.01f, 1.0f, 1, 0.0f), 0.0f);
}

TEST(SynthWaveTable, RateFamiliesShareTableLengths) {
  SynthTest::MessageCapture quiet;
  struct Row {
    float rate;
    int length;
  };
  for (const Row& r : {Row{44100, 2048}, Row{48000, 2048}, Row{88200, 4096}, Row{96000, 4096},
                       Row{176400, 8192}, Row{192000, 8192}, Row{150000, 4096}}) {
    SynthContent c(r.rate, 0);
    EXPECT_EQ(c.TableLength(), r.length) << r.rate;
  }
  EXPECT_EQ(quiet.Count("We're getting called with a sample rate of 48000.000000\n"), 1);
}
}  // namespace synthWaveTableTest
