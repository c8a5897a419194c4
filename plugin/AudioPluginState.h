// The plug-in state of one instance: one keyed format for the host's chunk, the undo history,
// presets and the user's default preset, told apart by the stream's "ApplicativeContext". A
// state is checked whole before anything of it is applied: a refused one leaves the instance
// as it was.
#pragma once

#include <atomic>
#include <cstddef>

#include "plugin/AudioPluginPresets.h"
#include "serialization/DataStream.h"
#include "serialization/HistoryManager.h"

namespace Wexel::Audio::Plugin {

// The longest state text a restore takes from a host's chunk, in every format: a bound on
// outside input (a damaged length, a hostile chunk), far above what a save writes even with a
// hosted plug-in's chunk of hundreds of megabytes inside. Saves have no bound of their own.
inline constexpr std::size_t kMaxStateTextBytes = std::size_t(1) << 30;

class CAudioPluginState : public CAudioPluginPresets {
 public:
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;
  // The host state: nothing written (and success) when state saving is off.
  bool WritePluginState(Serialization::IWriteDataStream& stream) const;
  bool ReadPluginState(const Serialization::IReadDataStream& stream) { return DeSerializeFrom(stream); }
  bool IsReadingState() const noexcept { return m_readingState.load(); }
  Serialization::CIncrementalHistoryManager& GetHistory() noexcept { return m_history; }

 protected:
  CAudioPluginState(const PluginDescription& description, IStaticSettings* settings, const char* formatName);

 private:
  void WriteMIDISettings(Serialization::IWriteDataStream& stream, bool& ok) const;
  void ReadMIDISettings(const Serialization::IReadDataStream& stream);
  bool IsAcceptableState(const Serialization::IReadDataStream& stream) const;
  bool AreSettingsAcceptable(const Serialization::IReadDataStream& stream) const;
  // The load itself, between the GUI object's begin and end of a state load.
  bool ReadAcceptedState(const Serialization::IReadDataStream& stream);

  Serialization::CIncrementalHistoryManager m_history;
  std::atomic<bool> m_readingState{false};
};

}  // namespace Wexel::Audio::Plugin
