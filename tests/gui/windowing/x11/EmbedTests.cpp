// An editor inside a host's window: any parent visual, X errors contained, the
// host destroying its window at any moment.
#include "tests/gui/windowing/x11/X11Fixture.h"

#include <memory>

#include "gui/windowing/FrameWindow.h"
#include "gui/windowing/FunctionCommand.h"
#include "gui/windowing/x11/X11Display.h"
#include "tests/gui/windowing/WidgetTestSupport.h"

// After the test framework: X's macros clash with its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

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

}  // namespace
}  // namespace Wexel::GUI::Testing
