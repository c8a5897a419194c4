// Custom property values that finish loading later (a hosted plug-in's state, for
// example): the handler through which such a value replaces itself on its property
// once it is ready, and the custom property deserializer that attaches it.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "core/Command.h"
#include "core/MTEventProvider.h"
#include "core/ThreadInvoker.h"
#include "core/ValueFactory.h"
#include "datamodel/ModelValueSerializer.h"

namespace Wexel::DataModel {

// Answered by custom property values whose content arrives later.
class IDelayLoadedPropertyValue {
 public:
  static constexpr char InterfaceId[] = "{E798CCC4-918C-4C8F-8FF1-13D2242030A7}";
  // The value calls command (from any thread) with each loaded value, handing it over.
  // Returns the loading link (owned by the caller; destroying it ends the link), or null.
  virtual Core::IDestroy* StartDelayedLoad(Core::TIArgCommand<Objects::IDynamicPropertyValue*>& command) = 0;
  virtual ~IDelayLoadedPropertyValue() = default;
};

// A loading link that decides itself when a delivered value is ready to be set: a
// value that is not is held until the link runs the finishing command.
class IDelayedLoadLink : public virtual Core::IDestroy {
 public:
  virtual bool CanTakeNow(const Objects::IDynamicPropertyValue* value) = 0;
  // finish: not owned, valid while the link lives; the link may be destroyed by it.
  virtual void SetFinishCommand(Core::ICommand* finish) = 0;
};

// Applies loaded values to a custom property on the invoker's thread. A value may
// arrive on any thread: it is parked in a locked slot (a value still waiting there is
// destroyed when a newer one arrives) and applied at once on the invoker's thread, or
// by a posted call otherwise. A posted call that comes after the handler is gone does
// nothing; destroying the handler waits for an apply that is running.
class CCustomPropertyDelayLoadHandler : public virtual Core::TIArgCommand<Objects::IDynamicPropertyValue*> {
 public:
  // property: not owned, outlives the handler; invoker: may be null (apply at once).
  CCustomPropertyDelayLoadHandler(ICaptureCustomProperty& property, System::IThreadInvoker* invoker);
  // Over a value factory (not owned; null: values are dropped until Bind).
  using IValueFactory = Core::TIValueFactory<const Objects::IDynamicPropertyValue&>;
  CCustomPropertyDelayLoadHandler(IValueFactory* factory, System::IThreadInvoker* invoker);
  CCustomPropertyDelayLoadHandler(const CCustomPropertyDelayLoadHandler&) = delete;
  CCustomPropertyDelayLoadHandler& operator=(const CCustomPropertyDelayLoadHandler&) = delete;
  // Destroys the loading link and a value still waiting.
  ~CCustomPropertyDelayLoadHandler() override;

  // Drops the link kept from the previous attach; when value answers the delayed-load
  // interface, starts its load with this handler and keeps the link.
  void Attach(Objects::IDynamicPropertyValue* value);
  // Takes value over and applies it (see above), or holds it when the link says it
  // is not ready yet.
  void Execute(Objects::IDynamicPropertyValue* value) override;
  void Bind(IValueFactory* factory);
  // Destroys the link and forgets the property: a load that finishes later sets nothing.
  void Unbind();
  bool HasLink();

  // Notified after each apply, on the invoker's thread.
  Core::IEventProvider& GetAppliedEvents() noexcept { return m_applied; }
  // Whether the last apply found a value waiting.
  bool LastApplyFoundValue() const noexcept { return m_found.load(); }

 private:
  // What a posted apply shares with the handler: the handler while it lives.
  struct CLife {
    std::recursive_mutex mutex;
    CCustomPropertyDelayLoadHandler* handler;
  };
  class CPostedApply;

  class CFinish : public virtual Core::ICommand {
   public:
    explicit CFinish(CCustomPropertyDelayLoadHandler& handler) noexcept : m_handler(handler) {}
    void Execute() override { m_handler.Finish(); }

   private:
    CCustomPropertyDelayLoadHandler& m_handler;
  };

  void Finish();
  void Apply();

  std::function<void(const Objects::IDynamicPropertyValue&)> m_set;  // guarded by m_life->mutex
  CFinish m_finish{*this};
  System::IThreadInvoker* m_invoker;
  System::CMTEventProvider m_applied;
  std::mutex m_slotMutex;  // guards m_pending and m_link
  Objects::IDynamicPropertyValue* m_pending = nullptr;
  Core::IDestroy* m_link = nullptr;
  std::atomic<bool> m_found{false};
  std::shared_ptr<CLife> m_life;
};

// Reads custom property values as typed records and attaches the delayed-load
// handler to every value read, so that a value still loading replaces itself later.
class CCustomPropertyDeSerializer : public ModelTypedValueDeSerializer<ICaptureCustomProperty> {
 public:
  // hook: owned, may be null (its faces are the creation hook and the preparer).
  CCustomPropertyDeSerializer(ICaptureCustomProperty& property, ICustomPropertyHook* hook,
                              System::IThreadInvoker* invoker);

  CCustomPropertyDelayLoadHandler& GetHandler() noexcept { return m_handler; }

 protected:
  void OnValueRead(Objects::IDynamicPropertyValue& value) override { m_handler.Attach(&value); }

 private:
  CCustomPropertyDelayLoadHandler m_handler;
};

}  // namespace Wexel::DataModel
