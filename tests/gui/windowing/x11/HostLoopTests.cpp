// A host's run loop that knows only our descriptors: repaints, calls from other
// threads and events Xlib already read must each make one of them readable.
#include "tests/gui/windowing/x11/X11Fixture.h"

#include <poll.h>

#include <thread>
#include <vector>

#include "gui/windowing/FrameWindow.h"
#include "gui/windowing/FunctionCommand.h"
#include "gui/windowing/VirtualChildren.h"
#include "gui/windowing/x11/X11Display.h"
#include "tests/gui/windowing/WidgetTestSupport.h"

// After the test framework: X's macros clash with its names.
#include <X11/Xlib.h>

namespace Wexel::GUI::Testing {
namespace {

class HostLoopX11 : public X11Test {
 protected:
  // One turn of the host's loop: no timer of its own, only our descriptors. False
  // when none of them became readable within a second.
  bool HostRound() {
    XSync(user, False);
    std::vector<pollfd> fds;
    for (int fd : loop.GetDescriptors()) fds.push_back(pollfd{fd, POLLIN, 0});
    if (::poll(fds.data(), fds.size(), 1000) <= 0) return false;
    loop.RunOnce(0);
    return true;
  }
  // Host rounds until the condition holds; false when the descriptors went quiet first.
  bool HostUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 200 && !done(); ++i) {
      if (!HostRound()) return done();
    }
    return done();
  }
  // A 200 x 100 window whose content shows red on the screen.
  void ShowRed(CFrameWindow& window, CTestWidget& content) {
    ASSERT_TRUE(Open(window, {200, 100}));
    content.SetSize({200, 100});
    content.SetColour(1, 0, 0);
    ASSERT_TRUE(content.CreateInWindow(&window));
    ASSERT_TRUE(Pump([&] { return PixelAt(window.GetHandle(), 100, 50) == 0xFF0000; }));
  }
};

TEST_F(HostLoopX11, RepaintsReachTheScreenThroughTheDescriptorsAlone) {
  CFrameWindow window;
  CTestWidget content;
  ASSERT_NO_FATAL_FAILURE(ShowRed(window, content));
  const NativeHandle h = window.GetHandle();
  while (loop.RunOnce(0)) {
  }

  // Damage from the user-interface thread, outside any round (a host's timer called us).
  content.SetColour(0, 0, 1);
  content.InvalidateAll();
  EXPECT_TRUE(HostUntil([&] { return PixelAt(h, 100, 50) == 0x0000FF; }));

  // Damage posted from another thread through the widget's invoker.
  std::thread worker([&] {
    content.GetThreadInvoker()->InvokeAsync(new CFunctionCommand([&] {
                                              content.SetColour(0, 1, 0);
                                              content.InvalidateAll();
                                            }),
                                            true);
  });
  worker.join();
  EXPECT_TRUE(HostUntil([&] { return PixelAt(h, 100, 50) == 0x00FF00; }));
}

class CStoppedClock : public System::IMonotonicClock {
 public:
  std::int64_t GetTicks() override { return now; }
  std::int64_t GetFrequency() override { return 1'000'000'000; }
  std::int64_t now = 1'000'000'000;
};

// Damage within a frame of the last paint waits; when no round with damage comes after the
// frame's time, the loop's timer makes one: its descriptor wakes a host that serves only our
// descriptors, and that round paints.
TEST_F(HostLoopX11, DamageWaitingForItsFrameWakesAHostThatWatchesOnlyTheDescriptors) {
  CFrameWindow window;
  CTestWidget content;
  ASSERT_NO_FATAL_FAILURE(ShowRed(window, content));
  const NativeHandle h = window.GetHandle();
  {
    // The loop's clock stands still after a paint: the next damage is within its frame.
    CStoppedClock clock;
    CGuiLoop stopped(&clock);
    content.InvalidateAll();
    while (stopped.RunOnce(0)) {
    }
    const int paints = content.graphics.paints;
    content.SetColour(0, 0, 1);
    content.InvalidateAll();
    while (stopped.RunOnce(0)) {
    }
    EXPECT_EQ(content.graphics.paints, paints) << "the frame has not come";
    ASSERT_EQ(stopped.TimeToNextTimer(), kFrameNs + kFrameNs / 2);
    clock.now += kFrameNs + kFrameNs / 2;
    // The timer descriptor, armed for the frame, is what wakes the host for the paint.
    bool timerWoke = false;
    for (int round = 0; round < 20 && content.graphics.paints == paints; ++round) {
      XSync(user, False);
      std::vector<pollfd> fds;
      for (int fd : stopped.GetDescriptors()) fds.push_back(pollfd{fd, POLLIN, 0});
      ASSERT_GT(::poll(fds.data(), fds.size(), 2000), 0) << "the descriptors went quiet";
      timerWoke = timerWoke || (fds[1].revents & POLLIN) != 0;
      stopped.RunOnce(0);
    }
    EXPECT_EQ(content.graphics.paints, paints + 1);
    EXPECT_TRUE(timerWoke);
    XSync(CX11Display::Get().GetDisplay(), False);
    EXPECT_EQ(PixelAt(h, 100, 50), 0x0000FFu);
  }
}

TEST_F(HostLoopX11, EventsXlibReadDuringARoundAreServedWithoutNewData) {
  CFrameWindow window;
  ASSERT_TRUE(Open(window, {200, 100}));
  int closes = 0;
  CLambdaArgCommand<const IEvent&> onClose([&](const IEvent& e) {
    if (e.GetNativeEvent().GetMessage() == Message::SysCommand) ++closes;
  });
  window.GetEvents().AddListener(&onClose);
  window.SetHideOnClose(true);
  while (loop.RunOnce(0)) {
  }
  // A call in a round makes a round trip after the close request arrived: Xlib holds
  // the event in its own queue, and the connection's descriptor shows nothing.
  window.GetThreadInvoker()->InvokeAsync(new CFunctionCommand([&] {
                                           SendDeleteWindow(window.GetHandle());
                                           XSync(user, False);
                                           XSync(CX11Display::Get().GetDisplay(), False);
                                         }),
                                         true);
  EXPECT_TRUE(HostUntil([&] { return closes == 1; }));
  window.GetEvents().RemoveListener(&onClose);
}

// A request left in our connection's buffer outside any round (a host's call into the view)
// reaches the server in the next round a host runs, which does not wait: its look for events
// sends it.
TEST_F(HostLoopX11, ARequestMadeOutsideARoundGoesOutInTheNextHostRound) {
  CFrameWindow window;
  ASSERT_TRUE(Open(window, {200, 100}));
  while (loop.RunOnce(0)) {
  }
  Display* ours = CX11Display::Get().GetDisplay();
  const Window xwindow = static_cast<Window>(window.GetHandle());
  XResizeWindow(ours, xwindow, 180, 90);
  loop.RunOnce(0);
  Window root = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  ASSERT_TRUE(XGetGeometry(user, xwindow, &root, &x, &y, &width, &height, &border, &depth));
  EXPECT_EQ(width, 180u);
  EXPECT_EQ(height, 90u);
}

}  // namespace
}  // namespace Wexel::GUI::Testing
