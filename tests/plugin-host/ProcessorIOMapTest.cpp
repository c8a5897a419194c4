// The I/O map's count rules and its saved form: the cases as one table, each written by hand,
// carried through XML text and the memory stream, and read completely or incrementally.
#include <gtest/gtest.h>

#include <vector>

#include "plugin-host/ProcessorIOMap.h"
#include "tests/plugin-host/StreamKinds.h"

namespace {

using Wexel::Audio::DSP::CProcessorIOMap;
using namespace HostTest;

// Checks how the channel map reacts to count changes and what a read leaves behind for complete,
// partial and malformed saved forms. Custom builds a map in one call, and WriteMap writes a nested
// map object by hand, so it can leave out a count or an entry. The table test sends each form
// through both stream kinds into a copy of a start map, then compares the result and every field.
// The start map matters because a missing item often keeps the value already there.
CProcessorIOMap Custom(int inputs, std::vector<int> inMap, int outputs, std::vector<int> outMap, bool mute) {
  CProcessorIOMap map;
  // Counts go first because they size the maps. A channel set outside the current map is ignored,
  // so the reverse order would lose the entries.
  map.SetInputsCount(inputs);
  map.SetOutputsCount(outputs);
  for (int i = 0; i < int(inMap.size()); ++i) map.SetInputChannel(i, inMap[std::size_t(i)]);
  for (int i = 0; i < int(outMap.size()); ++i) map.SetOutputChannel(i, outMap[std::size_t(i)]);
  map.SetMuteUnusedChannels(mute);
  return map;
}

// Two values mean "leave it out": a count below -1000 and an entry of -99. Small negative counts
// such as -5 are still written, so that a bad stored length can be tested.
void WriteMap(IWriteDataStream& s, const char* key, const char* countKey, const char* prefix,
              std::vector<int> entries, int count) {
  s.WriteObject(key, CWriter([=](IWriteDataStream& m) {
                  if (count >= -1000) m.WriteInt(countKey, count);
                  // A skipped entry keeps its number: {3, -99, 4} with the prefix "out" writes
                  // out0 and out2 but no out1.
                  for (std::size_t i = 0; i < entries.size(); ++i)
                    if (entries[i] != -99) m.WriteInt((prefix + std::to_string(i)).c_str(), entries[i]);
                }));
}

}  // namespace

TEST(ProcessorIOMap, CountsAndChannels) {
  CProcessorIOMap map;
  EXPECT_EQ(map.GetInputsCount(), -1);
  EXPECT_EQ(map.GetInputChannel(0), -1);
  EXPECT_FALSE(map.IsCustom());

  // The order of the steps matters, since each starts from the map the last one left. Leaving the
  // automatic count -1 gives the identity, as in 3 giving {0, 1, 2}. Growing from a set count adds
  // -1 entries, so 2 to 4 gives {0, 1, -1, -1} and 0 to 2 gives {-1, -1}. Shrinking cuts the end
  // off.
  const std::vector<std::pair<int, std::vector<int>>> steps = {{2, {0, 1}}, {2, {0, 1}},  {4, {0, 1, -1, -1}},
                                                               {1, {0}},    {-1, {}},     {3, {0, 1, 2}},
                                                               {0, {}},     {2, {-1, -1}}};
  for (const auto& [count, expected] : steps) {
    map.SetInputsCount(count);
    EXPECT_EQ(map.GetInputsCount(), count);
    EXPECT_EQ(map.GetInputsMap(), expected) << "count " << count;
  }
  // Only the input count was set; one side with a set count is enough to make the map custom.
  EXPECT_TRUE(map.IsCustom());

  map = Custom(2, {0, 1}, -1, {}, false);
  // Writes past the end or before the start are dropped and do not grow the map.
  map.SetInputChannel(5, 3);
  map.SetInputChannel(-1, 3);
  EXPECT_EQ(map.GetInputsMap(), (std::vector<int>{0, 1}));
  // -1 is also a legal entry. A reader gets the same -1 for an unmapped channel, an index past the
  // end and an automatic side, so it has to look at the count to tell them apart.
  map.SetInputChannel(1, -1);
  EXPECT_EQ(map.GetInputChannel(1), -1);
  EXPECT_EQ(map.GetInputChannel(2), -1);
  EXPECT_EQ(map.GetOutputChannel(0), -1);

  // A copy compares equal until any one of the five fields changes.
  const CProcessorIOMap base = Custom(2, {1, 0}, 1, {0}, true);
  CProcessorIOMap other = base;
  EXPECT_EQ(other, base);
  other.SetOutputChannel(0, 1);
  EXPECT_NE(other, base);
  // Reset to the base, so the flag is the only difference in the next comparison.
  other = base;
  other.SetMuteUnusedChannels(false);
  EXPECT_NE(other, base);
}

TEST(ProcessorIOMap, NewMapWritesOnlyCountsAndFlag) {
  Wexel::Serialization::CMemDataObject stream;
  // Both sides are automatic, so no nested map is written: two counts and the flag make the three
  // items.
  EXPECT_TRUE(CProcessorIOMap().SerializeTo(stream));
  EXPECT_EQ(stream.GetItemCount(), 3u);
  // Both variables start at values other than the expected ones, so a read that stores nothing
  // cannot pass.
  std::int32_t count = 0;
  bool mute = true;
  EXPECT_TRUE(stream.ReadInt("inputsCount", count) && count == -1);
  EXPECT_TRUE(stream.ReadInt("outputsCount", count) && count == -1);
  EXPECT_TRUE(stream.ReadBool("muteUnusedChannels", mute) && !mute);
}

TEST(ProcessorIOMap, SavedFormsTable) {
  // The fields a read leaves: counts, maps and the flag.
  struct Fields {
    int inputs;
    std::vector<int> inMap;
    int outputs;
    std::vector<int> outMap;
    bool mute;
  };
  struct Case {
    const char* name;
    std::function<void(IWriteDataStream&)> write;  // null: the start map's own SerializeTo
    CProcessorIOMap start;
    // A complete read fails when a count, a map length or an entry is missing, and takes a missing
    // mute flag as false without failing. An incremental read keeps the current value in those
    // cases and succeeds.
    bool incremental;
    bool ok;
    Fields expected;
  };
  const CProcessorIOMap fresh;
  const Fields freshFields{-1, {}, -1, {}, false};
  const CProcessorIOMap custom = Custom(2, {1, 0}, 3, {0, -1, 2}, true);
  const Fields customFields{2, {1, 0}, 3, {0, -1, 2}, true};
  // The entries are swapped, {1, 0}, so that a kept map can be told from the identity {0, 1} a new
  // count would fill in.
  const CProcessorIOMap twoInputs = Custom(2, {1, 0}, -1, {}, false);
  const CProcessorIOMap muted = Custom(-1, {}, -1, {}, true);
  auto counts = [](IWriteDataStream& s, int in, int out) {
    s.WriteInt("inputsCount", in);
    s.WriteInt("outputsCount", out);
  };
  constexpr int kNoCount = -2000;  // WriteMap leaves the count out
  const std::vector<Case> cases = {
      {"new map", nullptr, fresh, false, true, freshFields},
      {"custom map", nullptr, custom, false, true, customFields},
      {"custom map, incremental", nullptr, custom, true, true, customFields},
      {"count 3 with a two-entry map",
       [&](IWriteDataStream& s) {
         // The stored map is taken at its own length: count 3 with two entries stays that way and
         // is not padded.
         counts(s, 3, -1);
         WriteMap(s, "inputsMap", "inCount", "in", {1, 0}, 2);
         s.WriteBool("muteUnusedChannels", false);
       },
       fresh,
       false,
       true,
       {3, {1, 0}, -1, {}, false}},
      {"missing mute flag, complete", [&](IWriteDataStream& s) { counts(s, -1, -1); }, muted, false, true,
       freshFields},
      {"missing mute flag, incremental",
       [&](IWriteDataStream& s) { counts(s, -1, -1); },
       muted,
       true,
       true,
       {-1, {}, -1, {}, true}},
      {"automatic count ignores its stored map",
       [&](IWriteDataStream& s) {
         // An automatic count wins over both the stored {4, 5} and the start map's entries, so the
         // maps end up empty. The flag is missing in a complete read, so it becomes false.
         counts(s, -1, -1);
         WriteMap(s, "inputsMap", "inCount", "in", {4, 5}, 2);
       },
       custom, false, true, freshFields},
      {"missing counts keep the current ones, complete read fails",
       [&](IWriteDataStream& s) { s.WriteBool("muteUnusedChannels", true); },
       fresh,
       false,
       false,
       {-1, {}, -1, {}, true}},
      {"missing counts, incremental", [&](IWriteDataStream& s) { s.WriteBool("muteUnusedChannels", true); },
       custom, true, true, customFields},
      {"missing inCount fails and reads nothing",
       [&](IWriteDataStream& s) {
         // Without a length a complete read does not touch the entries, so {1, 0} stays although 7
         // and 8 are in the stream.
         counts(s, 2, -1);
         WriteMap(s, "inputsMap", "inCount", "in", {7, 8}, kNoCount);
       },
       twoInputs,
       false,
       false,
       {2, {1, 0}, -1, {}, false}},
      {"missing inCount, incremental: entries read over the current length",
       [&](IWriteDataStream& s) {
         // The current length 2 stands in for the missing one, so 7 and 8 are read and the stored
         // 9 is ignored.
         counts(s, 2, -1);
         WriteMap(s, "inputsMap", "inCount", "in", {7, 8, 9}, kNoCount);
       },
       twoInputs,
       true,
       true,
       {2, {7, 8}, -1, {}, false}},
      {"missing entry keeps it, complete read fails",
       [&](IWriteDataStream& s) {
         // in0 becomes 5, while the missing in1 keeps the start map's 0.
         counts(s, 2, -1);
         WriteMap(s, "inputsMap", "inCount", "in", {5, -99}, 2);
       },
       twoInputs,
       false,
       false,
       {2, {5, 0}, -1, {}, false}},
      {"longer stored map grows with zeros",
       [&](IWriteDataStream& s) {
         // The stored length 3 applies even though the output count is 1. The map grows from empty
         // with zeros, so the missing out1 reads as 0 and the read fails.
         counts(s, -1, 1);
         WriteMap(s, "outputsMap", "outCount", "out", {3, -99, 4}, 3);
       },
       fresh,
       false,
       false,
       {-1, {}, 1, {3, 0, 4}, false}},
      {"negative stored length is refused",
       [&](IWriteDataStream& s) {
         // The count 2 has been taken by the time the length is refused, which leaves a count of 2
         // over an empty map.
         counts(s, 2, -1);
         WriteMap(s, "inputsMap", "inCount", "in", {}, -5);
       },
       fresh,
       false,
       false,
       {2, {}, -1, {}, false}},
      {"huge stored length is refused without allocating it",
       [&](IWriteDataStream& s) {
         // The length is cut to kMaxChannels instead of being followed, which leaves that many
         // zeros, and the read reports failure.
         counts(s, 2, -1);
         WriteMap(s, "inputsMap", "inCount", "in", {}, 0x7FFFFFFF);
       },
       fresh,
       false,
       false,
       {2, std::vector<int>(CProcessorIOMap::kMaxChannels, 0), -1, {}, false}},
  };
  for (const Case& c : cases) {
    for (StreamKind kind : {StreamKind::XmlText, StreamKind::Memory}) {
      SCOPED_TRACE(std::string(c.name) + " / " + Name(kind));
      // Each stream kind starts from a fresh copy, so the first read cannot help the second.
      CProcessorIOMap map = c.start;
      // A case without a writer stores its own start map, which is then also the map read into.
      // The lambda refers to c, so the writer must not outlive this pass.
      CWriter writer(c.write ? c.write : [&](IWriteDataStream& s) { c.start.SerializeTo(s); });
      const bool ok = WriteThenRead(kind, writer, c.incremental,
                                    [&](const IReadDataStream& s) { return map.DeSerializeFrom(s); });
      EXPECT_EQ(ok, c.ok);
      EXPECT_EQ(map.GetInputsCount(), c.expected.inputs);
      EXPECT_EQ(map.GetInputsMap(), c.expected.inMap);
      EXPECT_EQ(map.GetOutputsCount(), c.expected.outputs);
      EXPECT_EQ(map.GetOutputsMap(), c.expected.outMap);
      EXPECT_EQ(map.GetMuteUnusedChannels(), c.expected.mute);
      // Only here are source and target the same map, so full equality has to hold as well.
      if (c.write == nullptr) {
        EXPECT_EQ(map, c.start);
      }
    }
  }
  // Readers stay inside a map shorter than its count.
  CProcessorIOMap map;
  // Picks the case with count 3 and two entries by its position, so a case inserted before it in
  // the table changes what is tested here.
  CWriter writer(cases[3].write);
  WriteThenRead(StreamKind::Memory, writer, false,
                [&](const IReadDataStream& s) { return map.DeSerializeFrom(s); });
  EXPECT_EQ(map.GetInputChannel(1), 0);
  // Channel 2 lies within the count of 3 but past the two stored entries. It reads as -1, so the
  // bound is the map's length and not the count.
  EXPECT_EQ(map.GetInputChannel(2), -1);
}
