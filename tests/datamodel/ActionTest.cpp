// Actions: enable and running-state events, nesting, ownership of the command.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "datamodel/Action.h"

using namespace Wexel;
using DataModel::Objects::CAction;

namespace {

// Command built from a function. The optional counter goes up in the destructor, which lets a test
// see when, and how often, commands are destroyed.
class Fn : public Core::ICommand {
 public:
  explicit Fn(std::function<void()> f, int* destroyed = nullptr)
      : m_f(std::move(f)), m_destroyed(destroyed) {}
  ~Fn() override {
    if (m_destroyed) ++*m_destroyed;
  }
  void Execute() override { m_f(); }

 private:
  std::function<void()> m_f;
  int* m_destroyed;
};

// Counts the notifications of one provider.
struct Counter : Core::ICommand {
  int count = 0;
  // Optional hook, run inside the notification, so a test can sample the action's state at that
  // very moment.
  std::function<void()> also;
  void Execute() override {
    ++count;
    if (also) also();
  }
};

}  // namespace

TEST(Action, EnableAndRunningEventsTable) {
  struct Case {
    const char* title;
    std::vector<std::string> steps;  // "on", "off", "run", "disconnect"
    int enableEvents;
    int runningEvents;
    int commandRuns;
  };
  const std::vector<Case> cases = {
      {"disable notifies once", {"off", "off"}, 1, 0, 0},
      {"enable of an enabled action is silent", {"on"}, 0, 0, 0},
      {"run notifies before and after", {"run"}, 0, 2, 1},
      {"disabled run does nothing", {"off", "run"}, 1, 0, 0},
      {"re-enabled runs again", {"off", "on", "run"}, 2, 2, 1},
      {"disconnected run does nothing", {"disconnect", "run"}, 0, 0, 0},
      {"two runs, four transitions", {"run", "run"}, 0, 4, 2},
  };
  // Each case starts with a fresh action and zeroed counters. For "off", "on", "run" the two
  // switches give 2 enable events, and the run gives 2 running events and 1 command run.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    int runs = 0;
    // The second argument, 1, hands the command over to the action, which then deletes it.
    CAction action(new Fn([&] { ++runs; }), 1);
    Counter enable, running;
    action.GetEnableEvents().AddListener(&enable);
    action.GetRunningStateEvent().AddListener(&running);
    for (const std::string& s : c.steps) {
      if (s == "on") action.Enable(true);
      if (s == "off") action.Enable(false);
      if (s == "run") action.Execute();
      if (s == "disconnect") action.Disconnect();
    }
    EXPECT_EQ(enable.count, c.enableEvents);
    EXPECT_EQ(running.count, c.runningEvents);
    EXPECT_EQ(runs, c.commandRuns);
    EXPECT_FALSE(action.IsRunning());
  }
}

TEST(Action, RunningDuringCommandAndNestedRuns) {
  // The command needs the action before it has been constructed, so it goes through this pointer,
  // which must be set before the first Execute.
  CAction* self = nullptr;
  int runs = 0;
  std::vector<bool> runningSeen;
  CAction action(new Fn([&] {
                   runningSeen.push_back(self->IsRunning());
                   // Only the first run nests another; without the counter check the recursion
                   // would never end.
                   if (++runs == 1) self->Execute();
                 }),
                 1);
  self = &action;
  Counter running;
  running.also = [&] { runningSeen.push_back(action.IsRunning()); };
  action.GetRunningStateEvent().AddListener(&running);
  action.Execute();
  EXPECT_EQ(runs, 2);
  // The nested run raises no events of its own, otherwise this would be 4: only the outermost run
  // marks the change between idle and running.
  EXPECT_EQ(running.count, 2);
  // begin event (running), two command runs (running), end event (idle)
  EXPECT_EQ(runningSeen, (std::vector<bool>{true, true, true, false}));
}

TEST(Action, ThrowingCommandStillClosesTheRun) {
  CAction action(new Fn([] { throw std::runtime_error("boom"); }), 1);
  Counter running;
  action.GetRunningStateEvent().AddListener(&running);
  EXPECT_THROW(action.Execute(), std::runtime_error);
  EXPECT_FALSE(action.IsRunning());
  EXPECT_EQ(running.count, 2);
  // A second throw shows that the first left no run open. Had it done so, this Execute would count
  // as nested and the event count would stay at 2.
  EXPECT_THROW(action.Execute(), std::runtime_error);
  EXPECT_EQ(running.count, 4);
}

TEST(Action, CommandOwnership) {
  int destroyed = 0;
  {
    Fn* owned = new Fn([] {}, &destroyed);
    CAction action(owned, 1);
    // Passing the pointer it already owns must not delete it first, or the action would keep a
    // dangling command.
    action.SetCommand(owned, 1);  // the same command stays alive
    EXPECT_EQ(destroyed, 0);
    action.Disconnect();
    EXPECT_EQ(destroyed, 1);
    Fn borrowed([] {}, &destroyed);
    // With 0 the action only borrows the command, which here lives on the stack and must never be
    // deleted.
    action.SetCommand(&borrowed, 0);
    action.SetCommand(new Fn([] {}, &destroyed), 1);
    EXPECT_EQ(destroyed, 1);  // the borrowed one is not destroyed by the replacement
  }
  // Locals go in reverse order: the borrowed command raises the count to 2, then the action
  // deletes its last command for 3.
  EXPECT_EQ(destroyed, 3);  // the owned command with the action, the borrowed one by its scope
}

TEST(Action, NewActionHasEmptyDescription) {
  CAction action;
  EXPECT_STREQ(action.GetInfo().GetName(), "");
  EXPECT_STREQ(action.GetInfo().GetComment(), "");
  EXPECT_EQ(action.GetInfo().GetGraphics(), nullptr);
  EXPECT_TRUE(action.IsEnabled());
  action.Execute();  // no command: nothing
  EXPECT_FALSE(action.IsRunning());
}
