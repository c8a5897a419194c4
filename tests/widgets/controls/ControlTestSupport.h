// Synthetic input for the parameter controls: mouse, wheel and key events with
// modifiers, a timer provider run by a manual clock, and a recorder of the begin and end
// of captures.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "core/TimerProvider.h"
#include "datamodel/CaptureParam.h"
#include "gui/lightwidgets/InputTargets.h"
#include "testing/ThreadFakes.h"
#include "widgets/controls/input/PushableWidgetState.h"

namespace Wexel::DataModel::GUIWidgets::ControlTest {

using GUI::Private::CDummyEvent;
using WexelTest::FnCommand;

struct Mods {
  bool shift = false, alt = false, ctrl = false;
  // No mouse button down (a move or an enter after a release).
  bool released = false;
  bool Down(int m) const {
    return (m == kModifierShift && shift) || (m == kModifierAlt && alt) || (m == kModifierCtrl && ctrl);
  }
};

class CFakeMouse : public CDummyEvent, public GUI::IMouseEvent {
 public:
  CFakeMouse(int x, int y, Mods mods = {}) : m_point{x, y}, m_mods(mods) {}
  Core::C2DPoint GetPosition() const override { return m_point; }
  bool IsModifierDown(int m) const override { return m_mods.Down(m); }
  bool IsButtonDown(int) const override { return !m_mods.released; }
  bool IsAnyButtonDown() const override { return !m_mods.released; }

 private:
  Core::C2DPoint m_point;
  Mods m_mods;
};

class CFakeWheel : public CDummyEvent, public GUI::IMouseWheelEvent {
 public:
  explicit CFakeWheel(int notches, Mods mods = {}) : m_notches(notches), m_mods(mods) {}
  int GetWheelDelta() const override { return m_notches; }
  bool IsModifierDown(int m) const override { return m_mods.Down(m); }

 private:
  int m_notches;
  Mods m_mods;
};

class CFakeKey : public CDummyEvent, public GUI::IKeyEvent {
 public:
  CFakeKey(int key, unsigned ch = 0xFF, Mods mods = {}, int repeat = 1)
      : m_key(key), m_char(ch), m_mods(mods), m_repeat(repeat) {}
  int GetKey() const override { return m_key; }
  unsigned GetChar() const override { return m_char; }
  const char* GetText() const override { return nullptr; }
  bool IsModifierDown(int m) const override { return m_mods.Down(m); }
  int GetRepeatCount() const override { return m_repeat; }

 private:
  int m_key;
  unsigned m_char;
  Mods m_mods;
  int m_repeat;
};

inline CFakeKey Char(char c, Mods mods = {}) {
  return CFakeKey(GUI::Key::Character, static_cast<unsigned char>(c), mods);
}

// A timer provider driven by a manual clock: each registered command runs at every
// whole period after its registration.
class CManualClockTimers : public System::ITimerProvider {
 public:
  void AddTimer(int periodMs, Core::ICommand* command) override {
    m_timers.push_back({periodMs, m_now, command});
  }
  void RemoveTimer(Core::ICommand* command, bool destroy) override {
    std::erase_if(m_timers, [&](const Timer& t) { return t.command == command; });
    if (destroy) delete command;
  }
  void AdvanceTo(int ms) {
    for (; m_now < ms;) {
      ++m_now;
      const std::vector<Timer> due = m_timers;
      for (const Timer& t : due)
        if ((m_now - t.since) % t.period == 0 && IsRegistered(t.command)) t.command->Execute();
    }
  }
  std::size_t Count() const { return m_timers.size(); }

 private:
  struct Timer {
    int period, since;
    Core::ICommand* command;
  };
  bool IsRegistered(Core::ICommand* c) const {
    return std::any_of(m_timers.begin(), m_timers.end(), [&](const Timer& t) { return t.command == c; });
  }
  std::vector<Timer> m_timers;
  int m_now = 0;
};

// The parameter's capture object: records "begin", "end" and "@<ms>" marks the test adds.
struct Recorder {
  explicit Recorder(Objects::CCaptureParam& p) : param(p) {
    param.GetBeginCaptureEvents().AddListener(&begin);
    param.GetEndCaptureEvents().AddListener(&end);
  }
  ~Recorder() {
    param.GetBeginCaptureEvents().RemoveListener(&begin);
    param.GetEndCaptureEvents().RemoveListener(&end);
  }
  std::string Take() {
    std::string s;
    for (const std::string& e : log) s += (s.empty() ? "" : " ") + e;
    log.clear();
    return s;
  }
  Objects::CCaptureParam& param;
  std::vector<std::string> log;
  FnCommand begin{[this] { log.push_back("begin"); }};
  FnCommand end{[this] { log.push_back("end"); }};
};

}  // namespace Wexel::DataModel::GUIWidgets::ControlTest
