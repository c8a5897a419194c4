// Fills, image blits and text runs per second on a 1000 x 700 surface, through the
// drawing surface and the drawing routines beside plain cairo calls doing the same, so
// that the layer's own overhead shows as a ratio (ours / plain; 1 is free).
#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "gui/graphics/images/Bitmap.h"
#include "gui/graphics/surface/DrawSurface.h"
#include "gui/graphics/surface/DrawingRoutines.h"
#include "gui/graphics/text/Font.h"
#include "testing/Bench.h"

using namespace Wexel::Graphics;

namespace {

constexpr int kWidth = 1000, kHeight = 700;

void Report(const char* name, int operations, double ours, double plain) {
  Bench::Line(name)
      .Add("ops_per_s", operations / ours)
      .Add("plain_ops_per_s", operations / plain)
      .Add("ratio", ours / plain);
}

// Best times of the two sides, measured in alternation so that load on the machine
// falls on both alike.
template <class Ours, class Plain>
std::pair<double, double> TimeSideBySide(Ours&& ours, Plain&& plain) {
  double a = 1e300, b = 1e300;
  for (int run = 0; run < 9; ++run) {
    a = std::min(a, Bench::TimeOnce(ours));
    b = std::min(b, Bench::TimeOnce(plain));
  }
  return {a, b};
}

}  // namespace

int main(int argc, char** argv) {
  Bench::Start(argc, argv);
  CDIBBitmap target({kWidth, kHeight}, 32);
  std::unique_ptr<IDrawSurface> surface(target.CreateDrawSurface());
  IDrawSurface& s = *surface;
  cairo_surface_t* plainTarget = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cr = cairo_create(plainTarget);

  // Fills: 64 x 48 rectangles walking over the surface with changing colours.
  constexpr int kFills = 20000;
  const auto [oursFill, plainFill] = TimeSideBySide(
      [&] {
        for (int i = 0; i < kFills; ++i) {
          SetSourceColor(s, {std::uint8_t(i), std::uint8_t(i * 3), std::uint8_t(i * 7)}, 1.0);
          FillRectangle(s, {(i * 37) % (kWidth - 64), (i * 53) % (kHeight - 48), 64, 48});
        }
      },
      [&] {
        for (int i = 0; i < kFills; ++i) {
          cairo_set_source_rgb(cr, std::uint8_t(i) / 255.0, std::uint8_t(i * 3) / 255.0,
                               std::uint8_t(i * 7) / 255.0);
          cairo_new_path(cr);
          cairo_rectangle(cr, (i * 37) % (kWidth - 64), (i * 53) % (kHeight - 48), 64, 48);
          cairo_fill_preserve(cr);
        }
      });
  Report("drawing_fill_64x48", kFills, oursFill, plainFill);

  // Image blits: a 128 x 128 translucent image drawn at walking places.
  CDIBBitmap image({128, 128}, 32);
  auto* px = static_cast<std::uint32_t*>(image.GetBits());
  for (int i = 0; i < 128 * 128; ++i) px[i] = 0x80402010u;
  cairo_surface_t* plainImage = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 128, 128);
  cairo_surface_flush(plainImage);
  std::memcpy(cairo_image_surface_get_data(plainImage), px, 128 * 128 * 4);
  cairo_surface_mark_dirty(plainImage);
  constexpr int kBlits = 5000;
  const auto [oursBlit, plainBlit] = TimeSideBySide(
      [&] {
        for (int i = 0; i < kBlits; ++i)
          DrawBitmapAt(s, image, {0, 0}, {(i * 37) % (kWidth - 128), (i * 53) % (kHeight - 128)}, {128, 128});
      },
      [&] {
        for (int i = 0; i < kBlits; ++i) {
          cairo_save(cr);
          cairo_translate(cr, (i * 37) % (kWidth - 128), (i * 53) % (kHeight - 128));
          cairo_set_source_surface(cr, plainImage, 0, 0);
          cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_NONE);
          cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
          cairo_new_path(cr);
          cairo_rectangle(cr, 0, 0, 128, 128);
          cairo_clip_preserve(cr);
          cairo_paint(cr);
          cairo_restore(cr);
        }
      });
  Report("drawing_blit_128x128", kBlits, oursBlit, plainBlit);

  // Text runs: a short label with a shared font, through the text-in-box routine
  // (measure and write) beside the same measure and show in plain cairo.
  CFontDescription d;
  d.SetFaceName("sans-serif");
  d.SetSize(13, kFontSizeCharacter);
  CSharedFont font(&GetFontManager(), d);
  NativeFont* native = font.GetHandle();
  const char* label = "Formant shift 12.5 st";
  constexpr int kTexts = 5000;
  const auto [oursText, plainText] = TimeSideBySide(
      [&] {
        s.SaveState();
        s.GetFont().SetFont(&font);
        CTextFormat format;
        for (int i = 0; i < kTexts; ++i)
          DrawTextInBox(s, label, {(i * 37) % (kWidth - 200), (i * 53) % (kHeight - 20), 200, 20}, format,
                        nullptr);
        s.RestoreState();
      },
      [&] {
        cairo_save(cr);
        cairo_set_font_face(cr, native ? native->face : nullptr);
        cairo_set_font_size(cr, 13);
        for (int i = 0; i < kTexts; ++i) {
          cairo_text_extents_t e;
          cairo_font_extents_t f;
          cairo_text_extents(cr, label, &e);
          cairo_font_extents(cr, &f);
          cairo_save(cr);
          cairo_translate(cr, (i * 37) % (kWidth - 200), (i * 53) % (kHeight - 20));
          cairo_move_to(cr, (200 - e.x_advance) / 2, (20 - f.ascent - f.descent) / 2 + f.ascent);
          cairo_show_text(cr, label);
          cairo_restore(cr);
        }
        cairo_restore(cr);
      });
  Report("drawing_text_run", kTexts, oursText, plainText);

  cairo_destroy(cr);
  cairo_surface_destroy(plainImage);
  cairo_surface_destroy(plainTarget);
  return 0;
}
