// The parsed form of an SVG document: its size and an ordered list of shapes, each a
// set of cubic paths in user space with a fill and a stroke paint. Units, the viewBox
// and every transform are applied at parse time, so drawing needs no SVG knowledge.
// The parser reads a small, fixed subset: paths (every command, arcs included), the
// basic shapes, groups with transforms, solid colours, linear and radial gradients,
// opacity and the current colour. Text, images, filters, masks and style sheets are
// ignored.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Wexel::Graphics::Svg {

enum PaintType : int { kPaintNone = 0, kPaintColor = 1, kPaintLinearGradient = 2, kPaintRadialGradient = 3 };
enum Spread : int { kSpreadPad = 0, kSpreadReflect = 1, kSpreadRepeat = 2 };
enum FillRule : int { kFillNonZero = 0, kFillEvenOdd = 1 };
enum LineCap : int { kCapButt = 0, kCapRound = 1, kCapSquare = 2 };
enum LineJoin : int { kJoinMiter = 0, kJoinRound = 1, kJoinBevel = 2 };
inline constexpr unsigned kFlagVisible = 1;

// Colours: red in bits 0-7, green 8-15, blue 16-23, alpha 24-31.
struct GradientStop {
  std::uint32_t color = 0;
  float offset = 0;
};

struct Gradient {
  // Maps user space to the gradient's unit space (x' = a·x + c·y + e, y' = b·x + d·y + f).
  // Linear: the gradient runs from unit (0, 0) to (0, 1); radial: the unit circle.
  float xform[6] = {1, 0, 0, 1, 0, 0};
  int spread = kSpreadPad;
  // Radial focal point in unit space (the centre is (0, 0)).
  float fx = 0;
  float fy = 0;
  // Every shape painted with one gradient element shares its stops; the shape's own
  // fill or stroke opacity multiplies their alpha when it is drawn.
  std::shared_ptr<const std::vector<GradientStop>> stops;
  float opacity = 1;
};

struct Paint {
  int type = kPaintNone;
  std::uint32_t color = 0;
  std::shared_ptr<Gradient> gradient;
};

struct Path {
  // x, y pairs: a start point, then three points per cubic segment.
  std::vector<float> points;
  bool closed = false;
  int PointCount() const noexcept { return static_cast<int>(points.size() / 2); }
};

struct Shape {
  std::string id;
  Paint fill;
  Paint stroke;
  float opacity = 1;
  float strokeWidth = 1;  // already scaled by the transform
  // Read but not drawn: strokes use the surface's own cap, join and dash.
  float strokeDashOffset = 0;
  std::vector<float> strokeDashArray;
  int strokeLineJoin = kJoinMiter;
  int strokeLineCap = kCapButt;
  float miterLimit = 4;
  int fillRule = kFillNonZero;
  unsigned flags = kFlagVisible;
  float bounds[4] = {0, 0, 0, 0};  // min x, min y, max x, max y of the control points
  std::vector<Path> paths;
};

struct Image {
  float width = 0;
  float height = 0;
  std::vector<Shape> shapes;
};

// Limits that keep hostile files from exhausting memory or the stack.
inline constexpr std::size_t kMaxFileBytes = 32u << 20;
inline constexpr int kMaxNesting = 64;
inline constexpr std::size_t kMaxPointsPerDocument = 4u << 20;
inline constexpr std::size_t kMaxShapes = 200000;
// Stops of one gradient element past these are ignored: building a pattern costs time in
// the square of its stops.
inline constexpr std::size_t kMaxGradientStops = 1024;
// What the parsed document holds besides its points: shapes, their names, dash arrays
// and paints, and gradients with their stops.
inline constexpr std::size_t kMaxHeldBytes = 64u << 20;

// Parses the text; units is the unit of numbers without one ("px"), dpi the resolution
// of physical units, currentColor the colour that "currentcolor" names until a "color"
// attribute replaces it (alpha bits ignored). Null on malformed XML, a root that is not
// "svg", or a document over the limits; error (may be null) then says why. Running
// out of memory is such a failure too, never an exception.
std::unique_ptr<Image> Parse(const char* text, const char* units, float dpi, std::uint32_t currentColor,
                             std::string* error = nullptr);
// The whole file read in binary; current colour black.
std::unique_ptr<Image> ParseFile(const char* path, const char* units, float dpi,
                                 std::string* error = nullptr);

}  // namespace Wexel::Graphics::Svg
