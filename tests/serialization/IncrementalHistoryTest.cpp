/*
 * Tests saved states that share unchanged values with the step before, and the undo history built
 * on such steps. A stream given a previous stream compares what is written with the older value
 * under the same key and shares it when equal, which the share counts make visible.
 * BuildDifference turns two linked steps into the changed keys alone, or into a complete state
 * when that is not enough. The history tests record an object, walk its steps with Undo and Redo,
 * and check both the restored values and the events sent on the way.
 */
#include "serialization/HistoryManager.h"
#include "serialization/IncrementalMemDataObject.h"

#include "TestObjects.h"
#include "core/Command.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using namespace SerializationTest;
using Wexel::Core::TCommand;

// NaN is unequal to itself under ==, so with that comparison an untouched NaN would look like a
// change at every step.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The other slots stay unset and are not written, so a saved state has five keys: k0, k1, k2,
// counter and sub.
CToyState MakeState() {
  CToyState s;
  s.slots[0] = 1.0;
  s.slots[1] = 2.0;
  s.slots[2] = kNaN;
  s.counter = 3;
  s.sub.a = 0.5;
  s.sub.name = "first";
  return s;
}

// A share count tells how many streams hold the same stored value. Two equal steps give 2. In the
// third step slots[1] goes from 2.0 to 2.5, so k1 starts again at 1 while the untouched keys reach
// 3.
TEST(IncrementalMemDataObject, IdenticalStepSharesEveryValue) {
  const CToyState state = MakeState();
  CIncrementalMemDataObject first(nullptr, false, nullptr);
  state.SerializeTo(first);
  EXPECT_FALSE(first.IsIdenticalToPrevious());

  CIncrementalMemDataObject second(&first, false, nullptr);
  state.SerializeTo(second);
  EXPECT_TRUE(second.IsIdenticalToPrevious());
  for (const char* key : {"k0", "k1", "k2", "counter", "sub"}) EXPECT_EQ(second.GetShareCount(key), 2) << key;

  // One changed value is the only one stored anew; the NaN left alone stays shared.
  CToyState changed = state;
  changed.slots[1] = 2.5;
  CIncrementalMemDataObject third(&second, false, nullptr);
  changed.SerializeTo(third);
  EXPECT_FALSE(third.IsIdenticalToPrevious());
  EXPECT_EQ(third.GetShareCount("k1"), 1);
  EXPECT_EQ(third.GetShareCount("k0"), 3);
  EXPECT_EQ(third.GetShareCount("k2"), 3);
  EXPECT_EQ(third.GetShareCount("sub"), 3);
}

// The last pair is equal under == and still has to count as a change, or an undo could lose the
// sign of a zero.
TEST(IncrementalMemDataObject, ChangesToAndFromNaNAreChanges) {
  for (auto [before, after] : {std::pair{1.0, kNaN}, std::pair{kNaN, 1.0}, std::pair{0.0, -0.0}}) {
    CToyState a = MakeState();
    a.slots[3] = before;
    CToyState b = a;
    b.slots[3] = after;
    CIncrementalMemDataObject first(nullptr, false, nullptr);
    a.SerializeTo(first);
    CIncrementalMemDataObject second(&first, false, nullptr);
    b.SerializeTo(second);
    EXPECT_FALSE(second.IsIdenticalToPrevious()) << before << " -> " << after;
    EXPECT_EQ(second.GetShareCount("k3"), 1);
  }
}

// Equal values are not enough for two steps to be identical; the sets of keys must agree as well.
// Every key that second writes equals its counterpart in first, and only the absent k0 tells them
// apart.
TEST(IncrementalMemDataObject, AKeyLeftOutIsAChange) {
  CToyState a = MakeState();
  CToyState b = a;
  b.slots[0].reset();
  CIncrementalMemDataObject first(nullptr, false, nullptr);
  a.SerializeTo(first);
  CIncrementalMemDataObject second(&first, false, nullptr);
  b.SerializeTo(second);
  EXPECT_FALSE(second.IsIdenticalToPrevious());

  CToyState c = a;
  c.sub.name.reset();  // inside the nested object
  // The third stream follows first rather than second because c was copied from a, which leaves
  // the missing name as the only difference. That is enough to store the whole sub object anew.
  CIncrementalMemDataObject third(&first, false, nullptr);
  c.SerializeTo(third);
  EXPECT_FALSE(third.IsIdenticalToPrevious());
  EXPECT_EQ(third.GetShareCount("sub"), 1);
}

TEST(IncrementalMemDataObject, StreamWithoutPreviousIsNeverIdentical) {
  CIncrementalMemDataObject alone;
  MakeState().SerializeTo(alone);
  EXPECT_FALSE(alone.IsIdenticalToPrevious());
}

TEST(IncrementalMemDataObject, DestroyingTheOlderStepKeepsSharedValues) {
  auto first = std::make_unique<CIncrementalMemDataObject>(nullptr, false, nullptr);
  const CToyState state = MakeState();
  state.SerializeTo(*first);
  CIncrementalMemDataObject second(first.get(), false, nullptr);
  state.SerializeTo(second);
  // The stream refers to the older one without owning it, so the link has to be cut before first
  // is destroyed.
  second.SetPrevious(nullptr);
  first.reset();
  CToyState back;
  back.DeSerializeFrom(second);
  EXPECT_TRUE(back.SameState(state));
  // The older step gave up its share when it was destroyed, so the count falls from 2 to 1 and the
  // value lives on.
  EXPECT_EQ(second.GetShareCount("k0"), 1);
}

// A buffer has the kind of its last write, and reads and comparisons ask for exactly that kind.
// After WriteInt(5) an Int64 read fails and leaves wide at 9; after WriteInt64(5) the buffer no
// longer equals the Int 5.
TEST(IncrementalMemDataObject, BufferKindsAndEquality) {
  CIncrementalDataBuffer b(0, nullptr);
  b.WriteInt(5);
  std::int32_t i = 0;
  std::int64_t wide = 9;
  EXPECT_TRUE(b.ReadInt(i));
  EXPECT_EQ(i, 5);
  EXPECT_FALSE(b.ReadInt64(wide));
  EXPECT_EQ(wide, 9);
  EXPECT_TRUE(b.EqualsInt(5));
  b.WriteInt64(5);
  EXPECT_FALSE(b.EqualsInt(5));

  b.WriteString("");
  EXPECT_TRUE(b.EqualsString(""));
  EXPECT_FALSE(b.EqualsString(nullptr));

  const std::uint8_t bytes[] = {1, 2, 3};
  b.WriteData(bytes, 3);
  std::uint8_t small[2] = {8, 8};
  // The size is the room available on entry and the stored length on return. With room for 2 of
  // the 3 bytes the read fails, reports 3 and leaves the first byte at 8.
  std::uint64_t size = 2;
  EXPECT_FALSE(b.ReadBytesInto(small, size));
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(small[0], 8);
}

TEST(IncrementalMemDataObject, DifferenceOfOneChangedKey) {
  CToyState a = MakeState();
  CIncrementalMemDataObject first(nullptr, false, nullptr);
  a.SerializeTo(first);
  CToyState b = a;
  b.counter = 4;
  CIncrementalMemDataObject second(&first, false, nullptr);
  b.SerializeTo(second);

  CIncrementalMemDataObject diff;
  // The receiver is the state to leave and the argument the state to reach. Only counter differs,
  // so the result holds that one key, and its set flag tells a reader to keep everything else.
  ASSERT_TRUE(first.BuildDifference(second, diff));
  EXPECT_EQ(diff.GetItemCount(), 1u);
  EXPECT_TRUE(diff.HasItem("counter"));
  EXPECT_TRUE(diff.GetStreamFlag());

  // Every key changed: all of them, flag clear.
  CToyState c = MakeState();
  c.slots[0] = 10;
  c.slots[1] = 20;
  // The move from NaN to 30 counts as a change too, which makes all five keys differ.
  c.slots[2] = 30;
  c.counter = 9;
  c.sub.a = 1;
  c.sub.name = "other";
  CIncrementalMemDataObject third(&second, false, nullptr);
  c.SerializeTo(third);
  CIncrementalMemDataObject all;
  ASSERT_TRUE(second.BuildDifference(third, all));
  EXPECT_EQ(all.GetItemCount(), 5u);
  EXPECT_FALSE(all.GetStreamFlag());

  // Unrelated streams build nothing.
  CIncrementalMemDataObject unrelated;
  CIncrementalMemDataObject untouched;
  // In the calls above one stream was the previous of the other. Here there is no such link, so
  // the call returns false and leaves its output empty.
  EXPECT_FALSE(unrelated.BuildDifference(first, untouched));
  EXPECT_EQ(untouched.GetItemCount(), 0u);
}

TEST(IncrementalMemDataObject, DifferenceRecordsKeysThatOnlyTheLeftStepHas) {
  CToyState a = MakeState();
  CToyState b = a;
  b.slots[4] = 7.0;  // appears in the newer step
  CIncrementalMemDataObject older(nullptr, false, nullptr);
  a.SerializeTo(older);
  CIncrementalMemDataObject newer(&older, false, nullptr);
  b.SerializeTo(newer);

  // Going back from the newer step: k4 must disappear, so the scope is complete.
  CIncrementalMemDataObject back;
  ASSERT_TRUE(newer.BuildDifference(older, back));
  EXPECT_FALSE(back.GetStreamFlag());
  // The reader starts with k4 at 7.0. Under a set flag an absent key is left alone, so only a
  // complete stream can make it drop that slot.
  CToyState reader = b;
  reader.DeSerializeFrom(back);
  EXPECT_TRUE(reader.SameState(a));
}

// ---- history -----------------------------------------------------------------

struct CEventLog {
  std::vector<std::string> events;
  CIncrementalHistoryManager* history = nullptr;
  void Undo() { events.push_back("undo"); }
  void Redo() { events.push_back("redo"); }
  void Recorded() { events.push_back("recorded"); }
  // The commands point at this log, so a connected log must stay where it is and must not be
  // copied in its place.
  TCommand<CEventLog> undo{this, &CEventLog::Undo};
  TCommand<CEventLog> redo{this, &CEventLog::Redo};
  TCommand<CEventLog> recorded{this, &CEventLog::Recorded};
  void Connect(CIncrementalHistoryManager& h) {
    h.GetUndoStateEvents().AddListener(&undo);
    h.GetRedoStateEvents().AddListener(&redo);
    h.GetStateRecordedEvents().AddListener(&recorded);
  }
  // Hands over the events so far and leaves the list empty, so each check sees only what happened
  // since the one before.
  std::vector<std::string> Take() { return std::exchange(events, {}); }
};

using Events = std::vector<std::string>;

// A scripted session: every recorded state is kept, then undo and redo walk the whole
// history and the object must match each recorded state exactly.
void RunScript(bool incrementalRestore) {
  CToyState object;
  CIncrementalHistoryManager history(&object);
  history.SetIncrementalRestore(incrementalRestore);
  std::vector<CToyState> states;
  // Keeps a plain copy beside each recorded step. The two lists stay aligned only while every edit
  // changes something, because recording an equal state adds no step.
  auto record = [&] {
    history.RecordState();
    states.push_back(object);
  };

  object = MakeState();
  record();
  object.slots[1] = kNaN;  // to NaN
  record();
  object.slots[0].reset();  // a key disappears
  record();
  object.slots[5] = -0.0;   // a key appears
  object.sub.name.reset();  // a nested key disappears
  record();
  object.slots[1] = 4.0;  // from NaN
  object.sub.a = kNaN;
  object.sub.name = "again";
  record();
  object.slots[0] = 1.0;
  object.slots[5].reset();
  object.counter = 99;
  record();
  ASSERT_EQ(history.GetStepCount(), static_cast<std::int32_t>(states.size()));

  // Six recorded states leave index 5 as the current one, so the first undo has to land on index
  // 4.
  for (int i = static_cast<int>(states.size()) - 2; i >= 0; --i) {
    ASSERT_TRUE(history.CanUndo());
    history.Undo();
    EXPECT_TRUE(object.SameState(states[static_cast<std::size_t>(i)])) << "undo to state " << i;
  }
  EXPECT_FALSE(history.CanUndo());
  for (std::size_t i = 1; i < states.size(); ++i) {
    ASSERT_TRUE(history.CanRedo());
    history.Redo();
    EXPECT_TRUE(object.SameState(states[i])) << "redo to state " << i;
  }
  EXPECT_FALSE(history.CanRedo());
}

TEST(IncrementalHistoryManager, ScriptedUndoRedoRestoresExactStatesIncrementally) { RunScript(true); }
TEST(IncrementalHistoryManager, ScriptedUndoRedoRestoresExactStatesInFull) { RunScript(false); }

// The object notes the flag and the number of items found in its last read. An undo of counter
// from 10 to 3 hands it a flagged stream with that single item.
TEST(IncrementalHistoryManager, IncrementalRestoreHandsOnlyTheChanges) {
  CToyState object = MakeState();
  CIncrementalHistoryManager history(&object);
  history.SetIncrementalRestore(true);
  history.RecordState();
  object.counter = 10;
  history.RecordState();
  history.Undo();
  EXPECT_TRUE(object.lastFlag);
  EXPECT_EQ(object.lastItemsFound, 1);
  EXPECT_EQ(object.counter, 3);
  history.Redo();
  EXPECT_TRUE(object.lastFlag);
  EXPECT_EQ(object.counter, 10);

  // The mode applies when a step is restored, not when it is recorded: the same two steps now
  // arrive as a complete state with five items.
  history.SetIncrementalRestore(false);
  history.Undo();
  EXPECT_FALSE(object.lastFlag);
  EXPECT_EQ(object.lastItemsFound, 5);
}

// Recording and restoring both run under the context "Undo", so two recordings and two restores
// note four of them. IsRestoring is true while the object is being read and false again once Undo
// or Redo has returned.
TEST(IncrementalHistoryManager, UndoContextAndRestoringFlag) {
  struct CWatcher : ISerializable {
    CIncrementalHistoryManager* history = nullptr;
    std::int32_t value = 0;
    std::vector<std::string> contexts;
    std::vector<bool> restoring;
    bool SerializeTo(IWriteDataStream& s) const override {
      const_cast<CWatcher*>(this)->Note(s.GetAttributes());
      return s.WriteInt("v", value);
    }
    bool DeSerializeFrom(const IReadDataStream& s) override {
      Note(s.GetAttributes());
      restoring.push_back(history->IsRestoring());
      return s.ReadInt("v", value);
    }
    void Note(const IConstNamedAttributes* a) {
      const char* c = a ? a->GetAttribute("ApplicativeContext") : nullptr;
      contexts.push_back(c ? c : "(none)");
    }
  } watcher;
  CIncrementalHistoryManager history(&watcher);
  // Has to be set before the first undo, since DeSerializeFrom asks the history whether it is
  // restoring.
  watcher.history = &history;
  history.SetIncrementalRestore(true);
  history.RecordState();
  watcher.value = 1;
  history.RecordState();
  EXPECT_FALSE(history.IsRestoring());
  history.Undo();
  history.Redo();
  EXPECT_FALSE(history.IsRestoring());
  EXPECT_EQ(watcher.restoring, (std::vector<bool>{true, true}));
  for (const std::string& c : watcher.contexts) EXPECT_EQ(c, "Undo");
  EXPECT_EQ(watcher.contexts.size(), 4u);
}

// The undo and redo events tell that CanUndo or CanRedo has changed, not that a step was taken.
// The second recording makes undo possible and sends "undo"; the third changes neither answer and
// sends only "recorded".
TEST(IncrementalHistoryManager, EventsOfRecordingUndoRedoAndClear) {
  CToyState object = MakeState();
  CEventLog log;
  CIncrementalHistoryManager history(&object);
  log.Connect(history);

  history.RecordState();
  EXPECT_EQ(log.Take(), (Events{"recorded"}));
  object.counter = 1;
  history.RecordState();
  EXPECT_EQ(log.Take(), (Events{"recorded", "undo"}));
  object.counter = 2;
  history.RecordState();
  EXPECT_EQ(log.Take(), (Events{"recorded"}));

  history.Undo();
  EXPECT_EQ(log.Take(), (Events{"redo"}));
  history.Undo();
  EXPECT_EQ(log.Take(), (Events{"undo"}));
  history.Undo();  // nothing to undo
  EXPECT_EQ(log.Take(), Events{});

  // The same state as the current step records nothing and keeps the redo steps.
  history.RecordState();
  EXPECT_EQ(log.Take(), Events{});
  EXPECT_TRUE(history.CanRedo());
  EXPECT_EQ(history.GetStepCount(), 3);

  // A different state cuts them off.
  object.counter = 50;
  history.RecordState();
  // The current step was the first of three, so the two later ones go and the new one makes two.
  // Undo becomes possible and redo impossible, hence both events.
  EXPECT_EQ(log.Take(), (Events{"recorded", "undo", "redo"}));
  EXPECT_FALSE(history.CanRedo());
  EXPECT_EQ(history.GetStepCount(), 2);

  history.Undo();
  log.Take();
  history.Clear();
  // After the undo only a redo was possible, so clearing changes that one answer.
  EXPECT_EQ(log.Take(), (Events{"redo"}));
  history.Clear();
  EXPECT_EQ(log.Take(), Events{});
  EXPECT_EQ(history.GetStepCount(), 0);
}

TEST(IncrementalHistoryManager, MaximumSteps) {
  CToyState object = MakeState();
  {
    CEventLog log;
    CIncrementalHistoryManager off(&object);
    log.Connect(off);
    // A maximum of 0 turns recording off, also for UpdateCurrentState, which would otherwise
    // record a first step.
    off.SetMaxSteps(0);
    off.RecordState();
    off.UpdateCurrentState();
    EXPECT_EQ(off.GetStepCount(), 0);
    EXPECT_EQ(log.Take(), Events{});
  }

  CIncrementalHistoryManager history(&object);
  history.SetMaxSteps(3);
  // Records the counters 0 to 3 with room for three steps, so the state with 0 is dropped and undo
  // ends at 1.
  for (int i = 0; i < 4; ++i) {
    object.counter = i;
    history.RecordState();
  }
  EXPECT_EQ(history.GetStepCount(), 3);
  while (history.CanUndo()) history.Undo();
  EXPECT_EQ(object.counter, 1);  // the first state is gone; the second reads as a first step
  EXPECT_EQ(history.GetCurrentStep()->GetPrevious(), nullptr);
  while (history.CanRedo()) history.Redo();

  history.SetMaxSteps(1);  // nothing trimmed now, one step per recording later
  EXPECT_EQ(history.GetStepCount(), 3);
  object.counter = 10;
  history.RecordState();
  EXPECT_EQ(history.GetStepCount(), 3);
  object.counter = 11;
  history.RecordState();
  // Each recording adds one step and drops one, so the count holds at 3 instead of falling to the
  // new maximum.
  EXPECT_EQ(history.GetStepCount(), 3);
}

TEST(IncrementalHistoryManager, UpdateCurrentStateRewritesInPlace) {
  CToyState object = MakeState();
  CEventLog log;  // listeners outlive the history, which notifies them as it goes
  CIncrementalHistoryManager history(&object);
  log.Connect(history);
  history.UpdateCurrentState();  // no step yet: records one
  EXPECT_EQ(history.GetStepCount(), 1);
  log.Take();
  object.counter = 5;
  history.RecordState();
  object.counter = 6;
  history.UpdateCurrentState();
  EXPECT_EQ(history.GetStepCount(), 2);
  // Both events come from RecordState; rewriting the current step sends none.
  EXPECT_EQ(log.Take(), (Events{"recorded", "undo"}));
  // Overwrites the live value, so the 6 checked below has to come from the stored step.
  object.counter = 0;
  history.Undo();
  history.Redo();
  EXPECT_EQ(object.counter, 6);
}

TEST(IncrementalHistoryManager, UnchangedValuesAreSharedBetweenSteps) {
  CToyState object = MakeState();
  CIncrementalHistoryManager history(&object);
  history.RecordState();
  object.slots[1] = 8.0;
  history.RecordState();
  const CIncrementalMemDataObject* step = history.GetCurrentStep();
  ASSERT_NE(step, nullptr);
  EXPECT_EQ(step->GetShareCount("k1"), 1);
  for (const char* key : {"k0", "k2", "counter", "sub"}) EXPECT_EQ(step->GetShareCount(key), 2) << key;
}

// A history without an object is allowed, and each call on it does nothing.
TEST(IncrementalHistoryManager, NoObjectDoesNothing) {
  CIncrementalHistoryManager history(nullptr);
  history.RecordState();
  history.UpdateCurrentState();
  history.Undo();
  history.Redo();
  EXPECT_EQ(history.GetStepCount(), 0);
  EXPECT_FALSE(history.CanUndo());
}

}  // namespace

// Values changed outside the recorded steps (a host's automation) go into every step: undo
// and redo take back the recorded edits and leave those values, nested ones too, whether
// the history is walked from its end or from its middle.
TEST(IncrementalHistoryManager, OutsideChangesStayThroughUndoAndRedo) {
  for (const bool incremental : {true, false}) {
    SCOPED_TRACE(incremental ? "incremental restore" : "full restore");
    CToyState object = MakeState();
    CIncrementalHistoryManager history(&object);
    history.SetIncrementalRestore(incremental);
    history.RecordState();
    object.counter = 10;
    history.RecordState();
    object.counter = 20;
    history.RecordState();
    // The steps hold the counters 3, 10 and 20, and the object is back at 10 with one step on
    // either side.
    history.Undo();  // the middle step is current

    object.slots[0] = 7.0;
    object.sub.a = 9.0;
    // Whatever the object holds differently from the current step goes into all three steps, so an
    // edit that should be undoable has to be recorded before this call.
    history.TakeOutsideChanges();
    EXPECT_EQ(history.GetStepCount(), 3);
    history.RecordState();
    EXPECT_EQ(history.GetStepCount(), 3) << "the current step holds the outside values: nothing new";
    EXPECT_TRUE(history.CanRedo()) << "the later step stays";

    // Starts from the middle step: back to 3, then forward to 10 and 20. The counter follows the
    // recorded edits while the two outside values stay the same at each stop.
    for (const auto& [step, counter] : {std::pair{-1, 3}, std::pair{1, 10}, std::pair{1, 20}}) {
      if (step < 0)
        history.Undo();
      else
        history.Redo();
      EXPECT_EQ(object.counter, counter);
      EXPECT_EQ(object.slots[0], 7.0);
      EXPECT_EQ(object.sub.a, 9.0);
      EXPECT_EQ(object.slots[1], 2.0) << "what nobody changed";
    }
  }
}

// Nothing changed outside: the steps stay as they are, and without steps the first is recorded.
TEST(IncrementalHistoryManager, TakingNoOutsideChangeKeepsTheSteps) {
  CToyState object = MakeState();
  CIncrementalHistoryManager history(&object);
  history.TakeOutsideChanges();
  EXPECT_EQ(history.GetStepCount(), 1);
  object.counter = 4;
  history.RecordState();
  history.TakeOutsideChanges();
  EXPECT_EQ(history.GetStepCount(), 2);
  // The 4 was recorded before the call, so it is no outside change and must not reach the first
  // step, which still gives 3.
  history.Undo();
  EXPECT_EQ(object.counter, 3);
}
