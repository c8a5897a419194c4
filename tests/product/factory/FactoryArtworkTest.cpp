// The pictures in the bundle's data folder: each at 1x and 2x, the 2x one the same drawing
// made finer, the knob strips running from the minimum at the top, and the keyboard's images
// where the skin's keyboard looks for them.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "product/views/BottomKeyboardView.h"
#include "product/views/KeyboardImages.h"
#include "tools/product-artwork/Artwork.h"

namespace {

namespace Art = SOLVARAVOCODER::Artwork;

// "<module without extension> data", as the plug-in's data paths name it.
std::string DataFolder() {
  const std::string module = FACTORY_MODULE;
  return module.substr(0, module.rfind('.')) + " data/";
}

struct Png {
  explicit Png(const std::string& path) : surface(cairo_image_surface_create_from_png(path.c_str())) {}
  ~Png() { cairo_surface_destroy(surface); }
  bool Ok() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
  int Width() const { return cairo_image_surface_get_width(surface); }
  int Height() const { return cairo_image_surface_get_height(surface); }
  // One channel (0 blue .. 3 alpha) of the premultiplied pixel.
  int At(int x, int y, int channel) const {
    const unsigned char* row =
        cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    return row[x * 4 + channel];
  }
  cairo_surface_t* surface;
};

// The mean difference per channel between the 1x picture and the 2x one averaged over 2x2.
double MeanDifference(const Png& one, const Png& two) {
  double total = 0;
  for (int y = 0; y < one.Height(); ++y) {
    for (int x = 0; x < one.Width(); ++x) {
      for (int c = 0; c < 4; ++c) {
        const double fine = (two.At(2 * x, 2 * y, c) + two.At(2 * x + 1, 2 * y, c) +
                             two.At(2 * x, 2 * y + 1, c) + two.At(2 * x + 1, 2 * y + 1, c)) /
                            4.0;
        total += std::abs(fine - one.At(x, y, c));
      }
    }
  }
  return total / (4.0 * one.Width() * one.Height());
}

TEST(FactoryArtwork, EveryPictureIsDrawnAtBothScales) {
  const std::string data = DataFolder();
  struct Place {
    const std::vector<Art::Picture>* pictures;
    const char* folder;
  };
  for (const Place& place :
       {Place{&Art::SkinPictures(), "Skins/images/"}, Place{&Art::AboutPictures(), "About/images/"}}) {
    for (const Art::Picture& p : *place.pictures) {
      SCOPED_TRACE(p.name);
      const Png one(data + place.folder + Art::FileName(p.name, 1));
      const Png two(data + place.folder + Art::FileName(p.name, 2));
      ASSERT_TRUE(one.Ok() && two.Ok());
      EXPECT_EQ(one.Width(), p.width);
      EXPECT_EQ(one.Height(), p.height);
      EXPECT_EQ(two.Width(), 2 * p.width);
      EXPECT_EQ(two.Height(), 2 * p.height);
      EXPECT_EQ(p.height % p.frames, 0) << "a strip holds whole frames";
      // Edges differ by antialiasing only; a picture drawn at the wrong place or size differs
      // by far more.
      EXPECT_LT(MeanDifference(one, two), 6.0);
    }
  }
}

// How many pixels of a frame show the accent (red well above blue).
int AccentPixels(const Png& strip, int frame, int side) {
  int count = 0;
  for (int y = frame * side; y < (frame + 1) * side; ++y) {
    for (int x = 0; x < side; ++x) count += strip.At(x, y, 2) > strip.At(x, y, 0) + 100;
  }
  return count;
}

TEST(FactoryArtwork, KnobStripsLightTheirRingFromTheTopFrameOn) {
  for (const char* name : {"knob", "knob_small"}) {
    SCOPED_TRACE(name);
    for (int scale : {1, 2}) {
      const Png strip(DataFolder() + "Skins/images/" + Art::FileName(name, scale));
      ASSERT_TRUE(strip.Ok());
      const int side = strip.Width(), frames = strip.Height() / side;
      ASSERT_EQ(frames, 64);
      EXPECT_EQ(AccentPixels(strip, 0, side), 0) << "the minimum lights nothing";
      int previous = 0;
      for (int frame = 1; frame < frames; frame += 9) {
        const int lit = AccentPixels(strip, frame, side);
        EXPECT_GT(lit, previous) << "frame " << frame;
        previous = lit;
      }
    }
  }
}

// A knob at its minimum lights nothing, but its ring still stands clear of the group panels
// it sits on (#1f2430), so that its range reads.
TEST(FactoryArtwork, AKnobAtItsMinimumShowsItsRingOverThePanel) {
  const auto luma = [](double r, double g, double b) { return 0.3 * r + 0.59 * g + 0.11 * b; };
  const double panel = luma(0x1f, 0x24, 0x30);
  for (const char* name : {"knob", "knob_small"}) {
    for (int scale : {1, 2}) {
      SCOPED_TRACE(std::string(name) + " at " + std::to_string(scale) + "x");
      const Png strip(DataFolder() + "Skins/images/" + Art::FileName(name, scale));
      ASSERT_TRUE(strip.Ok());
      // The top of the ring, in the middle of its stroke, in the first frame.
      const int side = strip.Width(), x = side / 2, y = int(side * (0.5 - 0.42));
      ASSERT_EQ(strip.At(x, y, 3), 255) << "the ring covers the pixel";
      EXPECT_GT(luma(strip.At(x, y, 2), strip.At(x, y, 1), strip.At(x, y, 0)) - panel, 48);
    }
  }
}

TEST(FactoryArtwork, TheKeyboardImagesLieUnderTheSkinsFolderAtBothScales) {
  for (int scale : {1, 2}) {
    const std::string keyboard = DataFolder() + "Skins/Keyboard/" + std::to_string(scale) + "x/";
    for (int group = 0; group < 4; ++group) {
      for (int image = 0; image < 8; ++image) {
        const Png png(keyboard + SOLVARAVOCODER::KeyImageName(group, image));
        ASSERT_TRUE(png.Ok()) << scale << "x " << SOLVARAVOCODER::KeyImageName(group, image);
        EXPECT_EQ(png.Width(),
                  scale * (SOLVARAVOCODER::kKeyImageMargin +
                           (image == 7 ? SOLVARAVOCODER::kBlackKeyWidth : SOLVARAVOCODER::kWhiteKeyWidth)));
      }
    }
  }
}

TEST(FactoryArtwork, AnUnknownPictureIsNotDrawn) {
  EXPECT_EQ(Art::Draw("nothing", 1), nullptr);
  EXPECT_EQ(Art::Draw("knob", 0), nullptr);
}

}  // namespace
