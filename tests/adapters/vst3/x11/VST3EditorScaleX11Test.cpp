// The host's display scale through the bundle's editor view, in a host-style X window: a scale
// given before the view is attached opens the editor at it, one given after rescales it and asks
// the frame for the new size, the finer artwork is drawn pixel for pixel, the skin's own zoom
// multiplies the scale, and factors no display has are refused without any change.
#include <cairo.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "testing/vst3/VST3TestFrame.h"
#include "testing/vst3/VST3TestWindow.h"
#include "tests/adapters/vst3/VST3BundleFixture.h"
#include "tests/adapters/vst3/x11/SkinPictures.h"

using namespace VST3BundleTesting;

namespace {

int Channel(std::uint32_t colour, int shift) { return int((colour >> shift) & 0xFF); }

class VST3EditorScaleX11Test : public VST3BundleTest {
 protected:
  void SetUp() override {
    plugin = NewPlugin();
    ASSERT_TRUE(plugin->Start(kRate, kBlock));
    view = plugin->Controller()->createView(ViewType::kEditor);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->queryInterface(IPlugViewContentScaleSupport::iid, reinterpret_cast<void**>(&scaling)),
              kResultOk);
    ASSERT_NE(scaling, nullptr);
    frame = new VST3TestHost::CPlugFrame();
  }
  void TearDown() override {
    // The display scale is the module's: later tests start from 1 again.
    if (scaling) {
      scaling->setContentScaleFactor(1.0f);
      scaling->release();
    }
    if (view) {
      if (host) view->removed();
      view->setFrame(nullptr);
      view->release();
    }
    if (frame) frame->release();
    plugin.reset();
    host.reset();
  }
  bool PumpUntil(const std::function<bool()>& done, int rounds = 300) {
    return frame->PollUntil(done, rounds);
  }
  ViewRect Size() {
    ViewRect size;
    EXPECT_EQ(view->getSize(&size), kResultOk);
    return size;
  }
  // Attached to a host window of the view's size, until the skin's background shows in the
  // bottom-left corner as that scale's picture draws it.
  void Attach(int scale) {
    const ViewRect size = Size();
    width = size.getWidth(), height = size.getHeight();
    ASSERT_EQ(view->setFrame(frame), kResultOk);
    host = std::make_unique<CHostWindow>(width, height);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(host->Id()), kPlatformTypeX11EmbedWindowID), kResultOk);
    ASSERT_NO_FATAL_FAILURE(WaitForPaint(scale));
  }
  void WaitForPaint(int scale) {
    const std::uint32_t corner = BackgroundAt(scale, 2, height - 2);
    ASSERT_NE(corner, 0u);
    ASSERT_TRUE(PumpUntil([&] {
      pixels = host->Pixels(width, height);
      return !pixels.empty() && pixels[std::size_t(width * (height - 2) + 2)] == corner;
    })) << "the editor paints its window at "
        << scale << "x";
  }
  std::uint32_t At(int x, int y) const { return pixels[std::size_t(y * width + x)]; }
  // The header's accent line, one skin pixel high, crossed in the left margin: as many window
  // rows as the scale, each the picture's own pixel, between rows of another colour.
  void ExpectAccentLineRows(int scale) {
    constexpr int kLineTop = 48, kX = 3;
    const int top = kLineTop * scale, x = kX * scale;
    for (int y = top - 1; y <= top + scale; ++y)
      EXPECT_EQ(At(x, y), BackgroundAt(scale, x, y))
          << "row " << y << " drawn from the " << scale << "x picture";
    for (int y = top; y < top + scale; ++y) EXPECT_EQ(At(x, y), At(x, top)) << "row " << y;
    EXPECT_NE(At(x, top - 1), At(x, top));
    EXPECT_NE(At(x, top + scale), At(x, top));
  }

  std::unique_ptr<CPlugin> plugin;
  IPlugView* view = nullptr;
  IPlugViewContentScaleSupport* scaling = nullptr;
  VST3TestHost::CPlugFrame* frame = nullptr;
  std::unique_ptr<CHostWindow> host;
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
};

TEST_F(VST3EditorScaleX11Test, AScaleGivenBeforeTheViewIsAttachedOpensTheEditorAtIt) {
  const ViewRect unscaled = Size();
  ASSERT_GT(unscaled.getWidth(), 100);
  ASSERT_EQ(scaling->setContentScaleFactor(2.0f), kResultTrue);
  const ViewRect scaled = Size();
  EXPECT_NEAR(scaled.getWidth(), 2 * unscaled.getWidth(), 1) << "getSize reports the scaled size at once";
  EXPECT_NEAR(scaled.getHeight(), 2 * unscaled.getHeight(), 1);

  ASSERT_NO_FATAL_FAILURE(Attach(2));
  EXPECT_EQ(width, scaled.getWidth());
  for (const ViewRect& asked : frame->Resizes()) {
    EXPECT_EQ(asked.getWidth(), width) << "the frame is never asked for another size";
    EXPECT_EQ(asked.getHeight(), height);
  }
  ExpectAccentLineRows(2);
  WritePng(pixels, width, height, "editor-scale-2-before-attach.png");
}

TEST_F(VST3EditorScaleX11Test, AScaleGivenAfterwardsRescalesTheEditorAndAsksTheFrame) {
  ASSERT_NO_FATAL_FAILURE(Attach(1));
  ExpectAccentLineRows(1);
  const std::vector<std::uint32_t> unscaled = pixels;
  WritePng(pixels, width, height, "editor-scale-1.png");
  const int w = width, h = height;

  ASSERT_EQ(scaling->setContentScaleFactor(2.0f), kResultTrue);
  ASSERT_TRUE(PumpUntil([&] { return !frame->Resizes().empty(); })) << "the frame is asked for the new size";
  const ViewRect asked = frame->Resizes().back();
  EXPECT_NEAR(asked.getWidth(), 2 * w, 1);
  EXPECT_NEAR(asked.getHeight(), 2 * h, 1);
  const ViewRect size = Size();
  EXPECT_EQ(size.getWidth(), asked.getWidth()) << "getSize agrees";
  EXPECT_EQ(size.getHeight(), asked.getHeight());
  width = asked.getWidth(), height = asked.getHeight();
  host->Resize(width, height);
  ASSERT_NO_FATAL_FAILURE(WaitForPaint(2));
  ExpectAccentLineRows(2);
  WritePng(pixels, width, height, "editor-scale-2-after-attach.png");

  // Every part of the editor grew alike: each 2x2 block shows what its 1x pixel showed, bar
  // the edges of text and curves, which the finer drawing places differently.
  int differing = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t before = unscaled[std::size_t(y * w + x)];
      for (int shift : {0, 8, 16}) {
        const int after = (Channel(At(2 * x, 2 * y), shift) + Channel(At(2 * x + 1, 2 * y), shift) +
                           Channel(At(2 * x, 2 * y + 1), shift) + Channel(At(2 * x + 1, 2 * y + 1), shift)) /
                          4;
        if (std::abs(Channel(before, shift) - after) > 64) {
          ++differing;
          break;
        }
      }
    }
  EXPECT_LT(differing, w * h / 50) << "pixels unlike their 1x counterpart";

  const std::size_t resizes = frame->Resizes().size();
  ASSERT_EQ(scaling->setContentScaleFactor(1.0f), kResultTrue);
  ASSERT_TRUE(PumpUntil([&] { return frame->Resizes().size() > resizes; }));
  EXPECT_EQ(frame->Resizes().back().getWidth(), w) << "back to the unscaled size";
  EXPECT_EQ(frame->Resizes().back().getHeight(), h);
}

// Most hosts give the scale first: the editor's first load is at it, and what the scale queued
// leaves it there.
TEST_F(VST3EditorScaleX11Test, AScaleGivenBeforeTheFirstSizeIsTheFirstLoads) {
  ASSERT_EQ(scaling->setContentScaleFactor(1.5f), kResultTrue);
  const ViewRect size = Size();
  EXPECT_EQ(size.getWidth(), 1080);
  EXPECT_EQ(size.getHeight(), 720);
  ASSERT_EQ(view->setFrame(frame), kResultOk);
  host = std::make_unique<CHostWindow>(size.getWidth(), size.getHeight());
  ASSERT_EQ(view->attached(reinterpret_cast<void*>(host->Id()), kPlatformTypeX11EmbedWindowID), kResultOk);
  PumpUntil([] { return false; }, 20);
  EXPECT_TRUE(frame->Resizes().empty()) << "no second size";
  EXPECT_EQ(Size().getWidth(), 1080);
}

// The skin's own zoom, restored from a host's state, multiplies the host's scale.
TEST_F(VST3EditorScaleX11Test, TheSkinsZoomMultipliesTheHostsScale) {
  const ViewRect unscaled = Size();
  std::vector<char> chunk;
  ASSERT_EQ(plugin->GetState(chunk), kResultOk);
  ASSERT_GT(chunk.size(), 4u);
  std::string text(chunk.data() + 4);
  const std::string key = "skinZoom=\"";
  const std::size_t at = text.find(key);
  ASSERT_NE(at, std::string::npos) << text;
  const std::size_t value = at + key.size();
  text.replace(value, text.find('"', value) - value, "1.5");
  std::vector<char> zoomed(4);
  const auto length = std::uint32_t(text.size() + 1);
  std::memcpy(zoomed.data(), &length, 4);
  zoomed.insert(zoomed.end(), text.begin(), text.end());
  zoomed.push_back(0);
  ASSERT_EQ(plugin->SetState(zoomed), kResultOk);
  ASSERT_EQ(scaling->setContentScaleFactor(2.0f), kResultTrue);
  const ViewRect scaled = Size();
  EXPECT_NEAR(scaled.getWidth(), 3 * unscaled.getWidth(), 1);
  EXPECT_NEAR(scaled.getHeight(), 3 * unscaled.getHeight(), 1);
}

TEST_F(VST3EditorScaleX11Test, FactorsNoDisplayHasAreRefusedAndChangeNothing) {
  ASSERT_NO_FATAL_FAILURE(Attach(1));
  const float refused[] = {0.0f,
                           -1.0f,
                           -2.0f,
                           0.1f,
                           std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(),
                           100.0f,
                           1e30f};
  for (float factor : refused) {
    SCOPED_TRACE(factor);
    EXPECT_EQ(scaling->setContentScaleFactor(factor), kResultFalse);
    PumpUntil([] { return false; }, 5);
    const ViewRect size = Size();
    EXPECT_EQ(size.getWidth(), width);
    EXPECT_EQ(size.getHeight(), height);
  }
  EXPECT_TRUE(frame->Resizes().empty()) << "the frame is asked for nothing";
  EXPECT_EQ(scaling->setContentScaleFactor(1.0f), kResultTrue) << "the scale it has is taken";
  PumpUntil([] { return false; }, 5);
  EXPECT_TRUE(frame->Resizes().empty());
}

}  // namespace
