// The one drawing interface of the framework: a drawing context with a current path,
// source, mask, transformation, clip, font and a stack of saved states, handed out in
// small parts. Its implementation over cairo is CairoDrawSurface.
#pragma once

#include "core/DynamicObject.h"

namespace Wexel::Graphics {

class IBitmap;
class IFont;
struct NativeFont;

struct XYCoordinates {
  double x = 0;
  double y = 0;
};

// Origin and size (x, y, width, height).
struct Rectangle {
  XYCoordinates origin;
  XYCoordinates size;
};

// The values are cairo's and are passed through unchanged.
enum BlendMode {
  kDrawOpOver = 2,
  kDrawOpXor = 11,
  kDrawOpAdd = 12,
  kDrawOpMultiply = 14,
  kDrawOpDifference = 23,
};
enum PatternExtend { kExtendNone = 0, kExtendRepeat = 1, kExtendReflect = 2, kExtendPad = 3 };
enum PatternFilter {
  kFilterFast = 0,
  kFilterGood = 1,
  kFilterBest = 2,
  kFilterNearest = 3,
  kFilterBilinear = 4,
  kFilterGaussian = 5,
};
enum FontSlant { kFontSlantNormal = 0, kFontSlantItalic = 1 };
enum FontWeight { kFontWeightNormal = 0, kFontWeightBold = 1 };
enum TextExtentMode { kTextBoundaries = 0, kTextAsTypographicLine = 1 };

// The surface's cairo_t, not referenced for the caller.
inline constexpr char CairoContextInterfaceId[] = "{EFF15238-B378-4259-BF2A-958202B7F8A2}";
// The device-context record (NativeDC) behind the target, or null.
inline constexpr char NativeDCInterfaceId[] = "{C2CE2AC1-241E-42EF-8AE6-A24463B7B392}";
// An IBitmap showing the target's pixels, kept by the surface; null for non-raster targets.
inline constexpr char TargetBitmapInterfaceId[] = "{B7124001-4058-4C35-8760-A88EF7DA49C8}";

// Each setting applies to the following operations and is part of the saved state.
class IDrawSettings {
 public:
  virtual void SetAntialias(int antialias) = 0;
  virtual void SetBlendMode(int mode) = 0;
  virtual void SetFillRule(int rule) = 0;
  virtual void SetTolerance(double tolerance) = 0;
  virtual void SetLineWidth(double width) = 0;
  virtual void SetLineCap(int cap) = 0;
  virtual void SetLineJoin(int join) = 0;
  // A count of 0 turns dashing off.
  virtual void SetDash(const double* dashes, int count, double offset) = 0;
  virtual ~IDrawSettings() = default;
};

// Each operation acts first on user coordinates, on top of the current transformation.
class IDrawTransform {
 public:
  virtual void Translate(double x, double y) = 0;
  virtual void Scale(double sx, double sy) = 0;
  // Degrees; multiples of 90 give exact matrices.
  virtual void Rotate(double degrees) = 0;
  virtual ~IDrawTransform() = default;
};

class IDrawClipping {
 public:
  // The clip's bounding box in user space as origin and size.
  virtual Rectangle GetClipExtents() = 0;
  virtual void Reserved1() = 0;
  virtual bool IsInClip(double x, double y) = 0;
  virtual ~IDrawClipping() = default;
};

class IDrawFont {
 public:
  // Relative to the text origin; the typographic-line mode replaces y and height by
  // the font's -ascent and ascent + descent.
  virtual Rectangle GetTextExtents(const char* text, TextExtentMode mode) = 0;
  virtual XYCoordinates GetTextSize(const char* text, TextExtentMode mode) = 0;
  virtual void SelectFontFace(const char* family, FontSlant slant, FontWeight weight) = 0;
  virtual void SetFontSize(double size) = 0;
  // Null returns to the library's default face.
  virtual void SetNativeFont(NativeFont* font) = 0;
  virtual void SetFont(const IFont* font) = 0;
  virtual ~IDrawFont() = default;
};

// A pattern owned by the caller. It keeps a plain pointer to the surface that made it:
// once that surface is gone it may only be destroyed.
class IDrawPattern {
 public:
  virtual void SelectAsSource() = 0;
  virtual void SelectAsMask() = 0;
  virtual void SetExtend(PatternExtend extend) = 0;
  virtual void SetFilter(PatternFilter filter) = 0;
  // Maps user space, as it stands when the pattern is selected, to the pattern's own
  // (x' = xx·x + xy·y + x0, y' = yx·x + yy·y + y0); the identity until set.
  virtual void SetMatrix(double xx, double yx, double xy, double yy, double x0, double y0) = 0;
  virtual ~IDrawPattern() = default;
};

class IGradientDrawPattern : public virtual IDrawPattern {
 public:
  virtual void AddColorStopRGB(double offset, double r, double g, double b) = 0;
  virtual void AddColorStopRGBA(double offset, double r, double g, double b, double a) = 0;
};

// Every result is owned by the caller; null when the library refuses the pattern.
class IDrawPatternFactory {
 public:
  virtual IDrawPattern* NewRGB(double r, double g, double b) = 0;
  virtual IDrawPattern* NewRGBA(double r, double g, double b, double a) = 0;
  // The bitmap's corner lies at user point (x, y).
  virtual IDrawPattern* NewBitmap(IBitmap& bitmap, double x, double y) = 0;
  virtual IGradientDrawPattern* NewLinearGradient(double x0, double y0, double x1, double y1) = 0;
  virtual IGradientDrawPattern* NewRadialGradient(double cx0, double cy0, double radius1, double cx1,
                                                  double cy1, double radius2) = 0;
  virtual ~IDrawPatternFactory() = default;
};

// Selects the source or the mask.
class IDrawPatternSelect {
 public:
  virtual void SetRGB(double r, double g, double b) = 0;
  virtual void SetRGBA(double r, double g, double b, double a) = 0;
  // The bitmap point (x, y) falls on the user origin (its corner at (-x, -y)); a bitmap
  // of which no raster image can be made leaves the selection as it was.
  virtual void SetBitmap(IBitmap& bitmap, double x, double y, PatternExtend extend, PatternFilter filter) = 0;
  virtual ~IDrawPatternSelect() = default;
};

// The current path, in user space at the time each segment is added.
class IDrawPath {
 public:
  virtual void MoveTo(double x, double y) = 0;
  virtual void LineTo(double x, double y) = 0;
  virtual void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) = 0;
  // Degrees, increasing angle.
  virtual void Arc(double xc, double yc, double radius, double angle1, double angle2) = 0;
  virtual void ArcNegative(double xc, double yc, double radius, double angle1, double angle2) = 0;
  virtual void Rectangle(double x, double y, double w, double h) = 0;
  virtual void RelMoveTo(double dx, double dy) = 0;
  virtual void RelLineTo(double dx, double dy) = 0;
  virtual void RelCurveTo(double dx1, double dy1, double dx2, double dy2, double dx3, double dy3) = 0;
  virtual void Text(const char* text) = 0;
  virtual void NewSubPath() = 0;
  virtual void Close() = 0;
  virtual void Clear() = 0;
  // The two corners x1, y1, x2, y2.
  virtual void GetExtents(double& x1, double& y1, double& x2, double& y2) = 0;
  virtual ~IDrawPath() = default;
};

// Parts handed out live inside the surface. Paint, stroke, fill and clip never clear
// the path: a caller building a new shape clears it first. Invalid requests put the
// library context in its error state; the surface stays safe to call and destroy.
class IDrawSurface : public virtual Runtime::IDynamicObject {
 public:
  virtual IDrawSettings& GetSettings() = 0;
  virtual IDrawPath& GetPath() = 0;
  virtual IDrawPatternSelect& GetSource() = 0;
  virtual IDrawPatternSelect& GetMask() = 0;
  virtual IDrawTransform& GetTransform() = 0;
  virtual IDrawClipping& GetClipping() = 0;
  virtual IDrawFont& GetFont() = 0;
  virtual IDrawPatternFactory& GetPatterns() = 0;
  virtual void Paint() = 0;
  virtual void PaintWithAlpha(double alpha) = 0;
  // Without a mask, the same as Paint.
  virtual void PaintWithMask() = 0;
  virtual void StrokePath() = 0;
  virtual void FillPath() = 0;
  virtual void ClipWithPath() = 0;
  // Baseline at the current point, which moves to the end of the text.
  virtual void WriteText(const char* text) = 0;
  virtual void SaveState() = 0;
  virtual void RestoreState() = 0;
  virtual void PushGroup() = 0;
  // The group's content as a new pattern owned by the caller; null on failure.
  virtual IDrawPattern* PopGroup() = 0;
  virtual void ShowPage() = 0;
  virtual void Flush() = 0;
  virtual void MarkDirty() = 0;
  virtual XYCoordinates GetDeviceScale() = 0;
};

}  // namespace Wexel::Graphics
