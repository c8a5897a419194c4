#include "product/dsp/BiquadCoefficients.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Qor {
namespace {

enum class Kind { kLowPass, kHighPass, kBandPass, kPeaking };

struct Case {
  Kind kind;
  double w, q, amplitude;
  BiquadCoefficients want;
};

// Computed offline in 40-digit arithmetic by the bilinear transform of each analogue
// prototype prewarped to w (s -> (1 - z^-1) / (tan(w/2) (1 + z^-1))), a route that takes no
// sine or cosine of w. Prototypes: 1, s^2, s/Q and (s^2 + sA/Q + 1) over s^2 + s/Q + 1 (the
// peaking denominator s^2 + s/(AQ) + 1). w is 2 pi f / rate for f, rate: 1000, 44100;
// 30, 44100; 18000, 48000; 1000, 44100; 40, 192000; 12000, 44100; 100, 44100;
// 15974, 44100; 3000, 96000; 1000, 44100; 32, 192000; 16000, 44100.
const Case kCases[] = {
    {Kind::kLowPass,
     0.14247585730565956,
     0.7071067811865476,
     1.0,
     {0.004603998475022465, 0.00920799695004493, 0.004603998475022465, -1.7990964094846681,
      0.817512403384758}},
    {Kind::kLowPass,
     0.004274275719169786,
     0.7071067811865476,
     1.0,
     {4.5535886923176003e-6, 9.1071773846352007e-6, 4.5535886923176003e-6, -1.9939552796310779,
      0.99397349398584719}},
    {Kind::kLowPass,
     2.356194490192345,
     4.0,
     1.0,
     {0.78423606099564297, 1.5684721219912859, 0.78423606099564297, 1.2993648502657965, 0.83757939371677541}},
    {Kind::kHighPass,
     0.14247585730565956,
     0.7071067811865476,
     1.0,
     {0.90415220321735653, -1.8083044064347131, 0.90415220321735653, -1.7990964094846681, 0.817512403384758}},
    {Kind::kHighPass,
     0.0013089969389957472,
     0.5,
     1.0,
     {0.99869228685865089, -1.9973845737173018, 0.99869228685865089, -1.9973837181009298,
      0.9973854293336737}},
    {Kind::kHighPass,
     1.7097102876679147,
     10.0,
     1.0,
     {0.41044179091058236, -0.82088358182116472, 0.41044179091058236, 0.26386888709355453,
      0.90563605073588397}},
    {Kind::kBandPass,
     0.014247585730565955,
     1.0,
     1.0,
     {0.0070731657902757704, 0.0, -0.0070731657902757704, -1.9856521139379459, 0.98585366841944846}},
    {Kind::kBandPass,
     2.275909344600606,
     5.9,
     1.0,
     {0.060624605752292698, 0.0, -0.060624605752292698, 1.2176557751619273, 0.8787507884954146}},
    {Kind::kBandPass,
     0.19634954084936207,
     0.3,
     1.0,
     {0.24536875448494126, 0.0, -0.24536875448494126, -1.4802624354670519, 0.50926249103011748}},
    {Kind::kPeaking,
     0.14247585730565956,
     1.0,
     1.9952623149688795,  // +12 dB
     {1.1024303212997472, -1.9117107896210896, 0.82884921074937173, -1.9117107896210896,
      0.93127953204911894}},
    {Kind::kPeaking,
     0.0010471975511965978,
     0.7,
     0.35481338923357547,  // -18 dB
     {0.99816113123071912, -1.9957914853020656, 0.99763144838698136, -1.9957914853020656,
      0.99579257961770048}},
    {Kind::kPeaking,
     2.279613716890553,
     4.0,
     1.4537843856076618,  // +6.5 dB
     {1.0682264595961285, 1.2221036920396096, 0.80922817685698363, 1.2221036920396096, 0.87745463645311213}},
};

BiquadCoefficients Design(const Case& c, BiquadScaling scaling) {
  const BiquadTerms t = BiquadTermsOf(c.w, c.q);
  switch (c.kind) {
    case Kind::kLowPass:
      return BiquadLowPass(t, scaling);
    case Kind::kHighPass:
      return BiquadHighPass(t, scaling);
    case Kind::kBandPass:
      return BiquadBandPass(t, scaling);
    case Kind::kPeaking:
      return BiquadPeaking(t, c.amplitude, scaling);
  }
  return {};
}

TEST(BiquadCoefficients, EveryFormMatchesItsPrototypeThroughTheBilinearTransform) {
  for (BiquadScaling scaling : {BiquadScaling::Divide, BiquadScaling::Reciprocal}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(testing::Message()
                   << "kind " << int(c.kind) << " w " << c.w << " scaling " << int(scaling));
      const BiquadCoefficients k = Design(c, scaling);
      // cos(w) is good to half a unit in the last place, so the terms near 1 - cos(w) hold
      // absolute, not relative, accuracy.
      EXPECT_NEAR(k.b0, c.want.b0, 1e-14);
      EXPECT_NEAR(k.b1, c.want.b1, 1e-14);
      EXPECT_NEAR(k.b2, c.want.b2, 1e-14);
      EXPECT_NEAR(k.a1, c.want.a1, 1e-14);
      EXPECT_NEAR(k.a2, c.want.a2, 1e-14);
    }
  }
}

TEST(BiquadCoefficients, BandPassMiddleTermIsPositiveZeroWhateverTheSignOfA0) {
  // A small negative Q makes a0 negative, and 0 / a0 would be -0; the form has no middle term.
  for (BiquadScaling scaling : {BiquadScaling::Divide, BiquadScaling::Reciprocal}) {
    const BiquadCoefficients k = BiquadBandPass(BiquadTermsOf(1.0, -0.1), scaling);
    EXPECT_LT(1.0 + BiquadTermsOf(1.0, -0.1).alpha, 0.0);
    EXPECT_EQ(k.b1, 0.0);
    EXPECT_FALSE(std::signbit(k.b1));
  }
}

}  // namespace
}  // namespace Qor
