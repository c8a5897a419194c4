// The plug-in core driven through the test adapter: construction from the product
// hooks, set-up, the block cycle with parameters, MIDI and bypass, the idle phase
// and the timers ticked by hand.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>

#include "CoreTestSupport.h"
#include "datamodel/PositionMapper.h"
#include "product/filter/VocoderFilter.h"
#include "serialization/XmlDataObject.h"
#include "testing/AllocCounter.h"
#include "testing/CoreTestAdapter.h"

using namespace PluginTest;
using namespace Wexel;
using namespace Wexel::Audio::Plugin;

namespace {

const SOLVARAVOCODER::CSOLVARAVOCODERFilter& VocoderOf(const CAudioPluginInternalsBase& core) {
  return dynamic_cast<const SOLVARAVOCODER::CSOLVARAVOCODERFilter&>(*core.GetFilter());
}

void FillSine(CTestAdapter& adapter, int n, float amplitude = 0.25f) {
  for (auto& channel : adapter.in)
    for (int i = 0; i < n; ++i) channel[std::size_t(i)] = amplitude * float(std::sin(0.05 * i));
}

int CountTimers(const WexelTest::FakeTimerProvider& timers, int period) {
  int n = 0;
  for (const auto& t : timers.timers) n += t.periodMs == period;
  return n;
}

}  // namespace

TEST_F(CoreTest, ConstructionFromTheProductHooks) {
  m_settings->GetDefaultSettings().SetProgramChangeChannel(3);
  auto core = MakeProductCore();
  const auto& params = core->GetInputParamInfos();
  ASSERT_EQ(12, params.GetCount());
  EXPECT_STREQ("Bypass", params.GetAt(0).GetName());
  for (double v : {0.0, 1.0}) {
    char* text = nullptr;
    params.GetAt(0).GetValueToText()->ValueToText(v, &text);
    EXPECT_STREQ(v == 0.0 ? "Off" : "On", text);
    delete[] text;
  }
  for (int i = 1; i < 12; ++i)
    EXPECT_STREQ(core->GetFilter()->GetInputParamInfos().GetAt(i - 1).GetName(), params.GetAt(i).GetName());
  EXPECT_EQ(12, core->GetMIDIController().GetInputCCSettings().GetCount());
  // The ticks read the input values and the host: no timer runs before Initialize sets them.
  EXPECT_TRUE(m_timers.timers.empty());
  {
    CTestAdapter adapter(*core);
    // Two 50 ms timers, and the 100 ms release of superseded values for the filter's two
    // custom property inputs (the editor's notes and freeze buffer).
    EXPECT_EQ(2, CountTimers(m_timers, 50));
    EXPECT_EQ(1, CountTimers(m_timers, 100));
  }
  EXPECT_EQ(3, core->GetProgramChangeChannelValue().GetValue());
  char* name = core->GetCurrentPresetName();
  EXPECT_STREQ("Default Settings", name);
  delete[] name;
  EXPECT_EQ(-1, core->GetCurrentPresetIndex());
  core.reset();
  EXPECT_TRUE(m_timers.timers.empty()) << "destruction removes the timers";

  // A built-in instance keeps the channel off whatever the global settings say.
  auto description = ProductDescription();
  CAudioPluginInternalsBase builtin(description, m_settings.get(), "SelfBuiltin", &m_timers);
  EXPECT_EQ(-1, builtin.GetProgramChangeChannelValue().GetValue());
}

TEST_F(CoreTest, SetupAt48kAnd512) {
  auto core = MakeProductCore();
  CTestAdapter adapter(*core);
  adapter.Setup(48000, 512);
  EXPECT_TRUE(core->IsSetupDone());
  PluginProcessInfo info;
  core->FillProcessInfo(info);
  EXPECT_EQ(48000.0, info.sampleRate);
  EXPECT_EQ(512, info.maxBlockSize);
  EXPECT_EQ(2, info.outputCount);
  EXPECT_TRUE(VocoderOf(*core).HasEngines());
  // The filter received every parameter's default in the set-up.
  const auto& infos = core->GetFilter()->GetInputParamInfos();
  for (int i = 0; i < infos.GetCount(); ++i)
    EXPECT_FLOAT_EQ(float(infos.GetAt(i).GetDefaultValue()), VocoderOf(*core).GetReceivedValues()[i]) << i;

  // A negative block size counts as 0.
  SetupProcessingRecord record;
  record.maxBlockSize = -5;
  core->SetupProcessing(48000, record);
  EXPECT_EQ(0.0, core->GetMaxBlockSizeValue().GetValue());
}

TEST_F(CoreTest, BlocksCarryParameterChanges) {
  CTinyFilter* filter = nullptr;
  auto core = MakeTinyCore(filter);
  CTestAdapter adapter(*core);
  adapter.Setup(48000, 64);
  EXPECT_EQ(1.0, filter->received[0]) << "set-up hands the defaults over";
  adapter.Change(1, 5.0);
  adapter.Process(64);
  EXPECT_EQ(5.0, filter->received[0]);
  adapter.Change(2, 9.0);
  adapter.Process(64);
  EXPECT_EQ(9.0, filter->received[1]);
  // Only the block's own changes are marked.
  adapter.Process(64);
  EXPECT_EQ(nullptr, core->BeginBlockParams(0));
}

TEST_F(CoreTest, ProductBlocksSoundAndAllocateNothing) {
  auto core = MakeProductCore();
  CTestAdapter adapter(*core);
  adapter.Setup(48000, 512);
  const auto& info = core->GetInputParamInfos().GetAt(3);
  FillSine(adapter, 512);
  adapter.Change(1 + SOLVARAVOCODER::kKeyboardMode, 1.0);  // MIDI plays the synthesizer, not the editor
  adapter.Process(512);
  adapter.Send(Midi(0x90, 60, 100));
  adapter.Send(Midi(0x90, 64, 100));
  bool sound = false;
  for (int b = 0; b < 20; ++b) {
    adapter.Process(512);
    for (float v : adapter.out[0]) sound = sound || std::fabs(v) > 1e-6f;
  }
  EXPECT_TRUE(sound);

  // Steady blocks with a change and a controller message allocate nothing.
  core->GetMIDIController().GetInputCCSettings().GetAt(2).SetMIDIEnabled(true);
  core->GetMIDIController().GetInputCCSettings().GetAt(2).SetNumber(21);
  adapter.Setup(48000, 64, false);
  std::size_t allocations = 0;
  for (int b = 0; b < 500; ++b) {
    TestKit::AllocationScope scope;
    if (b % 16 == 0) adapter.Change(3, info.GetMin() + (b % 32 == 0) * 0.5 * (info.GetMax() - info.GetMin()));
    adapter.Send(Midi(0xB0, 21, std::uint8_t(b % 128)));
    adapter.Process(64);
    if (b > 0) allocations += scope.Count();
  }
  EXPECT_EQ(0u, allocations);
}

// Set-up sizes all the blocks need: the first block after it allocates nothing and finds the
// latency the host read at set-up, whatever settings the filter kept from before. A host
// changing the algorithm moves the latency on the audio thread, before it can
// set up again: those blocks allocate nothing either. Rising rates after a short latency are
// the hard case: nothing sized earlier covers the longer latency.
TEST_F(CoreTest, BlocksAfterSetUpAndLatencyChangesAllocateNothing) {
  const int algorithm = 1 + SOLVARAVOCODER::kAlgorithm;
  for (int first = 0; first < 4; ++first) {
    auto core = MakeProductCore();
    CTestAdapter adapter(*core);
    for (double rate : {44100.0, 96000.0, 192000.0}) {
      SCOPED_TRACE(std::to_string(rate) + " Hz, algorithm " + std::to_string(first));
      adapter.inputs.GetAt(algorithm).SetValue(first);
      adapter.Setup(rate, 256, false);
      const int reported = core->GetFilter()->GetLatency();
      FillSine(adapter, 256);
      {
        TestKit::AllocationScope scope;
        adapter.Process(256);
        EXPECT_EQ(0u, scope.Count());
      }
      EXPECT_EQ(reported, adapter.latency) << "no latency change right after set-up";
      for (int next = 0; next < 4; ++next) {
        adapter.Change(algorithm, next);
        TestKit::AllocationScope scope;
        for (int b = 0; b < 3; ++b) adapter.Process(256);
        EXPECT_EQ(0u, scope.Count()) << "algorithm " << next;
        EXPECT_EQ(core->GetFilter()->GetLatency(), adapter.latency);
      }
      // While the bypass fades the dry signal is delayed by the latency too.
      adapter.Change(CAudioPluginInternalsBase::kBypassIndex, 1.0);
      TestKit::AllocationScope scope;
      for (int b = 0; b < 4; ++b) adapter.Process(256);
      adapter.Change(CAudioPluginInternalsBase::kBypassIndex, 0.0);
      adapter.Change(algorithm, first);
      for (int b = 0; b < 4; ++b) adapter.Process(256);
      EXPECT_EQ(0u, scope.Count());
    }
  }
}

TEST_F(CoreTest, ControllerMappingSetsValuesWithoutEcho) {
  CTinyFilter* filter = nullptr;
  auto core = MakeTinyCore(filter);
  CTestAdapter adapter(*core);
  adapter.Setup(48000, 512);
  auto& settings = core->GetMIDIController().GetInputCCSettings();
  // One controller on two parameters; one of them also sends MIDI on channel 2.
  for (int index : {1, 3}) {
    settings.GetAt(index).SetMIDIEnabled(true);
    settings.GetAt(index).SetType(0);
    settings.GetAt(index).SetNumber(20);
    settings.GetAt(index).SetChannel(index == 1 ? 2 : 0);
    settings.GetAt(index).SetMin(0.0);
    settings.GetAt(index).SetMax(10.0);
  }
  core->GetMIDIController().SetMIDIOutForInputParamsEnabled(true);
  adapter.Process(512);
  adapter.midiOut.clear();

  adapter.Send(Midi(0xB1, 20, 127));  // channel 2
  adapter.Process(512);
  EXPECT_EQ(10.0, filter->received[0]);
  EXPECT_EQ(10.0, filter->received[2]);
  EXPECT_TRUE(adapter.midiOut.empty()) << "the controller's own change is not echoed";

  // The value objects follow on the timer, inside one edit each.
  EXPECT_EQ(1.0, adapter.inputs.GetAt(1).GetValue());
  m_timers.TickAll();
  EXPECT_EQ(10.0, adapter.inputs.GetAt(1).GetValue());
  EXPECT_TRUE(adapter.inputs.GetAt(1).IsCapturing());
  auto& last = core->GetMIDIController().GetLastMessage();
  EXPECT_EQ(2, last.GetChannel());
  EXPECT_EQ(20, last.GetNumber());
  EXPECT_EQ(127, last.GetValue());

  // Countdown of 512 + 24000 samples, 1024 per block: the edit closes in the 24th
  // block counting the controller's block as the first.
  int closedAt = 0;
  for (int block = 2; block <= 30 && !closedAt; ++block) {
    adapter.Process(512);
    m_timers.TickAll();
    if (!adapter.inputs.GetAt(1).IsCapturing()) closedAt = block;
  }
  EXPECT_EQ(24, closedAt);

  // A host change of the parameter is sent out once, on the setting's channel.
  adapter.Change(1, 0.0);
  adapter.Process(512);
  ASSERT_EQ(1u, adapter.midiOut.size());
  EXPECT_EQ(0xB1, adapter.midiOut[0].GetData()[0]);
  EXPECT_EQ(20, adapter.midiOut[0].GetData()[1]);
  EXPECT_EQ(0, adapter.midiOut[0].GetData()[2]);
  adapter.Process(512);
  EXPECT_TRUE(adapter.midiOut.empty());
  // The setting on channel 0 never sends.
  adapter.Change(3, 0.0);
  adapter.Process(512);
  EXPECT_TRUE(adapter.midiOut.empty());
}

TEST_F(CoreTest, IdlePhaseStartsAfterOneAndAHalfSeconds) {
  CTinyFilter* filter = nullptr;
  auto core = MakeTinyCore(filter);
  CTestAdapter adapter(*core);
  adapter.Setup(44100, 256);
  adapter.Process(256);
  m_timers.TickAll();  // clears the activity of the block
  EXPECT_TRUE(core->IsProcessingActive());
  for (int tick = 1; tick < 30; ++tick) m_timers.TickAll();
  EXPECT_TRUE(core->IsProcessingActive());
  EXPECT_EQ(0, adapter.idleOutputUpdates);
  const int updates = filter->updates;
  m_timers.TickAll();  // the 30th: idle, and the first idle cycle runs
  EXPECT_FALSE(core->IsProcessingActive());
  EXPECT_EQ(updates + 1, filter->updates);

  // While idle, a host change reaches the filter through the tick alone.
  adapter.inputs.GetAt(2).SetValue(7.0);
  m_timers.TickAll();
  EXPECT_EQ(7.0, filter->received[1]);
  // Each tick advances the pacing by 2205 samples; at 50 refreshes a second the
  // outputs are due every 882 samples, so every tick publishes.
  const int before = adapter.idleOutputUpdates;
  m_timers.TickAll();
  EXPECT_EQ(before + 1, adapter.idleOutputUpdates);

  // A block ends the idle phase.
  adapter.Process(256);
  EXPECT_TRUE(core->IsProcessingActive());
}

TEST_F(CoreTest, BlocksAreSilentWhileSetupHoldsTheProcessLock) {
  CTinyFilter* filter = nullptr;
  auto core = MakeTinyCore(filter);
  CTestAdapter adapter(*core);
  adapter.Setup(48000, 64);
  FillSine(adapter, 64);
  ASSERT_TRUE(adapter.Process(64));
  EXPECT_EQ(adapter.in[0][10], adapter.out[0][10]);

  std::atomic<bool> preparing{false}, release{false};
  filter->onPrepare = [&] {
    preparing = true;
    while (!release) std::this_thread::yield();
  };
  std::thread setup([&] { adapter.Setup(48000, 64, false); });
  while (!preparing) std::this_thread::yield();
  EXPECT_FALSE(adapter.Process(64)) << "the audio thread never waits for a set-up";
  EXPECT_EQ(0.0f, adapter.out[0][10]);
  release = true;
  setup.join();
  filter->onPrepare = nullptr;
  EXPECT_TRUE(adapter.Process(64));
}

// A filter that runs out of memory in its set-up leaves the process and state locks free: the
// blocks stay silent until a set-up succeeds, and then the audio thread, which never holds
// what the set-up's thread took, processes and keeps the filter's state up to date again.
TEST_F(CoreTest, ASetUpThatRunsOutOfMemoryLeavesItsLocksFree) {
  CTinyFilter* filter = nullptr;
  auto core = MakeTinyCore(filter);
  CTestAdapter adapter(*core);
  adapter.Setup(48000, 64);
  FillSine(adapter, 64);
  filter->onPrepare = [] { throw std::bad_alloc(); };
  EXPECT_THROW(adapter.Setup(48000, 128, false), std::bad_alloc);
  const auto block = [&] {
    bool processed = false;
    const std::int32_t updates = filter->updates;
    std::thread audio([&] { processed = adapter.Process(64); });
    audio.join();
    return std::pair(processed, filter->updates - updates);
  };
  EXPECT_EQ(block(), std::pair(false, 0)) << "the half-prepared filter is left alone";
  filter->onPrepare = nullptr;
  adapter.Setup(48000, 64, false);
  EXPECT_EQ(block(), std::pair(true, 1));
  EXPECT_EQ(adapter.in[0][10], adapter.out[0][10]);
}

// The timer ticks beside the blocks, about one a block, as a host's timer thread does beside
// its audio thread: no block is refused for a tick (it would go silent) and none finds its
// own parameter change held back to the next block (its notes would meet the old value).
TEST_F(CoreTest, TicksBesideTheBlocksNeitherSilenceThemNorHoldTheirChangesBack) {
  CTinyFilter* filter = nullptr;
  auto core = MakeTinyCore(filter);
  CTestAdapter adapter(*core);
  adapter.Setup(48000, 64);
  FillSine(adapter, 64);
  constexpr int kBlocks = 20000;
  std::atomic<int> blocksDone{0};
  std::thread timer([&] {
    for (int ticked = 0; ticked < kBlocks;) {
      const int done = blocksDone.load();
      if (done == ticked) {
        std::this_thread::yield();
        continue;
      }
      ticked = done;
      m_timers.TickAll();
    }
  });
  int refused = 0, heldBack = 0;
  for (int b = 0; b < kBlocks; ++b) {
    const double value = double(b % 10);
    adapter.Change(1, value);
    refused += adapter.Process(64) ? 0 : 1;
    heldBack += filter->received[0] == value ? 0 : 1;
    blocksDone.store(b + 1);
  }
  timer.join();
  EXPECT_EQ(refused, 0);
  EXPECT_EQ(heldBack, 0);
}

TEST_F(CoreTest, BypassCrossfadesToTheDelayedInput) {
  auto core = MakeProductCore();
  CTestAdapter adapter(*core);
  adapter.Setup(48000, 512);
  FillSine(adapter, 512);
  for (int b = 0; b < 4; ++b) adapter.Process(512);
  adapter.Change(0, 1.0);
  adapter.Process(512);
  EXPECT_TRUE(core->GetBypassManager().IsBypassed());
  EXPECT_TRUE(core->GetBypassManager().IsFading());
  const int latency = core->GetBypassManager().GetLatency();
  // Fade of 10 ms (never shorter than the latency): after it the output is the
  // input delayed by the latency.
  for (int b = 0; b < 3 + latency / 512; ++b) adapter.Process(512);
  EXPECT_FALSE(core->GetBypassManager().IsFading());
  adapter.Process(512);
  const int delay = latency % 512;
  for (int i = delay; i < 512; ++i)
    ASSERT_NEAR(adapter.in[0][std::size_t(i - delay)], adapter.out[0][std::size_t(i)], 1e-6f) << i;
}

TEST_F(CoreTest, ProgramChangeWithBankSelectIsAppliedByTheTick) {
  WritePreset(FactoryFolder() + "A.preset", 0.1);
  WritePreset(FactoryFolder() + "B.preset", 0.2);
  WritePreset(UserFolder() + "X/x1.preset", 0.3);
  WritePreset(UserFolder() + "X/x2.preset", 0.4);
  WritePreset(UserFolder() + "Y/y1.preset", 0.5);
  m_settings->GetDefaultSettings().SetProgramChangeChannel(0);
  auto core = MakeProductCore();
  CTestAdapter adapter(*core);
  adapter.Setup(48000, 256, false);

  adapter.Send(Midi(0xB4, 0, 0));
  adapter.Send(Midi(0xB4, 32, 2));
  adapter.Send(Midi(0xC4, 0, 0));
  adapter.Process(256);
  EXPECT_EQ(-1, core->GetCurrentPresetIndex()) << "nothing happens on the audio thread";
  m_timers.TickAll();
  EXPECT_EQ(4, core->GetCurrentPresetIndex());
  EXPECT_EQ(2, core->GetProgramBank());
  EXPECT_NEAR(0.5, adapter.inputs.GetAt(3).GetValue(), 1e-9);
  EXPECT_EQ(-6.0, adapter.inputs.GetAt(1).GetValue()) << "locked for presets";

  // A program change without bank select stays in the current bank; controller 1
  // in between does not cancel it, a bank select does.
  adapter.Send(Midi(0xC0, 0, 0));
  adapter.Send(Midi(0xB0, 1, 64));
  adapter.Process(256);
  m_timers.TickAll();
  EXPECT_EQ(4, core->GetCurrentPresetIndex()) << "bank 2 program 0 again";
  adapter.Send(Midi(0xC0, 1, 0));
  adapter.Send(Midi(0xB0, 0, 1));
  adapter.Process(256);
  m_timers.TickAll();
  EXPECT_EQ(4, core->GetCurrentPresetIndex());
  adapter.Send(Midi(0xC0, 1, 0));
  adapter.Process(256);
  m_timers.TickAll();
  EXPECT_EQ(3, core->GetCurrentPresetIndex()) << "bank 1 program 1";

  // Next and previous triggers on a rising edge: press and release step once.
  auto& next = core->GetMIDIController().GetNextPresetTrigger();
  next.SetMIDIEnabled(true);
  next.SetNumber(80);
  auto& previous = core->GetMIDIController().GetPreviousPresetTrigger();
  previous.SetMIDIEnabled(true);
  previous.SetNumber(81);
  adapter.Send(Midi(0xB0, 80, 127));
  adapter.Send(Midi(0xB0, 80, 0));
  adapter.Process(256);
  m_timers.TickAll();
  EXPECT_EQ(4, core->GetCurrentPresetIndex());
  adapter.Send(Midi(0xB0, 80, 127));
  adapter.Send(Midi(0xB0, 81, 127));
  adapter.Process(256);
  m_timers.TickAll();
  EXPECT_EQ(4, core->GetCurrentPresetIndex()) << "next and previous in one tick cancel";
}

TEST_F(CoreTest, TwoCoresShareOneTimerThread) {
  using Loop = System::TSingletonInstance<System::CMessageLoopThread, CAudioPluginInternalsBase>;
  const int before = Loop::GetUseCount();
  auto first = std::make_unique<CAudioPluginInternalsBase>(ProductDescription(), m_settings.get(), "VST3");
  auto second = std::make_unique<CAudioPluginInternalsBase>(ProductDescription(), m_settings.get(), "VST3");
  EXPECT_EQ(before + 2, Loop::GetUseCount());
  first.reset();
  EXPECT_EQ(before + 1, Loop::GetUseCount());
  second.reset();
  EXPECT_EQ(before, Loop::GetUseCount());
}

TEST_F(CoreTest, AStateLoadedWhileStoppedReachesTheFilterInOneIdleTick) {
  CTinyFilter* filter = nullptr;
  auto core = MakeTinyCore(filter);
  CTestAdapter adapter(*core);
  adapter.Setup(48000, 64);
  adapter.Process(64);
  for (int tick = 0; tick < 31; ++tick) m_timers.TickAll();
  ASSERT_FALSE(core->IsProcessingActive());
  Serialization::CXmlDataObject state("Preset");
  filter->state.value = 17;
  ASSERT_TRUE(core->SerializeTo(state));
  filter->state.value = 0;
  ASSERT_TRUE(core->DeSerializeFrom(state));
  EXPECT_TRUE(core->IsLoadedDSPStatePending());
  m_timers.TickAll();
  EXPECT_FALSE(core->IsLoadedDSPStatePending());
  EXPECT_EQ(17, filter->applied);
}

TEST_F(CoreTest, PresetRequestsOnTheMainThreadRunThere) {
  WritePreset(FactoryFolder() + "A.preset", 0.1);
  WritePreset(FactoryFolder() + "B.preset", 0.2);
  auto description = ProductDescription();
  description.options.presetRequestsOnMainThread = true;
  CAudioPluginInternalsBase core(description, m_settings.get(), "VST3", &m_timers);
  CTestAdapter adapter(core);
  adapter.Setup(48000, 256, false);
  core.GetMainThreadTick().Execute();  // the editor's first tick binds the invoker here
  auto* queue = System::CThreadMessageQueue::Current();
  ASSERT_NE(nullptr, queue);

  auto& next = core.GetMIDIController().GetNextPresetTrigger();
  next.SetMIDIEnabled(true);
  next.SetNumber(80);
  adapter.Send(Midi(0xB0, 80, 127));
  adapter.Process(256);
  std::uint32_t loadThread = 0;
  WexelTest::FnCommand listener([&] { loadThread = System::CurrentThreadId(); });
  core.GetPresetEvents().AddListener(listener);
  std::thread timer([&] { m_timers.TickAll(); });
  timer.join();
  EXPECT_EQ(-1, core.GetCurrentPresetIndex()) << "nothing runs on the timer thread";
  queue->Pump();
  EXPECT_EQ(0, core.GetCurrentPresetIndex());
  EXPECT_EQ(System::CurrentThreadId(), loadThread);
  core.GetPresetEvents().RemoveListener(&listener);
}

TEST_F(CoreTest, TheLoadMeterMeasuresOnlyWhileConnected) {
  PluginDescription description;
  auto* filter = new CTinyFilter;
  description.filter = filter;
  description.options.cpuMeterEnabled = true;
  CAudioPluginInternalsBase core(description, m_settings.get(), "VST3", &m_timers);
  CTestAdapter adapter(core);
  adapter.Setup(48000, 64);
  for (int b = 0; b < 50; ++b) adapter.Process(64);
  EXPECT_EQ(0.0, core.GetLoad());
  EXPECT_EQ(0.0, core.GetPeakLoad());
  core.SetConnected(true);
  for (int b = 0; b < 50; ++b) adapter.Process(64);
  EXPECT_GT(core.GetLoad(), 0.0);
  EXPECT_GE(core.GetPeakLoad(), core.GetLoad());
}

TEST_F(CoreTest, CustomPropertyValuesReachTheFilterWithoutTheAudioThreadFreeingThem) {
  CTinyFilter* filter = nullptr;
  auto core = MakeTinyCore(filter);
  CTestAdapter adapter(*core);
  EXPECT_EQ(1, CountTimers(m_timers, 100)) << "a custom property input brings the release timer";
  adapter.Setup(48000, 64);
  EXPECT_EQ(-1, filter->receivedNotes) << "the default is the empty value";
  for (int round = 1; round <= 20; ++round) {
    SOLVARAVOCODER::CSOLVARAVOCODERPersistentNotes notes;
    for (int n = 0; n < round % 5 + 1; ++n) notes.notes.push_back(40 + n);
    core->GetInputCustomProperties().GetAt(0).SetValue(notes);
    adapter.Process(64);
    EXPECT_NE(round % 5 + 1, filter->receivedNotes) << "the copy is made off the audio thread";
    m_timers.TickAll();
    TestKit::AllocationScope scope;
    adapter.Process(64);
    adapter.Process(64);
    EXPECT_EQ(0u, scope.Count());
    EXPECT_EQ(round % 5 + 1, filter->receivedNotes);
  }
}

TEST_F(CoreTest, TheGUIConnectionsReachTheCore) {
  const std::string longName(300, 'F');
  auto description = ProductDescription();
  CAudioPluginInternalsBase core(description, m_settings.get(), longName.c_str(), &m_timers);
  const IPluginGUIConnections& connections = core.GetGUIConnections();
  EXPECT_EQ(longName.substr(0, 255), connections.GetFormatName());
  ASSERT_NE(nullptr, connections.GetPackageInfo());
  EXPECT_STREQ(SOLVARAVOCODER::GetPluginPackageInfo()->GetProductName(),
               connections.GetPackageInfo()->GetProductName());
  EXPECT_EQ(nullptr, connections.GetInputParams()) << "filled by Initialize";
  EXPECT_EQ(nullptr, connections.GetCustomPropertyInitFactory());

  CTestAdapter adapter(core);
  EXPECT_NE(nullptr, connections.GetCustomPropertyInitFactory());
  EXPECT_EQ(&adapter.inputs, connections.GetInputParams());
  EXPECT_EQ(&adapter.outputs, connections.GetHostOutputParams());
  EXPECT_EQ(static_cast<IPresetsManager*>(&core), connections.GetPresetsManager());
  EXPECT_EQ(&core.GetMIDIController(), dynamic_cast<CMIDIController*>(connections.GetMIDIController()));
  EXPECT_EQ(&core.GetMainThreadTick(), connections.GetMainThreadTick());
  EXPECT_EQ(nullptr, connections.GetSelectedIOConfiguration()) << "not exposed in this product";
  EXPECT_EQ(nullptr, connections.GetCpuMeter()) << "the load meter is off";
  ASSERT_NE(nullptr, connections.GetProductInfo());
  EXPECT_STREQ(SOLVARAVOCODER::GetPluginProductInfo()->GetDisplayName(),
               connections.GetProductInfo()->GetDisplayName())
      << "the core's copy of the product information";
  EXPECT_TRUE(connections.GetOptions().aaxOfflineComponent);

  CGUIConnections copy(&connections);
  EXPECT_EQ(connections.GetInputParams(), copy.GetInputParams());
  EXPECT_EQ(longName.substr(0, 255), copy.GetFormatName());
  copy.CopyFrom(nullptr);
  EXPECT_EQ(nullptr, copy.GetInputParams());
  EXPECT_STREQ("", copy.GetFormatName());
  core.Shutdown();
  EXPECT_EQ(nullptr, connections.GetInputParams());
}

TEST_F(CoreTest, GlobalSettingsReachInstancesThatFollowThem) {
  CTinyFilter* filter = nullptr;
  auto following = MakeTinyCore(filter);
  auto own = MakeTinyCore(filter);
  own->GetMIDIInputDefaultValue().SetValue(false);
  auto& defaults = m_settings->GetDefaultSettings();
  CInputMIDICCSettings settings;
  settings.SetCount(following->GetInputParamInfos().GetCount());
  defaults.GetInputCCSettings(settings);
  settings.GetAt(2).SetNumber(99);
  defaults.SetInputCCSettings(settings);
  EXPECT_EQ(99, following->GetMIDIController().GetInputCCSettings().GetAt(2).GetNumber());
  EXPECT_NE(99, own->GetMIDIController().GetInputCCSettings().GetAt(2).GetNumber());

  defaults.SetOutputRefreshRate(10.0);
  EXPECT_EQ(10.0, following->GetOutputDataSync().GetRefreshRate());
  EXPECT_EQ(10.0, own->GetOutputDataSync().GetRefreshRate());
}

TEST_F(CoreTest, UndoStepsRestoreTheState) {
  CTinyFilter* filter = nullptr;
  auto core = MakeTinyCore(filter);
  CTestAdapter adapter(*core);
  adapter.Setup(48000, 64);
  auto& history = core->GetHistory();
  history.RecordState();
  adapter.inputs.GetAt(2).SetValue(8.0);
  core->GetProgramChangeChannelValue().SetValue(7);
  history.RecordState();
  ASSERT_TRUE(history.CanUndo());
  history.Undo();
  EXPECT_EQ(2.0, adapter.inputs.GetAt(2).GetValue());
  EXPECT_EQ(-1, core->GetProgramChangeChannelValue().GetValue());
  history.Redo();
  EXPECT_EQ(8.0, adapter.inputs.GetAt(2).GetValue());
  EXPECT_EQ(7, core->GetProgramChangeChannelValue().GetValue());
}

TEST_F(CoreTest, PersistentInputChangesReachTheReceiver) {
  struct CReceiver : IInputChangeReceiver {
    int count = 0;
    void NotifyInputChanged() override { ++count; }
  } receiver;
  CTinyFilter* filter = nullptr;
  auto core = MakeTinyCore(filter);
  CTestAdapter adapter(*core, &receiver);
  SOLVARAVOCODER::CSOLVARAVOCODERPersistentNotes notes;
  notes.notes = {50, 53};
  core->GetInputCustomProperties().GetAt(0).SetValue(notes);
  EXPECT_EQ(1, receiver.count);
  // A loaded DSP state is reported too.
  Serialization::CXmlDataObject state("Preset");
  ASSERT_TRUE(core->SerializeTo(state));
  ASSERT_TRUE(core->DeSerializeFrom(state));
  EXPECT_GE(receiver.count, 2);
}
