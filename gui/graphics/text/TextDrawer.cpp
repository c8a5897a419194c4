/*
 * Draws one line of text from an observable value, cut to the width if a fit mode asks for it, and
 * resizes itself to the text. Changes of text or font mark the cached extents stale; whichever of
 * UpdateSize, GetTextBoxSize or Draw needs them next measures again. Measuring and drawing share
 * m_run, so unchanged text keeps its glyphs.
 */
#include "gui/graphics/text/TextDrawer.h"

#include <cmath>

#include "core/CharString.h"
#include "gui/graphics/surface/DrawSurface.h"
#include "gui/graphics/surface/DrawingRoutines.h"
#include "gui/graphics/text/TextMeasure.h"
#include "gui/graphics/text/Utf8.h"

namespace Wexel::Graphics {

namespace {

constexpr char kEllipsis[] = "...";

// Drops a sequence that a byte-wise cut left incomplete at the end.
void TrimIncompleteEnd(std::string& s) {
  while (!s.empty()) {
    const std::size_t start = DropLastCharacter(s.data(), s.size());
    // Stops once the last piece is exactly one complete sequence; otherwise that piece is removed
    // and the one before it is tested.
    if (Utf8SequenceLength(s.data() + start, s.size() - start) == s.size() - start) return;
    s.resize(start);
  }
}

}  // namespace

CTextDrawer::CTextDrawer(Core::TIConstValue<const char*>* source, bool autoSize)
    : m_source(source), m_font(GetDefaultGUIFont().Clone()), m_autoWidth(autoSize), m_autoHeight(autoSize) {
  m_source->GetValueChangedEvents().AddListener(m_textChanged);
  UpdateSize();
}

// The source outlives the drawer, so a listener left behind would be called on a destroyed object.
CTextDrawer::~CTextDrawer() { m_source->GetValueChangedEvents().RemoveListener(&m_textChanged); }

const char* CTextDrawer::SourceText() const {
  const char* text = m_source->GetValue();
  return text ? text : "";
}

void CTextDrawer::SetFont(const IFont& font) {
  m_font.reset(font.Clone());
  // Has to precede UpdateSize, which would otherwise size the box from the old font's extents.
  m_extentsStale = true;
  InvalidateAll();
  UpdateSize();
}

void CTextDrawer::SetTextFormat(const CTextFormat& format) {
  m_format = format;
  // The extents stay valid here: alignment and angle affect the box computed from them, not the
  // text's own measure.
  InvalidateAll();
  UpdateSize();
}

void CTextDrawer::SetTextColor(const CRGBColor& color) {
  if (color == m_textColor) return;
  m_textColor = color;
  InvalidateAll();
}

void CTextDrawer::SetBackgroundColor(const CRGBColor& color) {
  if (color == m_background) return;
  m_background = color;
  InvalidateAll();
}

void CTextDrawer::SetTransparent(bool transparent) {
  if (transparent == m_transparent) return;
  m_transparent = transparent;
  InvalidateAll();
}

void CTextDrawer::SetFitMode(int mode) {
  if (mode == m_fitMode) return;
  m_fitMode = mode;
  InvalidateAll();
}

// Like the fit mode, this changes only what Draw writes. The size comes from the source text, so
// no UpdateSize follows.
void CTextDrawer::SetTextTransform(int transform) {
  if (transform == m_transform) return;
  m_transform = transform;
  InvalidateAll();
}

void CTextDrawer::SetAutoSize(bool width, bool height) {
  if (width == m_autoWidth && height == m_autoHeight) return;
  m_autoWidth = width;
  m_autoHeight = height;
  UpdateSize();
}

void CTextDrawer::Measure(IDrawSurface* surface) {
  MeasureText(m_extents, SourceText(), m_font.get(), surface, m_run);
  m_extentsStale = false;
}

void CTextDrawer::MeasureAsSet(IDrawSurface& surface) {
  auto* cr = static_cast<cairo_t*>(surface.GetInterface(CairoContextInterfaceId));
  // Without a cairo context the general path is taken, which sets the font itself.
  if (cr == nullptr) return Measure(&surface);
  m_extents = m_run.Measure(cr, SourceText(), kTextAsTypographicLine);
  m_extentsStale = false;
}

Core::C2DSize CTextDrawer::GetTextBoxSize(int, IDrawSurface* surface) {
  if (m_extentsStale) Measure(surface);
  Core::C2DSize box;
  return TextBoxSize(box, m_extents.size, m_format);
}

void CTextDrawer::UpdateSize() {
  // With auto-size off in both directions nothing is measured, and the stale flag stays set until
  // the extents are needed.
  if (!m_autoWidth && !m_autoHeight) return;
  if (m_extentsStale) Measure(nullptr);
  Core::C2DSize box;
  TextBoxSize(box, m_extents.size, m_format);
  const Core::C2DSize current = GetSize();
  SetSize({m_autoWidth ? box.width : current.width, m_autoHeight ? box.height : current.height});
}

void CTextDrawer::OnTextChanged() {
  m_extentsStale = true;
  InvalidateAll();
  UpdateSize();
}

// Opacity is accepted only without a background; otherwise it goes back to 1 and false tells the
// caller that it was not applied.
bool CTextDrawer::SetOpacity(double opacity) {
  if (m_transparent) {
    m_opacity = opacity;
    return true;
  }
  m_opacity = 1.0;
  return false;
}

// Measures with the font already set on the surface, so Draw sets it before calling.
std::string CTextDrawer::Fit(IDrawSurface& surface, const std::string& text) const {
  IDrawFont& font = surface.GetFont();
  auto width = [&](const std::string& s) {
    return std::floor(font.GetTextSize(s.c_str(), kTextAsTypographicLine).x + 0.5);
  };
  const double W = GetCurrentSize().width;
  // The whole text is rounded up, the shortened ones to nearest. In a box 50 wide, a text of 50.3
  // counts as 51 and is cut, while a cut text of 50.4 counts as 50 and fits.
  double w = std::ceil(font.GetTextSize(text.c_str(), kTextAsTypographicLine).x);
  std::string work = text;
  // Also ends when nothing is left, so in a very narrow box the ellipsis mode returns the dots
  // alone, even if they are too wide.
  while (w > W && !work.empty()) {
    switch (m_fitMode) {
      case kTextFitTruncate:
        work.resize(DropLastCharacter(work.data(), work.size()));
        w = width(work);
        break;
      case kTextFitEllipsis:
        work.resize(DropLastCharacter(work.data(), work.size()));
        w = width(work + kEllipsis);
        break;
      case kTextFitAbbreviate: {
        Core::CCharString shortened;
        // Shortens the original text each time, not the last result, to a limit one byte below the
        // current length.
        Core::ShortenString(shortened, text.c_str(), int(work.size()) - 1, nullptr, true);
        const std::size_t before = work.size();
        work = shortened.CStr();
        TrimIncompleteEnd(work);
        // Guarantees progress whatever the shortening gave.
        if (work.size() >= before) work.resize(DropLastCharacter(work.data(), before));
        w = width(work);
        break;
      }
      default:  // other modes leave the text as it is
        return text;
    }
  }
  // Text that fitted at once comes back without dots.
  if (work == text) return text;
  return m_fitMode == kTextFitEllipsis ? work + kEllipsis : work;
}

void CTextDrawer::Draw(IDrawSurface& surface) {
  const Core::C2DSize size = GetSize();
  surface.SaveState();
  if (!m_transparent) {
    SetSourceColor(surface, m_background, m_opacity);
    FillRectangle(surface, {0, 0, size.width, size.height});
  }
  SetSourceColor(surface, m_textColor, m_opacity);
  surface.GetFont().SetFont(m_font.get());
  const char* source = SourceText();
  std::string text = source;
  if (m_transform == kTextTransformLowercase || m_transform == kTextTransformUppercase) {
    std::unique_ptr<char[]> mapped(m_transform == kTextTransformLowercase ? ToLowerCase(source)
                                                                          : ToUpperCase(source));
    text = mapped.get();
  }
  if (m_fitMode != kTextFitNone) text = Fit(surface, text);
  const CTextExtents* extents = nullptr;
  // The cached extents describe the source text only, so transformed or shortened text is passed
  // on without extents.
  if (text == source) {
    if (m_extentsStale) MeasureAsSet(surface);
    extents = &m_extents;
  }
  DrawTextInBox(surface, text.c_str(), {0, 0, size.width, size.height}, m_format, extents, m_run);
  m_lastDrawn = text;
  surface.RestoreState();
}

}  // namespace Wexel::Graphics
