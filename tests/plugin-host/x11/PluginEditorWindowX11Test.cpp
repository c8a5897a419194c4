// The hosted editor's window in a real X server: titled while and after the editor opens, fixed
// at the editor's size and following it, transient for the skin's window, idling on the timers it
// was given, and re-created for another editor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/dsp/FilterProductInfo.h"
#include "core/EventProvider.h"
#include "plugin-host/PluginEditorWindow.h"
#include "plugin-host/slot/LoadAudioPluginAction.h"
#include "tests/gui/controls/x11/ControlsFixture.h"
#include "tests/plugin-host/SkinObjectsFixture.h"

// After the test framework: X's macros clash with its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace Wexel::GUI::Testing {
namespace {

using Audio::PluginHost::CPluginEditorWindow;

// An editor that puts a child window of its size into the parent it is opened in.
class CFakeEditor : public Audio::Plugin::IPluginEditor {
 public:
  // The window may be null: the slot tests pass none because the action makes its own window, and
  // the title seen while opening then stays empty.
  CFakeEditor(Display* display, CPluginEditorWindow* window, Core::C2DSize size)
      : m_display(display), m_window(window), m_size(size) {}
  // Closing again here is harmless after an earlier Close, because the child is already zero; only
  // the counter moves.
  ~CFakeEditor() override { Close(); }
  bool Open(void* parent) override {
    ++opens;
    parents.push_back(reinterpret_cast<std::uintptr_t>(parent));
    // Read during the opening, since the window replaces this title once the editor is open.
    if (m_window) titleWhileOpening = m_window->GetTitle();
    m_child = XCreateSimpleWindow(m_display, reinterpret_cast<::Window>(parent), 0, 0, unsigned(m_size.width),
                                  unsigned(m_size.height), 0, 0, 0x2060A0);
    XMapWindow(m_display, m_child);
    // Waits until the server has handled the creation, so whoever inspects the parent next finds
    // the child in it.
    XSync(m_display, False);
    return true;
  }
  void Close() override {
    ++closes;
    // Gone from the server before the window it sits in goes.
    if (m_child) XDestroyWindow(m_display, m_child);
    // Without the wait the parent could be destroyed first and take the child with it, and the
    // queued request would then name a window that no longer exists.
    XSync(m_display, False);
    // Zero marks the editor as closed, so a repeated Close or a Resize sends no request for a dead
    // window.
    m_child = 0;
  }
  bool SetScaleFactor(double) override { return false; }
  void Idle() override { ++idles; }
  Core::C2DSize GetSize() override { return m_size; }
  Core::IEventProvider& GetSizeEvents() override { return m_sizeEvents; }
  // The new size is stored before the notification because listeners ask GetSize for it.
  void Resize(Core::C2DSize size) {
    m_size = size;
    if (m_child) XResizeWindow(m_display, m_child, unsigned(size.width), unsigned(size.height));
    m_sizeEvents.Notify();
  }
  int opens = 0, closes = 0, idles = 0;
  // The parent of each opening in order, which lets a test tell whether a new native window was
  // made.
  std::vector<std::uintptr_t> parents;
  std::string titleWhileOpening;

 private:
  Display* m_display;
  CPluginEditorWindow* m_window;
  Core::C2DSize m_size;
  ::Window m_child = 0;
  Core::CEventProvider m_sizeEvents;
};

// Timers the test ticks by hand.
class CManualTimers : public System::ITimerProvider {
 public:
  void AddTimer(int periodMs, Core::ICommand* command) override { timers.emplace_back(periodMs, command); }
  void RemoveTimer(Core::ICommand* command, bool) override {
    // Every entry of the command goes, and removing one that was never added does nothing.
    std::erase_if(timers, [&](const auto& timer) { return timer.second == command; });
  }
  void Tick() {
    // Runs over a copy, because a command may add or remove timers while it executes and would
    // invalidate the iteration. The periods are ignored.
    for (auto [period, command] : std::vector(timers)) command->Execute();
  }
  std::vector<std::pair<int, Core::ICommand*>> timers;
};

class PluginEditorWindowX11 : public ControlsX11 {
 protected:
  // The window manager's fixed size: minimum and maximum of the normal hints.
  Core::C2DSize FixedSize(NativeHandle handle) {
    XSizeHints hints{};
    long supplied = 0;
    XGetWMNormalHints(user, handle, &hints, &supplied);
    // Negative sizes cannot match a real one and tell the failures apart: -1 means the hints lack
    // a minimum or maximum, -2 that the two differ and the window could be resized.
    if ((hints.flags & PMinSize) == 0 || (hints.flags & PMaxSize) == 0) return {-1, -1};
    if (hints.min_width != hints.max_width || hints.min_height != hints.max_height) return {-2, -2};
    return {hints.min_width, hints.min_height};
  }
  ::Window TransientFor(NativeHandle handle) {
    ::Window owner = 0;
    // The owner stays 0 when the window has no such hint.
    XGetTransientForHint(user, handle, &owner);
    return owner;
  }
  CManualTimers timers;
  Audio::DSP::CFilterProductInfo info{"Maker", "Gain Rider", nullptr, "Maker", "Gain Rider", 0};
};

TEST_F(PluginEditorWindowX11, TitledFixedAtTheEditorsSizeFollowingItAndIdling) {
  CPluginEditorWindow editorWindow(&timers);
  // Declared after the window and so destroyed before it. The window keeps a plain pointer to the
  // editor, which is why the test has to detach it at the end.
  CFakeEditor editor(user, &editorWindow, {320, 180});
  editorWindow.SetTitlePrefix("Slot 1: ");
  ASSERT_TRUE(editorWindow.ShowEditor(&editor, &info, Host()));
  const NativeHandle handle = editorWindow.GetHandle();
  EXPECT_EQ(editor.opens, 1);
  // The placeholder is visible only during Open; prefix and product name follow once it has
  // returned.
  EXPECT_EQ(editor.titleWhileOpening, "Loading...");
  EXPECT_EQ(std::string(editorWindow.GetTitle()), std::string("Slot 1: ") + info.GetName());
  Settle();
  EXPECT_EQ(ReadText(handle, "_NET_WM_NAME"), std::string("Slot 1: ") + info.GetName());
  EXPECT_EQ(TransientFor(handle), window.GetHandle());
  EXPECT_EQ(editorWindow.GetClientSize(), (Core::C2DSize{320, 180}));
  EXPECT_EQ(FixedSize(handle), (Core::C2DSize{320, 180}));
  ASSERT_TRUE(Pump([&] { return IsNativeWindowVisible(handle); }));
  ScreenShot("plugin-editor-window");

  // Resize notifies through the size events. The window has to move its minimum and maximum hints
  // along with its size, or a window manager would hold it at the old one.
  editor.Resize({400, 240});
  Settle();
  EXPECT_EQ(editorWindow.GetClientSize(), (Core::C2DSize{400, 240})) << "the window follows the editor";
  EXPECT_EQ(FixedSize(handle), (Core::C2DSize{400, 240}));

  ASSERT_EQ(timers.timers.size(), 1u);
  // The idle timer is requested with a period of 50 ms, but these timers run only through Tick, so
  // two ticks give exactly two idles.
  EXPECT_EQ(timers.timers[0].first, 50);
  timers.Tick();
  timers.Tick();
  EXPECT_EQ(editor.idles, 2);

  // The same prefix again changes nothing; another shows at once.
  editorWindow.SetTitlePrefix("Slot 1: ");
  editorWindow.SetTitlePrefix("B: ");
  EXPECT_EQ(std::string(editorWindow.GetTitle()), std::string("B: ") + info.GetName());

  editorWindow.Destroy();
  EXPECT_FALSE(editorWindow.IsCreated());
  // A lower bound, because the fake counts calls to Close, including those made when it is already
  // closed.
  EXPECT_GE(editor.closes, 1);
  EXPECT_TRUE(timers.timers.empty()) << "the idle stops with the native window";
  // Destroy ends only the native window. The pointer to the editor survives, so destroying the
  // editor now would leave it dangling.
  EXPECT_EQ(editorWindow.GetEditor(), &editor) << "the editor stays attached";
  // Its owner detaches it before it goes.
  editorWindow.ShowEditor(nullptr, nullptr, nullptr);
}

TEST_F(PluginEditorWindowX11, AnotherEditorRecreatesTheWindowAndNoneDetaches) {
  CPluginEditorWindow editorWindow(&timers);
  CFakeEditor first(user, &editorWindow, {200, 100}), second(user, &editorWindow, {260, 140});
  ASSERT_TRUE(editorWindow.ShowEditor(&first, &info, Host()));
  Settle();
  EXPECT_EQ(editorWindow.GetClientSize(), (Core::C2DSize{200, 100}));
  // Compared relatively, since showing the first editor may already have called Close on it.
  const int closesBefore = first.closes;
  ASSERT_TRUE(editorWindow.ShowEditor(&second, nullptr, Host()));
  EXPECT_GT(first.closes, closesBefore) << "the first editor was closed";
  EXPECT_EQ(second.opens, 1);
  EXPECT_NE(second.parents[0], first.parents[0]) << "a new window for the second editor";
  // No prefix was set in this test, so the default name stands alone.
  EXPECT_EQ(std::string(editorWindow.GetTitle()), "Plug-In") << "no information: the default name";
  Settle();
  EXPECT_EQ(editorWindow.GetClientSize(), (Core::C2DSize{260, 140}));
  // The first window's timer has to go when the window is re-created; a leftover would idle twice
  // per period.
  EXPECT_EQ(timers.timers.size(), 1u) << "one idle timer";
  timers.Tick();
  // The first editor is not idled once it has been replaced.
  EXPECT_EQ(first.idles, 0);
  EXPECT_EQ(second.idles, 1);

  // False only says that no editor is shown afterwards; the detaching itself has worked, as the
  // next checks show.
  EXPECT_FALSE(editorWindow.ShowEditor(nullptr, nullptr, nullptr));
  EXPECT_FALSE(editorWindow.IsCreated());
  EXPECT_EQ(editorWindow.GetEditor(), nullptr);
  EXPECT_EQ(std::string(editorWindow.GetTitle()), "Plug-In") << "the title stays";
  EXPECT_TRUE(timers.timers.empty());
}

// A skin widget that counts the keys it is handed and sends each back to the editor window.
class CEchoKeysWidget : public CTestWidget {
 public:
  class CKeys : public IKeyboardTarget {
   public:
    explicit CKeys(CEchoKeysWidget& owner) : m_owner(owner) {}
    void OnKeyDown(const IKeyEvent& event) override {
      // The key message only; its character comes as a second one, bounded the same way.
      if (event.GetChar() == 0xFF) ++m_owner.downs;
      // The editor window forwards the returned event to this widget, so the call nests inside
      // itself until the window stops forwarding. A zero echoTo switches the echo off.
      if (m_owner.echoTo) GUI::SendNativeMessage(m_owner.echoTo, event.GetNativeEvent());
    }
    // Releases are not echoed, so a single key press gives exactly one.
    void OnKeyUp(const IKeyEvent&) override { ++m_owner.ups; }
    void OnHotKey(const IHotKeyEvent&) override {}
    bool HandlesKey(const IKeyEvent&) override { return true; }
    void OnFocusGained(const IEvent&) override {}
    void OnFocusLost(const IEvent&) override {}

   private:
    CEchoKeysWidget& m_owner;
  };
  IKeyboardTarget* GetKeyboardTarget() override { return &keys; }
  // Refers back to the widget that contains it, so the two share one lifetime.
  CKeys keys{*this};
  NativeHandle echoTo = 0;
  int downs = 0, ups = 0;
};

TEST_F(PluginEditorWindowX11, KeysGoToTheSkinsWidgetNestedAtMostTwice) {
  CEchoKeysWidget skinWidget;
  skinWidget.SetSize({50, 50});
  ASSERT_TRUE(skinWidget.CreateInWindow(&window));
  // The second argument is the widget that receives the keys pressed in the editor window.
  CPluginEditorWindow editorWindow(&timers, &skinWidget);
  CFakeEditor editor(user, &editorWindow, {120, 80});
  ASSERT_TRUE(editorWindow.ShowEditor(&editor, &info, Host()));
  // Set only now because the native handle does not exist before the editor is shown.
  skinWidget.echoTo = editorWindow.GetHandle();
  // X refuses to focus a window that is not viewable, so the test waits until it is on screen.
  ASSERT_TRUE(Pump([&] { return IsNativeWindowVisible(editorWindow.GetHandle()); }));
  Focus(editorWindow.GetHandle());
  PressKey(XK_a);
  // The release follows the press, so once it has arrived the nested key downs have been counted.
  ASSERT_TRUE(Pump([&] { return skinWidget.ups >= 1; }));
  // The real key is forwarded and counted, its echo is forwarded and counted, and the echo of that
  // echo is dropped: two in all.
  EXPECT_EQ(skinWidget.downs, 2) << "the widget's echo comes back once; the third forward is dropped";
  EXPECT_EQ(skinWidget.ups, 1);
  editorWindow.ShowEditor(nullptr, nullptr, nullptr);
}

// A plug-in of the fixture with an editor.
class CEditorPlugin : public HostSkin::CParamsPlugin {
 public:
  // Hands out a borrowed pointer. The test owns the editor and has to keep it alive for as long as
  // the plug-in may be asked for it.
  Audio::Plugin::IPluginEditor* GetEditor() override { return editor; }
  Audio::Plugin::IPluginEditor* editor = nullptr;
};

// The slot's window: shown through show-editor with the display prefix and custom name, centred
// without a stored position, its moves written back, a close by the user clearing show-editor,
// and the editor let go when the plug-in goes.
TEST_F(PluginEditorWindowX11, TheSlotsEditorWindowFollowsItsParameters) {
  HostSkin::CSkinObjects skin;
  skin.Param("alive", 0, 1, 1);
  skin.Param("dsp.sample_rate", 0, 192000, 44100);
  auto& property = skin.Property("dsp.input_property1");
  auto& show = skin.Param("show", 0, 1, 0);
  // Both positions start at 9999999, which the action treats as no stored position and also writes
  // back when the slot is emptied.
  auto& h = skin.Param("h", -1e7, 1e7, 9999999);
  auto& v = skin.Param("v", -1e7, 1e7, 9999999);
  skin.String("custom", "Lead");
  skin.SkinWidget<IWidget>(Host());
  Audio::PluginHost::CLoadAudioPluginAction action(
      nullptr, nullptr,
      HostSkin::CAttributes{{"plugin_property_id", "dsp.input_property1"},
                            {"plugin_show_editor_param_id", "show"},
                            {"plugin_editor_h_position_param_id", "h"},
                            {"plugin_editor_v_position_param_id", "v"},
                            {"plugin_custom_name_string_id", "custom"},
                            {"display_prefix", "Slot: "}});
  ASSERT_TRUE(action.Link(skin));
  CFakeEditor editor(user, nullptr, {240, 120});
  auto plugin = std::make_unique<CEditorPlugin>();
  plugin->editor = &editor;
  // Ownership of the plug-in moves into the property here, while the editor stays with the test.
  HostSkin::CSkinObjects::Load(property, std::move(plugin));

  action.ShowEditor(true, true);
  CPluginEditorWindow* editorWindow = action.GetEditorWindow();
  ASSERT_NE(editorWindow, nullptr);
  EXPECT_EQ(editor.opens, 1);
  EXPECT_EQ(show.GetValue(), 1.0);
  EXPECT_TRUE(action.IsEditorShown());
  const NativeHandle handle = editorWindow->GetHandle();
  // The title is the display prefix, the custom name, a slash and the product's name.
  EXPECT_EQ(ReadText(handle, "_NET_WM_NAME"),
            "Slot: Lead / " + std::string(action.GetBoundPlugin()->GetProductInfo().GetName()));
  ASSERT_TRUE(Pump([&] { return IsNativeWindowVisible(handle); }));
  Settle();
  ScreenShot("slot-editor-window");
  const Core::C2DPoint centred = editorWindow->GetPosition();
  // The skin's window is 400 by 300 and the editor 240 by 120, so the centred corner is at x = 160
  // / 2 = 80 and y = 180 / 2 = 90.
  EXPECT_EQ(centred.x, (400 - 240) / 2) << "no stored position: centred over the skin's window";
  EXPECT_EQ(centred.y, (300 - 120) / 2);

  editorWindow->SetPosition({37, 41});
  // The move is written back only after events have been processed, so the test pumps until both
  // parameters have it.
  ASSERT_TRUE(Pump([&] { return h.GetValue() == 37.0 && v.GetValue() == 41.0; }))
      << h.GetValue() << "," << v.GetValue();

  // A stored position moves the window.
  h.SetValue(60.0);
  // The two parameters change one after the other, so the window may pass through x = 60 with the
  // old y before it settles.
  v.SetValue(70.0);
  ASSERT_TRUE(Pump([&] {
    const Core::C2DPoint at = editorWindow->GetPosition();
    return at.x == 60 && at.y == 70;
  }));

  // A position off the screen keeps the window on it, whatever the server's screen.
  h.SetValue(5000.0);
  v.SetValue(4000.0);
  const int screenWidth = DisplayWidth(user, DefaultScreen(user));
  const int screenHeight = DisplayHeight(user, DefaultScreen(user));
  ASSERT_TRUE(Pump([&] {
    const Core::C2DPoint at = editorWindow->GetPosition();
    // The old position already lies within the limits, so x != 60 is needed to wait for the actual
    // move. The window must fit entirely: on a screen 1024 wide, for instance, x may be at most
    // 1024 - 240 = 784.
    return at.x != 60 && at.x <= screenWidth - 240 && at.y <= screenHeight - 120;
  })) << editorWindow->GetPosition().x
      << "," << editorWindow->GetPosition().y;

  // Asks the window to close the way a window manager does for the user, not through the action.
  SendDeleteWindow(handle);
  ASSERT_TRUE(Pump([&] { return !editorWindow->IsCreated(); }));
  EXPECT_EQ(show.GetValue(), 0.0) << "closing the window clears show-editor";
  EXPECT_GE(editor.closes, 1);

  // The user's close ended only the native window; the same window object is used to open it
  // again.
  action.ShowEditor(true, true);
  ASSERT_TRUE(editorWindow->IsCreated());
  action.ShowEditor(false, true);
  EXPECT_FALSE(editorWindow->IsCreated());
  EXPECT_EQ(show.GetValue(), 0.0);

  // The skin's own edits of show-editor open and close the window.
  show.SetValue(1.0);
  EXPECT_TRUE(editorWindow->IsCreated());
  show.SetValue(0.0);
  EXPECT_FALSE(editorWindow->IsCreated());

  action.ShowEditor(true, true);
  editorWindow->SetPosition({37, 41});
  ASSERT_TRUE(Pump([&] { return h.GetValue() == 37.0; }));
  // Emptying the slot deletes the window object, so editorWindow must not be used from here on;
  // the checks go through the action. Clearing the stored position leaves none for the next
  // plug-in to inherit.
  property.SetValue(Audio::PluginHost::CBuiltInPluginPropertyValue());
  EXPECT_EQ(action.GetEditorWindow(), nullptr) << "an emptied slot drops its window";
  EXPECT_GE(editor.closes, 3) << "the editor is let go with its plug-in";
  EXPECT_EQ(h.GetValue(), 9999999.0) << "and the position stored for it";
  EXPECT_EQ(v.GetValue(), 9999999.0);
  EXPECT_EQ(show.GetValue(), 0.0);
  action.Unlink();
  EXPECT_EQ(action.GetEditorWindow(), nullptr);
}

// Lets the test fire the skin widget's window events by hand, without destroying its real window.
// The reference cast throws std::bad_cast if the provider is of another type.
Core::CEventProvider& Provider(Core::IEventProvider& events) {
  return dynamic_cast<Core::CEventProvider&>(events);
}

// Another plug-in while the editor is shown gets its editor opened; the skin's liveness shows the
// window; the skin widget's window changing, coming and going re-attaches, reopens and closes it;
// "Center Editor" opens it when closed and centres it.
TEST_F(PluginEditorWindowX11, TheSlotsWindowFollowsItsPluginTheSkinAndItsWidget) {
  HostSkin::CSkinObjects skin;
  auto& alive = skin.Param("alive", 0, 1, 1);
  skin.Param("dsp.sample_rate", 0, 192000, 44100);
  auto& property = skin.Property("dsp.input_property1");
  auto& show = skin.Param("show", 0, 1, 0);
  skin.Param("top", 0, 1, 1);
  skin.SkinWidget<IWidget>(Host());
  Audio::PluginHost::CLoadAudioPluginAction action(
      nullptr, nullptr,
      HostSkin::CAttributes{{"plugin_property_id", "dsp.input_property1"},
                            {"plugin_show_editor_param_id", "show"},
                            {"always_on_top_param_id", "top"}});
  ASSERT_TRUE(action.Link(skin));
  // Declared after the action and so destroyed before it, which is why the test unlinks the action
  // before it ends.
  CFakeEditor first(user, nullptr, {240, 120}), second(user, nullptr, {200, 100});
  auto plugin = std::make_unique<CEditorPlugin>();
  plugin->editor = &first;
  HostSkin::CSkinObjects::Load(property, std::move(plugin));
  action.ShowEditor(true, true);
  CPluginEditorWindow* editorWindow = action.GetEditorWindow();
  ASSERT_NE(editorWindow, nullptr);
  EXPECT_EQ(TransientFor(editorWindow->GetHandle()), WindowHandle());

  plugin = std::make_unique<CEditorPlugin>();
  plugin->editor = &second;
  HostSkin::CSkinObjects::Load(property, std::move(plugin));
  // Unlike an emptied slot, a slot whose plug-in is replaced keeps its window object, so the
  // pointer stays valid throughout this test.
  EXPECT_EQ(action.GetEditorWindow(), editorWindow) << "the window is kept";
  EXPECT_EQ(editorWindow->GetEditor(), &second);
  EXPECT_EQ(second.opens, 1) << "shown before: the new plug-in's editor opens";
  EXPECT_TRUE(editorWindow->IsCreated());
  // The re-created window is fixed at the second editor's width, not the first one's 240.
  EXPECT_EQ(FixedSize(editorWindow->GetHandle()).width, 200);

  action.ShowEditor(false, true);
  plugin = std::make_unique<CEditorPlugin>();
  plugin->editor = &first;
  HostSkin::CSkinObjects::Load(property, std::move(plugin));
  EXPECT_FALSE(editorWindow->IsCreated()) << "hidden before: stays closed";
  // Still the one opening from the start of the test: loading attaches the editor but does not
  // open it.
  EXPECT_EQ(first.opens, 1);

  // Not alive: opened hidden, shown once the skin lives again.
  alive.SetValue(0.0);
  action.ShowEditor(true, true);
  ASSERT_TRUE(editorWindow->IsCreated());
  // The native window exists and the editor is open in it; it is just not on screen.
  EXPECT_FALSE(editorWindow->IsShown());
  alive.SetValue(1.0);
  EXPECT_TRUE(editorWindow->IsShown());
  ASSERT_TRUE(Pump([&] { return IsNativeWindowVisible(editorWindow->GetHandle()); }));

  // The widget going closes the window and keeps show-editor; coming back reopens it.
  Provider(Host()->GetDestroyedEvents()).Notify();
  EXPECT_FALSE(editorWindow->IsCreated());
  // A close by the user clears this parameter. Here it has to stay set, because it is what tells
  // the action to reopen the window when the widget returns.
  EXPECT_EQ(show.GetValue(), 1.0);
  Provider(Host()->GetCreatedEvents()).Notify();
  EXPECT_TRUE(editorWindow->IsCreated());
  // The first came at the start, the second while the skin was not alive and the third now.
  // Becoming alive only showed the window and opened nothing.
  EXPECT_EQ(first.opens, 3);
  Provider(Host()->GetDestroyedEvents()).Notify();
  Provider(Host()->GetWindowChangedEvents()).Notify();
  ASSERT_TRUE(editorWindow->IsCreated()) << "a shown editor without its window is opened again";
  EXPECT_EQ(first.opens, 4);
  Provider(Host()->GetWindowChangedEvents()).Notify();
  EXPECT_EQ(first.opens, 4) << "with its window: only re-attached";
  // The event was fired by hand and the host's window never changed, so the owner is the same as
  // before.
  EXPECT_EQ(TransientFor(editorWindow->GetHandle()), WindowHandle());
  EXPECT_TRUE(editorWindow->IsShown());

  // "Center Editor" from the menu.
  const auto run = [&](const std::string& label) {
    // The menu is built anew for each run and stays alive until the command has run, because the
    // item found points into it. A missing item and one without a command both return false.
    const Audio::PluginHost::CSlotMenuItem menu = action.BuildMenu();
    const Audio::PluginHost::CSlotMenuItem* item = menu.Find(label);
    if (!item || !item->command) return false;
    item->command();
    return true;
  };
  action.ShowEditor(false, true);
  ASSERT_TRUE(run("Center Editor"));
  ASSERT_TRUE(editorWindow->IsCreated()) << "closed: opened first";
  EXPECT_EQ(show.GetValue(), 1.0);
  // Moved away first, so that the next centring has something to change.
  editorWindow->SetPosition({3, 4});
  ASSERT_TRUE(Pump([&] { return editorWindow->GetPosition().x == 3; }));
  ASSERT_TRUE(run("Center Editor"));
  // The first editor is back in the slot, so the centred corner is again at 80 and 90.
  ASSERT_TRUE(Pump([&] { return editorWindow->GetPosition().x == (400 - 240) / 2; }));
  EXPECT_EQ(editorWindow->GetPosition().y, (300 - 120) / 2);
  Settle();
  ScreenShot("slot-editor-centred");
  action.Unlink();
}

}  // namespace
}  // namespace Wexel::GUI::Testing
