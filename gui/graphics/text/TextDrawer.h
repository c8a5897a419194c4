// The drawing object that shows one line of text from an observable text value.
#pragma once

#include <memory>
#include <string>

#include "core/Command.h"
#include "core/Value.h"
#include "gui/graphics/images/PixelAccess.h"
#include "gui/graphics/surface/Drawer.h"
#include "gui/graphics/text/Font.h"
#include "gui/graphics/text/GlyphRun.h"
#include "gui/graphics/text/TextFormat.h"

namespace Wexel::Graphics {

enum ETextFitMode { kTextFitNone = 0, kTextFitTruncate = 1, kTextFitEllipsis = 2, kTextFitAbbreviate = 3 };
enum ETextTransform { kTextTransformNone = 0, kTextTransformLowercase = 1, kTextTransformUppercase = 2 };

// Measures when asked, redraws itself (invalidate events) when its text or a setting
// changes, and sizes itself to its text in the directions whose auto-size is on.
class CTextDrawer : public C2DGraphicsBase {
 public:
  // The source must outlive the drawer.
  CTextDrawer(Core::TIConstValue<const char*>* source, bool autoSize);
  CTextDrawer(const CTextDrawer&) = delete;
  CTextDrawer& operator=(const CTextDrawer&) = delete;
  ~CTextDrawer() override;

  // Always redraws and resizes.
  void SetFont(const IFont& font);
  const IFont& GetFont() const { return *m_font; }
  void SetTextFormat(const CTextFormat& format);
  CTextFormat GetTextFormat() const { return m_format; }
  void SetTextColor(const CRGBColor& color);
  const CRGBColor& GetTextColor() const { return m_textColor; }
  void SetBackgroundColor(const CRGBColor& color);
  void SetTransparent(bool transparent);
  void SetFitMode(int mode);
  void SetTextTransform(int transform);
  void SetAutoSize(bool width, bool height);
  void SetAutoSizeAll(bool autoSize) { SetAutoSize(autoSize, autoSize); }
  // The box the source text needs; maxWidth plays no part.
  Core::C2DSize GetTextBoxSize(int maxWidth, IDrawSurface* surface);

  void Draw(IDrawSurface& surface) override;
  bool IsOpaque(const Core::C2DPoint&) override { return true; }
  bool SetOpacity(double opacity) override;
  bool IsTransparent() override { return m_transparent; }

  // The text the last Draw wrote (after transform and fitting).
  const std::string& GetLastDrawnText() const { return m_lastDrawn; }

 private:
  void OnTextChanged();
  void UpdateSize();
  const char* SourceText() const;
  void Measure(IDrawSurface* surface);
  // On a surface that holds the drawer's font already (in Draw): no state saved and set again.
  void MeasureAsSet(IDrawSurface& surface);
  std::string Fit(IDrawSurface& surface, const std::string& text) const;

  Core::TIConstValue<const char*>* m_source;
  std::unique_ptr<IFont> m_font;
  CTextFormat m_format;
  CRGBColor m_textColor;
  CRGBColor m_background;
  bool m_transparent = false;
  bool m_autoWidth;
  bool m_autoHeight;
  int m_fitMode = kTextFitNone;
  int m_transform = kTextTransformNone;
  Core::TCommand<CTextDrawer> m_textChanged{this, &CTextDrawer::OnTextChanged};
  double m_opacity = 1.0;
  Rectangle m_extents;
  bool m_extentsStale = true;
  std::string m_lastDrawn;
  // The glyphs of the last text measured or drawn, for the next draw of the same text.
  CGlyphRun m_run;
};

}  // namespace Wexel::Graphics
