// Key codes, event decoding, the default-button manager and window objects that
// have no native window yet (none of these need a display).
#include <gtest/gtest.h>
// After the test framework: X's macros clash with its names.
#include <X11/X.h>
#include <X11/keysym.h>

#include <cstring>
#include <string>
#include <vector>

#include "gui/windowing/DefaultButtonManager.h"
#include "gui/windowing/Events.h"
#include "gui/windowing/FrameWindow.h"
#include "gui/windowing/FunctionCommand.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "gui/windowing/WindowThreadInvoker.h"
#include "tests/gui/windowing/StubWidget.h"

namespace Wexel::GUI {
namespace {

// Checks the parts of the windowing code that can be driven by plain calls: key translation, event
// decoding, the default button, window state, and the class and adapter registries. Native events
// are built by hand, with their values packed into two parameters, and then read through the typed
// event classes. Tests about order use stub objects that write to a log, which is cleared before
// the step of interest; tests about notifications count the runs of listener commands. Most
// expected values are the outcome of a whole sequence of calls, so moving or adding a call changes
// them.
TEST(KeyCodes, KeySymsMapToTheKeyTable) {
  // Keypad and left or right variants share one code. Function keys count up from 18, so F13 is 18
  // + 12 = 30 and F20 is 37. The next code, 38, is not F21 but the answer for keysyms without an
  // entry, letters included.
  const struct {
    unsigned long keysym;
    int key;
    const char* name;
  } cases[] = {
      {XK_Return, 1, "Enter"},
      {XK_KP_Enter, 1, "Enter"},
      {XK_space, 2, "Space"},
      {XK_Tab, 3, "Tab"},
      {XK_ISO_Left_Tab, 3, "Tab"},
      {XK_Escape, 4, "Esc"},
      {XK_Shift_R, 5, "Shift"},
      {XK_Alt_L, 6, "Alt"},
      {XK_Meta_L, 6, "Alt"},
      {XK_Super_L, 7, "Cmd"},
      {XK_Control_R, 8, "Ctrl"},
      {XK_Up, 9, "ArrowUp"},
      {XK_KP_Down, 10, "ArrowDown"},
      {XK_Left, 11, "ArrowLeft"},
      {XK_KP_Right, 12, "ArrowRight"},
      {XK_Prior, 13, "PgUp"},
      {XK_Next, 14, "PgDn"},
      {XK_Insert, 15, "Insert"},
      {XK_Delete, 16, "Delete"},
      {XK_BackSpace, 17, "Backspace"},
      {XK_F1, 18, "F1"},
      {XK_F13, 30, "F13"},
      {XK_F20, 37, "F20"},
      {XK_F21, 38, "unknown"},
      {XK_Home, 38, "unknown"},
      {XK_a, 38, "unknown"},
      {XK_KP_5, 38, "unknown"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TranslateKeySym(c.keysym), c.key) << std::hex << c.keysym;
    EXPECT_STREQ(GetKeyName(c.key), c.name);
  }
  // Code 0 belongs to character events and has a name of its own, although no keysym in the table
  // gives it.
  EXPECT_STREQ(GetKeyName(0), "character");
}

TEST(Events, DecodeParametersAsSignedWordsAndWholeNotches) {
  // Both coordinates travel as 16-bit words in one parameter. The reader must extend the sign, or
  // -5 would come back as 65531.
  CNativeEvent move(1, Message::MouseMove, MouseKey::X2, PackPoint(-5, 300));
  CMouseEvent mouse(move);
  EXPECT_EQ(mouse.GetPosition(), (Core::C2DPoint{-5, 300}));
  EXPECT_TRUE(mouse.IsButtonDown(3));
  EXPECT_FALSE(mouse.IsButtonDown(0));
  // An index beyond the known buttons answers false.
  EXPECT_FALSE(mouse.IsButtonDown(7));
  EXPECT_TRUE(mouse.IsAnyButtonDown());
  // The offset is added to the decoded point: -5 + 10 = 5 and 300 - 10 = 290.
  CMouseEvent offset(move, {10, -10});
  EXPECT_EQ(offset.GetPosition(), (Core::C2DPoint{5, 290}));

  const struct {
    int delta;
    int notches;
  } wheels[] = {{-60, 0}, {-240, -2}, {120, 1}, {359, 2}};
  // One notch is 120, and the division drops the rest towards zero: -60 gives 0 rather than -1,
  // and 359 gives 2.
  for (const auto& w : wheels) {
    // The delta sits in the upper word. Narrowing it to 16 bits first keeps a negative value from
    // setting the bits above: -240 becomes FF10 before the shift.
    CNativeEvent wheel(1, Message::MouseWheel,
                       static_cast<std::uintptr_t>(static_cast<std::uint16_t>(w.delta)) << 16, 0);
    EXPECT_EQ(CMouseWheelEvent(wheel).GetWheelDelta(), w.notches) << w.delta;
  }

  CNativeEvent size(1, Message::Size, 0, PackPoint(640, 480));
  EXPECT_EQ(CSizeEvent(size).GetSize(), (Core::C2DSize{640, 480}));
  CNativeEvent enable(1, Message::Enable, 1, 0);
  EXPECT_TRUE(CEnableEvent(enable).IsEnabled());
}

TEST(Events, CharactersCarryTheirTextKeysDoNot) {
  CNativeEvent euro(1, Message::Char, 0x20AC, PackKeyParam(1, 0));
  CKeyEvent character(euro);
  EXPECT_EQ(character.GetKey(), Key::Character);
  ASSERT_NE(character.GetText(), nullptr);
  // Comparing four bytes covers the three of the UTF-8 character and the zero after them.
  EXPECT_EQ(std::memcmp(character.GetText(), "\xE2\x82\xAC", 4), 0);
  // GetChar holds one byte, so 20AC is cut to AC; the whole character is available from GetText
  // alone.
  EXPECT_EQ(character.GetChar(), 0xACu);

  CNativeEvent down(1, Message::KeyDown, XK_Escape, PackKeyParam(3, ShiftMask));
  CKeyEvent key(down);
  EXPECT_EQ(key.GetKey(), Key::Esc);
  // A key without text answers FF here, not the low byte of its keysym.
  EXPECT_EQ(key.GetChar(), 0xFFu);
  EXPECT_EQ(key.GetText(), nullptr);
  EXPECT_EQ(key.GetRepeatCount(), 3);
  EXPECT_TRUE(key.IsModifierDown(Modifier::Shift));
  EXPECT_FALSE(key.IsModifierDown(Modifier::Control));
  EXPECT_FALSE(key.IsModifierDown(Modifier::Cmd));
}

TEST(DefaultButtonManager, DefaultFollowsTheFocusOfRegisteredButtons) {
  std::vector<std::string> log;
  Testing::CStubButton a("A", &log), b("B", &log);
  {
    // The manager has a block of its own so that it goes before the buttons. It must stop
    // listening when destroyed, or the FireFocus after the block would call into a dead object.
    CDefaultButtonManager manager;
    manager.AddButton(&a);
    manager.AddButton(&b);
    manager.SetDefaultButton(&a);
    log.clear();
    // Focus moves from A to B: A's loss fires, then B's gain.
    a.FireFocus();
    b.FireFocus();
    // A focus event first takes the state from the current default and then gives it to the
    // focused button, even when they are the same. A's own event therefore writes the first two
    // entries, and B's event the last two.
    EXPECT_EQ(log, (std::vector<std::string>{"A.SetDefault(false)", "A.SetDefault(true)",
                                             "A.SetDefault(false)", "B.SetDefault(true)"}));
    // B hands the focus to something that is no registered button: B stays default.
    log.clear();
    b.FireFocus();
    EXPECT_EQ(manager.GetDefaultButton(), &b);
    // Null only forgets.
    log.clear();
    manager.SetDefaultButton(nullptr);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(manager.GetDefaultButton(), nullptr);
  }
  // The manager is gone: focus changes reach nobody.
  log.clear();
  a.FireFocus();
  EXPECT_TRUE(log.empty());
}

TEST(DefaultButtonManager, AnUnknownButtonIsRegisteredWhenMadeDefault) {
  std::vector<std::string> log;
  Testing::CStubButton a("A", &log), b("B", &log);
  CDefaultButtonManager manager;
  // A is never passed to AddButton. That its later focus event moves the default shows that
  // SetDefaultButton registered it.
  manager.SetDefaultButton(&a);
  manager.AddButton(&b);
  b.FireFocus();
  log.clear();
  a.FireFocus();
  EXPECT_EQ(log, (std::vector<std::string>{"B.SetDefault(false)", "A.SetDefault(true)"}));
}

TEST(DefaultButtonManager, ARemovedButtonIsNoLongerFollowedNorDefault) {
  std::vector<std::string> log;
  Testing::CStubButton a("A", &log), b("B", &log);
  CDefaultButtonManager manager;
  manager.AddButton(&b);
  manager.SetDefaultButton(&a);
  manager.RemoveButton(&a);
  // Removing the default button also forgets it, so no pointer to a button that may soon be
  // deleted stays behind.
  EXPECT_EQ(manager.GetDefaultButton(), nullptr);
  log.clear();
  a.FireFocus();
  EXPECT_TRUE(log.empty()) << "no longer listened to";
  b.FireFocus();
  EXPECT_EQ(log, (std::vector<std::string>{"B.SetDefault(true)"})) << "nothing to take the state from";
  // Removing a button that is no longer registered is allowed and does nothing.
  manager.RemoveButton(&a);
}

TEST(WindowWithoutNativeWindow, KeepsItsStateAndNotifiesOnlyChanges) {
  CFrameWindow window;
  int sizes = 0, opacities = 0, shows = 0, enables = 0;
  CFunctionCommand onOpacity([&] { ++opacities; });
  CFunctionCommand onShow([&] { ++shows; });
  CFunctionCommand onEnable([&] { ++enables; });
  CFunctionCommand onSize([&] { ++sizes; });
  window.GetOpacityEvents().AddListener(&onOpacity);
  window.GetShowEvents().AddListener(&onShow);
  window.GetEnableEvents().AddListener(&onEnable);
  window.GetSizeEvents().AddListener(&onSize);

  window.SetSize({300, 200});
  // Size is not remembered without a native window, unlike position: 40 + 5 and 50 - 5 give 45, 45
  // below.
  EXPECT_EQ(window.GetSize(), (Core::C2DSize{0, 0}));
  window.SetPosition({40, 50});
  window.Move({5, -5});
  EXPECT_EQ(window.GetPosition(), (Core::C2DPoint{45, 45}));
  window.SetTitle("Größe");
  EXPECT_STREQ(window.GetTitle(), "Größe");

  window.SetOpacity(1.5f);
  // Opacity is limited to the range 0 to 1.
  EXPECT_EQ(window.GetOpacity(), 1.0f);
  window.SetOpacity(-1.0f);
  window.SetOpacity(0.0f);
  EXPECT_EQ(window.GetOpacity(), 0.0f);
  window.Show(true);
  window.Show(false);
  window.Show(false);
  window.Enable(true);
  window.Enable(false);
  // The window starts opaque, shown and enabled. Setting 1.5 is limited to 1 and changes nothing,
  // -1 gives the one change to 0, and the following 0 repeats it. In the same way only the first
  // Show(false) and the Enable(false) count.
  EXPECT_EQ(opacities, 1);
  EXPECT_EQ(shows, 1);
  EXPECT_EQ(enables, 1);
  EXPECT_EQ(sizes, 0);
  EXPECT_FALSE(window.IsShown());
  EXPECT_FALSE(window.IsEnabled());
  EXPECT_FALSE(window.IsCreated());
  EXPECT_FALSE(window.IsVisible());
  EXPECT_EQ(window.GetClientSize(), (Core::C2DSize{0, 0}));
  // Without a native window the modal loop returns at once.
  window.RunModalLoop(true);
  EXPECT_FALSE(window.IsModalLoopRunning());
  // The commands are destroyed before the window, being declared after it, so they are taken off
  // first.
  window.GetOpacityEvents().RemoveListener(&onOpacity);
  window.GetShowEvents().RemoveListener(&onShow);
  window.GetEnableEvents().RemoveListener(&onEnable);
  window.GetSizeEvents().RemoveListener(&onSize);
}

TEST(WindowWithoutNativeWindow, OwnedContentGoesWithIt) {
  int deleted = 0;
  struct CCountedWidget : Testing::CStubWidget {
    explicit CCountedWidget(int& d) : deletes(d) {}
    ~CCountedWidget() override { ++deletes; }
    // Refers to the test's counter, which lives outside the block and can be read after the
    // widgets are gone.
    int& deletes;
  };
  {
    CGenericWindow window;
    auto* content = new CCountedWidget(deleted);
    // Passing true hands the widget to the window, so the test must not delete it.
    window.SetContent(content, true);
    EXPECT_EQ(window.GetContent(), content);
    // Replacing an owned content deletes it.
    window.SetContent(new CCountedWidget(deleted), true);
    EXPECT_EQ(deleted, 1);
  }
  // The second widget goes with the window at the end of the block.
  EXPECT_EQ(deleted, 2);
}

TEST(WindowFunctions, NeutralAnswersWithoutAWindowOrDisplay) {
  // A 3000-pixel-wide rectangle on a 1920-pixel screen starts at the left edge.
  const struct {
    Core::C2DRectangle rect;
    Core::C2DPoint expected;
  } clamps[] = {
      {{500, 100, 3000, 200}, {0, 100}},
      {{1800, 1000, 300, 200}, {1620, 880}},
      {{-50, -20, 100, 100}, {0, 0}},
      {{100, 100, 100, 100}, {100, 100}},
  };
  // The right and bottom limits come first, then the left and top. 1800 becomes 1920 - 300 = 1620
  // and 1000 becomes 1080 - 200 = 880. For the wide rectangle 1920 - 3000 is -1080, which is then
  // raised to 0.
  for (const auto& c : clamps)
    EXPECT_EQ(ClampToScreen(c.rect, {0, 0, 1920, 1080}), c.expected) << c.rect.x << "," << c.rect.y;

  const SystemColor text = GetSystemColor(0), window = GetSystemColor(2), other = GetSystemColor(4);
  EXPECT_EQ(text.red + text.green + text.blue, 0);
  EXPECT_EQ(window.red + window.green + window.blue, 3 * 255);
  EXPECT_EQ(other.red + other.green + other.blue, 0);
  EXPECT_EQ(SetThreadDpiAwareness(reinterpret_cast<void*>(-4)), nullptr);

  EXPECT_EQ(GetWindowObjectFromWindow(0), nullptr);
  // Handle 0 does not count as the null window, although it has no window object either.
  EXPECT_FALSE(IsNullWindow(0));
  EXPECT_EQ(GetNativeOwner(0), 0u);
  EXPECT_EQ(GetNativeClientArea(0), Core::C2DRectangle{});
}

TEST(WindowClasses, NamesArePrivateToTheModuleAndRegisteredOnce) {
  const std::string name = FormatModuleName("_Wexel_Test_Class_");
  EXPECT_NE(name.find("::_Wexel_Test_Class_"), std::string::npos);
  // Searching backwards from position 0 can match only at the start, so this tests the prefix.
  EXPECT_EQ(name.rfind("0x", 0), 0u);
  // The manager is shared by the whole process and the name stays registered after this test, so
  // another test needs a different name.
  EXPECT_TRUE(CWindowClassManager::GetInstance().Register(name, 0));
  EXPECT_FALSE(CWindowClassManager::GetInstance().Register(name, 0));
  EXPECT_TRUE(CWindowClassManager::GetInstance().IsRegistered(name));
}

TEST(WidgetAdapterRegistry, DetachesAndDeletesTheLiveAdaptersInOrder) {
  std::vector<std::string> log;
  // Adapters enter the registry when built and leave it when destroyed. DetachAll therefore has to
  // cope with its list shrinking while it deletes them.
  struct CAdapter : IObjectAdapter {
    CAdapter(CWidgetAdapterRegistry& r, std::vector<std::string>& l, const char* n)
        : registry(r), log(l), name(n) {
      registry.Add(this);
    }
    ~CAdapter() override {
      registry.Remove(this);
      log.push_back(name + " deleted");
    }
    void Detach() override { log.push_back(name + " detached"); }
    CWidgetAdapterRegistry& registry;
    std::vector<std::string>& log;
    std::string name;
  };
  CWidgetAdapterRegistry registry;
  // No pointer is kept: the adapter is left to DetachAll, which deletes it.
  new CAdapter(registry, log, "a");
  // An adapter deleted early has already left the registry, so the count below is 2 and DetachAll
  // does not touch it.
  delete new CAdapter(registry, log, "gone");
  new CAdapter(registry, log, "b");
  EXPECT_EQ(registry.GetCount(), 2u);
  log.clear();
  registry.DetachAll();
  // Each adapter is detached and deleted before the next one is detached, in the order they were
  // added.
  EXPECT_EQ(log, (std::vector<std::string>{"a detached", "a deleted", "b detached", "b deleted"}));
  EXPECT_EQ(registry.GetCount(), 0u);
}

}  // namespace
}  // namespace Wexel::GUI
