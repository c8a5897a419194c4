/*
 * Runs scripts that draw through the Wz::Graphics namespace and compares the resulting pixels with
 * direct cairo drawings or with fixed colours. Most drawings travel through a PNG file: the script
 * draws into a bitmap and saves it inside the temporary tree, and cairo loads it back for the test
 * to read. Results that are not pixels come back as a number from Evaluate. The last test draws on
 * a canvas surface instead and checks how long a borrowed context stays usable.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "gui/graphics/images/Bitmap.h"
#include "gui/graphics/surface/CurrentDrawSurface.h"
#include "gui/graphics/surface/DrawSurface.h"
#include "scripting/ASEngine.h"
#include "tests/scripting/ScriptTestSupport.h"

using namespace Wexel::AngelScriptEngine;
using Wexel::ScriptTest::CLineLog;
using Wexel::ScriptTest::CTempTree;
using Wexel::ScriptTest::Evaluate;

namespace {

// Owns one cairo surface, either taken over from the caller or created here, and destroys it at
// the end. It has to be passed by reference, since a copy would destroy the same surface again.
struct CairoImage {
  explicit CairoImage(cairo_surface_t* s) : surface(s) {}
  CairoImage(int width, int height)
      : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)) {}
  ~CairoImage() { cairo_surface_destroy(surface); }
  std::uint32_t Pixel(int x, int y) const {
    // Flushing finishes pending drawing before the memory is read directly. The stride counts
    // bytes, so the row is found on a byte pointer and only then read as 32-bit pixels, with alpha
    // in the top byte: opaque red is 0xFFFF0000.
    cairo_surface_flush(surface);
    const unsigned char* row =
        cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    return reinterpret_cast<const std::uint32_t*>(row)[x];
  }
  cairo_surface_t* surface;
};

class ScriptGraphics : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.SetSandbox(tree.Sandbox(false));
    ASSERT_TRUE(engine.Initialize(&log));
    engine.SetMessageLog(&log);
    ASSERT_TRUE(engine.RequireNamespace("Wz::Graphics"));
    // Initialize and the namespace request must not log anything; a line here would mean trouble
    // before a test's own script is even added.
    EXPECT_TRUE(log.lines.empty()) << log.Joined();
  }
  // A failed ASSERT leaves only this helper, not the calling test, so later expectations of the
  // test may fail as a consequence.
  void Build(const std::string& code) {
    ASSERT_TRUE(engine.AddScriptSection("g.as", code.c_str(), &log, 0));
    ASSERT_TRUE(engine.Build(&log)) << log.Joined();
  }
  double Number(const std::string& code) {
    // The -1 is what callers get when the code does not compile or run.
    double value = -1;
    EXPECT_TRUE(Evaluate(engine, code, "double", value)) << code << "\n" << log.Joined();
    return value;
  }
  // Runs code that draws into the 20 x 20 bitmap "bmp" through "c" (see kHelpers)
  // and reads the saved pixels back.
  std::unique_ptr<CairoImage> Drawn(const std::string& code) {
    // The counter gives each drawing its own file, so two drawings of one test can be compared.
    // The snippet starts with fresh(), which replaces both globals, so nothing of an earlier
    // drawing remains.
    const std::string path = tree.Path("user/presets/drawn" + std::to_string(++m_drawings) + ".png");
    EXPECT_EQ(
        Number("fresh();\n" + code + "\nreturn Wz::Graphics::SaveImageFile(bmp, \"" + path + "\") ? 1 : 0;"),
        1);
    return std::make_unique<CairoImage>(cairo_image_surface_create_from_png(path.c_str()));
  }
  // bmp and c are script globals so that separately compiled snippets can share them. A test must
  // pass this text to Build before it uses Drawn or calls fresh().
  static constexpr const char* kHelpers =
      "Wz::Graphics::Bitmap@ bmp;\nWz::Graphics::Context@ c;\n"
      "void fresh() { @bmp = Wz::Graphics::CreateBitmap(20, 20); @c = bmp.BuildContext(); }\n";
  CTempTree tree;
  CLineLog log;
  CASEngine engine;
  int m_drawings = 0;
};

// The same drawing as the script of the test below, made directly with cairo.
void DrawReference(cairo_t* cr) {
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 64, 0);
  cairo_pattern_add_color_stop_rgb(gradient, 0, 1, 0, 0);
  cairo_pattern_add_color_stop_rgb(gradient, 1, 0, 0, 1);
  cairo_set_source(cr, gradient);
  cairo_rectangle(cr, 4, 4, 56, 20);
  // The script's FillPath leaves the path in place and the script then clears it; fill_preserve
  // followed by new_path does the same in cairo.
  cairo_fill_preserve(cr);
  cairo_new_path(cr);
  cairo_pattern_destroy(gradient);
  cairo_set_source_rgba(cr, 0, 0.5, 0, 0.8);
  cairo_set_line_width(cr, 3);
  cairo_move_to(cr, 4, 40);
  // The formula is the one in the script, term by term, because the test allows no pixel to
  // differ. The wave ends at x = 4 + 200 * 0.28 = 60.
  for (int i = 1; i <= 200; ++i) cairo_line_to(cr, 4 + i * 0.28, 40 + 6 * std::sin(i * 0.1));
  cairo_stroke_preserve(cr);
  cairo_new_path(cr);
  // cairo takes radians where the script's Arc takes degrees: 0 to 90 there is 0 to pi/2 here.
  cairo_arc(cr, 32, 24, 10, 0, M_PI / 2);
  cairo_stroke_preserve(cr);
  cairo_new_path(cr);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 12);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_move_to(cr, 6, 20);
  cairo_show_text(cr, "Hi");
  // Showing text moves the current point, so the path is cleared before the next shape.
  cairo_new_path(cr);
  CairoImage small(8, 8);
  cairo_t* sc = cairo_create(small.surface);
  cairo_set_source_rgb(sc, 1, 1, 0);
  cairo_paint(sc);
  cairo_destroy(sc);
  // cairo takes the place where the surface's origin goes, (50, 30). The script passes (-50, -30)
  // for the same result, because SetBitmap names the bitmap point that is shown at the origin.
  cairo_set_source_surface(cr, small.surface, 50, 30);
  // The filter belongs to the current source pattern, so it can only be set once the surface has
  // been made the source.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
  cairo_rectangle(cr, 50, 30, 8, 8);
  cairo_fill(cr);
}

TEST_F(ScriptGraphics, ABitmapDrawnByAScriptEqualsTheSameCairoDrawing) {
  Build(
      "bool draw(const string &in path) {\n"
      "  Wz::Graphics::Bitmap@ b = Wz::Graphics::CreateBitmap(64, 48);\n"
      "  Wz::Graphics::Context@ c = b.BuildContext();\n"
      "  c.source.SetRGB(1, 1, 1); c.Paint();\n"
      "  Wz::Graphics::GradientDrawPattern@ g = c.patterns.NewLinearGradient(0, 0, 64, 0);\n"
      "  g.AddColorStopRGB(0, 1, 0, 0); g.AddColorStopRGB(1, 0, 0, 1); g.SelectAsSource();\n"
      "  c.path.Rectangle(4, 4, 56, 20); c.FillPath(); c.path.Clear();\n"
      "  c.source.SetRGBA(0, 0.5, 0, 0.8); c.settings.lineWidth = 3;\n"
      "  c.path.MoveTo(4, 40);\n"
      "  for (int i = 1; i <= 200; ++i) c.path.LineTo(4 + i * 0.28, 40 + 6 * sin(i * 0.1));\n"
      "  c.StrokePath(); c.path.Clear();\n"
      "  c.path.Arc(32, 24, 10, 0, 90); c.StrokePath(); c.path.Clear();\n"
      "  c.font.SelectFontFace(\"DejaVu Sans\"); c.font.SetFontSize(12);\n"
      "  c.source.SetRGB(0, 0, 0); c.path.MoveTo(6, 20); c.WriteText(\"Hi\"); c.path.Clear();\n"
      "  Wz::Graphics::Bitmap@ small = Wz::Graphics::CreateBitmap(8, 8);\n"
      "  Wz::Graphics::Context@ sc = small.BuildContext(); sc.source.SetRGB(1, 1, 0); sc.Paint();\n"
      "  c.source.SetBitmap(small, -50, -30); c.path.Rectangle(50, 30, 8, 8); c.FillPath();\n"
      "  return Wz::Graphics::SaveImageFile(b, path);\n"
      "}\n");
  const std::string path = tree.Path("user/presets/drawn.bmp");  // PNG data whatever the extension
  EXPECT_EQ(Number("return draw(\"" + path + "\") ? 1 : 0;"), 1);
  CairoImage saved(cairo_image_surface_create_from_png(path.c_str()));
  // cairo returns a surface object even when the file cannot be read, so the status has to be
  // checked before pixels are.
  ASSERT_EQ(cairo_surface_status(saved.surface), CAIRO_STATUS_SUCCESS);
  ASSERT_EQ(cairo_image_surface_get_width(saved.surface), 64);
  CairoImage reference(64, 48);
  cairo_t* cr = cairo_create(reference.surface);
  DrawReference(cr);
  cairo_destroy(cr);
  // Differences are counted so that a mismatch gives one failure with a number instead of up to
  // 3072 separate ones.
  int differing = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) differing += saved.Pixel(x, y) != reference.Pixel(x, y);
  EXPECT_EQ(differing, 0);
  // Two equally empty images would also have no differences; these two checks show that something
  // was drawn. The point (52, 32) lies in the small bitmap, which covers 50 to 57 across and 30 to
  // 37 down.
  EXPECT_NE(saved.Pixel(8, 10), saved.Pixel(56, 10));  // the gradient runs
  EXPECT_EQ(saved.Pixel(52, 32), 0xFFFFFF00u);         // the bitmap's yellow
}

TEST_F(ScriptGraphics, EdgeCasesOfBitmapsPathsAndTransforms) {
  Build(kHelpers);
  // A 0-wide bitmap has no size and no context; the default format is 32 bits.
  EXPECT_EQ(Number("Wz::Graphics::Bitmap@ b = Wz::Graphics::CreateBitmap(0, 10);\n"
                   "return b.width * 100 + b.height + (b.BuildContext() is null ? 1000 : 0);"),
            1000);
  EXPECT_EQ(Number("return Wz::Graphics::LoadImageFile(\"\") is null ? 1 : 0;"), 1);
  // No canvas draw is running here, so there is no context to borrow.
  EXPECT_EQ(Number("return Wz::Graphics::GetCurrentContext() is null ? 1 : 0;"), 1);

  // Write a PNG with an upper-case extension and load it back through the PNG decoder.
  const std::string png = tree.Path("user/presets/UP.PNG");
  EXPECT_EQ(Number("fresh(); c.source.SetRGB(0, 0, 1); c.Paint();\n"
                   "return Wz::Graphics::SaveImageFile(bmp, \"" +
                   png + "\") ? 1 : 0;"),
            1);
  // The saved bitmap is 20 by 20, hence 40; -1 would mean that loading failed.
  EXPECT_EQ(Number("Wz::Graphics::Bitmap@ b = Wz::Graphics::LoadImageFile(\"" + png +
                   "\");\nreturn b is null ? -1 : b.width + b.height;"),
            40);
}

TEST_F(ScriptGraphics, DrawingEdgeCases) {
  Build(kHelpers);
  // Filling leaves the path, so a stroke after it outlines the same rectangle.
  auto outlined = Drawn(
      "c.path.Rectangle(4, 4, 12, 12); c.source.SetRGB(1, 0, 0); c.FillPath();\n"
      "c.source.SetRGB(0, 0, 1); c.settings.lineWidth = 2; c.StrokePath();");
  EXPECT_EQ(outlined->Pixel(10, 10), 0xFFFF0000u);
  // A line of width 2 is centred on the edge at x = 4 and covers columns 3 and 4, so the blue
  // stroke replaces the red fill there, while (10, 10) is far enough inside to stay red.
  EXPECT_EQ(outlined->Pixel(4, 10), 0xFF0000FFu);
  // Rotations are reduced modulo 360: 450 is 90, -90 is 270, 360 is none.
  const std::string mark =
      "c.transform.Translate(10, 10); c.transform.Rotate(%); c.path.Rectangle(1, 1, 8, 3); "
      "c.source.SetRGB(0, 1, 0); c.FillPath();";
  // Puts the angle in place of the % and makes a complete new drawing, with its own bitmap and
  // file.
  const auto rotated = [&](const char* degrees) {
    std::string code = mark;
    code.replace(code.find('%'), 1, degrees);
    return Drawn(code);
  };
  const auto same = [](const CairoImage& a, const CairoImage& b) {
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x)
        if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
    return true;
  };
  EXPECT_TRUE(same(*rotated("450"), *rotated("90")));
  EXPECT_TRUE(same(*rotated("-90"), *rotated("270")));
  EXPECT_TRUE(same(*rotated("360"), *rotated("0")));
  // Without this check the three above would also pass for a Rotate that does nothing.
  EXPECT_FALSE(same(*rotated("90"), *rotated("0")));
  // A quarter turn takes (x, y) to (-y, x). The rectangle from (1, 1) to (9, 4) then spans -4 to
  // -1 across and 1 to 9 down, and the translation moves it to 6 to 9 and 11 to 19, which contains
  // (8, 15).
  EXPECT_EQ(rotated("90")->Pixel(8, 15), 0xFF00FF00u);  // (1..4, 1..9) turned a quarter
  // Without a mask PaintWithMask paints; with one it paints through it.
  EXPECT_EQ(Drawn("c.source.SetRGB(1, 0, 0); c.PaintWithMask();")->Pixel(3, 3), 0xFFFF0000u);
  // The mask's alpha falls from 1 at the left to 0 at the right: about 0.93 in column 1 and 0.03
  // in column 19. The script drops its handle before painting, so the context must keep the
  // selected mask alive by itself.
  auto masked = Drawn(
      "Wz::Graphics::GradientDrawPattern@ g = c.patterns.NewLinearGradient(0, 0, 20, 0);\n"
      "g.AddColorStopRGBA(0, 0, 0, 0, 1); g.AddColorStopRGBA(1, 0, 0, 0, 0); g.SelectAsMask(); @g = null;\n"
      "c.source.SetRGB(1, 0, 0); c.PaintWithMask();");
  EXPECT_GT(masked->Pixel(1, 5) >> 24, 0xE0u);
  EXPECT_LT(masked->Pixel(19, 5) >> 24, 0x20u);
  // SetBitmap with (5, 5) shows the bitmap's pixel (5, 5) at the origin.
  auto placed = Drawn(
      "Wz::Graphics::Bitmap@ dot = Wz::Graphics::CreateBitmap(10, 10);\n"
      "Wz::Graphics::Context@ d = dot.BuildContext(); d.path.Rectangle(5, 5, 1, 1); d.source.SetRGB(0, 0, "
      "1);\n"
      "d.FillPath(); c.source.SetBitmap(dot, 5, 5); c.Paint();");
  EXPECT_EQ(placed->Pixel(0, 0), 0xFF0000FFu);
  EXPECT_EQ(placed->Pixel(1, 1), 0u);
  // A context keeps its bitmap, a pattern its context.
  EXPECT_EQ(Number("Wz::Graphics::Context@ k = Wz::Graphics::CreateBitmap(4, 4).BuildContext();\n"
                   "Wz::Graphics::DrawPattern@ p = k.patterns.NewRGB(1, 0, 0); @k = null;\n"
                   "p.SelectAsSource(); return 1;"),
            1);
}

TEST_F(ScriptGraphics, TextExtentsFollowTheMode) {
  Build(kHelpers);
  const std::string setup = "fresh(); c.font.SelectFontFace(\"DejaVu Sans\"); c.font.SetFontSize(20);\n";
  const auto extent = [&](const char* text, const char* mode, const char* field) {
    return Number(setup + "Wz::Graphics::Rectangle r = c.font.GetTextExtents(\"" + text +
                  "\", Wz::Graphics::" + mode + "); return r." + field + ";");
  };
  // In the typographic mode the vertical extent comes from the font, so "a" and "A" agree. In the
  // boundaries mode it follows the letter's shape, so they differ, and even "A" is lower than the
  // whole line.
  EXPECT_EQ(extent("a", "kTextAsTypographicLine", "origin.y"),
            extent("A", "kTextAsTypographicLine", "origin.y"));
  EXPECT_EQ(extent("a", "kTextAsTypographicLine", "size.y"), extent("A", "kTextAsTypographicLine", "size.y"));
  EXPECT_NE(extent("a", "kTextBoundaries", "size.y"), extent("A", "kTextBoundaries", "size.y"));
  EXPECT_LT(extent("A", "kTextBoundaries", "size.y"), extent("A", "kTextAsTypographicLine", "size.y"));
  EXPECT_EQ(Number(setup + "Wz::Graphics::XYCoordinates s = c.font.GetTextSize(\"Hi\"); return s.x;"),
            extent("Hi", "kTextAsTypographicLine", "size.x"));
}

// A canvas draw: the context borrowed during it dies with it, also when the same
// surface is current again later.
TEST_F(ScriptGraphics, AContextOfAFinishedCanvasDrawRaisesAnException) {
  // The global handle lets the context object outlive draw(), so late() can reach it after the
  // canvas draw is over.
  Build(
      "Wz::Graphics::Context@ kept;\n"
      "int draw() { @kept = Wz::Graphics::GetCurrentContext(); kept.source.SetRGB(1, 0, 0); kept.Paint(); "
      "return 1; }\n"
      "int late() { kept.Paint(); return 2; }\n");
  Wexel::Graphics::CDIBBitmap canvas(Wexel::Core::C2DSize(8, 8), 32);
  std::unique_ptr<Wexel::Graphics::IDrawSurface> surface(canvas.CreateDrawSurface());
  ASSERT_NE(surface, nullptr);
  {
    Wexel::Graphics::CCurrentDrawSurfaceScope scope(surface.get());
    EXPECT_EQ(Number("return draw();"), 1);
  }
  // Rows are 8 pixels wide, so index 9 is the second pixel of the second row in memory.
  EXPECT_EQ(static_cast<const std::uint32_t*>(canvas.GetBits())[9], 0xFFFF0000u);
  // The first pass has no current surface, the second has the same one again. Recognising a stale
  // context by its surface alone would wrongly let the second pass paint.
  for (const bool drawingAgain : {false, true}) {
    std::unique_ptr<Wexel::Graphics::CCurrentDrawSurfaceScope> scope;
    // The pointer is declared outside the condition so that the scope stays open until the script
    // has run.
    if (drawingAgain) scope = std::make_unique<Wexel::Graphics::CCurrentDrawSurfaceScope>(surface.get());
    log.Clear();
    int result = 0;
    EXPECT_FALSE(Evaluate(engine, "return late();", "int", result));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].rfind("Exception: Drawing context used after its canvas draw ended in g.as(3:", 0),
              0u)
        << log.lines[0];
  }
}

}  // namespace
