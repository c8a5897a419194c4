// Push buttons and check boxes: clicks, keys, the default-button state and their
// pictures in each state.
#include <algorithm>

#include "gui/controls/Button.h"
#include "gui/controls/CheckBox.h"
#include "gui/controls/ControlDrawing.h"
#include "gui/windowing/DefaultButtonManager.h"
#include "tests/gui/controls/x11/ControlsFixture.h"

// After the test framework: X's macros clash with its names.
#include <X11/keysym.h>

namespace Wexel::GUI::Testing {
namespace {

using Widgets::CButton;
using Widgets::CCheckBoxBase;

// Counts pushes and records every SetDefault call as "name+" or "name-".
class CLoggedButton : public CButton {
 public:
  CLoggedButton(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {
    GetPushEvents().AddListener(&m_pushed);
    GetEvents().AddListener(&m_native);
  }
  ~CLoggedButton() override {
    GetPushEvents().RemoveListener(&m_pushed);
    GetEvents().RemoveListener(&m_native);
  }
  void SetDefault(bool on) override {
    m_log.push_back(m_name + (on ? "+" : "-"));
    CButton::SetDefault(on);
  }
  void OnClicked() override { m_log.push_back(m_name + " clicked"); }

  int pushes = 0, doubleClicks = 0;

 private:
  void OnNative(const IEvent& e) {
    const INativeEvent& n = e.GetNativeEvent();
    if (n.GetMessage() == Widgets::kReflectedCommand &&
        Widgets::CommandCode(n.GetWParam()) == Widgets::Notification::ButtonDoubleClicked)
      ++doubleClicks;
  }
  std::string m_name;
  std::vector<std::string>& m_log;
  CLambdaCommand m_pushed{[this] {
    ++pushes;
    m_log.push_back(m_name + " pushed");
  }};
  CLambdaArgCommand<const IEvent&> m_native{[this](const IEvent& e) { OnNative(e); }};
};

class CLoggedCheckBox : public CCheckBoxBase, public IButtonEventsHandler {
 public:
  explicit CLoggedCheckBox(std::vector<std::string>& log) : m_log(log) {
    GetPushEvents().AddListener(&m_pushed);
  }
  ~CLoggedCheckBox() override { GetPushEvents().RemoveListener(&m_pushed); }
  IButtonEventsHandler* GetButtonEventsHandler() override { return this; }
  void OnClicked() override { m_log.push_back(IsChecked() ? "handler checked" : "handler unchecked"); }

 private:
  std::vector<std::string>& m_log;
  CLambdaCommand m_pushed{[this] { m_log.push_back("pushed"); }};
};

TEST_F(ControlsX11, AButtonPushesOnClickAndEnterButNotOnTheSecondPressOfADoubleClick) {
  std::vector<std::string> log;
  CLoggedButton button("ok", log);
  button.SetText("Ok");
  button.SetPosition({20, 20});
  ASSERT_TRUE(button.CreateOwnedByWidget(Host()));
  EXPECT_EQ(button.GetSize(), Core::C2DSize(75, 23));

  Click(50, 30);
  ASSERT_TRUE(Pump([&] { return button.pushes == 1; }));
  EXPECT_EQ(std::count(log.begin(), log.end(), "ok clicked"), 1);
  // The hook runs before the push events.
  EXPECT_LT(std::find(log.begin(), log.end(), "ok clicked"), std::find(log.begin(), log.end(), "ok pushed"));
  EXPECT_TRUE(button.HasFocus());
  EXPECT_TRUE(button.IsDefault());

  // A double click: the first press pushes, the second is a double click only.
  Click(50, 30);
  ASSERT_TRUE(Pump([&] { return button.doubleClicks == 1; }));
  EXPECT_EQ(button.pushes, 1);

  // A press that leaves the button before the release pushes nothing.
  MoveTo(50, 30);
  Button(1, true);
  MoveTo(200, 200);
  Button(1, false);
  Settle();
  EXPECT_EQ(button.pushes, 1);

  Key(XK_Return);
  ASSERT_TRUE(Pump([&] { return button.pushes == 2; }));
  Key(XK_space);
  ASSERT_TRUE(Pump([&] { return button.pushes == 3; }));

  // Disabled: nothing reaches it.
  button.Enable(false);
  Click(50, 30);
  EXPECT_EQ(button.pushes, 3);
}

TEST_F(ControlsX11, TabMovesTheDefaultStateThroughTheManager) {
  std::vector<std::string> log;
  CLoggedButton a("a", log), b("b", log);
  a.SetPosition({20, 20});
  b.SetPosition({120, 20});
  ASSERT_TRUE(a.CreateOwnedByWidget(Host()));
  ASSERT_TRUE(b.CreateOwnedByWidget(Host()));
  CDefaultButtonManager manager;
  manager.AddButton(&a);
  manager.AddButton(&b);
  manager.SetDefaultButton(&b);
  EXPECT_EQ(log, (std::vector<std::string>{"b+"}));
  log.clear();

  // Focus to a: a's own focus handling, then the manager on a's focus events.
  Key(XK_Tab);
  ASSERT_TRUE(Pump([&] { return a.HasFocus(); }));
  EXPECT_EQ(log, (std::vector<std::string>{"a+", "b-", "a+"}));
  EXPECT_TRUE(a.IsDefault());
  EXPECT_FALSE(b.IsDefault());
  log.clear();

  // On to b: a loses the focus (its own "-", then the manager keeps it default
  // until b's gain moves it).
  Key(XK_Tab);
  ASSERT_TRUE(Pump([&] { return b.HasFocus(); }));
  EXPECT_EQ(log, (std::vector<std::string>{"a-", "a-", "a+", "b+", "a-", "b+"}));
  EXPECT_TRUE(b.IsDefault());
  EXPECT_FALSE(a.IsDefault());
}

TEST_F(ControlsX11, AButtonKeepsTheSecondFontAndDrawsItsStates) {
  std::vector<std::string> log;
  CLoggedButton button("b", log);
  button.SetText("Push");
  button.SetPosition({20, 20});
  Graphics::CFont big, small;
  big.GetDescription().SetSize(20, Graphics::kFontSizeCharacter);
  small.GetDescription().SetSize(9, Graphics::kFontSizeCharacter);
  button.SetFont(big);
  button.SetFont(small);
  EXPECT_EQ(button.GetControlFont()->GetDescription().GetSize(), 9);
  ASSERT_TRUE(button.CreateOwnedByWidget(Host()));
  const Core::C2DRectangle face{22, 22, 71, 19};
  const int plainInk = CountDark(face);
  EXPECT_GT(plainInk, 10);
  Shot("button-plain");

  button.SetFocus(true);
  ASSERT_TRUE(Pump([&] { return button.HasFocus(); }));
  // The default border is two pixels of the active colour; the focus mark is dotted.
  EXPECT_EQ(Pixel(21, 30), 0x0078D7u);
  EXPECT_GT(CountColour({23, 23, 69, 1}, 0x000000), 20);
  Shot("button-focused");

  button.Enable(false);
  EXPECT_EQ(CountDark(face), 0);
  EXPECT_GT(CountColour(face, 0x838383), 5);
  Shot("button-disabled");
}

TEST_F(ControlsX11, ACheckBoxTogglesOnClickAndTellsItsHandlerFirst) {
  std::vector<std::string> log;
  CLoggedCheckBox box(log);
  box.SetText("Bypass");
  box.SetPosition({20, 20});
  box.SetSize({100, 17});
  EXPECT_FALSE(box.IsChecked());
  box.SetChecked(true);  // no window: nothing
  ASSERT_TRUE(box.CreateOwnedByWidget(Host()));
  EXPECT_FALSE(box.IsChecked());
  const Core::C2DRectangle square{22, 24, 9, 9};
  const std::uint32_t inside = Pixel(26, 28);
  EXPECT_EQ(inside, 0xFFFFFFu);
  Shot("checkbox-unchecked");

  Click(26, 28);
  ASSERT_TRUE(Pump([&] { return log.size() == 2; }));
  EXPECT_EQ(log, (std::vector<std::string>{"handler checked", "pushed"}));
  EXPECT_TRUE(box.IsChecked());
  EXPECT_GT(CountDark(square), 10);
  Shot("checkbox-checked");

  // Setting the mark from code notifies nobody.
  log.clear();
  box.SetChecked(false);
  EXPECT_FALSE(box.IsChecked());
  Settle();
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(CountDark(square), 0);

  Key(XK_space);
  ASSERT_TRUE(Pump([&] { return log.size() == 2; }));
  EXPECT_EQ(log[0], "handler checked");
}

TEST_F(ControlsX11, ACheckBoxAppliesItsLabelAndButtonStyleAtCreationAndLater) {
  std::vector<std::string> log;
  CLoggedCheckBox box(log);
  box.SetText("On");
  box.SetButtonStyle(true);
  box.SetPosition({20, 20});
  box.SetSize({60, 23});
  ASSERT_TRUE(box.CreateOwnedByWidget(Host()));
  EXPECT_TRUE(HasStyle(box.GetHandle(), 0x1000));
  // Push-like: the button face fills the box.
  EXPECT_EQ(Pixel(24, 24), 0xE1E1E1u);
  Click(40, 30);
  ASSERT_TRUE(Pump([&] { return box.IsChecked(); }));
  EXPECT_EQ(Pixel(24, 24), 0xCCE4F7u);
  Shot("checkbox-pushlike-checked");

  box.SetButtonStyle(false);
  EXPECT_FALSE(HasStyle(box.GetHandle(), 0x1000));
  box.InvalidateAll();
  EXPECT_EQ(Pixel(24, 24), kBackground);
}

}  // namespace
}  // namespace Wexel::GUI::Testing
