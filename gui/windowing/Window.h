// Window objects: the framework's model of one top-level native window. The
// object keeps its state (title, position, size, shown, enabled, opacity,
// content) with or without a native window, creates the window on demand, pushes
// its state to it, turns its messages into events, and carries the window's
// timers and thread invoker. Objects outlive their native windows.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "core/Command.h"
#include "core/EventProvider.h"
#include "core/Ownership.h"
#include "gui/windowing/DefaultButtonManager.h"
#include "gui/windowing/FunctionCommand.h"
#include "gui/windowing/HandleTimers.h"
#include "gui/windowing/NativeTargets.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "gui/windowing/NativeWindowRegistry.h"
#include "gui/windowing/WidgetInterfaces.h"
#include "gui/windowing/WindowThreadInvoker.h"

namespace Wexel::GUI {

class CGuiLoop;

class IWindow : public virtual IObject, public virtual ISystemObject {
 public:
  virtual NativeHandle GetHandle() = 0;
  // There is no way back from top-most.
  virtual void SetTopMost() = 0;
  // Notified when the window is destroyed after the user closed it.
  virtual Core::IEventProvider& GetClosedByUserEvents() = 0;
  virtual Core::IEventProvider& GetMoveEvents() = 0;
  virtual void SetTitle(const char* title) = 0;
  virtual const char* GetTitle() = 0;
  virtual IWidget* GetContent() = 0;
  virtual void SetContent(IWidget* content, bool own) = 0;
  virtual CDefaultButtonManager* GetDefaultButtonManager() = 0;
  virtual void SetEscapeCloses(bool on) = 0;
  virtual void SetOwner(NativeHandle owner) = 0;
  // Serves the thread's events until EndModalLoop or the window is gone.
  virtual void RunModalLoop(bool disableOwner) = 0;
  virtual void EndModalLoop() = 0;
  // A modal window keeps its owner disabled.
  virtual void SetModal(bool modal) = 0;
};

class IChildCreate {
 public:
  // Owned by the widget's or window's own native window.
  virtual bool CreateOwnedByHandle(IWidget* widget) = 0;
  // Owned by the object's top-level window.
  virtual bool CreateOwnedByWidget(IObject* object) = 0;
  // Owned by the native widget that hosts a light widget; nothing without one.
  virtual bool CreateOwnedByParentWidget(IWidgetBase* lightWidget) = 0;
  virtual ~IChildCreate() = default;
};

class ICreatableWindow : public virtual IWindow, public virtual IChildCreate {
 public:
  // Creates the native window owned by the parent (none: no owner).
  virtual bool Create(NativeHandle parent) = 0;
};

// The state and the operations that act directly on the native window.
class CWindowRoot : public virtual IWindow, public virtual IWindowProc {
 public:
  CWindowRoot();
  ~CWindowRoot() override;

  virtual void SetHideOnClose(bool on) { m_hideOnClose = on; }
  virtual Core::IEventProvider& GetDeleteEvents() { return m_deleteEvents; }

  // IObject
  NativeHandle GetWindow() override;
  bool IsShown() override { return m_shown; }
  bool IsVisible() override;
  Core::IEventProvider& GetShowEvents() override { return m_showEvents; }
  void SetPosition(const Core::C2DPoint& position) override;
  void Move(const Core::C2DPoint& offset) override;
  Core::C2DPoint GetPosition() override;
  void BringToFront() override;
  bool IsTransparent() override;
  void SetFocus(bool focus) override;
  bool HasFocus() override;
  Core::IEventProvider& GetFocusEvents() override { return m_focusEvents; }
  void SetOpacity(float opacity) override;
  float GetOpacity() override { return m_opacity; }
  Core::IEventProvider& GetOpacityEvents() override { return m_opacityEvents; }
  Core::TIArgEventProvider<const IEvent&>& GetEvents() override { return m_rawEvents; }
  // IEnable, I2DSize
  bool IsEnabled() override { return m_enabled; }
  Core::IEventProvider& GetEnableEvents() override { return m_enableEvents; }
  Core::C2DSize GetSize() override;
  Core::IEventProvider& GetSizeEvents() override { return m_sizeEvents; }
  void SetSize(const Core::C2DSize& size) override;
  // ISystemObject
  void Destroy() override;
  Core::IEventProvider& GetCreatedEvents() override { return m_createdEvents; }
  Core::IEventProvider& GetDestroyedEvents() override { return m_destroyedEvents; }
  bool IsCreated() override { return m_handle != 0; }
  Core::C2DSize GetClientSize() override;
  Core::C2DRectangle GetClientArea() override;
  void SendNativeMessage(INativeEvent& event) override;
  // IWindow
  NativeHandle GetHandle() override { return m_handle; }
  void SetTopMost() override;
  Core::IEventProvider& GetClosedByUserEvents() override { return m_closedByUserEvents; }
  Core::IEventProvider& GetMoveEvents() override { return m_moveEvents; }
  void SetTitle(const char* title) override;
  const char* GetTitle() override;
  CDefaultButtonManager* GetDefaultButtonManager() override { return &m_defaultButtons; }
  void SetEscapeCloses(bool on) override { m_escapeCloses = on; }
  void SetOwner(NativeHandle owner) override;

 protected:
  NativeHandle m_handle = 0;
  Core::CEventProvider m_createdEvents, m_destroyedEvents, m_deleteEvents, m_sizeEvents, m_focusEvents,
      m_opacityEvents, m_enableEvents, m_showEvents, m_closedByUserEvents, m_moveEvents;
  Core::TArgEventProvider<const IEvent&> m_rawEvents;
  std::string m_title;
  bool m_enabled = true;
  Core::C2DSize m_size;
  bool m_shown = true;
  Core::C2DPoint m_position;
  float m_opacity = 1.0f;
  Core::TOwnership<IWidget> m_content;
  Core::TCommand<CWindowRoot> m_contentResize{this, &CWindowRoot::OnContentResized};
  CDefaultButtonManager m_defaultButtons;
  bool m_escapeCloses = false;
  bool m_closedByUser = false;
  bool m_hideOnClose = false;
  // False once the object is being destroyed; loops that may outlive it hold it.
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

  void OnContentResized();
};

// Message pipeline, timers, thread invoker, modal loop, content, and show and
// enable carried out on the window's thread.
class CWindowBase : public CWindowRoot, public INativeWindowSink {
 public:
  CWindowBase();
  ~CWindowBase() override;

  // The window's own default handling of a message.
  virtual void DefaultProcess(INativeEvent& event);
  // Pre-handling, default processing, notification; the answer is the event's result.
  virtual void HandleMessage(INativeEvent& event);

  void Show(bool show) override;
  void Enable(bool enable) override;
  System::ITimerProvider* GetTimerProvider() override { return &m_timers; }
  System::IThreadInvoker* GetThreadInvoker() override { return &m_invoker; }
  IWidget* GetContent() override { return m_content.Get(); }
  void SetContent(IWidget* content, bool own) override;
  void RunModalLoop(bool disableOwner) override;
  void EndModalLoop() override;
  void SetModal(bool modal) override;
  bool IsModal() const noexcept { return m_modal; }
  bool IsModalLoopRunning() const noexcept { return m_modalLoopRunning.load(); }
  // The keyboard comes to the window each time it is mapped: without a window manager nobody
  // else gives it. When the window goes (or is hidden) with the keyboard, the window that had
  // it before gets it back.
  void SetTakesKeyboardWhenShown(bool take) noexcept { m_takesKeyboard = take; }
  // Takes the keyboard now (a window already on screen), remembering where it was.
  void TakeKeyboard();

  // IWindowProc: the module's default window procedure (Close destroys).
  void WindowProc(INativeEvent& event) override;
  // INativeWindowSink
  void OnNativeMessage(INativeEvent& event) override;

 protected:
  void Attach(NativeHandle handle);
  void Detach();
  // Runs the function on the window's thread at its next round.
  void PostToWindowThread(std::function<void(NativeHandle)> function);

 private:
  bool PreHandle(INativeEvent& event, Core::CEventProvider*& extra);
  void Notify(INativeEvent& event, Core::CEventProvider* extra);
  void DisconnectContent();
  void GiveKeyboardBack();

  CHandleTimers m_timers{m_handle};
  CWindowThreadInvoker m_invoker;
  bool m_contentConnected = false;
  std::atomic<bool> m_modalLoopRunning{false};
  bool m_modal = false;
  bool m_takesKeyboard = false;
  NativeHandle m_keyboardBefore = 0;
};

// Feeds the events target and the keyboard target, and creates the native window
// as a dialog, frame or generic window.
class CWindow : public CWindowBase, public virtual ICreatableWindow {
 public:
  CWindow();
  ~CWindow() override;

  bool CreateOwnedByParentWidget(IWidgetBase* lightWidget) override;
  bool CreateOwnedByHandle(IWidget* widget) override;
  bool CreateOwnedByWidget(IObject* object) override;
  virtual IWidgetEventsTarget* GetEventsTarget();
  virtual IKeyboardTarget* GetKeyboardTarget();

  void DefaultProcess(INativeEvent& event) override;

  // Generic window flags.
  enum : std::uint32_t {
    kCloseBox = 0x01,
    kMinimizeBox = 0x02,
    kMaximizeBox = 0x04,
    kBorderless = 0x08,
    kSysMenu = 0x10,
    kTitleBar = 0x20,
    kFloating = 0x40,
    kResizable = 0x80,
  };

  bool CreateDialogWindow(NativeHandle parent, std::uint32_t extraStyle);
  bool CreateFrameWindow(NativeHandle parent, std::uint32_t extraStyle, std::uint32_t exStyle);
  bool CreateToolFrameWindow(NativeHandle parent);
  bool CreateGenericWindow(NativeHandle parent, std::uint32_t flags);
  // An undecorated pop-up at the window's position (screen coordinates) over the
  // owner (a window or widget handle, ours or another program's).
  bool CreatePopupWindow(NativeHandle owner, PopupKind kind);

  // Moves the focus to the next (Shift: previous) tab stop among the children.
  void FocusNextTabStop(bool backwards);

 protected:
  class CDefaultEventsTarget : public IWidgetEventsTarget {
   public:
    void OnSize(const ISizeEvent&) override {}
    void OnMove(const IPositionEvent&) override {}
    void OnEnable(const IEnableEvent&) override {}
    void OnOtherEvent(const IEvent&) override {}
    bool OnCreate(const IWindowCreateEvent&) override { return true; }
    void OnDestroy(const IEvent&) override {}
    void OnWidgetEvent(const IEvent&) override {}
  };
  class CDefaultKeyboardTarget : public IKeyboardTarget {
   public:
    void OnKeyDown(const IKeyEvent&) override {}
    void OnKeyUp(const IKeyEvent&) override {}
    void OnHotKey(const IHotKeyEvent&) override {}
    bool HandlesKey(const IKeyEvent&) override { return false; }
    void OnFocusGained(const IEvent&) override {}
    void OnFocusLost(const IEvent&) override {}
  };

 private:
  bool CreateWith(NativeHandle parent, const std::string& classSuffix, std::uint32_t classStyle,
                  std::uint32_t style, std::uint32_t exStyle, PopupKind popup = PopupKind::NotPopup);
  void HandleKey(INativeEvent& event);
  void HandleKeyUp(INativeEvent& event);
  // Hands a key the window does not want to its owner window.
  void ForwardToOwner(INativeEvent& event);

  // Both hand what they get to the window procedure.
  CNativeWidgetEventsHandler m_eventsHandler{*this};
  CNativeKeyboardTarget m_keyboardTarget{*this};
};

// A hidden frame window that marks its native window as a null window: an
// editor can be built and measured inside it before a host gives a parent.
class CNullWindow : public CWindow, public CWidgetEventsTarget {
 public:
  CNullWindow();
  bool Create(NativeHandle parent) override;
  IWidgetEventsTarget* GetEventsTarget() override { return this; }
  bool OnCreate(const IWindowCreateEvent& event) override;

 private:
  // The window's own native events handler takes what the null-window part passes on.
};

// The window object attached to a native window, or null.
IWindow* GetWindowInterface(NativeHandle handle);

}  // namespace Wexel::GUI
