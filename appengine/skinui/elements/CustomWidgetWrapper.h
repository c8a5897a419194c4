// The light widget that shows a custom widget: its content draws through the custom
// widget's renderer on the surface's native device context, its input targets offer
// every event to the custom widget's handlers before the light widget's own
// handling, and it gives the custom widget a notifier for redraws and size requests.
#pragma once

#include <memory>

#include "appengine/skinui/elements/CustomWidget.h"
#include "core/Disconnect.h"
#include "gui/lightwidgets/LightWidget.h"

namespace Wexel::AppEngine {

class CCustomWidgetGraphics : public Graphics::C2DGraphicsBase {
 public:
  // widget: not owned, may be null.
  explicit CCustomWidgetGraphics(ICustomWidget* widget) noexcept : m_widget(widget) {}

  // Nothing without a native device context on the surface or without a renderer.
  void Draw(Graphics::IDrawSurface& surface) override;
  // The renderer's hit test; nowhere without a renderer.
  bool IsOpaque(const Core::C2DPoint& point) override;
  // The renderer's answer; true without one (there is nothing to fade).
  bool SetOpacity(double opacity) override;
  // What lies under the widget is always drawn: the renderer may leave pixels alone.
  bool IsTransparent() override { return true; }
  // Hands the renderer every size, changed or not.
  void SetSize(const Core::C2DSize& size) override;

 private:
  ICustomNative2DRenderer* Renderer() const { return m_widget ? m_widget->GetNativeRenderer() : nullptr; }
  ICustomWidget* m_widget;
};

class CCustomWidgetWrapper : public GUI::CLightWidget,
                             public virtual IAppGuiNotifier,
                             public virtual Core::IDisconnect {
 public:
  // Takes the widget over (null allowed: an empty widget).
  explicit CCustomWidgetWrapper(ICustomWidget* widget);
  // Deletes the custom widget first, while the wrapper is still whole.
  ~CCustomWidgetWrapper() override;

  ICustomWidget* GetCustomWidget() const noexcept { return m_widget.get(); }

  Graphics::I2DGraphics* GetContentGraphics() override { return &m_graphics; }
  GUI::IKeyboardTarget* GetKeyboardTarget() override { return &m_keyboard; }
  GUI::IMouseTarget* GetMouseTarget() override { return &m_mouse; }

  // IAppGuiNotifier
  using GUI::CLightWidget::Invalidate;
  void Invalidate(int x, int y, int width, int height) override;
  // The renderer's preferred size; a dimension it has no preference for stays.
  void UpdateSize() override;
  double GetDisplayScale() override { return m_displayScale; }
  // Set where the element is placed, from the scale its size was taken at.
  void SetDisplayScale(double scale) noexcept { m_displayScale = scale; }
  // Unlinks the custom widget.
  void Disconnect() override;

 private:
  // The custom widget's handler first; the light widget's own target for what it leaves.
  class CMouseHandler : public GUI::IMouseTarget {
   public:
    CMouseHandler(CCustomWidgetWrapper& owner) noexcept : m_owner(owner) {}
    void OnMouseMove(const GUI::IMouseEvent& e) override;
    bool OnMouseDrag(const GUI::IMouseEvent& e) override;
    void OnLeftButtonDown(const GUI::IMouseEvent& e) override;
    void OnLeftButtonUp(const GUI::IMouseEvent& e) override;
    void OnLeftClick(const GUI::IMouseEvent& e) override;
    void OnLeftDoubleClick(const GUI::IMouseEvent& e) override;
    void OnRightButtonDown(const GUI::IMouseEvent& e) override;
    void OnRightButtonUp(const GUI::IMouseEvent& e) override;
    void OnRightClick(const GUI::IMouseEvent& e) override;
    void OnRightDoubleClick(const GUI::IMouseEvent& e) override;
    void OnMouseWheel(const GUI::IMouseWheelEvent& e) override;
    void OnMouseHover(const GUI::IMouseEvent& e) override;
    void OnMouseEnter(const GUI::IMouseEvent& e) override;
    void OnMouseLeave(const GUI::IMouseEvent& e) override;

   private:
    using Custom = bool (GUI::IMouseEventsHandler::*)(const GUI::IMouseEvent&);
    using Next = void (GUI::IMouseTarget::*)(const GUI::IMouseEvent&);
    void Route(const GUI::IMouseEvent& e, Custom custom, Next next);
    GUI::IMouseEventsHandler* Handler() const;
    CCustomWidgetWrapper& m_owner;
  };

  class CKeyboardHandler : public GUI::IKeyboardTarget {
   public:
    CKeyboardHandler(CCustomWidgetWrapper& owner) noexcept : m_owner(owner) {}
    void OnKeyDown(const GUI::IKeyEvent& e) override;
    void OnKeyUp(const GUI::IKeyEvent& e) override;
    void OnHotKey(const GUI::IHotKeyEvent& e) override;
    bool HandlesKey(const GUI::IKeyEvent& e) override;
    void OnFocusGained(const GUI::IEvent& e) override;
    void OnFocusLost(const GUI::IEvent& e) override;

   private:
    GUI::IKeyboardEventsHandler* Handler() const;
    GUI::IKeyboardTarget& Next() const { return *m_owner.CLightWidget::GetKeyboardTarget(); }
    CCustomWidgetWrapper& m_owner;
  };

  std::unique_ptr<ICustomWidget> m_widget;
  double m_displayScale = 0;
  CCustomWidgetGraphics m_graphics;
  CMouseHandler m_mouse{*this};
  CKeyboardHandler m_keyboard{*this};
};

}  // namespace Wexel::AppEngine
