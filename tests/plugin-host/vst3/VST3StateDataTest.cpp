/*
 * Checks how CVST3StateData takes in a plug-in's state: a whole state replaces what is stored,
 * while an incremental one overwrites only the items it carries. The helpers build small states
 * with one-byte chunks and read such a byte back, so a test can tell by its value which state an
 * item came from.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "plugin-host/vst3/VST3StateData.h"
#include "tests/plugin-host/StreamKinds.h"

using Wexel::Audio::VST3Host::CVST3StateData;
using Wexel::Serialization::CMemDataObject;

namespace {

// Both chunks get the same byte, and leaving out the controller chunk gives a state that is still
// whole.
CMemDataObject State(std::int32_t version, bool bypassed, std::uint8_t chunk, bool controllerChunk) {
  CMemDataObject state;
  state.WriteInt("version", version);
  state.WriteBool("bypassed", bypassed);
  state.WriteData("chunk", &chunk, 1);
  if (controllerChunk) state.WriteData("controllerChunk", &chunk, 1);
  return state;
}

std::uint8_t ChunkByte(const CMemDataObject& items, const char* key) {
  std::uint8_t byte = 0;
  std::uint64_t size = 1;
  // Zero stands for an item that could not be read, so the tests store nonzero bytes such as 7, 9
  // and 3.
  return items.ReadDataInto(key, &byte, size) ? byte : 0;
}

}  // namespace

TEST(VST3StateDataTest, AWholeStateReplacesTheStoredOne) {
  CVST3StateData data;
  EXPECT_TRUE(data.DeSerializeFrom(State(1, true, 7, true)));
  EXPECT_EQ(ChunkByte(data.GetItems(), "controllerChunk"), 7);
  // A state without a controller chunk drops the earlier one.
  EXPECT_TRUE(data.DeSerializeFrom(State(1, false, 9, false)));
  EXPECT_FALSE(data.GetItems().HasItem("controllerChunk"));
  EXPECT_EQ(ChunkByte(data.GetItems(), "chunk"), 9);
  // Written back as read, also from a copy.
  CVST3StateData copy(data);
  CMemDataObject written;
  EXPECT_TRUE(copy.SerializeTo(written));
  // Starts as the opposite of the expected value, so a read that left it untouched would be
  // noticed.
  bool bypassed = true;
  EXPECT_TRUE(written.ReadBool("bypassed", bypassed));
  EXPECT_FALSE(bypassed);
  EXPECT_EQ(ChunkByte(written, "chunk"), 9);
  // Without "chunk" a whole state is incomplete.
  CMemDataObject partial;
  partial.WriteInt("version", 1);
  partial.WriteBool("bypassed", true);
  // The same kind of gap is accepted in the next test, where the source is marked as incremental.
  EXPECT_FALSE(data.DeSerializeFrom(partial));
}

TEST(VST3StateDataTest, AnIncrementalStateKeepsWhatItLacks) {
  CVST3StateData data;
  ASSERT_TRUE(data.DeSerializeFrom(State(1, true, 7, true)));
  CMemDataObject onlyChunk;
  const std::uint8_t chunk = 3;
  onlyChunk.WriteData("chunk", &chunk, 1);
  // The view presents the single item as an incremental state; passed directly, the object would
  // count as a whole state without its version and bypass flag.
  EXPECT_TRUE(data.DeSerializeFrom(HostTest::CIncrementalView(onlyChunk)));
  bool bypassed = false;
  std::int32_t version = 0;
  EXPECT_TRUE(data.GetItems().ReadBool("bypassed", bypassed));
  EXPECT_TRUE(bypassed);
  EXPECT_TRUE(data.GetItems().ReadInt("version", version));
  EXPECT_EQ(version, 1);
  // Only "chunk" changes to 3; the controller chunk keeps the 7 of the first state.
  EXPECT_EQ(ChunkByte(data.GetItems(), "chunk"), 3);
  EXPECT_EQ(ChunkByte(data.GetItems(), "controllerChunk"), 7);
}
