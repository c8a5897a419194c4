#include "product/filter/VocoderFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "FilterTestSupport.h"
#include "audio/dsp/AudioStream.h"
#include "audio/dsp/FilterProperties.h"
#include "audio/dsp/MIDIEvent.h"
#include "core/ProcessWide.h"
#include "testing/AllocCounter.h"
#include "testing/FilterBlock.h"
#include "tests/platform/TempTree.h"

using namespace SOLVARAVOCODER;
using Wexel::Audio::DSP::FilterSetup;

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace vocoderFilterTest {

namespace {

// Keeps the engines' waveform caches out of the user's folders.
class VocoderFilterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/vocoder-filter-XXXXXX";
    s_home = mkdtemp(pattern);
    s_env.emplace();
    s_env->Set("XDG_DATA_HOME", s_home.c_str());
    s_env->Set("TMPDIR", s_home.c_str());
  }
  // The rest of the executable must not see a removed folder as its temporary one.
  static void TearDownTestSuite() {
    s_env.reset();
    std::filesystem::remove_all(s_home);
  }
  static std::string s_home;
  static std::optional<WexelTest::ScopedEnv> s_env;
};
std::string VocoderFilterTest::s_home;
std::optional<WexelTest::ScopedEnv> VocoderFilterTest::s_env;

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

TEST_F(VocoderFilterTest, EnginesWaitForTheFirstSetupForProcessing) {
  // A host's scan sets an instance up without processing: no engines, silence, no latency.
  CSOLVARAVOCODERFilter filter;
  FilterSetup scan{true, -1};
  scan.forProcessing = false;
  filter.Setup(44100, scan);
  EXPECT_FALSE(filter.HasEngines());
  EXPECT_EQ(filter.GetLatency(), 0);
  std::vector<float> in(64, 0.5f), outL(64, 1.0f), outR(64, 1.0f);
  TestKit::FilterBlock block(in.data(), in.data(), outL.data(), outR.data(), 64);
  filter.Process(block.data);
  EXPECT_EQ(*std::max_element(outL.begin(), outL.end()), 0.0f);

  // The values the scan's set-up applied stay; the next set-up builds the engines.
  filter.Setup(48000, FilterSetup{false, 256});
  ASSERT_TRUE(filter.HasEngines());
  EXPECT_GT(filter.GetLatency(), 0);
  EXPECT_FLOAT_EQ(filter.GetEngineValues()[6], 1.0f);
}

namespace {

using namespace Wexel::Audio::DSP;

// Hands the filter a full value set: the defaults with the given inputs changed.
void SetInputs(CSOLVARAVOCODERFilter& filter, std::initializer_list<std::pair<int, double>> values) {
  CFilterProperties properties;
  properties.ResetToDefaults(filter);
  for (auto [index, value] : values) properties.Params().SetAt(index, value);
  filter.SetInputValues(properties);
}

// Host streams over the caller's buffers, two in (or fewer) and two out, and the block
// data that points at them.
using Block = TestKit::FilterBlock;

// A stereo voice in and stereo out, block by block, with the filter's own MIDI list. MIDI
// plays the synthesizer unless a test chooses the editor's keyboard.
struct Rig {
  explicit Rig(int maxBlock, double rate = 48000) {
    filter.Setup(rate, FilterSetup{true, maxBlock});
    SetInputs(filter, {{kKeyboardMode, 1}});
  }
  // Renders `length` samples of `voice` in blocks of `block`, events at absolute times.
  std::vector<float> Render(const std::vector<float>& voice, int block,
                            std::vector<Wexel::Audio::MIDI::CMIDIEvent> events = {}) {
    std::vector<float> out(voice.size() * 2);
    for (std::size_t at = 0; at < voice.size(); at += std::size_t(block)) {
      const int n = int(std::min<std::size_t>(std::size_t(block), voice.size() - at));
      std::vector<float> left(voice.begin() + long(at), voice.begin() + long(at) + n), right = left;
      std::vector<float> outL(std::size_t(n), 0.0f);
      std::vector<float> outR(std::size_t(n), 0.0f);
      Block streams(left.data(), right.data(), outL.data(), outR.data(), n);
      std::vector<Wexel::Audio::MIDI::CMIDIEvent> local;
      for (auto e : events)
        if (e.Time() >= double(at) && e.Time() < double(at) + n) {
          e.SetTime(e.Time() - double(at));
          local.push_back(e);
        }
      VectorEvents list(local);
      streams.data.inputEvents = &list;
      filter.Process(streams.data);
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

// The set-up plays a chord to bring the engines' code in before the host's first block: on
// engines of its own, so that the instance starts with no note sounding: the voice alone gives
// silence.
TEST_F(VocoderFilterTest, TheSetUpsWarmUpPlaysNoNoteOnTheInstance) {
  for (int block : {32, 256, 4096}) {
    CSOLVARAVOCODERFilter filter;
    filter.Setup(48000, FilterSetup{true, block});
    ASSERT_TRUE(filter.HasEngines());
    const std::vector<float> voice = Voice(8192);
    std::vector<float> in(std::size_t(block), 0.0f), outL(in), outR(in);
    TestKit::FilterBlock streams(in.data(), in.data(), outL.data(), outR.data(), block);
    double peak = 0.0;
    for (int at = 0; at + block <= 8192; at += block) {
      std::copy_n(voice.begin() + at, block, in.begin());
      filter.Process(streams.data);
      for (float v : outL) peak = std::max(peak, double(std::fabs(v)));
    }
    EXPECT_TRUE(filter.GetSoundingNotes().empty()) << block;
    EXPECT_EQ(peak, 0.0) << block;
  }
}

// The warm-up's pair of engines is played once a process for a rate and channel count: not for
// a further instance there, nor for the same instance's next set-up, until the module's last
// exit releases what instances share.
TEST_F(VocoderFilterTest, TheWarmUpRunsOnceAProcessForARate) {
  auto warmsUp = [](CSOLVARAVOCODERFilter& filter, double rate) {
    const int before = CSOLVARAVOCODERFilter::WarmUpsPlayed();
    filter.Setup(rate, FilterSetup{true, 256});
    EXPECT_TRUE(filter.HasEngines());
    return CSOLVARAVOCODERFilter::WarmUpsPlayed() - before;
  };
  // Released only while no engine exists, as at the module's last exit.
  Wexel::System::ReleaseProcessWideObjects();
  {
    CSOLVARAVOCODERFilter first, further;
    EXPECT_EQ(warmsUp(first, 88200), 1);
    EXPECT_EQ(warmsUp(further, 88200), 0);
    EXPECT_EQ(warmsUp(first, 88200), 0);
    EXPECT_EQ(warmsUp(further, 176400), 1);
  }
  Wexel::System::ReleaseProcessWideObjects();
  CSOLVARAVOCODERFilter after;
  EXPECT_EQ(warmsUp(after, 88200), 1);
}

// A set-up makes new engines: the new synthesizer takes the settings even though they are those
// the last one took. The lowest synthesizer cutoff leaves the vocoder little carrier; with the
// cutoff lost, the output would be as loud as at the defaults.
TEST_F(VocoderFilterTest, ANewSynthesizerTakesTheSettingsTheLastOneHad) {
  const auto voice = Voice(8192);
  const std::vector<Wexel::Audio::MIDI::CMIDIEvent> chord = {Midi(0, 0x90, 48, 100), Midi(0, 0x90, 60, 100)};
  auto energy = [](const std::vector<float>& x) {
    double sum = 0;
    for (float v : x) sum += double(v) * v;
    return sum;
  };
  Rig again(256), fresh(256), plain(256);
  for (Rig* rig : {&again, &fresh}) SetInputs(rig->filter, {{kKeyboardMode, 1}, {kFilterCutoffFreq, 20}});
  again.Render(voice, 256, chord);
  again.filter.Setup(48000, FilterSetup{false, 256});  // the values stay
  const double a = energy(again.Render(voice, 256, chord));
  const double f = energy(fresh.Render(voice, 256, chord));
  const double p = energy(plain.Render(voice, 256, chord));
  ASSERT_GT(p, 10 * f);  // the cutoff is heard
  EXPECT_NEAR(a, f, 0.25 * f) << "defaults " << p;
}

TEST_F(VocoderFilterTest, TheQuantiserHoldsNoVoicesWhileItIsOff) {
  // Its voices and rings are most of an instance's memory; at the defaults it never runs.
  Rig rig(1024);
  rig.Render(Voice(4096), 1024, {Midi(5, 0x90, 60, 100)});
  EXPECT_FALSE(rig.filter.QuantiserPrepared());
  rig.filter.Setup(96000, FilterSetup{false, 1024});
  rig.filter.RunUpdate();
  EXPECT_FALSE(rig.filter.QuantiserPrepared());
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

// Huge finite input at the loudest output gain, through every algorithm: what leaves the
// filter is always finite and within the output guard's bound.
TEST_F(VocoderFilterTest, HugeInputNeverLeavesTheFilterAsInfinityOrARunawayValue) {
  for (int algorithm = 0; algorithm <= 3; ++algorithm) {
    Rig rig(256);
    SetInputs(rig.filter, {{kKeyboardMode, 1}, {kOutputGain, 18}, {kAlgorithm, algorithm}});
    auto voice = Voice(8192);
    for (std::size_t i = 0; i < voice.size(); ++i) voice[i] = (i / 64) % 2 ? 3e38f : -3e38f;
    const auto out = rig.Render(voice, 256, {Midi(0, 0x90, 60, 127), Midi(0, 0x90, 67, 127)});
    for (float v : out) {
      ASSERT_TRUE(std::isfinite(v)) << "algorithm " << algorithm;
      ASSERT_LE(std::fabs(v), 1000.0f) << "algorithm " << algorithm;
    }
  }
}

TEST_F(VocoderFilterTest, BlocksDoNotAllocate) {
  Rig rig(256);
  const auto voice = Voice(256);
  rig.Render(voice, 256, {Midi(3, 0x90, 60, 100)});  // warm up
  std::vector<float> left(voice), right(voice), outL(256), outR(256);
  Block streams(left.data(), right.data(), outL.data(), outR.data(), 256);
  const std::vector<Wexel::Audio::MIDI::CMIDIEvent> events = {Midi(10, 0x90, 64, 90), Midi(200, 0xE0, 0, 90),
                                                              Midi(300, 0x80, 60, 0)};
  Rig::VectorEvents list(events);
  streams.data.inputEvents = &list;
  TestKit::AllocationScope scope;
  for (int i = 0; i < 8; ++i) rig.filter.Process(streams.data);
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

// The dry voice leaves the engine aligned with everything else; an impulse through it shows
// the delay the host compensates followed by the chorus's, which is part of the chorus's sound
// and so no part of the latency: the chorus's depth leaves the reported latency where it is.
TEST_F(VocoderFilterTest, MeasuredDelayIsTheReportedLatencyAndTheChorusLine) {
  for (double rate : {48000.0, 96000.0})
    for (int algorithm = 0; algorithm < 4; ++algorithm) {
      int reportedAtDefault = -1;
      for (double chorusAmount : {0.02, 1.0}) {
        SCOPED_TRACE(std::to_string(rate) + " Hz, algorithm " + std::to_string(algorithm) + ", chorus " +
                     std::to_string(chorusAmount));
        Rig rig(256, rate);
        SetInputs(rig.filter, {{2, 1.0}, {3, 0.0}, {6, algorithm}, {5, chorusAmount}});
        // Known before the first block: the blocks do not change it.
        const int reported = rig.filter.GetLatency();
        if (reportedAtDefault < 0) reportedAtDefault = reported;
        EXPECT_EQ(reported, reportedAtDefault) << "the chorus's depth does not move the latency";
        // Late enough that the chorus has settled from its start at the shortest delay.
        const int at = int(rate);
        std::vector<float> voice(std::size_t(at + 8192), 0.0f);
        voice[std::size_t(at)] = 1.0f;
        const auto out = rig.Render(voice, 256);
        EXPECT_EQ(rig.filter.GetLatency(), reported);
        std::vector<float> left(voice.size());
        for (std::size_t i = 0; i < voice.size(); ++i) left[i] = out[2 * i];
        // Cross-correlation with an impulse: the lag of the largest output sample.
        const auto peak = std::max_element(left.begin() + at, left.end(),
                                           [](float a, float b) { return std::fabs(a) < std::fabs(b); });
        const int measured = int(peak - left.begin()) - at;
        // The chorus line: 25 m at 343 m/s counted at 44.1 kHz whatever the rate, a quarter of
        // it for the filter-bank algorithm, a tenth for the others, its modulation swinging
        // by up to half its depth (a quarter) around 1 - depth / 2 of that.
        const double share = algorithm == 0 ? 0.25 : 0.1;
        const double line = 25.0 * 44100.0 / 343.0 * share;
        const double chorus = line * (1.0 - 0.5 * chorusAmount * 0.25);
        const int tolerance = 2 + int(line * 0.125 * chorusAmount);
        EXPECT_NEAR(measured, reported + chorus, tolerance);
        EXPECT_GT(std::fabs(*peak), 0.1f);
      }
    }
}

// Hosts read the latency right after set-up, whether the settings came before it (a loaded
// state) or after; a setting that moves it is reported when it arrives. The blocks that
// follow never change it.
TEST_F(VocoderFilterTest, LatencyIsKnownBeforeTheBlocksThatHaveIt) {
  std::vector<float> in(256, 0.1f), outL(256), outR(256);
  Block streams(in.data(), in.data(), outL.data(), outR.data(), 256);
  for (double rate : {48000.0, 96000.0})
    for (int algorithm = 0; algorithm < 4; ++algorithm)
      for (bool valuesFirst : {true, false}) {
        SCOPED_TRACE(std::to_string(rate) + " Hz, algorithm " + std::to_string(algorithm) +
                     (valuesFirst ? ", values before set-up" : ", values after set-up"));
        CSOLVARAVOCODERFilter filter;
        if (valuesFirst) SetInputs(filter, {{kAlgorithm, algorithm}});
        filter.Setup(rate, FilterSetup{false, 256});
        if (!valuesFirst) SetInputs(filter, {{kAlgorithm, algorithm}});
        const int reported = filter.GetLatency();
        filter.RefreshOutputs();
        EXPECT_EQ(std::to_string(reported),
                  filter.GetOutputStringValues().GetAt(CSOLVARAVOCODERFilter::kLatencyLabel));
        for (int b = 0; b < 3; ++b) {
          filter.Process(streams.data);
          EXPECT_EQ(filter.GetLatency(), reported);
        }
        // A deeper chorus leaves it; the filter bank against a frame vocoder moves it.
        SetInputs(filter, {{kAlgorithm, algorithm}, {kChorusAmount, 1.0}});
        EXPECT_EQ(filter.GetLatency(), reported);
        SetInputs(filter, {{kAlgorithm, algorithm == 0 ? 1 : 0}, {kChorusAmount, 1.0}});
        const int moved = filter.GetLatency();
        EXPECT_NE(moved, reported);
        for (int b = 0; b < 3; ++b) {
          filter.Process(streams.data);
          EXPECT_EQ(filter.GetLatency(), moved);
        }
      }
}

namespace {

double MaxDifference(const std::vector<float>& a, const std::vector<float>& b) {
  double d = 0;
  for (std::size_t i = 0; i < a.size(); ++i) d = std::max(d, double(std::fabs(a[i] - b[i])));
  return d;
}

double Peak(const std::vector<float>& a) {
  double p = 0;
  for (float v : a) p = std::max(p, double(std::fabs(v)));
  return p;
}

}  // namespace

// The synthesizer plays the block's events at the start of the 32-sample chunk that holds
// them: the same events on the same chunk give the same output whatever the block size.
TEST_F(VocoderFilterTest, EventsPlayOnTheEnginesChunkGrid) {
  const auto voice = Voice(8192);
  for (int algorithm : {0, 3}) {
    auto render = [&](int block, double noteAt) {
      Rig rig(1024);
      SetInputs(rig.filter, {{kKeyboardMode, 1}, {kAlgorithm, algorithm}});
      return rig.Render(voice, block,
                        {Midi(noteAt, 0x90, 60, 100), Midi(noteAt, 0x90, 67, 100), Midi(3000, 0x80, 60, 0)});
    };
    const auto reference = render(256, 96);
    const double peak = Peak(reference);
    ASSERT_GT(peak, 1e-3);
    // Float rounding of the filter-bank algorithm's graph is all that differs.
    EXPECT_LT(MaxDifference(reference, render(64, 96)), 1e-4 * peak) << algorithm;
    EXPECT_LT(MaxDifference(reference, render(1024, 96)), 1e-4 * peak) << algorithm;
    EXPECT_LT(MaxDifference(reference, render(256, 127)), 1e-4 * peak) << "the chunk starts at 96";
    EXPECT_GT(MaxDifference(reference, render(256, 128)), 1e-2 * peak) << "the next chunk";
  }
}

TEST_F(VocoderFilterTest, SustainHoldsReleasedNotesUntilThePedalRises) {
  Rig rig(256);
  rig.Render(Voice(256), 256,
             {Midi(10, 0x90, 60, 100), Midi(12, 0x90, 64, 100), Midi(40, 0xB0, 64, 127),
              Midi(41, 0x80, 60, 0), Midi(200, 0x80, 64, 0)});
  EXPECT_EQ(rig.filter.GetSoundingNotes(), (std::vector<std::int32_t>{60, 64}));
  rig.Render(Voice(256), 256, {Midi(5, 0xB0, 64, 0)});
  EXPECT_TRUE(rig.filter.GetSoundingNotes().empty());
  // Controller 121 lifts the pedal too; a note-on without velocity is not a note.
  rig.Render(Voice(256), 256, {Midi(0, 0xB0, 64, 127), Midi(1, 0x90, 62, 90), Midi(2, 0x80, 62, 0)});
  EXPECT_EQ(rig.filter.GetSoundingNotes(), (std::vector<std::int32_t>{62}));
  Wexel::Audio::MIDI::CMIDIEvent short_ = Midi(4, 0x90, 70, 0);
  short_.SetSize(2);
  rig.Render(Voice(256), 256, {Midi(3, 0xB0, 121, 0), short_});
  EXPECT_TRUE(rig.filter.GetSoundingNotes().empty());
}

namespace {

// A value set that carries only a persistent notes value from the editor's keyboard.
void SendNotes(CSOLVARAVOCODERFilter& filter, int keyboardMode, const CSOLVARAVOCODERPersistentNotes& notes) {
  CFilterProperties properties;
  properties.ResetToDefaults(filter);
  properties.ClearDirtyFlags();
  properties.Params().SetAt(kKeyboardMode, keyboardMode);
  CustomPropertyItem* item = NewCustomPropertyItem(notes.Clone());
  properties.CustomProperties().SetAt(0, *item);
  item->Release();
  properties.Dirty(kCustomPropertyKind).GetStorage()[0].SetDirty();
  filter.SetInputValues(properties);
}

CSOLVARAVOCODERPersistentNotes Keys(std::vector<std::int32_t> held, std::vector<std::int32_t> started,
                                    std::vector<std::int32_t> stopped, std::int32_t command = 0) {
  CSOLVARAVOCODERPersistentNotes notes;
  notes.notes = std::move(held);
  notes.startedNotes = std::move(started);
  notes.stoppedNotes = std::move(stopped);
  notes.command = command;
  return notes;
}

}  // namespace

TEST_F(VocoderFilterTest, TheEditorsKeyboardPlaysInGuiMode) {
  Rig rig(256);
  SetInputs(rig.filter, {{kKeyboardMode, 0}});
  auto& out = rig.filter.GetOutputParamValues();
  // MIDI notes do not play; the editor is asked to show the keyboard mode, once.
  rig.Render(Voice(256), 256, {Midi(3, 0x90, 60, 100)});
  EXPECT_TRUE(rig.filter.GetSoundingNotes().empty());
  rig.filter.RefreshOutputs();
  EXPECT_EQ(out.GetAt(CSOLVARAVOCODERFilter::kFlashKeyboardModeTrigger), 1.0);
  rig.filter.RefreshOutputs();
  EXPECT_EQ(out.GetAt(CSOLVARAVOCODERFilter::kFlashKeyboardModeTrigger), 0.0);

  SendNotes(rig.filter, 0, Keys({60, 64}, {60, 64}, {}));
  EXPECT_EQ(rig.filter.GetHeldNotes(), (std::vector<std::int32_t>{60, 64}));
  EXPECT_GT(Peak(rig.Render(Voice(4096), 256)), 1e-3);
  EXPECT_EQ(rig.filter.GetSoundingNotes(), (std::vector<std::int32_t>{60, 64}));
  rig.filter.OutputCustomPropertiesDirty().GetStorage()[0].SetClean();
  rig.filter.RefreshOutputs();
  EXPECT_EQ(rig.filter.GetNotesOut().notes, (std::vector<std::int32_t>{60, 64}));
  EXPECT_EQ(rig.filter.GetNotesOut().startedNotes, (std::vector<std::int32_t>{60, 64}));
  EXPECT_TRUE(rig.filter.GetOutputCustomPropertiesDirty().GetAt(0).IsDirty());

  SendNotes(rig.filter, 0, Keys({64}, {}, {60}));
  EXPECT_EQ(rig.filter.GetSoundingNotes(), (std::vector<std::int32_t>{64}));
  // Reset stops the voices; the held notes sound again after the next block.
  rig.filter.Reset();
  EXPECT_TRUE(rig.filter.GetSoundingNotes().empty());
  rig.Render(Voice(256), 256);
  EXPECT_EQ(rig.filter.GetSoundingNotes(), (std::vector<std::int32_t>{64}));
  // A restored list is held as it is.
  auto restored = Keys({67, 71}, {}, {});
  restored.loadedFromStream = true;
  SendNotes(rig.filter, 0, restored);
  EXPECT_EQ(rig.filter.GetSoundingNotes(), (std::vector<std::int32_t>{67, 71}));
  // A clone holds the same keys and notes, without engines to play them.
  std::unique_ptr<IFilter> clone(rig.filter.Clone());
  const auto& copy = dynamic_cast<const CSOLVARAVOCODERFilter&>(*clone);
  EXPECT_EQ(copy.GetHeldNotes(), (std::vector<std::int32_t>{67, 71}));
  EXPECT_EQ(copy.GetSoundingNotes(), (std::vector<std::int32_t>{67, 71}));
  EXPECT_FALSE(copy.HasEngines());

  // MIDI mode silences the editor's notes and plays MIDI.
  SetInputs(rig.filter, {{kKeyboardMode, 1}});
  EXPECT_TRUE(rig.filter.GetSoundingNotes().empty());
  rig.filter.Reset();  // nothing to restart in MIDI mode
  rig.Render(Voice(256), 256, {Midi(3, 0x90, 48, 100)});
  EXPECT_EQ(rig.filter.GetSoundingNotes(), (std::vector<std::int32_t>{48}));
  // There the keyboard's notes are requests: flash the mode button, or all voices off.
  SendNotes(rig.filter, 1, Keys({50}, {50}, {}, CSOLVARAVOCODERNotes::kFlashKeyboardModeButton));
  EXPECT_EQ(rig.filter.GetSoundingNotes(), (std::vector<std::int32_t>{48}));
  rig.filter.RefreshOutputs();
  EXPECT_EQ(out.GetAt(CSOLVARAVOCODERFilter::kFlashKeyboardModeTrigger), 1.0);
  SendNotes(rig.filter, 1, Keys({}, {}, {}, CSOLVARAVOCODERNotes::kAllVoicesOff));
  EXPECT_TRUE(rig.filter.GetSoundingNotes().empty());
}

TEST_F(VocoderFilterTest, InputLevelFollowsTheInputGain) {
  std::vector<float> sine(24000);
  for (std::size_t i = 0; i < sine.size(); ++i)
    sine[i] = 0.5f * float(std::sin(2 * M_PI * 440.0 * double(i) / 48000));
  for (double gainDb : {0.0, -6.0, 6.0}) {
    Rig rig(256);
    SetInputs(rig.filter, {{kKeyboardMode, 1}, {kInputLevel, gainDb}});
    rig.Render(sine, 256);
    rig.filter.RefreshOutputs();
    // The gain glides in after preparation; half a second later it has arrived.
    EXPECT_NEAR(rig.filter.GetOutputParamValues().GetAt(CSOLVARAVOCODERFilter::kInputLevelOut),
                -6.02 + gainDb, 0.4)
        << gainDb;
  }
}

// The input and output meters follow the peaks of the signals the filter read and wrote: a
// jump to a new peak, else a slow decay (0.999 of the level and 0.001 of the peak a sample),
// here through a tone that stops near the end, in blocks of 100, so that every sample counts.
TEST_F(VocoderFilterTest, MetersFollowThePeaksOfInputAndOutput) {
  std::vector<float> voice(24000, 0.0f);
  for (std::size_t i = 0; i < 21000; ++i)
    voice[i] = 0.4f * float(std::sin(2 * M_PI * 220.0 * double(i) / 48000));
  Rig rig(256);
  const std::vector<float> out = rig.Render(voice, 100, {Midi(0, 0x90, 48, 100)});
  auto follow = [](float f, float p) { return p > f ? p : f * 0.999f + p * 0.001f; };
  float input = -60.0f, output = -60.0f;
  for (std::size_t i = 0; i < voice.size(); ++i) {
    input = follow(input, std::fabs(voice[i]));
    output = follow(output, std::max(std::fabs(out[2 * i]), std::fabs(out[2 * i + 1])));
  }
  ASSERT_GT(output, 0.01f) << "the note sounds through the vocoder";
  EXPECT_EQ(rig.filter.GetEngineValues()[251], output);
  EXPECT_EQ(rig.filter.GetEngineValues()[252], input);
}

TEST_F(VocoderFilterTest, OutputsShowLabelsLatencyAndStatus) {
  CSOLVARAVOCODERFilter fresh;
  fresh.RefreshOutputs();  // without engines nothing changes
  for (int i = 0; i < CSOLVARAVOCODERFilter::kNumOutputStrings; ++i) {
    EXPECT_STREQ(fresh.GetOutputStringValues().GetAt(i), "-");
    EXPECT_FALSE(fresh.GetOutputStringsDirty().GetAt(i).IsDirty());
  }
  EXPECT_EQ(fresh.GetOutputParamInfos().GetCount(), 6);
  EXPECT_STREQ(fresh.GetOutputParamInfos().GetAt(4).GetName(), "FILTER STATUS");
  EXPECT_EQ(fresh.GetOutputStringInfos().GetCount(), 7);
  EXPECT_EQ(fresh.GetOutputCustomPropertyInfos().GetCount(), 2);
  EXPECT_EQ(fresh.GetInputCustomPropertyInfos().GetCount(), 2);
  EXPECT_STREQ(fresh.GetInputCustomPropertyInfos().GetAt(0).GetName(), "SOLVARA VOCODER Persistent Notes");

  struct Case {
    int configuration;
    std::vector<const char*> labels;
  };
  const Case cases[] = {{1, {"CH 1/2", "CH 0", "CH 1/2", "CH 1/2", "VOCODER", "SYNTH"}},
                        {0, {"CH 1", "CH 1", "CH 1", "CH 1", "VOCODER", "SYNTH"}}};
  for (const Case& c : cases) {
    CSOLVARAVOCODERFilter filter;
    FilterSetup setup{true, 256};
    setup.ioConfigurationIndex = c.configuration;
    filter.Setup(48000, setup);
    Rig::VectorEvents none({});
    std::vector<float> buffer(300);
    float* b = buffer.data();
    Block streams(b, b, b, b, 300, 1);
    FilterProcessData& data = streams.data;
    data.sampleCount = 256;
    filter.Process(data);
    filter.RefreshOutputs();
    for (int i = 0; i < 6; ++i) {
      EXPECT_STREQ(filter.GetOutputStringValues().GetAt(i), c.labels[std::size_t(i)]) << c.configuration << i;
      EXPECT_TRUE(filter.GetOutputStringsDirty().GetAt(i).IsDirty());
    }
    EXPECT_EQ(std::string(filter.GetOutputStringValues().GetAt(CSOLVARAVOCODERFilter::kLatencyLabel)),
              std::to_string(filter.GetLatency()));
    EXPECT_GT(filter.GetLatency(), 0);

    // Blocks beyond the prepared maximum: the update flag pulses, the status stays.
    const auto& out = filter.GetOutputParamValues();
    std::vector<double> updated, status;
    for (int block : {300, 300, 300, 256}) {
      data.sampleCount = block;
      filter.Process(data);
      filter.RefreshOutputs();
      updated.push_back(out.GetAt(CSOLVARAVOCODERFilter::kFilterStatusUpdated));
      status.push_back(out.GetAt(CSOLVARAVOCODERFilter::kFilterStatus));
    }
    EXPECT_EQ(updated, (std::vector<double>{1, 0, 1, 0}));
    EXPECT_EQ(status, (std::vector<double>{1, 1, 1, 1}));
  }
}

TEST_F(VocoderFilterTest, LoadedFreezeBufferIsTakenOverAndPublished) {
  for (int channels : {1, 0}) {
    Rig rig(256);
    CSOLVARAVOCODERFreezeBuffer stored;
    std::vector<std::uint8_t> block(64, 7);
    for (int c = 0; c < channels; ++c) stored.AddChannel(block.data(), block.size());
    stored.SetStatus(FreezeCurrent);
    SOLVARAVOCODERPersistentState saved;
    saved.CopyFreezeBufferFrom(stored);
    auto xml = FilterTest::ThroughXmlText(saved);
    ASSERT_NE(xml, nullptr);
    ASSERT_TRUE(rig.filter.GetPersistentState()->DeSerializeFrom(*xml));
    rig.filter.OnDeferredUpdate();
    const auto& live = rig.filter.GetFreezeBuffer();
    ASSERT_EQ(live.GetChannelCount(), channels);
    if (channels) {
      // Waits for the engine's freeze, which this product never engages.
      EXPECT_EQ(live.GetStatus(), FreezeLoadPending);
      EXPECT_EQ(live.GetChannel(0), block);
      continue;
    }
    EXPECT_EQ(live.GetStatus(), FreezePublishRequested);
    rig.Render(Voice(256), 256);
    rig.filter.RefreshOutputs();
    EXPECT_EQ(live.GetStatus(), FreezeCurrent);
    EXPECT_TRUE(rig.filter.GetOutputCustomPropertiesDirty().GetAt(1).IsDirty());
    rig.filter.UpdatePersistentState();
    Wexel::Serialization::CMemDataObject memory;
    ASSERT_TRUE(rig.filter.GetPersistentState()->SerializeTo(memory));
    CSOLVARAVOCODERFreezeBuffer written;
    ASSERT_TRUE(memory.ReadObject("freezeBuffer", written));
    EXPECT_EQ(written.GetStatus(), FreezeCurrent);
  }
}

// What the core does around a block on the audio thread: value sets (a keyboard-mode switch,
// the editor's notes), the block itself (also longer than the maximum), the output refresh
// and the persistent state update.
TEST_F(VocoderFilterTest, TheBlockCycleDoesNotAllocate) {
  Rig rig(256);
  const auto voice = Voice(512);
  std::vector<float> left(voice), right(voice), outL(512), outR(512);
  Block streams(left.data(), right.data(), outL.data(), outR.data(), 512);
  const std::vector<Wexel::Audio::MIDI::CMIDIEvent> events = {
      Midi(0, 0xB0, 1, 90),     Midi(10, 0x90, 64, 90), Midi(10, 0x90, 67, 90), Midi(200, 0xE0, 0, 90),
      Midi(300, 0xB0, 64, 127), Midi(400, 0x80, 64, 0), Midi(900, 0x80, 67, 0)};
  Rig::VectorEvents list(events);
  FilterProcessData& data = streams.data;
  data.inputEvents = &list;

  CFilterProperties toGui, toMidi, keys;
  for (auto* p : {&toGui, &toMidi}) {
    p->ResetToDefaults(rig.filter);
    p->ClearDirtyFlags();
    p->Dirty(kParameterKind).GetStorage()[kKeyboardMode].SetDirty();
    p->Dirty(kParameterKind).GetStorage()[kInputLevel].SetDirty();
  }
  toMidi.Params().SetAt(kKeyboardMode, 1);
  toMidi.Params().SetAt(kInputLevel, -3);
  keys.ResetToDefaults(rig.filter);
  keys.ClearDirtyFlags();
  CustomPropertyItem* item = NewCustomPropertyItem(Keys({60, 72}, {60, 72}, {}).Clone());
  keys.CustomProperties().SetAt(0, *item);
  item->Release();
  keys.Dirty(kCustomPropertyKind).GetStorage()[0].SetDirty();

  auto cycle = [&] {
    for (int n : {256, 512, 100}) {
      data.sampleCount = n;
      rig.filter.Process(data);
      rig.filter.UpdatePersistentState();
      rig.filter.RefreshOutputs();
    }
    rig.filter.SetInputValues(toGui);
    rig.filter.SetInputValues(keys);
    rig.filter.Process(data);
    rig.filter.Reset();
    rig.filter.SetInputValues(toMidi);
  };
  cycle();  // warm up
  TestKit::AllocationScope scope;
  for (int i = 0; i < 4; ++i) cycle();
  EXPECT_EQ(scope.Count(), 0u);
}

// Value changes that come with a block are taken before it is processed: the start set, then
// the end set.
TEST_F(VocoderFilterTest, ValueChangesArriveWithTheBlock) {
  Rig rig(256);
  CFilterPropertiesVariations variations;
  variations.ResetToDefaults(rig.filter, 1);
  variations.StartProperties().Params().SetAt(kOutputGain, 3);
  variations.EndProperties().Params().SetAt(kOutputGain, -9);
  variations.EndProperties().Params().SetAt(kKeyboardMode, 1);
  variations.EndProperties().Dirty(kParameterKind).GetStorage()[kOutputGain].SetDirty();
  std::vector<float> buffer(256);
  float* b = buffer.data();
  Block streams(b, b, b, b, 256);
  streams.data.propertyVariations = &variations;
  TestKit::AllocationScope scope;
  rig.filter.Process(streams.data);
  EXPECT_EQ(scope.Count(), 0u);
  EXPECT_EQ(rig.filter.GetEngineValues()[kOutputGain], -9.0f);
  EXPECT_EQ(rig.filter.GetReceivedValues()[kKeyboardMode], 1.0f);
}

// A setting no choice takes (the value rows are clamped to their ranges, so here a host's not-a-
// number) that arrives with a block is reported from the audio thread as a queued code: no
// allocation, no line written until a flush off that thread.
TEST_F(VocoderFilterTest, AnOutOfRangeSettingInABlockQueuesAReport) {
  Rig rig(256);
  FilterTest::DebugCapture capture;
  CFilterPropertiesVariations variations;
  variations.ResetToDefaults(rig.filter, 1);
  for (auto* properties : {&variations.StartProperties(), &variations.EndProperties()}) {
    properties->Params().SetAt(kAlgorithm, std::numeric_limits<double>::quiet_NaN());
    properties->Dirty(kParameterKind).GetStorage()[kAlgorithm].SetDirty();
  }
  std::vector<float> buffer(256);
  float* b = buffer.data();
  Block streams(b, b, b, b, 256);
  streams.data.propertyVariations = &variations;
  TestKit::AllocationScope scope;
  rig.filter.Process(streams.data);
  EXPECT_EQ(scope.Count(), 0u);
  EXPECT_EQ(rig.filter.GetEngineValues()[kAlgorithm], 0.0f);
  EXPECT_GE(rig.filter.PendingMessages(), 1u);
  EXPECT_TRUE(capture.Lines().empty());
  EXPECT_GE(rig.filter.FlushMessages(), 1);
  ASSERT_FALSE(capture.Lines().empty());
  EXPECT_EQ(capture.Lines()[0],
            std::string("Invalid vocoder algorithm index for ") + GetParamRow(kAlgorithm).name + ": nan");
  EXPECT_EQ(rig.filter.PendingMessages(), 0u);
}
}  // namespace vocoderFilterTest
