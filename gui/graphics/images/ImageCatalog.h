// Catalogs of images: each entry holds its own reference to one shared bitmap (and an
// optional mouse mask) and knows how to draw and hit-test it.
#pragma once

#include <cstdint>

#include "core/DynamicVector.h"
#include "core/Geometry2D.h"
#include "gui/graphics/surface/DrawSurface.h"

namespace Wexel::Graphics {

class ISharedBitmap;

class CImageElement {
 public:
  // Clones both; mask may be null.
  CImageElement(const ISharedBitmap& image, const ISharedBitmap* mask);
  CImageElement(const CImageElement&) = delete;
  CImageElement& operator=(const CImageElement&) = delete;
  virtual ~CImageElement();

  // The image area source is drawn at destination; an element's own alpha is not applied.
  virtual void DrawFrom(IDrawSurface& surface, const Rectangle& source, const XYCoordinates& destination,
                        double opacity);
  // The part of the image inside source, unscaled, with its corner at destination.
  virtual void DrawPart(IDrawSurface& surface, const Core::C2DRectangle& source,
                        const Core::C2DPoint& destination, double opacity) = 0;
  virtual void DrawAt(IDrawSurface& surface, const Core::C2DPoint& destination, double opacity) = 0;
  virtual bool HasAlpha() const = 0;

  ISharedBitmap& GetImage() const noexcept { return *m_image; }
  ISharedBitmap* GetMask() const noexcept { return m_mask; }

 private:
  ISharedBitmap* m_image;
  ISharedBitmap* m_mask;
};

class CNormalImageElement : public CImageElement {
 public:
  using CImageElement::CImageElement;
  void DrawPart(IDrawSurface& surface, const Core::C2DRectangle& source, const Core::C2DPoint& destination,
                double opacity) override;
  void DrawAt(IDrawSurface& surface, const Core::C2DPoint& destination, double opacity) override;
  bool HasAlpha() const override { return false; }
};

// Its alpha (0..255) is multiplied into every drawing.
class CAlphaImageElement : public CImageElement {
 public:
  CAlphaImageElement(const ISharedBitmap& image, const ISharedBitmap* mask, std::uint8_t alpha)
      : CImageElement(image, mask), m_alpha(alpha) {}
  void DrawPart(IDrawSurface& surface, const Core::C2DRectangle& source, const Core::C2DPoint& destination,
                double opacity) override;
  void DrawAt(IDrawSurface& surface, const Core::C2DPoint& destination, double opacity) override;
  bool HasAlpha() const override { return true; }

 private:
  int AlphaByte(double opacity) const { return int(m_alpha * opacity + 0.5); }
  std::uint8_t m_alpha;
};

// Indices outside 0 .. count - 1 are ignored: operations do nothing and answer false,
// (0, 0) or null unless told otherwise.
class CImageCatalog {
 public:
  // count empty entries.
  explicit CImageCatalog(int count);
  CImageCatalog(const CImageCatalog&) = delete;
  CImageCatalog& operator=(const CImageCatalog&) = delete;
  virtual ~CImageCatalog();

  int GetCount() const noexcept { return m_entries.GetCount(); }
  // The entry is replaced by one holding its own references to bitmap and mask.
  void SetImage(int index, const ISharedBitmap& bitmap, const ISharedBitmap* mask);
  void SetAlphaImage(int index, const ISharedBitmap& bitmap, const ISharedBitmap* mask, std::uint8_t alpha);
  void GetImageSize(Core::C2DSize& size, int index) const;
  // The entry's bitmap, not a new reference; null without an entry.
  ISharedBitmap* GetImage(int index) const;
  // True also without an entry.
  bool HasAlpha(int index) const;
  void DrawFrom(int index, IDrawSurface& surface, const Rectangle& source, const XYCoordinates& destination,
                double opacity);
  void DrawPart(int index, IDrawSurface& surface, const Core::C2DRectangle& source,
                const Core::C2DPoint& destination, double opacity);
  bool IsSameImage(int a, int b) const;
  // With a mask, a point hits where the mask's grey level is above threshold (0..1);
  // without one, everywhere inside the image.
  bool HitTest(int index, const Core::C2DPoint& point, float threshold, const Core::C2DPoint& origin) const;

 protected:
  CImageElement* Entry(int index) const;
  void Replace(int index, CImageElement* element);

  Core::TDynamicVector<CImageElement*, Core::CStepGrowthStrategy> m_entries;
};

class CDynamicImageCatalog : public CImageCatalog {
 public:
  explicit CDynamicImageCatalog(int count = 0) : CImageCatalog(count) {}
  // Entries from count on are destroyed; new slots are empty.
  void SetCount(int count);
};

// The threshold every caller uses: a mask pixel hits from grey level 51 on.
inline constexpr float kImageHitThreshold = 0.2f;

}  // namespace Wexel::Graphics
