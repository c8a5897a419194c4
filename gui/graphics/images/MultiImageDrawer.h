// The drawing object of image widgets whose look switches between whole images: one
// image of an indexed catalog, drawn unscaled from the top-left corner.
#pragma once

#include "gui/graphics/images/ImageCatalog.h"
#include "gui/graphics/surface/Drawer.h"

namespace Wexel::Graphics {

class CMultiImageDrawer : public C2DGraphicsBase {
 public:
  CMultiImageDrawer() = default;

  // Filled and resized by the owner.
  CDynamicImageCatalog& GetCatalog() noexcept { return m_catalog; }
  const CDynamicImageCatalog& GetCatalog() const noexcept { return m_catalog; }
  // Redraws only when the index changes.
  void SetImageIndex(int index);
  int GetImageIndex() const noexcept { return m_index; }
  // The largest width and, apart, the largest height of the entries (empty ones 0 x 0).
  Core::C2DSize GetImagesMaxSize() const;
  void FitToImages() { SetSize(GetImagesMaxSize()); }

  void Draw(IDrawSurface& surface) override;
  // The mask's grey level above 0.2, or anywhere inside the image without a mask.
  bool IsOpaque(const Core::C2DPoint& point) override;
  // Used at the next drawing; invalidates nothing.
  bool SetOpacity(double opacity) override;
  // True for an alpha image, an empty entry or an index outside the catalog.
  bool IsTransparent() override { return m_catalog.HasAlpha(m_index); }

 private:
  CDynamicImageCatalog m_catalog;
  int m_index = 0;
  double m_opacity = 1.0;
};

}  // namespace Wexel::Graphics
