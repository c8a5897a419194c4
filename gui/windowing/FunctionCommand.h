// A command over a function object, for calls posted to a window's thread.
#pragma once

#include <functional>
#include <utility>

#include "core/Command.h"

namespace Wexel::GUI {

class CFunctionCommand : public Core::ICommand {
 public:
  explicit CFunctionCommand(std::function<void()> function) : m_function(std::move(function)) {}
  void Execute() override { m_function(); }

 private:
  std::function<void()> m_function;
};

}  // namespace Wexel::GUI
