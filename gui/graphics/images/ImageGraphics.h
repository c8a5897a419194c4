// The drawing object that shows one image plainly, tiled from the top left corner, or
// stretched over its whole area.
#pragma once

#include <cstdint>

#include "gui/graphics/images/Bitmap.h"
#include "gui/graphics/images/ImageCatalog.h"
#include "gui/graphics/surface/Drawer.h"

namespace Wexel::Graphics {

class CImageGraphics : public C2DGraphicsBase {
 public:
  enum DrawMode { kPlain = 0, kRepeat = 1, kStretch = 2 };

  CImageGraphics();

  // Neither asks for a redraw.
  void SetImage(const ISharedBitmap& bitmap, const ISharedBitmap* mask);
  void SetAlphaImage(const ISharedBitmap& bitmap, const ISharedBitmap* mask, std::uint8_t alpha);
  void GetImageSize(Core::C2DSize& size) const;
  void FitSizeToImage();
  // Redraws the whole area when the mode changes; unknown modes draw plainly.
  void SetDrawMode(int mode);
  int GetDrawMode() const noexcept { return m_drawMode; }
  CImageCatalog& GetCatalog() noexcept { return m_catalog; }

  void Draw(IDrawSurface& surface) override;
  bool IsOpaque(const Core::C2DPoint& point) override;
  // Any value is kept; no redraw is asked for.
  bool SetOpacity(double opacity) override;
  // Also when drawn plainly over an area larger than the picture, whose rest stays unpainted.
  bool IsTransparent() override;

 private:
  void DrawTiles(IDrawSurface& surface);
  void UpdateStretchCache();

  CImageCatalog m_catalog{1};
  int m_drawMode = kPlain;
  CDIBBitmap m_stretchCache{{0, 0}, 32};
  bool m_cacheInvalid = false;
  double m_opacity = 1.0;
};

}  // namespace Wexel::Graphics
