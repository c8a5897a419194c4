// Drops from another program: the test plays the foreign source on its own X
// connection in a thread (announcing, moving, dropping and serving the selection),
// while our loop runs the drop target side.
#include <poll.h>

#include <atomic>
#include <string>
#include <thread>

#include "core/Clipboard.h"
#include "gui/windowing/ClipboardConversions.h"
#include "gui/windowing/FrameWindow.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "tests/gui/windowing/WidgetTestSupport.h"
#include "tests/gui/windowing/x11/GtkPeer.h"
#include "tests/gui/windowing/x11/X11Fixture.h"

// After the test framework: X's macros clash with its names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "gui/windowing/x11/XdndTarget.h"

namespace Wexel::GUI::Testing {
namespace {

// Writes each callback as one word into `log`, so a test can compare the whole order of calls with
// a single string. `answer` is given while hovering and `canDrop` at the release, so a target can
// welcome a drag and still refuse its drop.
class CRecordingTarget : public IDragDropTarget {
 public:
  DragDropOperation answer = kDragDropCopy;
  DragDropOperation canDrop = kDragDropCopy;
  std::string log;
  std::string loaded = "<none>";
  int lastAllowed = -1;
  bool askFormats = false;
  bool readFiles = false;
  bool sawText = false;

  // Only the left half of the 300 wide test windows is a target: x 40 hits it, x 200 does not.
  bool HitTest(const Core::C2DPoint& point) override { return point.x < 150; }
  Containers::IConstValueIterator<const char*>* BuildSupportedTypesIterator() const override {
    return nullptr;
  }
  DragDropOperation DragEnter(System::IClipboard& clipboard, const IMouseEvent&, int allowed) override {
    log += "enter ";
    lastAllowed = allowed;
    // Asked at the enter, before Drop reads anything, so it shows what was made of the announced
    // types alone.
    if (askFormats) sawText = clipboard.HasFormat(System::kClipboardUnicodeTextFormat);
    return answer;
  }
  DragDropOperation DragOver(System::IClipboard&, const IMouseEvent&, int) override {
    log += "over ";
    return answer;
  }
  void DragLeave() override { log += "leave "; }
  DragDropOperation CanDrop(System::IClipboard&, const IMouseEvent&, int) override {
    log += "candrop ";
    return canDrop;
  }
  DragDropOperation Drop(System::IClipboard& clipboard, const IMouseEvent&, int allowed) override {
    log += "drop ";
    Core::IConstBuffer* data = clipboard.GetData(System::kClipboardUnicodeTextFormat);
    loaded = data == nullptr ? "<null>" : Utf8FromTextFormat(data->GetData(), data->GetSize());
    // The buffer belongs to the caller. Deleting null is harmless, so the failed read needs no
    // case of its own.
    delete data;
    if (readFiles) {
      // Paths are appended behind the text result: files without text give "<null>|/tmp/from
      // gtk.wav".
      data = clipboard.GetData(System::kClipboardFileDropFormat);
      std::vector<std::string> paths;
      if (data != nullptr) PathsFromFileListFormat(data->GetData(), data->GetSize(), paths);
      delete data;
      for (const std::string& path : paths) loaded += "|" + path;
    }
    return static_cast<DragDropOperation>(allowed);
  }
};

// What the foreign source saw.
struct CSourceResult {
  // Set last by the source thread and polled by the test's thread. The plain fields are written
  // before it and read only once it is true and the thread has been joined.
  std::atomic<bool> done{false};
  bool accepted = false;
  std::string statusAction;
  bool finished = false;
  bool finishedAccepted = false;
  std::string finishedAction;
};

std::string Name(Display* d, Atom atom) {
  // Asking the server for the name of None would be an X error, and the messages use None for "no
  // action".
  if (atom == None) return "";
  char* name = XGetAtomName(d, atom);
  std::string text = name;
  XFree(name);
  return text;
}

// How the source misbehaves.
struct CSourceQuirks {
  // The messages go to this window (a proxy), naming the target.
  Window sendTo = 0;
  // Announces a type list that is no list of atoms.
  bool brokenTypeList = false;
  // Never hands over the data it announced.
  bool silent = false;
};

// Announces UTF-8 text, moves to the point, then drops (or leaves) after the first
// status, serving the selection until the target has finished.
void RunSource(Window target, int x, int y, bool drop, std::string text, CSourceResult& result,
               CSourceQuirks quirks) {
  // The connection is opened in the thread that uses it, so no Display is shared with the test's
  // thread. The whole exchange is driven by the target's answers: a status triggers the drop or
  // leave, and the finish ends the loop.
  Display* d = XOpenDisplay(nullptr);
  // Never mapped: the window only owns the selection and gives the target an address for its
  // replies.
  const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  // Owned before the enter goes out, so that the target can ask for the data as soon as it hears
  // of the drag.
  XSetSelectionOwner(d, XInternAtom(d, "XdndSelection", False), w, CurrentTime);
  const Window to = quirks.sendTo != 0 ? quirks.sendTo : target;
  auto send = [&](const char* type, long l1, long l2, long l3, long l4) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    // The event names the target even when it is sent to a proxy; that is how the proxy learns
    // which window is meant.
    e.xclient.window = target;
    e.xclient.message_type = XInternAtom(d, type, False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(w);
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(d, to, False, NoEventMask, &e);
    XFlush(d);
  };
  if (quirks.brokenTypeList) {
    XChangeProperty(d, w, XInternAtom(d, "XdndTypeList", False), XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>("UTF8_STRING"), 11);
    // The protocol version is in the top byte. Bit 0 says that the types are in the XdndTypeList
    // property, which sends the target to the STRING written above instead of an ATOM list.
    send("XdndEnter", (5L << 24) | 1, 0, 0, 0);
  } else {
    // With bit 0 clear the types stand in the message itself, in the last three fields; one is
    // enough here.
    send("XdndEnter", 5L << 24, static_cast<long>(utf8), 0, 0);
  }
  // Screen coordinates share one field, x in the upper 16 bits and y in the lower: the point 40,
  // 50 becomes 0x00280032.
  send("XdndPosition", 0, (x << 16) | y, CurrentTime,
       static_cast<long>(XInternAtom(d, "XdndActionCopy", False)));
  bool waiting = true;
  while (waiting) {
    // The socket is polled only when Xlib's own queue is empty, because events already read from
    // it would not wake the poll.
    if (XPending(d) == 0) {
      pollfd p{ConnectionNumber(d), POLLIN, 0};
      // Five seconds of silence end the loop with `finished` still false, so the thread can be
      // joined even if the target never answers.
      if (poll(&p, 1, 5000) <= 0) break;
      continue;
    }
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == SelectionRequest && quirks.silent) {
      // Announced, never handed over.
    } else if (e.type == SelectionRequest) {
      const XSelectionRequestEvent& r = e.xselectionrequest;
      XEvent reply{};
      // The reply starts with no property, which means a refusal. Only a request for UTF8_STRING
      // gets one, after the data is stored, since the requestor reads it as soon as the reply
      // arrives.
      reply.xselection = {SelectionNotify, 0, True, d, r.requestor, r.selection, r.target, None, r.time};
      if (r.target == utf8) {
        XChangeProperty(d, r.requestor, r.property, utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
        reply.xselection.property = r.property;
      }
      XSendEvent(d, r.requestor, False, NoEventMask, &reply);
      XFlush(d);
    } else if (e.type == ClientMessage && Name(d, e.xclient.message_type) == "XdndStatus") {
      // Bit 0 tells whether the target would take the drop; the last field holds the action it
      // chose.
      result.accepted = (e.xclient.data.l[1] & 1) != 0;
      result.statusAction = Name(d, static_cast<Atom>(e.xclient.data.l[4]));
      // The drop is sent even after a refusing status, so the case outside any target also checks
      // that such a drop is still finished.
      if (drop) {
        send("XdndDrop", 0, CurrentTime, 0, 0);
      } else {
        send("XdndLeave", 0, 0, 0, 0);
        // No finish follows a leave, so there is nothing more to wait for.
        waiting = false;
      }
    } else if (e.type == ClientMessage && Name(d, e.xclient.message_type) == "XdndFinished") {
      result.finished = true;
      result.finishedAccepted = (e.xclient.data.l[1] & 1) != 0;
      result.finishedAction = Name(d, static_cast<Atom>(e.xclient.data.l[2]));
      waiting = false;
    }
  }
  XDestroyWindow(d, w);
  XCloseDisplay(d);
  result.done = true;
}

class XdndDrop : public X11Test {
 protected:
  void Play(NativeHandle window, int x, int y, bool drop, const std::string& text, CSourceResult& result,
            CSourceQuirks quirks = {}, NativeHandle over = 0) {
    // Callers give points within a window, but the protocol speaks in screen coordinates. `over`
    // supplies the origin when the window under the pointer is not the one the messages name.
    const Core::C2DPoint origin = GetNativeClientOrigin(over != 0 ? over : window);
    std::thread source(RunSource, window, origin.x + x, origin.y + y, drop, text, std::ref(result), quirks);
    // A failed wait must not return from here: destroying a thread that has not been joined ends
    // the process.
    EXPECT_TRUE(Pump([&] { return result.done.load(); }));
    source.join();
    // The source closed its connection after its last message: the server has it.
    Settle();
  }
};

TEST_F(XdndDrop, TheTargetUnderThePointerTakesOrRefusesTheDrop) {
  struct Case {
    const char* name;
    int x;
    bool drop;
    DragDropOperation canDrop;
    std::string text;
    const char* log;
    const char* loaded;
    bool accepted;
    bool finishedAccepted;
  };
  // In the refused row the target answers copy to the enter but nothing to CanDrop. The source
  // therefore sees an accepting status and then a refusing finish, and the target hears a leave
  // where a drop would have come.
  const Case cases[] = {
      {"dropped text is read", 40, true, kDragDropCopy, "h\xC3\xA9llo", "enter candrop drop ", "h\xC3\xA9llo",
       true, true},
      {"refused drop loads nothing", 40, true, kDragDropNone, "x", "enter candrop leave ", "<none>", true,
       false},
      {"text that is not UTF-8 is not handed on", 40, true, kDragDropCopy, "\xFF\xFE", "enter candrop drop ",
       "<null>", true, true},
      {"outside any target", 200, true, kDragDropCopy, "x", "", "<none>", false, false},
      {"the source leaves", 40, false, kDragDropCopy, "x", "enter leave ", "<none>", true, false},
  };
  CFrameWindow window;
  ASSERT_TRUE(Open(window, {300, 200}));
  CTestWidget widget;
  widget.SetSize({300, 200});
  ASSERT_TRUE(widget.CreateInWindow(&window));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRecordingTarget target;
    target.canDrop = c.canDrop;
    widget.AddDropTarget(&target);
    // The property has the type ATOM, but its value is the protocol version, 5. Checking it in
    // each case shows that it returns after the removal at the end of the case before.
    EXPECT_EQ(ReadCardinals(window.GetHandle(), "XdndAware", "ATOM"), std::vector<long>{5});
    CSourceResult result;
    Play(window.GetHandle(), c.x, 50, c.drop, c.text, result);
    EXPECT_EQ(target.log, c.log);
    EXPECT_EQ(target.loaded, c.loaded);
    EXPECT_EQ(result.accepted, c.accepted);
    EXPECT_EQ(result.statusAction, c.accepted ? "XdndActionCopy" : "");
    // A target that was never entered still has lastAllowed at -1.
    if (c.accepted) {
      EXPECT_EQ(target.lastAllowed, kDragDropCopy);
    }
    // Each drop is finished, refused or not; only the source that left gets no finish.
    EXPECT_EQ(result.finished, c.drop);
    EXPECT_EQ(result.finishedAccepted, c.finishedAccepted);
    EXPECT_EQ(result.finishedAction, c.finishedAccepted ? "XdndActionCopy" : "");
    widget.RemoveDropTarget(&target);
    EXPECT_FALSE(HasProperty(window.GetHandle(), "XdndAware"));
  }
}

TEST_F(XdndDrop, HostileSourcesHandNothingOn) {
  struct Case {
    const char* name;
    CSourceQuirks quirks;
    std::string text;
    bool sawText;
  };
  // The quirks stand in the order proxy window, broken type list, silent source; the last row
  // misbehaves only by its 5000 bytes of text.
  const Case cases[] = {
      {"a type list that is no list of atoms", {0, true, false}, "x", false},
      {"a source that never hands its data over", {0, false, true}, "x", true},
      {"more data than a drop may bring", {}, std::string(5000, 'a'), true},
  };
  // The lowered first limit of 1000 is what makes 5000 bytes too much, without moving megabytes
  // through the server.
  SetXdndDropLimits(1000, 100);
  CFrameWindow window;
  ASSERT_TRUE(Open(window, {300, 200}));
  CTestWidget widget;
  widget.SetSize({300, 200});
  ASSERT_TRUE(widget.CreateInWindow(&window));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRecordingTarget target;
    target.askFormats = true;
    widget.AddDropTarget(&target);
    CSourceResult result;
    Play(window.GetHandle(), 40, 50, true, c.text, result, c.quirks);
    // A broken list makes the text unknown from the start. In the other two cases it was properly
    // announced, and only fetching it fails.
    EXPECT_EQ(target.sawText, c.sawText);
    EXPECT_EQ(target.loaded, "<null>");
    EXPECT_TRUE(result.finished);
    widget.RemoveDropTarget(&target);
  }
  // The limits are not tied to this test's objects, so they are raised again for the tests that
  // follow.
  SetXdndDropLimits(64ull << 20, 2000);
}

TEST_F(XdndDrop, AnEditorInsideAHostsWindowTakesDropsThroughItsProxy) {
  // Hosts are made on the `user` connection, so to our client they are windows of another program.
  // An aware one announces version 4, which can be told from the 5 that our side writes.
  auto makeHost = [&](bool aware) {
    const Window host = XCreateSimpleWindow(user, DefaultRootWindow(user), 0, 0, 400, 300, 0, 0, 0x808080);
    if (aware) {
      // Xlib reads format 32 data as longs, so the value has to be a long and not a 32-bit
      // integer.
      const long version = 4;
      XChangeProperty(user, host, XInternAtom(user, "XdndAware", False), XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&version), 1);
    }
    XMapWindow(user, host);
    // The host must exist on the server before our client names it as a parent over the other
    // connection.
    XSync(user, False);
    return host;
  };
  const Window host = makeHost(false);
  CTestWidget editor;
  editor.SetSize({300, 200});
  ASSERT_TRUE(editor.CreateChildWindow(host, true, true, 0));
  ASSERT_TRUE(Pump([&] { return IsNativeWindowVisible(editor.GetHandle()); }));
  const NativeHandle root = editor.GetHandle();
  const std::vector<long> proxy{static_cast<long>(root)};
  CRecordingTarget target;
  editor.AddDropTarget(&target);
  EXPECT_EQ(ReadCardinals(host, "XdndAware", "ATOM"), std::vector<long>{5});
  EXPECT_EQ(ReadCardinals(host, "XdndProxy", "WINDOW"), proxy);
  // The proxy has to name itself as well; a source uses this to tell a live proxy from a property
  // left over by a window that is gone.
  EXPECT_EQ(ReadCardinals(root, "XdndProxy", "WINDOW"), proxy);

  // The source finds the host's window and sends to the proxy it names.
  CSourceResult result;
  // The messages name the host but go to the editor's window, and the point is taken from the
  // editor's origin.
  Play(host, 40, 50, true, "into the editor", result, {root, false, false}, root);
  EXPECT_EQ(target.log, "enter candrop drop ");
  EXPECT_EQ(target.loaded, "into the editor");
  EXPECT_TRUE(result.finishedAccepted);

  // Moved to another host: the proxy moves with it. A host that takes drops itself
  // keeps them.
  const Window next = makeHost(false);
  SetNativeParent(root, next);
  EXPECT_FALSE(HasProperty(host, "XdndAware"));
  EXPECT_FALSE(HasProperty(host, "XdndProxy"));
  EXPECT_EQ(ReadCardinals(next, "XdndProxy", "WINDOW"), proxy);
  const Window aware = makeHost(true);
  SetNativeParent(root, aware);
  EXPECT_FALSE(HasProperty(next, "XdndProxy"));
  // The host keeps its own version 4 and gets no proxy, so its own drop handling is left alone.
  EXPECT_EQ(ReadCardinals(aware, "XdndAware", "ATOM"), std::vector<long>{4});
  EXPECT_FALSE(HasProperty(aware, "XdndProxy"));
  // Back under a host that needs the proxy, so that removing the last target has properties on
  // both windows to clear.
  SetNativeParent(root, next);
  editor.RemoveDropTarget(&target);
  EXPECT_FALSE(HasProperty(next, "XdndAware"));
  EXPECT_FALSE(HasProperty(next, "XdndProxy"));
  EXPECT_FALSE(HasProperty(root, "XdndProxy"));
  // The editor's window goes first, because destroying a host would also destroy the windows
  // inside it.
  DestroyNativeWindow(root);
  for (const Window w : {host, next, aware}) XDestroyWindow(user, w);
  XSync(user, False);
  Settle();
}

TEST_F(XdndDrop, AGtkWindowsDragReachesOurTarget) {
  if (!CGtkPeer::Available()) GTEST_SKIP() << "no GTK 3 bindings";
  struct Case {
    const char* mode;
    const char* loaded;
  };
  // The URI source offers no text, hence "<null>" in front of its path, and the path arrives with
  // a plain space.
  const Case cases[] = {
      {"source-text", "from gtk \xC3\xA9"},
      {"source-uris", "<null>|/tmp/from gtk.wav"},
  };
  CFrameWindow window;
  ASSERT_TRUE(Open(window, {300, 200}));
  CTestWidget widget;
  widget.SetSize({300, 200});
  ASSERT_TRUE(widget.CreateInWindow(&window));
  const Core::C2DPoint origin = GetNativeClientOrigin(window.GetHandle());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    CRecordingTarget target;
    target.readFiles = true;
    widget.AddDropTarget(&target);
    CGtkPeer peer(c.mode, 400, 0);
    ASSERT_TRUE(Pump([&] { return peer.Said("ready"); })) << peer.Output();
    auto move = [&](int x, int y) {
      XTestFakeMotionEvent(user, -1, x, y, CurrentTime);
      XFlush(user);
      // The condition never holds, so the loop runs for the full 20 ms. The peer needs this real
      // time to react to each motion.
      loop.RunUntil([] { return false; }, 20'000'000);
    };
    move(450, 50);
    XTestFakeButtonEvent(user, 1, True, CurrentTime);
    // Nine steps of 5 pixels, from 445 to 405, carry the pointer past GTK's drag threshold while
    // it is still over the peer's window.
    for (int x = 445; x > 400; x -= 5) move(x, 50);
    // Onto our target until it hears the drag.
    for (int i = 0; i < 100 && target.log.find("enter") == std::string::npos; ++i)
      move(origin.x + 40 + i % 4, origin.y + 60);
    // Released only once the target has heard the drag, or after 100 tries; an earlier release
    // could end the drag before it reached our window.
    XTestFakeButtonEvent(user, 1, False, CurrentTime);
    XFlush(user);
    EXPECT_TRUE(Pump([&] { return peer.Said("end"); }));
    // How many "over" words come in between depends on timing, so only the start and the end are
    // compared; "candrop drop " has 13 characters.
    EXPECT_EQ(target.log.substr(0, 6), "enter ");
    EXPECT_EQ(target.log.substr(target.log.size() - 13), "candrop drop ");
    EXPECT_EQ(target.loaded, c.loaded);
    widget.RemoveDropTarget(&target);
  }
}

}  // namespace
}  // namespace Wexel::GUI::Testing
