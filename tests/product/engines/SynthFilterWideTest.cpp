#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "product/engines/synth/voice/SynthFilterWide.h"

using namespace Qor::Synth;

namespace {

// Each stage over the whole run, one channel at a time, in the order the two-lane step adds:
// the wide kernels must give exactly these values.
void Reference(double (*signal)[2], int len, double (*history)[4][2], int stages,
               const BiquadCoefficients* rows, const unsigned char* rowOf) {
  for (int s = 0; s < stages; ++s)
    for (int ch = 0; ch < 2; ++ch) {
      double x1 = history[s][0][ch], x2 = history[s][1][ch], y1 = history[s][2][ch], y2 = history[s][3][ch];
      for (int i = 0; i < len; ++i) {
        const BiquadCoefficients& c = rows[rowOf[i]];
        const double x = signal[i][ch];
        double t = c.b0 * x + c.b1 * x1;
        t = t + c.b2 * x2;
        t = t - c.a1 * y1;
        t = t - c.a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = t;
        signal[i][ch] = t;
      }
      history[s][0][ch] = x1;
      history[s][1][ch] = x2;
      history[s][2][ch] = y1;
      history[s][3][ch] = y2;
    }
}

struct Lcg {
  unsigned state = 12345;
  double Next() {
    state = state * 214013u + 2531011u;
    return double((state >> 16) & 0x7FFF) / 16384.0 - 1.0;
  }
};

}  // namespace

// Run lengths from the shortest each kernel takes up to a full run, with the coefficient row
// changing at the first sample, inside the wavefront's fill and drain, every sample, or never.
TEST(SynthFilterWide, KernelsEqualStageByStageFiltering) {
  Lcg random;
  std::vector<BiquadCoefficients> rows(70);
  for (auto& r : rows) {
    // Low-pass-like values; their stability does not matter over one run.
    r = {0.01 + 0.01 * random.Next(), 0.02 + 0.02 * random.Next(), 0.01 + 0.01 * random.Next(),
         -1.8 + 0.1 * random.Next(), 0.81 + 0.05 * random.Next()};
  }
  const int changeEvery[] = {0, 1, 2, 3, 5, 33};
  for (int stages : {2, 4}) {
    for (int len = stages == 2 ? 2 : 3; len <= 64; ++len) {
      for (int every : changeEvery) {
        alignas(32) double wide[64][2], expected[64][2];
        alignas(32) double historyWide[4][4][2], historyExpected[4][4][2];
        unsigned char rowOf[64];
        int row = every == 1 ? 1 : 0;
        for (int i = 0; i < len; ++i) {
          if (every > 0 && i > 0 && i % every == 0) ++row;
          rowOf[i] = static_cast<unsigned char>(row);
          wide[i][0] = expected[i][0] = random.Next();
          wide[i][1] = expected[i][1] = random.Next();
        }
        for (auto& stage : historyWide)
          for (auto& e : stage)
            for (double& v : e) v = 0.1 * random.Next();
        std::memcpy(historyExpected, historyWide, sizeof(historyWide));
        Reference(expected, len, historyExpected, stages, rows.data(), rowOf);
        if (stages == 2)
          FilterTwoStagesWide(wide, len, historyWide, rows.data(), rowOf);
        else
          FilterFourStagesWide(wide, len, historyWide, rows.data(), rowOf);
        SCOPED_TRACE(testing::Message()
                     << "stages " << stages << " len " << len << " change every " << every);
        ASSERT_EQ(0, std::memcmp(wide, expected, sizeof(double) * 2 * std::size_t(len)));
        ASSERT_EQ(0, std::memcmp(historyWide, historyExpected, sizeof(historyWide)));
      }
    }
  }
}

// A chain fed runs of every length from 1 to 40 gives exactly what a chain stepped sample by
// sample gives: the cutoff swept, dropped below 50 Hz (damping), jumped back, with the stage
// count and Q changed between runs.
TEST(SynthFilterWide, ChainRunsEqualSampleBySample) {
  const double rate = 48000.0;
  FilterChain runs(rate), samples(rate);
  Lcg random;
  std::vector<float> left(64), right(64), cutoff(64);
  int n = 0;
  int length = 1;
  for (int block = 0; block < 400; ++block, length = length % 40 + 1) {
    const int stages = block < 150 ? 4 : (block < 200 ? 2 : (block < 250 ? 3 : (block < 300 ? 1 : 4)));
    const float q = block < 320 ? 3.0f : 0.8f;
    for (int i = 0; i < length; ++i, ++n) {
      float c = 1500.0f * (1.0f + 0.8f * std::sin(0.003f * float(n)));
      if (n % 3000 > 2200) c = 20.0f;    // a fall far down: the resonant history is damped
      if (n % 3000 > 2800) c = 9000.0f;  // and a jump back up
      cutoff[std::size_t(i)] = c;
      left[std::size_t(i)] = float(random.Next());
      right[std::size_t(i)] = float(random.Next());
    }
    std::vector<float> l = left, r = right;
    runs.ProcessStereoRun(l.data(), r.data(), cutoff.data(), length, q, 0.1f, stages);
    for (int i = 0; i < length; ++i) {
      float a = left[std::size_t(i)], b = right[std::size_t(i)];
      samples.SetTargets(cutoff[std::size_t(i)], q, 0.1f, stages);
      samples.ProcessStereo(a, b);
      ASSERT_EQ(a, l[std::size_t(i)]) << "block " << block << " sample " << i;
      ASSERT_EQ(b, r[std::size_t(i)]) << "block " << block << " sample " << i;
    }
  }
  for (int s = 0; s < 4; ++s) {
    EXPECT_EQ(runs.Stage(s).CurrentCutoff(), samples.Stage(s).CurrentCutoff());
    EXPECT_EQ(runs.Stage(s).CurrentQ(), samples.Stage(s).CurrentQ());
  }
}

// A cutoff held long enough for the glide and the compensation gain to settle, then moved and
// held again, also above the chain's top and as NaN (both limited to the top): runs of 1 to 64
// samples still give exactly what stepping sample by sample gives, the coefficients renewed on
// the same samples, at every stage count.
TEST(SynthFilterWide, ChainRunsEqualSampleBySampleThroughHeldCutoffs) {
  for (int stages = 1; stages <= 4; ++stages) {
    FilterChain runs(48000.0), samples(48000.0);
    Lcg random;
    std::vector<float> left(64), right(64), cutoff(64);
    int n = 0;
    const float held[] = {800.0f, 3000.0f, 450.0f, 30000.0f, 1200.0f, std::nanf("")};
    for (int length = 1; n < 8000 * int(std::size(held)); length = length % 64 + 1) {
      for (int i = 0; i < length; ++i, ++n) {
        cutoff[std::size_t(i)] =
            held[std::min(std::size_t(n / 8000), std::size(held) - 1)];  // the last run may overrun
        left[std::size_t(i)] = float(random.Next());
        right[std::size_t(i)] = float(random.Next());
      }
      std::vector<float> l = left, r = right;
      runs.ProcessStereoRun(l.data(), r.data(), cutoff.data(), length, 2.0f, 0.1f, stages);
      for (int i = 0; i < length; ++i) {
        float a = left[std::size_t(i)], b = right[std::size_t(i)];
        samples.SetTargets(cutoff[std::size_t(i)], 2.0f, 0.1f, stages);
        samples.ProcessStereo(a, b);
        ASSERT_EQ(a, l[std::size_t(i)]) << "stages " << stages << " sample " << n - length + i;
        ASSERT_EQ(b, r[std::size_t(i)]) << "stages " << stages << " sample " << n - length + i;
      }
    }
  }
}

// One to eight chains filtered side by side give exactly what each gives alone, run after
// run: their cutoffs sweep at different speeds, fall below 50 Hz at different times (damping in
// some lanes only), jump back, and settle; run lengths from 3 to 64.
TEST(SynthFilterWide, ChainsTogetherEqualChainsAlone) {
  const double rate = 44100.0;
  Lcg random;
  for (int count = 1; count <= 8; ++count) {
    const FilterChain fresh(rate);
    std::vector<FilterChain> together(std::size_t(count), fresh), alone(together);
    std::vector<std::vector<float>> left(std::size_t(count), std::vector<float>(64)), right(left),
        cutoff(left);
    // The first run settles the stage count and Q, as a voice's first render does.
    for (int v = 0; v < count; ++v) {
      std::vector<float> l(64, 0.0f), r(64, 0.0f), c(64, 1000.0f);
      together[std::size_t(v)].ProcessStereoRun(l.data(), r.data(), c.data(), 3, 2.0f, 0.2f, 4);
      alone[std::size_t(v)].ProcessStereoRun(l.data(), r.data(), c.data(), 3, 2.0f, 0.2f, 4);
    }
    int n = 0;
    int length = 3;
    for (int run = 0; run < 120; ++run, length = length % 62 + 3) {
      for (int i = 0; i < length; ++i, ++n)
        for (int v = 0; v < count; ++v) {
          const int phase = (n + 700 * v) % 4000;
          float c = (800.0f + 300.0f * float(v)) * (1.0f + 0.7f * std::sin(0.002f * float((v + 1) * n)));
          if (phase > 2500) c = 15.0f + float(v);
          if (phase > 3300) c = 7000.0f;
          if (v == 2 && n > 3000) c = 400.0f;  // held still: this lane settles
          cutoff[std::size_t(v)][std::size_t(i)] = c;
          left[std::size_t(v)][std::size_t(i)] = float(random.Next());
          right[std::size_t(v)][std::size_t(i)] = float(random.Next());
        }
      std::vector<std::vector<float>> l = left, r = right;
      FilterChain* chains[8];
      float* ls[8];
      float* rs[8];
      const float* cs[8];
      for (int v = 0; v < count; ++v) {
        ASSERT_TRUE(together[std::size_t(v)].RunsTogether(2.0f, 0.2f, 4));
        chains[v] = &together[std::size_t(v)];
        ls[v] = l[std::size_t(v)].data();
        rs[v] = r[std::size_t(v)].data();
        cs[v] = cutoff[std::size_t(v)].data();
      }
      FilterChain::ProcessStereoRunsTogether(chains, ls, rs, cs, count, length);
      for (int v = 0; v < count; ++v) {
        std::vector<float> a = left[std::size_t(v)], b = right[std::size_t(v)];
        alone[std::size_t(v)].ProcessStereoRun(a.data(), b.data(), cutoff[std::size_t(v)].data(), length,
                                               2.0f, 0.2f, 4);
        SCOPED_TRACE(testing::Message() << "count " << count << " run " << run << " voice " << v);
        ASSERT_EQ(0, std::memcmp(a.data(), l[std::size_t(v)].data(), sizeof(float) * std::size_t(length)));
        ASSERT_EQ(0, std::memcmp(b.data(), r[std::size_t(v)].data(), sizeof(float) * std::size_t(length)));
        ASSERT_EQ(together[std::size_t(v)].Stage(0).CurrentCutoff(),
                  alone[std::size_t(v)].Stage(0).CurrentCutoff());
      }
    }
  }
}
