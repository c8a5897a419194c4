/*
 * Draws entry 0 of a one-entry catalog in one of three modes and answers hit and transparency
 * questions to match. Plain and tiled drawing go straight to the catalog, while stretching goes
 * through a cached bitmap of the area's size, so that scaling is not repeated at each draw. The
 * image setters mark that cache stale, a changed size does the same, and the next stretched draw
 * or hit test rebuilds it.
 */
#include "gui/graphics/images/ImageGraphics.h"

#include <algorithm>
#include <memory>

#include "gui/graphics/images/BitmapOperations.h"
#include "gui/graphics/surface/DrawingRoutines.h"

namespace Wexel::Graphics {

namespace {

// Opacity beyond 0..1 is clamped rather than wrapped into a byte.
int OpacityByte(double opacity) { return std::clamp(int(opacity * 255 + 0.5), 0, 255); }

}  // namespace

CImageGraphics::CImageGraphics() {
  // Entry 0 is filled from the start because UpdateStretchCache dereferences GetImage(0) without a
  // null check. Being an alpha image, it also makes the object report itself transparent until a
  // picture is set.
  const CSharedBitmap empty;
  m_catalog.SetAlphaImage(0, empty, nullptr, 255);
}

void CImageGraphics::SetImage(const ISharedBitmap& bitmap, const ISharedBitmap* mask) {
  m_catalog.SetImage(0, bitmap, mask);
  m_cacheInvalid = true;
}

void CImageGraphics::SetAlphaImage(const ISharedBitmap& bitmap, const ISharedBitmap* mask,
                                   std::uint8_t alpha) {
  m_catalog.SetAlphaImage(0, bitmap, mask, alpha);
  m_cacheInvalid = true;
}

void CImageGraphics::GetImageSize(Core::C2DSize& size) const { m_catalog.GetImageSize(size, 0); }

void CImageGraphics::FitSizeToImage() {
  Core::C2DSize size;
  GetImageSize(size);
  SetSize(size);
}

void CImageGraphics::SetDrawMode(int mode) {
  if (mode == m_drawMode) return;
  m_drawMode = mode;
  InvalidateAll();
}

bool CImageGraphics::SetOpacity(double opacity) {
  m_opacity = opacity;
  return true;
}

void CImageGraphics::Draw(IDrawSurface& surface) {
  const Core::C2DSize size = GetCurrentSize();
  switch (m_drawMode) {
    case kRepeat:
      DrawTiles(surface);
      break;
    case kStretch:
      UpdateStretchCache();
      // An image without alpha at full opacity takes the plain path; otherwise the opacity becomes
      // a byte, 0.5 giving int(127.5 + 0.5) = 128.
      if (!m_catalog.HasAlpha(0) && m_opacity >= 1)
        DrawBitmap(m_stretchCache, surface, {0, 0}, 1.0);
      else
        DrawBitmapWithAlpha(m_stretchCache, surface, {0, 0}, OpacityByte(m_opacity));
      break;
    default:
      m_catalog.DrawPart(0, surface, {0, 0, size.width, size.height}, {0, 0}, m_opacity);
      break;
  }
}

bool CImageGraphics::IsTransparent() {
  if (m_catalog.HasAlpha(0)) return true;
  if (m_drawMode == kRepeat || m_drawMode == kStretch) return false;
  Core::C2DSize image;
  GetImageSize(image);
  const Core::C2DSize size = GetCurrentSize();
  // A 100 x 50 image in a 120 x 50 area leaves 20 columns unpainted, so what lies behind shows
  // there.
  return image.width < size.width || image.height < size.height;
}

// Tiles start at the area's top left corner with the image's; the last column and row
// are cut off.
void CImageGraphics::DrawTiles(IDrawSurface& surface) {
  Core::C2DSize image;
  GetImageSize(image);
  // With a zero step the loops below would never end.
  if (image.width <= 0 || image.height <= 0) return;
  const Core::C2DSize area = GetCurrentSize();
  for (int y = 0; y < area.height; y += image.height) {
    const int rowHeight = std::min(area.height - y, image.height);
    for (int x = 0; x < area.width; x += image.width) {
      // For an area 250 wide and an image 100 wide, tiles start at 0, 100 and 200, and the last is
      // 50 wide.
      const int tileWidth = std::min(area.width - x, image.width);
      surface.SaveState();
      // A tile is skipped only when the clip call returns true and the clip is then empty. The
      // save and restore around it keep one tile's clip from narrowing the next.
      if (!ClipToRectangle(surface, {x, y, tileWidth, rowHeight}) || !IsClipEmpty(surface))
        m_catalog.DrawPart(0, surface, {0, 0, tileWidth, rowHeight}, {x, y}, m_opacity);
      surface.RestoreState();
    }
  }
}

void CImageGraphics::UpdateStretchCache() {
  const Core::C2DSize size = GetCurrentSize();
  if (m_stretchCache.GetSize() != size) {
    m_stretchCache.SetSize(size);
    m_cacheInvalid = true;
  }
  if (!m_cacheInvalid) return;
  // The previous picture must not show through a transparent new one.
  m_stretchCache.Clear();
  // The surface is destroyed at the end of this block, before the cache is marked valid and drawn
  // from.
  if (std::unique_ptr<IDrawSurface> cache{m_stretchCache.CreateDrawSurface()}) {
    ISharedBitmap& image = *m_catalog.GetImage(0);
    DrawBitmapScaled(*cache, image, {{0, 0}, image.GetSize()}, {0, 0, size.width, size.height},
                     kFilterBilinear, 1.0);
  }
  m_cacheInvalid = false;
}

bool CImageGraphics::IsOpaque(const Core::C2DPoint& point) {
  switch (m_drawMode) {
    case kRepeat: {
      Core::C2DSize image;
      GetImageSize(image);
      if (image.width <= 0 || image.height <= 0) return false;
      // The point is folded back into the first tile: x = 250 over a 100 wide image tests column
      // 50.
      return m_catalog.HitTest(0, {point.x % image.width, point.y % image.height}, kImageHitThreshold,
                               {0, 0});
    }
    case kStretch:
      UpdateStretchCache();
      return true;
    default:
      return m_catalog.HitTest(0, point, kImageHitThreshold, {0, 0});
  }
}

}  // namespace Wexel::Graphics
