// Keeps a command listening to an event provider for as long as the helper lives.
#pragma once

#include <vector>

#include "core/EventProvider.h"

namespace Wexel::CoreUtilities {

// Must not outlive the provider or the command; its owner destroys it before either.
class CCallbackHelper {
 public:
  CCallbackHelper(Core::IEventProvider& provider, Core::ICommand& command)
      : m_provider(provider), m_command(command) {
    m_provider.AddListener(&m_command);
  }
  CCallbackHelper(const CCallbackHelper&) = delete;
  CCallbackHelper& operator=(const CCallbackHelper&) = delete;
  virtual ~CCallbackHelper() { m_provider.RemoveListener(&m_command); }

 private:
  Core::IEventProvider& m_provider;
  Core::ICommand& m_command;
};

// One provider that notifies its listeners whenever any of its sources notifies.
// The sources must outlive the multiplexer (or be removed first).
class CEventProviderMux : public Core::CEventProvider {
 public:
  CEventProviderMux() = default;
  CEventProviderMux(Core::IEventProvider& first, Core::IEventProvider& second) {
    AddSource(first);
    AddSource(second);
  }
  ~CEventProviderMux() override {
    for (Core::IEventProvider* source : m_sources) source->RemoveListener(&m_relay);
  }

  void AddSource(Core::IEventProvider& source) {
    m_sources.push_back(&source);
    source.AddListener(&m_relay);
  }

 private:
  void Relay() { Notify(); }

  std::vector<Core::IEventProvider*> m_sources;
  Core::TCommand<CEventProviderMux> m_relay{this, &CEventProviderMux::Relay};
};

}  // namespace Wexel::CoreUtilities
