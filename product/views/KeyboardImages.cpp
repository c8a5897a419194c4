/*
 * Draws the key pictures with cairo and saves them as PNG files under the names the view loads.
 * WriteKeyboardImages runs through the groups and images, DrawKeyImage prepares a scaled and
 * shifted surface for each, and DrawWhite or DrawBlack fills it in key units. The white shapes
 * depend on the view's offset table, so the files must be written again when that table changes.
 */
#include "product/views/KeyboardImages.h"

#include "product/views/BottomKeyboardView.h"

namespace SOLVARAVOCODER {

namespace {

struct Colour {
  double r, g, b;
};

// Silent, sounding; the marked note adds a dot.
constexpr Colour kWhiteOff{0.93, 0.92, 0.88}, kWhiteOn{0.98, 0.70, 0.28};
constexpr Colour kBlackOff{0.13, 0.13, 0.15}, kBlackOn{0.86, 0.50, 0.12};
constexpr Colour kMarker{0.20, 0.62, 0.86}, kEdge{0.35, 0.35, 0.38};

void SetColour(cairo_t* cr, const Colour& c, double scale = 1.0) {
  cairo_set_source_rgb(cr, c.r * scale, c.g * scale, c.b * scale);
}

// How far the black key on the left reaches into the white key of the semitone.
int LeftNotch(int semitone) {
  // C and F have no black key on their left. For D the result is 17 + 19 - 28 = 8 units. The
  // semitone must be that of a white key.
  if (semitone == 0 || semitone == 5) return 0;
  const int black = semitone - 1;
  return KeyImageOffset(black) + kBlackKeyWidth - KeyImageOffset(semitone);
}

void DrawWhite(cairo_t* cr, int semitone, bool on, bool marked) {
  const int notch = LeftNotch(semitone);
  const Colour& face = on ? kWhiteOn : kWhiteOff;
  cairo_pattern_t* shade = cairo_pattern_create_linear(0, 0, 0, kWhiteKeyHeight);
  cairo_pattern_add_color_stop_rgb(shade, 0, face.r * 0.86, face.g * 0.86, face.b * 0.86);
  cairo_pattern_add_color_stop_rgb(shade, 0.2, face.r, face.g, face.b);
  cairo_pattern_add_color_stop_rgb(shade, 1, face.r * 0.96, face.g * 0.96, face.b * 0.96);
  // The key's outline without the black key's corner.
  cairo_move_to(cr, notch, 0);
  cairo_line_to(cr, kWhiteKeyWidth - 1, 0);
  cairo_line_to(cr, kWhiteKeyWidth - 1, kWhiteKeyHeight - 3);
  cairo_curve_to(cr, kWhiteKeyWidth - 1, kWhiteKeyHeight, kWhiteKeyWidth - 3, kWhiteKeyHeight,
                 kWhiteKeyWidth - 4, kWhiteKeyHeight);
  cairo_line_to(cr, 3, kWhiteKeyHeight);
  cairo_curve_to(cr, 1, kWhiteKeyHeight, 0, kWhiteKeyHeight, 0, kWhiteKeyHeight - 3);
  // With a notch, the left edge rises only to the black key's lower end, steps right by the notch
  // and closes upwards from there.
  cairo_line_to(cr, 0, notch > 0 ? kBlackKeyHeight : 0);
  if (notch > 0) cairo_line_to(cr, notch, kBlackKeyHeight);
  cairo_close_path(cr);
  cairo_set_source(cr, shade);
  cairo_fill_preserve(cr);
  // The context holds its own reference to the pattern, so this gives up only the one from its
  // creation. The path survives the fill for the outline.
  cairo_pattern_destroy(shade);
  cairo_set_line_width(cr, 1.0);
  SetColour(cr, kEdge);
  cairo_stroke(cr);
  if (marked) {
    cairo_arc(cr, kWhiteKeyWidth / 2.0, kWhiteKeyHeight - 12, 4, 0, 6.2832);
    SetColour(cr, kMarker);
    cairo_fill(cr);
  }
}

void DrawBlack(cairo_t* cr, bool on, bool marked) {
  const Colour& face = on ? kBlackOn : kBlackOff;
  cairo_rectangle(cr, 0, 0, kBlackKeyWidth, kBlackKeyHeight);
  SetColour(cr, face);
  cairo_fill(cr);
  // A lighter top face over a darker front edge.
  cairo_rectangle(cr, 2, 0, kBlackKeyWidth - 4, kBlackKeyHeight - 6);
  // The silent face is so dark that it needs a strong factor: 0.13 becomes about 0.25. The
  // sounding one rises from 0.86 to 0.93 and stays below 1.
  SetColour(cr, face, on ? 1.08 : 1.9);
  cairo_fill(cr);
  if (marked) {
    cairo_arc(cr, kBlackKeyWidth / 2.0, kBlackKeyHeight - 14, 3.5, 0, 6.2832);
    SetColour(cr, kMarker);
    cairo_fill(cr);
  }
}

// The semitone whose white key an image shows.
int WhiteSemitone(int image) {
  static constexpr int kSemitones[7] = {0, 2, 4, 5, 7, 9, 11};
  return kSemitones[image];
}

}  // namespace

static_assert(kKeyImageMargin == CSOLVARAVOCODERBottomKeyboardView::kHitLeft &&
              kKeyImageMargin == CSOLVARAVOCODERBottomKeyboardView::kHitTop);

cairo_surface_t* DrawKeyImage(int group, int image, int scale) {
  const bool black = image == 7;
  // A new ARGB32 surface is fully transparent, so whatever is not drawn stays clear. At scale 2 a
  // white key takes 70 by 174 pixels, and the view then needs an image scaling of 0.5.
  cairo_surface_t* surface = cairo_image_surface_create(
      CAIRO_FORMAT_ARGB32, scale * (kKeyImageMargin + (black ? kBlackKeyWidth : kWhiteKeyWidth)),
      scale * (kKeyImageMargin + (black ? kBlackKeyHeight : kWhiteKeyHeight)));
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, scale, scale);
  cairo_translate(cr, kKeyImageMargin, kKeyImageMargin);
  const bool on = group == 1 || group == 3;
  const bool marked = group >= 2;
  if (black) {
    DrawBlack(cr, on, marked);
  } else {
    DrawWhite(cr, WhiteSemitone(image), on, marked);
  }
  cairo_destroy(cr);
  return surface;
}

bool WriteKeyboardImages(const std::string& folder, int scale) {
  bool written = true;
  for (int group = 0; group < 4; ++group) {
    for (int image = 0; image < 8; ++image) {
      cairo_surface_t* surface = DrawKeyImage(group, image, scale);
      const std::string path =
          folder + (folder.empty() || folder.back() == '/' ? "" : "/") + KeyImageName(group, image);
      // The write stands before the && so that it still runs after an earlier failure; the other
      // way round, the first error would skip all later files.
      written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS && written;
      cairo_surface_destroy(surface);
    }
  }
  return written;
}

}  // namespace SOLVARAVOCODER
