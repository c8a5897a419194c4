// A drawing surface that only records the calls it receives, one text line per call
// (numbers printed with 17 significant digits), with a settable clip extents answer.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "gui/graphics/surface/DrawSurface.h"

namespace Wexel::Graphics::Test {

// One object plays the surface and all its parts, so calls made through different parts land in
// one list in the order they came. The part interfaces are inherited privately and reached through
// the getters. Source and mask are the same object, so a colour set on either leaves the same
// line.
class RecordingSurface : public IDrawSurface,
                         IDrawSettings,
                         IDrawTransform,
                         IDrawClipping,
                         IDrawFont,
                         IDrawPatternFactory,
                         IDrawPath,
                         IDrawPatternSelect {
 public:
  // Grows with each recorded call and is never cleared by this class.
  std::vector<std::string> calls;
  // The answer to GetClipExtents, as position and size. Recorded transforms and clips do not
  // change it; a test sets it itself. The type is qualified because the Rectangle method below
  // hides its name.
  Graphics::Rectangle clipExtents{{0, 0}, {100, 100}};
  // Returned for any text and mode: a box from 10 above the baseline to 3 below it, starting 1
  // left of the origin.
  Graphics::Rectangle textExtents{{-1, -10}, {30, 13}};

  // Joins the name and the arguments with spaces, so Log("Translate", 1.5, 2) records "Translate
  // 1.5 2". Each argument is turned into a double, so enums and integers appear as plain numbers.
  template <class... A>
  void Log(const char* name, A... args) {
    std::string s = name;
    ((s += " " + Num(double(args))), ...);
    calls.push_back(s);
  }
  static std::string Num(double v) {
    char b[40];
    // Seventeen digits tell any two doubles apart, but they also show binary rounding: 0.1 is
    // recorded as 0.10000000000000001, and expected lines must be written that way.
    std::snprintf(b, sizeof b, "%.17g", v);
    return b;
  }

  const void* GetConstInterface(const char*) const override { return nullptr; }
  void* GetInterface(const char*) override { return nullptr; }
  IDrawSettings& GetSettings() override { return *this; }
  IDrawPath& GetPath() override { return *this; }
  IDrawPatternSelect& GetSource() override { return *this; }
  IDrawPatternSelect& GetMask() override { return *this; }
  IDrawTransform& GetTransform() override { return *this; }
  IDrawClipping& GetClipping() override { return *this; }
  IDrawFont& GetFont() override { return *this; }
  IDrawPatternFactory& GetPatterns() override { return *this; }
  void Paint() override { Log("Paint"); }
  void PaintWithAlpha(double a) override { Log("PaintWithAlpha", a); }
  void PaintWithMask() override { Log("PaintWithMask"); }
  void StrokePath() override { Log("StrokePath"); }
  void FillPath() override { Log("FillPath"); }
  void ClipWithPath() override { Log("ClipWithPath"); }
  // Bypasses Log, which takes numbers only. The text follows unquoted and must not be null.
  void WriteText(const char* t) override { calls.push_back(std::string("WriteText ") + t); }
  void SaveState() override { Log("SaveState"); }
  void RestoreState() override { Log("RestoreState"); }
  void PushGroup() override { Log("PushGroup"); }
  // Gives no pattern and leaves no line, so a group shows up in the list by its PushGroup alone.
  IDrawPattern* PopGroup() override { return nullptr; }
  void ShowPage() override {}
  void Flush() override {}
  void MarkDirty() override {}
  XYCoordinates GetDeviceScale() override { return {1, 1}; }

  void SetAntialias(int) override {}
  void SetBlendMode(int) override {}
  // The only setting recorded; changes of line width, dash, caps or blend mode cannot be seen in
  // the list.
  void SetFillRule(int r) override { Log("SetFillRule", r); }
  void SetTolerance(double) override {}
  void SetLineWidth(double) override {}
  void SetLineCap(int) override {}
  void SetLineJoin(int) override {}
  void SetDash(const double*, int, double) override {}

  void Translate(double x, double y) override { Log("Translate", x, y); }
  void Scale(double x, double y) override { Log("Scale", x, y); }
  void Rotate(double d) override { Log("Rotate", d); }

  Graphics::Rectangle GetClipExtents() override { return clipExtents; }
  void Reserved1() override {}
  // Every point counts as inside, whatever clipExtents says.
  bool IsInClip(double, double) override { return true; }

  Graphics::Rectangle GetTextExtents(const char* t, TextExtentMode m) override {
    calls.push_back(std::string("GetTextExtents ") + t + " " + Num(m));
    return textExtents;
  }
  // Goes through GetTextExtents and so records a line under that name; the size is 30 by 13 unless
  // a test changes textExtents.
  XYCoordinates GetTextSize(const char* t, TextExtentMode m) override { return GetTextExtents(t, m).size; }
  void SelectFontFace(const char*, FontSlant, FontWeight) override {}
  void SetFontSize(double) override {}
  void SetNativeFont(NativeFont*) override {}
  // Records that a font was set, but not which one.
  void SetFont(const IFont*) override { Log("SetFont"); }

  // All the factories return null and record nothing, so this surface suits only drawing code that
  // can do without pattern objects.
  IDrawPattern* NewRGB(double, double, double) override { return nullptr; }
  IDrawPattern* NewRGBA(double, double, double, double) override { return nullptr; }
  IDrawPattern* NewBitmap(IBitmap&, double, double) override { return nullptr; }
  IGradientDrawPattern* NewLinearGradient(double, double, double, double) override { return nullptr; }
  IGradientDrawPattern* NewRadialGradient(double, double, double, double, double, double) override {
    return nullptr;
  }

  // Of the path calls only MoveTo, LineTo, Rectangle and Clear are recorded; curves, arcs,
  // relative moves, text and closing pass silently.
  void MoveTo(double x, double y) override { Log("MoveTo", x, y); }
  void LineTo(double x, double y) override { Log("LineTo", x, y); }
  void CurveTo(double, double, double, double, double, double) override {}
  void Arc(double, double, double, double, double) override {}
  void ArcNegative(double, double, double, double, double) override {}
  void Rectangle(double x, double y, double w, double h) override { Log("Rectangle", x, y, w, h); }
  void RelMoveTo(double, double) override {}
  void RelLineTo(double, double) override {}
  void RelCurveTo(double, double, double, double, double, double) override {}
  void Text(const char*) override {}
  void NewSubPath() override {}
  void Close() override {}
  void Clear() override { Log("Clear"); }
  // Leaves the caller's four variables as they were.
  void GetExtents(double&, double&, double&, double&) override {}

  void SetRGB(double r, double g, double b) override { Log("SetRGB", r, g, b); }
  void SetRGBA(double r, double g, double b, double a) override { Log("SetRGBA", r, g, b, a); }
  // Extend and filter appear as their enum numbers after the offset; the bitmap itself is not
  // recorded.
  void SetBitmap(IBitmap&, double x, double y, PatternExtend e, PatternFilter f) override {
    Log("SetBitmap", x, y, e, f);
  }
};

}  // namespace Wexel::Graphics::Test
