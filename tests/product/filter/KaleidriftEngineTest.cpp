/*
 * Checks the parser for knowledge text, the reset of values that belong to inactive types, and the
 * engine that hands out finished results from queues filled by worker threads. The engine tests
 * write model files into a temporary folder and pass that folder, and where needed a refill hook,
 * to the engine. Loading and refilling happen on the workers, so a test waits for a hook report or
 * a logged line before it checks their effect. Collectors and folders are declared before the
 * engine, so that they outlive it and its workers can still reach them.
 */
#include "product/filter/KaleidriftEngine.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "KaleidriftTestSupport.h"
#include "core/DebugOutput.h"
#include "product/filter/KaleidriftKnowledge.h"

using namespace Qoravel::Kaleidrift;
using namespace KaleidriftTest;
namespace fs = std::filesystem;

namespace {

// Debug lines from any thread.
class DebugLines : public LineCollector {
 public:
  // The default initialisers of the two members run before this body, so they do not overwrite the
  // sink stored here. Captures that overlap must end in reverse order, because each one restores
  // what it found.
  DebugLines() { Wexel::System::SetDebugSink(&Collect, Context(), &m_previous, &m_previousContext); }
  ~DebugLines() { Wexel::System::SetDebugSink(m_previous, m_previousContext); }

 private:
  Wexel::System::DebugSink m_previous = nullptr;
  void* m_previousContext = nullptr;
};

// The queue lengths the workers report after each refill.
class Refills {
 public:
  // The hook keeps a pointer to this object, so the object must outlive the engine that holds the
  // hook. The inner block releases the mutex before the notification, so a woken waiter does not
  // run straight into a held lock.
  std::function<void(int, std::size_t)> Hook() {
    return [this](int entry, std::size_t length) {
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_reports.push_back({entry, length});
      }
      m_arrived.notify_all();
    };
  }
  // True once `count` reports arrived.
  bool WaitForReports(std::size_t count) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate is checked before sleeping, so reports that came earlier count and spurious
    // wake-ups do no harm. The limit of a minute turns a stuck worker into a failed test instead
    // of a hang.
    return m_arrived.wait_for(lock, std::chrono::minutes(1), [&] { return m_reports.size() >= count; });
  }
  std::vector<std::pair<int, std::size_t>> Reports() {
    // Returns a copy made under the lock, since a worker may append at any moment.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_reports;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_arrived;
  std::vector<std::pair<int, std::size_t>> m_reports;
};

struct TempFolder {
  TempFolder() {
    // mkdtemp replaces the six X in place, so it needs a writable buffer rather than a literal.
    std::string pattern = (fs::temp_directory_path() / "kaleidrift.XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~TempFolder() { fs::remove_all(path); }
  // The name must begin with a slash, because path has none at its end. Folders inside the name
  // must already exist, as an ofstream does not create them. The temporary stream closes at the
  // end of the statement, so the file is complete when an engine opens it.
  void Write(const std::string& name, const std::vector<unsigned char>& bytes) const {
    std::ofstream(path + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  std::string path;
};

// A model of n parameters from examples whose parameter i is (i + 1) / (n + 2) shifted by k / 10,
// all parameters in units of 10 (offset 0, scale 10).
ModelSpec LinearModel(std::size_t n) {
  std::vector<std::vector<float>> examples;
  for (int k = 0; k < 3; ++k) {
    std::vector<float> ex(n);
    // The ramp is halved and each example lies 0.2 above the one before. The largest value is n /
    // (n + 2) * 0.5 + 0.4, which stays below 0.9 and so inside the 0..1 that the loader demands.
    for (std::size_t i = 0; i < n; ++i) ex[i] = float(i + 1) / float(n + 2) * 0.5f + float(k) * 0.2f;
    examples.push_back(ex);
  }
  return FromExamples(examples, 25, std::vector<float>(n, 0.0f), std::vector<float>(n, 10.0f));
}

// The length is what counts in these tests: it has to equal the parameter count of the model file,
// or the worker ends without results.
KaleidriftParameterList ParameterListOf(std::size_t n) {
  KaleidriftParameterList list;
  for (std::size_t i = 0; i < n; ++i) list.push_back({int(i) + 100, i % 2 == 0});
  return list;
}

}  // namespace

TEST(KaleidriftKnowledge, RecordsGroupsAndFlagsOfATextLine) {
  std::vector<KnowledgeRecord> records;
  // Tabs separate iterations, name, assignments and flags; semicolons separate the assignments,
  // and commas the flags.
  ParseKnowledge("40\tBright lead\t3:0.5;7:[0,0.25,1];12:(osc|0.1|/|0.9);13:(osc|1|2|3)\t1,0\n", records);
  ASSERT_EQ(records.size(), 1u);
  const KnowledgeRecord& r = records[0];
  EXPECT_EQ(r.iterations, 40);
  EXPECT_EQ(r.name, "Bright lead");
  ASSERT_EQ(r.fixed.size(), 2u);
  EXPECT_EQ(r.fixed[0].position, 3);
  EXPECT_EQ(r.fixed[0].values, std::vector<double>{0.5});
  EXPECT_EQ(r.fixed[1].position, 7);
  EXPECT_EQ(r.fixed[1].values, (std::vector<double>{0, 0.25, 1}));
  ASSERT_EQ(r.groups.size(), 1u);
  const auto& osc = r.groups.at("osc");
  ASSERT_EQ(osc.size(), 3u);
  const auto summary = [](const std::vector<Assignment>& alternative) {
    std::vector<std::pair<int, double>> out;
    for (const Assignment& a : alternative) out.push_back({a.position, a.values.at(0)});
    return out;
  };
  EXPECT_EQ(summary(osc[0]), (std::vector<std::pair<int, double>>{{12, 0.1}, {13, 1}}));
  // Alternative i takes entry i from every position of the group. The slash at position 12 leaves
  // that position out, so the second alternative sets only position 13.
  EXPECT_EQ(summary(osc[1]), (std::vector<std::pair<int, double>>{{13, 2}}));
  EXPECT_EQ(summary(osc[2]), (std::vector<std::pair<int, double>>{{12, 0.9}, {13, 3}}));
  EXPECT_EQ(r.flags, (std::vector<int>{1, 0}));
}

TEST(KaleidriftKnowledge, CommentsShortLinesMalformedAssignmentsAndBadNumbers) {
  DebugLines debug;
  // ParseKnowledge appends, so this list collects the records of both calls below.
  std::vector<KnowledgeRecord> records;
  ParseKnowledge(
      "\n"
      "# a comment\n"
      "12\n"                                // a count alone: dropped
      "5\tPlain\r\n"                        // no assignments: pure model samples
      "6\tOdd\tab;1:;:5;4:(osc);2:0.5\t\n"  // malformed assignments go, the line stays
      "x7\tBad count\t1:0.5\n"              // a bad number skips the line
      "8\tBad value\t1:0.5;2:zz\n"          // also inside an assignment
      "9\tBad flag\t1:0.5\t1,q\n"           // and among the flags
      "10\tBig\t1:1e999\n"                  // out of range
      " +11\tSpaced\t 3 :[ 1, +2 ]\n",      // blanks and a plus sign are accepted
      records);
  // The comment line with # IGNORE ends the parsing, so the record after it is not read; the plain
  // comment in the first text has no such effect.
  ParseKnowledge("1\tFirst\n#x # IGNORE\n2\tNever\n", records);
  std::vector<std::string> names;
  for (const auto& r : records) names.push_back(r.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Plain", "Odd", "Spaced", "First"}));
  EXPECT_TRUE(records[0].fixed.empty());
  // Of the five assignments only 2:0.5 is well formed. The group without alternatives leaves no
  // entry in groups either.
  ASSERT_EQ(records[1].fixed.size(), 1u);
  EXPECT_EQ(records[1].fixed[0].position, 2);
  EXPECT_TRUE(records[1].groups.empty());
  EXPECT_EQ(records[2].iterations, 11);
  ASSERT_EQ(records[2].fixed.size(), 1u);
  EXPECT_EQ(records[2].fixed[0].values, (std::vector<double>{1, 2}));
  // One line for each bad number: the count x7, the value zz, the flag q, and 1e999, which does
  // not fit a double.
  EXPECT_EQ(debug.Lines().size(), 4u);
  // Line numbers start at 1 and include blank, comment and dropped lines, which makes the x7 line
  // number 6.
  EXPECT_EQ(debug.Lines().at(0), "Kaleidrift: knowledge line 6 skipped: a number does not convert");
}

TEST(KaleidriftKnowledge, InactiveTypesAreNeutralised) {
  // -7 marks what was left alone: a position that still holds it was kept, any other was reset.
  // Positions 33, 61, 91 and 109 select the types.
  std::vector<float> values(124, -7.0f);
  values[33] = 1;  // oscillator type 1 keeps 40..43 and 34
  values[61] = 9;  // no such type: everything reset
  values[91] = 4;  // type 4 has nothing of its own
  values[109] = 2;
  NeutraliseInactiveTypes(values.data(), values.size());
  for (const int kept : {40, 41, 42, 43, 34}) EXPECT_EQ(values[std::size_t(kept)], -7.0f) << kept;
  EXPECT_EQ(values[36], 0.0f);
  // Each position has a neutral value of its own, such as 800 here and 0.2 at 48, so clearing
  // everything to zero would be wrong.
  EXPECT_EQ(values[53], 800.0f);
  EXPECT_EQ(values[48], 0.2f);
  EXPECT_EQ(values[62], 0.0f);
  EXPECT_EQ(values[71], 0.5f);
  EXPECT_EQ(values[85], 24.0f);
  EXPECT_EQ(values[101], 1200.0f);
  EXPECT_EQ(values[96], 4.0f);
  EXPECT_EQ(values[117], -7.0f);
  EXPECT_EQ(values[119], -7.0f);
  EXPECT_EQ(values[112], 1.0f);
  EXPECT_EQ(values[123], 36.0f);
  // A short list: groups and positions beyond it are left alone.
  std::vector<float> shortList(50, -7.0f);
  // With 50 values only the selector at 33 exists; those at 61, 91 and 109 must not be read. Type
  // 0 keeps 36 and gives up 40, the reverse of type 1 above.
  shortList[33] = 0;
  NeutraliseInactiveTypes(shortList.data(), shortList.size());
  EXPECT_EQ(shortList[36], -7.0f);
  EXPECT_EQ(shortList[40], 0.0f);
  EXPECT_EQ(shortList[49], -7.0f);
}

TEST(KaleidriftEngine, QueuesFillTo128AndRefillOnTheirWorkersOnceBelow64) {
  TempFolder folder;
  const std::size_t n = 20;
  fs::create_directories(folder.path + "/models");
  folder.Write("/models/a.qokn", WriteModel(LinearModel(n)));
  MessageCapture quiet;
  Refills refills;
  CQorWexelPluginKaleidrift engine(ParameterListOf(n), {"/models/a.qokn"}, {{0}},
                                   {{"3\tAnchored\t4:7.5;9:[7]\t0\n"}}, {folder.path, refills.Hook()});
  // The first report comes when the worker has loaded the model and filled the queue, so the takes
  // below start from exactly 128.
  ASSERT_TRUE(refills.WaitForReports(1));
  EXPECT_EQ(refills.Reports().back(), (std::pair<int, std::size_t>{0, 128}));
  EXPECT_EQ(engine.Parameters().size(), n);

  for (int i = 0; i < 64; ++i) {
    const KaleidriftResult r = engine.GetNext(0);
    ASSERT_EQ(r.name, "Anchored");
    ASSERT_EQ(r.values.size(), n);
    // Anchored positions return the number from the knowledge text unchanged, not the value of the
    // example they snap to.
    EXPECT_EQ(r.values[4], 7.5f);  // anchored
    EXPECT_EQ(r.values[9], 7.0f);
    // Both anchors snap to the highest example, whose position 11 (6.73) rounds into 6..8
    // like position 9: with flag 0, positions 15 and 16 are set.
    EXPECT_NEAR(r.values[11], 10.0f * (12.0f / 22.0f * 0.5f + 0.4f), 1e-4);
    EXPECT_EQ(r.values[15], 1.0f);
    EXPECT_EQ(r.values[16], 0.5f);
    // Sampled positions lie between offset 0 and offset plus scale, which is 10.
    for (const std::size_t q : {0u, 5u, 19u}) {
      EXPECT_GE(r.values[q], 0.0f);
      EXPECT_LE(r.values[q], 10.0f);
    }
  }
  EXPECT_EQ(refills.Reports().size(), 1u);  // 64 left: no refill yet
  // The 65th take leaves 63, the first length below 64, and that wakes the worker to fill up to
  // 128 again.
  EXPECT_FALSE(engine.GetNext(0).name.empty());
  ASSERT_TRUE(refills.WaitForReports(2));
  EXPECT_EQ(refills.Reports().back(), (std::pair<int, std::size_t>{0, 128}));
  EXPECT_EQ(quiet.Lines().empty(), false);  // the model layer reports each load
}

TEST(KaleidriftEngine, ScopesOutsideTheListsGiveEmptyResults) {
  DebugLines debug;
  // Scope 1 lists no entry, and scopes 2 and 3 name entries 5 and -1, which do not exist. Together
  // with scope numbers outside the list they must all give empty results, and Wake must ignore
  // them.
  CQorWexelPluginKaleidrift engine(ParameterListOf(3), {"/missing.qokn"}, {{0}, {}, {5}, {-1}}, {{"1\tx\n"}},
                                   {"/nonexistent-kaleidrift-folder", nullptr});
  for (const int scope : {-1, 1, 2, 3, 4, 100}) {
    EXPECT_TRUE(engine.GetNext(scope).name.empty()) << scope;
    EXPECT_TRUE(engine.GetNext(scope).values.empty()) << scope;
    engine.Wake(scope);
  }
  // The missing file is reported once and its entry stays empty.
  ASSERT_TRUE(debug.WaitForCount(1));
  EXPECT_EQ(debug.Lines().at(0),
            "Kaleidrift: Can't load knowledge from path '/nonexistent-kaleidrift-folder/missing.qokn'.");
  engine.Wake(0);
  EXPECT_TRUE(engine.GetNext(0).values.empty());
}

TEST(KaleidriftEngine, RefusedOrMismatchedModelFilesEndTheirWorkersWithoutResults) {
  TempFolder folder;
  auto cut = WriteModel(LinearModel(4));
  // The header stays whole, so the loader gets as far as the lists before it finds the end
  // missing.
  cut.resize(cut.size() - 3);
  folder.Write("/cut.qokn", cut);
  folder.Write("/other.qokn", WriteModel(LinearModel(5)));
  MessageCapture messages;
  Refills refills;
  {
    // One scope holds both entries, so the takes below cover the refused and the mismatched file
    // together.
    CQorWexelPluginKaleidrift engine(ParameterListOf(4), {"/cut.qokn", "/other.qokn"}, {{0, 1}},
                                     {{"1\tx\n"}, {"1\ty\n"}}, {folder.path, refills.Hook()});
    // Both workers load once and end: one file is refused, the other is for five parameters.
    ASSERT_TRUE(messages.WaitFor("!!! ERROR: unwrapTensor: File cut short"));
    ASSERT_TRUE(messages.WaitFor("...done", 4));  // creation and load of each
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(engine.GetNext(0).values.empty());
  }
  EXPECT_TRUE(refills.Reports().empty());
  int refusals = 0;
  // rfind with position 0 tests for a prefix, and the comparison adds 0 or 1. A sum of 1 shows
  // that the twenty takes did not make the worker load the file again.
  for (const auto& line : messages.Lines())
    refusals += line.rfind("!!! ERROR: unwrapTensor: File cut short", 0) == 0;
  EXPECT_EQ(refusals, 1);
}

TEST(KaleidriftEngine, OneEngineLivesWhileItIsHeld) {
  DebugLines debug;
  auto first = CQorWexelPluginKaleidrift::GetInstance(ParameterListOf(3), {"/kaleidrift-test/none.qokn"},
                                                      {{0}}, {{"1\tx\n"}});
  // While first is held, the arguments of a second call are ignored: the list keeps 3 parameters,
  // not 7.
  auto again = CQorWexelPluginKaleidrift::GetInstance(ParameterListOf(7), {}, {}, {});
  EXPECT_EQ(first, again);
  EXPECT_EQ(again->Parameters().size(), 3u);
  // A weak_ptr does not keep the engine alive, so its expiry shows that no owner remains besides
  // the two pointers released below.
  std::weak_ptr<CQorWexelPluginKaleidrift> weak = first;
  first.reset();
  again.reset();
  EXPECT_TRUE(weak.expired());
  // With the old engine gone, the arguments count again and a new one is built.
  const auto fresh = CQorWexelPluginKaleidrift::GetInstance(ParameterListOf(7), {}, {}, {});
  EXPECT_EQ(fresh->Parameters().size(), 7u);
}
