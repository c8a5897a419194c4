// SVG pictures: the parsed image and its drawing through a drawing surface, SVG files
// as bitmaps, and the two drawing objects that show SVG (a parsed picture stretched to
// its size, and a picture built from markup, root attributes, scale, margins and a
// current colour).
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/graphics/images/Bitmap.h"
#include "gui/graphics/images/PixelAccess.h"
#include "gui/graphics/surface/Drawer.h"
#include "gui/graphics/surface/NativeObjects.h"
#include "gui/graphics/svg/SvgImage.h"

namespace Wexel::Graphics {

class IDrawPattern;
class IDrawSurface;

class IConstSVGImage {
 public:
  virtual double GetWidth() const = 0;
  virtual double GetHeight() const = 0;
  virtual void Draw(IDrawSurface& surface) const = 0;
  virtual ~IConstSVGImage() = default;
};

// Owns a parsed image (may be null: size 0 and nothing drawn).
class CSVGImage : public IConstSVGImage {
 public:
  explicit CSVGImage(std::unique_ptr<Svg::Image> image) : m_image(std::move(image)) {}
  double GetWidth() const override { return m_image ? m_image->width : 0; }
  double GetHeight() const override { return m_image ? m_image->height : 0; }
  void Draw(IDrawSurface& surface) const override;
  const Svg::Image* GetImage() const noexcept { return m_image.get(); }

 private:
  std::unique_ptr<Svg::Image> m_image;
};

// Units "px", 96 dots per inch, the colour as the initial current colour. Null for null
// text or text the parser refuses.
IConstSVGImage* CreateSVGImageFromText(const char* text, const CRGBColor& colour);

// The file drawn into a new 32-bit bitmap of its size times scale (rounded half away
// from zero); null when the file cannot be read or parsed, or the size is below one
// pixel or above the image limits. hasAlpha, when given, is set to true in every case.
NativeBitmap* LoadSVGFileAsBitmap(const char* path, double scale, bool* hasAlpha);

// Every visible shape filled and stroked with its paints. Fill rule, line width and
// source stay as the last shape set them. Each gradient's pattern is built once for the
// drawing, whatever number of shapes it paints.
void DrawSVGImage(const Svg::Image& image, IDrawSurface& surface);

// A parsed picture stretched over the object's size. The cached bitmap answers hit tests
// and the transparency question only. A picture of plain colours keeps the coverage of
// each fill and stroke at its size and composes those while the size stays, instead of
// drawing the vectors again: the same pixels but for a level on a few antialiased ones
// where a fill and a stroke meet. Where more would differ the vectors are drawn (a
// gradient, a scale, a part-pixel offset, a clip other than whole rectangles, a
// surface not left as it starts).
class CSVGGraphics : public C2DGraphicsBase {
 public:
  CSVGGraphics();
  ~CSVGGraphics() override;

  // Takes ownership; null leaves no picture.
  void SetImage(IConstSVGImage* image);
  const IConstSVGImage* GetImage() const noexcept { return m_image.get(); }
  void Draw(IDrawSurface& surface) override;
  // Alpha above 0.2 at the point counts as on the picture.
  bool IsOpaque(const Core::C2DPoint& point) override;
  bool SetOpacity(double) override { return false; }
  bool IsTransparent() override;
  // Also the part an opaque colour covers whole, while the kept coverage holds.
  void ExcludeOpaqueArea(IDrawSurface& surface, const Core::C2DPoint& origin,
                         const Core::C2DRectangle& clip) override;
  void UpdateSizeFromImage();
  // How many times the coverage was made (for tests and diagnostics).
  int GetLayerBuilds() const noexcept { return m_layerBuilds; }

 private:
  // Pixels [begin, end) of a mask's row that all hold value, 0 or 255.
  struct UniformRun {
    int begin = 0, end = 0;
    unsigned char value = 0;
  };
  struct CoverageLayer {
    std::unique_ptr<CCairoBitmap> mask;
    std::uint32_t color = 0;
    double opacity = 1;
    // The longest uniform run of each row: what a repaint's clip meets of the layer.
    std::vector<UniformRun> runs;
  };
  enum class LayerCover { kNone, kFull, kMixed };
  // What the layer covers of the box [left, right) x [top, bottom) of its pixels: nothing
  // (also outside the mask), all of it, or some.
  static LayerCover CoverOf(const CoverageLayer& layer, int left, int top, int right, int bottom);
  // The longest run of each row of an 8-bit mask whose pixels all hold 0 or all 255.
  static std::vector<UniformRun> UniformRunsOf(CCairoBitmap& mask);
  // A box of the layer's pixels its opaque colour covers whole (empty if none).
  static Core::C2DRectangle OpaqueBoxOf(const CoverageLayer& layer);
  void Render();
  // False when the picture cannot be composed from coverage.
  bool BuildLayers();
  bool DrawLayers(IDrawSurface& surface);
  std::unique_ptr<IConstSVGImage> m_image;
  CDIBBitmap m_cache;
  bool m_needsRender = false;
  bool m_transparent = true;
  std::vector<CoverageLayer> m_layers;
  Core::C2DSize m_layersSize;
  Core::C2DRectangle m_opaqueBox;
  bool m_layersValid = false;
  int m_layerBuilds = 0;
};

// Attributes of the generated root element, written in this order.
using SVGRootAttributes = std::vector<std::pair<std::string, std::string>>;

// A picture built from a piece of markup placed inside a generated root element; the
// document is rebuilt and parsed only after something changed.
class CSVGSourceGraphics : public C2DGraphicsBase {
 public:
  CSVGSourceGraphics() = default;

  // Null attributes empty the set.
  void SetSource(const char* markup, const SVGRootAttributes* attributes);
  void SetSourceText(const char* markup);
  const char* GetSourceText() const noexcept { return m_source.c_str(); }
  void SetScale(double scale);
  // Device pixels (already multiplied by the scale).
  void SetHMargin(double margin);
  void SetVMargin(double margin);
  void SetColor(const CRGBColor& colour);
  // The size of the markup's own picture times the scale, plus the margins.
  void UpdateNaturalSize();

  void SetSize(const Core::C2DSize& size) override;
  void Draw(IDrawSurface& surface) override;
  // The point is in the object's coordinates; the margins are taken off before the
  // picture is asked.
  bool IsOpaque(const Core::C2DPoint& point) override;
  bool SetOpacity(double opacity) override;
  bool IsTransparent() override;
  void ExcludeOpaqueArea(IDrawSurface& surface, const Core::C2DPoint& origin,
                         const Core::C2DRectangle& clip) override;

  // The document the next rebuild parses (for tests and diagnostics).
  std::string BuildDocument(bool withSize) const;
  const CSVGGraphics& GetPicture() const noexcept { return m_picture; }

 private:
  void Rebuild(bool withSize);
  void Changed();
  SVGRootAttributes m_attributes;
  std::string m_source;
  CSVGGraphics m_picture;
  double m_scale = 1;
  double m_hMargin = 0;
  double m_vMargin = 0;
  CRGBColor m_colour;
  bool m_dirty = false;
};

}  // namespace Wexel::Graphics
