// The last received controller message seen on the thread of a timer provider: the
// source's listeners only set flags on the MIDI thread; each tick republishes them.
#pragma once

#include <atomic>

#include "core/Command.h"
#include "core/Enable.h"
#include "core/EventProvider.h"
#include "core/TimerProvider.h"
#include "plugin/MIDIController.h"

namespace Wexel::Audio::Plugin {

// The source and the timer provider are not owned and outlive the proxy. The getters
// answer the message the last tick took from the source as one record.
class CConstMIDICCMessageTimerProxy : public virtual IConstMIDICCMessage, public virtual Core::IRefreshTime {
 public:
  CConstMIDICCMessageTimerProxy(IConstMIDICCMessage* source, System::ITimerProvider* timers);
  CConstMIDICCMessageTimerProxy(const CConstMIDICCMessageTimerProxy&) = delete;
  CConstMIDICCMessageTimerProxy& operator=(const CConstMIDICCMessageTimerProxy&) = delete;
  ~CConstMIDICCMessageTimerProxy() override;

  // Received listeners run before changed listeners of the same tick; any number of
  // messages between two ticks make at most one notification of each kind.
  virtual void OnTimer();

  MIDICCMessageData GetMessage() const override { return m_message; }
  int GetChannel() const override { return m_message.channel; }
  int GetNumber() const override { return m_message.number; }
  int GetValue() const override { return m_message.value; }
  Core::IEventProvider& GetChangedEvents() override { return m_changedEvents; }
  Core::IEventProvider& GetReceivedEvents() override { return m_receivedEvents; }

  // Lets the source go before it is freed: the last message stays, no new one comes.
  void Detach();

  // Below 10 ms counts as 10 ms; the timer is replaced also for the same period.
  void SetRefreshTime(int milliseconds) override;
  int GetRefreshTime() override { return m_refreshMs; }

 private:
  void OnReceived() { m_received.store(true, std::memory_order_release); }
  void OnChanged() { m_changed.store(true, std::memory_order_release); }

  Core::CEventProvider m_changedEvents;
  Core::CEventProvider m_receivedEvents;
  std::atomic<bool> m_received{false};
  std::atomic<bool> m_changed{false};
  IConstMIDICCMessage* m_source;
  System::ITimerProvider* m_timers;
  Core::TCommand<CConstMIDICCMessageTimerProxy> m_receivedListener{
      this, &CConstMIDICCMessageTimerProxy::OnReceived};
  Core::TCommand<CConstMIDICCMessageTimerProxy> m_changedListener{this,
                                                                  &CConstMIDICCMessageTimerProxy::OnChanged};
  Core::ICommand* m_timerCommand = nullptr;
  int m_refreshMs = 50;
  MIDICCMessageData m_message;
};

}  // namespace Wexel::Audio::Plugin
