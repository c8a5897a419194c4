// Filter response curves against responses of one H(z) computed offline (python3
// cmath) for gain and phase alike; factory defaults and the stream forms.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "TestSupport.h"
#include "core/ObjectFactory.h"
#include "math/FilterResponse.h"

namespace {

using namespace MathTest;
using namespace Wexel::Audio::DSP::Functions;

// Makes an object through the registry and takes ownership of it. The cast relies on asking for
// IFunction::InterfaceId. The result is null if the registry has no such class, so callers check
// it or fail.
std::unique_ptr<IFunction> Create(const char* classId) {
  return std::unique_ptr<IFunction>(
      static_cast<IFunction*>(Wexel::Runtime::CreateObject(classId, IFunction::InterfaceId)));
}

// 17 significant digits are enough to bring any double back exactly, so a section works with the
// very coefficients the reference was computed from. The longest such text has 24 characters, well
// within the buffer.
std::string Number(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// The section takes the inverse of the sample rate, hence 1.0 / fs, and fs must not be 0. The
// feedback coefficients are numbered from 1, so a[0] is written as outputCoeff1.
std::string BiquadAttributes(double fs, const double b[3], const double a[2]) {
  return "inputCoeff0=\"" + Number(b[0]) + "\" inputCoeff1=\"" + Number(b[1]) + "\" inputCoeff2=\"" +
         Number(b[2]) + "\" outputCoeff1=\"" + Number(a[0]) + "\" outputCoeff2=\"" + Number(a[1]) +
         "\" invSampleRate=\"" + Number(1.0 / fs) + "\"";
}

// A factory-made section read from the attributes; keys left out take their defaults.
std::unique_ptr<IFunction> MakeSection(const char* classId, const std::string& attributes) {
  auto function = Create(classId);
  EXPECT_NE(function, nullptr);
  // The result is ignored on purpose: a full read returns false as soon as a key is missing, and
  // callers here leave keys out to get their defaults.
  if (function) ReadText("<Root " + attributes + "/>", *function);
  return function;
}

// Phases in turns are equal up to whole turns.
double TurnDistance(double a, double b) {
  const double d = a - b;
  // Subtracts the nearest whole number of turns. Phases of 0.49 and -0.49 differ by 0.98, which
  // leaves a distance of 0.02, and 0.5 and -0.5 count as equal.
  return std::fabs(d - std::round(d));
}

struct ResponsePoint {
  double frequency;
  // A linear factor, not decibels.
  double gain;
  double phase;  // minus the phase of H, in turns
};

// With these signs H(z) = (b0 + b1/z + b2/z^2) / (1 - a1/z - a2/z^2), so feedback is added. The
// third set gives 0.6 / (1 - 0.4 + 0.3) = 0.6667 at 0 Hz, its first point.
struct BiquadReference {
  double fs;
  double b[3];
  double a[2];
  // The frequencies straddle half the sample rate of each set. Above it the gain keeps its value
  // from exactly half the rate, as in the third set, where 48000 and 60000 Hz both give 0.588,
  // while the phase drops to 0.
  ResponsePoint points[13];
};

// python3: RBJ low-pass (1 kHz, Q 0.707, 48 kHz), RBJ peak (3 kHz, Q 2, +9 dB,
// 44.1 kHz) and arbitrary coefficients at 96 kHz, with a = minus the usual signs.
const BiquadReference kBiquads[] = {
    {48000,
     {0.0039160766836994635, 0.0078321533673989269, 0.0039160766836994635},
     {1.8153179156742147, -0.83098222240901265},
     {
         {0, 0.99999999999999667, -0},
         {50, 0.99999613971593448, 0.011248937364617436},
         {1000, 0.70700000000000229, 0.24999999999999856},
         {3000, 0.10793844958469298, 0.42332747401336307},
         {10000, 0.0072960080045133642, 0.48072478173583827},
         {20000, 0.0003084349676817197, 0.49604608648388693},
         {22050, 7.0742323050222608e-05, 0.49810656406216108},
         {23999, 1.8402466451837904e-11, 0.49999903430750103},
         {24000, 0, -0},
         {30000, 0, 0},
         {47999, 0, 0},
         {48000, 0, 0},
         {60000, 0, 0},
     }},
    {44100,
     {1.1057227402075491, -1.7142493812029898, 0.77799510778827141},
     {1.7142493812029898, -0.88371784799582065},
     {
         {0, 0.99999999999999933, -0},
         {50, 1.0000829879398792, -0.0014148781967176052},
         {1000, 1.0405317738202271, -0.03035790519047564},
         {3000, 2.8183829312644564, -9.6170443765213589e-17},
         {10000, 1.0217768468817949, 0.022558222989224143},
         {20000, 1.0003143550816931, 0.0027532644494864806},
         {22050, 1, 1.1454395820764713e-18},
         {23999, 1, 0},
         {24000, 1, 0},
         {30000, 1, 0},
         {47999, 1, 0},
         {48000, 1, 0},
         {60000, 1, 0},
     }},
    {96000,
     {0.29999999999999999, -0.20000000000000001, 0.5},
     {0.40000000000000002, -0.29999999999999999},
     {
         {0, 0.66666666666666674, -0},
         {50, 0.66666530046094807, 0.00057870609980746732},
         {1000, 0.66611847513851019, 0.011593270568013176},
         {3000, 0.66160791433566446, 0.035246569952568155},
         {10000, 0.59262859003985935, 0.13795686131471693},
         {20000, 0.28465083020638116, -0.49089840863590978},
         {22050, 0.30202334722308433, -0.37501201629987063},
         {23999, 0.3507956544138226, -0.29241074957098412},
         {24000, 0.35082320772281167, -0.29237532973071606},
         {30000, 0.48708106152174208, -0.15508673488849725},
         {47999, 0.58823529390995866, -6.3725490244964404e-06},
         {48000, 0.58823529411764708, -1.1923819723000442e-17},
         {60000, 0.58823529411764708, 0},
     }},
};

// Compares a gain and a phase object built from the same coefficients with one list of points. The
// array arrives as a pointer, so count must not exceed its length.
void CheckAgainst(const IFunction& gain, const IFunction& phase, double fs, const ResponsePoint* points,
                  int count) {
  for (int i = 0; i < count; ++i) {
    const ResponsePoint& p = points[i];
    EXPECT_NEAR(gain.Evaluate(p.frequency), p.gain, 1e-9) << fs << " Hz, at " << p.frequency;
    // Strictly above half the sample rate the phase is a constant and must be exactly 0. At
    // exactly half, as for 24000 Hz at 48 kHz, the ratio is 0.5 and the computed phase is compared
    // instead, provided the gain is large enough.
    if (p.frequency / fs > 0.5) {
      EXPECT_EQ(phase.Evaluate(p.frequency), 0.0) << fs << " Hz, at " << p.frequency;
    } else if (p.gain > 1e-6) {
      // Where the gain vanishes, the phase has no meaning.
      EXPECT_LT(TurnDistance(phase.Evaluate(p.frequency), p.phase), 1e-9) << fs << " Hz, at " << p.frequency;
    }
  }
}

TEST(FilterResponse, BiquadsMatchReference) {
  for (const BiquadReference& reference : kBiquads) {
    const std::string attributes = BiquadAttributes(reference.fs, reference.b, reference.a);
    const auto gain = MakeSection(CBiquadGain::ClassId, attributes);
    const auto phase = MakeSection(CBiquadPhaseShift::ClassId, attributes);
    // MakeSection only records a failed creation and returns null, so the test has to stop here
    // before the pointers are used.
    ASSERT_TRUE(gain && phase);
    CheckAgainst(*gain, *phase, reference.fs, reference.points, 13);
    // Clones answer the same.
    const std::unique_ptr<IFunction> gainClone(gain->Clone());
    // Clone returns an object the caller owns. Its coefficients and sample rate must have come
    // along, or the second comparison would show the default curve.
    const std::unique_ptr<IFunction> phaseClone(phase->Clone());
    CheckAgainst(*gainClone, *phaseClone, reference.fs, reference.points, 13);
  }
}

// python3: b0 0.5, b1 0.5, a1 0.3 at 48 kHz.
TEST(FilterResponse, FirstOrderSectionsMatchReference) {
  // At 0 Hz the gain is (0.5 + 0.5) / (1 - 0.3) = 1.42857. At 24 kHz the numerator cancels except
  // for a rounding residue of about 5e-17, so the phase of 0.25 listed there is not compared.
  const ResponsePoint points[] = {
      {0, 1.4285714285714286, -0},
      {50, 1.4285450463756897, 0.00096725344890723718},
      {1000, 1.4181042957088177, 0.019278069762580893},
      {3000, 1.3400603352944362, 0.056318521204846143},
      {10000, 0.82059438630539872, 0.15261458472328174},
      {20000, 0.20400236047227183, 0.22719444890552939},
      {22050, 0.09847650387813664, 0.23902017688698954},
      {23999, 5.0346036155973976e-05, 0.24999439102562404},
      {24000, 4.7101799967205894e-17, 0.25},
      {30000, 4.7101799967205894e-17, 0},
      {60000, 4.7101799967205894e-17, 0},
  };
  // Written out by hand because a first-order section has no second-order coefficients for
  // BiquadAttributes to fill.
  const std::string attributes =
      "inputCoeff0=\"0.5\" inputCoeff1=\"0.5\" outputCoeff1=\"0.3\" invSampleRate=\"" + Number(1.0 / 48000) +
      "\"";
  const auto gain = MakeSection(CMonoQuadGain::ClassId, attributes);
  const auto phase = MakeSection(CMonoQuadPhaseShift::ClassId, attributes);
  ASSERT_TRUE(gain && phase);
  CheckAgainst(*gain, *phase, 48000, points, static_cast<int>(std::size(points)));
}

TEST(FilterResponse, KnownValuesAndDefaults) {
  // b0 = b1 = 1 at 48 kHz: 2 at 0 Hz, sqrt 2 and an eighth of a turn at 12 kHz, 0 at
  // half the sample rate and above; the phase is computed at r = 0.5 exactly.
  const std::string attributes = "inputCoeff0=\"1\" inputCoeff1=\"1\" invSampleRate=\"0.0625\"";
  // invSampleRate 0.0625 is 1/16, exact in binary, so the sample rate is 16: argument 4 is a
  // quarter of it and 8 exactly half, with no rounding in the ratio.
  const auto gain = MakeSection(CBiquadGain::ClassId, attributes);
  const auto phase = MakeSection(CBiquadPhaseShift::ClassId, attributes);
  ASSERT_TRUE(gain && phase);
  EXPECT_NEAR(gain->Evaluate(0), 2, 1e-15);
  // At a quarter of the sample rate 1/z is -i, so H = 1 - i: magnitude sqrt 2 and phase minus an
  // eighth of a turn, which the phase function returns negated as 0.125.
  EXPECT_NEAR(gain->Evaluate(4), std::sqrt(2.0), 1e-15);
  EXPECT_NEAR(gain->Evaluate(8), 0, 1e-15);
  EXPECT_NEAR(gain->Evaluate(100), 0, 1e-15);
  EXPECT_NEAR(phase->Evaluate(4), 0.125, 1e-15);
  EXPECT_EQ(phase->Evaluate(100), 0.0);
  // H is -1 at every frequency, which makes the limit visible: the phase is half a turn at a ratio
  // of exactly 0.5, and 0 as soon as the ratio exceeds it by a few rounding steps.
  const auto inverting =
      MakeSection(CBiquadPhaseShift::ClassId, "inputCoeff0=\"-1\" invSampleRate=\"0.0625\"");
  EXPECT_EQ(inverting->Evaluate(8), 0.5);
  EXPECT_EQ(inverting->Evaluate(8 * (1 + 1e-15)), 0.0);

  // A pole at a1 = 0.5: gain 2 at 0 Hz, phase 0 there.
  const auto pole = MakeSection(CBiquadGain::ClassId, "outputCoeff1=\"0.5\" invSampleRate=\"0.001\"");
  const auto polePhase =
      MakeSection(CBiquadPhaseShift::ClassId, "outputCoeff1=\"0.5\" invSampleRate=\"0.001\"");
  EXPECT_NEAR(pole->Evaluate(0), 2, 1e-15);
  EXPECT_EQ(polePhase->Evaluate(0), 0);

  // Factory defaults: a biquad passes everything, a first-order section nothing.
  for (const double x : {0.0, 1000.0, 1e9}) {
    EXPECT_EQ(Create(CBiquadGain::ClassId)->Evaluate(x), 1) << x;
    EXPECT_EQ(Create(CBiquadPhaseShift::ClassId)->Evaluate(x), 0) << x;
    EXPECT_EQ(Create(CMonoQuadGain::ClassId)->Evaluate(x), 0) << x;
    EXPECT_EQ(Create(CMonoQuadPhaseShift::ClassId)->Evaluate(x), 0) << x;
    EXPECT_EQ(Create(CFilterCascadeGainResponse::ClassId)->Evaluate(x), 1) << x;
  }
  EXPECT_STREQ(Create(CBiquadGain::ClassId)->GetTypeId(), CBiquadGain::ClassId);
}

TEST(FilterResponse, SectionStreams) {
  const std::string attributes = BiquadAttributes(kBiquads[1].fs, kBiquads[1].b, kBiquads[1].a);
  const auto gain = MakeSection(CBiquadGain::ClassId, attributes);
  // Written and read back into a factory-made object: the same curve.
  const auto copy = Create(CBiquadGain::ClassId);
  // Every key is present in the written text, so the full read returns true. The values are then
  // compared exactly, which requires the text form to keep every bit of the coefficients.
  EXPECT_TRUE(ReadText(WriteText(*gain), *copy));
  for (const double f : {0.0, 3000.0, 20000.0}) EXPECT_EQ(copy->Evaluate(f), gain->Evaluate(f));

  // A missing key: the default in a full stream (false), unchanged in an incremental one.
  const auto full = MakeSection(CBiquadGain::ClassId, "inputCoeff0=\"3\" invSampleRate=\"0.001\"");
  // A section read that returns false has still been applied: inputCoeff0 goes from 3 back to its
  // default 1, and the gain at 0 Hz is 1. A cascade behaves differently and keeps its old state.
  EXPECT_FALSE(
      ReadText("<Root inputCoeff1=\"0\" inputCoeff2=\"0\" outputCoeff1=\"0\" outputCoeff2=\"0\" "
               "invSampleRate=\"0.001\"/>",
               *full));
  EXPECT_EQ(full->Evaluate(0), 1);
  const auto incremental = MakeSection(CBiquadGain::ClassId, "inputCoeff0=\"3\" invSampleRate=\"0.001\"");
  // The last argument makes the read incremental. Only inputCoeff1 changes, so the gain at 0 Hz
  // becomes 3 + 1 = 4, and absent keys do not turn the result to false.
  EXPECT_TRUE(ReadText("<Root inputCoeff1=\"1\"/>", *incremental, true));
  EXPECT_EQ(incremental->Evaluate(0), 4);
}

// A stage with all coefficients but b0 at zero has the gain b0 at every frequency, so the value of
// a cascade is simply the product of its b0 values. The element name carries the position, counted
// from 0.
std::string Stage(int index, double b0) {
  return "<filter" + std::to_string(index) + " inputCoeff0=\"" + Number(b0) +
         "\" inputCoeff1=\"0\" inputCoeff2=\"0\" outputCoeff1=\"0\" outputCoeff2=\"0\" "
         "invSampleRate=\"0.001\"/>";
}

TEST(FilterResponse, Cascades) {
  const auto cascade = Create(CFilterCascadeGainResponse::ClassId);
  ASSERT_NE(cascade, nullptr);
  // A full read succeeds only with every key present, so the odd stage is spelled out although it
  // is not used. The two stages give 2 * 2 = 4.
  EXPECT_TRUE(ReadText("<Root useOddStage=\"0\"><biquads filterCount=\"2\">" + Stage(0, 2) + Stage(1, 2) +
                           "</biquads><oddFilter inputCoeff0=\"0\" inputCoeff1=\"0\" outputCoeff1=\"0\" "
                           "invSampleRate=\"0\"/></Root>",
                       *cascade));
  EXPECT_EQ(cascade->Evaluate(100), 4);

  // The odd stage multiplies in when used; the default one is 0.
  const auto withOdd = Create(CFilterCascadeGainResponse::ClassId);
  EXPECT_TRUE(ReadText(WriteText(*cascade), *withOdd));
  EXPECT_EQ(withOdd->Evaluate(100), 4);
  // Switching the odd stage on keeps the two biquads; its coefficients are all 0, so the product
  // becomes 4 * 0 = 0.
  EXPECT_TRUE(ReadText("<Root useOddStage=\"1\"/>", *withOdd, true));
  EXPECT_EQ(withOdd->Evaluate(100), 0);
  // Sets one coefficient inside the nested element. The switch and the other coefficients stay as
  // they were, which gives 4 * 0.5 = 2.
  EXPECT_TRUE(ReadText("<Root><oddFilter inputCoeff0=\"0.5\"/></Root>", *withOdd, true));
  EXPECT_EQ(withOdd->Evaluate(100), 2);

  // A read that fails changes nothing: an odd stage without its coefficients, three
  // stages announced and one present, hostile counts, a full stream without the list.
  auto* concrete = dynamic_cast<CFilterCascadeGainResponse*>(cascade.get());
  ASSERT_NE(concrete, nullptr);
  // A complete odd stage, so that the texts using it fail because of their stage list and not
  // because of a missing coefficient.
  const std::string odd =
      "<oddFilter inputCoeff0=\"0\" inputCoeff1=\"0\" outputCoeff1=\"0\" invSampleRate=\"0\"/>";
  const std::string failing[] = {
      "<Root useOddStage=\"0\"><biquads filterCount=\"1\">" + Stage(0, 5) + "</biquads><oddFilter/></Root>",
      "<Root useOddStage=\"0\"><biquads filterCount=\"3\">" + Stage(0, 3) + "</biquads>" + odd + "</Root>",
      "<Root useOddStage=\"0\"><biquads filterCount=\"-4\"/>" + odd + "</Root>",
      "<Root useOddStage=\"0\"><biquads filterCount=\"2000000000\"/>" + odd + "</Root>",
      "<Root useOddStage=\"0\"><biquads filterCount=\"1048576\"/>" + odd + "</Root>",
      "<Root useOddStage=\"0\">" + odd + "</Root>",
  };
  // All texts are read into the same cascade, one after the other. Each must leave two stages with
  // a product of 4, which shows that a full read checks everything before it replaces anything.
  for (const std::string& text : failing) {
    EXPECT_FALSE(ReadText(text, *cascade)) << text;
    EXPECT_EQ(concrete->GetStageCount(), 2) << text;
    EXPECT_EQ(cascade->Evaluate(100), 4) << text;
  }
  // An incremental stream keeps the stages it does not hold, but never invents one.
  for (const std::string& text : {std::string("<Root><biquads filterCount=\"1048576\"/></Root>"),
                                  "<Root><biquads filterCount=\"3\">" + Stage(0, 3) + "</biquads></Root>"}) {
    // The return value is left open here; what is fixed is that the cascade keeps its two stages
    // when the announced count needs stages that neither the text nor the cascade has.
    ReadText(text, *cascade, true);
    EXPECT_EQ(concrete->GetStageCount(), 2) << text;
    EXPECT_EQ(cascade->Evaluate(100), 4) << text;
  }
  // The count matches the stages already there, so a partial list is enough: stage 0 is replaced
  // and stage 1, absent from the text, is kept.
  EXPECT_TRUE(
      ReadText("<Root><biquads filterCount=\"2\">" + Stage(0, 3) + "</biquads></Root>", *cascade, true));
  EXPECT_EQ(concrete->GetStageCount(), 2);
  // A smaller count drops stages from the end and needs no stage elements in the text.
  EXPECT_TRUE(ReadText("<Root><biquads filterCount=\"1\"/></Root>", *cascade, true));
  EXPECT_EQ(concrete->GetStageCount(), 1);
}

}  // namespace
