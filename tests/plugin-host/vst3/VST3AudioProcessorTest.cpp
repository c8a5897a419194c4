/*
 * Feeds a CVST3AudioProcessor blocks of audio, MIDI and parameter edits and checks both the output
 * and the calls that a recording fixture plug-in received. Hosted ties the timers, plug-in and
 * processor together, and its Setup has to run before Process reaches the plug-in. A typical test
 * then wraps its channels in a block, calls Process and reads the plug-in's calls list, which
 * notes samples, points and events per call. That list grows from block to block, so several tests
 * clear it just before the block they measure. Idle time is counted in manual timer ticks, so no
 * test waits.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "audio/dsp/BufferMIDITarget.h"
#include "fixtures/FixturePlugin.h"
#include "plugin-host/vst3/VST3AudioProcessor.h"
#include "testing/AllocCounter.h"
#include "tests/plugin-host/HostBlock.h"

using namespace Wexel;
using namespace Wexel::Audio;
using namespace Wexel::Audio::VST3Host;
using Fixture::CFixturePlugin;

namespace {

// The idle timer, run by the test instead of a loop.
struct CManualTimers : System::ITimerProvider {
  // Holds one command at a time: a second AddTimer replaces the first, which suits the single
  // processor in Hosted.
  void AddTimer(int periodMs, Core::ICommand* c) override {
    period = periodMs;
    command = c;
  }
  // A command other than the one held is ignored, so a late removal cannot drop a newer timer.
  void RemoveTimer(Core::ICommand* c, bool) override {
    if (c == command) command = nullptr;
  }
  void Tick(int times = 1) {
    // The command is tested again on every round, so one that removes its own timer from Execute
    // ends the loop, and ticking without a timer does nothing.
    for (int i = 0; i < times && command; ++i) command->Execute();
  }
  int period = 0;
  Core::ICommand* command = nullptr;
};

// One fixture object fills all three plug-in arguments of the processor. The timers member is
// declared ahead of processor, so it exists before the processor registers with it and after the
// processor is gone.
struct Hosted {
  explicit Hosted(Fixture::Options options = {}) : plugin(new CFixturePlugin(options)) {
    processor = std::make_unique<CVST3AudioProcessor>(plugin, plugin, plugin, &timers);
  }
  // The processor goes first, while the plug-in and the timers it uses still exist; the reference
  // that came with new is given back afterwards.
  ~Hosted() {
    processor.reset();
    plugin->release();
  }
  // The first configuration with the given input bus count and main channel count.
  int Configuration(int inputBuses, int mainChannels) const {
    const auto& list = processor->GetProcessInfo().GetIOConfigurations();
    for (int i = 0; i < list.GetCount(); ++i) {
      const auto& buses = list.GetAt(i).GetInputBuses();
      // The count is compared first, so bus 0 is read just for lists of the requested length, and
      // inputBuses has to be at least 1. The -1 for no match is also Setup's default index, so
      // callers assert the result before passing it on; otherwise a missing layout would go
      // unnoticed.
      if (buses.GetCount() == inputBuses && buses.GetAt(0).GetChannelCount() == mainChannels) return i;
    }
    return -1;
  }
  void Setup(int maxBlock, int index = -1, int inputs = -1, int outputs = -1) {
    DSP::FilterSetup setup;
    setup.maxBlockSize = maxBlock;
    setup.ioConfigurationIndex = index;
    setup.inputChannels = inputs;
    setup.outputChannels = outputs;
    processor->Setup(48000, setup);
  }
  CManualTimers timers;
  CFixturePlugin* plugin;
  std::unique_ptr<CVST3AudioProcessor> processor;
};

// The size is 3 for every status, so a program change, which has one data byte in MIDI, carries an
// unused zero. Time counts samples from the start of the block and may be fractional or lie
// outside it.
MIDI::CMIDIEvent Message(std::uint8_t status, std::uint8_t d1, std::uint8_t d2, double time) {
  MIDI::CMIDIEvent message;
  message.GetData()[0] = status;
  message.GetData()[1] = d1;
  message.GetData()[2] = d2;
  message.SetSize(3);
  message.SetTime(time);
  return message;
}

using Channels = std::vector<std::vector<float>>;

Channels Ramp(int count, int frames) {
  Channels channels(std::size_t(count), std::vector<float>(std::size_t(frames), 0.0f));
  // Frame i of channel c holds (i + 1) * (c + 1), so frame 1023 of channel 1 is 2048. No sample is
  // zero, which keeps copied input distinct from silence.
  for (int c = 0; c < count; ++c)
    for (int i = 0; i < frames; ++i) channels[std::size_t(c)][std::size_t(i)] = float(i + 1) * (c + 1);
  return channels;
}

}  // namespace

TEST(VST3AudioProcessorTest, SetupChoosesConfigurationsBlockSizeAndActiveBuses) {
  Hosted host;
  EXPECT_EQ(host.timers.period, 150);
  EXPECT_EQ(host.processor->GetBypassParamIndex(), 2);
  const int sideChain = host.Configuration(2, 2);
  ASSERT_GE(sideChain, 0);
  const int count = host.processor->GetProcessInfo().GetIOConfigurations().GetCount();

  // No maximum and an index past the list: 1024 samples, the configuration chosen automatically.
  host.Setup(0, count);
  EXPECT_EQ(host.plugin->setupBlock, 1024);
  // Addresses are compared, not contents: under automatic choice the current configuration is the
  // process info object itself. The cast gives both pointers the same base type.
  EXPECT_EQ(&host.processor->GetCurrentIOConfiguration(),
            static_cast<const DSP::IIOConfiguration*>(&host.processor->GetProcessInfo()));
  EXPECT_TRUE(host.plugin->active);
  EXPECT_TRUE(host.plugin->processing);

  struct Case {
    int inputLimit;
    bool sideChainActive;
  };
  // The main bus takes its two channels first. A limit of 2 leaves none for the side chain, 3
  // leaves one and keeps it active, and -1 sets no limit.
  for (const Case& c : {Case{-1, true}, Case{2, false}, Case{3, true}}) {
    host.Setup(256, sideChain, c.inputLimit);
    EXPECT_EQ(host.plugin->setupBlock, 256);
    EXPECT_EQ(&host.processor->GetCurrentIOConfiguration(),
              &host.processor->GetProcessInfo().GetIOConfigurations().GetAt(sideChain));
    EXPECT_TRUE(host.plugin->busActive[Steinberg::Vst::kInput][0]) << c.inputLimit;
    EXPECT_EQ(host.plugin->busActive[Steinberg::Vst::kInput][1], c.sideChainActive) << c.inputLimit;
    EXPECT_TRUE(host.plugin->active && host.plugin->processing);
  }
}

TEST(VST3AudioProcessorTest, LongBlocksRunInChunksEachWithItsOwnPointsAndEvents) {
  Hosted host;
  host.Setup(0);
  host.processor->Params().Item(0).SetValue(0.5);
  Channels in = Ramp(2, 3000), out(2, std::vector<float>(3000));
  HostTest::Block block(in, out, 3000);
  // Valid times run from 0 up to, but not including, 3000, so the notes at -1 and 3000 must reach
  // no chunk. The other two messages fall in the second chunk, which covers samples 1024 to 2047.
  MIDI::CMIDIEvent messages[] = {Message(0xB1, 7, 2, 1500), Message(0x90, 60, 100, 1500.5),
                                 Message(0x90, 61, 100, -1), Message(0x90, 62, 100, 3000)};
  MIDI::CMIDIEventCollection events(4, messages);
  MIDI::CBufferMIDITarget echoed(16);
  block.data.inputEvents = &events;
  block.data.midiOutput = &echoed;
  host.plugin->calls.clear();
  host.processor->Process(block.data);

  const auto& calls = host.plugin->calls;
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].samples, 1024);
  EXPECT_EQ(calls[1].samples, 1024);
  EXPECT_EQ(calls[2].samples, 952);
  // The edit goes with the first chunk, the controller with the second, none again later.
  ASSERT_EQ(calls[0].points, 1);
  EXPECT_EQ(calls[0].point[0].id, Fixture::kGainId);
  EXPECT_DOUBLE_EQ(calls[0].point[0].value, 0.5);
  ASSERT_EQ(calls[1].points, 1);
  // Point offsets count from the start of their chunk: 1500 - 1024 = 476.
  EXPECT_EQ(calls[1].point[0].offset, 476);
  EXPECT_DOUBLE_EQ(calls[1].point[0].value, 2.0 / 127.0);
  EXPECT_EQ(calls[2].points, 0);
  EXPECT_EQ(calls[0].events + calls[2].events, 0);
  EXPECT_EQ(calls[1].events, 1);
  // The echoed note at its place in the block, not in the chunk.
  ASSERT_EQ(echoed.GetEvents().GetCount(), 1);
  // The note was sent at 1500.5; its fraction is dropped, and the chunk's start is added back:
  // 1024 + 476.
  EXPECT_EQ(echoed.GetEvents().GetAt(0).GetTime(), 1500);
  EXPECT_EQ(echoed.GetEvents().GetAt(0).GetData()[1], 60);
  // The audio of every chunk, at the first chunk's gain then the mapped controller's.
  EXPECT_FLOAT_EQ(out[1][1023], 2048.0f * 0.5f);
  // The third chunk received no point, yet the gain of 2/127 set in the second still holds, giving
  // about 47.24 for the last input sample of 3000.
  EXPECT_FLOAT_EQ(out[0][2999], 3000.0f * 2.0f / 127.0f);
}

TEST(VST3AudioProcessorTest, ProgramChangesSetTheProgramParameterOfTheirUnit) {
  Hosted host;
  host.Setup(512);
  Channels in = Ramp(2, 64), out(2, std::vector<float>(64));
  struct Case {
    std::uint8_t program;
    int points;
    double value;
  };
  // Programs 0 to 6 spread evenly over the normalized range, so program 3 gives 3/6 = 0.5 and 6
  // gives 1.0. Program 9 lies past the last one and must send no point rather than a clamped
  // value.
  for (const Case& c : {Case{3, 1, 3.0 / 6.0}, Case{6, 1, 1.0}, Case{9, 0, 0.0}}) {
    HostTest::Block block(in, out, 64);
    MIDI::CMIDIEvent message = Message(0xC0, c.program, 0, 10);
    MIDI::CMIDIEventCollection events(1, &message);
    block.data.inputEvents = &events;
    host.plugin->calls.clear();
    host.processor->Process(block.data);
    ASSERT_EQ(host.plugin->calls.size(), 1u);
    ASSERT_EQ(host.plugin->calls[0].points, c.points) << int(c.program);
    // Without a point, point[0] holds nothing that belongs to this call.
    if (c.points == 0) continue;
    EXPECT_EQ(host.plugin->calls[0].point[0].id, Fixture::kProgramId);
    EXPECT_EQ(host.plugin->calls[0].point[0].offset, 10);
    EXPECT_DOUBLE_EQ(host.plugin->calls[0].point[0].value, c.value);
  }
}

TEST(VST3AudioProcessorTest, HostChannelsMeetThePlugInsChannels) {
  // A mono host input feeds both channels of a stereo bus.
  {
    Hosted host;
    host.Setup(128);
    Channels in = Ramp(1, 32), out(2, std::vector<float>(32));
    HostTest::Block block(in, out, 32);
    host.processor->Process(block.data);
    ASSERT_EQ(host.plugin->calls.size(), 1u);
    EXPECT_EQ(host.plugin->calls[0].firstInput[0], 1.0f);
    EXPECT_EQ(host.plugin->calls[0].firstInput[1], 1.0f);
    EXPECT_EQ(out[1][31], 32.0f);
  }
  // More host outputs than the plug-in has: copies of a mono output, else silence.
  struct Case {
    int mainChannels;
    float third;
  };
  for (const Case& c : {Case{1, 5.0f}, Case{2, 0.0f}}) {
    Hosted host({false, true});
    const int index = host.Configuration(1, c.mainChannels);
    ASSERT_GE(index, 0);
    host.Setup(128, index);
    // The outputs start at -1, so both expected results, a copied 5 and a silent 0, prove that the
    // third channel was written. Frame 4 of the first input channel is 5.
    Channels in = Ramp(c.mainChannels, 32), out(3, std::vector<float>(32, -1.0f));
    HostTest::Block block(in, out, 32);
    host.processor->Process(block.data);
    EXPECT_EQ(out[0][4], 5.0f);
    EXPECT_EQ(out[2][4], c.third) << c.mainChannels;
  }
}

TEST(VST3AudioProcessorTest, StridedHostStreamsAreCopiedBothWays) {
  Hosted host;
  host.Setup(16);
  std::vector<float> interleavedIn(2 * 40), interleavedOut(2 * 40);
  for (int i = 0; i < 40; ++i)
    interleavedIn[std::size_t(2 * i)] = interleavedIn[std::size_t(2 * i + 1)] = float(i);
  // Both channels share one buffer: the third value is the channel's first index and the fourth
  // the step between its frames, so channel 1 reads 1, 3, 5 and so on.
  DSP::CAudioStream ins[] = {{interleavedIn.data(), 40, 0, 2}, {interleavedIn.data(), 40, 1, 2}};
  DSP::CAudioStream outs[] = {{interleavedOut.data(), 40, 0, 2}, {interleavedOut.data(), 40, 1, 2}};
  DSP::CAudioStreams inputs(2, ins), outputs(2, outs);
  DSP::FilterProcessData data;
  data.inputs = &inputs;
  data.outputs = &outputs;
  data.sampleCount = 40;
  host.processor->Process(data);
  // 40 frames at a maximum of 16 run as 16 + 16 + 8, so the stride must also be honoured when a
  // later chunk starts inside the buffer.
  EXPECT_EQ(host.plugin->calls.size(), 3u);
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(interleavedOut[std::size_t(2 * i)], float(i));
    EXPECT_EQ(interleavedOut[std::size_t(2 * i + 1)], float(i));
  }
}

TEST(VST3AudioProcessorTest, BypassWithTheParameterNotifiesOnce) {
  Hosted host;
  struct Counter : Core::ICommand {
    void Execute() override { ++count; }
    int count = 0;
  } counter;
  host.processor->GetBypassEvents()->AddListener(&counter);
  host.processor->SetBypass(true);
  EXPECT_TRUE(host.processor->IsBypassed());
  EXPECT_EQ(counter.count, 1);
  EXPECT_EQ(host.plugin->getParamNormalized(Fixture::kBypassId), 1.0);
  // Setting the state it already has must not notify again, so the count stays at 1.
  host.processor->SetBypass(true);
  EXPECT_EQ(counter.count, 1);
  // The plug-in's own bypass edit is heard too.
  host.processor->Params().OnPluginEdit(Fixture::kBypassId, 0.0);
  EXPECT_FALSE(host.processor->IsBypassed());
  EXPECT_EQ(counter.count, 2);
  // With its own parameter the plug-in still processes while bypassed.
  host.processor->SetBypass(true);
  host.Setup(64);
  Channels in = Ramp(2, 64), out(2, std::vector<float>(64));
  HostTest::Block block(in, out, 64);
  host.plugin->calls.clear();
  host.processor->Process(block.data);
  ASSERT_EQ(host.plugin->calls.size(), 1u);
  EXPECT_EQ(host.plugin->calls[0].samples, 64);
  // The counter is declared after host and is destroyed before it, so it has to be unregistered
  // while both exist.
  host.processor->GetBypassEvents()->RemoveListener(&counter);
}

TEST(VST3AudioProcessorTest, BypassWithoutTheParameterDelaysTheInputByTheLatency) {
  Hosted host({true, false});
  EXPECT_EQ(host.processor->GetBypassParamIndex(), -1);
  host.Setup(256);
  host.processor->SetBypass(true);
  host.processor->Params().Item(0).SetValue(0.25);
  // The output starts at 9, so the 64 samples of delay before the input appears must really be
  // written as zeros.
  Channels in(2, std::vector<float>(128)), out(2, std::vector<float>(128, 9.0f));
  in[0][3] = 1.0f;
  in[1][5] = 2.0f;
  HostTest::Block block(in, out, 128);
  MIDI::CMIDIEvent message = Message(0x90, 64, 90, 7);
  MIDI::CMIDIEventCollection events(1, &message);
  MIDI::CBufferMIDITarget passed(4);
  block.data.inputEvents = &events;
  block.data.midiOutput = &passed;
  host.plugin->calls.clear();
  host.processor->Process(block.data);
  for (int i = 0; i < 128; ++i) {
    // The condition reads i == 67: the pulse at 3 comes out 64 samples later, and the one at 5 in
    // the other channel comes out at 69.
    EXPECT_EQ(out[0][std::size_t(i)], i == 3 + 64 ? 1.0f : 0.0f) << i;
    EXPECT_EQ(out[1][std::size_t(i)], i == 5 + 64 ? 2.0f : 0.0f) << i;
  }
  ASSERT_EQ(passed.GetEvents().GetCount(), 1);
  EXPECT_EQ(passed.GetEvents().GetAt(0).GetData()[1], 64);
  // The edit still reached the plug-in, in a call without samples or buses.
  ASSERT_EQ(host.plugin->calls.size(), 1u);
  EXPECT_EQ(host.plugin->calls[0].samples, 0);
  EXPECT_EQ(host.plugin->calls[0].inputs + host.plugin->calls[0].outputs, 0);
  ASSERT_EQ(host.plugin->calls[0].points, 1);
  EXPECT_DOUBLE_EQ(host.plugin->calls[0].point[0].value, 0.25);
}

TEST(VST3AudioProcessorTest, EditsReachAnIdlePlugInWithinOneTickAfterOneAndAHalfSeconds) {
  Hosted host;
  // Twenty ticks are three seconds at 150 ms, well past the idle limit, so a missing set-up is
  // what holds the calls back.
  host.timers.Tick(20);
  EXPECT_TRUE(host.plugin->calls.empty()) << "nothing before the first set-up";
  host.Setup(64);
  Channels in = Ramp(2, 64), out(2, std::vector<float>(64));
  auto block = [&] {
    HostTest::Block b(in, out, 64);
    host.processor->Process(b.data);
  };
  // While blocks arrive, edits go with the blocks only.
  for (int i = 0; i < 20; ++i) {
    block();
    // The edit comes after the block, so it is pending when the tick runs; a timer that ignored
    // recent blocks would send it in a call of 0 samples.
    host.processor->Params().Item(0).SetValue(0.01 * i);
    host.timers.Tick();
  }
  for (const auto& call : host.plugin->calls) EXPECT_EQ(call.samples, 64);
  // Takes along the loop's last edit, so the next flush can carry nothing but 0.75.
  block();
  host.plugin->calls.clear();
  host.processor->Params().Item(0).SetValue(0.75);
  // The first tick notices the block and restarts the idle count. Nine more make 1350 ms; the
  // eleventh tick completes ten idle ones, 1500 ms, and sends the edit.
  host.timers.Tick(10);
  EXPECT_TRUE(host.plugin->calls.empty()) << "nine idle ticks and the one that saw the block";
  host.timers.Tick();
  ASSERT_EQ(host.plugin->calls.size(), 1u);
  const Fixture::Call& flush = host.plugin->calls[0];
  EXPECT_EQ(flush.samples, 0);
  EXPECT_EQ(flush.inputs, 0);
  EXPECT_EQ(flush.outputs, 0);
  ASSERT_EQ(flush.points, 1);
  EXPECT_DOUBLE_EQ(flush.point[0].value, 0.75);
  // Later edits go at the next tick; nothing is sent again without an edit.
  host.timers.Tick(3);
  EXPECT_EQ(host.plugin->calls.size(), 1u);
  host.processor->Params().Item(0).SetValue(0.5);
  // The plug-in is still idle, so this edit needs one tick and no new wait of ten.
  host.timers.Tick();
  EXPECT_EQ(host.plugin->calls.size(), 2u);
}

TEST(VST3AudioProcessorTest, HostedProcessorsShareOneIdleLoop) {
  using Loop = System::TSingletonInstance<System::CMessageLoopThread, CVST3AudioProcessor>;
  auto* plugin = new CFixturePlugin;
  {
    // No timers are passed here, so both processors fall back on the shared loop, whose use count
    // must return to 0 when the scope ends. The plug-in is released after that.
    CVST3AudioProcessor first(plugin, plugin, plugin);
    CVST3AudioProcessor second(plugin, plugin, plugin);
    EXPECT_EQ(Loop::GetUseCount(), 2);
  }
  EXPECT_EQ(Loop::GetUseCount(), 0);
  plugin->release();
}

TEST(VST3AudioProcessorTest, NothingBeforeSetupAndNothingAllocatedPerBlock) {
  Hosted host;
  Channels in = Ramp(2, 300), out(2, std::vector<float>(300, 3.0f));
  {
    HostTest::Block block(in, out, 300);
    host.processor->Process(block.data);
    EXPECT_TRUE(host.plugin->calls.empty());
    // Before set-up the output is still cleared, from 3 to 0, instead of being left as it was.
    EXPECT_EQ(out[0][10], 0.0f);
  }
  host.Setup(128);
  // Recording would make the fixture's list of calls grow inside the measured loop and spoil the
  // count.
  host.plugin->recording = false;
  HostTest::Block block(in, out, 300);
  MIDI::CMIDIEvent messages[] = {Message(0x90, 60, 100, 5), Message(0xB0, 7, 64, 200),
                                 Message(0xC0, 2, 0, 250), Message(0x80, 60, 0, 290)};
  MIDI::CMIDIEventCollection events(4, messages);
  MIDI::CBufferMIDITarget echoed(8);
  block.data.inputEvents = &events;
  block.data.midiOutput = &echoed;
  TestKit::AllocationScope scope;
  // Each 300-sample block runs as 128 + 128 + 44 with a new parameter value and messages in all
  // three chunks. There is no warm-up round, so even the first block after Setup may not allocate.
  for (int i = 0; i < 1000; ++i) {
    host.processor->SetParamValue(0, 0.001 * i);
    host.processor->Process(block.data);
    // Emptied every round so that the target, made for 8 events, does not fill up over the 1000
    // blocks.
    echoed.Clear();
  }
  EXPECT_EQ(scope.Count(), 0u);
}
