/*
 * Helpers with which own-drawn controls notify themselves, scale sizes, paint boxes and marks, and
 * measure, place and wrap text. Measuring goes through a hidden cairo context, while drawing uses
 * the caller's context, so the same font has to be selected there with SelectControlFont before
 * ShowText. CenteredBaseline and WrapText build on those measurements. The scaled fonts, the
 * measuring context and the byte counter are kept per thread, so they need no locks, and a scaled
 * font copy belongs to the thread that asked for it.
 */
#include "gui/controls/ControlDrawing.h"

#include <cmath>

#include <array>
#include <memory>

#include "gui/graphics/surface/CairoDrawSurface.h"
#include "gui/graphics/surface/DisplayScale.h"
#include "gui/graphics/text/Font.h"
#include "gui/graphics/text/Utf8.h"
#include "gui/windowing/NativeWindowRegistry.h"

namespace Wexel::GUI::Widgets {

void SendCommandNotification(NativeHandle control, int code) {
  if (control == 0) return;
  // The code goes in the high word, where CommandCode reads it: 9 is sent as 0x90000 and comes
  // back as 9.
  SendToNativeWindow(control, kReflectedCommand, static_cast<std::uintptr_t>(code & 0xFFFF) << 16,
                     static_cast<std::intptr_t>(control));
}

void SendTabNotification(NativeHandle control, int code) {
  if (control == 0) return;
  // Widening through the signed type first keeps the sign, so -551 is still -551 once wParam is
  // cast back to a signed type.
  SendToNativeWindow(control, kReflectedNotify, static_cast<std::uintptr_t>(static_cast<std::intptr_t>(code)),
                     static_cast<std::intptr_t>(control));
}

int ScaledPixels(int units) { return ScaledPixels(units, Graphics::GetDisplayScale()); }

int ScaledPixels(int units, double scale) {
  if (units <= 0) return units;
  return std::max(1, static_cast<int>(std::lround(units * scale)));
}

const Graphics::IFont& GetScaledDefaultFont() { return GetScaledDefaultFont(Graphics::GetDisplayScale()); }

const Graphics::IFont& GetScaledDefaultFont(double scale) {
  if (scale == 1) return Graphics::GetDefaultGUIFont();
  // Controls draw on their user-interface thread; each thread keeps its own copies. A
  // menu over a zoomed editor and the controls beside it ask for different scales in
  // turn, so a few are kept rather than one remade at every call.
  struct Scaled {
    double scale = 0;
    std::unique_ptr<Graphics::IFont> font;
  };
  constexpr std::size_t kKept = 4;
  thread_local std::array<Scaled, kKept> kept;
  thread_local std::size_t next = 0;
  // Slots start without a font, so the null test keeps an unused one from matching.
  for (const Scaled& s : kept)
    if (s.font != nullptr && s.scale == scale) return *s.font;
  const Graphics::IFont& base = Graphics::GetDefaultGUIFont();
  std::unique_ptr<Graphics::IFont> font(base.Clone());
  const Graphics::IFontDescription& d = base.GetDescription();
  const int size = static_cast<int>(std::lround(d.GetSize() * scale));
  // Only the clone is resized. Size 9 at scale 1.5 becomes 14; a size that would round to 0 keeps
  // the unscaled value.
  font->GetDescription().SetSize(size != 0 ? size : d.GetSize(), d.GetSizeMode());
  Scaled& slot = kept[next];
  next = (next + 1) % kKept;
  // This destroys the font the slot held before, so references handed out to that font end here.
  slot.font = std::move(font);
  slot.scale = scale;
  return *slot.font;
}

void SetColor(cairo_t* cr, const Graphics::CRGBColor& c) {
  cairo_set_source_rgb(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0);
}

void FillRect(cairo_t* cr, const Core::C2DRectangle& r, const Graphics::CRGBColor& color) {
  if (r.width <= 0 || r.height <= 0) return;
  SetColor(cr, color);
  cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  cairo_fill(cr);
}

void FrameRect(cairo_t* cr, const Core::C2DRectangle& r, const Graphics::CRGBColor& color, int width) {
  if (r.width <= 0 || r.height <= 0) return;
  SetColor(cr, color);
  cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  // Under the even-odd rule the inner rectangle cuts a hole in the outer one and leaves a ring.
  // The winding rule is put back afterwards because DrawFocusMark's corner dots overlap and would
  // cancel out under even-odd.
  cairo_rectangle(cr, r.x + width, r.y + width, r.width - 2 * width, r.height - 2 * width);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_fill(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

void DrawFocusMark(cairo_t* cr, const Core::C2DRectangle& r, int inset) {
  const int x0 = r.x + inset, y0 = r.y + inset, x1 = r.x + r.width - inset - 1,
            y1 = r.y + r.height - inset - 1;
  if (x1 <= x0 || y1 <= y0) return;
  // Every other dot, on whole pixels so that the dots stay crisp; a dot is a device
  // pixel at scale one and grows with the display scale.
  const int dot = ScaledPixels(1);
  SetColor(cr, Palette::WindowText);
  // With x0 = 0, x1 = 9 and dots of 2 pixels, dots start at 0, 4 and 8, and the last one ends on
  // pixel 9, the last inside the rectangle.
  for (int x = x0; x <= x1 - dot + 1; x += 2 * dot) {
    cairo_rectangle(cr, x, y0, dot, dot);
    cairo_rectangle(cr, x, y1 - dot + 1, dot, dot);
  }
  for (int y = y0; y <= y1 - dot + 1; y += 2 * dot) {
    cairo_rectangle(cr, x0, y, dot, dot);
    cairo_rectangle(cr, x1 - dot + 1, y, dot, dot);
  }
  cairo_fill(cr);
}

void DrawArrow(cairo_t* cr, const Core::C2DRectangle& r, int direction, const Graphics::CRGBColor& color) {
  const double cx = r.x + r.width / 2.0, cy = r.y + r.height / 2.0;
  // The triangle is 2s across and s deep: a 17 by 23 area gives s = 4.25.
  const double s = std::max(2.0, std::min(r.width, r.height) / 4.0);
  SetColor(cr, color);
  switch (direction) {
    case 0:
      cairo_move_to(cr, cx - s, cy - s / 2), cairo_line_to(cr, cx + s, cy - s / 2),
          cairo_line_to(cr, cx, cy + s / 2);
      break;
    case 1:
      cairo_move_to(cr, cx - s, cy + s / 2), cairo_line_to(cr, cx + s, cy + s / 2),
          cairo_line_to(cr, cx, cy - s / 2);
      break;
    case 2:
      cairo_move_to(cr, cx + s / 2, cy - s), cairo_line_to(cr, cx + s / 2, cy + s),
          cairo_line_to(cr, cx - s / 2, cy);
      break;
    default:
      cairo_move_to(cr, cx - s / 2, cy - s), cairo_line_to(cr, cx - s / 2, cy + s),
          cairo_line_to(cr, cx + s / 2, cy);
      break;
  }
  cairo_close_path(cr);
  cairo_fill(cr);
}

// The surface object is a temporary wrapper; what counts is the font it leaves selected on cr for
// the text calls that follow.
void SelectControlFont(cairo_t* cr, const Graphics::IFont* font) {
  Graphics::CairoDrawSurface surface(cr);
  surface.GetFont().SetFont(font != nullptr ? font : &GetScaledDefaultFont());
}

namespace {
// Controls measure on their user-interface thread; each thread has its own context.
cairo_t* MeasuringContext(const Graphics::IFont* font) {
  struct Holder {
    Holder() {
      // Nothing is painted here, so one pixel is enough to carry a context for font measurements.
      surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
      cr = cairo_create(surface);
    }
    ~Holder() {
      cairo_destroy(cr);
      cairo_surface_destroy(surface);
    }
    cairo_surface_t* surface;
    cairo_t* cr;
  };
  thread_local Holder holder;
  SelectControlFont(holder.cr, font);
  return holder.cr;
}
}  // namespace

TextMetrics GetTextMetrics(const Graphics::IFont* font) {
  cairo_font_extents_t e;
  cairo_font_extents(MeasuringContext(font), &e);
  return {e.ascent, e.descent};
}

namespace {
thread_local std::uint64_t t_measuredBytes = 0;
}  // namespace

std::uint64_t MeasuredTextBytes() noexcept { return t_measuredBytes; }

double MeasureText(const Graphics::IFont* font, const char* text, std::size_t length) {
  if (text == nullptr || length == 0) return 0;
  t_measuredBytes += length;
  // cairo takes a null-terminated string, so the first length bytes are copied out.
  std::string part(text, length), buffer;
  cairo_text_extents_t e;
  cairo_text_extents(MeasuringContext(font), Graphics::ValidUtf8(part.c_str(), buffer), &e);
  // The advance counts trailing spaces, which the ink width would leave out.
  return e.x_advance;
}

double MeasureText(const Graphics::IFont* font, const std::string& text) {
  return MeasureText(font, text.c_str(), text.size());
}

double CenteredBaseline(const Graphics::IFont* font, int top, int height) {
  const TextMetrics m = GetTextMetrics(font);
  // Rounded to a whole pixel: height 23, ascent 11 and descent 3 give 4.5 + 11 + 0.5, so the
  // baseline is 16.
  return std::floor(top + (height - (m.ascent + m.descent)) / 2.0 + m.ascent + 0.5);
}

void ShowText(cairo_t* cr, const std::string& text, double x, double y, const Graphics::CRGBColor& color) {
  if (text.empty()) return;
  std::string buffer;
  SetColor(cr, color);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, Graphics::ValidUtf8(text.c_str(), buffer));
}

namespace {
// Byte length of the character at text[i] (1 for a bad byte).
std::size_t CharacterLength(const std::string& text, std::size_t i) {
  const std::size_t n = Graphics::Utf8SequenceLength(text.c_str() + i, text.size() - i);
  return n == 0 ? 1 : n;
}

// Fills each line greedily, then cuts at the last space seen. With room for six equally wide
// characters, "aaa bbb" stops at the seventh, cuts at index 3 and resumes at 4, dropping the
// space.
void WrapParagraph(const Graphics::IFont* font, const std::string& paragraph, double maxWidth,
                   std::string& out) {
  std::size_t start = 0;
  while (start < paragraph.size()) {
    std::size_t end = start, lastSpace = std::string::npos;
    while (end < paragraph.size()) {
      const std::size_t next = end + CharacterLength(paragraph, end);
      // The first character is taken even when it is wider than maxWidth, so start advances in
      // each round and the loop ends.
      if (end > start && MeasureText(font, paragraph.c_str() + start, next - start) > maxWidth) break;
      if (paragraph[end] == ' ') lastSpace = end;
      end = next;
    }
    std::size_t cut = end, resume = end;
    if (end < paragraph.size() && lastSpace != std::string::npos && lastSpace > start) {
      cut = lastSpace;
      resume = lastSpace + 1;
    }
    if (!out.empty()) out += '\n';
    out.append(paragraph, start, cut - start);
    start = resume;
  }
}
}  // namespace

std::string WrapText(const Graphics::IFont* font, const char* text, double maxWidth) {
  std::string buffer;
  const std::string valid = Graphics::ValidUtf8(text, buffer);
  std::string out;
  std::size_t start = 0;
  bool first = true;
  // The <= gives empty text one pass and keeps the empty line after a final line feed.
  while (start <= valid.size()) {
    std::size_t end = valid.find('\n', start);
    if (end == std::string::npos) end = valid.size();
    std::string paragraph = valid.substr(start, end - start);
    if (!paragraph.empty() && paragraph.back() == '\r') paragraph.pop_back();
    std::string lines;
    WrapParagraph(font, paragraph, maxWidth, lines);
    // A flag and not out.empty() decides this, because an empty first paragraph still needs its
    // line break.
    if (!first) out += '\n';
    out += lines;
    first = false;
    start = end + 1;
  }
  return out;
}

}  // namespace Wexel::GUI::Widgets
