/*
 * Writes values into a script dictionary through the write stream and checks what the read stream
 * makes of them: typed conversions, Base64 for binary data, and nested objects. The writer and the
 * reader in a test stand on the same dictionary, which is the only thing that passes between them.
 * The fixture gives each test a new engine and an empty dictionary.
 */
#include <angelscript/scriptdictionary.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "scripting/ASDictionaryDataStream.h"
#include "scripting/ASEngine.h"
#include "tests/scripting/ScriptTestSupport.h"

using namespace Wexel::AngelScriptEngine;
using Wexel::ScriptTest::CLineLog;
using Wexel::ScriptTest::CTempTree;

namespace {

class DictionaryStreams : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(engine.Initialize(&log));
    dictionary = AngelScript::CScriptDictionary::Create(engine.GetScriptEngine());
  }
  // The reference obtained from Create is given up here, while the engine is still alive: fixture
  // members are destroyed only after TearDown.
  void TearDown() override { dictionary->Release(); }
  // Set takes the address of a value plus its type id, so the text is copied into a local that has
  // a non-const address; the dictionary keeps its own copy.
  void SetString(AngelScript::CScriptDictionary* d, const char* key, const std::string& text) {
    std::string value = text;
    d->Set(key, &value, engine.GetStringTypeId());
  }
  CLineLog log;
  CASEngine engine;
  AngelScript::CScriptDictionary* dictionary = nullptr;
};

// What each kind of stored entry reads back as, through every typed read.
TEST_F(DictionaryStreams, EachItemKindThroughEachRead) {
  CASDictionaryWriteDataStream writer(engine.GetScriptEngine(), dictionary);
  writer.WriteInt("int", 7);
  writer.WriteInt64("big", 0x1'0000'0005LL);
  writer.WriteDouble("double", 2.75);
  writer.WriteBool("bool", true);
  writer.WriteString("zero", "0");
  writer.WriteString("text", "0.25");
  writer.WriteString("digits", "12ab");
  writer.WriteString("abc", "abc");
  const struct {
    const char* key;
    bool intOk;
    std::int32_t intValue;
    bool doubleOk;
    double doubleValue;
    bool boolOk;
    bool boolValue;
  } cases[] = {
      {"int", true, 7, true, 7.0, true, true},
      {"big", true, 5, true, 4294967301.0, true, true},  // ReadInt keeps the low 32 bits
      {"double", true, 2, true, 2.75, true, true},
      {"bool", true, 1, true, 1.0, true, true},
      {"zero", true, 0, true, 0.0, true, true},  // any string reads as true
      {"text", true, 0, true, 0.25, true, true},
      {"digits", true, 12, true, 12.0, true, true},
      {"abc", false, 0, false, 0.0, true, true},
      {"missing", false, -1, false, -1.0, false, false},
  };
  CASDictionaryReadDataStream reader(engine.GetScriptEngine(), dictionary);
  for (const auto& c : cases) {
    // The start values show whether a failed read touches its output. For "abc" the numeric reads
    // fail but leave 0, while for "missing" the -1 stays.
    std::int32_t i = -1;
    double d = -1;
    bool b = false;
    EXPECT_EQ(reader.ReadInt(c.key, i), c.intOk) << c.key;
    EXPECT_EQ(i, c.intValue) << c.key;
    EXPECT_EQ(reader.ReadDouble(c.key, d), c.doubleOk) << c.key;
    EXPECT_EQ(d, c.doubleValue) << c.key;
    EXPECT_EQ(reader.ReadBool(c.key, b), c.boolOk) << c.key;
    EXPECT_EQ(b, c.boolValue) << c.key;
    float f = -1;
    EXPECT_EQ(reader.ReadFloat(c.key, f), c.doubleOk) << c.key;
    // Narrowing can lose digits, so the expected value is narrowed as well: 4294967301.0 becomes
    // 4294967296 as a float.
    EXPECT_EQ(f, static_cast<float>(c.doubleValue)) << c.key;
  }
  char* text = nullptr;
  EXPECT_TRUE(reader.ReadString("text", text));
  EXPECT_STREQ(text, "0.25");
  delete[] text;
  EXPECT_FALSE(reader.ReadString("int", text));
  EXPECT_FALSE(reader.GetStreamFlag());
}

TEST_F(DictionaryStreams, BinaryDataIsStandardBase64) {
  const std::uint8_t bytes[] = {0, 1, 2, 250, 251, 252, 253, 254, 255, 'x', 'y'};
  CASDictionaryWriteDataStream writer(engine.GetScriptEngine(), dictionary);
  EXPECT_TRUE(writer.WriteData("data", bytes, sizeof(bytes)));
  std::string stored;
  ASSERT_TRUE(dictionary->Get("data", &stored, engine.GetStringTypeId()));
  // coreutils' base64 of the same bytes.
  CTempTree tree;
  {
    // Closing the file at the end of this block flushes it; otherwise the command below could read
    // an empty file.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(tree.Path("bytes").c_str(), "wb"), &std::fclose);
    std::fwrite(bytes, 1, sizeof(bytes), file.get());
  }
  // -w0 turns off line wrapping and with it the final newline, so the output can be compared
  // whole. Eleven bytes give 16 characters, the last one a padding '='.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(("base64 -w0 " + tree.Path("bytes")).c_str(), "r"),
                                             &::pclose);
  char expected[64] = {};
  ASSERT_NE(std::fgets(expected, sizeof(expected), pipe.get()), nullptr);
  EXPECT_EQ(stored, expected);

  CASDictionaryReadDataStream reader(engine.GetScriptEngine(), dictionary);
  std::uint8_t* data = nullptr;
  std::uint64_t size = 0;
  ASSERT_TRUE(reader.ReadData("data", data, size));
  ASSERT_EQ(size, sizeof(bytes));
  EXPECT_EQ(std::memcmp(data, bytes, sizeof(bytes)), 0);
  delete[] data;
  std::uint64_t needed = 0;
  // A null buffer asks for the size and succeeds. With a buffer one byte short the call fails but
  // still reports the 11 bytes needed, so a caller can allocate and try again.
  EXPECT_TRUE(reader.ReadDataInto("data", nullptr, needed));
  EXPECT_EQ(needed, sizeof(bytes));
  std::uint8_t buffer[sizeof(bytes)] = {};
  std::uint64_t small = sizeof(bytes) - 1;
  EXPECT_FALSE(reader.ReadDataInto("data", buffer, small));
  EXPECT_EQ(small, sizeof(bytes));
  std::uint64_t room = sizeof(buffer);
  EXPECT_TRUE(reader.ReadDataInto("data", buffer, room));
  EXPECT_EQ(std::memcmp(buffer, bytes, sizeof(bytes)), 0);
  // Text that is not Base64 is refused rather than reported as data.
  SetString(dictionary, "bad", "abcde");
  // Cleared because it still holds the address freed above; null afterwards then shows that the
  // refused read handed out no array.
  data = nullptr;
  EXPECT_FALSE(reader.ReadData("bad", data, size));
  EXPECT_EQ(data, nullptr);
}

class CPair : public Wexel::Serialization::ISerializable {
 public:
  // The field is written before the result is returned, so a failing object has already produced
  // data that WriteObject must not store.
  bool SerializeTo(Wexel::Serialization::IWriteDataStream& stream) const override {
    stream.WriteInt("a", a);
    return succeed;
  }
  bool DeSerializeFrom(const Wexel::Serialization::IReadDataStream& stream) override {
    const auto* attributes = stream.GetAttributes();
    seen = attributes && attributes->GetAttribute("version") ? attributes->GetAttribute("version") : "";
    return stream.ReadInt("a", a);
  }
  std::int32_t a = 0;
  bool succeed = true;
  std::string seen;
};

TEST_F(DictionaryStreams, ObjectsNestAndSeeTheRootsAttributes) {
  CASDictionaryWriteDataStream writer(engine.GetScriptEngine(), dictionary);
  CPair pair;
  pair.a = 42;
  EXPECT_TRUE(writer.WriteObject("pair", pair));
  EXPECT_EQ(writer.GetAttributes(), nullptr);
  CPair failing;
  failing.succeed = false;
  EXPECT_FALSE(writer.WriteObject("pair", failing));  // the stored entry stays
  EXPECT_FALSE(writer.WriteObject("other", failing));
  EXPECT_FALSE(dictionary->Exists("other"));

  AngelScript::CScriptDictionary* metadata = AngelScript::CScriptDictionary::Create(engine.GetScriptEngine());
  SetString(metadata, "version", "3");
  metadata->Set("number", static_cast<AngelScript::asINT64>(5));
  const int handle = engine.GetScriptEngine()->GetTypeIdByDecl("dictionary@");
  // For a handle type the dictionary expects the address of the pointer and adds its own
  // reference, which is why metadata can be released right after.
  dictionary->Set("[@METADATA]", &metadata, handle);
  metadata->Release();

  CASDictionaryReadDataStream reader(engine.GetScriptEngine(), dictionary);
  ASSERT_NE(reader.GetAttributes(), nullptr);
  EXPECT_STREQ(reader.GetAttributes()->GetAttribute("version"), "3");
  // An entry that holds a number is not turned into text: as an attribute it reads as null.
  EXPECT_EQ(reader.GetAttributes()->GetAttribute("number"), nullptr);
  CPair read;
  EXPECT_TRUE(reader.ReadObject("pair", read));
  EXPECT_EQ(read.a, 42);
  // The version was stored only in the root's metadata, so seeing "3" here means the nested stream
  // passed the root's attributes on.
  EXPECT_EQ(read.seen, "3");
  EXPECT_FALSE(reader.ReadObject("missing", read));
}

}  // namespace
