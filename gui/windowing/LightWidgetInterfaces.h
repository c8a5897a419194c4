// The interfaces of windowless ("light") widgets and of the input state that their
// host keeps. A tree of light widgets lives inside one native widget, which draws
// it and routes its window's input into it.
#pragma once

#include "core/Iterator.h"
#include "core/Value.h"
#include "gui/graphics/surface/Drawer.h"
#include "gui/windowing/DragDrop.h"
#include "gui/windowing/Widget.h"

namespace Wexel::GUI {

class ILightWidget;

// Focus, capture and hover of one host's tree. Everything runs on the host's thread.
class IInputManager {
 public:
  // Returns the previous focused widget; null: nobody has the focus.
  virtual ILightWidget* SetFocusedWidget(ILightWidget* widget) = 0;
  // Applies a pending auto-focus first.
  virtual ILightWidget* GetFocusedWidget() = 0;
  // Something moved, was shown, hidden or enabled.
  virtual void NotifyLayoutChanged() = 0;
  virtual ILightWidget* SetCapturedWidget(ILightWidget* widget) = 0;
  virtual ILightWidget* GetCapturedWidget() = 0;
  virtual bool IsCapturedWidget(ILightWidget* widget) = 0;
  // Counted: the host's drag source bridge lives while any light widget has a source.
  virtual void SetDragSourceActive(bool active) = 0;
  // Counted per type: the host's drop target bridge takes the types registered.
  virtual void RegisterDropType(const char* type, bool add) = 0;
  // The widget leaves the tree: dropped from focus, capture and hover.
  virtual void ForgetWidget(ILightWidget* widget) = 0;
  virtual ~IInputManager() = default;
};

using ILightWidgetIterator = Containers::I2WaysIterator<ILightWidget>;

class ILightWidget : public virtual IWidgetBase {
 public:
  // The root's; null outside a host.
  virtual IInputManager* GetInputManager() = 0;
  // Ownership 1: the parent deletes the widget when it lets it go. The widget lands
  // directly above sibling (null: on top).
  virtual void SetParent(ILightWidget* parent, int ownership, ILightWidget* sibling) = 0;
  // Makes the widget the root of a host's tree.
  virtual void SetHost(IWidget* host, IInputManager* inputManager) = 0;
  virtual Core::C2DPoint GetScreenPosition() = 0;
  virtual Core::IEventProvider& GetBroadcastEventsA() = 0;
  virtual void BroadcastA() = 0;
  virtual void BroadcastB() = 0;
  virtual ILightWidget* GetParent() = 0;
  virtual void AddChild(ILightWidget* child, int ownership, ILightWidget* sibling) = 0;
  // Returns the ownership the child had; a caller that receives 1 owns the child.
  virtual int RemoveChild(ILightWidget* child) = 0;
  virtual void RemoveAllChildren() = 0;
  // First child drawn first (lowest); a new iterator owned by the caller.
  virtual ILightWidgetIterator* GetChildren() = 0;
  // What the widget itself shows, without its children; its size is the widget's.
  virtual Graphics::I2DGraphics* GetContentGraphics() = 0;
  // The widget with its whole subtree.
  virtual Graphics::I2DGraphics* GetGraphics() = 0;
  virtual IKeyboardTarget* GetKeyboardTarget() = 0;
  virtual IMouseTarget* GetMouseTarget() = 0;
  // Where the widget is hit at the point (its own coordinates): its most recently
  // added source (target) that accepts the point; null elsewhere.
  virtual IDragDropSource* GetDragSourceAt(const Core::C2DPoint& point) = 0;
  virtual IDragDropTarget* GetDropTargetAt(const Core::C2DPoint& point) = 0;
  virtual Core::TIConstValue<EWidgetState>& GetStateValue() = 0;
  // On: the subtree's picture is kept in a bitmap until something inside changes.
  virtual void SetOffscreenBuffering(bool on) = 0;
  virtual bool IsOffscreenBuffering() = 0;
  // The compositing operator the widget is drawn with (cairo's values; 2 is over).
  virtual void SetDrawMode(int mode) = 0;
  virtual int GetDrawMode() = 0;
};

}  // namespace Wexel::GUI
