#include "core/EventProvider.h"

namespace Wexel::Core {

void CEventProvider::AddListener(ICommand* listener) { m_list.Add(listener); }

void CEventProvider::RemoveListener(ICommand* listener) { m_list.RemoveAll(listener); }

void CEventProvider::RemoveListenerAndDelete(ICommand*& listener, bool destroy) {
  if (!listener) return;
  m_list.RemoveFirst(listener);
  if (destroy) {
    delete listener;
    listener = nullptr;
  }
}

void CEventProvider::Notify() {
  m_list.Notify([](ICommand& l) { l.Execute(); });
}

CEventProviderWrapper::~CEventProviderWrapper() {
  if (m_wrapped) m_wrapped->RemoveListener(&m_forward);
}

void CEventProviderWrapper::SetEventProvider(IEventProvider* provider) {
  if (m_wrapped) m_wrapped->RemoveListener(&m_forward);
  m_wrapped = provider;
  if (m_wrapped) m_wrapped->AddListener(m_forward);
}

}  // namespace Wexel::Core
