// Value links: keep a target live value in step with a source live value of the
// same kind, passing interactive edits (captures) on.
#pragma once

#include "core/CaptureObject.h"
#include "core/Command.h"
#include "core/Disconnect.h"
#include "core/Enable.h"
#include "core/EventProvider.h"

namespace Wexel::DataModel {

// Disconnecting plus a pause: a paused object keeps its listeners but ignores
// every notification until it is resumed.
class IDisconnectAndPause : public virtual Core::IDisconnect {
 public:
  virtual void SetPaused(bool paused) = 0;
};

// The direction switch of links and connections.
class IReverse {
 public:
  virtual void SetReverse(bool reverse) = 0;
  virtual bool IsReverse() const = 0;
  // Notified when the flag changes.
  virtual Core::IEventProvider& GetReverseChangedEvent() = 0;
  virtual ~IReverse() = default;
};

// The base of every single-source link. A new link is disabled: it writes nothing
// until Enable(true). Its handlers run inside the source's notifications, on the
// thread that changed the source. The link never owns its source or target.
//
// Trigger on modify: the target is written only in answer to a change notified by
// the source, never on connecting, enabling, resuming or a change of settings.
// Capture forwarding: captures of the source become captures of the target.
// Both are set by the creator before the link is enabled.
template <class TSource, class TTarget>
class TBaseCaptureObjectLink : public virtual Core::IEnable, public virtual IDisconnectAndPause {
 public:
  using SourceType = TSource;
  using TargetType = TTarget;

  TBaseCaptureObjectLink(TSource* source, TTarget* target) { Construct(source, target); }
  TBaseCaptureObjectLink(const TBaseCaptureObjectLink&) = delete;
  TBaseCaptureObjectLink& operator=(const TBaseCaptureObjectLink&) = delete;
  ~TBaseCaptureObjectLink() override {
    // Only the base's own detaching: derived parts are gone already.
    m_target = nullptr;
    DetachSourceListeners();
    m_source = nullptr;
  }

  // Replaces the source. An enabled link is disabled and re-enabled around the
  // exchange (its enable events are notified twice).
  void ConnectSource(TSource* source) {
    const bool wasEnabled = m_enabled;
    Enable(false);
    DetachSourceListeners();
    OnSourceDetaching();
    m_source = source;
    if (m_source) {
      m_source->GetValueChangedEvents().AddListener(&m_valueListener);
      m_source->GetBeginCaptureEvents().AddListener(&m_beginCaptureListener);
      m_source->GetEndCaptureEvents().AddListener(&m_endCaptureListener);
    }
    OnSourceAttached();
    Enable(wasEnabled);
  }

  // Replaces the target; writes it at once unless trigger on modify is set. An open
  // forwarded capture moves neither off the old target nor onto the new one.
  void ConnectTarget(TTarget* target) {
    OnTargetChanging();
    m_target = target;
    OnTargetChanged();
    if (m_target && !m_triggerOnModify) OnSourceValueChanged();
  }

  TSource* GetSource() const noexcept { return m_source; }
  TTarget* GetTarget() const noexcept { return m_target; }
  bool IsPaused() const noexcept { return m_paused; }
  bool IsCaptureTaken() const noexcept { return m_captureMark; }

  bool IsEnabled() override { return m_enabled; }
  Core::IEventProvider& GetEnableEvents() override { return m_enableEvents; }

  void Enable(bool enable) override {
    if (enable == m_enabled) return;
    if (enable) {
      m_enabled = true;
      if (m_source) EnableSteps();
    } else {
      m_enabled = false;
      if (m_source) DisableSteps();
    }
    m_enableEvents.Notify();
  }

  void SetPaused(bool paused) override {
    if (paused == m_paused) return;
    m_paused = paused;
    if (paused || !m_enabled || !m_source) return;
    DisableSteps();
    EnableSteps();
  }

  // Drops target and source; the enabled flag stays as it was.
  void Disconnect() override {
    OnTargetChanging();
    m_target = nullptr;
    OnTargetChanged();
    ConnectSource(nullptr);
  }

  // Set by the creator before enabling.
  bool m_triggerOnModify = false;
  bool m_captureEnabled = true;

 protected:
  // Writes the target from the source.
  virtual void Update() = 0;
  virtual void OnEnabled() {}
  virtual void OnDisabled() {}
  virtual void OnSourceDetaching() {}
  virtual void OnSourceAttached() {}
  virtual void OnTargetChanging() {}
  virtual void OnTargetChanged() {}

  virtual void OnSourceBeginCapture() {
    if (m_paused || !m_enabled || !m_target) return;
    m_captureMark = true;
    if (m_captureEnabled) m_target->BeginCapture();
  }
  virtual void OnSourceValueChanged() {
    if (m_enabled && !m_paused) Update();
  }
  virtual void OnSourceEndCapture() {
    if (m_paused || !m_enabled || !m_target) return;
    m_captureMark = false;
    if (m_captureEnabled) m_target->EndCapture();
  }

  bool IsTriggerOnModify() const noexcept { return m_triggerOnModify; }

  TSource* m_source = nullptr;
  TTarget* m_target = nullptr;
  // A capture begun on the source has been taken over (also without forwarding).
  bool m_captureMark = false;

 private:
  void Construct(TSource* source, TTarget* target) {
    ConnectSource(source);
    m_target = target;
    if (m_target && !m_triggerOnModify) OnSourceValueChanged();
  }

  void EnableSteps() {
    if (m_source->IsCapturing()) OnSourceBeginCapture();
    OnEnabled();
    if (!m_triggerOnModify) OnSourceValueChanged();
  }

  void DisableSteps() {
    if (m_captureMark) {
      m_captureMark = false;
      if (m_target && m_captureEnabled) m_target->EndCapture();
    }
    OnDisabled();
  }

  void DetachSourceListeners() {
    if (!m_source) return;
    m_source->GetValueChangedEvents().RemoveListener(&m_valueListener);
    m_source->GetBeginCaptureEvents().RemoveListener(&m_beginCaptureListener);
    m_source->GetEndCaptureEvents().RemoveListener(&m_endCaptureListener);
  }

  void ValueChanged() { OnSourceValueChanged(); }
  void BeginCaptured() { OnSourceBeginCapture(); }
  void EndCaptured() { OnSourceEndCapture(); }

  Core::TCommand<TBaseCaptureObjectLink> m_valueListener{this, &TBaseCaptureObjectLink::ValueChanged};
  Core::TCommand<TBaseCaptureObjectLink> m_beginCaptureListener{this, &TBaseCaptureObjectLink::BeginCaptured};
  Core::TCommand<TBaseCaptureObjectLink> m_endCaptureListener{this, &TBaseCaptureObjectLink::EndCaptured};
  bool m_enabled = false;
  bool m_paused = false;
  Core::CEventProvider m_enableEvents;
};

// The copying link: writes the source value into the target as it is. Functions
// and property values pass by reference; the target keeps its own copy.
template <class TSource, class TTarget>
class TCaptureObjectLink : public TBaseCaptureObjectLink<TSource, TTarget> {
 public:
  TCaptureObjectLink(TSource* source, TTarget* target)
      : TBaseCaptureObjectLink<TSource, TTarget>(source, target) {}

 protected:
  void Update() override {
    if (this->m_source && this->m_target) this->m_target->SetValue(this->m_source->GetValue());
  }
};

}  // namespace Wexel::DataModel
