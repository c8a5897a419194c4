// SVG files of the test corpus drawn by our parser and drawing code, compared pixel by
// pixel with an independent renderer (rsvg-convert, run at test time into a private
// folder) at 1x and 2x.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "gui/graphics/images/Bitmap.h"
#include "gui/graphics/images/ImageFile.h"
#include "gui/graphics/surface/NativeBridge.h"
#include "gui/graphics/svg/SvgGraphics.h"
#include "tests/gui/graphics/SvgReference.h"

namespace Wexel::Graphics::Test {
namespace {

namespace fs = std::filesystem;

// WEXEL_TEST_DATA replaces the data folder; without it the path is relative to the working
// directory.
std::string CorpusPath(const char* name) {
  const char* root = std::getenv("WEXEL_TEST_DATA");
  return std::string(root ? root : "tests/data") + "/svg/" + name;
}

// Gives each corpus file, passed as the test parameter, a folder for its renders, and skips the
// test when the reference renderer is missing.
class SvgCorpus : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (!HaveReferenceRenderer()) GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
    // The process id keeps test processes running side by side out of each other's folder.
    m_dir = fs::temp_directory_path() / ("svg_corpus_" + std::to_string(::getpid()));
    fs::create_directories(m_dir);
  }
  void TearDown() override {
    std::error_code ignored;
    // Setting the variable to any value keeps the images for inspection. The error code overload
    // stops a failed removal from throwing.
    if (!std::getenv("WEXEL_KEEP_SVG_RENDERS")) fs::remove_all(m_dir, ignored);
  }
  fs::path m_dir;
};

// Edge pixels differ a little where the two renderers approximate curves differently;
// anything wrong in geometry, colour or gradients shows as many far-off pixels.
constexpr int kTolerance = 32;
// The bound is cut to a whole number: a 100 by 50 picture may have 50 pixels beyond the tolerance,
// and one of fewer than 100 pixels may have none.
constexpr double kMaxDifferingShare = 0.01;

// Both renderers get the same zoom, so scaling is compared as well as shape. Each zoom writes its
// own pair of files, named after the picture and the zoom.
TEST_P(SvgCorpus, MatchesTheReferenceRendererAtOneAndTwoTimes) {
  const std::string svg = CorpusPath(GetParam());
  for (int zoom : {1, 2}) {
    SCOPED_TRACE(std::string(GetParam()) + " at " + std::to_string(zoom) + "x");
    const std::string referencePath =
        (m_dir / (std::string(GetParam()) + "." + std::to_string(zoom) + ".ref.png")).string();
    ASSERT_TRUE(RenderReference(svg, {"--zoom=" + std::to_string(zoom)}, referencePath));
    bool alpha = false;
    // The deleter frees the bitmap even when a fatal check below leaves the test early.
    std::unique_ptr<NativeBitmap, void (*)(NativeBitmap*)> reference(
        LoadPNGFile(referencePath.c_str(), alpha), [](NativeBitmap* b) { DeleteNativeObject(b); });
    ASSERT_TRUE(reference);
    CBitmap ours(LoadSVGFileAsBitmap(svg.c_str(), zoom, &alpha));
    ASSERT_TRUE(ours.GetHandle());
    // Written before the comparisons, so that a failing picture also has its render on disk when
    // the folder is kept.
    WriteBitmapToPNG(ours,
                     (m_dir / (std::string(GetParam()) + "." + std::to_string(zoom) + ".ours.png")).c_str());
    // Sizes must agree before Compare runs, since it walks both bitmaps by the width and height of
    // ours.
    ASSERT_EQ(ours.GetSize().width, reference->width);
    ASSERT_EQ(ours.GetSize().height, reference->height);
    const Comparison c = Compare(ours.GetHandle(), reference.get(), kTolerance);
    const int bound = int(kMaxDifferingShare * c.width * c.height);
    EXPECT_LE(c.differing, bound) << "worst channel difference " << c.worst;
    std::printf("SVGCOMPARE %s zoom=%d differing=%d of %d worst=%d\n", GetParam(), zoom, c.differing,
                c.width * c.height, c.worst);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, SvgCorpus,
                         testing::Values("rects.svg", "circles.svg", "lines.svg", "evenodd.svg",
                                         "path_absolute.svg", "path_relative.svg", "arcs.svg",
                                         "transforms.svg", "linear_gradients.svg", "radial_gradients.svg",
                                         "opacity.svg", "viewbox.svg", "viewbox_slice.svg", "units.svg",
                                         "currentcolor.svg", "display_none.svg", "nesting.svg"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so the part from the first dot is dropped: viewbox_slice.svg
                           // becomes viewbox_slice. The shortened names must stay unique.
                           std::string name = info.param;
                           name = name.substr(0, name.find('.'));
                           return name;
                         });

}  // namespace
}  // namespace Wexel::Graphics::Test
