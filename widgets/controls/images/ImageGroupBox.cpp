/*
 * Builds a frame from nine images in a 3 x 3 grid. SetSize runs Layout, which turns the image
 * sizes and the box size into one rectangle per part; drawing, hit testing and excluding the
 * opaque area all read those stored rectangles. The transparency test looks at the images
 * themselves instead.
 */
#include "widgets/controls/images/ImageGroupBox.h"

#include <algorithm>

#include "gui/graphics/surface/DrawingRoutines.h"

namespace Wexel::DataModel::GUIWidgets {

namespace {
// The parts that take the fill mode. The corners are left out, as they keep their image's size.
constexpr int kEdgesAndCentre[] = {1, 7, 3, 5, 4};
int Pos(int v) { return std::max(0, v); }
}  // namespace

// The member starts as kPlain, so this call counts as a change and passes the repeat mode to the
// parts.
CImageGroupBoxGraphics::CImageGroupBoxGraphics() { SetEdgeFillMode(Graphics::CImageGraphics::kRepeat); }

void CImageGroupBoxGraphics::SetPartImage(int index, const Graphics::ISharedBitmap& image,
                                          const Graphics::ISharedBitmap* mask) {
  // An index outside 0 to 8 is ignored without a report.
  if (index < 0 || index >= kParts) return;
  m_parts[index].SetImage(image, mask);
  InvalidateAll();
}

void CImageGroupBoxGraphics::SetPartAlphaImage(int index, const Graphics::ISharedBitmap& image,
                                               const Graphics::ISharedBitmap* mask, std::uint8_t alpha) {
  if (index < 0 || index >= kParts) return;
  m_parts[index].SetAlphaImage(image, mask, alpha);
  InvalidateAll();
}

void CImageGroupBoxGraphics::SetEdgeFillMode(int mode) {
  const bool changed = mode != m_edgeFillMode;
  m_edgeFillMode = mode;
  for (int i : kEdgesAndCentre) m_parts[i].SetDrawMode(mode);
  if (changed) InvalidateAll();
}

void CImageGroupBoxGraphics::SetSize(const Core::C2DSize& size) {
  C2DGraphicsBase::SetSize(size);
  Layout();
}

// Each edge between its two corners, the centre between the edges.
void CImageGroupBoxGraphics::Layout() {
  const Core::C2DSize box = GetCurrentSize();
  const int W = box.width, H = box.height;
  Core::C2DSize n[kParts];
  for (int i = 0; i < kParts; ++i) {
    m_parts[i].GetImageSize(n[i]);
    m_parts[i].SetSize(n[i]);
  }
  m_positions[0] = {0, 0};
  m_sizes[0] = n[0];
  m_positions[1] = {n[0].width, 0};
  // With a box 100 wide and corners 10 and 12 wide, the top edge starts at 10 and is 78 wide. In a
  // box 15 wide the rest would be -7, which Pos turns into 0.
  m_sizes[1] = {Pos(W - n[0].width - n[2].width), n[1].height};
  m_positions[2] = {W - n[2].width, 0};
  m_sizes[2] = n[2];
  m_positions[3] = {0, n[0].height};
  m_sizes[3] = {n[3].width, Pos(H - n[0].height - n[6].height)};
  // The centre is bounded by the edges' own thickness, not by the corners, so it may reach under a
  // corner that is larger than the edges.
  m_positions[4] = {n[3].width, n[1].height};
  m_sizes[4] = {Pos(W - n[3].width - n[5].width), Pos(H - n[1].height - n[7].height)};
  m_positions[5] = {W - n[5].width, n[2].height};
  m_sizes[5] = {n[5].width, Pos(H - n[2].height - n[8].height)};
  m_positions[6] = {0, H - n[6].height};
  m_sizes[6] = n[6];
  m_positions[7] = {n[6].width, H - n[7].height};
  m_sizes[7] = {Pos(W - n[6].width - n[8].width), n[7].height};
  m_positions[8] = {W - n[8].width, H - n[8].height};
  m_sizes[8] = n[8];
  // Replaces the image sizes set in the first loop with the laid-out ones, so that edges and
  // centre fill their rectangles.
  for (int i = 0; i < kParts; ++i) m_parts[i].SetSize(m_sizes[i]);
}

void CImageGroupBoxGraphics::Draw(Graphics::IDrawSurface& surface) {
  for (int i = 0; i < kParts; ++i) {
    // Saving and restoring around each part keeps its clip and translation from adding to the next
    // one's. The clip is set before translating because the part's rectangle is in box
    // coordinates.
    surface.SaveState();
    if (!Graphics::ClipToRectangle(surface, GetPartRect(i)) || !Graphics::IsClipEmpty(surface)) {
      surface.GetTransform().Translate(m_positions[i].x, m_positions[i].y);
      m_parts[i].Draw(surface);
    }
    surface.RestoreState();
  }
}

bool CImageGroupBoxGraphics::IsOpaque(const Core::C2DPoint& point) {
  for (int i = 0; i < kParts; ++i) {
    const Core::C2DPoint local{point.x - m_positions[i].x, point.y - m_positions[i].y};
    if (local.x < 0 || local.y < 0 || local.x >= m_sizes[i].width || local.y >= m_sizes[i].height) continue;
    if (m_parts[i].IsOpaque(local)) return true;
  }
  return false;
}

bool CImageGroupBoxGraphics::SetOpacity(double opacity) {
  bool all = true;
  // The call stands left of && so that every part gets the opacity even after one has refused it.
  for (Graphics::CImageGraphics& part : m_parts) all = part.SetOpacity(opacity) && all;
  return all;
}

bool CImageGroupBoxGraphics::IsEmptyPart(int index) const {
  Core::C2DSize size;
  m_parts[index].GetImageSize(size);
  return size.width == 0 || size.height == 0;
}

bool CImageGroupBoxGraphics::IsTransparent() {
  for (Graphics::CImageGraphics& part : m_parts)
    if (part.IsTransparent()) return true;
  int empty = 0;
  for (int i = 0; i < kParts; ++i) empty += IsEmptyPart(i) ? 1 : 0;
  if (empty == kParts) return true;
  // Only the centre has an image: where the other eight measure 0 x 0, Layout gives it the whole
  // box, and the loop above has already found it opaque.
  if (empty == kParts - 1 && !IsEmptyPart(4)) return false;
  // Requires each row and each column to be all empty or all filled. As rows and columns cross,
  // only nine filled parts pass: with just part 2 missing, row 0 differs at k = 2 and the box
  // counts as transparent.
  for (int line = 0; line < 3; ++line) {
    const bool row = IsEmptyPart(3 * line);
    const bool column = IsEmptyPart(line);
    for (int k = 1; k < 3; ++k)
      if (IsEmptyPart(3 * line + k) != row || IsEmptyPart(line + 3 * k) != column) return true;
  }
  return false;
}

void CImageGroupBoxGraphics::ExcludeOpaqueArea(Graphics::IDrawSurface& surface, const Core::C2DPoint& origin,
                                               const Core::C2DRectangle& clip) {
  // An opaque box can be excluded as a whole by the base class; otherwise each part excludes what
  // it can.
  if (!IsTransparent()) return C2DGraphicsBase::ExcludeOpaqueArea(surface, origin, clip);
  Core::C2DRectangle visible;
  Core::Intersect(visible, {origin, GetCurrentSize()}, clip);
  if (visible.IsEmpty()) return;
  for (int i = 0; i < kParts; ++i) {
    m_parts[i].ExcludeOpaqueArea(surface, {origin.x + m_positions[i].x, origin.y + m_positions[i].y},
                                 visible);
    // Once the clip is empty the remaining parts have nothing left to exclude.
    if (Graphics::IsClipEmpty(surface)) break;
  }
}

CGUIImageGroupBox::CGUIImageGroupBox() {
  ConnectGraphics();
  SetMouseSensitive(false);
}

CGUIImageGroupBox::~CGUIImageGroupBox() { DisconnectGraphics(); }

}  // namespace Wexel::DataModel::GUIWidgets
