#include "plugin-host/ParameterListener.h"

namespace Wexel::Audio::PluginHost {

namespace {

class CDeleteListener : public virtual Core::ICommand {
 public:
  explicit CDeleteListener(CParameterListener* listener) noexcept : m_listener(listener) {}
  ~CDeleteListener() override { delete m_listener; }
  void Execute() override {
    delete m_listener;
    m_listener = nullptr;
  }

 private:
  CParameterListener* m_listener;
};

}  // namespace

CParameterListener::CParameterListener(System::IThreadInvoker* invoker, DataModel::ICaptureParam* parameter)
    : m_parameter(parameter), m_invoker(invoker) {
  if (!m_parameter) return;
  m_parameter->GetBeginCaptureEvents().AddListener(&m_beginEvent);
  m_parameter->GetValueChangedEvents().AddListener(&m_valueEvent);
  m_parameter->GetEndCaptureEvents().AddListener(&m_endEvent);
}

CParameterListener::~CParameterListener() { CParameterListener::Disconnect(); }

void CParameterListener::Disconnect() {
  if (!m_parameter) return;
  m_parameter->GetBeginCaptureEvents().RemoveListener(&m_beginEvent);
  m_parameter->GetValueChangedEvents().RemoveListener(&m_valueEvent);
  m_parameter->GetEndCaptureEvents().RemoveListener(&m_endEvent);
  m_parameter = nullptr;
}

void CParameterListener::DeleteLater(System::IThreadInvoker* invoker, CParameterListener* listener) {
  if (!listener) return;
  // An owned command is deleted by the invoker even when it cannot run it.
  if (invoker) {
    invoker->InvokeAsync(new CDeleteListener(listener), true);
    return;
  }
  delete listener;
}

void CParameterListener::Post(Core::ICommand& command) {
  if (m_active && m_invoker) m_invoker->InvokeAsync(&command, false);
}

void CParameterListener::OnBeginEditEvent() { Post(m_begin); }
void CParameterListener::OnValueChangedEvent() { Post(m_value); }
void CParameterListener::OnEndEditEvent() { Post(m_end); }

}  // namespace Wexel::Audio::PluginHost
