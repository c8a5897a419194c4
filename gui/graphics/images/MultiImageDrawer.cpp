/*
 * Draws the catalog entry at the current index and hit-tests that same entry, so a new index
 * changes the look and the clickable shape together. The index is not checked here: one outside
 * the catalog draws nothing and hits nothing.
 */
#include "gui/graphics/images/MultiImageDrawer.h"

#include <algorithm>

namespace Wexel::Graphics {

void CMultiImageDrawer::SetImageIndex(int index) {
  if (index == m_index) return;
  m_index = index;
  InvalidateAll();
}

Core::C2DSize CMultiImageDrawer::GetImagesMaxSize() const {
  Core::C2DSize size;
  for (int i = 0; i < m_catalog.GetCount(); ++i) {
    Core::C2DSize image;
    m_catalog.GetImageSize(image, i);
    // Width and height may come from different entries: 100 x 20 and 30 x 80 give 100 x 80.
    size.width = std::max(size.width, image.width);
    size.height = std::max(size.height, image.height);
  }
  return size;
}

void CMultiImageDrawer::Draw(IDrawSurface& surface) {
  const Core::C2DSize size = GetCurrentSize();
  m_catalog.DrawPart(m_index, surface, {0, 0, size.width, size.height}, {0, 0}, m_opacity);
}

bool CMultiImageDrawer::IsOpaque(const Core::C2DPoint& point) {
  return m_catalog.HitTest(m_index, point, kImageHitThreshold, {0, 0});
}

bool CMultiImageDrawer::SetOpacity(double opacity) {
  m_opacity = opacity;
  return true;
}

}  // namespace Wexel::Graphics
