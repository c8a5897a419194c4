// Events: views over one native message, valid only during the call that passes
// them; receivers never keep them.
#pragma once

#include <cstdint>

#include "core/Geometry2D.h"
#include "gui/windowing/NativeTypes.h"

namespace Wexel::GUI {

class INativeEvent;

class IEvent {
 public:
  virtual INativeEvent& GetNativeEvent() const = 0;
  virtual ~IEvent() = default;
};

class INativeEvent {
 public:
  virtual std::uint32_t GetMessage() const = 0;
  virtual std::uintptr_t GetWParam() const = 0;
  virtual std::intptr_t GetLParam() const = 0;
  virtual NativeHandle GetWindowHandle() const = 0;
  virtual std::intptr_t GetResult() const = 0;
  virtual void SetResult(std::intptr_t result) = 0;
  virtual ~INativeEvent() = default;
};

// Key codes; the names are the words skins use for keys (GetKeyName).
namespace Key {
constexpr int Character = 0;
constexpr int Enter = 1;
constexpr int Space = 2;
constexpr int Tab = 3;
constexpr int Esc = 4;
constexpr int Shift = 5;
constexpr int Alt = 6;
constexpr int Cmd = 7;
constexpr int Ctrl = 8;
constexpr int ArrowUp = 9;
constexpr int ArrowDown = 10;
constexpr int ArrowLeft = 11;
constexpr int ArrowRight = 12;
constexpr int PgUp = 13;
constexpr int PgDn = 14;
constexpr int Insert = 15;
constexpr int Delete = 16;
constexpr int Backspace = 17;
constexpr int F1 = 18;
constexpr int F20 = 37;
constexpr int Unknown = 38;
}  // namespace Key

// Modifier indexes of IsModifierDown.
namespace Modifier {
constexpr int Alt = 0;
constexpr int Shift = 1;
constexpr int Cmd = 2;
constexpr int Control = 3;
}  // namespace Modifier

// The key code of an X keysym.
int TranslateKeySym(unsigned long keysym) noexcept;
// The Unicode character a keysym stands for (Latin-1 and the Unicode keysym
// range); 0 for keys that make none.
std::uint32_t KeySymToCharacter(unsigned long keysym) noexcept;
// "Enter", "F13", ...; "unknown" for codes outside the table.
const char* GetKeyName(int key) noexcept;

class IKeyEvent : public virtual IEvent {
 public:
  virtual int GetKey() const = 0;
  // The character's low byte; 0xFF for a key message.
  virtual unsigned GetChar() const = 0;
  // The character as UTF-8 (held by the event); null for a key message.
  virtual const char* GetText() const = 0;
  virtual bool IsModifierDown(int modifier) const = 0;
  virtual int GetRepeatCount() const = 0;
};

class IHotKeyEvent : public virtual IEvent {
 public:
  virtual int GetKey() const = 0;
  virtual int GetModifiers() const = 0;
};

class IPositionEvent : public virtual IEvent {
 public:
  virtual Core::C2DPoint GetPosition() const = 0;
};

class IMouseEvent : public virtual IPositionEvent {
 public:
  virtual bool IsModifierDown(int modifier) const = 0;
  virtual bool IsButtonDown(int button) const = 0;
  virtual bool IsAnyButtonDown() const = 0;
};

class IMouseWheelEvent : public virtual IEvent {
 public:
  virtual int GetWheelDelta() const = 0;
  virtual bool IsModifierDown(int modifier) const = 0;
};

class ISizeEvent : public virtual IEvent {
 public:
  virtual Core::C2DSize GetSize() const = 0;
};

class IWindowCreateEvent : public virtual IEvent {
 public:
  virtual Core::C2DRectangle GetRect() const = 0;
};

class IEnableEvent : public virtual IEvent {
 public:
  virtual bool IsEnabled() const = 0;
};

// Packing of message parameters, shared by the producers and the decoders.
// Positions and sizes: signed 16-bit x (low) and y (high) in the low 32 bits.
constexpr std::intptr_t PackPoint(int x, int y) noexcept {
  return static_cast<std::intptr_t>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(x))) |
                                    (static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16));
}
constexpr int LowWord(std::intptr_t v) noexcept { return static_cast<std::int16_t>(v & 0xFFFF); }
constexpr int HighWord(std::intptr_t v) noexcept { return static_cast<std::int16_t>((v >> 16) & 0xFFFF); }
// Key messages: wParam the keysym (a Unicode code point for Char); lParam the
// repeat count in the low 16 bits and, when bit 48 is set, the X modifier state
// of the event in bits 32 to 47.
constexpr std::intptr_t kKeyStateValid = std::intptr_t{1} << 48;
constexpr std::intptr_t PackKeyParam(int repeat, unsigned state) noexcept {
  return static_cast<std::intptr_t>(repeat & 0xFFFF) | (static_cast<std::intptr_t>(state & 0xFFFF) << 32) |
         kKeyStateValid;
}
// Mouse button flags of mouse messages' wParam.
namespace MouseKey {
constexpr std::uintptr_t Left = 0x0001;
constexpr std::uintptr_t Right = 0x0002;
constexpr std::uintptr_t Shift = 0x0004;
constexpr std::uintptr_t Control = 0x0008;
constexpr std::uintptr_t Middle = 0x0010;
constexpr std::uintptr_t X1 = 0x0020;
constexpr std::uintptr_t X2 = 0x0040;
}  // namespace MouseKey
constexpr int kWheelDelta = 120;

// The raw message; the result starts at 0.
class CNativeEvent : public virtual IEvent, public virtual INativeEvent {
 public:
  CNativeEvent(NativeHandle window, std::uint32_t message, std::uintptr_t wParam,
               std::intptr_t lParam) noexcept
      : m_window(window), m_message(message), m_wParam(wParam), m_lParam(lParam) {}
  explicit CNativeEvent(const INativeEvent& other) noexcept
      : CNativeEvent(other.GetWindowHandle(), other.GetMessage(), other.GetWParam(), other.GetLParam()) {}

  INativeEvent& GetNativeEvent() const override { return const_cast<CNativeEvent&>(*this); }
  std::uint32_t GetMessage() const override { return m_message; }
  std::uintptr_t GetWParam() const override { return m_wParam; }
  std::intptr_t GetLParam() const override { return m_lParam; }
  NativeHandle GetWindowHandle() const override { return m_window; }
  std::intptr_t GetResult() const override { return m_result; }
  void SetResult(std::intptr_t result) override { m_result = result; }

 private:
  NativeHandle m_window;
  std::uint32_t m_message;
  std::uintptr_t m_wParam;
  std::intptr_t m_lParam;
  std::intptr_t m_result = 0;
};

// Base of the typed views: holds the native event (not owned).
class CTypedEventBase : public virtual IEvent {
 public:
  explicit CTypedEventBase(INativeEvent& event) noexcept : m_event(event) {}
  INativeEvent& GetNativeEvent() const override { return m_event; }

 protected:
  INativeEvent& m_event;
};

class CKeyEvent : public CTypedEventBase, public virtual IKeyEvent {
 public:
  explicit CKeyEvent(INativeEvent& event) noexcept : CTypedEventBase(event) {}
  int GetKey() const override;
  unsigned GetChar() const override;
  const char* GetText() const override;
  bool IsModifierDown(int modifier) const override;
  int GetRepeatCount() const override { return static_cast<int>(m_event.GetLParam() & 0xFFFF); }

 private:
  mutable char m_text[5] = {};
};

class CHotKeyEvent : public CTypedEventBase, public virtual IHotKeyEvent {
 public:
  explicit CHotKeyEvent(INativeEvent& event) noexcept : CTypedEventBase(event) {}
  int GetKey() const override { return static_cast<int>((m_event.GetLParam() >> 16) & 0xFFFF); }
  int GetModifiers() const override { return static_cast<int>(m_event.GetLParam() & 0xFFFF); }
};

class CPositionEvent : public CTypedEventBase, public virtual IPositionEvent {
 public:
  explicit CPositionEvent(INativeEvent& event, Core::C2DPoint offset = {}) noexcept
      : CTypedEventBase(event), m_offset(offset) {}
  Core::C2DPoint GetPosition() const override {
    return {LowWord(m_event.GetLParam()) + m_offset.x, HighWord(m_event.GetLParam()) + m_offset.y};
  }
  void SetOffset(Core::C2DPoint offset) noexcept { m_offset = offset; }

 private:
  Core::C2DPoint m_offset;
};

class CMouseEvent : public CPositionEvent, public virtual IMouseEvent {
 public:
  using CPositionEvent::CPositionEvent;
  Core::C2DPoint GetPosition() const override { return CPositionEvent::GetPosition(); }
  bool IsModifierDown(int modifier) const override;
  bool IsButtonDown(int button) const override;
  bool IsAnyButtonDown() const override { return (m_event.GetWParam() & 0x0073) != 0; }
};

class CMouseWheelEvent : public CTypedEventBase, public virtual IMouseWheelEvent {
 public:
  explicit CMouseWheelEvent(INativeEvent& event) noexcept : CTypedEventBase(event) {}
  // Whole notches, truncated toward zero.
  int GetWheelDelta() const override {
    return static_cast<std::int16_t>((m_event.GetWParam() >> 16) & 0xFFFF) / kWheelDelta;
  }
  bool IsModifierDown(int modifier) const override;
};

class CSizeEvent : public CTypedEventBase, public virtual ISizeEvent {
 public:
  explicit CSizeEvent(INativeEvent& event) noexcept : CTypedEventBase(event) {}
  Core::C2DSize GetSize() const override {
    return {LowWord(m_event.GetLParam()), HighWord(m_event.GetLParam())};
  }
};

class CEnableEvent : public CTypedEventBase, public virtual IEnableEvent {
 public:
  explicit CEnableEvent(INativeEvent& event) noexcept : CTypedEventBase(event) {}
  bool IsEnabled() const override { return m_event.GetWParam() == 1; }
};

// lParam points to the C2DRectangle being created.
class COpenEvent : public CTypedEventBase, public virtual IWindowCreateEvent {
 public:
  explicit COpenEvent(INativeEvent& event) noexcept : CTypedEventBase(event) {}
  Core::C2DRectangle GetRect() const override {
    const auto* rect = reinterpret_cast<const Core::C2DRectangle*>(m_event.GetLParam());
    return rect != nullptr ? *rect : Core::C2DRectangle{};
  }
};

// Writes the code point as UTF-8 and a terminator; returns the byte count (0 for
// a value that is no character).
int EncodeUtf8(std::uint32_t codePoint, char out[5]) noexcept;

// Receivers of window notifications.
class IWidgetBaseEventsTarget {
 public:
  virtual void OnSize(const ISizeEvent& event) = 0;
  virtual void OnMove(const IPositionEvent& event) = 0;
  virtual void OnEnable(const IEnableEvent& event) = 0;
  virtual void OnOtherEvent(const IEvent& event) = 0;
  virtual ~IWidgetBaseEventsTarget() = default;
};

class IWidgetEventsTarget : public virtual IWidgetBaseEventsTarget {
 public:
  // False aborts the creation.
  virtual bool OnCreate(const IWindowCreateEvent& event) = 0;
  virtual void OnDestroy(const IEvent& event) = 0;
  virtual void OnWidgetEvent(const IEvent& event) = 0;
};

class IKeyboardTarget {
 public:
  virtual void OnKeyDown(const IKeyEvent& event) = 0;
  virtual void OnKeyUp(const IKeyEvent& event) = 0;
  virtual void OnHotKey(const IHotKeyEvent& event) = 0;
  virtual bool HandlesKey(const IKeyEvent& event) = 0;
  virtual void OnFocusGained(const IEvent& event) = 0;
  virtual void OnFocusLost(const IEvent& event) = 0;
  virtual ~IKeyboardTarget() = default;
};

// Forwards every notification to its owner.
class CWidgetEventsTarget : public virtual IWidgetEventsTarget {
 public:
  explicit CWidgetEventsTarget(IWidgetEventsTarget* owner) noexcept : m_owner(owner) {}
  void OnSize(const ISizeEvent& e) override { m_owner->OnSize(e); }
  void OnMove(const IPositionEvent& e) override { m_owner->OnMove(e); }
  void OnEnable(const IEnableEvent& e) override { m_owner->OnEnable(e); }
  void OnOtherEvent(const IEvent& e) override { m_owner->OnOtherEvent(e); }
  bool OnCreate(const IWindowCreateEvent& e) override { return m_owner->OnCreate(e); }
  void OnDestroy(const IEvent& e) override { m_owner->OnDestroy(e); }
  void OnWidgetEvent(const IEvent& e) override { m_owner->OnWidgetEvent(e); }

 private:
  IWidgetEventsTarget* m_owner;
};

}  // namespace Wexel::GUI
