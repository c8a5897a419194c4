// The mapping table's pair editing, identity and saved forms: the older single-pair entries,
// counts, -1 entries, complete and incremental reads, as one table over XML text and memory.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/ObjectFactory.h"
#include "plugin-host/ParamsMappingTable.h"
#include "plugin-host/Registrations.h"
#include "tests/core/RegistryTableCheck.h"
#include "tests/plugin-host/StreamKinds.h"

namespace {

using Wexel::Audio::PluginHost::CParamsMappingTable;
using Pair = CParamsMappingTable::PluginParamIndex;
using Entry = CParamsMappingTable::PluginParamIndexes;
using namespace HostTest;

// Entries as lists of (plugin, param, min, max).
using Pairs = std::vector<std::vector<std::vector<double>>>;

// The inverse of Table: it flattens a table into nested lists that compare with == and print
// readably when a test fails. The indexes are small integers, which a double holds exactly.
Pairs Contents(const CParamsMappingTable& table) {
  Pairs result;
  for (int i = 0; i < table.GetCount(); ++i) {
    result.emplace_back();
    for (const Pair& p : table.GetAt(i).pairs)
      result.back().push_back({double(p.pluginPropIndex), double(p.paramIndex), p.min, p.max});
  }
  return result;
}

// Each inner list must hold four numbers, since all four are read without a check. An empty list
// still takes up an entry, so positions are kept.
CParamsMappingTable Table(const Pairs& contents) {
  CParamsMappingTable table;
  table.SetCount(int(contents.size()));
  for (std::size_t i = 0; i < contents.size(); ++i)
    for (const auto& p : contents[i])
      table.GetAt(int(i)).pairs.emplace_back(int(p[0]), int(p[1]), p[2], p[3]);
  return table;
}

// The key is captured as a pointer, so it must outlive the returned function; the string literals
// passed below do.
std::function<void(IWriteDataStream&)> Object(const char* key, std::function<void(IWriteDataStream&)> inner) {
  return [key, inner](IWriteDataStream& s) { s.WriteObject(key, CWriter(inner)); };
}

// The range 0.25..0.75 differs from the default 0..1, so a case can tell a range that was read
// from one that was filled in. With range false both keys are left out.
std::function<void(IWriteDataStream&)> PairItems(int plugin, int param, bool range = true) {
  return [=](IWriteDataStream& s) {
    s.WriteInt("pluginPropIndex", plugin);
    s.WriteInt("paramIndex", param);
    if (range) {
      s.WriteDouble("min", 0.25);
      s.WriteDouble("max", 0.75);
    }
  };
}

// Writes the parts one after another into the same object, which lets a case put together a saved
// form, including ones that SerializeTo would not produce.
std::function<void(IWriteDataStream&)> All(std::vector<std::function<void(IWriteDataStream&)>> parts) {
  return [parts](IWriteDataStream& s) {
    for (const auto& part : parts) part(s);
  };
}

std::function<void(IWriteDataStream&)> Int(const char* key, int value) {
  return [=](IWriteDataStream& s) { s.WriteInt(key, value); };
}

}  // namespace

TEST(ParamsMappingTable, PairEditing) {
  Entry entry;
  EXPECT_TRUE(entry.IsEmpty());
  entry.AddPair(1, 4);
  // Adding the same plug-in and parameter again leaves one pair, so a control does not follow one
  // parameter twice.
  entry.AddPair(1, 4);
  ASSERT_EQ(entry.pairs.size(), 1u);
  EXPECT_EQ(entry.pairs[0], Pair(1, 4, 0.0, 1.0));

  entry.AddPair(2, 4);
  entry.AddPair(1, 5);
  entry.AddPair(3, 1);
  // The entry holds (1,4), (2,4), (1,5), (3,1) here. Both pairs of plug-in 1 go and the rest keep
  // their order. The result says whether anything was removed, hence false the second time.
  EXPECT_TRUE(entry.RemovePlugin(1));
  EXPECT_EQ(entry.pairs, (std::vector<Pair>{Pair(2, 4), Pair(3, 1)}));
  EXPECT_FALSE(entry.RemovePlugin(1));

  // The two (2,4) pairs differ only in their range. RemovePair compares plug-in and parameter and
  // ignores the range, so one call removes both, while (2,3) stays because its parameter differs.
  entry.pairs = {Pair(2, 4), Pair(5, 5), Pair(2, 4, 0.5, 0.6), Pair(2, 3), Pair(4, 2)};
  EXPECT_TRUE(entry.RemovePair(2, 4));
  EXPECT_EQ(entry.pairs, (std::vector<Pair>{Pair(5, 5), Pair(2, 3), Pair(4, 2)}));
  EXPECT_FALSE(entry.RemovePair(2, 4));
  EXPECT_FALSE(entry.IsEmpty());
}

TEST(ParamsMappingTable, IdentityCloneAndEquality) {
  ExpectEveryRowCreated<Wexel::Audio::PluginHost::Registry::PluginHostRegistrations>();
  using Wexel::DataModel::Objects::IDynamicPropertyValue;
  // Created through the registry by class id, as loading code that knows only a type id would do;
  // the pointer takes ownership.
  std::unique_ptr<IDynamicPropertyValue> created(static_cast<IDynamicPropertyValue*>(
      Wexel::Runtime::CreateObject(CParamsMappingTable::ClassId, IDynamicPropertyValue::InterfaceId)));
  ASSERT_NE(created, nullptr);
  EXPECT_STREQ(created->GetTypeId(), CParamsMappingTable::ClassId);
  EXPECT_EQ(
      static_cast<CParamsMappingTable*>(created->GetInterface(CParamsMappingTable::ClassId))->GetCount(), 0);

  CParamsMappingTable table = Table({{{1, 2, 0, 1}, {3, 4, 0.1, 0.9}}, {}, {{0, 0, 0, 1}}});
  EXPECT_EQ(table.GetInterface(CParamsMappingTable::ClassId), &table);
  EXPECT_EQ(table.GetInterface(nullptr), nullptr);
  // The table answers to its own class id only. Even the id of its base interface gives null,
  // although CreateObject accepts that id above, so callers have to ask with ClassId.
  EXPECT_EQ(table.GetInterface(IDynamicPropertyValue::InterfaceId), nullptr);
  EXPECT_EQ(table.GetConstInterface("{D0A22DA4-83B1-4DD4-A037-7509D066EE26}"), nullptr);

  std::unique_ptr<IDynamicPropertyValue> clone(table.Clone());
  EXPECT_TRUE(clone->Equals(table));
  EXPECT_TRUE(table.Equals(*clone));
  // Moves a single bound from 0.9 to 0.8 in the clone. The tables must now differ, which shows
  // both that Equals looks at the ranges and that the clone has its own pairs; with shared ones
  // the change would show in both.
  static_cast<CParamsMappingTable*>(clone->GetInterface(CParamsMappingTable::ClassId))
      ->GetAt(0)
      .pairs[1]
      .max = 0.8;
  EXPECT_FALSE(clone->Equals(table));
  EXPECT_FALSE(table.Equals(*created));
  Wexel::DataModel::Objects::IDynamicPropertyValue* other = nullptr;
  // A value with a foreign type id that offers no interfaces. Equals has to answer false for it
  // instead of treating it as a table.
  struct COther : IDynamicPropertyValue {
    const void* GetConstInterface(const char*) const override { return nullptr; }
    void* GetInterface(const char*) override { return nullptr; }
    bool SerializeTo(IWriteDataStream&) const override { return true; }
    bool DeSerializeFrom(const IReadDataStream&) override { return true; }
    const char* GetTypeId() const override { return "{other}"; }
    IDynamicPropertyValue* Clone() const override { return new COther; }
    bool Equals(const IDynamicPropertyValue&) const override { return false; }
  } foreign;
  other = &foreign;
  EXPECT_FALSE(CParamsMappingTable().Equals(*other));
}

TEST(ParamsMappingTable, SavedFormsTable) {
  struct Case {
    const char* name;
    std::function<void(IWriteDataStream&)> write;  // null: the start table's own SerializeTo
    // What the table holds before the read. It matters because a read goes over existing contents
    // and some cases keep part of them.
    Pairs start;
    // In an incremental read a missing key leaves the held value as it is; in a complete read a
    // missing map, entry or pair count makes the read fail.
    bool incremental;
    bool ok;
    // Checked after failed reads too, since those can still change the table.
    Pairs expected;
  };
  // Has an entry with two pairs, an empty one in the middle and ranges other than 0..1, so lost
  // positions or bounds would show.
  const Pairs full = {{{1, 2, 0, 1}, {3, 4, 0.1, 0.9}}, {}, {{0, 7, 0.5, 1}}};
  // A failed read is not undone. In "missing pCount fails, complete" entry 0 keeps (1,1), yet
  // entry 1 is still read as (6,6) and the result is false. An older entry holds its pair
  // directly, without pCount. A -1 in either index means no pair, so the entry ends up empty. A
  // count of 0x7FFFFFFF fails and leaves kMaxEntries empty entries, so a damaged count cannot
  // demand memory without limit.
  const std::vector<Case> cases = {
      {"no entries", nullptr, {}, false, true, {}},
      {"entries and pairs", nullptr, full, false, true, full},
      {"entries and pairs, incremental", nullptr, full, true, true, full},
      {"single-pair entry with its range",
       Object("map", All({Int("mCount", 1), Object("m0", PairItems(2, 7))})),
       {},
       false,
       true,
       {{{2, 7, 0.25, 0.75}}}},
      {"single-pair entry without a range",
       Object("map", All({Int("mCount", 1), Object("m0", PairItems(2, 7, false))})),
       full,
       false,
       true,
       {{{2, 7, 0, 1}}}},
      {"single-pair entry with -1",
       Object("map", All({Int("mCount", 2), Object("m0", PairItems(-1, 7)), Object("m1", PairItems(3, -1))})),
       full,
       false,
       true,
       {{}, {}}},
      {"list of one pair with -1",
       Object("map",
              All({Int("mCount", 1), Object("m0", All({Int("pCount", 1), Object("p0", PairItems(4, -1))}))})),
       {},
       false,
       true,
       {{}}},
      {"pair without its range takes the full range",
       Object("map",
              All({Int("mCount", 1), Object("m0", All({Int("pCount", 2), Object("p0", PairItems(4, 1, false)),
                                                       Object("p1", PairItems(4, 2))}))})),
       {},
       false,
       true,
       {{{4, 1, 0, 1}, {4, 2, 0.25, 0.75}}}},
      {"pair without its range keeps it, incremental",
       Object("map", All({Int("mCount", 1),
                          Object("m0", All({Int("pCount", 1), Object("p0", PairItems(4, 1, false))}))})),
       {{{9, 9, 0.2, 0.3}}},
       true,
       true,
       {{{4, 1, 0.2, 0.3}}}},
      {"missing pCount fails, complete",
       Object("map", All({Int("mCount", 2), Object("m0", All({Object("p0", PairItems(5, 5))})),
                          Object("m1", All({Int("pCount", 1), Object("p0", PairItems(6, 6))}))})),
       {{{1, 1, 0, 1}}},
       false,
       false,
       {{{1, 1, 0, 1}}, {{6, 6, 0.25, 0.75}}}},
      {"missing pCount reads the held pairs, incremental",
       Object("map", All({Int("mCount", 1), Object("m0", All({Object("p0", PairItems(5, 5))}))})),
       {{{1, 1, 0, 1}}},
       true,
       true,
       {{{5, 5, 0.25, 0.75}}}},
      {"missing entry object keeps the entry, complete read fails",
       Object("map", All({Int("mCount", 2), Object("m1", All({Int("pCount", 0)}))})),
       {{{1, 1, 0, 1}}, {{2, 2, 0, 1}}},
       false,
       false,
       {{{1, 1, 0, 1}}, {}}},
      {"fewer entries drop the rest",
       Object("map", All({Int("mCount", 1), Object("m0", All({Int("pCount", 0)}))})),
       full,
       false,
       true,
       {{}}},
      {"missing map fails, complete", Int("other", 1), full, false, false, full},
      {"missing map, incremental", Int("other", 1), full, true, true, full},
      {"negative counts refused",
       Object("map", All({Int("mCount", 1), Object("m0", All({Int("pCount", -3)}))})),
       full,
       false,
       false,
       {{}}},
      {"huge entry count refused",
       Object("map", All({Int("mCount", 0x7FFFFFFF)})),
       {},
       false,
       false,
       Pairs(CParamsMappingTable::kMaxEntries)},
  };
  for (const Case& c : cases) {
    // Each case runs over both stream kinds, so the text form and the memory form must give the
    // same result and the same contents.
    for (StreamKind kind : {StreamKind::XmlText, StreamKind::Memory}) {
      SCOPED_TRACE(std::string(c.name) + " / " + Name(kind));
      const CParamsMappingTable start = Table(c.start);
      CParamsMappingTable table = start;
      // Without a writer of its own, the case saves the start table. The lambda refers to start,
      // which lives until the end of this pass.
      CWriter writer(c.write ? c.write : [&](IWriteDataStream& s) { EXPECT_TRUE(start.SerializeTo(s)); });
      const bool ok = WriteThenRead(kind, writer, c.incremental,
                                    [&](const IReadDataStream& s) { return table.DeSerializeFrom(s); });
      EXPECT_EQ(ok, c.ok);
      EXPECT_EQ(Contents(table), c.expected);
    }
  }

  // The written keys: "mCount" 0 and no entry object for an empty table.
  Wexel::Serialization::CMemDataObject stream;
  CParamsMappingTable().SerializeTo(stream);
  struct CKeys : IDeSerialize {
    bool DeSerializeFrom(const IReadDataStream& s) override {
      // Starts at -1, so a read that leaves n untouched is not mistaken for a stored 0.
      std::int32_t n = -1;
      found = s.ReadInt("mCount", n) && n == 0;
      std::int32_t dummy = 0;
      // Looks for "m0" both as a number and as an object, so the key would be noticed in either
      // form.
      entry = s.ReadInt("m0", dummy) || s.ReadObject("m0", *this);
      return true;
    }
    // Both start with the failing answer, so the checks below cannot pass unless the reader was
    // really called.
    bool found = false, entry = true;
  } keys;
  EXPECT_TRUE(stream.ReadObject("map", keys));
  EXPECT_TRUE(keys.found);
  EXPECT_FALSE(keys.entry);
}
