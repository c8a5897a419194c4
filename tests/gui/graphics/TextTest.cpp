/*
 * Checks text measuring, UTF-8 handling and the text drawer, partly by numbers and partly by
 * reading back pixels. The measuring tests compare MeasureText and TextBoxSize with sizes worked
 * out by hand. The drawer tests bind a CTextDrawer to a TextValue, change the text, font, format
 * or fit, and then look at GetSize, the listeners' counters, GetLastDrawnText or the pixels a
 * Canvas holds after Draw. A counting font face stands in for the real font where the number of
 * glyph conversions matters. Listeners are locals declared after their drawer, so the tests remove
 * them before they go out of scope.
 */
#include <gtest/gtest.h>
#include <locale.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "GraphicsTestSupport.h"
#include "core/Value.h"
#include "gui/graphics/surface/DrawingRoutines.h"
#include "gui/graphics/surface/NativeObjects.h"
#include "gui/graphics/text/Font.h"
#include "gui/graphics/text/TextDrawer.h"
#include "gui/graphics/text/TextMeasure.h"
#include "gui/graphics/text/Utf8.h"

namespace Wexel::Graphics::Test {
// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace textTest {
namespace {

using TextValue = Core::TValue<const char*, Core::CEventProvider>;

// The mapped text arrives as an array the caller owns; it is copied into the returned string
// before the unique_ptr frees it with delete[].
std::string Upper(const char* t) {
  std::unique_ptr<char[]> r(ToUpperCase(t));
  return r.get();
}
std::string Lower(const char* t) {
  std::unique_ptr<char[]> r(ToLowerCase(t));
  return r.get();
}

CSharedFont TestFont(int size) {
  CFontDescription d;
  d.SetFaceName(kTestFamily);
  d.SetSize(size, kFontSizeCharacter);
  return CSharedFont(&GetFontManager(), d);
}

TEST(TextMeasure, CaseMappingCoversAccentedLettersWithoutTheProcessLocale) {
  // A null locale only asks for the current one. The answer is copied because a later setlocale
  // call may overwrite the string it points to.
  const std::string before = setlocale(LC_ALL, nullptr);
  EXPECT_EQ(Upper("gain é"), "GAIN É");
  EXPECT_EQ(Lower("GAIN ÉÀ Ω"), "gain éà ω");
  EXPECT_EQ(Upper(""), "");
  // The literal is split because a hex escape takes every hex digit that follows: unsplit, the b
  // would become part of the escape.
  EXPECT_EQ(Upper("a\xFF"
                  "b"),
            "A\xEF\xBF\xBD"
            "B");  // invalid bytes become U+FFFD
  EXPECT_EQ(setlocale(LC_ALL, nullptr), before);
}

// Each side grows by 3 before turning and rounding: 10.4 x 7.5 gives 13.4 x 10.5, so 13 x 11. At
// 45 degrees 17 x 7 becomes 20 x 10, and (20 + 10) * 0.7071 = 21.2 gives 21 both ways. The
// negative case pins rounding away from zero: -0.6 gives -1 and 0.5 gives 1. A NAN angle counts as
// no angle.
TEST(TextMeasure, BoxSizeTable) {
  struct Case {
    double w, h, angle;
    Core::C2DSize expected;
  } cases[] = {{10.4, 7.5, 0, {13, 11}},   {10.4, 7.5, NAN, {13, 11}}, {10.4, 7.5, 90, {11, 13}},
               {10.4, 7.5, 180, {13, 11}}, {17, 7, 45, {21, 21}},      {-3.6, -2.5, 0, {-1, 1}}};
  for (const Case& k : cases) {
    CTextFormat f;
    f.angle = k.angle;
    Core::C2DSize out;
    EXPECT_EQ(TextBoxSize(out, {k.w, k.h}, f), k.expected) << k.w << " " << k.angle;
  }
}

TEST(TextMeasure, MeasuresWithTheFontOrTheDefaultFaceAtSizeTen) {
  CSharedFont font = TestFont(20);
  Rectangle with, plain, again;
  MeasureText(with, "Hello", &font, nullptr);
  MeasureText(plain, "Hello", nullptr, nullptr);
  // DejaVu Sans line: ascent 1901 and descent 483 of 2048 units, each rounded up to
  // whole pixels by the hinted metrics of a raster target.
  auto line = [](double em) { return std::ceil(em * 1901 / 2048) + std::ceil(em * 483 / 2048); };
  // For 20 this is ceil(18.56) + ceil(4.72) = 19 + 5 = 24, for 10 it is 10 + 3 = 13, so the height
  // does not simply double with the size.
  EXPECT_EQ(with.size.y, line(20));
  EXPECT_EQ(plain.size.y, line(10));
  // The origin is relative to the baseline with y growing downwards, so the top of the line lies
  // at minus the rounded ascent, here -19.
  EXPECT_EQ(with.origin.y, -std::ceil(20 * 1901.0 / 2048));
  // Twice the size gives about twice the width; 1.9 leaves room for advances rounded to whole
  // pixels.
  EXPECT_GT(with.size.x, 1.9 * plain.size.x);
  MeasureText(again, "Hello", nullptr, nullptr);  // nothing of the earlier font stays
  EXPECT_EQ(again.size.x, plain.size.x);
  // On a caller's surface the state is left as it was.
  Canvas c(4, 4);
  // 33 differs from the 20 of the measured font, so a font left behind by MeasureText would show
  // in the matrix read below.
  c.surface->GetFont().SetFontSize(33);
  MeasureText(with, "Hello", &font, c.surface.get());
  cairo_matrix_t m;
  cairo_get_font_matrix(c.Context(), &m);
  EXPECT_EQ(m.xx, 33);
}

TEST(TextMeasure, ABrokenMeasuringSurfaceIsMadeAnew) {
  GetMeasuringLock().Lock();
  // A cairo context stays in its error state and ignores later calls, so unless the surface is
  // replaced the measurement below could not give a real size. The surface is shared, hence the
  // lock around touching it.
  GetMeasuringSurface()->RestoreState();  // a restore without a save: cairo's error state
  GetMeasuringLock().Unlock();
  Rectangle r;
  MeasureText(r, "Hello", nullptr, nullptr);
  EXPECT_GT(r.size.x, 10);
  EXPECT_GT(r.size.y, 5);
}

TEST(Utf8, CharacterBoundaries) {
  const std::string s = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5";  // a é € 🎵
  // DropLastCharacter returns the length left without the last character: 10 bytes lose the 4 of
  // the note, then 3, 2 and 1, giving 6, 3, 1 and 0. The loop ends at 0, so the function is not
  // asked about an empty text.
  std::size_t n = s.size();
  std::vector<std::size_t> lengths;
  while (n) lengths.push_back(n = DropLastCharacter(s.data(), n));
  EXPECT_EQ(lengths, (std::vector<std::size_t>{6, 3, 1, 0}));
  EXPECT_EQ(DropLastCharacter("ab\xC3", 3), 2u);  // a stray lead byte is one character
  std::string buffer;
  // Each byte of a rejected sequence is replaced by its own U+FFFD: two here, three for the
  // surrogate below.
  EXPECT_STREQ(ValidUtf8("\xC0\xAF"
                         "x",
                         buffer),
               "\xEF\xBF\xBD\xEF\xBF\xBD"
               "x");                                                                        // overlong
  EXPECT_STREQ(ValidUtf8("\xED\xA0\x80", buffer), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // surrogate
  const char* valid = "ok é";
  // Both sides are const char*, so this compares addresses: valid text comes back as the pointer
  // passed in, not as a copy in the buffer.
  EXPECT_EQ(ValidUtf8(valid, buffer), valid);
}

// ---- text drawer ----

struct SizeCounter {
  int count = 0;
  void Count() { ++count; }
  // The command is bound to this counter's address, so the counter has to stay in place and alive
  // while the command is registered.
  Core::TCommand<SizeCounter> command{this, &SizeCounter::Count};
};

struct InvalidateCounter : Core::TIArgCommand<const Core::C2DRectangle&> {
  int count = 0;
  void Execute(const Core::C2DRectangle&) override { ++count; }
};

// The size an automatically sized drawer should take for unturned text: the measured extents plus
// 3 each way, rounded, the same rule as in the box size table.
Core::C2DSize BoxOf(const char* text, const IFont& font) {
  Rectangle r;
  MeasureText(r, text, &font, nullptr);
  return {int(std::lround(r.size.x + 3)), int(std::lround(r.size.y + 3))};
}

TEST(TextDrawer, AutoSizeFollowsTheText) {
  TextValue text("Gain");
  CSharedFont font = TestFont(14);
  CTextDrawer d(&text, true);
  d.SetFont(font);
  EXPECT_EQ(d.GetSize(), BoxOf("Gain", font));
  SizeCounter sizes;
  // Added after the font was set, so the count covers only the change of text below.
  d.GetSizeEvents().AddListener(sizes.command);
  text.SetValue("Much longer gain");
  EXPECT_EQ(d.GetSize(), BoxOf("Much longer gain", font));
  EXPECT_EQ(sizes.count, 1);
  // Width only: the height the user set stays.
  d.SetAutoSize(true, false);
  // The 5 is replaced as soon as the text changes, while the 77 survives, because only the width
  // is still automatic.
  d.SetSize({5, 77});
  text.SetValue("Mix");
  EXPECT_EQ(d.GetSize(), Core::C2DSize(BoxOf("Mix", font).width, 77));
  // Neither: a new font redraws but keeps the size.
  d.SetAutoSizeAll(false);
  InvalidateCounter redraws;
  d.GetInvalidateEvents().AddListener(&redraws);
  d.SetFont(TestFont(30));
  EXPECT_EQ(redraws.count, 1);
  EXPECT_EQ(d.GetSize(), Core::C2DSize(BoxOf("Mix", font).width, 77));
  d.SetTextColor({0, 0, 0});  // equal: nothing
  // Already the mode in force, so like the equal colour it must not cause a redraw.
  d.SetFitMode(kTextFitNone);
  EXPECT_EQ(redraws.count, 1);
  d.GetInvalidateEvents().RemoveListener(&redraws);
  d.GetSizeEvents().RemoveListener(&sizes.command);
}

TEST(TextDrawer, AngledBoxes) {
  TextValue text("Level");
  CTextDrawer d(&text, true);
  d.SetFont(TestFont(16));
  const Core::C2DSize flat = d.GetSize();
  CTextFormat f;
  f.angle = 90;
  d.SetTextFormat(f);
  EXPECT_EQ(d.GetSize(), Core::C2DSize(flat.height, flat.width));
  f.angle = 45;
  d.SetTextFormat(f);
  EXPECT_EQ(d.GetSize().width, d.GetSize().height);
  // A box turned by 45 degrees spans cos 45 times the sum of its sides. The tolerance of 1 is
  // needed because flat is already rounded to whole pixels.
  EXPECT_NEAR(d.GetSize().width, 0.70710678 * (flat.width + flat.height), 1.0);
  EXPECT_EQ(d.GetTextBoxSize(0, nullptr), d.GetSize());
}

TEST(TextDrawer, FittingCutsWholeCharacters) {
  // The two-byte letters matter: a cut made at an arbitrary byte could leave half a character,
  // which the ValidUtf8 check below would catch.
  TextValue text("Crème brûlée très longue");
  CTextDrawer d(&text, false);
  d.SetFont(TestFont(14));
  d.SetTransparent(true);
  Canvas c(200, 30);
  struct Case {
    int mode, width;
  } cases[] = {{kTextFitTruncate, 60}, {kTextFitEllipsis, 60}, {kTextFitAbbreviate, 60},
               {kTextFitTruncate, 0},  {kTextFitEllipsis, 0},  {kTextFitNone, 10}};
  for (const Case& k : cases) {
    d.SetFitMode(k.mode);
    d.SetSize({k.width, 20});
    d.Draw(*c.surface);
    const std::string shown = d.GetLastDrawnText();
    std::string buffer;
    // Compares pointers: ValidUtf8 hands back its argument only if nothing had to be replaced.
    EXPECT_EQ(ValidUtf8(shown.c_str(), buffer), shown.c_str()) << k.mode;  // no partial sequence
    const double w = c.surface->GetFont().GetTextSize(shown.c_str(), kTextAsTypographicLine).x;
    switch (k.mode) {
      case kTextFitNone:
        EXPECT_EQ(shown, text.GetValue());
        break;
      case kTextFitTruncate:
        // rfind with position 0 can match only at the start, so this says that shown is a prefix
        // of the text.
        EXPECT_EQ(std::string(text.GetValue()).rfind(shown, 0), 0u);
        if (k.width == 0) {
          EXPECT_EQ(shown, "");
        }
        break;
      case kTextFitEllipsis:
        // An ASSERT, since a shorter string would make size() - 3 wrap around in the lines below.
        ASSERT_GE(shown.size(), 3u);
        EXPECT_EQ(shown.substr(shown.size() - 3), "...");
        EXPECT_EQ(std::string(text.GetValue()).rfind(shown.substr(0, shown.size() - 3), 0), 0u);
        if (k.width == 0) {
          // The dots stay even when there is no room for them, unlike truncation, which ends with
          // an empty text.
          EXPECT_EQ(shown, "...");
        }
        break;
      default:
        break;
    }
    // Without fitting the text may run past its box, and at width 0 the dots cannot fit, so those
    // cases have no width to keep.
    if (k.mode != kTextFitNone && k.width > 0) {
      // Measured on a surface without the drawer's font: check with it.
      Canvas m(4, 4);
      CSharedFont f = TestFont(14);
      m.surface->GetFont().SetFont(&f);
      // The width is compared after rounding: 60.4 still fits into 60, 60.5 does not.
      EXPECT_LE(std::lround(m.surface->GetFont().GetTextSize(shown.c_str(), kTextAsTypographicLine).x),
                k.width)
          << k.mode << " " << shown;
    }
    (void)w;
  }
}

TEST(TextDrawer, TransformDrawsMappedTextButSizesBySource) {
  TextValue text("Gain");
  CTextDrawer d(&text, true);
  d.SetFont(TestFont(14));
  const Core::C2DSize size = d.GetSize();
  // Set after the size was taken: the automatic size comes from "Gain", although the wider "GAIN"
  // is what gets drawn.
  d.SetTextTransform(kTextTransformUppercase);
  Canvas c(100, 40);
  d.Draw(*c.surface);
  EXPECT_EQ(d.GetLastDrawnText(), "GAIN");
  EXPECT_EQ(d.GetSize(), size);
  EXPECT_EQ(d.GetTextBoxSize(0, nullptr), size);
}

TEST(TextDrawer, OpacityAndTransparency) {
  TextValue text("Hi");
  CTextDrawer d(&text, true);
  EXPECT_FALSE(d.IsTransparent());
  // The result tells whether the drawer applies the opacity itself: false while it fills its
  // background, true once it is transparent.
  EXPECT_FALSE(d.SetOpacity(0.5));  // opaque: the caller produces the opacity
  EXPECT_TRUE(d.IsOpaque({-5, 1000}));
  d.SetTextColor({255, 255, 255});
  Canvas opaque(60, 40);
  d.Draw(*opaque.surface);
  EXPECT_EQ(opaque.Pixel(0, 0), 0xFF000000u);  // the black background fills the area
  d.SetTransparent(true);
  EXPECT_TRUE(d.IsTransparent());
  EXPECT_TRUE(d.SetOpacity(0.5));
  Canvas half(60, 40);
  d.Draw(*half.surface);
  EXPECT_EQ(half.Pixel(0, 0), 0u);
  // Edge pixels are only partly covered, so the strongest alpha is taken, from a pixel the glyph
  // covers fully: 0.5 * 255 = 127.5, hence 128 give or take 1.
  std::uint32_t maxAlpha = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x) maxAlpha = std::max(maxAlpha, half.Pixel(x, y) >> 24);
  EXPECT_NEAR(int(maxAlpha), 128, 1);
}

// Text quality: the default and "clear type" follow the user's font settings, which
// are unset in the tests' own font configuration, so their edges are grey like the
// antialiased quality's; without antialiasing there are no edges at all.
TEST(TextDrawer, QualitiesFollowTheFontSettingsWithoutColourFringes) {
  TextValue text("Wave");
  for (const int quality :
       {kFontQualityDefault, kFontQualityAntiAlias, kFontQualityClearType, kFontQualityNoAntiAlias}) {
    SCOPED_TRACE(quality);
    CFontDescription description;
    description.SetFaceName(kTestFamily);
    description.SetSize(20, kFontSizeCharacter);
    description.SetQuality(quality);
    CTextDrawer d(&text, false);
    d.SetFont(CSharedFont(&GetFontManager(), description));
    d.SetTransparent(true);
    d.SetSize({80, 30});
    // Black on white, where fringes would show as colours.
    Canvas canvas(80, 30);
    canvas.surface->GetSource().SetRGB(1, 1, 1);
    canvas.surface->Paint();
    canvas.surface->GetSource().SetRGB(0, 0, 0);
    d.Draw(*canvas.surface);
    int partial = 0, fringes = 0;
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 80; ++x) {
        const std::uint32_t p = canvas.Pixel(x, y);
        const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
        // Looking at red alone is enough, as the fringe count requires the three channels to be
        // equal.
        if (r > 0 && r < 255) ++partial;
        if (r != g || g != b) ++fringes;
      }
    }
    EXPECT_EQ(fringes, 0);
    if (quality == kFontQualityNoAntiAlias)
      EXPECT_EQ(partial, 0);
    else
      EXPECT_GT(partial, 0);
  }
}

// The text drawer's alignments, angles and fits rendered side by side, checked by the
// box of their ink and written out for a look.
TEST(TextDrawer, RenderedInkLiesWhereTheAlignmentPutsIt) {
  TextValue text("Vocoder");
  CSharedFont font = TestFont(18);
  Canvas sheet(420, 420);
  sheet.surface->GetSource().SetRGB(1, 1, 1);
  sheet.surface->Paint();
  // For the alignments 0 is left or top, 1 the centre and 2 right or bottom. x and y only place
  // the case on the sheet; w and hgt are the drawer's box.
  struct Case {
    int h, v;
    double angle;
    int x, y, w, hgt;
  } cases[] = {{0, 0, 0, 10, 10, 190, 60},   {1, 1, 0, 215, 10, 190, 60},   {2, 2, 0, 10, 80, 190, 60},
               {1, 1, 90, 215, 80, 60, 190}, {1, 1, 45, 290, 80, 120, 120}, {1, 1, -90, 10, 150, 60, 190},
               {0, 1, 180, 80, 150, 120, 60}};
  for (const Case& k : cases) {
    CTextDrawer d(&text, false);
    d.SetFont(font);
    d.SetTransparent(true);
    CTextFormat f;
    f.hAlign = k.h, f.vAlign = k.v, f.angle = k.angle;
    d.SetTextFormat(f);
    d.SetSize({k.w, k.hgt});
    // Exactly as large as the drawer's box, so the ink's coordinates can be compared with the box
    // directly.
    Canvas alone(k.w, k.hgt);
    d.Draw(*alone.surface);
    const Core::C2DRectangle ink = InkBox(alone, 64);
    ASSERT_GT(ink.width, 0);
    const double inkCx = ink.x + ink.width / 2.0, inkCy = ink.y + ink.height / 2.0;
    if (k.angle == 0 && k.h == 0) {
      EXPECT_LE(ink.x, 3);
      EXPECT_LE(ink.y, 6);  // the cap height lies below the line's top
    }
    if (k.angle == 0 && k.h == 2) {
      EXPECT_GE(ink.x + ink.width, k.w - 3);
      EXPECT_GE(ink.y + ink.height, k.hgt - 8);  // the descent lies below the letters
    }
    if (k.h == 1 && k.v == 1) {
      EXPECT_NEAR(inkCx, k.w / 2.0, 3) << k.angle;
      EXPECT_NEAR(inkCy, k.hgt / 2.0, 4) << k.angle;
    }
    if (std::fabs(k.angle) == 90) {
      // A quarter turn stands the long word upright, so its ink is far taller than wide.
      EXPECT_GT(ink.height, 2 * ink.width);
    }
    if (k.angle == 45) {
      EXPECT_NEAR(ink.width, ink.height, 6);
    }
    std::unique_ptr<IDrawSurface>& s = sheet.surface;
    // Saved and restored for each case; otherwise the translations would add up from one case to
    // the next.
    s->SaveState();
    s->GetTransform().Translate(k.x, k.y);
    s->GetSource().SetRGB(0.8, 0.8, 1);
    StrokeRectangle(*s, {0, 0, k.w, k.hgt});
    d.Draw(*s);
    s->RestoreState();
  }
  sheet.Save("/tmp/wexel_text_drawer.png");
}

// A font whose glyphs are boxes, counting how many characters cairo turned into glyphs.
struct CountingFace {
  static inline int conversions = 0;
  // Glyph space has 1 for the font size and y pointing down, so the box stands on the baseline,
  // 0.7 high. At size 14 the advance is 0.6 * 14 = 8.4.
  static cairo_status_t Render(cairo_scaled_font_t*, unsigned long, cairo_t* cr, cairo_text_extents_t* e) {
    cairo_rectangle(cr, 0.1, -0.7, 0.5, 0.7);
    cairo_fill(cr);
    e->x_advance = 0.6;
    return CAIRO_STATUS_SUCCESS;
  }
  static cairo_status_t ToGlyph(cairo_scaled_font_t*, unsigned long unicode, unsigned long* glyph) {
    ++conversions;
    *glyph = unicode;
    return CAIRO_STATUS_SUCCESS;
  }
  CountingFace() {
    // Both callbacks must be set before the face is first used, since cairo then makes a user font
    // face immutable.
    cairo_user_font_face_set_render_glyph_func(native.face, Render);
    cairo_user_font_face_set_unicode_to_glyph_func(native.face, ToGlyph);
    native.height = -14;
  }
  ~CountingFace() { cairo_font_face_destroy(native.face); }
  NativeFont native{.face = cairo_user_font_face_create()};
};

// Hands out the counting face; clones share it.
class CCountingFont : public IFont {
 public:
  // The pointer is borrowed, so the CountingFace has to outlive this font and its clones.
  explicit CCountingFont(NativeFont* native) : m_native(native) {}
  const IFontDescription& GetDescription() const override { return m_description; }
  IFontDescription& GetDescription() override { return m_description; }
  double GetHeight(NativeDC*) const override { return 14; }
  IFont* Clone() const override { return new CCountingFont(m_native); }
  NativeFont* GetHandle() const override { return m_native; }
  NativeFont* GetHandle() override { return m_native; }

 private:
  NativeFont* m_native;
  CFontDescription m_description;
};

TEST(TextDrawer, ATextIsTurnedIntoGlyphsOnceForMeasuringAndDrawingAndNotAgainWhileItStays) {
  CountingFace face;
  TextValue text("abc");
  CTextDrawer d(&text, false);
  // The font passed is a temporary that dies with this statement, while the face, declared first,
  // outlives the drawer.
  d.SetFont(CCountingFont(&face.native));
  d.SetSize({80, 30});
  Canvas canvas(80, 30);
  // Reset right before the first Draw, so conversions made while setting up do not count.
  CountingFace::conversions = 0;
  d.Draw(*canvas.surface);
  EXPECT_EQ(CountingFace::conversions, 3);  // measured and drawn: three characters once
  EXPECT_GT(InkBox(canvas).width, 0);
  d.Draw(*canvas.surface);
  EXPECT_EQ(CountingFace::conversions, 3);
  text.SetValue("abcd");
  d.Draw(*canvas.surface);
  // The whole new text is converted, not just the added letter: 3 + 4 = 7. The scale below adds
  // another 4 for 11.
  EXPECT_EQ(CountingFace::conversions, 7);
  // Another size is another font: its glyphs are made for it.
  canvas.surface->GetTransform().Scale(2, 2);
  d.Draw(*canvas.surface);
  EXPECT_EQ(CountingFace::conversions, 11);
}

// Drawing through the kept glyphs gives the pixels cairo's own text call gives, at fractional
// places, in every alignment, at twice the size and turned.
TEST(TextDrawer, TheKeptGlyphsDrawWhatTheTextCallDraws) {
  CSharedFont font = TestFont(13);
  struct Case {
    int h, v;
    double angle, scale, dx, dy;
  } cases[] = {{0, 0, 0, 1, 0, 0},      {1, 1, 0, 1, 0.3, 0.7}, {2, 2, 0, 1, 0.5, 0.25}, {1, 1, 0, 2, 0, 0},
               {2, 1, 0, 2, 0.25, 0.5}, {1, 1, 90, 1, 0.4, 0},  {1, 1, 30, 2, 0, 0.6}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.h << k.v << " " << k.angle << " x" << k.scale << " " << k.dx);
    CTextFormat f;
    f.hAlign = k.h, f.vAlign = k.v, f.angle = k.angle;
    TextValue text("-12.5 dB");
    CTextDrawer d(&text, false);
    d.SetFont(font);
    d.SetTransparent(true);
    d.SetTextFormat(f);
    d.SetSize({90, 90});
    auto place = [&](Canvas& c) {
      // Translated before scaling, so the offsets are in device pixels: 0.25 at scale 2 shifts by
      // 0.25, not 0.5.
      c.surface->GetTransform().Translate(k.dx, k.dy);
      c.surface->GetTransform().Scale(k.scale, k.scale);
    };
    Canvas kept(200, 200), again(200, 200), direct(200, 200);
    place(kept), place(again), place(direct);
    d.Draw(*kept.surface);
    // The second draw runs with glyphs already kept from the first, so both making and reusing
    // them are compared with the direct call.
    d.Draw(*again.surface);
    IDrawSurface& s = *direct.surface;
    s.GetFont().SetFont(&font);
    SetSourceColor(s, d.GetTextColor(), 1.0);
    Rectangle e;
    MeasureText(e, "-12.5 dB", &font, &s);
    DrawTextInBox(s, "-12.5 dB", {0, 0, 90, 90}, f, &e);
    int differ = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x)
        differ += (kept.Pixel(x, y) != direct.Pixel(x, y)) + (again.Pixel(x, y) != direct.Pixel(x, y));
    EXPECT_EQ(differ, 0);
    // Guards against three blank canvases, which would also agree in every pixel.
    EXPECT_GT(InkBox(kept).width, 0);
  }
}

}  // namespace
}  // namespace textTest
}  // namespace Wexel::Graphics::Test
