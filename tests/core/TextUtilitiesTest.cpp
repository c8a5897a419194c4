#include "core/StringTokenizer.h"
#include "core/TextUtilities.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Wexel::Core;
using Owned = std::unique_ptr<char[]>;
using OwnedBytes = std::unique_ptr<unsigned char[]>;

std::string Encoded(const std::string& bytes, bool fileSafe = false) {
  Owned text(fileSafe ? Base64EncodeFileSafe(bytes.data(), std::int64_t(bytes.size()))
                      : Base64Encode(bytes.data(), std::int64_t(bytes.size())));
  return text.get();
}

TEST(Base64, EncodeTable) {
  const struct {
    std::string bytes;
    const char* standard;
    const char* fileSafe;
  } cases[] = {
      {"abc", "YWJj", "YWJj"},
      {"ab", "YWI=", "YWI"},
      {"a", "YQ==", "YQ"},
      {"\xFB\xFF", "+/8=", "._8"},
      {"", "", ""},
      {"Man is", "TWFuIGlz", "TWFuIGlz"},
      {std::string("\0\0\0\0", 4), "AAAAAA==", "AAAAAA"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Encoded(c.bytes), c.standard);
    EXPECT_EQ(Encoded(c.bytes, true), c.fileSafe);
  }
  Owned none(Base64Encode(nullptr, 5));
  EXPECT_STREQ(none.get(), "");
}

TEST(Base64, RoundTripsEveryLengthAndByte) {
  std::string bytes;
  for (int n = 0; n < 300; ++n) {
    Owned text(Base64Encode(bytes.data(), std::int64_t(bytes.size())));
    std::int64_t count = -1;
    OwnedBytes decoded(Base64Decode(text.get(), count));
    ASSERT_NE(decoded, nullptr) << n;
    ASSERT_EQ(count, std::int64_t(bytes.size()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(decoded.get()), std::size_t(count)), bytes);
    EXPECT_EQ(Base64DecodedSize(text.get(), std::int64_t(std::strlen(text.get()))), count);
    std::vector<unsigned char> buffer(bytes.size() + 1, 0xAA);
    EXPECT_EQ(Base64DecodeInto(buffer.data(), text.get()), count);
    int small = -1;
    OwnedBytes decodedInt(Base64DecodeInt(text.get(), small));
    EXPECT_EQ(small, n);
    bytes.push_back(char((n * 37 + 11) & 0xFF));
  }
}

TEST(Base64, SizesAndRefusals) {
  EXPECT_EQ(Base64DecodedSize("YQ==", 4), 1);
  EXPECT_EQ(Base64DecodedSize("YWI=", 4), 2);
  EXPECT_EQ(Base64DecodedSize("YWJj", 4), 3);
  EXPECT_EQ(Base64DecodedSize("YWJjY", 5), 0);
  EXPECT_EQ(Base64DecodedSize("YQ", 8), 0);  // a length beyond the text is not read past

  const char* refused[] = {
      nullptr, "YWJjY", "YW J", "YW\xC3\xA9", "YW\x80j", "=WJj", "Y=Jj", "YW=j", "YQ==YWJj", "YW_j", "YW.j",
  };
  for (const char* text : refused) {
    std::int64_t count = 77;
    EXPECT_EQ(Base64Decode(text, count), nullptr) << (text ? text : "null");
    EXPECT_EQ(count, 77) << "count untouched";
    int small = 77;
    EXPECT_EQ(Base64DecodeInt(text, small), nullptr);
    EXPECT_EQ(small, 0);
    unsigned char buffer[16] = {0x5A};
    EXPECT_EQ(Base64DecodeInto(buffer, text), 0);
    EXPECT_EQ(buffer[0], 0x5A);
    EXPECT_EQ(Base64DecodedSize(text, text ? std::int64_t(std::strlen(text)) : 0), 0);
  }
  std::int64_t count = -1;
  OwnedBytes empty(Base64Decode("", count));
  EXPECT_NE(empty, nullptr);
  EXPECT_EQ(count, 0);
}

TEST(EscapeXmlText, Table) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"a<b & 'c'", "a&lt;b &amp; &apos;c&apos;"},
      {"\"x\" > y", "&quot;x&quot; &gt; y"},
      {"\t", "&#x09;"},
      {"a\nb\r", "a&#x0A;b&#x0D;"},
      {"&#x41;", "&#x41;"},
      {"&#x1F600;ok", "&#x1F600;ok"},
      {"&#x41", "&amp;#x41"},    // no ";": not a reference
      {"&#x;", "&amp;#x;"},      // no digits
      {"&#xZZ;", "&amp;#xZZ;"},  // not hexadecimal
      {"&#x01;", "&amp;#x01;"},  // names a character XML forbids
      {"&#x110000;", "&amp;#x110000;"},
      {"&#65;", "&amp;#65;"},
      {"a\x01\x1F"
       "b",
       "ab"},  // forbidden control bytes are left out
      {"caf\xC3\xA9\x7F", "caf\xC3\xA9\x7F"},
      {"", ""},
      {nullptr, ""},
  };
  for (const auto& c : cases) {
    Owned out(EscapeXmlText(c.in));
    EXPECT_STREQ(out.get(), c.out) << (c.in ? c.in : "null");
  }
}

std::vector<std::string> Walk(const char* source, char separator, bool backward) {
  std::vector<std::string> tokens;
  CStringTokenizer t(source, separator);
  if (backward)
    for (t.Last(); !t.IsAtEnd(); t.Previous()) tokens.emplace_back(t.GetTokenText());
  else
    for (t.First(); !t.IsAtEnd(); t.Next()) tokens.emplace_back(t.GetTokenText());
  return tokens;
}

TEST(StringTokenizer, BothDirections) {
  using V = std::vector<std::string>;
  const struct {
    const char* source;
    V forward;
  } cases[] = {
      {",a,,b,", {"", "a", "", "b", ""}},
      {"a", {"a"}},
      {"a;b;c", {"a", "b", "c"}},
      {",", {"", ""}},
      {"", {}},
      {nullptr, {}},
  };
  for (const auto& c : cases) {
    const char separator = c.forward.size() == 3 ? ';' : ',';
    EXPECT_EQ(Walk(c.source, separator, false), c.forward) << (c.source ? c.source : "null");
    V backward(c.forward.rbegin(), c.forward.rend());
    EXPECT_EQ(Walk(c.source, separator, true), backward) << (c.source ? c.source : "null");
  }
}

TEST(StringTokenizer, TurningRoundAndEndingEarly) {
  TDynamicVector<char> source("a,b,c,d");
  CStringTokenizer t(source, ',');
  t.First();
  t.Next();
  t.Next();
  EXPECT_STREQ(t.GetTokenText(), "c");
  t.Previous();
  EXPECT_STREQ(t.GetTokenText(), "b");
  t.Previous();
  EXPECT_STREQ(t.GetTokenText(), "a");
  t.Next();
  EXPECT_STREQ(t.GetTokenText(), "b");
  t.SetAtEnd();
  EXPECT_TRUE(t.IsAtEnd());
  EXPECT_STREQ(t.GetTokenText(), "");
  t.Next();
  EXPECT_TRUE(t.IsAtEnd());
  t.Last();
  EXPECT_STREQ(t.GetTokenText(), "d");
}

TEST(MapWildcardName, Table) {
  const struct {
    const char* name;
    const char* source;
    const char* target;
    char wildcard;
    bool single;
    const char* out;
  } cases[] = {
      {"a.foo.b", "a.*.b", "x.*.y", '*', false, "x.foo.y"},
      {"gain1", "gain*", "level*", '*', false, "level1"},
      {"mod2.rate", "mod*.*", "lfo*_*", '*', false, "lfo2_rate"},
      {"ab", "a?", "x?", '?', true, "xb"},
      {"abc", "a??", "[?|?]", '?', true, "[b|c]"},
      {"abc", "", "x*y", '*', false, "xy"},
      {"p.q", "*.*", "*", '*', false, "pq"},
      {"abc", "a**", "1*2*3", '*', false, "12bc3"},
  };
  for (const auto& c : cases) {
    TDynamicVector<char> out("old");
    MapWildcardName(out, c.name, c.source, c.target, c.wildcard, c.single);
    EXPECT_STREQ(out.CStr(), c.out) << c.name << " " << c.source << " -> " << c.target;
  }
}

}  // namespace
