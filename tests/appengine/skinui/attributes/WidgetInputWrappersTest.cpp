// The input wrappers over a fake widget: which key events pass the handled-keys list
// and in which order the wrapper's events fire, the buttons mask, moves and wheel steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appengine/skinui/attributes/WidgetInputWrappers.h"
#include "gui/windowing/Events.h"

namespace {

using namespace Wexel;
using AppEngine::CWidgetKeyDownEventsWrapper;
using AppEngine::CWidgetKeyUpEventsWrapper;

// A widget whose input sources the test drives; key events go through a real key
// events manager, which applies the wrappers' filters.
class CFakeWidget : public virtual GUI::IWidgetBase {
 public:
  // The wrappers' tests need the input members of this interface; the others return fixed values
  // or do nothing.
  GUI::NativeHandle GetWindow() override { return {}; }
  void Show(bool) override {}
  bool IsShown() override { return true; }
  bool IsVisible() override { return true; }
  // One provider serves all the notifications that no test raises, so subscribing to them works
  // but nothing ever arrives.
  Core::IEventProvider& GetShowEvents() override { return m_unused; }
  void SetPosition(const Core::C2DPoint&) override {}
  void Move(const Core::C2DPoint&) override {}
  Core::C2DPoint GetPosition() override { return {}; }
  void BringToFront() override {}
  bool IsTransparent() override { return false; }
  void SetFocus(bool) override {}
  bool HasFocus() override { return false; }
  Core::IEventProvider& GetFocusEvents() override { return m_unused; }
  void SetOpacity(float) override {}
  float GetOpacity() override { return 1.0f; }
  Core::IEventProvider& GetOpacityEvents() override { return m_unused; }
  Core::TIArgEventProvider<const GUI::IEvent&>& GetEvents() override { return m_all; }
  bool IsEnabled() override { return true; }
  Core::IEventProvider& GetEnableEvents() override { return m_unused; }
  void Enable(bool) override {}
  void SetSize(const Core::C2DSize&) override {}
  Core::C2DSize GetSize() override { return {}; }
  Core::IEventProvider& GetSizeEvents() override { return m_unused; }
  void SetAcceptFocus(bool) override {}
  bool AcceptsFocus() override { return false; }
  void SetAutoFocus(bool) override {}
  bool IsAutoFocus() override { return false; }
  // Read from a public field, so a test can move the mouse out or take the capture and then notify
  // the over provider.
  bool IsMouseOver() override { return mouseOver; }
  bool HasMouseCapture() override { return capture; }
  bool HitTest(const Core::C2DPoint&) override { return true; }
  Core::TIArgEventProvider<const Core::C2DPoint&>& GetMouseHoverEvents() override { return hover; }
  Core::IEventProvider& GetMouseOverEvents() override { return over; }
  Core::TIArgEventProvider<const Core::C2DPoint&>& GetMouseMoveEvents() override { return moves; }
  Core::TIArgEventProvider<const GUI::IMouseEvent&>& GetMouseButtonEvents() override { return buttons; }
  Core::TIArgEventProvider<const GUI::IMouseEvent&>& GetMouseDoubleClickEvents() override { return doubles; }
  Core::TIArgEventProvider<const GUI::IMouseWheelEvent&>& GetMouseWheelEvents() override { return wheel; }
  void SetMouseSensitive(bool) override {}
  bool IsMouseSensitive() override { return true; }
  // The filter travels with the subscription, so two wrappers on one widget can listen for
  // different keys.
  Core::TIArgEventProvider<const GUI::IKeyEvent&>& GetKeyPressedEvents(
      const GUI::IKeyEventFilter* f) override {
    return pressed.GetEvents(f);
  }
  Core::TIArgEventProvider<const GUI::IKeyEvent&>& GetKeyReleasedEvents(
      const GUI::IKeyEventFilter* f) override {
    return released.GetEvents(f);
  }
  void AddDragSource(GUI::IDragDropSource*) override {}
  void RemoveDragSource(GUI::IDragDropSource*) override {}
  void AddDropTarget(GUI::IDragDropTarget*) override {}
  void RemoveDropTarget(GUI::IDragDropTarget*) override {}
  void Invalidate(const Core::C2DRectangle&) override {}
  void InvalidateAll() override {}
  void SetCursor(Graphics::ICursor*) override {}
  Graphics::ICursor* GetCursor() override { return nullptr; }
  GUI::IWidget* GetParentWidget() override { return nullptr; }
  Core::C2DPoint GetPositionInWindow() override { return {}; }
  Core::IEventProvider& GetBroadcastEventsB() override { return m_unused; }

  // The mouse starts over the widget and without capture; the leaving test changes both.
  bool mouseOver = true;
  bool capture = false;
  Core::TArgEventProvider<const Core::C2DPoint&> hover;
  Core::CEventProvider over;
  Core::TArgEventProvider<const Core::C2DPoint&> moves;
  Core::TArgEventProvider<const GUI::IMouseEvent&> buttons;
  Core::TArgEventProvider<const GUI::IMouseEvent&> doubles;
  Core::TArgEventProvider<const GUI::IMouseWheelEvent&> wheel;
  // Presses and releases have separate managers, so a test can send one kind and see that a
  // wrapper for the other stays quiet.
  GUI::CKeyEventsManager pressed;
  GUI::CKeyEventsManager released;

 private:
  Core::CEventProvider m_unused;
  Core::TArgEventProvider<const GUI::IEvent&> m_all;
};

// A native event with neutral answers, there because the event interfaces must return a reference
// to one.
class CNoNative : public GUI::INativeEvent {
 public:
  std::uint32_t GetMessage() const override { return 0; }
  std::uintptr_t GetWParam() const override { return 0; }
  std::intptr_t GetLParam() const override { return 0; }
  GUI::NativeHandle GetWindowHandle() const override { return {}; }
  std::intptr_t GetResult() const override { return 0; }
  void SetResult(std::intptr_t) override {}
};

class CKey : public GUI::IKeyEvent {
 public:
  CKey(int key, const char* text, int repeat = 1) : m_key(key), m_text(text), m_repeat(repeat) {}
  GUI::INativeEvent& GetNativeEvent() const override { return m_native; }
  int GetKey() const override { return m_key; }
  // As the native layer gives it: the low byte of the character's code point.
  unsigned GetChar() const override {
    // 0xFF stands for a key without text.
    if (!m_text) return 0xFF;
    const auto* t = reinterpret_cast<const unsigned char*>(m_text);
    // Decodes a two-byte UTF-8 character. For C5 A1 the lead byte gives 5 and the second 0x21, so
    // (5 << 6) | 0x21 is 0x161, and its low byte is 0x61, the letter 'a'. The test for t[1] leaves
    // a lone lead byte to the plain return below.
    if ((t[0] & 0xE0) == 0xC0 && t[1]) return (((t[0] & 0x1Fu) << 6) | (t[1] & 0x3Fu)) & 0xFFu;
    return t[0];
  }
  const char* GetText() const override { return m_text; }
  bool IsModifierDown(int) const override { return false; }
  int GetRepeatCount() const override { return m_repeat; }

 private:
  int m_key;
  // Kept as a pointer, so the text must outlive the event.
  const char* m_text;
  int m_repeat;
  // Mutable because the getter is const but has to return a reference that can be changed.
  mutable CNoNative m_native;
};

// A mouse event described by its buttons alone: bit n of the mask is button n, so 3 means that
// buttons 0 and 1 are down.
class CButtons : public GUI::IMouseEvent {
 public:
  explicit CButtons(int mask) : m_mask(mask) {}
  GUI::INativeEvent& GetNativeEvent() const override { return m_native; }
  Core::C2DPoint GetPosition() const override { return {}; }
  bool IsModifierDown(int) const override { return false; }
  bool IsButtonDown(int button) const override { return (m_mask >> button) & 1; }
  bool IsAnyButtonDown() const override { return m_mask != 0; }

 private:
  int m_mask;
  mutable CNoNative m_native;
};

// A native wheel delta as the platform's event gives it: whole notches of 120.
class CWheel : public GUI::IMouseWheelEvent {
 public:
  explicit CWheel(int delta) : m_delta(delta) {}
  GUI::INativeEvent& GetNativeEvent() const override { return m_native; }
  // Integer division drops part of a notch: -240 gives -2, while 60 gives 0 and so no step.
  int GetWheelDelta() const override { return m_delta / GUI::kWheelDelta; }
  bool IsModifierDown(int) const override { return false; }

 private:
  int m_delta;
  mutable CNoNative m_native;
};

// Appends its name to a shared log each time it fires.
class CLogged : public Core::ICommand {
 public:
  CLogged(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}
  void Execute() override { m_log.push_back(m_name); }

 private:
  // A reference, so that several commands write into one list and their order can be compared. The
  // list must outlive them.
  std::vector<std::string>& m_log;
  std::string m_name;
};

// Listens to the three events of a key wrapper and logs their names in the order in which they
// fire. It takes the wrapper type as a parameter so that press and release wrappers share it.
template <class TWrapper>
struct CKeyProbe {
  CKeyProbe(CFakeWidget& widget, const char* keys) : wrapper(&widget, keys) {
    wrapper.keyChangedEvents.AddListener(&key);
    wrapper.charactersChangedEvents.AddListener(&characters);
    wrapper.pressedEvents.AddListener(&pressed);
  }
  // The listeners are members of the probe, so they are taken off before they are destroyed.
  ~CKeyProbe() {
    wrapper.keyChangedEvents.RemoveListener(&key);
    wrapper.charactersChangedEvents.RemoveListener(&characters);
    wrapper.pressedEvents.RemoveListener(&pressed);
  }
  std::vector<std::string> log;
  // The order of the members matters: log comes first because the commands bind to it, and the
  // wrapper comes last, so it is destroyed before the commands it could call.
  CLogged key{log, "key"}, characters{log, "characters"}, pressed{log, "pressed"};
  TWrapper wrapper;
};

TEST(WidgetKeyEvents, WithoutHandledKeysNothingFires) {
  CFakeWidget widget;
  CKeyProbe<CWidgetKeyDownEventsWrapper> probe(widget, nullptr);
  widget.pressed.Notify(CKey(GUI::Key::Enter, nullptr));
  widget.pressed.Notify(CKey(GUI::Key::Character, "a"));
  EXPECT_TRUE(probe.log.empty());
  // Still the value from before any key: Enter was filtered out and did not reach the wrapper.
  EXPECT_EQ(probe.wrapper.GetKey(), 38);
  EXPECT_STREQ(probe.wrapper.GetCharacters(), "");
}

TEST(WidgetKeyEvents, AllKeysFireInOrderWithTheValuesAlreadyUpdated) {
  CFakeWidget widget;
  CKeyProbe<CWidgetKeyDownEventsWrapper> probe(widget, "all");
  // Neither the key value nor the characters differ from those at the start, so just the press is
  // told.
  widget.pressed.Notify(CKey(GUI::Key::Unknown, nullptr));
  EXPECT_EQ(probe.log, std::vector<std::string>({"pressed"}));
  probe.log.clear();
  widget.pressed.Notify(CKey(GUI::Key::Character, "q"));
  EXPECT_EQ(probe.log, std::vector<std::string>({"key", "characters", "pressed"}));
  EXPECT_EQ(probe.wrapper.GetKey(), 0);
  EXPECT_STREQ(probe.wrapper.GetCharacters(), "q");
  probe.log.clear();
  // A repeat count of 3 gives three presses in one notification. Key and characters are the same
  // as before, so their change events stay silent.
  widget.pressed.Notify(CKey(GUI::Key::Character, "q", 3));
  EXPECT_EQ(probe.log, std::vector<std::string>({"pressed", "pressed", "pressed"}));
  probe.log.clear();
  // Changes of value are told apart from presses: the key differs and the text becomes empty, so
  // both change events fire even with a count of 0.
  widget.pressed.Notify(CKey(GUI::Key::Enter, nullptr, 0));
  EXPECT_EQ(probe.log, std::vector<std::string>({"key", "characters"})) << "a count of 0 presses nothing";
  EXPECT_STREQ(probe.wrapper.GetCharacters(), "");
}

TEST(WidgetKeyEvents, TheListMatchesWholeItemsAndWholeCharacters) {
  struct CCase {
    const char* keys;
    int key;
    const char* text;
    bool passes;
  };
  // Items are neither trimmed nor matched by their beginning, so "Enter ;Ent" does not accept
  // Enter. Case counts, and F1 + 11 is "F12". The empty item after the semicolon in "a;" must not
  // match a key that has no name, nor an empty list an empty text.
  const std::vector<CCase> cases = {
      {"Enter;a", GUI::Key::Enter, nullptr, true},
      {"Enter;a", GUI::Key::Character, "a", true},
      {"Enter;a", GUI::Key::Character, "A", false},
      {"Enter ;Ent", GUI::Key::Enter, nullptr, false},
      {"a", GUI::Key::Character, "\xC5\xA1", false},  // U+0161, whose low byte is 'a'

      {"\xC5\xA1", GUI::Key::Character, "\xC5\xA1", true},
      {"Esc;Tab;F12", GUI::Key::F1 + 11, nullptr, true},
      {"", GUI::Key::Character, "", false},
      {"a;", GUI::Key::Unknown, nullptr, false},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(std::string(c.keys) + " / " + std::to_string(c.key) +
                 (c.text ? std::string(" ") + c.text : ""));
    // A new widget and probe for each case, so that no key value or log line is carried over.
    CFakeWidget widget;
    CKeyProbe<CWidgetKeyUpEventsWrapper> probe(widget, c.keys);
    widget.released.Notify(CKey(c.key, c.text));
    EXPECT_EQ(!probe.log.empty(), c.passes);
    widget.pressed.Notify(CKey(c.key, c.text));
    EXPECT_EQ(!probe.log.empty(), c.passes) << "a release wrapper ignores presses";
  }
}

TEST(WidgetMouseWrappers, ButtonMasksAndLeaving) {
  CFakeWidget widget;
  AppEngine::CWidgetMouseButtonsState state(&widget);
  std::vector<std::string> log;
  CLogged changed(log, "changed");
  state.stateChangedEvents.AddListener(&changed);
  std::vector<double> masks;
  // The second 1 repeats the mask, so five notifications make four changes. Going from 3 to 2 is a
  // release and counts as a change as well.
  for (int mask : {1, 1, 3, 2, 7}) {
    widget.buttons.Notify(CButtons(mask));
    masks.push_back(state.GetButtons());
  }
  EXPECT_EQ(masks, std::vector<double>({1, 1, 3, 2, 7}));
  EXPECT_EQ(log.size(), 4u) << "a second left-down notifies nothing";

  // While the widget holds the capture, leaving it must not drop the buttons, or a drag beyond its
  // edge would look like a release.
  widget.capture = true;
  widget.mouseOver = false;
  widget.over.Notify();
  EXPECT_EQ(state.GetButtons(), 7) << "the capture keeps the buttons";
  widget.capture = false;
  widget.over.Notify();
  EXPECT_EQ(state.GetButtons(), 0);
  EXPECT_EQ(log.size(), 5u);
  // The mask is already 0, so another leave changes nothing and notifies nobody.
  widget.over.Notify();
  EXPECT_EQ(log.size(), 5u);
  // changed is destroyed before state, which was declared first, so state would be left with a
  // listener that is gone.
  state.stateChangedEvents.RemoveListener(&changed);
}

TEST(WidgetMouseWrappers, MovesWheelAndDoubleClicks) {
  CFakeWidget widget;
  // Coordinates are divided by the scale: with 2.0, a move to 12, 5 reads as 6 and 2.5.
  AppEngine::CWidgetMousePositionWrapper position(&widget, 2.0);
  AppEngine::CWidgetMousePositionWrapper unscaled(&widget, -3.0);
  AppEngine::CWidgetMouseWheelEventsWrapper wheel(&widget);
  AppEngine::CWidgetMouseDoubleClickEventWrapper doubles(&widget);
  std::vector<std::string> log;
  CLogged x(log, "x"), y(log, "y"), up(log, "up"), down(log, "down"), twice(log, "double");
  position.xChangedEvents.AddListener(&x);
  position.yChangedEvents.AddListener(&y);
  wheel.wheelUpEvents.AddListener(&up);
  wheel.wheelDownEvents.AddListener(&down);
  doubles.doubleClickEvents.AddListener(&twice);

  // Gives the position a known start. What it fires is cleared, so that the next move shows x
  // alone changing.
  widget.moves.Notify(Core::C2DPoint(10, 5));
  log.clear();
  widget.moves.Notify(Core::C2DPoint(12, 5));
  EXPECT_EQ(log, std::vector<std::string>({"x"}));
  EXPECT_EQ(position.GetX(), 6);
  EXPECT_EQ(position.GetY(), 2.5);
  EXPECT_EQ(unscaled.GetX(), 12) << "a negative scale counts as 1";

  log.clear();
  // Two notches down fire two events, the half notch none, and 120 a single one up.
  widget.wheel.Notify(CWheel(-240));
  widget.wheel.Notify(CWheel(60));
  widget.wheel.Notify(CWheel(120));
  widget.doubles.Notify(CButtons(1));
  EXPECT_EQ(log, std::vector<std::string>({"down", "down", "up", "double"}));

  // The commands die before the wrappers they listen to, because locals are destroyed in reverse
  // order.
  position.xChangedEvents.RemoveListener(&x);
  position.yChangedEvents.RemoveListener(&y);
  wheel.wheelUpEvents.RemoveListener(&up);
  wheel.wheelDownEvents.RemoveListener(&down);
  doubles.doubleClickEvents.RemoveListener(&twice);
}

// The inner block ends the wrappers while the widget lives on, and the notifications after it must
// find no subscriber.
TEST(WidgetMouseWrappers, DestructionDisconnectsFromTheWidget) {
  CFakeWidget widget;
  {
    CWidgetKeyDownEventsWrapper keys(&widget, "Enter");
    AppEngine::CWidgetMouseButtonsState state(&widget);
    AppEngine::CWidgetMousePositionWrapper position(&widget, 1.0);
  }
  // Would reach freed wrappers if any had stayed subscribed.
  widget.pressed.Notify(CKey(GUI::Key::Enter, nullptr));
  widget.buttons.Notify(CButtons(1));
  widget.over.Notify();
  widget.moves.Notify(Core::C2DPoint(1, 1));
  // With the wrapper gone its filter must be gone too: the manager no longer accepts Enter,
  // although the list named it.
  EXPECT_FALSE(widget.pressed.Accepts(CKey(GUI::Key::Enter, nullptr)));
}

}  // namespace
