// The format-independent plug-in: one object per plug-in instance that owns the
// product's filter and runs, around it, what every format adapter needs: the host's
// parameter list with "Bypass" in front, the block cycle, set-up and shutdown, the
// plug-in state in its four contexts, presets, MIDI controllers and the timers that
// keep the instance working while the host sends no blocks.
//
// One class chain, each part in its own file: the instance's objects
// (AudioPluginCoreObjects.h), the block cycle (AudioPluginBlockCycle.h), the presets
// (AudioPluginPresets.h), the state (AudioPluginState.h) and, here, initialisation,
// set-up, shutdown and the timers, which tie them together.
//
// Threads: construction, Initialize, state and preset calls and Shutdown run on the
// host's user-interface thread; the block cycle on the audio thread; the timers on
// one process-wide timer thread. The audio thread takes only the process lock
// outright, tries every other lock, never allocates and never notifies: what MIDI
// changes on it is marked in atomics and handed to the value objects by the timer.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/MessageLoop.h"
#include "core/MessageTargetInvoker.h"
#include "core/SingletonInstance.h"
#include "plugin/AudioPluginState.h"

namespace Wexel::Audio::Plugin {

class CAudioPluginInternalsBase : public CAudioPluginState {
 public:
  // Takes over the description's filter (and GUI object); reads the rest during the
  // call. settings: the static settings (not owned). timers: where the core's three
  // timers run; null for the process-wide timer thread.
  CAudioPluginInternalsBase(const PluginDescription& description, IStaticSettings* settings,
                            const char* formatName, System::ITimerProvider* timers = nullptr);
  CAudioPluginInternalsBase(const CAudioPluginInternalsBase&) = delete;
  CAudioPluginInternalsBase& operator=(const CAudioPluginInternalsBase&) = delete;
  ~CAudioPluginInternalsBase() override;

  // --- Set-up, initialisation and shutdown ---
  // inputs: one value object per input parameter ("Bypass" first); outputs: one per
  // secondary output. Both, the receiver and the host connection are borrowed and
  // must live until Shutdown.
  void Initialize(CInputParamValueList* inputs, CInputParamValueList* outputs, IInputChangeReceiver* receiver,
                  IHostConnection* host);
  void SetupProcessing(double sampleRate, const SetupProcessingRecord& setup);
  void Shutdown();
  bool IsSetupDone() const noexcept { return m_setupDone; }
  // The process-wide timer thread, made by the first core that asks.
  static System::CMessageLoop* GetMessageLoop();
  // Fired after a re-preparation for a new configuration.
  Core::IEventProvider& GetConfigurationEvents() noexcept { return m_secondEvents; }
  // Given to the editor, which runs it on the user-interface thread.
  Core::ICommand& GetMainThreadTick() noexcept { return m_mainThreadTickCommand; }

  // --- Timers (run by the timer thread; tests may call them) ---
  void IdleWatchdogTick();
  void DeferredPresetTick();
  void ReleaseTick();

 private:
  void OnSelectedConfigurationChanged();
  void MainThreadTick();
  void RunDeferredChanges();
  void RunPostedDeferredChanges();
  void FlushCustomProperties();
  // The input custom properties marked "self_plugin" get a built-in plug-in value around a
  // wrapper of this core (when that value's class is registered), released before the core goes.
  void InstallSelfPlugins();
  void ReleaseSelfPlugins();
  bool IsSelfPlugin(int index) const;
  void RunPostedFlush();
  void StartTimers();

  std::unique_ptr<GUI::CMainThreadInvoker> m_invoker;
  bool m_invokerRebound = false;
  SetupProcessingRecord m_setup;
  std::vector<std::unique_ptr<Core::ICommand>> m_dirtyCallbacks;
  Core::TCommand<CAudioPluginInternalsBase> m_configurationListener{
      this, &CAudioPluginInternalsBase::OnSelectedConfigurationChanged};
  System::TSingletonInstance<System::CMessageLoopThread, CAudioPluginInternalsBase> m_loop;
  System::ITimerProvider* m_timers = nullptr;
  Core::ICommand* m_releaseTimer = nullptr;
  Core::ICommand* m_deferredTimer = nullptr;
  Core::TCommand<CAudioPluginInternalsBase> m_mainThreadTickCommand{
      this, &CAudioPluginInternalsBase::MainThreadTick};
  Core::TCommand<CAudioPluginInternalsBase> m_flushCommand{this, &CAudioPluginInternalsBase::RunPostedFlush};
  Core::TCommand<CAudioPluginInternalsBase> m_presetRequestCommand{
      this, &CAudioPluginInternalsBase::RunPostedDeferredChanges};
  // One posted call of each kind at a time, so that a thread that does not pump
  // its queue for a while does not collect a call every 50 ms.
  std::atomic<bool> m_flushPosted{false};
  std::atomic<bool> m_presetRequestPosted{false};
  System::CMTEventProvider m_secondEvents;
  Core::ICommand* m_watchdogTimer = nullptr;
  std::int32_t m_idleTicks = 0;
  IHostConnection* m_host = nullptr;
  std::atomic<bool> m_setupDone{false};
};

// The object the adapters construct: the process-wide static settings first, then
// the core.
class CAudioPluginInternals : public CAudioPluginInternalsBase {
 public:
  CAudioPluginInternals(const PluginDescription& description, const char* formatName);
};

}  // namespace Wexel::Audio::Plugin
