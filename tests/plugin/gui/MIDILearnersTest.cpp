// The learners over a message fed like the core's MIDI handling feeds it.
#include <gtest/gtest.h>

#include "plugin/MIDIController.h"
#include "plugin/gui/MIDILearners.h"

using namespace Wexel::Audio::Plugin;

namespace {

// One body serves both learner and setting pairs, so the two kinds are held to the same behaviour.
// A setting type needs the type, channel and number accessors used below.
template <class TLearner, class TSetting>
void ExpectLearnsTheLatestController() {
  CMIDICCMessage message;
  TSetting setting;
  // These starting values differ from everything the messages or learning would write, so a single
  // stray write is noticed.
  setting.SetType(1);
  setting.SetChannel(9);
  setting.SetNumber(99);
  TLearner learner(&message, &setting, false);

  // The first number is the channel and the second the controller: {5, 22, 10} below ends as
  // channel 5, number 22.
  message.Set({3, 20, 64}, false);
  EXPECT_EQ(setting.GetType(), 1) << "a disabled learner writes nothing";
  EXPECT_EQ(setting.GetChannel(), 9);
  EXPECT_EQ(setting.GetNumber(), 99);

  learner.Enable(true);
  message.Set({4, 21, 64}, false);
  message.Set({5, 22, 10}, false);
  EXPECT_EQ(setting.GetType(), 0) << "learning makes the assignment a controller change";
  EXPECT_EQ(setting.GetChannel(), 5) << "the second message wins";
  EXPECT_EQ(setting.GetNumber(), 22);

  learner.Enable(false);
  message.Set({6, 23, 0}, false);
  EXPECT_EQ(setting.GetNumber(), 22);
}

TEST(MIDILearners, BothLearnersWriteTheLatestControllerOnlyWhileEnabled) {
  ExpectLearnsTheLatestController<CMIDILearner, CMIDICCSetting>();
  ExpectLearnsTheLatestController<CMIDITriggerLearner, CMIDIActionTriggerSetting>();
}

TEST(MIDILearners, EnableNotifiesOnlyOnChangeAndDestructionStopsListening) {
  CMIDICCMessage message;
  CMIDICCSetting setting;
  int notified = 0;
  struct Count : Wexel::Core::ICommand {
    int* n;
    explicit Count(int* counter) : n(counter) {}
    void Execute() override { ++*n; }
  } count(&notified);
  {
    // The learner starts enabled, so Enable(true) changes nothing and the count stays 0. Switching
    // off and on again are two changes, hence 2.
    CMIDILearner learner(&message, &setting, true);
    learner.GetEnableEvents().AddListener(&count);
    learner.Enable(true);
    EXPECT_EQ(notified, 0);
    learner.Enable(false);
    learner.Enable(true);
    EXPECT_EQ(notified, 2);
    // The inner block ends the learner's life while message and setting live on, so the message
    // sent afterwards shows whether it is still listening.
    learner.GetEnableEvents().RemoveListener(&count);
  }
  message.Set({2, 30, 1}, false);
  EXPECT_EQ(setting.GetNumber(), 0) << "a destroyed learner no longer writes";
}

}  // namespace
