// Writes the product's default skin into a factory data folder: a panel with one knob per input
// parameter and a meter per output level, their film strips drawn here.
//
//   default-skin <factory data folder>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "product/filter/ParamTable.h"

namespace {

constexpr int kKnobSize = 48;
constexpr int kKnobFrames = 32;
constexpr int kMeterWidth = 12;
constexpr int kMeterFrames = 24;
constexpr int kLevelOutputs = 3;

// The frames top to bottom: a dark disc, its rim, the travelled arc in the accent colour and
// the pointer, from 7 o'clock to 5 o'clock.
bool WriteKnobStrip(const std::string& path) {
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kKnobSize, kKnobSize * kKnobFrames);
  cairo_t* cr = cairo_create(surface);
  const double c = kKnobSize / 2.0, r = kKnobSize / 2.0 - 3;
  const double start = M_PI * 0.75, sweep = M_PI * 1.5;
  for (int frame = 0; frame < kKnobFrames; ++frame) {
    const double top = frame * kKnobSize;
    const double angle = start + sweep * frame / (kKnobFrames - 1);
    cairo_arc(cr, c, top + c, r - 4, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 0.16, 0.18, 0.22);
    cairo_fill(cr);
    cairo_set_line_width(cr, 3);
    cairo_arc(cr, c, top + c, r, start, start + sweep);
    cairo_set_source_rgb(cr, 0.30, 0.33, 0.38);
    cairo_stroke(cr);
    if (frame > 0) {
      cairo_arc(cr, c, top + c, r, start, angle);
      cairo_set_source_rgb(cr, 0.25, 0.78, 0.85);
      cairo_stroke(cr);
    }
    cairo_set_line_width(cr, 2.5);
    cairo_move_to(cr, c + std::cos(angle) * 4, top + c + std::sin(angle) * 4);
    cairo_line_to(cr, c + std::cos(angle) * (r - 6), top + c + std::sin(angle) * (r - 6));
    cairo_set_source_rgb(cr, 0.92, 0.94, 0.96);
    cairo_stroke(cr);
  }
  cairo_destroy(cr);
  const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}

// A vertical bar lit from the bottom, one frame per step.
bool WriteMeterStrip(const std::string& path) {
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kMeterWidth, kKnobSize * kMeterFrames);
  cairo_t* cr = cairo_create(surface);
  for (int frame = 0; frame < kMeterFrames; ++frame) {
    const double top = frame * kKnobSize;
    cairo_rectangle(cr, 2, top + 2, kMeterWidth - 4, kKnobSize - 4);
    cairo_set_source_rgb(cr, 0.12, 0.13, 0.16);
    cairo_fill(cr);
    const double lit = (kKnobSize - 4) * frame / double(kMeterFrames - 1);
    cairo_rectangle(cr, 2, top + kKnobSize - 2 - lit, kMeterWidth - 4, lit);
    cairo_set_source_rgb(cr, 0.35, 0.85, 0.45);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}

// The core's inputs are the bypass and the filter's own; the filter's first three outputs (not the
// host's) are levels.
bool WriteSkin(const std::string& path) {
  const int knobs = SOLVARAVOCODER::kNumInputParams + 1;
  std::ofstream out(path);
  out << "<SKIN width=\"" << knobs * kKnobSize + kLevelOutputs * (kMeterWidth + 4) + 16 << "\" height=\""
      << kKnobSize + 16 << "\" background_color=\"#1b1f27\" show_messages=\"false\">\n    <ROW>\n";
  for (int i = 0; i < knobs; ++i) {
    out << "      <IMAGE_PARAM_KNOB param_id=\"dsp.input" << i
        << "\" image=\"default/knob.png\" images_count=\"" << kKnobFrames << "\" width=\"" << kKnobSize
        << "\" height=\"" << kKnobSize << "\"/>\n";
  }
  for (int i = 0; i < kLevelOutputs; ++i) {
    out << "      <IMAGE_PARAM_METER param_id=\"dsp.private_output" << i
        << "\" image=\"default/meter.png\" images_count=\"" << kMeterFrames << "\" width=\"" << kMeterWidth
        << "\" height=\"" << kKnobSize << "\"/>\n";
  }
  out << "    </ROW>\n</SKIN>\n";
  return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: default-skin <factory data folder>\n");
    return 2;
  }
  const std::filesystem::path skins = std::filesystem::path(argv[1]) / "Skins";
  std::error_code error;
  std::filesystem::create_directories(skins / "default", error);
  if (error || !WriteKnobStrip((skins / "default" / "knob.png").string()) ||
      !WriteMeterStrip((skins / "default" / "meter.png").string()) ||
      !WriteSkin((skins / "default.xml").string())) {
    std::fprintf(stderr, "default-skin: cannot write into %s\n", skins.c_str());
    return 1;
  }
  return 0;
}
