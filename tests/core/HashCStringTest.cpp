#include "core/HashCString.h"

#include <gtest/gtest.h>

namespace {

// Reference values computed offline with an independent script of the same recipe.
struct HashCase {
  const char* text;
  std::uint64_t hash;
};

TEST(HashCString, MatchesReferenceTable) {
  const HashCase cases[] = {
      {"", 0x107bdbddaf5cfcabull},
      {"a", 0x24f14e42c6cf0e24ull},
      {"namedValues", 0xd5f820b423c94826ull},
      {"version", 0x12fc7b7830bd3f02ull},
  };
  for (const auto& c : cases) EXPECT_EQ(Wexel::HashCString(c.text), c.hash) << '"' << c.text << '"';
}

TEST(HashCString, BytesAboveAsciiAreUnsigned) {
  // A signed char would sign-extend 0xC3 and change the result.
  EXPECT_NE(Wexel::HashCString("\xC3\xA9"), Wexel::HashCString("\x43\xA9"));
}

}  // namespace
