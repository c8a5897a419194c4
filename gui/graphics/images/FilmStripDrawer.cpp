/*
 * Shows one frame of a strip image from the catalogue and tests points against that same frame.
 * UpdateSize derives the frame size that Draw and IsOpaque read back through GetCurrentSize, so it
 * has to run before them and again after a change of images, frame count or direction.
 */
#include "gui/graphics/images/FilmStripDrawer.h"

#include <algorithm>

namespace Wexel::Graphics {

void CMultiFilmStripDrawer::UpdateSize() {
  Core::C2DSize size;
  for (int i = 0; i < m_catalog.GetCount(); ++i) {
    Core::C2DSize image;
    m_catalog.GetImageSize(image, i);
    // Width and height are maximised separately, so they may come from different images.
    size.width = std::max(size.width, image.width);
    size.height = std::max(size.height, image.height);
  }
  if (m_vertical)
    size.height /= FrameCount();
  else
    size.width /= FrameCount();
  SetSize(size);
}

void CMultiFilmStripDrawer::SetImageIndex(int index) {
  if (index == m_imageIndex) return;
  // Compared before the old index is overwritten; the new index is stored even when no redraw is
  // needed.
  const bool same = m_catalog.IsSameImage(index, m_imageIndex);
  m_imageIndex = index;
  if (!same) InvalidateAll();
}

void CMultiFilmStripDrawer::SetFrameIndex(int index) {
  if (index == m_frameIndex) return;
  m_frameIndex = index;
  InvalidateAll();
}

bool CMultiFilmStripDrawer::SetOpacity(double opacity) {
  m_opacity = opacity;
  return true;
}

// Frame offsets stay fractional here, so strips whose size does not divide evenly
// are drawn where the frame really starts.
void CMultiFilmStripDrawer::Draw(IDrawSurface& surface) {
  const Core::C2DSize size = GetCurrentSize();
  Rectangle source{{0, 0}, {double(size.width), double(size.height)}};
  Core::C2DSize image;
  m_catalog.GetImageSize(image, m_imageIndex);
  if (m_vertical)
    source.origin.y += double(m_frameIndex) * image.height / FrameCount();
  else
    source.origin.x += double(m_frameIndex) * image.width / FrameCount();
  m_catalog.DrawFrom(m_imageIndex, surface, source, {0, 0}, m_opacity);
}

bool CMultiFilmStripDrawer::IsOpaque(const Core::C2DPoint& point) {
  const Core::C2DSize size = GetCurrentSize();
  // Without this check a point beyond the frame would be tested against a neighbouring frame.
  if (point.x < 0 || point.y < 0 || point.x >= size.width || point.y >= size.height) return false;
  Core::C2DSize image;
  m_catalog.GetImageSize(image, m_imageIndex);
  const long frame = m_frameIndex;
  // Multiplied before dividing: frame 5 of 7 in 100 pixels starts at 500 / 7 = 71, not at 5 * 14 =
  // 70.
  const int dx = m_vertical ? 0 : static_cast<int>(frame * image.width / FrameCount());
  const int dy = m_vertical ? static_cast<int>(frame * image.height / FrameCount()) : 0;
  return m_catalog.HitTest(m_imageIndex, {point.x + dx, point.y + dy}, kImageHitThreshold, {0, 0});
}

}  // namespace Wexel::Graphics
