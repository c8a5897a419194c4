// The sequence and directory-scan actions over a tree the test writes: filters, file
// types, recursion, item paths, a link back into the walk, and threaded runs whose
// results reach the collections only when the test pumps its queue.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "appengine/model/ModelActions.h"
#include "appengine/model/SkinModelFactory.h"
#include "core/MessageTargetInvoker.h"
#include "datamodel/CaptureString.h"

namespace {

using namespace Wexel;
using namespace Wexel::AppEngine;
using namespace Wexel::AppEngine::ModelActions;
namespace fs = std::filesystem;

// Keeps error texts and drops every other message type, so a test can compare the whole list and a
// warning does not disturb it.
class CTextLog : public Core::IMessageLog {
 public:
  void Log(std::int32_t type, const char* text, std::int32_t) override {
    if (type == Core::kMessageError) errors.emplace_back(text);
  }
  std::vector<std::string> errors;
};

// Objects by identifier, as a built model would answer them.
class CTestConnect : public IAppModelConnect {
 public:
  Runtime::IDynamicObject* GetObject(const char* id) override {
    auto it = objects.find(id);
    return it == objects.end() ? nullptr : it->second.get();
  }
  // Null unless a test sets it. The scan action copes with both: with an invoker a threaded run
  // posts its results, without one it scans inside Execute.
  System::IThreadInvoker* GetThreadInvoker() override { return invoker; }
  System::ITimerProvider* GetTimerProvider() override { return nullptr; }
  // The caller names the interfaces and the compiler deduces T. The fold adds one part per
  // interface, all pointing at the same object, and each is registered under the identifier of the
  // interface without its const, so a const interface is found by the plain one's identifier.
  template <class... I, class T>
  void Add(const std::string& id, T* object) {
    auto dynamic = std::make_unique<Runtime::CDynamicObject>();
    (dynamic->AddPart<I>(object, 0, Runtime::TInterfaceIdentifier<std::remove_const_t<I>>::Get()), ...);
    objects[id] = std::move(dynamic);
  }
  std::map<std::string, std::unique_ptr<Runtime::CDynamicObject>> objects;
  System::IThreadInvoker* invoker = nullptr;
};

// A collection whose items hold the four strings a scan writes.
class CFilesCollection : public DataModel::ICollection {
 public:
  // The dynamic objects point at the strings of the same item. std::map never moves its nodes, so
  // an address taken in the constructor stays good while later names are added.
  struct CItem : DataModel::ICollectionItem {
    CItem() {
      for (const char* name : {"name", "relative_path", "path", "absolute_path"}) {
        auto object = std::make_unique<Runtime::CDynamicObject>();
        object->AddPart<DataModel::ICaptureString>(
            &strings[name], 0, Runtime::TInterfaceIdentifier<DataModel::ICaptureString>::Get());
        objects[name] = std::move(object);
      }
    }
    void Disconnect() override {}
    Runtime::IDynamicObject* GetObject(const char* name) override {
      auto it = objects.find(name);
      return it == objects.end() ? nullptr : it->second.get();
    }
    std::map<std::string, DataModel::Objects::CCaptureString> strings;
    std::map<std::string, std::unique_ptr<Runtime::CDynamicObject>> objects;
  };
  std::int32_t GetCount() const override { return static_cast<std::int32_t>(items.size()); }
  // Counts its calls because the threaded test takes one call as one publish. A negative count
  // becomes 0. Items that survive the resize keep their strings; new slots start null and are
  // filled here, so GetItem never hands out an empty slot.
  void SetCount(std::int32_t count) override {
    ++setCalls;
    items.resize(static_cast<std::size_t>(std::max(count, 0)));
    for (auto& item : items)
      if (!item) item = std::make_unique<CItem>();
  }
  Core::TIArgEventProvider<int>& GetCountEventProvider() const override { return m_count; }
  Core::IEventProvider& GetChangedEventProvider() const override { return m_changed; }
  // An index outside 0..count-1 gives null rather than an exception.
  DataModel::ICollectionItem* GetItem(int index) const override {
    return index >= 0 && index < GetCount() ? items[static_cast<std::size_t>(index)].get() : nullptr;
  }
  bool BuildPrototype() override { return true; }
  void Disconnect() override {}
  // One member of every item.
  std::vector<std::string> Column(const char* member) const {
    // The member must be one of the four names the item was built with; at() throws for another.
    std::vector<std::string> values;
    for (const auto& item : items) values.emplace_back(item->strings.at(member).GetValue());
    return values;
  }
  std::vector<std::unique_ptr<CItem>> items;
  int setCalls = 0;

 private:
  mutable Core::TArgEventProvider<int> m_count;
  mutable Core::CEventProvider m_changed;
};

class ScanFixture : public testing::Test {
 protected:
  void SetUp() override {
    // The process id in the folder name keeps test processes that run at the same time out of each
    // other's trees.
    top = fs::path(testing::TempDir()) / ("scan_" + std::to_string(::getpid()));
    root = top / "root";
    // Folders come first because an ofstream creates a file but not its folder. y.preset is a
    // folder named like a file, which shows whether a filter looks at folders too.
    for (const char* folder : {"sub/deeper", "y.preset", "empty"}) fs::create_directories(root / folder);
    // a.preset and a.PRESET differ in case alone, so the tree needs a case-sensitive file system;
    // elsewhere they would be one file and the expected lists would not fit.
    for (const char* file : {"a.preset", "a.PRESET", "noext", "b.xml", "sub/x.preset", "sub/deeper/z.preset"})
      std::ofstream(root / file) << "x";
    fs::create_directory_symlink(root, root / "sub" / "back");  // leads back into the walk
    // Beside the root, not below it: a scan reaches this folder only when it is told to go there.
    fs::create_directories(top / "outside");
    std::ofstream(top / "outside" / "o.preset") << "x";
    connect.Add<DataModel::ICollection>("files", &files);
    connect.Add<DataModel::ICollection>("dirs", &dirs);
    connect.Add<const DataModel::IConstCaptureString>("folder", &folder);
    connect.invoker = &invoker;
    invoker.RebindToCurrentThread();
  }
  void TearDown() override {
    // Commands still queued run now, while the collections they may write to exist; only then does
    // the tree go.
    invoker.GetQueue()->Pump();
    fs::remove_all(top);
  }
  // The defaults go in first and the caller's attributes after them, so a test can replace one, as
  // the missing collection test does with files_collection_id. The factory is a local, so the
  // action has to work after its factory is gone.
  std::unique_ptr<ICustomAction> Make(std::map<std::string, std::string> attributes) {
    Containers::CNamedAttributes set;
    set.SetAttribute("root_path", root.string().c_str());
    set.SetAttribute("files_collection_id", "files");
    for (const auto& [name, value] : attributes) set.SetAttribute(name.c_str(), value.c_str());
    CScanDirectoryActionFactory factory;
    std::unique_ptr<ICustomAction> action(factory.CreateAction(set));
    action->SetMessageLog(&log);
    return action;
  }
  // Puts both sides of a comparison in byte order, where capitals precede small letters: a.PRESET
  // comes before a.preset, and sub/deeper/z.preset before sub/x.preset.
  static std::vector<std::string> Sorted(std::vector<std::string> values) {
    std::sort(values.begin(), values.end());
    return values;
  }
  // Waits for the posted publish (no sleep: the queue's own wait), then runs it.
  void PumpUntilPublished(int calls) {
    // A loop rather than one wait, because a message may arrive that publishes nothing, such as
    // one from a run that a later Execute replaced.
    while (files.setCalls < calls) {
      invoker.GetQueue()->WaitForMessages(-1);
      invoker.GetQueue()->Pump();
    }
  }

  fs::path top, root;
  CTextLog log;
  CFilesCollection files, dirs;
  DataModel::Objects::CCaptureString folder;
  CTestConnect connect;
  GUI::CMainThreadInvoker invoker;
};

TEST_F(ScanFixture, FiltersRecursionAndCollectionsTable) {
  struct Case {
    // The rows fix how the filters differ. Wildcards ignore case (*.preset lists a.PRESET) and *.*
    // takes noext, which has no dot; file_types minds case, so *.preset leaves a.PRESET out. A
    // folder that fails the wildcard is still entered: sub is not listed, but sub/x.preset is.
    // file_types does not touch folders, so the *.xml row lists all five of them.
    std::map<std::string, std::string> attributes;
    std::vector<std::string> files;
    std::vector<std::string> dirs;
  } cases[] = {
      {{{"wildcards", "*.*"}}, {"a.PRESET", "a.preset", "b.xml", "noext"}, {}},
      {{{"file_types", "*.preset;*.xml"}}, {"a.preset", "b.xml"}, {}},
      // Wildcards see the path below the root: sub/x.preset matches, so does a folder.
      {{{"wildcards", "*.preset"}, {"recursive", "true"}, {"dirs_collection_id", "dirs"}},
       {"a.PRESET", "a.preset", "sub/deeper/z.preset", "sub/x.preset"},
       {"y.preset"}},
      // Not recursive: folders are listed, not entered.
      {{{"dirs_collection_id", "dirs"}},
       {"a.PRESET", "a.preset", "b.xml", "noext"},
       {"empty", "sub", "y.preset"}},
      // The link back to the root ends the walk there.
      {{{"recursive", "true"}, {"dirs_collection_id", "dirs"}, {"file_types", "*.xml"}},
       {"b.xml"},
       {"empty", "sub", "sub/back", "sub/deeper", "y.preset"}},
  };
  for (const Case& c : cases) {
    // Both lists are emptied by hand because a case without dirs_collection_id never writes dirs;
    // items from an earlier case would otherwise count against its empty expectation.
    files.SetCount(0);
    dirs.SetCount(0);
    std::unique_ptr<ICustomAction> action = Make(c.attributes);
    EXPECT_TRUE(action->Link(connect));
    action->Execute();
    EXPECT_EQ(Sorted(files.Column("relative_path")), c.files) << c.attributes.begin()->first;
    EXPECT_EQ(Sorted(dirs.Column("relative_path")), c.dirs) << c.attributes.begin()->first;
    action->Unlink();
  }
}

// Four files and three folders share one list, sorted together: the folder empty stands between b
// and noext. Without file_extensions the name loses its extension, for the folder y.preset as
// well, which shows as y.
TEST_F(ScanFixture, OneCollectionForFilesAndFoldersInListingOrder) {
  std::unique_ptr<ICustomAction> action = Make({{"dirs_collection_id", "files"}});
  ASSERT_TRUE(action->Link(connect));
  action->Execute();
  EXPECT_EQ(files.Column("name"), (std::vector<std::string>{"a", "a", "b", "empty", "noext", "sub", "y"}));
  std::vector<std::string> paths = files.Column("relative_path");
  // Stops the test here on a wrong count, since the lines below index and slice the list.
  ASSERT_EQ(paths.size(), 7u);
  // The two a files sort alike; the system's order decides between them.
  EXPECT_EQ(Sorted({paths[0], paths[1]}), (std::vector<std::string>{"a.PRESET", "a.preset"}));
  EXPECT_EQ(std::vector<std::string>(paths.begin() + 2, paths.end()),
            (std::vector<std::string>{"b.xml", "empty", "noext", "sub", "y.preset"}));
}

// find lists what a recursive scan without filters must list (find enters no link).
TEST_F(ScanFixture, RecursiveScanListsWhatFindLists) {
  std::unique_ptr<ICustomAction> action = Make({{"recursive", "true"}, {"dirs_collection_id", "dirs"}});
  ASSERT_TRUE(action->Link(connect));
  action->Execute();
  std::vector<std::string> listed = files.Column("relative_path");
  for (const std::string& path : dirs.Column("relative_path")) listed.push_back(path);
  std::vector<std::string> found;
  // -mindepth 1 leaves out the root itself and %P prints the path below the starting folder, the
  // same form as relative_path. The quotes keep a temporary path with spaces in one piece.
  const std::string command = "find '" + root.string() + "' -mindepth 1 -printf '%P\\n'";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char line[4096];
  while (std::fgets(line, sizeof line, pipe)) {
    std::string text(line);
    // fgets leaves the line end in the buffer; it has to go before the paths can compare equal.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    found.push_back(text);
  }
  ::pclose(pipe);
  // Both sides hold eleven entries, six files and five folders. sub/back is one of them, listed as
  // a link by find and as a folder by the scan, with nothing below it on either side.
  EXPECT_EQ(Sorted(listed), Sorted(found));
}

TEST_F(ScanFixture, ItemPathsAreRelativeUnderARootAndAbsoluteOutside) {
  std::unique_ptr<ICustomAction> action =
      Make({{"file_types", "*.preset"}, {"directory_string_id", "folder"}, {"file_extensions", "true"}});
  ASSERT_TRUE(action->Link(connect));
  // Set after Link, so the action must read the folder when it executes. The scan is not
  // recursive, so sub gives x.preset and not deeper/z.preset.
  folder.SetValue("sub");  // relative: resolved against the roots
  action->Execute();
  EXPECT_EQ(files.Column("name"), (std::vector<std::string>{"x.preset"}));
  // path counts from the root, while relative_path counts from the scanned folder, which is why
  // the second run expects o.preset there and a full path here.
  EXPECT_EQ(files.Column("path"), (std::vector<std::string>{"sub/x.preset"}));
  EXPECT_EQ(files.Column("absolute_path"), (std::vector<std::string>{(root / "sub" / "x.preset").string()}));
  folder.SetValue((top / "outside").string().c_str());
  // The same linked action runs again, and its one result replaces the earlier one instead of
  // joining it.
  action->Execute();
  EXPECT_EQ(files.Column("path"), (std::vector<std::string>{(top / "outside" / "o.preset").string()}));
  EXPECT_EQ(files.Column("relative_path"), (std::vector<std::string>{"o.preset"}));
}

TEST_F(ScanFixture, ThreadedRunsPublishOnlyTheLatestAndNothingAfterUnlink) {
  std::unique_ptr<ICustomAction> action = Make({{"threaded", "true"}, {"directory_string_id", "folder"}});
  ASSERT_TRUE(action->Link(connect));
  // The first run scans a folder whose only file is o.preset and the second one sub, so the
  // published name tells which run it came from.
  folder.SetValue((top / "outside").string().c_str());
  action->Execute();
  folder.SetValue("sub");
  action->Execute();
  PumpUntilPublished(1);
  // Gives a message left over from the replaced run its chance: had that run published as well,
  // setCalls would be 2.
  invoker.GetQueue()->Pump();
  EXPECT_EQ(files.setCalls, 1);
  EXPECT_EQ(files.Column("relative_path"), (std::vector<std::string>{"x.preset"}));

  action->Execute();
  action->Unlink();  // waits for the scan; what it posted, if anything, goes unpublished
  invoker.GetQueue()->Pump();
  EXPECT_EQ(files.setCalls, 1);
}

TEST_F(ScanFixture, ThreadedWithoutTheModelsInvokerScansInline) {
  // Cleared before Link, where the action meets the model. The results must be there right after
  // Execute, with no pump in between.
  connect.invoker = nullptr;
  std::unique_ptr<ICustomAction> action = Make({{"threaded", "true"}, {"file_types", "*.xml"}});
  ASSERT_TRUE(action->Link(connect));
  action->Execute();
  EXPECT_EQ(files.Column("relative_path"), (std::vector<std::string>{"b.xml"}));
}

TEST_F(ScanFixture, MissingFilesCollectionFailsTheLinkAndAsksForTheItemsObjects) {
  std::unique_ptr<ICustomAction> action = Make({{"files_collection_id", "nothere"}});
  // A missing collection makes Link return false and leaves one error naming the identifier. The
  // absent dirs_collection_id brings no message, as that attribute is optional.
  EXPECT_FALSE(action->Link(connect));
  EXPECT_EQ(log.errors, (std::vector<std::string>{"nothere: Unknown identifier (object does not exist)."}));
}

TEST(SequenceAction, RunsTheFoundActionsInOrderAndReportsTheMissingOne) {
  // Declared before the actions because their commands keep a reference to it and it must outlive
  // them.
  std::vector<std::string> ran;
  struct CRecord : Core::ICommand {
    CRecord(std::vector<std::string>& ran, std::string name) : ran(ran), name(std::move(name)) {}
    void Execute() override { ran.push_back(name); }
    std::vector<std::string>& ran;
    std::string name;
  };
  DataModel::Objects::CAction first(new CRecord(ran, "first"), 1), third(new CRecord(ran, "third"), 1);
  first.Enable(true);
  third.Enable(true);
  CTestConnect connect;
  connect.Add<DataModel::Objects::IConstAction>("a", &first);
  connect.Add<DataModel::Objects::IConstAction>("c", &third);
  CTextLog log;
  CSequenceActionFactory factory;
  factory.SetMessageLog(&log);
  Containers::CNamedAttributes attributes;
  attributes.SetAttribute("action_ids", "a;b;c");
  std::unique_ptr<ICustomAction> sequence(factory.CreateAction(attributes));
  ASSERT_NE(sequence, nullptr);
  sequence->SetMessageLog(&log);
  // b is missing, so Link returns false, yet the action stays usable: Execute runs a and then c.
  EXPECT_FALSE(sequence->Link(connect));
  sequence->Execute();
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "third"}));
  // Checked after Execute, so the list also shows that running past the gap reports nothing a
  // second time.
  EXPECT_EQ(log.errors, (std::vector<std::string>{"b: Unknown identifier (object does not exist)."}));
}

TEST(SequenceActionFactory, WithoutIdentifiersMakesNothingAndOnlyALoggedFactorySays) {
  CTextLog log;
  CSequenceActionFactory factory;
  factory.SetMessageLog(&log);
  Containers::CNamedAttributes none;
  EXPECT_EQ(factory.CreateAction(none), nullptr);
  // The clone does not take over the log. Two creations fail, but one message is expected, the one
  // from the original factory.
  std::unique_ptr<ICustomActionFactory> clone(factory.Clone());
  EXPECT_EQ(clone->CreateAction(none), nullptr);
  EXPECT_EQ(log.errors,
            (std::vector<std::string>{
                "cannot create action: action_ids attribute should be a valid list of actions identifiers"}));
}

// No model text is parsed first: both types must be known as soon as the factory is constructed,
// even with null in place of its log.
TEST(ModelActionFactories, EveryModelFactoryKnowsTheBuiltInTypes) {
  CSkinParser parser(nullptr);
  CSkinModel model(nullptr, nullptr, nullptr, nullptr);
  CSkinModelFactory factory(nullptr, &parser, &model, nullptr);
  for (const char* type : {"ScanDirectory", "Sequence"})
    EXPECT_NE(factory.FindActionType(type), nullptr) << type;
}

}  // namespace
