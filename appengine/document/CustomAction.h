// Actions that an application or the skin engine registers by type name: a factory
// makes one from an ACTION element's attributes, and the model links it to the
// objects it works on once the model is built.
#pragma once

#include "core/Command.h"
#include "core/DynamicObject.h"
#include "core/ThreadInvoker.h"
#include "core/TimerProvider.h"
#include "serialization/MessageLog.h"
#include "serialization/NamedAttributes.h"

namespace Wexel::AppEngine {

// What a custom object may ask of the model while it is linked. The answers are only
// valid during the call that handed the connect out; keep the objects, not the connect.
class IAppModelConnect {
 public:
  virtual Runtime::IDynamicObject* GetObject(const char* identifier) = 0;
  virtual System::IThreadInvoker* GetThreadInvoker() = 0;
  virtual System::ITimerProvider* GetTimerProvider() = 0;
  virtual ~IAppModelConnect() = default;
};

class ICustomAction : public virtual Core::ICommand {
 public:
  // The log for what follows; returns the previous one.
  virtual Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) = 0;
  // Looks up what the action works on; false when something is missing.
  virtual bool Link(IAppModelConnect& connect) = 0;
  // Drops everything Link took.
  virtual void Unlink() = 0;
};

class ICustomActionFactory {
 public:
  // A new copy owned by the caller.
  virtual ICustomActionFactory* Clone() const = 0;
  virtual Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) = 0;
  // A new action owned by the caller, or null when the attributes do not make one.
  virtual ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) = 0;
  virtual ~ICustomActionFactory() = default;
};

// The base of custom actions: an action runs only while it is linked, so that an
// unlinked action never reaches the objects of a model that may be gone.
class CBaseCustomAction : public virtual ICustomAction {
 public:
  Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override {
    Core::IMessageLog* previous = m_log;
    m_log = log;
    return previous;
  }
  bool Link(IAppModelConnect& connect) override {
    OnUnlink();
    // Linked even when something is missing: the action works with what it found.
    m_linked = true;
    return OnLink(connect);
  }
  void Unlink() override {
    m_linked = false;
    OnUnlink();
  }
  void Execute() override {
    if (m_linked) Run();
  }
  bool IsLinked() const noexcept { return m_linked; }

 protected:
  // Takes what the action needs; true when everything was found.
  virtual bool OnLink(IAppModelConnect& connect) = 0;
  // Drops every pointer OnLink took.
  virtual void OnUnlink() = 0;
  virtual void Run() = 0;
  Core::IMessageLog* GetMessageLog() const noexcept { return m_log; }
  // Writes an error to the current log (when there is one).
  void LogError(const char* text) const {
    if (m_log) m_log->Log(Core::kMessageError, text, 0);
  }

 private:
  Core::IMessageLog* m_log = nullptr;
  bool m_linked = false;
};

}  // namespace Wexel::AppEngine
