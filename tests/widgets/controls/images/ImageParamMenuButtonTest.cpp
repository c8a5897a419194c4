// The menu button over a scripted pop-up menu: the items and their check mark, the
// chosen value written inside one capture, and the wheel, right click and value keys.
#include <gtest/gtest.h>

#include "datamodel/ParamValueToText.h"
#include "tests/gui/graphics/GraphicsTestSupport.h"
#include "tests/widgets/controls/HostedControl.h"
#include "widgets/controls/images/ImageParamMenuButton.h"

namespace Wexel::DataModel::GUIWidgets {
namespace {

using namespace ControlTest;
using Objects::CCaptureParam;

// Writes what the menu offered ("Off Low* High" marks the checked item) and answers
// the scripted choice.
class CScriptedMenu : public GUI::CPopupMenu {
 public:
  CScriptedMenu(std::string& shown, int choice) : m_shown(shown), m_choice(choice) {}
  int PopupForWidget(GUI::IWidget*, Core::C2DPoint) override {
    m_shown.clear();
    for (int i = 0; i < GetItemCount(); ++i)
      m_shown += (i ? " " : "") + GetItem(i).label + (GetItem(i).checked ? "*" : "");
    return m_choice;
  }

 private:
  std::string& m_shown;
  int m_choice;
};

struct MenuFixture {
  explicit MenuFixture(int type = kInteger, double max = 2, const char* texts = "Off;Low;High") {
    param.GetInfoObject().SetType(type);
    param.GetInfoObject().SetMax(max);
    param.GetInfoObject().SetDefaultValue(0);
    if (texts) param.GetInfoObject().SetValueToText(new Objects::CEnumToText(texts, 0), 1);
    param.SetValue(1);
    button.GetBinding().Connect(&param);
    button.GetBinding().SetPositionsCount(int(max) + 1);
    for (int s = 0; s < 5; ++s) button.GetImageGraphics().SetImage(s, *image, nullptr);
    button.GetImageGraphics().UpdateSize();
    button.GetDropDownAction().SetMenuFactory(
        [this] { return std::make_unique<CScriptedMenu>(shown, choice); });
  }
  GUI::IKeyboardTarget& Keys() { return *button.GetKeyboardHandler(); }

  std::unique_ptr<Graphics::CSharedBitmap> image =
      Graphics::Test::MakeBitmap(20, 20, std::vector<std::uint32_t>(400, 0xFF884422));
  CManualClockTimers timers;
  CCaptureParam param;
  Recorder rec{param};
  CGUIImageParamDropDownList button{nullptr, &timers};
  Hosted hosted{button};
  std::string shown = "(no menu)";
  int choice = -1;
};

TEST(ImageParamMenuButton, MenuListsThePositionsAndWritesTheChoice) {
  MenuFixture m;
  m.choice = 2;
  m.hosted.Click(15, 15);
  EXPECT_EQ(m.shown, "Off Low* High");
  EXPECT_EQ(m.param.GetValue(), 2);
  EXPECT_EQ(m.rec.Take(), "begin end");

  m.choice = -1;
  m.hosted.Click(15, 15);
  EXPECT_EQ(m.param.GetValue(), 2) << "dismissed: nothing written";
  EXPECT_EQ(m.rec.Take(), "begin end") << "but still one capture";

  m.button.GetBinding().SetReverse(true);
  m.hosted.Click(15, 15);
  EXPECT_EQ(m.shown, "High* Low Off") << "reversed: from the maximum down";

  m.button.GetBinding().SetReverse(false);
  m.param.SetValueClipping(false);
  m.param.SetValue(7);
  m.hosted.Click(15, 15);
  EXPECT_EQ(m.shown, "Off Low High") << "a value out of range checks nothing";
}

TEST(ImageParamMenuButton, SingleItemAndContinuousParameters) {
  MenuFixture one;
  one.button.GetBinding().SetPositionsCount(1);
  one.choice = 0;
  one.hosted.Click(15, 15);
  EXPECT_EQ(one.shown, "Off*") << "one item: position 0";
  EXPECT_EQ(one.param.GetValue(), 0);
  EXPECT_EQ(one.rec.Take(), "begin end");

  MenuFixture real(kReal, 1, nullptr);
  real.button.GetBinding().SetPositionsCount(-1);
  real.param.SetValue(0.3);
  real.hosted.Click(15, 15);
  EXPECT_EQ(real.shown, "(no menu)");
  real.button.GetDropDownUserControl().SetEndCaptureDelay(0);
  real.button.GetMouseHandler()->OnMouseWheel(CFakeWheel(1));
  EXPECT_DOUBLE_EQ(real.param.GetValue(), 0.3) << "the wheel step is 0";
  real.Keys().OnKeyDown(Char('+'));
  real.Keys().OnKeyUp(Char('+'));
  EXPECT_DOUBLE_EQ(real.param.GetValue(), 0.3);
}

TEST(ImageParamMenuButton, WheelRightClickAndKeys) {
  MenuFixture m;
  m.button.GetDropDownUserControl().SetReverseMouseWheel(true);
  GUI::IMouseTarget& mouse = *m.button.GetMouseHandler();
  mouse.OnMouseWheel(CFakeWheel(1));
  m.timers.AdvanceTo(50);
  EXPECT_EQ(m.param.GetValue(), 0) << "reversed: an upward notch goes towards the first item";
  mouse.OnMouseWheel(CFakeWheel(-1));
  m.timers.AdvanceTo(100);
  mouse.OnMouseWheel(CFakeWheel(-1));
  m.timers.AdvanceTo(399);
  EXPECT_EQ(m.rec.Take(), "begin");
  m.timers.AdvanceTo(400);
  EXPECT_EQ(m.rec.Take(), "end");
  EXPECT_EQ(m.param.GetValue(), 2);

  m.hosted.RightDown(15, 15);
  m.hosted.RightUp(15, 15);
  EXPECT_EQ(m.param.GetValue(), 0);
  EXPECT_EQ(m.rec.Take(), "begin end");
  EXPECT_EQ(m.shown, "(no menu)") << "the right button runs no action";

  struct Case {
    CFakeKey key;
    bool reversed;
    double value;
  };
  // "+" and "-" follow the reverse setting (reversed "+" still raises the value); the
  // arrows move the position whatever it is.
  const Case cases[] = {{Char('+'), false, 1},
                        {Char('-'), false, 0},
                        {Char('+'), true, 1},
                        {CFakeKey(GUI::Key::ArrowDown), true, 0},
                        {CFakeKey(GUI::Key::ArrowRight), false, 1},
                        {CFakeKey(GUI::Key::ArrowUp), false, 0},
                        {CFakeKey(GUI::Key::ArrowDown), false, 1},
                        {Char('D'), false, 0}};
  for (const Case& c : cases) {
    m.button.GetBinding().SetReverse(c.reversed);
    m.Keys().OnKeyDown(c.key);
    m.Keys().OnKeyUp(c.key);
    EXPECT_EQ(m.param.GetValue(), c.value) << c.key.GetKey() << " " << c.key.GetChar() << " " << c.reversed;
    EXPECT_EQ(m.rec.Take(), "begin end");
  }
  // The focus going ends a wheel edit that waits for its timer.
  mouse.OnMouseWheel(CFakeWheel(1));
  m.Keys().OnFocusLost(CDummyEvent());
  EXPECT_EQ(m.rec.Take(), "begin end");
  EXPECT_EQ(m.timers.Count(), 0u);
}

}  // namespace
}  // namespace Wexel::DataModel::GUIWidgets
