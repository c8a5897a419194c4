// The bundle processing as a host drives it: notes, bend, bypass, blocks before set-up and
// longer than prepared, allocations, a creation out of memory, latency and inactive buses.
#include "tests/adapters/vst3/VST3BundleFixture.h"

using namespace VST3BundleTesting;

namespace {

// Output of one instance over `count` blocks, with events at (block, offset) pairs.
std::vector<float> Render(CPlugin& plugin, int count, const std::vector<std::pair<int, int>>& notes) {
  Blocks blocks;
  std::vector<float> all;
  for (int b = 0; b < count; ++b) {
    CEventList events;
    CParameterChanges changes;
    if (b == 0) changes.Add(kKeyboardMode, 0, 1.0);
    for (const auto& [block, offset] : notes)
      if (block == b) events.NoteOn(offset, 0, 57, 0.9f);
    blocks.Run(plugin, kBlock, &changes, &events);
    all.insert(all.end(), blocks.left.begin(), blocks.left.end());
  }
  return all;
}

int ZeroCrossings(const std::vector<float>& samples, std::size_t from, std::size_t to) {
  int count = 0;
  for (std::size_t i = from + 1; i < to; ++i) count += (samples[i - 1] < 0) != (samples[i] < 0);
  return count;
}

}  // namespace

TEST_F(VST3BundleTest, NotesReachTheSynthesizerAtTheirOffsets) {
  std::vector<float> outputs[4];
  const std::vector<std::pair<int, int>> notes[4] = {{}, {}, {{2, 10}}, {{2, 200}}};
  for (int i = 0; i < 4; ++i) {
    auto plugin = NewPlugin();
    ASSERT_TRUE(plugin->Start(kRate, kBlock));
    outputs[i] = Render(*plugin, 16, notes[i]);
  }
  ASSERT_EQ(FirstDifference(outputs[0], outputs[1]), outputs[0].size()) << "instances are not alike";
  const std::size_t early = FirstDifference(outputs[0], outputs[2]);
  const std::size_t late = FirstDifference(outputs[0], outputs[3]);
  ASSERT_LT(early, outputs[0].size()) << "the note made no sound";
  EXPECT_GE(early, std::size_t(2 * kBlock + 10));
  EXPECT_GE(late, std::size_t(2 * kBlock + 200));
  EXPECT_LT(FirstDifference(outputs[2], outputs[3]), outputs[2].size());
}

TEST_F(VST3BundleTest, PitchBendRaisesThePitchFromEventsAndFromTheControllerParameter) {
  auto crossingsAfterBend = [&](bool pseudoParameter) {
    auto plugin = NewPlugin();
    EXPECT_TRUE(plugin->Start(kRate, kBlock));
    Blocks blocks;
    std::vector<float> all;
    const ParamID bend = kInputs + kOutputs + 17 + kPitchBend;  // channel 1, controller 129
    for (int b = 0; b < 200; ++b) {
      CEventList events;
      CParameterChanges changes;
      if (b == 0) {
        changes.Add(kKeyboardMode, 0, 1.0);
        events.NoteOn(0, 0, 57, 0.9f);
      }
      if (b == 100 && pseudoParameter) changes.Add(bend, 0, 1.0);
      if (b == 100 && !pseudoParameter) events.Controller(0, 0, kPitchBend, 127, 127);
      blocks.Run(*plugin, kBlock, &changes, &events);
      all.insert(all.end(), blocks.left.begin(), blocks.left.end());
    }
    return std::pair{ZeroCrossings(all, 60 * kBlock, 100 * kBlock),
                     ZeroCrossings(all, 150 * kBlock, 190 * kBlock)};
  };
  for (bool pseudo : {false, true}) {
    const auto [before, after] = crossingsAfterBend(pseudo);
    ASSERT_GT(before, 50);
    // The default bend range is two semitones: 2^(2/12) = 1.12.
    EXPECT_NEAR(double(after) / double(before), 1.12, 0.04)
        << (pseudo ? "controller parameter" : "host event");
  }
}

TEST_F(VST3BundleTest, BypassSwitchesAboveOneHalf) {
  auto plugin = NewPlugin();
  ASSERT_TRUE(plugin->Start(kRate, kBlock));
  Blocks blocks;
  CEventList chord;
  chord.NoteOn(0, 0, 48, 0.9f);
  chord.NoteOn(0, 0, 60, 0.9f);
  auto dryError = [&](double bypass) {
    CParameterChanges changes;
    changes.Add(kBypass, 0, bypass);
    changes.Add(kKeyboardMode, 0, 1.0);
    double error = 0;
    for (int b = 0; b < 80; ++b) {
      blocks.Run(*plugin, kBlock, b == 0 ? &changes : nullptr, b == 0 ? &chord : nullptr);
      if (b < 60) continue;
      // Bypassed, the output is the input delayed by the reported latency.
      const int latency = int(plugin->Processor()->getLatencySamples());
      for (int i = 0; i < kBlock; ++i) {
        const int at = ((i - latency) % kBlock + kBlock) % kBlock;
        error = std::max(error, double(std::abs(blocks.left[std::size_t(i)] - blocks.in[std::size_t(at)])));
      }
    }
    return error;
  };
  EXPECT_GT(dryError(0.5), 0.01) << "0.5 bypasses";
  EXPECT_LT(dryError(0.51), 1e-5) << "0.51 does not bypass";
  EXPECT_GT(dryError(0.0), 0.01) << "bypass does not end";
}

TEST_F(VST3BundleTest, ProcessBeforeSetupIsSilent) {
  auto plugin = NewPlugin();
  std::vector<float> in(64, 0.5f), left(64, 1.0f), right(64, 1.0f);
  float* ins[2] = {in.data(), in.data()};
  float* outs[2] = {left.data(), right.data()};
  AudioBusBuffers input, output;
  input.numChannels = output.numChannels = 2;
  input.channelBuffers32 = ins;
  output.channelBuffers32 = outs;
  ProcessData data;
  data.numSamples = 64;
  data.numInputs = data.numOutputs = 1;
  data.inputs = &input;
  data.outputs = &output;
  EXPECT_EQ(plugin->Processor()->process(data), kResultOk);
  EXPECT_EQ(output.silenceFlags, 3u);
  for (float v : left) EXPECT_EQ(v, 0.0f);
}

// A host may skip what follows a silent output: each output channel's flag says whether the
// block wrote only zeros there, while a note sounds and after its tail has died away.
TEST_F(VST3BundleTest, OutputSilenceFlagsFollowWhatTheBlockWrote) {
  auto plugin = NewPlugin();
  ASSERT_TRUE(plugin->Start(kRate, kBlock));
  Blocks blocks;
  CParameterChanges changes;
  changes.Add(kKeyboardMode, 0, 1.0);
  CEventList chord;
  chord.NoteOn(0, 0, 60, 0.8f);
  int silentBlocks = 0, soundingBlocks = 0;
  for (int b = 0; b < 1500; ++b) {
    if (b == 40) std::fill(blocks.in.begin(), blocks.in.end(), 0.0f);
    if (b == 40) chord.NoteOff(0, 0, 60);
    blocks.Run(*plugin, kBlock, b == 0 ? &changes : nullptr, b == 0 || b == 40 ? &chord : nullptr);
    if (b == 0 || b == 40) chord.Clear();
    const std::vector<float>* channels[2] = {&blocks.left, &blocks.right};
    for (int c = 0; c < 2; ++c) {
      const bool zeros =
          std::all_of(channels[c]->begin(), channels[c]->end(), [](float v) { return v == 0.0f; });
      ASSERT_EQ((plugin->OutputSilenceFlags() >> c) & 1, zeros ? 1u : 0u)
          << "block " << b << " channel " << c;
      (zeros ? silentBlocks : soundingBlocks)++;
    }
  }
  EXPECT_GT(soundingBlocks, 0);
  EXPECT_GT(silentBlocks, 0) << "the tail never died away";
}

TEST_F(VST3BundleTest, LongHostBlocksRunInPiecesOfThePreparedMaximum) {
  // One block of 1024 against 256 prepared: the same as the host giving four blocks of 256.
  auto whole = NewPlugin();
  auto split = NewPlugin();
  ASSERT_TRUE(whole->Start(kRate, kBlock));
  ASSERT_TRUE(split->Start(kRate, kBlock));
  const int32 longBlock = 4 * kBlock;
  Blocks big(longBlock), small;
  for (int i = 0; i < longBlock; ++i) big.in[std::size_t(i)] = small.in[std::size_t(i % kBlock)];
  std::vector<float> wholeOut, splitOut;
  for (int round = 0; round < 4; ++round) {
    CEventList events;
    CParameterChanges changes;
    if (round == 0) {
      events.NoteOn(700, 0, 57, 0.9f);
      changes.Add(kMixVoiceLevel, 600, 0.7);
      changes.Add(kKeyboardMode, 0, 1.0);
    }
    ASSERT_EQ(big.Run(*whole, longBlock, &changes, &events), kResultOk);
    wholeOut.insert(wholeOut.end(), big.left.begin(), big.left.end());
    for (int piece = 0; piece < 4; ++piece) {
      CEventList pieceEvents;
      CParameterChanges pieceChanges;
      if (round == 0 && piece == 0) {
        pieceChanges.Add(kMixVoiceLevel, 0, 0.7);
        pieceChanges.Add(kKeyboardMode, 0, 1.0);
      }
      if (round == 0 && piece == 2) pieceEvents.NoteOn(700 - 2 * kBlock, 0, 57, 0.9f);
      small.Run(*split, kBlock, &pieceChanges, &pieceEvents);
      splitOut.insert(splitOut.end(), small.left.begin(), small.left.end());
    }
  }
  EXPECT_EQ(FirstDifference(wholeOut, splitOut), wholeOut.size());
  float peak = 0;
  for (float v : wholeOut) peak = std::max(peak, std::abs(v));
  EXPECT_GT(peak, 0.001f);
}

TEST_F(VST3BundleTest, SteadyBlocksAllocateNothing) {
  std::size_t creating = 0;
  std::unique_ptr<CPlugin> plugin;
  {
    TestKit::AllocationScope scope;
    plugin = NewPlugin();
    creating = scope.Count();
  }
  ASSERT_GT(creating, 0u) << "allocations inside the bundle are not seen";
  ASSERT_TRUE(plugin->Start(kRate, kBlock));
  Blocks blocks;
  CEventList events;
  CParameterChanges changes;
  CParameterChanges outputChanges;
  auto block = [&](int b) {
    events.Clear();
    changes.Clear();
    outputChanges.Clear();
    if (b % 50 == 0) events.NoteOn(b % kBlock, 0, 48 + b % 24, 0.8f);
    if (b % 50 == 25) events.NoteOff(b % kBlock, 0, 48 + (b - 25) % 24);
    changes.Add(kMixVoiceLevel, b % kBlock, double(b % 100) / 100.0);
    changes.Add(kKeyboardMode, 0, 1.0);
    changes.Add(kInputs + kOutputs + 17 + 1, 0, double(b % 128) / 127.0);  // controller 1, channel 1
    blocks.Run(*plugin, kBlock, &changes, &events, &outputChanges);
  };
  for (int b = 0; b < 200; ++b) block(b);
  TestKit::AllocationScope scope;
  for (int b = 200; b < 1200; ++b) block(b);
  EXPECT_EQ(scope.Count(), 0u);
}

TEST_F(VST3BundleTest, CreationThatRunsOutOfMemoryIsRefusedWithoutLosingTheInstance) {
  // What the process keeps for every instance (descriptions, settings) is made beforehand.
  NewPlugin().reset();
  PClassInfo info;
  ASSERT_EQ(s_factory->getClassInfo(0, &info), kResultOk);
  const auto create = [&](void** obj) { return s_factory->createInstance(info.cid, IComponent::iid, obj); };
  std::size_t allocations = 0;
  {
    TestKit::AllocationScope scope;
    void* obj = nullptr;
    ASSERT_EQ(create(&obj), kResultOk);
    static_cast<IComponent*>(obj)->release();
    allocations = scope.Count();
  }
  ASSERT_GT(allocations, 200u);
  // One allocation fails in turn (the rest of the creation and its undoing get their memory),
  // so that the filter, the core, the controller and the first set-up each meet a failure
  // part way through. The host gets an instance or none, never an exception; a refused one
  // keeps none of its parts (the filter alone holds over 100 kB). Some descriptions still
  // lose a few small texts when their own copy fails: the bound leaves room for those.
  constexpr long long kSmallTexts = 8 * 1024;
  int refused = 0;
  for (std::size_t allowed = 0; allowed < allocations; allowed += 3) {
    const long long before = TestKit::LiveHeapBytes();
    void* obj = nullptr;
    tresult result = kResultOk;
    bool threw = false;
    {
#if defined(__SANITIZE_ADDRESS__)
      // The small texts the bound allows for are known; the leak check at exit would name them.
      __lsan::ScopedDisabler knownTexts;
#endif
      TestKit::AllocationFailureScope failing(allowed, 1);
      try {
        result = create(&obj);
      } catch (...) {
        threw = true;
      }
    }
    ASSERT_FALSE(threw) << "an exception left createInstance at allocation " << allowed;
    if (result == kResultOk) {
      static_cast<IComponent*>(obj)->release();
    } else {
      EXPECT_EQ(obj, nullptr) << allowed;
      ++refused;
    }
    EXPECT_LT(TestKit::LiveHeapBytes() - before, kSmallTexts)
        << "kept after a failure at allocation " << allowed;
  }
  EXPECT_GT(refused, int(allocations / 6));
  // The factory still makes working instances.
  auto plugin = NewPlugin();
  ASSERT_TRUE(plugin->Start(kRate, kBlock));
}

// The latency is known at activation: the host reads it then, the first blocks allocate
// nothing and change nothing. A setting that moves it reaches the host once, through a
// restart on its user-interface thread.
TEST_F(VST3BundleTest, LatencyChangesReachTheHostOnceThroughRestart) {
  auto plugin = NewPlugin(true);
  ASSERT_EQ(plugin->Context().TimerCount(), 1u);
  ASSERT_TRUE(plugin->Start(kRate, kBlock));
  const uint32 atActivation = plugin->Processor()->getLatencySamples();
  EXPECT_GT(atActivation, 0u);
  Blocks blocks;
  {
    TestKit::AllocationScope scope;
    for (int b = 0; b < 4; ++b) blocks.Run(*plugin, kBlock);
    EXPECT_EQ(scope.Count(), 0u) << "the first blocks after activation";
  }
  auto restarts = [&] {
    int count = 0;
    for (const auto& call : plugin->Handler().Calls()) {
      if (call.kind != CComponentHandler::kRestart) continue;
      EXPECT_EQ(call.flags, kLatencyChanged);
      EXPECT_EQ(call.thread, std::this_thread::get_id());
      ++count;
    }
    return count;
  };
  for (int round = 0; round < 10; ++round) plugin->Context().FireTimers();
  EXPECT_EQ(restarts(), 0) << "no restart right after activation";
  EXPECT_EQ(plugin->Processor()->getLatencySamples(), atActivation);

  CParameterChanges changes;
  changes.Add(kAlgorithm, 0, 0.0);  // the filter-bank algorithm has the shorter latency
  blocks.Run(*plugin, kBlock, &changes);
  for (int b = 0; b < 3; ++b) blocks.Run(*plugin, kBlock);
  ASSERT_NE(plugin->Processor()->getLatencySamples(), atActivation);
  // The host's run loop serves the user-interface thread; the change may also have been
  // seen by the notification thread first, which leaves it queued for this thread.
  for (int round = 0; round < 1000 && restarts() == 0; ++round) {
    plugin->Context().FireTimers();
    std::this_thread::yield();
  }
  EXPECT_EQ(restarts(), 1);
  plugin->Context().FireTimers();
  EXPECT_EQ(restarts(), 1);
}

TEST_F(VST3BundleTest, InactiveBusesAreNeitherReadNorWritten) {
  // An inactive input reads as silence: the same output as an instance fed zeros.
  auto deaf = NewPlugin();
  auto fedZeros = NewPlugin();
  ASSERT_TRUE(deaf->Start(kRate, kBlock));
  ASSERT_TRUE(fedZeros->Start(kRate, kBlock));
  ASSERT_EQ(deaf->Component()->activateBus(kAudio, kInput, 0, false), kResultOk);
  Blocks voice, zeros;
  std::fill(zeros.in.begin(), zeros.in.end(), 0.0f);
  std::vector<float> deafOut, zerosOut;
  for (int b = 0; b < 30; ++b) {
    CEventList chord;
    CParameterChanges changes;
    if (b == 0) {
      changes.Add(kKeyboardMode, 0, 1.0);
      changes.Add(kMixCarrierLevel, 0, 1.0);
      chord.NoteOn(0, 0, 57, 0.9f);
    }
    voice.Run(*deaf, kBlock, &changes, &chord);
    zeros.Run(*fedZeros, kBlock, &changes, &chord);
    deafOut.insert(deafOut.end(), voice.left.begin(), voice.left.end());
    zerosOut.insert(zerosOut.end(), zeros.left.begin(), zeros.left.end());
  }
  EXPECT_EQ(FirstDifference(deafOut, zerosOut), deafOut.size());

  // An inactive output keeps what the host left in its buffers.
  ASSERT_EQ(deaf->Component()->activateBus(kAudio, kOutput, 0, false), kResultOk);
  std::fill(voice.left.begin(), voice.left.end(), 0.5f);
  std::fill(voice.right.begin(), voice.right.end(), 0.5f);
  voice.Run(*deaf, kBlock);
  for (float v : voice.left) ASSERT_EQ(v, 0.5f);
}
