// Drags from our sources onto another program's window: the test plays that program
// on its own X connection (an aware window beside ours, answering each step as told
// and reading the dropped data), interleaved with our loop, while the pointer moves
// through the test extension.
#include <string>
#include <vector>

#include "core/Clipboard.h"
#include "gui/windowing/ClipboardConversions.h"
#include "gui/windowing/DragDropBases.h"
#include "gui/windowing/FrameWindow.h"
#include "tests/gui/windowing/WidgetTestSupport.h"
#include "tests/gui/windowing/x11/GtkPeer.h"
#include "tests/gui/windowing/x11/X11Fixture.h"

// After the test framework: X's macros clash with its names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "gui/windowing/x11/X11Display.h"
#include "gui/windowing/x11/XdndSource.h"

namespace Wexel::GUI::Testing {
namespace {

// Offers text or files and logs how each drag begins and ends. The number after "end" is the
// operation: 0 for none, 1 for copy and 2 for move, so "begin end2 " is a completed move.
class CTypedSource : public IDragDropSource {
 public:
  // A file list when paths are given, else text.
  std::vector<std::string> paths;
  std::string log;

  // Drags start only in the left 100 pixels. A point such as x 200 is still in our own window but
  // not on the source.
  bool HitTest(const Core::C2DPoint& point) override { return point.x < 100; }
  Graphics::I2DGraphics* GetDragImage() override { return nullptr; }
  Core::C2DPoint GetDragImageOrigin() override { return {}; }
  bool HasDataType(const char*) override { return true; }
  int BeginDrag(const IMouseEvent&) override {
    log += "begin ";
    return kDragDropCopy | kDragDropMove;
  }
  bool GiveFeedback(DragDropOperation operation) override {
    // Keeps the latest operation, so a test can see the other program's answer while the button is
    // still down.
    feedback = operation;
    return false;
  }
  void EndDrag(DragDropOperation operation) override { log += "end" + std::to_string(operation) + " "; }
  Containers::IConstValueIterator<const char*>* BuildSupportedTypesIterator() const override {
    // Built anew at each call because the tests change `paths` between drags; the member is
    // mutable since this method is const.
    m_types = {paths.empty() ? System::kClipboardUnicodeTextFormat : System::kClipboardFileDropFormat};
    return new Containers::TStdConstValueIterator<const char*, std::vector<const char*>>(m_types);
  }
  bool SaveDataForType(System::IClipboard& clipboard, const char* type) const override {
    // The data is handed over in the clipboard's own format. Turning it into UTF-8 or a URI list
    // for the other program happens outside this class, which is what the tests check.
    const std::vector<std::uint8_t> data =
        paths.empty() ? TextFormatFromUtf8("dragged h\xC3\xA9re") : FileListFormatFromPaths(paths);
    return clipboard.SetData(data.data(), static_cast<std::int32_t>(data.size()), type);
  }
  DragDropOperation feedback = kDragDropNone;

 private:
  mutable std::vector<const char*> m_types;
};

// Another program's window that takes drops: how it answers is set per case.
class CForeignTarget {
 public:
  bool accept = true;
  const char* action = "XdndActionCopy";
  bool answersStatus = true;
  bool sendsFinished = true;
  // Separate from `accept`: a window can agree while the pointer hovers and still report at the
  // end that it did not take the drop.
  bool finishAccepted = true;
  // The target it asks the data as.
  const char* wanted = "UTF8_STRING";

  std::string log;
  std::vector<std::string> types;
  std::string offered;
  std::string data = "<none>";
  long version = -1;

  CForeignTarget(int x, long awareVersion, bool proxied) {
    d = XOpenDisplay(nullptr);
    XSetWindowAttributes attributes{};
    // Keeps a window manager from moving or framing the window, so it stays at the given place,
    // where the tests aim the pointer.
    attributes.override_redirect = True;
    window = XCreateWindow(d, DefaultRootWindow(d), x, 0, 200, 200, 0, CopyFromParent, InputOutput,
                           CopyFromParent, CWOverrideRedirect, &attributes);
    XChangeProperty(d, window, Atom_("XdndAware"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&awareVersion), 1);
    receiver = window;
    if (proxied) {
      // The messages go to a window elsewhere that names itself as the proxy.
      receiver = XCreateSimpleWindow(d, DefaultRootWindow(d), -50, -50, 1, 1, 0, 0, 0);
      const long proxy = static_cast<long>(receiver);
      XChangeProperty(d, window, Atom_("XdndProxy"), XA_WINDOW, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&proxy), 1);
      // The receiver names itself too, as the protocol asks, so that a source can tell the proxy
      // is alive.
      XChangeProperty(d, receiver, Atom_("XdndProxy"), XA_WINDOW, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&proxy), 1);
    }
    // Raised to lie under the pointer, and synced so that it exists on the server before our
    // source looks for windows there.
    XMapRaised(d, window);
    XSync(d, False);
  }
  ~CForeignTarget() {
    XDestroyWindow(d, window);
    // Closing the connection also destroys a separate proxy window.
    XCloseDisplay(d);
  }

  // Handles what has arrived; never waits.
  void Process() {
    // The round trip brings everything the server has sent so far into the queue, so the loop
    // below empties it without blocking.
    XSync(d, False);
    while (XPending(d) > 0) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == SelectionNotify) {
        ReadData(e.xselection);
      } else if (e.type == ClientMessage && e.xclient.window == window) {
        OnMessage(e.xclient);
      } else if (e.type == ClientMessage) {
        // Messages sent to the proxy must still name the real window. One that names another
        // window leaves this word in the log and so fails the comparison.
        log += "misdirected ";
      }
    }
  }

  Window window = 0;
  Window receiver = 0;

 private:
  Atom Atom_(const char* name) { return XInternAtom(d, name, False); }
  std::string Name(Atom atom) {
    if (atom == None) return "";
    char* name = XGetAtomName(d, atom);
    std::string text = name != nullptr ? name : "";
    if (name != nullptr) XFree(name);
    return text;
  }
  void Send(const char* type, long l1, long l2, long l3, long l4) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = source;
    e.xclient.message_type = Atom_(type);
    e.xclient.format = 32;
    // Replies come from the real window even when a proxy received the message, so that the source
    // can match them to its target.
    e.xclient.data.l[0] = static_cast<long>(window);
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(d, source, False, NoEventMask, &e);
    XFlush(d);
  }
  void OnMessage(const XClientMessageEvent& m) {
    const std::string type = Name(m.message_type);
    if (type == "XdndEnter") {
      source = static_cast<Window>(m.data.l[0]);
      // The sender's version is in the top byte, so 5 << 24 gives 5.
      version = m.data.l[1] >> 24;
      types.clear();
      // Up to three types travel in the message itself, and unused places are zero. That is enough
      // for the one or two types our source announces.
      for (int i = 2; i < 5; ++i)
        if (m.data.l[i] != 0) types.push_back(Name(static_cast<Atom>(m.data.l[i])));
      log += "enter ";
    } else if (type == "XdndPosition") {
      offered = Name(static_cast<Atom>(m.data.l[4]));
      // Repeated positions are logged once, so the expected logs don't depend on how many motions
      // arrive; "position " has 9 characters.
      if (log.size() < 9 || log.compare(log.size() - 9, 9, "position ") != 0) log += "position ";
      if (answersStatus)
        Send("XdndStatus", (accept ? 1 : 0) | 2, 0, 0, accept ? static_cast<long>(Atom_(action)) : 0);
    } else if (type == "XdndLeave") {
      log += "leave ";
    } else if (type == "XdndDrop") {
      log += "drop ";
      // The drop's own timestamp is used for the request. The data comes back as a
      // SelectionNotify, which Process hands to ReadData.
      XConvertSelection(d, Atom_("XdndSelection"), Atom_(wanted), Atom_("DROPPED"), window,
                        static_cast<Time>(m.data.l[2]));
      XFlush(d);
    }
  }
  void ReadData(const XSelectionEvent& e) {
    // A reply without a property means that the owner refused to convert to the wanted type.
    if (e.property != None) {
      Atom type = None;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* bytes = nullptr;
      // Reads up to 262144 bytes and deletes the property once it has been read to the end, which
      // tells the owner that the data was taken.
      XGetWindowProperty(d, window, e.property, 0, 1 << 16, True, AnyPropertyType, &type, &format, &items,
                         &after, &bytes);
      data.assign(reinterpret_cast<const char*>(bytes), items);
      if (bytes != nullptr) XFree(bytes);
    } else {
      data = "<refused>";
    }
    // Sent only after the data was read, because the source may let go of it once it hears the
    // finish.
    if (sendsFinished)
      Send("XdndFinished", finishAccepted ? 1 : 0, finishAccepted ? static_cast<long>(Atom_(action)) : 0, 0,
           0);
  }

  Display* d = nullptr;
  Window source = 0;
};

class XdndSource : public X11Test {
 protected:
  void SetUp() override {
    X11Test::SetUp();
    // A skip in the base's SetUp returns only from that method, so it has to be checked before a
    // window is opened.
    if (IsSkipped()) return;
    ASSERT_TRUE(Open(window, {300, 200}));
    widget.SetSize({300, 200});
    ASSERT_TRUE(widget.CreateInWindow(&window));
    origin = GetNativeClientOrigin(window.GetHandle());
    widget.AddDragSource(&source);
  }
  // The window must go before the base's TearDown counts native windows; the fixture's members are
  // destroyed only later.
  void TearDown() override {
    widget.RemoveDragSource(&source);
    window.Destroy();
    X11Test::TearDown();
  }
  // Rounds of the loop, each letting the other program handle what reached it.
  void Exchange(CGuiLoop& on, CForeignTarget& target, int rounds = 4) {
    // The two programs share the test's thread and take turns. A drag needs several of them, for
    // instance position, status, drop and data request, hence four rounds by default.
    for (int i = 0; i < rounds; ++i) {
      XSync(user, False);
      XSync(CX11Display::Get().GetDisplay(), False);
      while (on.RunOnce(0)) {
      }
      // A motion of the drag within a frame of the last paint is handed on at the frame's time.
      if (&on == &loop) Pump([] { return !IsPointerMotionPending(); });
      target.Process();
    }
  }
  void MoveTo(int x, int y) {
    XTestFakeMotionEvent(user, -1, origin.x + x, origin.y + y, CurrentTime);
    XFlush(user);
  }
  void Button(bool press) {
    XTestFakeButtonEvent(user, 1, press ? True : False, CurrentTime);
    XFlush(user);
  }
  void Key(KeySym keysym, bool press) {
    XTestFakeKeyEvent(user, XKeysymToKeycode(user, keysym), press ? True : False, CurrentTime);
    XFlush(user);
  }
  // Presses on the source and drags onto the other program's window at x 450.
  void DragOut(CGuiLoop& on, CForeignTarget& target, int y) {
    // Presses at x 50, on the source, and moves 10 pixels to begin the drag. The jump to 450 lands
    // 50 pixels inside a window placed at 400. An exchange after each step lets our loop handle it
    // before the next.
    MoveTo(50, y);
    Button(true);
    Exchange(on, target, 1);
    MoveTo(60, y);
    Exchange(on, target, 1);
    MoveTo(450, y);
    Exchange(on, target);
  }

  CFrameWindow window;
  CTestWidget widget;
  CTypedSource source;
  Core::C2DPoint origin;
};

TEST_F(XdndSource, ADragOntoAnotherProgramCarriesTheDataAndItsAnswer) {
  struct Case {
    const char* name;
    KeySym modifier;
    const char* action;
    bool accept;
    bool finishAccepted;
    bool proxied;
    std::vector<std::string> paths;
    const char* wanted;
    const char* offered;
    const char* log;
    const char* data;
    DragDropOperation feedback;
    const char* end;
  };
  // The source allows copy and move; it offers move, or copy with Control held. An answer of link
  // is neither, so the third row falls back to the offered move. In the row not taken, the hover
  // shows copy but the drag ends with 0, because the finish decides.
  const Case cases[] = {
      {"text moved",
       0,
       "XdndActionMove",
       true,
       true,
       false,
       {},
       "UTF8_STRING",
       "XdndActionMove",
       "enter position drop ",
       "dragged h\xC3\xA9re",
       kDragDropMove,
       "begin end2 "},
      {"Control copies",
       XK_Control_L,
       "XdndActionCopy",
       true,
       true,
       false,
       {},
       "text/plain;charset=utf-8",
       "XdndActionCopy",
       "enter position drop ",
       "dragged h\xC3\xA9re",
       kDragDropCopy,
       "begin end1 "},
      {"an action we did not allow does what was offered",
       0,
       "XdndActionLink",
       true,
       true,
       false,
       {},
       "UTF8_STRING",
       "XdndActionMove",
       "enter position drop ",
       "dragged h\xC3\xA9re",
       kDragDropMove,
       "begin end2 "},
      {"a file list as URIs",
       0,
       "XdndActionCopy",
       true,
       true,
       false,
       {"/tmp/a b", "/tmp/\xC3\xA9"},
       "text/uri-list",
       "XdndActionMove",
       "enter position drop ",
       "file:///tmp/a%20b\r\nfile:///tmp/%C3%A9\r\n",
       kDragDropCopy,
       "begin end1 "},
      {"a refusing window gets no drop",
       0,
       "XdndActionCopy",
       false,
       true,
       false,
       {},
       "UTF8_STRING",
       "XdndActionMove",
       "enter position leave ",
       "<none>",
       kDragDropNone,
       "begin end0 "},
      {"a drop the other program did not take",
       0,
       "XdndActionCopy",
       true,
       false,
       false,
       {},
       "UTF8_STRING",
       "XdndActionMove",
       "enter position drop ",
       "dragged h\xC3\xA9re",
       kDragDropCopy,
       "begin end0 "},
      {"through the window's proxy",
       0,
       "XdndActionCopy",
       true,
       true,
       true,
       {},
       "UTF8_STRING",
       "XdndActionMove",
       "enter position drop ",
       "dragged h\xC3\xA9re",
       kDragDropCopy,
       "begin end1 "},
  };
  // Seven cases, each 20 pixels lower, reach y 140 and so stay within the 200 high windows.
  int y = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CForeignTarget target(400, 5, c.proxied);
    target.accept = c.accept;
    target.action = c.action;
    target.finishAccepted = c.finishAccepted;
    target.wanted = c.wanted;
    source.paths = c.paths;
    source.log.clear();
    if (c.modifier != 0) Key(c.modifier, true);
    DragOut(loop, target, y);
    EXPECT_EQ(target.version, 5);
    const std::vector<std::string> types =
        c.paths.empty() ? std::vector<std::string>{"UTF8_STRING", "text/plain;charset=utf-8"}
                        : std::vector<std::string>{"text/uri-list"};
    EXPECT_EQ(target.types, types);
    EXPECT_EQ(target.offered, c.modifier != 0 ? "XdndActionCopy" : c.offered);
    // Checked before the release, so this is the effect of the status answer alone.
    EXPECT_EQ(source.feedback, c.feedback);
    Button(false);
    // The modifier is let go after the button, so it is still held when the drop happens.
    if (c.modifier != 0) Key(c.modifier, false);
    ASSERT_TRUE(Pump([&] {
      // The other program has to be served inside the condition: without its data request and
      // finish the drag would not end.
      target.Process();
      return source.log.find("end") != std::string::npos;
    })) << target.log
        << "|" << target.data << "|" << source.log;
    EXPECT_EQ(target.log, c.log);
    EXPECT_EQ(target.data, c.data);
    EXPECT_EQ(source.log, c.end);
    y += 20;
  }
}

TEST_F(XdndSource, WindowsThatAreNotSitesAndMovesBackHomeGetLeaves) {
  // An old protocol version is no site.
  {
    // This window announces version 2, and the empty log below shows that it gets no message at
    // all. It is destroyed with its block, before the next window takes the same place.
    CForeignTarget old(400, 2, false);
    DragOut(loop, old, 20);
    Button(false);
    Exchange(loop, old);
    EXPECT_EQ(old.log, "");
    EXPECT_EQ(source.log, "begin end0 ");
  }
  // Onto the other program and back onto our own target: it hears the leave.
  CForeignTarget target(400, 5, false);
  source.log.clear();
  DragOut(loop, target, 60);
  // Inside our window again, but right of the source's 100 pixels and with no drop target there,
  // so the release ends the drag with nothing done.
  MoveTo(200, 60);
  Exchange(loop, target);
  EXPECT_EQ(target.log, "enter position leave ");
  Button(false);
  Exchange(loop, target);
  EXPECT_EQ(source.log, "begin end0 ");
  EXPECT_EQ(target.log, "enter position leave ");
}

TEST_F(XdndSource, EscapeAndPeersThatDoNotAnswerEndWithNothingDone) {
  // A millisecond passes at each reading, so that the loop's timers come due.
  struct CManualClock : System::IMonotonicClock {
    // The frequency is a billion ticks a second, so adding a million makes each reading one
    // millisecond later.
    std::int64_t GetTicks() override { return now += 1'000'000; }
    std::int64_t GetFrequency() override { return 1'000'000'000; }
    std::int64_t now = 1'000'000'000;
  } clock;
  // The drags below run on this loop, so moving `clock.now` makes a timeout come due without real
  // waiting.
  CGuiLoop timed(&clock);
  const std::int64_t ms = 1'000'000;

  // Escape over the other program's window: it hears the leave.
  {
    CForeignTarget target(400, 5, false);
    // The server sends key events to the focused window, so ours needs the focus for Escape to
    // reach the drag.
    widget.SetFocus(true);
    DragOut(timed, target, 20);
    Key(XK_Escape, true);
    Key(XK_Escape, false);
    Exchange(timed, target);
    EXPECT_EQ(target.log, "enter position leave ");
    EXPECT_EQ(source.log, "begin end0 ");
    // Escape ended the drag with the button still down; it is released so that the next block
    // starts with a fresh press.
    Button(false);
    Exchange(timed, target);
  }
  // No status before the release: the drop waits for it, then gives up.
  {
    CForeignTarget silent(400, 5, false);
    silent.answersStatus = false;
    source.log.clear();
    DragOut(timed, silent, 60);
    Button(false);
    Exchange(timed, silent);
    EXPECT_EQ(source.log, "begin ");
    // Stops 100 ms short of the limit, leaving room for the milliseconds that the exchange's own
    // clock readings add. The next step of 200 ms passes the limit for certain.
    clock.now += (kXdndStatusTimeoutMs - 100) * ms;
    Exchange(timed, silent);
    EXPECT_EQ(source.log, "begin ");
    clock.now += 200 * ms;
    Exchange(timed, silent);
    EXPECT_EQ(source.log, "begin end0 ");
    // Without a status nobody knows whether the window would take the drop, so it gets a leave and
    // not a drop.
    EXPECT_EQ(silent.log, "enter position leave ");
  }
  // Dropped, but never finished: the drag ends with nothing done after the wait.
  {
    CForeignTarget unfinished(400, 5, false);
    unfinished.sendsFinished = false;
    source.log.clear();
    DragOut(timed, unfinished, 100);
    Button(false);
    Exchange(timed, unfinished);
    // The data was fetched, yet the drag stays open until a finish or the timeout.
    EXPECT_EQ(unfinished.data, "dragged h\xC3\xA9re");
    EXPECT_EQ(source.log, "begin ");
    // No new drag starts while the drop waits.
    MoveTo(50, 140);
    Button(true);
    Exchange(timed, unfinished, 1);
    // A press on the source and 20 pixels of motion would begin a drag at any other time; a second
    // "begin" in the log would show it.
    MoveTo(70, 140);
    Exchange(timed, unfinished, 1);
    Button(false);
    Exchange(timed, unfinished, 1);
    EXPECT_EQ(source.log, "begin ");
    clock.now += (kXdndFinishTimeoutMs + 100) * ms;
    Exchange(timed, unfinished);
    EXPECT_EQ(source.log, "begin end0 ");
  }
  // The source goes while its drop waits: it hears nothing more.
  {
    CForeignTarget unfinished(400, 5, false);
    unfinished.sendsFinished = false;
    source.log.clear();
    DragOut(timed, unfinished, 175);
    Button(false);
    Exchange(timed, unfinished);
    widget.RemoveDragSource(&source);
    clock.now += (kXdndFinishTimeoutMs + 100) * ms;
    Exchange(timed, unfinished);
    EXPECT_EQ(source.log, "begin ");
    // Added again because TearDown removes it once more.
    widget.AddDragSource(&source);
  }
}

TEST_F(XdndSource, AGtkWindowTakesTextAndFileLists) {
  if (!CGtkPeer::Available()) GTEST_SKIP() << "no GTK 3 bindings";
  struct Case {
    const char* name;
    std::vector<std::string> paths;
    const char* said;
  };
  const Case cases[] = {
      {"text", {}, "text:dragged h\xC3\xA9re\n"},
      {"a file list", {"/tmp/a b", "/tmp/c"}, "uris:file:///tmp/a%20b|file:///tmp/c\n"},
  };
  int y = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CGtkPeer peer("target", 400, 0);
    ASSERT_TRUE(Pump([&] { return peer.Said("ready"); })) << peer.Output();
    source.paths = c.paths;
    source.log.clear();
    // None stands for "not answered yet" in the loop below; a value left from the case before
    // would end that loop at once.
    source.feedback = kDragDropNone;
    MoveTo(50, y);
    Button(true);
    MoveTo(60, y);
    // Over the window until GTK has answered (its answer shows at the next step).
    for (int i = 0; i < 100 && source.feedback == kDragDropNone; ++i) {
      // The x changes between 450 and 453, so each step really moves the pointer and causes a new
      // position message.
      MoveTo(450 + i % 4, y + 10);
      loop.RunUntil([] { return false; }, 20'000'000);
    }
    EXPECT_NE(source.feedback, kDragDropNone);
    Button(false);
    // Both ends are awaited, since the peer's line with the data and our source's end can come in
    // either order. The first of the two lines is "ready".
    EXPECT_TRUE(Pump([&] { return peer.Lines() >= 2 && source.log.find("end") != std::string::npos; }));
    EXPECT_EQ(peer.Output(), std::string("ready\n") + c.said);
    // No modifier is held, so the offered action is move and the peer's finish confirms it.
    EXPECT_EQ(source.log, "begin end2 ");
    y += 40;
  }
}

}  // namespace
}  // namespace Wexel::GUI::Testing
