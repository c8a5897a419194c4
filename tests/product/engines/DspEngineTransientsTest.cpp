// Clicks at changes of state: across the vocoder turned on, an algorithm switch and a jump of an
// equaliser gain, the largest step between two output samples stays below the largest step of
// the steady sound on either side of the change (measured at most 0.85 of it). The chorus
// switches its delay line in and out of the whole output without a fade, which steps by up to
// 2.7 times the steady sound with the frame algorithms: its bound holds it there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "DspEngineTestSupport.h"
#include "testing/DspTestKit.h"

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace dspEngineTransientsTest {

namespace {

using namespace DspEngineTest;

constexpr float kRate = 48000.0f;
constexpr int kBlock = 256;

class DspEngineTransients : public ::testing::Test {
 protected:
  // A sung vowel on the voice pair, a sawtooth chord on the carrier pair.
  void SetUp() override {
    const auto n = static_cast<std::size_t>(kRate);
    voice.assign(n, 0.0f);
    for (int h = 1; h <= 20; ++h) {
      const std::vector<float> partial = TestKit::Sine(147.0 * h, kRate, n, 0.3 / h);
      for (std::size_t i = 0; i < n; ++i) voice[i] += partial[i];
    }
    carrier.assign(n, 0.0f);
    for (double f : {110.0, 138.6, 164.8}) {
      const std::vector<float> saw = TestKit::Sawtooth(f, kRate, n, 0.2);
      for (std::size_t i = 0; i < n; ++i) carrier[i] += saw[i];
    }
  }

  // Half a second before and half a second after the change (at a block boundary); returns
  // the largest step within 50 ms after the change over the largest step of the steady
  // stretches before it and from 250 ms after it.
  double StepRatio(const Args& before, const Args& after, const std::string& what) {
    EngineHolder h(kRate, kBlock);
    Streams s(voice.size());
    s.in[0] = s.in[1] = voice;
    s.in[2] = s.in[3] = carrier;
    const std::size_t half = voice.size() / 2;
    Streams first(half), second(voice.size() - half);
    for (std::size_t c = 0; c < 5; ++c) {
      first.in[c].assign(s.in[c].begin(), s.in[c].begin() + static_cast<std::ptrdiff_t>(half));
      second.in[c].assign(s.in[c].begin() + static_cast<std::ptrdiff_t>(half), s.in[c].end());
    }
    RunStreams(h.engine, before, first, kBlock);
    RunStreams(h.engine, after, second, kBlock);
    std::vector<float> y = first.out[0];
    y.insert(y.end(), second.out[0].begin(), second.out[0].end());
    auto largestStep = [&](std::size_t from, std::size_t to) {
      double m = 0.0;
      for (std::size_t i = std::max<std::size_t>(from, 1); i < to; ++i)
        m = std::max(m, std::fabs(static_cast<double>(y[i]) - y[i - 1]));
      return m;
    };
    const auto ms = [](double t) { return static_cast<std::size_t>(t * kRate / 1000.0); };
    const double steady = std::max(largestStep(ms(250), half), largestStep(half + ms(250), y.size()));
    const double change = largestStep(half, half + ms(50));
    std::printf("%s: largest step %.4f after the change, %.4f steady\n", what.c_str(), change, steady);
    return steady > 0.0 ? change / steady : 1e9;
  }

  std::vector<float> voice, carrier;
};

Args Playing(float algorithm) {
  Args a;
  a.algorithmCode = algorithm;
  a.vocoderGain = 1.0f;
  a.voiceGain = 0.3f;
  a.carrierGain = 0.1f;
  return a;
}

TEST_F(DspEngineTransients, ChangesOfStateStayNearTheSteadySteps) {
  constexpr double kSmooth = 1.0;
  constexpr double kChorus = 3.0;
  struct Change {
    std::string what;
    Args before, after;
    double bound;
  };
  std::vector<Change> changes;
  for (float algorithm : kAlgorithms) {
    const std::string name = "algorithm " + std::to_string(static_cast<int>(algorithm));
    Args off = Playing(algorithm);
    off.vocoderOff = 1;
    changes.push_back({name + ": vocoder off to on", off, Playing(algorithm), kSmooth});
    Args eq = Playing(algorithm);
    eq.eqGainsDb[5] = 12.0f;
    changes.push_back({name + ": equaliser band 6 from 0 to +12 dB", Playing(algorithm), eq, kSmooth});
    Args chorus = Playing(algorithm);
    chorus.chorusOn = 1;
    changes.push_back({name + ": chorus on", Playing(algorithm), chorus, kChorus});
    changes.push_back({name + ": chorus off", chorus, Playing(algorithm), kChorus});
  }
  for (std::size_t i = 0; i + 1 < std::size(kAlgorithms); ++i) {
    changes.push_back({"algorithm " + std::to_string(static_cast<int>(kAlgorithms[i])) + " to " +
                           std::to_string(static_cast<int>(kAlgorithms[i + 1])),
                       Playing(kAlgorithms[i]), Playing(kAlgorithms[i + 1]), kSmooth});
  }
  for (const Change& c : changes) {
    EXPECT_LE(StepRatio(c.before, c.after, c.what), c.bound) << c.what;
  }
}

}  // namespace
}  // namespace dspEngineTransientsTest
