// Where keys go in a tree of widgets inside our windows: keys the focused widget
// leaves reach the window's own handling, and a modal loop keeps every key from
// the disabled owner's widgets.
#include <string>
#include <vector>

#include "gui/windowing/FrameWindow.h"
#include "gui/windowing/FunctionCommand.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "gui/windowing/VirtualChildren.h"
#include "tests/gui/windowing/StubWidget.h"
#include "tests/gui/windowing/WidgetTestSupport.h"
#include "tests/gui/windowing/x11/X11Fixture.h"

#include <X11/keysym.h>

namespace Wexel::GUI::Testing {
namespace {

// Logs the keys that reach it as "name:key" (characters as their text); takes only
// the keys the filter lets through.
class CLoggingKeyboard : public IKeyboardTarget {
 public:
  CLoggingKeyboard(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}
  void OnKeyDown(const IKeyEvent& e) override {
    m_log.push_back(m_name + ":" +
                    (e.GetKey() == Key::Character ? std::string(e.GetText()) : std::to_string(e.GetKey())));
  }
  void OnKeyUp(const IKeyEvent&) override {}
  void OnHotKey(const IHotKeyEvent&) override {}
  bool HandlesKey(const IKeyEvent& e) override { return takes == nullptr || takes(e); }
  void OnFocusGained(const IEvent&) override {}
  void OnFocusLost(const IEvent&) override {}
  std::function<bool(const IKeyEvent&)> takes;

 private:
  std::string m_name;
  std::vector<std::string>& m_log;
};

class CKeyWidget : public CTestWidget {
 public:
  CKeyWidget(const char* name, std::vector<std::string>& log) : CTestWidget(name), keyboard(name, log) {}
  IKeyboardTarget* GetKeyboardTarget() override { return &keyboard; }
  CLoggingKeyboard keyboard;
};

class CKeyFrame : public CFrameWindow {
 public:
  explicit CKeyFrame(std::vector<std::string>& log) : keyboard("window", log) {}
  IKeyboardTarget* GetKeyboardTarget() override { return &keyboard; }
  CLoggingKeyboard keyboard;
};

using KeyRoutingX11 = X11Test;

TEST_F(KeyRoutingX11, KeysTheFocusedWidgetLeavesReachTheWindowsOwnHandling) {
  std::vector<std::string> log;
  CKeyFrame window(log);
  window.SetEscapeCloses(true);
  ASSERT_TRUE(Open(window, {200, 150}));
  CKeyWidget content("content", log), inner("inner", log);
  content.SetSize({200, 150});
  inner.SetSize({50, 50});
  ASSERT_TRUE(content.CreateInWindow(&window));
  ASSERT_TRUE(inner.CreateOwnedByWidget(&content));
  // The content takes Space only, the inner widget nothing.
  content.keyboard.takes = [](const IKeyEvent& e) { return e.GetKey() == Key::Space; };
  inner.keyboard.takes = [](const IKeyEvent&) { return false; };
  window.keyboard.takes = [](const IKeyEvent& e) { return e.GetKey() == Key::Delete; };
  Focus(window.GetHandle());
  inner.SetFocus(true);
  ASSERT_TRUE(inner.HasFocus());

  PressKey(XK_space);
  PressKey(XK_Delete);
  Pump([&] { return log.size() >= 2; });
  Settle();
  EXPECT_EQ(log, (std::vector<std::string>{"content:2", "window:16"}));

  // Escape: nobody in the tree takes it, so the window's own Escape closes it.
  PressKey(XK_Escape);
  ASSERT_TRUE(Pump([&] { return !window.IsCreated(); }));
}

TEST_F(KeyRoutingX11, AWindowAdoptedByAWidgetGetsTheKeysItsWidgetsLeave) {
  std::vector<std::string> log;
  CKeyFrame window(log);
  window.SetEscapeCloses(true);
  ASSERT_TRUE(Open(window, {200, 150}));
  // The widget goes in front of the window's own handling.
  CKeyWidget adopter("adopter", log), inner("inner", log);
  adopter.Attach(window.GetHandle());
  inner.SetSize({50, 50});
  ASSERT_TRUE(inner.CreateOwnedByWidget(&adopter));
  adopter.keyboard.takes = [](const IKeyEvent& e) { return e.GetKey() == Key::Space; };
  inner.keyboard.takes = [](const IKeyEvent&) { return false; };
  window.keyboard.takes = [](const IKeyEvent& e) { return e.GetKey() == Key::Delete; };
  Focus(window.GetHandle());
  inner.SetFocus(true);
  ASSERT_TRUE(inner.HasFocus());
  PressKey(XK_space);
  PressKey(XK_Delete);
  Pump([&] { return log.size() >= 2; });
  Settle();
  EXPECT_EQ(log, (std::vector<std::string>{"adopter:2", "window:16"}));
  // Typed to the window itself, a key the widget leaves goes on too.
  ClearVirtualFocus(window.GetHandle());
  log.clear();
  PressKey(XK_Delete);
  ASSERT_TRUE(Pump([&] { return !log.empty(); }));
  EXPECT_EQ(log, (std::vector<std::string>{"window:16"}));
  PressKey(XK_Escape);
  ASSERT_TRUE(Pump([&] { return !window.IsCreated(); }));
}

TEST_F(KeyRoutingX11, DuringAModalLoopNoKeyReachesTheDisabledOwnersWidgets) {
  std::vector<std::string> log;
  CKeyFrame owner(log);
  ASSERT_TRUE(Open(owner, {200, 150}));
  CKeyWidget content("content", log), inner("inner", log);
  content.SetSize({200, 150});
  inner.SetSize({50, 50});
  ASSERT_TRUE(content.CreateInWindow(&owner));
  ASSERT_TRUE(inner.CreateOwnedByWidget(&content));
  // The dialog's owner as its caller names it: the window, or a widget in it.
  const struct {
    const char* named;
    NativeHandle handle;
  } owners[] = {{"the window", owner.GetHandle()},
                {"its content", content.GetHandle()},
                {"a widget in the content", inner.GetHandle()}};
  for (const auto& named : owners) {
    Focus(owner.GetHandle());
    content.SetFocus(true);
    log.clear();
    CGenericWindow dialog;
    dialog.SetSize({100, 80});
    ASSERT_TRUE(dialog.Create(named.handle));
    EXPECT_EQ(GetNativeOwner(dialog.GetHandle()), owner.GetHandle()) << named.named;
    bool ownerDisabled = false;
    std::vector<std::string> seen{"none"};
    CFunctionCommand step([&] {
      ownerDisabled = !IsNativeWindowEnabled(owner.GetHandle());
      Focus(owner.GetHandle());
      PressKey(XK_Delete);
      Settle();
      seen = log;
      dialog.EndModalLoop();
    });
    dialog.GetThreadInvoker()->InvokeAsync(&step, false);
    dialog.RunModalLoop(true);
    EXPECT_TRUE(ownerDisabled) << named.named;
    EXPECT_TRUE(seen.empty()) << named.named << ": " << seen.front();
    dialog.Destroy();
    // After the loop the owner's widgets take keys again.
    EXPECT_TRUE(IsNativeWindowEnabled(owner.GetHandle())) << named.named;
    Focus(owner.GetHandle());
    inner.SetFocus(true);
    PressKey(XK_Delete);
    ASSERT_TRUE(Pump([&] { return !log.empty(); })) << named.named;
    EXPECT_EQ(log.front(), "inner:16") << named.named;
  }
}

}  // namespace
}  // namespace Wexel::GUI::Testing
