// The image group box: the nine-part layout, tiles and stretching, small boxes, what is
// opaque to the mouse, and the whole box drawn against a picture ImageMagick composes
// from the same part images.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "gui/graphics/images/Bitmap.h"
#include "tests/gui/graphics/GraphicsTestSupport.h"
#include "tests/widgets/controls/HostedControl.h"
#include "tests/widgets/controls/MagickReference.h"
#include "widgets/controls/images/ImageGroupBox.h"

namespace Wexel::DataModel::GUIWidgets {
// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace imageGroupBoxTest {
namespace {

std::unique_ptr<Graphics::CSharedBitmap> Solid(int w, int h, std::uint32_t argb) {
  return Graphics::Test::MakeBitmap(w, h, std::vector<std::uint32_t>(std::size_t(w * h), argb));
}

// Column x of a w-wide image: blue x * 8, so tiles show where they start.
std::unique_ptr<Graphics::CSharedBitmap> Columns(int w, int h, std::uint32_t base) {
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pixels.push_back(base | std::uint32_t(x * 8));
  return Graphics::Test::MakeBitmap(w, h, pixels);
}

struct BoxFixture {
  explicit BoxFixture(int part = 10) {
    for (int i = 0; i < 9; ++i) {
      images[i] = Solid(part, part, 0xFF000000u | std::uint32_t(i * 0x1C) << 16);
      box.GetBoxGraphics().SetPartImage(i, *images[i], nullptr);
    }
  }
  std::unique_ptr<Graphics::CSharedBitmap> images[9];
  CGUIImageGroupBox box;
};

TEST(ImageGroupBox, NineParts) {
  BoxFixture b;
  CImageGroupBoxGraphics& g = b.box.GetBoxGraphics();
  g.SetSize({100, 60});
  struct Case {
    int part;
    Core::C2DRectangle rect;
  };
  const Case cases[] = {{0, {0, 0, 10, 10}},  {1, {10, 0, 80, 10}},  {2, {90, 0, 10, 10}},
                        {3, {0, 10, 10, 40}}, {4, {10, 10, 80, 40}}, {5, {90, 10, 10, 40}},
                        {6, {0, 50, 10, 10}}, {7, {10, 50, 80, 10}}, {8, {90, 50, 10, 10}}};
  for (const Case& c : cases) EXPECT_EQ(g.GetPartRect(c.part), c.rect) << c.part;
  EXPECT_FALSE(g.IsTransparent());

  // Smaller than its corners: the edges and the centre vanish, the corners overlap.
  g.SetSize({15, 15});
  for (int part : {1, 3, 4, 5, 7}) EXPECT_TRUE(g.GetPartRect(part).IsEmpty()) << part;
  EXPECT_EQ(g.GetPartRect(2), (Core::C2DRectangle{5, 0, 10, 10}));
  Graphics::Test::Canvas canvas(15, 15);
  g.Draw(*canvas.surface);
  EXPECT_EQ(canvas.Pixel(7, 7), 0xFF000000u | (8 * 0x1Cu) << 16) << "the last corner drawn on top";
}

TEST(ImageGroupBox, EdgesRepeatOrStretch) {
  BoxFixture b;
  CImageGroupBoxGraphics& g = b.box.GetBoxGraphics();
  const auto top = Columns(30, 10, 0xFF00FF00);
  g.SetPartImage(1, *top, nullptr);
  g.SetSize({100, 60});
  Graphics::Test::Canvas canvas(100, 60);
  g.Draw(*canvas.surface);
  for (auto [x, column] : {std::pair{10, 0}, {39, 29}, {40, 0}, {70, 0}, {89, 19}})
    EXPECT_EQ(canvas.Pixel(x, 5), 0xFF00FF00u | std::uint32_t(column * 8))
        << x << ": two tiles and 20 pixels";
  EXPECT_EQ(canvas.Pixel(90, 5), 0xFF000000u | (2 * 0x1Cu) << 16) << "the corner after the cut tile";

  g.SetEdgeFillMode(Graphics::CImageGraphics::kStretch);
  Graphics::Test::Canvas stretched(100, 60);
  g.Draw(*stretched.surface);
  EXPECT_EQ(stretched.Pixel(10, 5) & 0xFFFFFF00u, 0xFF00FF00u);
  EXPECT_GT(stretched.Pixel(88, 5) & 0xFFu, 0xE0u) << "the last column stretched to the end";
  EXPECT_EQ(stretched.Pixel(95, 5), 0xFF000000u | (2 * 0x1Cu) << 16) << "corners unscaled";
}

TEST(ImageGroupBox, PointerGoesThroughUnlessAPartTakesItInsideItsRectangle) {
  CGUIImageGroupBox box;
  EXPECT_FALSE(box.IsMouseSensitive());
  CImageGroupBoxGraphics& g = box.GetBoxGraphics();
  // Only a 10 x 10 corner image, in a box whose top-left part is 10 x 10: outside it,
  // even where the image would repeat, nothing is opaque.
  const auto corner = Solid(10, 10, 0xFF112233);
  g.SetPartImage(0, *corner, nullptr);
  g.SetSize({40, 40});
  EXPECT_TRUE(g.IsOpaque({5, 5}));
  EXPECT_FALSE(g.IsOpaque({15, 5}));
  EXPECT_FALSE(g.IsOpaque({25, 25}));
  EXPECT_TRUE(g.IsTransparent()) << "parts without images";
}

// The reference: each part composed at its rectangle by ImageMagick (tiles for the edges
// and the centre), compared with a small tolerance.
TEST(ImageGroupBox, MatchesTheImageMagickComposition) {
  if (!ControlTest::HasImageMagick()) GTEST_SKIP() << "no ImageMagick";
  const std::string dir = ControlTest::MagickDir("groupbox");
  CGUIImageGroupBox box;
  CImageGroupBoxGraphics& g = box.GetBoxGraphics();
  std::unique_ptr<Graphics::CSharedBitmap> parts[9];
  const char* names[9] = {"tl", "t", "tr", "l", "c", "r", "bl", "b", "br"};
  for (int i = 0; i < 9; ++i) {
    parts[i] = Columns(i == 4 ? 17 : 12, i == 4 ? 9 : 12, 0xFF000000u | std::uint32_t(i * 0x1C) << 16);
    g.SetPartImage(i, *parts[i], nullptr);
    Graphics::WriteBitmapToPNG(*parts[i], (dir + "/" + names[i] + ".png").c_str());
  }
  g.SetSize({100, 60});
  Graphics::Test::Canvas canvas(100, 60);
  g.Draw(*canvas.surface);
  canvas.Save((dir + "/ours.png").c_str());
  std::string command = "convert -size 100x60 xc:black";
  for (int i = 0; i < 9; ++i) {
    const Core::C2DRectangle r = g.GetPartRect(i);
    if (r.IsEmpty()) continue;
    command += " \\( -size " + std::to_string(r.width) + "x" + std::to_string(r.height) + " tile:" + dir +
               "/" + names[i] + ".png \\) -geometry +" + std::to_string(r.x) + "+" + std::to_string(r.y) +
               " -composite";
  }
  command += " " + dir + "/reference.png";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  EXPECT_EQ(ControlTest::DifferingPixels(dir + "/ours.png", dir + "/reference.png"), 0)
      << "pixels that differ";
}

// Stretched edges and centre: each part resized by ImageMagick with a linear filter; the
// two programs interpolate a little apart, hence the wider tolerance.
TEST(ImageGroupBox, StretchedMatchesTheImageMagickResize) {
  if (!ControlTest::HasImageMagick()) GTEST_SKIP() << "no ImageMagick";
  const std::string dir = ControlTest::MagickDir("groupbox-stretch");
  CGUIImageGroupBox box;
  CImageGroupBoxGraphics& g = box.GetBoxGraphics();
  g.SetEdgeFillMode(Graphics::CImageGraphics::kStretch);
  std::unique_ptr<Graphics::CSharedBitmap> parts[9];
  for (int i = 0; i < 9; ++i) {
    parts[i] = Columns(i == 4 ? 17 : 12, i == 4 ? 9 : 12, 0xFF000000u | std::uint32_t(i * 0x1C) << 16);
    g.SetPartImage(i, *parts[i], nullptr);
    ControlTest::SavePNG(*parts[i], dir + "/" + std::to_string(i) + ".png");
  }
  g.SetSize({100, 60});
  Graphics::Test::Canvas canvas(100, 60);
  g.Draw(*canvas.surface);
  canvas.Save((dir + "/ours.png").c_str());
  // The corners 12 x 12 at their size, the edges and the centre over the rest.
  const Core::C2DRectangle rects[9] = {{0, 0, 12, 12},  {12, 0, 76, 12},  {88, 0, 12, 12},
                                       {0, 12, 12, 36}, {12, 12, 76, 36}, {88, 12, 12, 36},
                                       {0, 48, 12, 12}, {12, 48, 76, 12}, {88, 48, 12, 12}};
  std::string command = "convert -size 100x60 xc:black -filter Triangle";
  for (int i = 0; i < 9; ++i) {
    const Core::C2DRectangle& r = rects[i];
    EXPECT_EQ(g.GetPartRect(i), r) << i;
    command += " \\( " + dir + "/" + std::to_string(i) + ".png -resize " + std::to_string(r.width) + "x" +
               std::to_string(r.height) + "! \\) -geometry +" + std::to_string(r.x) + "+" +
               std::to_string(r.y) + " -composite";
  }
  command += " " + dir + "/reference.png";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  EXPECT_EQ(ControlTest::DifferingPixels(dir + "/ours.png", dir + "/reference.png", "3%"), 0);
}

}  // namespace
}  // namespace imageGroupBoxTest
}  // namespace Wexel::DataModel::GUIWidgets
