// The drawing surface over a cairo context.
#pragma once

#include <cairo.h>

#include <string>

#include "gui/graphics/surface/DrawSurface.h"

namespace Wexel::Graphics {

class IFontDescription;

// Adds to the current path of the context it shares with the drawing surface, so StrokePath,
// FillPath and ClipWithPath use what is built here. There is one path per context, not one per
// object.
class CairoPath : public IDrawPath {
 public:
  explicit CairoPath(cairo_t* context);
  // A copy would hold the context without a counted reference, and both destructors would drop the
  // same one.
  CairoPath(const CairoPath&) = delete;
  CairoPath& operator=(const CairoPath&) = delete;
  ~CairoPath() override;

  void MoveTo(double x, double y) override;
  void LineTo(double x, double y) override;
  void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) override;
  void Arc(double xc, double yc, double radius, double angle1, double angle2) override;
  void ArcNegative(double xc, double yc, double radius, double angle1, double angle2) override;
  void Rectangle(double x, double y, double w, double h) override;
  void RelMoveTo(double dx, double dy) override;
  void RelLineTo(double dx, double dy) override;
  void RelCurveTo(double dx1, double dy1, double dx2, double dy2, double dx3, double dy3) override;
  void Text(const char* text) override;
  void NewSubPath() override;
  void Close() override;
  void Clear() override;
  void GetExtents(double& x1, double& y1, double& x2, double& y2) override;

 private:
  cairo_t* m_context;
  // Working string lent to ValidUtf8 in Text; it holds no state of the path.
  std::string m_text;
};

// What IDrawFont::GetTextExtents gives for cairo's extents e of a text in font.
Graphics::Rectangle TextExtentsRectangle(const cairo_text_extents_t& e, cairo_scaled_font_t* font,
                                         TextExtentMode mode);

class CairoDrawSurface;

// Owns one pattern reference but only points at its surface. The destructor does not touch the
// surface, while SelectAsSource and SelectAsMask do and therefore must not be called after it is
// gone.
class CairoPattern : public virtual IDrawPattern {
 public:
  // Takes over one reference to pattern.
  CairoPattern(CairoDrawSurface* surface, cairo_pattern_t* pattern) noexcept;
  CairoPattern(const CairoPattern&) = delete;
  CairoPattern& operator=(const CairoPattern&) = delete;
  ~CairoPattern() override;

  void SelectAsSource() override;
  void SelectAsMask() override;
  void SetExtend(PatternExtend extend) override;
  void SetFilter(PatternFilter filter) override;
  void SetMatrix(double xx, double yx, double xy, double yy, double x0, double y0) override;
  cairo_pattern_t* GetPattern() const noexcept { return m_pattern; }

 protected:
  CairoDrawSurface* m_surface;
  // Not null: the surface's factory methods return null instead of constructing an object when
  // cairo fails.
  cairo_pattern_t* m_pattern;
};

// Colour stops are valid only on gradients; on another kind of pattern cairo would set an error.
// That is why only the two gradient factories create this type.
class CairoGradientPattern : public CairoPattern, public virtual IGradientDrawPattern {
 public:
  using CairoPattern::CairoPattern;
  void AddColorStopRGB(double offset, double r, double g, double b) override;
  void AddColorStopRGBA(double offset, double r, double g, double b, double a) override;
};

// One object acts as the surface and as its own settings, transform, clipping, font and pattern
// factory, since all of them work on the same context. IDrawSurface is a virtual base so that
// CAdaptedCairoSurface, which also reaches it through IAdaptedDrawSurface, contains it once.
class CairoDrawSurface : public virtual IDrawSurface,
                         public IDrawSettings,
                         public IDrawTransform,
                         public IDrawClipping,
                         public IDrawFont,
                         public IDrawPatternFactory {
 public:
  // Takes its own references; the creator drops its one afterwards. Not null.
  explicit CairoDrawSurface(cairo_t* context);
  // A member-wise copy would release the context, mask and target bitmap twice, and its mask
  // selector would still point at the first surface.
  CairoDrawSurface(const CairoDrawSurface&) = delete;
  CairoDrawSurface& operator=(const CairoDrawSurface&) = delete;
  ~CairoDrawSurface() override;

  const void* GetConstInterface(const char* interfaceId) const override;
  void* GetInterface(const char* interfaceId) override;

  // These getters return this object or one of its members, so the references end with the surface
  // and there is nothing to release.
  IDrawSettings& GetSettings() override { return *this; }
  IDrawPath& GetPath() override { return m_path; }
  IDrawPatternSelect& GetSource() override { return m_sourceSelector; }
  IDrawPatternSelect& GetMask() override { return m_maskSelector; }
  IDrawTransform& GetTransform() override { return *this; }
  IDrawClipping& GetClipping() override { return *this; }
  IDrawFont& GetFont() override { return *this; }
  IDrawPatternFactory& GetPatterns() override { return *this; }
  void Paint() override;
  void PaintWithAlpha(double alpha) override;
  void PaintWithMask() override;
  void StrokePath() override;
  void FillPath() override;
  void ClipWithPath() override;
  void WriteText(const char* text) override;
  void SaveState() override;
  void RestoreState() override;
  void PushGroup() override;
  IDrawPattern* PopGroup() override;
  void ShowPage() override;
  void Flush() override;
  void MarkDirty() override;
  XYCoordinates GetDeviceScale() override;

  void SetAntialias(int antialias) override;
  void SetBlendMode(int mode) override;
  void SetFillRule(int rule) override;
  void SetTolerance(double tolerance) override;
  void SetLineWidth(double width) override;
  void SetLineCap(int cap) override;
  void SetLineJoin(int join) override;
  void SetDash(const double* dashes, int count, double offset) override;

  void Translate(double x, double y) override;
  void Scale(double sx, double sy) override;
  void Rotate(double degrees) override;

  Graphics::Rectangle GetClipExtents() override;
  void Reserved1() override {}
  bool IsInClip(double x, double y) override;

  Graphics::Rectangle GetTextExtents(const char* text, TextExtentMode mode) override;
  XYCoordinates GetTextSize(const char* text, TextExtentMode mode) override;
  void SelectFontFace(const char* family, FontSlant slant, FontWeight weight) override;
  void SetFontSize(double size) override;
  void SetNativeFont(NativeFont* font) override;
  void SetFont(const IFont* font) override;

  // Each factory method returns a new object for the caller to delete, or null when cairo cannot
  // make the pattern.
  IDrawPattern* NewRGB(double r, double g, double b) override;
  IDrawPattern* NewRGBA(double r, double g, double b, double a) override;
  IDrawPattern* NewBitmap(IBitmap& bitmap, double x, double y) override;
  IGradientDrawPattern* NewLinearGradient(double x0, double y0, double x1, double y1) override;
  IGradientDrawPattern* NewRadialGradient(double cx0, double cy0, double radius1, double cx1, double cy1,
                                          double radius2) override;

  // Borrowed: code that keeps the context longer than the surface must take its own reference.
  cairo_t* GetContext() const noexcept { return m_context; }
  // Replaces the mask (one reference taken; null: no mask).
  void SetMaskPattern(cairo_pattern_t* pattern);

  // Stores its choice in the surface through SetMaskPattern; nothing is drawn until PaintWithMask.
  class CairoMaskPatternSelector : public IDrawPatternSelect {
   public:
    // Only stores the pointer, because the surface is still under construction when m_maskSelector
    // is initialised.
    explicit CairoMaskPatternSelector(CairoDrawSurface* surface) noexcept : m_surface(surface) {}
    void SetRGB(double r, double g, double b) override;
    void SetRGBA(double r, double g, double b, double a) override;
    void SetBitmap(IBitmap& bitmap, double x, double y, PatternExtend extend, PatternFilter filter) override;

   private:
    CairoDrawSurface* m_surface;
  };

  // Sets the source directly on the context. Unlike the mask, it is therefore covered by SaveState
  // and RestoreState.
  class CairoSourcePatternSelector : public IDrawPatternSelect {
   public:
    explicit CairoSourcePatternSelector(cairo_t* context);
    // As with the path, a copy would drop a reference it had not taken.
    CairoSourcePatternSelector(const CairoSourcePatternSelector&) = delete;
    CairoSourcePatternSelector& operator=(const CairoSourcePatternSelector&) = delete;
    ~CairoSourcePatternSelector() override;
    void SetRGB(double r, double g, double b) override;
    void SetRGBA(double r, double g, double b, double a) override;
    void SetBitmap(IBitmap& bitmap, double x, double y, PatternExtend extend, PatternFilter filter) override;

   private:
    cairo_t* m_context;
  };

 private:
  // Common end of SetFont and SetNativeFont. A non-null font supplies face and size, and the
  // description only the quality; with a null font the description also gives family, slant and
  // weight.
  void ApplyFont(NativeFont* font, const IFontDescription& description);
  // The caller destroys the returned surface; null means none could be made for the bitmap.
  cairo_surface_t* BitmapSurface(IBitmap& bitmap);

  cairo_t* m_context;
  CairoPath m_path;
  // One counted reference, or null when painting is unmasked.
  cairo_pattern_t* m_mask = nullptr;
  // Owned; created by GetInterface on first request and deleted with the surface.
  IBitmap* m_targetBitmap = nullptr;
  CairoMaskPatternSelector m_maskSelector{this};
  CairoSourcePatternSelector m_sourceSelector;
  // Working string for ValidUtf8, shared by the text and font methods, so it serves one string at
  // a time.
  std::string m_text;
};

}  // namespace Wexel::Graphics
