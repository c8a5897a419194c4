// Collections over a recording item factory: counts and their bounds, the order of
// events, disconnects and destructions, FOREACH following its sources, the prototype
// and the item cap.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "appengine/document/SkinCollection.h"
#include "serialization/MessageLog.h"

namespace {

using namespace Wexel;
using namespace Wexel::AppEngine;

using Journal = std::vector<std::string>;

// The item writes to the journal from its destructor as well, so the journal must outlive every
// item. The tests ensure this by declaring the journal before the collection.
class CFakeItem : public DataModel::ICollectionItem {
 public:
  CFakeItem(Journal& journal, std::string name) : m_journal(journal), m_name(std::move(name)) {}
  ~CFakeItem() override { m_journal.push_back("destroy " + m_name); }
  void Disconnect() override { m_journal.push_back("disconnect " + m_name); }
  Runtime::IDynamicObject* GetObject(const char*) override { return nullptr; }

 private:
  Journal& m_journal;
  std::string m_name;
};

// Records every item built with its variables (sorted "name=value" pairs).
class CFakeFactory : public ISkinCollectionItemFactory {
 public:
  // The factory keeps raw item pointers and deletes none of them. An item leaves through TakeItem,
  // and the "destroy" entries in the journal show when its taker deleted it.
  explicit CFakeFactory(Journal& journal) : m_journal(journal) {}
  std::int32_t GetCount() const override { return static_cast<std::int32_t>(m_items.size()); }
  void BeginUpdate() override {}
  // New slots start out null and Build fills them, so a slot must be grown before an item can be
  // created at its index. Negative and zero deltas are ignored here; Shrink handles the negative
  // ones.
  void Grow(int delta) override {
    if (delta > 0) m_items.resize(m_items.size() + delta, nullptr);
  }
  bool CreateItem(int index, const char* name, const Containers::IConstNamedAttributes& attributes) override {
    return Build(index, name, attributes, "create ");
  }
  bool CreatePrototypeItem(int index, const char* name,
                           const Containers::IConstNamedAttributes& attributes) override {
    return Build(index, name, attributes, "prototype ");
  }
  // Taking an item hands it to the caller and empties the slot, so the factory never gives out the
  // same item twice. The slot itself remains until Shrink, so GetCount does not change here. An
  // index outside the range yields null.
  DataModel::ICollectionItem* TakeItem(int index) override {
    if (index < 0 || index >= GetCount()) return nullptr;
    DataModel::ICollectionItem* item = m_items[index];
    m_items[index] = nullptr;
    return item;
  }
  // There is no range check, unlike in TakeItem: the index must lie in 0 to GetCount() - 1.
  DataModel::ICollectionItem* GetItem(int index) const override { return m_items[index]; }
  // The delta is negative and is added to the size: with 4 slots and a delta of -2, 2 slots
  // remain. Slots are dropped from the end without deleting what they point to, so their items
  // must have been taken before.
  void Shrink(int delta) override {
    if (delta < 0) m_items.resize(m_items.size() + delta);
  }
  void EndUpdate(bool) override {}
  void* GetHost() override { return nullptr; }

  std::vector<std::string> variables;

 private:
  // Both kinds of items are built here, and only the journal's verb tells them apart. The slot at
  // index must already exist and be empty, since its pointer is overwritten.
  bool Build(int index, const char* name, const Containers::IConstNamedAttributes& attributes,
             const char* what) {
    m_journal.push_back(what + std::string(name));
    // The iterator is allocated for the caller, so the unique_ptr frees it at the end of the
    // build.
    std::unique_ptr<Containers::IConstValueIterator<const char*>> names(attributes.CreateNamesIterator());
    std::vector<std::string> pairs;
    for (names->First(); !names->IsDone(); names->Next())
      pairs.push_back(std::string(names->Current()) + "=" + attributes.GetAttribute(names->Current()) + " ");
    // Sorting makes the line independent of the order in which the attributes are iterated. Each
    // pair carries its own trailing blank, which is why the expected strings in the tests end with
    // one.
    std::sort(pairs.begin(), pairs.end());
    std::string line;
    for (const std::string& pair : pairs) line += pair;
    // Lines are appended in the order of building, not stored by index. variables[2] describes
    // item 2 only as long as the items were built once each, from 0 upwards.
    variables.push_back(line);
    m_items[index] = new CFakeItem(m_journal, name);
    return true;
  }
  Journal& m_journal;
  std::vector<DataModel::ICollectionItem*> m_items;
};

// Records the two events of a collection into the journal.
struct CEventRecorder {
  // The commands have default member initializers, so they already exist when the constructor body
  // registers their addresses. Listeners registered earlier on the same collection are expected to
  // be called first, so the place where a test creates its recorder decides where "count" and
  // "changed" appear in the journal.
  CEventRecorder(Journal& journal, DataModel::IConstCollection& collection)
      : journal(journal), collection(collection) {
    collection.GetCountEventProvider().AddListener(&countCommand);
    collection.GetChangedEventProvider().AddListener(&changedCommand);
  }
  // The collection holds pointers to the commands, so they are removed before they die with the
  // recorder. The collection must therefore outlive the recorder, which the tests ensure by
  // declaring it first.
  ~CEventRecorder() {
    collection.GetCountEventProvider().RemoveListener(&countCommand);
    collection.GetChangedEventProvider().RemoveListener(&changedCommand);
  }
  void OnCount(int count) { journal.push_back("count " + std::to_string(count)); }
  void OnChanged() { journal.push_back("changed"); }
  Journal& journal;
  DataModel::IConstCollection& collection;
  Core::TArgCommand<CEventRecorder, int> countCommand{this, &CEventRecorder::OnCount};
  Core::TCommand<CEventRecorder> changedCommand{this, &CEventRecorder::OnChanged};
};

// A maximum of -1 sets no upper bound: with a minimum of 5, asking for 3 gives 5. A minimum of -1
// lets the count itself be -1, while a minimum of 0 raises the same request to 0.
TEST(SkinCollection, CountsAreClampedIntoTheirBounds) {
  struct Case {
    int minimum, maximum, asked, expected;
  } cases[] = {
      {5, -1, 3, 5}, {0, 8, 10, 8}, {0, -1, -1, 0}, {-1, -1, -1, -1}, {2, 4, 1, 2}, {2, 4, 3, 3},
  };
  for (const Case& c : cases) {
    CSkinCollection collection("list");
    collection.SetCountLimits(c.minimum, c.maximum);
    collection.SetCount(c.asked);
    EXPECT_EQ(collection.GetCount(), c.expected) << c.minimum << " " << c.maximum << " " << c.asked;
  }
}

// The item name "voice" becomes the prefix of the variables voice_id and voice_index, while the
// collection's own name "voices" forms the item names. Indexes just past either end give null.
TEST(SkinCollection, ItemsAreNamedByIndexWithTheirVariables) {
  Journal journal;
  CSkinCollection collection("voices");
  collection.SetItemName("voice");
  auto* factory = new CFakeFactory(journal);
  collection.SetItemFactory(factory);
  EXPECT_TRUE(journal.empty());  // count 0 builds nothing
  collection.SetCount(3);
  EXPECT_EQ(journal, (Journal{"create voices[0]", "create voices[1]", "create voices[2]"}));
  EXPECT_EQ(factory->variables[2], "voice_id=voices[2] voice_index=2 ");
  EXPECT_NE(collection.GetItem(2), nullptr);
  EXPECT_EQ(collection.GetItem(3), nullptr);
  EXPECT_EQ(collection.GetItem(-1), nullptr);
}

// The count event already carries the new count while the leavers still exist, and "changed" comes
// only after the last one is destroyed. No item is destroyed while another leaver is still waiting
// for its disconnect.
TEST(SkinCollection, ShrinkingNotifiesAroundAndDisconnectsEveryLeaverBeforeDestroying) {
  Journal journal;
  CSkinCollection collection("list");
  collection.SetItemFactory(new CFakeFactory(journal));
  collection.SetCount(4);
  // The recorder is created after the first SetCount and the journal is cleared, so that only the
  // shrink from 4 to 2 is compared.
  CEventRecorder events(journal, collection);
  journal.clear();
  collection.SetCount(2);
  EXPECT_EQ(journal, (Journal{"count 2", "disconnect list[2]", "disconnect list[3]", "destroy list[2]",
                              "destroy list[3]", "changed"}));
  journal.clear();
  collection.SetCount(2);  // unchanged: nothing happens
  EXPECT_TRUE(journal.empty());
}

// The inner block ends the collection's life while the journal is still there to receive the
// entries. No recorder is attached here, so the expected list holds no events.
TEST(SkinCollection, DestructionRemovesEveryItemInIndexOrder) {
  Journal journal;
  {
    CSkinCollection collection("list");
    collection.SetItemFactory(new CFakeFactory(journal));
    collection.SetCount(2);
    journal.clear();
  }
  EXPECT_EQ(journal,
            (Journal{"disconnect list[0]", "disconnect list[1]", "destroy list[0]", "destroy list[1]"}));
}

// The prototype's name has empty brackets and its index variable is 0. It takes a slot in the
// factory but does not count as an item, so the collection's count stays 0. The second call
// reports success without building again, and removing the prototype gives the slot back.
TEST(SkinCollection, PrototypeIsBuiltOnceAndRemoved) {
  Journal journal;
  CSkinCollection collection("list");
  auto* factory = new CFakeFactory(journal);
  collection.SetItemFactory(factory);
  EXPECT_TRUE(collection.BuildPrototype());
  EXPECT_TRUE(collection.BuildPrototype());
  EXPECT_EQ(journal, (Journal{"prototype list[]"}));
  EXPECT_EQ(factory->variables[0], "item_id=list[] item_index=0 ");
  EXPECT_EQ(collection.GetCount(), 0);
  collection.DisconnectPrototype();
  collection.RemovePrototype();
  EXPECT_EQ(journal, (Journal{"prototype list[]", "disconnect list[]", "destroy list[]"}));
  EXPECT_EQ(factory->GetCount(), 0);
}

// A request over the cap is refused as a whole, not clamped: asking for 2147483647 leaves the
// count at 2 instead of raising it to 3. A request equal to the cap is still accepted.
TEST(SkinCollection, CountOverTheCapIsRefusedWithAnError) {
  Journal journal;
  CoreUtilities::CMemMessageLog log;
  CSkinCollection collection("list");
  collection.SetItemCap(3, &log);
  collection.SetItemFactory(new CFakeFactory(journal));
  collection.SetCount(2);
  collection.SetCount(2147483647);
  EXPECT_EQ(collection.GetCount(), 2);
  ASSERT_EQ(log.CountMessages(Core::kMessageError), 1);
  EXPECT_STREQ(log.GetRecords()[0].text.CStr(),
               "Collection 'list': 2147483647 items asked for, at most 3 are built; the count stays 2");
  collection.SetCount(3);
  EXPECT_EQ(collection.GetCount(), 3);
  EXPECT_EQ(CSkinCollectionBase::kDefaultMaxItemCount, 10000);
}

// The sources write to a journal of their own, away from the items under test. The count is the
// smaller of the two: 3 and 5 give 3, 6 and 5 give 5, 6 and 0 give 0. The name passed to AddSource
// becomes the prefix of that source's variable, as in a_item_id.
TEST(ForEachSkinCollection, FollowsTheSmallestSourceWithEachSourcesVariables) {
  Journal journal, sources;
  CSkinCollection a("a"), b("b");
  a.SetItemFactory(new CFakeFactory(sources));
  b.SetItemFactory(new CFakeFactory(sources));
  CForEachSkinCollection each("f");
  auto* factory = new CFakeFactory(journal);
  each.SetItemFactory(factory);
  EXPECT_EQ(each.GetCount(), 0);  // no source yet
  // As at a model's link step: the sources are connected before their counts are set.
  each.AddSource("a", a);
  each.AddSource("b", b);
  a.SetCount(3);
  b.SetCount(5);
  EXPECT_EQ(each.GetCount(), 3);
  EXPECT_EQ(factory->variables[1], "a_item_id=a[1] b_item_id=b[1] item_id=f[1] item_index=1 ");
  a.SetCount(6);
  EXPECT_EQ(each.GetCount(), 5);
  b.SetCount(0);
  EXPECT_EQ(each.GetCount(), 0);
  // After this, a still has 6 items and b gets 5, so a collection that still followed them would
  // report 5 instead of 0.
  each.Disconnect();
  b.SetCount(5);
  EXPECT_EQ(each.GetCount(), 0);  // forgotten sources no longer count
}

// The two disconnect entries for f[1] and f[2] are both expected, so an item's Disconnect must
// tolerate being called twice. The source's own items write to the other journal and do not appear
// in the expected list.
TEST(ForEachSkinCollection, ItemsThatLoseTheirSourceItemsAreDisconnectedBeforeTheSourceChanges) {
  Journal journal, sources;
  CSkinCollection source("s");
  source.SetItemFactory(new CFakeFactory(sources));
  source.SetCount(3);
  CForEachSkinCollection each("f");
  each.SetItemFactory(new CFakeFactory(journal));
  each.AddSource("s", source);
  // This must come after AddSource: the FOREACH then listens ahead of the recorder, which is what
  // puts the first disconnects before "count 1" and the removal before "changed".
  CEventRecorder sourceEvents(journal, source);
  journal.clear();
  source.SetCount(1);
  // Before the source's count event reaches later listeners, the FOREACH's leavers are
  // disconnected; the source's changed event then removes them.
  EXPECT_EQ(journal, (Journal{"disconnect f[1]", "disconnect f[2]", "count 1", "disconnect f[1]",
                              "disconnect f[2]", "destroy f[1]", "destroy f[2]", "changed"}));
}

// Both factories share one journal here, because the order between the source's prototype and the
// FOREACH's is what is tested. The source's prototype has to exist first, as its name s[] is
// passed on in s_item_id.
TEST(ForEachSkinCollection, PrototypeBuildsTheSourcesPrototypesFirst) {
  Journal journal;
  CSkinCollection source("s");
  source.SetItemFactory(new CFakeFactory(journal));
  CForEachSkinCollection each("f");
  auto* factory = new CFakeFactory(journal);
  each.SetItemFactory(factory);
  each.AddSource("s", source);
  EXPECT_TRUE(each.BuildPrototype());
  EXPECT_EQ(journal, (Journal{"prototype s[]", "prototype f[]"}));
  EXPECT_EQ(factory->variables[0], "item_id=f[] item_index=0 s_item_id=s[] ");
  source.DisconnectPrototype();
  source.RemovePrototype();
  each.DisconnectPrototype();
  each.RemovePrototype();
}

}  // namespace
