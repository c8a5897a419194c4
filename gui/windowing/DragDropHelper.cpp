#include "gui/windowing/DragDropHelper.h"

#include <algorithm>

namespace Wexel::GUI {

namespace {

template <typename T>
bool RemoveFirst(std::vector<T*>& list, T* item) {
  const auto it = std::find(list.begin(), list.end(), item);
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

}  // namespace

CDragDropHelper::~CDragDropHelper() {
  SetWindow(0);
  m_sources.clear();
  m_targets.clear();
}

void CDragDropHelper::SetWindow(NativeHandle window) {
  if (window == m_window) return;
  Revoke();
  m_window = window;
  if (!m_targets.empty()) Register();
}

void CDragDropHelper::AddDragSource(IDragDropSource* source) {
  if (source != nullptr) m_sources.push_back(source);
}

bool CDragDropHelper::RemoveDragSource(IDragDropSource* source) { return RemoveFirst(m_sources, source); }

void CDragDropHelper::AddDropTarget(IDragDropTarget* target) {
  if (target == nullptr) return;
  m_targets.push_back(target);
  Register();
}

bool CDragDropHelper::RemoveDropTarget(IDragDropTarget* target) {
  if (!RemoveFirst(m_targets, target)) return false;
  // A drag over the one removed must not reach it again.
  RevokeNativeDropSite(m_window, this);
  m_registered = false;
  if (!m_targets.empty()) Register();
  return true;
}

IDragDropSource* CDragDropHelper::FindDragSourceAt(const Core::C2DPoint& point) {
  for (IDragDropSource* source : m_sources)
    if (source->HitTest(point)) return source;
  return nullptr;
}

IDragDropTarget* CDragDropHelper::FindDropTargetAt(const Core::C2DPoint& point) {
  for (IDragDropTarget* target : m_targets)
    if (target->HitTest(point)) return target;
  return nullptr;
}

bool CDragDropHelper::HasDropTarget(const IDragDropTarget* target) const {
  return std::find(m_targets.begin(), m_targets.end(), target) != m_targets.end();
}

void CDragDropHelper::Register() {
  if (m_registered || m_window == 0) return;
  RegisterNativeDropSite(m_window, this);
  m_registered = true;
}

void CDragDropHelper::Revoke() {
  if (!m_registered) return;
  RevokeNativeDropSite(m_window, this);
  m_registered = false;
}

}  // namespace Wexel::GUI
