// Skin controls edited with a real pointer: a knob dragged and wheeled, a toggle switch held
// and a button clicked, each edit reaching its parameter as one begin and one end of capture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "appengine/model/ObjectLookup.h"
#include "appengine/skinui/SkinWidget.h"
#include "tests/appengine/skinui/SkinUIHostDoubles.h"
#include "tests/appengine/skinui/x11/SkinInHostFixture.h"
#include "widgets/controls/ControlElements.h"

namespace SkinUITest {
namespace {

using namespace Wexel;
using namespace Wexel::AppEngine;

// A red strip to wait for, then a 100 x 50 knob, a 100 x 20 toggle switch and a 100 x 20
// button.
const char kSkin[] = R"(<SKIN width="100" height="100">
  <MODEL><PARAM id="gain" max="1" default="0.5"/><PARAM id="switch" type="boolean" max="1"/>
    <PARAM id="push" type="boolean" max="1"/></MODEL>
  <COLUMN>
    <COLOR_WIDGET color="#ff0000" width="100" height="10"/>
    <INVISIBLE_PARAM_KNOB param_id="gain" width="100" height="50" pixel_range="100"
      mouse_wheel_end_capture_delay_ms="0" positions_count="11"/>
    <INVISIBLE_PARAM_TOGGLE_SWITCH param_id="switch" width="100" height="20"/>
    <INVISIBLE_PARAM_BUTTON param_id="push" width="100" height="20"/>
  </COLUMN>
</SKIN>
)";

// Counts the begins and ends of capture of one parameter.
class CCaptureCount {
 public:
  explicit CCaptureCount(DataModel::IConstCaptureParam* param) : m_param(param) {
    m_param->GetBeginCaptureEvents().AddListener(&m_begin);
    m_param->GetEndCaptureEvents().AddListener(&m_end);
  }
  ~CCaptureCount() {
    m_param->GetBeginCaptureEvents().RemoveListener(&m_begin);
    m_param->GetEndCaptureEvents().RemoveListener(&m_end);
  }
  int Begins() const { return m_begin.count; }
  int Ends() const { return m_end.count; }

 private:
  struct CCounter : Core::ICommand {
    void Execute() override { ++count; }
    int count = 0;
  };
  DataModel::IConstCaptureParam* m_param;
  CCounter m_begin, m_end;
};

class ControlElementsX11 : public CSkinInHostTest {
 protected:
  void SetUp() override {
    CSkinInHostTest::SetUp();
    if (user == nullptr) return;
    if (!HasXdotool()) GTEST_SKIP() << "xdotool is not installed";
    const std::string path = Write("controls.wexml", kSkin);
    widget->GetFactory().GetHandler().AddCustomElement("COLOR_WIDGET", &color);
    DataModel::GUIWidgets::AddControlElements(widget->GetFactory().GetHandler());
    MakeHost(200, 200);
    ASSERT_TRUE(widget->LoadSkin(path.c_str()));
    ASSERT_TRUE(widget->OpenSkin(path.c_str(), 1.0, true));
    ASSERT_TRUE(widget->CreateInParent(host));
    ASSERT_TRUE(Pump([&] { return PixelAt(host, 50, 5) == 0xff0000; }));
  }
  void TearDown() override {
    if (user != nullptr) Xdo("mousemove 190 190");
    CSkinInHostTest::TearDown();
  }
  DataModel::IConstCaptureParam* Param(const char* id) {
    return FindObjectOrReport<DataModel::IConstCaptureParam>(
        widget->GetSkinData().GetModel().GetObjectsDictionary(), id, false);
  }

  CColorElement color;
};

TEST_F(ControlElementsX11, AKnobDragIsOneEditAndEachWheelStepAnother) {
  DataModel::IConstCaptureParam* gain = Param("gain");
  ASSERT_NE(gain, nullptr);
  CCaptureCount captures(gain);
  Xdo("mousemove 50 40");
  Xdo("mousedown 1");
  Xdo("mousemove 50 35");
  Xdo("mousemove 50 20");
  Xdo("mouseup 1");
  ASSERT_TRUE(Pump([&] { return captures.Ends() == 1; }));
  EXPECT_EQ(captures.Begins(), 1);
  EXPECT_NEAR(gain->GetValue(), 0.7, 1e-9) << "20 pixels up of a 100-pixel range";

  Xdo("click 5");
  Xdo("click 5");
  ASSERT_TRUE(Pump([&] { return captures.Ends() == 3; }));
  EXPECT_EQ(captures.Begins(), 3) << "a delay of 0 ends each wheel step at once";
  EXPECT_NEAR(gain->GetValue(), 0.5, 1e-9) << "two steps of a tenth down";
}

TEST_F(ControlElementsX11, ASwitchAndAButtonClickedAreOneEditEach) {
  DataModel::IConstCaptureParam* toggle = Param("switch");
  DataModel::IConstCaptureParam* push = Param("push");
  ASSERT_NE(toggle, nullptr);
  ASSERT_NE(push, nullptr);
  CCaptureCount switched(toggle), pushed(push);
  // The switch is on exactly while held.
  Xdo("mousemove 50 70");
  Xdo("mousedown 1");
  ASSERT_TRUE(Pump([&] { return toggle->GetValue() == 1; }));
  Xdo("mouseup 1");
  ASSERT_TRUE(Pump([&] { return switched.Ends() == 1 && toggle->GetValue() == 0; }));
  EXPECT_EQ(switched.Begins(), 1);
  // The button steps through its values, looping.
  Xdo("mousemove 50 90");
  Xdo("click 1");
  ASSERT_TRUE(Pump([&] { return pushed.Ends() == 1; }));
  EXPECT_EQ(pushed.Begins(), 1);
  EXPECT_EQ(push->GetValue(), 1);
}

}  // namespace
}  // namespace SkinUITest
