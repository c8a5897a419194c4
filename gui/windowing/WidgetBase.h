// The binding of a widget to one native window: attaching (the widget becomes the
// window's procedure, the window's own sink its default handling), the three-stage
// processing of every message (pre-processing, handling, publication to the event
// providers), timers, the window-thread invoker, the drawers, invalidation, and
// detaching when the window goes.
#pragma once

#include <cairo.h>

#include <memory>
#include <unordered_map>

#include "core/TimerProvider.h"
#include "gui/windowing/DragDropHelper.h"
#include "gui/windowing/FunctionCommand.h"
#include "gui/windowing/HandleTimers.h"
#include "gui/windowing/NativeTargets.h"
#include "gui/windowing/NativeWindowRegistry.h"
#include "gui/windowing/WidgetDrawer.h"
#include "gui/windowing/WidgetRoot.h"
#include "gui/windowing/WindowThreadInvoker.h"

namespace Wexel::Graphics {
class IDrawSurface;
}

namespace Wexel::GUI {

class CGuiLoop;

class CWidgetBase : public CWidgetRoot, public INativeWindowSink {
 public:
  CWidgetBase();
  // Lets the window go and destroys it when the widget made it.
  ~CWidgetBase() override;

  virtual CWidgetDrawer* GetDrawer() { return &m_drawer; }
  // Paints the widget's own window (without its children) into the context.
  virtual void PrintTo(cairo_t* cr);
  // Takes out of the context's clip (extents: clip) what PrintTo covers with opaque pixels;
  // here nothing.
  virtual void ExcludeOpaqueAreaFrom(cairo_t*, const Core::C2DRectangle& /*clip*/) {}
  virtual void DrawTo(Graphics::IDrawSurface& surface);
  // True when the widget's graphics take its opacity themselves.
  virtual bool ApplyOpacityToGraphics() { return false; }
  // Pre-processing, handling, publication; the answer is the event's result.
  virtual void ProcessNativeEvent(INativeEvent& event);
  // The handling stage; here the window's default handling.
  virtual void HandleNativeEvent(INativeEvent& event);
  virtual IWidgetEventsTarget* GetEventsTarget() { return &m_eventsHandler; }

  // IObject, IEnable
  void Show(bool show) override;
  void Enable(bool enable) override;
  // IWidgetBase
  bool HasMouseCapture() override;
  void AddDragSource(IDragDropSource* source) override { m_dragDrop.AddDragSource(source); }
  void RemoveDragSource(IDragDropSource* source) override { m_dragDrop.RemoveDragSource(source); }
  void AddDropTarget(IDragDropTarget* target) override { m_dragDrop.AddDropTarget(target); }
  void RemoveDropTarget(IDragDropTarget* target) override { m_dragDrop.RemoveDropTarget(target); }
  void Invalidate(const Core::C2DRectangle& area) override;
  // ISystemObject
  System::ITimerProvider* GetTimerProvider() override { return &m_timers; }
  System::IThreadInvoker* GetThreadInvoker() override { return &m_invoker; }
  // IWidget
  void Redraw(const Core::C2DRectangle& area, bool all) override;
  bool IsTabStop() override;
  void SetTabStop(bool tabStop) override;
  void SetPaintOnErase(bool) override {}
  // Read at the next creation of an own X window: mode 0 makes it paint itself
  // (Paint messages, no back buffer); every other mode keeps the back buffer.
  void SetDoubleBuffering(int mode) override { m_doubleBuffering = mode; }
  void SetAutoUpdate(bool on) override { m_autoUpdate = on; }
  Graphics::I2DDrawer* GetRecursiveDrawer() override { return &m_recursiveDrawer; }
  // IWindowProc: the window's own handling (its sink), 0 for windows the widget made.
  void WindowProc(INativeEvent& event) override;
  // INativeWindowSink: the widget window procedure.
  void OnNativeMessage(INativeEvent& event) override;

  // Takes over the window's messages; the window's sink becomes the default handling.
  void Attach(NativeHandle handle);
  void Detach();
  bool IsOnWidgetThread() { return m_invoker.IsCurrentThread(); }
  // Paints the pending damage of the widget's real window now.
  void UpdateNow();

 protected:
  CDragDropHelper& GetDragDropHelper() noexcept { return m_dragDrop; }

  // False stops the handling stage; enable is set when the enable events are due.
  bool PreProcess(INativeEvent& event, bool& enable);
  void PostProcess(INativeEvent& event, bool enable);

  bool m_tabStop = false;
  bool m_autoUpdate = false;
  NativeHandle m_topLevel = 0;
  // The window's own sink handles what the widget does not (adopted windows).
  bool m_hasDefaultSink = false;
  // The widget made the window, so it destroys it with itself.
  bool m_ownsWindow = false;
  int m_doubleBuffering = -1;

 private:
  CHandleTimers m_timers{m_handle};
  CWindowThreadInvoker m_invoker;
  CWidgetDrawer m_drawer{*this};
  CRecursiveWidgetDrawer m_recursiveDrawer{*this};
  CNativeWidgetEventsHandler m_eventsHandler{*this};
  CDragDropHelper m_dragDrop;
};

}  // namespace Wexel::GUI
