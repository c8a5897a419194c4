// The check box and drop-down list bound to a parameter: what a user's choice writes,
// and a parameter changed elsewhere moving the control without a write back; the
// action button running its action.
#include "datamodel/CaptureParam.h"
#include "tests/gui/controls/x11/ControlsFixture.h"
#include "tests/widgets/controls/ControlTestSupport.h"
#include "widgets/controls/ModelChoiceControls.h"
#include "widgets/controls/SysActionButton.h"

// After the test framework: X's macros clash with its names.
#include <X11/keysym.h>

namespace Wexel::DataModel::GUIWidgets {
namespace {

using ChoiceControlsX11 = GUI::Testing::ControlsX11;

TEST_F(ChoiceControlsX11, CheckBoxWritesItsStateAsOneEditAndFollowsTheParameter) {
  Objects::CCaptureParam param;
  param.GetInfoObject().SetType(kBoolean);
  param.GetInfoObject().SetMax(1);
  param.SetValue(1);
  CGUISysParamCheckBox box(&param);
  box.SetText("Learn");
  box.SetPosition({20, 20});
  box.SetSize({100, 20});
  ASSERT_TRUE(box.CreateOwnedByWidget(Host()));
  EXPECT_TRUE(box.IsChecked()) << "created in the parameter's state";

  ControlTest::Recorder rec(param);
  Click(27, 30);
  EXPECT_EQ(param.GetValue(), 0);
  EXPECT_EQ(rec.Take(), "begin end");
  EXPECT_FALSE(box.IsChecked());

  param.SetValue(1);
  EXPECT_TRUE(box.IsChecked());
  EXPECT_EQ(rec.Take(), "") << "moved by the parameter, writing nothing back";
}

TEST_F(ChoiceControlsX11, DropDownItemsStandForValuesFromTheMinimum) {
  Objects::CCaptureParam param;
  param.GetInfoObject().SetType(kInteger);
  param.GetInfoObject().SetMin(2);
  param.GetInfoObject().SetMax(4);
  param.SetValue(3);
  CGUISysParamDropDownList list(&param);
  list.SetItems({"two", "three", "four"});
  list.SetPosition({20, 20});
  list.SetSize({100, 22});
  ASSERT_TRUE(list.CreateOwnedByWidget(Host()));
  EXPECT_EQ(list.GetCount(), 3) << "items set before the window reach it";
  EXPECT_EQ(list.GetSelection(), 1);

  ControlTest::Recorder rec(param);
  Click(60, 30);
  ASSERT_TRUE(Pump([&] { return list.IsListOpen(); }));
  Key(XK_Down);
  Key(XK_Return);
  ASSERT_TRUE(Pump([&] { return !list.IsListOpen(); }));
  EXPECT_EQ(param.GetValue(), 4);
  EXPECT_EQ(rec.Take(), "begin end");

  param.SetValue(2);
  EXPECT_EQ(list.GetSelection(), 0);
  param.SetValueClipping(false);
  param.SetValue(9);
  EXPECT_EQ(list.GetSelection(), -1) << "a value without an item selects none";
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

  box.Connect(&param);
  list.Connect(&param);
  EXPECT_TRUE(box.IsChecked());
  EXPECT_EQ(list.GetCount(), 3) << "an item per whole value";
  EXPECT_EQ(list.GetSelection(), 1);

  param.SetValue(2);
  EXPECT_EQ(list.GetSelection(), 2);
  box.Disconnect();
  list.Disconnect();
  param.SetValue(0);
  EXPECT_TRUE(box.IsChecked()) << "no longer listening";
  EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(ChoiceControlsX11, ActionButtonRunsItsActionAsOneEditWhileEnabled) {
  std::vector<std::string> log;
  ControlTest::FnCommand run{[&] { log.push_back("run"); }};
  ControlTest::FnCommand begin{[&] { log.push_back("begin"); }};
  ControlTest::FnCommand end{[&] { log.push_back("end"); }};
  Objects::CAction action{&run};
  action.GetActionInfo().SetName("Go");
  CGUISysActionButton button(&action);
  button.GetActionControl().GetBeginCaptureEvents().AddListener(&begin);
  button.GetActionControl().GetEndCaptureEvents().AddListener(&end);
  button.SetPosition({20, 20});
  ASSERT_TRUE(button.CreateOwnedByWidget(Host()));
  EXPECT_EQ(button.GetText(), "Go");

  Click(40, 30);
  EXPECT_EQ(log, (std::vector<std::string>{"begin", "run", "end"}));
  action.Enable(false);
  EXPECT_FALSE(button.IsEnabled());
  button.GetActionControl().GetBeginCaptureEvents().RemoveListener(&begin);
  button.GetActionControl().GetEndCaptureEvents().RemoveListener(&end);
}

}  // namespace
}  // namespace Wexel::DataModel::GUIWidgets
