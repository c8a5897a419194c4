// The bundle's state documents as hosts hand them back (restored without an edit, foreign or
// damaged ones refused, ranges held), and instances under large blocks and hostile automation.
#include "adapters/vst3/VST3StateChunk.h"
#include "testing/StateCases.h"
#include "tests/adapters/vst3/VST3BundleFixture.h"

using namespace VST3BundleTesting;

namespace {

std::string ChunkText(const std::vector<char>& chunk) { return std::string(chunk.data() + 4); }

std::vector<char> TextChunk(const std::string& text) {
  std::vector<char> chunk(4);
  const auto length = std::uint32_t(text.size() + 1);
  std::memcpy(chunk.data(), &length, 4);
  chunk.insert(chunk.end(), text.begin(), text.end());
  chunk.push_back(0);
  return chunk;
}

// The text with the first `from` after `after` replaced by `to`.
std::string Edited(std::string text, const std::string& after, const std::string& from,
                   const std::string& to) {
  const std::size_t at = text.find(from, text.find(after));
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The value text of key="..." inside the element that `after` starts.
std::string Attribute(const std::string& text, const std::string& after, const std::string& key) {
  const std::size_t at = text.find(" " + key + "=\"", text.find(after));
  if (at == std::string::npos) return "";
  const std::size_t start = at + key.size() + 3;
  return text.substr(start, text.find('"', start) - start);
}

}  // namespace

// A restored state is no edit of the user's: no gesture, no perform edit, no dirty mark,
// whether values change or not; the host hears of the new values through one restart.
TEST_F(VST3BundleTest, StateRestoreIsNoEditAndTellsTheHostOnce) {
  auto source = NewPlugin();
  ASSERT_TRUE(source->Start(kRate, kBlock));
  Blocks blocks;
  CParameterChanges changes;
  changes.Add(kMixVoiceLevel, 0, 0.8);
  ASSERT_EQ(blocks.Run(*source, kBlock, &changes), kResultOk);
  std::vector<char> state;
  ASSERT_EQ(source->GetState(state), kResultOk);

  auto target = NewPlugin();
  ASSERT_TRUE(target->Start(kRate, kBlock));
  for (int pass = 0; pass < 2; ++pass) {  // values change, then they stay as they are
    target->Handler().ClearCalls();
    ASSERT_EQ(target->SetState(state), kResultOk);
    const auto calls = target->Handler().Calls();
    ASSERT_EQ(calls.size(), 1u) << "pass " << pass;
    EXPECT_EQ(calls[0].kind, CComponentHandler::kRestart);
    EXPECT_EQ(calls[0].flags, kParamValuesChanged);
    EXPECT_DOUBLE_EQ(target->Controller()->getParamNormalized(kMixVoiceLevel), 0.8);
  }
  // A refused state tells the host nothing.
  target->Handler().ClearCalls();
  EXPECT_EQ(target->SetState(TextChunk("<Foo version=\"1\"/>")), kInvalidArgument);
  EXPECT_TRUE(target->Handler().Calls().empty());
}

// The states every format is given: refused (an error, the old state kept, the host told
// nothing) or applied whole (one restart, no gesture); the controller takes its state from the
// component and changes nothing on its own.
TEST_F(VST3BundleTest, StatesAreRefusedOrAppliedWholeAndNeverReportedAsEdits) {
  auto plugin = NewPlugin();
  ASSERT_TRUE(plugin->Start(kRate, kBlock));
  Blocks blocks;
  CParameterChanges changes;
  changes.Add(kMixVoiceLevel, 0, 0.6);
  blocks.Run(*plugin, kBlock, &changes);
  std::vector<char> good;
  ASSERT_EQ(plugin->GetState(good), kResultOk);
  for (const auto& c : Wexel::Testing::StateCases(ChunkText(good))) {
    SCOPED_TRACE(c.what);
    changes.Clear();
    changes.Add(kMixVoiceLevel, 0, 0.2);
    blocks.Run(*plugin, kBlock, &changes);
    std::vector<char> before;
    ASSERT_EQ(plugin->GetState(before), kResultOk);
    plugin->Handler().ClearCalls();
    EXPECT_EQ(plugin->SetState(TextChunk(c.text)), c.applies ? kResultOk : kInvalidArgument);
    const auto calls = plugin->Handler().Calls();
    ASSERT_EQ(calls.size(), c.applies ? 1u : 0u);
    if (c.applies) {
      EXPECT_EQ(calls[0].kind, CComponentHandler::kRestart);
      EXPECT_EQ(calls[0].flags, kParamValuesChanged);
    }
    EXPECT_NEAR(plugin->Controller()->getParamNormalized(kMixVoiceLevel), c.applies ? 0.6 : 0.2, 1e-9);
    std::vector<char> after;
    ASSERT_EQ(plugin->GetState(after), kResultOk);
    EXPECT_EQ(after, c.applies ? good : before);
    CMemoryStream stream(TextChunk(c.text));
    EXPECT_EQ(plugin->Controller()->setComponentState(&stream), kNotImplemented);
    EXPECT_TRUE(plugin->Handler().Calls().size() == calls.size());
  }
}

// Only a document of ours whose version this reader knows is a state, and its integer
// keys are whole integers: anything else is refused and the state kept.
TEST_F(VST3BundleTest, ForeignDocumentsAndUnknownVersionsAreRefused) {
  auto plugin = NewPlugin();
  ASSERT_TRUE(plugin->Start(kRate, kBlock));
  Blocks blocks;
  CParameterChanges changes;
  changes.Add(kMixVoiceLevel, 0, 0.6);
  blocks.Run(*plugin, kBlock, &changes);
  std::vector<char> good;
  ASSERT_EQ(plugin->GetState(good), kResultOk);
  const std::string text = ChunkText(good);
  ASSERT_EQ(Attribute(text, "<Preset", "version"), "4");
  const std::string channel = Attribute(text, "<Preset", "MIDIProgramChangeChannel");
  ASSERT_FALSE(channel.empty());
  const std::string channelKey = "MIDIProgramChangeChannel=\"" + channel + "\"";
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"another root", "<Foo version=\"1\"/>"},
      {"settings text", "<GlobalSettings version=\"1\" outputRefreshRate=\"50\"/>"},
      {"our root, another element's name", Edited(text, "<Preset", "<Preset", "<Presets")},
      {"newer version", Edited(text, "<Preset", "version=\"4\"", "version=\"5\"")},
      {"negative version", Edited(text, "<Preset", "version=\"4\"", "version=\"-1\"")},
      {"fractional version", Edited(text, "<Preset", "version=\"4\"", "version=\"4.5\"")},
      {"hexadecimal version", Edited(text, "<Preset", "version=\"4\"", "version=\"0x10\"")},
      {"fractional channel", Edited(text, "<Preset", channelKey, "MIDIProgramChangeChannel=\"4.5\"")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plugin->SetState(TextChunk(c.text)), kInvalidArgument) << c.what;
    std::vector<char> after;
    ASSERT_EQ(plugin->GetState(after), kResultOk);
    EXPECT_EQ(after, good) << c.what;
  }
}

// A state is read whole, clamped to each parameter's range and applied at once: a value
// beyond the range is held to it, a key an older state lacks gives the default, and a
// value that does not read refuses the state with every parameter kept.
TEST_F(VST3BundleTest, StateIsAppliedWholeAndHeldToTheRanges) {
  auto plugin = NewPlugin();
  ASSERT_TRUE(plugin->Start(kRate, kBlock));
  Blocks blocks;
  CParameterChanges changes;
  changes.Add(kMixVoiceLevel, 0, 0.6);
  changes.Add(kMixVocoderLevel, 0, 0.3);
  blocks.Run(*plugin, kBlock, &changes);
  std::vector<char> good;
  ASSERT_EQ(plugin->GetState(good), kResultOk);
  const std::string text = ChunkText(good);
  const std::string voice = " p3=\"" + Attribute(text, "<inputParams", "p3") + "\"";
  const std::string vocoder = " p4=\"" + Attribute(text, "<inputParams", "p4") + "\"";

  ASSERT_EQ(plugin->SetState(TextChunk(Edited(text, "<inputParams", voice, " p3=\"1e308\""))), kResultOk);
  EXPECT_DOUBLE_EQ(plugin->Controller()->getParamNormalized(kMixVoiceLevel), 1.0);
  std::vector<char> saved;
  ASSERT_EQ(plugin->GetState(saved), kResultOk);
  EXPECT_EQ(ChunkText(saved).find("1e308"), std::string::npos);
  EXPECT_EQ(ChunkText(saved).find("1e+308"), std::string::npos);

  ASSERT_EQ(plugin->SetState(good), kResultOk);
  ASSERT_EQ(plugin->SetState(TextChunk(Edited(text, "<inputParams", vocoder, ""))), kResultOk);
  EXPECT_NEAR(plugin->Controller()->getParamNormalized(kMixVoiceLevel), 0.6, 1e-9);
  auto fresh = NewPlugin();
  EXPECT_DOUBLE_EQ(plugin->Controller()->getParamNormalized(kMixVocoderLevel),
                   fresh->Controller()->getParamNormalized(kMixVocoderLevel));

  ASSERT_EQ(plugin->SetState(good), kResultOk);
  const std::string damaged =
      Edited(Edited(text, "<inputParams", voice, " p3=\"0.1\""), "<inputParams", vocoder, " p4=\"abc\"");
  EXPECT_EQ(plugin->SetState(TextChunk(damaged)), kInvalidArgument);
  std::vector<char> after;
  ASSERT_EQ(plugin->GetState(after), kResultOk);
  EXPECT_EQ(after, good);
}

// A host's large maximum block runs in pieces of the plug-in's internal ceiling: an
// instance's memory does not grow with the host's maximum, and the output is the same.
TEST_F(VST3BundleTest, LargeHostMaximumsRunInPiecesOfTheInternalCeiling) {
  auto heapOfInstance = [](int32 maxBlock) {
    const long long before = TestKit::LiveHeapBytes();
    auto plugin = NewPlugin();
    EXPECT_TRUE(plugin->Start(kRate, maxBlock));
    return TestKit::LiveHeapBytes() - before - (long long)plugin->HostBufferBytes();
  };
  heapOfInstance(1024);  // what the process makes once, on its first instance
  const long long atCeiling = heapOfInstance(1024);
  EXPECT_LT(double(heapOfInstance(8192)), 1.1 * double(atCeiling)) << "at the ceiling: " << atCeiling;

  auto ceiling = NewPlugin();
  auto large = NewPlugin();
  ASSERT_TRUE(ceiling->Start(kRate, 1024));
  ASSERT_TRUE(large->Start(kRate, 8192));
  const int32 block = 8192;
  Blocks a(block), b(block);
  for (int round = 0; round < 3; ++round) {
    CEventList eventsA, eventsB;
    CParameterChanges changesA, changesB;
    if (round == 0) {
      for (auto* events : {&eventsA, &eventsB}) events->NoteOn(3000, 0, 57, 0.9f);
      for (auto* changes : {&changesA, &changesB}) {
        changes->Add(kKeyboardMode, 0, 1.0);
        changes->Add(kMixVoiceLevel, 5000, 0.7);
      }
    }
    ASSERT_EQ(a.Run(*ceiling, block, &changesA, &eventsA), kResultOk);
    ASSERT_EQ(b.Run(*large, block, &changesB, &eventsB), kResultOk);
    EXPECT_EQ(FirstDifference(a.left, b.left), a.left.size()) << "round " << round;
  }
}

// Eight instances at once, each on its own audio thread under hostile automation (every
// parameter moved three times a block to the ends, beyond them and to NaN), while another
// thread saves every instance's state and restores it into the next, and now and then hands
// one a damaged state. A bounded number of blocks: run under the tsan preset it shows the
// instances share nothing unguarded. Every output sample stays finite.
TEST_F(VST3BundleTest, EightInstancesUnderHostileAutomationWithStatesFromAnotherThread) {
  constexpr int kInstances = 8;
  constexpr int kBlocks = 150;
  std::vector<std::unique_ptr<CPlugin>> plugins;
  for (int i = 0; i < kInstances; ++i) {
    plugins.push_back(NewPlugin());
    ASSERT_TRUE(plugins.back() && plugins.back()->Start(kRate, kBlock));
  }
  std::atomic<int> running{kInstances};
  std::atomic<bool> finite{true};
  std::vector<std::thread> audio;
  for (int i = 0; i < kInstances; ++i) {
    audio.emplace_back([&, i] {
      Blocks blocks;
      CParameterChanges changes;
      const double values[] = {0.0, 1.0, 0.5, -3.0, 7.0, std::nan(""), 1e-30, 0.999};
      for (int b = 0; b < kBlocks; ++b) {
        changes.Clear();
        for (ParamID id = 0; id < ParamID(kInputs); ++id)
          for (int32 point = 0; point < 3; ++point)
            changes.Add(id, point * (kBlock / 2 - 1), values[std::size_t(b + i + int(id) + point) % 8]);
        if (b % 50 == 0) changes.Add(kBypass, 0, 0.0);
        blocks.Run(*plugins[std::size_t(i)], kBlock, &changes);
        for (float v : blocks.left)
          if (!std::isfinite(v)) finite.store(false);
      }
      running.fetch_sub(1);
    });
  }
  std::thread states([&] {
    std::vector<char> bytes;
    for (int round = 0; running.load() > 0 && round < 400; ++round) {
      CPlugin& from = *plugins[std::size_t(round % kInstances)];
      CPlugin& to = *plugins[std::size_t((round + 1) % kInstances)];
      if (from.GetState(bytes) != kResultOk) continue;
      if (round % 7 == 3) bytes.resize(bytes.size() / 2);
      to.SetState(bytes);
    }
  });
  for (auto& thread : audio) thread.join();
  states.join();
  EXPECT_TRUE(finite.load());
  for (auto& plugin : plugins) {
    std::vector<char> bytes;
    EXPECT_EQ(plugin->GetState(bytes), kResultOk);
    EXPECT_EQ(plugin->SetState(bytes), kResultOk);
  }
}

namespace {

// A host's stream that cannot tell its size or seek: only what it holds can be read.
class CUnsizedStream final : public IBStream {
 public:
  explicit CUnsizedStream(std::vector<char> bytes) : m_bytes(std::move(bytes)) {}
  tresult PLUGIN_API queryInterface(const TUID, void** obj) override {
    *obj = nullptr;
    return kNoInterface;
  }
  uint32 PLUGIN_API addRef() override { return 1; }
  uint32 PLUGIN_API release() override { return 1; }
  tresult PLUGIN_API read(void* buffer, int32 count, int32* read) override {
    const std::size_t n = std::min(std::size_t(count), m_bytes.size() - m_at);
    std::memcpy(buffer, m_bytes.data() + m_at, n);
    m_at += n;
    if (read) *read = int32(n);
    return kResultOk;
  }
  tresult PLUGIN_API write(void*, int32, int32*) override { return kNotImplemented; }
  tresult PLUGIN_API seek(int64, int32, int64*) override { return kNotImplemented; }
  tresult PLUGIN_API tell(int64*) override { return kNotImplemented; }

 private:
  std::vector<char> m_bytes;
  std::size_t m_at = 0;
};

std::vector<char> Announcing(std::uint32_t length, const std::string& text) {
  std::vector<char> chunk(4);
  std::memcpy(chunk.data(), &length, 4);
  chunk.insert(chunk.end(), text.begin(), text.end());
  return chunk;
}

}  // namespace

// A hosted plug-in's 50 MB chunk is about 67 MB of Base64 in the skin's saved state: the state
// saves whole, restores into another instance and saves the same again. A save has no bound of
// its own; a restore reads at most the core's bound, and a chunk over it (or longer than the
// stream) is refused with the old state kept.
TEST_F(VST3BundleTest, AStateWithAFiftyMegabyteGuestChunkSavesAndRestores) {
  auto source = NewPlugin();
  ASSERT_TRUE(source->Start(kRate, kBlock));
  std::vector<char> small;
  ASSERT_EQ(source->GetState(small), kResultOk);
  std::string text = ChunkText(small);
  const std::string skinState = "<state version=\"5\"/>";
  const std::size_t at = text.find(skinState);
  ASSERT_NE(at, std::string::npos) << text;
  std::string guest(67u << 20, 'A');
  for (std::size_t i = 0; i < guest.size(); i += 77) guest[i] = "+/09az"[(i / 77) % 6];
  text.replace(at, skinState.size(),
               "<state version=\"5\"><strings sCount=\"1\"><s0 name=\"slot\" value=\"" + guest +
                   "\"/></strings></state>");
  ASSERT_EQ(source->SetState(TextChunk(text)), kResultOk);
  std::vector<char> saved;
  ASSERT_EQ(source->GetState(saved), kResultOk) << "a large state saves";
  ASSERT_GT(saved.size(), guest.size());
  EXPECT_NE(ChunkText(saved).find(guest), std::string::npos) << "the guest's chunk whole";

  auto target = NewPlugin();
  ASSERT_TRUE(target->Start(kRate, kBlock));
  ASSERT_EQ(target->SetState(saved), kResultOk);
  std::vector<char> again;
  ASSERT_EQ(target->GetState(again), kResultOk);
  EXPECT_TRUE(again == saved) << "restored and saved again, the same state";

  // Over the bound a restore takes, whether the stream tells its size or not.
  target->Handler().ClearCalls();
  const auto over = std::uint32_t(Wexel::Audio::Plugin::kMaxStateTextBytes + 1);
  EXPECT_EQ(target->SetState(Announcing(over, ChunkText(small))), kInvalidArgument);
  CUnsizedStream unsized(Announcing(over, ChunkText(small)));
  EXPECT_EQ(target->Component()->setState(&unsized), kInvalidArgument);
  std::vector<char> kept;
  ASSERT_EQ(target->GetState(kept), kResultOk);
  EXPECT_TRUE(kept == saved) << "the old state kept";
  EXPECT_TRUE(target->Handler().Calls().empty()) << "the host told nothing";
}

// The chunk reader itself: its bound, and a stream that cannot tell its size, whose announced
// length costs only the bytes really there (pieces of 16 MiB).
TEST(VST3StateChunkTest, ARestoreReadsNoMoreThanItsBoundAndTheStreamHolds) {
  using WexelExt::VST3Plugin::ReadStateChunk;
  const std::string text(99, 'x');
  std::vector<char> read;
  CMemoryStream fits(TextChunk(text));
  EXPECT_EQ(ReadStateChunk(&fits, read, 100), kResultOk);
  EXPECT_EQ(read.size(), 100u);
  CMemoryStream over(TextChunk(text + "x"));
  EXPECT_EQ(ReadStateChunk(&over, read, 100), kInvalidArgument);
  CUnsizedStream unsizedFits(TextChunk(text));
  EXPECT_EQ(ReadStateChunk(&unsizedFits, read, 100), kResultOk);
  EXPECT_EQ(std::string(read.data()), text);
  // Announces a gigabyte and holds 99 bytes: refused once the bytes run out, without asking
  // for the gigabyte (a failing allocation of it would end the read with an exception).
  CUnsizedStream short_(Announcing(std::uint32_t(1) << 30, text));
  EXPECT_EQ(ReadStateChunk(&short_, read), kInvalidArgument);
  EXPECT_TRUE(read.empty());
}
