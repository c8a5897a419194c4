/*
 * Keeps a root cell's scaling equal to the zoom times the display scale. The constructor, SetZoom
 * and the display listener go through Apply, which scales the root before it notifies, so
 * listeners find the new scaling in place. The listener is a member, so the destructor has to
 * unsubscribe it.
 */
#include "gui/layout/DisplayScaledRoot.h"

#include <cmath>

#include "gui/graphics/surface/DisplayScale.h"

namespace Wexel::Layout {

namespace {
double UsableZoom(double zoom) { return std::isfinite(zoom) && zoom > 0 ? zoom : 1; }
}  // namespace

CDisplayScaledRoot::CDisplayScaledRoot(ILayoutCell* root, double zoom)
    : m_root(root), m_zoom(UsableZoom(zoom)) {
  Graphics::GetDisplayScaleEvents().AddListener(&m_displayListener);
  Apply();
}

CDisplayScaledRoot::~CDisplayScaledRoot() {
  Graphics::GetDisplayScaleEvents().RemoveListener(&m_displayListener);
}

void CDisplayScaledRoot::SetRoot(ILayoutCell* root) {
  m_root = root;
  if (m_root != nullptr) m_root->SetScaling(GetScale());
}

void CDisplayScaledRoot::SetZoom(double zoom) {
  m_zoom = UsableZoom(zoom);
  Apply();
}

double CDisplayScaledRoot::GetScale() const { return m_zoom * Graphics::GetDisplayScale(); }

void CDisplayScaledRoot::Apply() {
  const double scale = GetScale();
  if (m_root != nullptr) m_root->SetScaling(scale);
  if (scale == m_applied) return;
  // m_applied starts at 0 to mark that nothing was applied yet, so the constructor's Apply sends
  // no event.
  const bool first = m_applied == 0;
  m_applied = scale;
  if (!first) m_scaleEvents.Notify();
}

}  // namespace Wexel::Layout
