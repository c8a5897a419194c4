// The bundle's editor view in a host-style X window: the platform types it takes, its size before
// it is attached, the editor embedded as a child of the host's window and drawn there, host
// automation reaching the knobs, size changes told to the frame, and nothing left behind.
#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "testing/vst3/VST3TestFrame.h"
#include "testing/vst3/VST3TestWindow.h"
#include "tests/adapters/vst3/VST3BundleFixture.h"

using namespace VST3BundleTesting;

namespace {

// The default skin's background picture at a pixel (0 when it does not read).
std::uint32_t BackgroundAt(int x, int y) {
  const std::string path = std::string(VST3_TEST_BUNDLE) +
                           "/Contents/x86_64-linux/SOLVARA VOCODER LITO data/Skins/images/background_1x.png";
  cairo_surface_t* picture = cairo_image_surface_create_from_png(path.c_str());
  std::uint32_t colour = 0;
  if (cairo_surface_status(picture) == CAIRO_STATUS_SUCCESS && x < cairo_image_surface_get_width(picture) &&
      y < cairo_image_surface_get_height(picture)) {
    const unsigned char* row =
        cairo_image_surface_get_data(picture) + y * cairo_image_surface_get_stride(picture);
    colour = reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
  }
  cairo_surface_destroy(picture);
  return colour;
}

class VST3EditorX11Test : public VST3BundleTest {
 protected:
  bool PumpUntil(VST3TestHost::CPlugFrame& frame, const std::function<bool()>& done, int rounds = 300) {
    for (int i = 0; i < rounds; ++i) {
      if (done()) return true;
      frame.Poll(10);
    }
    return done();
  }
};

TEST_F(VST3EditorX11Test, EditorEmbedsInTheHostWindowFollowsAutomationAndLeavesNothing) {
  auto plugin = NewPlugin();
  ASSERT_TRUE(plugin->Start(kRate, kBlock));
  IEditController* controller = plugin->Controller();
  EXPECT_EQ(controller->createView("other"), nullptr);
  IPlugView* view = controller->createView(ViewType::kEditor);
  ASSERT_NE(view, nullptr);

  const struct {
    const char* type;
    tresult result;
  } types[] = {{kPlatformTypeX11EmbedWindowID, kResultTrue},
               {"HWND", kInvalidArgument},
               {"X11EmbedWindowIDx", kInvalidArgument},
               {nullptr, kInvalidArgument}};
  for (const auto& t : types)
    EXPECT_EQ(view->isPlatformTypeSupported(t.type), t.result) << (t.type ? t.type : "null");

  auto* frame = new VST3TestHost::CPlugFrame();
  ViewRect size;
  ASSERT_EQ(view->getSize(&size), kResultOk) << "the size before the view is attached";
  EXPECT_GT(size.getWidth(), 100);
  EXPECT_GT(size.getHeight(), 50);
  ASSERT_EQ(view->setFrame(frame), kResultOk);

  CHostWindow host(size.getWidth() + 40, size.getHeight() + 40);
  ASSERT_TRUE(host.IsOpen());
  EXPECT_EQ(view->attached(reinterpret_cast<void*>(host.Id()), "HWND"), kInvalidArgument);
  ASSERT_EQ(view->attached(reinterpret_cast<void*>(host.Id()), kPlatformTypeX11EmbedWindowID), kResultOk);
  EXPECT_GT(frame->HandlerCount(), 0u) << "the X connection and the queue are watched";
  EXPECT_GT(frame->TimerCount(), 0u);
  ASSERT_TRUE(PumpUntil(*frame, [&] { return host.Children().size() == 1; }))
      << "the editor is the host window's child";

  const int w = size.getWidth(), h = size.getHeight();
  const std::uint32_t kPanel = BackgroundAt(2, h - 2);
  ASSERT_NE(kPanel, 0u);
  std::vector<std::uint32_t> before;
  PumpUntil(*frame, [&] {
    before = host.Pixels(w, h);
    return !before.empty() && before[std::size_t(w * (h - 2) + 2)] == kPanel;
  });
  WritePng(before, w, h, "editor-1x.png");
  ASSERT_EQ(before[std::size_t(w * (h - 2) + 2)], kPanel) << "the skin is drawn in the host's window";

  // The output gain's knob (and its value text) turns with host automation.
  const ParamValue old = controller->getParamNormalized(kOutputGain);
  ASSERT_EQ(controller->setParamNormalized(kOutputGain, old > 0.5 ? 0.0 : 1.0), kResultOk);
  std::vector<std::uint32_t> after;
  EXPECT_TRUE(PumpUntil(*frame, [&] {
    after = host.Pixels(w, h);
    return after.size() == before.size() && after != before;
  })) << "the knob's pixels moved";
  WritePng(after, w, h, "editor-automated.png");

  // A drag on that knob, where its pixels changed, is one edit for the host: one begin, the
  // performs, one end, all on the user-interface thread.
  int left = w, right = -1, top = h, bottom = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (after[std::size_t(y * w + x)] != before[std::size_t(y * w + x)]) {
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
        bottom = std::max(bottom, y);
      }
  ASSERT_GE(right, left);
  const int cx = (left + right) / 2, cy = (top + bottom) / 2;
  plugin->Handler().ClearCalls();
  const auto pointer = [&](const std::string& action) {
    ASSERT_EQ(std::system(("xdotool " + action).c_str()), 0) << action;
    PumpUntil(
        *frame, [] { return false; }, 5);
  };
  // Away from the end the automation left it at.
  const int direction = controller->getParamNormalized(kOutputGain) > 0.5 ? 1 : -1;
  pointer("mousemove " + std::to_string(cx) + " " + std::to_string(cy));
  pointer("mousedown 1");
  for (int step = 1; step <= 4; ++step)
    pointer("mousemove " + std::to_string(cx) + " " + std::to_string(cy + direction * 10 * step));
  pointer("mouseup 1");
  PumpUntil(
      *frame, [] { return false; }, 5);
  int begins = 0, performs = 0, ends = 0;
  for (const auto& call : plugin->Handler().Calls()) {
    if (call.id != kOutputGain) continue;
    EXPECT_EQ(call.thread, std::this_thread::get_id());
    begins += call.kind == CComponentHandler::kBegin;
    performs += call.kind == CComponentHandler::kPerform;
    ends += call.kind == CComponentHandler::kEnd;
  }
  EXPECT_EQ(begins, 1);
  EXPECT_GT(performs, 0);
  EXPECT_EQ(ends, 1);

  EXPECT_EQ(view->removed(), kResultOk);
  EXPECT_TRUE(PumpUntil(*frame, [&] { return host.Children().empty(); })) << "removed takes the editor out";
  EXPECT_EQ(frame->HandlerCount(), 0u);
  ASSERT_EQ(view->attached(reinterpret_cast<void*>(host.Id()), kPlatformTypeX11EmbedWindowID), kResultOk);
  EXPECT_TRUE(PumpUntil(*frame, [&] { return host.Children().size() == 1; })) << "attached again";
  EXPECT_EQ(view->removed(), kResultOk);
  view->setFrame(nullptr);
  view->release();
  frame->release();
  plugin.reset();
  EXPECT_TRUE(host.Children().empty()) << "no X window left";
}

}  // namespace
