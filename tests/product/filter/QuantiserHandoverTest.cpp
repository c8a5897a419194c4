/*
 * Checks how a prepared quantiser passes from a worker thread to the audio thread, and how held
 * keys are replayed into a processor. SetProcessing sets the spec, a first Exchange returns false
 * and places a request, and once WaitUntilReady succeeds the next Exchange swaps the new instance
 * into the caller's pointer. An instance prepared for an older spec is dropped on the way.
 * QuantiserKeys is tested on its own: it records events and later sends on what is still held. The
 * thread count is read from /proc, which ties that test to Linux.
 */
#include "product/filter/QuantiserHandover.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "product/dsp/EventMessages.h"
#include "testing/AllocCounter.h"

using namespace SOLVARAVOCODER;
namespace Ev = Qor::Event;

namespace {

// Upper limit for a wait, 20 seconds in milliseconds. Running into it fails the test instead of
// hanging it.
constexpr int kWaitMs = 20000;

TEST(QuantiserHandover, TheWorkerPreparesOneForTheAudioThreadToTake) {
  QuantiserHandover handover;
  handover.SetProcessing({48000, 1, 256});
  // Never given a spec, so its ring pool is empty. The capacity checked at the end therefore tells
  // a prepared instance from this one.
  auto current = std::make_unique<QuantiserHandover::Quantiser>();
  const auto* unprepared = current.get();
  EXPECT_EQ(current->GetRingPool().Capacity(), 0u);

  // Asking and taking allocate nothing on the calling thread.
  {
    // Counts within this block alone, so the allocations made by the set-up around it do not
    // matter.
    TestKit::AllocationScope counter;
    EXPECT_FALSE(handover.Exchange(current));
    EXPECT_EQ(counter.Count(), 0u);
  }
  // A failed exchange leaves the caller's instance in place, so the audio thread can go on using
  // it until a prepared one arrives.
  EXPECT_EQ(current.get(), unprepared);
  ASSERT_TRUE(handover.WaitUntilReady(kWaitMs));
  {
    TestKit::AllocationScope counter;
    EXPECT_TRUE(handover.Exchange(current));
    EXPECT_EQ(counter.Count(), 0u);
  }
  // Compares addresses only. The earlier object has been given away by now and must not be read
  // through this pointer.
  EXPECT_NE(current.get(), unprepared);
  EXPECT_EQ(current->GetSpec().sampleRate, 48000);
  EXPECT_EQ(current->GetSpec().maxBlockSize, 256u);
  EXPECT_EQ(current->GetSynth().GetNumVoices(), 64u);
  EXPECT_EQ(current->GetRingPool().Capacity(), QuantiserHandover::Quantiser::kRecordingVoices);
}

TEST(QuantiserHandover, ASetupDropsOnePreparedForTheEarlierSpec) {
  QuantiserHandover handover;
  handover.SetProcessing({48000, 1, 256});
  auto current = std::make_unique<QuantiserHandover::Quantiser>();
  EXPECT_FALSE(handover.Exchange(current));
  ASSERT_TRUE(handover.WaitUntilReady(kWaitMs));

  // The new spec arrives while an instance for 48000 is already waiting, which is the case that
  // must not reach the caller.
  handover.SetProcessing({96000, 1, 64});
  EXPECT_FALSE(handover.Exchange(current));  // dropped; asks again
  ASSERT_TRUE(handover.WaitUntilReady(kWaitMs));
  ASSERT_TRUE(handover.Exchange(current));
  EXPECT_EQ(current->GetSpec().sampleRate, 96000);
  EXPECT_EQ(current->GetSpec().maxBlockSize, 64u);

  // Off the audio thread one comes at once, for the current set-up.
  EXPECT_EQ(handover.PrepareNow()->GetSpec().sampleRate, 96000);
}

// The live threads of this process with the worker's name. A joined thread may still be
// listed while the kernel finishes its exit, but it is marked exiting (PF_EXITING in the
// flags of its stat, the seventh field after its name) before its join returns.
int PreparingThreads() {
  constexpr unsigned long kExiting = 0x4;
  int count = 0;
  // Linux lists one directory per thread here. Threads can end during the walk, so a comm file
  // that cannot be read leaves the name empty and the entry is passed over.
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    // Linux keeps at most 15 characters of a thread name, and this one has exactly 15; a longer
    // name would be cut and would not match in full.
    if (name != "vocoder-prepare") continue;
    std::ifstream statFile(task.path() / "stat");
    std::string stat;
    if (!std::getline(statFile, stat)) continue;  // gone meanwhile
    // The name stands in parentheses and may itself contain spaces or parentheses, so the fields
    // are split only after the last closing one.
    std::istringstream fields(stat.substr(stat.rfind(')') + 1));
    std::string skipped;
    unsigned long flags = 0;
    for (int field = 0; field < 6; ++field) fields >> skipped;  // state, parent, groups, terminal
    fields >> flags;
    EXPECT_TRUE(fields) << stat;
    count += (flags & kExiting) == 0 ? 1 : 0;
  }
  return count;
}

// Every instance's handover is served by one worker thread, which ends with the last of them
// and starts again with the next.
TEST(QuantiserHandover, OneWorkerServesEveryInstance) {
  // A handover left over from elsewhere would keep the worker alive and spoil the counts below, so
  // the test stops here if one is running.
  ASSERT_EQ(PreparingThreads(), 0);
  // The second round shows that the worker can start again after it has ended.
  for (int round = 0; round < 2; ++round) {
    std::vector<std::unique_ptr<QuantiserHandover>> handovers;
    for (int k = 0; k < 3; ++k) {
      handovers.push_back(std::make_unique<QuantiserHandover>());
      handovers.back()->SetProcessing({48000, 1, 64});
    }
    EXPECT_EQ(PreparingThreads(), 1);
    for (auto& handover : handovers) {
      auto current = std::make_unique<QuantiserHandover::Quantiser>();
      // Each handover places its own request and gets its own instance, although one thread
      // prepares them all.
      EXPECT_FALSE(handover->Exchange(current));
      ASSERT_TRUE(handover->WaitUntilReady(kWaitMs));
      EXPECT_TRUE(handover->Exchange(current));
    }
    handovers.clear();
    // Read straight after the last handover is destroyed, so that destructor has to wait for the
    // worker to end.
    EXPECT_EQ(PreparingThreads(), 0);
  }
}

// Writes down the events it receives as text.
class EventLog : public Qor::Core::Processor {
 public:
  EventLog() : Processor({}, {}) {}
  Qor::Core::Block* Process(Qor::Core::Block* block) noexcept override { return block; }
  bool HandleEvent(const Ev::Msg& event) override {
    // Velocity is written as a whole percentage and each entry ends with a space: note 64 at 0.8
    // becomes "on64/80 ". Events of other kinds leave no text.
    if (const auto* on = dynamic_cast<const Ev::NoteOn*>(&event))
      text += "on" + std::to_string(int(on->note)) + "/" + std::to_string(int(on->velocity * 100)) + " ";
    else if (const auto* off = dynamic_cast<const Ev::NoteOff*>(&event))
      text += "off" + std::to_string(int(off->note)) + " ";
    else if (const auto* bend = dynamic_cast<const Ev::PitchBend*>(&event))
      text += "bend" + std::to_string(int(bend->semitones)) + " ";
    else if (event.type == Ev::kSustainPedalOn)
      text += "pedal ";
    return true;
  }
  std::string text;
};

// A replay begins with the bend, even when it is 0, then the pedal if it is down, then the notes
// in the order they were pressed.
TEST(QuantiserKeys, ReplaysTheKeysStillDownInTheOrderTheyWentDown) {
  using Send = std::function<void(QuantiserKeys&)>;
  auto on = [](float note, float velocity = 0.5f) {
    // Captures by value, because the event is recorded later, when the arguments of on are gone.
    return Send([=](QuantiserKeys& k) { k.Record(Ev::NoteOn(3, 64, note, velocity)); });
  };
  auto off = [](float note) { return Send([=](QuantiserKeys& k) { k.Record(Ev::NoteOff(3, 64, note)); }); };
  const Send pedalDown = [](QuantiserKeys& k) { k.Record(Ev::SustainPedalOn(0, 64)); };
  const Send pedalUp = [](QuantiserKeys& k) { k.Record(Ev::SustainPedalOff(0, 64)); };
  const Send kill = [](QuantiserKeys& k) { k.Record(Ev::KillAllVoices(0, 64)); };
  const Send bend = [](QuantiserKeys& k) { k.Record(Ev::PitchBend(0, 64, 2)); };
  // In the pedal case, 60 was released while the pedal was down, so it is replayed as a press and
  // a release after the pedal and goes on sounding through it; 62 is still held and gets no
  // release. When 60, 64 and 60 again are pressed, 60 appears once, after 64, with its newer
  // velocity.
  const struct {
    const char* name;
    std::vector<Send> events;
    std::string replayed;
  } cases[] = {
      {"nothing", {}, "bend0 "},
      {"released keys are gone", {on(60), off(60)}, "bend0 "},
      {"press order, not pitch", {on(64, 0.8f), on(60), on(67), off(60)}, "bend0 on64/80 on67/50 "},
      {"a key pressed again moves last", {on(60), on(64), on(60, 0.25f)}, "bend0 on64/50 on60/25 "},
      {"the pedal keeps released keys",
       {pedalDown, on(60), off(60), on(62)},
       "bend0 pedal on60/50 off60 on62/50 "},
      {"lifting it lets them go", {pedalDown, on(60), off(60), pedalUp}, "bend0 "},
      {"kill clears the keys", {on(60), on(64), kill, on(67)}, "bend0 on67/50 "},
      {"the last bend", {bend, on(48)}, "bend2 on48/50 "},
      {"notes outside MIDI are ignored", {on(-3), on(200), on(127)}, "bend0 on127/50 "},
  };
  for (const auto& c : cases) {
    // Fresh for each case, so no key, bend or pedal carries over from the one before.
    QuantiserKeys keys;
    for (const Send& send : c.events) send(keys);
    EventLog log;
    keys.Replay(log, 64);
    EXPECT_EQ(log.text, c.replayed) << c.name;
    // Replaying forgets the keys.
    EventLog again;
    keys.Replay(again, 64);
    // Looks for note-ons instead of an empty text, since a replay without keys still sends the
    // bend. None of the other words in the log contains "on".
    EXPECT_EQ(again.text.find("on"), std::string::npos) << c.name;
  }
}

}  // namespace
