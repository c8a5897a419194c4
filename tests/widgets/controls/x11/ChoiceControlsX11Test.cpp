// The check box and drop-down list bound to a parameter: what a user's choice writes,
// each choice one edit, and a parameter changed elsewhere moving the control without a
// write back; the action button running its action while enabled.
#include "datamodel/CaptureParam.h"
#include "tests/gui/controls/x11/ControlsFixture.h"
#include "tests/widgets/controls/ControlTestSupport.h"
#include "widgets/controls/native/ModelChoiceControls.h"
#include "widgets/controls/native/SysActionButton.h"

// After the test framework: X's macros clash with its names.
#include <X11/keysym.h>

#include <cstdio>

namespace Wexel::DataModel::GUIWidgets {
namespace {

using ChoiceControlsX11 = GUI::Testing::ControlsX11;

// A real parameter 0..1 that logs every write, the unchanged ones too, between the
// begin and end of its edits.
class CWriteLog : public Objects::CCaptureParam {
 public:
  // The first SetValue passes through ApplyValue below and is logged as well, so the log is
  // cleared before the test sees it. The listeners are added afterwards.
  explicit CWriteLog(double value) {
    GetInfoObject().SetType(kReal);
    GetInfoObject().SetMax(1);
    SetValue(value);
    log.clear();
    GetBeginCaptureEvents().AddListener(&m_begin);
    GetEndCaptureEvents().AddListener(&m_end);
  }
  // The base class outlives these two members, so they are taken off its events before they are
  // destroyed.
  ~CWriteLog() override {
    GetBeginCaptureEvents().RemoveListener(&m_begin);
    GetEndCaptureEvents().RemoveListener(&m_end);
  }
  std::string Take() {
    std::string s;
    for (const std::string& e : log) s += (s.empty() ? "" : " ") + e;
    log.clear();
    return s;
  }
  std::vector<std::string> log;

 protected:
  // Logs first and then lets the base class store the value. Every call is recorded, also one that
  // repeats the current value, which a change event might not show.
  void ApplyValue(double value) override {
    char text[32];
    std::snprintf(text, sizeof text, "=%g", value);
    log.emplace_back(text);
    CCaptureParam::ApplyValue(value);
  }

 private:
  ControlTest::FnCommand m_begin{[this] { log.push_back("begin"); }};
  ControlTest::FnCommand m_end{[this] { log.push_back("end"); }};
};

TEST_F(ChoiceControlsX11, CheckBoxWritesWhereItStartsThenItsEndAsOneEdit) {
  CWriteLog param(0.3);
  CGUISysParamCheckBox box(&param);
  box.SetText("Learn");
  box.SetPosition({20, 20});
  box.SetSize({100, 20});
  ASSERT_TRUE(box.CreateOwnedByWidget(Host()));
  EXPECT_FALSE(box.IsChecked()) << "0.3 is not above 0.5";

  // The point lies 7 px into the box and halfway down its height.
  Click(27, 30);
  // The edit first writes the value it starts from, 0.3, and then the end it moves to. Unchecking
  // below does the same with 1 and 0.
  EXPECT_EQ(param.Take(), "begin =0.3 =1 end");
  EXPECT_TRUE(box.IsChecked());
  Click(27, 30);
  EXPECT_EQ(param.Take(), "begin =1 =0 end");
  EXPECT_FALSE(box.IsChecked());

  param.SetValue(0.5);
  EXPECT_FALSE(box.IsChecked()) << "exactly 0.5 is unchecked";
  // The box is checked strictly above the middle, so 0.5 and 0.51 fall on different sides.
  param.SetValue(0.51);
  EXPECT_TRUE(box.IsChecked());
  // These are the test's own two writes. A box that wrote back would add a 0 or a 1 here, and a
  // "begin" if it opened an edit.
  EXPECT_EQ(param.Take(), "=0.5 =0.51") << "moved by the parameter, writing nothing back";
}

// A real parameter listed in three positions: 0, 0.5 and 1.
struct CThreeStepList {
  explicit CThreeStepList(CWriteLog& param) : list(&param) {
    list.GetControl().SetPositionsCount(3);
    list.GetTextViewer().GetConverter().SetTextFormat("{value}");
    list.SetPosition({20, 20});
    list.SetSize({100, 22});
  }
  // Copies the items out of the control, so a test can compare the whole list at once.
  std::vector<std::string> Items() {
    std::vector<std::string> items;
    for (int i = 0; i < list.GetCount(); ++i) items.push_back(list.GetItem(i));
    return items;
  }
  CGUISysParamDropDownList list;
};

TEST_F(ChoiceControlsX11, AFillingListHasAnItemPerPositionAndSelectsTheNearest) {
  CWriteLog param(0.74);
  CThreeStepList three(param);
  CGUISysParamDropDownList& list = three.list;
  ASSERT_TRUE(list.CreateOwnedByWidget(Host()));
  EXPECT_EQ(three.Items(), (std::vector<std::string>{"0.0", "0.5", "1.0"}));
  // With three positions there are two gaps: 0.74 * 2 = 1.48 goes to item 1, while 0.75 * 2 = 1.5
  // goes up to item 2.
  EXPECT_EQ(list.GetSelection(), 1) << "0.74";
  param.SetValue(0.75);
  EXPECT_EQ(list.GetSelection(), 2) << "0.75";

  // Changing the format rebuilds the items. The selection has to be put back afterwards, and
  // without counting as a choice of the user.
  list.GetTextViewer().GetConverter().SetTextFormat("{value} dB");
  EXPECT_EQ(three.Items(), (std::vector<std::string>{"0.0 dB", "0.5 dB", "1.0 dB"}));
  EXPECT_EQ(list.GetSelection(), 2) << "a new format keeps the selection";
  list.GetControl().SetPositionsCount(-1);
  EXPECT_EQ(list.GetCount(), 3) << "no positions leave the items as they are";
  // One position leaves the single item for 0, which is selected although the parameter is still
  // at 0.75.
  list.GetControl().SetPositionsCount(1);
  EXPECT_EQ(three.Items(), (std::vector<std::string>{"0.0 dB"}));
  EXPECT_EQ(list.GetSelection(), 0);
  // The one write is the test's own. Clearing, filling and selecting must not reach the parameter,
  // or showing a list would change the value it shows.
  EXPECT_EQ(param.Take(), "=0.75") << "rebuilding writes nothing";
}

TEST_F(ChoiceControlsX11, AChoiceInTheListIsOneEditAndTheHostMovesTheOpenList) {
  CWriteLog param(0.5);
  CThreeStepList three(param);
  CGUISysParamDropDownList& list = three.list;
  ASSERT_TRUE(list.CreateOwnedByWidget(Host()));

  Click(60, 30);
  // Opening goes through X events, so the test pumps them until the list reports itself open. It
  // stops here if that fails, since the keys below would go elsewhere.
  ASSERT_TRUE(Pump([&] { return list.IsListOpen(); }));
  // Down moves from item 1 to item 2, and Return takes it: 2 / 2 = 1. Unlike the check box, the
  // list does not write its starting value first.
  Key(XK_Down);
  Key(XK_Return);
  ASSERT_TRUE(Pump([&] { return !list.IsListOpen(); }));
  EXPECT_EQ(param.Take(), "begin =1 end") << "item 2 of 3";

  Click(60, 30);
  ASSERT_TRUE(Pump([&] { return list.IsListOpen(); }));
  // The write comes while the list is open, with the highlight on the last item. Escape must then
  // keep the new 0 and not bring back the item selected at opening.
  param.SetValue(0);
  EXPECT_EQ(list.GetHighlight(), 0) << "the open list follows the host";
  Key(XK_Escape);
  ASSERT_TRUE(Pump([&] { return !list.IsListOpen(); }));
  EXPECT_EQ(param.Take(), "=0") << "nothing written back, no edit left open";
  EXPECT_EQ(list.GetSelection(), 0);

  // The field has the focus now: an arrow key changes the closed list.
  Key(XK_Down);
  // From item 0 the key goes to item 1, which is 1 / 2 = 0.5. No list opens, so the edit begins
  // and ends with the key.
  EXPECT_EQ(param.Take(), "begin =0.5 end") << "a key's change is an edit of its own";
}

TEST_F(ChoiceControlsX11, AListOfGivenItemsStandsForPositionsAcrossTheRange) {
  Objects::CCaptureParam param;
  param.GetInfoObject().SetType(kInteger);
  param.GetInfoObject().SetMin(2);
  param.GetInfoObject().SetMax(4);
  param.SetValue(3);
  // With false the list does not fill itself from the positions; it keeps the items it is given.
  CGUISysParamDropDownList list(&param, false);
  list.SetItems({"two", "three", "four"});
  list.SetPosition({20, 20});
  list.SetSize({100, 22});
  ASSERT_TRUE(list.CreateOwnedByWidget(Host()));
  EXPECT_EQ(list.GetCount(), 3) << "items given before the window reach it";
  // Value 3 lies halfway between 2 and 4, which is the middle of three items.
  EXPECT_EQ(list.GetSelection(), 1);
  list.GetTextViewer().GetConverter().SetTextFormat("{value} x");
  EXPECT_EQ(list.GetItem(0), "two") << "the owner's items are not rebuilt";

  ControlTest::Recorder rec(param);
  Click(60, 30);
  ASSERT_TRUE(Pump([&] { return list.IsListOpen(); }));
  Key(XK_Down);
  Key(XK_Return);
  ASSERT_TRUE(Pump([&] { return !list.IsListOpen(); }));
  // The last item stands for the top of the range, so the parameter gets its maximum of 4 and not
  // the index 2.
  EXPECT_EQ(param.GetValue(), 4);
  EXPECT_EQ(rec.Take(), "begin end");
  param.SetValue(2);
  EXPECT_EQ(list.GetSelection(), 0);
  // The recorder logs edits, not writes, so an empty log means that following the parameter opened
  // none.
  EXPECT_EQ(rec.Take(), "");
}

TEST_F(ChoiceControlsX11, ControlsConnectedLaterFollowTheirParameterUntilDisconnected) {
  Objects::CCaptureParam param;
  param.GetInfoObject().SetType(kInteger);
  param.GetInfoObject().SetMax(2);
  param.SetValue(1);
  CGUISysParamCheckBox box;
  box.SetPosition({20, 20});
  box.SetSize({100, 20});
  ASSERT_TRUE(box.CreateOwnedByWidget(Host()));
  CGUISysParamDropDownList list;
  list.SetPosition({20, 60});
  list.SetSize({100, 22});
  ASSERT_TRUE(list.CreateOwnedByWidget(Host()));
  EXPECT_EQ(list.GetCount(), 0) << "nothing to list yet";

  // The list takes two connections: the text viewer writes the items, and the control gives the
  // positions and the selection.
  box.GetControl().Connect(&param);
  list.GetTextViewer().Connect(&param);
  list.GetControl().Connect(&param);
  // Value 1 of 0..2 is position 0.5, which is not above the middle. The check box judges the
  // position and not the raw value, which would be above 0.5.
  EXPECT_FALSE(box.IsChecked()) << "position 0.5";
  EXPECT_EQ(list.GetCount(), 3) << "an item per whole value";
  EXPECT_EQ(list.GetSelection(), 1);

  param.SetValue(2);
  EXPECT_TRUE(box.IsChecked());
  EXPECT_EQ(list.GetSelection(), 2);
  // The controls keep what they last showed: the parameter goes to 0, yet the box stays checked
  // and the list stays on item 2.
  box.GetControl().Disconnect();
  list.GetControl().Disconnect();
  param.SetValue(0);
  EXPECT_TRUE(box.IsChecked()) << "no longer listening";
  EXPECT_EQ(list.GetSelection(), 2);
}

TEST_F(ChoiceControlsX11, ActionButtonRunsItsActionWhileEnabledAndTakesTheNameOfTheOneConnected) {
  std::vector<std::string> log;
  ControlTest::FnCommand run{[&] { log.push_back("run"); }};
  ControlTest::FnCommand begin{[&] { log.push_back("begin"); }};
  ControlTest::FnCommand end{[&] { log.push_back("end"); }};
  // Both actions run the same command, so the name and the enabled state are what tell them apart.
  Objects::CAction action{&run};
  action.GetActionInfo().SetName("Go");
  Objects::CAction other{&run};
  other.GetActionInfo().SetName("Stop");
  CGUISysActionButton button(&action);
  button.GetActionControl().GetBeginCaptureEvents().AddListener(&begin);
  button.GetActionControl().GetEndCaptureEvents().AddListener(&end);
  button.SetPosition({20, 20});
  ASSERT_TRUE(button.CreateOwnedByWidget(Host()));
  EXPECT_EQ(button.GetText(), "Go");

  Click(40, 30);
  // The command runs inside the capture, so a listener hears the begin before the action has any
  // effect.
  EXPECT_EQ(log, (std::vector<std::string>{"begin", "run", "end"}));
  // Dark pixels are counted while the button is still enabled, as the measure for the greyed
  // drawing below.
  const int inkEnabled = CountDark({20, 20, 75, 23});
  action.Enable(false);
  EXPECT_FALSE(button.IsEnabled());
  EXPECT_LT(CountDark({20, 20, 75, 23}), inkEnabled) << "a disabled button is drawn greyed";
  log.clear();
  Click(40, 30);
  EXPECT_TRUE(log.empty()) << "a disabled action does not run";

  // The action left behind is still disabled. The button takes over the name and the enabled state
  // of the new one, so it can be clicked again.
  button.GetActionControl().Connect(&other);
  EXPECT_EQ(button.GetText(), "Stop");
  EXPECT_TRUE(button.IsEnabled());
  button.GetActionControl().GetBeginCaptureEvents().RemoveListener(&begin);
  button.GetActionControl().GetEndCaptureEvents().RemoveListener(&end);
}

}  // namespace
}  // namespace Wexel::DataModel::GUIWidgets
