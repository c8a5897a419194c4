#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Command.h"
#include "core/EventProvider.h"

using namespace Wexel::Core;

namespace {

// A listener that records its name in a shared log and then runs an action.
class Recorder : public ICommand {
 public:
  Recorder(std::string name, std::string& log) : m_name(std::move(name)), m_log(log) {}
  void Execute() override {
    m_log += m_name;
    if (action) action();
  }
  std::function<void()> action;

 private:
  std::string m_name;
  std::string& m_log;
};

struct Counter {
  int count = 0;
  int sum = 0;
  void Tick() { ++count; }
  void Peek() const { ++const_cast<Counter*>(this)->count; }
  void Add(int value) { sum += value; }
  void AddRef(const int& value) { sum += value; }
  bool Even() { return (++count % 2) == 0; }
  int Twice(int value) { return 2 * value; }
};

}  // namespace

TEST(CommandTest, TemplatesCallTheirMember) {
  Counter c;
  TCommand<Counter> tick(&c, &Counter::Tick);
  TConstCommand<Counter> peek(&c, &Counter::Peek);
  tick.Execute();
  peek.Execute();
  EXPECT_EQ(c.count, 2);

  TReturnCommand<Counter, bool> even(&c, &Counter::Even);
  EXPECT_FALSE(even.Execute());  // count 3
  EXPECT_TRUE(even.Execute());   // count 4

  TArgReturnCommand<Counter, int, int> twice(&c, &Counter::Twice);
  EXPECT_EQ(twice.Execute(21), 42);

  // The wrapper owns its argument command and runs it with the stored value.
  ICommand* wrapper = new TArgCommandWrapper<TArgCommand<Counter, const int&>>(
      new TArgCommand<Counter, const int&>(&c, &Counter::AddRef), 5);
  wrapper->Execute();
  wrapper->Execute();
  EXPECT_EQ(c.sum, 10);
  delete wrapper;
}

TEST(CommandTest, WrapperOwnsPointerArgumentWhenAsked) {
  struct Sink {
    int seen = 0;
    void Take(int* p) { seen = *p; }
  } sink;
  using Cmd = TArgCommand<Sink, int*>;
  int borrowed = 3;
  {
    TArgCommandWrapper<Cmd> owning(new Cmd(&sink, &Sink::Take), new int(9), 1);  // ASan checks the delete
    owning.Execute();
    EXPECT_EQ(sink.seen, 9);
    TArgCommandWrapper<Cmd> borrowing(new Cmd(&sink, &Sink::Take), &borrowed, 0);
    borrowing.Execute();
    EXPECT_EQ(sink.seen, 3);
  }
  EXPECT_EQ(borrowed, 3);
}

TEST(EventProviderTest, OrderDuplicatesAndRemoval) {
  std::string log;
  Recorder a("a", log), b("b", log);
  CEventProvider p;
  p.AddListener(a);
  p.AddListener(&b);
  p.AddListener(&a);
  p.Notify();
  EXPECT_EQ(log, "aba");

  ICommand* pa = &a;
  p.RemoveListenerAndDelete(pa, false);  // first entry only
  EXPECT_EQ(pa, &a);
  log.clear();
  p.Notify();
  EXPECT_EQ(log, "ba");

  p.AddListener(&a);
  p.RemoveListener(&a);  // every entry
  log.clear();
  p.Notify();
  EXPECT_EQ(log, "b");
  EXPECT_EQ(p.GetListenerCount(), 1);

  p.RemoveListener(&a);  // absent: nothing happens
  ICommand* null = nullptr;
  p.RemoveListenerAndDelete(null, true);
  EXPECT_EQ(p.GetListenerCount(), 1);
}

TEST(EventProviderTest, EnableNotifications) {
  std::string log;
  Recorder a("a", log);
  CEventProvider p;
  p.AddListener(&a);
  p.EnableNotifications(false);
  p.Notify();
  EXPECT_EQ(log, "");
  p.EnableNotifications(true);  // missed notifications are not replayed
  EXPECT_EQ(log, "");
  p.Notify();
  EXPECT_EQ(log, "a");
}

TEST(EventProviderTest, DeleteNeverAddedListener) {
  struct Flag : ICommand {
    bool* destroyed;
    explicit Flag(bool* d) : destroyed(d) {}
    void Execute() override {}
    ~Flag() override { *destroyed = true; }
  };
  bool destroyed = false;
  ICommand* command = new Flag(&destroyed);
  CEventProvider p;
  p.RemoveListenerAndDelete(command, true);
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(command, nullptr);
}

// Re-entrancy and removal during a notification. Each row wires three listeners
// a, b, c with an action on one of them and gives the log of one outer Notify,
// then the log of a second, plain Notify (which shows what stayed subscribed).
TEST(EventProviderTest, ReentrancyAndRemovalTable) {
  struct Row {
    const char* name;
    std::function<void(CEventProvider&, Recorder* [3], ICommand*&)> wire;
    const char* first;
    const char* second;
  };
  const Row rows[] = {
      {"b notifies again: a twice, b and c once",
       [](CEventProvider& p, Recorder* r[3], ICommand*&) { r[1]->action = [&p] { p.Notify(); }; }, "abac",
       "abc"},
      {"c notifies again: the nested walk skips c",
       [](CEventProvider& p, Recorder* r[3], ICommand*&) { r[2]->action = [&p] { p.Notify(); }; }, "abcab",
       "abc"},
      {"b removes itself with RemoveListenerAndDelete",
       [](CEventProvider& p, Recorder* r[3], ICommand*&) {
         r[1]->action = [&p, self = r[1]] {
           ICommand* me = self;
           p.RemoveListenerAndDelete(me, false);
         };
       },
       "abc", "ac"},
      {"b removes c, the next entry",
       [](CEventProvider& p, Recorder* r[3], ICommand*&) {
         r[1]->action = [&p, next = r[2]] {
           ICommand* c = next;
           p.RemoveListenerAndDelete(c, false);
         };
       },
       "ab", "ab"},
      {"b removes a, already run",
       [](CEventProvider& p, Recorder* r[3], ICommand*&) {
         r[1]->action = [&p, r0 = r[0]] { p.RemoveListener(r0); };
       },
       "abc", "bc"},
      {"b removes itself with RemoveListener (made safe)",
       [](CEventProvider& p, Recorder* r[3], ICommand*&) {
         r[1]->action = [&p, self = r[1]] { p.RemoveListener(self); };
       },
       "abc", "ac"},
      {"b adds d, which runs in the same notification",
       [](CEventProvider& p, Recorder* r[3], ICommand*& extra) {
         r[1]->action = [&p, &extra] {
           if (extra) p.AddListener(extra);
           extra = nullptr;
         };
       },
       "abcd", "abcd"},
      {"c (the last) adds d, which waits for the next notification",
       [](CEventProvider& p, Recorder* r[3], ICommand*& extra) {
         r[2]->action = [&p, &extra] {
           if (extra) p.AddListener(extra);
           extra = nullptr;
         };
       },
       "abc", "abcd"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string log;
    Recorder a("a", log), b("b", log), c("c", log), d("d", log);
    Recorder* r[3] = {&a, &b, &c};
    ICommand* extra = &d;
    CEventProvider p;
    for (Recorder* x : r) p.AddListener(x);
    row.wire(p, r, extra);
    p.Notify();
    EXPECT_EQ(log, row.first);
    for (Recorder* x : r) x->action = nullptr;
    log.clear();
    p.Notify();
    EXPECT_EQ(log, row.second);
  }
}

TEST(EventProviderTest, ListenerDeletesItselfDuringNotify) {
  // A listener removes and destroys itself from inside its own Execute; under
  // ASan any touch of its freed entry or of the object would show.
  struct SelfRemoving : ICommand {
    CEventProvider& p;
    int& runs;
    SelfRemoving(CEventProvider& provider, int& r) : p(provider), runs(r) {}
    void Execute() override {
      ++runs;
      ICommand* self = this;  // on the stack: the call nulls it after deleting this
      p.RemoveListenerAndDelete(self, true);
    }
  };
  std::string log;
  Recorder after("z", log);
  int runs = 0;
  CEventProvider p;
  p.AddListener(new SelfRemoving(p, runs));
  p.AddListener(&after);
  p.Notify();
  p.Notify();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(log, "zz");
}

TEST(EventProviderTest, EntryRemovedByNestedNotificationIsNotTouched) {
  // a notifies again; in the nested walk b removes a. When the nested walk
  // returns, the outer one must not clear the busy flag of a's freed entry.
  std::string log;
  Recorder a("a", log), b("b", log);
  CEventProvider p;
  p.AddListener(&a);
  p.AddListener(&b);
  bool nested = false;
  a.action = [&] {
    if (nested) return;
    nested = true;
    p.Notify();
  };
  b.action = [&] {
    ICommand* pa = &a;
    p.RemoveListenerAndDelete(pa, false);
  };
  p.Notify();
  EXPECT_EQ(log, "ab");
  a.action = b.action = nullptr;
  log.clear();
  p.Notify();
  EXPECT_EQ(log, "b");
}

TEST(EventProviderTest, ArgumentProvider) {
  Counter c;
  TArgCommand<Counter, const int&> add(&c, &Counter::AddRef);
  TArgEventProvider<const int&> p;
  p.AddListener(add);
  p.AddListener(&add);
  p.Notify(4);
  EXPECT_EQ(c.sum, 8);
  p.RemoveListener(&add);
  p.Notify(4);
  EXPECT_EQ(c.sum, 8);
  EXPECT_EQ(p.GetListenerCount(), 0);
}

TEST(EventProviderTest, WrapperFollowsWrappedProvider) {
  std::string log;
  Recorder w("w", log);
  CEventProvider source, other;
  {
    CEventProviderWrapper wrapper;
    wrapper.AddListener(&w);
    source.Notify();
    EXPECT_EQ(log, "");  // nothing wrapped yet
    wrapper.Notify();
    EXPECT_EQ(log, "w");
    wrapper.SetEventProvider(&source);
    source.Notify();
    EXPECT_EQ(log, "ww");
    wrapper.SetEventProvider(&other);
    source.Notify();
    other.Notify();
    EXPECT_EQ(log, "www");
    wrapper.SetEventProvider(nullptr);
    other.Notify();
    EXPECT_EQ(log, "www");
    wrapper.SetEventProvider(&source);
  }
  // The destroyed wrapper unsubscribed itself.
  EXPECT_EQ(source.GetListenerCount(), 0);
  source.Notify();
}
