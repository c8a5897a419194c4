#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <thread>
#include <vector>

#include "core/Ownership.h"
#include "core/RefCountItem.h"

using namespace Wexel::Core;
using Wexel::CoreUtilities::TDestroyAdapter;

namespace {

// Counts live instances so that every deletion (and double deletion, under ASan)
// shows.
struct Tracked {
  static inline int alive = 0;
  static inline int deleted = 0;
  int value;
  explicit Tracked(int v = 0) : value(v) { ++alive; }
  virtual ~Tracked() {
    --alive;
    ++deleted;
  }
  virtual Tracked* Clone() const { return new Tracked(value); }
};

class OwnershipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Tracked::alive = 0;
    Tracked::deleted = 0;
  }
};

}  // namespace

TEST_F(OwnershipTest, SetObjectTable) {
  // Each row: what the holder holds, what SetObject is given, and which objects
  // must be alive afterwards and once the holder is gone.
  struct Row {
    const char* name;
    int firstOwnership;
    bool sameObject;
    int newOwnership;
    bool firstAliveAfterSet;
    bool firstAliveAtEnd;
  };
  const Row rows[] = {
      {"owned replaced by other", 1, false, 1, false, false},
      {"borrowed replaced by other", 0, false, 1, true, true},
      {"owned set again borrowed", 1, true, 0, true, true},
      {"borrowed set again owned", 0, true, 1, true, false},
      {"owned set again owned", 1, true, 1, true, false},
      {"ownership 2 is borrowed", 2, false, 1, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetUp();
    Tracked* first = new Tracked(1);
    Tracked* second = row.sameObject ? first : new Tracked(2);
    {
      TOwnership<Tracked> holder(first, row.firstOwnership);
      holder.SetObject(second, row.newOwnership);
      EXPECT_EQ(holder.Get(), second);
      EXPECT_EQ(holder.GetOwnership(), row.newOwnership);
      const int expectedAlive = (row.sameObject ? 0 : 1) + (row.firstAliveAfterSet ? 1 : 0);
      EXPECT_EQ(Tracked::alive, expectedAlive);
    }
    const int stillAlive = row.firstAliveAtEnd ? 1 : 0;
    EXPECT_EQ(Tracked::alive, stillAlive);
    if (row.firstAliveAtEnd) delete first;
    EXPECT_EQ(Tracked::alive, 0);
  }
}

TEST_F(OwnershipTest, NullAndUntypedAccess) {
  {
    TOwnership<Tracked> holder(nullptr, 1);  // nothing to delete
    EXPECT_EQ(holder.GetObject(), nullptr);
    Tracked t(5);
    holder.SetObject(&t, 0);
    const IVoid& untyped = holder;
    EXPECT_EQ(untyped.GetConstObject(), &t);
  }
  EXPECT_EQ(Tracked::deleted, 1);  // only the stack object

  // Deleting a holder through its untyped interface deletes an owned object.
  IVoid* heapHolder = new TOwnership<Tracked>(new Tracked(3), 1);
  delete heapHolder;
  EXPECT_EQ(Tracked::alive, 0);
}

TEST_F(OwnershipTest, MoveTransfersOwnership) {
  TOwnership<Tracked> a(new Tracked(1), 1);
  TOwnership<Tracked> b(std::move(a));
  EXPECT_EQ(a.Get(), nullptr);
  EXPECT_EQ(b.Get()->value, 1);
  TOwnership<Tracked> c(new Tracked(2), 1);
  c = std::move(b);  // deletes c's own object
  EXPECT_EQ(Tracked::alive, 1);
  EXPECT_EQ(c.Get()->value, 1);
}

TEST_F(OwnershipTest, CloneOnCopy) {
  Tracked borrowed(7);
  {
    TOwnershipWithClone<const Tracked> source(&borrowed, 0);
    TOwnershipWithClone<const Tracked> copy(source);
    EXPECT_NE(copy.Get(), &borrowed);
    EXPECT_EQ(copy.Get()->value, 7);
    EXPECT_EQ(copy.GetOwnership(), 1);

    TOwnershipWithClone<const Tracked> owned(new Tracked(8), 1);
    copy = owned;  // the first clone is deleted, a second clone is owned
    EXPECT_EQ(copy.Get()->value, 8);
    EXPECT_NE(copy.Get(), owned.Get());
    copy = copy;  // self-assignment keeps the object
    EXPECT_EQ(copy.Get()->value, 8);

    TOwnershipWithClone<const Tracked> empty;
    TOwnershipWithClone<const Tracked> emptyCopy(empty);
    EXPECT_EQ(emptyCopy.Get(), nullptr);
    EXPECT_EQ(emptyCopy.GetOwnership(), 1);
  }
  EXPECT_EQ(Tracked::alive, 1);  // only the borrowed one, untouched
  EXPECT_EQ(borrowed.value, 7);
}

TEST_F(OwnershipTest, DestroyAdapterDeletesThroughIDestroy) {
  IDestroy* adapter = new TDestroyAdapter<Tracked>(new Tracked(1));
  IDestroy* empty = new TDestroyAdapter<Tracked>(nullptr);
  EXPECT_EQ(Tracked::alive, 1);
  delete adapter;
  delete empty;
  EXPECT_EQ(Tracked::alive, 0);
}

TEST_F(OwnershipTest, RefCountItemLifetime) {
  using Item = RefCountItem<Tracked*, OwnedPtr<Tracked>>;
  IRefCountItem<Tracked*>* once = new Item(new Tracked(1));
  EXPECT_EQ(once->GetRefCount(), 1);
  EXPECT_EQ(once->GetValue()->value, 1);
  once->Release();
  EXPECT_EQ(Tracked::alive, 0);

  IRefCountItem<const Tracked&>* twice =
      new MTRefCountItem<const Tracked&, OwnedPtr<const Tracked>>(new Tracked(2));
  twice->AddRef();
  EXPECT_EQ(twice->GetValue().value, 2);
  twice->Release();
  EXPECT_EQ(Tracked::alive, 1);
  twice->Release();
  EXPECT_EQ(Tracked::alive, 0);
}

TEST_F(OwnershipTest, TextItemKeepsItsOwnCopy) {
  char text[] = "curve";
  IRefCountItem<const char*>* item = new MTRefCountItem<const char*, CCharString>(text);
  text[0] = 'X';  // the item copied the text
  EXPECT_STREQ(item->GetValue(), "curve");
  item->Release();

  IRefCountItem<const char*>* empty = new MTRefCountItem<const char*, CCharString>(nullptr);
  ASSERT_NE(empty->GetValue(), nullptr);
  EXPECT_STREQ(empty->GetValue(), "");
  empty->Release();
}

TEST_F(OwnershipTest, RefCountItemPtrAssignments) {
  using Item = MTRefCountItem<Tracked*, OwnedPtr<Tracked>>;
  IRefCountItem<Tracked*>* item = new Item(new Tracked(1));
  {
    RefCountItemPtr<Tracked*> element;
    EXPECT_EQ(element.Get(), nullptr);
    element = item;
    EXPECT_EQ(item->GetRefCount(), 2);
    element = item;  // its own item: count unchanged, still alive
    EXPECT_EQ(item->GetRefCount(), 2);
    element = element;
    EXPECT_EQ(item->GetRefCount(), 2);
    RefCountItemPtr<Tracked*> copy(element);
    EXPECT_EQ(item->GetRefCount(), 3);
    copy = nullptr;  // releases, leaves null
    EXPECT_EQ(copy.Get(), nullptr);
    EXPECT_EQ(item->GetRefCount(), 2);
  }
  EXPECT_EQ(item->GetRefCount(), 1);
  item->Release();
  EXPECT_EQ(Tracked::alive, 0);

  // An element holding the last reference: assigning the same item again must
  // not delete it between the release and the new reference.
  IRefCountItem<Tracked*>* sole = new Item(new Tracked(2));
  RefCountItemPtr<Tracked*> element(sole);
  sole->Release();  // the element holds the only reference now
  element = sole;
  EXPECT_EQ(sole->GetRefCount(), 1);
  EXPECT_EQ(sole->GetValue()->value, 2);
}

TEST_F(OwnershipTest, WrappedPtrNeverDeletes) {
  Tracked t(1);
  {
    WrappedPtr<Tracked> empty;
    EXPECT_EQ(empty.Get(), nullptr);
    WrappedPtr<Tracked> p = &t;
    p = nullptr;
    p = &t;
    EXPECT_EQ(p->value, 1);
  }
  EXPECT_EQ(Tracked::alive, 1);
}

TEST_F(OwnershipTest, TwoThreadsReleaseExactlyOnce) {
  // Many rounds of two threads dropping the last two references at the same
  // moment: the value must be deleted exactly once per round.
  using Item = MTRefCountItem<Tracked*, OwnedPtr<Tracked>>;
  constexpr int kRounds = 2000;
  std::vector<IRefCountItem<Tracked*>*> items(kRounds);
  for (auto& item : items) {
    item = new Item(new Tracked(0));
    item->AddRef();
  }
  std::barrier sync(2);
  auto worker = [&] {
    for (auto* item : items) {
      sync.arrive_and_wait();
      item->Release();
    }
  };
  std::thread a(worker), b(worker);
  a.join();
  b.join();
  EXPECT_EQ(Tracked::deleted, kRounds);
  EXPECT_EQ(Tracked::alive, 0);
}
