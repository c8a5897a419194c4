// Damaged and hostile states: every read fails cleanly, leaves what it must unchanged
// and never crashes (run under AddressSanitizer in CI).
#include "TestObjects.h"
#include "serialization/DataBuffer.h"
#include "serialization/IncrementalMemDataObject.h"
#include "serialization/MemDataObject.h"
#include "serialization/NamedAttributes.h"
#include "serialization/StreamSupport.h"
#include "serialization/XmlDataObject.h"

#include <gtest/gtest.h>

namespace {

using namespace SerializationTest;

std::string Nest(const char* open, const char* close, int depth) {
  std::string text = "<Root>";
  for (int i = 0; i < depth; ++i) text += open;
  for (int i = 0; i < depth; ++i) text += close;
  return text + "</Root>";
}

// Reads a memory stream from XML text into a stream holding "keep" = 1.
struct MemCase {
  const char* name;
  std::string xml;
  bool parses;
};

TEST(MalformedInput, MemoryStreamsRefuseDamagedStatesAndStayUnchanged) {
  const MemCase cases[] = {
      {"no ids", "<Root><data><a type=\"Int32\" value=\"1\"/></data></Root>", true},
      {"no count", "<Root><ids id0=\"a\"/><data/></Root>", true},
      {"negative count", "<Root><ids idCount=\"-1\"/><data/></Root>", true},
      {"huge count", "<Root><ids idCount=\"2000000000\"/><data/></Root>", true},
      {"overflowing count", "<Root><ids idCount=\"99999999999999999999\"/><data/></Root>", true},
      {"count not a number", "<Root><ids idCount=\"many\"/><data/></Root>", true},
      {"count above the ids", "<Root><ids idCount=\"3\" id0=\"a\"/><data/></Root>", true},
      {"id without its value",
       "<Root><ids idCount=\"2\" id0=\"a\" id1=\"b\"/><data><a type=\"Int32\" value=\"1\"/></data></Root>",
       true},
      {"ids without data", "<Root><ids idCount=\"1\" id0=\"a\"/></Root>", true},
      {"damaged value",
       "<Root><ids idCount=\"1\" id0=\"a\"/><data><a type=\"Int32\" value=\"x\"/></data></Root>", true},
      {"unterminated", "<Root><ids idCount=\"1\" id0=\"a\"><data/></Root>", false},
      {"too deep for the parser", Nest("<x>", "</x>", 200), false},
  };
  for (const MemCase& c : cases) {
    CXmlDataObject xml;
    ASSERT_EQ(xml.Parse(c.xml.c_str()), c.parses) << c.name;
    CMemDataObject target;
    target.WriteInt("keep", 1);
    EXPECT_FALSE(target.DeSerializeFrom(xml)) << c.name;
    std::int32_t keep = 0;
    EXPECT_TRUE(target.ReadInt("keep", keep)) << c.name;
    EXPECT_EQ(target.GetItemCount(), 1u) << c.name;
  }
}

// From a complete stream a refused list empties the set; from an incremental one it
// leaves the set as it was. No entry is ever made up for an item that is missing.
TEST(MalformedInput, NamedAttributeListsWithBadCountsAreRefused) {
  for (const char* count : {"-5", "2000000000", "x", "1048576"}) {
    for (const bool incremental : {false, true}) {
      CXmlDataObject xml;
      const std::string text = std::string("<Root><namedValues itemCount=\"") + count + "\"/></Root>";
      ASSERT_TRUE(xml.Parse(text.c_str()));
      CXmlBaseDataObject stream(xml.GetRootElement(), kXmlAttributeMode, nullptr, incremental);
      Wexel::Containers::CNamedAttributes set;
      set.SetAttribute("a", "1");
      const bool read = CNamedAttributesDeSerializer(&set).DeSerializeFrom(stream);
      EXPECT_EQ(read, incremental && std::string(count) != "-5" && std::string(count) != "2000000000")
          << count << incremental;
      EXPECT_EQ(set.GetCount(), incremental ? 1 : 0) << count << incremental;
      EXPECT_EQ(set.GetAttribute(""), nullptr) << count << incremental;
      if (incremental) {
        EXPECT_STREQ(set.GetAttribute("a"), "1") << count;
      }
    }
  }
}

TEST(MalformedInput, ValueRecordsWithBadValues) {
  const char* records[] = {
      "<Root type=\"Int32\" value=\"x\"/>",
      "<Root type=\"Float64\" value=\"\"/>",
      "<Root type=\"Bool\" value=\"7\"/>",
      "<Root type=\"Bytes\" value=\"abc\"/>",
      "<Root type=\"Int64\"/>",
      "<Root type=\"Nothing\" value=\"1\"/>",
      "<Root value=\"1\"/>",
      "<Root type=\"Object\" value=\"1\"/>",
  };
  for (const char* record : records) {
    CXmlDataObject xml;
    ASSERT_TRUE(xml.Parse(record)) << record;
    CDataBuffer buffer;
    EXPECT_FALSE(buffer.DeSerializeFrom(xml)) << record;
  }
}

TEST(MalformedInput, ObjectsReadWithBadNumbersKeepNoGarbage) {
  CXmlDataObject xml;
  ASSERT_TRUE(xml.Parse("<Root b=\"yes\" i=\"seven\" i64=\"\" f=\"-x\" d=\"0x\" s=\"fine\" data=\"@@@@\"/>"));
  CAllKinds o = CAllKinds::Sample();
  o.DeSerializeFrom(xml);
  // Complete stream: unreadable items fall back to their defaults, the text reads.
  EXPECT_FALSE(o.b);
  EXPECT_EQ(o.i, 0);
  EXPECT_EQ(o.i64, 0);
  EXPECT_EQ(o.f, 0.0f);
  EXPECT_EQ(o.d, 0.0);
  EXPECT_EQ(o.s, "fine");
  EXPECT_TRUE(o.data.empty());
}

// Writes (or reads) a chain of nested objects of a given depth.
struct CChain : ISerializable {
  int depth;
  mutable int reached = 0;
  explicit CChain(int d) : depth(d) {}
  bool SerializeTo(IWriteDataStream& s) const override {
    if (depth == 0) return s.WriteInt("leaf", 1);
    CChain next(depth - 1);
    return s.WriteObject("n", next);
  }
  bool DeSerializeFrom(const IReadDataStream& s) override {
    if (depth == 0) {
      std::int32_t leaf = 0;
      return s.ReadInt("leaf", leaf);
    }
    CChain next(depth - 1);
    return s.ReadObject("n", next);
  }
};

TEST(MalformedInput, NestingDepthOfReadsIsBounded) {
  for (int depth : {10, kMaxReadNesting, kMaxReadNesting + 1, 1000}) {
    const bool expected = depth <= kMaxReadNesting;
    CMemDataObject mem;
    ASSERT_TRUE(CChain(depth).SerializeTo(mem));
    CChain reader(depth);
    EXPECT_EQ(reader.DeSerializeFrom(mem), expected) << depth;

    CIncrementalMemDataObject incremental;
    ASSERT_TRUE(CChain(depth).SerializeTo(incremental));
    EXPECT_EQ(reader.DeSerializeFrom(incremental), expected) << depth;

    // A copy of such a memory stream is bounded by what was written, but reading its
    // persistent form back goes through the same limit.
    CMemDataObject copy(mem);
    EXPECT_EQ(reader.DeSerializeFrom(copy), expected) << depth;
  }
  // The XML parser itself refuses documents nested beyond its own limit.
  CXmlDataObject deep;
  EXPECT_FALSE(deep.Parse(Nest("<n>", "</n>", 150).c_str()));
  CXmlDataObject fine;
  ASSERT_TRUE(fine.Parse(Nest("<n>", "</n>", 50).c_str()));
}

}  // namespace
