// Commands over function objects, for the listeners the GUI tests attach.
#pragma once

#include <functional>
#include <utility>

#include "core/Command.h"
#include "gui/windowing/FunctionCommand.h"

namespace Wexel::GUI::Testing {

template <class A>
class CLambdaArgCommand : public Core::TIArgCommand<A> {
 public:
  explicit CLambdaArgCommand(std::function<void(A)> f) : m_f(std::move(f)) {}
  void Execute(A a) override { m_f(a); }

 private:
  std::function<void(A)> m_f;
};

using CLambdaCommand = CFunctionCommand;

}  // namespace Wexel::GUI::Testing
