// Whether the current preset was changed since it was loaded; listeners hear of changes only.
#pragma once

#include "core/EventProvider.h"

namespace Wexel::Audio::Plugin {

class CModifiedFlag {
 public:
  bool IsSet() const noexcept { return m_set; }
  void Set(bool set) {
    if (set == m_set) return;
    m_set = set;
    m_events.Notify();
  }
  Core::IEventProvider& GetEvents() noexcept { return m_events; }

 private:
  bool m_set = false;
  Core::CEventProvider m_events;
};

}  // namespace Wexel::Audio::Plugin
