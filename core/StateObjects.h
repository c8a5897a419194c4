// Small state objects behind the state interfaces: an interactive-edit flag with its
// events, an enabled flag with its events, and the update interface of objects that
// recompute what they show.
#pragma once

#include "core/CaptureObject.h"
#include "core/Enable.h"
#include "core/EventProvider.h"

namespace Wexel::Core {

class IUpdate {
 public:
  // Recomputes the object's state from its sources.
  virtual void Update() = 0;
  virtual ~IUpdate() = default;
};

// A capture flag: the begin and end events fire only when the flag really changes.
class CCapture : public virtual ICapture {
 public:
  CCapture() = default;
  CCapture(const CCapture&) = delete;
  CCapture& operator=(const CCapture&) = delete;

  IEventProvider& GetBeginCaptureEvents() const override { return m_begin; }
  IEventProvider& GetEndCaptureEvents() const override { return m_end; }
  bool IsCapturing() const override { return m_capturing; }
  void BeginCapture() override {
    if (m_capturing) return;
    m_capturing = true;
    m_begin.Notify();
  }
  void EndCapture() override {
    if (!m_capturing) return;
    m_capturing = false;
    m_end.Notify();
  }

 private:
  bool m_capturing = false;
  mutable CEventProvider m_begin;
  mutable CEventProvider m_end;
};

// An enabled flag (initially enabled); its events fire only on a real change.
class CEnable : public virtual IEnable {
 public:
  explicit CEnable(bool enabled = true) noexcept : m_enabled(enabled) {}
  CEnable(const CEnable&) = delete;
  CEnable& operator=(const CEnable&) = delete;

  bool IsEnabled() override { return m_enabled; }
  IEventProvider& GetEnableEvents() override { return m_events; }
  void Enable(bool enable) override {
    if (enable == m_enabled) return;
    m_enabled = enable;
    m_events.Notify();
  }

 private:
  bool m_enabled;
  CEventProvider m_events;
};

}  // namespace Wexel::Core
