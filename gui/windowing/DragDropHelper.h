// A widget's drag sources and drop targets, its window's registration as a drop
// site while the window exists and at least one drop target is registered, and the
// drags that start from its sources. A drag runs in the widget's own loop from the
// mouse messages: it starts once the pointer has moved more than 2 pixels along
// either axis from the press (half the 4-pixel drag rectangle), and a drag over our
// own windows goes straight to their targets.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/Geometry2D.h"
#include "gui/windowing/DragDrop.h"
#include "gui/windowing/NativeTypes.h"

namespace Wexel::System {
class IClipboard;
}  // namespace Wexel::System

namespace Wexel::GUI {

// The platform side of a drag from one of our sources: it holds the drag's data where
// other programs can read it, and speaks to the drop site of another program under
// the pointer.
class INativeDrag {
 public:
  // Where the source writes the drag's data; our own targets read it from there too.
  virtual System::IClipboard& GetClipboard() = 0;
  // Steps another program's drop site under the screen point, offering the operation
  // (the one before is left when the pointer changed sites); answer: that site's last
  // answer. False when no other program's site is under the point.
  virtual bool Step(Core::C2DPoint screen, DragDropOperation offer, DragDropOperation& answer) = 0;
  // Leaves the other program's site, if any.
  virtual void Leave() = 0;
  // Drops on the other program's site when it accepted; done gets what it did, later
  // (from the loop, never inside Drop). False, with no call of done, when nothing was
  // dropped: the site refused, or there is none.
  virtual bool Drop(std::function<void(DragDropOperation)> done) = 0;
  virtual ~INativeDrag() = default;
};

// The platform's drag for the allowed operations; null without a display (the drag
// then stays inside the process). answered hears each change of the other program's
// answer between steps (for the source's feedback); the drag may end inside it.
std::unique_ptr<INativeDrag> CreateNativeDrag(int allowed, std::function<void(DragDropOperation)> answered);

class CDragDropHelper {
 public:
  CDragDropHelper();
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

  // The mouse, in the window's client coordinates. A left press over a source makes
  // it the candidate; OnMouseMove starts and steps the drag and is true while one
  // runs; the release drops (true when a drag ended there, so no click follows).
  bool OnLeftButtonDown(const IMouseEvent& event);
  bool OnMouseMove(const IMouseEvent& event);
  bool OnLeftButtonUp();
  // Escape or a lost capture: the drag ends with nothing done.
  void CancelDrag();
  bool IsDragging() const noexcept { return m_drag != nullptr; }
  // A drop on another program's window waits for that program's answer.
  bool IsFinishingDrop() const noexcept { return m_finishing != nullptr; }

 private:
  struct CDrag;
  void Register();
  void Revoke();
  void Step(Core::C2DPoint client);
  void EndDrag(DragDropOperation done);
  void FinishForeignDrop(DragDropOperation done);
  void OnForeignAnswer(DragDropOperation answer);
  // Ends the drag without telling its source.
  void Abandon(std::unique_ptr<CDrag>& drag);
  static void ForgetTargetInDrags(IDragDropTarget* target, bool leave);

  std::vector<IDragDropSource*> m_sources;
  std::vector<IDragDropTarget*> m_targets;
  NativeHandle m_window = 0;
  bool m_registered = false;
  IDragDropSource* m_candidate = nullptr;
  Core::C2DPoint m_press;
  Core::C2DPoint m_lastClient;
  std::unique_ptr<CDrag> m_drag;
  std::unique_ptr<CDrag> m_finishing;
  // The drag being dropped on one of our targets, and whether its source went meanwhile.
  CDrag* m_dropping = nullptr;
  bool m_droppingSourceGone = false;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The platform's drop site table: a registered window receives drops from other
// programs, handed to its helper's targets.
void RegisterNativeDropSite(NativeHandle window, CDragDropHelper* helper);
void RevokeNativeDropSite(NativeHandle window, CDragDropHelper* helper);
// The registered site of ours under the screen point, with the point in its client
// coordinates; null when the pointer is over no window of ours with a site.
CDragDropHelper* FindNativeDropSiteAt(Core::C2DPoint screen, Core::C2DPoint& client);
// The buttons and modifiers held now, as drag key bits.
std::uint32_t GetDragKeyState();

}  // namespace Wexel::GUI
