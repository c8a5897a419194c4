// The run-time objects that model elements put into a skin model: timers, action
// triggers, the address-opening command, the pattern listener of groups and the
// connector that runs a command on every change of an event source.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "appengine/document/SkinModel.h"
#include "core/Command.h"
#include "core/Enable.h"
#include "core/ThreadInvoker.h"
#include "core/TimerProvider.h"
#include "datamodel/Action.h"
#include "datamodel/CaptureObjectLink.h"
#include "datamodel/ObjectsGroup.h"

namespace Wexel::AppEngine {

// A periodic event source: while enabled it ticks at its refresh time on the model's
// timer provider and notifies its tick listeners (the *id*.elapsed object).
class CAppEngineTimer : public virtual Core::IRefreshTime,
                        public virtual Core::IEnable,
                        public virtual Core::ICommand {
 public:
  explicit CAppEngineTimer(System::ITimerProvider* timers) noexcept : m_timers(timers) {}
  CAppEngineTimer(const CAppEngineTimer&) = delete;
  CAppEngineTimer& operator=(const CAppEngineTimer&) = delete;
  ~CAppEngineTimer() override;

  void Enable(bool enable) override;
  bool IsEnabled() override { return m_enabled; }
  Core::IEventProvider& GetEnableEvents() override { return m_enableEvents; }
  void SetRefreshTime(int milliseconds) override;
  int GetRefreshTime() override { return m_period; }
  Core::IEventProvider& GetTickEvents() noexcept { return m_ticks; }
  // One tick.
  void Execute() override { m_ticks.Notify(); }

 private:
  System::ITimerProvider* m_timers;
  int m_period = 0;
  bool m_enabled = false;
  Core::CEventProvider m_enableEvents;
  Core::CEventProvider m_ticks;
};

// Runs an action whenever its event source fires, optionally under a condition and
// on the model's thread invoker. A run joins a user edit under way on the GUI capture
// context. Runs posted to the invoker hold a liveness token: once the trigger is
// disconnected or destroyed they run nothing. The pause and pending flags and the
// capture count are read on the event's and the invoker's threads.
class CActionTrigger : public virtual Core::ICommand, public virtual DataModel::IDisconnectAndPause {
 public:
  CActionTrigger(System::IThreadInvoker* invoker, Core::ICapture* capture);
  CActionTrigger(const CActionTrigger&) = delete;
  CActionTrigger& operator=(const CActionTrigger&) = delete;
  // Revokes queued runs; leaving the event source is Disconnect's work.
  ~CActionTrigger() override;

  void SetAsync(bool async) noexcept { m_async = async; }
  // A read-only parameter whose value 0 keeps the action from running (not owned).
  void SetCondition(const DataModel::IConstCaptureParam* condition) noexcept { m_condition = condition; }
  void ConnectAction(DataModel::Objects::IConstAction* action) noexcept { m_action = action; }
  // Leaves the previous source, listens to the new one.
  void ConnectEvent(Core::IEventProvider* source);

  // The listener of the event source.
  void Execute() override;
  void SetPaused(bool paused) override;
  bool IsPaused() const noexcept { return m_paused; }
  // Leaves the event source, revokes queued runs and ends every capture still counted.
  void Disconnect() override;

  struct CLiveness {
    std::recursive_mutex mutex;
    CActionTrigger* owner;
  };

 private:
  void Run();
  void EndOneCapture();
  void Revoke();

  System::IThreadInvoker* m_invoker;
  Core::ICapture* m_capture;
  DataModel::Objects::IConstAction* m_action = nullptr;
  const DataModel::IConstCaptureParam* m_condition = nullptr;
  Core::IEventProvider* m_source = nullptr;
  bool m_async = false;
  std::atomic<bool> m_paused{false};
  std::atomic<bool> m_pending{false};
  std::atomic<int> m_captures{0};
  std::shared_ptr<CLiveness> m_liveness;
  Core::TCommand<CActionTrigger> m_run{this, &CActionTrigger::Run};
};

// Opens the text of a model string as an address through the core's shell open, which
// opens only web and file targets. Tests replace the opener.
class COpenUrlFunctionWrapperCommand : public virtual Core::ICommand, public virtual Core::IDisconnect {
 public:
  using Opener = std::function<bool(const char* address)>;
  COpenUrlFunctionWrapperCommand();
  void ConnectString(DataModel::IConstCaptureString& text) noexcept { m_text = &text; }
  void Disconnect() override { m_text = nullptr; }
  void Execute() override;
  // The process-wide opener (the shell open by default); returns the previous one.
  static Opener SetOpener(Opener opener);

 private:
  DataModel::IConstCaptureString* m_text = nullptr;
};

// Adds to a group every object of a dictionary whose identifier matches a pattern
// ("*" any run, "?" one character), also objects added later, and removes them again
// when they leave the dictionary.
class CGroupModelListener : public virtual Core::IDisconnect {
 public:
  // An empty alias names members after the pattern's own text.
  CGroupModelListener(Runtime::IConstDynamicObjectsDictionary* objects, DataModel::IObjectsGroup* group,
                      const char* pattern, const char* alias);
  CGroupModelListener(const CGroupModelListener&) = delete;
  CGroupModelListener& operator=(const CGroupModelListener&) = delete;
  ~CGroupModelListener() override;

  bool Connect();
  void Disconnect() override;

  // The member name of identifier, or false when it does not match the pattern.
  static bool MemberName(const std::string& pattern, const std::string& alias, const char* identifier,
                         std::string& name);

 private:
  using Entry = Runtime::IConstDynamicObjectsDictionary::Entry;
  void OnAdded(Entry& entry);
  void OnRemoved(Entry& entry);

  Runtime::IConstDynamicObjectsDictionary* m_objects;
  DataModel::IObjectsGroup* m_group;
  std::string m_pattern;
  std::string m_alias;
  bool m_listening = false;
  Core::TArgCommand<CGroupModelListener, Entry&> m_added{this, &CGroupModelListener::OnAdded};
  Core::TArgCommand<CGroupModelListener, Entry&> m_removed{this, &CGroupModelListener::OnRemoved};
};

// Runs a command on every notification of a provider, from construction on; leaving
// the provider is Disconnect's work.
class CEventConnector : public virtual Core::IDisconnect {
 public:
  CEventConnector(Core::IEventProvider& provider, Core::ICommand& command) : m_provider(&provider) {
    m_provider->AddListener(&m_relay);
    m_command = &command;
  }
  void Disconnect() override {
    if (m_provider) m_provider->RemoveListener(&m_relay);
    m_provider = nullptr;
  }

 private:
  void Relay() {
    if (m_command) m_command->Execute();
  }
  Core::IEventProvider* m_provider;
  Core::ICommand* m_command = nullptr;
  Core::TCommand<CEventConnector> m_relay{this, &CEventConnector::Relay};
};

}  // namespace Wexel::AppEngine
