// The adapter's parts in-process: version numbers, transport answers, the MIDI output record,
// the silent path, host calls handed to the user-interface thread, latency changes, the chosen
// configuration and outputs the host has no buffer for.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "adapters/vst2/VSTEntry.h"
#include "adapters/vst2/VSTPlug.h"
#include "adapters/vst2/VSTTransport.h"
#include "audio/dsp/MIDIEvent.h"
#include "testing/StateCases.h"
#include "tests/platform/TempTree.h"

namespace {

using namespace Wexel::Vst2;
using WexelExt::VSTPlugin::CVSTPlug;

// The calling thread is kept with each call, because several tests check where a call came from as
// well as that it came.
struct Call {
  VstInt32 opcode;
  VstInt32 index;
  float opt;
  std::thread::id thread;
};

// The host of every effect made here.
struct Recorder {
  // The callback can run on the test's own thread, an editor thread or a timer thread, so the list
  // and the counter change under this lock.
  std::mutex lock;
  std::vector<Call> calls;
  // The callback hands out the address of this member, so a field changed here is what the next
  // request for the time finds.
  VstTimeInfo time{};
  // While false, the callback answers a time request with 0, as a host without time information
  // does.
  bool sendsTime = true;
  int timeRequests = 0;

  // One instance for the process: the host callback is a plain function whose only link to a test
  // is this static. State therefore carries over from test to test unless it is cleared.
  static Recorder& Get() {
    static Recorder recorder;
    return recorder;
  }
  // Copies the matching calls and leaves them recorded. A second Take of the same opcode returns
  // them again, so "still one call" can be checked without keeping a count; Clear is what empties
  // the list.
  std::vector<Call> Take(VstInt32 opcode) {
    std::lock_guard<std::mutex> guard(lock);
    std::vector<Call> taken;
    for (const Call& call : calls)
      if (call.opcode == opcode) taken.push_back(call);
    return taken;
  }
  // Leaves time and sendsTime as they are, so a test that switches sendsTime off has to switch it
  // on again.
  void Clear() {
    std::lock_guard<std::mutex> guard(lock);
    calls.clear();
    timeRequests = 0;
  }
  static VstIntPtr Callback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void* ptr, float opt) {
    Recorder& self = Get();
    std::lock_guard<std::mutex> guard(self.lock);
    // Time requests are counted apart and return before the recording below, so they never appear
    // in calls.
    if (opcode == audioMasterGetTime) {
      ++self.timeRequests;
      return self.sendsTime ? reinterpret_cast<VstIntPtr>(&self.time) : 0;
    }
    self.calls.push_back({opcode, index, opt, std::this_thread::get_id()});
    // 2400 is how a host announces VST 2.4. An answer of 0 would leave the effect uncreated, as
    // the module tests show.
    if (opcode == audioMasterVersion) return 2400;
    // Of all capabilities this host admits to sending time information and nothing else; a null
    // text gets 0.
    if (opcode == audioMasterCanDo)
      return ptr && std::strcmp(static_cast<char*>(ptr), "sendVstTimeInfo") == 0;
    return 1;
  }
};

class VST2AdapterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { WexelTest::ProcessHome(); }
  // The record is emptied before the effect is made, so calls from its creation are still in it
  // when a test body starts. Tests that count calls clear it again after Start.
  void SetUp() override {
    Recorder::Get().Clear();
    m_plug = WexelExt::VSTPlugin::DescribeVSTPlugin(&Recorder::Callback);
    ASSERT_NE(m_plug, nullptr);
  }
  // TearDown also runs when the assertion in SetUp failed, hence the null check. By VST2
  // convention effClose makes the effect destroy itself, so no delete follows and m_plug must not
  // be used afterwards.
  void TearDown() override {
    if (m_plug) m_plug->getAeffect()->dispatcher(m_plug->getAeffect(), effClose, 0, 0, nullptr, 0.0f);
  }
  // Goes through the function pointer in AEffect, the same door a host uses, so whatever the
  // adapter does around a host call happens here too.
  VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0) {
    return m_plug->getAeffect()->dispatcher(m_plug->getAeffect(), opcode, index, value, ptr, opt);
  }
  // Follows the order a VST2 host keeps: the rate and the largest block are announced while the
  // effect is off, and effMainsChanged with 1 then turns it on.
  void Start(VstInt32 block = 256) {
    Dispatch(effOpen);
    Dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    Dispatch(effSetBlockSize, 0, block);
    Dispatch(effMainsChanged, 0, 1);
  }
  // Feeds one constant to both inputs on the calling thread and drops the output. A value of 0
  // makes a silent block, 0.1 an audible one.
  void Block(float value, VstInt32 frames = 256) {
    std::vector<float> a(std::size_t(frames), value), b(std::size_t(frames), value),
        l(static_cast<std::size_t>(frames)), r(static_cast<std::size_t>(frames));
    float* in[2] = {a.data(), b.data()};
    float* out[2] = {l.data(), r.data()};
    m_plug->processReplacing(in, out, frames);
  }

  CVSTPlug* m_plug = nullptr;
};

// A lone major number counts thousands, so "2" gives 2000. Text without a leading number, empty
// text and null all give 0. The first case's 4003 is also the answer the module tests expect from
// effGetVendorVersion.
TEST(VST2VersionNumber, DottedPiecesWeighDownFromThousands) {
  const std::pair<const char*, VstInt32> cases[] = {{"4.0.3 Build 88 (3c3efeba)", 4003},
                                                    {"4.1.3", 4130},
                                                    {"2", 2000},
                                                    {"1.10", 1100},
                                                    {"3.05", 3050},
                                                    {"x.y", 0},
                                                    {"", 0},
                                                    {nullptr, 0}};
  for (const auto& [text, number] : cases)
    EXPECT_EQ(CVSTPlug::ParseVersionNumber(text), number) << (text ? text : "(null)");
}

TEST(VST2Transport, AnswersFromTheHostsTimeInfoAskedOncePerBlock) {
  Recorder& host = Recorder::Get();
  host.Clear();
  // A bare effect base with the recorder as its host is enough here; no filter or plug-in is
  // created.
  CVstEffectBase effect(&Recorder::Callback, 1, 1);
  host.time = VstTimeInfo{};
  // Halves round away from zero: -2.5 must give -3 and, further down, 2.5 must give 3. Truncation
  // would give -2, and so would floor(x + 0.5).
  host.time.samplePos = -2.5;
  host.time.sampleRate = 48000.0;
  host.time.tempo = 97.0;
  host.time.smpteFrameRate = 3;
  // VST2 counts this offset in subframes, 80 to a frame, so 160 is expected back as 2.0 frames.
  host.time.smpteOffset = 160;
  // The flags for the time signature and the quarter-note position stay clear, so their getters
  // have to answer 0 whatever the fields hold.
  host.time.flags = kVstTempoValid | kVstSmpteValid | kVstTransportPlaying;
  {
    WexelExt::VSTPlugin::CVSTTransportInfo transport(effect);
    EXPECT_EQ(host.timeRequests, 0) << "asked only when the filter asks";
    EXPECT_EQ(transport.GetPositionInSamples(), -3);
    EXPECT_EQ(transport.GetTempo(), 97.0);
    EXPECT_TRUE(transport.IsPlaying());
    EXPECT_FALSE(transport.IsRecording());
    EXPECT_EQ(transport.GetFrameRate(), 5);
    EXPECT_EQ(transport.GetSMPTEOffset(), 2.0);
    EXPECT_EQ(transport.GetTimeSigNumerator(), 0) << "its validity flag is clear";
    EXPECT_EQ(transport.GetPositionInQuarterNotes(), 0.0);
    // All the getters above shared one request: the answer is fetched at the first question and
    // kept for the life of the object.
    EXPECT_EQ(host.timeRequests, 1);
  }
  host.time.samplePos = 2.5;
  // A new object asks the host again, so the changed position is seen.
  EXPECT_EQ(WexelExt::VSTPlugin::CVSTTransportInfo(effect).GetPositionInSamples(), 3);
  host.sendsTime = false;
  WexelExt::VSTPlugin::CVSTTransportInfo none(effect);
  EXPECT_EQ(none.GetTempo(), 0.0);
  EXPECT_FALSE(none.IsPlaying());
  EXPECT_EQ(none.GetPositionInSamples(), 0);
  // Clear does not restore this, and the recorder is shared with the tests that follow.
  host.sendsTime = true;

  // The codes are not the host's values shifted by one: 3 gives 5, 4 gives 4, and 6 and 7 share
  // code 1 with 0. Values outside 0 to 11, negative ones included, give 0.
  const std::pair<VstInt32, int> rates[] = {{0, 1},  {1, 2},  {2, 3},  {3, 5}, {4, 4},  {5, 6},
                                            {6, 1},  {7, 1},  {8, 7},  {9, 8}, {10, 9}, {11, 10},
                                            {12, 0}, {13, 0}, {14, 0}, {-1, 0}};
  for (const auto& [value, code] : rates)
    EXPECT_EQ(WexelExt::VSTPlugin::CVSTTransportInfo::FrameRateCode(value), code) << value;
}

TEST(VST2MIDITarget, TakesAtMost2048EventsPerBlock) {
  Wexel::Vst2::CVstEventBuffer buffer(WexelExt::VSTPlugin::kMaxBlockEvents);
  WexelExt::VSTPlugin::CVSTMIDITarget target(*buffer.Events());
  Wexel::Audio::MIDI::CMIDIEvent event;
  event.GetData()[0] = 0x90;
  event.GetData()[1] = 60;
  event.GetData()[2] = 99;
  // The fraction is cut off, not rounded: 12.7 has to arrive as frame 12.
  event.SetTime(12.7);
  ASSERT_TRUE(target.SendEvent(event));
  const auto* first = reinterpret_cast<const VstMidiEvent*>(buffer.Events()->events[0]);
  EXPECT_EQ(first->type, kVstMidiType);
  // 32 is the size of a VstMidiEvent, which a host reads to know how much of the record is valid.
  EXPECT_EQ(first->byteSize, 32);
  EXPECT_EQ(first->deltaFrames, 12);
  EXPECT_EQ(std::uint8_t(first->midiData[2]), 99);
  // Starts at 1 because the first event is already in the buffer; the loop fills it exactly to the
  // limit.
  for (int i = 1; i < WexelExt::VSTPlugin::kMaxBlockEvents; ++i) ASSERT_TRUE(target.SendEvent(event));
  EXPECT_FALSE(target.SendEvent(event)) << "the 2049th";
  // Setting the count back by one leaves a single free place. Of the three events sent, the first
  // fits and the second is refused, so the count ends at the limit and the call reports failure.
  buffer.Events()->numEvents = WexelExt::VSTPlugin::kMaxBlockEvents - 1;
  Wexel::Audio::MIDI::CMIDIEvent list[3];
  Wexel::Audio::MIDI::CMIDIEventCollection three(3, list);
  EXPECT_FALSE(target.SendEvents(three));
  EXPECT_EQ(buffer.Events()->numEvents, WexelExt::VSTPlugin::kMaxBlockEvents) << "stops at the refusal";
}

TEST_F(VST2AdapterTest, SilentInputTakesTheSilentPathUntilOneSampleIsAudible) {
  Start();
  const std::uint64_t before = m_plug->GetSilentBlockCount();
  Block(0.0f);
  EXPECT_EQ(m_plug->GetSilentBlockCount(), before + 1);
  std::vector<float> a(256, 0.0f), b(256, 0.0f), l(256), r(256);
  // One sample, late in the block and in the second channel alone: a check that looked at the
  // first channel or the start of the block would still call this silent.
  b[200] = 2e-10f;
  float* in[2] = {a.data(), b.data()};
  float* out[2] = {l.data(), r.data()};
  m_plug->processReplacing(in, out, 256);
  EXPECT_EQ(m_plug->GetSilentBlockCount(), before + 1) << "2e-10 is above the threshold";
}

TEST_F(VST2AdapterTest, EditsFromAnotherThreadReachTheHostOnItsUserInterfaceThread) {
  Start();
  Recorder::Get().Clear();
  auto& param = m_plug->GetCore().GetInputParamValues()->GetAt(1);
  std::thread editor([&] {
    param.BeginCapture();
    param.SetValue(3.0);
    param.SetValue(4.0);
    param.EndCapture();
  });
  // Joining first makes the next check independent of timing: the whole gesture is over, and still
  // nothing may have reached the host.
  editor.join();
  EXPECT_TRUE(Recorder::Get().Take(audioMasterBeginEdit).empty()) << "nothing from the other thread";
  // Any host call on the user-interface thread delivers what is waiting. This one is used because
  // it changes no parameter itself.
  Dispatch(effGetVendorVersion);
  const auto begins = Recorder::Get().Take(audioMasterBeginEdit);
  const auto values = Recorder::Get().Take(audioMasterAutomate);
  const auto ends = Recorder::Get().Take(audioMasterEndEdit);
  ASSERT_EQ(begins.size(), 1u);
  ASSERT_EQ(values.size(), 1u) << "values of one gesture coalesce";
  ASSERT_EQ(ends.size(), 1u);
  for (const auto* call : {&begins[0], &values[0], &ends[0]}) {
    EXPECT_EQ(call->index, 1);
    EXPECT_EQ(call->thread, std::this_thread::get_id());
  }
  // SetValue takes the parameter's own units while the host gets the 0 to 1 form, so the
  // comparison is with getParameter and not with 4.0.
  EXPECT_NEAR(values[0].opt, m_plug->getParameter(1), 1e-6) << "the last value";

  // On the user-interface thread itself the calls go at once, in order.
  Recorder::Get().Clear();
  param.BeginCapture();
  param.SetValue(1.0);
  param.EndCapture();
  std::vector<VstInt32> order;
  // Reads the list directly because Take filters by opcode and would lose the order between the
  // three kinds.
  for (const Call& call : Recorder::Get().calls) order.push_back(call.opcode);
  EXPECT_EQ(order, (std::vector<VstInt32>{audioMasterBeginEdit, audioMasterAutomate, audioMasterEndEdit}));

  // A gesture that changes nothing (a plain click) reaches the host not at all.
  Recorder::Get().Clear();
  // The value is already 1.0. BeginEdit must therefore wait for a real change; sent at
  // BeginCapture, it would show up here.
  param.BeginCapture();
  param.SetValue(1.0);
  param.EndCapture();
  for (VstInt32 gesture : {audioMasterBeginEdit, audioMasterAutomate, audioMasterEndEdit})
    EXPECT_TRUE(Recorder::Get().Take(gesture).empty()) << gesture;
}

TEST_F(VST2AdapterTest, LatencyChangeReachesTheHostOnceAfterTheBlock) {
  Start();
  for (int b = 0; b < 4; ++b) Block(0.1f);
  const VstInt32 before = m_plug->getAeffect()->initialDelay;
  Recorder::Get().Clear();
  m_plug->setParameter(7, 0.0f);  // the filter-bank algorithm has the shorter latency
  for (int b = 0; b < 4; ++b) Block(0.1f);
  // The new delay already stands in the effect's record while the call that tells the host about
  // it is still owed.
  ASSERT_NE(m_plug->getAeffect()->initialDelay, before);
  EXPECT_TRUE(Recorder::Get().Take(audioMasterIOChanged).empty()) << "never from the audio thread";
  // One tick of the timer, then any call on the user-interface thread.
  std::thread timer([&] { m_plug->OnTimer(); });
  timer.join();
  Dispatch(effEditIdle);
  auto changed = Recorder::Get().Take(audioMasterIOChanged);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].thread, std::this_thread::get_id());
  m_plug->OnTimer();
  Dispatch(effEditIdle);
  // Take does not remove calls, so the one found is the call already seen above; a second tick and
  // a second idle call added none.
  EXPECT_EQ(Recorder::Get().Take(audioMasterIOChanged).size(), 1u) << "once per change";

  // Without a user-interface call the timer sends it itself after its grace ticks.
  Recorder::Get().Clear();
  m_plug->setParameter(7, 1.0f);
  for (int b = 0; b < 4; ++b) Block(0.1f);
  std::thread ticks([&] {
    // Runs three ticks more than the grace count, which shows both that the timer does send the
    // call and that it does not repeat it.
    for (int t = 0; t <= WexelExt::VSTPlugin::CVSTHostCalls::kIOChangedGraceTicks + 2; ++t) m_plug->OnTimer();
  });
  ticks.join();
  EXPECT_EQ(Recorder::Get().Take(audioMasterIOChanged).size(), 1u);
}

// Bank and program chunks alike: a state is refused (0, the old state kept, the host told
// nothing) or applied whole (1, the host asked once to read the values back, no gesture: hosts
// in touch or latch mode would write automation).
TEST_F(VST2AdapterTest, ChunksAreRefusedOrAppliedWholeAndNeverReportedAsEdits) {
  Start();
  m_plug->setParameter(3, 0.25f);
  const float saved = m_plug->getParameter(3);
  void* data = nullptr;
  // The effect hands out a pointer to its own memory and returns the size with the final zero
  // byte. The text is copied below without that byte, before anything else is asked of the effect.
  const VstInt32 size = VstInt32(Dispatch(effGetChunk, 0, 0, &data));
  ASSERT_GT(size, 1);
  const std::string good(static_cast<const char*>(data), std::size_t(size - 1));
  // The index of the chunk opcodes selects the kind: 0 is the bank, 1 the program.
  for (VstInt32 program : {0, 1}) {
    for (const auto& c : Wexel::Testing::StateCases(good)) {
      SCOPED_TRACE(std::string(c.what) + (program ? " (program)" : " (bank)"));
      // Moves the value away from the saved one, so that an applied chunk (back to 0.25) and a
      // refused one (still 0.75) can be told apart.
      m_plug->setParameter(3, 0.75f);
      const float kept = m_plug->getParameter(3);
      ASSERT_NE(kept, saved);
      // Lets calls still owed for the setParameter above go out before the record is cleared;
      // otherwise they would count against the chunk.
      Dispatch(effEditIdle);
      Recorder::Get().Clear();
      std::vector<char> chunk(c.text.begin(), c.text.end());
      chunk.push_back(0);
      EXPECT_EQ(Dispatch(effSetChunk, program, VstIntPtr(chunk.size()), chunk.data()), c.applies ? 1 : 0);
      // Gives queued calls their chance to come out, so that an empty record below means none were
      // queued.
      Dispatch(effEditIdle);
      EXPECT_NEAR(m_plug->getParameter(3), c.applies ? saved : kept, 1e-6);
      for (VstInt32 gesture : {audioMasterBeginEdit, audioMasterAutomate, audioMasterEndEdit})
        EXPECT_TRUE(Recorder::Get().Take(gesture).empty()) << gesture;
      EXPECT_EQ(Recorder::Get().Take(audioMasterUpdateDisplay).size(), c.applies ? 1u : 0u);
    }
  }
}

TEST_F(VST2AdapterTest, ConfigurationFollowsTheActiveInputs) {
  EXPECT_EQ(m_plug->ChooseIOConfiguration(), 1) << "stereo input";
  VstSpeakerArrangement in{}, out{};
  in.numChannels = 1;
  out.numChannels = 2;
  EXPECT_TRUE(m_plug->setSpeakerArrangement(&in, &out));
  EXPECT_EQ(m_plug->GetActiveInputs(), 1);
  EXPECT_EQ(m_plug->ChooseIOConfiguration(), 0) << "mono input";
  // Choosing also applies: the filter itself now runs the one-input configuration.
  EXPECT_EQ(m_plug->GetCore().GetFilter()->GetCurrentIOConfiguration()->GetInputs().GetCount(), 1);
}

TEST_F(VST2AdapterTest, OutputsTheHostHasNoBufferForAreNeverWritten) {
  VstSpeakerArrangement in{}, out{};
  in.numChannels = 2;
  out.numChannels = 1;
  m_plug->setSpeakerArrangement(&in, &out);
  Start();
  // The host declares one output but the array still carries a second, valid pointer. A stray
  // write then shows as a changed 7.0.
  std::vector<float> a(256, 0.2f), b(256, 0.2f), l(256), canary(256, 7.0f);
  float* inputs[2] = {a.data(), b.data()};
  float* outputs[2] = {l.data(), canary.data()};
  for (int i = 0; i < 8; ++i) m_plug->processReplacing(inputs, outputs, 256);
  EXPECT_TRUE(std::all_of(canary.begin(), canary.end(), [](float x) { return x == 7.0f; }));
}

TEST_F(VST2AdapterTest, SettingTheSameValueRaisesNoEvent) {
  struct Counter : Wexel::Core::ICommand {
    int changes = 0;
    void Execute() override { ++changes; }
  } count;
  auto& param = m_plug->GetCore().GetInputParamValues()->GetAt(2);
  param.GetValueChangedEvents().AddListener(&count);
  m_plug->setParameter(2, 0.3f);
  m_plug->setParameter(2, 0.3f);
  EXPECT_EQ(count.changes, 1);
  // The listener lives on this stack frame and the effect until TearDown, so it has to be taken
  // off before the test returns.
  param.GetValueChangedEvents().RemoveListener(&count);
}

}  // namespace
