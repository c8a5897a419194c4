// A widget's input published under its id, driven by xdotool against a skin shown at
// pixel scale 2 in another program's window: pointer positions in skin and screen units,
// the buttons held, wheel steps, double clicks, and the keys the element handles.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "appengine/model/ObjectLookup.h"
#include "appengine/skinui/load/SkinWidget.h"
#include "datamodel/CaptureParam.h"
#include "gui/windowing/FunctionCommand.h"
#include "testing/SkinUIHostDoubles.h"
#include "tests/appengine/skinui/x11/SkinInHostFixture.h"

namespace SkinUITest {
namespace {

using namespace Wexel;
using namespace Wexel::AppEngine;

// A 100 x 50 pad over a 100 x 10 strip, in skin units.
const char kPad[] = R"(<SKIN width="100" height="60">
  <COLUMN>
    <COLOR_WIDGET id="pad" color="#ff0000" width="100" height="50" handled_keys="Enter;a"
      refers="pad.mouse_position.x;pad.mouse_position.y;pad.mouse_screen_position.x;pad.mouse_screen_position.y;pad.mouse_down;pad.mouse_wheel_up;pad.mouse_wheel_down;pad.mouse_double_clicked;pad.key_pressed.characters;pad.key_pressed.key;pad.key_released.characters;pad.key_released.key"/>
    <COLOR_WIDGET color="#0000ff" width="100" height="10"/>
  </COLUMN>
</SKIN>
)";

// Counts the notifications of one model event.
class CCounted : public Core::ICommand {
 public:
  void Execute() override { ++count; }
  int count = 0;
};

class WidgetInputX11 : public CSkinInHostTest {
 protected:
  void SetUp() override {
    CSkinInHostTest::SetUp();
    if (user == nullptr) return;
    if (!HasXdotool()) GTEST_SKIP() << "xdotool is not installed";
    const std::string path = Write("pad.wexml", kPad);
    widget->GetFactory().GetHandler().AddCustomElement("COLOR_WIDGET", &color);
    MakeHost(300, 200);
    ASSERT_TRUE(widget->LoadSkin(path.c_str()));
    ASSERT_TRUE(widget->OpenSkin(path.c_str(), 2.0, true));
    ASSERT_TRUE(widget->CreateInParent(host));
    ASSERT_TRUE(Pump([&] { return PixelAt(host, 100, 50) == 0xff0000; }));
  }
  void TearDown() override {
    if (user != nullptr) Xdo("mousemove 290 190");
    CSkinInHostTest::TearDown();
  }
  DataModel::IConstCaptureParam* Param(const char* id) {
    return FindObjectOrReport<DataModel::IConstCaptureParam>(
        widget->GetSkinData().GetModel().GetObjectsDictionary(), id, false);
  }
  DataModel::IConstCaptureString* Text(const char* id) {
    return FindObjectOrReport<DataModel::IConstCaptureString>(
        widget->GetSkinData().GetModel().GetObjectsDictionary(), id, false);
  }
  Core::IEventProvider* Event(const char* id) {
    return FindObjectOrReport<Core::IEventProvider>(widget->GetSkinData().GetModel().GetObjectsDictionary(),
                                                    id, false);
  }
  // The window takes the keyboard and a click gives the pad the focus.
  void FocusPad() {
    Focus(widget->GetHandle());
    Xdo("mousemove 50 50");
    Xdo("click 1");
    Settle();
    ASSERT_TRUE(Pump([&] { return widget->GetInputManager().GetFocusedWidget() != nullptr; }));
  }
  bool Reaches(const char* id, double value) {
    DataModel::IConstCaptureParam* param = Param(id);
    return param && Pump([&] { return param->GetValue() == value; });
  }

  CColorElement color;
};

TEST_F(WidgetInputX11, PointerPositionsInSkinAndScreenUnits) {
  Xdo("mousemove 41 31");
  Xdo("mousemove 40 30");
  EXPECT_TRUE(Reaches("pad.mouse_position.x", 20)) << "device pixels over the pixel scale";
  EXPECT_TRUE(Reaches("pad.mouse_position.y", 15));
  EXPECT_TRUE(Reaches("pad.mouse_screen_position.x", 40));
  EXPECT_TRUE(Reaches("pad.mouse_screen_position.y", 30));
  Xdo("mousemove 150 31");
  EXPECT_TRUE(Reaches("pad.mouse_position.x", 75));
  EXPECT_EQ(Param("pad.mouse_position.y")->GetValue(), 15.5);
}

TEST_F(WidgetInputX11, ButtonsHeldAddUpAndAreKeptWhileCaptured) {
  Xdo("mousemove 60 40");
  Xdo("mousedown 1");
  EXPECT_TRUE(Reaches("pad.mouse_down", 1));
  Xdo("mousedown 3");
  EXPECT_TRUE(Reaches("pad.mouse_down", 3));
  Xdo("mouseup 3");
  Xdo("mouseup 1");
  EXPECT_TRUE(Reaches("pad.mouse_down", 0));
  // The middle button has no event of its own: the next press counts it.
  Xdo("mousedown 2");
  Xdo("mousedown 1");
  EXPECT_TRUE(Reaches("pad.mouse_down", 5));
  Xdo("mousedown 3");
  EXPECT_TRUE(Reaches("pad.mouse_down", 7)) << "above the declared maximum of 4";
  EXPECT_EQ(Param("pad.mouse_down")->GetInfo().GetMax(), 4);
  // Off the pad with the buttons held: the pad holds the capture.
  Xdo("mousemove 60 110");
  for (int i = 0; i < 5; ++i) loop.RunOnce(0);
  EXPECT_EQ(Param("pad.mouse_down")->GetValue(), 7);
  Xdo("mouseup 2");
  Xdo("mouseup 3");
  Xdo("mouseup 1");
  EXPECT_TRUE(Reaches("pad.mouse_down", 0));
}

TEST_F(WidgetInputX11, WheelStepsAndDoubleClicksFireTheirEvents) {
  CCounted up, down, twice;
  Event("pad.mouse_wheel_up")->AddListener(&up);
  Event("pad.mouse_wheel_down")->AddListener(&down);
  Event("pad.mouse_double_clicked")->AddListener(&twice);
  // The wheel turns what has the focus.
  FocusPad();
  Xdo("click 4");
  Xdo("click 4");
  Xdo("click 5");
  EXPECT_TRUE(Pump([&] { return up.count == 2 && down.count == 1; }));
  Xdo("click --repeat 2 --delay 40 1");
  EXPECT_TRUE(Pump([&] { return twice.count == 1; }));
  EXPECT_EQ(up.count, 2);
  EXPECT_EQ(down.count, 1);
  Event("pad.mouse_wheel_up")->RemoveListener(&up);
  Event("pad.mouse_wheel_down")->RemoveListener(&down);
  Event("pad.mouse_double_clicked")->RemoveListener(&twice);
}

TEST_F(WidgetInputX11, HandledKeysPublishTheKeyAndItsCharacters) {
  FocusPad();
  Xdo("key a");
  EXPECT_TRUE(Pump([&] { return std::string(Text("pad.key_pressed.characters")->GetValue()) == "a"; }));
  EXPECT_EQ(Param("pad.key_pressed.key")->GetValue(), 0) << "a character";
  Xdo("key b");
  Xdo("key Return");
  EXPECT_TRUE(Reaches("pad.key_pressed.key", 1)) << "Enter";
  EXPECT_TRUE(Reaches("pad.key_released.key", 1));
  EXPECT_STREQ(Text("pad.key_pressed.characters")->GetValue(), "") << "b was not handled; Enter has none";
  // A release names its key only: a character key's release is not in the list.
  EXPECT_STREQ(Text("pad.key_released.characters")->GetValue(), "");
  Xdo("key shift+a");
  for (int i = 0; i < 10; ++i) loop.RunOnce(0);
  Settle();
  EXPECT_STREQ(Text("pad.key_pressed.characters")->GetValue(), "") << "A is not in the list";
}

}  // namespace
}  // namespace SkinUITest
