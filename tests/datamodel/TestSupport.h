// Shared helpers of the data model tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/Command.h"
#include "core/EventProvider.h"

namespace DataModelTest {

// Frees a new[] text handed out by the code under test and returns it as a string.
inline std::string Take(char* text) {
  std::unique_ptr<char[]> owner(text);
  return text ? std::string(text) : std::string("<null>");
}

// Counts the notifications of one provider while it lives.
class CNotifyCounter {
 public:
  explicit CNotifyCounter(Wexel::Core::IEventProvider& provider) : m_provider(provider) {
    m_provider.AddListener(&m_command);
  }
  ~CNotifyCounter() { m_provider.RemoveListener(&m_command); }
  CNotifyCounter(const CNotifyCounter&) = delete;
  CNotifyCounter& operator=(const CNotifyCounter&) = delete;

  int Count() const noexcept { return m_count; }
  void Reset() noexcept { m_count = 0; }

 private:
  void OnNotify() { ++m_count; }

  Wexel::Core::IEventProvider& m_provider;
  int m_count = 0;
  Wexel::Core::TCommand<CNotifyCounter> m_command{this, &CNotifyCounter::OnNotify};
};

}  // namespace DataModelTest
