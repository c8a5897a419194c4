/*
 * Checks the byte string, a vector of char whose count includes the terminator, together with the
 * helper functions built on it. The cases keep returning to a few rules: an empty text may or may
 * not own a block, CStr gives readable text either way, and an operation may read from the very
 * buffer it is about to change. Many checks look at count, capacity or block address as well as
 * the text, since two strings that read the same can differ in memory. The later cases cover
 * formatting, number parsing, shortening of labels and four-character codes.
 */
#include "core/AbbreviationTable.h"
#include "core/CharString.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace {

using Wexel::Core::CCharString;
using String = Wexel::Core::TDynamicVector<char>;

// Empty text has two forms: no block at all (count 0, from null or the default constructor) and a
// block holding just the terminator (count 1, from ""). The loop shows that the text queries treat
// both alike; GetElements and GetCount tell them apart.
TEST(CharString, EmptyAndNullRules) {
  String fromNull(static_cast<const char*>(nullptr));
  String fromEmpty("");
  String byDefault;
  for (String* s : {&fromNull, &fromEmpty, &byDefault}) {
    ASSERT_NE(s->CStr(), nullptr);
    EXPECT_STREQ(s->CStr(), "");
    EXPECT_EQ(s->Length(), 0);
    EXPECT_TRUE(s->IsEmpty());
    EXPECT_TRUE(s->Equals(nullptr));
    EXPECT_TRUE(s->Equals(""));
    std::unique_ptr<char[]> dup(s->Duplicate());
    EXPECT_EQ(dup[0], 0);
  }
  EXPECT_EQ(fromNull.GetElements(), nullptr);
  EXPECT_EQ(fromEmpty.GetCount(), 1);

  String s("abc");
  // A non-exact clear keeps the memory for reuse, while an exact one frees it and leaves the
  // elements null.
  s.Clear(false);
  EXPECT_NE(s.GetElements(), nullptr);  // non-exact clear keeps the block
  EXPECT_STREQ(s.CStr(), "");
  EXPECT_EQ(s.Length(), 0);
  s.Clear(true);
  EXPECT_EQ(s.GetElements(), nullptr);

  String attached;
  // Attach measures the block it is given, so a lone terminator counts as one element. Detach
  // hands the block to the caller, who frees it with delete[]; a second Detach has nothing left
  // and returns null.
  attached.Attach(new char[1]{0});
  EXPECT_EQ(attached.GetCount(), 1);
  EXPECT_EQ(attached.GetCapacity(), 1);
  std::unique_ptr<char[]> detached(attached.Detach());
  EXPECT_NE(detached, nullptr);
  EXPECT_EQ(attached.GetCount(), 0);
  EXPECT_EQ(attached.GetCapacity(), 0);
  EXPECT_EQ(attached.Detach(), nullptr);
}

TEST(CharString, GrowsExponentiallyAndResizeKeepsTheText) {
  String s;
  s.Append("a");
  EXPECT_EQ(s.GetCapacity(), 4);
  s.Append("bcd");  // 5 bytes: 6 rounded up to 8
  EXPECT_EQ(s.GetCapacity(), 8);
  Wexel::Core::TNCDynamicVector<char>& base = s;
  // The count becomes 40 here, but the text still ends at its first terminator, so it reads as
  // "abcd".
  base.Resize(40, false);  // through the base: the text stays
  EXPECT_STREQ(s.GetElements(), "abcd");
  s.Truncate(2, true);  // 3 bytes of 40: below two thirds, exact gives memory back
  EXPECT_EQ(s.GetCapacity(), 4);
  EXPECT_STREQ(s.CStr(), "ab");
}

TEST(CharString, Queries) {
  const String abc("abc");
  EXPECT_EQ(abc.Find("", 0), 0);
  EXPECT_EQ(abc.Find("b", 3), -1);
  EXPECT_EQ(abc.Find("bc", 0), 1);
  EXPECT_EQ(abc.Find("x", 0), -1);
  // The terminator can be searched for and is found at the index equal to the length.
  EXPECT_EQ(abc.FindChar('\0', 0), 3);
  EXPECT_EQ(abc.FindChar('c', 1), 2);
  EXPECT_EQ(abc.FindChar('a', 1), -1);
  EXPECT_STREQ(abc.TailAt(1), "bc");
  EXPECT_STREQ(abc.TailAt(3), "");
  // An index outside the text gives an empty string, not null, so the result can be read without a
  // check.
  EXPECT_STREQ(abc.TailAt(4), "");
  EXPECT_STREQ(abc.TailAt(-1), "");

  const String path("a\\b\\c");
  // A start of -1 means from the end. The backslashes stand at 1 and 3, so a search back from 2
  // finds the one at 1.
  EXPECT_EQ(path.ReverseFindChar('\\', -1), 3);
  EXPECT_EQ(path.ReverseFindChar('\\', 2), 1);
  EXPECT_EQ(path.ReverseFindChar('x', 99), -1);

  // Matches do not overlap: after the one at 0 the search goes on at 3 and finds the one at 4,
  // which makes 2. Counting overlaps would give 3.
  EXPECT_EQ(String("abababa").CountOccurrences("aba"), 2);
  EXPECT_EQ(String("abc").CountOccurrences(""), 0);
  EXPECT_EQ(String("abc").CountOccurrences(nullptr), 0);
}

TEST(CharString, OrderingIsUnsignedBytewise) {
  EXPECT_TRUE(String("a") < String("b"));
  EXPECT_TRUE(String("") < String("a"));
  EXPECT_TRUE(String("z") < String("\xC3\xA9"));  // bytes above 127 sort after ASCII
  EXPECT_FALSE(String("abc") < String("abc"));
  EXPECT_TRUE(String("abc") == String("abc"));
  EXPECT_TRUE(String("abc").NotEqualsString(String("abd")));

  std::map<CCharString, int> keys;
  keys["beta"] = 2;
  keys["alpha"] = 1;
  EXPECT_STREQ(keys.begin()->first.CStr(), "alpha");
  // The lookup uses a freshly built key, so hash and equality must depend on the text and not on
  // the address of its block.
  Wexel::Core::CAbbreviationTable hashed;
  hashed[CCharString("Frequency")] = "Freq";
  EXPECT_STREQ(hashed.at(CCharString("Frequency")).CStr(), "Freq");
}

// Scanning resumes after each replaced match and never reads the replacement again. In "aaa" the
// match at 0 leaves a single "a", giving "ba"; "xx" with "x" made "xx" ends at four characters
// instead of growing without end. An empty pattern matches nothing, and a null replacement
// deletes.
TEST(CharString, ReplaceAll) {
  struct Case {
    const char* text;
    const char* pattern;
    const char* replacement;
    int count;
    const char* result;
  };
  const Case cases[] = {
      {"abab", "ab", "x", 2, "xx"},   {"aaa", "aa", "b", 1, "ba"},        {"abc", "", "x", 0, "abc"},
      {"abc", "z", "x", 0, "abc"},    {"a.b.c", ".", "::", 2, "a::b::c"}, {"xx", "x", "xx", 2, "xxxx"},
      {"a b", " ", nullptr, 1, "ab"},
  };
  for (const auto& c : cases) {
    String s(c.text);
    EXPECT_EQ(s.ReplaceAll(c.pattern, c.replacement), c.count) << c.text;
    EXPECT_STREQ(s.CStr(), c.result) << c.text;
    EXPECT_EQ(s.GetCount(), int(std::strlen(c.result)) + 1);
  }
  String gone("abab");
  EXPECT_EQ(gone.ReplaceAll("ab", ""), 2);
  // When nothing remains, the block itself is released, not just cut down to a terminator.
  EXPECT_EQ(gone.GetElements(), nullptr);
  EXPECT_TRUE(gone.IsEmpty());
}

TEST(CharString, SubstringsAndTruncation) {
  String out;
  // Both indices are inclusive, and -1 as the last one means to the end. A last index past the end
  // is clamped; a first index at the end or after the last index gives an empty result.
  out.AssignSubString(String("abcdef"), 2, -1, false);
  EXPECT_STREQ(out.CStr(), "cdef");
  EXPECT_EQ(out.GetCount(), 5);
  out.AssignSubString(String("abc"), 3, 5, false);
  EXPECT_TRUE(out.IsEmpty());
  out.AssignSubString(String("abcdef"), 1, 99, false);
  EXPECT_STREQ(out.CStr(), "bcdef");
  out.AssignSubString(String("abcdef"), 3, 1, false);
  EXPECT_TRUE(out.IsEmpty());
  out.AssignLeft(String("abc"), 10, false);
  EXPECT_STREQ(out.CStr(), "abc");
  EXPECT_EQ(out.GetCount(), 4);
  out.AssignLeft(String("abc"), 0, false);
  EXPECT_TRUE(out.IsEmpty());
  String("hello world").SubString(6, 10, out);
  EXPECT_STREQ(out.CStr(), "world");

  String self("abcdef");
  // Source and destination are the same object, so the kept part must be moved before the rest is
  // cut off.
  self.AssignSubString(self, 2, 3, false);
  EXPECT_STREQ(self.CStr(), "cd");

  String t("abc");
  t.Truncate(10);
  EXPECT_STREQ(t.CStr(), "abc");
  // A negative length counts as 0 and a longer one changes nothing; the terminator stays, hence
  // the count of 1.
  t.Truncate(-1);
  EXPECT_STREQ(t.CStr(), "");
  EXPECT_EQ(t.GetCount(), 1);
}

TEST(CharString, AppendInsertAssign) {
  String s("abc");
  s.Insert("X", 3);
  EXPECT_STREQ(s.CStr(), "abcX");
  // Position 5 lies beyond the length of 4, so the insert is ignored. A position equal to the
  // length, as above, appends.
  s.Insert("Y", 5);
  EXPECT_STREQ(s.CStr(), "abcX");
  s.Insert("--", 0);
  EXPECT_STREQ(s.CStr(), "--abcX");
  s.Insert(s.CStr() + 2, 1);  // a part of its own text
  EXPECT_STREQ(s.CStr(), "-abcX-abcX");

  String a;
  a.Append(nullptr);
  EXPECT_EQ(a.GetCount(), 0);
  for (int i = 0; i < 100; ++i) a.Append("0123456789");
  EXPECT_EQ(a.Length(), 1000);
  a.Append(a.CStr());  // appending itself survives the reallocation
  EXPECT_EQ(a.Length(), 2000);
  EXPECT_EQ(a.CStr()[1999], '9');
  a.AppendChars("xyz", 2);
  EXPECT_STREQ(a.TailAt(2000), "xy");
  // A negative character count appends nothing.
  a.AppendChars("q", -1);
  EXPECT_EQ(a.Length(), 2002);

  String empty;
  // Appending an empty string object creates the terminator, unlike Append(nullptr) above, which
  // leaves the count at 0.
  empty.AppendString(String());
  EXPECT_EQ(empty.GetCount(), 1);

  String b("keep");
  // The new text lies inside the old block, which therefore cannot be freed or overwritten before
  // it has been read.
  b.Assign(b.CStr() + 1);
  EXPECT_STREQ(b.CStr(), "eep");
  b = "new text";
  EXPECT_STREQ(b.CStr(), "new text");
  b.AssignEx(nullptr, false);
  EXPECT_TRUE(b.IsEmpty());

  String reserved;
  reserved.Reserve(40);
  EXPECT_GE(reserved.GetCapacity(), 41);
  EXPECT_EQ(reserved.GetCount(), 1);
  String whole("abcdef");
  // Reserving less than the present length must not cut the text.
  whole.Reserve(2);
  EXPECT_STREQ(whole.CStr(), "abcdef");

  String lower("MiXeD 123 \xC3\x89");
  // Lowercasing touches ASCII letters alone; the two bytes of the UTF-8 letter pass through
  // unchanged.
  lower.ToLower();
  EXPECT_STREQ(lower.CStr(), "mixed 123 \xC3\x89");

  String owned(new char[4]{'a', 'b', 'c', 0}, true);
  EXPECT_STREQ(owned.CStr(), "abc");
  char local[] = "copy";
  String copied(local, false);
  local[0] = 'X';
  EXPECT_STREQ(copied.CStr(), "copy");
}

TEST(CharString, FormatGrowsAndKeepsResults) {
  String s("Channel XXXXX");
  const char* before = s.GetElements();
  s.Format("Channel %d", 7);
  EXPECT_STREQ(s.CStr(), "Channel 7");
  EXPECT_EQ(s.GetElements(), before);  // fits: written in place

  String grown;  // no room made: the result still comes out whole
  grown.Format("%s-%0300d", "long", 1);
  EXPECT_EQ(grown.Length(), 305);
  EXPECT_EQ(grown.CStr()[304], '1');

  String self("abc");
  // The arguments point into the buffer being formatted, so the result has to be complete before
  // the old text goes.
  self.Format("%s%s", self.CStr(), self.CStr());
  EXPECT_STREQ(self.CStr(), "abcabc");

  String real;
  real.Format("%.3d - %.2f", 5, 1.5);
  EXPECT_STREQ(real.CStr(), "005 - 1.50");
}

TEST(CharString, NumbersFromText) {
  double d = 0;
  // Leading blanks are skipped and parsing stops at the first character that does not fit, so
  // "2.5e1" gives 25 and "xyz" is ignored. Text without a number at its start returns false.
  EXPECT_TRUE(String(" 2.5e1xyz").ToDouble(d));
  EXPECT_EQ(d, 25.0);
  EXPECT_FALSE(String("abc").ToDouble(d));
  int i = 0;
  EXPECT_TRUE(String("ff").ToInt(i, 16));
  EXPECT_EQ(i, 255);
  EXPECT_TRUE(String("-42").ToInt(i));
  EXPECT_EQ(i, -42);
  EXPECT_FALSE(String("").ToInt(i));
}

TEST(CharString, ShortenString) {
  struct Case {
    const char* text;
    int maxLength;
    bool dropPunctuation;
    const char* result;
  };
  // Characters are dropped step by step until the text fits, spaces first and from the right: 22
  // characters to 20 loses the last two spaces. Next, "Hi-Pass" loses its hyphen, or the vowel "a"
  // if punctuation must stay. "Cutoff" loses its last vowel, and capitals alone are cut at the
  // end. Brackets and digits outlast lowercase letters, as "M(1)" shows.
  const Case cases[] = {
      {"Low Pass Filter Cutoff", 20, true, "Low PassFilterCutoff"},
      {"Low Pass Filter Cutoff", 22, true, "Low Pass Filter Cutoff"},
      {"Gain", 4, true, "Gain"},
      {"Frequency", 4, true, "Frqc"},
      {" lead  trail ", 9, true, "leadtrail"},
      {" lead  trail ", 10, true, " leadtrail"},
      {"Hi-Pass", 6, true, "HiPass"},
      {"Hi-Pass", 6, false, "Hi-Pss"},
      {"Cutoff", 5, true, "Cutff"},
      {"ABCDEFGH", 4, true, "ABCD"},
      {"Mod (1)", 4, true, "M(1)"},
      {"", 4, true, ""},
  };
  for (const auto& c : cases) {
    String out("previous");
    Wexel::Core::ShortenString(out, c.text, c.maxLength, nullptr, c.dropPunctuation);
    EXPECT_STREQ(out.CStr(), c.result) << '"' << c.text << "\" to " << c.maxLength;
    EXPECT_LE(out.Length(), c.maxLength);
  }
  Wexel::Core::CAbbreviationTable table;
  table[CCharString("Frequency")] = "Freq";
  String out;
  // The abbreviation is applied before anything is dropped: "Freq Mod" has exactly 8 characters,
  // so its space survives.
  Wexel::Core::ShortenString(out, "Frequency Mod", 8, &table, true);
  EXPECT_STREQ(out.CStr(), "Freq Mod");
}

TEST(CharString, FourCharCodeAndDuplicates) {
  // The code holds four ASCII characters, the first in the highest byte: 42 becomes "0042". Longer
  // numbers keep their last four digits (123456 gives "3456"), and -5 is padded in front of its
  // sign to "00-5".
  EXPECT_EQ(Wexel::Core::NumberToFourCharCode(42), 0x30303432u);
  EXPECT_EQ(Wexel::Core::NumberToFourCharCode(7), 0x30303037u);
  EXPECT_EQ(Wexel::Core::NumberToFourCharCode(123456), 0x33343536u);
  EXPECT_EQ(Wexel::Core::NumberToFourCharCode(-5), 0x30302D35u);
  EXPECT_EQ(Wexel::Core::DuplicateCString(nullptr), nullptr);
  std::unique_ptr<char[]> copy(Wexel::Core::DuplicateCString("text"));
  EXPECT_STREQ(copy.get(), "text");
}

}  // namespace
