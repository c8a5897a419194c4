/*
 * Turns a processor I/O map into lists of texts with a selected entry, and turns chosen entries
 * back into map values. Entries sit one above the value they stand for, so entry 0 is the map's
 * -1: automatic for a count, none for a channel. The constructor takes the limits from the
 * processor once and fixes the number of rows; later edits change only the map and the texts and
 * selections derived from it. A new count rebuilds all lists, while a new channel updates just its
 * own row.
 */
#include "plugin-host/AudioPluginIOEditor.h"

#include <cstdio>

namespace Wexel::Audio::PluginHost {

namespace {

std::string Format(const char* format, std::int32_t value) {
  char text[48];
  std::snprintf(text, sizeof text, format, int(value));
  return text;
}

}  // namespace

CAudioPluginIOEditor::CAudioPluginIOEditor(DSP::CProcessorIOMap& map, Plugin::IAudioProcessor& processor,
                                           std::int32_t hostInputs, std::int32_t hostOutputs)
    : m_map(map) {
  m_sides[kInputs].maximum = processor.GetProcessInfo().GetInputs().GetCount();
  m_sides[kOutputs].maximum = processor.GetProcessInfo().GetOutputs().GetCount();
  m_sides[kInputs].current = processor.GetCurrentIOConfiguration().GetInputs().GetCount();
  m_sides[kOutputs].current = processor.GetCurrentIOConfiguration().GetOutputs().GetCount();
  m_sides[kInputs].hostChannels = hostInputs;
  m_sides[kOutputs].hostChannels = hostOutputs;
  for (Side side : {kInputs, kOutputs}) {
    // There is one row for each channel the plug-in can have, whatever the current count, so row
    // indices stay valid when the count changes. A negative maximum gives no rows.
    m_sides[side].rows.resize(std::size_t(std::max(0, m_sides[side].maximum)));
    FillCountEntries(side);
  }
  Refill();
}

std::int32_t CAudioPluginIOEditor::Count(Side side) const {
  return side == kInputs ? m_map.GetInputsCount() : m_map.GetOutputsCount();
}

std::int32_t CAudioPluginIOEditor::Channel(Side side, std::int32_t row) const {
  return side == kInputs ? m_map.GetInputChannel(row) : m_map.GetOutputChannel(row);
}

void CAudioPluginIOEditor::FillCountEntries(Side side) {
  SideState& s = m_sides[side];
  const char* many = side == kInputs ? "%d Inputs" : "%d Outputs";
  const char* one = side == kInputs ? "1 Input" : "1 Output";
  s.countEntries.clear();
  // The current count is shown only while the map is automatic: with 2 current channels the entry
  // reads "Automatic (2)", and after a fixed choice plain "Automatic".
  s.countEntries.push_back(Count(side) < 0 ? Format("Automatic (%d)", s.current) : "Automatic");
  for (std::int32_t n = 0; n <= s.maximum; ++n) s.countEntries.push_back(n == 1 ? one : Format(many, n));
}

std::int32_t CAudioPluginIOEditor::GetCountSelection(Side side) const {
  const std::int32_t count = Count(side);
  return count < 0 ? 0 : count + 1;
}

// Entry 3 stores the count 2 and entry 0 stores -1. The map must change before FillCountEntries,
// whose first text depends on the stored count.
void CAudioPluginIOEditor::ChooseCount(Side side, std::int32_t entry) {
  if (entry < 0 || entry >= std::int32_t(m_sides[side].countEntries.size())) return;
  if (side == kInputs)
    m_map.SetInputsCount(entry - 1);
  else
    m_map.SetOutputsCount(entry - 1);
  FillCountEntries(side);
  Refill();
}

void CAudioPluginIOEditor::ChooseChannel(Side side, std::int32_t row, std::int32_t entry) {
  if (m_refreshing || row < 0 || row >= GetRowCount(side)) return;
  if (side == kInputs)
    m_map.SetInputChannel(row, entry - 1);
  else
    m_map.SetOutputChannel(row, entry - 1);
  m_sides[side].rows[std::size_t(row)].selection = entry;
}

// An automatic count is negative, so neither the heading nor a row is displayed then; a count of 0
// hides them too.
bool CAudioPluginIOEditor::IsHeadingDisplayed(Side side) const { return Count(side) > 0; }

bool CAudioPluginIOEditor::IsRowDisplayed(Side side, std::int32_t row) const { return row < Count(side); }

void CAudioPluginIOEditor::Refill() {
  m_refreshing = true;
  for (Side side : {kInputs, kOutputs}) {
    SideState& s = m_sides[side];
    for (std::size_t i = 0; i < s.rows.size(); ++i) {
      Row& row = s.rows[i];
      row.entries = {"None"};
      for (std::int32_t c = 1; c <= s.hostChannels; ++c) row.entries.push_back(Format("Channel %d", c));
      const std::int32_t entry = Channel(side, std::int32_t(i)) + 1;
      // A stored channel beyond the host's shows as "None" while the map keeps it: with 2 host
      // channels there are 3 entries, so stored channel 5 gives entry 6 and falls back to 0.
      row.selection = entry < std::int32_t(row.entries.size()) ? entry : 0;
    }
  }
  m_refreshing = false;
}

std::string CAudioPluginIOEditor::RowLabel(std::int32_t row) { return Format("%02d.", row + 1); }

}  // namespace Wexel::Audio::PluginHost
