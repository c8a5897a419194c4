// SVG documents to the image record: walks the XML tree with an inherited style per
// element, builds each shape's paths in local coordinates, and at the end maps
// everything through the viewBox and resolves the gradients (which may be defined after
// their use).
#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>

#include "gui/graphics/svg/SvgColors.h"
#include "gui/graphics/svg/SvgGeometry.h"
#include "gui/graphics/svg/SvgImage.h"
#include "platform/FileSystem.h"

namespace Wexel::Graphics::Svg {

namespace {

using Detail::Matrix;
using Detail::ParseNumber;
using Detail::SkipSpaces;

// Turns SVG text or a file into an Image, using one short-lived Parser per document. Run checks
// the XML and its root, Root reads the size and viewBox that percentages depend on, Walk fills
// m_image, m_pending and m_gradients, and Finish joins the three. m_styles is a stack whose top
// belongs to the element being read, and ToPixels takes the font size from there. The nesting,
// point and held-bytes limits set flags that stop the walk early; Run turns them into an error
// text afterwards, so such a document gives null instead of a partial picture.
enum Unit { kUser, kPx, kPt, kPc, kMm, kCm, kIn, kPercent, kEm, kEx };

// A number as written, before conversion. The unit is kept because percentages, and lengths in
// gradients, can only be turned into pixels once the extent they refer to is known.
struct Length {
  double value = 0;
  Unit unit = kUser;
};

// Matches by prefix, so s may point into longer text such as "px;" or "mm 4". The comparison is
// case-sensitive, and whatever is not in the table counts as a number without a unit.
Unit UnitOf(const char* s) {
  static const struct {
    const char* name;
    Unit unit;
  } kUnits[] = {{"px", kPx}, {"pt", kPt},     {"pc", kPc}, {"mm", kMm}, {"cm", kCm},
                {"in", kIn}, {"%", kPercent}, {"em", kEm}, {"ex", kEx}};
  for (const auto& u : kUnits)
    if (std::strncmp(s, u.name, std::strlen(u.name)) == 0) return u.unit;
  return kUser;
}

// Returns false for null, empty or non-numeric text, and callers then keep their own default.
// ParseNumber moves s past the number, which leaves it at the unit for UnitOf.
bool ParseLength(const char* text, Length& length) {
  const char* s = SkipSpaces(text ? text : "");
  if (!ParseNumber(s, length.value)) return false;
  length.unit = UnitOf(s);
  return true;
}

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// Replaces the alpha byte and keeps the three colour bytes. Alpha is clamped to 0..1 and rounded:
// 0.5 gives 127.5, which lround takes to 128, so the top byte becomes 0x80.
std::uint32_t WithAlpha(std::uint32_t color, double alpha) {
  return (color & 0xFFFFFF) | std::uint32_t(std::lround(Clamp01(alpha) * 255)) << 24;
}

// What an element hands down to its children.
struct Style {
  Matrix xform;
  int fillType = kPaintColor;
  std::uint32_t fillColor = 0;
  // The id between "url(#" and ")", looked up only in Finish. It has a meaning only while fillType
  // is kPaintLinearGradient; a later "none" or plain colour changes the type and leaves the old id
  // here.
  std::string fillGradient;
  int strokeType = kPaintNone;
  std::uint32_t strokeColor = 0;
  std::string strokeGradient;
  double opacity = 1;
  double fillOpacity = 1;
  double strokeOpacity = 1;
  double strokeWidth = 1;
  std::vector<float> dashes;
  double dashOffset = 0;
  int lineJoin = kJoinMiter;
  int lineCap = kCapButt;
  double miterLimit = 4;
  int fillRule = kFillNonZero;
  double fontSize = 16;
  bool visible = true;
  std::uint32_t stopColor = 0;
  double stopOpacity = 1;
};

// One gradient element as written. The has... flags separate an attribute that was given from a
// default value, which Resolve needs to decide whether to look further along the href chain.
struct GradientData {
  bool radial = false;
  std::string href;
  // Which attributes the element itself gave; the rest come through href.
  std::map<std::string, Length> lengths;
  bool userSpace = false, hasUnits = false;
  Matrix transform;
  bool hasTransform = false;
  int spread = kSpreadPad;
  bool hasSpread = false;
  // Null when the element has no stops of its own; Resolve then takes them from the element that
  // href names.
  std::shared_ptr<const std::vector<GradientStop>> stops;
};

// A shape's gradient paints, resolved once the whole document is read.
struct PendingShape {
  std::size_t index;
  Matrix xform;           // local to user space
  // Gradients in bounding box units are fractions of this box, which has to be measured in the
  // shape's own coordinates because the transform is applied on top of it.
  double localBounds[4];  // of the untransformed paths
  double fillOpacity, strokeOpacity;
  std::string fillGradient, strokeGradient;
};

// A gradient with everything its href chain supplies.
struct ResolvedGradient {
  bool radial = false;
  std::map<std::string, Length> lengths;
  bool userSpace = false;
  Matrix transform;
  int spread = kSpreadPad;
  std::shared_ptr<const std::vector<GradientStop>> stops;
};

// Holds the state of a single document and serves for one Run only: Run moves m_image out, and the
// styles, gradients and counters are not reset.
class Parser {
 public:
  Parser(const char* units, float dpi, std::uint32_t currentColor)
      : m_units(units ? units : "px"), m_dpi(dpi > 0 ? dpi : 96), m_currentColor(currentColor & 0xFFFFFF) {}

  std::unique_ptr<Image> Run(const char* text, std::string& error);

 private:
  void Walk(const tinyxml2::XMLElement* element, int depth, bool inDefs);
  void Root(const tinyxml2::XMLElement* element);
  void ApplyAttributes(const tinyxml2::XMLElement* element, Style& style);
  void Apply(Style& style, const char* name, const char* value);
  void ApplyStyleText(Style& style, const char* text);
  void ApplyPaint(const char* value, int& type, std::uint32_t& color, std::string& gradient);
  void AddShape(const tinyxml2::XMLElement* element, const char* name);
  void BuildGeometry(const tinyxml2::XMLElement* element, const char* name, Detail::PathBuilder& builder);
  void ReadGradient(const tinyxml2::XMLElement* element, bool radial);
  double LengthAttr(const tinyxml2::XMLElement* element, const char* name, double origin, double extent);
  double ToPixels(const Length& length, double origin, double extent) const;
  // The length that percentages refer to when they are neither horizontal nor vertical, such as a
  // circle's radius or a stroke width. A view of 300 by 400 gives 500 / 1.414, about 353.6, so a
  // radius of 10% is about 35.4.
  double Diagonal() const {
    return std::sqrt(m_viewWidth * m_viewWidth + m_viewHeight * m_viewHeight) / std::sqrt(2.0);
  }
  void Finish();
  Matrix ViewBoxTransform(double imageBounds[4]);
  void MakeGradient(const std::string& id, const PendingShape& shape, const Matrix& view, double opacity,
                    Paint& paint) const;
  bool Resolve(const std::string& id, ResolvedGradient& out) const;

  std::string m_units;
  double m_dpi;
  std::uint32_t m_currentColor;
  std::vector<Style> m_styles;
  std::unique_ptr<Image> m_image = std::make_unique<Image>();
  std::vector<PendingShape> m_pending;
  std::map<std::string, GradientData> m_gradients;
  std::size_t m_budget = kMaxPointsPerDocument;
  bool m_overBudget = false;
  // Bytes held besides the points; over kMaxHeldBytes the document is refused.
  std::size_t m_held = 0;
  // Charges bytes against the limit before the caller allocates them, and returns false once the
  // total is over. m_overBudget is set as well because that is the flag the loops in Walk test, so
  // one failed charge ends the whole walk.
  bool Hold(std::size_t bytes) {
    m_held += bytes;
    if (m_held > kMaxHeldBytes) m_overHeld = m_overBudget = true;
    return !m_overHeld;
  }
  bool m_overHeld = false;
  bool m_tooDeep = false;
  // The root's viewport and viewBox.
  double m_viewMinX = 0, m_viewMinY = 0, m_viewWidth = 0, m_viewHeight = 0;
  bool m_hasViewBox = false;
  double m_width = 0, m_height = 0;
  // preserveAspectRatio: align -1 min, 0 mid, 1 max per axis; 0 none, 1 meet, 2 slice.
  int m_alignX = 0, m_alignY = 0, m_fit = 1;
};

// ---------------------------------------------------------------- walking the tree

std::unique_ptr<Image> Parser::Run(const char* text, std::string& error) {
  tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
  if (document.Parse(text) != tinyxml2::XML_SUCCESS) {
    error = std::string("malformed XML: ") + (document.ErrorStr() ? document.ErrorStr() : "");
    return nullptr;
  }
  const tinyxml2::XMLElement* root = document.RootElement();
  if (!root || std::strcmp(root->Name(), "svg") != 0) {
    error = "the root element is not svg";
    return nullptr;
  }
  // The base style at the bottom of the stack. Walk and AddShape copy the top entry, so the stack
  // must not be empty, and this entry is still there when Finish converts gradient lengths.
  m_styles.emplace_back();
  // Must come before Walk: percentages in shapes and stroke widths are taken from the view size
  // that Root sets.
  Root(root);
  Walk(root, 0, false);
  if (m_tooDeep) {
    error = "elements are nested more than " + std::to_string(kMaxNesting) + " deep";
    return nullptr;
  }
  // Tested before m_overBudget because Hold sets both flags; the other order would report too many
  // points for a document that has too many held bytes.
  if (m_overHeld) {
    error = "the document holds more than " + std::to_string(kMaxHeldBytes) + " bytes of shapes and paints";
    return nullptr;
  }
  if (m_overBudget) {
    error = "the document holds more than " + std::to_string(kMaxPointsPerDocument) + " points";
    return nullptr;
  }
  if (m_image->shapes.size() > kMaxShapes) {
    error = "the document holds more than " + std::to_string(kMaxShapes) + " shapes";
    return nullptr;
  }
  Finish();
  return std::move(m_image);
}

// The root has depth 0, so depth 64 is still read and 65 makes Run refuse the document. The early
// return stands before the push, which keeps pushes and pops of m_styles paired.
void Parser::Walk(const tinyxml2::XMLElement* element, int depth, bool inDefs) {
  if (depth > kMaxNesting) m_tooDeep = true;
  if (m_tooDeep || m_overBudget) return;
  // Each element works on its own copy of the parent's style, so what it sets reaches its children
  // but not its siblings.
  m_styles.push_back(m_styles.back());
  ApplyAttributes(element, m_styles.back());
  for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child && !m_overBudget;
       child = child->NextSiblingElement()) {
    const char* name = child->Name();
    if (!std::strcmp(name, "g") || !std::strcmp(name, "a") || !std::strcmp(name, "svg") ||
        !std::strcmp(name, "switch")) {
      Walk(child, depth + 1, inDefs);
    } else if (!std::strcmp(name, "defs")) {
      // Shapes below defs are not drawn, and inDefs stays true through nested groups. Gradients
      // are read in either case.
      Walk(child, depth + 1, true);
    } else if (!std::strcmp(name, "linearGradient") || !std::strcmp(name, "radialGradient")) {
      ReadGradient(child, name[0] == 'r');
    } else if (!inDefs) {
      // AddShape ignores names it does not know, and nothing descends into them. The contents of
      // an unknown element, gradients included, are therefore skipped as a whole.
      AddShape(child, name);
    }
  }
  m_styles.pop_back();
}

void Parser::Root(const tinyxml2::XMLElement* root) {
  Length w, h;
  if (ParseLength(root->Attribute("width"), w)) m_width = std::max(0.0, ToPixels(w, 0, 1));
  if (ParseLength(root->Attribute("height"), h)) m_height = std::max(0.0, ToPixels(h, 0, 1));
  // A size in percent means the caller's viewport, which the record does not know.
  if (w.unit == kPercent) m_width = 0;
  // ParseLength leaves the unit at kUser when the attribute is missing, so this test is correct
  // for an absent height too. A size of 0 means unknown and is filled in by ViewBoxTransform.
  if (h.unit == kPercent) m_height = 0;
  if (const char* box = root->Attribute("viewBox")) {
    double v[4] = {};
    const char* s = box;
    int n = 0;
    for (; n < 4; ++n) {
      s = Detail::SkipSeparators(s);
      if (!ParseNumber(s, v[n])) break;
    }
    // All four numbers and a positive size are required; otherwise the whole viewBox is ignored.
    // This also keeps the later divisions by the view size away from zero.
    if (n == 4 && v[2] > 0 && v[3] > 0) {
      m_viewMinX = v[0], m_viewMinY = v[1], m_viewWidth = v[2], m_viewHeight = v[3];
      m_hasViewBox = true;
    }
  }
  if (!m_hasViewBox) m_viewWidth = m_width, m_viewHeight = m_height;
  if (const char* ratio = root->Attribute("preserveAspectRatio")) {
    const char* s = SkipSpaces(ratio);
    if (std::strncmp(s, "none", 4) == 0) {
      // No uniform scale: ViewBoxTransform then leaves the horizontal and vertical factors
      // independent, and the picture is stretched.
      m_fit = 0;
    } else if (std::strlen(s) >= 8 && s[0] == 'x' && s[4] == 'Y') {
      // Reads the three letters after the axis name; whatever is neither Min nor Max counts as the
      // middle. For "xMidYMax slice", s + 1 is at "Mid" and s + 5 at "Max", which gives 0 and 1
      // with a fit of 2. The length test above keeps both offsets inside the text.
      auto align = [](const char* a) {
        return !std::strncmp(a, "Min", 3) ? -1 : !std::strncmp(a, "Max", 3) ? 1 : 0;
      };
      m_alignX = align(s + 1);
      m_alignY = align(s + 5);
      m_fit = std::strstr(s, "slice") ? 2 : 1;
    }
  }
}

void Parser::ApplyAttributes(const tinyxml2::XMLElement* element, Style& style) {
  // Document order: a "color" before "fill" changes what "currentcolor" in fill means.
  Matrix local;
  for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
    if (!std::strcmp(a->Name(), "transform"))
      local = Detail::ParseTransform(a->Value());
    else if (!std::strcmp(a->Name(), "style"))
      ApplyStyleText(style, a->Value());
    else
      Apply(style, a->Name(), a->Value());
  }
  // The element's own transform acts first, then the parent's. Inside a group moved by 10 to the
  // right, an element with scale(2) takes x = 1 to 2 and then to 12. It is applied after the loop,
  // so the place of the transform attribute among the others does not matter.
  style.xform = local.Then(style.xform);
}

// Splits "name: value; name: value" and hands each pair to Apply as if it were an attribute. Only
// the first colon of an item divides it, so a value may contain more of them; an item without a
// colon is skipped.
void Parser::ApplyStyleText(Style& style, const char* text) {
  std::string declarations(text);
  std::size_t start = 0;
  while (start < declarations.size()) {
    std::size_t end = declarations.find(';', start);
    if (end == std::string::npos) end = declarations.size();
    const std::string item = declarations.substr(start, end - start);
    const std::size_t colon = item.find(':');
    if (colon != std::string::npos) {
      auto trim = [](std::string s) {
        const std::size_t a = s.find_first_not_of(" \t\r\n");
        const std::size_t b = s.find_last_not_of(" \t\r\n");
        return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
      };
      Apply(style, trim(item.substr(0, colon)).c_str(), trim(item.substr(colon + 1)).c_str());
    }
    // Also ends the loop: for the last item end equals the text's size, so start goes one past it.
    start = end + 1;
  }
}

// Sets the type and only the one value that goes with it. A colour's own alpha is stored in its
// top byte, where AddShape later multiplies it with the fill or stroke opacity.
void Parser::ApplyPaint(const char* value, int& type, std::uint32_t& color, std::string& gradient) {
  const char* s = SkipSpaces(value);
  if (!std::strncmp(s, "none", 4)) {
    type = kPaintNone;
  } else if (!std::strncmp(s, "url(", 4)) {
    const char* id = SkipSpaces(s + 4);
    if (*id == '#') ++id;
    const char* end = std::strchr(id, ')');
    gradient.assign(id, end ? std::size_t(end - id) : std::strlen(id));
    while (!gradient.empty() && gradient.back() == ' ') gradient.pop_back();
    type = kPaintLinearGradient;  // which kind is known once the gradient is found
  } else {
    double alpha = 1;
    color = Detail::ParseColor(s, m_currentColor, alpha);
    color = WithAlpha(color, alpha);
    type = kPaintColor;
  }
}

// Applies one property, whether it came from an attribute or from style text. Unknown names do
// nothing, and a number that cannot be read leaves the inherited value in place.
void Parser::Apply(Style& st, const char* name, const char* value) {
  auto is = [name](const char* n) { return std::strcmp(name, n) == 0; };
  double v = 0;
  const char* s = SkipSpaces(value);
  auto number = [&](double& out) {
    double x = 0;
    const char* p = s;
    if (!ParseNumber(p, x)) return false;
    // Lets "50%" and "0.5" mean the same for the properties that take a plain number.
    out = (*p == '%') ? x / 100 : x;
    return true;
  };
  if (is("color")) {
    double alpha = 1;
    m_currentColor = Detail::ParseColor(s, m_currentColor, alpha);
  } else if (is("fill")) {
    ApplyPaint(s, st.fillType, st.fillColor, st.fillGradient);
  } else if (is("stroke")) {
    ApplyPaint(s, st.strokeType, st.strokeColor, st.strokeGradient);
  } else if (is("opacity")) {
    // Multiplied, not replaced, because shapes carry one opacity and groups have none of their
    // own: a shape of 0.5 in a group of 0.5 gets 0.25. The fill and stroke opacities below replace
    // the inherited value instead.
    if (number(v)) st.opacity *= Clamp01(v);
  } else if (is("fill-opacity")) {
    if (number(v)) st.fillOpacity = Clamp01(v);
  } else if (is("stroke-opacity")) {
    if (number(v)) st.strokeOpacity = Clamp01(v);
  } else if (is("stroke-width")) {
    Length l;
    if (ParseLength(s, l)) st.strokeWidth = std::max(0.0, ToPixels(l, 0, Diagonal()));
  } else if (is("fill-rule")) {
    st.fillRule = !std::strncmp(s, "evenodd", 7) ? kFillEvenOdd : kFillNonZero;
  } else if (is("display")) {
    st.visible = std::strncmp(s, "none", 4) != 0;
  } else if (is("stroke-linecap")) {
    st.lineCap = !std::strncmp(s, "round", 5)    ? kCapRound
                 : !std::strncmp(s, "square", 6) ? kCapSquare
                                                 : kCapButt;
  } else if (is("stroke-linejoin")) {
    st.lineJoin = !std::strncmp(s, "round", 5)   ? kJoinRound
                  : !std::strncmp(s, "bevel", 5) ? kJoinBevel
                                                 : kJoinMiter;
  } else if (is("stroke-miterlimit")) {
    if (number(v)) st.miterLimit = std::max(1.0, v);
  } else if (is("stroke-dasharray")) {
    // A new list replaces the inherited one, and "none" leaves it empty because no number can be
    // read from it. At most eight entries are kept.
    st.dashes.clear();
    const char* p = s;
    double d = 0;
    while (st.dashes.size() < 8 && ParseNumber(p = Detail::SkipSeparators(p), d))
      st.dashes.push_back(float(std::fabs(d)));
  } else if (is("stroke-dashoffset")) {
    if (number(v)) st.dashOffset = v;
  } else if (is("font-size")) {
    Length l;
    // A font size relative to another one is ignored and the inherited size stays. ToPixels reads
    // m_styles.back(), so em lengths elsewhere depend on this value being in pixels.
    if (ParseLength(s, l) && l.unit != kEm && l.unit != kEx && l.unit != kPercent)
      st.fontSize = ToPixels(l, 0, 1);
  } else if (is("stop-color")) {
    double alpha = 1;
    st.stopColor = Detail::ParseColor(s, m_currentColor, alpha);
    st.stopOpacity *= alpha;
  } else if (is("stop-opacity")) {
    if (number(v)) st.stopOpacity = Clamp01(v);
  }
}

// Converts to pixels at m_dpi; at 96 dpi, 72pt, 6pc, 25.4mm and 1in each give 96. Origin and
// extent matter for percentages only: 25% with origin 0 and extent 200 gives 50. The em and ex
// units use the font size on top of the style stack.
double Parser::ToPixels(const Length& l, double origin, double extent) const {
  const double fontSize = m_styles.empty() ? 16 : m_styles.back().fontSize;
  switch (l.unit) {
    case kUser:
    case kPx:
      return l.value;
    case kPt:
      return l.value / 72 * m_dpi;
    case kPc:
      return l.value / 6 * m_dpi;
    case kMm:
      return l.value / 25.4 * m_dpi;
    case kCm:
      return l.value / 2.54 * m_dpi;
    case kIn:
      return l.value * m_dpi;
    case kEm:
      return l.value * fontSize;
    case kEx:
      return l.value * fontSize * 0.52;
    case kPercent:
      return origin + l.value / 100 * extent;
  }
  return l.value;
}

// A missing or unreadable attribute gives 0 without origin being added. Callers that must tell
// "absent" from 0 have to look at the attribute themselves, as the rect case does for its radii.
double Parser::LengthAttr(const tinyxml2::XMLElement* element, const char* name, double origin,
                          double extent) {
  Length l;
  return ParseLength(element->Attribute(name), l) ? ToPixels(l, origin, extent) : 0;
}

// ---------------------------------------------------------------- shapes

void Parser::BuildGeometry(const tinyxml2::XMLElement* e, const char* name, Detail::PathBuilder& b) {
  const double w = m_viewWidth, h = m_viewHeight;
  if (!std::strcmp(name, "path")) {
    Detail::AppendPathData(e->Attribute("d"), b);
  } else if (!std::strcmp(name, "rect")) {
    // -1 marks a radius that was not given, as distinct from an explicit 0.
    const double rx = e->Attribute("rx") ? LengthAttr(e, "rx", 0, w) : -1;
    const double ry = e->Attribute("ry") ? LengthAttr(e, "ry", 0, h) : -1;
    Detail::AppendRect(b, LengthAttr(e, "x", 0, w), LengthAttr(e, "y", 0, h), LengthAttr(e, "width", 0, w),
                       LengthAttr(e, "height", 0, h), rx, ry);
  } else if (!std::strcmp(name, "circle")) {
    const double r = LengthAttr(e, "r", 0, Diagonal());
    Detail::AppendEllipse(b, LengthAttr(e, "cx", 0, w), LengthAttr(e, "cy", 0, h), r, r);
  } else if (!std::strcmp(name, "ellipse")) {
    Detail::AppendEllipse(b, LengthAttr(e, "cx", 0, w), LengthAttr(e, "cy", 0, h), LengthAttr(e, "rx", 0, w),
                          LengthAttr(e, "ry", 0, h));
  } else if (!std::strcmp(name, "line")) {
    b.MoveTo(LengthAttr(e, "x1", 0, w), LengthAttr(e, "y1", 0, h));
    b.LineTo(LengthAttr(e, "x2", 0, w), LengthAttr(e, "y2", 0, h));
    b.Finish();
  } else if (!std::strcmp(name, "polyline") || !std::strcmp(name, "polygon")) {
    // The fifth letter tells the two names apart: "polygon" has g there and asks for a closed
    // outline, "polyline" has l.
    Detail::AppendPolyline(b, e->Attribute("points"), name[4] == 'g');
  }
}

void Parser::AddShape(const tinyxml2::XMLElement* element, const char* name) {
  static const char* const kShapes[] = {"path", "rect", "circle", "ellipse", "line", "polyline", "polygon"};
  if (std::none_of(std::begin(kShapes), std::end(kShapes),
                   [name](const char* n) { return !std::strcmp(n, name); }))
    return;
  m_styles.push_back(m_styles.back());
  // This reference is good only while m_styles does not grow, so nothing called before the pop may
  // push another style. Each return after the push has to pop as well.
  Style& st = m_styles.back();
  ApplyAttributes(element, st);
  Detail::PathBuilder builder(m_budget);
  BuildGeometry(element, name, builder);
  m_overBudget = m_overBudget || builder.Exhausted();
  std::vector<Path>& paths = builder.Paths();
  if (paths.empty() || m_overBudget) {
    m_styles.pop_back();
    return;
  }
  PendingShape pending{m_image->shapes.size(), st.xform, {}, st.fillOpacity, st.strokeOpacity, {}, {}};
  // Has to run before the loop below, which overwrites the same points with transformed ones;
  // afterwards the local box could not be recovered for a rotated shape.
  Detail::PathBounds(paths, pending.localBounds);
  for (Path& path : paths) {
    for (std::size_t i = 0; i + 1 < path.points.size(); i += 2) {
      double x = path.points[i], y = path.points[i + 1];
      st.xform.Apply(x, y);
      path.points[i] = float(x);
      path.points[i + 1] = float(y);
    }
  }
  const char* id = element->Attribute("id");
  const bool gradients = st.fillType == kPaintLinearGradient || st.strokeType == kPaintLinearGradient;
  // The charge for gradients covers two Gradient records, one for the fill and one for the stroke,
  // because MakeGradient allocates them later in Finish without charging again.
  if (!Hold(sizeof(Shape) + sizeof(PendingShape) + (id ? std::strlen(id) : 0) + 4 * st.dashes.size() +
            (gradients ? 2 * sizeof(Gradient) + st.fillGradient.size() + st.strokeGradient.size() : 0))) {
    m_styles.pop_back();
    return;
  }
  Shape shape;
  if (id) shape.id = id;
  shape.fill.type = st.fillType;
  // The colour's own alpha times the fill opacity: an alpha byte of 128 with an opacity of 0.5
  // becomes 64. The shape's general opacity is not included; it travels separately in
  // shape.opacity.
  shape.fill.color = WithAlpha(st.fillColor, (st.fillColor >> 24) / 255.0 * st.fillOpacity);
  shape.stroke.type = st.strokeType;
  shape.stroke.color = WithAlpha(st.strokeColor, (st.strokeColor >> 24) / 255.0 * st.strokeOpacity);
  shape.opacity = float(st.opacity);
  // One average factor stands in for the whole matrix, since a shape has a single stroke width. A
  // stroke under a transform that scales the axes differently therefore keeps an even width.
  const double scale = st.xform.AverageScale();
  shape.strokeWidth = float(st.strokeWidth * scale);
  shape.strokeDashOffset = float(st.dashOffset * scale);
  for (float d : st.dashes) shape.strokeDashArray.push_back(float(d * scale));
  shape.strokeLineJoin = st.lineJoin;
  shape.strokeLineCap = st.lineCap;
  shape.miterLimit = float(st.miterLimit);
  shape.fillRule = st.fillRule;
  shape.flags = st.visible ? kFlagVisible : 0;
  shape.paths = std::move(paths);
  if (st.fillType == kPaintLinearGradient) pending.fillGradient = st.fillGradient;
  if (st.strokeType == kPaintLinearGradient) pending.strokeGradient = st.strokeGradient;
  m_image->shapes.push_back(std::move(shape));
  // Finish pairs m_pending[i] with shapes[i], so both lists must grow together and no return may
  // come between the two pushes.
  m_pending.push_back(pending);
  m_styles.pop_back();
}

// ---------------------------------------------------------------- gradients

void Parser::ReadGradient(const tinyxml2::XMLElement* e, bool radial) {
  const char* id = e->Attribute("id");
  // Without an id no paint or href could refer to the gradient, so it is dropped.
  if (!id || !*id) return;
  GradientData data;
  data.radial = radial;
  const char* href = e->Attribute("xlink:href");
  if (!href) href = e->Attribute("href");
  if (href && href[0] == '#') data.href = href + 1;
  static const char* const kLengths[] = {"x1", "y1", "x2", "y2", "cx", "cy", "r", "fx", "fy"};
  for (const char* name : kLengths) {
    Length l;
    // Only lengths that were given and could be read are stored. A missing entry tells Resolve to
    // look along the chain, and MakeGradient to use its default.
    if (ParseLength(e->Attribute(name), l)) data.lengths[name] = l;
  }
  if (const char* units = e->Attribute("gradientUnits")) {
    data.hasUnits = true;
    data.userSpace = std::strcmp(units, "userSpaceOnUse") == 0;
  }
  if (const char* t = e->Attribute("gradientTransform")) {
    data.hasTransform = true;
    data.transform = Detail::ParseTransform(t);
  }
  if (const char* spread = e->Attribute("spreadMethod")) {
    data.hasSpread = true;
    data.spread = !std::strcmp(spread, "reflect")  ? kSpreadReflect
                  : !std::strcmp(spread, "repeat") ? kSpreadRepeat
                                                   : kSpreadPad;
  }
  float lastOffset = 0;
  auto stops = std::make_shared<std::vector<GradientStop>>();
  for (const tinyxml2::XMLElement* stop = e->FirstChildElement("stop");
       stop && stops->size() < kMaxGradientStops && Hold(sizeof(GradientStop));
       stop = stop->NextSiblingElement("stop")) {
    // A fresh style for each stop: nothing is inherited from the gradient or from the previous
    // stop. It is not on m_styles, and only its stop colour and stop opacity are used.
    Style st;
    for (const tinyxml2::XMLAttribute* a = stop->FirstAttribute(); a; a = a->Next()) {
      if (!std::strcmp(a->Name(), "style"))
        ApplyStyleText(st, a->Value());
      else
        Apply(st, a->Name(), a->Value());
    }
    double offset = 0;
    const char* s = SkipSpaces(stop->Attribute("offset") ? stop->Attribute("offset") : "");
    if (ParseNumber(s, offset) && *s == '%') offset /= 100;
    // Offsets never go back.
    lastOffset = std::max(lastOffset, float(Clamp01(offset)));
    // With the running maximum, offsets 0.5, 0.2, 1 become 0.5, 0.5, 1, so the list is always in
    // ascending order. A stop without an offset counts as 0 and so takes the offset before it.
    stops->push_back({WithAlpha(st.stopColor, st.stopOpacity), lastOffset});
  }
  if (!stops->empty()) data.stops = std::move(stops);
  if (!Hold(sizeof(GradientData) + 2 * std::strlen(id) + data.href.size() + 64 * data.lengths.size())) return;
  // A later gradient with the same id replaces the earlier one, also for shapes that came before
  // it, because ids are looked up after the walk.
  m_gradients[id] = std::move(data);
}

// False only when id itself is unknown; an href that leads nowhere just ends the chain. Whether
// the gradient is radial comes from the first element alone. For the rest, emplace and the have...
// flags keep the first value met, so a second pass through a loop such as a to b to a changes
// nothing.
bool Parser::Resolve(const std::string& id, ResolvedGradient& out) const {
  auto found = m_gradients.find(id);
  if (found == m_gradients.end()) return false;
  out.radial = found->second.radial;
  bool haveUnits = false, haveTransform = false, haveSpread = false, haveStops = false;
  // The nearest element that gives an attribute wins; chains are cut short, so loops end.
  for (int hop = 0; hop < 32 && found != m_gradients.end(); ++hop) {
    const GradientData& g = found->second;
    for (const auto& [name, length] : g.lengths) out.lengths.emplace(name, length);
    if (!haveUnits && g.hasUnits) out.userSpace = g.userSpace, haveUnits = true;
    if (!haveTransform && g.hasTransform) out.transform = g.transform, haveTransform = true;
    if (!haveSpread && g.hasSpread) out.spread = g.spread, haveSpread = true;
    if (!haveStops && g.stops) out.stops = g.stops, haveStops = true;
    found = g.href.empty() ? m_gradients.end() : m_gradients.find(g.href);
  }
  return true;
}

void Parser::MakeGradient(const std::string& id, const PendingShape& shape, const Matrix& view,
                          double opacity, Paint& paint) const {
  ResolvedGradient g;
  // No paint is the result of each early return below: an unknown id, no stops in the chain, or a
  // bounding box without width or height. The code further down sets the type again once it has a
  // colour or a gradient.
  paint.type = kPaintNone;
  if (!Resolve(id, g) || !g.stops) return;
  // Stands in for a gradient that has no usable extent. The opacity goes into the colour here,
  // since there is no Gradient record to carry it.
  auto solid = [&](const GradientStop& stop) {
    paint.type = kPaintColor;
    paint.color = WithAlpha(stop.color, (stop.color >> 24) / 255.0 * opacity);
  };
  // Lengths in the bounding box are fractions of it; in user space, pixels.
  Matrix base;
  const double* b = shape.localBounds;
  if (!g.userSpace) {
    if (!(b[2] > b[0] && b[3] > b[1])) return;
    base = {{b[2] - b[0], 0, 0, b[3] - b[1], b[0], b[1]}};
  }
  auto value = [&](const char* name, double percent, double extent) {
    auto it = g.lengths.find(name);
    Length l = it != g.lengths.end() ? it->second : Length{percent, kPercent};
    // In bounding box units "50%" and "0.5" both give 0.5, and base scales that to the box later.
    if (!g.userSpace) return l.unit == kPercent ? l.value / 100 : l.value;
    // Runs after the walk, when only the base style is left on the stack, so em and ex use its
    // font size and not that of the gradient or the shape.
    return ToPixels(l, 0, extent);
  };
  const double w = m_viewWidth, h = m_viewHeight, d = Diagonal();
  Matrix unit;
  double fx = 0, fy = 0;
  if (!g.radial) {
    const double x1 = value("x1", 0, w), y1 = value("y1", 0, h), x2 = value("x2", 100, w),
                 y2 = value("y2", 0, h);
    const double dx = x2 - x1, dy = y2 - y1;
    // Takes unit (0, 0) to (x1, y1) and unit (0, 1) to (x2, y2), with the other axis at right
    // angles and of equal length. From (0, 0) to (100, 0) the matrix is 0, -100, 100, 0, 0, 0, and
    // (0, 1) lands on (100, 0).
    unit = {{dy, -dx, dx, dy, x1, y1}};
  } else {
    const double cx = value("cx", 50, w), cy = value("cy", 50, h), r = value("r", 50, d);
    // Written as a negation so that a radius that is not a number is caught too, before the
    // divisions by r.
    if (!(r > 0)) return solid(g.stops->back());
    const double focusX = g.lengths.count("fx") ? value("fx", 50, w) : cx;
    const double focusY = g.lengths.count("fy") ? value("fy", 50, h) : cy;
    unit = {{r, 0, 0, r, cx, cy}};
    // The focal point relative to the centre, in radii: cx = 50, r = 50 and fx = 75 give 0.5.
    // Without fx and fy it is the centre, which gives 0.
    fx = (focusX - cx) / r;
    fy = (focusY - cy) / r;
  }
  // Gradient::xform leads from the finished picture back to unit space, so the forward chain is
  // inverted: unit, gradient transform, box, shape transform, view. The order follows the nesting
  // and cannot be changed.
  Matrix inverse;
  // A gradient of no length shows its last colour.
  if (!unit.Then(g.transform).Then(base).Then(shape.xform).Then(view).Invert(inverse))
    return solid(g.stops->back());
  auto gradient = std::make_shared<Gradient>();
  for (int i = 0; i < 6; ++i) gradient->xform[i] = float(inverse.m[i]);
  gradient->spread = g.spread;
  gradient->fx = float(fx);
  gradient->fy = float(fy);
  gradient->stops = g.stops;
  gradient->opacity = float(Clamp01(opacity));
  paint.type = g.radial ? kPaintRadialGradient : kPaintLinearGradient;
  paint.gradient = std::move(gradient);
}

// ---------------------------------------------------------------- finishing

Matrix Parser::ViewBoxTransform(double bounds[4]) {
  const bool any = m_image->shapes.empty() ? false : true;
  if (m_viewWidth <= 0) {
    if (m_width > 0)
      m_viewWidth = m_width;
    else if (any)
      m_viewMinX = bounds[0], m_viewWidth = bounds[2] - bounds[0];
  }
  if (m_viewHeight <= 0) {
    if (m_height > 0)
      m_viewHeight = m_height;
    else if (any)
      m_viewMinY = bounds[1], m_viewHeight = bounds[3] - bounds[1];
  }
  if (m_width <= 0) m_width = m_viewWidth;
  if (m_height <= 0) m_height = m_viewHeight;
  double tx = -m_viewMinX, ty = -m_viewMinY;
  double sx = m_viewWidth > 0 ? m_width / m_viewWidth : 0;
  double sy = m_viewHeight > 0 ? m_height / m_viewHeight : 0;
  auto align = [](double content, double container, int where) {
    return where < 0 ? 0.0 : where > 0 ? container - content : (container - content) * 0.5;
  };
  // A 24 by 24 viewBox in 48 by 96 gives factors 2 and 4. Meet takes 2, so the content is 48 high
  // and centring adds (96 - 48) / 2 / 2 = 12 to ty, and y = 0 lands on 24. Slice takes 4 and lets
  // the width overflow. The shift is divided by the scale because the translation is applied
  // before it.
  if (m_hasViewBox && m_fit != 0) {
    sx = sy = m_fit == 1 ? std::min(sx, sy) : std::max(sx, sy);
    if (sx > 0) {
      tx += align(m_viewWidth * sx, m_width, m_alignX) / sx;
      ty += align(m_viewHeight * sy, m_height, m_alignY) / sy;
    }
  }
  // Numbers without unit are in the caller's unit.
  const double perUnit =
      ToPixels({1, UnitOf(m_units.c_str()) == kUser ? kPx : UnitOf(m_units.c_str())}, 0, 1);
  const double us = perUnit > 0 ? 1 / perUnit : 1;
  return Matrix::Translate(tx, ty).Then(Matrix::Scale(sx * us, sy * us));
}

void Parser::Finish() {
  double bounds[4] = {0, 0, 0, 0};
  bool any = false;
  for (const Shape& shape : m_image->shapes) {
    double b[4];
    if (!Detail::PathBounds(shape.paths, b)) continue;
    // The first box replaces the zeros; otherwise the origin would always count as part of the
    // drawing.
    if (!any) std::copy(b, b + 4, bounds);
    bounds[0] = std::min(bounds[0], b[0]), bounds[1] = std::min(bounds[1], b[1]);
    bounds[2] = std::max(bounds[2], b[2]), bounds[3] = std::max(bounds[3], b[3]);
    any = true;
  }
  // Needs the bounds of all shapes, hence the separate loop above; points are changed only after
  // it.
  const Matrix view = ViewBoxTransform(bounds);
  const double scale = view.AverageScale();
  std::vector<Shape> kept;
  for (std::size_t i = 0; i < m_image->shapes.size(); ++i) {
    Shape& shape = m_image->shapes[i];
    bool finite = true;
    for (Path& path : shape.paths) {
      for (std::size_t k = 0; k + 1 < path.points.size(); k += 2) {
        double x = path.points[k], y = path.points[k + 1];
        view.Apply(x, y);
        path.points[k] = float(x), path.points[k + 1] = float(y);
        finite = finite && std::isfinite(path.points[k]) && std::isfinite(path.points[k + 1]);
      }
    }
    shape.strokeWidth = float(shape.strokeWidth * scale);
    shape.strokeDashOffset = float(shape.strokeDashOffset * scale);
    for (float& d : shape.strokeDashArray) d = float(d * scale);
    // Matched by position, which is why dropped shapes go missing from kept only and the list
    // being read stays whole.
    const PendingShape& pending = m_pending[i];
    if (!pending.fillGradient.empty())
      MakeGradient(pending.fillGradient, pending, view, pending.fillOpacity, shape.fill);
    if (!pending.strokeGradient.empty())
      MakeGradient(pending.strokeGradient, pending, view, pending.strokeOpacity, shape.stroke);
    double b[4] = {0, 0, 0, 0};
    Detail::PathBounds(shape.paths, b);
    for (int k = 0; k < 4; ++k) shape.bounds[k] = float(b[k]);
    // Points beyond floating range would put the drawing library in its error state.
    if (finite && std::isfinite(shape.strokeWidth)) kept.push_back(std::move(shape));
  }
  // A shape with points or a stroke width that are not finite is left out without failing the
  // document, and the others keep their order.
  m_image->shapes = std::move(kept);
  m_image->width = float(m_width);
  m_image->height = float(m_height);
  if (!std::isfinite(m_image->width) || !std::isfinite(m_image->height)) m_image->width = m_image->height = 0;
}

}  // namespace

std::unique_ptr<Image> Parse(const char* text, const char* units, float dpi, std::uint32_t currentColor,
                             std::string* error) {
  std::string reason;
  std::unique_ptr<Image> image;
  if (!text) {
    reason = "no text";
  } else {
    try {
      // If memory runs out, unwinding destroys the temporary Parser and with it the half-built
      // image.
      image = Parser(units, dpi, currentColor).Run(text, reason);
    } catch (const std::bad_alloc&) {
      image.reset();
      reason = "out of memory";
    }
  }
  // Written on success too, so a text left from an earlier call is replaced by an empty one.
  if (error) *error = reason;
  return image;
}

std::unique_ptr<Image> ParseFile(const char* path, const char* units, float dpi, std::string* error) {
  auto fail = [error](std::string reason) {
    if (error) *error = std::move(reason);
    return nullptr;
  };
  if (!path) return fail("no path");
  std::string text;
  const Platform::FileReadResult read = Platform::ReadRegularFile(path, kMaxFileBytes, text);
  if (read == Platform::FileReadResult::kTooLarge)
    return fail("the file is larger than " + std::to_string(kMaxFileBytes) + " bytes");
  if (read != Platform::FileReadResult::kRead)
    return fail(std::string(path) + ": " + Platform::FileReadResultText(read));
  // Passed as zero-terminated text, so a zero byte inside the file ends the document there.
  return Parse(text.c_str(), units, dpi, 0, error);
}

}  // namespace Wexel::Graphics::Svg
