// Context lists of the persistency policy.
#include <gtest/gtest.h>

#include "serialization/ValueSerialize.h"

namespace {

// A leading minus turns the whole list around, so "-Undo;Init" rejects Init too and a lone "-"
// accepts Preset. A sign further along is plain text: "Init;-Preset" matches the context
// "-Preset". Words compare in full and by case, so neither "Pre" nor "preset" matches Preset. A
// null context fails even under a minus list.
TEST(ContextListTest, MatchesWholeWordsWithSignPrefixes) {
  struct Case {
    const char* list;
    const char* context;
    bool matches;
  } cases[] = {
      {"Preset;Init", "Preset", true},
      {"Preset;Init", "Init", true},
      {"Preset;Init", "Undo", false},
      {"Preset;Init", "Pre", false},
      {"Preset;Init", "preset", false},
      {"-Undo", "Undo", false},
      {"-Undo", "Preset", true},
      {"-Undo;Init", "Init", false},
      {"+Preset", "Preset", true},
      {"+Preset", "Init", false},
      {"+", "Preset", false},
      {"-", "Preset", true},
      {"", "Preset", false},
      {nullptr, "Preset", false},
      {"Preset", "", false},
      {"-", "", false},
      {"-Preset", nullptr, false},
      {"Init;-Preset", "-Preset", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Wexel::Serialization::ContextListMatches(c.list, c.context), c.matches)
        << (c.list ? c.list : "<null>") << " / " << (c.context ? c.context : "<null>");
  }
}

}  // namespace
