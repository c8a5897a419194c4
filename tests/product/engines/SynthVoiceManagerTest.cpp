/*
 * Drives the voice manager as a player and a host would: notes, pedal and mode changes go in, and
 * the tests read back slots, held-key reports, event calls and rendered samples. ManagerRig ties
 * the manager to its own parameters and message queue and mirrors each held-key report into a
 * vector. Time advances only through Render, so fades and scheduled events need rendered blocks
 * before their effect can be checked. Several expectations rest on the manager working through a
 * block in chunks of 32 samples.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "SynthEngineTestSupport.h"
#include "product/engines/synth/voice/SynthVoiceManager.h"

using namespace Qor::Synth;

namespace {

// A voice manager over its own parameter set, with the held-note reports recorded.
struct ManagerRig {
  explicit ManagerRig(int voices = 8, float rate = 44100.0f) {
    parSet.osc1Ratio = parSet.osc2Ratio = 1.0f;
    parSet.stageQ = 0.5f;
    manager = std::make_unique<SynthVoiceManager>(rate, voices, 2, &parSet, SynthTest::CacheFolder().c_str(),
                                                  &messages, 8192);
    // The manager keeps the rig's address for its reports, so a rig must not be moved or copied.
    manager->SetHeldNotesBridge(&Report, this);
  }
  static void Report(const int* notes, int count, void* owner) {
    auto* self = static_cast<ManagerRig*>(owner);
    // Each report carries the full list and replaces the last one; a count of 0 empties it.
    self->held.assign(notes, notes + count);
    ++self->reports;
  }
  // Both channels are resized and cleared on each call, so they hold the latest block only. A test
  // that wants the gain track sizes it to at least n beforehand; an empty track passes null.
  void Render(int n) {
    left.assign(std::size_t(n), 0.0f);
    right.assign(std::size_t(n), 0.0f);
    float* out[2] = {left.data(), right.data()};
    manager->Render(nullptr, out, n, track.empty() ? nullptr : track.data());
  }
  // The slot index that plays a note, -1 when none.
  int SlotOf(int note) const {
    for (int i = 0; i < manager->SlotCount(); ++i) {
      // A slot can be null until a note has used it. Killed voices are passed over because they
      // are only fading out, so a repeated note finds its new voice; a released voice is still
      // found.
      const VoiceSlot* s = manager->Slot(i);
      if (s && s->active && s->note == note && !s->killed) return i;
    }
    return -1;
  }
  const VoiceSlot* SlotPlaying(int note) const {
    const int i = SlotOf(note);
    return i < 0 ? nullptr : manager->Slot(i);
  }

  ParSet parSet;
  MessageQueue messages;
  // Declared after the parameters and the queue, so it is destroyed before them: it was given the
  // addresses of both.
  std::unique_ptr<SynthVoiceManager> manager;
  std::vector<int> held;
  int reports = 0;
  std::vector<float> left, right, track;
};

// Records the callbacks in the order they arrive. The event list is opaque here and is compared by
// address only.
struct EventLog {
  struct Entry {
    int offset;
    void* events;
    int renderedBefore;
  };
  std::vector<Entry> entries;
  ManagerRig* rig = nullptr;
  static void Callback(int offset, void* events, void* user) {
    auto* self = static_cast<EventLog*>(user);
    self->entries.push_back({offset, events, 0});
  }
};

}  // namespace

// Notes 60 to 67 fill all eight voices, so a ninth must take over the voice of note 60, the
// oldest.
TEST(SynthVoiceManager, StealsTheOldestVoiceWhenAllAreBusy) {
  ManagerRig rig(8);
  for (int k = 0; k < 8; ++k) rig.manager->NoteOn(60 + k, 100);
  EXPECT_EQ(rig.manager->ActiveCount(), 8);
  const int firstSlot = rig.SlotOf(60);
  ASSERT_GE(firstSlot, 0);
  const VoiceSlot* before = rig.manager->Slot(firstSlot);
  rig.manager->NoteOn(72, 90);
  EXPECT_EQ(rig.manager->ActiveCount(), 8);
  EXPECT_EQ(rig.SlotOf(72), firstSlot);  // restarted in place
  EXPECT_EQ(rig.manager->Slot(firstSlot), before);
  EXPECT_EQ(rig.SlotOf(60), -1);
  EXPECT_EQ(rig.messages.Pending(QueuedMessage::kNoSlot), 0u);
  // Stealing a voice does not lift its key: eight keys plus the new one make nine.
  EXPECT_EQ(rig.held.size(), 9u);  // every key stays down
}

TEST(SynthVoiceManager, SameNoteTwiceFadesTheFirstVoice) {
  ManagerRig rig(8);
  rig.manager->NoteOn(64, 100);
  rig.Render(64);
  rig.manager->NoteOn(64, 80);
  // The fading voice still counts as active next to the new one, while the key is reported as held
  // once.
  EXPECT_EQ(rig.manager->ActiveCount(), 2);
  int killed = 0;
  for (int i = 0; i < rig.manager->SlotCount(); ++i)
    if (rig.manager->Slot(i) && rig.manager->Slot(i)->killed) ++killed;
  EXPECT_EQ(killed, 1);
  EXPECT_EQ(rig.held, std::vector<int>{64});
  rig.Render(256);
  EXPECT_EQ(rig.manager->ActiveCount(), 2);
  rig.Render(2);  // the 256-step fade ends on its 257th sample
  EXPECT_EQ(rig.manager->ActiveCount(), 1);
  EXPECT_EQ(rig.SlotPlaying(64)->velocity, 80);
}

TEST(SynthVoiceManager, SustainPedalHoldsReleasedKeys) {
  ManagerRig rig(4);
  rig.manager->NoteOn(60, 100);
  rig.manager->SustainOn();
  rig.manager->NoteOff(60);
  const VoiceSlot* s = rig.SlotPlaying(60);
  ASSERT_NE(s, nullptr);
  // The gate follows the key alone, but the release waits for the pedal too. That is why the gate
  // is already off here while the voice is not yet released, and why the key stays in the held
  // list.
  EXPECT_FALSE(s->gate);
  EXPECT_FALSE(s->released);
  EXPECT_EQ(rig.manager->Keys().Key(60).state, kKeyPedal);
  EXPECT_EQ(rig.held, std::vector<int>{60});
  rig.manager->SustainOff();
  EXPECT_TRUE(s->released);
  EXPECT_EQ(rig.manager->Keys().Key(60).state, kKeyUp);
  EXPECT_TRUE(rig.held.empty());
  // A note started while the pedal is down is sustained from the start.
  rig.manager->SustainOn();
  rig.manager->NoteOn(67, 100);
  EXPECT_TRUE(rig.SlotPlaying(67)->sustained);
}

TEST(SynthVoiceManager, MonoReturnsToTheHeldNote) {
  ManagerRig rig(8);
  rig.manager->SetMonoMode(2);
  rig.manager->NoteOn(60, 50);
  rig.Render(64);
  const VoiceSlot* s = rig.manager->Slot(0);
  ASSERT_NE(s, nullptr);
  const auto samplesBefore = static_cast<const SynthVoice*>(s->voice)->SamplesSinceStart();
  rig.manager->NoteOn(64, 110);
  EXPECT_EQ(rig.manager->ActiveCount(), 1);
  EXPECT_EQ(s->note, 64);
  EXPECT_EQ(rig.manager->Slot(0), s);
  // Legato: the voice went on without a reset (its glide and envelope continue).
  EXPECT_EQ(static_cast<const SynthVoice*>(s->voice)->TargetFrequency(), NoteToFrequency(64, 440.0f));
  EXPECT_GT(samplesBefore, 0);
  rig.manager->NoteOff(64);
  // Lifting the newer key hands the same voice back to the key still down, with that key's own
  // velocity of 50 and not the 110 of the note just ended. Only the last key to go up releases the
  // voice.
  EXPECT_EQ(s->note, 60);
  EXPECT_EQ(s->velocity, 50);
  EXPECT_FALSE(s->released);
  rig.manager->NoteOff(60);
  EXPECT_TRUE(s->released);
  EXPECT_FALSE(s->gate);
}

TEST(SynthVoiceManager, ReleaseAllAndAllNotesOff) {
  ManagerRig rig(8);
  for (int note : {48, 52, 55}) rig.manager->NoteOn(note, 100);
  // A key of -1 stands for all keys and lets the voices go through their normal release.
  // AllNotesOff below differs: it fades them out quickly and empties the held list at once.
  rig.manager->NoteOff(-1);
  for (int i = 0; i < rig.manager->SlotCount(); ++i)
    if (const VoiceSlot* s = rig.manager->Slot(i)) {
      EXPECT_TRUE(s->released);
    }

  ManagerRig all(8);
  for (int note : {48, 52, 55}) all.manager->NoteOn(note, 100);
  all.manager->AllNotesOff();
  EXPECT_TRUE(all.held.empty());
  EXPECT_EQ(all.manager->ActiveCount(), 3);  // fading
  // 300 samples outlast the 257 that a fade takes.
  all.Render(300);
  EXPECT_EQ(all.manager->ActiveCount(), 0);
  EXPECT_EQ(all.messages.Pending(QueuedMessage::kActiveCount), 0u);
}

TEST(SynthVoiceManager, VelocityZeroIsNoteOffAndBadKeysAreIgnored) {
  ManagerRig rig(8);
  rig.manager->NoteOn(60, 100);
  rig.manager->NoteOn(60, 0);
  // The released voice keeps sounding and its slot stays active, which is also why the count below
  // is still 1.
  EXPECT_TRUE(rig.manager->Slot(rig.SlotOf(60))->released);
  EXPECT_TRUE(rig.held.empty());
  // Keys outside 0 to 127 neither start a voice nor disturb the one that is sounding.
  rig.manager->NoteOn(128, 100);
  rig.manager->NoteOn(-5, 100);
  rig.manager->NoteOff(300);
  EXPECT_EQ(rig.manager->ActiveCount(), 1);
  rig.manager->NoteOn(61, -3);  // a negative velocity lifts the key
  EXPECT_EQ(rig.SlotOf(61), -1);
}

TEST(SynthVoiceManager, ChangingTheVoiceCount) {
  ManagerRig rig(8);
  for (int note : {60, 62, 64}) rig.manager->NoteOn(note, 100);
  const int reports = rig.reports;
  // Setting the present count again changes nothing: the voices play on and no report is sent.
  rig.manager->SetMaxVoices(8);
  EXPECT_EQ(rig.manager->ActiveCount(), 3);
  EXPECT_EQ(rig.reports, reports);
  rig.manager->SetMaxVoices(4);
  // A different count drops every voice at once, without a fade, and clears the held keys. The
  // manager keeps one slot more than it has voices, so 4 voices give 5 slots, all empty until a
  // note needs them.
  EXPECT_EQ(rig.manager->ActiveCount(), 0);
  EXPECT_EQ(rig.manager->SlotCount(), 5);
  EXPECT_TRUE(rig.held.empty());
  for (int i = 0; i < 5; ++i) EXPECT_EQ(rig.manager->Slot(i), nullptr);
  for (int k = 0; k < 6; ++k) rig.manager->NoteOn(60 + k, 100);
  // Six notes on four voices: the last two steal.
  EXPECT_EQ(rig.manager->ActiveCount(), 4);
  rig.manager->SetMaxVoices(16);  // grows beyond the first count
  for (int k = 0; k < 16; ++k) rig.manager->NoteOn(40 + k, 100);
  EXPECT_EQ(rig.manager->ActiveCount(), 16);
  // That is 33 references. The count falls back to 1 below, which shows that dropping the voices
  // gives back the references of both slots and voices.
  EXPECT_EQ(rig.parSet.RefCount(), 1 + 2 * 16);  // the manager, then each slot and voice
  rig.manager->SetMaxVoices(1);
  EXPECT_EQ(rig.parSet.RefCount(), 1);
}

TEST(SynthVoiceManager, EventsAreDeliveredAtChunkStarts) {
  ManagerRig rig(8);
  EventLog log;
  int listA = 0, listB = 0;
  EXPECT_EQ(rig.manager->ScheduleEvents(0, &listA, 64), -1);  // no callback yet
  rig.manager->SetEventCallback(&EventLog::Callback, &log);
  // Offsets must lie inside the block: 64 is one past the end of a 64-sample block, whose last
  // offset is 63. A negative offset and an empty block are refused in the same way.
  EXPECT_EQ(rig.manager->ScheduleEvents(64, &listA, 64), -1);
  EXPECT_EQ(rig.manager->ScheduleEvents(-1, &listA, 64), -1);
  EXPECT_EQ(rig.manager->ScheduleEvents(0, &listA, 0), -1);
  // Scheduled out of order on purpose: the later offset goes in first, yet delivery below runs by
  // offset. The callback receives the event's own offset, 3 or 40, and not the start of its chunk,
  // 0 or 32.
  EXPECT_EQ(rig.manager->ScheduleEvents(40, &listA, 64), 0);
  EXPECT_EQ(rig.manager->ScheduleEvents(3, &listB, 64), 0);
  rig.Render(64);
  ASSERT_EQ(log.entries.size(), 2u);
  EXPECT_EQ(log.entries[0].offset, 3);
  EXPECT_EQ(log.entries[0].events, &listB);
  EXPECT_EQ(log.entries[1].offset, 40);
  EXPECT_EQ(log.entries[1].events, &listA);
  EXPECT_EQ(rig.manager->ScheduledCount(), 0);

  // Without scheduled events: once per chunk, with the chunk's offset and no list.
  log.entries.clear();
  rig.Render(100);
  // 100 samples make chunks at 0, 32, 64 and 96, the last only 4 samples long.
  ASSERT_EQ(log.entries.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(log.entries[std::size_t(i)].offset, 32 * i);
    EXPECT_EQ(log.entries[std::size_t(i)].events, nullptr);
  }
  log.entries.clear();
  rig.Render(20);
  ASSERT_EQ(log.entries.size(), 1u);

  // Entries past the end of the rendered block are dropped with the block.
  EXPECT_EQ(rig.manager->ScheduleEvents(90, &listA, 128), 0);
  log.entries.clear();
  rig.Render(64);
  // While something is scheduled, the plain call for each chunk is left out, so this block makes
  // no calls at all. The next block has nothing scheduled and gets its two plain calls again.
  EXPECT_EQ(log.entries.size(), 0u);
  rig.Render(64);
  ASSERT_EQ(log.entries.size(), 2u);
  EXPECT_EQ(log.entries[0].events, nullptr);
}

namespace {
// Starts a note from inside the event callback at offset 40.
struct NoteAtOffset {
  SynthVoiceManager* manager;
  static void Callback(int offset, void* events, void* user) {
    auto* self = static_cast<NoteAtOffset*>(user);
    // Plain chunk calls arrive with a null list; without this test they would start notes as well.
    if (events) self->manager->NoteOn(69, 127);
    (void)offset;
  }
};
}  // namespace

TEST(SynthVoiceManager, EventNotesSoundFromTheirChunk) {
  ManagerRig rig(8);
  rig.parSet.keySyncMode = -1;
  rig.parSet.ampAttack = 0.0f;
  NoteAtOffset hook{rig.manager.get()};
  rig.manager->SetEventCallback(&NoteAtOffset::Callback, &hook);
  int list = 0;
  rig.manager->ScheduleEvents(40, &list, 128);
  rig.Render(128);
  // The note comes at the start of the chunk that holds offset 40; a new voice's first call is
  // silent, so the sound begins with the next chunk.
  for (int i = 0; i < 64; ++i) EXPECT_EQ(rig.left[std::size_t(i)], 0.0f) << i;
  double energy = 0.0;
  // Sums magnitudes, so that positive and negative samples cannot cancel out.
  for (int i = 64; i < 128; ++i) energy += std::fabs(rig.left[std::size_t(i)]);
  EXPECT_GT(energy, 0.0);
}

TEST(SynthVoiceManager, GainTrackFollowsHeldKeys) {
  ManagerRig rig(8);
  EventLog log;
  rig.manager->SetEventCallback(&EventLog::Callback, &log);
  // Filled with a value the track never takes, so a sample the manager failed to write would show.
  rig.track.assign(64, -1.0f);
  rig.Render(64);
  for (float v : rig.track) EXPECT_EQ(v, 0.0f);
  rig.manager->NoteOn(60, 64);
  rig.Render(64);
  for (float v : rig.track) EXPECT_EQ(v, 1.0f);  // polyphonic: 1 while a key is down
  rig.manager->SetMonoMode(2);
  rig.Render(64);
  // In mono mode the track follows the held key's velocity instead: 64 / 127 is about 0.504.
  for (float v : rig.track) EXPECT_FLOAT_EQ(v, 64.0f / 127.0f);
}

TEST(SynthVoiceManager, CollectsFrequenciesOfHeldVoices) {
  ManagerRig rig(8);
  rig.manager->NoteOn(69, 100);
  rig.manager->NoteOn(57, 100);
  rig.manager->NoteOff(57);
  const float* list = nullptr;
  int held = -1;
  // The return value counts both voices, while held counts only those whose key is down. The
  // released note 57 keeps its place in the list, but with a frequency of 0.
  EXPECT_EQ(rig.manager->CollectVoiceFrequencies(&list, &held), 2);
  EXPECT_EQ(held, 1);
  EXPECT_FLOAT_EQ(list[0], 440.0f);
  EXPECT_EQ(list[1], 0.0f);
}
