// Exposure sets: exact names, prefixes, patterns, indexes and prefix rewriting.
#include <gtest/gtest.h>

#include "SkinModelTestSupport.h"

namespace WexelTest {
namespace {

// The exposed list may be empty; such a row checks that a fresh set covers nothing.
struct CCoverRow {
  std::vector<const char*> exposed;
  const char* probe;
  bool covered;
};

// Exposing "a.b.c" covers its owner "a.b" but not "a.b.c.d" below it. "[*]" accepts any index,
// even the empty "[]", while "[2]" accepts only 2. "alive.*" covers "alive" itself and everything
// behind the dot, but not "alivex". An unclosed bracket, as in "a[3", is matched literally.
TEST(SkinModelExposure, CoversWhatWasExposedAndTheOwnersAbove) {
  const std::vector<CCoverRow> rows = {
      {{"gain"}, "gain", true},
      {{"gain"}, "Gain", false},
      {{"gain"}, "gain.default", false},
      {{"gain.default"}, "gain", true},
      {{"a.b.c"}, "a.b", true},
      {{"a.b.c"}, "a.b.c.d", false},
      {{"*"}, "anything.at[3].all", true},
      {{"*"}, "", true},
      {{"list[*].value"}, "list[5].value", true},
      {{"list[*].value"}, "list", true},
      {{"list[*].value"}, "list[5].other", false},
      {{"list[*].value"}, "list[].value", true},
      {{"list[2].value"}, "list[2].value", true},
      {{"list[2].value"}, "list[3].value", false},
      {{"list[2].value"}, "list", true},
      {{"a.b[*].c[*]"}, "a.b[1].c[2]", true},
      {{"a.b[*].c[*]"}, "a.b", true},
      {{"a[3"}, "a[3", true},
      {{"alive.*"}, "alive", true},
      {{"alive.*"}, "alive.x.y", true},
      {{"alive.*"}, "alivex", false},
      {{"osc?.level"}, "osc1.level", true},
      {{"osc?.level"}, "osc12.level", false},
      {{"osc*"}, "osc12.level", true},
      {{}, "gain", false},
  };
  for (const CCoverRow& row : rows) {
    CSkinModelExposure exposure;
    for (const char* id : row.exposed) exposure.Expose(id);
    EXPECT_EQ(exposure.IsExposed(row.probe), row.covered)
        << (row.exposed.empty() ? "" : row.exposed[0]) << " vs " << row.probe;
  }
}

// "[*]" is stored as "[]" among the identifiers and creates no pattern, so "a.b[*].c[*]" yields
// five identifiers. A trailing "*" after a dot is kept as a pattern, with its owner "alive"
// registered beside it.
TEST(SkinModelExposure, ExposeRegistersTheCumulativePrefixes) {
  CSkinModelExposure exposure;
  exposure.Expose("a.b[*].c[*]");
  std::vector<std::string> ids(exposure.GetIdentifiers().begin(), exposure.GetIdentifiers().end());
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::string>{"a", "a.b", "a.b[]", "a.b[].c", "a.b[].c[]"}));
  EXPECT_TRUE(exposure.GetPatterns().empty());
  exposure.Expose("alive.*");
  EXPECT_EQ(exposure.GetPatterns(), (std::set<std::string>{"alive.*"}));
  EXPECT_EQ(exposure.GetIdentifiers().count("alive"), 1u);
}

// The prefix is replaced only where a dot follows it: "inner.a" becomes "outer.a", while
// "innerx.a" and the bare "inner" stay. A null target strips the prefix together with its dot,
// leaving "a" and "p*". An empty source prefix rewrites nothing, even when a target is given.
TEST(SkinModelExposure, ExposeToRewritesALeadingPrefix) {
  struct CRow {
    const char* from;
    const char* to;
    std::vector<std::string> expected;
  };
  const std::vector<CRow> rows = {
      {"inner", "outer", {"inner", "innerx", "innerx.a", "outer", "outer.a", "outer.p*"}},
      {"inner", nullptr, {"a", "inner", "innerx", "innerx.a", "p*"}},
      {"", "outer", {"inner", "inner.a", "inner.p*", "innerx", "innerx.a"}},
  };
  for (const CRow& row : rows) {
    CSkinModelExposure source;
    source.Expose("inner.a");
    source.Expose("innerx.a");
    source.Expose("inner.p*");
    CSkinModelExposure target;
    source.ExposeTo(target, row.from, row.to);
    // Identifiers and patterns are merged and sorted, so one list shows that both were rewritten.
    // The null check in the message below is needed because a null char pointer must not be
    // streamed.
    std::vector<std::string> all(target.GetIdentifiers().begin(), target.GetIdentifiers().end());
    all.insert(all.end(), target.GetPatterns().begin(), target.GetPatterns().end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, row.expected) << row.from << " -> " << (row.to ? row.to : "(null)");
  }
}

}  // namespace
}  // namespace WexelTest
