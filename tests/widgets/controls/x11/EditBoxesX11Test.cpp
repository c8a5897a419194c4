// The edit boxes bound to a string and to a parameter: what reaches the model on Tab
// and on Enter, and a parameter text that does not parse.
#include "datamodel/CaptureString.h"
#include "gui/controls/Button.h"
#include "tests/gui/controls/x11/ControlsFixture.h"
#include "tests/widgets/controls/ControlTestSupport.h"
#include "widgets/controls/native/ModelEditBoxes.h"

// After the test framework: X's macros clash with its names.
#include <X11/keysym.h>

namespace Wexel::DataModel::GUIWidgets {
namespace {

class EditBoxesX11 : public GUI::Testing::ControlsX11 {
 protected:
  // The box at (20, 20), a button to take the focus at (200, 20); the box focused.
  void Place(GUI::Widgets::CTextEditBoxBase& box) {
    box.SetPosition({20, 20});
    box.SetSize({120, 23});
    ASSERT_TRUE(box.CreateOwnedByWidget(Host()));
    next.SetPosition({200, 20});
    ASSERT_TRUE(next.CreateOwnedByWidget(Host()));
    Click(30, 30);
    ASSERT_TRUE(Pump([&] { return box.HasFocus(); }));
  }
  GUI::Widgets::CButton next;
};

// Logs the writes and captures that reach a string.
struct LoggedString {
  LoggedString() {
    string.GetBeginCaptureEvents().AddListener(&begin);
    string.GetEndCaptureEvents().AddListener(&end);
    string.GetValueChangedEvents().AddListener(&changed);
  }
  ~LoggedString() {
    string.GetBeginCaptureEvents().RemoveListener(&begin);
    string.GetEndCaptureEvents().RemoveListener(&end);
    string.GetValueChangedEvents().RemoveListener(&changed);
  }
  Objects::CCaptureString string{""};
  std::vector<std::string> log;
  ControlTest::FnCommand begin{[this] { log.push_back("begin"); }};
  ControlTest::FnCommand end{[this] { log.push_back("end"); }};
  ControlTest::FnCommand changed{[this] { log.push_back(std::string("set ") + string.GetValue()); }};
};

TEST_F(EditBoxesX11, StringBoxWritesAsTypedAndEndsItsCaptureWhenTheFocusLeaves) {
  LoggedString s;
  CGUISysStringEditBox box(&s.string);
  box.SetChangeOnType(false);
  Place(box);
  EXPECT_EQ(s.log, (std::vector<std::string>{"begin"}));
  s.log.clear();
  Type("12");
  Key(XK_Tab);
  ASSERT_TRUE(Pump([&] { return next.HasFocus(); }));
  EXPECT_EQ(s.log, (std::vector<std::string>{"set 12", "end"}));
  EXPECT_STREQ(box.GetText(), "12") << "no Tab character";
}

TEST_F(EditBoxesX11, ParamBoxCommitsOnEnterAndRefusesTextItCannotRead) {
  Objects::CCaptureParam param;
  param.GetInfoObject().SetType(kReal);
  param.GetInfoObject().SetMax(100);
  param.SetValue(5);
  ControlTest::Recorder rec(param);
  CGUISysParamTextEditBox box(&param);
  Place(box);
  EXPECT_EQ(rec.Take(), "begin");
  Key(XK_End);
  for (int i = 0; i < 8; ++i) Key(XK_BackSpace);
  Type("12");
  EXPECT_EQ(param.GetValue(), 5) << "no change on type";
  Key(XK_Return);
  EXPECT_EQ(param.GetValue(), 12);
  EXPECT_EQ(rec.Take(), "end begin") << "Enter ends the edit and begins the next";
  EXPECT_STREQ(box.GetText(), "12.00");

  for (int i = 0; i < 8; ++i) Key(XK_BackSpace);
  Type("abc");
  Key(XK_Return);
  EXPECT_EQ(param.GetValue(), 12) << "an unreadable text leaves the value";
  EXPECT_STREQ(box.GetText(), "12.00") << "and shows it again";
  Key(XK_Tab);
  ASSERT_TRUE(Pump([&] { return next.HasFocus(); }));
  EXPECT_EQ(rec.Take(), "end begin end");
}

}  // namespace
}  // namespace Wexel::DataModel::GUIWidgets
