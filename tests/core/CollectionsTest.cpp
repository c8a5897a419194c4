/*
 * Exercises the containers that store one type and show another, usually an interface:
 * collections, value vectors, folder trees and iterators over standard containers. The recurring
 * questions are who owns an element, what an element never set reads as, and what survives growth
 * or a copy. Instance counters, deletion logs and reference counts make ownership visible, so the
 * order of statements within a case matters to the expected numbers.
 */
#include <gtest/gtest.h>

#include <boost/unordered_map.hpp>
#include <map>
#include <string>
#include <vector>

#include "core/Collections.h"
#include "core/Folder.h"
#include "core/ValueIterator.h"
#include "core/ValueVector.h"

using namespace Wexel::Containers;
using namespace Wexel::Core;
using Wexel::CoreUtilities::TCollection;
using Wexel::CoreUtilities::TDynamicCollection;

namespace {

struct IMark {
  virtual int Get() const = 0;
  virtual void Set(int v) = 0;
  virtual ~IMark() = default;
};
// An element that records its own life: constructors raise the shared count, and the destructor
// lowers it and logs the value. The copy constructor must count too, or copies would push the
// total below zero. Assignment creates no object and leaves the count alone.
struct CMark : IMark {
  static inline int alive = 0;
  static inline std::vector<int> deletedOrder;
  int value = 0;
  CMark() { ++alive; }
  CMark(const CMark& other) : value(other.value) { ++alive; }
  CMark& operator=(const CMark&) = default;
  ~CMark() override {
    --alive;
    deletedOrder.push_back(value);
  }
  int Get() const override { return value; }
  void Set(int v) override { value = v; }
};

}  // namespace

TEST(CollectionsTest, DynamicCollectionShownAsInterface) {
  TDynamicCollection<CMark, IMark> marks;
  EXPECT_EQ(marks.GetCount(), 0);
  marks.SetCount(3);
  // The view refers to the collection itself, so it stays valid after SetCount and reports the new
  // count.
  IVector<IMark>& view = marks;
  for (int i = 0; i < 3; ++i) view.GetAt(i).Set(10 * i);
  marks.SetCount(4);  // keeps the first elements, default-constructs the new one
  ASSERT_EQ(view.GetCount(), 4);
  EXPECT_EQ(view.GetAt(2).Get(), 20);
  EXPECT_EQ(view.GetAt(3).Get(), 0);

  TDynamicCollection<CMark, IMark> copy(marks);
  copy.GetAt(0).Set(99);
  EXPECT_EQ(marks.GetAt(0).Get(), 0);
  EXPECT_EQ(copy.GetAt(2).Get(), 20);
}

TEST(CollectionsTest, CollectionOwnsItsElements) {
  // The counters are static and shared by the tests in this process, so they are reset before the
  // first element is made.
  CMark::alive = 0;
  CMark::deletedOrder.clear();
  CMark source[3];
  for (int i = 0; i < 3; ++i) source[i].value = i + 1;
  {
    TCollection<CMark, IMark> copies(3, source);
    // Three source elements plus three copies; the collection does not take over the array passed
    // in.
    EXPECT_EQ(CMark::alive, 6);
    EXPECT_EQ(copies.GetCount(), 3);
    EXPECT_EQ(copies.GetAt(2).Get(), 3);
    const IConstVector<IMark>& view = copies;
    EXPECT_EQ(view.GetAt(0).Get(), 1);
    TCollection<CMark, IMark> defaults(2);
    EXPECT_EQ(defaults.GetAt(1).Get(), 0);
    TCollection<CMark, IMark> empty;
    EXPECT_EQ(empty.GetCount(), 0);
    // Cleared last in the scope, so the log holds just the deletions made as the collections go
    // away.
    CMark::deletedOrder.clear();
  }
  EXPECT_EQ(CMark::alive, 3);
  EXPECT_EQ(CMark::deletedOrder, (std::vector<int>{0, 0, 1, 2, 3}));  // defaults first, then copies, in order
}

TEST(CollectionsTest, VectorMux) {
  TDynamicCollection<CMark, IMark, IConstVector<IMark>> a, b;
  b.SetCount(2);
  b.GetAt(0).Set(7);
  b.GetAt(1).Set(8);
  // The mux reads both parts on each call and keeps no copy, so it follows later count changes and
  // the parts must outlive it.
  TConstVectorMux<IMark> mux(a, b);
  ASSERT_EQ(mux.GetCount(), 2);
  EXPECT_EQ(mux.GetAt(0).Get(), 7);  // empty first part: B at the same indices
  a.SetCount(1);
  a.GetAt(0).Set(1);
  // One element of a plus two of b: index 2 maps to b at 2 - 1 = 1, which holds 8.
  ASSERT_EQ(mux.GetCount(), 3);
  EXPECT_EQ(mux.GetAt(0).Get(), 1);
  EXPECT_EQ(mux.GetAt(2).Get(), 8);
  // After the swap b comes first, at indices 0 and 1, and the single element of a moves to index
  // 2.
  mux.Swap();
  EXPECT_EQ(mux.GetAt(0).Get(), 7);
  EXPECT_EQ(mux.GetAt(2).Get(), 1);
}

// The first template argument is what callers pass and receive, the second is what an element
// stores. That choice decides whether text is copied or merely pointed to, and what an unset
// element returns.
TEST(ValueVectorTest, NumbersTextsAndPointers) {
  ValueVector<double, double> numbers(2);
  numbers.SetAt(1, 2.5);
  numbers.SetCount(3);
  EXPECT_EQ(numbers.GetAt(1), 2.5);

  ValueVector<const char*, CCharString> texts(2);
  EXPECT_STREQ(texts.GetAt(0), "");  // never set: empty, not null
  char buffer[] = "gain";
  texts.SetAt(1, buffer);
  buffer[0] = 'X';  // the element holds its own copy
  EXPECT_STREQ(texts.GetAt(1), "gain");
  texts.SetAt(1, nullptr);
  EXPECT_STREQ(texts.GetAt(1), "");
  texts.SetCount(5);
  EXPECT_STREQ(texts.GetAt(4), "");

  // Stored as plain pointers, the texts belong to the caller, and unset or newly added elements
  // are null.
  ValueVector<const char*, const char*> borrowed(3);
  EXPECT_EQ(borrowed.GetAt(2), nullptr);
  borrowed.SetAt(0, "x");
  borrowed.SetCount(6);
  EXPECT_STREQ(borrowed.GetAt(0), "x");
  EXPECT_EQ(borrowed.GetAt(5), nullptr);

  struct IValue {
    virtual ~IValue() = default;
  };
  IValue v;
  TPointersValueVector<IValue> objects(1);
  // GetAt returns a reference and cannot express an empty element, so emptiness is checked through
  // ElementAt.
  EXPECT_EQ(objects.ElementAt(0).Get(), nullptr);
  objects.SetAt(0, v);
  EXPECT_EQ(&objects.GetAt(0), &v);
}

TEST(ValueVectorTest, SharedItems) {
  // Counts deletions in a variable of the test, which can still be read once the payload is gone.
  struct Payload {
    int& deleted;
    explicit Payload(int& d) : deleted(d) {}
    virtual ~Payload() { ++deleted; }
  };
  using Item = MTRefCountItem<const Payload&, OwnedPtr<const Payload>>;
  int deleted = 0;
  // A new item starts with one reference, held by the test; the counts below include it.
  IRefCountItem<const Payload&>* first = new Item(new Payload(deleted));
  IRefCountItem<const Payload&>* second = new Item(new Payload(deleted));
  {
    ValueVector<IRefCountItem<const Payload&>&, RefCountItemPtr<const Payload&>> shared(2);
    shared.SetAt(0, *first);
    EXPECT_EQ(first->GetRefCount(), 2);
    shared.SetAt(0, *first);  // its own item: count unchanged
    EXPECT_EQ(first->GetRefCount(), 2);
    // The same item in two elements is counted twice: the test, element 0 and element 1 make 3.
    shared.SetAt(1, *first);
    EXPECT_EQ(first->GetRefCount(), 3);
    shared.SetAt(1, *second);  // releases the previous item
    EXPECT_EQ(first->GetRefCount(), 2);
    EXPECT_EQ(&shared.GetAt(1), second);
    shared.ElementAt(0) = nullptr;  // null releases and leaves the element empty
    EXPECT_EQ(first->GetRefCount(), 1);
    EXPECT_EQ(shared.ElementAt(0).Get(), nullptr);
    shared.SetCount(4);  // growth keeps the references
    EXPECT_EQ(second->GetRefCount(), 2);
    EXPECT_EQ(shared.ElementAt(3).Get(), nullptr);
    // The vector gave up its references above, so this is the last one and the payload is deleted
    // while the vector still exists.
    first->Release();
    EXPECT_EQ(deleted, 1);
  }
  // Destroying the vector released its reference to the second item, leaving that of the test.
  EXPECT_EQ(second->GetRefCount(), 1);
  second->Release();
  EXPECT_EQ(deleted, 2);
}

// Builds a three-level tree, copies it by assignment and then edits the deepest folder of the
// copy. The source must keep its name and item, which a copy sharing any level would break.
TEST(FolderTest, DeepCopyOfATree) {
  Folder<int, int> root;
  EXPECT_STREQ(root.GetName(), "");
  root.SetName("Factory Presets");
  root.GetItemCollection().SetCount(1);
  root.GetItems().GetAt(0) = 5;
  root.GetSubFolderCollection().SetCount(1);
  auto& level1 = root.GetSubFolderCollection().GetAt(0);
  // The collection hands out sub-folders by their interface; the cast gives access to the methods
  // that change them.
  auto& level1Folder = static_cast<Folder<int, int>&>(level1);
  level1Folder.SetName("Bass");
  level1Folder.GetSubFolderCollection().SetCount(2);
  auto& level2 = static_cast<Folder<int, int>&>(level1Folder.GetSubFolderCollection().GetAt(1));
  level2.SetName("Deep");
  level2.GetItemCollection().SetCount(2);
  level2.GetItems().GetAt(1) = 42;

  Folder<int, int> copy;
  copy = root;
  auto& copyLevel2 = static_cast<Folder<int, int>&>(copy.GetSubFolders().GetAt(0).GetSubFolders().GetAt(1));
  EXPECT_STREQ(copyLevel2.GetName(), "Deep");
  EXPECT_EQ(copyLevel2.GetItems().GetAt(1), 42);
  copyLevel2.SetName("Renamed");
  copyLevel2.GetItems().GetAt(1) = 0;
  EXPECT_STREQ(level2.GetName(), "Deep");
  EXPECT_EQ(level2.GetItems().GetAt(1), 42);
  EXPECT_EQ(copy.GetItems().GetAt(0), 5);

  // Growing a level moves its sub-folders; their trees come along.
  root.GetSubFolderCollection().SetCount(3);
  // The path starts at the root again, since references taken before the growth may point to
  // elements that have moved.
  EXPECT_STREQ(root.GetSubFolders().GetAt(0).GetSubFolders().GetAt(1).GetName(), "Deep");
}

// The adapter argument selects what Current returns: the key of a map pair, its value, or the
// element itself when none is given. First has to be called before the walk, and on an empty
// container it is done at once.
TEST(ValueIteratorTest, WalksMapsAndContainers) {
  boost::unordered_map<CCharString, CCharString, CCharStringHash> empty;
  TStdConstValueIterator<const char*, decltype(empty), CFirstAdapt> none(empty);
  none.First();
  EXPECT_TRUE(none.IsDone());

  std::map<CCharString, CCharString> names{{"a", "alpha"}, {"b", "beta"}};
  TStdConstValueIterator<const char*, decltype(names), CSecondAdapt> values(names);
  std::string seen;
  for (values.First(); !values.IsDone(); values.Next()) seen += values.Current();
  EXPECT_EQ(seen, "alphabeta");
  values.First();
  values.End();
  EXPECT_TRUE(values.IsDone());

  std::map<const char*, int> keys{{"k", 1}};
  // Used and deleted through the interface, which needs a virtual destructor there.
  IConstValueIterator<const char*>* it =
      new TStdConstValueIterator<const char*, decltype(keys), TStdPairFirstValueAccess<const char*>>(keys);
  it->First();
  EXPECT_STREQ(it->Current(), "k");
  it->Next();
  EXPECT_TRUE(it->IsDone());
  delete it;

  std::vector<int> numbers{3, 4};
  TStdConstValueIterator<int, std::vector<int>> each(numbers);
  int sum = 0;
  for (each.First(); !each.IsDone(); each.Next()) sum += each.Current();
  EXPECT_EQ(sum, 7);
}
