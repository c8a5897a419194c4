// The product's pictures, drawn in code: knob strips, the editor's background, buttons,
// switches, menu fields, the meter and the About box's backdrop. Each is drawn at a display
// scale, so that the 2x files are drawn, not enlarged.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

namespace SOLVARAVOCODER::Artwork {

// One picture: its file name without the scale suffix, its size in 1x pixels (a strip's
// whole size) and how many frames its strip stacks from top to bottom.
struct Picture {
  std::string name;
  int width = 0, height = 0;
  int frames = 1;
};

// The editor's pictures, written into the skin's images folder.
const std::vector<Picture>& SkinPictures();
// The About box's pictures.
const std::vector<Picture>& AboutPictures();

// A new image surface of the picture at a scale (the caller destroys it); null for a name
// not listed.
cairo_surface_t* Draw(const std::string& name, int scale);

// "knob_1x.png", "knob_2x.png": the file of a picture at a scale.
std::string FileName(const std::string& name, int scale);

// Writes each picture at 1x and 2x into folder (which must exist); false when one could not be
// written.
bool WritePictures(const std::vector<Picture>& pictures, const std::string& folder);

}  // namespace SOLVARAVOCODER::Artwork
