// Thread-safe proxies of capture objects: a consumer thread reads, follows and edits a
// capture object that lives on another side (a thread, or an owner's lock) through a
// proxy that keeps copies of the value, its text and its description.
//
// Notifications are pushed, values pulled: a change of the source only marks the
// copies stale and posts one update to the consumer invoker; copies cross threads when
// they are read. Without a consumer invoker (pull mode) nothing is posted and reads
// deliver the pending notifications on the reading thread.
//
// Lifetime: the source object, the source invoker and the consumer invoker outlive the
// proxy. Destroy a proxy on the consumer side, never inside a source-side call. The
// destructor, in order: (1) unsubscribes from the source through a synchronous call on
// the source side, after which no source listener of the proxy runs; (2) revokes the
// updates already posted to the consumer (waiting for one that runs now on another
// thread), so that they never touch the destroyed proxy; (3) destroys the copies.
//
// Lock order: the proxy lock, then whatever the source invoker takes. Source-side
// listeners take no proxy lock; the flags they share with the consumer side are atomic.
#pragma once

#include <atomic>

#include "core/CaptureObject.h"
#include "core/CharString.h"
#include "core/Command.h"
#include "core/CriticalSection.h"
#include "core/TextFunctions.h"
#include "core/Value.h"
#include "datamodel/CaptureObject.h"
#include "datamodel/ProxyValueUpdate.h"

namespace Wexel::DataModel {

// A read interface that also offers the proxy's updates.
template <class TRead>
class TIConstCaptureObjectProxy : public virtual TRead, public virtual IProxyValueUpdate {};

template <class TRead, class TWrite>
class TICaptureObjectProxy : public virtual TIConstCaptureObjectProxy<TRead>, public virtual TWrite {};

// The identifiers of the proxy interfaces, per description kind.
template <class TConstInfo>
struct TProxyInterfaceIds;
template <>
struct TProxyInterfaceIds<IConstParamInfo> {
  static constexpr char Writable[] = "{A8AA2B66-EB69-4C72-9AC9-37369F16311C}";
  static constexpr char ReadOnly[] = "{BAC12AE3-7DDA-424B-A108-5576161281A6}";
};
template <>
struct TProxyInterfaceIds<IConstStringInfo> {
  static constexpr char Writable[] = "{F1B8BEA2-6A67-4A55-8861-D6F8FC80CB85}";
  static constexpr char ReadOnly[] = "{38FB6757-9CDB-44F1-AAF0-873477AE0819}";
};
template <>
struct TProxyInterfaceIds<IConstCurveInfo> {
  static constexpr char Writable[] = "{7DA8231B-9D60-4743-AF67-5D5DF1D40180}";
  static constexpr char ReadOnly[] = "{C4A61C8A-65F0-4933-8949-A12FDCE557FD}";
};
template <>
struct TProxyInterfaceIds<IConstSurfaceInfo> {
  static constexpr char Writable[] = "{2492DF0E-0252-4F8E-9EBA-88F489CF775E}";
  static constexpr char ReadOnly[] = "{91338A77-B291-40CF-8C1F-05E09722D0B5}";
};
template <>
struct TProxyInterfaceIds<IConstCustomPropertyInfo> {
  static constexpr char Writable[] = "{2224A92F-9E26-465A-910E-FEF1186B5FF1}";
  static constexpr char ReadOnly[] = "{EF6F657A-84DA-4B14-B207-16850C0956A4}";
};

// The read-only proxy of a capture object with description interface TConstInfo,
// keeping its description copy as a TInfo.
template <class TConstInfo, class TInfo>
class TConstCaptureObjectMTProxy
    : public virtual TIConstCaptureObjectProxy<
          TIConstCaptureObject<typename TCaptureKind<TConstInfo>::ValueType, TConstInfo>> {
 public:
  using Kind = TCaptureKind<TConstInfo>;
  using ValueType = typename Kind::ValueType;
  using ReadInterface = TIConstCaptureObject<ValueType, TConstInfo>;
  using ProxyInterface = TIConstCaptureObjectProxy<ReadInterface>;

  // consumerInvoker null: pull mode. sourceInvoker must not be null.
  TConstCaptureObjectMTProxy(const ReadInterface* source, System::IThreadInvoker* consumerInvoker,
                             System::IThreadInvoker* sourceInvoker)
      : m_consumerInvoker(consumerInvoker), m_sourceInvoker(sourceInvoker), m_source(source) {
    Core::TCommand<TConstCaptureObjectMTProxy> attach(this, &TConstCaptureObjectMTProxy::AttachOnSource);
    m_sourceInvoker->InvokeSync(&attach, false);
    if (m_capturing.load()) m_beginCapture.Notify();
  }
  TConstCaptureObjectMTProxy(const TConstCaptureObjectMTProxy&) = delete;
  TConstCaptureObjectMTProxy& operator=(const TConstCaptureObjectMTProxy&) = delete;
  ~TConstCaptureObjectMTProxy() override {
    Core::TCommand<TConstCaptureObjectMTProxy> detach(this, &TConstCaptureObjectMTProxy::DetachOnSource);
    m_sourceInvoker->InvokeSync(&detach, false);
    m_posted.Revoke();
  }

  // Reads (consumer side).
  Core::IEventProvider& GetValueChangedEvents() const override { return m_valueChanged; }
  ValueType GetValue() const override {
    auto* self = Mutable();
    if (!m_consumerInvoker) self->UpdateValue();
    self->Refresh(self->m_valueStale, self->m_copyValue);
    return m_value.GetValue();
  }
  char* GetValueAsText() const override {
    auto* self = Mutable();
    if (!m_consumerInvoker) self->UpdateValue();
    self->Refresh(self->m_textStale, self->m_copyText);
    System::CLockScope hold(self->m_lock);
    return Core::DuplicateString(m_text.CStr());
  }
  const TConstInfo& GetInfo() const override {
    if (!m_consumerInvoker) Mutable()->Refresh(Mutable()->m_infoStale, Mutable()->m_copyInfo);
    return m_info;
  }
  const TConstInfo& GetConstInfo() const override { return GetInfo(); }
  Core::IEventProvider& GetBeginCaptureEvents() const override { return m_beginCapture; }
  Core::IEventProvider& GetEndCaptureEvents() const override { return m_endCapture; }
  bool IsCapturing() const override {
    if (!m_consumerInvoker) Mutable()->DeliverCaptureState();
    return m_capturing.load();
  }

  void UpdateValue() override {
    System::CLockScope hold(m_lock);
    if (!m_updatesEnabled) return;
    if (m_valueNotificationPending.exchange(false)) m_valueChanged.Notify();
    if (m_infoNotificationPending.exchange(false)) {
      Refresh(m_infoStale, m_copyInfo);
      m_info.GetChangeEvents().Notify();
    }
  }
  void SetChanged(bool changed) override {
    System::CLockScope hold(m_lock);
    m_updatesEnabled = changed;
  }

 protected:
  TConstCaptureObjectMTProxy* Mutable() const { return const_cast<TConstCaptureObjectMTProxy*>(this); }

  // Copies from the source side when the copy is stale. The flag is read before the
  // lock is taken.
  void Refresh(std::atomic<bool>& stale, Core::ICommand& copy) {
    if (!stale.load()) return;
    System::CLockScope hold(m_lock);
    if (m_updatesEnabled) m_sourceInvoker->InvokeSync(&copy, false);
  }

  // Consumer side: hands the source's capture state to this proxy's listeners.
  void DeliverCaptureState() {
    const bool source = m_sourceCapturing.load();
    if (source == m_capturing.load()) return;
    m_capturing.store(source);
    (source ? m_beginCapture : m_endCapture).Notify();
  }

  // Source side.
  void CopyValue() {
    // Cleared first: a change racing with the copy marks the copy stale again.
    m_valueStale.store(false);
    m_value.SetValue(m_source->GetValue());
  }
  void CopyText() {
    m_textStale.store(false);
    m_text.Attach(m_source->GetValueAsText());
  }
  void CopyInfo() {
    m_infoStale.store(false);
    Core::CEventProvider& events = m_info.GetChangeEvents();
    events.EnableNotifications(false);
    const TConstInfo& source = m_source->GetInfo();
    m_info.CopyFrom(source);
    m_info.AttachMetadataFactory(source.GetMetadataFactory(), 0);
    events.EnableNotifications(true);
  }

  void OnSourceValueChanged() {
    m_textStale.store(true);
    m_valueNotificationPending.store(true);
    m_valueStale.store(true);
    PostUpdate();
  }
  void OnSourceInfoChanged() {
    m_infoStale.store(true);
    m_infoNotificationPending.store(true);
    PostUpdate();
  }
  void OnSourceBeginCapture() {
    m_sourceCapturing.store(true);
    if (m_capturing.load()) return;
    PostCaptureState();
  }
  void OnSourceEndCapture() {
    m_sourceCapturing.store(false);
    if (!m_capturing.load()) return;
    PostCaptureState();
  }

  // The writable proxy's forward calls the source from the consumer's call; the echo
  // of that write posts nothing (but leaves its notification pending).
  bool IsForwardingHere() const noexcept { return t_forwarding == this; }
  struct CForwardScope {
    explicit CForwardScope(const TConstCaptureObjectMTProxy* proxy) : saved(t_forwarding) {
      t_forwarding = proxy;
    }
    ~CForwardScope() { t_forwarding = saved; }
    const TConstCaptureObjectMTProxy* saved;
  };

  mutable Core::CEventProvider m_valueChanged;
  mutable Core::CEventProvider m_beginCapture;
  mutable Core::CEventProvider m_endCapture;
  System::IThreadInvoker* const m_consumerInvoker;
  System::IThreadInvoker* const m_sourceInvoker;
  Core::TValue<ValueType, Core::CEventProvider, typename Kind::Equals> m_value;
  mutable TInfo m_info;
  std::atomic<bool> m_valueStale{true};
  std::atomic<bool> m_infoStale{true};
  std::atomic<bool> m_textStale{true};
  std::atomic<bool> m_valueNotificationPending{false};
  std::atomic<bool> m_infoNotificationPending{false};
  std::atomic<bool> m_capturing{false};        // as delivered to this proxy's listeners
  std::atomic<bool> m_sourceCapturing{false};  // as last reported by the source
  Core::CCharString m_text;
  const ReadInterface* m_source;
  Core::ICommand* m_sourceValueListener = nullptr;
  Core::ICommand* m_sourceBeginListener = nullptr;
  Core::ICommand* m_sourceEndListener = nullptr;
  Core::ICommand* m_sourceInfoListener = nullptr;
  Core::TCommand<TConstCaptureObjectMTProxy> m_copyValue{this, &TConstCaptureObjectMTProxy::CopyValue};
  Core::TCommand<TConstCaptureObjectMTProxy> m_copyText{this, &TConstCaptureObjectMTProxy::CopyText};
  Core::TCommand<TConstCaptureObjectMTProxy> m_copyInfo{this, &TConstCaptureObjectMTProxy::CopyInfo};
  bool m_updatesEnabled = true;
  System::CCriticalSection m_lock;
  CPostedCallGuard m_posted{this};

 private:
  static_assert(std::atomic<bool>::is_always_lock_free);
  static constexpr int kUpdateSlot = 0;
  static constexpr int kCaptureSlot = 1;
  static inline thread_local const TConstCaptureObjectMTProxy* t_forwarding = nullptr;

  void PostUpdate() {
    if (m_consumerInvoker && !IsForwardingHere())
      m_posted.Post(*m_consumerInvoker, kUpdateSlot,
                    [](void* p) { static_cast<TConstCaptureObjectMTProxy*>(p)->UpdateValue(); });
  }
  void PostCaptureState() {
    if (m_consumerInvoker && !IsForwardingHere())
      m_posted.Post(*m_consumerInvoker, kCaptureSlot,
                    [](void* p) { static_cast<TConstCaptureObjectMTProxy*>(p)->DeliverCaptureState(); });
  }

  using Self = TConstCaptureObjectMTProxy;
  void AttachOnSource() {
    m_sourceBeginListener = new Core::TCommand<Self>(this, &Self::OnSourceBeginCapture);
    m_sourceEndListener = new Core::TCommand<Self>(this, &Self::OnSourceEndCapture);
    m_sourceValueListener = new Core::TCommand<Self>(this, &Self::OnSourceValueChanged);
    m_sourceInfoListener = new Core::TCommand<Self>(this, &Self::OnSourceInfoChanged);
    m_source->GetBeginCaptureEvents().AddListener(m_sourceBeginListener);
    m_source->GetEndCaptureEvents().AddListener(m_sourceEndListener);
    m_source->GetValueChangedEvents().AddListener(m_sourceValueListener);
    m_source->GetInfo().GetChangedEventProvider().AddListener(m_sourceInfoListener);
    CopyValue();
    CopyInfo();
    const bool capturing = m_source->IsCapturing();
    m_capturing.store(capturing);
    m_sourceCapturing.store(capturing);
  }
  void DetachOnSource() {
    m_source->GetBeginCaptureEvents().RemoveListenerAndDelete(m_sourceBeginListener, true);
    m_source->GetEndCaptureEvents().RemoveListenerAndDelete(m_sourceEndListener, true);
    m_source->GetValueChangedEvents().RemoveListenerAndDelete(m_sourceValueListener, true);
    m_source->GetInfo().GetChangedEventProvider().RemoveListenerAndDelete(m_sourceInfoListener, true);
  }
};

// The writable proxy: writes, captures and texts are forwarded synchronously to the source.
template <class TConstInfo, class TInfo>
class TCaptureObjectMTProxy
    : public virtual TICaptureObjectProxy<
          TIConstCaptureObject<typename TCaptureKind<TConstInfo>::ValueType, TConstInfo>,
          TICaptureObject<typename TCaptureKind<TConstInfo>::ValueType, TConstInfo>>,
      public TConstCaptureObjectMTProxy<TConstInfo, TInfo> {
  using Base = TConstCaptureObjectMTProxy<TConstInfo, TInfo>;

 public:
  using typename Base::ValueType;
  using WriteInterface = TICaptureObject<ValueType, TConstInfo>;
  using ProxyInterface = TICaptureObjectProxy<typename Base::ReadInterface, WriteInterface>;

  TCaptureObjectMTProxy(WriteInterface* source, System::IThreadInvoker* consumerInvoker,
                        System::IThreadInvoker* sourceInvoker)
      : Base(source, consumerInvoker, sourceInvoker), m_writableSource(source) {}

  // Every read-side operation is the read-only proxy's.
  using Base::GetBeginCaptureEvents;
  using Base::GetConstInfo;
  using Base::GetEndCaptureEvents;
  using Base::GetInfo;
  using Base::GetValue;
  using Base::GetValueAsText;
  using Base::GetValueChangedEvents;
  using Base::IsCapturing;
  using Base::SetChanged;
  using Base::UpdateValue;

  // Updates the copy (notifying here when it changed) and always writes the source.
  void SetValue(ValueType value) override { Write(value, false); }
  void SetValueLocked(ValueType value) override { Write(value, true); }
  // The source converts the text; its change comes back through its events.
  void SetValueFromText(const char* text) override {
    System::CLockScope hold(this->m_lock);
    m_pendingText = text;
    this->m_sourceInvoker->InvokeSync(&m_forwardText, false);
  }
  void BeginCapture() override {
    const bool was = this->m_capturing.exchange(true);
    this->m_sourceInvoker->InvokeSync(&m_forwardBegin, false);
    if (!was) this->m_beginCapture.Notify();
  }
  void EndCapture() override {
    const bool was = this->m_capturing.exchange(false);
    this->m_sourceInvoker->InvokeSync(&m_forwardEnd, false);
    if (was) this->m_endCapture.Notify();
  }

 private:
  void Write(ValueType value, bool locked) {
    bool changed;
    {
      System::CLockScope hold(this->m_lock);
      this->Refresh(this->m_valueStale, this->m_copyValue);
      changed = !this->m_value.IsSameValue(value);
      if (changed) this->m_value.SetValue(value);
      m_forwardLocked = locked;
      this->m_sourceInvoker->InvokeSync(&m_forwardValue, false);
    }
    if (changed) this->m_valueChanged.Notify();
  }

  // Source side.
  void ForwardValue() {
    typename Base::CForwardScope scope(this);
    if (m_forwardLocked) {
      m_writableSource->SetValueLocked(this->m_value.GetValue());
    } else {
      m_writableSource->SetValue(this->m_value.GetValue());
    }
    // The source may have stored another value (a clamp): the copy follows the source.
    this->CopyValue();
  }
  void ForwardText() {
    this->m_textStale.store(true);
    m_writableSource->SetValueFromText(m_pendingText.CStr());
  }
  void ForwardBegin() {
    typename Base::CForwardScope scope(this);
    m_writableSource->BeginCapture();
  }
  void ForwardEnd() {
    typename Base::CForwardScope scope(this);
    m_writableSource->EndCapture();
  }

  Core::TCommand<TCaptureObjectMTProxy> m_forwardValue{this, &TCaptureObjectMTProxy::ForwardValue};
  Core::TCommand<TCaptureObjectMTProxy> m_forwardText{this, &TCaptureObjectMTProxy::ForwardText};
  Core::TCommand<TCaptureObjectMTProxy> m_forwardBegin{this, &TCaptureObjectMTProxy::ForwardBegin};
  Core::TCommand<TCaptureObjectMTProxy> m_forwardEnd{this, &TCaptureObjectMTProxy::ForwardEnd};
  WriteInterface* m_writableSource;
  Core::CCharString m_pendingText;
  bool m_forwardLocked = false;
};

// The ten proxies of the five value kinds.
using CConstParamMTProxy = TConstCaptureObjectMTProxy<IConstParamInfo, Objects::CParamInfo>;
using CParamMTProxy = TCaptureObjectMTProxy<IConstParamInfo, Objects::CParamInfo>;
using CConstStringMTProxy = TConstCaptureObjectMTProxy<IConstStringInfo, Objects::CStringInfo>;
using CStringMTProxy = TCaptureObjectMTProxy<IConstStringInfo, Objects::CStringInfo>;
using CConstCurveMTProxy = TConstCaptureObjectMTProxy<IConstCurveInfo, Objects::CCurveInfo>;
using CCurveMTProxy = TCaptureObjectMTProxy<IConstCurveInfo, Objects::CCurveInfo>;
using CConstSurfaceMTProxy = TConstCaptureObjectMTProxy<IConstSurfaceInfo, Objects::CSurfaceInfo>;
using CSurfaceMTProxy = TCaptureObjectMTProxy<IConstSurfaceInfo, Objects::CSurfaceInfo>;
using CConstCustomPropertyMTProxy =
    TConstCaptureObjectMTProxy<IConstCustomPropertyInfo, Objects::CCustomPropertyInfo>;
using CCustomPropertyMTProxy = TCaptureObjectMTProxy<IConstCustomPropertyInfo, Objects::CCustomPropertyInfo>;

}  // namespace Wexel::DataModel
