/*
 * Draws the skin's pictures with cairo and writes each as a PNG at single and double size. Two
 * tables are tied by name: the picture lists give the size and frame count, Painters() the drawing
 * code. Draw() looks a name up in both, scales the context and runs the painter, which works in
 * unscaled units. Strips stack their frames downwards, so the size a painter uses has to agree
 * with its entry in the list.
 */
#include "tools/product-artwork/Artwork.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>

namespace SOLVARAVOCODER::Artwork {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Channels run from 0 to 1, as cairo takes them.
struct Colour {
  double r, g, b;
};

// The keyboard's sounding orange and the cool accent of the product's tool, over dark slate.
constexpr Colour kAccent{0.98, 0.66, 0.22}, kCool{0.23, 0.78, 0.71};
constexpr Colour kTrack{0.23, 0.26, 0.31}, kInk{0.94, 0.93, 0.89}, kDim{0.55, 0.57, 0.62};
constexpr Colour kBodyLight{0.29, 0.32, 0.39}, kBodyDark{0.15, 0.17, 0.21};
// A knob's unlit travel: light enough over the panels that a knob at its minimum still shows its range.
constexpr Colour kKnobTrack{0.35, 0.39, 0.47};

// Used by the strip painters and by the picture list, so that a strip's height follows its number
// of frames.
constexpr int kKnobFrames = 64, kMeterFrames = 33;

void Set(cairo_t* cr, const Colour& c, double alpha = 1.0) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

// Only builds the path; the caller fills or strokes it. The arcs run clockwise from the top right
// and cairo joins them with the straight sides. The new sub-path keeps a line from being drawn
// from an earlier point. The radius may be at most half the shorter side.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

void VerticalGradient(cairo_t* cr, double y0, double y1, const Colour& top, const Colour& bottom) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
  cairo_set_source(cr, p);
  // The context holds its own reference to the pattern, so this gives up only the local one.
  cairo_pattern_destroy(p);
}

// One frame of a knob of diameter d at value v (0..1): a 270-degree value ring around a
// shaded cap with a pointer.
void DrawKnob(cairo_t* cr, double d, double v) {
  // Angles grow clockwise because y points down: value 0 is at 135 degrees, lower left, 0.5 at
  // 270, straight up, and 1 at 405, lower right.
  const double c = d / 2, start = 0.75 * kPi, angle = start + v * 1.5 * kPi;
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, d * 0.07);
  Set(cr, kKnobTrack);
  cairo_arc(cr, c, c, d * 0.42, start, start + 1.5 * kPi);
  cairo_stroke(cr);
  // With round caps even an arc of no length can leave a dot, so the minimum draws no value ring.
  if (v > 0) {
    Set(cr, kAccent);
    cairo_arc(cr, c, c, d * 0.42, start, angle);
    cairo_stroke(cr);
  }
  // The cap's shadow: slightly lower and larger than the cap painted over it, so that only its
  // edge shows.
  Set(cr, {0, 0, 0}, 0.35);
  cairo_arc(cr, c, c + d * 0.025, d * 0.33, 0, 2 * kPi);
  cairo_fill(cr);
  // The inner circle sits up and to the left of the centre, which makes the cap look lit from
  // there.
  cairo_pattern_t* cap = cairo_pattern_create_radial(c - d * 0.1, c - d * 0.12, d * 0.02, c, c, d * 0.33);
  cairo_pattern_add_color_stop_rgb(cap, 0, kBodyLight.r * 1.25, kBodyLight.g * 1.25, kBodyLight.b * 1.25);
  cairo_pattern_add_color_stop_rgb(cap, 1, kBodyDark.r, kBodyDark.g, kBodyDark.b);
  cairo_set_source(cr, cap);
  cairo_arc(cr, c, c, d * 0.31, 0, 2 * kPi);
  // The path is kept for the rim stroked below.
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(cap);
  // The floor matters for the small knob: 2 percent of 40 is 0.8, raised to 1, while 56 gives
  // 1.12.
  cairo_set_line_width(cr, std::max(1.0, d * 0.02));
  Set(cr, {0.45, 0.48, 0.55});
  cairo_stroke(cr);
  cairo_set_line_width(cr, d * 0.05);
  Set(cr, kInk);
  cairo_move_to(cr, c + std::cos(angle) * d * 0.1, c + std::sin(angle) * d * 0.1);
  cairo_line_to(cr, c + std::cos(angle) * d * 0.27, c + std::sin(angle) * d * 0.27);
  cairo_stroke(cr);
}

void DrawKnobStrip(cairo_t* cr, double d) {
  for (int i = 0; i < kKnobFrames; ++i) {
    // Without save and restore the offsets would add up from frame to frame.
    cairo_save(cr);
    cairo_translate(cr, 0, i * d);
    // Divided by 63, so that the first frame is exactly 0 and the last exactly 1.
    DrawKnob(cr, d, i / double(kKnobFrames - 1));
    cairo_restore(cr);
  }
}

// A pill switch: off with the thumb left on the dark track, on with it right on the accent.
void DrawSwitch(cairo_t* cr, double w, double h, bool on) {
  // The radius is half the track's height, which makes the ends half circles. At 36 by 20 the
  // thumb has radius 6 and its centre at x 10 when off, 26 when on.
  RoundedRect(cr, 1, 2, w - 2, h - 4, (h - 4) / 2);
  Set(cr, on ? kAccent : kTrack);
  cairo_fill(cr);
  const double r = (h - 8) / 2, x = on ? w - 4 - r : 4 + r;
  Set(cr, {0, 0, 0}, 0.3);
  cairo_arc(cr, x, h / 2 + 1, r, 0, 2 * kPi);
  cairo_fill(cr);
  Set(cr, on ? kInk : kDim);
  cairo_arc(cr, x, h / 2, r, 0, 2 * kPi);
  cairo_fill(cr);
}

using Icon = std::function<void(cairo_t*, double)>;

// Icons draw in fractions of the side s and bring no pen of their own: colour, line width and
// round caps are those DrawButton has set.
void IconMenu(cairo_t* cr, double s) {
  for (int i = -1; i <= 1; ++i) {
    cairo_move_to(cr, s * 0.3, s * (0.5 + i * 0.17));
    cairo_line_to(cr, s * 0.7, s * (0.5 + i * 0.17));
  }
  cairo_stroke(cr);
}

void IconSettings(cairo_t* cr, double s) {
  const double c = s / 2;
  for (int i = 0; i < 8; ++i) {
    const double a = i * kPi / 4;
    cairo_move_to(cr, c + std::cos(a) * s * 0.17, c + std::sin(a) * s * 0.17);
    cairo_line_to(cr, c + std::cos(a) * s * 0.27, c + std::sin(a) * s * 0.27);
  }
  // Stroked before the ring is begun, since cairo_arc would join the last tooth to the ring with a
  // line.
  cairo_stroke(cr);
  cairo_arc(cr, c, c, s * 0.16, 0, 2 * kPi);
  cairo_stroke(cr);
}

void IconAbout(cairo_t* cr, double s) {
  cairo_arc(cr, s / 2, s / 2, s * 0.27, 0, 2 * kPi);
  cairo_stroke(cr);
  // The dot is filled, the stem below it stroked, so each needs its own path.
  cairo_arc(cr, s / 2, s * 0.37, s * 0.035, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_move_to(cr, s / 2, s * 0.47);
  cairo_line_to(cr, s / 2, s * 0.64);
  cairo_stroke(cr);
}

// A curved arrow turning left; mirrored for redo.
void IconUndo(cairo_t* cr, double s, bool mirrored) {
  cairo_save(cr);
  if (mirrored) {
    // Maps x to s - x, so the one set of coordinates serves both directions.
    cairo_translate(cr, s, 0);
    cairo_scale(cr, -1, 1);
  }
  // The right half of a circle, from y 0.39 at the top to 0.73 at the bottom; the two straight
  // lines run at just these heights and meet its ends.
  cairo_arc(cr, s * 0.52, s * 0.56, s * 0.17, -kPi / 2, kPi / 2);
  cairo_line_to(cr, s * 0.36, s * 0.73);
  cairo_move_to(cr, s * 0.52, s * 0.39);
  cairo_line_to(cr, s * 0.3, s * 0.39);
  cairo_stroke(cr);
  cairo_move_to(cr, s * 0.24, s * 0.39);
  cairo_line_to(cr, s * 0.36, s * 0.29);
  cairo_line_to(cr, s * 0.36, s * 0.49);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_restore(cr);
}

void IconZoom(cairo_t* cr, double s) {
  cairo_arc(cr, s * 0.44, s * 0.44, s * 0.17, 0, 2 * kPi);
  // The handle starts on the rim: 0.12 off the centre both ways is a distance of about 0.17, the
  // lens radius.
  cairo_move_to(cr, s * 0.56, s * 0.56);
  cairo_line_to(cr, s * 0.72, s * 0.72);
  cairo_move_to(cr, s * 0.36, s * 0.44);
  cairo_line_to(cr, s * 0.52, s * 0.44);
  cairo_move_to(cr, s * 0.44, s * 0.36);
  cairo_line_to(cr, s * 0.44, s * 0.52);
  cairo_stroke(cr);
}

// Two arrows chasing each other round: the held keys struck again.
void IconRetrigger(cairo_t* cr, double s) {
  const double r = s * 0.22, back = s * 0.1, wing = s * 0.08;
  for (int half = 0; half < 2; ++half) {
    // Each arc leaves 0.4 radians free at both ends, which makes room for the arrow heads between
    // the halves.
    const double from = half * kPi + 0.4, to = from + kPi - 0.8;
    // Keeps the second arc from being joined to the first one's head.
    cairo_new_sub_path(cr);
    cairo_arc(cr, s / 2, s / 2, r, from, to);
    // The head points along the arc's direction at its end.
    const double cx = std::cos(to), cy = std::sin(to);
    // tx, ty is the direction of travel, the radius turned by a quarter. The head's two ends lie
    // back along it and to either side along the radius.
    const double x = s / 2 + r * cx, y = s / 2 + r * cy, tx = -cy, ty = cx;
    cairo_move_to(cr, x - back * tx + wing * cx, y - back * ty + wing * cy);
    cairo_line_to(cr, x, y);
    cairo_line_to(cr, x - back * tx - wing * cx, y - back * ty - wing * cy);
  }
  cairo_stroke(cr);
}

void IconPower(cairo_t* cr, double s) {
  // Starts 0.6 radians after the top and stops 0.6 before it; the upright line stands in that gap.
  cairo_arc(cr, s / 2, s * 0.53, s * 0.2, -kPi / 2 + 0.6, 1.5 * kPi - 0.6);
  cairo_move_to(cr, s / 2, s * 0.25);
  cairo_line_to(cr, s / 2, s * 0.5);
  cairo_stroke(cr);
}

// A square button of side s, raised or pushed, with its icon in ink or in the accent.
void DrawButton(cairo_t* cr, double s, bool pushed, const Icon& icon) {
  RoundedRect(cr, 1, 1, s - 2, s - 2, s * 0.18);
  // Swapping the two ends of the gradient makes the raised button look pressed in.
  VerticalGradient(cr, 0, s, pushed ? kBodyDark : kBodyLight, pushed ? kBodyLight : kBodyDark);
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, 1);
  Set(cr, {0.08, 0.09, 0.11});
  cairo_stroke(cr);
  // The pen is set after the border and before the icon, which relies on it.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, std::max(1.5, s * 0.075));
  Set(cr, pushed ? kAccent : kInk);
  icon(cr, s);
}

// Frame 0 is raised and frame 1 pushed, so the strip is twice as high as the button.
void DrawButtonStrip(cairo_t* cr, double s, const Icon& icon) {
  for (int pushed = 0; pushed < 2; ++pushed) {
    cairo_save(cr);
    cairo_translate(cr, 0, pushed * s);
    DrawButton(cr, s, pushed != 0, icon);
    cairo_restore(cr);
  }
}

// A list's field: an inset box with a drop-down arrow; the pushed frame lights the arrow.
void DrawMenuField(cairo_t* cr, double w, double h, bool pushed) {
  // The half-pixel inset puts the one-pixel border on whole pixels at scale 1.
  RoundedRect(cr, 0.5, 0.5, w - 1, h - 1, 4);
  VerticalGradient(cr, 0, h, {0.09, 0.10, 0.13}, {0.14, 0.16, 0.20});
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, 1);
  Set(cr, pushed ? kAccent : kTrack);
  cairo_stroke(cr);
  Set(cr, pushed ? kAccent : kDim);
  // At 160 by 22 the arrow spans x 143.5 to 154.5 with its tip at 149, so it keeps its distance
  // from the right edge at any width.
  cairo_move_to(cr, w - h * 0.75, h * 0.4);
  cairo_line_to(cr, w - h * 0.25, h * 0.4);
  cairo_line_to(cr, w - h * 0.5, h * 0.65);
  cairo_close_path(cr);
  cairo_fill(cr);
}

constexpr int kMeterSegments = 18;

// A bar of segments lit from the bottom: cool, then the accent, the top two in red.
void DrawMeter(cairo_t* cr, double w, double h, int lit) {
  const double step = h / kMeterSegments;
  for (int i = 0; i < kMeterSegments; ++i) {
    const bool on = i < lit;
    const Colour c = i >= kMeterSegments - 2 ? Colour{0.92, 0.25, 0.2} : i >= 11 ? kAccent : kCool;
    const double y = h - (i + 1) * step;
    cairo_rectangle(cr, 0, y + 0.5, w, step - 1.5);
    Set(cr, c, on ? 1.0 : 0.14);
    cairo_fill(cr);
  }
}

void DrawMeterStrip(cairo_t* cr, double w, double h) {
  for (int i = 0; i < kMeterFrames; ++i) {
    cairo_save(cr);
    cairo_translate(cr, 0, i * h);
    // Rounds to the nearest segment: frame 0 gives 16 / 32 = 0, frame 1 gives 34 / 32 = 1 and
    // frame 32 gives 592 / 32 = 18, all lit.
    DrawMeter(cr, w, h, (i * kMeterSegments + kMeterFrames / 2) / (kMeterFrames - 1));
    cairo_restore(cr);
  }
}

// The classic 15-bit generator: the same speckle at every build.
struct Speckle {
  std::uint32_t state = 1;
  // Unsigned overflow wraps by definition, so the sequence is the same everywhere. The result lies
  // from 0 to 1, both included; the first is 41 / 32767.
  double Next() {
    state = state * 214013u + 2531011u;
    return ((state >> 16) & 0x7FFF) / 32767.0;
  }
};

// Dark slate with a header band and a fine speckle that keeps large areas from banding.
void DrawBackground(cairo_t* cr, double w, double h) {
  VerticalGradient(cr, 0, h, {0.13, 0.15, 0.19}, {0.08, 0.09, 0.12});
  cairo_paint(cr);
  cairo_rectangle(cr, 0, 0, w, 48);
  VerticalGradient(cr, 0, 48, {0.07, 0.08, 0.10}, {0.10, 0.11, 0.14});
  cairo_fill(cr);
  cairo_rectangle(cr, 0, 48, w, 1);
  Set(cr, kAccent, 0.6);
  cairo_fill(cr);
  // Made anew in each call, so the pictures at both scales carry the same pattern.
  Speckle speckle;
  // One speckle per 40 square units, 8640 at 720 by 480. Each takes three numbers in the order x,
  // y, shade; another order would change the whole picture. They start at 49, below the header's
  // accent line.
  for (int i = 0; i < int(w * h / 40); ++i) {
    const double x = speckle.Next() * w, y = 49 + speckle.Next() * (h - 49);
    Set(cr, speckle.Next() < 0.5 ? Colour{1, 1, 1} : Colour{0, 0, 0}, 0.035);
    cairo_rectangle(cr, x, y, 1, 1);
    cairo_fill(cr);
  }
}

// The About box's backdrop: a row of band levels, as a vocoder's filter bank shows them,
// under room for the product's texts.
void DrawAboutBackground(cairo_t* cr, double w, double h) {
  VerticalGradient(cr, 0, h, {0.12, 0.14, 0.18}, {0.06, 0.07, 0.09});
  cairo_paint(cr);
  constexpr int kBands = 24;
  const double left = 24, width = w - 48, base = h - 28, bar = width / kBands;
  for (int i = 0; i < kBands; ++i) {
    const double x = left + i * bar;
    // A hump that is highest in the middle, roughened by a cosine factor between 0.3 and 1. The
    // level stays between 0.25 and 0.85, so at a height of 240 no bar rises more than about 86
    // units above its base.
    const double level =
        0.25 + 0.6 * std::pow(std::sin(kPi * (i + 0.5) / kBands), 2) * (0.65 + 0.35 * std::cos(i * 1.7));
    const double top = base - level * h * 0.42;
    VerticalGradient(cr, top, base, kAccent, kCool);
    RoundedRect(cr, x + 1.5, top, bar - 3, base - top, 2);
    cairo_fill(cr);
  }
  cairo_rectangle(cr, left, base + 4, width, 1);
  Set(cr, kDim, 0.5);
  cairo_fill(cr);
}

using Painter = std::function<void(cairo_t*)>;

// Built on first use. A name needs an entry here and in a picture list, or Draw() returns null for
// it.
const std::map<std::string, Painter>& Painters() {
  static const std::map<std::string, Painter> painters = {
      {"background", [](cairo_t* cr) { DrawBackground(cr, 720, 480); }},
      {"knob", [](cairo_t* cr) { DrawKnobStrip(cr, 56); }},
      {"knob_small", [](cairo_t* cr) { DrawKnobStrip(cr, 40); }},
      {"switch",
       [](cairo_t* cr) {
         DrawSwitch(cr, 36, 20, false);
         // Left in place, as Draw() makes a fresh context for each picture.
         cairo_translate(cr, 0, 20);
         DrawSwitch(cr, 36, 20, true);
       }},
      {"menu_field", [](cairo_t* cr) { DrawMenuField(cr, 160, 22, false); }},
      {"menu_field_pushed", [](cairo_t* cr) { DrawMenuField(cr, 160, 22, true); }},
      {"meter", [](cairo_t* cr) { DrawMeterStrip(cr, 12, 72); }},
      {"button_power", [](cairo_t* cr) { DrawButtonStrip(cr, 28, IconPower); }},
      {"button_retrigger", [](cairo_t* cr) { DrawButtonStrip(cr, 22, IconRetrigger); }},
      // Action buttons take one picture per state.
      {"button_menu", [](cairo_t* cr) { DrawButton(cr, 28, false, IconMenu); }},
      {"button_menu_pushed", [](cairo_t* cr) { DrawButton(cr, 28, true, IconMenu); }},
      {"button_about", [](cairo_t* cr) { DrawButton(cr, 28, false, IconAbout); }},
      {"button_about_pushed", [](cairo_t* cr) { DrawButton(cr, 28, true, IconAbout); }},
      {"button_settings", [](cairo_t* cr) { DrawButton(cr, 28, false, IconSettings); }},
      {"button_settings_pushed", [](cairo_t* cr) { DrawButton(cr, 28, true, IconSettings); }},
      {"button_undo",
       [](cairo_t* cr) { DrawButton(cr, 28, false, [](cairo_t* c, double s) { IconUndo(c, s, false); }); }},
      {"button_undo_pushed",
       [](cairo_t* cr) { DrawButton(cr, 28, true, [](cairo_t* c, double s) { IconUndo(c, s, false); }); }},
      {"button_redo",
       [](cairo_t* cr) { DrawButton(cr, 28, false, [](cairo_t* c, double s) { IconUndo(c, s, true); }); }},
      {"button_redo_pushed",
       [](cairo_t* cr) { DrawButton(cr, 28, true, [](cairo_t* c, double s) { IconUndo(c, s, true); }); }},
      {"button_zoom", [](cairo_t* cr) { DrawButton(cr, 28, false, IconZoom); }},
      {"button_zoom_pushed", [](cairo_t* cr) { DrawButton(cr, 28, true, IconZoom); }},
      {"about_background", [](cairo_t* cr) { DrawAboutBackground(cr, 420, 240); }},
  };
  return painters;
}

// The returned pointer stays valid, since it points into lists that live as long as the program.
// Null for an unknown name.
const Picture* Find(const std::string& name) {
  for (const auto* list : {&SkinPictures(), &AboutPictures()}) {
    for (const Picture& p : *list) {
      if (p.name == name) return &p;
    }
  }
  return nullptr;
}

}  // namespace

// Width and height are those of the whole strip at scale 1, the last number its frames: the large
// knob is 56 by 3584 with 64 of them.
const std::vector<Picture>& SkinPictures() {
  static const std::vector<Picture> pictures = {
      {"background", 720, 480, 1},
      {"knob", 56, 56 * kKnobFrames, kKnobFrames},
      {"knob_small", 40, 40 * kKnobFrames, kKnobFrames},
      {"switch", 36, 40, 2},
      {"menu_field", 160, 22, 1},
      {"menu_field_pushed", 160, 22, 1},
      {"meter", 12, 72 * kMeterFrames, kMeterFrames},
      {"button_power", 28, 56, 2},
      {"button_retrigger", 22, 44, 2},
      {"button_menu", 28, 28, 1},
      {"button_menu_pushed", 28, 28, 1},
      {"button_about", 28, 28, 1},
      {"button_about_pushed", 28, 28, 1},
      {"button_settings", 28, 28, 1},
      {"button_settings_pushed", 28, 28, 1},
      {"button_undo", 28, 28, 1},
      {"button_undo_pushed", 28, 28, 1},
      {"button_redo", 28, 28, 1},
      {"button_redo_pushed", 28, 28, 1},
      {"button_zoom", 28, 28, 1},
      {"button_zoom_pushed", 28, 28, 1},
  };
  return pictures;
}

const std::vector<Picture>& AboutPictures() {
  static const std::vector<Picture> pictures = {{"about_background", 420, 240, 1}};
  return pictures;
}

// The caller owns the surface and destroys it. Null means an unknown name or a scale below 1; if
// cairo cannot create the surface, it returns one in an error state instead, which shows up when
// it is written.
cairo_surface_t* Draw(const std::string& name, int scale) {
  const Picture* picture = Find(name);
  const auto painter = Painters().find(name);
  if (!picture || painter == Painters().end() || scale < 1) return nullptr;
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture->width * scale, picture->height * scale);
  cairo_t* cr = cairo_create(surface);
  // Lets painters keep their unscaled units: at scale 2 the same calls fill twice the width and
  // height.
  cairo_scale(cr, scale, scale);
  painter->second(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  return surface;
}

// For example, knob at scale 2 becomes knob_2x.png.
std::string FileName(const std::string& name, int scale) {
  return name + "_" + std::to_string(scale) + "x.png";
}

// A name that cannot be drawn ends the run at once, while a failed write is only remembered and
// the remaining pictures are still tried.
bool WritePictures(const std::vector<Picture>& pictures, const std::string& folder) {
  bool written = true;
  for (const Picture& p : pictures) {
    for (int scale : {1, 2}) {
      cairo_surface_t* surface = Draw(p.name, scale);
      if (!surface) return false;
      const std::string path = folder + "/" + FileName(p.name, scale);
      // The write stands before the flag, so an earlier failure does not short-circuit it away.
      written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS && written;
      cairo_surface_destroy(surface);
    }
  }
  return written;
}

}  // namespace SOLVARAVOCODER::Artwork
