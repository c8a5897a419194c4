// Skin controls edited with a real pointer and keys: a knob dragged and wheeled, a toggle
// switch held, a button clicked, a menu button's menu, a pad dragged, the native check box
// and list, each edit reaching its parameter as one begin and one end of capture; tips
// showing a model string and a parameter's text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "appengine/model/ObjectLookup.h"
#include "appengine/skinui/load/SkinWidget.h"
#include "gui/dialogs/Menu.h"
#include "gui/windowing/FunctionCommand.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "testing/SkinUIHostDoubles.h"
#include "tests/appengine/skinui/x11/SkinInHostFixture.h"
#include "widgets/controls/elements/ControlElements.h"

// After the test framework: X's macros clash with its names.
#include <X11/Xutil.h>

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
    <INVISIBLE_PARAM_KNOB param_id="gain" width="100" height="50" pixel_range="100" orientation="vertical"
      reverse_mouse_wheel="false" mouse_wheel_end_capture_delay_ms="0" positions_count="11"/>
    <INVISIBLE_PARAM_TOGGLE_SWITCH param_id="switch" width="100" height="20"/>
    <INVISIBLE_PARAM_BUTTON param_id="push" width="100" height="20"/>
  </COLUMN>
</SKIN>
)";

// Counts the begins and ends of capture of one parameter.
class CCaptureCount {
 public:
  // The parameter is borrowed and used at once without a null check, so each test asserts that its
  // lookup succeeded before it builds a counter.
  explicit CCaptureCount(DataModel::IConstCaptureParam* param) : m_param(param) {
    m_param->GetBeginCaptureEvents().AddListener(&m_begin);
    m_param->GetEndCaptureEvents().AddListener(&m_end);
  }
  // The two counters are members, so the parameter must drop their addresses before they go. As
  // locals of a test body they are destroyed before TearDown runs, while the skin's model still
  // holds the parameter.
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

// Opens the skin of SkinText in a 200 x 200 host window and sends it pointer and key input through
// xdotool. Tests then wait with Pump for the effect, since the input arrives as events and not as
// calls.
class ControlElementsX11 : public CSkinInHostTest {
 protected:
  // SetUp calls this after construction is complete, so an override in a derived fixture chooses
  // the skin for the same setup.
  virtual const char* SkinText() const { return kSkin; }
  void SetUp() override {
    CSkinInHostTest::SetUp();
    // The base setup can end without a display connection. Nothing below works without one, and
    // TearDown tests the same pointer.
    if (user == nullptr) return;
    if (!HasXdotool()) GTEST_SKIP() << "xdotool is not installed";
    const std::string path = Write("controls.wexml", SkinText());
    // The handler must know the elements before LoadSkin, because the skin's text names them. The
    // colour element is passed by address, so it is a member and not a local of SetUp.
    widget->GetFactory().GetHandler().AddCustomElement("COLOR_WIDGET", &color);
    DataModel::GUIWidgets::AddControlElements(widget->GetFactory().GetHandler());
    MakeHost(200, 200);
    ASSERT_TRUE(widget->LoadSkin(path.c_str()));
    ASSERT_TRUE(widget->OpenSkin(path.c_str(), 1.0, true));
    ASSERT_TRUE(widget->CreateInParent(host));
    // The point (50, 5) lies in the middle of the 10-pixel red strip at the top of both skins.
    // Seeing its colour there proves that the window is mapped and painted, so pointer input sent
    // from now on has something to land on.
    ASSERT_TRUE(Pump([&] { return PixelAt(host, 50, 5) == 0xff0000; }));
  }
  void TearDown() override {
    // The pointer belongs to the display and keeps its place between tests. (190, 190) is inside
    // the host but below and beside the 100 x 100 skin, and below the 170-pixel one, so the next
    // test does not start over a control.
    if (user != nullptr) Xdo("mousemove 190 190");
    CSkinInHostTest::TearDown();
  }
  // Looks the parameter up by its id in the model of the opened skin, so it works only after SetUp
  // got as far as OpenSkin. The result can be null, which the tests check first.
  DataModel::IConstCaptureParam* Param(const char* id) {
    return FindObjectOrReport<DataModel::IConstCaptureParam>(
        widget->GetSkinData().GetModel().GetObjectsDictionary(), id, false);
  }
  DataModel::ICaptureString* String(const char* id) {
    return FindObjectOrReport<DataModel::ICaptureString>(
        widget->GetSkinData().GetModel().GetObjectsDictionary(), id, false);
  }

  CColorElement color;
};

TEST_F(ControlElementsX11, AKnobDragIsOneEditAndEachWheelStepAnother) {
  DataModel::IConstCaptureParam* gain = Param("gain");
  ASSERT_NE(gain, nullptr);
  CCaptureCount captures(gain);
  // The knob spans y 10 to 60. The drag goes from 40 through 35 to 20, so more than one motion
  // falls inside a single capture, and 20 of 100 pixels add 0.2 to the default 0.5.
  Xdo("mousemove 50 40");
  Xdo("mousedown 1");
  Xdo("mousemove 50 35");
  Xdo("mousemove 50 20");
  Xdo("mouseup 1");
  ASSERT_TRUE(Pump([&] { return captures.Ends() == 1; }));
  EXPECT_EQ(captures.Begins(), 1);
  EXPECT_NEAR(gain->GetValue(), 0.7, 1e-9) << "20 pixels up of a 100-pixel range";

  // Button 5 is the wheel turned down in X. The pointer is still over the knob at y 20. Eleven
  // positions make a step of 0.1, so two steps lead from 0.7 to 0.5, and the two captures add to
  // the drag's one.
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
  // Press and release are sent apart, with a wait between them. In a single click the value could
  // go on and off again before the condition is next tested.
  Xdo("mousedown 1");
  ASSERT_TRUE(Pump([&] { return toggle->GetValue() == 1; }));
  Xdo("mouseup 1");
  // Waits for both the end of capture and the value, so the test does not depend on which of the
  // two comes first.
  ASSERT_TRUE(Pump([&] { return switched.Ends() == 1 && toggle->GetValue() == 0; }));
  EXPECT_EQ(switched.Begins(), 1);
  // The button steps through its values, looping.
  Xdo("mousemove 50 90");
  Xdo("click 1");
  ASSERT_TRUE(Pump([&] { return pushed.Ends() == 1; }));
  EXPECT_EQ(pushed.Begins(), 1);
  EXPECT_EQ(push->GetValue(), 1);
}

// A red strip to wait for, then a menu button (y 10 to 30), a click pad (30 to 90), the
// native check box (90 to 110) and list (110 to 130), both from x 50 to 150, and two
// strips with tips (130 to 150 and 150 to 170).
const char kMoreSkin[] = R"(<SKIN width="200" height="170">
  <MODEL><PARAM id="mode" type="integer" min="0" max="3"/><PARAM id="px" max="1"/><PARAM id="py" max="1"/>
    <PARAM id="mirror" type="boolean" max="1"/><PARAM id="gain" max="1" default="0.25"/>
    <STRING id="tip" default="Tip"/></MODEL>
  <COLUMN>
    <COLOR_WIDGET color="#ff0000" width="200" height="10"/>
    <INVISIBLE_PARAM_MENU_BUTTON param_id="mode" width="200" height="20"/>
    <XYZ_PARAM_CLICK_PAD x_param_id="px" y_param_id="py" width="200" height="60"/>
    <SYSTEM_PARAM_CHECKBOX param_id="mirror" width="100" height="20"/>
    <SYSTEM_PARAM_DROPDOWN_LIST param_id="mode" width="100" height="20"/>
    <COLOR_WIDGET color="#00ff00" width="200" height="20"><TOOLTIP string_id="tip"/></COLOR_WIDGET>
    <COLOR_WIDGET color="#0000ff" width="200" height="20"><PARAM_TOOLTIP param_id="gain" content="{value} dB"/>
    </COLOR_WIDGET>
  </COLUMN>
</SKIN>
)";

// Runs the same setup with the larger skin, and adds what menus, lists and tips need: a way to act
// while a menu's loop is running, and a look at pop-up windows from the X server's side.
class MoreControlElementsX11 : public ControlElementsX11 {
 protected:
  const char* SkinText() const override { return kMoreSkin; }
  // Runs act inside the menu's own loop, once its window shows.
  void WhenMenuOpens(std::function<void()> act) {
    // The action is stored before the timer starts, because the driver calls it without asking
    // whether it is empty.
    m_act = std::move(act);
    loop.AddTimer(&m_menuDriver, 5);
  }
  void TearDown() override {
    // Stops the driver if the menu never opened, before the base class takes the window down. It
    // also runs when the driver has already removed itself or was never started, so RemoveTimer
    // has to accept a command that is not registered.
    loop.RemoveTimer(&m_menuDriver);
    ControlElementsX11::TearDown();
  }
  // The pop-up window (a tip or an open list) shown now; 0 for none.
  Window ShownPopup() {
    Window root = 0, parent = 0, *children = nullptr, shown = 0;
    unsigned count = 0;
    // Only direct children of the root window are listed. Window managers leave override-redirect
    // windows alone, so a pop-up stays a direct child and is found here.
    if (!XQueryTree(user, DefaultRootWindow(user), &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes a;
      // Override-redirect rules out ordinary top-level windows, and the map state rules out
      // pop-ups that exist but are hidden. Children come in stacking order from the bottom, so the
      // last match, the topmost, wins.
      if (XGetWindowAttributes(user, children[i], &a) && a.override_redirect && a.map_state == IsViewable)
        shown = children[i];
    }
    if (children) XFree(children);
    return shown;
  }
  // A width of 0 stands for no pop-up, so tests can wait for one to open or to go with the same
  // call.
  int ShownPopupWidth() {
    XWindowAttributes a;
    const Window shown = ShownPopup();
    return shown && XGetWindowAttributes(user, shown, &a) ? a.width : 0;
  }
  // Pixels of ink (every channel below 0x60) in the shown pop-up.
  int ShownPopupInk() {
    XWindowAttributes a;
    const Window shown = ShownPopup();
    if (!shown || !XGetWindowAttributes(user, shown, &a)) return 0;
    XImage* image = XGetImage(user, shown, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!image) return 0;
    int ink = 0;
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x) {
        // The shifts read the pixel as 0xRRGGBB, so the count relies on a visual with that layout.
        // For example 0x5F5F5F is ink and 0x606060 is not.
        const unsigned long p = XGetPixel(image, x, y);
        if (((p >> 16) & 0xff) < 0x60 && ((p >> 8) & 0xff) < 0x60 && (p & 0xff) < 0x60) ++ink;
      }
    XDestroyImage(image);
    return ink;
  }

 private:
  std::function<void()> m_act;
  GUI::CFunctionCommand m_menuDriver{[this] {
    const std::vector<GUI::NativeHandle> open = GUI::GetOpenMenuWindows();
    // A menu's window can be listed before it is visible, and keys sent that early could miss it,
    // so the driver tries again at the next tick.
    if (open.empty() || !GUI::IsNativeWindowVisible(open[0])) return;
    // Removed before the action runs, so that no later tick sends the keys a second time.
    loop.RemoveTimer(&m_menuDriver);
    m_act();
  }};
};

TEST_F(MoreControlElementsX11, AMenuButtonsChoiceAndAPadDragAreOneEditEach) {
  DataModel::IConstCaptureParam* mode = Param("mode");
  DataModel::IConstCaptureParam* px = Param("px");
  DataModel::IConstCaptureParam* py = Param("py");
  ASSERT_NE(mode, nullptr);
  ASSERT_NE(px, nullptr);
  ASSERT_NE(py, nullptr);
  CCaptureCount modes(mode), xs(px), ys(py);
  // The driver has to be armed before the click, because the menu runs its own loop and the test
  // body does not continue until it closes.
  WhenMenuOpens([&] { Xdo("key Down Down Return"); });
  Xdo("mousemove 100 20 click 1");
  ASSERT_TRUE(Pump([&] { return modes.Ends() == 1; }));
  EXPECT_EQ(modes.Begins(), 1);
  EXPECT_EQ(mode->GetValue(), 1) << "the first key highlights the first item, the second the next";

  Xdo("mousemove 50 40");
  Xdo("mousedown 1");
  Xdo("mousemove 100 60");
  // The drag ends at x 150 of 200, three quarters across the pad, so the check only asks for more
  // than half.
  Xdo("mousemove 150 80");
  Xdo("mouseup 1");
  // One drag edits two parameters, and each of them must see its own single capture.
  ASSERT_TRUE(Pump([&] { return xs.Ends() == 1 && ys.Ends() == 1; }));
  EXPECT_EQ(xs.Begins(), 1);
  EXPECT_EQ(ys.Begins(), 1);
  EXPECT_GT(px->GetValue(), 0.5) << "dragged to the right";
}

TEST_F(MoreControlElementsX11, TheNativeCheckBoxAndListOfASkinEditTheirParameterOnce) {
  DataModel::IConstCaptureParam* mirror = Param("mirror");
  DataModel::IConstCaptureParam* mode = Param("mode");
  ASSERT_NE(mirror, nullptr);
  ASSERT_NE(mode, nullptr);
  CCaptureCount mirrors(mirror), modes(mode);
  Xdo("mousemove 57 100 click 1");
  ASSERT_TRUE(Pump([&] { return mirrors.Ends() == 1; }));
  EXPECT_EQ(mirrors.Begins(), 1);
  EXPECT_EQ(mirror->GetValue(), 1);

  Xdo("mousemove 100 120 click 1");
  // The keys may only be sent once the list is open. One Down is enough here, unlike in the menu,
  // because the list starts from the current value 0.
  ASSERT_TRUE(Pump([&] { return ShownPopupWidth() > 0; })) << "the list opens";
  Xdo("key Down Return");
  ASSERT_TRUE(Pump([&] { return modes.Ends() == 1; }));
  EXPECT_EQ(modes.Begins(), 1);
  EXPECT_EQ(mode->GetValue(), 1);
  Shot("native-controls");
}

TEST_F(MoreControlElementsX11, TipsShowTheirStringAndTheParametersText) {
  DataModel::ICaptureString* tip = String("tip");
  ASSERT_NE(tip, nullptr);
  Xdo("mousemove 100 140");
  Xdo("mousemove 101 141");
  // Waits for ink and not just for a window, so the width is measured on a tip that has been
  // drawn.
  ASSERT_TRUE(Pump([&] { return ShownPopupInk() > 0; })) << "the string's text drawn in the tip";
  const int shortWidth = ShownPopupWidth();
  tip->SetValue("A tip a good deal longer than the first");
  ASSERT_TRUE(Pump([&] { return ShownPopupWidth() > shortWidth; })) << "the tip follows its string";
  const int longWidth = ShownPopupWidth();

  Xdo("mousemove 100 160");
  // Met by no pop-up at all as well as by the next strip's tip, since either means that the long
  // one is gone.
  ASSERT_TRUE(Pump([&] { return ShownPopupWidth() != longWidth; })) << "the string's tip goes";
  Xdo("mousemove 101 161");
  ASSERT_TRUE(Pump([&] {
    // The upper bound excludes the string's long tip, and the ink shows that the new text is
    // drawn.
    return ShownPopupWidth() > 0 && ShownPopupWidth() < longWidth && ShownPopupInk() > 0;
  })) << "the parameter's shorter text";
  Shot("param-tip");
  Xdo("mousemove 190 190");
  ASSERT_TRUE(Pump([&] { return ShownPopupWidth() == 0; }));
}

}  // namespace
}  // namespace SkinUITest
