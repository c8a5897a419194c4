// The SVG parser's record, the drawing calls made from it, the SVG drawing objects and
// hostile files.
#include <gtest/gtest.h>

#include <algorithm>

#include <locale.h>
#include <malloc.h>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/DebugOutput.h"
#include "gui/graphics/images/Bitmap.h"
#include "gui/graphics/images/ImageFile.h"
#include "gui/graphics/surface/NativeBridge.h"
#include "gui/graphics/svg/SvgGeometry.h"
#include "gui/graphics/svg/SvgGraphics.h"
#include "testing/AllocCounter.h"
#include "tests/gui/graphics/GraphicsTestSupport.h"
#include "tests/gui/graphics/RecordingSurface.h"

namespace Wexel::Graphics::Test {
namespace {

namespace fs = std::filesystem;

std::unique_ptr<Svg::Image> ParseText(const std::string& text, std::uint32_t color = 0) {
  return Svg::Parse(text.c_str(), "px", 96, color);
}

std::string Doc(const std::string& body, const char* root = "width=\"100\" height=\"100\"") {
  return std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" ") + root + ">" + body + "</svg>";
}

// ---------------------------------------------------------------- the record

TEST(SvgParser, PathCommandsBecomeCubicsInAbsoluteCoordinates) {
  // Lines become cubics at thirds; relative commands add to the current point; an
  // implicit command after a move is a line; Z closes with a line back.
  auto image = ParseText(Doc("<path d='M10 10 l30 0 v30 Z m5 5 1e1,0'/>"));
  ASSERT_TRUE(image);
  ASSERT_EQ(image->shapes.size(), 1u);
  const auto& paths = image->shapes[0].paths;
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_TRUE(paths[0].closed);
  EXPECT_FALSE(paths[1].closed);
  const std::vector<float> first = {10, 10, 20, 10, 30, 10, 40, 10, 40, 20,
                                    40, 30, 40, 40, 30, 30, 20, 20, 10, 10};
  EXPECT_EQ(paths[0].points, first);
  // After Z the current point is the start again: m5 5 starts at (15, 15).
  const std::vector<float> second = {15, 15, 15 + 10.f / 3, 15, 25 - 10.f / 3, 15, 25, 15};
  EXPECT_EQ(paths[1].points, second);
}

TEST(SvgParser, SmoothCurvesReflectTheLastControlPoint) {
  auto image = ParseText(Doc("<path d='M0 0 C0 10 10 10 10 0 S20 -10 20 0 Q25 10 30 0 T40 0'/>"));
  ASSERT_TRUE(image);
  const auto& p = image->shapes[0].paths[0].points;
  ASSERT_EQ(p.size(), 2u + 4 * 6);
  // S: first control is (10, 0) mirrored around (10, 0) from (10, 10): (10, -10).
  EXPECT_FLOAT_EQ(p[8], 10);
  EXPECT_FLOAT_EQ(p[9], -10);
  // T after Q(25, 10) to (30, 0): the quadratic control is (35, -10); as a cubic the first
  // control is 2/3 of the way from (30, 0) to it.
  EXPECT_NEAR(p[20], 30 + 2.0 / 3 * 5, 1e-5);
  EXPECT_NEAR(p[21], -2.0 / 3 * 10, 1e-5);
}

TEST(SvgParser, ArcsEndExactlyAndStayOnTheirEllipse) {
  // A half circle of radius 10 from (0, 10) to (20, 10) through (10, 0).
  auto image = ParseText(Doc("<path d='M0 10 A10 10 0 0 1 20 10'/>"));
  ASSERT_TRUE(image);
  const auto& p = image->shapes[0].paths[0].points;
  ASSERT_EQ(p.size(), 2u + 2 * 6);  // two quarter pieces
  EXPECT_FLOAT_EQ(p[p.size() - 2], 20);
  EXPECT_FLOAT_EQ(p[p.size() - 1], 10);
  EXPECT_NEAR(p[6], 10, 1e-4);  // the middle point is the top of the circle
  EXPECT_NEAR(p[7], 0, 1e-4);
  // Radii too small for the two points grow until they fit; the sweep flag picks the side.
  auto small = ParseText(Doc("<path d='M0 10 A1 1 0 0 0 20 10'/>"));
  ASSERT_TRUE(small);
  EXPECT_NEAR(small->shapes[0].paths[0].points[7], 20, 1e-4);
}

// Radii or points so large that the centre form overflows draw the chord: no NaN reaches
// the path (nor a NaN piece count).
TEST(SvgParser, ArcsTooLargeForTheirCentreFormAreChords) {
  for (const double huge : {1e300, 1e160}) {
    SCOPED_TRACE(huge);
    std::size_t budget = 1000;
    Svg::Detail::PathBuilder builder(budget);
    builder.MoveTo(0, 0);
    builder.ArcTo(huge, 1, 0, false, true, 10, 10);
    builder.ArcTo(1, huge, 30, true, false, huge, 3);
    builder.ArcTo(5, 5, 0, false, true, huge, -huge);
    builder.Finish();
    ASSERT_EQ(builder.Paths().size(), 1u);
    const auto& p = builder.Paths()[0].points;
    EXPECT_GE(p.size(), 2u + 3 * 6) << "each arc reaches its end";
    EXPECT_EQ(p[p.size() - 2], float(huge));
    for (float value : p) EXPECT_FALSE(std::isnan(value));
  }
}

TEST(SvgParser, BasicShapesTransformsAndStrokeWidthScale) {
  auto image =
      ParseText(Doc("<g transform='translate(10 20) scale(2)'>"
                    "<rect x='1' y='2' width='3' height='4' stroke='red' stroke-width='1.5'/>"
                    "<circle cx='0' cy='0' r='5' transform='rotate(90)'/></g>"));
  ASSERT_TRUE(image);
  ASSERT_EQ(image->shapes.size(), 2u);
  const Svg::Shape& rect = image->shapes[0];
  EXPECT_FLOAT_EQ(rect.paths[0].points[0], 12);
  EXPECT_FLOAT_EQ(rect.paths[0].points[1], 24);
  EXPECT_FLOAT_EQ(rect.strokeWidth, 3);
  EXPECT_FLOAT_EQ(rect.bounds[2], 18);
  EXPECT_FLOAT_EQ(rect.bounds[3], 32);
  // The circle starts at (5, 0), turned a quarter to (0, 5), scaled and moved: (10, 30).
  EXPECT_NEAR(image->shapes[1].paths[0].points[0], 10, 1e-4);
  EXPECT_NEAR(image->shapes[1].paths[0].points[1], 30, 1e-4);
}

TEST(SvgParser, PaintsOpacityAndVisibility) {
  auto image =
      ParseText(Doc("<rect width='1' height='1' fill='#102030' fill-opacity='0.5' opacity='0.25'/>"
                    "<rect width='1' height='1' style='fill:none;stroke:rgb(255,0,0)'/>"
                    "<g display='none'><rect width='1' height='1'/></g>"
                    "<rect width='1' height='1' fill='nosuchcolour' fill-rule='evenodd'/>"));
  ASSERT_TRUE(image);
  ASSERT_EQ(image->shapes.size(), 4u);
  EXPECT_EQ(image->shapes[0].fill.type, Svg::kPaintColor);
  EXPECT_EQ(image->shapes[0].fill.color, 0x80302010u);  // red in the low byte, alpha from fill-opacity
  EXPECT_FLOAT_EQ(image->shapes[0].opacity, 0.25f);
  EXPECT_EQ(image->shapes[1].fill.type, Svg::kPaintNone);
  EXPECT_EQ(image->shapes[1].stroke.color, 0xFF0000FFu);
  EXPECT_EQ(image->shapes[2].flags & Svg::kFlagVisible, 0u);
  EXPECT_EQ(image->shapes[3].fill.color, 0xFF808080u);
  EXPECT_EQ(image->shapes[3].fillRule, Svg::kFillEvenOdd);
}

TEST(SvgParser, CurrentColourFollowsDocumentOrderAndOneSpelling) {
  // The colour set on the first rectangle stays for the second (not scoped), and
  // "currentColor" in another spelling is an unknown name.
  auto image = ParseText(Doc("<rect width='1' height='1' fill='currentcolor'/>"
                             "<rect width='1' height='1' color='#0000ff' fill='currentcolor'/>"
                             "<g><rect width='1' height='1' stroke='currentcolor' fill='currentColor'/></g>"),
                         0x00FF00);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->shapes[0].fill.color, 0xFF00FF00u);
  EXPECT_EQ(image->shapes[1].fill.color, 0xFFFF0000u);
  EXPECT_EQ(image->shapes[2].stroke.color, 0xFFFF0000u);
  EXPECT_EQ(image->shapes[2].fill.color, 0xFF808080u);
}

TEST(SvgParser, NaturalSizeFromSizeThenViewBoxThenBounds) {
  struct Case {
    const char* root;
    float width, height;
  } cases[] = {
      {"width='24' height='16'", 24, 16},
      {"width='1in' height='72pt'", 96, 96},
      {"viewBox='0 0 30 10'", 30, 10},
      {"", 8, 9},  // the shapes' bounds
  };
  for (const Case& c : cases) {
    auto image = ParseText(Doc("<rect x='2' y='1' width='8' height='9'/>", c.root));
    ASSERT_TRUE(image) << c.root;
    EXPECT_FLOAT_EQ(image->width, c.width) << c.root;
    EXPECT_FLOAT_EQ(image->height, c.height) << c.root;
  }
  // The viewBox maps onto the size: x 0..10 onto 0..40 (meet, centred vertically).
  auto mapped =
      ParseText(Doc("<rect width='10' height='10'/>", "width='40' height='20' viewBox='0 0 10 10'"));
  ASSERT_TRUE(mapped);
  EXPECT_FLOAT_EQ(mapped->shapes[0].bounds[0], 10);
  EXPECT_FLOAT_EQ(mapped->shapes[0].bounds[2], 30);
  EXPECT_FLOAT_EQ(mapped->shapes[0].bounds[3], 20);
}

TEST(SvgParser, NumbersAreReadTheSameInEveryLocale) {
  locale_t german = newlocale(LC_ALL_MASK, "de_DE.UTF-8", nullptr);
  if (!german) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  const locale_t previous = uselocale(german);
  auto image = ParseText(Doc("<rect x='0.5' y='1.25' width='2.5e1' height='.5'/>"));
  uselocale(previous);
  freelocale(german);
  ASSERT_TRUE(image);
  EXPECT_FLOAT_EQ(image->shapes[0].bounds[0], 0.5f);
  EXPECT_FLOAT_EQ(image->shapes[0].bounds[1], 1.25f);
  EXPECT_FLOAT_EQ(image->shapes[0].bounds[2], 25.5f);
}

TEST(SvgParser, GradientsResolveThroughHrefIntoTheirMatrix) {
  // Used before it is defined; inherits stops and units from its parent.
  auto image = ParseText(
      Doc("<rect x='10' y='0' width='20' height='10' fill='url(#child)'/>"
          "<linearGradient id='base' gradientUnits='userSpaceOnUse'>"
          "<stop offset='0' stop-color='red'/><stop offset='1' stop-color='blue' stop-opacity='0.5'/>"
          "</linearGradient>"
          "<linearGradient id='child' href='#base' x1='10' x2='30' spreadMethod='reflect'/>"));
  ASSERT_TRUE(image);
  const Svg::Paint& fill = image->shapes[0].fill;
  ASSERT_EQ(fill.type, Svg::kPaintLinearGradient);
  const Svg::Gradient& g = *fill.gradient;
  EXPECT_EQ(g.spread, Svg::kSpreadReflect);
  ASSERT_TRUE(g.stops);
  ASSERT_EQ(g.stops->size(), 2u);
  EXPECT_EQ((*g.stops)[1].color, 0x80FF0000u);
  // User space to unit space: x 10 -> 0 and x 30 -> 1 along the unit y axis.
  EXPECT_NEAR(g.xform[1] * 10 + g.xform[5], 0, 1e-6);
  EXPECT_NEAR(g.xform[1] * 30 + g.xform[5], 1, 1e-6);
  // A reference to nothing paints nothing; a zero-length gradient paints its last stop.
  auto other =
      ParseText(Doc("<rect width='5' height='5' fill='url(#missing)'/>"
                    "<linearGradient id='flat' x1='0.5' x2='0.5'><stop stop-color='lime'/></linearGradient>"
                    "<rect width='5' height='5' fill='url(#flat)'/>"));
  ASSERT_TRUE(other);
  EXPECT_EQ(other->shapes[0].fill.type, Svg::kPaintNone);
  EXPECT_EQ(other->shapes[1].fill.type, Svg::kPaintColor);
  EXPECT_EQ(other->shapes[1].fill.color, 0xFF00FF00u);
}

// ---------------------------------------------------------------- hostile input

struct HostileCase {
  const char* name;
  std::string text;
};

std::string Repeat(const std::string& piece, int count) {
  std::string s;
  s.reserve(piece.size() * std::size_t(count));
  for (int i = 0; i < count; ++i) s += piece;
  return s;
}

std::vector<HostileCase> HostileCases() {
  return {
      {"empty", ""},
      {"not xml", "\x89PNG\r\n\x1a\n\x00\x00"},
      {"truncated", Doc("<rect width='10' height='10'/>").substr(0, 40)},
      {"wrong root", "<html><rect width='1' height='1'/></html>"},
      {"deep nesting", Doc(Repeat("<g>", 5000) + "<rect width='1' height='1'/>" + Repeat("</g>", 5000))},
      {"nesting within XML limits",
       Doc(Repeat("<g>", 80) + "<rect width='1' height='1'/>" + Repeat("</g>", 80))},
      {"endless path data", Doc("<path d='M0 0" + Repeat(" L1 1 2 2 3 3", 600000) + "'/>")},
      {"many shapes", Doc(Repeat("<circle r='1'/>", 1100000 / 16))},
  };
}

TEST(SvgHostileFiles, RefusedWithAReasonOrParsedWithinLimits) {
  for (const HostileCase& c : HostileCases()) {
    SCOPED_TRACE(c.name);
    std::string error;
    auto image = Svg::Parse(c.text.c_str(), "px", 96, 0, &error);
    if (!image) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    std::size_t points = 0;
    for (const auto& shape : image->shapes)
      for (const auto& path : shape.paths) points += path.points.size() / 2;
    EXPECT_LE(points, Svg::kMaxPointsPerDocument);
  }
  // The ones that must be refused outright.
  for (const char* name :
       {"empty", "not xml", "truncated", "wrong root", "deep nesting", "endless path data"}) {
    for (const HostileCase& c : HostileCases())
      if (c.name == std::string(name)) {
        EXPECT_FALSE(Svg::Parse(c.text.c_str(), "px", 96, 0)) << name;
      }
  }
}

// Every shape painted with one gradient holds the same stops; the shape's fill opacity
// stays its own.
TEST(SvgParser, ShapesShareTheirGradientsStops) {
  auto image =
      ParseText(Doc("<linearGradient id='g'><stop offset='0' stop-color='red'/>"
                    "<stop offset='1' stop-color='blue'/></linearGradient>" +
                    Repeat("<rect width='5' height='5' fill='url(#g)'/>", 3) +
                    "<rect width='5' height='5' fill='url(#g)' fill-opacity='0.5'/>"));
  ASSERT_TRUE(image);
  ASSERT_EQ(image->shapes.size(), 4u);
  const auto& first = image->shapes[0].fill.gradient;
  ASSERT_TRUE(first && first->stops);
  for (const Svg::Shape& shape : image->shapes) {
    ASSERT_TRUE(shape.fill.gradient);
    EXPECT_EQ(shape.fill.gradient->stops.get(), first->stops.get());
  }
  EXPECT_FLOAT_EQ(first->opacity, 1.0f);
  EXPECT_FLOAT_EQ(image->shapes[3].fill.gradient->opacity, 0.5f);
}

// Small documents whose shapes would hold far more than their text: a long gradient
// name inherited by many shapes is refused with the reason, whatever memory the machine
// has; a gradient with many stops used by every shape is held once, and read.
TEST(SvgHostileFiles, WhatShapesHoldIsCountedNotOnlyWhatIsRead) {
  const std::string name = "<g fill='url(#" + std::string(60000, 'n') + ")'>" +
                           Repeat("<rect width='1' height='1'/>", 4000) + "</g>";
  const std::string stops = "<linearGradient id='g'>" + Repeat("<stop offset='1'/>", 100000) +
                            "</linearGradient>" +
                            Repeat("<rect width='1' height='1' fill='url(#g)'/>", 20000);
  std::string error;
  EXPECT_FALSE(Svg::Parse(Doc(name).c_str(), "px", 96, 0, &error));
  EXPECT_EQ(error, "the document holds more than " + std::to_string(Svg::kMaxHeldBytes) +
                       " bytes of shapes and paints");
  auto image = ParseText(Doc(stops));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->shapes.size(), 20000u);
}

// Running out of memory at any point of a parse is the parser's error, never an exception.
TEST(SvgHostileFiles, AnAllocationFailureBecomesTheParsersError) {
  const std::string text =
      Doc("<linearGradient id='g'><stop offset='0' stop-color='red'/></linearGradient>"
          "<g><rect width='5' height='5' fill='url(#g)' id='r'/><circle r='2'/></g>");
  ASSERT_TRUE(ParseText(text));
  for (std::size_t allowed = 0; allowed < 400; allowed += 7) {
    std::unique_ptr<Svg::Image> image;
    std::string error;
    {
      TestKit::AllocationFailureScope failing(allowed);
      EXPECT_NO_THROW(image = Svg::Parse(text.c_str(), "px", 96, 0, &error)) << allowed;
    }
    if (!image) {
      EXPECT_EQ(error, "out of memory") << allowed;
    }
  }
}

TEST(SvgHostileFiles, HugeOrBrokenNumbersNeverReachTheDrawing) {
  struct Case {
    const char* body;
    const char* root;
  } cases[] = {
      {"<rect width='1e38' height='1e38' transform='scale(1e38)'/>", "width='10' height='10'"},
      {"<rect width='1e999' height='5'/>", "width='10' height='10'"},
      {"<path d='M0 0 L nan 5 L 5 5'/>", "width='10' height='10'"},
      {"<rect width='5' height='5' fill='url(#a)'/><linearGradient id='a' href='#b'/>"
       "<linearGradient id='b' href='#a'><stop/></linearGradient>",
       "width='10' height='10'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    auto image = ParseText(Doc(c.body, c.root));
    ASSERT_TRUE(image);
    for (const auto& shape : image->shapes)
      for (const auto& path : shape.paths)
        for (float v : path.points) EXPECT_TRUE(std::isfinite(v));
    Canvas canvas(10, 10);
    DrawSVGImage(*image, *canvas.surface);
  }
}

class SvgFiles : public testing::Test {
 protected:
  void SetUp() override {
    m_dir = fs::temp_directory_path() / ("svg_files_" + std::to_string(::getpid()));
    fs::create_directories(m_dir);
    System::SetDebugSink(
        [](const char* line, void* self) { static_cast<SvgFiles*>(self)->m_lines.push_back(line); }, this);
  }
  void TearDown() override {
    System::SetDebugSink(nullptr, nullptr);
    std::error_code ignored;
    fs::remove_all(m_dir, ignored);
  }
  std::string Write(const char* name, const std::string& text) {
    const fs::path path = m_dir / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  fs::path m_dir;
  std::vector<std::string> m_lines;
};

TEST_F(SvgFiles, HostileFilesGiveNoBitmapAndSayWhy) {
  for (const HostileCase& c : HostileCases()) {
    SCOPED_TRACE(c.name);
    const std::string path = Write("hostile.svg", c.text);
    bool alpha = false;
    m_lines.clear();
    NativeBitmap* bitmap = LoadSVGFileAsBitmap(path.c_str(), 1, &alpha);
    EXPECT_TRUE(alpha);
    if (bitmap) {
      DeleteNativeObject(bitmap);
    } else if (c.name != std::string("many shapes")) {
      EXPECT_FALSE(m_lines.empty());
    }
  }
  // A claimed size far beyond the image limits is refused before any memory is taken.
  for (const char* root :
       {"width='100000' height='10'", "width='1e30' height='1e30'", "width='9000' height='9000'"}) {
    const std::string path = Write("huge.svg", Doc("<rect width='1' height='1'/>", root));
    bool alpha = false;
    EXPECT_EQ(LoadSVGFileAsBitmap(path.c_str(), 1, &alpha), nullptr) << root;
  }
  bool alpha = false;
  EXPECT_EQ(LoadSVGFileAsBitmap((m_dir / "missing.svg").c_str(), 1, &alpha), nullptr);
  EXPECT_EQ(LoadSVGFileAsBitmap(nullptr, 1, nullptr), nullptr);
}

TEST_F(SvgFiles, BitmapSizeIsTheScaledSizeRoundedAndBelowOnePixelIsNull) {
  const std::string path =
      Write("ten.svg", Doc("<rect width='10' height='10' fill='red'/>", "width='10' height='10'"));
  bool alpha = false;
  EXPECT_EQ(LoadSVGFileAsBitmap(path.c_str(), 0.04, &alpha), nullptr);
  EXPECT_TRUE(alpha);
  CBitmap scaled(LoadSVGFileAsBitmap(path.c_str(), 2.25, nullptr));
  EXPECT_EQ(scaled.GetSize(), (Core::C2DSize{23, 23}));  // 22.5 rounds up
  // By extension, as any other image file.
  alpha = false;
  CBitmap loaded(LoadImageFromFile(path.c_str(), alpha));
  EXPECT_EQ(loaded.GetSize(), (Core::C2DSize{10, 10}));
  EXPECT_TRUE(alpha);
  EXPECT_EQ(static_cast<const std::uint32_t*>(loaded.GetBits())[0], 0xFFFF0000u);
}

// ---------------------------------------------------------------- drawing calls

class PatternLog;

// Records the calls that drawing SVG makes, gradients included.
class SvgRecordingSurface : public RecordingSurface {
 public:
  void SetLineWidth(double w) override { Log("SetLineWidth", w); }
  void CurveTo(double a, double b, double c, double d, double e, double f) override {
    Log("CurveTo", a, b, c, d, e, f);
  }
  void NewSubPath() override { Log("NewSubPath"); }
  void Close() override { Log("Close"); }
  IGradientDrawPattern* NewLinearGradient(double x0, double y0, double x1, double y1) override;
  IGradientDrawPattern* NewRadialGradient(double a, double b, double c, double d, double e,
                                          double f) override;
};

class PatternLog : public IGradientDrawPattern {
 public:
  explicit PatternLog(SvgRecordingSurface& s) : m_s(s) {}
  ~PatternLog() override { m_s.Log("DestroyPattern"); }
  void SelectAsSource() override { m_s.Log("SelectAsSource"); }
  void SelectAsMask() override {}
  void SetExtend(PatternExtend e) override { m_s.Log("SetExtend", e); }
  void SetFilter(PatternFilter) override {}
  void SetMatrix(double xx, double yx, double xy, double yy, double x0, double y0) override {
    m_s.Log("SetMatrix", xx, yx, xy, yy, x0, y0);
  }
  void AddColorStopRGB(double, double, double, double) override {}
  void AddColorStopRGBA(double o, double r, double g, double b, double a) override {
    m_s.Log("AddColorStopRGBA", o, r, g, b, a);
  }

 private:
  SvgRecordingSurface& m_s;
};

IGradientDrawPattern* SvgRecordingSurface::NewLinearGradient(double x0, double y0, double x1, double y1) {
  Log("NewLinearGradient", x0, y0, x1, y1);
  return new PatternLog(*this);
}
IGradientDrawPattern* SvgRecordingSurface::NewRadialGradient(double a, double b, double c, double d, double e,
                                                             double f) {
  Log("NewRadialGradient", a, b, c, d, e, f);
  return new PatternLog(*this);
}

Svg::Shape ColourShape(std::vector<float> points, bool closed, std::uint32_t fill) {
  Svg::Shape shape;
  shape.fill.type = Svg::kPaintColor;
  shape.fill.color = fill;
  Svg::Path path;
  path.points = std::move(points);
  path.closed = closed;
  shape.paths.push_back(path);
  return shape;
}

std::vector<std::string> Draw(const Svg::Image& image) {
  SvgRecordingSurface surface;
  DrawSVGImage(image, surface);
  return surface.calls;
}

TEST(SvgDrawing, ShapesBecomeSubPathsCurvesFillsAndStrokes) {
  Svg::Image image;
  image.shapes.push_back(ColourShape({1, 2}, false, 0xFF0000FF));
  image.shapes.push_back(ColourShape({0, 0, 1, 1, 2, 2, 3, 3}, true, 0x80FF0000));
  image.shapes.back().opacity = 0.5f;
  image.shapes.back().fillRule = Svg::kFillEvenOdd;
  image.shapes.back().stroke.type = Svg::kPaintColor;
  image.shapes.back().stroke.color = 0xFF00FF00;
  image.shapes.back().strokeWidth = 3;
  const std::vector<std::string> expected = {
      "SetFillRule 0", "Clear", "NewSubPath", "MoveTo 1 2", "SetRGBA 1 0 0 1", "FillPath", "Clear",
      "SetFillRule 1", "Clear", "NewSubPath", "MoveTo 0 0", "CurveTo 1 1 2 2 3 3", "Close",
      // Alpha 128 of the colour times the shape's opacity.
      "SetRGBA 0 0 1 " + RecordingSurface::Num(128.0 / 255 * 0.5f), "FillPath", "SetLineWidth 3",
      "SetRGBA 0 1 0 0.5", "StrokePath", "Clear"};
  EXPECT_EQ(Draw(image), expected);
}

TEST(SvgDrawing, HiddenOrUnpaintedShapesMakeNoCallAtAll) {
  Svg::Image image;
  image.shapes.push_back(ColourShape({0, 0, 1, 1, 2, 2, 3, 3}, false, 0xFF000000));
  image.shapes.back().flags = 0;
  image.shapes.push_back(ColourShape({0, 0, 1, 1, 2, 2, 3, 3}, false, 0xFF000000));
  image.shapes.back().fill.type = Svg::kPaintNone;
  EXPECT_TRUE(Draw(image).empty());
}

Svg::Image GradientImage(int type, float fx, float fy, int spread) {
  Svg::Image image;
  image.shapes.push_back(ColourShape({0, 0}, false, 0));
  auto gradient = std::make_shared<Svg::Gradient>();
  // Unit space is user space moved by (-10, -20) and shrunk 4 times: centre (10, 20), radius 4.
  const float xform[6] = {0.25f, 0, 0, 0.25f, -2.5f, -5};
  std::copy(xform, xform + 6, gradient->xform);
  gradient->fx = fx, gradient->fy = fy, gradient->spread = spread;
  gradient->stops = std::make_shared<const std::vector<Svg::GradientStop>>(
      std::vector<Svg::GradientStop>{{0xFF0000FF, 0}, {0x80FFFFFF, 1}});
  image.shapes[0].fill.type = type;
  image.shapes[0].fill.gradient = gradient;
  return image;
}

// A gradient's pattern is made in its unit space and placed by its matrix; every shape it paints
// at the same opacity shares one pattern, built once for the drawing.
TEST(SvgDrawing, GradientPatternsAreBuiltOnceAndPlacedByTheirMatrix) {
  Svg::Image image = GradientImage(Svg::kPaintLinearGradient, 0, 0, Svg::kSpreadReflect);
  image.shapes.push_back(image.shapes[0]);
  auto moved = std::make_shared<Svg::Gradient>(*image.shapes[0].fill.gradient);
  moved->xform[4] = 1;
  image.shapes[1].fill.gradient = moved;
  const std::vector<std::string> expected = {"SetFillRule 0",
                                             "Clear",
                                             "NewSubPath",
                                             "MoveTo 0 0",
                                             "NewLinearGradient 0 0 0 1",
                                             "AddColorStopRGBA 0 1 0 0 1",
                                             "AddColorStopRGBA 1 1 1 1 " + RecordingSurface::Num(128.0 / 255),
                                             "SetExtend 2",
                                             "SetMatrix 0.25 0 0 0.25 -2.5 -5",
                                             "SelectAsSource",
                                             "FillPath",
                                             "Clear",
                                             "SetFillRule 0",
                                             "Clear",
                                             "NewSubPath",
                                             "MoveTo 0 0",
                                             "SetMatrix 0.25 0 0 0.25 1 -5",
                                             "SelectAsSource",
                                             "FillPath",
                                             "Clear",
                                             "DestroyPattern"};
  EXPECT_EQ(Draw(image), expected);

  // The focal point, in unit space, drawn just inside the circle when it lies outside.
  struct Case {
    float fx, fy;
    double px, py;
  } cases[] = {
      {0.5f, 0, 0.5, 0},
      {2, 0, std::sqrt(0.999), 0},
      {0, -3, 0, -std::sqrt(0.999)},
      {-2, 2, -std::sqrt(0.999 / 2), std::sqrt(0.999 / 2)},
  };
  for (const Case& c : cases) {
    const auto calls = Draw(GradientImage(Svg::kPaintRadialGradient, c.fx, c.fy, Svg::kSpreadPad));
    ASSERT_GE(calls.size(), 9u);
    double px = 0, py = 0, r0 = 0, cx = 0, cy = 0, r = 0;
    ASSERT_EQ(std::sscanf(calls[4].c_str(), "NewRadialGradient %lf %lf %lf %lf %lf %lf", &px, &py, &r0, &cx,
                          &cy, &r),
              6);
    EXPECT_NEAR(px, c.px, 1e-6) << c.fx << "," << c.fy;
    EXPECT_NEAR(py, c.py, 1e-6) << c.fx << "," << c.fy;
    EXPECT_EQ(r0, 0);
    EXPECT_EQ(cx, 0);
    EXPECT_EQ(cy, 0);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(calls[7], "SetExtend 3");
    EXPECT_EQ(calls[8], "SetMatrix 0.25 0 0 0.25 -2.5 -5");
  }
}

// One gradient of many stops painting many shapes: its stops are capped, and its pattern is
// built once, so the drawing adds each stop once instead of once a shape.
TEST(SvgDrawing, AGradientOfManyStopsOverManyShapesIsBuiltOnceWithItsStopsCapped) {
  std::string text = "<svg width='100' height='100'><defs><linearGradient id='g'>";
  for (int i = 0; i < 3000; ++i)
    text += "<stop offset='" + std::to_string(i / 3000.0) + "' stop-color='#" +
            (i % 2 ? "ff0000" : "0000ff") + "'/>";
  text += "</linearGradient></defs>";
  for (int i = 0; i < 300; ++i)
    text += "<rect x='" + std::to_string(i % 90) + "' y='" + std::to_string(i / 3) +
            "' width='5' height='3' fill='url(#g)'/>";
  text += "</svg>";
  std::unique_ptr<Svg::Image> image = Svg::Parse(text.c_str(), "px", 96, 0);
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->shapes.size(), 300u);
  ASSERT_NE(image->shapes[0].fill.gradient, nullptr);
  EXPECT_EQ(image->shapes[0].fill.gradient->stops->size(), Svg::kMaxGradientStops);
  const std::vector<std::string> calls = Draw(*image);
  const auto count = [&](const char* start) {
    return std::count_if(calls.begin(), calls.end(),
                         [&](const std::string& c) { return c.rfind(start, 0) == 0; });
  };
  EXPECT_EQ(count("NewLinearGradient"), 1);
  EXPECT_EQ(count("AddColorStopRGBA"), std::ptrdiff_t(Svg::kMaxGradientStops));
  EXPECT_EQ(count("SetMatrix"), 300);
  EXPECT_EQ(count("FillPath"), 300);
}

// ---------------------------------------------------------------- drawing objects

// Overlapping translucent fills, a stroke over the fills' edges, and curves: every way
// composing kept coverage could round apart from drawing directly.
constexpr char kLayeredPicture[] =
    "<svg width='40' height='24' viewBox='0 0 40 24'>"
    "<rect x='1.5' y='1.5' width='37' height='21' rx='4' fill='#203040' fill-opacity='0.6' "
    "stroke='#c0d0e0' stroke-width='1'/>"
    "<circle cx='14' cy='12' r='8.3' fill='#ff8000' fill-opacity='0.7'/>"
    "<path d='M20 3 C 30 0 38 10 31 20 Z' fill='#ff0000' fill-opacity='0.45' stroke='#00ff00' "
    "stroke-opacity='0.5' stroke-width='1.7' fill-rule='evenodd'/>"
    "</svg>";
constexpr char kGradientPicture[] =
    "<svg width='40' height='24'><defs><linearGradient id='g' x1='0' y1='0' x2='1' y2='1'>"
    "<stop offset='0' stop-color='#ff8000'/><stop offset='1' stop-color='#0040ff' stop-opacity='0.3'/>"
    "</linearGradient></defs><circle cx='14' cy='12' r='8.3' fill='url(#g)' stroke='#fff'/></svg>";

// A background of distinct colours, partly translucent, for the picture to compose over.
void PaintBackground(Canvas& canvas) {
  std::unique_ptr<CSharedBitmap> ground = MakeGradient(7, 6);
  IDrawSurface& s = *canvas.surface;
  s.SaveState();
  s.GetTransform().Scale(13, 11);
  s.GetSource().SetBitmap(*ground, 0, 0, kExtendRepeat, kFilterBilinear);
  s.Paint();
  s.RestoreState();
  s.GetPath().Rectangle(60, 0, 40, 90);
  s.GetSource().SetRGBA(0, 0, 0.5, 0.4);
  s.GetSettings().SetBlendMode(1);  // source: translucent pixels underneath
  s.FillPath();
  s.GetSettings().SetBlendMode(kDrawOpOver);
  s.GetPath().Clear();
}

// The direct drawing is made under the clip's rectangle alone: a repaint around an opaque child
// (a clip with a hole) gives the pixels of the whole drawing outside the hole.
TEST(SvgGraphicsLayers, ComposingTheKeptCoverageGivesTheDirectDrawingsPixels) {
  struct Case {
    const char* name;
    const char* picture;
    double scale, x, y;
    Core::C2DRectangle clip;  // in user space after the offset, before the scale
    bool hole;                // a second, excluded rectangle, as opaque children cut away
    int builds;
  } cases[] = {
      {"whole offset", kLayeredPicture, 1, 3, 2, {0, 0, 200, 200}, false, 1},
      {"damaged part", kLayeredPicture, 1, 7, 5, {9, 4, 23, 11}, false, 1},
      {"damaged part with a hole", kLayeredPicture, 1, 7, 5, {9, 4, 23, 11}, true, 1},
      {"damaged part inside one fill", kLayeredPicture, 1, 7, 5, {3, 10, 4, 14}, false, 1},
      {"damaged part beside every shape", kLayeredPicture, 1, 7, 5, {60, 40, 10, 10}, false, 1},
      // These would round apart in places: the vectors are drawn.
      {"scale two", kLayeredPicture, 2, 1, 4, {0, 0, 200, 200}, false, 0},
      {"scale one and a half", kLayeredPicture, 1.5, 2, 3, {2, 1, 30, 17}, false, 0},
      {"half-pixel offset draws vectors", kLayeredPicture, 1, 2.5, 1, {0, 0, 200, 200}, false, 0},
      {"a gradient draws vectors", kGradientPicture, 1, 3, 2, {0, 0, 200, 200}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The hole in device pixels (whole ones in the case that has it).
    const Core::C2DRectangle hole{int(c.x + (c.clip.x + 4) * c.scale), int(c.y + (c.clip.y + 3) * c.scale),
                                  int(6 * c.scale), int(5 * c.scale)};
    for (const bool again : {false, true}) {
      CSVGGraphics cached;
      cached.SetImage(CreateSVGImageFromText(c.picture, {}));
      cached.SetSize({57, 35});  // stretched unevenly
      const std::unique_ptr<Svg::Image> image = Svg::Parse(c.picture, "px", 96, 0);
      ASSERT_TRUE(image);
      Canvas earlier(100, 90), through(100, 90), direct(100, 90);
      PaintBackground(through);
      PaintBackground(direct);
      // Again: the coverage comes from an earlier drawing elsewhere.
      std::vector<Canvas*> canvases = {&through, &direct};
      if (again) canvases.insert(canvases.begin(), &earlier);
      for (Canvas* canvas : canvases) {
        IDrawSurface& s = *canvas->surface;
        s.SaveState();
        s.GetTransform().Translate(c.x, c.y);
        s.GetTransform().Scale(c.scale, c.scale);
        s.GetPath().Rectangle(c.clip.x, c.clip.y, c.clip.width, c.clip.height);
        if (c.hole && canvas != &direct) s.GetPath().Rectangle(c.clip.x + 4, c.clip.y + 8, 6, -5);
        s.GetSettings().SetFillRule(1);
        s.ClipWithPath();
        s.GetSettings().SetFillRule(0);
        s.GetPath().Clear();
        if (canvas != &direct) {
          cached.Draw(s);
        } else {
          s.GetTransform().Scale(57.0 / 40, 35.0 / 24);
          DrawSVGImage(*image, s);
        }
        s.RestoreState();
      }
      int differing = 0;
      for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 100; ++x) {
          const bool inHole =
              c.hole && x >= hole.x && x < hole.x + hole.width && y >= hole.y && y < hole.y + hole.height;
          differing += !inHole && through.Pixel(x, y) != direct.Pixel(x, y);
        }
      EXPECT_EQ(differing, 0) << (again ? "drawn again" : "drawn first");
      EXPECT_EQ(cached.GetLayerBuilds(), c.builds);
    }
  }
}

TEST(SvgGraphicsLayers, TheCoverageIsMadeAgainOnlyForANewPictureOrSize) {
  CSVGGraphics g;
  g.SetImage(CreateSVGImageFromText(kLayeredPicture, {}));
  g.SetSize({40, 24});
  Canvas canvas(100, 60);
  auto drawAt = [&](double x, double scale) {
    canvas.surface->SaveState();
    canvas.surface->GetTransform().Translate(x, 0);
    canvas.surface->GetTransform().Scale(scale, scale);
    g.Draw(*canvas.surface);
    canvas.surface->RestoreState();
  };
  struct Step {
    const char* what;
    std::function<void()> act;
    int builds;
  } steps[] = {
      {"first drawing", [&] { drawAt(0, 1); }, 1},
      {"again, elsewhere", [&] { drawAt(30, 1); }, 1},
      {"a scale draws vectors", [&] { drawAt(0, 2); }, 1},
      {"back at scale one", [&] { drawAt(0, 1); }, 1},
      {"a new size",
       [&] {
         g.SetSize({50, 30}), drawAt(0, 1);
       },
       2},
      {"a half-pixel offset draws vectors", [&] { drawAt(0.5, 1); }, 2},
      {"a changed line cap draws vectors",
       [&] {
         canvas.surface->SaveState();
         canvas.surface->GetSettings().SetLineCap(1);
         g.Draw(*canvas.surface);
         canvas.surface->RestoreState();
       },
       2},
      {"the same size once more", [&] { drawAt(0, 1); }, 2},
      {"a new picture", [&] { g.SetImage(CreateSVGImageFromText(kLayeredPicture, {})), drawAt(0, 1); }, 3},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(g.GetLayerBuilds(), step.builds) << step.what;
  }
  // A surface without pixels gets the vectors.
  RecordingSurface recording;
  g.Draw(recording);
  EXPECT_FALSE(recording.calls.empty());
}

// A panel's opaque fill hides what lies under it: while its coverage is kept and falls on
// whole pixels, that part is taken out of the clip of what is drawn under it, and the pixels
// come out as a drawing of everything does. A see-through fill or a part-pixel place hides
// nothing.
TEST(SvgGraphicsLayers, AnOpaqueFillTakesWhatItCoversOutOfTheClipBelow) {
  constexpr char kPanel[] =
      "<svg width='40' height='24' viewBox='0 0 40 24'>"
      "<rect x='0.5' y='0.5' width='39' height='23' rx='6' fill='#1f2430%s' stroke='#343b4a'/></svg>";
  struct Case {
    const char* name;
    const char* alpha;
    double x;
    bool hides;
  } cases[] = {{"opaque", "", 5, true},
               {"see-through", "' fill-opacity='0.6", 5, false},
               {"half a pixel off", "", 5.5, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char text[256];
    std::snprintf(text, sizeof text, kPanel, c.alpha);
    CSVGGraphics g;
    g.SetImage(CreateSVGImageFromText(text, {}));
    g.SetSize({40, 24});
    Canvas scratch(40, 24);
    g.Draw(*scratch.surface);
    ASSERT_EQ(g.GetLayerBuilds(), 1);
    Canvas pictures[2]{{60, 40}, {60, 40}};
    for (int excluded = 0; excluded < 2; ++excluded) {
      IDrawSurface& s = *pictures[excluded].surface;
      s.SaveState();
      s.GetTransform().Translate(c.x - 5, 0);
      s.SaveState();
      if (excluded) {
        g.ExcludeOpaqueArea(s, {5, 7}, {0, 0, 60, 40});
        EXPECT_EQ(!s.GetClipping().IsInClip(c.x - 5 + 25, 19), c.hides);
      }
      s.GetSource().SetRGB(1, 0, 0);
      s.Paint();
      s.RestoreState();
      s.GetTransform().Translate(5, 7);
      g.Draw(s);
      s.RestoreState();
    }
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 60; ++x)
        EXPECT_EQ(pictures[1].Pixel(x, y), pictures[0].Pixel(x, y)) << x << "," << y;
  }
}

// The coverage masks go with the graphics that made them: building them over and over, at a
// new size each time as skin reloads do, leaves the heap where it was (each mask of this size
// is 120 kB, two a build).
TEST(SvgGraphicsLayers, TheKeptCoverageGoesWithTheGraphics) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the leak check sees the masks here";
#else
  Canvas canvas(420, 320);
  const auto build = [&](int width) {
    CSVGGraphics g;
    g.SetImage(CreateSVGImageFromText(kLayeredPicture, {}));
    g.SetSize({width, 300});
    g.Draw(*canvas.surface);
    return g.GetLayerBuilds();
  };
  ASSERT_EQ(build(400), 1) << "the picture is drawn through its masks";
  // Small blocks and mapped ones alike.
  const auto held = [] {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
  };
  const std::size_t before = held();
  for (int round = 0; round < 20; ++round) build(400 - round % 2);
  const std::size_t after = held();
  EXPECT_LT(after, before + 512 * 1024) << "grew by " << (after - before) << " bytes";
#endif
}

struct InvalidateCounter {
  explicit InvalidateCounter(C2DGraphicsBase& g) : graphics(g) {
    g.GetInvalidateEvents().AddListener(&listener);
  }
  ~InvalidateCounter() { graphics.GetInvalidateEvents().RemoveListener(&listener); }
  C2DGraphicsBase& graphics;
  struct Listener : Core::TIArgCommand<const Core::C2DRectangle&> {
    int count = 0;
    void Execute(const Core::C2DRectangle&) override { ++count; }
  } listener;
};

TEST(SvgSourceGraphics, GeneratedRootCarriesSizeInUserUnitsAndEscapedAttributes) {
  CSVGSourceGraphics g;
  const SVGRootAttributes attributes = {{"fill", "a\"<b>&#x41;&#12;"}};
  g.SetSource("<rect/>", &attributes);
  g.SetScale(2);
  g.SetHMargin(4);
  g.SetVMargin(6);
  g.SetSize({100, 50});
  EXPECT_EQ(g.BuildDocument(true),
            "<svg fill=\"a&quot;&lt;b&gt;&#x41;&amp;#12;\" width=\"46.000000\" height=\"19.000000\" "
            "viewBox=\"0 0 46.000000 19.000000\">\n<rect/></svg>\n");
  EXPECT_EQ(g.GetPicture().GetCurrentSize(), (Core::C2DSize{92, 38}));
  // A given viewBox is kept and not generated again.
  const SVGRootAttributes withBox = {{"viewBox", "0 0 1 1"}};
  g.SetSource("", &withBox);
  EXPECT_EQ(g.BuildDocument(true),
            "<svg viewBox=\"0 0 1 1\" width=\"46.000000\" height=\"19.000000\">\n</svg>\n");
  // Numbers ignore the thread's locale.
  if (locale_t german = newlocale(LC_ALL_MASK, "de_DE.UTF-8", nullptr)) {
    const locale_t previous = uselocale(german);
    g.SetScale(3);
    const std::string text = g.BuildDocument(true);
    uselocale(previous);
    freelocale(german);
    EXPECT_NE(text.find("width=\"30.666667\""), std::string::npos) << text;
  }
}

TEST(SvgSourceGraphics, NaturalSizeAndDrawingInsideTheMargins) {
  CSVGSourceGraphics g;
  // Without width and height the markup's natural size is its bounds.
  g.SetSource("<rect width='24' height='16'/>", nullptr);
  g.SetScale(1.5);
  g.SetHMargin(3);
  g.SetVMargin(2);
  g.UpdateNaturalSize();
  EXPECT_EQ(g.GetSize(), (Core::C2DSize{42, 28}));
  RecordingSurface surface;
  g.Draw(surface);
  ASSERT_GE(surface.calls.size(), 2u);
  EXPECT_EQ(surface.calls[0], "Translate 3 2");
  // 24 x 16 user units drawn over the 36 x 24 pixels inside the margins.
  EXPECT_EQ(surface.calls[1], "Scale 1.5 1.5");
}

TEST(SvgSourceGraphics, SettersInvalidateOnlyOnChange) {
  CSVGSourceGraphics g;
  g.SetSize({10, 10});
  InvalidateCounter counter(g);
  g.SetScale(2);
  g.SetScale(2);
  g.SetScale(std::nan(""));
  g.SetHMargin(1);
  g.SetHMargin(1);
  g.SetColor({1, 2, 3});
  g.SetColor({1, 2, 3});
  g.SetSize({10, 10});
  EXPECT_EQ(counter.listener.count, 3);
  // A size smaller than the margins leaves the picture empty in that direction.
  g.SetSize({1, 10});
  EXPECT_EQ(g.GetPicture().GetCurrentSize(), (Core::C2DSize{0, 10}));
}

TEST(SvgSourceGraphics, HitTestsReadAlphaInsideTheMarginsAndColourReachesTheMarkup) {
  CSVGSourceGraphics g;
  // A black shape is as clickable as a white one; the current colour fills the second.
  g.SetSource(
      "<rect x='0' y='0' width='10' height='20' fill='black'/>"
      "<rect x='10' y='0' width='10' height='20' fill='currentcolor'/>",
      nullptr);
  g.SetColor({255, 255, 255});
  g.SetHMargin(5);
  g.SetSize({30, 20});
  EXPECT_FALSE(g.IsOpaque({2, 10}));   // in the left margin
  EXPECT_TRUE(g.IsOpaque({7, 10}));    // black
  EXPECT_TRUE(g.IsOpaque({20, 10}));   // white
  EXPECT_FALSE(g.IsOpaque({27, 10}));  // right margin
  EXPECT_FALSE(g.IsTransparent());
  Canvas canvas(30, 20);
  g.Draw(*canvas.surface);
  EXPECT_EQ(canvas.Pixel(7, 10), 0xFF000000u);
  EXPECT_EQ(canvas.Pixel(20, 10), 0xFFFFFFFFu);
  EXPECT_EQ(canvas.Pixel(2, 10), 0u);
}

TEST(SvgSourceGraphics, RejectedMarkupLeavesAnEmptyPicture) {
  CSVGSourceGraphics g;
  g.SetSource("<rect", nullptr);
  g.SetHMargin(2.5);
  g.SetVMargin(1);
  g.UpdateNaturalSize();
  EXPECT_EQ(g.GetSize(), (Core::C2DSize{5, 2}));
  EXPECT_FALSE(g.IsOpaque({2, 1}));
  EXPECT_TRUE(g.IsTransparent());
  RecordingSurface surface;
  g.Draw(surface);
  EXPECT_EQ(surface.calls, (std::vector<std::string>{"Translate 2.5 1"}));
}

}  // namespace
}  // namespace Wexel::Graphics::Test
