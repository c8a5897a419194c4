// Model files: the input is cut at its first zero byte into "main.model" and "other.model"
// beside it (which the first may include or load as a worker, as may the second). The main
// file is pre-parsed and built into a skin model, which is then reset and torn down.
#include <algorithm>
#include <deque>
#include <utility>

#include "appengine/model/SkinModelFactory.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

class CQuiet : public Wexel::Core::IMessageLog {
 public:
  void Log(std::int32_t, const char*, std::int32_t) override {}
};

// Posted commands run once the build is over, on this thread.
class CQueueInvoker : public Wexel::System::IThreadInvoker {
 public:
  ~CQueueInvoker() override { Pump(); }
  bool InvokeSync(Wexel::Core::ICommand* command, bool owned) override {
    command->Execute();
    if (owned) delete command;
    return true;
  }
  bool InvokeAsync(Wexel::Core::ICommand* command, bool owned) override {
    m_queue.emplace_back(command, owned);
    return true;
  }
  bool IsCurrentThread() override { return true; }
  void Pump() {
    while (!m_queue.empty()) {
      const auto [command, owned] = m_queue.front();
      m_queue.pop_front();
      command->Execute();
      if (owned) delete command;
    }
  }

 private:
  std::deque<std::pair<Wexel::Core::ICommand*, bool>> m_queue;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace Wexel::AppEngine;
  const std::uint8_t* cut = std::find(data, data + size, std::uint8_t(0));
  const std::string main = WexelFuzz::WriteFile("main.model", data, std::size_t(cut - data));
  const std::size_t rest = cut == data + size ? 0 : std::size_t(data + size - cut - 1);
  WexelFuzz::WriteFile("other.model", cut == data + size ? data : cut + 1, rest);
  CQuiet log;
  CQueueInvoker invoker;
  {
    CSkinParser parser(&log);
    parser.SetMaxElementCount(20000);
    parser.SetExpansionLimits(std::size_t(1) << 16, std::size_t(1) << 22);
    CSkinModel model(nullptr, &invoker, nullptr, &log);
    CSkinModelFactory factory(&log, &parser, &model, nullptr);
    factory.SetMaxCollectionCount(64);
    factory.Parse(main.c_str(), true);
    invoker.Pump();
    model.Reset();
    invoker.Pump();
  }
  return 0;
}
