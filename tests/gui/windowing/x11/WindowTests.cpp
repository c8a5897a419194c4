// Frame and generic windows on a real X server.
#include "tests/gui/windowing/x11/X11Fixture.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gui/windowing/FrameWindow.h"
#include "gui/windowing/FunctionCommand.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "gui/windowing/WidgetAdapter.h"
#include "gui/windowing/x11/X11Display.h"
#include "tests/gui/windowing/StubWidget.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace Wexel::GUI::Testing {
namespace {

// Records the keys and characters that reach the window's keyboard target.
class CKeyRecorder : public IKeyboardTarget {
 public:
  // A typed character also arrives as a key-down event, with Key::Character as its code. One press
  // of "a" therefore adds an entry to keys for the key itself and then "a" to text.
  void OnKeyDown(const IKeyEvent& e) override {
    if (e.GetKey() == Key::Character)
      text += e.GetText();
    else
      keys.push_back(e.GetKey());
    // The hook runs last, after the event is recorded, so a hook that destroys the window or pumps
    // the loop already sees the new state.
    if (onKey) onKey();
  }
  void OnKeyUp(const IKeyEvent&) override { ++ups; }
  void OnHotKey(const IHotKeyEvent&) override {}
  // Once a filter is set it decides alone and handles is ignored; without one, handles answers for
  // every key and character alike.
  bool HandlesKey(const IKeyEvent& e) override { return filter ? filter(e) : handles; }
  void OnFocusGained(const IEvent&) override { ++focusGains; }
  void OnFocusLost(const IEvent&) override {}

  // Key codes in order of arrival, characters excluded. Keys without a code of their own are
  // recorded too, as Key::Unknown.
  std::vector<int> keys;
  std::string text;
  int ups = 0;
  int focusGains = 0;
  bool handles = true;
  std::function<bool(const IKeyEvent&)> filter;
  std::function<void()> onKey;
};

// A window with a title bar, close box and system menu but no resizing. It supplies its own
// keyboard target, so tests can read which keys got past the window's own handling.
class CKeyWindow : public CGenericWindow {
 public:
  CKeyWindow() {
    options = kCloseBox | kTitleBar | kSysMenu;
    SetSize({200, 120});
    SetPosition({30, 40});
  }
  IKeyboardTarget* GetKeyboardTarget() override { return &recorder; }
  CKeyRecorder recorder;
};

// Counts notifications of a provider while it lives.
class CCounter {
 public:
  // The command captures this, so a counter has to stay where it was built. The log and the name
  // are kept as plain pointers and must outlive it; several counters may share one log to show the
  // order of their events.
  explicit CCounter(Core::IEventProvider& provider, std::vector<std::string>* log = nullptr,
                    const char* name = "")
      : m_provider(provider), m_command([this, log, name] {
          ++count;
          if (log != nullptr) log->push_back(name);
        }) {
    m_provider.AddListener(&m_command);
  }
  // Removing the listener uses the provider, so the counter has to go before the window it listens
  // to. Declaring it after the window gives that order.
  ~CCounter() { m_provider.RemoveListener(&m_command); }
  int count = 0;

 private:
  Core::IEventProvider& m_provider;
  CFunctionCommand m_command;
};

using WindowX11 = X11Test;

// Each row creates a real window and reads back what a window manager would see. Rows with 0x01
// are the ones that expect close function 32 and a class without the NoClose suffix; the row with
// 0x08 is the one that expects resizing.
TEST_F(WindowX11, GenericWindowFramesFollowTheOptionTable) {
  // Motif decoration bits: border 2, resize 4, title 8, menu 16, minimize 32, maximize 64;
  // function bits: resize 2, move 4, minimize 8, maximize 16, close 32.
  const struct {
    std::uint32_t options;
    long decorations;
    long functions;
    // True where the window class name has to end in "NoClose".
    bool noCloseClass;
    // True where the size hints have to carry a maximum size, which keeps a window manager from
    // enlarging the window.
    bool fixedSize;
    const char* type;
  } cases[] = {
      // A bordered pop-up: no caption, no menu, no close box.
      {0x00, 2, 4, true, true, "_NET_WM_WINDOW_TYPE_NORMAL"},
      // What a skin window without frame attributes gets.
      {0x01 | 0x02 | 0x04 | 0x10 | 0x20, 2 | 8 | 16 | 32 | 64, 4 | 8 | 16 | 32, false, true,
       "_NET_WM_WINDOW_TYPE_NORMAL"},
      // Minimize alone still brings the system menu.
      {0x02 | 0x20, 2 | 8 | 16 | 32, 4 | 8, true, true, "_NET_WM_WINDOW_TYPE_NORMAL"},
      // Borderless floating resizable tool window.
      {0x01 | 0x08 | 0x40 | 0x80, 2 | 4, 2 | 4 | 32, false, false, "_NET_WM_WINDOW_TYPE_UTILITY"},
  };
  for (const auto& c : cases) {
    // A fresh window for each row, destroyed at the end of the pass, so no options carry over to
    // the next one.
    CGenericWindow window;
    window.options = c.options;
    window.SetSize({160, 90});
    ASSERT_TRUE(window.Create(0)) << c.options;
    const NativeHandle h = window.GetHandle();
    // The property holds five longs: flags, functions, decorations, input mode and status. That is
    // why functions are read from index 1 and decorations from index 2.
    const std::vector<long> motif = ReadCardinals(h, "_MOTIF_WM_HINTS", "_MOTIF_WM_HINTS");
    ASSERT_EQ(motif.size(), 5u);
    EXPECT_EQ(motif[2], c.decorations) << c.options;
    EXPECT_EQ(motif[1], c.functions) << c.options;
    const std::string cls = GetNativeClassName(h);
    // The length test comes first because size() - 7 wraps around for a shorter name and compare
    // would then throw. A name such as "FrameNoClose" passes with its last seven letters.
    EXPECT_EQ(cls.size() > 7 && cls.compare(cls.size() - 7, 7, "NoClose") == 0, c.noCloseClass) << cls;
    EXPECT_TRUE(CWindowClassManager::GetInstance().IsRegistered(cls));
    const std::vector<long> type = ReadCardinals(h, "_NET_WM_WINDOW_TYPE", "ATOM");
    ASSERT_EQ(type.size(), 1u);
    // Atoms are numbered by the server and shared by its clients, so one interned on the test's
    // connection can be compared with one the window wrote.
    EXPECT_EQ(static_cast<Atom>(type[0]), XInternAtom(user, c.type, False)) << c.options;
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(user, h, &hints, &supplied));
    EXPECT_EQ((hints.flags & PMaxSize) != 0, c.fixedSize) << c.options;
  }
}

TEST_F(WindowX11, FrameWindowIsResizableWithEveryBox) {
  CFrameWindow frame;
  frame.SetSize({300, 200});
  frame.SetPosition({10, 20});
  ASSERT_TRUE(frame.Create(0));
  const std::vector<long> motif = ReadCardinals(frame.GetHandle(), "_MOTIF_WM_HINTS", "_MOTIF_WM_HINTS");
  ASSERT_EQ(motif.size(), 5u);
  // All six decoration bits, 126 in sum, where the generic windows of the table get only those
  // their options ask for.
  EXPECT_EQ(motif[2], 2 | 4 | 8 | 16 | 32 | 64);
  EXPECT_EQ(frame.GetClientSize(), (Core::C2DSize{300, 200}));
  // No window manager: the outer size is the client size.
  EXPECT_EQ(frame.GetSize(), (Core::C2DSize{300, 200}));
  // Mapping is confirmed by the server through events, so visibility has to be waited for, while
  // the client size can be read right after creation.
  ASSERT_TRUE(Pump([&] { return frame.IsVisible(); }));
  EXPECT_EQ(frame.GetPosition(), (Core::C2DPoint{10, 20}));
  // A created window pushes size and position at once.
  CCounter sizes(frame.GetSizeEvents()), moves(frame.GetMoveEvents());
  frame.SetSize({320, 240});
  frame.SetPosition({50, 60});
  // The counters were attached after creation, so they count only these two changes. The wait
  // accepts more than one notification of each kind.
  ASSERT_TRUE(Pump([&] { return sizes.count > 0 && moves.count > 0; }));
  EXPECT_EQ(frame.GetClientSize(), (Core::C2DSize{320, 240}));
  EXPECT_EQ(frame.GetPosition(), (Core::C2DPoint{50, 60}));
  // The background is painted white by the server until content draws.
  EXPECT_EQ(PixelAt(frame.GetHandle(), 5, 5), 0xFFFFFFu);
}

TEST_F(WindowX11, TitleOwnerAndOpacityAreWindowProperties) {
  CFrameWindow owner;
  ASSERT_TRUE(owner.Create(0));
  CGenericWindow window;
  window.options = 0x37;
  // The title is UTF-8 with an en dash, which Latin-1 lacks. WM_NAME therefore can't be a plain
  // STRING, and the check below expects COMPOUND_TEXT.
  window.SetTitle("Vocoder \xE2\x80\x93 \xC3\x84nderung");
  ASSERT_TRUE(window.Create(owner.GetHandle()));
  const NativeHandle h = window.GetHandle();
  EXPECT_EQ(ReadText(h, "_NET_WM_NAME"), "Vocoder \xE2\x80\x93 \xC3\x84nderung");
  // xprop shows what a window manager reads.
  const std::string command = "xprop -id " + std::to_string(h) + " _NET_WM_NAME WM_NAME WM_TRANSIENT_FOR";
  std::string xprop;
  // If the pipe can't be opened or xprop prints nothing, the string stays empty and the searches
  // below fail rather than being skipped.
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) xprop += buffer;
    pclose(pipe);
  }
  EXPECT_NE(xprop.find("_NET_WM_NAME(UTF8_STRING) = \"Vocoder \xE2\x80\x93 \xC3\x84nderung\""),
            std::string::npos)
      << xprop;
  EXPECT_NE(xprop.find("WM_NAME(COMPOUND_TEXT)"), std::string::npos) << xprop;
  EXPECT_NE(xprop.find("WM_TRANSIENT_FOR(WINDOW): window id # 0x"), std::string::npos) << xprop;
  window.SetTitle("Second");
  EXPECT_STREQ(window.GetTitle(), "Second");
  Window transientFor = None;
  ASSERT_TRUE(XGetTransientForHint(user, h, &transientFor));
  EXPECT_EQ(transientFor, owner.GetHandle());
  // GetWindow gives the owner's handle here, not the window's own, which is GetHandle.
  EXPECT_EQ(window.GetWindow(), owner.GetHandle());

  window.SetOpacity(0.5f);
  // 0.5 * 255 is 127.5, cut to 127 or 0x7F, and that byte is repeated in all four places of the
  // 32-bit value.
  EXPECT_EQ(ReadCardinals(h, "_NET_WM_WINDOW_OPACITY"), (std::vector<long>{0x7F7F7F7F}));
  EXPECT_TRUE(window.IsTransparent());
  // 0.999 truncates to 254: still translucent.
  window.SetOpacity(0.999f);
  EXPECT_EQ(ReadCardinals(h, "_NET_WM_WINDOW_OPACITY"), (std::vector<long>{0xFEFEFEFE}));
  window.SetOpacity(1.0f);
  // Full opacity removes the property instead of writing 0xFFFFFFFF, so an opaque window looks
  // like one whose opacity was never set.
  EXPECT_FALSE(HasProperty(h, "_NET_WM_WINDOW_OPACITY"));
  EXPECT_FALSE(window.IsTransparent());

  // The owner takes its owned window with it.
  CCounter destroyed(window.GetDestroyedEvents());
  // The owned window is destroyed before this call returns, so the checks that follow need no
  // pumping.
  owner.Destroy();
  EXPECT_EQ(destroyed.count, 1);
  EXPECT_FALSE(window.IsCreated());
}

TEST_F(WindowX11, TheCloseBoxDestroysOrHidesAsTheWindowAsks) {
  std::vector<std::string> log;
  CKeyWindow window;
  ASSERT_TRUE(window.Create(0));
  CCounter closed(window.GetClosedByUserEvents(), &log, "closed by user");
  CCounter destroyed(window.GetDestroyedEvents(), &log, "destroyed");
  SendDeleteWindow(window.GetHandle());
  ASSERT_TRUE(Pump([&] { return !window.IsCreated(); }));
  // The order matters to listeners: the user's close is announced first, and the native window
  // goes after that.
  EXPECT_EQ(log, (std::vector<std::string>{"closed by user", "destroyed"}));

  // Hide on close: hidden, still created, no longer modal, not closed by the user.
  log.clear();
  // The same object is used again after its native window went. Both counters are still attached,
  // so the empty log below shows that neither event fired this time.
  window.SetHideOnClose(true);
  window.Show(true);
  ASSERT_TRUE(window.Create(0));
  window.SetModal(true);
  ASSERT_TRUE(Pump([&] { return window.IsVisible(); }));
  SendDeleteWindow(window.GetHandle());
  ASSERT_TRUE(Pump([&] { return !window.IsVisible(); }));
  EXPECT_TRUE(window.IsCreated());
  // Closing by hiding also changes the wanted state, not just what is on screen, so the window
  // counts as not shown until Show(true) is called.
  EXPECT_FALSE(window.IsShown());
  EXPECT_FALSE(window.IsModal());
  EXPECT_TRUE(log.empty());

  // Without a close box the request is ignored.
  CGenericWindow fixed;
  fixed.options = 0x20;
  ASSERT_TRUE(fixed.Create(0));
  CCounter fixedDestroyed(fixed.GetDestroyedEvents());
  SendDeleteWindow(fixed.GetHandle());
  // Nothing is expected to happen, so there is no condition to pump for. Settling gives the
  // request time to arrive before the window is checked.
  Settle();
  EXPECT_TRUE(fixed.IsCreated());
  EXPECT_EQ(fixedDestroyed.count, 0);
}

TEST_F(WindowX11, EscapeClosesAndEnterClicksTheDefaultButton) {
  std::vector<std::string> log;
  CKeyWindow window;
  CStubButton ok("OK", &log);
  // The manager refers to a button on the stack that is destroyed before the window, hence the
  // Clear at the end of the test.
  window.GetDefaultButtonManager()->SetDefaultButton(&ok);
  window.SetEscapeCloses(true);
  ASSERT_TRUE(window.Create(0));
  Focus(window.GetHandle());
  // Drops whatever the button logged while the window was created and focused, so that the log
  // holds just the effect of the key.
  log.clear();

  PressKey(XK_Return);
  ASSERT_TRUE(Pump([&] { return !log.empty(); }));
  EXPECT_EQ(log, (std::vector<std::string>{"OK.Click"}));
  // The key went to the button, not to the keyboard target.
  Settle();
  // Checked after settling, because the click can be logged before a stray key would have reached
  // the recorder.
  EXPECT_TRUE(window.recorder.keys.empty());

  CCounter closed(window.GetClosedByUserEvents(), &log, "closed by user");
  CCounter destroyed(window.GetDestroyedEvents(), &log, "destroyed");
  log.clear();
  PressKey(XK_Escape);
  ASSERT_TRUE(Pump([&] { return !window.IsCreated(); }));
  EXPECT_EQ(log, (std::vector<std::string>{"closed by user", "destroyed"}));
  window.GetDefaultButtonManager()->Clear();
}

// This window has no default button and doesn't close on Escape, so Enter and Esc reach the
// recorder like other keys.
TEST_F(WindowX11, RealKeyPressesGiveTheKeyCodesAndCharacters) {
  CKeyWindow window;
  ASSERT_TRUE(window.Create(0));
  Focus(window.GetHandle());
  const struct {
    unsigned long keysym;
    // The code expected in keys. Keys without one, such as Home or the letter a, still count as
    // one entry of Key::Unknown, which keeps both lists the same length.
    int key;
  } cases[] = {{XK_Return, Key::Enter},  {XK_KP_Enter, Key::Enter},
               {XK_space, Key::Space},   {XK_Escape, Key::Esc},
               {XK_Up, Key::ArrowUp},    {XK_Prior, Key::PgUp},
               {XK_Delete, Key::Delete}, {XK_BackSpace, Key::Backspace},
               {XK_F1, Key::F1},         {XK_F13, 30},
               {XK_Home, Key::Unknown},  {XK_a, Key::Unknown}};
  std::vector<int> expected;
  for (const auto& c : cases) {
    PressKey(c.keysym);
    expected.push_back(c.key);
    // Waiting after each press keeps the order certain and lets the message name the keysym that
    // failed. After the twelfth press both lists hold twelve entries.
    ASSERT_TRUE(Pump([&] { return window.recorder.keys.size() == expected.size(); })) << std::hex << c.keysym;
  }
  EXPECT_EQ(window.recorder.keys, expected);
  // Space and "a" also made characters, and so did Enter, Esc and Backspace.
  ASSERT_TRUE(Pump([&] { return window.recorder.text.find('a') != std::string::npos; }));
  EXPECT_NE(window.recorder.text.find(" "), std::string::npos);
  EXPECT_GE(window.recorder.ups, static_cast<int>(expected.size()));

  // A character that needs a key mapped for it: "é".
  window.recorder.text.clear();
  PressKey(XK_eacute);
  ASSERT_TRUE(Pump([&] { return !window.recorder.text.empty(); }));
  EXPECT_EQ(window.recorder.text, "\xC3\xA9");

  // Shift and Control travel with the key.
  bool shifted = false;
  window.recorder.onKey = [&] { shifted = true; };
  PressKey(XK_Left, XK_Shift_L);
  ASSERT_TRUE(Pump([&] { return shifted; }));
}

TEST_F(WindowX11, ModalLoopReturnsAndTheOwnerGetsNoInputMeanwhile) {
  CKeyWindow owner;
  ASSERT_TRUE(owner.Create(0));
  CKeyWindow dialog;
  ASSERT_TRUE(dialog.Create(owner.GetHandle()));
  Focus(owner.GetHandle());
  bool ownerWasDisabled = false;
  // Starts at -1 so that a step that never ran can't pass for one that saw no keys.
  int keysSeen = -1;
  // Runs inside the modal loop: a key to the owner, then the end of the loop.
  CFunctionCommand step([&] {
    ownerWasDisabled = !IsNativeWindowEnabled(owner.GetHandle());
    // The owner was given the focus before the loop started, so a missing key is due to its being
    // disabled.
    PressKey(XK_a);
    Settle();
    keysSeen = static_cast<int>(owner.recorder.keys.size());
    dialog.EndModalLoop();
  });
  // Queued before the loop starts, since RunModalLoop doesn't return until the loop ends; the loop
  // itself then runs the step. The command lives on the stack, so false is passed here, while
  // commands made with new pass true.
  dialog.GetThreadInvoker()->InvokeAsync(&step, false);
  dialog.RunModalLoop(true);
  EXPECT_TRUE(ownerWasDisabled);
  EXPECT_EQ(keysSeen, 0);
  EXPECT_TRUE(IsNativeWindowEnabled(owner.GetHandle()));
  EXPECT_FALSE(dialog.IsModalLoopRunning());
  // The owner takes keys again.
  Focus(owner.GetHandle());
  PressKey(XK_b);
  ASSERT_TRUE(Pump([&] { return owner.recorder.keys.size() == 1; }));

  // Closing the modal window ends its loop too.
  CFunctionCommand close([&] { SendDeleteWindow(dialog.GetHandle()); });
  dialog.GetThreadInvoker()->InvokeAsync(&close, false);
  dialog.RunModalLoop(false);
  EXPECT_FALSE(dialog.IsCreated());
}

TEST_F(WindowX11, AWindowDestroyedInsideItsOwnHandlerFinishesTheHandler) {
  // Held by pointer so that the test can choose when the object goes, apart from its native
  // window.
  auto window = std::make_unique<CKeyWindow>();
  ASSERT_TRUE(window->Create(0));
  Focus(window->GetHandle());
  auto destroyed = std::make_unique<CCounter>(window->GetDestroyedEvents());
  std::string titleAfter;
  int handled = 0;
  window->recorder.handles = true;
  window->recorder.onKey = [&] {
    ++handled;
    // The native window is destroyed while its own key event is still being handled, so the code
    // that called the handler goes on with an object that has no native window.
    window->Destroy();
    // The object is still whole after its native window went.
    titleAfter = window->GetTitle();
    window->SetSize({10, 10});
  };
  window->SetTitle("kept");
  // Two keys queued: the second one arrives for a window that is gone.
  PressKey(XK_x);
  // Both keys are pressed before the loop is pumped, so this one is already on its way when the
  // handler destroys the window.
  PressKey(XK_y);
  ASSERT_TRUE(Pump([&] { return !window->IsCreated(); }));
  Settle();
  // The character made by the first key would have called the hook as well, so a count of one
  // shows that both it and the second key were dropped.
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(destroyed->count, 1);
  EXPECT_EQ(titleAfter, "kept");
  // And it can make a new native window.
  window->recorder.onKey = nullptr;
  ASSERT_TRUE(window->Create(0));
  // The counter goes first because its destructor takes its listener off the window's provider.
  destroyed.reset();
  window.reset();
}

TEST_F(WindowX11, ShowAndEnableHappenAtTheNextRoundOfTheWindowThread) {
  CFrameWindow window;
  window.Show(false);
  window.Enable(false);
  ASSERT_TRUE(window.Create(0));
  // Show and Enable called before creation are part of the initial style, so they hold at once and
  // need no round of the loop.
  EXPECT_TRUE(HasStyle(window.GetHandle(), Style::Disabled));
  EXPECT_FALSE(HasStyle(window.GetHandle(), Style::Visible));
  Settle();
  EXPECT_FALSE(window.IsVisible());
  window.Show(true);
  window.Enable(true);
  // IsShown gives the wanted state and changes at once; IsVisible gives the actual one and follows
  // when the loop runs.
  EXPECT_TRUE(window.IsShown());
  EXPECT_FALSE(window.IsVisible());
  EXPECT_FALSE(IsNativeWindowEnabled(window.GetHandle()));
  ASSERT_TRUE(Pump([&] { return window.IsVisible(); }));
  EXPECT_TRUE(IsNativeWindowEnabled(window.GetHandle()));
}

TEST_F(WindowX11, TimersRunThroughTheWindowWhileItExists) {
  CFrameWindow window;
  int runs = 0;
  CFunctionCommand tick([&] { ++runs; });
  // Added before the window exists: set when it is created.
  window.GetTimerProvider()->AddTimer(2, &tick);
  ASSERT_TRUE(window.Create(0));
  ASSERT_TRUE(Pump([&] { return runs >= 3; }));
  window.Destroy();
  // Runs are compared with this snapshot, because how many ticks came before the destruction
  // depends on timing.
  const int atDestroy = runs;
  // Another round of the loop gives a timer that had outlived its window the chance to fire.
  loop.RunOnce(20'000'000);
  EXPECT_EQ(runs, atDestroy);
  // The command is destroyed before the window, so it has to be taken off the provider here.
  window.GetTimerProvider()->RemoveTimer(&tick, false);
}

TEST_F(WindowX11, ANullWindowCannotOwnAWindow) {
  CNullWindow null;
  ASSERT_TRUE(null.Create(0));
  // Creating a null window succeeds and gives a handle that is recognised as null, but the handle
  // is refused as an owner below.
  EXPECT_TRUE(IsNullWindow(null.GetHandle()));
  EXPECT_FALSE(null.IsShown());
  CFrameWindow window;
  EXPECT_FALSE(window.Create(null.GetHandle()));
  EXPECT_FALSE(window.IsCreated());
}

TEST_F(WindowX11, ContentSizesTheWindowAndFollowsIt) {
  CFrameWindow window;
  CStubWidget content;
  content.SetSize({200, 100});
  ASSERT_TRUE(window.Create(0));
  window.SetContent(&content, false);
  Settle();
  EXPECT_EQ(window.GetClientSize(), (Core::C2DSize{200, 100}));
  content.SetSize({220, 110});
  Settle();
  EXPECT_EQ(window.GetClientSize(), (Core::C2DSize{220, 110}));
  window.SetSize({300, 150});
  // Sizes travel both ways: a resized content resizes the window, and a resized window resizes its
  // content, here from 220 by 110 to 300 by 150.
  ASSERT_TRUE(Pump([&] { return content.GetSize() == Core::C2DSize{300, 150}; }));
  // The content is destroyed before the window, so it is detached first.
  window.SetContent(nullptr, false);
}

// A window without content takes its own native widget as content until one is given, and
// gives it up with the native window; a content given before creation stays.
TEST_F(WindowX11, AWindowAdoptsItsOwnWidgetAsContentWhenItHasNone) {
  CFrameWindow window;
  ASSERT_TRUE(window.Create(0));
  ASSERT_NE(window.GetContent(), nullptr);
  EXPECT_EQ(window.GetContent()->GetHandle(), window.GetHandle());
  // The adopted content is the very object registered for the handle, not a second wrapper around
  // the same window.
  EXPECT_EQ(window.GetContent(), GetWidgetForWindow(window.GetHandle()));
  CStubWidget content;
  content.SetSize({120, 80});
  window.SetContent(&content, false);
  EXPECT_EQ(window.GetContent(), &content);
  window.SetContent(nullptr, false);
  window.Destroy();
  Settle();
  // A new native window adopts its own new widget; destroyed, the window holds none.
  ASSERT_TRUE(window.Create(0));
  EXPECT_EQ(window.GetContent()->GetHandle(), window.GetHandle());
  window.Destroy();
  // The check for an empty content comes after settling, so the adopted widget need not be given
  // up within Destroy itself.
  Settle();
  EXPECT_EQ(window.GetContent(), nullptr);
  CFrameWindow given;
  given.SetContent(&content, false);
  ASSERT_TRUE(given.Create(0));
  EXPECT_EQ(given.GetContent(), &content);
  given.SetContent(nullptr, false);
}

// The window's own events and keyboard targets hand what they get to its window procedure.
TEST_F(WindowX11, TheWindowsOwnTargetsPassTheirMessagesToItsWindowProcedure) {
  class CRecordingWindow : public CFrameWindow {
   public:
    void WindowProc(INativeEvent& event) override {
      // Recorded before the base class acts, so a message whose handling destroys the window or
      // sends others is still noted, and in order of arrival.
      seen.push_back(event.GetMessage());
      CFrameWindow::WindowProc(event);
    }
    std::vector<std::uint32_t> seen;
  } window;
  window.SetSize({200, 100});
  ASSERT_TRUE(window.Create(0));
  ASSERT_TRUE(Pump([&] { return window.IsVisible(); }));
  Focus(window.GetHandle());
  ASSERT_TRUE(Pump([&] { return window.HasFocus(); }));
  const auto saw = [&](std::uint32_t message) {
    return std::find(window.seen.begin(), window.seen.end(), message) != window.seen.end();
  };
  EXPECT_TRUE(Pump([&] { return saw(Message::SetFocus); })) << "the keyboard target's focus notification";
  // The keyboard target asks the procedure which keys the window wants.
  PressKey(XK_a);
  ASSERT_TRUE(Pump([&] { return saw(Message::GetDlgCode); }));
  window.SetSize({220, 110});
  ASSERT_TRUE(Pump([&] { return saw(Message::Size); })) << "the events target's size notification";
  window.Destroy();
  // Destroy delivers this message before it returns, so it is checked without pumping, unlike the
  // messages above.
  EXPECT_TRUE(saw(Message::Destroy)) << "the events target's destroy notification";
}

TEST_F(WindowX11, KeysTheWindowRefusesGoToItsOwner) {
  CKeyWindow owner;
  ASSERT_TRUE(owner.Create(0));
  CKeyWindow owned;
  owned.recorder.handles = false;
  ASSERT_TRUE(owned.Create(owner.GetHandle()));
  Focus(owned.GetHandle());
  PressKey(XK_F2);
  ASSERT_TRUE(Pump([&] { return owner.recorder.keys.size() == 1; }));
  // Function keys are numbered in sequence, so F2 is F1 + 1. The code arrives at the owner
  // unchanged.
  EXPECT_EQ(owner.recorder.keys[0], Key::F1 + 1);
  EXPECT_TRUE(owned.recorder.keys.empty());

  // A letter whose character the window takes stays with the window.
  owned.recorder.filter = [](const IKeyEvent& e) { return e.GetKey() == Key::Character; };
  PressKey(XK_q);
  ASSERT_TRUE(Pump([&] { return owned.recorder.text == "q"; }));
  // Gives a key forwarded late time to arrive, which would raise the owner's count to 2.
  Settle();
  EXPECT_EQ(owner.recorder.keys.size(), 1u);
}

TEST_F(WindowX11, AHostOwnerHearsRefusedKeysAsKeyEvents) {
  // A window of another client stands for the host's window.
  const Window host = XCreateSimpleWindow(user, DefaultRootWindow(user), 0, 0, 100, 100, 0, 0, 0);
  // The host has to select key presses on its own connection, or events sent with that mask would
  // not be delivered to it.
  XSelectInput(user, host, KeyPressMask);
  // Requests on different connections have no fixed order, so the window must exist at the server
  // before it is named as an owner.
  XSync(user, False);
  CKeyWindow owned;
  owned.recorder.handles = false;
  ASSERT_TRUE(owned.Create(host));
  Focus(owned.GetHandle());
  PressKey(XK_F3);
  XEvent event{};
  // This check doesn't block and leaves other events in the queue, so it can be polled while the
  // window's own loop keeps running.
  ASSERT_TRUE(Pump([&] { return XCheckTypedWindowEvent(user, host, KeyPress, &event); }));
  EXPECT_EQ(XLookupKeysym(&event.xkey, 0), static_cast<KeySym>(XK_F3));
  // The server sets this flag on events made with XSendEvent, which tells the forwarded key from a
  // real press.
  EXPECT_TRUE(event.xkey.send_event);
  owned.Destroy();
  XDestroyWindow(user, host);
}

TEST_F(WindowX11, AWindowWithItsOwnKeyboardTargetWantsEveryKey) {
  CKeyWindow own;
  CFrameWindow plain;
  ASSERT_TRUE(own.Create(0));
  ASSERT_TRUE(plain.Create(0));
  CNativeEvent askOwn(own.GetHandle(), Message::GetDlgCode, 0, 0);
  // The answer comes back in the event object itself, which is why the same object is read
  // afterwards.
  own.SendNativeMessage(askOwn);
  EXPECT_EQ(askOwn.GetResult(), kWantAllKeys);
  CNativeEvent askPlain(plain.GetHandle(), Message::GetDlgCode, 0, 0);
  plain.SendNativeMessage(askPlain);
  EXPECT_EQ(askPlain.GetResult(), 0);
}

TEST_F(WindowX11, StandardCursorsAreMadeOnceAndOnlyForTheTable) {
  const unsigned long openHand = GetStandardCursor(13);
  EXPECT_NE(openHand, 0u);
  // The second call returns the same cursor, so no further server resource is made for each use.
  EXPECT_EQ(GetStandardCursor(13), openHand);
  for (int i = 0; i < 13; ++i) EXPECT_NE(GetStandardCursor(i), 0u) << GetStandardCursorName(i);
  // Valid indices run from 0 to 13; one past the end and a negative index both give no cursor.
  EXPECT_EQ(GetStandardCursor(14), 0u);
  EXPECT_EQ(GetStandardCursor(-1), 0u);
  EXPECT_STREQ(GetStandardCursorName(12), "Ibeam");
  EXPECT_EQ(GetStandardCursorName(14), nullptr);
}

TEST_F(WindowX11, AnAdaptedWindowsInvokerLivesAsLongAsItsParent) {
  // One of ours and one of another client (a host's window).
  CFrameWindow frame;
  ASSERT_TRUE(frame.Create(0));
  const Window host = XCreateSimpleWindow(user, DefaultRootWindow(user), 0, 0, 50, 50, 0, 0, 0);
  XSync(user, False);
  for (const NativeHandle parent : {frame.GetHandle(), static_cast<NativeHandle>(host)}) {
    CThreadInvoker invoker(parent);
    int runs = 0;
    // The synchronous call has run when this returns, so runs is 1 before the asynchronous one is
    // queued.
    EXPECT_TRUE(invoker.InvokeSync(new CFunctionCommand([&] { ++runs; }), true));
    // Queued only: the loop isn't pumped until the parent has been destroyed, so this command is
    // dropped without running.
    EXPECT_TRUE(invoker.InvokeAsync(new CFunctionCommand([&] { ++runs; }), true));
    // An existing window is never moved to another parent.
    invoker.SetParentWindow(0x1234);
    EXPECT_EQ(invoker.GetWindow(), parent);
    if (parent == frame.GetHandle()) {
      frame.Destroy();
    } else {
      XDestroyWindow(user, host);
      XSync(user, False);
    }
    // The invoker learns of its parent's end through events, for a window of another client as
    // well as our own, and then reports no window.
    ASSERT_TRUE(Pump([&] { return invoker.GetWindow() == 0; }));
    loop.RunOnce(0);
    // The call posted before the parent went never runs; later calls fail.
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(invoker.InvokeAsync(new CFunctionCommand([&] { ++runs; }), true));
  }
}

TEST_F(WindowX11, EndingTheModalLoopFromAnotherThreadWakesIt) {
  CFrameWindow owner;
  ASSERT_TRUE(owner.Create(0));
  CGenericWindow dialog;
  dialog.options = 0x21;
  ASSERT_TRUE(dialog.Create(owner.GetHandle()));
  // The thread waits until the loop is running, because ending it earlier would not show that a
  // waiting loop wakes up.
  std::thread ender([&] {
    while (!dialog.IsModalLoopRunning()) std::this_thread::yield();
    dialog.EndModalLoop();
  });
  dialog.RunModalLoop(true);
  // The thread uses the dialog, so it has to finish before the dialog goes out of scope.
  ender.join();
  EXPECT_TRUE(IsNativeWindowEnabled(owner.GetHandle()));
  // Ending the loop leaves the native window alone, unlike closing it, which ends the loop by
  // destroying the window.
  EXPECT_TRUE(dialog.IsCreated());
}

TEST_F(WindowX11, OptionsTakeEffectAtTheNextCreationWhichReplacesTheWindow) {
  CGenericWindow window;
  window.options = 0x21;
  ASSERT_TRUE(window.Create(0));
  const NativeHandle first = window.GetHandle();
  CCounter destroyed(window.GetDestroyedEvents());
  window.options = 0x20;
  // The live window keeps its close function, bit 32, although the option is already gone. Reading
  // with at() makes a missing property throw rather than read past the end.
  EXPECT_EQ(ReadCardinals(first, "_MOTIF_WM_HINTS", "_MOTIF_WM_HINTS").at(1) & 32, 32);
  ASSERT_TRUE(window.Create(0));
  EXPECT_EQ(destroyed.count, 1);
  EXPECT_NE(window.GetHandle(), first);
  EXPECT_FALSE(IsNativeWindow(first));
  EXPECT_EQ(ReadCardinals(window.GetHandle(), "_MOTIF_WM_HINTS", "_MOTIF_WM_HINTS").at(1) & 32, 0);
}

TEST_F(WindowX11, HitTestsAskTheWindowWithTheScreenPointPacked) {
  CFrameWindow window;
  ASSERT_TRUE(window.Create(0));
  std::intptr_t asked = 0;
  struct CRaw : Core::TIArgCommand<const IEvent&> {
    // A local struct can't capture the test's variables, so the result is written through this
    // pointer, which must be set before the listener is added.
    std::intptr_t* out;
    void Execute(const IEvent& e) override {
      if (e.GetNativeEvent().GetMessage() == Message::NcHitTest) *out = e.GetNativeEvent().GetLParam();
    }
  } raw;
  raw.out = &asked;
  window.GetEvents().AddListener(&raw);
  EXPECT_TRUE(NativeHitTest(window.GetHandle(), {300, 200}));
  // The low 16 bits hold x and the next 16 hold y: 300 + 200 * 65536 gives 13107500, which unpacks
  // to 300 and 200 again.
  EXPECT_EQ(asked & 0xFFFF, 300);
  EXPECT_EQ((asked >> 16) & 0xFFFF, 200);
  window.GetEvents().RemoveListener(&raw);
  EXPECT_FALSE(IsMessageWindow(window.GetHandle()));
  EXPECT_EQ(GetNativePositionInParent(window.GetHandle()), (Core::C2DPoint{0, 0}));
}

TEST_F(WindowX11, CallsOnAHostWindowThatIsGoneAreHarmless) {
  CFrameWindow ours;
  ASSERT_TRUE(ours.Create(0));
  const Window gone = XCreateSimpleWindow(user, DefaultRootWindow(user), 0, 0, 50, 50, 0, 0, 0);
  XDestroyWindow(user, gone);
  // Makes the server carry out the destruction first, so the calls below really name a window that
  // no longer exists.
  XSync(user, False);
  // Without the traps the first of these would end the process.
  RaiseNativeWindow(gone);
  LowerNativeWindow(gone);
  // One window of this pair is alive and only the sibling is gone, so the error comes from the
  // second argument.
  PlaceNativeWindowBefore(ours.GetHandle(), gone);
  MoveTopLevelWindowTo(gone, {5, 5});
  SetNativeClientSize(gone, {10, 10});
  SetNativeWindowText(gone, "x");
  SetNativeWindowCursor(gone, GetStandardCursor(0));
  SendKeyToForeignWindow(gone, Message::KeyDown, XK_a, 0);
  EXPECT_FALSE(IsNativeWindow(gone));
  EXPECT_EQ(GetNativeWindowText(gone), "");
  EXPECT_EQ(GetNativeClientSize(gone), (Core::C2DSize{0, 0}));
  EXPECT_TRUE(IsNativeWindow(ours.GetHandle()));
}

TEST_F(WindowX11, TabWalksTheChildWindowsThatAreTabStops) {
  CKeyWindow window;
  // The recorder has to refuse keys, or it would take the Tab and the focus would not move.
  window.recorder.handles = false;
  ASSERT_TRUE(window.Create(0));
  auto child = [&](int x, bool tabStop) {
    NativeWindowParams params;
    params.style = Style::Child | Style::Visible | (tabStop ? Style::TabStop : 0);
    params.parent = window.GetHandle();
    params.rect = {x, 10, 20, 20};
    return CreateNativeWindow(params, nullptr);
  };
  // Created from left to right, which sets the sibling order the walk follows. The middle one is
  // no tab stop and is there to be passed over.
  const NativeHandle first = child(10, true), plain = child(40, false), last = child(70, true);
  ASSERT_NE(last, 0u);
  Focus(window.GetHandle());
  // From the window itself a Tab goes to its first child.
  PressKey(XK_Tab);
  ASSERT_TRUE(Pump([&] { return HasNativeFocus(first); }));
  // Forwards steps to the previous sibling, wrapping, and passes over a child
  // that is no tab stop.
  window.FocusNextTabStop(false);
  ASSERT_TRUE(Pump([&] { return HasNativeFocus(last); }));
  window.FocusNextTabStop(false);
  ASSERT_TRUE(Pump([&] { return HasNativeFocus(first); }));
  // The argument reverses the direction. From the first child the walk now passes over the plain
  // one and reaches the last, without wrapping.
  window.FocusNextTabStop(true);
  ASSERT_TRUE(Pump([&] { return HasNativeFocus(last); }));
  EXPECT_FALSE(HasNativeFocus(plain));
  EXPECT_TRUE(window.recorder.keys.empty());
  // The children go with their parent.
  window.Destroy();
  EXPECT_FALSE(IsNativeWindow(first));
}

}  // namespace
}  // namespace Wexel::GUI::Testing
