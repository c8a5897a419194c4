// The native widget that hosts one tree of light widgets: it draws the tree through
// the root's recursive graphics, keeps its size and enabled state in step with the
// root, routes its window's mouse and keys to exactly one light widget each (the one
// under the pointer, the captured one, the hovered one or the focused one), lets the
// mouse fall through where no light widget takes it, shows the cursor of the light
// widget under the mouse, and bridges the window's drag and drop to the drag
// sources and drop targets of its light widgets.
#pragma once

#include <memory>
#include <utility>

#include "core/Ownership.h"
#include "gui/lightwidgets/InputTargets.h"
#include "gui/lightwidgets/LightWidgetAdapterDragSource.h"
#include "gui/lightwidgets/LightWidgetAdapterDropTarget.h"
#include "gui/windowing/LightWidgetInterfaces.h"
#include "gui/windowing/Widget.h"

namespace Wexel::GUI {

// The deepest shown, enabled, mouse-sensitive light widget under the point (in the
// widget's coordinates) whose content is opaque there. A child's left column and
// top row belong to its parent: children contain a point only strictly inside.
ILightWidget* FindMouseWidget(ILightWidget* widget, const Core::C2DPoint& point);
// The same, among widgets that accept the focus.
ILightWidget* FindFocusWidget(ILightWidget* widget, const Core::C2DPoint& point);
// The deepest shown, enabled light widget with a drag source (drop target) at the
// point, walked as above, and that source (target); nulls when none.
std::pair<ILightWidget*, IDragDropSource*> FindDragSource(ILightWidget* widget, const Core::C2DPoint& point);
std::pair<ILightWidget*, IDragDropTarget*> FindDropTarget(ILightWidget* widget, const Core::C2DPoint& point);
// While a host hands a key to its focused light widget: that widget (null otherwise).
ILightWidget* GetLightWidgetTakingKey();
// The host's event with its position in the widget's own coordinates.
Private::CTranslatedMouseEvent TranslateEvent(ILightWidget* widget, const IMouseEvent& event);

class CLightWidgetAdapter : public CWidget {
 public:
  // Ownership 1: the adapter deletes the root with itself.
  CLightWidgetAdapter(ILightWidget* root, int ownership);
  // Detaches the root (deleting it when owned).
  ~CLightWidgetAdapter() override;

  bool CreateOwnedByWidget(IObject* parent) override;
  Graphics::I2DGraphics* GetGraphics() override;
  IMouseTarget* GetMouseTarget() override { return &m_mouseTarget; }
  IKeyboardTarget* GetKeyboardTarget() override { return &m_keyboardTarget; }
  // Only where a light widget takes the mouse; elsewhere it falls through.
  bool HitTestPoint(const Core::C2DPoint& point) override;
  void OnCaptureLost() override;
  IWidgetEventsTarget* GetEventsTarget() override { return &m_events; }
  virtual ILightWidget* GetRootLightWidget() { return m_root.Get(); }

  // Also the root's; the adapter counts as sensitive while any visible, enabled
  // light widget of its tree is.
  void SetMouseSensitive(bool sensitive) override;
  bool IsMouseSensitive() override;
  // Goes to the root; the cursor shown is the captured light widget's, else the hovered one's.
  void SetCursor(Graphics::ICursor* cursor) override;
  Graphics::ICursor* GetCursor() override;

  // Focus and hover cleared, the root's children removed.
  void ClearLightWidgets();
  IInputManager& GetInputManager() noexcept { return m_inputManager; }
  ILightWidget* GetHoveredWidget() const noexcept { return m_mouseTarget.m_hovered; }
  // The native cursor last put on the window (0: none).
  unsigned long GetShownCursor() const noexcept { return m_shownCursor; }

  class CInputManager : public IInputManager {
   public:
    explicit CInputManager(CLightWidgetAdapter& host) noexcept : m_host(host) {}
    ILightWidget* SetFocusedWidget(ILightWidget* widget) override;
    ILightWidget* GetFocusedWidget() override;
    void NotifyLayoutChanged() override { m_layoutChanged = true; }
    ILightWidget* SetCapturedWidget(ILightWidget* widget) override;
    ILightWidget* GetCapturedWidget() override { return m_captured; }
    bool IsCapturedWidget(ILightWidget* widget) override { return widget == m_captured; }
    // The bridges to the host's drag and drop are made when the first source (type)
    // comes and deleted when the last one goes.
    void SetDragSourceActive(bool active) override;
    void RegisterDropType(const char* type, bool add) override;
    void ForgetWidget(ILightWidget* widget) override;
    // Both bridges leave the host and go.
    void ReleaseBridges();
    // The host lost (gained) the keyboard. When its window lost it (not a sibling in the
    // window), the focused light widget hears the loss and gets the focus back with it.
    void KeyboardAway();
    void KeyboardBack(const IEvent& e);

    int GetDragSourceCount() const noexcept { return m_dragSources; }
    int GetDropTypeCount() const noexcept { return m_dropTypes; }
    CLightWidgetAdapterDragSource* GetDragSourceBridge() const noexcept { return m_dragSource.get(); }
    CLightWidgetAdapterDropTarget* GetDropTargetBridge() const noexcept { return m_dropTarget.get(); }

   private:
    CLightWidgetAdapter& m_host;
    ILightWidget* m_focused = nullptr;
    // The focused light widget while the window is without the keyboard.
    ILightWidget* m_away = nullptr;
    ILightWidget* m_captured = nullptr;
    int m_dragSources = 0;
    int m_dropTypes = 0;
    std::unique_ptr<CLightWidgetAdapterDragSource> m_dragSource;
    std::unique_ptr<CLightWidgetAdapterDropTarget> m_dropTarget;
    bool m_layoutChanged = true;
  };

  class CMouseTarget : public IMouseTarget {
   public:
    explicit CMouseTarget(CLightWidgetAdapter& host) noexcept : m_host(host) {}
    void OnMouseMove(const IMouseEvent& e) override;
    bool OnMouseDrag(const IMouseEvent& e) override;
    void OnLeftButtonDown(const IMouseEvent& e) override { ButtonDown(e, &IMouseTarget::OnLeftButtonDown); }
    void OnLeftButtonUp(const IMouseEvent& e) override {
      ButtonUp(e, &IMouseTarget::OnLeftButtonUp, &IMouseTarget::OnLeftClick);
    }
    // Clicks are made by the button-up rule.
    void OnLeftClick(const IMouseEvent&) override {}
    void OnLeftDoubleClick(const IMouseEvent& e) override;
    void OnRightButtonDown(const IMouseEvent& e) override { ButtonDown(e, &IMouseTarget::OnRightButtonDown); }
    void OnRightButtonUp(const IMouseEvent& e) override {
      ButtonUp(e, &IMouseTarget::OnRightButtonUp, &IMouseTarget::OnRightClick);
    }
    void OnRightClick(const IMouseEvent&) override {}
    void OnRightDoubleClick(const IMouseEvent& e) override;
    void OnMouseWheel(const IMouseWheelEvent& e) override;
    void OnMouseHover(const IMouseEvent& e) override;
    void OnMouseEnter(const IMouseEvent& e) override;
    void OnMouseLeave(const IMouseEvent& e) override;

   private:
    friend class CLightWidgetAdapter;
    using Handler = void (IMouseTarget::*)(const IMouseEvent&);
    void ButtonDown(const IMouseEvent& e, Handler handler);
    void ButtonUp(const IMouseEvent& e, Handler up, Handler click);
    ILightWidget* Root() { return m_host.m_root.Get(); }
    CLightWidgetAdapter& m_host;
    ILightWidget* m_hovered = nullptr;
  };

  class CKeyboardTarget : public IKeyboardTarget {
   public:
    explicit CKeyboardTarget(CInputManager& manager) noexcept : m_manager(manager) {}
    void OnKeyDown(const IKeyEvent& e) override;
    void OnKeyUp(const IKeyEvent& e) override;
    void OnHotKey(const IHotKeyEvent& e) override;
    bool HandlesKey(const IKeyEvent& e) override;
    void OnFocusGained(const IEvent& e) override;
    void OnFocusLost(const IEvent& e) override;

   private:
    CInputManager& m_manager;
  };

 private:
  // The window's enable and destruction reach the tree; the rest goes on as usual.
  class CEvents : public IWidgetEventsTarget {
   public:
    explicit CEvents(CLightWidgetAdapter& host) noexcept : m_host(host) {}
    void OnSize(const ISizeEvent& e) override { Base()->OnSize(e); }
    void OnMove(const IPositionEvent& e) override { Base()->OnMove(e); }
    void OnEnable(const IEnableEvent& e) override;
    void OnOtherEvent(const IEvent& e) override { Base()->OnOtherEvent(e); }
    bool OnCreate(const IWindowCreateEvent& e) override { return Base()->OnCreate(e); }
    void OnDestroy(const IEvent& e) override;
    void OnWidgetEvent(const IEvent& e) override { Base()->OnWidgetEvent(e); }

   private:
    IWidgetEventsTarget* Base() { return m_host.CWidget::GetEventsTarget(); }
    CLightWidgetAdapter& m_host;
  };

  void OnRootContentSizeChanged();
  void OnRootEnableChanged();
  // Puts the hovered widget's cursor on the window when it changed.
  void UpdateCursor();

  Core::TOwnership<ILightWidget> m_root;
  CInputManager m_inputManager{*this};
  CMouseTarget m_mouseTarget{*this};
  CKeyboardTarget m_keyboardTarget{m_inputManager};
  CEvents m_events{*this};
  Core::TCommand<CLightWidgetAdapter> m_rootSize{this, &CLightWidgetAdapter::OnRootContentSizeChanged};
  Core::TCommand<CLightWidgetAdapter> m_rootEnable{this, &CLightWidgetAdapter::OnRootEnableChanged};
  unsigned long m_shownCursor = 0;
};

}  // namespace Wexel::GUI
