// Held notes: transposition, equality, and the persistent form as text.
#include <gtest/gtest.h>

#include "FilterTestSupport.h"
#include "product/filter/Notes.h"

using namespace SOLVARAVOCODER;
using FilterTest::DebugCapture;
using Wexel::Serialization::CMemDataObject;
using Notes = std::vector<std::int32_t>;

namespace {

// Only notes from 27 to 107 survive the shift. {100, 60} shifted by 12 gives 72 and 112: 112 is
// dropped, 72 is held and started, and both given notes are stopped. With shift 0 nothing starts
// or stops. A note whose shifted pitch is dropped is still stopped, as {30} with -4 shows.
TEST(Notes, SetNotesSortsAndTransposes) {
  struct Case {
    Notes given;
    std::int32_t shift;
    Notes notes, started, stopped;
  } cases[] = {
      {{64, 60, 67}, 0, {60, 64, 67}, {}, {}},
      {{100, 60}, 12, {72}, {72}, {60, 100}},
      {{30}, -4, {}, {}, {30}},
      {{27, 107}, 0, {27, 107}, {}, {}},
      {{28, 108}, -1, {27, 107}, {27, 107}, {28, 108}},
  };
  // The case is taken by non-const reference because SetNotes sorts the caller's list in place,
  // which the last check relies on.
  for (Case& c : cases) {
    CSOLVARAVOCODERNotes value;
    // Leftovers from an earlier use: SetNotes has to reset the three numbers and replace the
    // started list, not append to it.
    value.engineValue = 5;
    value.command = 2;
    value.auxiliaryValue = 1;
    value.startedNotes = {1};
    value.SetNotes(c.given, c.shift);
    EXPECT_EQ(value.notes, c.notes);
    EXPECT_EQ(value.startedNotes, c.started);
    EXPECT_EQ(value.stoppedNotes, c.stopped);
    EXPECT_EQ(value.engineValue, -1);
    EXPECT_EQ(value.command, 0);
    EXPECT_EQ(value.auxiliaryValue, 0);
    EXPECT_TRUE(std::is_sorted(c.given.begin(), c.given.end()));
  }
}

// Equality is not symmetric across the two classes. A persistent value equals a plain one with the
// same notes, but not the other way round, and it differs even from its own clone. Code that
// compares values therefore depends on which side makes the call.
TEST(Notes, EqualityFollowsTheClassIdentifiers) {
  CSOLVARAVOCODERNotes plain;
  plain.notes = {60, 64};
  std::unique_ptr<Wexel::DataModel::Objects::IDynamicPropertyValue> plainClone(plain.Clone());
  EXPECT_TRUE(plain.Equals(*plainClone));
  CSOLVARAVOCODERNotes other = plain;
  other.command = 1;
  EXPECT_FALSE(plain.Equals(other));

  CSOLVARAVOCODERPersistentNotes persistent;
  persistent.notes = {60, 64};
  std::unique_ptr<Wexel::DataModel::Objects::IDynamicPropertyValue> persistentClone(persistent.Clone());
  EXPECT_FALSE(persistent.Equals(*persistentClone));  // every assignment counts as a change
  EXPECT_TRUE(persistent.Equals(plain));
  EXPECT_FALSE(plain.Equals(persistent));
  EXPECT_STREQ(persistentClone->GetTypeId(), CSOLVARAVOCODERPersistentNotes::ClassId);
}

// The list {107, 27} checks that order is kept: neither saving nor loading sorts.
TEST(PersistentNotes, RoundTripsAsDecimalWords) {
  for (const Notes& notes : {Notes{60, 64, 67}, Notes{}, Notes{107, 27}}) {
    CSOLVARAVOCODERPersistentNotes value;
    value.notes = notes;
    value.stoppedNotes = {1, 2};  // never saved
    CMemDataObject memory;
    ASSERT_TRUE(value.SerializeTo(memory));
    std::int32_t version = 0;
    EXPECT_TRUE(memory.ReadInt("version", version) && version == 1);
    char* text = nullptr;
    ASSERT_TRUE(memory.ReadString("_notes", text));
    std::string expected;
    for (std::int32_t n : notes) expected += (expected.empty() ? "" : " ") + std::to_string(n);
    EXPECT_EQ(std::string(text), expected);
    // ReadString hands over an array that the caller has to free with delete[], so the text is
    // compared before this line.
    delete[] text;

    auto xml = FilterTest::ThroughXmlText(value);
    ASSERT_NE(xml, nullptr);
    // The same checks run on the in-memory stream and on the one that went through XML text; the
    // casts give both pointers one type, which the braced list needs.
    for (const Wexel::Serialization::IReadDataStream* stream :
         {static_cast<const Wexel::Serialization::IReadDataStream*>(&memory),
          static_cast<const Wexel::Serialization::IReadDataStream*>(xml.get())}) {
      CSOLVARAVOCODERPersistentNotes read;
      ASSERT_TRUE(read.DeSerializeFrom(*stream));
      EXPECT_EQ(read.notes, notes);
      EXPECT_TRUE(read.stoppedNotes.empty());
      EXPECT_TRUE(read.loadedFromStream);
    }
  }
}

// Stored text is outside input: words that are no notes are skipped, never thrown on.
TEST(PersistentNotes, StoredTextIsParsedWithoutSurprises) {
  // A word counts by its leading number: 60abc gives 60, while x61 and ++5 give nothing. Numbers
  // too large for an integer are skipped like those outside 27 to 107, and a repeated note keeps
  // its first place only.
  struct Case {
    const char* text;
    Notes notes;
  } cases[] = {
      {" 67   60\t64 ", {67, 60, 64}},
      {"60\n\n+61 -62", {60, 61}},
      {"60abc x61 62", {60, 62}},
      {"99999999999999999999 60", {60}},
      {"26 27 107 108 -5", {27, 107}},
      {"60 60 61 60", {60, 61}},
      {"", {}},
      {"- + ++5", {}},
  };
  for (const Case& c : cases) {
    CMemDataObject memory;
    memory.WriteInt("version", 1);
    memory.WriteString("_notes", c.text);
    CSOLVARAVOCODERPersistentNotes read;
    // Loading replaces the list, so 40 must be gone even when the text holds no valid note.
    read.notes = {40};
    ASSERT_TRUE(read.DeSerializeFrom(memory)) << c.text;
    EXPECT_EQ(read.notes, c.notes) << c.text;
  }

  // A long text of repeated and valid words ends with at most one entry per note.
  std::string many;
  // The words run through 0 to 199 fifty times. Of these 27 to 107 are valid, 107 - 27 + 1 = 81
  // notes, in the order of their first appearance.
  for (int i = 0; i < 10000; ++i) many += std::to_string(i % 200) + " ";
  const Notes parsed = ParseNoteList(many.c_str());
  EXPECT_EQ(parsed.size(), 81u);
  EXPECT_EQ(parsed.front(), 27);
  EXPECT_EQ(parsed.back(), 107);
}

// A missing version is refused for both kinds of stream, and version 2 is above the supported 1.
// Missing notes are an error in a full stream, but a partial one accepts them without a message.
TEST(PersistentNotes, RefusedStreamsKeepTheNotes) {
  const std::string prefix = "error: SOLVARAVOCODERPersistentNotes::SerializeTo: ";
  struct Case {
    const char* name;
    bool partial;
    bool writeVersion;
    std::int32_t version;
    bool writeNotes;
    bool result;
    std::string line;
  } cases[] = {
      {"no version", false, false, 0, true, false, prefix + "Can't deserialize 'version'"},
      {"no version in a snapshot", true, false, 0, true, false, prefix + "Can't deserialize 'version'"},
      {"version 2", false, true, 2, true, false,
       prefix + "persistence version mismatch: version = 2, max. expected version 1"},
      {"no notes", false, true, 1, false, false, prefix + "Can't deserialize '_notes'"},
      {"no notes in a snapshot", true, true, 1, false, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FilterTest::PartialStream partial;
    CMemDataObject full;
    CMemDataObject& stream = c.partial ? partial : full;
    if (c.writeVersion) stream.WriteInt("version", c.version);
    if (c.writeNotes) stream.WriteString("_notes", "70 71");
    CSOLVARAVOCODERPersistentNotes value;
    value.notes = {40, 41};
    DebugCapture capture;
    EXPECT_EQ(value.DeSerializeFrom(stream), c.result);
    // The old notes stay in all five cases, including the partial stream that returns true. That
    // case leaves loadedFromStream false as well, so the flag tells whether notes were really
    // read, which the return value does not.
    EXPECT_EQ(value.notes, (Notes{40, 41}));
    EXPECT_FALSE(value.loadedFromStream);
    EXPECT_EQ(capture.Lines(),
              c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line});
  }
}

}  // namespace
