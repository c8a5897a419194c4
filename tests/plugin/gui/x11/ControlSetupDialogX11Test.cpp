// The per-control setup dialogs in real windows: their columns, ranges, titles,
// learning, Escape and the capture around an edit.
#include <X11/keysym.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "datamodel/CaptureParam.h"
#include "gui/graphics/surface/DisplayScale.h"
#include "gui/windowing/FrameWindow.h"
#include "gui/windowing/FunctionCommand.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "plugin/MIDIController.h"
#include "plugin/gui/ControlSetupDialog.h"
#include "plugin/gui/MIDICCSettingsPane.h"
#include "tests/gui/windowing/x11/X11Fixture.h"

namespace Wexel::Audio::Plugin {
namespace {

// Counts the capture's calls and what the edit-started listeners saw of it.
struct CCountingCapture : Core::ICapture {
  void BeginCapture() override { ++begun; }
  void EndCapture() override { ++ended; }
  bool IsCapturing() const override { return false; }
  // One provider serves both getters. It is mutable because the getters are const yet return a
  // changeable reference.
  Core::IEventProvider& GetBeginCaptureEvents() const override { return events; }
  Core::IEventProvider& GetEndCaptureEvents() const override { return events; }
  int begun = 0;
  int ended = 0;
  mutable Core::CEventProvider events;
};

// Opens the real dialogs over an owner window and drives them with keys, clicks or their values by
// name. The dialogs work on the setting, message and capture held here, so a test reads the
// outcome from those.
class ControlSetupDialogX11 : public GUI::Testing::X11Test {
 protected:
  void SetUp() override {
    X11Test::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(Open(owner, {300, 200}));
    control.SetName("Gain");
    // These bounds must turn up as the defaults of the dialog's "min" and "max" boxes, and the
    // name above in its title.
    control.SetMin(-24);
    control.SetMax(12);
  }
  void TearDown() override {
    // The dialogs close before the window they were opened over is destroyed.
    dialog.reset();
    trigger.reset();
    owner.Destroy();
    // The scale is shared by the whole process. It is put back here too, in case a test stops
    // before doing so itself.
    Graphics::SetHostContentScale(0);
    X11Test::TearDown();
  }
  void Make(bool output) {
    dialog = std::make_unique<CGUIControlSetupDialog>(&setting, &message, control, &capture, output);
    dialog->Open(owner.GetHandle(), {40, 40});
    ASSERT_TRUE(dialog->IsCreated());
    Settle();
  }
  // Saves a picture only when the environment variable names a folder. Otherwise it does nothing,
  // so no check may rely on it.
  void Shot(const char* name) {
    const char* dir = std::getenv("WEXEL_SCREENSHOT_DIR");
    if (!dir || !dialog) return;
    Settle();
    SaveScreenshot((std::string(dir) + "/" + name + ".png").c_str());
  }

  GUI::CFrameWindow owner;
  DataModel::Objects::CParamInfo control;
  CMIDICCSetting setting;
  CMIDIActionTriggerSetting triggerSetting;
  CMIDICCMessage message;
  CCountingCapture capture;
  std::unique_ptr<CGUIControlSetupDialog> dialog;
  std::unique_ptr<CGUIActionTriggerSetupDialog> trigger;
};

TEST_F(ControlSetupDialogX11, InputAndOutputDialogsDifferInColumnsChannelRangeTitleAndResponseOrder) {
  struct Case {
    bool output;
    std::size_t columns;
    double channelMin;
    const char* title;
    const char* firstResponse;
  };
  for (const Case& c : {Case{false, 9, 0, "\"Gain\" - MIDI & Automation Input Settings", "Fast 5"},
                        Case{true, 10, 1, "\"Gain\" - MIDI & Automation Output Settings", "Slow 5"}}) {
    SCOPED_TRACE(c.output ? "output" : "input");
    Make(c.output);
    EXPECT_EQ(dialog->GetColumnCount(), c.columns);
    // The output's tenth column is this automation switch, which the input dialog does not have.
    EXPECT_EQ(dialog->FindValue("automationEnabled") != nullptr, c.output);
    EXPECT_STREQ(dialog->GetTitle(), c.title);
    // Reads the property of the real window as well, since the object's title could be right
    // without having reached the window.
    EXPECT_EQ(ReadText(dialog->GetHandle(), "_NET_WM_NAME"), c.title);
    ICaptureParam* channel = dialog->FindValue("channel");
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->GetInfo().GetMin(), c.channelMin);
    // The default is the lowest channel, so it moves with the range: 0 for an input and 1 for an
    // output.
    EXPECT_EQ(channel->GetInfo().GetDefaultValue(), c.channelMin);
    EXPECT_EQ(channel->GetInfo().GetMax(), 16);
    // The lists of names run in opposite directions, "Fast 5" first for an input and "Slow 5"
    // first for an output.
    EXPECT_EQ(ResponseCurveNames(c.output)[0], c.firstResponse);
    dialog->FindValue("curve")->SetValue(6);
    EXPECT_EQ(setting.GetCurve(), 6) << "Linear is curve 6 both ways";
    EXPECT_EQ(dialog->FindValue("min")->GetInfo().GetDefaultValue(), -24);
    EXPECT_EQ(dialog->FindValue("max")->GetInfo().GetDefaultValue(), 12);
    Shot(c.output ? "setup-dialog-output" : "setup-dialog-input");
    dialog.reset();
  }
}

// Typed into the output dialog's boxes, numbers outside their ranges are clamped.
TEST_F(ControlSetupDialogX11, TypedChannelAndControllerAreClampedToTheirRanges) {
  // Both start values differ from the clamped results, so the waits below can see the change
  // happen.
  setting.SetChannel(5);
  setting.SetNumber(10);
  Make(true);
  std::vector<GUI::IWidget*> boxes;
  std::unique_ptr<GUI::IWidgetIterator> children(dialog->GetHost()->GetChildren(false));
  while (GUI::IWidget* child = children->Next()) boxes.push_back(child);
  ASSERT_GE(boxes.size(), 4u) << "automation, MIDI, channel, CC";
  // Widget positions are relative to the window's client area, while clicks need screen
  // coordinates.
  const Core::C2DPoint origin = GUI::GetNativeClientOrigin(dialog->GetHandle());
  auto type = [&](GUI::IWidget* box, std::initializer_list<unsigned long> keys) {
    const Core::C2DPoint at = box->GetPosition();
    ClickAt(origin.x + at.x + 5, origin.y + at.y + 5);
    Settle();
    // From the end of the text, four backspaces clear any number these boxes hold, which has three
    // digits at most.
    PressKey(XK_End);
    for (int i = 0; i < 4; ++i) PressKey(XK_BackSpace);
    for (unsigned long key : keys) PressKey(key);
    PressKey(XK_Return);
    Settle();
  };
  type(boxes[2], {XK_0});
  EXPECT_TRUE(Pump([&] { return setting.GetChannel() != 5; }));
  EXPECT_EQ(setting.GetChannel(), 1) << "an output's channel starts at 1";
  // Types 300, which is brought down to the highest controller number, 127.
  type(boxes[3], {XK_3, XK_0, XK_0});
  EXPECT_TRUE(Pump([&] { return setting.GetNumber() != 10; }));
  EXPECT_EQ(setting.GetNumber(), 127);
}

// Text metrics do not grow exactly twice; the controls and spacings do.
TEST_F(ControlSetupDialogX11, LaysOutAtTheDisplayScale) {
  Make(true);
  const Core::C2DSize single = dialog->GetHost()->GetSize();
  // The first dialog is closed before the scale changes, so the second is laid out at the new
  // scale from the start.
  dialog.reset();
  Graphics::SetHostContentScale(2);
  Make(true);
  const Core::C2DSize twice = dialog->GetHost()->GetSize();
  Shot("setup-dialog-output-2x");
  dialog.reset();
  Graphics::SetHostContentScale(0);
  // Asks for at least 1.7 times the size in whole numbers: a width of 400 would need 680.
  // Multiplying first keeps the fraction from being cut off.
  EXPECT_GE(twice.width, single.width * 17 / 10);
  EXPECT_GE(twice.height, single.height * 17 / 10);
}

TEST_F(ControlSetupDialogX11, IsAToolWindowOverItsOwner) {
  Make(true);
  const std::vector<long> type = ReadCardinals(dialog->GetHandle(), "_NET_WM_WINDOW_TYPE", "ATOM");
  EXPECT_FALSE(type.empty());
  EXPECT_TRUE(HasProperty(dialog->GetHandle(), "WM_TRANSIENT_FOR"));
}

TEST_F(ControlSetupDialogX11, LearnFollowsEachControllerUntilOffAndEscapeEndsIt) {
  Make(false);
  ICaptureParam* learn = dialog->FindValue("learn");
  learn->SetValue(1);
  // The first two numbers are the channel and the controller. Each message overwrites what the one
  // before it taught.
  message.Set({3, 20, 1}, false);
  message.Set({4, 21, 1}, false);
  EXPECT_EQ(setting.GetChannel(), 4) << "the second controller wins";
  EXPECT_EQ(setting.GetNumber(), 21);
  EXPECT_EQ(dialog->FindValue("number")->GetValue(), 21) << "the box follows the setting";
  learn->SetValue(0);
  message.Set({5, 22, 1}, false);
  EXPECT_EQ(setting.GetNumber(), 21);

  learn->SetValue(1);
  // The key goes to whichever window has the focus, so Escape is pressed only once the dialog has
  // it.
  ASSERT_TRUE(Pump([&] { return dialog->HasFocus(); })) << "shown, the dialog takes the keyboard";
  PressKey(XK_Escape);
  ASSERT_TRUE(Pump([&] { return !dialog->IsCreated(); })) << "Escape closes the dialog";
  // The dialog object outlives its window, so its values can still be read after the close.
  EXPECT_EQ(learn->GetValue(), 0) << "closing ends learning";
  message.Set({6, 23, 1}, false);
  EXPECT_EQ(setting.GetNumber(), 21);

  dialog->Open(owner.GetHandle(), {40, 40});
  ASSERT_TRUE(dialog->IsCreated());
  // Nine again and not eighteen: the controls of the first opening are not kept beside the new
  // ones.
  EXPECT_EQ(dialog->GetColumnCount(), 9u) << "reopening rebuilds every control";
}

// Escape typed into the controls destroys the window from inside their own call.
TEST_F(ControlSetupDialogX11, EscapeTypedIntoItsControlsClosesTheDialogAndItOpensAgain) {
  Make(false);
  // Escape typed into the channel box, which has the focus once clicked.
  const auto escapeInChannelBox = [&] {
    // Gathered again at each call, because reopening builds new controls and pointers to the old
    // ones would no longer hold.
    std::vector<GUI::IWidget*> boxes;
    std::unique_ptr<GUI::IWidgetIterator> children(dialog->GetHost()->GetChildren(false));
    while (GUI::IWidget* child = children->Next()) boxes.push_back(child);
    ASSERT_GE(boxes.size(), 3u);
    const Core::C2DPoint origin = GUI::GetNativeClientOrigin(dialog->GetHandle());
    const Core::C2DPoint at = boxes[2]->GetPosition();
    ClickAt(origin.x + at.x + 5, origin.y + at.y + 5);
    Settle();
    PressKey(XK_Escape);
    ASSERT_TRUE(Pump([&] { return !dialog->IsCreated(); })) << "Escape closes the dialog";
  };
  escapeInChannelBox();
  dialog->Open(owner.GetHandle(), {40, 40});
  ASSERT_TRUE(dialog->IsCreated());
  Settle();
  EXPECT_EQ(dialog->GetColumnCount(), 9u);
  // The second round shows that the rebuilt controls can also be closed from inside their own key
  // handling.
  escapeInChannelBox();
}

TEST_F(ControlSetupDialogX11, AnEditBeginsTheCaptureBeforeTheEditStartedListeners) {
  Make(false);
  // Stays at -1 if the listener never runs. It would read 0 if the listener ran before the capture
  // began.
  int begunWhenNotified = -1;
  GUI::CFunctionCommand started([&] { begunWhenNotified = capture.begun; });
  dialog->GetEditStartedEvents().AddListener(&started);
  ICaptureParam* midi = dialog->FindValue("midiEnabled");
  midi->BeginCapture();
  midi->SetValue(1);
  midi->EndCapture();
  EXPECT_EQ(begunWhenNotified, 1);
  EXPECT_EQ(capture.ended, 1);
  EXPECT_TRUE(setting.IsMIDIEnabled());
  // The command is a local while the dialog lives on until TearDown, so the listener must be taken
  // off here.
  dialog->GetEditStartedEvents().RemoveListener(&started);
}

TEST_F(ControlSetupDialogX11, TheTriggerDialogHasFourColumnsAndLearns) {
  trigger =
      std::make_unique<CGUIActionTriggerSetupDialog>(&triggerSetting, &message, "Next Preset", &capture);
  trigger->Open(owner.GetHandle(), {40, 40});
  ASSERT_TRUE(trigger->IsCreated());
  EXPECT_EQ(trigger->GetColumnCount(), 4u);
  EXPECT_STREQ(trigger->GetTitle(), "\"Next Preset\" - MIDI Control Settings");
  // A trigger has no response curve, so asking for one by name gives null.
  EXPECT_EQ(trigger->FindValue("curve"), nullptr);
  trigger->FindValue("learn")->SetValue(1);
  // The trigger learns from the same message object as the control dialog: channel 9 and
  // controller 99.
  message.Set({9, 99, 1}, false);
  EXPECT_EQ(triggerSetting.GetNumber(), 99);
  EXPECT_EQ(triggerSetting.GetChannel(), 9);
}

// Escape closes the dialog wherever its focus is, each of its controls in turn, and keeps what
// was set: there is no OK or Cancel.
TEST_F(ControlSetupDialogX11, EscapeClosesTheDialogFromEachControlKeepingTheChanges) {
  Make(false);
  // Counted once up front; every later opening builds the same number of controls.
  std::size_t count = 0;
  {
    std::unique_ptr<GUI::IWidgetIterator> children(dialog->GetHost()->GetChildren(false));
    while (children->Next()) ++count;
  }
  ASSERT_GE(count, 3u);
  for (std::size_t i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    // After a control that takes no focus the dialog is still open, so it is opened only when the
    // pass before has closed it.
    if (!dialog->IsCreated()) dialog->Open(owner.GetHandle(), {40, 40});
    ASSERT_TRUE(dialog->IsCreated());
    Settle();
    std::unique_ptr<GUI::IWidgetIterator> children(dialog->GetHost()->GetChildren(false));
    GUI::IWidget* control = nullptr;
    // Walks the children afresh to the one at index i, since reopening has replaced the controls
    // of the pass before. At i = 2 this takes three steps.
    for (std::size_t k = 0; k <= i; ++k) control = children->Next();
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(Pump([&] { return dialog->HasFocus(); }));
    control->SetFocus(true);
    if (!Pump([&] { return control->HasFocus(); })) continue;  // a control that takes no focus
    // A different channel in each pass, 5 for i = 2, so a value left from an earlier pass cannot
    // satisfy the check. It has to stay within the channel's maximum of 16.
    dialog->FindValue("channel")->SetValue(static_cast<double>(3 + i));
    PressKey(XK_Escape);
    ASSERT_TRUE(Pump([&] { return !dialog->IsCreated(); })) << "Escape closes the dialog";
    EXPECT_EQ(setting.GetChannel(), static_cast<int>(3 + i)) << "the change made stays";
  }
}

// The keyboard the dialog took when it opened goes back to the editor's window when the dialog's
// own close button (there is no window manager's close box) or Escape closes it.
TEST_F(ControlSetupDialogX11, ClosedByItsButtonOrEscapeItGivesTheKeyboardBackToTheEditor) {
  for (bool byButton : {true, false}) {
    SCOPED_TRACE(byButton ? "button" : "Escape");
    // The editor's window holds the keyboard before the dialog opens, so there is a focus to hand
    // back.
    Focus(owner.GetHandle());
    Make(false);
    ASSERT_TRUE(Pump([&] { return dialog->HasFocus(); })) << "shown, the dialog takes the keyboard";
    if (byButton) {
      // The close button is the last child, so the walk keeps the final one it meets.
      GUI::IWidget* last = nullptr;
      std::unique_ptr<GUI::IWidgetIterator> children(dialog->GetHost()->GetChildren(false));
      while (GUI::IWidget* child = children->Next()) last = child;
      ASSERT_NE(last, nullptr);
      const Core::C2DPoint origin = GUI::GetNativeClientOrigin(dialog->GetHandle());
      const Core::C2DPoint at = last->GetPosition();
      const Core::C2DSize size = last->GetSize();
      EXPECT_GT(at.y, 30) << "the close button lies under the controls";
      ClickAt(origin.x + at.x + size.width / 2, origin.y + at.y + size.height / 2);
    } else {
      PressKey(XK_Escape);
    }
    ASSERT_TRUE(Pump([&] { return !dialog->IsCreated(); })) << "the dialog closes";
    // Waited for, because the focus arrives through the X server after the dialog has gone.
    EXPECT_TRUE(Pump([&] { return owner.HasFocus(); })) << "the editor has the keyboard again";
    dialog.reset();
  }
}

}  // namespace
}  // namespace Wexel::Audio::Plugin
