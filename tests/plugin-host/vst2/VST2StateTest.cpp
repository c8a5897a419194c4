// A hosted VST2 plug-in's state, its pending state and its program and bank files, on fixture
// plug-ins of ours: the saved keys of chunk and parameter plug-ins, refused states, and files
// built byte by byte from the format's tables, good and damaged.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "plugin-host/vst2/VSTPluginAdapter.h"
#include "plugin-host/vst2/VSTStateData.h"
#include "serialization/MemDataObject.h"
#include "tests/platform/TempTree.h"

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace vST2StateTest {

namespace {

using namespace Wexel::Audio;
using namespace Wexel::Vst2;
using VSTHost::CVSTPluginAdapter;
using VSTHost::CVSTPresetFile;
using Wexel::Serialization::CMemDataObject;

const std::string kPrograms = std::string(FIXTURE_DIR) + "/fixture-programs.so";
const std::string kChunk = std::string(FIXTURE_DIR) + "/fixture-chunk.so";
// Each fixture has its own identifier. The tests also use one fixture's identifier in data given
// to the other, to build states and files of a foreign plug-in.
const VstInt32 kProgramsId = FourCharCode('F', 'x', 'P', 'r');
const VstInt32 kChunkId = FourCharCode('F', 'x', 'C', 'h');

// What the fixture was told since the last call.
std::string Log(CVSTPluginAdapter& plugin) {
  // The buffer starts zeroed, so the text is terminated even if the plug-in copies only its
  // characters. Tests also call this and drop the result, to forget entries made while setting up.
  std::vector<char> text(4096, 0);
  plugin.GetEffect()->dispatcher(plugin.GetEffect(), effVendorSpecific, FourCharCode('l', 'o', 'g', 's'), 0,
                                 text.data(), 0.0f);
  return text.data();
}

// Reads the plug-in directly through its callback, past the adapter, so a check shows what really
// reached it.
float Param(CVSTPluginAdapter& plugin, int index) {
  return plugin.GetEffect()->getParameter(plugin.GetEffect(), index);
}
void SetParam(CVSTPluginAdapter& plugin, int index, float value) {
  plugin.GetEffect()->setParameter(plugin.GetEffect(), index, value);
}
// Sends an opcode with index 0. Calls that need another index, such as the one in Log, go to the
// dispatcher themselves.
VstIntPtr Dispatch(CVSTPluginAdapter& plugin, VstInt32 opcode, VstIntPtr value = 0, void* ptr = nullptr) {
  return plugin.GetEffect()->dispatcher(plugin.GetEffect(), opcode, 0, value, ptr, 0.0f);
}
std::string ProgramName(CVSTPluginAdapter& plugin) {
  char name[96] = {};
  Dispatch(plugin, effGetProgramName, 0, name);
  return name;
}

// A file written field by field, big-endian.
struct Bytes {
  Bytes& Magic(const char* m) {
    data.insert(data.end(), m, m + 4);
    return *this;
  }
  // Appends the highest byte first: 412 is 0x0000019C and becomes 00 00 01 9C. The value is made
  // unsigned before shifting so that negative numbers give their plain bit pattern.
  Bytes& Int(std::int32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) data.push_back(std::uint8_t(std::uint32_t(v) >> shift));
    return *this;
  }
  // Copies the bits of the float instead of converting its value, then writes them in the same
  // byte order as an integer.
  Bytes& Float(float f) {
    std::int32_t v;
    std::memcpy(&v, &f, 4);
    return Int(v);
  }
  // The field is 28 bytes long whatever the name. At most 27 characters are copied, so the last
  // byte stays zero.
  Bytes& Name(const char* name) {
    char field[28] = {};
    std::strncpy(field, name, 27);
    data.insert(data.end(), field, field + 28);
    return *this;
  }
  Bytes& Zero(std::size_t n) {
    data.insert(data.end(), n, 0);
    return *this;
  }
  // The header takes seven 4-byte fields and the 28-byte name, 56 bytes in all, followed by 4
  // bytes per value; two values make 64 bytes. A count of -1 means the true number of values, and
  // another count lets a test write a header that does not match its data.
  Bytes& Program(std::int32_t id, const char* name, std::vector<float> values, std::int32_t count = -1) {
    Magic("CcnK").Int(0).Magic("FxCk").Int(1).Int(id).Int(1).Int(count < 0 ? std::int32_t(values.size())
                                                                           : count);
    Name(name);
    for (float v : values) Float(v);
    return *this;
  }
  // Seven 4-byte fields and 128 zero bytes make 156 bytes, the offset at which the first program
  // or the chunk's size begins. The sizes and offsets used further down build on this.
  Bytes& BankHeader(const char* kind, std::int32_t id, std::int32_t programs, std::int32_t version = 1) {
    return Magic("CcnK").Int(0).Magic(kind).Int(version).Int(id).Int(1).Int(programs).Zero(128);
  }
  std::vector<std::uint8_t> data;
};

// The bank of the format's example: 4 programs of 2 parameters, values i + j / 10.
Bytes FourProgramBank(std::int32_t id = kProgramsId) {
  // Program i gets i / 4 + 0.05 and i / 4 + 0.1, so program 3 holds 0.8 and 0.85: distinct values
  // that stay within 0 to 1. The size is 156 + 4 * 64 = 412 bytes.
  Bytes bank;
  bank.BankHeader("FxBk", id, 4);
  for (int i = 0; i < 4; ++i) {
    const std::string name = "Bank " + std::to_string(i);
    bank.Program(id, name.c_str(), {float(i) / 4 + 0.05f, float(i) / 4 + 0.1f});
  }
  return bank;
}

// The folder is shared by the tests of this suite, so each file they write needs a name of its
// own.
class VST2StateTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_tree.emplace();
    folder = s_tree->Root();
  }
  static void TearDownTestSuite() { s_tree.reset(); }
  // Optional, so that the tree can be created when the suite starts and removed when it ends, not
  // at program start and exit.
  static inline std::optional<WexelTest::TempTree> s_tree;
  static inline std::string folder;
};

// The result follows the order of this list, not that of the state, so two states compare
// directly. A key missing from the list goes unnoticed. "p3" is there to catch a value too many
// from the fixture, which saves three.
std::vector<std::string> Keys(const CMemDataObject& state) {
  std::vector<std::string> keys;
  for (const char* key :
       {"version", "bypassed", "uniqueID", "chunk", "p0", "p1", "p2", "p3", "programNumber", "programName"})
    if (state.HasItem(key)) keys.push_back(key);
  return keys;
}

}  // namespace

// A plug-in with chunks saves its data as one "chunk" item and no single values, the other kind
// saves "p0" to "p2"; the remaining items are common to both.
TEST_F(VST2StateTest, SavedKeysOfChunkAndParameterPlugins) {
  auto chunk = CVSTPluginAdapter::Create(kChunk.c_str(), 0);
  auto params = CVSTPluginAdapter::Create(kPrograms.c_str(), 0);
  ASSERT_TRUE(chunk && params);
  CMemDataObject chunkState, paramState;
  EXPECT_TRUE(chunk->SerializeTo(chunkState));
  EXPECT_TRUE(params->SerializeTo(paramState));
  EXPECT_EQ(Keys(chunkState), (std::vector<std::string>{"version", "bypassed", "uniqueID", "chunk",
                                                        "programNumber", "programName"}));
  EXPECT_EQ(Keys(paramState), (std::vector<std::string>{"version", "bypassed", "uniqueID", "p0", "p1", "p2",
                                                        "programNumber", "programName"}));
  std::int32_t version = 0, id = 0;
  EXPECT_TRUE(chunkState.ReadInt("version", version) && version == 2);
  EXPECT_TRUE(chunkState.ReadInt("uniqueID", id) && id == kChunkId);
  std::uint8_t* data = nullptr;
  std::uint64_t size = 0;
  // The array belongs to the caller and is not terminated, so the text is built with the size and
  // the array is freed below.
  ASSERT_TRUE(chunkState.ReadData("chunk", data, size));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), "bank:initial");
  delete[] data;
  char* name = nullptr;
  ASSERT_TRUE(chunkState.ReadString("programName", name));
  EXPECT_STREQ(name, "Chunky");
  delete[] name;
}

TEST_F(VST2StateTest, ReadingStatesOfParameterPlugins) {
  auto plugin = CVSTPluginAdapter::Create(kPrograms.c_str(), 0);
  ASSERT_TRUE(plugin);
  SetParam(*plugin, 0, 0.25f);
  SetParam(*plugin, 1, 0.5f);
  SetParam(*plugin, 2, 0.75f);
  CMemDataObject saved;
  plugin->SerializeTo(saved);

  // A state without "p2": a complete read sets it to 0.0.
  CMemDataObject partial;
  saved.WriteItemsTo(partial);
  // The missing item has to count as 0.0. If it were skipped, the plug-in would keep whatever
  // value it happened to have.
  partial.RemoveItem("p2");
  partial.WriteDouble("p0", 0.125);
  // The program changes along with the values. Parameter 0 must still read 0.125 afterwards, so
  // the values have to land in the newly selected program.
  partial.WriteInt("programNumber", 3);
  EXPECT_TRUE(plugin->DeSerializeFrom(partial));
  EXPECT_EQ(Dispatch(*plugin, effGetProgram), 3);
  EXPECT_FLOAT_EQ(Param(*plugin, 0), 0.125f);
  EXPECT_FLOAT_EQ(Param(*plugin, 1), 0.5f);
  EXPECT_FLOAT_EQ(Param(*plugin, 2), 0.0f);

  // Another plug-in's state changes nothing, not even the bypass.
  CMemDataObject foreign;
  // The identifier has to be checked before anything is applied: the flipped bypass and the new
  // "p1" are there to reveal a read that applies first and refuses later.
  saved.WriteItemsTo(foreign);
  foreign.WriteInt("uniqueID", kChunkId);
  foreign.WriteBool("bypassed", true);
  foreign.WriteDouble("p1", 0.9);
  EXPECT_FALSE(plugin->DeSerializeFrom(foreign));
  EXPECT_FALSE(plugin->Processor().IsBypassed());
  EXPECT_FLOAT_EQ(Param(*plugin, 1), 0.5f);

  // Without "bypassed" a complete read fails, after applying what it has.
  CMemDataObject noBypass;
  saved.WriteItemsTo(noBypass);
  noBypass.RemoveItem("bypassed");
  EXPECT_FALSE(plugin->DeSerializeFrom(noBypass));
  // The last state read selected program 3 and this one says 0, so a result of false does not mean
  // that the plug-in was left unchanged.
  EXPECT_EQ(Dispatch(*plugin, effGetProgram), 0);
}

TEST_F(VST2StateTest, ChunkStatesOfBothFormatVersions) {
  auto plugin = CVSTPluginAdapter::Create(kChunk.c_str(), 0);
  ASSERT_TRUE(plugin);
  // Drops what was logged while the plug-in was created, so that the first comparison sees just
  // the state being read.
  Log(*plugin);
  struct Case {
    std::int32_t version;  // 0: no "version" item (the first format)
    const char* expected;
  };
  // The program is selected before the chunk is set, so that the chunk's values stay.
  for (const Case& c :
       {Case{2, "s1 set0:hello name:Renamed "}, Case{1, "set1:hello "}, Case{0, "set1:hello "}}) {
    CMemDataObject state;
    if (c.version) state.WriteInt("version", c.version);
    state.WriteBool("bypassed", false);
    state.WriteInt("uniqueID", kChunkId);
    // Exactly five bytes, without the terminator, so the size has to travel with the data.
    state.WriteData("chunk", reinterpret_cast<const std::uint8_t*>("hello"), 5);
    state.WriteInt("programNumber", 1);
    state.WriteString("programName", "Renamed");
    EXPECT_TRUE(plugin->DeSerializeFrom(state)) << c.version;
    EXPECT_EQ(Log(*plugin), c.expected) << c.version;
    EXPECT_EQ(Dispatch(*plugin, effGetProgram), c.version == 2 ? 1 : 0);
    void* chunk = nullptr;
    // Index 0 asks for the bank chunk. The plug-in keeps ownership of the memory it points to, so
    // it is copied here and not freed.
    const auto size = Dispatch(*plugin, effGetChunk, 0, &chunk);
    EXPECT_EQ(std::string(static_cast<const char*>(chunk), std::size_t(size)), "bank:hello") << c.version;
    // Goes back to program 0 and empties the log, so that the next case starts from the same point
    // as the first.
    Dispatch(*plugin, effSetProgram, 0);
    Log(*plugin);
  }
  // A chunk plug-in's state needs its chunk.
  CMemDataObject noChunk;
  noChunk.WriteBool("bypassed", true);
  noChunk.WriteInt("uniqueID", kChunkId);
  // The bypass is applied although the read fails for want of a chunk, just as a state without
  // "bypassed" still applied its program.
  EXPECT_FALSE(plugin->DeSerializeFrom(noChunk));
  EXPECT_TRUE(plugin->Processor().IsBypassed());
}

TEST_F(VST2StateTest, PendingStateKeepsWhatWasReadAndFeedsThePlugin) {
  auto plugin = CVSTPluginAdapter::Create(kPrograms.c_str(), 0);
  ASSERT_TRUE(plugin);
  Dispatch(*plugin, effSetProgram, 2);
  for (int i = 0; i < 3; ++i) SetParam(*plugin, i, 0.2f * float(i + 1));
  CMemDataObject saved;
  plugin->SerializeTo(saved);

  // Holds the items of a state while there is no plug-in to give them to.
  VSTHost::CVSTStateData pending;
  EXPECT_TRUE(pending.DeSerializeFrom(saved));
  EXPECT_EQ(Keys(pending.GetItems()), Keys(saved));

  // A later state with fewer values and no program name replaces them all.
  CMemDataObject shorter;
  saved.WriteItemsTo(shorter);
  shorter.RemoveItem("p2");
  shorter.RemoveItem("programName");
  // The result is false, yet the items are replaced as a whole: "p2" and "programName" from the
  // first state must not linger and mix with the new ones.
  EXPECT_FALSE(pending.DeSerializeFrom(shorter)) << "the program name is required";
  EXPECT_EQ(Keys(pending.GetItems()),
            (std::vector<std::string>{"version", "bypassed", "uniqueID", "p0", "p1", "programNumber"}));

  // A copy travels with its items; the plug-in reads its state from it.
  VSTHost::CVSTStateData copy(pending);
  auto other = CVSTPluginAdapter::Create(kPrograms.c_str(), 0);
  ASSERT_TRUE(other);
  // Set to a value the state does not contain, so that the 0.0 checked below can only come from
  // reading it.
  SetParam(*other, 2, 0.9f);
  // The plug-in accepts this state although the pending one reported it as incomplete: the program
  // name is required there, but not here.
  EXPECT_TRUE(other->DeSerializeFrom(copy.GetItems()));
  EXPECT_EQ(Dispatch(*other, effGetProgram), 2);
  EXPECT_FLOAT_EQ(Param(*other, 1), 0.4f);
  EXPECT_FLOAT_EQ(Param(*other, 2), 0.0f);

  CMemDataObject written;
  EXPECT_TRUE(copy.SerializeTo(written));
  EXPECT_EQ(Keys(written), Keys(copy.GetItems()));
}

TEST_F(VST2StateTest, BankOfFourProgramsLoadsTheCurrentOneLast) {
  auto plugin = CVSTPluginAdapter::Create(kPrograms.c_str(), 0);
  ASSERT_TRUE(plugin);
  // Makes program 2 the current one, so that keeping the selection differs from ending on the
  // first or the last program of the bank.
  Dispatch(*plugin, effSetProgram, 2);
  Log(*plugin);
  const Bytes bank = FourProgramBank();
  ASSERT_EQ(bank.data.size(), 412u);
  EXPECT_TRUE(plugin->GetPresetFile().ReadData(bank.data.data(), bank.data.size()))
      << plugin->GetPresetFile().GetErrorText();
  // Each program must be selected to receive its values, which moves the selection. Leaving the
  // current program for last ends the load where the user was, with no further switch.
  EXPECT_EQ(Log(*plugin), "s0 s1 s3 s2 ");
  EXPECT_EQ(Dispatch(*plugin, effGetProgram), 2);
  for (int i = 0; i < 4; ++i) {
    Dispatch(*plugin, effSetProgram, i);
    EXPECT_EQ(ProgramName(*plugin), "Bank " + std::to_string(i));
    EXPECT_FLOAT_EQ(Param(*plugin, 0), float(i) / 4 + 0.05f);
    EXPECT_FLOAT_EQ(Param(*plugin, 1), float(i) / 4 + 0.1f);
  }

  // Reversed magics are read like the natural ones.
  Bytes reversed = FourProgramBank();
  // Turns round the first four bytes and the four at offset 8, behind the magic and one integer.
  // The magics of the programs inside the bank stay in natural order.
  std::reverse(reversed.data.begin(), reversed.data.begin() + 4);
  std::reverse(reversed.data.begin() + 8, reversed.data.begin() + 12);
  EXPECT_TRUE(plugin->GetPresetFile().ReadData(reversed.data.data(), reversed.data.size()));
}

// A file is checked to its end before the plug-in is touched; the empty log after each case is the
// proof.
TEST_F(VST2StateTest, DamagedAndForeignFilesAreRefusedUntouched) {
  auto plugin = CVSTPluginAdapter::Create(kPrograms.c_str(), 0);
  auto chunk = CVSTPluginAdapter::Create(kChunk.c_str(), 0);
  ASSERT_TRUE(plugin && chunk);
  SetParam(*plugin, 0, 0.5f);
  // Takes the bytes by value, so cutting them leaves the caller's bank whole for use further down.
  auto truncate = [](Bytes b, std::size_t size) {
    b.data.resize(size);
    return b;
  };
  Bytes hugeCountBank;
  // The header promises 0x7FFFFFFF programs and one follows. The count must be held against the
  // bytes really there, without overflowing when it is multiplied by a program's size.
  hugeCountBank.BankHeader("FxBk", kProgramsId, 0x7FFFFFFF).Program(kProgramsId, "x", {0.1f, 0.2f});
  Bytes hugeParamsBank;
  hugeParamsBank.BankHeader("FxBk", kProgramsId, 2).Program(kProgramsId, "x", {0.1f}, 0x7FFFFFFF);
  Bytes foreignInBank = FourProgramBank();
  // The third program starts at 156 + 2 * 64 = 284 and its identifier lies 16 bytes further, at
  // 300. Two good programs come before it, so a reader that applies as it goes would already have
  // changed the plug-in.
  foreignInBank.data[156 + 64 * 2 + 16] ^= 1;  // the third program names another plug-in
  Bytes negative;
  negative.BankHeader("FxBk", kProgramsId, -1);
  Bytes chunkBank;
  // 156 bytes of header, 4 of size and 4 of data make 164, so cutting at 163 takes the last byte
  // of the chunk.
  chunkBank.BankHeader("FBCh", kChunkId, 2).Int(4).Magic("data");
  Bytes foreignChunk;
  foreignChunk.BankHeader("FBCh", kProgramsId, 2).Int(4).Magic("data");
  Bytes unknownKind;
  unknownKind.BankHeader("FxZz", kProgramsId, 0);

  struct Case {
    const char* name;
    CVSTPluginAdapter* plugin;
    std::vector<std::uint8_t> data;
    const char* error;
  };
  // The cuts sit next to the limits. A program of three values has 56 + 12 = 68 bytes and is cut
  // at 65, a bank of 412 at 411. With 27 bytes even the seven leading fields are incomplete,
  // reported as too short; at 30 they are there, but not the rest of the bank header.
  const std::vector<Case> cases = {
      {"format version 2", plugin.get(), Bytes().BankHeader("FxBk", kProgramsId, 0, 2).data, "version"},
      {"30-byte bank chunk", chunk.get(), truncate(chunkBank, 30).data, "truncated"},
      {"chunk larger than the file", chunk.get(), truncate(chunkBank, 163).data, "truncated"},
      {"foreign chunk", chunk.get(), foreignChunk.data, "another plug-in"},
      {"foreign program", plugin.get(), Bytes().Program(kChunkId, "x", {0.1f, 0.2f, 0.3f}).data,
       "another plug-in"},
      {"foreign program inside a bank", plugin.get(), foreignInBank.data, "another plug-in"},
      {"truncated program", plugin.get(),
       truncate(Bytes().Program(kProgramsId, "x", {0.1f, 0.2f, 0.3f}), 65).data, "truncated"},
      {"truncated bank", plugin.get(), truncate(FourProgramBank(), 411).data, "truncated"},
      {"huge program count", plugin.get(), hugeCountBank.data, "truncated"},
      {"huge parameter count", plugin.get(), hugeParamsBank.data, "truncated"},
      {"negative program count", plugin.get(), negative.data, "damaged"},
      {"unknown kind", plugin.get(), unknownKind.data, "not a program"},
      {"27 bytes", plugin.get(), truncate(FourProgramBank(), 27).data, "too short"},
      {"not a file of programs", plugin.get(), std::vector<std::uint8_t>(64, 'x'), "not a program"},
  };
  // The setup calls above may have left entries, and the loop expects an empty log from its first
  // case on.
  Log(*plugin);
  Log(*chunk);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An exact heap copy, so that a read past the end is seen by the address checker.
    std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[c.data.size()]);
    std::copy(c.data.begin(), c.data.end(), exact.get());
    EXPECT_FALSE(c.plugin->GetPresetFile().ReadData(exact.get(), c.data.size()));
    EXPECT_NE(c.plugin->GetPresetFile().GetErrorText().find(c.error), std::string::npos)
        << c.plugin->GetPresetFile().GetErrorText();
    EXPECT_EQ(Log(*c.plugin), "") << "the plug-in was touched";
  }
  EXPECT_FLOAT_EQ(Param(*plugin, 0), 0.5f);

  // The plug-in's own chunk bank is taken; a program with more values than the plug-in has
  // parameters gives it only its own.
  EXPECT_TRUE(chunk->GetPresetFile().ReadData(chunkBank.data.data(), chunkBank.data.size()));
  // The same bytes that were refused when cut are taken whole. Index 0 marks them as a bank, and
  // the four bytes arrive without their size field.
  EXPECT_EQ(Log(*chunk), "set0:data ");
  // Five values for a plug-in with three parameters: the surplus is ignored and not treated as
  // damage.
  const Bytes wide = Bytes().Program(kProgramsId, "Wide", {0.1f, 0.2f, 0.3f, 0.4f, 0.5f});
  EXPECT_TRUE(plugin->GetPresetFile().ReadData(wide.data.data(), wide.data.size()));
  EXPECT_FLOAT_EQ(Param(*plugin, 2), 0.3f);
  EXPECT_EQ(ProgramName(*plugin), "Wide");
}

TEST_F(VST2StateTest, SavedFilesLoadBack) {
  auto plugin = CVSTPluginAdapter::Create(kPrograms.c_str(), 0);
  ASSERT_TRUE(plugin);
  CVSTPresetFile& file = plugin->GetPresetFile();
  for (int p = 0; p < 4; ++p) {
    Dispatch(*plugin, effSetProgram, p);
    // Program p gets 0.1 * (p + 1) + 0.01 * i, so the last value of program 3 is 0.42. The twelve
    // values are distinct, and a program stored in the wrong place would be noticed.
    for (int i = 0; i < 3; ++i) SetParam(*plugin, i, 0.1f * float(p + 1) + 0.01f * float(i));
  }
  Dispatch(*plugin, effSetProgram, 1);
  const std::string bank = folder + "/Bank.fxb", program = folder + "/Preset.FXB";
  // The slot's preset commands reach them through the plug-in.
  Wexel::Audio::Plugin::IAudioPlugin& hosted = *plugin;
  ASSERT_NE(hosted.GetPresetFileSaver(), nullptr);
  ASSERT_NE(hosted.GetPresetFileLoader(), nullptr);
  EXPECT_EQ(hosted.GetPresetFileSaver()->GetPresetFilePatterns(), "*.fxp;*.fxb");
  EXPECT_EQ(hosted.GetPresetFileLoader()->GetPresetFolder(), CVSTPresetFile::GetFilePath());
  ASSERT_TRUE(hosted.GetPresetFileSaver()->SaveFile(bank.c_str())) << file.GetErrorText();
  EXPECT_EQ(file.GetLastFile(), bank);
  // Saving a bank has to read the values of four programs, so the selection must be back at
  // program 1 afterwards.
  EXPECT_EQ(Dispatch(*plugin, effGetProgram), 1) << "the current program stays selected";
  ASSERT_TRUE(file.SaveFile(program.c_str()));
  struct stat info {};
  ASSERT_EQ(stat(bank.c_str(), &info), 0);
  EXPECT_EQ(info.st_size, 156 + 4 * (56 + 12));
  ASSERT_EQ(stat(program.c_str(), &info), 0);
  // The name ends in ".FXB", not ".fxb", so a single program of 68 bytes is written and not a bank
  // of 428.
  EXPECT_EQ(info.st_size, 56 + 12) << "the extension comparison is exact";

  // Clears the values in the plug-in, so that the ones compared after loading can only come from
  // the file.
  for (int p = 0; p < 4; ++p) {
    Dispatch(*plugin, effSetProgram, p);
    for (int i = 0; i < 3; ++i) SetParam(*plugin, i, 0.0f);
  }
  ASSERT_TRUE(hosted.GetPresetFileLoader()->LoadFile(bank.c_str())) << file.GetErrorText();
  for (int p = 0; p < 4; ++p) {
    Dispatch(*plugin, effSetProgram, p);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(Param(*plugin, i), 0.1f * float(p + 1) + 0.01f * float(i));
  }

  // The chunk plug-in writes its program chunk behind the program header.
  auto chunk = CVSTPluginAdapter::Create(kChunk.c_str(), 0);
  ASSERT_TRUE(chunk);
  const std::string chunkProgram = folder + "/Chunk.fxp";
  ASSERT_TRUE(chunk->GetPresetFile().SaveFile(chunkProgram.c_str()));
  Log(*chunk);
  ASSERT_TRUE(chunk->GetPresetFile().LoadFile(chunkProgram.c_str()));
  // The ".fxp" file holds the chunk of a single program, so it goes back with index 1, and the
  // name from the header is set after it.
  EXPECT_EQ(Log(*chunk), "set1:prog:initial name:Chunky ");
}

TEST_F(VST2StateTest, FailedSavesAndOversizedFiles) {
  auto plugin = CVSTPluginAdapter::Create(kPrograms.c_str(), 0);
  ASSERT_TRUE(plugin);
  CVSTPresetFile& file = plugin->GetPresetFile();
  const std::string good = folder + "/Good.fxp";
  // A successful save first, so that there is a last file for the failures below to leave alone.
  ASSERT_TRUE(file.SaveFile(good.c_str()));

  // The folder is a regular file: even root cannot create anything inside it.
  const std::string notFolder = folder + "/plain";
  // The stream is a temporary that is closed at the end of the statement, so the byte is on disk
  // before the save is tried.
  std::ofstream(notFolder) << "x";
  EXPECT_FALSE(file.SaveFile((notFolder + "/Preset.fxp").c_str()));
  EXPECT_NE(file.GetErrorText().find("could not be written"), std::string::npos);
  EXPECT_EQ(file.GetLastFile(), good);
  struct stat info {};
  ASSERT_EQ(stat(notFolder.c_str(), &info), 0);
  // The file standing in the way must keep its one byte; a failed save may not replace or empty
  // it.
  EXPECT_EQ(info.st_size, 1);

  const std::string big = folder + "/Big.fxb";
  const int fd = open(big.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  // Sets the length one byte above the limit without writing any data, so the test needs neither
  // the time nor, on file systems with sparse files, the space for 64 MiB.
  ASSERT_EQ(ftruncate(fd, off_t(CVSTPresetFile::kMaxFileSize) + 1), 0);
  close(fd);
  EXPECT_FALSE(file.LoadFile(big.c_str()));
  EXPECT_NE(file.GetErrorText().find("64 MiB"), std::string::npos);
  EXPECT_FALSE(file.LoadFile((folder + "/missing.fxp").c_str()));
  // A folder can be opened for reading like a file on Linux, so the loader has to refuse it as
  // well and not just a path that does not exist.
  EXPECT_FALSE(file.LoadFile(folder.c_str()));
  // None of the failed saves and loads may change the last file; it still names the one save that
  // worked.
  EXPECT_EQ(file.GetLastFile(), good);
  EXPECT_STREQ(CVSTPresetFile::GetFilePatterns(), "*.fxp;*.fxb");
}
}  // namespace vST2StateTest
