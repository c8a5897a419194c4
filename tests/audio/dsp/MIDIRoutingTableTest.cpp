/*
 * Checks a routing table whose connections stay sorted, free of duplicates and free of clashes
 * between an all-channels entry, channel 0, and single-channel entries of the same route.
 * Additions, removals by pattern and loading from XML are each held to these rules. The table is
 * also tried as a property value: cloned, compared, asked for interfaces and created by
 * identifier. The storage tests write a table, parse the text again and then feed in lists that
 * break the rules, where a failed read may still leave usable entries.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "audio/dsp/MIDIRoutingTable.h"
#include "core/ObjectFactory.h"
#include "datamodel/EmptyDynamicPropertyValue.h"
#include "serialization/XmlDataObject.h"

using namespace Wexel::Audio::MIDI;
using Connection = CMIDIRoutingTable::MIDIConnection;
using Wexel::Serialization::CXmlDataObject;

namespace {

// Invariants: sorted, no duplicates, no route with both an all-channels and a
// single-channel connection, no negative field.
void ExpectInvariants(const CMIDIRoutingTable& table) {
  const auto& list = table.GetConnections();
  for (auto it = list.begin(); it != list.end(); ++it) {
    EXPECT_TRUE(it->IsValid());
    auto next = std::next(it);
    if (next != list.end()) {
      // A strict comparison of neighbours covers both rules: equal entries are not less than each
      // other, and order between neighbours gives order over the whole list.
      EXPECT_TRUE(*it < *next) << "order or duplicate";
    }
    for (const Connection& other : list) {
      // The address test skips the entry itself, which has the same route by nature. Two different
      // entries may share a route just when both name a single channel.
      if (&other != &*it && other.SameRoute(*it)) {
        EXPECT_TRUE(other.m_channel != 0 && it->m_channel != 0);
      }
    }
  }
}

}  // namespace

TEST(MIDIRoutingTable, AddKeepsInvariants) {
  CMIDIRoutingTable table;
  // Negative fields serve as wildcards in removal patterns, so a stored connection must not
  // contain one.
  EXPECT_FALSE(table.AddConnection(Connection(-1, 0, 0, 0, 0)));
  EXPECT_FALSE(table.AddConnection(Connection(0, 0, 0, -1, 0)));
  EXPECT_FALSE(table.AddConnection(Connection(0, 0, 0, 0, -1)));
  EXPECT_TRUE(table.AddConnection(Connection(0, 2, 1, 0, 0)));
  // An exact duplicate is refused, and false tells the caller that the table did not change.
  EXPECT_FALSE(table.AddConnection(Connection(0, 2, 1, 0, 0)));
  EXPECT_TRUE(table.AddConnection(Connection(0, 2, 1, 0, 5)));  // replaces all-channels
  ASSERT_EQ(table.GetConnections().size(), 1u);
  EXPECT_EQ(table.GetConnections().front().m_channel, 5);
  // Channel 7 stands beside channel 5 on the same route. With the other route added next, that
  // makes three entries.
  EXPECT_TRUE(table.AddConnection(Connection(0, 2, 1, 0, 7)));
  EXPECT_TRUE(table.AddConnection(Connection(0, 1, 1, 0, 0)));
  EXPECT_EQ(table.GetConnections().size(), 3u);
  EXPECT_TRUE(table.AddConnection(Connection(0, 2, 1, 0, 0)));  // removes channels 5 and 7
  // Two single-channel entries give way to one for all channels: 3 - 2 + 1 = 2.
  EXPECT_EQ(table.GetConnections().size(), 2u);
  ExpectInvariants(table);

  // A pseudo-random mix of additions keeps every invariant.
  std::uint32_t state = 7;
  auto next = [&state] {
    state = state * 214013u + 2531011u;
    return int((state >> 16) & 0x7FFF);
  };
  // The small ranges allow 3 * 3 * 2 * 3 * 4 = 216 different connections, so 500 additions must
  // repeat some. The compiler may evaluate the five calls in any order, which is why the rules are
  // checked and not exact entries.
  for (int i = 0; i < 500; ++i)
    table.AddConnection(Connection(next() % 3, next() % 3, next() % 2, next() % 3, next() % 4));
  ExpectInvariants(table);
}

TEST(MIDIRoutingTable, RemoveByPattern) {
  CMIDIRoutingTable table;
  table.AddConnection(Connection(0, 0, 1, 3, 0));
  table.AddConnection(Connection(2, 1, 1, 3, 4));
  table.AddConnection(Connection(2, 1, 1, 2, 4));
  table.AddConnection(Connection(2, 1, 0, 3, 4));
  // The two -1 fields match any value, and channel 0 matches any channel. The pattern therefore
  // removes the first entry and the one on channel 4 with the same 1 and 3, leaving two.
  EXPECT_TRUE(table.RemoveConnections(Connection(-1, -1, 1, 3, 0)));
  EXPECT_EQ(table.GetConnections().size(), 2u);
  EXPECT_FALSE(table.RemoveConnections(Connection(-1, -1, 1, 3, 0)));
  // Both remaining entries start with 2 and use channel 4, so the table is empty afterwards and
  // the last call finds nothing.
  EXPECT_TRUE(table.RemoveConnections(Connection(2, -1, -1, -1, 4)));
  EXPECT_FALSE(table.RemoveConnections(Connection(-1, -1, -1, -1, 0)));
}

TEST(MIDIRoutingTable, CloneEqualsAndIdentity) {
  CMIDIRoutingTable table;
  table.AddConnection(Connection(1, 2, 3, 4, 5));
  // The caller owns the clone, so it goes straight into a smart pointer.
  std::unique_ptr<Wexel::DataModel::Objects::IDynamicPropertyValue> clone(table.Clone());
  EXPECT_TRUE(table.Equals(*clone));
  // Changing the original must not reach the clone; if they shared their list, the two would still
  // be equal.
  table.AddConnection(Connection(1, 2, 3, 4, 6));
  EXPECT_FALSE(table.Equals(*clone));
  Wexel::DataModel::Objects::CEmptyDynamicPropertyValue empty;
  // A value of another type compares as unequal instead of being read as a table.
  EXPECT_FALSE(table.Equals(empty));
  EXPECT_EQ(table.GetConstInterface(nullptr), nullptr);
  EXPECT_EQ(table.GetInterface("{00000000-0000-0000-0000-000000000000}"), nullptr);
  EXPECT_STREQ(table.GetTypeId(), CMIDIRoutingTable::ClassId);

  void* created = Wexel::Runtime::CreateObject("{8AEA2701-2745-4DF5-A676-A38410DC2723}",
                                               "{DED55871-A4C3-4ccf-856E-9EBFB0637FD9}");
  ASSERT_NE(created, nullptr);
  // The factory returns an untyped pointer, so the cast has to name the very interface that was
  // asked for; any other type would misread the object.
  std::unique_ptr<Wexel::DataModel::Objects::IDynamicPropertyValue> made(
      static_cast<Wexel::DataModel::Objects::IDynamicPropertyValue*>(created));
  EXPECT_NE(made->GetConstInterface(CMIDIRoutingTable::ClassId), nullptr);
  // The same class identifier in lower case creates nothing: identifiers are compared with regard
  // to case.
  EXPECT_EQ(Wexel::Runtime::CreateObject("{8aea2701-2745-4df5-a676-a38410dc2723}",
                                         "{DED55871-A4C3-4ccf-856E-9EBFB0637FD9}"),
            nullptr);
}

TEST(MIDIRoutingTable, XmlRoundTrip) {
  CMIDIRoutingTable table;
  table.AddConnection(Connection(1, 0, 0, 0, 0));
  // Entries are added out of order, and two share a route with different channels, so the trip
  // covers sorting and the channel field.
  table.AddConnection(Connection(0, 3, 1, 2, 9));
  table.AddConnection(Connection(0, 3, 1, 2, 10));
  CXmlDataObject xml("Preset");
  ASSERT_TRUE(xml.WriteObject("routing", table));
  char* text = nullptr;
  ASSERT_TRUE(xml.SaveToString(text));
  const std::string printed(text);
  // The text buffer belongs to the caller and was made as an array. It is copied into a string
  // first because the checks below still need it.
  delete[] text;
  EXPECT_NE(printed.find("cCount=\"3\""), std::string::npos) << printed;
  for (const char* key : {"<c0 ", "<c1 ", "<c2 "}) EXPECT_NE(printed.find(key), std::string::npos) << printed;

  CXmlDataObject parsed;
  ASSERT_TRUE(parsed.Parse(printed.c_str()));
  CMIDIRoutingTable loaded;
  loaded.AddConnection(Connection(5, 5, 5, 5, 5));  // replaced by the stored list
  ASSERT_TRUE(parsed.ReadObject("routing", loaded));
  EXPECT_TRUE(loaded.Equals(table));
}

TEST(MIDIRoutingTable, LoadingSortsAndChecks) {
  // Stored out of order, with a duplicate, a negative field and a route that has both
  // an all-channels and a single-channel connection.
  const char* stored =
      "<Preset><routing><connections cCount=\"5\">"
      "<c0 sourceType=\"2\" sourceIndex=\"0\" destinationType=\"0\" destinationIndex=\"0\" channel=\"0\"/>"
      "<c1 sourceType=\"0\" sourceIndex=\"1\" destinationType=\"0\" destinationIndex=\"0\" channel=\"0\"/>"
      "<c2 sourceType=\"0\" sourceIndex=\"1\" destinationType=\"0\" destinationIndex=\"0\" channel=\"0\"/>"
      "<c3 sourceType=\"0\" sourceIndex=\"-4\" destinationType=\"0\" destinationIndex=\"0\" channel=\"0\"/>"
      "<c4 sourceType=\"2\" sourceIndex=\"0\" destinationType=\"0\" destinationIndex=\"0\" channel=\"3\"/>"
      "</connections></routing></Preset>";
  CXmlDataObject xml;
  ASSERT_TRUE(xml.Parse(stored));
  CMIDIRoutingTable table;
  // Of the five, c2 repeats c1 and c3 is negative, so both are refused. The later c4 on channel 3
  // replaces c0, its all-channels counterpart. That leaves c1 and c4, sorted by source type 0
  // before 2.
  EXPECT_FALSE(xml.ReadObject("routing", table));  // refused connections fail the read
  ExpectInvariants(table);
  ASSERT_EQ(table.GetConnections().size(), 2u);
  EXPECT_EQ(table.GetConnections().front().m_sourceIndex, 1);
  EXPECT_EQ(table.GetConnections().back().m_channel, 3);
}

TEST(MIDIRoutingTable, HugeStoredCountIsCapped) {
  CXmlDataObject xml;
  ASSERT_TRUE(
      xml.Parse("<Preset><routing><connections cCount=\"2000000000\">"
                "<c0 sourceType=\"0\" sourceIndex=\"0\" destinationType=\"0\" destinationIndex=\"0\" "
                "channel=\"0\"/></connections></routing></Preset>"));
  CMIDIRoutingTable table;
  // The count claims two billion entries but one exists. That one is kept, and the mismatch makes
  // the read fail.
  EXPECT_FALSE(xml.ReadObject("routing", table));
  EXPECT_EQ(table.GetConnections().size(), 1u);
}

TEST(MIDIRoutingTable, MissingCount) {
  CXmlDataObject xml;
  ASSERT_TRUE(xml.Parse("<Preset><routing><connections/></routing></Preset>"));
  CMIDIRoutingTable table;
  table.AddConnection(Connection(1, 1, 1, 1, 1));
  // Without a count the read fails before the old list is cleared, unlike the failures above,
  // which still replace entries.
  EXPECT_FALSE(xml.ReadObject("routing", table));
  EXPECT_EQ(table.GetConnections().size(), 1u);  // left unchanged
}
