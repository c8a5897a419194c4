// Which MIDI sources feed which MIDI destinations, optionally per channel: a custom
// property value that is copied, compared, saved with the state and recreated by
// class identifier.
#pragma once

#include <cstdint>
#include <list>

#include "math/DynamicPropertyValue.h"
#include "serialization/DataStream.h"

namespace Wexel::Audio::MIDI {

class CMIDIRoutingTable : public virtual DataModel::Objects::IDynamicPropertyValue {
 public:
  static constexpr char ClassId[] = "{8AEA2701-2745-4DF5-A676-A38410DC2723}";
  // A bound on stored connections, so that a damaged state cannot ask for millions.
  static constexpr std::int32_t kMaxConnections = 16384;

  // One route (source type and index to destination type and index) on one MIDI
  // channel, or on all channels with channel 0. Types and indices are the user's.
  class MIDIConnection : public virtual Serialization::ISerializable {
   public:
    MIDIConnection(std::int32_t sourceType = -1, std::int32_t sourceIndex = -1,
                   std::int32_t destinationType = -1, std::int32_t destinationIndex = -1,
                   std::int32_t channel = 0) noexcept
        : m_sourceType(sourceType),
          m_sourceIndex(sourceIndex),
          m_destinationType(destinationType),
          m_destinationIndex(destinationIndex),
          m_channel(channel) {}
    MIDIConnection(const MIDIConnection& other) noexcept = default;
    MIDIConnection& operator=(const MIDIConnection& other) noexcept = default;

    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    // A missing key keeps its field; true when all five were found.
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

    bool operator==(const MIDIConnection& other) const noexcept;
    // Source type, source index, destination type, destination index, channel.
    bool operator<(const MIDIConnection& other) const noexcept;
    bool SameRoute(const MIDIConnection& other) const noexcept;
    bool IsValid() const noexcept;

    std::int32_t m_sourceType;
    std::int32_t m_sourceIndex;
    std::int32_t m_destinationType;
    std::int32_t m_destinationIndex;
    std::int32_t m_channel;
  };

  using Connections = std::list<MIDIConnection>;

  CMIDIRoutingTable() = default;
  CMIDIRoutingTable(const CMIDIRoutingTable& other) = default;
  CMIDIRoutingTable& operator=(const CMIDIRoutingTable& other) = default;

  // Refuses negative fields and duplicates. A single-channel connection replaces the
  // all-channels one of its route; an all-channels connection replaces every
  // connection of its route. The list stays sorted.
  bool AddConnection(const MIDIConnection& connection);
  // Removes what matches: -1 in a route field and 0 as channel match anything.
  bool RemoveConnections(const MIDIConnection& pattern);
  const Connections& GetConnections() const noexcept { return m_connections; }

  const void* GetConstInterface(const char* interfaceId) const override;
  void* GetInterface(const char* interfaceId) override;
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  // Reads the "connections" object. The count is capped at kMaxConnections and every
  // connection read is checked as AddConnection checks it; refused ones are dropped
  // and make the read fail.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;
  const char* GetTypeId() const override { return ClassId; }
  DataModel::Objects::IDynamicPropertyValue* Clone() const override { return new CMIDIRoutingTable(*this); }
  bool Equals(const DataModel::Objects::IDynamicPropertyValue& other) const override;

 private:
  class CConnectionsObject;

  Connections m_connections;
};

}  // namespace Wexel::Audio::MIDI
