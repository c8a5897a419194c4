// The drawing object of image knobs and meters: one frame of a film strip, a picture
// that holds all frames of an animation one above the other or side by side.
#pragma once

#include "gui/graphics/images/ImageCatalog.h"
#include "gui/graphics/surface/Drawer.h"

namespace Wexel::Graphics {

class CMultiFilmStripDrawer : public C2DGraphicsBase {
 public:
  CMultiFilmStripDrawer() = default;

  // The size of one frame of the largest strip image; call after changing the
  // images or the frame count.
  void UpdateSize();
  // Redraws unless the new entry shows the same image.
  void SetImageIndex(int index);
  int GetImageIndex() const noexcept { return m_imageIndex; }
  void SetFrameIndex(int index);
  int GetFrameIndex() const noexcept { return m_frameIndex; }

  void Draw(IDrawSurface& surface) override;
  // Outside the frame false; inside, the image's mask or alpha at threshold 0.2.
  bool IsOpaque(const Core::C2DPoint& point) override;
  bool SetOpacity(double opacity) override;
  bool IsTransparent() override { return m_catalog.HasAlpha(m_imageIndex); }

  // Filled and changed directly by the owner, as are the two settings below.
  CDynamicImageCatalog m_catalog;
  // Frames per strip image; a count below 1 counts as 1.
  int m_frameCount = 1;
  // 1: frames stacked top to bottom; 0: side by side.
  int m_vertical = 1;

 private:
  int FrameCount() const noexcept { return m_frameCount > 0 ? m_frameCount : 1; }

  int m_imageIndex = 0;
  int m_frameIndex = 0;
  double m_opacity = 1.0;
};

}  // namespace Wexel::Graphics
