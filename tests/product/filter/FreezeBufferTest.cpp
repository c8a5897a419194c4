// The freeze buffer: its stream form in both versions, its equality, and refused
// streams that leave the buffer as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "FilterTestSupport.h"
#include "product/filter/FreezeBuffer.h"

using namespace SOLVARAVOCODER;
using FilterTest::DebugCapture;
using Wexel::Serialization::CMemDataObject;
using Wexel::Serialization::IReadDataStream;
using Wexel::Serialization::IWriteDataStream;

namespace {

// Eight bytes make one pair. The values step by 7 from seed and wrap at 256, so Block(4, 40) is 32
// bytes that begin 40, 47, 54.
std::vector<std::uint8_t> Block(int pairs, std::uint8_t seed) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(pairs) * 8);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
  return bytes;
}

// Gives each channel its own length and start value: channel 0 has 24 bytes from 0, channel 1 has
// 32 bytes from 40. Swapped or truncated channels therefore compare unequal.
CSOLVARAVOCODERFreezeBuffer Buffer(int channels, std::int32_t status) {
  CSOLVARAVOCODERFreezeBuffer buffer;
  for (int c = 0; c < channels; ++c) {
    const auto block = Block(3 + c, static_cast<std::uint8_t>(c * 40));
    buffer.AddChannel(block.data(), block.size());
  }
  buffer.SetStatus(status);
  return buffer;
}

// Writes the older form by hand, with the same blocks as Buffer() and no status item. It must stay
// as it is when the current writer changes, or old streams are no longer covered.
void WriteVersion1(IWriteDataStream& s, int channels) {
  s.WriteInt("version", 1);
  s.WriteInt("numChannels", channels);
  for (int c = 0; c < channels; ++c) {
    const auto block = Block(3 + c, static_cast<std::uint8_t>(c * 40));
    s.WriteData(("freezeData_channel_" + std::to_string(c)).c_str(), block.data(), block.size());
  }
}

// Refusal lines are compared as whole strings, so this text has to match the logged prefix to the
// last blank.
const char kPrefix[] = "error: SOLVARAVOCODERFreezeBuffer::SerializeTo: ";

TEST(FreezeBuffer, WritesVersionCountChannelsAndStatus) {
  CMemDataObject empty;
  ASSERT_TRUE(CSOLVARAVOCODERFreezeBuffer().SerializeTo(empty));
  // -1 is none of the expected values, so a read that leaves value alone cannot pass.
  std::int32_t value = -1;
  EXPECT_TRUE(empty.ReadInt("version", value) && value == 2);
  EXPECT_TRUE(empty.ReadInt("numChannels", value) && value == 0);
  EXPECT_TRUE(empty.ReadInt("status", value) && value == 0);
  // Version, count and status make three items; a fourth would mean that a channel was written for
  // an empty buffer.
  EXPECT_EQ(empty.GetItemCount(), 3u);

  // The channel items sit between the count and the status, in index order.
  auto xml = FilterTest::ThroughXmlText(Buffer(3, FreezeCurrent));
  ASSERT_NE(xml, nullptr);
  char* text = nullptr;
  ASSERT_TRUE(xml->SaveToString(text));
  // The caller owns the printed text and must release it with delete[], so it is copied first.
  const std::string document = text;
  delete[] text;
  // Gives the offset of the key's first occurrence, so a smaller result means an earlier item. The
  // document was printed, parsed and printed again, and the order has to survive all of that.
  const auto at = [&](const char* key) { return document.find(key); };
  EXPECT_LT(at("numChannels"), at("freezeData_channel_0"));
  EXPECT_LT(at("freezeData_channel_0"), at("freezeData_channel_1"));
  EXPECT_LT(at("freezeData_channel_1"), at("freezeData_channel_2"));
  EXPECT_LT(at("freezeData_channel_2"), at("status"));
}

TEST(FreezeBuffer, RoundTripsThroughMemoryAndXml) {
  for (int channels : {0, 1, 2}) {
    // 0 and 8 are the ends of the accepted status range; the damaged streams below try -1 and 9.
    for (std::int32_t status : {0, 3, 8}) {
      // Status stays below 10, so each trace number is unique: 2 channels with status 8 show as
      // 28.
      SCOPED_TRACE(channels * 10 + status);
      const CSOLVARAVOCODERFreezeBuffer original = Buffer(channels, status);
      CMemDataObject memory;
      ASSERT_TRUE(original.SerializeTo(memory));
      CSOLVARAVOCODERFreezeBuffer fromMemory;
      ASSERT_TRUE(fromMemory.DeSerializeFrom(memory));
      auto xml = FilterTest::ThroughXmlText(original);
      ASSERT_NE(xml, nullptr);
      CSOLVARAVOCODERFreezeBuffer fromXml;
      ASSERT_TRUE(fromXml.DeSerializeFrom(*xml));
      // Compares member by member instead of with Equals, which also counts the loaded flag: the
      // original was built by hand, the other two were read.
      for (const auto* read : {&fromMemory, &fromXml}) {
        EXPECT_TRUE(read->IsLoadedFromStream());
        EXPECT_EQ(read->GetStatus(), status);
        ASSERT_EQ(read->GetChannelCount(), channels);
        for (int c = 0; c < channels; ++c) EXPECT_EQ(read->GetChannel(c), original.GetChannel(c));
      }
    }
  }
}

TEST(FreezeBuffer, ReadsVersionOneAsIdle) {
  CMemDataObject memory;
  WriteVersion1(memory, 2);
  memory.WriteInt("status", 5);  // not part of version 1: ignored
  // Starts with one channel and another status, so the checks show that reading replaces the
  // channels instead of appending and sets the status to idle.
  CSOLVARAVOCODERFreezeBuffer buffer = Buffer(1, FreezeCurrent);
  ASSERT_TRUE(buffer.DeSerializeFrom(memory));
  EXPECT_EQ(buffer.GetChannelCount(), 2);
  // Channel 1 was written with 3 + 1 pairs and seed 1 * 40.
  EXPECT_EQ(buffer.GetChannel(1), Block(4, 40));
  EXPECT_EQ(buffer.GetStatus(), FreezeIdle);
  EXPECT_TRUE(buffer.IsLoadedFromStream());

  Wexel::Serialization::CXmlDataObject xml("State");
  WriteVersion1(xml, 1);
  CSOLVARAVOCODERFreezeBuffer fromXml;
  ASSERT_TRUE(fromXml.DeSerializeFrom(xml));
  EXPECT_EQ(fromXml.GetChannel(0), Block(3, 0));
}

TEST(FreezeBuffer, PartialSnapshotWithoutVersionChangesNothing) {
  // Nothing is written to this stream. In an ordinary stream a missing version is an error, but
  // the partial flag turns it into a successful read that does nothing and logs nothing.
  FilterTest::PartialStream partial;
  CSOLVARAVOCODERFreezeBuffer buffer = Buffer(2, FreezeLoadPending);
  const CSOLVARAVOCODERFreezeBuffer before = buffer;
  DebugCapture capture;
  EXPECT_TRUE(buffer.DeSerializeFrom(partial));
  // Equals covers the loaded flag too, so a read that only set that flag would fail here.
  EXPECT_TRUE(buffer.Equals(before));
  EXPECT_TRUE(capture.Lines().empty());
}

// Each case damages a stream written from a two-channel buffer; the reader refuses it
// with its line and keeps what it held.
TEST(FreezeBuffer, DamagedStreamsAreRefusedAndChangeNothing) {
  struct Case {
    const char* name;
    std::function<void(CMemDataObject&)> damage;
    std::string line;
  };
  // The returned lambda captures by value because it runs after this call has ended. The key may
  // stay a bare pointer, since the callers pass string literals.
  const auto setInt = [](const char* key, std::int32_t v) {
    return [=](CMemDataObject& s) { s.WriteInt(key, v); };
  };
  const auto setBlock = [](const char* key, std::size_t size) {
    return [=](CMemDataObject& s) {
      std::vector<std::uint8_t> bytes(size, 1);
      s.WriteData(key, bytes.data(), bytes.size());
    };
  };
  const auto Expected = [](const char* rest) {
    std::string line(kPrefix);
    return line.append(rest);
  };
  // The numbers sit just outside what is accepted: versions 0 and 3 around 1 and 2, and 12 bytes
  // as one and a half pairs. A count of three is refused at the count itself, before the absent
  // third channel is looked for. The status cases fail after both channels were readable, so the
  // reader must not store channels before the whole stream has passed.
  const Case cases[] = {
      {"no version", [](CMemDataObject& s) { s.RemoveItem("version"); },
       Expected("Can't deserialize 'version'")},
      {"version 3", setInt("version", 3),
       Expected("persistence version mismatch: version = 3, max. expected version 2")},
      {"version 0", setInt("version", 0),
       Expected("persistence version mismatch: version = 0, max. expected version 2")},
      {"no count", [](CMemDataObject& s) { s.RemoveItem("numChannels"); },
       Expected("Can't deserialize 'numChannels'")},
      {"negative count", setInt("numChannels", -1), Expected("Can't deserialize 'numChannels'")},
      {"three channels", setInt("numChannels", 3), Expected("Can't deserialize 'numChannels'")},
      {"missing channel", [](CMemDataObject& s) { s.RemoveItem("freezeData_channel_1"); },
       Expected("Can't deserialize 'freezeData_channel_1'.")},
      {"odd block", setBlock("freezeData_channel_0", 12),
       Expected("Can't deserialize 'freezeData_channel_0'.")},
      {"huge block", setBlock("freezeData_channel_1", CSOLVARAVOCODERFreezeBuffer::kMaxChannelBytes + 8),
       Expected("Can't deserialize 'freezeData_channel_1'.")},
      {"no status", [](CMemDataObject& s) { s.RemoveItem("status"); },
       Expected("Can't deserialize 'status'")},
      {"status 9", setInt("status", 9), Expected("Invalid value for 'status': 9")},
      {"status -1", setInt("status", -1), Expected("Invalid value for 'status': -1")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMemDataObject stream;
    ASSERT_TRUE(Buffer(2, FreezeCurrent).SerializeTo(stream));
    c.damage(stream);
    // Differs from the stream in channel count and status, so a partly applied read would show in
    // the comparison below.
    CSOLVARAVOCODERFreezeBuffer buffer = Buffer(1, FreezeLoadPending);
    const CSOLVARAVOCODERFreezeBuffer before = buffer;
    DebugCapture capture;
    EXPECT_FALSE(buffer.DeSerializeFrom(stream));
    // The whole list is compared, so a second line for the same damage is a failure as well.
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{c.line});
    EXPECT_TRUE(buffer.Equals(before));
  }
}

TEST(FreezeBuffer, EqualityCopiesAndClones) {
  const CSOLVARAVOCODERFreezeBuffer a = Buffer(2, FreezeCurrent);
  // The caller owns the clone, and the unique_ptr deletes it through the interface type.
  std::unique_ptr<Wexel::DataModel::Objects::IDynamicPropertyValue> clone(a.Clone());
  EXPECT_TRUE(a.Equals(*clone));
  // The first comparison differs in status alone, the second in the channels alone.
  EXPECT_FALSE(a.Equals(Buffer(2, FreezeLoadPending)));
  EXPECT_FALSE(a.Equals(Buffer(1, FreezeCurrent)));

  CMemDataObject memory;
  ASSERT_TRUE(a.SerializeTo(memory));
  CSOLVARAVOCODERFreezeBuffer read;
  ASSERT_TRUE(read.DeSerializeFrom(memory));
  CSOLVARAVOCODERFreezeBuffer copy;
  copy.CopyFrom(read);
  EXPECT_FALSE(copy.Equals(read));  // only the loaded flag differs
  EXPECT_TRUE(copy.Equals(a));
  // Copying onto itself must not clear the channels before they are read.
  copy.CopyFrom(copy);
  EXPECT_EQ(copy.GetChannelCount(), 2);

  CSOLVARAVOCODERFreezeBuffer b;
  // A null block adds no channel, even with a size that is a whole number of pairs.
  b.AddChannel(nullptr, 16);
  EXPECT_EQ(b.GetChannelCount(), 0);
  EXPECT_TRUE(a.IsStatusIn({5, 3}));
  // Together with the line above this pins FreezeCurrent to 3: it is in {5, 3} but not in {5, 8}.
  EXPECT_FALSE(a.IsStatusIn({5, 8}));
  b = a;
  // Clear resets the status along with the channels; b held two channels and FreezeCurrent from
  // the assignment.
  b.Clear();
  EXPECT_EQ(b.GetChannelCount(), 0);
  EXPECT_EQ(b.GetStatus(), FreezeIdle);
  EXPECT_EQ(a.GetConstInterface("{DED55871-A4C3-4ccf-856E-9EBFB0637FD9}"), nullptr);
}

}  // namespace
