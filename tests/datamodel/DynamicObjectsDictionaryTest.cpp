// The dynamic objects dictionary: entries, ownership, events and typed look-ups.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/CaptureObject.h"
#include "datamodel/DynamicObjectsDictionary.h"
#include "serialization/MessageLog.h"

using namespace Wexel;
using Runtime::CDynamicObjectsDictionary;
using Entry = Runtime::IConstDynamicObjectsDictionary::Entry;

namespace {

// A dynamic object that counts its destruction and answers one identifier.
class Probe : public Runtime::CDynamicObject {
 public:
  // The counter belongs to the test and is written to when the probe dies, so it has to be
  // declared before whatever holds the probe.
  explicit Probe(int* destroyed) : m_destroyed(destroyed) {}
  // The tests read ownership from this counter: it shows whether and when the dictionary destroyed
  // an object.
  ~Probe() override { ++*m_destroyed; }

 private:
  int* m_destroyed;
};

// Records the events of a dictionary as text: "+name", "-name" (with "(found)" when
// the dictionary still finds the name during the removal).
struct EventLog {
  // The commands have their initializers below, so they already exist when this body registers
  // them. They are bound to this object's address, so a log must stay where it was created.
  explicit EventLog(CDynamicObjectsDictionary& d) : dictionary(d) {
    d.GetObjectAddedEvents().AddListener(&added);
    d.GetObjectRemovedEvents().AddListener(&removed);
  }
  // The dictionary outlives the log in the table test and notifies its remaining entries when it
  // is destroyed. Without this removal it would call commands that no longer exist.
  ~EventLog() {
    dictionary.GetObjectAddedEvents().RemoveListener(&added);
    dictionary.GetObjectRemovedEvents().RemoveListener(&removed);
  }
  void OnAdded(Entry& e) { events.push_back("+" + std::string(e.name)); }
  void OnRemoved(Entry& e) {
    // Looking the name up from inside the event shows whether the entry is still in the map at
    // that moment: RemoveObject and DetachObject notify before they take it out, Clear after.
    const bool found = dictionary.GetObject(e.name) == e.object;
    events.push_back("-" + std::string(e.name) + (found ? "(found)" : ""));
  }

  CDynamicObjectsDictionary& dictionary;
  std::vector<std::string> events;
  // Declared after the dictionary reference and the event list, so the commands are destroyed
  // before the list they write to.
  Core::TArgCommand<EventLog, Entry&> added{this, &EventLog::OnAdded};
  Core::TArgCommand<EventLog, Entry&> removed{this, &EventLog::OnRemoved};
};

}  // namespace

TEST(DynamicObjectsDictionary, EventsTable) {
  enum Op { Add, AddBorrowed, Remove, Detach, Clear };
  struct Step {
    Op op;
    // May be null, which is passed on to the dictionary as it is, to test how it treats a null
    // name.
    const char* name;
  };
  struct Case {
    const char* title;
    std::vector<Step> steps;
    std::vector<std::string> events;
    // Counted while the dictionary still exists. The case "add" expects 0, although its probe is
    // destroyed later together with the dictionary.
    int destroyedAfterSteps;  // owned objects destroyed by the steps
    int count;
  };
  const std::vector<Case> cases = {
      {"add", {{Add, "a"}}, {"+a"}, 0, 1},
      {"duplicate owned is destroyed, first stays", {{Add, "a"}, {Add, "a"}}, {"+a"}, 1, 1},
      {"remove owned: notified while found, then destroyed",
       {{Add, "a"}, {Remove, "a"}},
       {"+a", "-a(found)"},
       1,
       0},
      {"remove borrowed: only the entry goes",
       {{AddBorrowed, "a"}, {Remove, "a"}},
       {"+a", "-a(found)"},
       0,
       0},
      {"remove absent and null: nothing", {{Remove, "x"}, {Remove, nullptr}}, {}, 0, 0},
      {"detach keeps the object alive", {{Add, "a"}, {Detach, "a"}}, {"+a", "-a(found)"}, 0, 0},
      {"clear: entries leave the map before the removal is heard",
       {{Add, "a"}, {Add, "b"}, {Add, "c"}, {Clear, nullptr}},
       {"+a", "+b", "+c", "-?", "-?", "-?"},
       3,
       0},
      {"empty name is an ordinary name", {{Add, ""}, {Remove, ""}}, {"+", "-(found)"}, 1, 0},
      {"null name is refused", {{Add, nullptr}}, {}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    int destroyed = 0;
    // Both lists live outside the inner block, so the dictionary is destroyed first and the
    // borrowed objects are still alive when it goes. They come after the counter, which their
    // probes write to at the end.
    std::vector<std::unique_ptr<Probe>> borrowed;
    std::vector<std::unique_ptr<Runtime::IDynamicObject>> detached;
    {
      CDynamicObjectsDictionary d;
      EventLog log(d);
      for (const Step& s : c.steps) {
        switch (s.op) {
          case Add:
            // With mode 1 the dictionary takes the probe over even when it refuses the entry: a
            // duplicate or a null name destroys it at once. The result differs between the cases,
            // so it is not checked here.
            d.AddObject(s.name, new Probe(&destroyed), 1);
            break;
          case AddBorrowed:
            borrowed.push_back(std::make_unique<Probe>(&destroyed));
            // With mode 0 the probe stays with the list above, and RemoveObject drops only the
            // entry.
            EXPECT_TRUE(d.AddObject(s.name, borrowed.back().get(), 0));
            break;
          case Remove:
            d.RemoveObject(s.name);
            break;
          case Detach: {
            bool owned = false;
            // The second argument reports whether the dictionary owned the object; if so, that
            // duty passes to the caller with the returned pointer.
            Runtime::IDynamicObject* o = d.DetachObject(s.name, owned);
            EXPECT_TRUE(owned);
            ASSERT_NE(o, nullptr);
            // The list takes over the detached object and destroys it at the end of the case,
            // after the counter has been compared.
            detached.emplace_back(o);
            break;
          }
          case Clear:
            d.Clear();
            break;
        }
      }
      // A copy, because the names of the removals are about to be replaced.
      std::vector<std::string> events = log.events;
      // Clear's order is the map's: compare the removals as a set of "-name".
      for (std::string& e : events)
        if (e.size() == 2 && e[0] == '-' && c.steps.back().op == Clear) e = "-?";
      EXPECT_EQ(events, c.events);
      // Checked before the block ends, as the destructor of the dictionary would add the objects
      // it still owns.
      EXPECT_EQ(destroyed, c.destroyedAfterSteps);
      EXPECT_EQ(d.GetCount(), c.count);
    }
  }
}

TEST(DynamicObjectsDictionary, DuplicateKeepsFirstObject) {
  int destroyed = 0;
  CDynamicObjectsDictionary d;
  Probe* first = new Probe(&destroyed);
  EXPECT_TRUE(d.AddObject("a", first, 1));
  // The refused probe is destroyed within this call, so the caller must not keep a pointer to an
  // object it offers with mode 1.
  EXPECT_FALSE(d.AddObject("a", new Probe(&destroyed), 1));
  EXPECT_EQ(destroyed, 1);
  // The first object is still the one found, so a second AddObject never replaces an entry.
  EXPECT_EQ(d.GetObject("a"), first);
  // Names are case-sensitive: "A" does not find "a".
  EXPECT_EQ(d.GetObject("A"), nullptr);
  // A null name is allowed in a look-up and finds nothing.
  EXPECT_EQ(d.GetObject(nullptr), nullptr);
}

TEST(DynamicObjectsDictionary, DestructorNotifiesEveryRemainingEntry) {
  int destroyed = 0;
  // The order of the removals is not fixed, so they are compared without it. A multiset also shows
  // an entry that was notified twice, which a set would hide.
  std::multiset<std::string> removed;
  struct Listener {
    std::multiset<std::string>* out;
    void On(Entry& e) { out->insert(e.name); }
  } listener{&removed};
  // The listener and its command are declared outside the block because the dictionary calls them
  // from its destructor.
  Core::TArgCommand<Listener, Entry&> command(&listener, &Listener::On);
  {
    CDynamicObjectsDictionary d;
    d.GetObjectRemovedEvents().AddListener(&command);
    for (const char* n : {"x", "y", "z"}) d.AddObject(n, new Probe(&destroyed), 1);
  }
  EXPECT_EQ(removed, (std::multiset<std::string>{"x", "y", "z"}));
  // The destructor notifies about its owned objects and destroys them too, one by one or together;
  // only the total is checked here.
  EXPECT_EQ(destroyed, 3);
}

TEST(DynamicObjectsDictionary, ClearListenerLooksUpOtherEntriesSafely) {
  // During Clear a listener looks up every name it has seen: entries already
  // removed are absent, never destroyed objects.
  int destroyed = 0;
  CDynamicObjectsDictionary d;
  std::vector<std::string> names = {"a", "b", "c", "d"};
  for (const std::string& n : names) d.AddObject(n.c_str(), new Probe(&destroyed), 1);
  int stillFound = 0;
  struct Listener {
    CDynamicObjectsDictionary* d;
    std::vector<std::string>* names;
    int* stillFound;
    int* destroyed;
    // Counts the notifications so far, which is also the number of objects that should be
    // destroyed by the time the next one arrives.
    int seen = 0;
    void On(Entry& e) {
      EXPECT_EQ(d->GetObject(e.name), nullptr);  // the entry left the map first
      // At the third notification, for example, exactly two objects are gone: each one is
      // destroyed after its own event and before the next.
      EXPECT_EQ(*destroyed, seen);               // and its object is not destroyed yet
      // Counts the entries still in the map: of four names, the first event finds three, the
      // second two, then one and none. The sum is 6 whatever order the map uses.
      for (const std::string& n : *names) *stillFound += d->GetObject(n.c_str()) ? 1 : 0;
      ++seen;
    }
  } listener{&d, &names, &stillFound, &destroyed};
  Core::TArgCommand<Listener, Entry&> command(&listener, &Listener::On);
  d.GetObjectRemovedEvents().AddListener(&command);
  d.Clear();
  EXPECT_EQ(stillFound, 3 + 2 + 1 + 0);
  EXPECT_EQ(destroyed, 4);
  EXPECT_EQ(d.GetCount(), 0);
}

TEST(DynamicObjectsDictionary, Iterators) {
  int destroyed = 0;
  CDynamicObjectsDictionary d;
  // The caller owns the iterator. On an empty dictionary First is already at the end, and a
  // further Next must leave it there.
  std::unique_ptr<Containers::IConstValueIterator<const char*>> empty(d.CreateNamesIterator());
  empty->First();
  EXPECT_TRUE(empty->IsDone());
  empty->Next();
  EXPECT_TRUE(empty->IsDone());

  // The dictionary promises no order, so the pointers are collected and compared as sets.
  std::set<Runtime::IDynamicObject*> objects;
  for (const char* n : {"one", "two", "three"}) {
    Probe* p = new Probe(&destroyed);
    objects.insert(p);
    d.AddObject(n, p, 1);
  }
  // A multiset, so that a name visited twice would fail the comparison.
  std::multiset<std::string> names;
  std::unique_ptr<Containers::IConstValueIterator<const char*>> it(d.CreateNamesIterator());
  for (it->First(); !it->IsDone(); it->Next()) names.insert(it->Current());
  EXPECT_EQ(names, (std::multiset<std::string>{"one", "two", "three"}));

  std::set<Runtime::IDynamicObject*> seen;
  std::unique_ptr<Containers::IIterator<Runtime::IDynamicObject>> objectsIt(d.CreateObjectsIterator());
  for (objectsIt->First(); !objectsIt->IsDone(); objectsIt->Next()) seen.insert(objectsIt->Current());
  EXPECT_EQ(seen, objects);
  objectsIt->First();
  // End goes past the last object, not onto it: IsDone is true afterwards and Current must not be
  // read.
  objectsIt->End();
  EXPECT_TRUE(objectsIt->IsDone());

  std::unique_ptr<Containers::IConstIterator<Runtime::IDynamicObject>> constIt(
      d.CreateConstObjectsIterator());
  int n = 0;
  for (constIt->First(); !constIt->IsDone(); constIt->Next()) ++n;
  EXPECT_EQ(n, 3);
}

TEST(DynamicObjectsDictionary, DynamicObjectPartsAndRefreshTime) {
  // A part that counts its destruction, so the test can tell a refused part that was destroyed
  // from one that was left alone.
  struct Refresh : Core::IRefreshTime {
    int* destroyed;
    explicit Refresh(int* d) : destroyed(d) {}
    ~Refresh() override { ++*destroyed; }
    void SetRefreshTime(int) override {}
    int GetRefreshTime() override { return 40; }
  };
  int destroyed = 0;
  {
    Runtime::CDynamicObject object;
    auto* first = new Refresh(&destroyed);
    EXPECT_TRUE(Runtime::CDynamicObject::AddRefreshTime(object, first, 1));
    // An object takes one refresh time only. The second is refused and, being handed over with
    // mode 1, destroyed at once.
    EXPECT_FALSE(Runtime::CDynamicObject::AddRefreshTime(object, new Refresh(&destroyed), 1));
    EXPECT_EQ(destroyed, 1);
    Refresh borrowed(&destroyed);
    // Refused as well, but mode 0 leaves it with the test, so the counter does not move.
    EXPECT_FALSE(Runtime::CDynamicObject::AddRefreshTime(object, &borrowed, 0));
    EXPECT_EQ(destroyed, 1);
    // The part is looked up by the text of its identifier, and the caller has to cast to the
    // interface that belongs to that identifier.
    auto* part =
        static_cast<Core::IRefreshTime*>(object.GetInterface("{27D125AE-F5BF-49a3-BFC1-50C5E94910B9}"));
    EXPECT_EQ(part, first);
    // The same identifier with small letters is not found: identifiers are compared by case too.
    EXPECT_EQ(object.GetInterface("{27d125ae-f5bf-49a3-bfc1-50c5e94910b9}"), nullptr);
    EXPECT_EQ(object.GetConstInterface(nullptr), nullptr);
  }
  // The three are the refused part, the borrowed one and the first part.
  EXPECT_EQ(destroyed, 3);  // the owned part with the object, the borrowed one on its own
}

TEST(DynamicObjectsDictionary, FindConstStringObjectMessages) {
  struct FakeString : DataModel::TIConstCaptureObject<const char*, DataModel::IConstStringInfo> {
    Core::IEventProvider& GetValueChangedEvents() const override { return events; }
    const char* GetValue() const override { return "v"; }
    Core::IEventProvider& GetBeginCaptureEvents() const override { return events; }
    Core::IEventProvider& GetEndCaptureEvents() const override { return events; }
    bool IsCapturing() const override { return false; }
    const DataModel::IConstStringInfo& GetInfo() const override { return *info; }
    const DataModel::IConstStringInfo& GetConstInfo() const override { return *info; }
    char* GetValueAsText() const override { return nullptr; }
    mutable Core::CEventProvider events;
    // Left null, so neither description getter may be called on this fake; the look-up has to work
    // without them.
    DataModel::IConstStringInfo* info = nullptr;
  } text;
  CDynamicObjectsDictionary d;
  auto* stringObject = new Runtime::CDynamicObject();
  // The interface is named explicitly so that the part is filed under the type its reader asks
  // for, and not as FakeString. Mode 0 is used because text is a local variable.
  stringObject->AddPart<DataModel::TIConstCaptureObject<const char*, DataModel::IConstStringInfo>>(
      &text, 0, "{30196F3F-B5D5-4571-930A-83D3F0E32D16}");
  d.AddObject("label", stringObject, 1);
  // An object without parts: its name exists, but it does not offer a string, which leads to the
  // second message.
  d.AddObject("gain", new Runtime::CDynamicObject(), 1);

  Wexel::CoreUtilities::CMemMessageLog log;
  EXPECT_EQ(Runtime::FindConstStringObject(d, "label", &log, "string"), &text);
  EXPECT_EQ(Runtime::FindConstStringObject(d, "nope", &log, "string"), nullptr);
  EXPECT_EQ(Runtime::FindConstStringObject(d, "gain", &log, "object"), nullptr);
  // The log may be null. This look-up fails like the others but writes nothing, which is why three
  // failures leave two records.
  EXPECT_EQ(Runtime::FindConstStringObject(d, "nope", nullptr, "string"), nullptr);
  // An ASSERT, because the lines below index the records and must not run with fewer.
  ASSERT_EQ(log.GetRecords().size(), 2u);
  EXPECT_STREQ(log.GetRecords()[0].text.CStr(), "nope: Unknown identifier (object does not exist).");
  EXPECT_STREQ(log.GetRecords()[1].text.CStr(), "gain: Unknown object identifier (wrong object type).");
  EXPECT_EQ(log.GetRecords()[0].type, 0);
}
