// An editor inside a host's window: any parent visual, X errors contained, the
// host destroying its window at any moment.
#include "tests/gui/windowing/x11/X11Fixture.h"

#include <memory>
#include <tuple>

#include "gui/windowing/FrameWindow.h"
#include "gui/windowing/FunctionCommand.h"
#include "gui/windowing/VirtualChildren.h"
#include "gui/windowing/x11/BackBufferBlit.h"
#include "gui/windowing/x11/X11Display.h"
#include "gui/windowing/x11/X11WindowAccess.h"
#include "tests/gui/windowing/WidgetTestSupport.h"

// After the test framework: X's macros clash with its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace Wexel::GUI::Testing {
namespace {

class EmbedX11 : public X11Test {
 protected:
  // A host's window of the given depth, with a colormap of its visual.
  Window MakeHostWindow(int depth, int width, int height) {
    XVisualInfo info{};
    if (XMatchVisualInfo(user, DefaultScreen(user), depth, TrueColor, &info) == 0) return 0;
    XSetWindowAttributes attributes{};
    attributes.colormap = XCreateColormap(user, DefaultRootWindow(user), info.visual, AllocNone);
    attributes.border_pixel = 0;
    attributes.background_pixel = 0xFF808080;
    const Window w = XCreateWindow(user, DefaultRootWindow(user), 0, 0, width, height, 0, depth, InputOutput,
                                   info.visual, CWColormap | CWBorderPixel | CWBackPixel, &attributes);
    XMapWindow(user, w);
    XSync(user, False);
    return w;
  }
  std::unique_ptr<CTestWidget> MakeEditor(Window host, std::unique_ptr<CTestWidget>& child) {
    auto root = std::make_unique<CTestWidget>();
    root->SetSize({300, 200});
    root->SetColour(0, 0, 1);
    EXPECT_TRUE(root->CreateChildWindow(host, true, true, 0));
    child = std::make_unique<CTestWidget>();
    child->SetPosition({10, 10});
    child->SetSize({50, 50});
    child->SetColour(1, 0, 0);
    EXPECT_TRUE(child->CreateOwnedByWidget(root.get()));
    return root;
  }
  // What an embedder sends to the window it embeds.
  void SendXEmbed(NativeHandle to, Window host, long message, long detail = 0) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = to;
    event.xclient.message_type = XInternAtom(user, "_XEMBED", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = message;
    event.xclient.data.l[2] = detail;
    event.xclient.data.l[3] = static_cast<long>(host);
    XSendEvent(user, to, False, NoEventMask, &event);
    XSync(user, False);
  }
  // A key the embedder forwards (it keeps the X focus itself).
  void ForwardKey(NativeHandle to, unsigned long keysym, unsigned state = 0) {
    XEvent key{};
    key.xkey.type = KeyPress;
    key.xkey.display = user;
    key.xkey.window = to;
    key.xkey.root = DefaultRootWindow(user);
    key.xkey.same_screen = True;
    key.xkey.state = state;
    key.xkey.keycode = XKeysymToKeycode(user, keysym);
    XSendEvent(user, to, False, KeyPressMask, &key);
    XSync(user, False);
  }
  // The XEmbed messages the host's window got since the last call.
  std::vector<long> XEmbedRequests(Window host) {
    std::vector<long> got;
    XSync(CX11Display::Get().GetDisplay(), False);
    XSync(user, False);
    XEvent event{};
    while (XCheckTypedWindowEvent(user, host, ClientMessage, &event))
      if (event.xclient.message_type == XInternAtom(user, "_XEMBED", False))
        got.push_back(event.xclient.data.l[1]);
    return got;
  }
};

TEST_F(EmbedX11, AnEditorPaintsInsideHostWindowsOfEitherDepth) {
  for (const int depth : {24, 32}) {
    SCOPED_TRACE(depth);
    const unsigned long before = CX11Display::Get().GetUntrappedErrorCount();
    const Window host = MakeHostWindow(depth, 300, 200);
    ASSERT_NE(host, 0u);
    std::unique_ptr<CTestWidget> child;
    auto root = MakeEditor(host, child);
    const NativeHandle h = root->GetHandle();
    // Our own visual, whatever the host's.
    XWindowAttributes attributes;
    ASSERT_NE(XGetWindowAttributes(user, h, &attributes), 0);
    EXPECT_EQ(attributes.depth, DefaultDepth(user, DefaultScreen(user)));
    EXPECT_TRUE(Pump([&] { return PixelAt(h, 20, 20) == 0xFF0000 && PixelAt(h, 200, 150) == 0x0000FF; }));
    if (depth == 32) SaveScreenshot("/tmp/wexel_embed_argb_parent.png");
    EXPECT_EQ(CX11Display::Get().GetUntrappedErrorCount(), before);
    XDestroyWindow(user, host);
    XSync(user, False);
    ASSERT_TRUE(Pump([&] { return !root->IsCreated(); }));
  }
}

int g_hostErrors = 0;
int CountHostError(Display*, XErrorEvent*) {
  ++g_hostErrors;
  return 0;
}

TEST_F(EmbedX11, ErrorsOnOurConnectionAreContainedAndOthersGoToTheHostsHandler) {
  Display* ours = CX11Display::Get().GetDisplay();
  const Window bogus = 0x3FFFFF;
  // In a round of our loop, outside any trap: logged and counted, not the end of
  // the process.
  const unsigned long before = CX11Display::Get().GetUntrappedErrorCount();
  CFrameWindow window;
  ASSERT_TRUE(Open(window, {50, 50}));
  window.GetThreadInvoker()->InvokeAsync(new CFunctionCommand([&] {
                                           XMapWindow(ours, bogus);
                                           XSync(ours, False);
                                         }),
                                         true);
  ASSERT_TRUE(Pump([&] { return CX11Display::Get().GetUntrappedErrorCount() == before + 1; }));

  // A host installs its own handler after ours; inside our traps its connection's
  // errors still reach it, and ours do not.
  g_hostErrors = 0;
  auto* previous = XSetErrorHandler(&CountHostError);
  {
    CX11ErrorTrap trap(ours);
    XMapWindow(user, bogus);
    XSync(user, False);
    XMapWindow(ours, bogus);
    EXPECT_TRUE(trap.HadError());
  }
  EXPECT_EQ(g_hostErrors, 1);
  XMapWindow(user, bogus);
  XSync(user, False);
  EXPECT_EQ(g_hostErrors, 2);
  XSetErrorHandler(previous);
  EXPECT_EQ(CX11Display::Get().GetUntrappedErrorCount(), before + 1);
}

// Setting the editor's cursor and reading its place, extents or visibility inside a host's
// window take no round trip beyond an answer the call needs: once the host has destroyed its
// window, the errors those calls meet are let go whenever they are read, under whatever handler is
// installed then, while an error of another call still reaches it.
TEST_F(EmbedX11, QuietCallsInAHostWindowWaitForNoAnswerAndTheirErrorsReachNoHandler) {
  const Window host = MakeHostWindow(24, 300, 200);
  std::unique_ptr<CTestWidget> child;
  auto root = MakeEditor(host, child);
  const NativeHandle h = root->GetHandle();
  ASSERT_TRUE(Pump([&] { return PixelAt(h, 20, 20) == 0xFF0000; }));
  Display* ours = CX11Display::Get().GetDisplay();
  const unsigned long cursor = GetStandardCursor(1);
  (void)X11Window::AtomOf("_NET_FRAME_EXTENTS");
  auto requests = [ours](const std::function<void()>& call) {
    const unsigned long before = NextRequest(ours);
    call();
    return NextRequest(ours) - before;
  };
  auto calls = [&] {
    return std::vector<unsigned long>{
        requests([&] { SetNativeWindowCursor(h, cursor); }),
        requests([&] { (void)X11Window::GetFrameExtents(h); }),
        requests([&] { (void)GetNativeClientOrigin(h); }),
        requests([&] { (void)IsNativeWindowVisible(h); }),
    };
  };
  // The cursor's request alone; one read each, two for the attributes and geometry.
  const std::vector<unsigned long> expected{1, 1, 1, 2};
  EXPECT_EQ(calls(), expected);
  EXPECT_TRUE(IsNativeWindowVisible(h));

  const unsigned long before = CX11Display::Get().GetUntrappedErrorCount();
  XDestroyWindow(user, host);
  XSync(user, False);
  g_hostErrors = 0;
  auto* previous = XSetErrorHandler(&CountHostError);
  EXPECT_EQ(calls(), expected);
  EXPECT_FALSE(IsNativeWindowVisible(h));
  const Core::C2DPoint origin = GetNativeClientOrigin(h);
  EXPECT_EQ(origin.x, 0);
  EXPECT_EQ(origin.y, 0);
  SetNativeWindowCursor(h, 0);
  XSync(ours, False);
  EXPECT_EQ(g_hostErrors, 0) << "the quiet calls' errors, read outside any round of ours";
  XMapWindow(ours, 0x3FFFFF);
  XSync(ours, False);
  EXPECT_EQ(g_hostErrors, 1) << "another call's error";
  XSetErrorHandler(previous);
  EXPECT_EQ(CX11Display::Get().GetUntrappedErrorCount(), before);
  ASSERT_TRUE(Pump([&] { return !root->IsCreated(); }));
}

// A host that closes its window takes ours inside with it, and may then ask the editor for its
// size, focus or place before the editor hears of it; a host without an X error handler of its
// own has Xlib's default one, which ends the process at the first error that reaches it.
TEST_F(EmbedX11, CallsOnTheEditorAfterTheHostDestroyedItsWindowEndNoHost) {
  const Window host = MakeHostWindow(24, 300, 200);
  std::unique_ptr<CTestWidget> child;
  auto root = MakeEditor(host, child);
  const NativeHandle h = root->GetHandle();
  ASSERT_TRUE(Pump([&] { return PixelAt(h, 20, 20) == 0xFF0000; }));
  const unsigned long before = CX11Display::Get().GetUntrappedErrorCount();
  XDestroyWindow(user, host);
  XSync(user, False);
  auto* previous = XSetErrorHandler(nullptr);
  // No round of the loop between: the editor still takes its window for alive.
  SetNativeClientSize(h, {120, 80});
  MoveNativeWindowTo(h, {3, 4});
  ShowNativeWindow(h, true);
  RaiseNativeWindow(h);
  SetNativeFocus(h);
  (void)GetNativeClientSize(h);
  (void)GetNativePositionInParent(h);
  (void)GetNativeClientOrigin(h);
  EXPECT_FALSE(IsNativeWindowVisible(h));
  (void)GetNativeFocus();
  SetNativeWindowCursor(h, GetStandardCursor(1));
  // What is still to come is read by the host's next call on the connection.
  XSync(CX11Display::Get().GetDisplay(), False);
  XSetErrorHandler(previous);
  EXPECT_EQ(CX11Display::Get().GetUntrappedErrorCount(), before);
  ASSERT_TRUE(Pump([&] { return !root->IsCreated(); }));
}

// The host destroys its window, and the editor's in it, then asks the editor's size before the
// editor heard (a host's close then its size query for the next window): the editor answers the
// size it had, a configure event the server sent ahead of the destruction reports no size of
// none, and the size stays for the window made again.
TEST_F(EmbedX11, AnEditorWhoseWindowWentUnheardKeepsItsSize) {
  const Window host = MakeHostWindow(24, 300, 200);
  std::unique_ptr<CTestWidget> child;
  auto root = MakeEditor(host, child);
  const NativeHandle h = root->GetHandle();
  ASSERT_TRUE(Pump([&] { return PixelAt(h, 20, 20) == 0xFF0000; }));
  int sizeEvents = 0;
  CFunctionCommand countSizes([&] { ++sizeEvents; });
  root->GetSizeEvents().AddListener(&countSizes);
  XEvent configure{};
  configure.xconfigure.type = ConfigureNotify;
  configure.xconfigure.event = configure.xconfigure.window = h;
  configure.xconfigure.width = 300;
  configure.xconfigure.height = 200;
  XSendEvent(user, h, False, StructureNotifyMask, &configure);
  XDestroyWindow(user, host);
  XSync(user, False);
  const Core::C2DSize size{300, 200};
  EXPECT_TRUE(root->GetSize() == size) << "asked before the editor heard: " << root->GetSize().width;
  ASSERT_TRUE(Pump([&] { return !root->IsCreated(); }));
  EXPECT_EQ(sizeEvents, 0) << "the configure event of a window the server no longer knows";
  EXPECT_TRUE(root->GetSize() == size) << "kept for the next window: " << root->GetSize().width;
  root->GetSizeEvents().RemoveListener(&countSizes);
}

// A round caught up with the server hears a window a host destroyed just before, which a
// plain round that does not wait may read only later.
TEST_F(EmbedX11, ARoundCaughtUpHearsAHostsWindowDestroyedJustBefore) {
  for (int cycle = 0; cycle < 20; ++cycle) {
    SCOPED_TRACE(cycle);
    const Window host = MakeHostWindow(24, 300, 200);
    std::unique_ptr<CTestWidget> child;
    auto root = MakeEditor(host, child);
    ASSERT_TRUE(root->IsCreated());
    XDestroyWindow(user, host);
    XSync(user, False);
    loop.RunOnceCaughtUp();
    EXPECT_FALSE(root->IsCreated());
  }
}

TEST_F(EmbedX11, AHostWindowDestroyedDuringAPaintEndsTheEditorQuietly) {
  const Window host = MakeHostWindow(24, 300, 200);
  std::unique_ptr<CTestWidget> child;
  auto root = MakeEditor(host, child);
  ASSERT_TRUE(Pump([&] { return PixelAt(root->GetHandle(), 20, 20) == 0xFF0000; }));
  const unsigned long before = CX11Display::Get().GetUntrappedErrorCount();
  // The host closes its window while we draw: the copy meets a window that is gone.
  bool destroyed = false;
  child->graphics.onDraw = [&] {
    if (destroyed) return;
    destroyed = true;
    XDestroyWindow(user, host);
    XSync(user, False);
  };
  child->InvalidateAll();
  ASSERT_TRUE(Pump([&] { return !root->IsCreated(); }));
  EXPECT_FALSE(child->IsCreated());
  EXPECT_EQ(CX11Display::Get().GetUntrappedErrorCount(), before);
}

// Shared or plain copies, as the parameter says, of an editor in a host's window.
class EmbedCopiesX11 : public EmbedX11, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    EmbedX11::SetUp();
    SetSharedBackBuffersAllowed(GetParam());
  }
  void TearDown() override {
    root.reset();
    child.reset();
    SetSharedBackBuffersAllowed(true);
    EmbedX11::TearDown();
  }
  // In a 300x200 host window of depth 24.
  void OpenEditor() {
    host = MakeHostWindow(24, 300, 200);
    root = MakeEditor(host, child);
    h = root->GetHandle();
  }
  Window host = 0;
  std::unique_ptr<CTestWidget> child, root;
  NativeHandle h = 0;
};

// Meters repaint many times a second: a paint into a host's window neither waits for the
// server nor asks it the window's size, whether its pixels go through shared memory or not.
TEST_P(EmbedCopiesX11, PaintsInsideAHostWindowWaitForNoAnswerFromTheServer) {
  const bool shared = GetParam();
  OpenEditor();
  ASSERT_TRUE(Pump([&] { return PixelAt(h, 20, 20) == 0xFF0000; }));
  EXPECT_EQ(IsSharedBackBuffer(GetVirtualBackBuffer(h)), shared);
  Display* ours = CX11Display::Get().GetDisplay();
  Settle();
  XSync(ours, False);
  const unsigned long first = NextRequest(ours), waits = GetBackBufferWaitCount();
  for (const auto& [r, g, b, pixel] :
       {std::tuple{0.0, 1.0, 0.0, 0x00FF00ul}, std::tuple{1.0, 1.0, 0.0, 0xFFFF00ul},
        std::tuple{1.0, 0.0, 0.0, 0xFF0000ul}}) {
    child->SetColour(r, g, b);
    child->InvalidateAll();
    ASSERT_TRUE(Pump([&] { return PixelAt(h, 20, 20) == pixel; })) << std::hex << pixel;
  }
  EXPECT_GT(NextRequest(ours), first) << "the paints reached the server";
  // The server tells of each shared copy it read by an event; nothing else comes back.
  if (!shared) {
    EXPECT_LT(LastKnownRequestProcessed(ours), first) << "no paint waited for a reply";
  }
  EXPECT_EQ(GetBackBufferWaitCount(), waits) << "no paint waited for the server to read a copy";
  XDestroyWindow(user, host);
  XSync(user, False);
  ASSERT_TRUE(Pump([&] { return !root->IsCreated(); }));
}

// The host may destroy its window between two paints of ours, before we hear of it: the copies
// meet a window that is gone, and the next paint does not wait for a copy the server refused.
TEST_P(EmbedCopiesX11, AHostWindowDestroyedBetweenPaintsLeavesNoErrorAndNoSegment) {
  const bool shared = GetParam();
  OpenEditor();
  // Paints of most of the window: from the segment when shared.
  child->SetSize({290, 190});
  ASSERT_TRUE(Pump([&] { return PixelAt(h, 250, 150) == 0xFF0000; }));
  EXPECT_EQ(IsSharedBackBuffer(GetVirtualBackBuffer(h)), shared);
  const unsigned long before = CX11Display::Get().GetUntrappedErrorCount();
  XDestroyWindow(user, host);
  XSync(user, False);
  auto* previous = XSetErrorHandler(nullptr);
  const unsigned long sharedCopies = GetSharedBackBufferCopyCount();
  for (const double green : {1.0, 0.0, 1.0}) {
    child->SetColour(1, green, 0);
    child->InvalidateAll();
    UpdateVirtualHost(h);
  }
  EXPECT_EQ(GetSharedBackBufferCopyCount(), sharedCopies + (shared ? 3 : 0));
  XSetErrorHandler(previous);
  ASSERT_TRUE(Pump([&] { return !root->IsCreated(); }));
  XSync(CX11Display::Get().GetDisplay(), False);
  EXPECT_EQ(CX11Display::Get().GetUntrappedErrorCount(), before);
}

INSTANTIATE_TEST_SUITE_P(Copies, EmbedCopiesX11, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Shared" : "Plain"; });

// The embedder sizes the window it holds: the paints follow the size the server reports.
TEST_F(EmbedX11, AnEditorWindowTheHostResizesIsPaintedToItsNewSize) {
  const Window host = MakeHostWindow(24, 400, 300);
  std::unique_ptr<CTestWidget> child;
  auto root = MakeEditor(host, child);
  const NativeHandle h = root->GetHandle();
  ASSERT_TRUE(Pump([&] { return PixelAt(h, 200, 150) == 0x0000FF; }));
  const struct { unsigned width, height; } sizes[] = {{380, 280}, {120, 90}, {360, 260}};
  for (const auto& s : sizes) {
    SCOPED_TRACE(s.width);
    XResizeWindow(user, h, s.width, s.height);
    XSync(user, False);
    ASSERT_TRUE(Pump([&] { return root->GetSize() == Core::C2DSize{int(s.width), int(s.height)}; }));
    root->InvalidateAll();
    EXPECT_TRUE(Pump([&] { return PixelAt(h, int(s.width) - 3, int(s.height) - 3) == 0x0000FF; }));
  }
}

TEST_F(EmbedX11, AKeyTypedAfterAClickReachesTheFocusedWidgetInAnXEmbedHost) {
  const Window host = MakeHostWindow(24, 300, 200);
  std::unique_ptr<CTestWidget> child;
  auto root = MakeEditor(host, child);
  const NativeHandle h = root->GetHandle();
  std::vector<std::string> focus;
  std::vector<unsigned> typed;
  CLambdaArgCommand<const IEvent&> listener([&](const IEvent& e) {
    const std::uint32_t m = e.GetNativeEvent().GetMessage();
    if (m == Message::SetFocus) focus.push_back("in");
    if (m == Message::KillFocus) focus.push_back("out");
    if (m == Message::Char) typed.push_back(static_cast<unsigned>(e.GetNativeEvent().GetWParam()));
  });
  child->GetEvents().AddListener(&listener);
  ASSERT_TRUE(Pump([&] { return PixelAt(h, 20, 20) == 0xFF0000; }));
  // We tell the embedder which protocol version we speak.
  EXPECT_EQ(ReadCardinals(h, "_XEMBED_INFO", "_XEMBED_INFO"), (std::vector<long>{0, 1}));

  const Atom xembed = XInternAtom(user, "_XEMBED", False);
  const auto send = [&](long message, long detail = 0) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = h;
    event.xclient.message_type = xembed;
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = message;
    event.xclient.data.l[2] = detail;
    event.xclient.data.l[3] = static_cast<long>(host);
    XSendEvent(user, h, False, NoEventMask, &event);
    XSync(user, False);
  };
  send(0);  // embedded notify
  send(1);  // window activate
  SetVirtualFocus(child->GetHandle());
  Settle();
  // A click asks the embedder for the keyboard, which keeps the X focus itself.
  ClickAt(200, 150);
  XEvent request{};
  ASSERT_TRUE(Pump([&] {
    while (XCheckTypedWindowEvent(user, host, ClientMessage, &request)) {
      if (request.xclient.message_type == xembed && request.xclient.data.l[1] == 3) return true;
    }
    return false;
  }));
  send(4);  // focus in
  ASSERT_TRUE(Pump([&] { return HasNativeFocus(h); }));

  // The embedder forwards the keys typed meanwhile.
  XEvent key{};
  key.xkey.type = KeyPress;
  key.xkey.display = user;
  key.xkey.window = h;
  key.xkey.root = DefaultRootWindow(user);
  key.xkey.same_screen = True;
  key.xkey.keycode = XKeysymToKeycode(user, XK_a);
  XSendEvent(user, h, False, KeyPressMask, &key);
  XSync(user, False);
  ASSERT_TRUE(Pump([&] { return !typed.empty(); }));
  EXPECT_EQ(typed, std::vector<unsigned>{'a'});

  // The host takes the keyboard away and gives it back.
  focus.clear();
  send(5);  // focus out
  ASSERT_TRUE(Pump([&] { return focus == std::vector<std::string>{"out"}; }));
  EXPECT_FALSE(HasNativeFocus(h));
  send(4);
  ASSERT_TRUE(Pump([&] { return focus == (std::vector<std::string>{"out", "in"}); }));
  SaveScreenshot("/tmp/wexel_xembed_host.png");
  child->GetEvents().RemoveListener(&listener);
}

TEST_F(EmbedX11, TabbingOffOurFirstOrLastStopHandsTheFocusBackToAnXEmbedHost) {
  enum : long { kNotify = 0, kFocusIn = 4, kFocusFirst = 1, kFocusLast = 2, kFocusNext = 6, kFocusPrev = 7 };
  const Window host = MakeHostWindow(24, 300, 200);
  std::unique_ptr<CTestWidget> first;
  auto root = MakeEditor(host, first);
  CTestWidget second("second");
  second.SetPosition({100, 10});
  second.SetSize({50, 50});
  ASSERT_TRUE(second.CreateOwnedByWidget(root.get()));
  first->SetTabStop(true);
  second.SetTabStop(true);
  const NativeHandle h = root->GetHandle();
  ASSERT_TRUE(Pump([&] { return IsNativeWindowVisible(h); }));
  SendXEmbed(h, host, kNotify);
  // Tabbing in from the host's side starts at our first stop.
  SendXEmbed(h, host, kFocusIn, kFocusFirst);
  ASSERT_TRUE(Pump([&] { return first->HasFocus(); }));
  XEmbedRequests(host);
  const struct {
    const char* step;
    unsigned long keysym;
    unsigned state;
    IWidget* focusAfter;
    std::vector<long> sent;
  } steps[] = {
      {"Tab to the second stop", XK_Tab, 0, &second, {}},
      {"Tab off the last stop", XK_Tab, 0, &second, {kFocusNext}},
      {"Shift+Tab back to the first", XK_Tab, ShiftMask, first.get(), {}},
      {"Shift+Tab off the first stop", XK_Tab, ShiftMask, first.get(), {kFocusPrev}},
  };
  for (const auto& s : steps) {
    ForwardKey(h, s.keysym, s.state);
    Settle();
    EXPECT_TRUE(s.focusAfter->HasFocus()) << s.step;
    EXPECT_EQ(XEmbedRequests(host), s.sent) << s.step;
  }
  // Coming in backwards from the host starts at our last stop.
  SendXEmbed(h, host, kFocusIn, kFocusLast);
  ASSERT_TRUE(Pump([&] { return second.HasFocus(); }));

  // Without an embedder that speaks XEmbed, Tab walks round our own stops.
  const Window plain = MakeHostWindow(24, 300, 200);
  std::unique_ptr<CTestWidget> only;
  auto other = MakeEditor(plain, only);
  CTestWidget last("last");
  last.SetPosition({100, 10});
  last.SetSize({50, 50});
  ASSERT_TRUE(last.CreateOwnedByWidget(other.get()));
  only->SetTabStop(true);
  last.SetTabStop(true);
  ASSERT_TRUE(Pump([&] { return IsNativeWindowVisible(other->GetHandle()); }));
  SetVirtualFocus(last.GetHandle());
  ForwardKey(other->GetHandle(), XK_Tab);
  ASSERT_TRUE(Pump([&] { return only->HasFocus(); }));
  other.reset();
  root.reset();
  XDestroyWindow(user, plain);
  XDestroyWindow(user, host);
  XSync(user, False);
}

}  // namespace
}  // namespace Wexel::GUI::Testing
