// The widget that makes its own child window: a virtual child drawn in its real
// window's back buffer, or (inside a window of another program, such as a host's)
// a real X child window with a back buffer of its own. Messages become calls on a
// mouse target, a keyboard target and an events target, which derived classes may
// replace; content comes from the widget's graphics.
#pragma once

#include "gui/graphics/surface/Drawer.h"
#include "gui/windowing/WidgetBase.h"
#include "gui/windowing/Window.h"

namespace Wexel::GUI {

class IMouseTarget {
 public:
  virtual void OnMouseMove(const IMouseEvent& event) = 0;
  // True when the move was used (no drag starts from it).
  virtual bool OnMouseDrag(const IMouseEvent& event) = 0;
  virtual void OnLeftButtonDown(const IMouseEvent& event) = 0;
  virtual void OnLeftButtonUp(const IMouseEvent& event) = 0;
  virtual void OnLeftClick(const IMouseEvent& event) = 0;
  virtual void OnLeftDoubleClick(const IMouseEvent& event) = 0;
  virtual void OnRightButtonDown(const IMouseEvent& event) = 0;
  virtual void OnRightButtonUp(const IMouseEvent& event) = 0;
  virtual void OnRightClick(const IMouseEvent& event) = 0;
  virtual void OnRightDoubleClick(const IMouseEvent& event) = 0;
  virtual void OnMouseWheel(const IMouseWheelEvent& event) = 0;
  virtual void OnMouseHover(const IMouseEvent& event) = 0;
  virtual void OnMouseEnter(const IMouseEvent& event) = 0;
  virtual void OnMouseLeave(const IMouseEvent& event) = 0;
  virtual ~IMouseTarget() = default;
};

// Hands every notification back to the window procedure; clicks and entering do nothing.
class CNativeMouseTarget : public IMouseTarget {
 public:
  explicit CNativeMouseTarget(IWindowProc& proc) : m_proc(proc) {}
  void OnMouseMove(const IMouseEvent& e) override { Pass(e); }
  bool OnMouseDrag(const IMouseEvent&) override { return false; }
  void OnLeftButtonDown(const IMouseEvent& e) override { Pass(e); }
  void OnLeftButtonUp(const IMouseEvent& e) override { Pass(e); }
  void OnLeftClick(const IMouseEvent&) override {}
  void OnLeftDoubleClick(const IMouseEvent& e) override { Pass(e); }
  void OnRightButtonDown(const IMouseEvent& e) override { Pass(e); }
  void OnRightButtonUp(const IMouseEvent& e) override { Pass(e); }
  void OnRightClick(const IMouseEvent&) override {}
  void OnRightDoubleClick(const IMouseEvent& e) override { Pass(e); }
  void OnMouseWheel(const IMouseWheelEvent& e) override { m_proc.WindowProc(e.GetNativeEvent()); }
  void OnMouseHover(const IMouseEvent& e) override { Pass(e); }
  void OnMouseEnter(const IMouseEvent&) override {}
  void OnMouseLeave(const IMouseEvent& e) override { Pass(e); }

 private:
  void Pass(const IMouseEvent& e) { m_proc.WindowProc(e.GetNativeEvent()); }
  IWindowProc& m_proc;
};

class CWidget : public CWidgetBase, public virtual IChildCreate {
 public:
  CWidget();
  ~CWidget() override;

  // Makes the child window under the parent (destroying a window the widget has).
  bool CreateChildWindow(NativeHandle parent, bool clipChildren, bool doubleClicks, std::uint32_t classStyle);
  // Plain widgets: clip children, double clicks.
  bool CreateOwnedByWidget(IObject* parent) override;
  bool CreateOwnedByHandle(IWidget* widget) override;
  bool CreateOwnedByParentWidget(IWidgetBase* reference) override;
  // In a window: made under its widget, and the window's content from then on.
  bool CreateInWindow(IWindow* window);
  // Read at the next creation: an X window of its own even inside our windows.
  // The editor root is one, so that it can move from the hidden window it was
  // built in into a host's window and back (SetNativeParent) with its widgets.
  // Under a virtual parent the window sits in the parent's real window and
  // follows the parent (an OpenGL view). With a visual (an X Visual*, its depth,
  // a colormap or 0 for one of its own) the window is made with it.
  void SetOwnNativeWindow(bool on) noexcept { m_ownNativeWindow = on; }
  void SetNativeVisual(void* visual, int depth, unsigned long colormap) noexcept {
    m_visual = visual;
    m_depth = depth;
    m_colormap = colormap;
  }

  virtual Graphics::I2DGraphics* GetGraphics() { return nullptr; }
  virtual IMouseTarget* GetMouseTarget() { return &m_mouseTarget; }
  virtual IKeyboardTarget* GetKeyboardTarget() { return &m_keyboardTarget; }
  // Whether the point (client coordinates) belongs to the widget.
  virtual bool HitTestPoint(const Core::C2DPoint& point);
  // The mouse capture was taken away while the widget held it (hidden, destroyed,
  // moved, taken by another window); not called when the widget gives it up.
  virtual void OnCaptureLost() {}

  void PrintTo(cairo_t* cr) override;
  // What the graphics say they paint opaquely.
  void ExcludeOpaqueAreaFrom(cairo_t* cr, const Core::C2DRectangle& clip) override;
  bool ApplyOpacityToGraphics() override;
  void HandleNativeEvent(INativeEvent& event) override;
  bool IsTransparent() override;
  void SetSize(const Core::C2DSize& size) override;

 protected:
  bool m_leftDown = false, m_rightDown = false, m_middleDown = false;
  // Set while the widget releases the capture itself.
  bool m_releasingCapture = false;
  bool m_ownNativeWindow = false;
  void* m_visual = nullptr;
  int m_depth = 0;
  unsigned long m_colormap = 0;

 private:
  void MouseEnter(INativeEvent& event);
  void TakeCapture();
  void ReleaseCapture();
  void HandleKeyDown(INativeEvent& event);
  void HandleKeyUp(INativeEvent& event);
  // Unhandled keys go to the parent window after this message.
  void PostToParent(INativeEvent& event);
  // A key nobody here took: to the adopted window's own handling, else to the parent.
  void PassKeyOn(INativeEvent& event);
  bool HandleMouse(INativeEvent& event);

  void ForgetContentWindow();

  CNativeMouseTarget m_mouseTarget{*this};
  CNativeKeyboardTarget m_keyboardTarget{*this};
  // The window whose content this widget is; it must not keep a deleted widget.
  CWindowRoot* m_contentWindow = nullptr;
  Core::TCommand<CWidget> m_contentWindowDeleted{this, &CWidget::ForgetContentWindow};
};

}  // namespace Wexel::GUI
