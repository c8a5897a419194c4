// A widget's drag sources and drop targets, and its window's registration as a drop
// site while the window exists and at least one drop target is registered.
#pragma once

#include <vector>

#include "core/Geometry2D.h"
#include "gui/windowing/DragDrop.h"
#include "gui/windowing/NativeTypes.h"

namespace Wexel::GUI {

class CDragDropHelper {
 public:
  CDragDropHelper() = default;
  CDragDropHelper(const CDragDropHelper&) = delete;
  CDragDropHelper& operator=(const CDragDropHelper&) = delete;
  ~CDragDropHelper();

  // The widget's window (0 when it has none).
  void SetWindow(NativeHandle window);
  NativeHandle GetWindow() const noexcept { return m_window; }
  void AddDragSource(IDragDropSource* source);
  bool RemoveDragSource(IDragDropSource* source);
  void AddDropTarget(IDragDropTarget* target);
  bool RemoveDropTarget(IDragDropTarget* target);
  // The first one whose hit test takes the client point; null when none.
  IDragDropSource* FindDragSourceAt(const Core::C2DPoint& point);
  IDragDropTarget* FindDropTargetAt(const Core::C2DPoint& point);
  bool HasDropTarget(const IDragDropTarget* target) const;

 private:
  void Register();
  void Revoke();

  std::vector<IDragDropSource*> m_sources;
  std::vector<IDragDropTarget*> m_targets;
  NativeHandle m_window = 0;
  bool m_registered = false;
};

// The platform's drop site table: a registered window receives drops from other
// programs, handed to its helper's targets.
void RegisterNativeDropSite(NativeHandle window, CDragDropHelper* helper);
void RevokeNativeDropSite(NativeHandle window, CDragDropHelper* helper);

}  // namespace Wexel::GUI
