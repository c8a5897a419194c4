// Listens to one hosted parameter's begin-edit, value and end-edit events, which may come on
// any thread, and hands each to the skin model's thread invoker: the handlers run there.
#pragma once

#include <atomic>

#include "core/Command.h"
#include "core/ThreadInvoker.h"
#include "datamodel/CaptureObject.h"

namespace Wexel::Audio::PluginHost {

class CParameterListener {
 public:
  // Subscribes to the parameter's events; both are borrowed.
  CParameterListener(System::IThreadInvoker* invoker, DataModel::ICaptureParam* parameter);
  CParameterListener(const CParameterListener&) = delete;
  CParameterListener& operator=(const CParameterListener&) = delete;
  // Unsubscribes and forgets the parameter; events already posted then reach no handler, so
  // an owner may go while they wait.
  virtual void Disconnect();
  virtual ~CParameterListener();

  void SetActive(bool active) noexcept { m_active = active; }
  bool IsActive() const noexcept { return m_active; }
  DataModel::ICaptureParam* GetParameter() const noexcept { return m_parameter; }
  // Hands the listener to the invoker for deletion behind what it has posted; at once without one.
  static void DeleteLater(System::IThreadInvoker* invoker, CParameterListener* listener);

 protected:
  // On the notifying thread: post the matching handler when active.
  virtual void OnBeginEditEvent();
  virtual void OnValueChangedEvent();
  virtual void OnEndEditEvent();
  // On the invoker's thread.
  virtual void OnBeginEdit() {}
  virtual void OnValueChanged() {}
  virtual void OnEndEdit() {}

  System::IThreadInvoker* GetInvoker() const noexcept { return m_invoker; }

 private:
  void Post(Core::ICommand& command);
  void RunBegin() {
    if (m_parameter) OnBeginEdit();
  }
  void RunValue() {
    if (m_parameter) OnValueChanged();
  }
  void RunEnd() {
    if (m_parameter) OnEndEdit();
  }

  DataModel::ICaptureParam* m_parameter;
  System::IThreadInvoker* m_invoker;
  std::atomic<bool> m_active{true};
  Core::TCommand<CParameterListener> m_beginEvent{this, &CParameterListener::OnBeginEditEvent};
  Core::TCommand<CParameterListener> m_valueEvent{this, &CParameterListener::OnValueChangedEvent};
  Core::TCommand<CParameterListener> m_endEvent{this, &CParameterListener::OnEndEditEvent};
  Core::TCommand<CParameterListener> m_begin{this, &CParameterListener::RunBegin};
  Core::TCommand<CParameterListener> m_value{this, &CParameterListener::RunValue};
  Core::TCommand<CParameterListener> m_end{this, &CParameterListener::RunEnd};
};

}  // namespace Wexel::Audio::PluginHost
