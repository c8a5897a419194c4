// The vocoder processor graph: wiring, parameter mapping, envelope tracking, re-preparation.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "product/dsp/DAAGProcessorSelector.h"
#include "product/dsp/SolvaraVocoder.h"
#include "testing/AllocCounter.h"
#include "testing/DspTestKit.h"
#include "testing/EnvelopeTracking.h"

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace solvaraVocoderTest {

namespace {

using Qor::Core::Block;

constexpr double kRate = 48000;
constexpr std::size_t kBlock = 256;

// The compressor is bypassed by default here, but this takes effect only through Engine::Set;
// Engine::Prepare leaves every parameter at 0, which means compressor on.
struct VocoderParams {
  float formant = 0, hfBypass = 0, unvoiced = 0, expand = 0, expanderPost = 0, tracesAmount = 0,
        tracesTone = 0, mode = 0, drive = 0, compressorBypass = 1;
};

// Drives the vocoder the way the DSP engine does.
class Engine {
 public:
  explicit Engine(std::size_t maxBlock = kBlock) : m_spec{kRate, 2, maxBlock} {
    vocoder = std::make_unique<Qor::SolvaraVocoder>();
    Prepare();
  }
  // Prepares with the stored spec and then overwrites each parameter with a single 0. The buffers
  // are written directly, so ParametersChanged has to be called by hand to pass the values on to
  // the nodes. Callers must call Set again afterwards to get their own values back.
  void Prepare() {
    vocoder->Prepare(m_spec, {});
    for (auto& b : vocoder->GetParameterValues()) b.assign(1, 0.0f);
    vocoder->ParametersChanged();
  }
  void Set(const VocoderParams& p) {
    // The order must match the vocoder's parameter list, since values are assigned by position
    // alone.
    const float v[10] = {p.formant,      p.hfBypass,   p.unvoiced, p.expand, p.expanderPost,
                         p.tracesAmount, p.tracesTone, p.mode,     p.drive,  p.compressorBypass};
    auto& buffers = vocoder->GetParameterValues();
    for (int i = 0; i < 10; ++i) buffers[i].assign(1, v[i]);
    vocoder->ParametersChanged();
  }
  // One block: carrier then voice; returns the output block.
  const Block& Run(Block& carrier, Block& voice) {
    // Input 0 has to come first because it opens the block and latches the mode. The carrier is
    // halved in place, so callers must refill or rebuild their blocks before the next call.
    vocoder->SetInputIndex(0);
    vocoder->Process(&carrier);
    vocoder->SetInputIndex(1);
    return *vocoder->Process(&voice);
  }
  std::unique_ptr<Qor::SolvaraVocoder> vocoder;

 private:
  Qor::Core::ProcessingSpec m_spec;
};

TEST(SolvaraVocoder, GraphSegmentsAndPorts) {
  Engine e;
  Qor::Core::DAAGContainer& g = e.vocoder->GetGraph();
  ASSERT_EQ(g.GetNodes().size(), 7u);
  ASSERT_EQ(g.Segments().size(), 2u);
  // The first segment runs on the carrier call and the second on the voice call. Node 3 appears
  // once in each because it takes one input from each call. In the second, node 0 is visited twice
  // to feed two branches, one through nodes 2 to 5 and one through node 1, and node 6 is visited
  // once at the end of each branch.
  EXPECT_EQ(g.Segments()[0], (std::vector<std::uint64_t>{3}));
  EXPECT_EQ(g.Segments()[1], (std::vector<std::uint64_t>{0, 2, 3, 4, 5, 6, 0, 1, 6}));
  EXPECT_EQ(e.vocoder->GetNode(6)->InputPortOrder(), (std::vector<std::uint64_t>{0, 1}));
  // Node 3 is the selector, which latches its choice at input 0, so that port has to be served
  // first.
  EXPECT_EQ(e.vocoder->GetNode(3)->InputPortOrder(), (std::vector<std::uint64_t>{0, 1}));
  EXPECT_EQ(e.vocoder->GetNumInputs(), 2u);
  EXPECT_EQ(e.vocoder->GetLatencyBuffer()[0], 0);

  const auto& d = e.vocoder->GetParameterDescriptors();
  ASSERT_EQ(d.size(), 10u);
  struct Row {
    const char* name;
    float minimum, maximum;
  };
  // Slot 0 has an empty name and range although it carries the formant shift, which Set writes
  // there and which the mapping test finds in both filter banks.
  const Row rows[10] = {{"", 0, 0},
                        {"High Frequency Bypass", 0, 2},
                        {"Unvoiced Bypass", 0, 2},
                        {"Expand", 0, 1},
                        {"Expander Post", 0, 1},
                        {"Traces Amount", 0, 1},
                        {"Traces Tone", 0, 1},
                        {"Vocoder Mode", 0, 1},
                        {"Drive", 0, 16},
                        {"Compressor Bypass", 0, 1}};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(d[i].name, rows[i].name) << i;
    EXPECT_FLOAT_EQ(d[i].minimum, rows[i].minimum) << i;
    EXPECT_FLOAT_EQ(d[i].maximum, rows[i].maximum) << i;
  }
  EXPECT_FLOAT_EQ(d[7].fromNormalised(0.2f, d[7]), 1.0f);  // rounded
  EXPECT_FLOAT_EQ(d[6].fromNormalised(0.0f, d[6]), 0.5f);  // unit mapping
  // A second Prepare keeps the graph and the descriptors.
  const auto* node0 = g.GetNodes()[0].get();
  e.Prepare();
  EXPECT_EQ(g.GetNodes()[0].get(), node0);
  EXPECT_EQ(e.vocoder->GetParameterDescriptors()[9].name, "Compressor Bypass");
}

TEST(SolvaraVocoder, ParameterMappingTable) {
  // The first four fields are the vocoder's inputs, the other five the values expected in the
  // nodes.
  struct Row {
    float hf, unvoiced, drive, compressorBypass;
    float mixerGain, noisePercent, threshold, driveDb, bypassOn;
  };
  // The rows follow these rules: mixer gain = (hf + unvoiced) / 2, noise percent = 100 * unvoiced
  // / (hf + unvoiced), threshold = -2 * drive. The drive gain is 1.5 * drive with the compressor
  // on and 0.5 * drive when bypassed. For hf 1, unvoiced 0.5 and drive 4, bypassed, that gives
  // 0.75, 33.3, -8 and 2. In the first row the sum is 0, so the percentage must come out as 0 and
  // not NaN. No row has a sum above 2.
  const Row rows[] = {
      {0, 0, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0},             // no division by zero
      {2, 0, 0, 0, 1.0f, 0.0f, 0.0f, 0.0f, 0},             // transients only
      {0, 2, 0, 0, 1.0f, 100.0f, 0.0f, 0.0f, 0},           // noise only
      {1, 1, 4, 0, 1.0f, 50.0f, -8.0f, 6.0f, 0},           // compressor at -8 dB, drive 6 dB
      {1, 0.5f, 4, 1, 0.75f, 100.0f / 3, -8.0f, 2.0f, 1},  // bypassed: drive 2 dB
      {0.5f, 1.5f, 16, 0.6f, 1.0f, 75.0f, -32.0f, 8.0f, 0.6f},
  };
  Engine e;
  for (const Row& r : rows) {
    VocoderParams p;
    p.hfBypass = r.hf;
    p.unvoiced = r.unvoiced;
    p.drive = r.drive;
    p.compressorBypass = r.compressorBypass;
    e.Set(p);
    const auto& mixer = e.vocoder->GetNode(6)->GetParameterValues();
    EXPECT_FLOAT_EQ(mixer[1][0], r.mixerGain);
    // Input 0 of the mixer stays at full gain in each row; the two bypass parameters act on input
    // 1 alone.
    EXPECT_FLOAT_EQ(mixer[0][0], 1.0f);
    EXPECT_NEAR(e.vocoder->GetNode(1)->GetParameterValues()[0][0], r.noisePercent, 1e-4);
    const auto& comp = e.vocoder->GetCompressor().GetParameterValues();
    EXPECT_FLOAT_EQ(comp[3][0], r.threshold);
    // These four compressor values are the same for each row; of the compressor's parameters, just
    // the threshold follows the drive.
    EXPECT_FLOAT_EQ(comp[0][0], 10.0f);
    EXPECT_FLOAT_EQ(comp[1][0], 40.0f);
    EXPECT_FLOAT_EQ(comp[2][0], 4.0f);
    EXPECT_FLOAT_EQ(comp[4][0], 6.0f);
    EXPECT_FLOAT_EQ(e.vocoder->GetDriveGain().GetParameterValues()[0][0], r.driveDb);
    EXPECT_FLOAT_EQ(e.vocoder->GetNode(4)->GetParameterValues()[0][0], r.bypassOn);
    EXPECT_FLOAT_EQ(e.vocoder->GetNode(5)->GetParameterValues()[0][0], 0.0f);
  }
  // Formant shift reaches both filter banks; the expander traces take 3..6.
  VocoderParams p;
  p.formant = 3;
  p.expand = 0.25f;
  p.expanderPost = 1;
  p.tracesAmount = 0.5f;
  p.tracesTone = 0.75f;
  p.mode = 1;
  e.Set(p);
  // Both banks get the shift whichever mode is chosen, so a mode switch finds the other bank
  // already up to date.
  EXPECT_FLOAT_EQ(e.vocoder->GetFilterBank(0).GetParameterValues()[0][0], 3.0f);
  EXPECT_FLOAT_EQ(e.vocoder->GetFilterBank(1).GetParameterValues()[0][0], 3.0f);
  EXPECT_FLOAT_EQ(e.vocoder->GetNode(3)->GetParameterValues()[0][0], 1.0f);
  // Node 2 takes the first two in swapped order: expander post comes before expand. The different
  // test values make a mix-up visible.
  const auto& traces = e.vocoder->GetNode(2)->GetParameterValues();
  EXPECT_FLOAT_EQ(traces[0][0], 1.0f);
  EXPECT_FLOAT_EQ(traces[1][0], 0.25f);
  EXPECT_FLOAT_EQ(traces[2][0], 0.5f);
  EXPECT_FLOAT_EQ(traces[3][0], 0.75f);
}

// Stereo blocks of a voice-like signal (noise bursts with a moving envelope) and a carrier.
Block VoiceBlock(std::size_t k, std::size_t n = kBlock) {
  // Time is counted from block 0 and the noise seed depends on k alone, so any block can be
  // rebuilt with the same samples, and the sines run on without a jump as long as n stays the
  // same. The noise envelope swings between 0 and 0.8 three times a second.
  Block b(2, std::vector<float>(n));
  const std::vector<float> noise = TestKit::WhiteNoise(n, static_cast<std::uint32_t>(1000 + k));
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(k * n + i) / kRate;
    const float a = static_cast<float>(0.4 * (1.0 + std::sin(2.0 * M_PI * 3.0 * t)));
    b[0][i] = a * noise[i] + 0.3f * static_cast<float>(std::sin(2.0 * M_PI * 180.0 * t));
    b[1][i] = b[0][i];
  }
  return b;
}

Block CarrierBlock(std::size_t k, std::size_t n = kBlock) {
  Block b(2, std::vector<float>(n));
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(k * n + i) / kRate;
    b[0][i] =
        static_cast<float>(0.5 * std::sin(2.0 * M_PI * 110.0 * t) + 0.25 * std::sin(2.0 * M_PI * 1234.0 * t));
    // The right channel is the left one inverted, so the two are never interchangeable and their
    // sum is zero.
    b[1][i] = -b[0][i];
  }
  return b;
}

TEST(SolvaraVocoder, InputsAreHalvedAndModeIsLatchedPerBlock) {
  Engine e;
  VocoderParams p;
  e.Set(p);
  Block c = CarrierBlock(0), v = VoiceBlock(0);
  // A copy is needed because the call below scales c in place.
  const Block c0 = c;
  e.vocoder->SetInputIndex(0);
  e.vocoder->Process(&c);
  for (int ch = 0; ch < 2; ++ch) {
    for (std::size_t i = 0; i < kBlock; ++i) ASSERT_EQ(c[ch][i], 0.5f * c0[ch][i]);
  }
  // "Vocoder Mode" written between the carrier and the voice call waits for the next block.
  p.mode = 1;
  e.Set(p);
  e.vocoder->SetInputIndex(1);
  e.vocoder->Process(&v);
  // GetProcessor gives a general processor pointer, so the cast also checks that node 3 really
  // holds a selector; the assertion stops the test before a null pointer is used.
  auto* selector = dynamic_cast<Qor::DAAGProcessorSelector*>(e.vocoder->GetNode(3)->GetProcessor());
  ASSERT_NE(selector, nullptr);
  EXPECT_EQ(selector->GetSelectedIndex(), 0u);
  c = CarrierBlock(1);
  v = VoiceBlock(1);
  // Run starts with input 0 again, and that visit takes up the mode written during the previous
  // block.
  e.Run(c, v);
  EXPECT_EQ(selector->GetSelectedIndex(), 1u);
}

TEST(SolvaraVocoder, RepeatedPrepareAllocatesNothingAndResetsLikeAFullPrepare) {
  VocoderParams p;
  p.hfBypass = 1;
  p.unvoiced = 0.5f;
  p.expand = 0.5f;
  p.tracesAmount = 0.8f;
  p.tracesTone = 0.3f;
  p.drive = 3;
  p.compressorBypass = 0;
  p.formant = 2;
  // Engine a switches algorithm (same spec: the allocation-free reset); engine b is given a
  // different block size and then its own again, which runs the full Prepare of every node.
  Engine a, b;
  a.Set(p);
  b.Set(p);
  // Sixty blocks fill the filters, envelopes and smoothers of both engines with signal, so that
  // anything the short reset fails to clear shows up in the comparison below.
  for (std::size_t k = 0; k < 60; ++k) {
    Block ca = CarrierBlock(k), va = VoiceBlock(k), cb = ca, vb = va;
    ASSERT_EQ(a.Run(ca, va), b.Run(cb, vb)) << k;
  }
  {
    TestKit::AllocationScope scope;
    a.Prepare();
    // Prepare has set the parameters to 0, so they are written again. This happens inside the
    // scope, which means that passing them on to the nodes must not allocate either.
    a.Set(p);
    EXPECT_EQ(scope.Count(), 0u);
  }
  b.vocoder->Prepare({kRate, 2, 2 * kBlock}, {});
  b.Prepare();
  b.Set(p);
  // Two silent outputs would also be equal, so at least one block has to carry a signal for the
  // comparison to mean anything.
  bool sounding = false;
  for (std::size_t k = 60; k < 200; ++k) {
    Block ca = CarrierBlock(k), va = VoiceBlock(k), cb = ca, vb = va;
    // Equality is exact, with no tolerance, so the short reset has to leave the same state as the
    // full one down to rounding.
    const Block oa = a.Run(ca, va);
    const Block& ob = b.Run(cb, vb);
    ASSERT_EQ(oa, ob) << k;
    sounding = sounding || TestKit::Rms(oa[0].data(), kBlock) > 1e-3;
  }
  EXPECT_TRUE(sounding);
}

TEST(SolvaraVocoder, ProcessingAndModeSwitchesAllocateNothing) {
  Engine e(1024);
  VocoderParams p;
  p.tracesAmount = 0.5f;
  p.hfBypass = 1;
  e.Set(p);
  // The test's own blocks are created at the largest size, so the assign calls in the loop stay
  // within their capacity and do not count as allocations.
  Block c = CarrierBlock(0, 1024), v = VoiceBlock(0, 1024);
  e.Run(c, v);
  TestKit::AllocationScope scope;
  for (std::size_t k = 1; k < 40; ++k) {
    // The length cycles through 1024, 333 and 32 samples. Every fifth block has a silent voice,
    // because k % 5 is then 0.
    const std::size_t n = k % 3 == 0 ? 32 : (k % 3 == 1 ? 1024 : 333);
    for (int ch = 0; ch < 2; ++ch) {
      c[ch].assign(n, 0.1f);
      v[ch].assign(n, 0.2f * static_cast<float>(k % 5));
    }
    // This happens at k = 10, 20 and 30. Set must follow, as it does below, because Prepare clears
    // the parameters.
    if (k % 10 == 0) {
      e.Prepare();  // algorithm or voice-pair change
      p.mode = 1.0f - p.mode;
    }
    e.Set(p);
    const Block& out = e.Run(c, v);
    ASSERT_EQ(out[0].size(), n);
  }
  EXPECT_EQ(scope.Count(), 0u);
}

// Runs speech (modulator) and white noise (carrier) through a vocoder in blocks.
std::vector<float> Vocode(Engine& e, const std::vector<float>& voice, const std::vector<float>& carrier,
                          std::size_t block) {
  std::vector<float> out;
  out.reserve(voice.size());
  // A last piece shorter than a block is dropped, so the result can be shorter than the input.
  // Both channels get the same mono signal and the left output is collected.
  for (std::size_t start = 0; start + block <= voice.size(); start += block) {
    Block c(2, std::vector<float>(carrier.begin() + start, carrier.begin() + start + block));
    Block v(2, std::vector<float>(voice.begin() + start, voice.begin() + start + block));
    const Block& o = e.Run(c, v);
    out.insert(out.end(), o[0].begin(), o[0].end());
  }
  return out;
}

TEST(SolvaraVocoder, TracksTheSpeechEnvelope) {
  std::vector<float> speech;
  std::string reason;
  // Where no speech can be produced, the test is skipped with the reason given and does not fail.
  if (!TestKit::SpeakToSamples(
          "The quick brown fox jumps over the lazy dog. She sells sea shells by the sea shore.", kRate,
          speech, reason)) {
    GTEST_SKIP() << reason;
  }
  const std::vector<float> noise = TestKit::WhiteNoise(speech.size(), 12345, 0.5);
  // On this measure the modulator itself scores LSD(carrier) = 18.0 dB for this sentence, and
  // two white noises lie 4.6 dB apart, so a noise-carrier vocoder cannot reach much above
  // 13 dB. Filter bank A (faster envelopes) reaches 8.7 dB, B 6.0 dB.
  const float minimum[2] = {7.5f, 5.0f};
  // The mode also selects the limit: index 0 stands for bank A and index 1 for bank B, each limit
  // lying about 1 dB below the score noted above.
  for (float mode : {0.0f, 1.0f}) {
    Engine e;
    VocoderParams p;
    p.mode = mode;
    e.Set(p);
    const std::vector<float> out = Vocode(e, speech, noise, kBlock);
    // Speech and carrier are cut to the length of the output, since Vocode may have dropped the
    // tail; all three then cover the same span.
    const std::vector<float> mod(speech.begin(), speech.begin() + out.size());
    const std::vector<float> car(noise.begin(), noise.begin() + out.size());
    const double score = TestKit::EnvelopeTrackingScore(mod, car, out, kRate);
    const auto before = TestKit::SpectralShapeDistance(mod.data(), mod.size(), car.data(), car.size(), kRate);
    const auto after = TestKit::SpectralShapeDistance(mod.data(), mod.size(), out.data(), out.size(), kRate);
    std::printf("mode %g: LSD carrier %.2f dB, output %.2f dB (lag %.0f ms, %zu frames), score %.2f dB\n",
                mode, before.lsdDb, after.lsdDb, after.lagSeconds * 1000, after.frames, score);
    EXPECT_GE(score, minimum[static_cast<int>(mode)]) << "mode " << mode;
    // The best match must lie within 50 ms, so a vocoder that follows the envelope too late fails
    // even with a good score.
    EXPECT_LT(after.lagSeconds, 0.05);
  }
}

}  // namespace

namespace {

TEST(SolvaraVocoder, NonFiniteInputDoesNotPoisonTheGraph) {
  Engine e;
  VocoderParams p;
  // The settings open the second mixer input, the noise, the traces and the compressor, so that
  // the bad samples also reach the stages that keep state there.
  p.hfBypass = 1;
  p.unvoiced = 1;
  p.tracesAmount = 0.5f;
  p.expand = 0.5f;
  p.compressorBypass = 0;
  p.drive = 2;
  e.Set(p);
  for (std::size_t k = 0; k < 400; ++k) {
    Block c = CarrierBlock(k), v = VoiceBlock(k);
    // Bad samples arrive in this one block, in the carrier's left channel and in both voice
    // channels.
    if (k == 5) {
      c[0][3] = NAN;
      v[1][4] = INFINITY;
      v[0][8] = NAN;
    }
    const Block& out = e.Run(c, v);
    // The check starts 35 blocks after the bad one, about 0.19 s later, and runs to the end. A NaN
    // held in a feedback path would still be there, whereas a passing disturbance has gone.
    if (k < 40) continue;
    for (const auto& ch : out) {
      for (float s : ch) ASSERT_TRUE(std::isfinite(s)) << "block " << k;
    }
  }
}

}  // namespace
}  // namespace solvaraVocoderTest
