// The back buffer's copies to its window: from memory shared with the server where the server
// offers it, as plain requests where not; each buffer's segment goes with the buffer.
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "gui/windowing/FrameWindow.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "gui/windowing/VirtualChildren.h"
#include "gui/windowing/WidgetAdapter.h"
#include "gui/windowing/x11/BackBufferBlit.h"
#include "gui/windowing/x11/X11Display.h"
#include "tests/gui/windowing/WidgetTestSupport.h"
#include "tests/gui/windowing/x11/X11Fixture.h"

// After the test framework: X's macros clash with its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace Wexel::GUI::Testing {
namespace {

// The shared-memory segments this process made that still exist (a segment marked for removal
// lives on while the server or we are attached).
int SegmentsOfThisProcess() {
  std::ifstream table("/proc/sysvipc/shm");
  std::string line;
  std::getline(table, line);
  int count = 0;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    long key = 0, id = 0, perms = 0, size = 0, creator = -1;
    if (fields >> key >> id >> perms >> size >> creator && creator == static_cast<long>(getpid())) ++count;
  }
  return count;
}

// Shared or plain copies, as the parameter says.
class BackBufferX11 : public X11Test, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    X11Test::SetUp();
    SetSharedBackBuffersAllowed(GetParam());
  }
  void TearDown() override {
    SetSharedBackBuffersAllowed(true);
    X11Test::TearDown();
  }
  // Every pixel of the window, read back from the server, against the back buffer's.
  int PixelsApart(NativeHandle window) {
    Settle();
    cairo_surface_t* buffer = GetVirtualBackBuffer(window);
    if (buffer == nullptr) return -1;
    cairo_surface_flush(buffer);
    const int w = cairo_image_surface_get_width(buffer), h = cairo_image_surface_get_height(buffer);
    XImage* image = XGetImage(user, window, 0, 0, w, h, AllPlanes, ZPixmap);
    if (image == nullptr) return -1;
    const unsigned char* data = cairo_image_surface_get_data(buffer);
    const int stride = cairo_image_surface_get_stride(buffer);
    int apart = 0;
    for (int y = 0; y < h; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
      for (int x = 0; x < w; ++x) apart += (XGetPixel(image, x, y) & 0xFFFFFF) != (row[x] & 0xFFFFFF);
    }
    XDestroyImage(image);
    return apart;
  }
};

TEST_P(BackBufferX11, TheWindowShowsTheBuffersPixelsAfterEveryPaint) {
  CFrameWindow window;
  ASSERT_TRUE(Open(window, {301, 203}));
  IWidget* host = GetWidgetForWindow(window.GetHandle());
  auto back = MakeColouredChild({0, 0, 301, 203}, host, 0, 0, 1);
  auto a = MakeColouredChild({7, 9, 61, 47}, host, 1, 0, 0);
  auto b = MakeColouredChild({150, 101, 151, 102}, host, 0, 1, 0);
  auto glass = MakeColouredChild({40, 30, 150, 100}, host, 1, 1, 0);
  glass->SetOpacity(0.5f);
  const NativeHandle h = window.GetHandle();
  const unsigned long sharedCopies = GetSharedBackBufferCopyCount();
  ASSERT_TRUE(Pump([&] { return PixelAt(h, 300, 202) == 0x00FF00; }));
  EXPECT_EQ(IsSharedBackBuffer(GetVirtualBackBuffer(h)), GetParam());
  EXPECT_EQ(PixelsApart(h), 0);
  // The whole window went from the segment, small parts go the plain way from the same memory.
  EXPECT_EQ(GetSharedBackBufferCopyCount() > sharedCopies, GetParam());
  const unsigned long waits = GetBackBufferWaitCount(), wholeCopies = GetSharedBackBufferCopyCount();
  // Paints of a part, of several parts, and an exposed area copied again without a paint.
  a->SetColour(0, 1, 1);
  a->InvalidateAll();
  ASSERT_TRUE(Pump([&] { return PixelAt(h, 8, 10) == 0x00FFFF; }));
  EXPECT_EQ(PixelsApart(h), 0);
  EXPECT_EQ(GetSharedBackBufferCopyCount(), wholeCopies);
  a->SetColour(1, 0, 1);
  b->SetColour(1, 1, 1);
  a->InvalidateAll();
  b->InvalidateAll();
  ASSERT_TRUE(Pump([&] { return PixelAt(h, 8, 10) == 0xFF00FF && PixelAt(h, 300, 202) == 0xFFFFFF; }));
  EXPECT_EQ(PixelsApart(h), 0);
  XClearArea(user, h, 0, 0, 301, 203, True);
  XSync(user, False);
  EXPECT_EQ(PixelsApart(h), 0);
  // The server had read each copy before the next paint, and said so without being asked.
  EXPECT_EQ(GetBackBufferWaitCount(), waits);
  // Paints back to back: the second may find the first copy unread, and must not draw over it
  // before the server has read it.
  for (const auto& [red, pixel] : {std::pair{0.0, 0x0000FFul}, std::pair{1.0, 0xFF00FFul}}) {
    back->SetColour(red, 0, 1);
    back->InvalidateAll();
    UpdateVirtualHost(h);
  }
  EXPECT_EQ(PixelAt(h, 100, 180), 0xFF00FFu);
  EXPECT_EQ(PixelsApart(h), 0);
}

TEST_P(BackBufferX11, EverySegmentGoesWithItsBufferAtAResizeAndAClose) {
  const int before = SegmentsOfThisProcess();
  Display* ours = CX11Display::Get().GetDisplay();
  const int shared = GetParam() ? 1 : 0;
  {
    CFrameWindow window;
    ASSERT_TRUE(Open(window, {200, 100}));
    auto content = MakeColouredChild({0, 0, 400, 300}, GetWidgetForWindow(window.GetHandle()), 1, 0, 0);
    const NativeHandle h = window.GetHandle();
    ASSERT_TRUE(Pump([&] { return PixelAt(h, 199, 99) == 0xFF0000; }));
    EXPECT_EQ(SegmentsOfThisProcess(), before + shared);
    for (const Core::C2DSize size :
         {Core::C2DSize{320, 240}, Core::C2DSize{90, 60}, Core::C2DSize{400, 300}}) {
      SetNativeClientSize(h, size);
      ASSERT_TRUE(Pump([&] { return PixelAt(h, size.width - 1, size.height - 1) == 0xFF0000; }));
      XSync(ours, False);
      EXPECT_EQ(SegmentsOfThisProcess(), before + shared) << size.width;
      EXPECT_EQ(PixelsApart(h), 0);
    }
  }
  XSync(ours, False);
  EXPECT_EQ(SegmentsOfThisProcess(), before);
  // A new window after the old one went, again and again.
  for (int i = 0; i < 20; ++i) {
    CFrameWindow window;
    ASSERT_TRUE(Open(window, {150 + i, 80}));
    auto content = MakeColouredChild({0, 0, 200, 100}, GetWidgetForWindow(window.GetHandle()), 0, 1, 0);
    ASSERT_TRUE(Pump([&] { return PixelAt(window.GetHandle(), 149 + i, 79) == 0x00FF00; }));
  }
  XSync(ours, False);
  EXPECT_EQ(SegmentsOfThisProcess(), before);
}

INSTANTIATE_TEST_SUITE_P(Copies, BackBufferX11, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Shared" : "Plain"; });

// A buffer alive when the connection closes keeps its memory; the server has let go of it.
TEST(BackBufferAfterTheConnection, ABufferOutlivingItsConnectionIsStillMemoryAndGoesWithoutASegment) {
  CX11Display& x = CX11Display::Get();
  if (x.GetDisplay() == nullptr) GTEST_SKIP() << "no X server (run under xvfb-run)";
  // A connection of the test's own: with its last client gone the server resets and may refuse
  // the next one for a moment.
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  const int before = SegmentsOfThisProcess();
  cairo_surface_t* buffer = CreateBackBuffer(64, 32);
  ASSERT_TRUE(IsSharedBackBuffer(buffer));
  EXPECT_EQ(SegmentsOfThisProcess(), before + 1);
  x.Close();
  EXPECT_FALSE(IsSharedBackBuffer(buffer));
  cairo_t* cr = cairo_create(buffer);
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(buffer);
  EXPECT_EQ(*reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(buffer)), 0xFFFF0000u);
  cairo_surface_destroy(buffer);
  EXPECT_EQ(SegmentsOfThisProcess(), before);
  // The next connection chooses again.
  ASSERT_NE(x.GetDisplay(), nullptr);
  buffer = CreateBackBuffer(64, 32);
  EXPECT_TRUE(IsSharedBackBuffer(buffer));
  cairo_surface_destroy(buffer);
  XSync(x.GetDisplay(), False);
  EXPECT_EQ(SegmentsOfThisProcess(), before);
  XCloseDisplay(other);
}

}  // namespace
}  // namespace Wexel::GUI::Testing
