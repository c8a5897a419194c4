/*
 * Checks that a VST3 view can reach the host's run loop through its plug frame, and that its
 * handlers are served only while the editor is open. The fake view registers a pipe and a 50 ms
 * timer when attached and never unregisters them itself; the test opens, closes and reopens it
 * through CVST3EditorAdapter. A fake clock and single rounds of the GUI loop replace real waiting,
 * so reads and ticks can be counted exactly.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "gui/windowing/GuiLoop.h"
#include "plugin-host/vst3/VST3EditorAdapter.h"
#include "plugin-host/vst3/VST3RunLoop.h"
#include "testing/ThreadFakes.h"

using namespace Wexel::Audio::VST3Host;
using namespace Steinberg;
using namespace Steinberg::Linux;

namespace {

// A view that, once attached, finds the run loop through its frame and registers a handler for
// a pipe and a timer, and leaves both registered when removed.
class CLoopingView final : public IPlugView, public IEventHandler, public ITimerHandler {
 public:
  CLoopingView() {
    // With both ends at -1 after a failure, the closes in the destructor fail without touching
    // another descriptor.
    if (::pipe(pipe) != 0) pipe[0] = pipe[1] = -1;
  }
  ~CLoopingView() {
    ::close(pipe[0]);
    ::close(pipe[1]);
  }
  tresult PLUGIN_API queryInterface(const TUID, void** obj) override {
    *obj = nullptr;
    return kNoInterface;
  }
  // The count starts at 1 for the test's own reference, and release only counts because the view
  // lives on the stack. The test ends by checking that the count is back at 1.
  uint32 PLUGIN_API addRef() override { return ++refs; }
  uint32 PLUGIN_API release() override { return --refs; }
  tresult PLUGIN_API isPlatformTypeSupported(FIDString type) override {
    return std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultOk : kResultFalse;
  }
  // setFrame has to come before this call: without a frame, or with one that offers no run loop,
  // attaching fails and nothing is registered.
  tresult PLUGIN_API attached(void*, FIDString) override {
    void* obj = nullptr;
    if (!frame || frame->queryInterface(IRunLoop::iid, &obj) != kResultOk) return kResultFalse;
    loop = static_cast<IRunLoop*>(obj);
    loop->registerEventHandler(this, pipe[0]);
    loop->registerTimer(this, 50);
    // The query's reference is given back but the raw pointer is kept for the test, so it relies
    // on the editor keeping the run loop alive.
    loop->release();
    return kResultOk;
  }
  tresult PLUGIN_API removed() override { return kResultOk; }
  tresult PLUGIN_API onWheel(float) override { return kResultFalse; }
  tresult PLUGIN_API onKeyDown(char16, int16, int16) override { return kResultFalse; }
  tresult PLUGIN_API onKeyUp(char16, int16, int16) override { return kResultFalse; }
  tresult PLUGIN_API getSize(ViewRect* size) override {
    *size = ViewRect(0, 0, 200, 100);
    return kResultOk;
  }
  tresult PLUGIN_API onSize(ViewRect*) override { return kResultOk; }
  tresult PLUGIN_API onFocus(TBool) override { return kResultOk; }
  tresult PLUGIN_API setFrame(IPlugFrame* f) override {
    frame = f;
    return kResultOk;
  }
  tresult PLUGIN_API canResize() override { return kResultFalse; }
  tresult PLUGIN_API checkSizeConstraint(ViewRect*) override { return kResultOk; }

  void PLUGIN_API onFDIsSet(FileDescriptor fd) override {
    char byte = 0;
    // Taking one byte per call makes one Poke count as one read, and emptying the pipe stops it
    // from being reported as readable again.
    if (::read(fd, &byte, 1) == 1) ++reads;
  }
  void PLUGIN_API onTimer() override { ++timers; }
  void Poke() const { EXPECT_EQ(::write(pipe[1], "x", 1), 1); }

  int pipe[2];
  int reads = 0, timers = 0;
  uint32 refs = 1;
  IPlugFrame* frame = nullptr;
  IRunLoop* loop = nullptr;
};

}  // namespace

TEST(VST3RunLoopTest, TheViewsHandlersRunOnTheLoopUntilTheViewGoes) {
  WexelTest::FakeClock clock;
  // The loop is never handed to the adapter, which has to find it by itself.
  Wexel::GUI::CGuiLoop loop(&clock);
  CLoopingView view;
  auto* editor = new CVST3EditorAdapter(&view);
  void* none = nullptr;
  EXPECT_EQ(editor->queryInterface(IRunLoop::iid, &none), kNoInterface)
      << "no run loop before the editor opens";
  // The parent is an invented handle; the fake view ignores it.
  ASSERT_TRUE(editor->Open(reinterpret_cast<void*>(0x1234)));
  ASSERT_NE(view.loop, nullptr);
  EXPECT_EQ(editor->GetRunLoop()->GetHandlerCount(), 2u);

  view.Poke();
  loop.RunOnce(0);
  EXPECT_EQ(view.reads, 1);
  // The clock has not moved, so only the pipe was due in this round.
  EXPECT_EQ(view.timers, 0);
  clock.AdvanceMs(50);
  loop.RunOnce(0);
  EXPECT_EQ(view.timers, 1);

  // Another thread is not served.
  tresult answer = kResultOk;
  std::thread([&] { answer = view.loop->registerTimer(&view, 10); }).join();
  // The join comes before this read, so the other thread's write to answer is complete.
  EXPECT_EQ(answer, kResultFalse);
  // A null handler is an invalid argument, while a handler that is simply not registered gets
  // kResultFalse.
  EXPECT_EQ(view.loop->unregisterTimer(nullptr), kInvalidArgument);

  // Closed, the view's handlers go although it left them registered.
  editor->Close();
  EXPECT_EQ(editor->GetRunLoop()->GetHandlerCount(), 0u);
  // This byte stays in the pipe because nobody reads it now. The reopened view finds it, which is
  // why reads reaches 2 below without another Poke.
  view.Poke();
  clock.AdvanceMs(200);
  loop.RunOnce(0);
  EXPECT_EQ(view.reads, 1);
  EXPECT_EQ(view.timers, 1);

  // Opened again, it registers again; unregistering is honoured.
  ASSERT_TRUE(editor->Open(reinterpret_cast<void*>(0x1234)));
  loop.RunOnce(0);
  EXPECT_EQ(view.reads, 2);
  EXPECT_EQ(view.loop->unregisterEventHandler(&view), kResultOk);
  EXPECT_EQ(view.loop->unregisterEventHandler(&view), kResultFalse);
  view.Poke();
  loop.RunOnce(0);
  EXPECT_EQ(view.reads, 2);
  editor->Detach();
  editor->release();
  EXPECT_EQ(view.refs, 1u);
}
