// The on-screen keyboard's 32 key images, drawn in code for the product's default skin. A
// white key leaves clear the corner that the black key on its left covers, since the keyboard
// paints each black key before the white key on its right. Each key is drawn past a clear
// margin on the left and at the top, so that it lies where the keyboard's clicks find it.
#pragma once

#include <cairo.h>

#include <string>

namespace SOLVARAVOCODER {

constexpr int kWhiteKeyWidth = 28, kWhiteKeyHeight = 80;
constexpr int kBlackKeyWidth = 19, kBlackKeyHeight = 44;
constexpr int kKeyImageMargin = 7;

// A new image surface (the caller destroys it) for a group and image of the view's table: the
// key and the margin, scale pixels to one of the keyboard's.
cairo_surface_t* DrawKeyImage(int group, int image, int scale = 1);
// Writes the 32 images at a scale into folder (which must exist) under their file names; false
// when one could not be written.
bool WriteKeyboardImages(const std::string& folder, int scale = 1);

}  // namespace SOLVARAVOCODER
