#include "core/TextFunctions.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace Wexel::Core;

TEST(TextFunctions, NullSafeQueries) {
  EXPECT_TRUE(StringsEqual(nullptr, nullptr));
  EXPECT_FALSE(StringsEqual(nullptr, ""));
  EXPECT_FALSE(StringsEqual("", nullptr));
  EXPECT_TRUE(StringsEqual("ab", "ab"));
  EXPECT_FALSE(StringsEqual("ab", "aB"));
  EXPECT_EQ(SafeStrLen(nullptr), 0);
  EXPECT_EQ(SafeStrLen("abc"), 3);
  EXPECT_TRUE(IsEmptyText(nullptr));
  EXPECT_TRUE(IsEmptyText(""));
  EXPECT_FALSE(IsEmptyText(" "));

  EXPECT_EQ(FindChar("abc", 'c', 0), 2);
  EXPECT_EQ(FindChar("abc", '\0', 0), 3);
  EXPECT_EQ(FindChar("abc", 'a', 1), -1);
  EXPECT_EQ(FindChar(nullptr, 'a', 0), -1);
  EXPECT_EQ(FindLastChar("a/b/c", '/', 0), 3);
  EXPECT_EQ(FindLastChar("a/b/c", '/', 2), 1);
  EXPECT_EQ(FindLastChar("abc", '\0', -1), 3);
  EXPECT_EQ(FindLastChar("abc", 'x', 0), -1);
  EXPECT_EQ(FindLastChar(nullptr, 'x', 0), -1);
  EXPECT_EQ(FindSubstring("abcabc", "ca", 0), 2);
  EXPECT_EQ(FindSubstring("abc", "ab", 0), 0);
  EXPECT_EQ(FindSubstring("abc", "a", 3), -1);
  EXPECT_EQ(FindSubstring("abc", "x", 0), -1);
  EXPECT_EQ(FindSubstring(nullptr, "x", 0), -1);
  EXPECT_EQ(FindFirstOf("key=value;x", "=;", 0), 3);
  EXPECT_EQ(FindFirstOf("key=value;x", "=;", 4), 9);
  EXPECT_EQ(FindFirstOf("plain", "=;", 0), 5);
  EXPECT_EQ(FindFirstOf("abc", "b", 3), -1);
  EXPECT_EQ(FindFirstOf(nullptr, "b", 0), -1);
  EXPECT_EQ(CommonPrefixLength("prefix.a", "prefix.b"), 7);
  EXPECT_EQ(CommonPrefixLength("", "x"), 0);
  EXPECT_EQ(CommonPrefixLength("x", nullptr), 0);
  EXPECT_EQ(CountOccurrences("aaaa", "aa"), 2);
  EXPECT_EQ(CountOccurrences("aaaa", ""), 0);
  EXPECT_EQ(CountOccurrences(nullptr, "a"), 0);
}

TEST(TextFunctions, DelimitedWords) {
  const struct {
    const char* word;
    const char* text;
    bool found;
  } cases[] = {
      {"gain", "mix;gain;pan", true}, {"gain", "gain", true},   {"gain", "gains;again", false},
      {"gain", "again;gain", true},   {"Gain", "gain", false},  {"", "gain", false},
      {nullptr, "gain", false},       {"gain", nullptr, false}, {"longword", "long", false},
      {"pan", "mix;gain;pan", true},  {"mix", "mix;", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ContainsDelimitedWord(c.word, c.text, ';'), c.found)
        << (c.word ? c.word : "null") << " in " << (c.text ? c.text : "null");
}

TEST(TextFunctions, Wildcards) {
  EXPECT_TRUE(HasWildcards("a*"));
  EXPECT_TRUE(HasWildcards("a?"));
  EXPECT_FALSE(HasWildcards("abc"));
  EXPECT_FALSE(HasWildcards(nullptr));
  const struct {
    const char* text;
    const char* pattern;
    bool caseSensitive;
    char terminator;
    bool match;
  } cases[] = {
      {"knob.png", "*.png", true, 0, true},
      {"knob.PNG", "*.png", true, 0, false},
      {"knob.PNG", "*.png", false, 0, true},
      {"ab", "a?", true, 0, true},
      {"a", "a?", true, 0, false},
      {"", "*", true, 0, true},
      {"abc", "a*b*c", true, 0, true},
      {"abxbc", "a*bc", true, 0, true},
      {"abcd", "a*c", true, 0, false},
      {"x.png;y", "*.png", true, ';', true},
      {"x.png", "*.png;rest", true, ';', true},
      {"mississippi", "m*iss*ppi", true, 0, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WildcardMatch(c.text, c.pattern, c.caseSensitive, c.terminator), c.match)
        << c.text << " ~ " << c.pattern;
  EXPECT_FALSE(WildcardMatch(nullptr, "*", true, 0));
}

TEST(TextFunctions, OwnedCopiesAndCase) {
  EXPECT_EQ(DuplicateString(nullptr), nullptr);
  char* owned = DuplicateString("first");
  const char* same = owned;
  ReplaceOwnedText(owned, owned);
  EXPECT_EQ(owned, same);
  ReplaceOwnedText(owned, "second");
  EXPECT_STREQ(owned, "second");
  ReplaceOwnedText(owned, nullptr);
  EXPECT_EQ(owned, nullptr);

  char text[] = "mixed Case \xC3\xA9";
  UpperCase(text);
  EXPECT_STREQ(text, "MIXED CASE \xC3\xA9");
  char first[] = "gain";
  UpperCaseFirstChar(first);
  EXPECT_STREQ(first, "Gain");
  UpperCase(nullptr);
  UpperCaseFirstChar(nullptr);
}

}  // namespace
