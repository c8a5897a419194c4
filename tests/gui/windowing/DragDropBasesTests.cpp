// The ready-made drag source and drop target: providers and receivers, the operation
// chosen from the allowed set and the keys, the observable state and its events.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Clipboard.h"
#include "gui/windowing/DragDropBases.h"
#include "gui/windowing/FunctionCommand.h"

namespace Wexel::GUI {
namespace {

// Checks how a drag operation is chosen, how the source base merges its providers and reports a
// drag, and how the target base asks its receivers and loads a drop. CProvider and CReceiver stand
// at the two ends and write their calls to a log owned by the test, so the checks can compare who
// was called and in which order. CTypes supplies their type lists, and Names reads the merged
// lists back. Within a test the steps build on each other: a drag is begun, given feedback and
// ended on the same object, and the event counts add up along the way.
class CTypes : public Containers::IConstValueIterator<const char*> {
 public:
  explicit CTypes(std::vector<std::string> names) : m_names(std::move(names)) {}
  bool IsDone() const override { return m_at >= m_names.size(); }
  void End() override { m_at = m_names.size(); }
  void First() override { m_at = 0; }
  void Next() override { ++m_at; }
  // The pointer leads into the iterator's own copy of the names, so it is valid only while the
  // iterator lives. It must not be asked for once IsDone is true, as m_at is then past the end.
  const char* Current() const override { return m_names[m_at].c_str(); }

 private:
  std::vector<std::string> m_names;
  std::size_t m_at = 0;
};

class CProvider : public IClipboardDataProvider {
 public:
  CProvider(std::string name, std::vector<std::string> types, std::vector<std::string>& log)
      : m_name(std::move(name)), m_types(std::move(types)), m_log(log) {}
  // Returns a new iterator that the caller must delete; it copies the types and so does not depend
  // on the provider.
  Containers::IConstValueIterator<const char*>* BuildSupportedTypesIterator() const override {
    return new CTypes(m_types);
  }
  bool SaveDataForType(System::IClipboard&, const char* type) const override {
    m_log.push_back(m_name + " saves " + type);
    return true;
  }

 private:
  std::string m_name;
  std::vector<std::string> m_types;
  // A reference, so the const SaveDataForType can still append to it. The log must outlive the
  // provider.
  std::vector<std::string>& m_log;
};

class CReceiver : public IClipboardDataReceiver {
 public:
  CReceiver(std::string name, bool can, bool loads, std::vector<std::string>& log)
      : m_name(std::move(name)), can(can), loads(loads), m_log(log) {}
  Containers::IConstValueIterator<const char*>* BuildSupportedTypesIterator() const override {
    // The first type is unique to the receiver, while "shared" comes from all of them and shows
    // that the merged list drops duplicates.
    return new CTypes({m_name + "/type", "shared"});
  }
  bool CanLoadData(System::IClipboard&) override { return can; }
  bool LoadData(System::IClipboard&) override {
    m_log.push_back(m_name + " loads");
    return loads;
  }

 private:
  std::string m_name;

 public:
  // Public so that a test can change the answers between two calls on a receiver already added.
  bool can, loads;

 private:
  std::vector<std::string>& m_log;
};

// Takes ownership of the iterator and deletes it after reading, so a freshly built one can be
// passed straight in.
std::vector<std::string> Names(Containers::IConstValueIterator<const char*>* raw) {
  std::unique_ptr<Containers::IConstValueIterator<const char*>> it(raw);
  std::vector<std::string> names;
  for (it->First(); !it->IsDone(); it->Next()) names.emplace_back(it->Current());
  return names;
}

TEST(DragDropOperations, ChosenFromTheAllowedSetAndTheKeys) {
  constexpr int kCopyMove = kDragDropCopy | kDragDropMove, kAll = kCopyMove | kDragDropLink;
  struct Case {
    int allowed;
    std::uint32_t keys;
    DragDropOperation expected;
  };
  // Control asks for copy, Alt for link, and neither for move; with both keys held, Control wins.
  // A wish outside the allowed set falls back to something allowed: with copy and link allowed and
  // no key, move is not possible and copy is taken. An empty set gives none whatever the keys.
  const Case cases[] = {
      {kCopyMove, DragKey::Control, kDragDropCopy},
      {kCopyMove, 0, kDragDropMove},
      {kDragDropLink, DragKey::Alt, kDragDropLink},
      {kAll, DragKey::Alt, kDragDropLink},
      {kAll, DragKey::Alt | DragKey::Control, kDragDropCopy},
      {kDragDropMove, DragKey::Control, kDragDropMove},
      {kDragDropCopy | kDragDropLink, 0, kDragDropCopy},
      {kDragDropLink, 0, kDragDropLink},
      {0, DragKey::Control, kDragDropNone},
      {kCopyMove, DragKey::Shift, kDragDropMove},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseDragDropOperation(c.allowed, CDragDropMouseEvent(c.keys, {0, 0})), c.expected)
        << c.allowed << " " << c.keys;

  // Left answers to index 0 and Middle to index 2, so index 1 must stay false between them.
  const CDragDropMouseEvent event(DragKey::Left | DragKey::Middle | DragKey::Shift, {3, 4});
  EXPECT_TRUE(event.IsButtonDown(0));
  EXPECT_FALSE(event.IsButtonDown(1));
  EXPECT_TRUE(event.IsButtonDown(2));
  EXPECT_FALSE(event.IsButtonDown(3));
  EXPECT_TRUE(event.IsModifierDown(Modifier::Shift));
  EXPECT_FALSE(event.IsModifierDown(Modifier::Cmd));
  EXPECT_TRUE(event.IsAnyButtonDown());
  // Modifier keys share the key mask with the buttons but must not count as a button.
  EXPECT_FALSE(CDragDropMouseEvent(DragKey::Control, {0, 0}).IsAnyButtonDown());
  EXPECT_EQ(event.GetPosition(), (Core::C2DPoint{3, 4}));
  // An event built from keys and a point has no native message behind it, so its message is 0.
  EXPECT_EQ(event.GetNativeEvent().GetMessage(), 0u);
}

TEST(DragDropSource, ProvidersStateAndMoveDoneCommands) {
  std::vector<std::string> log;
  CDragDropSourceBase source;
  EXPECT_EQ(source.GetAllowedOperations(), kDragDropCopy | kDragDropMove);
  CProvider first("first", {"text", "object"}, log), second("second", {"object", "path"}, log),
      none("none", {}, log);
  EXPECT_TRUE(source.AddDataProvider(&first));
  EXPECT_TRUE(source.AddDataProvider(&second));
  // A provider without types is refused, and so is one that was already added.
  EXPECT_FALSE(source.AddDataProvider(&none));
  EXPECT_FALSE(source.AddDataProvider(&first));
  // The types come out sorted by name rather than in the order of adding, and "object", offered by
  // both providers, appears once.
  EXPECT_EQ(Names(source.BuildSupportedTypesIterator()),
            (std::vector<std::string>{"object", "path", "text"}));
  EXPECT_TRUE(source.HasDataType("path"));
  EXPECT_FALSE(source.HasDataType("image"));
  System::CInProcessClipboardBackend backend;
  System::CClipboard clipboard(backend);
  EXPECT_TRUE(source.SaveDataForType(clipboard, "object"));
  EXPECT_FALSE(source.SaveDataForType(clipboard, "image"));
  // Both providers offer "object", but the one added first saves it and the second is not asked.
  // The unknown type reaches neither.
  EXPECT_EQ(log, std::vector<std::string>{"first saves object"});

  int draggingChanges = 0, operationChanges = 0, moves = 0;
  CFunctionCommand onDragging([&] { ++draggingChanges; }), onOperation([&] { ++operationChanges; }),
      moveDone([&] { ++moves; });
  source.GetDraggingEvents().AddListener(&onDragging);
  source.GetDragOperationEvents().AddListener(&onOperation);
  source.AddMoveDoneCommand(&moveDone);
  const CDragDropMouseEvent press(DragKey::Left, {1, 1});
  EXPECT_EQ(source.BeginDrag(press), kDragDropCopy | kDragDropMove);
  EXPECT_TRUE(source.IsDragging());
  EXPECT_FALSE(source.GiveFeedback(kDragDropMove));
  // Repeating the same operation is no change and raises no event, which the count of 2 below
  // depends on.
  EXPECT_FALSE(source.GiveFeedback(kDragDropMove));
  EXPECT_EQ(source.GetDragOperation(), kDragDropMove);
  // Move is in the allowed set, so ending with it runs the move command and then leaves the source
  // with no drag and no operation.
  source.EndDrag(kDragDropMove);
  EXPECT_EQ(moves, 1);
  EXPECT_FALSE(source.IsDragging());
  EXPECT_EQ(source.GetDragOperation(), kDragDropNone);
  EXPECT_EQ(draggingChanges, 2);
  // One change from none to move at the first feedback, and one back to none at the end.
  EXPECT_EQ(operationChanges, 2);

  // A move the source does not allow runs no command; a cancelled drag neither.
  source.SetAllowedOperations(kDragDropCopy);
  source.BeginDrag(press);
  source.EndDrag(kDragDropMove);
  source.BeginDrag(press);
  source.EndDrag(kDragDropNone);
  EXPECT_EQ(moves, 1);
  source.Enable(false);
  EXPECT_FALSE(source.HitTest({0, 0}));
  // The commands are declared after the source and so are destroyed before it; the listeners are
  // taken off while both still exist.
  source.GetDraggingEvents().RemoveListener(&onDragging);
  source.GetDragOperationEvents().RemoveListener(&onOperation);
}

TEST(DragDropTarget, OffersLoadsAndState) {
  std::vector<std::string> log;
  CDragDropTargetBase target;
  // At first the copier can load and the mover cannot, though both would succeed if asked to load.
  CReceiver copier("copier", true, true, log), mover("mover", false, true, log);
  EXPECT_TRUE(target.AddDataReceiver(&copier, kDragDropCopy));
  EXPECT_TRUE(target.AddDataReceiver(&mover, kDragDropMove));
  EXPECT_EQ(Names(target.BuildSupportedTypesIterator()),
            (std::vector<std::string>{"copier/type", "mover/type", "shared"}));
  System::CInProcessClipboardBackend backend;
  System::CClipboard clipboard(backend);
  const CDragDropMouseEvent plain(DragKey::Left, {5, 5});
  int droppingChanges = 0;
  CFunctionCommand onDropping([&] { ++droppingChanges; });
  target.GetDroppingEvents().AddListener(&onDropping);

  // Only the copier can load: copy is offered even without Control.
  EXPECT_EQ(target.DragEnter(clipboard, plain, kDragDropCopy | kDragDropMove), kDragDropCopy);
  EXPECT_TRUE(target.IsDropping());
  // Nothing loadable now: none, but dropping stays.
  copier.can = false;
  EXPECT_EQ(target.DragOver(clipboard, plain, kDragDropCopy | kDragDropMove), kDragDropNone);
  EXPECT_TRUE(target.IsDropping());
  target.DragLeave();
  EXPECT_FALSE(target.IsDropping());
  // One change on entering and one on leaving. The DragOver that answered none did not end the
  // dropping state, so it added nothing.
  EXPECT_EQ(droppingChanges, 2);

  // Drop loads every receiver that can, chooses from the allowed set alone.
  copier.can = mover.can = true;
  // With both receivers able to load, copy and move are both possible, and without a key move is
  // preferred.
  EXPECT_EQ(target.DragEnter(clipboard, plain, kDragDropCopy | kDragDropMove), kDragDropMove);
  EXPECT_EQ(target.Drop(clipboard, plain, kDragDropCopy | kDragDropMove), kDragDropMove);
  EXPECT_EQ(log, (std::vector<std::string>{"copier loads", "mover loads"}));
  EXPECT_FALSE(target.IsDropping());
  EXPECT_EQ(target.GetDropOperation(), kDragDropNone);
  // An empty allowed set still loads, and answers none; so does a drop nobody took.
  log.clear();
  // Drop works here without a DragEnter before it.
  EXPECT_EQ(target.Drop(clipboard, plain, 0), kDragDropNone);
  EXPECT_EQ(log.size(), 2u);
  // Both still say they can load, but LoadData itself now fails, and that result decides the
  // answer even though copy is allowed.
  copier.loads = mover.loads = false;
  EXPECT_EQ(target.Drop(clipboard, plain, kDragDropCopy), kDragDropNone);
  target.GetDroppingEvents().RemoveListener(&onDropping);
}

}  // namespace
}  // namespace Wexel::GUI
