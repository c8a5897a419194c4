// A control's learn and automation menu and a trigger's learn menu, the user's choice
// played by a script, with controller messages fed as the core's MIDI handling feeds them.
#include <gtest/gtest.h>

#include <deque>

#include "plugin/MIDIController.h"
#include "plugin/gui/MIDISetupCommands.h"
#include "tests/appengine/skinui/MenuText.h"

using namespace Wexel;
using namespace Wexel::Audio::Plugin;

namespace {

// The log keeps the order of begin and end, not just their number. Both event getters hand out the
// same provider, which is mutable because the getters are const.
struct CCapture : Core::ICapture {
  void BeginCapture() override { log += "begin "; }
  void EndCapture() override { log += "end "; }
  bool IsCapturing() const override { return false; }
  Core::IEventProvider& GetBeginCaptureEvents() const override { return events; }
  Core::IEventProvider& GetEndCaptureEvents() const override { return events; }
  std::string log;
  mutable Core::CEventProvider events;
};

struct CCount : Core::ICommand {
  void Execute() override { ++count; }
  int count = 0;
};

// Answers each menu with the next choice, remembering what the menu showed.
struct CScript {
  // The returned function keeps a pointer to this script, so the script must outlive each command
  // given a runner and must not be moved. Choices added later are seen by runners handed out
  // earlier.
  SetupMenuRunner Runner() {
    return [this](GUI::CPopupMenu& menu) {
      shown = SkinUITest::MenuText(menu);
      // Item 2 is the automation entry in a control's menu. The count is checked first so that a
      // shorter menu gives false instead of reading past its end. In the trigger's menu this place
      // holds another entry, so the flag says nothing about automation there.
      automationEnabled = menu.GetItemCount() > 2 && menu.GetItem(2).enabled;
      // A choice is the position of the menu item, counted from 0. An empty script answers -1,
      // which stands for closing the menu without choosing.
      const int choice = choices.empty() ? -1 : choices.front();
      if (!choices.empty()) choices.pop_front();
      return choice;
    };
  }
  std::deque<int> choices;
  std::string shown;
  bool automationEnabled = false;
};

class MIDISetupCommandsTest : public ::testing::Test {
 protected:
  // The parts point at members of the fixture, so a command must be destroyed before it; the tests
  // keep theirs in local variables. Input and output commands made here work on the same setting
  // and differ just in the output flag.
  std::unique_ptr<CMIDIAutomSetupCommand> Make(bool output) {
    CMIDIAutomSetupCommand::CParts parts;
    parts.setting = &setting;
    parts.lastMessage = &message;
    parts.capture = &capture;
    parts.usesDefaults = &usesDefaults;
    parts.output = output;
    parts.refresh = &refresh;
    parts.settings = &settings;
    parts.showSetupDialog = [this] { ++dialogs; };
    return std::make_unique<CMIDIAutomSetupCommand>(parts, script.Runner());
  }

  CMIDICCSetting setting;
  CMIDICCMessage message;
  CCapture capture;
  // Starts true, so a test can see a command turn it off.
  Core::TValue<bool, Core::CEventProvider> usesDefaults{true};
  CCount refresh, settings;
  CScript script;
  int dialogs = 0;
};

TEST_F(MIDISetupCommandsTest, LearnTwiceStopsLearningAndLeavesMIDIOn) {
  auto command = Make(false);
  // Both runs choose item 0: the first starts learning and the second stops it.
  script.choices = {0, 0};
  command->Execute();
  // The capture is already closed when Execute returns, although learning goes on until a later
  // command ends it.
  EXPECT_EQ(capture.log, "begin end ");
  EXPECT_TRUE(command->IsLearning());
  EXPECT_TRUE(setting.IsMIDIEnabled());
  EXPECT_FALSE(usesDefaults.GetValue()) << "the preset keeps its own settings from then on";
  message.Set({3, 21, 1}, false);
  message.Set({4, 22, 1}, false);
  EXPECT_EQ(setting.GetNumber(), 22);
  EXPECT_EQ(setting.GetChannel(), 4);
  EXPECT_GT(refresh.count, 0) << "the skin hears of the setting's changes";

  command->Execute();
  // The menu text is taken before the choice takes effect, so the star reflects the learning that
  // this second run then stops.
  EXPECT_EQ(script.shown,
            "MIDI Learn* MIDI Unlearn Enable Automation Control Settings... All Controls Settings...");
  EXPECT_FALSE(command->IsLearning());
  EXPECT_TRUE(setting.IsMIDIEnabled());
  message.Set({5, 23, 1}, false);
  EXPECT_EQ(setting.GetNumber(), 22);

  script.choices = {1};
  command->Execute();
  EXPECT_FALSE(setting.IsMIDIEnabled()) << "MIDI Unlearn";
}

TEST_F(MIDISetupCommandsTest, AutomationIsGreyedForInputsAndTogglesOutputsWithDefaultsOffFirst) {
  auto input = Make(false);
  // The script picks the greyed entry anyway, so the command itself has to ignore the choice and
  // not rely on the menu to block it.
  script.choices = {2};
  input->Execute();
  EXPECT_FALSE(script.automationEnabled);
  EXPECT_FALSE(setting.IsAutomationEnabled());
  EXPECT_TRUE(usesDefaults.GetValue());

  auto output = Make(true);
  bool defaultsOffFirst = false;
  struct COrder : Core::ICommand {
    // Runs in the middle of Execute, at the moment usesDefaults changes. It sees true only if the
    // defaults are already off and automation is not yet on. If the setting were toggled first,
    // IsAutomationEnabled would be true here and the test would fail.
    void Execute() override { *seen = !value->GetValue() && !setting->IsAutomationEnabled(); }
    bool* seen;
    Core::TIValue<bool>* value;
    IMIDICCSetting* setting;
  } order;
  order.seen = &defaultsOffFirst;
  order.value = &usesDefaults;
  order.setting = &setting;
  usesDefaults.GetValueChangedEvents().AddListener(&order);
  script.choices = {2};
  output->Execute();
  // The listener is a local while usesDefaults belongs to the fixture, so it is taken off before
  // it goes out of scope.
  usesDefaults.GetValueChangedEvents().RemoveListener(&order);
  EXPECT_TRUE(script.automationEnabled);
  EXPECT_EQ(script.shown,
            "MIDI Learn MIDI Unlearn Enable Automation Output Control Output Settings... "
            "All Controls Output Settings...");
  EXPECT_TRUE(defaultsOffFirst) << "output-uses-defaults false before the toggle";
  EXPECT_TRUE(setting.IsAutomationEnabled());

  // Item 3 opens the control's dialog, item 4 runs the settings command, and -1 does nothing.
  // After three runs each counter therefore stands at 1.
  script.choices = {3, 4, -1};
  output->Execute();
  output->Execute();
  output->Execute();
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(settings.count, 1);
}

TEST_F(MIDISetupCommandsTest, TheTriggerLearnsAndForgetsItsController) {
  CMIDIActionTriggerSetting trigger;
  CMIDITriggerSetupCommand::CParts parts;
  parts.trigger = &trigger;
  parts.lastMessage = &message;
  parts.name = "Next Preset";
  parts.capture = &capture;
  CMIDITriggerSetupCommand command(parts, script.Runner());
  // Learn, then Unlearn while learning is still on. The second choice has to do two things: end
  // the learning and switch MIDI off for the trigger.
  script.choices = {0, 1};
  command.Execute();
  EXPECT_TRUE(trigger.IsMIDIEnabled());
  message.Set({2, 40, 127}, false);
  EXPECT_EQ(trigger.GetNumber(), 40);
  command.Execute();
  EXPECT_EQ(script.shown, "MIDI Learn* MIDI Unlearn Control Settings...");
  EXPECT_FALSE(command.IsLearning());
  EXPECT_FALSE(trigger.IsMIDIEnabled());
}

}  // namespace
