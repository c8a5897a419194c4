// The top-level window that shows a hosted plug-in's own editor beside the skin window: it opens
// the editor in its content, takes the editor's size (the user cannot resize it), gives it an
// idle call every 50 ms and is titled after the plug-in.
#pragma once

#include <memory>
#include <string>

#include "audio/dsp/FilterProductInfo.h"
#include "core/Command.h"
#include "core/TimerProvider.h"
#include "gui/windowing/Widget.h"
#include "gui/windowing/Window.h"
#include "plugin/AudioPlugin.h"

namespace Wexel::Audio::PluginHost {

class CPluginEditorWindow : public GUI::CWindow {
 public:
  static constexpr int kIdlePeriodMs = 50;

  // timers: where the idle ticks come from (the skin model's), borrowed; null takes the window's.
  // keyTarget: the skin's widget, which is handed every key typed here (borrowed, may be null).
  explicit CPluginEditorWindow(System::ITimerProvider* timers = nullptr, GUI::IWidget* keyTarget = nullptr)
      : m_idleTimers(timers), m_keys(keyTarget) {}
  ~CPluginEditorWindow() override;
  CPluginEditorWindow(const CPluginEditorWindow&) = delete;
  CPluginEditorWindow& operator=(const CPluginEditorWindow&) = delete;

  // Closes the attached editor and destroys the native window, then, with an editor and a parent
  // that has a window, creates the window owned by it and opens the editor in it. True when the
  // native window was created.
  bool ShowEditor(Plugin::IPluginEditor* editor, const DSP::IConstFilterProductInfo* info,
                  GUI::IObject* parent);
  void SetTitlePrefix(const std::string& prefix);
  Plugin::IPluginEditor* GetEditor() const noexcept { return m_editor; }

  bool Create(GUI::NativeHandle parent) override;
  void Destroy() override;
  GUI::IWidgetEventsTarget* GetEventsTarget() override { return &m_events; }
  GUI::IKeyboardTarget* GetKeyboardTarget() override {
    return m_keys.HasTarget() ? &m_keys : CWindow::GetKeyboardTarget();
  }
  void DefaultProcess(GUI::INativeEvent& event) override;

 private:
  class CWindowEvents : public GUI::IWidgetEventsTarget {
   public:
    explicit CWindowEvents(CPluginEditorWindow& owner) : m_owner(owner) {}
    void OnSize(const GUI::ISizeEvent&) override {}
    void OnMove(const GUI::IPositionEvent&) override {}
    void OnEnable(const GUI::IEnableEvent&) override {}
    void OnOtherEvent(const GUI::IEvent&) override {}
    bool OnCreate(const GUI::IWindowCreateEvent&) override { return true; }
    void OnDestroy(const GUI::IEvent&) override { m_owner.OnNativeDestroyed(); }
    void OnWidgetEvent(const GUI::IEvent&) override {}

   private:
    CPluginEditorWindow& m_owner;
  };

  // Sends each key on to the skin's widget, straight to its key dispatch; a widget that sends it
  // back is followed at most twice deep.
  class CWindowKeyEvents : public GUI::IKeyboardTarget {
   public:
    explicit CWindowKeyEvents(GUI::IWidget* target) : m_target(target) {}
    bool HasTarget() const noexcept { return m_target != nullptr; }
    void OnKeyDown(const GUI::IKeyEvent& event) override { Forward(event, m_downDepth); }
    void OnKeyUp(const GUI::IKeyEvent& event) override { Forward(event, m_upDepth); }
    void OnHotKey(const GUI::IHotKeyEvent&) override {}
    bool HandlesKey(const GUI::IKeyEvent&) override { return m_target != nullptr; }
    void OnFocusGained(const GUI::IEvent&) override {}
    void OnFocusLost(const GUI::IEvent&) override {}

   private:
    void Forward(const GUI::IKeyEvent& event, int& depth);
    GUI::IWidget* m_target;
    int m_downDepth = 0, m_upDepth = 0;
  };

  void Detach();
  bool OpenEditor();
  void Fit();
  void OnIdle();
  void OnNativeDestroyed();
  void StopIdle();
  void UpdateTitle() { SetTitle((m_prefix + m_name).c_str()); }

  Plugin::IPluginEditor* m_editor = nullptr;
  System::ITimerProvider* m_idleTimers;
  System::ITimerProvider* m_runningTimers = nullptr;
  std::unique_ptr<GUI::CWidget> m_content;
  std::string m_prefix, m_name;
  CWindowEvents m_events{*this};
  CWindowKeyEvents m_keys;
  Core::TCommand<CPluginEditorWindow> m_fit{this, &CPluginEditorWindow::Fit};
  Core::TCommand<CPluginEditorWindow> m_idle{this, &CPluginEditorWindow::OnIdle};
};

}  // namespace Wexel::Audio::PluginHost
