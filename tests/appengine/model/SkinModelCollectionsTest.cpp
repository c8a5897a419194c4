// COLLECTION and FOREACH in model files: counts and their parameters, item naming and
// variables, FOREACH following its sources, nested collections, prototypes, the
// pre-parse's passes over the content, import flags and the item cap.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <set>

#include "appengine/model/SkinModelFactory.h"

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace skinModelCollectionsTest {

namespace {

using namespace Wexel;
using namespace Wexel::AppEngine;
namespace fs = std::filesystem;

// Keeps warnings and errors in order and drops information messages, so a test can compare the
// whole list and notice an unexpected message as well as a missing one.
class CTextLog : public Core::IMessageLog {
 public:
  void Log(std::int32_t type, const char* text, std::int32_t) override {
    if (type != Core::kMessageInformation)
      lines.push_back((type == 0 ? "error " : "warning ") + std::string(text));
  }
  std::vector<std::string> lines;
};

// Does nothing when run. Linking succeeds, so an action made by the counting factory does not
// itself cause a build to fail.
class CIdleAction : public CBaseCustomAction {
 protected:
  bool OnLink(IAppModelConnect&) override { return true; }
  void OnUnlink() override {}
  void Run() override {}
};

// Counts the actions its type makes, with the index attribute each was made with.
class CCountingActionFactory : public ICustomActionFactory {
 public:
  // The list belongs to the fixture and is shared by pointer. Clones write to the same one, so the
  // count is right whichever copy the model factory uses.
  explicit CCountingActionFactory(std::vector<std::string>* seen) : m_seen(seen) {}
  ICustomActionFactory* Clone() const override { return new CCountingActionFactory(m_seen); }
  Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override { return std::exchange(m_log, log); }
  ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override {
    const char* index = attributes.GetAttribute("index");
    // Recorded as id@index, for example "list[].act@2", with nothing after the @ when the element
    // has no index. The id is read without a null check, so a Counter element in these tests must
    // have one.
    m_seen->push_back(std::string(attributes.GetAttribute("id")) + "@" + (index ? index : ""));
    return new CIdleAction();
  }

 private:
  std::vector<std::string>* m_seen;
  Core::IMessageLog* m_log = nullptr;
};

class CollectionsFixture : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's folder.
    folder = fs::path(testing::TempDir()) / ("collections_" + std::to_string(::getpid()));
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  // Builds the MODEL text (pre-parsed first); true when the build succeeded.
  bool Build(const std::string& body, int cap = CSkinCollectionBase::kDefaultMaxItemCount) {
    const std::string path = (folder / "main.model").string();
    std::ofstream(path) << "<MODEL>" << body << "</MODEL>";
    // Each build gets a new factory, but the model is the fixture's and keeps its objects. A test
    // that builds the same ids again calls model.Reset() first.
    factory = std::make_unique<CSkinModelFactory>(&log, &parser, &model, nullptr);
    // The cap must be set before Parse, because the pre-parse and the build of the items both obey
    // it.
    factory->SetMaxCollectionCount(cap);
    // Recorded actions pile up over the pre-parse and the build, and over several builds, so tests
    // that count them clear the list in between.
    factory->RegisterActionFactory("Counter", new CCountingActionFactory(&actions), true);
    return factory->Parse(path.c_str(), true);
  }
  Runtime::IDynamicObject* Object(const std::string& id) const {
    return model.GetObjectsDictionary().GetObject(id.c_str());
  }
  template <class I>
  I* As(const std::string& id) const {
    // Null stands for two cases, no such object and an object without this interface. The FOREACH
    // test relies on the second to show that its count cannot be written.
    Runtime::IDynamicObject* object = Object(id);
    return object ? static_cast<I*>(object->GetInterface(Runtime::TInterfaceIdentifier<I>::Get())) : nullptr;
  }
  // The items id[i] that own at least one object.
  std::vector<std::string> Matching(const std::string& prefix) const {
    // A set, because one item may own several objects: f[0].from and f[0].y both give f[0]. The
    // result is ordered as text, so [10] would come before [2].
    std::set<std::string> items;
    std::unique_ptr<Containers::IConstValueIterator<const char*>> it(
        model.GetObjectsDictionary().CreateNamesIterator());
    for (it->First(); !it->IsDone(); it->Next()) {
      const std::string name = it->Current();
      // The search starts after the prefix and so finds the bracket that closes this level: with
      // the prefix "o[", the name "o[1].in[2].p" counts for "o[1]". A name shorter than the prefix
      // finds nothing.
      const std::size_t end = name.find(']', prefix.size());
      if (name.rfind(prefix, 0) == 0 && end != std::string::npos) items.insert(name.substr(0, end + 1));
    }
    return {items.begin(), items.end()};
  }
  std::string Text(const std::string& id) const {
    // The text is a new array that the caller has to free with delete[], so it is copied first.
    // Null is turned into an empty string.
    char* text = As<IConstCaptureParam>(id)->GetValueAsText();
    std::string copy = text ? text : "";
    delete[] text;
    return copy;
  }

  fs::path folder;
  // Declared before the parser and the model, which take its address, so that it is built before
  // them and destroyed after them.
  CTextLog log;
  CSkinParser parser{&log};
  CSkinModel model{nullptr, nullptr, nullptr, &log};
  // Declared after the parser and the model it points to, so it is destroyed before they are.
  std::unique_ptr<CSkinModelFactory> factory;
  std::vector<std::string> actions;
};

TEST_F(CollectionsFixture, CountAndBoundsFromTheElementAndTheCountParameter) {
  // The count is fitted into its bounds. 5 within 2 to 4 becomes 4, and 3 with a minimum of 5
  // becomes 5. With no attributes the count is 0 and the maximum is the largest int.
  struct Case {
    const char* attributes;
    int count, minimum, maximum;
  } cases[] = {
      {R"(count="5" min_count="2" max_count="4")", 4, 2, 4},
      {R"(count="3" min_count="5")", 5, 5, INT_MAX},
      {"", 0, 0, INT_MAX},
  };
  for (const Case& c : cases) {
    model.Reset();
    ASSERT_TRUE(Build(std::string(R"(<COLLECTION id="list" exposed="1" )") + c.attributes +
                      R"( preprocess_all="false"><PARAM id="$item_id$.v"/></COLLECTION>
                      <REQUIRED_OBJECTS object_ids="list[*].v"/>)"))
        << c.attributes;
    auto* list = As<DataModel::ICollection>("list");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetCount(), c.count) << c.attributes;
    // Each item is recognised by its .v parameter, which REQUIRED_OBJECTS asks for through the
    // pattern list[*].v.
    EXPECT_EQ(Matching("list[").size(), std::size_t(c.count)) << c.attributes;
    auto* count = As<ICaptureParam>("list.count");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->GetInfo().GetMin(), c.minimum);
    EXPECT_EQ(count->GetInfo().GetMax(), c.maximum);
    EXPECT_EQ(count->GetValue(), c.count);
  }
  auto* count = As<ICaptureParam>("list.count");
  model.Reset();
  ASSERT_TRUE(Build(R"(<COLLECTION id="list" exposed="1" count="5" min_count="2" max_count="4">
                         <PARAM id="$item_id$.v"/></COLLECTION>
                       <REQUIRED_OBJECTS object_ids="list[*].v"/>)"));
  // Looked up again because the Reset above dropped the objects of the previous build, and the
  // earlier pointer with them.
  count = As<ICaptureParam>("list.count");
  // Values outside the bounds are pulled to the nearest one: 10 becomes 4 and 1 becomes 2. The
  // collection follows each time, so the items end as 0 and 1.
  count->SetValue(10);
  EXPECT_EQ(count->GetValue(), 4);
  count->SetValue(1);
  EXPECT_EQ(count->GetValue(), 2);
  EXPECT_EQ(Matching("list["), (std::vector<std::string>{"list[0]", "list[1]"}));
  EXPECT_EQ(Object("list[2].v"), nullptr);  // removed with its item
  EXPECT_EQ(Text("list.count"), "2");
  EXPECT_NE(model.GetExposedObjects().GetObject("list.count"), nullptr);
}

TEST_F(CollectionsFixture, ItemsTakeTheirNameAndVariables) {
  ASSERT_TRUE(Build(R"(<COLLECTION id="voices" item_name="voice" count="3" max_count="8">
                         <PARAM id="$voice_id$.level" name="$voice_id$" max="10" default="$voice_index$"/>
                       </COLLECTION>
                       <REQUIRED_OBJECTS object_ids="voices[*].level"/>)"));
  // The variables take their names from item_name, so the content uses $voice_id$ and
  // $voice_index$ in place of $item_id$ and $item_index$. For the third item they are "voices[2]"
  // and 2.
  auto* level = As<ICaptureParam>("voices[2].level");
  ASSERT_NE(level, nullptr);
  EXPECT_STREQ(level->GetInfo().GetName(), "voices[2]");
  EXPECT_EQ(level->GetInfo().GetDefaultValue(), 2);
  // An item answers its objects by their name relative to it.
  auto* voices = As<DataModel::IConstCollection>("voices");
  EXPECT_EQ(voices->GetItem(2)->GetObject("level"), Object("voices[2].level"));
  // No warning is expected, since max_count gives the pre-parse a finite number of indices to
  // read.
  EXPECT_EQ(log.lines, std::vector<std::string>{});
}

// The FOREACH has as many items as its shortest source, so that each item finds a partner in both.
// It starts with the smaller of 3 and 5.
TEST_F(CollectionsFixture, ForEachFollowsTheSmallestSource) {
  ASSERT_TRUE(Build(R"(<COLLECTION id="a" count="3" preprocess_all="false"/>
                       <COLLECTION id="b" count="5" preprocess_all="false"/>
                       <FOREACH id="f" collection_id="a;b">
                         <STRING id="$item_id$.from" default="$a_item_id$|$b_item_id$"/>
                         <PARAM id="$item_id$.y"/>
                       </FOREACH>
                       <REQUIRED_OBJECTS object_ids="f.count;f[*].y"/>)"));
  EXPECT_EQ(Matching("f["), (std::vector<std::string>{"f[0]", "f[1]", "f[2]"}));
  // A FOREACH's count is written with two decimals, while a collection's own count parameter gives
  // plain "2" in the test above.
  EXPECT_EQ(Text("f.count"), "3.00");
  EXPECT_EQ(As<ICaptureParam>("f.count"), nullptr);  // read only
  // Source a grows past b, so b now sets the limit: the smaller of 6 and 5 is 5. Shrinking b to 1
  // afterwards removes four items.
  As<DataModel::ICollection>("a")->SetCount(6);
  EXPECT_EQ(As<IConstCaptureParam>("f.count")->GetValue(), 5);
  EXPECT_EQ(Matching("f[").size(), 5u);
  As<DataModel::ICollection>("b")->SetCount(1);
  EXPECT_EQ(Matching("f["), (std::vector<std::string>{"f[0]"}));
}

TEST_F(CollectionsFixture, ForEachItemsSeeEachSourcesItem) {
  ASSERT_FALSE(Build(R"(<COLLECTION id="a" count="2" preprocess_all="false"/>
                        <FOREACH id="f" collection_id="a;missing">
                          <PARAM id="$item_id$.y" name="$a_item_id$"/>
                        </FOREACH>
                        <REQUIRED_OBJECTS object_ids="f[*].y"/>)"));
  // The missing source fails the build, so no initial count is applied; the FOREACH
  // follows the source it found.
  EXPECT_EQ(As<DataModel::ICollection>("a")->GetCount(), 0);
  // Objects built before the failure stay in the model and remain connected, so changing the
  // source still creates FOREACH items.
  As<DataModel::ICollection>("a")->SetCount(2);
  EXPECT_EQ(Matching("f["), (std::vector<std::string>{"f[0]", "f[1]"}));
  // The variable is named after the source's id, so $a_item_id$ in item 1 is "a[1]".
  EXPECT_STREQ(As<ICaptureParam>("f[1].y")->GetInfo().GetName(), "a[1]");
  // Searched for rather than compared as a whole list, since the failed build logs more than this
  // one line.
  EXPECT_NE(std::find(log.lines.begin(), log.lines.end(),
                      "error missing: Unknown identifier (object does not exist)."),
            log.lines.end());
}

// The inner collection's id is made from the outer item's, which gives o[0].in and o[1].in.
// Different item names keep the outer and inner variables apart. Two outer items with three inner
// ones each make six parameters.
TEST_F(CollectionsFixture, ACollectionInsideACollectionIsBuiltPerOuterItem) {
  ASSERT_TRUE(Build(R"(<COLLECTION id="o" item_name="outer" count="2" max_count="2">
                         <COLLECTION id="$outer_id$.in" item_name="inner" count="3" max_count="3">
                           <PARAM id="$inner_id$.p"/>
                         </COLLECTION>
                       </COLLECTION>
                       <REQUIRED_OBJECTS object_ids="o[*].in[*].p"/>)"));
  EXPECT_EQ(log.lines, std::vector<std::string>{});
  for (const char* outer : {"o[0]", "o[1]"}) {
    for (int i = 0; i < 3; ++i) {
      EXPECT_NE(As<ICaptureParam>(std::string(outer) + ".in[" + std::to_string(i) + "].p"), nullptr)
          << outer << " " << i;
    }
  }
  // Removing an outer item must also remove the collection inside it and that collection's items,
  // while those of o[0] stay.
  As<DataModel::ICollection>("o")->SetCount(1);
  EXPECT_EQ(Object("o[1].in"), nullptr);
  EXPECT_EQ(Object("o[1].in[0].p"), nullptr);
  EXPECT_NE(Object("o[0].in[2].p"), nullptr);
}

// Records the identifiers added to a dictionary.
struct CAddedNames {
  void OnAdded(Runtime::IConstDynamicObjectsDictionary::Entry& entry) { names.emplace_back(entry.name); }
  std::vector<std::string> names;
  // The command holds this object's address, so the object has to stay where it is for as long as
  // the command is registered as a listener.
  Core::TArgCommand<CAddedNames, Runtime::IConstDynamicObjectsDictionary::Entry&> command{
      this, &CAddedNames::OnAdded};
};

TEST_F(CollectionsFixture, PrototypeExistsOnlyDuringTheBuildAndThePreParsePlaysEveryIndex) {
  CAddedNames added;
  // Registered before the build, because the prototype's objects are gone by the time Build
  // returns and can be noticed only as they are added.
  model.GetObjectsDictionary().GetObjectAddedEvents().AddListener(&added.command);
  ASSERT_TRUE(Build(R"(<COLLECTION id="list" max_count="3">
                         <ACTION type="Counter" id="$item_id$.act" index="$item_index$"/>
                         <PARAM id="$item_id$.v"/>
                       </COLLECTION>
                       <REQUIRED_OBJECTS object_ids="list[*].v"/>)"));
  // The listener is a local and the dictionary outlives it, so it has to be taken off before the
  // test ends.
  model.GetObjectsDictionary().GetObjectAddedEvents().RemoveListener(&added.command);
  // Pre-parse: once with "0", then once per index below max_count; then the
  // prototype's build.
  EXPECT_EQ(actions, (std::vector<std::string>{"list[].act@0", "list[].act@0", "list[].act@1", "list[].act@2",
                                               "list[].act@0"}));
  // The prototype's objects were there during the build, and are gone; a count of 0
  // builds no item.
  EXPECT_NE(std::find(added.names.begin(), added.names.end(), "list[].v"), added.names.end());
  EXPECT_EQ(Object("list[].v"), nullptr);
  EXPECT_TRUE(Matching("list[").empty());
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(CollectionsFixture, PreParseWarnsWithoutAFiniteMaxCountAndRefusesOneOverTheCap) {
  // Reading the content for every index needs an end. Without max_count there is none, so the
  // request is dropped with a warning and the build still succeeds.
  ASSERT_TRUE(Build(
      R"(<COLLECTION id="a"><ACTION type="Counter" id="$item_id$.act" index="$item_index$"/></COLLECTION>)"));
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{
                "warning COLLECTION: static requires valid finite max_count value. directive ignored"}));
  actions.clear();
  log.lines.clear();
  model.Reset();
  // This max_count is the largest int, the same value a missing one gives. With preprocess_all off
  // no pass per index is wanted, so neither a warning nor a long loop follows.
  ASSERT_TRUE(Build(R"(<COLLECTION id="a" max_count="2147483647" preprocess_all="false">
                         <ACTION type="Counter" id="$item_id$.act"/></COLLECTION>)"));
  EXPECT_TRUE(log.lines.empty());
  EXPECT_EQ(actions.size(), 2u);  // the pre-parse reads the content once, the prototype builds it
  actions.clear();
  model.Reset();
  // The cap for this build is 5, so a max_count of 6 is refused outright and not cut down to 5.
  // The content is read once and the prototype built once, which gives the two actions below.
  ASSERT_TRUE(Build(
      R"(<COLLECTION id="a" max_count="6"><ACTION type="Counter" id="$item_id$.act"/></COLLECTION>)", 5));
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{"error COLLECTION a: max_count 6 is over the limit of 5 items; "
                                      "its content is read once"}));
  EXPECT_EQ(actions.size(), 2u);
}

// The limits' own values are read whole, one past them is refused: a collection's pre-parse
// reads its prototype and every index below max_count, and the collections of a skin share
// what it may read; a REPEAT has a cap of its own.
TEST_F(CollectionsFixture, ThePreParseReadsUpToTheLimitsThemselves) {
  // The maximum is set but no count, so no items are built and the recorded actions come from the
  // pre-parse and the prototype alone.
  const auto collection = [](const char* id, int maxCount) {
    return std::string("<COLLECTION id=\"") + id + "\" max_count=\"" + std::to_string(maxCount) +
           "\"><ACTION type=\"Counter\" id=\"$item_id$.act\"/></COLLECTION>";
  };
  const auto repeat = [](int count) {
    return "<REPEAT count=\"" + std::to_string(count) +
           "\"><ACTION type=\"Counter\" id=\"r$index$\"/></REPEAT>";
  };
  const int limit = CSkinCollectionBase::kDefaultMaxItemCount;
  // The cases below use one number for both the collections' limit and the REPEAT's, which is
  // right only while the two defaults are equal.
  ASSERT_EQ(limit, CSkinParser::kDefaultMaxRepeatCount);
  const struct {
    // With a limit of 10000, one full collection gives 1 + 10000 + 1 = 10002 actions. Two halves
    // use up the shared allowance exactly and give 2 * 5002 = 10004. When b asks for 5001, the
    // 5000 indices left are still read, so the total is 10004 again, this time with an error. A
    // REPEAT has no prototype: its 10000 copies are read once and built once.
    std::string body;
    std::size_t actions;  // the pre-parse's and the build's
    std::vector<std::string> messages;
  } cases[] = {
      // The prototype's pass, every index's, then the prototype's build.
      {collection("a", limit), 1 + limit + 1, {}},
      {collection("a", limit + 1),
       2,
       {"error COLLECTION a: max_count 10001 is over the limit of 10000 items; its content is read once"}},
      {collection("a", limit / 2) + collection("b", limit / 2), 2 * (1 + limit / 2 + 1), {}},
      {collection("a", limit / 2) + collection("b", limit / 2 + 1),
       (1 + limit / 2 + 1) + (1 + limit / 2) + 1,
       {"error Collection 'b': 5001 items asked for, at most 10000 are read for the whole skin; the "
        "pre-parse reads no more"}},
      {repeat(limit), 2 * limit, {}},
      {repeat(limit + 1),
       0,
       {"error REPEAT: 10001 repetitions exceed the limit of 10000; nothing is repeated",
        "error Fatal error: model parsing failed"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    actions.clear();
    log.lines.clear();
    model.Reset();
    // The result is not checked here because the cases differ: the oversized REPEAT fails the
    // parse. That failure shows up in the expected messages instead.
    Build(c.body);
    EXPECT_EQ(actions.size(), c.actions);
    EXPECT_EQ(log.lines, c.messages);
  }
}

TEST_F(CollectionsFixture, CountOverTheCapIsRefused) {
  ASSERT_TRUE(Build(
      R"(<COLLECTION id="list" count="2" exposed="1" preprocess_all="false"><PARAM id="$item_id$.v"/></COLLECTION>
                       <REQUIRED_OBJECTS object_ids="list[*].v"/>)",
      3));
  // With no max_count the parameter itself accepts a billion, so the request reaches the cap of 3.
  // Unlike a value outside the bounds, it is refused as a whole and the two items stay.
  As<ICaptureParam>("list.count")->SetValue(1e9);
  EXPECT_EQ(Matching("list[").size(), 2u);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0],
            "error Collection 'list': 1000000000 items asked for, at most 3 are built; the count stays 2");
}

TEST_F(CollectionsFixture, SavedStateAskingForMoreThanTheCapBuildsNoMore) {
  const std::string skin = R"(<COLLECTION id="list" count="2" persistent="true" preprocess_all="false">
                                <PARAM id="$item_id$.v"/></COLLECTION>
                              <REQUIRED_OBJECTS object_ids="list[*].v"/>)";
  ASSERT_TRUE(Build(skin, 100));
  // The state is saved under a cap of 100, where 50 items are allowed, and then loaded into a
  // build whose cap is 3.
  As<DataModel::ICollection>("list")->SetCount(50);
  CModelState state(nullptr);
  ASSERT_TRUE(model.SaveState(state, nullptr, false));
  model.Reset();
  log.lines.clear();
  ASSERT_TRUE(Build(skin, 3));
  // Loading goes through the same check as any other change of the count. The saved 50 is refused,
  // and the 2 from the element stays in force.
  model.LoadState(state);
  EXPECT_EQ(As<DataModel::ICollection>("list")->GetCount(), 2);
  EXPECT_EQ(Matching("list[").size(), 2u);
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{
                "error Collection 'list': 50 items asked for, at most 3 are built; the count stays 2"}));
}

// Each collection is under the cap; nested, they share what the skin may build.
TEST_F(CollectionsFixture, NestedCollectionsShareOneBudgetForTheSkin) {
  // Each collection asks for 10, well under the cap of 50. Together they would need 10 outer and
  // 100 inner items, so the shared budget runs out among the inner ones.
  ASSERT_TRUE(Build(R"(<COLLECTION id="o" item_name="outer" count="10" max_count="10" preprocess_all="false">
                         <COLLECTION id="$outer_id$.in" item_name="inner" count="10" max_count="10"
                                     preprocess_all="false">
                           <PARAM id="$inner_id$.p"/>
                         </COLLECTION>
                       </COLLECTION>
                       <REQUIRED_OBJECTS object_ids="o[*].in[*].p"/>)",
                    50));
  int built = 0;
  // The inner items are counted separately for each outer one, because some inner collections are
  // refused and the share is not even.
  for (int outer = 0; outer < 10; ++outer)
    built += int(Matching("o[" + std::to_string(outer) + "].in[").size());
  const int outers = int(Matching("o[").size());
  EXPECT_EQ(built + outers, 50) << "every item of every level is charged";
  EXPECT_EQ(model.GetItemBudget()->Left(), 0);
  ASSERT_FALSE(log.lines.empty());
  // The first refusal has to name an inner collection, whose id begins with "o[". How many items
  // were left at that moment depends on the build order, so only the fixed parts of the message
  // are compared.
  EXPECT_EQ(log.lines[0].rfind("error Collection 'o[", 0), 0u) << log.lines[0];
  EXPECT_NE(log.lines[0].find(".in': 10 items asked for, at most "), std::string::npos) << log.lines[0];
  // Fewer outer items give their inner ones back, and a state may spend them again.
  As<DataModel::ICollection>("o")->SetCount(1);
  // One outer item and its ten inner ones remain charged, which leaves 50 - 11 = 39.
  EXPECT_EQ(model.GetItemBudget()->Left(), 50 - 11);
  log.lines.clear();
  As<DataModel::ICollection>("o")->SetCount(10);
  // Growing again spends the returned items down to nothing, so the budget is neither lost nor
  // doubled by shrinking and growing.
  EXPECT_EQ(model.GetItemBudget()->Left(), 0);
  model.Reset();
  // Reset removes all items, and their whole charge returns to the budget.
  EXPECT_EQ(model.GetItemBudget()->Left(), 50);
}

TEST_F(CollectionsFixture, ThePreParseOfNestedCollectionsStopsAtTheSkinsBudget) {
  ASSERT_TRUE(Build(R"(<COLLECTION id="o" item_name="outer" max_count="40">
                         <COLLECTION id="$outer_id$.in" item_name="inner" max_count="40">
                           <ACTION type="Counter" id="$inner_id$.act"/>
                         </COLLECTION>
                       </COLLECTION>)",
                    40));
  // Without the shared budget the pre-parse reads the inner content 41 x 41 times.
  EXPECT_LE(actions.size(), 45u);
  ASSERT_FALSE(log.lines.empty());
  // Forty alone would be within the limit, as the test of the exact limits shows for a single
  // collection. It is refused here because part of the shared allowance has already been used.
  EXPECT_EQ(log.lines[0],
            "error Collection 'o[].in': 40 items asked for, at most 40 are read for the whole skin; the "
            "pre-parse reads no more");
}

TEST_F(CollectionsFixture, ElementsWithoutTheirIdentifiersAreRefused) {
  // The missing id is an error that fails the build. The pre-parse comes first and knows nothing
  // of that, so its warning about max_count heads the list.
  EXPECT_FALSE(Build(R"(<COLLECTION count="2"><PARAM id="$item_id$.v"/></COLLECTION>)"));
  // A FOREACH takes its size from its sources and cannot do without collection_id. It gives no
  // max_count warning.
  EXPECT_FALSE(Build(R"(<FOREACH id="f"><PARAM id="$item_id$.v"/></FOREACH>)"));
  EXPECT_EQ(
      log.lines,
      (std::vector<std::string>{
          "warning COLLECTION: static requires valid finite max_count value. directive ignored",
          "error Cannot create collection, id field is empty.", "error Fatal error: model parsing failed",
          "error Cannot create \"foreach\" collection, collection_id field is empty.",
          "error Fatal error: model parsing failed"}));
  // An empty id must not produce items named by their bracket alone.
  EXPECT_EQ(Object("[0].v"), nullptr);
}

// Needs no fixture, because the flags are worked out from the attributes alone, without a model or
// a parser.
TEST(CollectionImportFlags, EachAttributeSelectsWhatItemsInherit) {
  // Without attributes the flags are 1 and 2. Turning variables off removes the 2, and templates
  // and defines together add 4 and 8. Only "0", "false", "1" and "true" have an effect in these
  // rows; "yes" and "no" leave the default as it is.
  struct Case {
    std::vector<std::pair<const char*, const char*>> attributes;
    int flags;
  } cases[] = {
      {{}, 1 | 2},
      {{{"import_variables", "0"}}, 1},
      {{{"import_variables", "false"}}, 1},
      {{{"import_variables", "no"}}, 1 | 2},
      {{{"import_templates", "true"}, {"import_defines", "1"}}, 1 | 2 | 4 | 8},
      {{{"import_templates", "yes"}}, 1 | 2},
  };
  for (const Case& c : cases) {
    // A new set for each case, so that no attribute of the previous row carries over.
    Containers::CNamedAttributes attributes;
    for (const auto& [name, value] : c.attributes) attributes.SetAttribute(name, value);
    EXPECT_EQ(CSkinModelFactory::ReadImportFlags(attributes), c.flags);
  }
}

}  // namespace
}  // namespace skinModelCollectionsTest
