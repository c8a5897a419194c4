/*
 * Checks the data stream interfaces with a stream that holds nothing, with holders that bind a
 * stream to one key, and with nested objects that look up their context in the stream's
 * attributes. The stream flag decides what an absent item means to a reader: default when clear,
 * unchanged when set. The context test sends one pair of probes through the XML, memory and
 * incremental streams, then passes the memory stream through XML into a second one.
 */
#include "serialization/DataStream.h"

#include "TestObjects.h"
#include "serialization/IncrementalMemDataObject.h"
#include "serialization/MemDataObject.h"
#include "serialization/NamedAttributes.h"
#include "serialization/XmlDataObject.h"

#include <gtest/gtest.h>

namespace {

using namespace SerializationTest;
using Wexel::Containers::CNamedAttributes;

TEST(EmptyDataObject, EveryOperationFailsAndTouchesNothing) {
  CNamedAttributes attributes;
  CEmptyDataObject empty(&attributes, true);
  EXPECT_TRUE(empty.GetStreamFlag());
  EXPECT_EQ(empty.GetAttributes(), &attributes);
  const IWriteDataStream& asWriter = empty;
  EXPECT_EQ(asWriter.GetAttributes(), &attributes);

  // Each output starts with its own marker value, so a failed read that still clears or overwrites
  // its argument shows up below.
  std::int32_t i = 5;
  double d = 6;
  // The address 7 is only compared, never dereferenced.
  char* text = reinterpret_cast<char*>(7);
  std::uint64_t size = 8;
  EXPECT_FALSE(empty.ReadInt("k", i));
  EXPECT_FALSE(empty.ReadDouble("k", d));
  EXPECT_FALSE(empty.ReadString("k", text));
  EXPECT_FALSE(empty.ReadDataInto("k", nullptr, size));
  EXPECT_EQ(i, 5);
  EXPECT_EQ(d, 6);
  EXPECT_EQ(text, reinterpret_cast<char*>(7));
  EXPECT_EQ(size, 8u);
  EXPECT_FALSE(empty.WriteInt("k", i));
  EXPECT_FALSE(empty.WriteObject("k", CDeeper()));

  CEmptyDataObject plain;
  EXPECT_FALSE(plain.GetStreamFlag());
  EXPECT_EQ(plain.GetAttributes(), nullptr);
}

// With the flag clear the empty stream counts as a complete state, so the sample falls back to its
// defaults. With it set, absent keys mean no change and the sample stays whole.
TEST(EmptyDataObject, ReadingFromItResetsAnObjectToItsDefaults) {
  CAllKinds o = CAllKinds::Sample();
  CEmptyDataObject empty;
  o.DeSerializeFrom(empty);
  EXPECT_TRUE(o == CAllKinds());

  CAllKinds kept = CAllKinds::Sample();
  CEmptyDataObject incremental(nullptr, true);
  kept.DeSerializeFrom(incremental);
  EXPECT_TRUE(kept == CAllKinds::Sample());
}

TEST(DataStreamAttribute, HoldersForwardToTheKeyedItem) {
  CMemDataObject mem;
  CWriteDataStreamAttribute writer(mem, "gain");
  EXPECT_TRUE(writer.WriteDouble(0.25));
  CReadDataStreamAttribute reader(mem, "gain");
  double d = 0;
  EXPECT_TRUE(reader.ReadDouble(d));
  EXPECT_EQ(d, 0.25);
  // The item was written as a double and is not converted: the float read fails and f keeps its 3.
  float f = 3;
  EXPECT_FALSE(reader.ReadFloat(f));
  EXPECT_EQ(f, 3);
  EXPECT_FALSE(reader.GetStreamFlag());

  // An empty key: the object reads and writes the stream's own scope.
  CWriteDataStreamAttribute direct(mem, "");
  CDeeper deeper;
  deeper.n = 12;
  EXPECT_TRUE(direct.WriteObject(deeper));
  EXPECT_TRUE(mem.HasItem("n"));
  CReadDataStreamAttribute directReader(mem, "");
  CDeeper back;
  EXPECT_TRUE(directReader.ReadObject(back));
  EXPECT_EQ(back.n, 12);

  CReadDataStreamAttribute nested(mem, "missing");
  EXPECT_FALSE(nested.ReadObject(back));
}

// Records the context each nested scope sees.
struct CContextProbe : ISerializable {
  // One entry for each write or read of this probe, in call order; "(none)" records that no
  // context was found.
  std::vector<std::string> seen;
  int depth = 0;
  // Not owned; null ends the chain.
  CContextProbe* child = nullptr;
  void Note(const IConstNamedAttributes* a) {
    const char* c = a ? a->GetAttribute("ApplicativeContext") : nullptr;
    seen.push_back(c ? c : "(none)");
  }
  bool SerializeTo(IWriteDataStream& s) const override {
    // SerializeTo is const but has to record its visit. The cast is valid because the probes in
    // the test are not const objects.
    const_cast<CContextProbe*>(this)->Note(s.GetAttributes());
    s.WriteInt("depth", depth);
    return child ? s.WriteObject("child", *child) : true;
  }
  bool DeSerializeFrom(const IReadDataStream& s) override {
    Note(s.GetAttributes());
    return child ? s.ReadObject("child", *child) : true;
  }
};

TEST(DataStreams, NestedScopesSeeTheSameContextInEveryStream) {
  CNamedAttributes attributes;
  attributes.SetAttribute("ApplicativeContext", "Preset");
  CContextProbe inner;
  CContextProbe outer;
  outer.child = &inner;

  CXmlDataObject xml;
  xml.SetAttributes(&attributes);
  CMemDataObject mem(&attributes);
  CIncrementalMemDataObject incremental(&attributes);
  IReadWriteDataStream* streams[] = {&xml, &mem, &incremental};
  for (IReadWriteDataStream* stream : streams) {
    outer.seen.clear();
    inner.seen.clear();
    ASSERT_TRUE(outer.SerializeTo(*stream));
    ASSERT_TRUE(outer.DeSerializeFrom(*stream));
    EXPECT_EQ(outer.seen, (std::vector<std::string>{"Preset", "Preset"}));
    EXPECT_EQ(inner.seen, (std::vector<std::string>{"Preset", "Preset"}));
  }

  EXPECT_TRUE(HasApplicativeContext(&attributes, kContextPreset));
  EXPECT_FALSE(HasApplicativeContext(&attributes, kContextInit));
  EXPECT_FALSE(HasApplicativeContext(nullptr, kContextPreset));

  // A memory stream restored from XML hands the context to the values it creates.
  CMemDataObject restored(&attributes);
  CXmlDataObject form;
  mem.SerializeTo(form);
  ASSERT_TRUE(restored.DeSerializeFrom(form));
  inner.seen.clear();
  // The XML form was given no attributes, so the context that inner sees has to come from restored
  // itself.
  outer.DeSerializeFrom(restored);
  EXPECT_EQ(inner.seen, (std::vector<std::string>{"Preset"}));
}

}  // namespace
