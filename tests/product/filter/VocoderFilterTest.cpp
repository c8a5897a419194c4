#include "product/filter/VocoderFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "audio/dsp/AudioStream.h"
#include "audio/dsp/FilterProperties.h"
#include "audio/dsp/MIDIEvent.h"
#include "testing/AllocCounter.h"

using namespace SOLVARAVOCODER;
using Wexel::Audio::DSP::FilterSetup;

namespace {

// Keeps the engines' waveform caches out of the user's folders.
class VocoderFilterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/vocoder-filter-XXXXXX";
    s_home = mkdtemp(pattern);
    setenv("XDG_DATA_HOME", s_home.c_str(), 1);
    setenv("TMPDIR", s_home.c_str(), 1);
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(s_home); }
  static std::string s_home;
};
std::string VocoderFilterTest::s_home;

}  // namespace

TEST_F(VocoderFilterTest, FreshFilterAndCloneAreUnprepared) {
  CSOLVARAVOCODERFilter filter;
  EXPECT_EQ(filter.GetLatency(), 0);
  EXPECT_EQ(filter.GetTailSize(), -1);
  EXPECT_FALSE(filter.HasEngines());
  EXPECT_EQ(filter.GetInputParamInfos().GetCount(), 11);
  EXPECT_FLOAT_EQ(filter.GetEngineValues()[6], 1.0f);  // the default algorithm's engine code
  EXPECT_EQ(filter.GetEngineValues()[251], -60.0f);
  const auto* info = filter.GetProcessInfo();
  ASSERT_EQ(info->GetIOConfigurations().GetCount(), 2);
  EXPECT_EQ(info->GetDefaultIOConfigurationIndex(), 1);

  filter.Setup(48000, FilterSetup{false, 256});
  ASSERT_TRUE(filter.HasEngines());
  std::unique_ptr<Wexel::Audio::DSP::IFilter> clone(filter.Clone());
  EXPECT_FALSE(dynamic_cast<CSOLVARAVOCODERFilter&>(*clone).HasEngines());
}

TEST_F(VocoderFilterTest, EnginesExistOnlyAtSupportedRates) {
  CSOLVARAVOCODERFilter filter;
  for (double rate : {44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0}) {
    filter.Setup(rate, FilterSetup{false, 512});
    EXPECT_TRUE(filter.HasEngines()) << rate;
    EXPECT_EQ(filter.GetBufferSize(), 512);
  }
  for (double rate : {32000.0, 44100.5, 384000.0}) {
    filter.Setup(rate, FilterSetup{false, 512});
    EXPECT_FALSE(filter.HasEngines()) << rate;
  }
  filter.Setup(48000, FilterSetup{false, 0});
  EXPECT_EQ(filter.GetBufferSize(), 8192);
  EXPECT_TRUE(filter.HasEngines());
}

namespace {

using namespace Wexel::Audio::DSP;

// A stereo voice in and stereo out, block by block, with the filter's own MIDI list.
struct Rig {
  explicit Rig(int maxBlock, double rate = 48000) { filter.Setup(rate, FilterSetup{true, maxBlock}); }
  // Renders `length` samples of `voice` in blocks of `block`, events at absolute times.
  std::vector<float> Render(const std::vector<float>& voice, int block,
                            std::vector<Wexel::Audio::MIDI::CMIDIEvent> events = {}) {
    std::vector<float> out(voice.size() * 2);
    for (std::size_t at = 0; at < voice.size(); at += std::size_t(block)) {
      const int n = int(std::min<std::size_t>(std::size_t(block), voice.size() - at));
      std::vector<float> left(voice.begin() + long(at), voice.begin() + long(at) + n), right = left;
      std::vector<float> outL(std::size_t(n), 0.0f);
      std::vector<float> outR(std::size_t(n), 0.0f);
      CAudioStream ins[2] = {CAudioStream(left.data(), n), CAudioStream(right.data(), n)};
      CAudioStream outs[2] = {CAudioStream(outL.data(), n), CAudioStream(outR.data(), n)};
      CAudioStreams inputs(2, ins), outputs(2, outs);
      std::vector<Wexel::Audio::MIDI::CMIDIEvent> local;
      for (auto e : events)
        if (e.Time() >= double(at) && e.Time() < double(at) + n) {
          e.SetTime(e.Time() - double(at));
          local.push_back(e);
        }
      VectorEvents list(local);
      FilterProcessData data;
      data.inputs = &inputs;
      data.outputs = &outputs;
      data.sampleCount = n;
      data.inputEvents = &list;
      filter.Process(data);
      for (int i = 0; i < n; ++i) {
        out[2 * (at + std::size_t(i))] = outL[std::size_t(i)];
        out[2 * (at + std::size_t(i)) + 1] = outR[std::size_t(i)];
      }
    }
    return out;
  }
  struct VectorEvents : Wexel::Audio::MIDI::IConstMIDIEvents {
    explicit VectorEvents(const std::vector<Wexel::Audio::MIDI::CMIDIEvent>& e) : events(e) {}
    std::int32_t GetCount() const override { return std::int32_t(events.size()); }
    const Wexel::Audio::MIDI::IConstMIDIEvent& GetAt(int i) const override { return events[std::size_t(i)]; }
    const std::vector<Wexel::Audio::MIDI::CMIDIEvent>& events;
  };
  CSOLVARAVOCODERFilter filter;
};

Wexel::Audio::MIDI::CMIDIEvent Midi(double time, std::uint8_t a, std::uint8_t b, std::uint8_t c) {
  Wexel::Audio::MIDI::CMIDIEvent e;
  e.GetData()[0] = a;
  e.GetData()[1] = b;
  e.GetData()[2] = c;
  e.SetSize(3);
  e.SetTime(time);
  return e;
}

std::vector<float> Voice(int length) {
  std::vector<float> v(static_cast<std::size_t>(length));
  for (int i = 0; i < length; ++i)
    v[std::size_t(i)] = 0.3f * float(std::sin(i * 0.05) * std::sin(i * 0.0007));
  return v;
}

}  // namespace

TEST_F(VocoderFilterTest, LongBlocksEqualMaximumBlocksAndNotesSound) {
  const auto voice = Voice(4 * 256 * 4);
  const std::vector<Wexel::Audio::MIDI::CMIDIEvent> chord = {Midi(5, 0x90, 60, 100), Midi(5, 0x90, 64, 100),
                                                             Midi(70, 0x90, 67, 100)};
  Rig a(256), b(256);
  const auto whole = a.Render(voice, 1024, chord);
  const auto pieces = b.Render(voice, 256, chord);
  ASSERT_EQ(whole.size(), pieces.size());
  double energy = 0, peak = 0, maxDiff = 0;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    maxDiff = std::max(maxDiff, double(std::fabs(whole[i] - pieces[i])));
    peak = std::max(peak, double(std::fabs(whole[i])));
    energy += double(whole[i]) * whole[i];
  }
  // The same output up to float rounding of the engines' block-size dependent paths.
  EXPECT_LT(maxDiff, 1e-4 * peak) << "peak " << peak;
  EXPECT_GT(energy, 1e-6);
}

TEST_F(VocoderFilterTest, UnsupportedRateIsSilentAndBadInputStaysFinite) {
  Rig silent(256, 32000);
  for (float v : silent.Render(Voice(1024), 256, {Midi(0, 0x90, 60, 100)})) ASSERT_EQ(v, 0.0f);

  Rig rig(256);
  auto voice = Voice(4096);
  for (std::size_t i = 0; i < voice.size(); i += 7) voice[i] = i % 3 ? 1e-40f : std::nanf("");
  voice[100] = INFINITY;
  for (float v : rig.Render(voice, 256, {Midi(0, 0x90, 60, 100)})) ASSERT_TRUE(std::isfinite(v));
}

TEST_F(VocoderFilterTest, BlocksDoNotAllocate) {
  Rig rig(256);
  const auto voice = Voice(256);
  rig.Render(voice, 256, {Midi(3, 0x90, 60, 100)});  // warm up
  std::vector<float> left(voice), right(voice), outL(256), outR(256);
  CAudioStream ins[2] = {CAudioStream(left.data(), 256), CAudioStream(right.data(), 256)};
  CAudioStream outs[2] = {CAudioStream(outL.data(), 256), CAudioStream(outR.data(), 256)};
  CAudioStreams inputs(2, ins), outputs(2, outs);
  const std::vector<Wexel::Audio::MIDI::CMIDIEvent> events = {Midi(10, 0x90, 64, 90), Midi(200, 0xE0, 0, 90),
                                                              Midi(300, 0x80, 60, 0)};
  Rig::VectorEvents list(events);
  FilterProcessData data;
  data.inputs = &inputs;
  data.outputs = &outputs;
  data.sampleCount = 256;
  data.inputEvents = &list;
  TestKit::AllocationScope scope;
  for (int i = 0; i < 8; ++i) rig.filter.Process(data);
  EXPECT_EQ(scope.Count(), 0u);
}

TEST_F(VocoderFilterTest, ModulationWheelDrivesTheSynthMacro) {
  Rig rig(256);
  const std::vector<float> before(std::begin(rig.filter.GetEngineValues()),
                                  std::end(rig.filter.GetEngineValues()));
  rig.Render(Voice(256), 256, {Midi(17, 0xB3, 1, 127)});
  EXPECT_FLOAT_EQ(rig.filter.GetReceivedValues()[58], 1.0f);
  int moved = 0;
  for (int row = 11; row < 206; ++row) moved += rig.filter.GetEngineValues()[row] != before[std::size_t(row)];
  EXPECT_GT(moved, 0);
  rig.Render(Voice(256), 256, {Midi(0, 0xB0, 7, 127)});  // another controller leaves it
  EXPECT_FLOAT_EQ(rig.filter.GetReceivedValues()[58], 1.0f);
}

TEST_F(VocoderFilterTest, InputLevelFollowsThePeak) {
  Rig rig(256);
  std::vector<float> sine(48000);
  for (std::size_t i = 0; i < sine.size(); ++i)
    sine[i] = 0.5f * float(std::sin(2 * M_PI * 440.0 * double(i) / 48000));
  rig.Render(sine, 256);
  const float level = rig.filter.GetEngineValues()[252];
  // The follower decays by 0.1 % a sample between peaks, so the block may end a little below one.
  EXPECT_NEAR(20 * std::log10(level), -6.02, 0.4);
  EXPECT_EQ(rig.filter.GetEngineValues()[253],
            0.0f);  // no side chain in this configuration: zeros decay to 0
}

namespace {

// Hands the filter a full value set: the defaults with the given inputs changed.
void SetInputs(CSOLVARAVOCODERFilter& filter, std::initializer_list<std::pair<int, double>> values) {
  CFilterProperties properties;
  properties.ResetToDefaults(filter);
  for (auto [index, value] : values) properties.Params().SetAt(index, value);
  filter.SetInputValues(properties);
}

}  // namespace

// The dry voice leaves the engine aligned with everything else; an impulse through it shows
// the whole delay the host has to compensate, the chorus's included.
TEST_F(VocoderFilterTest, MeasuredLatencyEqualsTheReportedOne) {
  for (double rate : {48000.0, 96000.0})
    for (int algorithm = 0; algorithm < 4; ++algorithm)
      for (double chorusAmount : {0.02, 1.0}) {
        Rig rig(256, rate);
        SetInputs(rig.filter, {{2, 1.0}, {3, 0.0}, {6, algorithm}, {5, chorusAmount}});
        // Late enough that the chorus has settled from its start at the shortest delay.
        const int at = int(rate);
        std::vector<float> voice(std::size_t(at + 8192), 0.0f);
        voice[std::size_t(at)] = 1.0f;
        const auto out = rig.Render(voice, 256);
        std::vector<float> left(voice.size());
        for (std::size_t i = 0; i < voice.size(); ++i) left[i] = out[2 * i];
        // Cross-correlation with an impulse: the lag of the largest output sample.
        const auto peak = std::max_element(left.begin() + at, left.end(),
                                           [](float a, float b) { return std::fabs(a) < std::fabs(b); });
        const int measured = int(peak - left.begin()) - at;
        // The chorus line interpolates between neighbours, and its modulation swings the delay
        // by up to half its depth (a quarter) around the mean: 3214 samples of line, a quarter
        // of it for the filter-bank algorithm, a tenth for the others.
        const double share = algorithm == 0 ? 0.25 : 0.1;
        const int tolerance = 2 + int(3214 * share * 0.125 * chorusAmount);
        EXPECT_NEAR(measured, rig.filter.GetLatency(), tolerance)
            << rate << " Hz, algorithm " << algorithm << ", chorus " << chorusAmount;
        EXPECT_GT(std::fabs(*peak), 0.1f);
      }
}
