/*
 * Keeps a sorted list of routes and turns it into named stream fields and back. AddConnection
 * refuses invalid or repeated entries, drops those the new one supersedes and sorts the list.
 * Saving and loading go through CConnectionsObject, a short-lived adapter over the table's own
 * list that handles a count and one object per position. Loading fills a second table through
 * AddConnection and then swaps the lists, so loaded data obeys the same rules as added data.
 */
#include "audio/dsp/MIDIRoutingTable.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <tuple>

namespace Wexel::Audio::MIDI {

namespace {

constexpr const char* kFieldKeys[5] = {"sourceType", "sourceIndex", "destinationType", "destinationIndex",
                                       "channel"};

// "c" followed by a position in decimal.
struct PositionKey {
  explicit PositionKey(std::int32_t position) noexcept {
    text[0] = 'c';
    // A 32-bit value needs at most 11 characters, so the number and its terminator fit in the 16
    // bytes; position 12 gives "c12".
    auto result = std::to_chars(text + 1, text + sizeof(text) - 1, position);
    *result.ptr = 0;
  }
  char text[16];
};

}  // namespace

bool CMIDIRoutingTable::MIDIConnection::SerializeTo(Serialization::IWriteDataStream& stream) const {
  const std::int32_t* fields[5] = {&m_sourceType, &m_sourceIndex, &m_destinationType, &m_destinationIndex,
                                   &m_channel};
  bool ok = true;
  // The call stands before && ok so that one failed field does not keep the later ones from being
  // written.
  for (int i = 0; i < 5; ++i) ok = stream.WriteInt(kFieldKeys[i], *fields[i]) && ok;
  return ok;
}

bool CMIDIRoutingTable::MIDIConnection::DeSerializeFrom(const Serialization::IReadDataStream& stream) {
  std::int32_t* fields[5] = {&m_sourceType, &m_sourceIndex, &m_destinationType, &m_destinationIndex,
                             &m_channel};
  bool ok = true;
  for (int i = 0; i < 5; ++i) ok = stream.ReadInt(kFieldKeys[i], *fields[i]) && ok;
  return ok;
}

bool CMIDIRoutingTable::MIDIConnection::operator==(const MIDIConnection& other) const noexcept {
  return SameRoute(other) && m_channel == other.m_channel;
}

bool CMIDIRoutingTable::MIDIConnection::operator<(const MIDIConnection& other) const noexcept {
  return std::tie(m_sourceType, m_sourceIndex, m_destinationType, m_destinationIndex, m_channel) <
         std::tie(other.m_sourceType, other.m_sourceIndex, other.m_destinationType, other.m_destinationIndex,
                  other.m_channel);
}

bool CMIDIRoutingTable::MIDIConnection::SameRoute(const MIDIConnection& other) const noexcept {
  return m_sourceType == other.m_sourceType && m_sourceIndex == other.m_sourceIndex &&
         m_destinationType == other.m_destinationType && m_destinationIndex == other.m_destinationIndex;
}

bool CMIDIRoutingTable::MIDIConnection::IsValid() const noexcept {
  return m_sourceType >= 0 && m_sourceIndex >= 0 && m_destinationType >= 0 && m_destinationIndex >= 0 &&
         m_channel >= 0;
}

bool CMIDIRoutingTable::AddConnection(const MIDIConnection& connection) {
  if (!connection.IsValid()) return false;
  // Has to come before the removals, so that a refused duplicate leaves the list untouched.
  if (std::find(m_connections.begin(), m_connections.end(), connection) != m_connections.end()) return false;
  // A route thus holds either one channel 0 entry or a set of distinct positive channels: with 1
  // and 3 stored, adding 0 leaves just 0, and adding 3 after that leaves just 3.
  if (connection.m_channel != 0) {
    m_connections.remove_if(
        [&](const MIDIConnection& c) { return c.SameRoute(connection) && c.m_channel == 0; });
  } else {
    m_connections.remove_if([&](const MIDIConnection& c) { return c.SameRoute(connection); });
  }
  m_connections.push_back(connection);
  // Equals compares the lists element by element, so sorting lets tables filled in different
  // orders compare equal.
  m_connections.sort();  // stable merge sort
  return true;
}

bool CMIDIRoutingTable::RemoveConnections(const MIDIConnection& pattern) {
  // Stored fields are never negative, so -1 cannot clash with a real one. A pattern with channel 5
  // leaves the route's all-channels entry in place, because 5 differs from its 0.
  auto matches = [&](const MIDIConnection& c) {
    auto field = [](std::int32_t p, std::int32_t v) { return p == -1 || p == v; };
    return field(pattern.m_sourceType, c.m_sourceType) && field(pattern.m_sourceIndex, c.m_sourceIndex) &&
           field(pattern.m_destinationType, c.m_destinationType) &&
           field(pattern.m_destinationIndex, c.m_destinationIndex) &&
           (pattern.m_channel == 0 || pattern.m_channel == c.m_channel);
  };
  const std::size_t before = m_connections.size();
  m_connections.remove_if(matches);
  return m_connections.size() != before;
}

const void* CMIDIRoutingTable::GetConstInterface(const char* interfaceId) const {
  return interfaceId && std::strcmp(interfaceId, ClassId) == 0 ? this : nullptr;
}

void* CMIDIRoutingTable::GetInterface(const char* interfaceId) {
  return interfaceId && std::strcmp(interfaceId, ClassId) == 0 ? this : nullptr;
}

bool CMIDIRoutingTable::Equals(const DataModel::Objects::IDynamicPropertyValue& other) const {
  // The cast back from void* works because GetConstInterface returns this as a CMIDIRoutingTable
  // pointer; a pointer to a virtual base could have another address.
  const auto* table = static_cast<const CMIDIRoutingTable*>(other.GetConstInterface(ClassId));
  return table && table->m_connections == m_connections;
}

// The content of the "connections" object.
class CMIDIRoutingTable::CConnectionsObject : public virtual Serialization::ISerializable {
 public:
  explicit CConnectionsObject(Connections& connections) noexcept : m_connections(connections) {}

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override {
    bool ok = stream.WriteInt("cCount", std::int32_t(m_connections.size()));
    std::int32_t position = 0;
    for (const MIDIConnection& c : m_connections)
      ok = stream.WriteObject(PositionKey(position++).text, c) && ok;
    return ok;
  }

  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override {
    const bool incremental = stream.GetStreamFlag();
    std::int32_t count = 0;
    if (!stream.ReadInt("cCount", count)) {
      if (!incremental) return false;
      count = std::int32_t(m_connections.size());
    }
    count = std::clamp(count, 0, kMaxConnections);
    bool ok = true;
    std::int32_t position = 0;
    // Entries are collected apart from the table because AddConnection sorts and removes, which
    // would shift the positions that the keys refer to.
    Connections read;
    for (auto it = m_connections.begin(); it != m_connections.end() && position < count; ++it, ++position) {
      // Starting from the stored entry lets a field that the stream lacks keep its present value.
      MIDIConnection c = *it;
      ok = stream.ReadObject(PositionKey(position).text, c) && ok;
      read.push_back(c);
    }
    // A full read stops here at the first failure, so a large count with few objects behind it
    // ends early; an incremental read goes on past missing positions.
    for (; position < count && (ok || incremental); ++position) {
      MIDIConnection c;
      ok = stream.ReadObject(PositionKey(position).text, c) && ok;
      read.push_back(c);
    }
    // Loaded connections go through the same checks as added ones.
    CMIDIRoutingTable checked;
    for (const MIDIConnection& c : read) ok = checked.AddConnection(c) && ok;
    // The swap takes place even when ok is false, so a read that reports failure can still have
    // changed the table.
    m_connections.swap(checked.m_connections);
    return ok || incremental;
  }

 private:
  Connections& m_connections;
};

bool CMIDIRoutingTable::SerializeTo(Serialization::IWriteDataStream& stream) const {
  CConnectionsObject object(const_cast<Connections&>(m_connections));
  return stream.WriteObject("connections", object);
}

bool CMIDIRoutingTable::DeSerializeFrom(const Serialization::IReadDataStream& stream) {
  CConnectionsObject object(m_connections);
  return stream.ReadObject("connections", object);
}

}  // namespace Wexel::Audio::MIDI
