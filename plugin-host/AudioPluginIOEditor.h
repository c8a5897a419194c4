// What the I/O window of a hosted plug-in shows and does, without a window: the count lists, one
// channel list per possible hosted input and output, which of them are displayed, and the edits
// the user's choices make in the map (the caller's copy) at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plugin-host/ProcessorIOMap.h"
#include "plugin/AudioPlugin.h"

namespace Wexel::Audio::PluginHost {

class CAudioPluginIOEditor {
 public:
  enum Side { kInputs = 0, kOutputs = 1 };

  // map: edited in place, borrowed; hostInputs and hostOutputs: the channels the rows offer.
  CAudioPluginIOEditor(DSP::CProcessorIOMap& map, Plugin::IAudioProcessor& processor, std::int32_t hostInputs,
                       std::int32_t hostOutputs);

  // "Automatic (n)" or "Automatic", then "0 Inputs", "1 Input", "2 Inputs", ...
  const std::vector<std::string>& GetCountEntries(Side side) const { return m_sides[side].countEntries; }
  // Entry k stands for the count k - 1.
  std::int32_t GetCountSelection(Side side) const;
  void ChooseCount(Side side, std::int32_t entry);

  std::int32_t GetRowCount(Side side) const { return std::int32_t(m_sides[side].rows.size()); }
  // "None", then "Channel 1" ... "Channel n".
  const std::vector<std::string>& GetRowEntries(Side side, std::int32_t row) const {
    return m_sides[side].rows[std::size_t(row)].entries;
  }
  std::int32_t GetRowSelection(Side side, std::int32_t row) const {
    return m_sides[side].rows[std::size_t(row)].selection;
  }
  // Entry 0 stores no channel (-1); ignored while the lists are refilled.
  void ChooseChannel(Side side, std::int32_t row, std::int32_t entry);
  bool IsHeadingDisplayed(Side side) const;
  bool IsRowDisplayed(Side side, std::int32_t row) const;

  void SetMute(bool mute) { m_map.SetMuteUnusedChannels(mute); }
  bool GetMute() const { return m_map.GetMuteUnusedChannels(); }

  // The row texts "01.", "02.", ...
  static std::string RowLabel(std::int32_t row);

 private:
  struct Row {
    std::vector<std::string> entries;
    std::int32_t selection = 0;
  };
  struct SideState {
    std::int32_t maximum = 0, current = 0, hostChannels = 0;
    std::vector<std::string> countEntries;
    std::vector<Row> rows;
  };
  std::int32_t Count(Side side) const;
  std::int32_t Channel(Side side, std::int32_t row) const;
  void FillCountEntries(Side side);
  // Refills every row list from the map; never writes into it.
  void Refill();

  DSP::CProcessorIOMap& m_map;
  SideState m_sides[2];
  bool m_refreshing = false;
};

}  // namespace Wexel::Audio::PluginHost
