// The default skin's pictures as the bundle ships them, read back for pixel comparisons.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

#include "tests/adapters/vst3/VST3BundleFixture.h"

namespace VST3BundleTesting {

inline std::string SkinPicture(const std::string& name) {
  return std::string(VST3_TEST_BUNDLE) + "/Contents/x86_64-linux/SOLVARA VOCODER LITO data/Skins/" + name;
}

// The background picture drawn for that display scale, 0xRRGGBB at a pixel (0 when it does not
// read).
inline std::uint32_t BackgroundAt(int scale, int x, int y) {
  const std::string path = SkinPicture("images/background_" + std::to_string(scale) + "x.png");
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

}  // namespace VST3BundleTesting
