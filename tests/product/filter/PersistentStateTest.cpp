// The persistent DSP state: the generic versioned container and the product's state
// that carries the freeze buffer through a save and a load.
#include <gtest/gtest.h>

#include "FilterTestSupport.h"
#include "product/filter/PersistentState.h"
#include "product/filter/PrivateInputParam.h"

using namespace SOLVARAVOCODER;
using FilterTest::DebugCapture;
using Mirel::Filter::PersistentDSPState;
using Wexel::Serialization::CMemDataObject;
using Lines = std::vector<std::string>;

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace persistentStateTest {

namespace {

CSOLVARAVOCODERFreezeBuffer Buffer(int channels, std::int32_t status) {
  CSOLVARAVOCODERFreezeBuffer buffer;
  for (int c = 0; c < channels; ++c) {
    std::vector<std::uint8_t> block(16, static_cast<std::uint8_t>(c + 1));
    buffer.AddChannel(block.data(), block.size());
  }
  buffer.SetStatus(status);
  return buffer;
}

// A stored product state of the given version holding a freeze buffer.
void WriteState(CMemDataObject& s, std::int32_t version, const CSOLVARAVOCODERFreezeBuffer& buffer) {
  s.WriteInt("version", version);
  s.WriteObject("freezeBuffer", buffer);
}

TEST(PersistentState, SavesVersionTwelveAndAnEmptyBuffer) {
  const SOLVARAVOCODERPersistentState state;
  CMemDataObject memory;
  ASSERT_TRUE(state.SerializeTo(memory));
  std::int32_t version = 0;
  EXPECT_TRUE(memory.ReadInt("version", version) && version == 12);
  CSOLVARAVOCODERFreezeBuffer stored = Buffer(1, FreezeCurrent);
  ASSERT_TRUE(memory.ReadObject("freezeBuffer", stored));
  EXPECT_EQ(stored.GetChannelCount(), 0);
  EXPECT_EQ(stored.GetStatus(), FreezeIdle);
}

TEST(PersistentState, ReadsVersionsNineToTwelveAlike) {
  for (std::int32_t version : {9, 10, 11, 12}) {
    CMemDataObject memory;
    WriteState(memory, version, Buffer(2, FreezeCurrent));
    SOLVARAVOCODERPersistentState state;
    DebugCapture capture;
    ASSERT_TRUE(state.DeSerializeFrom(memory)) << version;
    EXPECT_EQ(state.GetFreezeBuffer().GetChannelCount(), 2);
    EXPECT_EQ(state.GetFreezeBuffer().GetStatus(), FreezeLoadPending);
    EXPECT_TRUE(capture.Lines().empty());
  }
}

TEST(PersistentState, StoredStatusDecidesWhatIsTaken) {
  struct Case {
    int channels;
    std::int32_t storedStatus;
    int takenChannels;
    std::int32_t status;
  } cases[] = {
      {2, FreezeCurrent, 2, FreezeLoadPending},
      {0, FreezeCurrent, 0, FreezePublishRequested},
      {2, FreezeIdle, 1, FreezeReapplyAfterPrepare},
      {2, FreezeLoadPending, 1, FreezeReapplyAfterPrepare},
      {2, FreezeEditorCopy, 1, FreezeReapplyAfterPrepare},
  };
  for (const Case& c : cases) {
    CMemDataObject memory;
    WriteState(memory, 12, Buffer(c.channels, c.storedStatus));
    SOLVARAVOCODERPersistentState state;
    state.CopyFreezeBufferFrom(Buffer(1, FreezeReapplyAfterPrepare));
    ASSERT_TRUE(state.DeSerializeFrom(memory));
    EXPECT_EQ(state.GetFreezeBuffer().GetChannelCount(), c.takenChannels);
    EXPECT_EQ(state.GetFreezeBuffer().GetStatus(), c.status);
  }
}

TEST(PersistentState, RefusedStatesWriteTheirLineAndKeepTheBuffer) {
  const CSOLVARAVOCODERFreezeBuffer good = Buffer(2, FreezeCurrent);
  CSOLVARAVOCODERFreezeBuffer badStatus = Buffer(1, FreezeCurrent);
  badStatus.SetStatus(42);
  struct Case {
    const char* name;
    std::function<void(CMemDataObject&)> write;
    Lines lines;
  } cases[] = {
      {"no version",
       [&](CMemDataObject& s) { s.WriteObject("freezeBuffer", good); },
       {"error: Load preset: Can't deserialize 'version'"}},
      {"version 8",
       [&](CMemDataObject& s) { WriteState(s, 8, good); },
       {"error: persistence version mismatch: version = 8, expected version 12"}},
      {"version 13",
       [&](CMemDataObject& s) { WriteState(s, 13, good); },
       {"error: persistence version mismatch: version = 13, expected version 12"}},
      {"no buffer",
       [&](CMemDataObject& s) { s.WriteInt("version", 12); },
       {"error: SOLVARAVOCODERFreezeBuffer::DeSerializeFrom: Can't deserialize 'freezeBuffer'"}},
      {"bad buffer",
       [&](CMemDataObject& s) { WriteState(s, 11, badStatus); },
       {"error: SOLVARAVOCODERFreezeBuffer::SerializeTo: Invalid value for 'status': 42",
        "error: SOLVARAVOCODERFreezeBuffer::DeSerializeFrom: Can't deserialize 'freezeBuffer'"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMemDataObject memory;
    c.write(memory);
    SOLVARAVOCODERPersistentState state;
    state.CopyFreezeBufferFrom(Buffer(1, FreezeCurrent));
    const CSOLVARAVOCODERFreezeBuffer before = state.GetFreezeBuffer();
    DebugCapture capture;
    EXPECT_FALSE(state.DeSerializeFrom(memory));
    EXPECT_EQ(capture.Lines(), c.lines);
    EXPECT_TRUE(state.GetFreezeBuffer().Equals(before));
  }
}

TEST(PersistentState, SnapshotWithoutVersionIsReadAsCurrent) {
  FilterTest::PartialStream partial;
  partial.WriteObject("freezeBuffer", Buffer(1, FreezeCurrent));
  SOLVARAVOCODERPersistentState state;
  DebugCapture capture;
  ASSERT_TRUE(state.DeSerializeFrom(partial));
  EXPECT_EQ(state.GetFreezeBuffer().GetStatus(), FreezeLoadPending);
  EXPECT_TRUE(capture.Lines().empty());
  FilterTest::PartialStream empty;
  EXPECT_TRUE(state.DeSerializeFrom(empty));
  EXPECT_EQ(state.GetFreezeBuffer().GetChannelCount(), 1);
}

// A frozen spectrum saved with the plug-in state comes back into the filter's live
// buffer after a load, waiting to be handed to the engine.
TEST(PersistentState, SavedFreezeSurvivesSaveAndLoad) {
  for (int channels : {2, 0}) {
    const CSOLVARAVOCODERFreezeBuffer live = Buffer(channels, FreezeCurrent);
    SOLVARAVOCODERPersistentState saved;
    saved.CopyFreezeBufferFrom(live);
    auto xml = FilterTest::ThroughXmlText(saved);
    ASSERT_NE(xml, nullptr);
    CMemDataObject memory;
    ASSERT_TRUE(saved.SerializeTo(memory));

    for (const Wexel::Serialization::IReadDataStream* stream :
         {static_cast<const Wexel::Serialization::IReadDataStream*>(xml.get()),
          static_cast<const Wexel::Serialization::IReadDataStream*>(&memory)}) {
      SOLVARAVOCODERPersistentState loaded;
      ASSERT_TRUE(loaded.DeSerializeFrom(*stream));
      CSOLVARAVOCODERFreezeBuffer newLive;
      ASSERT_TRUE(loaded.ApplyFreezeBufferTo(newLive));
      EXPECT_EQ(newLive.GetStatus(), channels ? FreezeLoadPending : FreezePublishRequested);
      ASSERT_EQ(newLive.GetChannelCount(), channels);
      for (int c = 0; c < channels; ++c) EXPECT_EQ(newLive.GetChannel(c), live.GetChannel(c));
      EXPECT_FALSE(newLive.IsLoadedFromStream());
    }
  }
  // Nothing loaded, nothing applied.
  CSOLVARAVOCODERFreezeBuffer untouched = Buffer(1, FreezeReappliedAfterPrepare);
  EXPECT_FALSE(SOLVARAVOCODERPersistentState().ApplyFreezeBufferTo(untouched));
  EXPECT_EQ(untouched.GetStatus(), FreezeReappliedAfterPrepare);
}

TEST(PersistentDSPState, ReadsOnlyItsOwnVersion) {
  PersistentDSPState state(5, "v", "blob");
  state.SetData({1, 2, 3});
  CMemDataObject memory;
  ASSERT_TRUE(state.SerializeTo(memory));
  std::int32_t size = 0;
  EXPECT_TRUE(memory.ReadInt("blobSize", size) && size == 3);

  PersistentDSPState read(5, "v", "blob");
  ASSERT_TRUE(read.DeSerializeFrom(memory));
  EXPECT_EQ(read.GetData(), (std::vector<std::uint8_t>{1, 2, 3}));

  for (std::int32_t other : {4, 6}) {
    CMemDataObject wrong;
    PersistentDSPState(other, "v", "blob").SerializeTo(wrong);
    DebugCapture capture;
    EXPECT_FALSE(read.DeSerializeFrom(wrong));
    EXPECT_EQ(capture.Lines(), Lines{"error: persistency version mismatch: version = " +
                                     std::to_string(other) + ", max. expected version 5"});
  }
  DebugCapture capture;
  CMemDataObject empty;
  EXPECT_FALSE(read.DeSerializeFrom(empty));
  EXPECT_EQ(capture.Take(), Lines{"error: Load preset: Can't deserialize 'version'"});
}

TEST(PersistentDSPState, DamagedContentLeavesTheData) {
  struct Case {
    const char* name;
    std::function<void(CMemDataObject&)> damage;
  } cases[] = {
      {"no size", [](CMemDataObject& s) { s.RemoveItem("blobSize"); }},
      {"negative size", [](CMemDataObject& s) { s.WriteInt("blobSize", -4); }},
      {"huge size", [](CMemDataObject& s) { s.WriteInt("blobSize", PersistentDSPState::kMaxDataBytes + 1); }},
      {"size short of the data", [](CMemDataObject& s) { s.WriteInt("blobSize", 2); }},
      {"no data", [](CMemDataObject& s) { s.RemoveItem("blob"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PersistentDSPState written(1, "version", "blob");
    written.SetData({9, 9, 9});
    CMemDataObject memory;
    ASSERT_TRUE(written.SerializeTo(memory));
    c.damage(memory);
    PersistentDSPState state(1, "version", "blob");
    state.SetData({7});
    DebugCapture capture;
    EXPECT_FALSE(state.DeSerializeFrom(memory));
    EXPECT_EQ(state.GetData(), std::vector<std::uint8_t>{7});
    EXPECT_TRUE(capture.Lines().empty());
  }
}

TEST(PrivateInputParam, AnyTwoMarkersAreEqual) {
  const CSOLVARAVOCODERPrivateInputParam a;
  std::unique_ptr<Wexel::DataModel::Objects::IDynamicPropertyValue> b(a.Clone());
  EXPECT_TRUE(a.Equals(*b));
  EXPECT_FALSE(a.Equals(CSOLVARAVOCODERFreezeBuffer()));
  CMemDataObject memory;
  EXPECT_TRUE(a.SerializeTo(memory));
  EXPECT_EQ(memory.GetItemCount(), 0u);
  EXPECT_TRUE(b->DeSerializeFrom(memory));
}

}  // namespace
}  // namespace persistentStateTest
