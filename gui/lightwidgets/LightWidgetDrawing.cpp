// The recursive graphics of a light widget: the widget with its subtree.
#include <memory>

#include "gui/graphics/surface/DrawingRoutines.h"
#include "gui/lightwidgets/LightWidget.h"

namespace Wexel::GUI {

using Graphics::IDrawSurface;

namespace {
constexpr int kDrawOver = 2;
// Each rectangle taken out of a clip makes every later one dearer: past a few, drawing
// the content under the remaining children costs less than cutting them out.
constexpr int kMaxExcludedChildren = 32;

// Whether a rectangle lies wholly outside the clip's bounding box (user space).
bool OutsideClip(const Graphics::Rectangle& clip, const Core::C2DPoint& at, const Core::C2DSize& size) {
  return at.x >= clip.origin.x + clip.size.x || at.y >= clip.origin.y + clip.size.y ||
         at.x + size.width <= clip.origin.x || at.y + size.height <= clip.origin.y;
}
}  // namespace

CLightWidget::CRecursiveGraphics::CRecursiveGraphics(CLightWidget& owner) : m_owner(owner) {
  m_owner.m_redrawEvents.AddListener(&m_redraw);
}

CLightWidget::CRecursiveGraphics::~CRecursiveGraphics() { m_owner.m_redrawEvents.RemoveListener(&m_redraw); }

void CLightWidget::CRecursiveGraphics::OnContentRedraw(const Core::C2DRectangle& rect) {
  m_dirty = true;
  m_invalidate.Notify(rect);
}

void CLightWidget::CRecursiveGraphics::SetOffscreenBuffering(bool on) {
  m_offscreen = on;
  if (!on) m_bitmap.reset();
}

Core::IEventProvider& CLightWidget::CRecursiveGraphics::GetSizeEvents() {
  Graphics::I2DGraphics* content = m_owner.Content();
  return content != nullptr ? content->GetSizeEvents() : m_noSizeEvents;
}

void CLightWidget::CRecursiveGraphics::SetSize(const Core::C2DSize& size) { m_owner.SetSize(size); }

bool CLightWidget::CRecursiveGraphics::IsTransparent() {
  Graphics::I2DGraphics* content = m_owner.Content();
  return content == nullptr || content->IsTransparent();
}

void CLightWidget::CRecursiveGraphics::Draw(IDrawSurface& surface) {
  Graphics::I2DGraphics* content = m_owner.Content();
  if (!m_owner.m_shown || content == nullptr) return;
  surface.SaveState();
  Graphics::ClipToRectangle(surface, {{0, 0}, content->GetSize()});
  const double opacity = m_owner.m_opacity;
  const bool noChildren = m_owner.m_children.empty();
  bool accepted = false;
  if (noChildren && !m_offscreen)
    accepted = content->SetOpacity(opacity);
  else
    content->SetOpacity(1.0);
  const bool direct = m_owner.m_drawMode == kDrawOver || noChildren;
  surface.GetSettings().SetBlendMode(m_owner.m_drawMode);
  if (!m_offscreen && (opacity >= 1.0 || accepted) && direct)
    DrawContentAndChildren(surface);
  else if (opacity > 0.0)
    Compose(surface, opacity);
  surface.RestoreState();
}

// With buffering off the bitmap is only a composition layer, re-rendered at every
// draw; with it on, a cache re-rendered after an invalidation or a size change.
void CLightWidget::CRecursiveGraphics::Compose(IDrawSurface& surface, double opacity) {
  const Core::C2DSize size = m_owner.ContentSize();
  Graphics::XYCoordinates scale = surface.GetDeviceScale();
  Core::C2DSize bitmapSize = size;
  if (scale.x != 0.0 && scale.y != 0.0)
    bitmapSize = {static_cast<int>(size.width * scale.x), static_cast<int>(size.height * scale.y)};
  else
    scale = {1.0, 1.0};
  if (m_bitmap && !(m_bitmap->GetSize() == bitmapSize)) m_bitmap.reset();
  if (bitmapSize.width <= 0 || bitmapSize.height <= 0) return;
  if (!m_bitmap) {
    m_dirty = true;
    m_bitmap = std::make_unique<Graphics::CDIBBitmap>(bitmapSize, 32);
  }
  if (m_dirty || !m_offscreen) {
    if (m_owner.IsTransparent()) m_bitmap->Clear();
    // Without a surface the previous pixels are shown and the cache stays dirty.
    if (std::unique_ptr<IDrawSurface> layer{m_bitmap->CreateDrawSurface()}) {
      layer->GetTransform().Scale(scale.x, scale.y);
      DrawContentAndChildren(*layer);
      layer->Flush();
      m_dirty = false;
    }
  }
  Graphics::DrawBitmapScaled(surface, *m_bitmap, {{0, 0}, bitmapSize}, {{0, 0}, size},
                             Graphics::kFilterBilinear, opacity);
}

const std::vector<CLightWidget::CRecursiveGraphics::ChildBox>&
CLightWidget::CRecursiveGraphics::ReadChildBoxes() {
  m_boxes.clear();
  m_boxes.reserve(m_owner.m_children.size());
  for (const auto& holder : m_owner.m_children) {
    ILightWidget* child = holder->Get();
    const auto* light = dynamic_cast<const CLightWidget*>(child);
    m_boxes.push_back({child, child->GetPosition(), child->GetSize(), child->IsShown(),
                       light == nullptr || !light->m_connected});
  }
  m_boxesValid = true;
  return m_boxes;
}

CLightWidget::CRecursiveGraphics::ChildBox CLightWidget::CRecursiveGraphics::LiveBox(ILightWidget* child) {
  return {child, child->GetPosition(), child->GetSize(), child->IsShown(), true};
}

void CLightWidget::CRecursiveGraphics::DrawContentAndChildren(IDrawSurface& surface) {
  const Core::C2DSize size = m_owner.ContentSize();
  surface.SaveState();
  ExcludeChildren(surface, {0, 0}, {{0, 0}, size});
  if (!Graphics::IsClipEmpty(surface)) m_owner.Content()->Draw(surface);
  surface.RestoreState();
  // Children wholly outside the clip would draw nothing: they are skipped without
  // touching the surface, which matters in wide trees where little is damaged.
  const Graphics::Rectangle clip = surface.GetClipping().GetClipExtents();
  // Children may change the list while they draw: the index is checked each time.
  for (std::size_t i = 0; i < ChildBoxes().size(); ++i) {
    const ChildBox box = BoxAt(i);
    if (!box.shown || OutsideClip(clip, box.at, box.size)) continue;
    surface.SaveState();
    // A clip the child holds whole is kept as it is: it cannot have become empty.
    bool draw = !Graphics::ClipToRectangle(surface, {box.at, box.size}) || !Graphics::IsClipEmpty(surface);
    // An opaque child (a background picture) is not drawn where later children cover it
    // with opaque pixels of their own (a panel's fill under a repaint inside it).
    if (draw && !box.child->GetGraphics()->IsTransparent()) {
      ExcludeChildren(surface, {0, 0}, {box.at, box.size}, i + 1);
      draw = !Graphics::IsClipEmpty(surface);
    }
    if (draw) {
      surface.GetTransform().Translate(box.at.x, box.at.y);
      box.child->GetGraphics()->Draw(surface);
    }
    surface.RestoreState();
  }
}

void CLightWidget::CRecursiveGraphics::ExcludeChildren(IDrawSurface& surface, const Core::C2DPoint& offset,
                                                       const Core::C2DRectangle& clip, std::size_t first) {
  Graphics::Rectangle extents = surface.GetClipping().GetClipExtents();
  int excluded = 0;
  for (std::size_t i = first; i < ChildBoxes().size() && excluded < kMaxExcludedChildren; ++i) {
    if (extents.size.x == 0 || extents.size.y == 0) return;
    const ChildBox box = BoxAt(i);
    if (!box.shown) continue;
    const Core::C2DPoint at{box.at.x + offset.x, box.at.y + offset.y};
    // Outside the clip it has nothing to cut away.
    if (OutsideClip(extents, at, box.size)) continue;
    box.child->GetGraphics()->ExcludeOpaqueArea(surface, at, clip);
    ++excluded;
    extents = surface.GetClipping().GetClipExtents();
  }
}

void CLightWidget::CRecursiveGraphics::ExcludeOpaqueArea(IDrawSurface& surface, const Core::C2DPoint& origin,
                                                         const Core::C2DRectangle& clip) {
  Graphics::I2DGraphics* content = m_owner.Content();
  if (content == nullptr || !m_owner.m_shown || static_cast<float>(m_owner.m_opacity) != 1.0f ||
      m_owner.m_drawMode != kDrawOver)
    return;
  content->ExcludeOpaqueArea(surface, origin, clip);
  if (!content->IsTransparent()) return;
  Core::C2DRectangle area;
  Core::Intersect(area, {origin, content->GetSize()}, clip);
  if (area.width > 0 && area.height > 0) ExcludeChildren(surface, origin, area);
}

bool CLightWidget::CRecursiveGraphics::IsOpaque(const Core::C2DPoint& point) {
  Graphics::I2DGraphics* content = m_owner.Content();
  if (content != nullptr && content->IsOpaque(point)) return true;
  for (std::size_t i = 0; i < m_owner.m_children.size(); ++i) {
    ILightWidget* child = m_owner.m_children[i]->Get();
    const Core::C2DPoint at = child->GetPosition();
    if (child->GetGraphics()->IsOpaque({point.x - at.x, point.y - at.y})) return true;
  }
  return false;
}

bool CLightWidget::CRecursiveGraphics::SetOpacity(double opacity) {
  if (m_offscreen) {
    m_owner.m_opacity = opacity;
    return true;
  }
  Graphics::I2DGraphics* content = m_owner.Content();
  if (!m_owner.m_children.empty() || content == nullptr || !content->SetOpacity(opacity)) return false;
  m_owner.m_opacity = opacity;
  return true;
}

}  // namespace Wexel::GUI
