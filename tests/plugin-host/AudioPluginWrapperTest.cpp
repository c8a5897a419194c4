// The oversampling wrapper over a fake identity processor: impulses delayed by the reported
// latency, the output against libsamplerate called directly, MIDI times both ways across block
// ends, block sizes, tails, the transport's corrections and blocks that do not allocate.
#include <gtest/gtest.h>

#include <samplerate.h>

#include <cmath>
#include <memory>
#include <vector>

#include "audio/dsp/AudioStream.h"
#include "audio/dsp/BufferMIDITarget.h"
#include "audio/dsp/IOConfiguration.h"
#include "plugin-host/AudioPluginWrapper.h"
#include "testing/AllocCounter.h"
#include "testing/IdentityProcessor.h"
#include "tests/plugin-host/HostBlock.h"

namespace {

using namespace Wexel::Audio;
using PluginHost::CAudioPluginWrapper;
using Wrapper = CAudioPluginWrapper::CAudioProcessorWrapper;

using CIdentity = TestKit::CIdentityProcessor;

using HostTest::Block;

// Most tests put a Wrapper around a CIdentity, call Setup with a host rate and a record, and pass
// Blocks through Process. They then compare the fake's record of what reached it (rate, block
// size, frame counts, event times, transport) with what came back at the host's side. Expected
// values are built from the wrapper's own GetUpLatency and GetDownLatency, so those are read after
// Setup. The last test goes one level up, to the plug-in wrapper that owns the hosted plug-in.
constexpr int kBlock = 256;

// Fields other than the block size keep their defaults; a test that checks the channel count or
// configuration index sets it on the returned record.
DSP::FilterSetup SetupRecord(int block = kBlock) {
  DSP::FilterSetup setup;
  setup.maxBlockSize = block;
  return setup;
}

// Runs the channels through in blocks of kBlock.
void RunBlocks(Wrapper& wrapper, std::vector<std::vector<float>>& in, std::vector<std::vector<float>>& out) {
  // Whole blocks only: 1000 samples would run as three blocks, and the last 232 output samples
  // would keep their old values.
  for (int at = 0; at + kBlock <= int(in[0].size()); at += kBlock) {
    Block block(in, out, kBlock, at);
    wrapper.Process(block.data);
  }
}

// The measurement a converter's delay is taken with: silence in steps of the larger of the
// ratio and its inverse until the first output; the delay in output samples.
double PrimeDirect(SRC_STATE* state, double ratio) {
  float input[256] = {}, output[1024];
  // The step gives a whole number of output frames in both directions: ratio 16 takes 16 in and
  // 256 out, ratio 1/16 takes 16 in and 1 out. Both fit the arrays above.
  const long in = std::lround(std::max(ratio, 1.0 / ratio));
  const long out = std::lround(double(in) * ratio);
  long used = 0, generated = 0;
  while (generated == 0) {
    SRC_DATA data{};
    data.data_in = input;
    data.data_out = output;
    data.input_frames = in;
    data.output_frames = out;
    data.src_ratio = ratio;
    EXPECT_EQ(src_process(state, &data), 0);
    used += data.input_frames_used;
    generated = data.output_frames_gen;
  }
  // Besides the returned delay, the call leaves the state primed with silence, and that is what
  // the impulse test needs. As an example, 200 frames used at ratio 0.5 with one frame generated
  // give a delay of 99.
  return double(used) * ratio - double(generated);
}

// A quality other than 0 or 2 gives the medium converter, so the 1 used by several tests means
// medium.
int Type(int quality) {
  return quality == 0 ? SRC_SINC_FASTEST : quality == 2 ? SRC_SINC_BEST_QUALITY : SRC_SINC_MEDIUM_QUALITY;
}

}  // namespace

TEST(AudioPluginWrapper, ImpulseComesOutAfterTheLatencyAndMatchesDirectConversion) {
  for (double ratio : {2.0, 4.0, 8.0, 16.0}) {
    for (int quality : {0, 1, 2}) {
      SCOPED_TRACE("ratio " + std::to_string(ratio) + " quality " + std::to_string(quality));
      CIdentity identity(1);
      Wrapper wrapper(identity, ratio, quality);
      wrapper.Setup(48000.0, SetupRecord());
      EXPECT_EQ(identity.rate, 48000.0 * ratio);
      EXPECT_EQ(identity.record.maxBlockSize, kBlock * int(ratio));
      const int latency = wrapper.GetLatency();
      EXPECT_GT(latency, 0) << "both converters delay even when the plug-in does not";
      // The reported latency is a whole number while the two parts are fractional, so rounding may
      // put them up to half a sample apart.
      EXPECT_NEAR(latency, wrapper.GetUpLatency() + wrapper.GetDownLatency(), 0.5);

      // The division rounds down, so the run still covers at least 513 + latency samples. The peak
      // expected at 300 + latency therefore has at least 212 samples after it.
      const int blocks = 3 + latency / kBlock;
      // Sample 300 lies in the second block, at its index 44, so the impulse meets converters that
      // have already run a block.
      const int impulse = 300;
      std::vector<std::vector<float>> in(1, std::vector<float>(std::size_t(blocks * kBlock), 0.0f));
      std::vector<std::vector<float>> out(1, std::vector<float>(in[0].size(), 0.0f));
      in[0][impulse] = 1.0f;
      RunBlocks(wrapper, in, out);
      int peak = 0;
      for (int i = 1; i < int(out[0].size()); ++i)
        if (std::fabs(out[0][std::size_t(i)]) > std::fabs(out[0][std::size_t(peak)])) peak = i;
      // The delay is fractional and the reported latency rounded, so the highest sample may land
      // one place to either side.
      EXPECT_NEAR(peak, impulse + latency, 1.0);
      EXPECT_GT(out[0][std::size_t(peak)], 0.5f);

      // The same chain made of direct library calls, primed as the wrapper primes its own.
      int error = 0;
      // A converter state holds filter history, so each direction needs one of its own, kept for
      // all blocks of the run.
      SRC_STATE* up = src_new(Type(quality), 1, &error);
      SRC_STATE* down = src_new(Type(quality), 1, &error);
      ASSERT_TRUE(up && down);
      // The returned delays are dropped; the calls are here for the state they leave behind.
      // Without them the direct chain would start at another point in its history and the samples
      // would not line up.
      PrimeDirect(up, ratio);
      PrimeDirect(down, 1.0 / ratio);
      std::vector<float> high(std::size_t(std::ceil(kBlock * ratio))), expected(kBlock);
      for (int b = 0; b < blocks; ++b) {
        SRC_DATA data{};
        data.data_in = in[0].data() + b * kBlock;
        data.data_out = high.data();
        data.input_frames = kBlock;
        // This is the room in the buffer, not the count produced; the frames really made are read
        // from output_frames_gen afterwards.
        data.output_frames = long(high.size());
        data.src_ratio = ratio;
        ASSERT_EQ(src_process(up, &data), 0);
        SRC_DATA back{};
        back.data_in = high.data();
        back.data_out = expected.data();
        // The down converter gets exactly what the up converter made, which need not be ratio
        // times 256. Passing the full buffer size could feed it stale samples.
        back.input_frames = data.output_frames_gen;
        back.output_frames = kBlock;
        back.src_ratio = 1.0 / ratio;
        ASSERT_EQ(src_process(down, &back), 0);
        for (long i = 0; i < back.output_frames_gen; ++i)
          ASSERT_NEAR(out[0][std::size_t(b * kBlock + i)], expected[std::size_t(i)], 1e-6) << "block " << b;
      }
      src_delete(up);
      src_delete(down);
    }
  }
}

TEST(AudioPluginWrapper, BlocksRatesTailsAndLatency) {
  CIdentity identity(2);
  // A negative tail is a marker, not a length. Further down it must come back as -1 and not be
  // divided by the ratio.
  identity.tail = -1;
  Wrapper wrapper(identity, 2.0, 1);

  // Before its set-up the wrapper hands blocks on unchanged.
  std::vector<std::vector<float>> in(2, std::vector<float>(1024, 0.25f)),
      out(2, std::vector<float>(1024, 0.0f));
  // The hosted processor must see 100 frames here, not 200, since no conversion takes place yet.
  Block first(in, out, 100);
  wrapper.Process(first.data);
  ASSERT_EQ(identity.frames.size(), 1u);
  EXPECT_EQ(identity.frames[0], 100);

  DSP::FilterSetup setup = SetupRecord();
  setup.inputChannels = 2;
  setup.ioConfigurationIndex = 3;
  wrapper.Setup(44100.0, setup);
  EXPECT_EQ(identity.rate, 88200.0);
  EXPECT_EQ(identity.record.maxBlockSize, 512);
  EXPECT_EQ(identity.record.inputChannels, 2);
  EXPECT_EQ(identity.record.ioConfigurationIndex, 3);
  setup.maxBlockSize = -1;
  wrapper.Setup(44100.0, setup);
  EXPECT_EQ(identity.record.maxBlockSize, -1) << "no block size stays none";
  // Brings back a real block size before audio is run again.
  wrapper.Setup(44100.0, SetupRecord());

  // Drops the 100-frame entry from the call before set-up, which would fail the check for about
  // 200 frames.
  identity.frames.clear();
  for (int b = 0; b < 4; ++b) {
    Block block(in, out, 100, b * 100);
    wrapper.Process(block.data);
  }
  // At ratio 2, 100 host frames make 200, but a converter may hand over a frame more or less in a
  // given block.
  for (std::int32_t n : identity.frames) EXPECT_NEAR(n, 200, 1);

  EXPECT_EQ(wrapper.GetTailSize(), -1);
  struct Case {
    double ratio;
    std::int32_t tail, expected;
  };
  // Tails are divided by the ratio and rounded to the nearest, halves upwards: 2 / 4 = 0.5 gives
  // 1, 6 / 4 = 1.5 gives 2 and 3 / 8 = 0.375 gives 0. Truncation would fail the second and third
  // cases.
  for (const Case& c : {Case{2, 100, 50}, Case{4, 2, 1}, Case{4, 6, 2}, Case{8, 3, 0}, Case{16, 0, 0}}) {
    CIdentity hosted(1);
    hosted.tail = c.tail;
    hosted.latency = 64;
    Wrapper w(hosted, c.ratio, 0);
    // Asked before Setup, so the tail may depend on nothing but the hosted tail and the ratio.
    EXPECT_EQ(w.GetTailSize(), c.expected) << c.ratio << " " << c.tail;
    w.Setup(48000.0, SetupRecord());
    // The hosted latency counts oversampled samples: 64 at ratio 4 is 16 host samples. The three
    // parts are added first and rounded once; rounding each part could differ by a sample.
    EXPECT_EQ(w.GetLatency(), std::lround(64.0 / c.ratio + w.GetUpLatency() + w.GetDownLatency()));
  }
}

TEST(AudioPluginWrapper, MidiTimesMoveIntoAndOutOfTheOversampledBlocks) {
  CIdentity identity(1);
  Wrapper wrapper(identity, 2.0, 1);
  wrapper.Setup(48000.0, SetupRecord());
  const double up = wrapper.GetUpLatency(), down = wrapper.GetDownLatency();
  ASSERT_GT(up, 0.0);
  // Still inside the host's block, yet (late + up) * 2 = 512 + 1.5 * up, which is past the roughly
  // 512 oversampled frames of the first block. This needs up to be positive, hence the assertion
  // above.
  const double late = kBlock - up / 4;

  std::vector<std::vector<float>> in(1, std::vector<float>(8 * kBlock, 0.0f)), out = in;
  MIDI::CBufferMIDITarget hostOut(64);
  std::vector<double> arrivals;  // host times of the echoed events, from the first block's start
  for (int b = 0; b < 4; ++b) {
    // The record holds a pointer to this list, so it has to live until Process returns. Blocks
    // after the first pass an empty list, so an event seen there was carried over.
    MIDI::CBufferMIDITarget events(8);
    MIDI::CMIDIEvent note;
    if (b == 0) {
      note.SetTime(10);
      events.SendEvent(note);
      note.SetTime(late);  // its oversampled time falls after the first block
      events.SendEvent(note);
    }
    Block block(in, out, kBlock, b * kBlock);
    block.data.inputEvents = &events.GetEvents();
    block.data.midiOutput = &hostOut;
    wrapper.Process(block.data);
    hostOut.LimitToBefore(-1);
    for (int i = 0; i < hostOut.GetEvents().GetCount(); ++i) {
      EXPECT_LT(hostOut.GetEvents().GetAt(i).GetTime(), kBlock) << "inside its block";
      // Event times count from the start of their own block; adding the block's position makes
      // them comparable across blocks.
      arrivals.push_back(b * kBlock + hostOut.GetEvents().GetAt(i).GetTime());
    }
    hostOut.Clear();
  }
  ASSERT_EQ(identity.eventTimes.size(), 2u);
  // The event is delayed like the audio going up, then scaled to the oversampled rate.
  EXPECT_DOUBLE_EQ(identity.eventTimes[0], (10 + up) * 2);
  const int firstOversampled = identity.frames[0];
  // Subtracting the frames of the first block makes the time relative to the second: with 512
  // frames it would be 1.5 * up.
  EXPECT_NEAR(identity.eventTimes[1], (late + up) * 2 - firstOversampled, 1e-9) << "carried over";
  ASSERT_EQ(arrivals.size(), 2u);
  EXPECT_NEAR(arrivals[0], 10 + up + down, 1e-9);
  // The carried event comes back as its oversampled time halved, plus down, plus the 256 samples
  // of the first block. The last term is zero if the first block made 512 frames and 0.5 if it
  // made 511.
  EXPECT_NEAR(arrivals[1], late + up + down + (2 * kBlock - firstOversampled) / 2.0, 1e-9);
}

TEST(AudioPluginWrapper, TransportIsShownWithTheResamplingDelay) {
  CIdentity identity(1);
  Wrapper wrapper(identity, 4.0, 1);
  wrapper.Setup(48000.0, SetupRecord());
  std::vector<std::vector<float>> in(1, std::vector<float>(kBlock, 0.0f)), out = in;
  Block block(in, out, kBlock);
  wrapper.Process(block.data);
  EXPECT_EQ(identity.transport, nullptr) << "no host transport, none for the plug-in";

  struct CHostTransport : DSP::ITransportInfo {
  } host;
  block.data.transport = &host;
  const DSP::ITransportInfo* shownHost = nullptr;
  // Runs during Process, so the transport is examined while the hosted processor is being given
  // it. The cast yields null for a missing transport or one of another type, and then shownHost
  // stays null.
  identity.inspect = [&](const DSP::FilterProcessData& data) {
    const auto* local = dynamic_cast<const PluginHost::CLocalTransportInfoWrapper*>(data.transport);
    shownHost = local ? &local->GetHost() : nullptr;
  };
  wrapper.Process(block.data);
  EXPECT_EQ(shownHost, &host);

  const double up = wrapper.GetUpLatency();
  PluginHost::CLocalTransportInfoWrapper transport(host, 4.0, up, 48000.0);
  // The delay is taken off in host samples before scaling: with up at 16 this would be 47984 * 4 =
  // 191936.
  EXPECT_EQ(transport.GetPositionInSamples(48000), std::llround((48000 - up) * 4.0));
  EXPECT_DOUBLE_EQ(transport.GetPositionInSeconds(1.0), 1.0 - up / 48000.0);
  // 120 bpm: two beats a second; in 6/8 the delay counts in eighths.
  EXPECT_DOUBLE_EQ(transport.GetPositionInQuarterNotes(8.0, 120.0, 4), 8.0 - up / 48000.0 * 2.0);
  // The 0.5 is 4 / 8. A delay of 48 samples is 0.001 s, or 0.002 beats at 120 bpm, and half of
  // that, 0.001, with a denominator of 8.
  EXPECT_DOUBLE_EQ(transport.GetPositionInQuarterNotes(8.0, 120.0, 8), 8.0 - up / 48000.0 * 2.0 * 0.5);
  // With a tempo of zero the position passes through uncorrected.
  EXPECT_DOUBLE_EQ(transport.GetPositionInQuarterNotes(8.0, 0.0, 4), 8.0);
}

TEST(AudioPluginWrapper, BlocksDoNotAllocate) {
  for (double ratio : {2.0, 16.0}) {
    CIdentity identity(2);
    // The fake's own record keeping would allocate and be counted against the wrapper.
    identity.recording = false;
    Wrapper wrapper(identity, ratio, 0);
    wrapper.Setup(48000.0, SetupRecord());
    std::vector<std::vector<float>> in(2, std::vector<float>(kBlock, 0.5f)), out = in;
    MIDI::CBufferMIDITarget events(4), hostOut(16);
    MIDI::CMIDIEvent note;
    note.SetTime(3);
    events.SendEvent(note);
    // A strided host output needs the host-rate buffer.
    std::vector<float> strided(2 * kBlock);
    Block block(in, out, kBlock);
    block.outs[1] = DSP::CAudioStream(strided.data(), kBlock, 0, 2);
    block.data.inputEvents = &events.GetEvents();
    block.data.midiOutput = &hostOut;
    // One block runs before counting starts, so whatever the first call sets up is not counted.
    wrapper.Process(block.data);
    // A copy of the record on the same streams and events; the loop below alternates 256 and 100
    // frames, so a change of block size must not allocate either.
    Wexel::Audio::DSP::FilterProcessData shorter = block.data;
    shorter.sampleCount = 100;
    TestKit::AllocationScope scope;
    for (int b = 0; b < 8; ++b) {
      wrapper.Process(block.data);
      wrapper.Process(shorter);
      // Each round feeds the event in twice, so the target is emptied to keep events from piling
      // up over the sixteen blocks.
      hostOut.Clear();
    }
    EXPECT_EQ(scope.Count(), 0u) << ratio;
  }
}

TEST(AudioPluginWrapper, PluginWrapperOwnsAndForwards) {
  struct CPlugin : Plugin::IAudioPlugin {
    explicit CPlugin(bool& destroyed) : gone(destroyed) {}
    ~CPlugin() override { gone = true; }
    // Aborting turns an unexpected request into a failed run: nothing the wrapper does here may
    // ask for product info or presets.
    const DSP::IConstFilterProductInfo& GetProductInfo() const override { std::abort(); }
    Plugin::IAudioProcessor& GetAudioProcessor() override { return processor; }
    Plugin::IPluginEditor* GetEditor() override { return nullptr; }
    Plugin::IPresets& GetPresets() override { std::abort(); }
    Plugin::IPresetsManager* GetPresetsManager() override { return nullptr; }
    // Refers to a flag outside the plug-in, so the destruction can still be seen once the object
    // is gone.
    bool& gone;
    CIdentity processor{1};
  };
  bool destroyed = false;
  {
    CAudioPluginWrapper wrapper(std::make_unique<CPlugin>(destroyed), 8.0, 2);
    EXPECT_EQ(wrapper.GetProcessorWrapper().GetRatio(), 8.0);
    EXPECT_EQ(wrapper.GetProcessorWrapper().GetQuality(), 2);
    // Callers are given the oversampling processor, not the plug-in's own.
    EXPECT_EQ(&wrapper.GetAudioProcessor(), &wrapper.GetProcessorWrapper());
    // Comparing addresses shows that the process info is the plug-in's own object and not a copy.
    EXPECT_EQ(&wrapper.GetAudioProcessor().GetProcessInfo(),
              &wrapper.GetPlugin().GetAudioProcessor().GetProcessInfo());
    Wexel::Serialization::CEmptyDataObject stream;
    EXPECT_FALSE(wrapper.SerializeTo(stream)) << "a plug-in without a state of its own";
  }
  EXPECT_TRUE(destroyed);
}
