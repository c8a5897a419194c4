// The bundle's editor view in a host-style X window: the platform types it takes, its size before
// it is attached, the editor embedded as a child of the host's window and drawn there, host
// automation reaching the knobs, size changes told to the frame, and nothing left behind; every
// knob dragged with the pointer as one edit for the host, the About box opened from its button
// and closed by a click, and a key held on the on-screen keyboard sounding through the bundle.
#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <tuple>

#include "testing/vst3/VST3TestFrame.h"
#include "testing/vst3/VST3TestWindow.h"
#include "tests/adapters/vst3/VST3BundleFixture.h"
#include "tests/adapters/vst3/x11/SkinPictures.h"

// After the test framework: X's macros clash with its names.
#include "tests/adapters/X11User.h"

using namespace VST3BundleTesting;

namespace {

struct Point {
  int x = -1, y = -1;
};

// A PNG as cairo reads it: premultiplied 0xAARRGGBB, row by row (empty when it does not read).
std::vector<std::uint32_t> ReadPicture(const std::string& path, int& width, int& height) {
  cairo_surface_t* picture = cairo_image_surface_create_from_png(path.c_str());
  std::vector<std::uint32_t> pixels;
  width = height = 0;
  if (cairo_surface_status(picture) == CAIRO_STATUS_SUCCESS) {
    width = cairo_image_surface_get_width(picture), height = cairo_image_surface_get_height(picture);
    for (int y = 0; y < height; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(picture) +
                                                               y * cairo_image_surface_get_stride(picture));
      pixels.insert(pixels.end(), row, row + width);
    }
  }
  cairo_surface_destroy(picture);
  return pixels;
}

// Where one of the skin's pictures is drawn in the window at 1x: the place where the picture
// laid over the skin's background differs least from the window, counting its solid pixels.
Point FindPicture(const std::vector<std::uint32_t>& window, int width, int height, const std::string& name) {
  int w = 0, h = 0, bw = 0, bh = 0;
  const std::vector<std::uint32_t> picture = ReadPicture(SkinPicture(name), w, h);
  const std::vector<std::uint32_t> background = ReadPicture(SkinPicture("images/background_1x.png"), bw, bh);
  Point best;
  if (picture.empty() || bw < width || bh < height) return best;
  const auto channel = [](std::uint32_t c, int shift) { return int((c >> shift) & 0xFF); };
  long long bestCost = -1;
  for (int y = 0; y + h <= height; ++y)
    for (int x = 0; x + w <= width; ++x) {
      long long cost = 0;
      // Every third pixel each way tells the places apart well enough, nine times sooner.
      for (int py = 0; py < h && (bestCost < 0 || cost < bestCost); py += 3)
        for (int px = 0; px < w; px += 3) {
          const std::uint32_t source = picture[std::size_t(py * w + px)];
          const int alpha = channel(source, 24);
          if (alpha < 128) continue;
          const std::uint32_t under = background[std::size_t((y + py) * bw + x + px)];
          const std::uint32_t seen = window[std::size_t((y + py) * width + x + px)];
          for (int shift : {0, 8, 16}) {
            const int expected = channel(source, shift) + (255 - alpha) * channel(under, shift) / 255;
            cost += std::abs(channel(seen, shift) - expected);
          }
        }
      if (bestCost < 0 || cost < bestCost) bestCost = cost, best = {x + w / 2, y + h / 2};
    }
  return best;
}

class VST3EditorX11Test : public VST3BundleTest {
 protected:
  bool PumpUntil(VST3TestHost::CPlugFrame& frame, const std::function<bool()>& done, int rounds = 300) {
    return frame.PollUntil(done, rounds);
  }
  // The pointer moved or pressed by xdotool, then the editor served a few rounds.
  void Pointer(VST3TestHost::CPlugFrame& frame, const std::string& action) {
    ASSERT_EQ(std::system(("xdotool " + action).c_str()), 0) << action;
    PumpUntil(
        frame, [] { return false; }, 5);
  }
  // The editor attached to a host window of its size and painted there.
  void Open(bool contextRunLoop = false, const std::vector<char>* state = nullptr) {
    plugin = NewPlugin(contextRunLoop);
    ASSERT_TRUE(plugin->Start(kRate, kBlock));
    // A project's state reaches the instance before its editor opens.
    if (state) {
      ASSERT_EQ(plugin->SetState(*state), kResultOk);
    }
    view = plugin->Controller()->createView(ViewType::kEditor);
    ASSERT_NE(view, nullptr);
    frame = new VST3TestHost::CPlugFrame();
    ViewRect size;
    ASSERT_EQ(view->getSize(&size), kResultOk);
    width = size.getWidth(), height = size.getHeight();
    ASSERT_EQ(view->setFrame(frame), kResultOk);
    host = std::make_unique<CHostWindow>(width, height);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(host->Id()), kPlatformTypeX11EmbedWindowID), kResultOk);
    // The window is blank before the skin's first paint, whose background shows in its corner.
    const std::uint32_t panel = BackgroundAt(1, 2, height - 2);
    ASSERT_TRUE(PumpUntil(*frame, [&] {
      const std::vector<std::uint32_t> pixels = host->Pixels(width, height);
      return !pixels.empty() && pixels[std::size_t(width * (height - 2) + 2)] == panel;
    })) << "the editor paints its window";
  }
  void TearDown() override { Close(); }
  // The editor removed and released, then its instance and the host's window.
  void Close() {
    if (view) {
      view->removed();
      view->setFrame(nullptr);
      view->release();
    }
    if (frame) frame->release();
    view = nullptr;
    frame = nullptr;
    plugin.reset();
    host.reset();
  }
  // Pixels after the host set a parameter, once they changed from before (or after a while).
  std::vector<std::uint32_t> Automate(ParamID id, ParamValue value,
                                      const std::vector<std::uint32_t>& before) {
    plugin->Controller()->setParamNormalized(id, value);
    std::vector<std::uint32_t> after;
    PumpUntil(*frame, [&] {
      after = host->Pixels(width, height);
      return after != before;
    });
    return after;
  }

  // Where the knob of a parameter is, found where the host's automation from its top to its
  // bottom changed the picture (its value text lies under it: the upper third of what changed
  // is the knob); the parameter is left at its bottom.
  Point KnobAtItsBottom(ParamID id) {
    const Rect changed = ChangedByAutomation(id);
    if (changed.right < changed.left) return {};
    return {(changed.left + changed.right) / 2, changed.upper + (changed.lower - changed.upper) / 3};
  }
  struct Rect {
    int left, right, upper, lower;
  };
  // The window once what was pending is drawn (the last gesture's value text, say): two grabs a
  // few served rounds apart agree, so that only the automation that follows changes it.
  std::vector<std::uint32_t> Settled() {
    std::vector<std::uint32_t> last = host->Pixels(width, height);
    PumpUntil(*frame, [&] {
      PumpUntil(
          *frame, [] { return false; }, 3);
      std::vector<std::uint32_t> now = host->Pixels(width, height);
      const bool same = now == last;
      last = std::move(now);
      return same;
    });
    return last;
  }
  // Where the control of a parameter is: the largest group of pixels that changed in the window
  // when the host's automation took the parameter from its top to its bottom, where it is left.
  // A parameter may change a display elsewhere too (the algorithm the latency shown under it),
  // which the core's idle cycle redraws before or after either picture is taken.
  Rect ChangedByAutomation(ParamID id) {
    const std::vector<std::uint32_t> top = Automate(id, 1.0, Settled());
    const std::vector<std::uint32_t> bottom = Automate(id, 0.0, top);
    std::vector<int> group(top.size(), -1);  // -1: unchanged or not yet grouped
    for (std::size_t i = 0; i < top.size(); ++i)
      if (top[i] != bottom[i]) group[i] = 0;
    Rect best{width, -1, height, -1};
    std::size_t bestCount = 0;
    for (int start = 0, groups = 0; start < int(group.size()); ++start) {
      if (group[std::size_t(start)] != 0) continue;
      const Rect r = Group(group, start, ++groups, bestCount);
      if (r.right >= 0) best = r;
    }
    EXPECT_GE(best.right, best.left) << "the control shows its parameter";
    return best;
  }
  // Marks `mark` on the changed pixels joined to `start` (gaps of a few pixels, as between a
  // knob and its value text, join); returns their bounds when they outnumber `largest`.
  Rect Group(std::vector<int>& group, int start, int mark, std::size_t& largest) {
    constexpr int kGap = 16;
    Rect r{width, -1, height, -1};
    std::vector<int> open = {start};
    group[std::size_t(start)] = mark;
    std::size_t count = 0;
    while (!open.empty()) {
      const int at = open.back(), x = at % width, y = at / width;
      open.pop_back();
      ++count;
      r.left = std::min(r.left, x), r.right = std::max(r.right, x), r.upper = std::min(r.upper, y),
      r.lower = std::max(r.lower, y);
      for (int ny = std::max(0, y - kGap); ny <= std::min(height - 1, y + kGap); ++ny)
        for (int nx = std::max(0, x - kGap); nx <= std::min(width - 1, x + kGap); ++nx)
          if (group[std::size_t(ny * width + nx)] == 0) {
            group[std::size_t(ny * width + nx)] = mark;
            open.push_back(ny * width + nx);
          }
    }
    if (count <= largest) return {width, -1, height, -1};
    largest = count;
    return r;
  }
  // The values of the host's perform calls for one parameter since the calls were cleared.
  std::vector<ParamValue> Performed(ParamID id) {
    std::vector<ParamValue> values;
    for (const auto& call : plugin->Handler().Calls())
      if (call.kind == CComponentHandler::kPerform && call.id == id) values.push_back(call.value);
    return values;
  }

  std::unique_ptr<CPlugin> plugin;
  IPlugView* view = nullptr;
  VST3TestHost::CPlugFrame* frame = nullptr;
  std::unique_ptr<CHostWindow> host;
  int width = 0, height = 0;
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
  EXPECT_EQ(frame->TimerCount(), 0u) << "the loop's timer descriptor wakes the host for its timers";
  ASSERT_TRUE(PumpUntil(*frame, [&] { return host.Children().size() == 1; }))
      << "the editor is the host window's child";

  const int w = size.getWidth(), h = size.getHeight();
  const std::uint32_t kPanel = BackgroundAt(1, 2, h - 2);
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

TEST_F(VST3EditorX11Test, EveryKnobDraggedIsOneEditOfItsParameter) {
  ASSERT_NO_FATAL_FAILURE(Open());
  IEditController* controller = plugin->Controller();
  int knobs = 0;
  for (int32 index = 0; index < kInputs; ++index) {
    ParameterInfo info{};
    ASSERT_EQ(controller->getParameterInfo(index, info), kResultOk);
    // Switches, lists and the bypass button take clicks, not drags.
    if (info.stepCount != 0 || (info.flags & ParameterInfo::kIsReadOnly)) continue;
    SCOPED_TRACE(Text(info.title));
    ++knobs;
    Point knob;
    ASSERT_NO_FATAL_FAILURE(knob = KnobAtItsBottom(info.id));
    const int x = knob.x, y = knob.y;
    plugin->Handler().ClearCalls();
    Pointer(*frame, "mousemove " + std::to_string(x) + " " + std::to_string(y));
    Pointer(*frame, "mousedown 1");
    for (int step = 1; step <= 2; ++step)
      Pointer(*frame, "mousemove " + std::to_string(x) + " " + std::to_string(y - 20 * step));
    Pointer(*frame, "mouseup 1");
    // The release has reached the editor once the edit ends; on a loaded machine that takes
    // more than the few rounds a pointer action pumps.
    PumpUntil(*frame, [&] {
      for (const auto& call : plugin->Handler().Calls())
        if (call.kind == CComponentHandler::kEnd && call.id == info.id) return true;
      return false;
    });
    int begins = 0, performs = 0, ends = 0, others = 0;
    ParamValue last = 0;
    for (const auto& call : plugin->Handler().Calls()) {
      if (call.kind != CComponentHandler::kBegin && call.kind != CComponentHandler::kPerform &&
          call.kind != CComponentHandler::kEnd)
        continue;
      if (call.id != info.id) {
        ++others;
        continue;
      }
      begins += call.kind == CComponentHandler::kBegin;
      ends += call.kind == CComponentHandler::kEnd;
      if (call.kind == CComponentHandler::kPerform) ++performs, last = call.value;
    }
    EXPECT_EQ(begins, 1);
    EXPECT_GT(performs, 0);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(others, 0) << "no other parameter moved";
    EXPECT_GT(last, 0.0) << "dragged up from its bottom";
  }
  EXPECT_GE(knobs, 8);
}

// A musician's resolution: dragged down one pixel at a time, a knob goes from its top to its
// bottom within 240 pixels in steps no larger than a fine adjustment of its unit, whatever its
// picture's frame count; Ctrl+click puts it back to its default.
TEST_F(VST3EditorX11Test, AKnobsTravelIsFineGrainedAndCtrlClickResetsIt) {
  ASSERT_NO_FATAL_FAILURE(Open());
  const struct {
    ParamID id;
    double min, max, largestStep;  // in the parameter's unit
  } knobs[] = {{kOutputGain, -18, 18, 0.2}, {11, -24, 24, 0.2}, {2, 0, 2000, 10}};
  for (const auto& k : knobs) {
    SCOPED_TRACE(k.id);
    Point knob;
    ASSERT_NO_FATAL_FAILURE(knob = KnobAtItsBottom(k.id));
    Automate(k.id, 1.0, host->Pixels(width, height));
    plugin->Handler().ClearCalls();
    Pointer(*frame, "mousemove " + std::to_string(knob.x) + " " + std::to_string(knob.y));
    Pointer(*frame, "mousedown 1");
    int pixels = 0;
    while (pixels < 260 && (Performed(k.id).empty() || Performed(k.id).back() > 0.0))
      Pointer(*frame, "mousemove " + std::to_string(knob.x) + " " + std::to_string(knob.y + ++pixels));
    Pointer(*frame, "mouseup 1");
    const std::vector<ParamValue> values = Performed(k.id);
    ASSERT_FALSE(values.empty());
    EXPECT_DOUBLE_EQ(values.back(), 0.0) << "the whole travel";
    EXPECT_LE(pixels, 241);
    EXPECT_GE(pixels, 200) << "no coarser than about 200 pixels for the travel";
    double largest = (1.0 - values.front()) * (k.max - k.min);
    for (std::size_t i = 1; i < values.size(); ++i)
      largest = std::max(largest, (values[i - 1] - values[i]) * (k.max - k.min));
    EXPECT_LE(largest, k.largestStep + 1e-9);
    std::printf("knob %u: %d pixels, %zu steps, largest %.3f\n", unsigned(k.id), pixels, values.size(),
                largest);

    // From its top, so that the reset is a change whatever the default.
    Pointer(*frame, "mousemove " + std::to_string(knob.x) + " " + std::to_string(knob.y));
    Automate(k.id, 1.0, host->Pixels(width, height));
    plugin->Handler().ClearCalls();
    Pointer(*frame, "keydown ctrl");
    Pointer(*frame, "click 1");
    Pointer(*frame, "keyup ctrl");
    PumpUntil(*frame, [&] { return !Performed(k.id).empty(); });
    const std::vector<ParamValue> reset = Performed(k.id);
    ASSERT_FALSE(reset.empty()) << "Ctrl+click reaches the control";
    ParameterInfo info{};
    for (int32 i = 0; i < kInputs; ++i)
      if (plugin->Controller()->getParameterInfo(i, info) == kResultOk && info.id == k.id) break;
    EXPECT_NEAR(reset.back(), info.defaultNormalizedValue, 1e-9) << "back to its default";
  }
}

TEST_F(VST3EditorX11Test, TheAboutBoxOpensFromItsButtonAndAClickClosesIt) {
  ASSERT_NO_FATAL_FAILURE(Open());
  const Point about = FindPicture(host->Pixels(width, height), width, height, "images/button_about_1x.png");
  ASSERT_GE(about.x, 0);
  // The box is modal: the editor's loop runs inside it until it closes, so the click that closes
  // it comes from another thread, once the box's window is there.
  int closer = -1;
  std::atomic<bool> closerDone{false};
  std::thread closing([&] {
    closer = std::system(
        "timeout 20 xdotool search --sync --onlyvisible --name '^About SOLVARA' "
        "mousemove --window %1 40 40 click 1 >/dev/null");
    closerDone = true;
  });
  Pointer(*frame, "mousemove " + std::to_string(about.x) + " " + std::to_string(about.y));
  Pointer(*frame, "click 1");
  // The About action runs from the editor's queue: the editor is served, the box opened and
  // waited in, until the closer is done (a loaded machine may take a while to bring the click).
  PumpUntil(
      *frame, [&] { return closerDone.load(); }, 3000);
  closing.join();
  EXPECT_EQ(closer, 0) << "the About box opened";
  EXPECT_NE(std::system("xdotool search --onlyvisible --name '^About SOLVARA' >/dev/null"), 0)
      << "and closed";
  // Served again: a knob still follows the host.
  const std::vector<std::uint32_t> before = host->Pixels(width, height);
  const ParamValue gain = plugin->Controller()->getParamNormalized(kOutputGain);
  EXPECT_NE(Automate(kOutputGain, gain > 0.5 ? 0.0 : 1.0, before), before) << "the editor is served again";
}

// Without a window manager the About box opens centred over the editor, takes the keyboard,
// and Escape closes it.
TEST_F(VST3EditorX11Test, TheAboutBoxOpensCentredOverTheEditorAndEscapeClosesIt) {
  ASSERT_NO_FATAL_FAILURE(Open());
  const Point about = FindPicture(host->Pixels(width, height), width, height, "images/button_about_1x.png");
  ASSERT_GE(about.x, 0);
  std::string geometry;
  int closer = -1;
  std::atomic<bool> closerDone{false};
  std::thread closing([&] {
    // Where the box is, then Escape once the box has the keyboard (asked until it has).
    if (std::FILE* out = popen("timeout 20 xdotool search --sync --onlyvisible --name '^About SOLVARA' "
                               "getwindowgeometry --shell %1",
                               "r")) {
      char line[256];
      while (std::fgets(line, sizeof line, out)) geometry += line;
      pclose(out);
    }
    // A box that does not go is closed by a click, so that the editor's loop comes back.
    closer = std::system(
        "id=$(xdotool search --onlyvisible --name '^About SOLVARA' | head -1); n=0; "
        "while [ \"$(xdotool getwindowfocus)\" != \"$id\" ] && [ $n -lt 2000 ]; do n=$((n+1)); done; "
        "[ $n -lt 2000 ] && xdotool key Escape; m=0; "
        "while xdotool search --onlyvisible --name '^About SOLVARA' >/dev/null && [ $m -lt 500 ]; do "
        "m=$((m+1)); done; "
        "[ $n -lt 2000 ] && [ $m -lt 500 ] || { xdotool mousemove --window $id 40 40 click 1; false; }");
    closerDone = true;
  });
  Pointer(*frame, "mousemove " + std::to_string(about.x) + " " + std::to_string(about.y));
  Pointer(*frame, "click 1");
  PumpUntil(
      *frame, [&] { return closerDone.load(); }, 3000);
  closing.join();
  const auto value = [&](const char* key) {
    const std::size_t at = geometry.find(std::string(key) + "=");
    return at == std::string::npos ? -100000 : std::atoi(geometry.c_str() + at + std::strlen(key) + 1);
  };
  ASSERT_GT(value("WIDTH"), 0) << "the About box opened: " << geometry;
  EXPECT_NEAR(value("X") + value("WIDTH") / 2, width / 2, 1) << geometry;
  EXPECT_NEAR(value("Y") + value("HEIGHT") / 2, height / 2, 1) << geometry;
  EXPECT_EQ(closer, 0) << "the box took the keyboard and Escape closed it";
}

// A state that zooms the skin resizes the editor in the host's window: the view asks the frame
// it was given for each new size; the first size, settled before the frame came, was getSize's.
// While the host watches the editor's loop, the plug-in's periodic work (here a latency change
// told to the host) runs on that loop's timer, not on a wake of its own; its own host timer comes
// back when the editor goes. Nor does the view's sweep for events Xlib read outside a round wake
// the host: it is a tick of the loop, in the rounds of the others.
TEST_F(VST3EditorX11Test, WhileTheEditorIsOpenThePeriodicWorkRunsOnItsLoop) {
  Open(true);
  EXPECT_EQ(plugin->Context().TimerCount(), 0u) << "no host timer of its own";
  EXPECT_EQ(frame->TimerCount(), 0u) << "nor one of the view's";
  const ParamValue initial = plugin->Controller()->getParamNormalized(kAlgorithm);
  const auto changeAlgorithm = [&](ParamValue value) {
    CParameterChanges changes;
    changes.Add(kAlgorithm, 0, value);
    Blocks blocks;
    blocks.Run(*plugin, kBlock, &changes);
    for (int b = 0; b < 3; ++b) blocks.Run(*plugin, kBlock);
  };
  const auto restarts = [&] {
    int count = 0;
    for (const auto& call : plugin->Handler().Calls())
      if (call.kind == CComponentHandler::kRestart && call.flags == kLatencyChanged &&
          call.thread == std::this_thread::get_id())
        ++count;
    return count;
  };
  plugin->Handler().ClearCalls();
  changeAlgorithm(0.0);
  EXPECT_TRUE(PumpUntil(*frame, [&] { return restarts() == 1; }));

  ASSERT_EQ(view->removed(), kResultOk);
  EXPECT_EQ(plugin->Context().TimerCount(), 1u) << "the host timer is back";
  changeAlgorithm(initial);
  for (int round = 0; round < 1000 && restarts() < 2; ++round) {
    plugin->Context().FireTimers();
    std::this_thread::yield();
  }
  EXPECT_EQ(restarts(), 2);
}

TEST_F(VST3EditorX11Test, ASkinZoomFromTheStateIsAskedOfTheFrame) {
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_TRUE(frame->Resizes().empty()) << "the size the host had from getSize before setFrame";
  std::vector<char> chunk;
  ASSERT_EQ(plugin->GetState(chunk), kResultOk);
  const std::string state(chunk.data() + 4);
  const std::string key = "skinZoom=\"";
  const std::size_t at = state.find(key);
  ASSERT_NE(at, std::string::npos) << state;
  const std::size_t value = at + key.size();
  const auto zoomed = [&](const std::string& zoom) {
    std::string text = state;
    text.replace(value, text.find('"', value) - value, zoom);
    std::vector<char> bytes(4);
    const auto length = std::uint32_t(text.size() + 1);
    std::memcpy(bytes.data(), &length, 4);
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
  };
  const struct {
    const char* zoom;
    int width, height;
  } steps[] = {{"1.5", width * 3 / 2, height * 3 / 2}, {"1", width, height}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.zoom);
    const std::size_t before = frame->Resizes().size();
    ASSERT_EQ(plugin->SetState(zoomed(step.zoom)), kResultOk);
    ASSERT_TRUE(PumpUntil(*frame, [&] { return frame->Resizes().size() > before; })) << "the frame is asked";
    const ViewRect asked = frame->Resizes().back();
    EXPECT_NEAR(asked.getWidth(), step.width, 1);
    EXPECT_NEAR(asked.getHeight(), step.height, 1);
    ViewRect size;
    ASSERT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(size.getWidth(), asked.getWidth()) << "getSize agrees";
    EXPECT_EQ(size.getHeight(), asked.getHeight());
  }
  std::vector<std::uint32_t> pixels = host->Pixels(width, height);
  WritePng(pixels, width, height, "editor-zoom-back.png");
}

TEST_F(VST3EditorX11Test, AKeyHeldOnTheOnScreenKeyboardSoundsThroughTheBundle) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_EQ(plugin->Controller()->getParamNormalized(kKeyboardMode), 0.0) << "the keyboard plays: GUI mode";
  const Point key =
      FindPicture(host->Pixels(width, height), width, height, "Keyboard/1x/SVFR_Kybd_C_Off.png");
  ASSERT_GE(key.x, 0);
  // The voice alone: the vocoder has no carrier to shape yet.
  Blocks blocks;
  const auto loudest = [&](int count) {
    float peak = 0;
    for (int b = 0; b < count; ++b) {
      EXPECT_EQ(blocks.Run(*plugin, kBlock), kResultOk);
      peak = std::max(peak, blocks.Peak());
    }
    return peak;
  };
  const float silent = loudest(40);
  // Low on the white key, below the black ones beside it.
  const auto underPointer = [&] {
    return host->Pixels(width, height)[std::size_t((key.y + 25) * width + key.x)];
  };
  Pointer(*frame, "mousemove " + std::to_string(key.x) + " " + std::to_string(key.y + 25));
  const std::uint32_t released = underPointer();
  Pointer(*frame, "mousedown 1");
  // The click has reached the editor once the key is drawn down; on a loaded machine that takes
  // more than the few rounds a pointer action pumps.
  ASSERT_TRUE(PumpUntil(*frame, [&] { return underPointer() != released; })) << "the key is drawn down";
  const float held = loudest(40);
  Pointer(*frame, "mouseup 1");
  EXPECT_LT(silent, 1e-4f);
  EXPECT_GT(held, 1e-2f) << "the key's note is the carrier: " << silent << " without, " << held << " with it";
}

// Every gesture a musician makes in the editor, through the real window: each change of a value
// lies between a begin and its end, and each gesture is one begin, its changes and one end.
class VST3EditorGesturesX11Test : public VST3EditorX11Test {
 protected:
  struct Gestures {
    int brackets = 0;  // begin ... end pairs of the parameter
    int changing = 0;  // of them, those with a change
    int performs = 0;  // changes of the parameter
    int outside = 0;   // changes of it outside any bracket
    int others = 0;    // edits of other parameters
    ParamValue last = -1;
  };
  Gestures Of(ParamID id) {
    Gestures g;
    bool open = false, changed = false;
    for (const auto& call : plugin->Handler().Calls()) {
      if (call.kind != CComponentHandler::kBegin && call.kind != CComponentHandler::kPerform &&
          call.kind != CComponentHandler::kEnd)
        continue;
      if (call.id != id) {
        ++g.others;
        continue;
      }
      if (call.kind == CComponentHandler::kBegin) open = true, changed = false;
      if (call.kind == CComponentHandler::kPerform) {
        ++g.performs, g.last = call.value;
        if (open)
          changed = true;
        else
          ++g.outside;
      }
      if (call.kind == CComponentHandler::kEnd && open) {
        open = false;
        ++g.brackets;
        g.changing += changed;
      }
    }
    return g;
  }
  // The parameter's calls as the host saw them ("b p e"), for the failure messages.
  std::string Sequence(ParamID id) {
    std::string text;
    for (const auto& call : plugin->Handler().Calls())
      if (call.id == id && call.kind <= CComponentHandler::kEnd)
        text += call.kind == CComponentHandler::kBegin     ? "b "
                : call.kind == CComponentHandler::kPerform ? "p "
                                                           : "e ";
    return text;
  }
  bool Ended(ParamID id, int brackets = 1) {
    return PumpUntil(*frame, [&] { return Of(id).brackets >= brackets; });
  }
  // The knob of a parameter: the upper third of where host automation changes the picture.
  Point KnobOf(ParamID id) { return KnobAtItsBottom(id); }
  void MoveTo(Point p) { Pointer(*frame, "mousemove " + std::to_string(p.x) + " " + std::to_string(p.y)); }
  void Drag(Point from, int up) {
    MoveTo(from);
    Pointer(*frame, "mousedown 1");
    Pointer(*frame, "mousemove " + std::to_string(from.x) + " " + std::to_string(from.y - up / 2));
    Pointer(*frame, "mousemove " + std::to_string(from.x) + " " + std::to_string(from.y - up));
    Pointer(*frame, "mouseup 1");
  }
  // A double click as a user makes it: two clicks in quick succession, the pointer still.
  void DoubleClick() { Pointer(*frame, "click --repeat 2 --delay 60 1"); }
  // Whether the fine-edit dialog of the parameter (titled by its name) is on the screen.
  bool DialogShown(ParamID id) {
    ParameterInfo info{};
    plugin->Controller()->getParameterInfo(int32(id), info);
    return std::system(
               ("xdotool search --onlyvisible --name '^" + Text(info.title) + "' >/dev/null 2>&1").c_str()) ==
           0;
  }
};

TEST_F(VST3EditorGesturesX11Test, EveryGestureIsOneEditOfItsParameter) {
  ASSERT_NO_FATAL_FAILURE(Open());
  IEditController* controller = plugin->Controller();
  const Point knob = KnobOf(kMixVoiceLevel);
  ASSERT_GE(knob.x, 0) << "the knob shows its parameter";
  const auto oneGesture = [&](const char* what) {
    SCOPED_TRACE(what);
    const Gestures g = Of(kMixVoiceLevel);
    EXPECT_EQ(g.outside, 0) << "every change between a begin and its end: " << Sequence(kMixVoiceLevel);
    EXPECT_EQ(g.changing, 1) << "one gesture with changes: " << Sequence(kMixVoiceLevel);
    EXPECT_GT(g.performs, 0);
    EXPECT_EQ(g.others, 0) << "no other parameter moved";
  };

  plugin->Handler().ClearCalls();
  Drag(knob, 30);
  ASSERT_TRUE(Ended(kMixVoiceLevel));
  oneGesture("drag");
  EXPECT_GT(controller->getParamNormalized(kMixVoiceLevel), 0.0);

  // Three notches in a burst, then quiet: one edit, ended by the quiet.
  plugin->Handler().ClearCalls();
  MoveTo(knob);
  Pointer(*frame, "click --repeat 3 --delay 30 4");
  ASSERT_TRUE(Ended(kMixVoiceLevel));
  oneGesture("wheel burst");
  EXPECT_EQ(Of(kMixVoiceLevel).performs, 3);

  // The knob took the keyboard with the click: a key step is one edit too.
  plugin->Handler().ClearCalls();
  Pointer(*frame, "key Up");
  ASSERT_TRUE(Ended(kMixVoiceLevel));
  oneGesture("key");

  // A right click resets: back to the default, one edit.
  plugin->Handler().ClearCalls();
  MoveTo({knob.x, knob.y + 8});
  Pointer(*frame, "click 3");
  ASSERT_TRUE(Ended(kMixVoiceLevel));
  oneGesture("reset");
  EXPECT_DOUBLE_EQ(controller->getParamNormalized(kMixVoiceLevel), 0.0) << "MIX VOICE's default is 0";

  // A typed value, committed by Enter and by a click elsewhere, in the dialog a double click or
  // the "E" key opens: the value is one edit.
  const struct {
    const char* what;
    bool byKey;
    const char* typed;
    const char* commit;
    ParamValue expected;
  } typed[] = {{"typed, Enter", false, "0.5", "key Return", 0.5},
               {"typed, click away", false, "0.25", "mousemove 4 4 click 1", 0.25},
               {"E key, typed, Enter", true, "0.75", "key Return", 0.75}};
  for (const auto& t : typed) {
    SCOPED_TRACE(t.what);
    MoveTo({knob.x, knob.y - 8});
    if (t.byKey) Pointer(*frame, "click 1");  // the knob takes the keyboard
    plugin->Handler().ClearCalls();
    if (t.byKey)
      Pointer(*frame, "key e");
    else
      DoubleClick();
    ASSERT_TRUE(PumpUntil(*frame, [&] { return DialogShown(kMixVoiceLevel); })) << "the dialog opens";
    Pointer(*frame, "key ctrl+a");
    Pointer(*frame, std::string("type ") + t.typed);
    Pointer(*frame, t.commit);
    ASSERT_TRUE(PumpUntil(*frame, [&] { return !DialogShown(kMixVoiceLevel); })) << "and closes";
    PumpUntil(*frame, [&] { return Of(kMixVoiceLevel).changing > 0; });
    const Gestures g = Of(kMixVoiceLevel);
    EXPECT_EQ(g.outside, 0) << "every change between a begin and its end: " << Sequence(kMixVoiceLevel);
    EXPECT_EQ(g.changing, 1) << "the value is one gesture: " << Sequence(kMixVoiceLevel);
    EXPECT_EQ(g.performs, 1);
    EXPECT_NEAR(controller->getParamNormalized(kMixVoiceLevel), t.expected, 1e-6);
  }

  // A choice from a control's menu: ALGORITHM's second entry by the keys (the menu opens with
  // none highlighted), one edit.
  const Point algorithm = KnobOf(kAlgorithm);
  ASSERT_GE(algorithm.x, 0);
  plugin->Handler().ClearCalls();
  X11Testing::CUser user;
  bool shown = false;
  X11Testing::ClickAndPlay(
      host->Id(), algorithm.x, algorithm.y,
      [&] {
        shown = user.NextMapped(true) != 0;
        if (shown) (void)std::system("xdotool key Down Down Return");
      },
      [&](const std::function<bool()>& done) { return PumpUntil(*frame, done, 3000); });
  ASSERT_TRUE(shown) << "the menu opens";
  ASSERT_TRUE(Ended(kAlgorithm)) << Sequence(kAlgorithm);
  PumpUntil(
      *frame, [] { return false; }, 10);
  const Gestures menu = Of(kAlgorithm);
  EXPECT_EQ(menu.outside, 0) << "menu: " << Sequence(kAlgorithm);
  EXPECT_EQ(menu.changing, 1) << "menu: " << Sequence(kAlgorithm);
  EXPECT_EQ(menu.performs, 1) << "menu: " << Sequence(kAlgorithm);
  EXPECT_EQ(menu.others, 0) << "menu";
  EXPECT_GT(controller->getParamNormalized(kAlgorithm), 0.0) << "the next algorithm";

  // The list opened again and left with Escape changes nothing, and the host, whose touch and
  // latch modes would record a begin and an end, hears nothing of it.
  plugin->Handler().ClearCalls();
  bool again = false;
  X11Testing::ClickAndPlay(
      host->Id(), algorithm.x, algorithm.y,
      [&] {
        again = user.NextMapped(true) != 0;
        if (again) (void)std::system("xdotool key Escape");
      },
      [&](const std::function<bool()>& done) { return PumpUntil(*frame, done, 3000); });
  ASSERT_TRUE(again) << "the menu opens";
  PumpUntil(
      *frame, [] { return false; }, 20);
  EXPECT_EQ(Sequence(kAlgorithm), "") << "a list left with Escape reaches the host not at all";

  // Ctrl+click, the default skin's reset: back to the default, one edit.
  plugin->Handler().ClearCalls();
  MoveTo({knob.x, knob.y + 4});
  Pointer(*frame, "keydown ctrl click 1 keyup ctrl");
  ASSERT_TRUE(Ended(kMixVoiceLevel));
  oneGesture("Ctrl+click");
  EXPECT_DOUBLE_EQ(controller->getParamNormalized(kMixVoiceLevel), 0.0);
}

// Undo after two edits puts back the value before the second, Redo the second, each as one edit
// the host sees.
TEST_F(VST3EditorGesturesX11Test, UndoAndRedoRestoreTheValueBeforeAndAfterTheLastEdit) {
  ASSERT_NO_FATAL_FAILURE(Open());
  IEditController* controller = plugin->Controller();
  const Point knob = KnobOf(kMixVoiceLevel);
  ASSERT_GE(knob.x, 0);
  // Each icon is whole only while there is something to take back: looked for once it is.
  const auto locate = [&](const char* picture) {
    return FindPicture(host->Pixels(width, height), width, height, picture);
  };
  const ParamValue start = controller->getParamNormalized(kMixVoiceLevel);
  plugin->Handler().ClearCalls();
  Drag(knob, 20);
  ASSERT_TRUE(Ended(kMixVoiceLevel, 1));
  const ParamValue first = controller->getParamNormalized(kMixVoiceLevel);
  Drag({knob.x, knob.y + 8}, 20);  // away from the first press: no double click
  ASSERT_TRUE(Ended(kMixVoiceLevel, 2));
  const ParamValue second = controller->getParamNormalized(kMixVoiceLevel);
  ASSERT_GT(second, first);
  Point undo;
  for (const auto& [picture, expected, what] : {std::tuple{"images/button_undo_1x.png", first, "undo"},
                                                std::tuple{"images/button_redo_1x.png", second, "redo"}}) {
    SCOPED_TRACE(what);
    const Point button = locate(picture);
    ASSERT_GE(button.x, 0);
    if (undo.x < 0) undo = button;
    plugin->Handler().ClearCalls();
    MoveTo(button);
    Pointer(*frame, "click 1");
    EXPECT_TRUE(PumpUntil(*frame, [&] { return Of(kMixVoiceLevel).changing == 1; }));
    EXPECT_NEAR(controller->getParamNormalized(kMixVoiceLevel), expected, 1e-9);
    EXPECT_EQ(Of(kMixVoiceLevel).outside, 0) << "the host sees the restored value as an edit";
  }
  // A double click on Undo is two clicks of an action button: both edits are undone.
  plugin->Handler().ClearCalls();
  MoveTo(undo);
  DoubleClick();
  EXPECT_TRUE(PumpUntil(*frame, [&] { return Of(kMixVoiceLevel).changing == 2; }))
      << Sequence(kMixVoiceLevel);
  EXPECT_NEAR(controller->getParamNormalized(kMixVoiceLevel), start, 1e-9);
  EXPECT_EQ(Of(kMixVoiceLevel).outside, 0);
}

// A double click on a switch is two clicks: it steps twice, each step one edit, and the pointer
// that never moved is still over the switch for the second.
TEST_F(VST3EditorGesturesX11Test, ADoubleClickOnASwitchStepsItTwice) {
  ASSERT_NO_FATAL_FAILURE(Open());
  IEditController* controller = plugin->Controller();
  for (const auto& [id, what] : {std::pair{kKeyboardMode, "KEYBOARD MODE"}, std::pair{kBypass, "ACTIVE"}}) {
    SCOPED_TRACE(what);
    const Point at = KnobOf(id);
    ASSERT_GE(at.x, 0) << "the switch shows its parameter";
    const ParamValue before = controller->getParamNormalized(id);
    MoveTo(at);
    plugin->Handler().ClearCalls();
    DoubleClick();
    ASSERT_TRUE(Ended(id, 2)) << "two steps: " << Sequence(id);
    PumpUntil(
        *frame, [] { return false; }, 10);
    const Gestures g = Of(id);
    EXPECT_EQ(g.changing, 2) << Sequence(id);
    EXPECT_EQ(g.outside, 0) << Sequence(id);
    EXPECT_EQ(g.others, 0);
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(id), before) << "a two-state switch is back";
  }
}

// The KEYS range chosen from its menu is part of the instance's state: a new instance given
// that state opens its editor on the same range.
TEST_F(VST3EditorGesturesX11Test, ANewInstanceGivenTheStateShowsTheSameKeysRange) {
  ASSERT_NO_FATAL_FAILURE(Open());
  // The KEYS field where the default skin's fixed layout puts it, its text beside the arrow.
  const Point keys{238, 359};
  const auto field = [&] {
    const std::vector<std::uint32_t> pixels = host->Pixels(width, height);
    std::vector<std::uint32_t> part;
    for (int y = keys.y - 8; y <= keys.y + 8; ++y)
      for (int x = keys.x - 70; x <= keys.x + 50; ++x) part.push_back(pixels[std::size_t(y * width + x)]);
    return part;
  };
  const std::vector<std::uint32_t> first = field();
  X11Testing::CUser user;
  bool shown = false;
  X11Testing::ClickAndPlay(
      host->Id(), keys.x, keys.y,
      [&] {
        shown = user.NextMapped(true) != 0;
        if (shown) (void)std::system("xdotool key Down Return");  // the lowest range
      },
      [&](const std::function<bool()>& done) { return PumpUntil(*frame, done, 3000); });
  ASSERT_TRUE(shown) << "the KEYS menu opens";
  std::vector<std::uint32_t> chosen;
  ASSERT_TRUE(PumpUntil(*frame, [&] {
    chosen = field();
    return chosen != first;
  })) << "the field shows another range";
  WritePng(host->Pixels(width, height), width, height, "keys-range-chosen.png");
  std::vector<char> state;
  ASSERT_EQ(plugin->GetState(state), kResultOk);
  Close();

  ASSERT_NO_FATAL_FAILURE(Open(false, &state));
  WritePng(host->Pixels(width, height), width, height, "keys-range-restored.png");
  EXPECT_TRUE(PumpUntil(*frame, [&] { return field() == chosen; })) << "the new instance shows the range";
}

// A host's note in GUI mode is dropped; the KEYBOARD MODE switch lights for a moment to say why,
// though the filter raises its trigger for one refresh only, the blocks run back to back
// before the editor is served at all.
TEST_F(VST3EditorX11Test, AHostsNoteInGUIModeFlashesTheKeyboardModeSwitchForAMoment) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_EQ(plugin->Controller()->getParamNormalized(kKeyboardMode), 0.0) << "GUI mode";
  const Rect mode = ChangedByAutomation(kKeyboardMode);
  ASSERT_GE(mode.right, mode.left);
  // Silent blocks, so that no meter moves, and the editor settled after them.
  Blocks blocks;
  std::fill(blocks.in.begin(), blocks.in.end(), 0.0f);
  for (int b = 0; b < 20; ++b) ASSERT_EQ(blocks.Run(*plugin, kBlock), kResultOk);
  frame->RunFor(std::chrono::milliseconds(300));
  const std::vector<std::uint32_t> before = host->Pixels(width, height);
  CEventList note;
  note.NoteOn(0, 0, 60, 0.9f);
  for (int b = 0; b < 20; ++b)
    ASSERT_EQ(blocks.Run(*plugin, kBlock, nullptr, b == 0 ? &note : nullptr), kResultOk);
  std::vector<std::uint32_t> lit;
  ASSERT_TRUE(PumpUntil(*frame, [&] {
    lit = host->Pixels(width, height);
    return lit != before;
  })) << "the switch lights";
  int changed = 0, outside = 0;
  Rect seen{width, -1, height, -1};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if (lit[std::size_t(y * width + x)] == before[std::size_t(y * width + x)]) continue;
      ++changed;
      seen = {std::min(seen.left, x), std::max(seen.right, x), std::min(seen.upper, y),
              std::max(seen.lower, y)};
      // The light's rim reaches a little beyond the switch's thumb and track.
      if (x < mode.left - 3 || x > mode.right + 3 || y < mode.upper - 3 || y > mode.lower + 3) ++outside;
    }
  SCOPED_TRACE("changed " + std::to_string(seen.left) + "-" + std::to_string(seen.right) + " x " +
               std::to_string(seen.upper) + "-" + std::to_string(seen.lower) + ", the switch " +
               std::to_string(mode.left) + "-" + std::to_string(mode.right) + " x " +
               std::to_string(mode.upper) + "-" + std::to_string(mode.lower));
  EXPECT_GT(changed, 200) << "a flash a musician sees";
  EXPECT_EQ(outside, 0) << "only the switch lights";
  EXPECT_EQ(plugin->Controller()->getParamNormalized(kKeyboardMode), 0.0) << "the mode stays";
  EXPECT_TRUE(PumpUntil(*frame, [&] { return host->Pixels(width, height) == before; }))
      << "the switch is drawn as before once the hold is over";
}

// A host window larger than the screen (an editor at a display scale of 2 on a small one): the
// part past the screen's edge has no pixels to read, and asking for them must not end the process.
TEST(VST3HostWindowX11Test, PixelsPastTheScreensEdgeReadAsNoneInsteadOfAnXError) {
  CHostWindow small(64, 48);
  if (!small.IsOpen()) GTEST_SKIP() << "no X server";
  EXPECT_TRUE(small.OnScreen(64, 48));
  EXPECT_EQ(small.Pixels(64, 48).size(), 64u * 48u);
  CHostWindow large(16000, 16000);
  EXPECT_FALSE(large.OnScreen(16000, 16000));
  EXPECT_TRUE(large.Pixels(16000, 16000).empty());
  EXPECT_EQ(large.Pixels(32, 32).size(), 32u * 32u) << "its part on the screen still reads";
}

}  // namespace
