/*
 * Writes values into an in-memory data object or a single-value buffer, passes them through a copy
 * or an XML document, and checks what comes back. Most cases follow one path: write, serialize,
 * restore into a fresh object, compare. What a restore does to existing content depends on the
 * stream's incremental flag: a complete stream replaces the target's keys, while an incremental
 * one can leave them in place. Text returned by the read and save calls belongs to the caller, so
 * the tests free it themselves.
 */
#include "serialization/MemDataObject.h"

#include "TestObjects.h"
#include "core/ObjectFactory.h"
#include "serialization/IncrementalMemDataObject.h"
#include "serialization/XmlDataObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace SerializationTest;

// SaveToString hands over an allocated array through its argument; TakeText copies the text and
// frees the array. If the pointer stays null, the result is an empty string and the comparison in
// the test fails.
std::string Compact(const CXmlDataObject& xml) {
  char* text = nullptr;
  xml.SaveToString(text);
  return TakeText(text);
}

TEST(MemDataObject, EveryValueKindRoundTripsThroughMemoryAndItsXmlForm) {
  const CAllKinds sample = CAllKinds::Sample();
  CMemDataObject mem;
  ASSERT_TRUE(sample.SerializeTo(mem));
  // Each field of a default object differs from the sample, so a value that is silently not read
  // shows up in the comparison.
  CAllKinds direct;
  direct.DeSerializeFrom(mem);
  EXPECT_TRUE(direct == sample);

  // The memory stream itself travels inside an XML document.
  CXmlDataObject xml("Root");
  ASSERT_TRUE(mem.SerializeTo(xml));
  CXmlDataObject parsed;
  ASSERT_TRUE(parsed.Parse(Compact(xml).c_str()));
  CMemDataObject restored;
  ASSERT_TRUE(restored.DeSerializeFrom(parsed));
  CAllKinds back;
  back.DeSerializeFrom(restored);
  EXPECT_TRUE(back == sample);

  // And the text of the state is reproducible.
  CXmlDataObject again("Root");
  restored.SerializeTo(again);
  EXPECT_EQ(Compact(again), Compact(xml));

  // The incremental variant has to give the same result when it is written once and read straight
  // back.
  CIncrementalMemDataObject incremental;
  ASSERT_TRUE(sample.SerializeTo(incremental));
  CAllKinds fromIncremental;
  fromIncremental.DeSerializeFrom(incremental);
  EXPECT_TRUE(fromIncremental == sample);
}

TEST(MemDataObject, PersistentFormListsSortedIds) {
  CMemDataObject mem;
  // Written as b, then a, but expected as a, then b: the order comes from sorting the ids, not
  // from the order of the writes. This keeps the saved text stable.
  mem.WriteInt("b", 2);
  mem.WriteString("a", "x");
  CXmlDataObject xml("Root");
  ASSERT_TRUE(mem.SerializeTo(xml));
  EXPECT_EQ(Compact(xml),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root><ids idCount=\"2\" id0=\"a\" id1=\"b\"/>"
            "<data><a type=\"String\" value=\"x\"/><b type=\"Int32\" value=\"2\"/></data></Root>");
}

// Keys that are not XML names travel through the XML form like any other key; a list
// of ids whose values are missing fails instead of reading as empty values.
TEST(MemDataObject, AnyKeySurvivesTheXmlForm) {
  CMemDataObject mem;
  mem.WriteInt("1st", 1);
  mem.WriteString("has space", "two");
  mem.WriteDouble("", 3.5);
  struct CFlagWriter : ISerialize {
    bool SerializeTo(IWriteDataStream& s) const override { return s.WriteBool("a b", true); }
  };
  mem.WriteObject("x/y", CFlagWriter());
  CXmlDataObject xml;
  ASSERT_TRUE(mem.SerializeTo(xml));
  char* text = nullptr;
  ASSERT_TRUE(xml.SaveToString(text));
  CXmlDataObject parsed;
  ASSERT_TRUE(parsed.Parse(text));
  // The parsed document is still read below, so it must not depend on the text it was parsed from.
  delete[] text;

  CMemDataObject back;
  ASSERT_TRUE(back.DeSerializeFrom(parsed));
  std::int32_t first = 0;
  char* two = nullptr;
  double empty = 0;
  EXPECT_TRUE(back.ReadInt("1st", first));
  EXPECT_TRUE(back.ReadString("has space", two));
  EXPECT_TRUE(back.ReadDouble("", empty));
  EXPECT_EQ(first, 1);
  EXPECT_EQ(TakeText(two), "two");
  EXPECT_EQ(empty, 3.5);
  struct CFlag : IDeSerialize {
    bool on = false;
    bool DeSerializeFrom(const IReadDataStream& s) override { return s.ReadBool("a b", on); }
  } flag;
  EXPECT_TRUE(back.ReadObject("x/y", flag));
  EXPECT_TRUE(flag.on);
}

TEST(MemDataObject, ReadsAreStrictAboutKinds) {
  CMemDataObject mem;
  mem.WriteInt("a", 1);
  // The start values act as markers. The stored kind is Int32, so a 64-bit read is refused, not
  // widened, and wide must still be 9 afterwards.
  std::int64_t wide = 9;
  std::int32_t narrow = 0;
  double d = 3;
  EXPECT_FALSE(mem.ReadInt64("a", wide));
  EXPECT_EQ(wide, 9);
  EXPECT_FALSE(mem.ReadDouble("a", d));
  EXPECT_TRUE(mem.ReadInt("a", narrow));
  EXPECT_EQ(narrow, 1);
  // A second write to a key replaces the value instead of adding an item, so the count stays at 1.
  mem.WriteInt("a", 2);
  EXPECT_EQ(mem.GetItemCount(), 1u);
  EXPECT_TRUE(mem.ReadInt("a", narrow));
  EXPECT_EQ(narrow, 2);
  EXPECT_FALSE(mem.ReadInt("missing", narrow));
  EXPECT_FALSE(mem.ReadInt(nullptr, narrow));
  EXPECT_FALSE(mem.WriteInt(nullptr, 1));
}

// Writes one item and then reports failure, which lets a test see what the enclosing write does
// with that result.
struct CFailingWriter : ISerialize {
  bool SerializeTo(IWriteDataStream& s) const override {
    s.WriteInt("written", 1);
    return false;
  }
};

TEST(MemDataObject, WriteObjectReportsSuccessAndKeepsWhatWasWritten) {
  CMemDataObject mem;
  // The nested false is not passed on: WriteObject returns true and the item written before the
  // failure stays readable. A caller therefore cannot detect a failing nested object from this
  // result.
  EXPECT_TRUE(mem.WriteObject("o", CFailingWriter()));
  struct Reader : IDeSerialize {
    std::int32_t value = 0;
    bool DeSerializeFrom(const IReadDataStream& s) override { return s.ReadInt("written", value); }
  } reader;
  EXPECT_TRUE(mem.ReadObject("o", reader));
  EXPECT_EQ(reader.value, 1);
}

TEST(MemDataObject, CopiesAreDeepAndIndependent) {
  CMemDataObject mem;
  CAllKinds::Sample().SerializeTo(mem);
  CMemDataObject copy(mem);
  CAllKinds changed = CAllKinds::Sample();
  // The change sits two levels down on purpose. If the copy shared nested objects with its source,
  // writing 42 through the copy would also alter the 3 read from mem.
  changed.child.deeper.n = 42;
  changed.SerializeTo(copy);
  CAllKinds original;
  original.DeSerializeFrom(mem);
  EXPECT_EQ(original.child.deeper.n, 3);
  CAllKinds fromCopy;
  fromCopy.DeSerializeFrom(copy);
  EXPECT_EQ(fromCopy.child.deeper.n, 42);
}

TEST(MemDataObject, DataIntoBuffers) {
  CMemDataObject mem;
  const std::uint8_t bytes[] = {1, 2, 3};
  mem.WriteData("d", bytes, 3);
  mem.WriteData("empty", nullptr, 0);
  std::uint64_t size = 0;
  // With a null buffer the call only asks for the length: it succeeds and sets size to 3.
  EXPECT_TRUE(mem.ReadDataInto("d", nullptr, size));
  EXPECT_EQ(size, 3u);
  std::uint8_t small[2] = {7, 7};
  // size is the capacity going in and the stored length coming out. Two bytes cannot hold three,
  // so the read fails, size becomes 3 and the buffer is left untouched instead of being partly
  // filled.
  size = 2;
  EXPECT_FALSE(mem.ReadDataInto("d", small, size));
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(small[0], 7);
  std::uint8_t room[8] = {};
  size = 8;
  EXPECT_TRUE(mem.ReadDataInto("d", room, size));
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(room[2], 3);
  // Stored data of length zero is still an item: the read succeeds and brings size down from 8 to
  // 0.
  size = 8;
  EXPECT_TRUE(mem.ReadDataInto("empty", room, size));
  EXPECT_EQ(size, 0u);
}

TEST(MemDataObject, RestoringFromACompleteStreamReplacesTheKeys) {
  CMemDataObject source;
  source.WriteInt("a", 1);
  source.WriteInt("b", 2);
  CXmlDataObject xml;
  source.SerializeTo(xml);

  CMemDataObject target;
  // c does not exist in the source and a has another value there, so the restore has to remove one
  // key and overwrite the other, leaving a=1 and b=2.
  target.WriteInt("c", 3);
  target.WriteInt("a", 9);
  ASSERT_TRUE(target.DeSerializeFrom(xml));
  EXPECT_EQ(target.GetItemCount(), 2u);
  EXPECT_FALSE(target.HasItem("c"));
  std::int32_t a = 0;
  EXPECT_TRUE(target.ReadInt("a", a));
  EXPECT_EQ(a, 1);
}

TEST(MemDataObject, AnIncrementalStreamWithoutIdsKeepsTheKeys) {
  CMemDataObject target;
  target.WriteInt("a", 1);
  target.WriteInt("b", 2);
  // "data" alone, read with the incremental flag: b changes, a stays.
  CXmlDataObject xml;
  ASSERT_TRUE(xml.Parse("<Root><data><b type=\"Int32\" value=\"5\"/></data></Root>"));
  // The last argument turns on the incremental flag. Without a list of ids the stream cannot say
  // that a was removed, so only b is touched.
  CXmlBaseDataObject incremental(xml.GetRootElement(), kXmlAttributeMode, nullptr, true);
  ASSERT_TRUE(target.DeSerializeFrom(incremental));
  std::int32_t a = 0, b = 0;
  EXPECT_TRUE(target.ReadInt("a", a));
  EXPECT_TRUE(target.ReadInt("b", b));
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 5);
}

TEST(DataBuffer, SerialisedRecordAndStrictReads) {
  CDataBuffer buffer;
  buffer.WriteInt(7);
  CXmlDataObject xml;
  // The buffer puts its type and value directly on the element it is given, with no child element
  // and no key.
  ASSERT_TRUE(buffer.SerializeTo(xml));
  EXPECT_EQ(Compact(xml), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root type=\"Int32\" value=\"7\"/>");
  CDataBuffer back;
  ASSERT_TRUE(back.DeSerializeFrom(xml));
  EXPECT_EQ(back.GetKind(), kKindInt32);
  EXPECT_EQ(back.GetSize(), 4u);
  EXPECT_TRUE(back.EqualsInt(7));
  // Equality includes the kind: an Int32 of 7 is not equal to an Int64 of 7.
  EXPECT_FALSE(back.EqualsInt64(7));

  CDataBuffer d;
  d.WriteDouble(1.0);
  float f = 5;
  EXPECT_FALSE(d.ReadFloat(f));
  EXPECT_EQ(f, 5);
}

TEST(DataBuffer, FloatingEqualityTreatsNaNAsAValue) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  CDataBuffer d;
  d.WriteDouble(1.0);
  EXPECT_FALSE(d.EqualsDouble(nan));
  // With the == operator a NaN never equals itself, so an unchanged NaN would look like a new
  // value at each comparison. Here a stored NaN matches NaN, and 0.0 and -0.0 count as different.
  d.WriteDouble(nan);
  EXPECT_TRUE(d.EqualsDouble(nan));
  EXPECT_FALSE(d.EqualsDouble(1.0));
  d.WriteDouble(0.0);
  EXPECT_FALSE(d.EqualsDouble(-0.0));
  CDataBuffer f;
  f.WriteFloat(std::numeric_limits<float>::quiet_NaN());
  EXPECT_FALSE(f.EqualsFloat(2.0f));
  EXPECT_TRUE(f.EqualsFloat(std::numeric_limits<float>::quiet_NaN()));
}

TEST(DataBuffer, TextsAndBytes) {
  CDataBuffer t;
  // A null text is a value of the string kind with size 0. It reads back successfully as null, so
  // a true result does not promise a usable pointer.
  t.WriteString(nullptr);
  EXPECT_EQ(t.GetKind(), kKindString);
  EXPECT_EQ(t.GetSize(), 0u);
  // The invalid start address is never dereferenced; it only proves that the read really sets the
  // pointer to null.
  char* text = reinterpret_cast<char*>(1);
  EXPECT_TRUE(t.ReadString(text));
  EXPECT_EQ(text, nullptr);
  EXPECT_TRUE(t.EqualsString(nullptr));
  EXPECT_FALSE(t.EqualsString(""));
  t.WriteString("");
  EXPECT_EQ(t.GetSize(), 1u);
  EXPECT_TRUE(t.EqualsString(""));
  EXPECT_FALSE(t.EqualsString(nullptr));

  CDataBuffer b;
  const std::uint8_t bytes[] = {4, 5, 6};
  b.WriteData(bytes, 3);
  EXPECT_TRUE(b.EqualsBytes(bytes, 3));
  EXPECT_FALSE(b.EqualsBytes(bytes, 2));
  std::uint8_t small[1] = {0};
  // Same contract as for the data object: a capacity of 1 is too small for 3 bytes, so size
  // reports 3 and nothing is copied.
  std::uint64_t size = 1;
  EXPECT_FALSE(b.ReadBytesInto(small, size));
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(small[0], 0);
}

TEST(DataBuffer, IncrementalRecordsKeepOrEmpty) {
  CXmlDataObject xml;
  ASSERT_TRUE(xml.Parse("<Root type=\"Int32\"/>"));
  // The record names a kind but carries no value. Read incrementally, a buffer of that kind keeps
  // its content, and a buffer of another kind is emptied. Both reads return false, so the result
  // alone does not tell whether the content survived.
  CXmlBaseDataObject incremental(xml.GetRootElement(), 0, nullptr, true);

  CDataBuffer sameKind;
  sameKind.WriteInt(4);
  EXPECT_FALSE(sameKind.DeSerializeFrom(incremental));
  EXPECT_TRUE(sameKind.EqualsInt(4));

  CDataBuffer otherKind;
  otherKind.WriteDouble(4);
  EXPECT_FALSE(otherKind.DeSerializeFrom(incremental));
  EXPECT_EQ(otherKind.GetKind(), kKindNone);

  // A type name that is not recognised leaves the buffer as it was, even though this stream is a
  // complete one.
  CXmlDataObject unknown;
  ASSERT_TRUE(unknown.Parse("<Root type=\"Quaternion\" value=\"1\"/>"));
  CDataBuffer kept;
  kept.WriteInt(8);
  EXPECT_FALSE(kept.DeSerializeFrom(unknown));
  EXPECT_TRUE(kept.EqualsInt(8));
}

TEST(DataBuffer, SecondObjectWriteKeepsEarlierItems) {
  struct A : ISerialize {
    bool SerializeTo(IWriteDataStream& s) const override { return s.WriteInt("a", 1); }
  };
  struct B : ISerialize {
    bool SerializeTo(IWriteDataStream& s) const override { return s.WriteInt("b", 2); }
  };
  CDataBuffer buffer;
  buffer.WriteObject(A());
  // Writing a second object adds its items to the nested object already held, so a and b are both
  // present afterwards.
  buffer.WriteObject(B());
  ASSERT_NE(buffer.GetObject(), nullptr);
  EXPECT_TRUE(buffer.GetObject()->HasItem("a"));
  EXPECT_TRUE(buffer.GetObject()->HasItem("b"));
}

TEST(DataBuffer, CreatedByTheObjectFactory) {
  void* created = Wexel::Runtime::CreateObject(CDataBuffer::ClassId, CDataBuffer::InterfaceId);
  ASSERT_NE(created, nullptr);
  // The factory returns an untyped pointer. The cast gives it back its concrete class, through
  // which the unique_ptr then deletes it.
  std::unique_ptr<CDataBuffer> buffer(static_cast<CDataBuffer*>(created));
  EXPECT_EQ(buffer->GetKind(), kKindNone);
  EXPECT_STREQ(buffer->GetTypeId(), "{E39EF26D-BED5-40a7-8E3F-F563B4FC5CCE}");
}

}  // namespace
