// The base of every windowless ("light") widget: its place in a tree of light
// widgets, its state and flags, invalidation passed up to the host, focus, cursor,
// and the drawing of the widget with its subtree (CRecursiveGraphics). Concrete
// widgets supply only their content graphics and, where they need one, their own
// mouse or keyboard handler.
//
// Everything runs on the host window's thread. A destroyed widget leaves its
// parent and its input manager forgets it and its whole subtree, so nothing keeps
// a pointer to it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/Ownership.h"
#include "gui/graphics/cursors/Cursor.h"
#include "gui/graphics/images/Bitmap.h"
#include "gui/lightwidgets/InputTargets.h"
#include "gui/windowing/LightWidgetInterfaces.h"
#include "gui/windowing/WidgetInputEvents.h"

namespace Wexel::GUI {

class CLightWidget : public virtual ILightWidget, public CWidgetInputEvents {
 public:
  CLightWidget();
  CLightWidget(const CLightWidget&) = delete;
  CLightWidget& operator=(const CLightWidget&) = delete;
  // Leaves the parent (or host), removes the children (owned ones are deleted).
  ~CLightWidget() override;

  // Notified by every invalidation that notifies.
  virtual Core::IEventProvider& GetContentChangedEvents() { return m_contentChangedEvents; }
  // Notified with each invalidated rectangle.
  virtual Core::TIArgEventProvider<const Core::C2DRectangle&>& GetRedrawEvents() { return m_redrawEvents; }
  // The handlers the widget's own input targets pass every event to first; derived
  // widgets give them a delegate or replace them.
  virtual IKeyboardTarget* GetKeyboardHandler() { return &m_keyboardHandler; }
  virtual IMouseTarget* GetMouseHandler() { return &m_mouseHandler; }

  // Called by a concrete widget once its content exists, and before it goes.
  void ConnectGraphics();
  void DisconnectGraphics();
  // Passes the rectangle (widget coordinates) up to the host, clipped by every
  // ancestor; notify also tells the widget's own listeners (and dirties caches).
  void InvalidateRect(const Core::C2DRectangle& rect, bool notify);
  // Repaints the widget's area above it without telling its own listeners.
  void InvalidateAllQuietly();
  void UpdateWidgetState();
  void OnContentSizeChanged();

  // IObject
  NativeHandle GetWindow() override;
  void Show(bool show) override;
  bool IsShown() override { return m_shown; }
  bool IsVisible() override;
  Core::IEventProvider& GetShowEvents() override { return m_showEvents; }
  void SetPosition(const Core::C2DPoint& position) override;
  void Move(const Core::C2DPoint& offset) override;
  Core::C2DPoint GetPosition() override { return m_position; }
  void BringToFront() override;
  bool IsTransparent() override;
  void SetFocus(bool focus) override;
  bool HasFocus() override;
  Core::IEventProvider& GetFocusEvents() override { return m_focusEvents; }
  // Clamped to [0, 1].
  void SetOpacity(float opacity) override;
  float GetOpacity() override { return static_cast<float>(m_opacity); }
  Core::IEventProvider& GetOpacityEvents() override { return m_opacityEvents; }
  Core::TIArgEventProvider<const IEvent&>& GetEvents() override { return m_allEvents; }
  // IEnable, I2DSize: the size is the content graphics'.
  bool IsEnabled() override { return m_enabled; }
  Core::IEventProvider& GetEnableEvents() override { return m_enableEvents; }
  void Enable(bool enable) override;
  Core::C2DSize GetSize() override { return ContentSize(); }
  Core::IEventProvider& GetSizeEvents() override { return m_sizeEvents; }
  void SetSize(const Core::C2DSize& size) override;
  // IWidgetBase
  void SetAcceptFocus(bool accept) override { m_acceptsFocus = accept; }
  bool AcceptsFocus() override { return m_acceptsFocus; }
  void SetAutoFocus(bool autoFocus) override;
  bool IsAutoFocus() override { return m_mouseTarget.m_autoFocus; }
  bool IsMouseOver() override { return m_mouseTarget.m_mouseOver; }
  bool HasMouseCapture() override;
  // Inside the widget's rectangle where the content is opaque; children are not asked.
  bool HitTest(const Core::C2DPoint& point) override;
  // Counted with the input manager, which bridges them to the host's drag and drop.
  void AddDragSource(IDragDropSource* source) override;
  void RemoveDragSource(IDragDropSource* source) override;
  // The target's types are read once here; they are what the input manager counts.
  void AddDropTarget(IDragDropTarget* target) override;
  void RemoveDropTarget(IDragDropTarget* target) override;
  void Invalidate(const Core::C2DRectangle& area) override { InvalidateRect(area, true); }
  void InvalidateAll() override;
  // Keeps a clone (null stays null).
  void SetCursor(Graphics::ICursor* cursor) override;
  Graphics::ICursor* GetCursor() override { return m_cursor.get(); }
  IWidget* GetParentWidget() override;
  // The origin in the host widget's client coordinates.
  Core::C2DPoint GetPositionInWindow() override;
  Core::IEventProvider& GetBroadcastEventsB() override { return m_broadcastB; }
  // ILightWidget
  IInputManager* GetInputManager() override;
  void SetParent(ILightWidget* parent, int ownership, ILightWidget* sibling) override;
  void SetHost(IWidget* host, IInputManager* inputManager) override;
  Core::C2DPoint GetScreenPosition() override;
  Core::IEventProvider& GetBroadcastEventsA() override { return m_broadcastA; }
  void BroadcastA() override;
  void BroadcastB() override;
  ILightWidget* GetParent() override { return m_parent; }
  void AddChild(ILightWidget* child, int ownership, ILightWidget* sibling) override;
  int RemoveChild(ILightWidget* child) override;
  // The children leave the tree (their parent link cleared, forgotten by the input
  // manager); owned ones are deleted.
  void RemoveAllChildren() override;
  ILightWidgetIterator* GetChildren() override;
  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  IKeyboardTarget* GetKeyboardTarget() override { return &m_keyboardTarget; }
  IMouseTarget* GetMouseTarget() override { return &m_mouseTarget; }
  IDragDropSource* GetDragSourceAt(const Core::C2DPoint& point) override;
  IDragDropTarget* GetDropTargetAt(const Core::C2DPoint& point) override;
  Core::TIConstValue<EWidgetState>& GetStateValue() override { return m_state; }
  void SetOffscreenBuffering(bool on) override { m_graphics.SetOffscreenBuffering(on); }
  bool IsOffscreenBuffering() override { return m_graphics.IsOffscreenBuffering(); }
  void SetDrawMode(int mode) override;
  int GetDrawMode() override { return m_drawMode; }

  std::size_t GetChildCount() const noexcept { return m_children.size(); }
  ILightWidget* GetChild(std::size_t index) const noexcept { return m_children[index]->Get(); }

  // Draws the widget and its subtree: content, then each shown child clipped to its
  // rectangle, with the widget's opacity and draw mode; composes through a bitmap
  // where the target cannot take them directly, and keeps that bitmap as a cache
  // when offscreen buffering is on.
  class CRecursiveGraphics : public virtual Graphics::I2DGraphics {
   public:
    explicit CRecursiveGraphics(CLightWidget& owner);
    CRecursiveGraphics(const CRecursiveGraphics&) = delete;
    CRecursiveGraphics& operator=(const CRecursiveGraphics&) = delete;
    ~CRecursiveGraphics() override;

    void Draw(Graphics::IDrawSurface& surface) override;
    bool IsOpaque(const Core::C2DPoint& point) override;
    // Offered by a host: taken when the subtree is cached or is the content alone.
    bool SetOpacity(double opacity) override;
    Core::C2DSize GetSize() override { return m_owner.ContentSize(); }
    Core::IEventProvider& GetSizeEvents() override;
    void SetSize(const Core::C2DSize& size) override;
    Core::TIArgEventProvider<const Core::C2DRectangle&>& GetInvalidateEvents() override {
      return m_invalidate;
    }
    bool IsTransparent() override;
    // Cuts the areas of fully opaque content in the subtree out of the clip.
    void ExcludeOpaqueArea(Graphics::IDrawSurface& surface, const Core::C2DPoint& origin,
                           const Core::C2DRectangle& clip) override;

    void SetOffscreenBuffering(bool on);
    bool IsOffscreenBuffering() const noexcept { return m_offscreen; }
    // The composition bitmap (null before the first composition); for inspection.
    const Graphics::IBitmap* GetCachedBitmap() const noexcept { return m_bitmap.get(); }
    // A child moved, was resized, shown or hidden, came or went: the kept boxes are read again.
    void ForgetChildBoxes() noexcept { m_boxesValid = false; }

   private:
    // Where each child lies, kept between drawings: a small repaint in a wide tree would
    // otherwise ask every child for its place, size and visibility twice.
    struct ChildBox {
      ILightWidget* child;
      Core::C2DPoint at;
      Core::C2DSize size;
      bool shown;
      // Not a connected light widget: its changes are not reported, so it is asked each time.
      bool live;
    };
    // Inline: a repaint of a small area walks every child of a wide tree (the editor's root
    // holds some ninety) to find the few inside it.
    const std::vector<ChildBox>& ChildBoxes() { return m_boxesValid ? m_boxes : ReadChildBoxes(); }
    ChildBox BoxAt(std::size_t index) {
      const ChildBox& box = ChildBoxes()[index];
      return box.live ? LiveBox(box.child) : box;
    }
    const std::vector<ChildBox>& ReadChildBoxes();
    static ChildBox LiveBox(ILightWidget* child);

    void OnContentRedraw(const Core::C2DRectangle& rect);
    void Compose(Graphics::IDrawSurface& surface, double opacity);
    void DrawContentAndChildren(Graphics::IDrawSurface& surface);
    // The opaque parts of the children from first on, within clip, taken out of the clip.
    void ExcludeChildren(Graphics::IDrawSurface& surface, const Core::C2DPoint& offset,
                         const Core::C2DRectangle& clip, std::size_t first = 0);

    CLightWidget& m_owner;
    Core::TArgEventProvider<const Core::C2DRectangle&> m_invalidate;
    Core::TArgCommand<CRecursiveGraphics, const Core::C2DRectangle&> m_redraw{
        this, &CRecursiveGraphics::OnContentRedraw};
    bool m_offscreen = false;
    std::unique_ptr<Graphics::CDIBBitmap> m_bitmap;
    bool m_dirty = true;
    Core::CEventProvider m_noSizeEvents;
    std::vector<ChildBox> m_boxes;
    bool m_boxesValid = false;
  };

  // The widget's own mouse target: keeps the mouse-over state, passes the event to
  // the handler and publishes it.
  class CLightMouseTarget : public IMouseTarget {
   public:
    explicit CLightMouseTarget(CLightWidget& owner) noexcept : m_owner(owner) {}
    void OnMouseMove(const IMouseEvent& e) override;
    bool OnMouseDrag(const IMouseEvent& e) override;
    void OnLeftButtonDown(const IMouseEvent& e) override { ButtonDown(e, &IMouseTarget::OnLeftButtonDown); }
    void OnLeftButtonUp(const IMouseEvent& e) override { ButtonUp(e, &IMouseTarget::OnLeftButtonUp); }
    void OnLeftClick(const IMouseEvent& e) override { ButtonUp(e, &IMouseTarget::OnLeftClick); }
    void OnLeftDoubleClick(const IMouseEvent& e) override;
    void OnRightButtonDown(const IMouseEvent& e) override { ButtonDown(e, &IMouseTarget::OnRightButtonDown); }
    void OnRightButtonUp(const IMouseEvent& e) override { ButtonUp(e, &IMouseTarget::OnRightButtonUp); }
    void OnRightClick(const IMouseEvent& e) override { HandlerThenAll(e, &IMouseTarget::OnRightClick); }
    void OnRightDoubleClick(const IMouseEvent& e) override {
      m_mouseOver = true;
      m_owner.UpdateWidgetState();
      HandlerThenAll(e, &IMouseTarget::OnRightDoubleClick);
    }
    void OnMouseWheel(const IMouseWheelEvent& e) override;
    void OnMouseHover(const IMouseEvent& e) override;
    void OnMouseEnter(const IMouseEvent& e) override;
    void OnMouseLeave(const IMouseEvent& e) override;

   private:
    friend class CLightWidget;
    using Handler = void (IMouseTarget::*)(const IMouseEvent&);
    void ButtonDown(const IMouseEvent& e, Handler handler);
    void ButtonUp(const IMouseEvent& e, Handler handler);
    // False when the widget was destroyed by the call.
    bool HandlerThenAll(const IMouseEvent& e, Handler handler);
    CLightWidget& m_owner;
    bool m_mouseOver = false;
    bool m_autoFocus = false;
  };

  class CLightKeyboardTarget : public IKeyboardTarget {
   public:
    explicit CLightKeyboardTarget(CLightWidget& owner) noexcept : m_owner(owner) {}
    void OnKeyDown(const IKeyEvent& e) override;
    void OnKeyUp(const IKeyEvent& e) override;
    void OnHotKey(const IHotKeyEvent& e) override;
    // The handler's answer, else whether a key listener's filter takes the key.
    bool HandlesKey(const IKeyEvent& e) override;
    void OnFocusGained(const IEvent& e) override { FocusChanged(e, &IKeyboardTarget::OnFocusGained); }
    void OnFocusLost(const IEvent& e) override { FocusChanged(e, &IKeyboardTarget::OnFocusLost); }

   private:
    void FocusChanged(const IEvent& e, void (IKeyboardTarget::*handler)(const IEvent&));
    CLightWidget& m_owner;
  };

 protected:
  CKeyboardTarget m_keyboardHandler;
  CMouseTarget m_mouseHandler;

 private:
  using Holder = Core::TOwnership<ILightWidget>;

  // The content graphics while they exist (null once a derived destructor began).
  Graphics::I2DGraphics* Content();
  Core::C2DSize ContentSize();
  Core::C2DRectangle ChildRectangle(ILightWidget* child);
  // The widget and every descendant leave the input manager's focus, capture, hover.
  void ForgetSubtree(IInputManager* manager);
  // Moves the drag source and drop type counts of the widget and its subtree from
  // the manager they were counted with to the current one.
  void UpdateRegistrations();
  int FindChild(ILightWidget* child) const;
  // The parent's kept child boxes no longer hold for this widget.
  void ForgetBoxInParent();

  std::vector<std::unique_ptr<Holder>> m_children;
  bool m_shown = true;
  bool m_enabled = true;
  Core::C2DPoint m_position;
  double m_opacity = 1.0;
  int m_drawMode = 2;
  Core::TValue<EWidgetState, Core::CEventProvider> m_state{kNormal};
  std::unique_ptr<Graphics::ICursor> m_cursor;
  ILightWidget* m_parent = nullptr;
  IWidget* m_host = nullptr;
  IInputManager* m_inputManager = nullptr;
  Core::CEventProvider m_showEvents, m_enableEvents, m_positionEvents, m_contentChangedEvents;
  Core::TArgEventProvider<const Core::C2DRectangle&> m_redrawEvents;
  Core::CEventProvider m_sizeEvents, m_focusEvents, m_opacityEvents, m_broadcastB, m_broadcastA;
  Core::TArgEventProvider<const IEvent&> m_allEvents;
  CLightMouseTarget m_mouseTarget{*this};
  CLightKeyboardTarget m_keyboardTarget{*this};
  CRecursiveGraphics m_graphics{*this};
  bool m_acceptsFocus = true;
  Core::TArgCommand<IWidgetBase, const Core::C2DRectangle&> m_invalidateCommand{this,
                                                                                &IWidgetBase::Invalidate};
  Core::TCommand<CLightWidget> m_contentSizeCommand{this, &CLightWidget::OnContentSizeChanged};
  Core::C2DSize m_lastContentSize;
  struct CDropEntry {
    IDragDropTarget* target;
    std::vector<std::string> types;
  };
  std::vector<IDragDropSource*> m_dragSources;
  std::vector<CDropEntry> m_dropTargets;
  // The manager that counts this widget's sources and types; the targets may be gone
  // when the widget leaves it, so their types are never asked again.
  IInputManager* m_registeredWith = nullptr;
  bool m_changingChildren = false;
  bool m_connected = false;
  bool m_contentGone = false;
  // Cleared when the widget is destroyed; input handling that may delete it holds a copy.
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace Wexel::GUI
