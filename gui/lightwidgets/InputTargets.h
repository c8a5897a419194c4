// Input targets that pass every call on to another target, and the events the
// light-widget input routing makes itself.
#pragma once

#include "gui/windowing/Widget.h"

namespace Wexel::GUI {

// Forwards to a delegate (null: does nothing; a drag is then not consumed).
class CMouseTarget : public IMouseTarget {
 public:
  explicit CMouseTarget(IMouseTarget* delegate = nullptr) noexcept : m_delegate(delegate) {}
  void SetDelegate(IMouseTarget* delegate) noexcept { m_delegate = delegate; }

  void OnMouseMove(const IMouseEvent& e) override {
    if (m_delegate) m_delegate->OnMouseMove(e);
  }
  bool OnMouseDrag(const IMouseEvent& e) override { return m_delegate && m_delegate->OnMouseDrag(e); }
  void OnLeftButtonDown(const IMouseEvent& e) override {
    if (m_delegate) m_delegate->OnLeftButtonDown(e);
  }
  void OnLeftButtonUp(const IMouseEvent& e) override {
    if (m_delegate) m_delegate->OnLeftButtonUp(e);
  }
  void OnLeftClick(const IMouseEvent& e) override {
    if (m_delegate) m_delegate->OnLeftClick(e);
  }
  void OnLeftDoubleClick(const IMouseEvent& e) override {
    if (m_delegate) m_delegate->OnLeftDoubleClick(e);
  }
  void OnRightButtonDown(const IMouseEvent& e) override {
    if (m_delegate) m_delegate->OnRightButtonDown(e);
  }
  void OnRightButtonUp(const IMouseEvent& e) override {
    if (m_delegate) m_delegate->OnRightButtonUp(e);
  }
  void OnRightClick(const IMouseEvent& e) override {
    if (m_delegate) m_delegate->OnRightClick(e);
  }
  void OnRightDoubleClick(const IMouseEvent& e) override {
    if (m_delegate) m_delegate->OnRightDoubleClick(e);
  }
  void OnMouseWheel(const IMouseWheelEvent& e) override {
    if (m_delegate) m_delegate->OnMouseWheel(e);
  }
  void OnMouseHover(const IMouseEvent& e) override {
    if (m_delegate) m_delegate->OnMouseHover(e);
  }
  void OnMouseEnter(const IMouseEvent& e) override {
    if (m_delegate) m_delegate->OnMouseEnter(e);
  }
  void OnMouseLeave(const IMouseEvent& e) override {
    if (m_delegate) m_delegate->OnMouseLeave(e);
  }

 private:
  IMouseTarget* m_delegate;
};

// Forwards to an inner target (null: does nothing and handles no key).
class CKeyboardTarget : public IKeyboardTarget {
 public:
  explicit CKeyboardTarget(IKeyboardTarget* inner = nullptr) noexcept : m_inner(inner) {}
  void SetInner(IKeyboardTarget* inner) noexcept { m_inner = inner; }

  void OnKeyDown(const IKeyEvent& e) override {
    if (m_inner) m_inner->OnKeyDown(e);
  }
  void OnKeyUp(const IKeyEvent& e) override {
    if (m_inner) m_inner->OnKeyUp(e);
  }
  void OnHotKey(const IHotKeyEvent& e) override {
    if (m_inner) m_inner->OnHotKey(e);
  }
  bool HandlesKey(const IKeyEvent& e) override { return m_inner && m_inner->HandlesKey(e); }
  void OnFocusGained(const IEvent& e) override {
    if (m_inner) m_inner->OnFocusGained(e);
  }
  void OnFocusLost(const IEvent& e) override {
    if (m_inner) m_inner->OnFocusLost(e);
  }

 private:
  IKeyboardTarget* m_inner;
};

namespace Private {

// An event without a native message (focus changes made by the routing itself):
// everything reads 0 and the result cannot be set.
class CDummyEvent : public virtual IEvent, public virtual INativeEvent {
 public:
  INativeEvent& GetNativeEvent() const override { return const_cast<CDummyEvent&>(*this); }
  std::uint32_t GetMessage() const override { return 0; }
  std::uintptr_t GetWParam() const override { return 0; }
  std::intptr_t GetLParam() const override { return 0; }
  NativeHandle GetWindowHandle() const override { return 0; }
  std::intptr_t GetResult() const override { return 0; }
  void SetResult(std::intptr_t) override {}
};

// A host's mouse event as one light widget sees it: the position moved by the
// offset, everything else the inner event's. The inner event must outlive it.
class CTranslatedMouseEvent : public virtual IMouseEvent {
 public:
  explicit CTranslatedMouseEvent(const IMouseEvent& inner, Core::C2DPoint offset = {}) noexcept
      : m_offset(offset), m_inner(&inner) {}
  CTranslatedMouseEvent(const CTranslatedMouseEvent& other) noexcept
      : IEvent(), IPositionEvent(), IMouseEvent(), m_offset(other.m_offset), m_inner(other.m_inner) {}

  void SetOffset(Core::C2DPoint offset) noexcept { m_offset = offset; }
  Core::C2DPoint GetOffset() const noexcept { return m_offset; }

  INativeEvent& GetNativeEvent() const override { return m_inner->GetNativeEvent(); }
  Core::C2DPoint GetPosition() const override {
    const Core::C2DPoint p = m_inner->GetPosition();
    return {p.x + m_offset.x, p.y + m_offset.y};
  }
  bool IsModifierDown(int modifier) const override { return m_inner->IsModifierDown(modifier); }
  bool IsButtonDown(int button) const override { return m_inner->IsButtonDown(button); }
  bool IsAnyButtonDown() const override { return m_inner->IsAnyButtonDown(); }

 private:
  Core::C2DPoint m_offset;
  const IMouseEvent* m_inner;
};

}  // namespace Private

}  // namespace Wexel::GUI
