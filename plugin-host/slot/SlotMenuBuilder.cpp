/*
 * Turns the state of one plug-in slot into a tree of menu items. Build decides which commands fit
 * a slot that is empty, assigned but not loaded, or loaded, and hands the larger groups to the Add
 * helpers, which append one finished submenu to the menu they are given. Ticks, labels and enabled
 * flags are read while building, so a menu shows the slot as it was then and must be built again
 * after a change. Commands run later, when the builder may be gone, so they capture pointers to
 * the action, its save action or a preset, and not the builder.
 */
#include "plugin-host/slot/SlotMenuBuilder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "audio/dsp/MIDIRoutingTable.h"
#include "plugin-host/PluginActionSupport.h"
#include "plugin-host/slot/LoadAudioPluginAction.h"

namespace Wexel::Audio::PluginHost {

namespace {

using Item = CSlotMenuItem;

// The defaults give an enabled, unticked item; a toggle passes its current state as checked.
Item Command(const std::string& label, std::function<void()> command = {}, bool enabled = true,
             bool checked = false) {
  return {Item::kCommand, label, enabled, checked, std::move(command), {}};
}

// strcmp must not be given null, so a missing type id counts as no match.
bool Is(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

}  // namespace

CSlotMenuItem CSlotMenuBuilder::Build() const {
  Item menu = Item::Submenu("");
  // This test has to come first: constProperty is dereferenced just below and sampleRate in
  // AddOversampling, neither with another check.
  if (!m_slot.constProperty || !m_slot.sampleRate) return menu;
  CLoadAudioPluginAction* self = &m_action;
  const IAudioPluginPropertyValue* value = PluginValueOf(m_slot.constProperty);
  // Assigned and loaded are separate states. A value whose plug-in is not bound still gets an
  // editor entry, but as "More Info", and may get "Relocate...".
  const bool assigned = value != nullptr;
  Plugin::IAudioPlugin* plugin = m_slot.BoundPlugin();
  const bool loaded = plugin != nullptr;
  const char* type = m_slot.constProperty->GetValue().GetTypeId();
  const bool canPaste = m_action.CanPaste(false);
  const bool canPasteMap = m_action.CanPaste(true);
  auto& items = menu.items;
  // property can be null while constProperty is set. Such a slot gets none of these entries, nor
  // Cut, the load and paste commands or "Remove Plug-in".
  if (assigned && m_slot.property) {
    items.push_back(Command(
        !loaded                    ? "More Info"
        : m_action.IsEditorShown() ? "Hide Editor"
                                   : "Show Editor",
        [self] { self->ToggleEditor(); }, true));
    // The value's type id picks the flag for RelocatePlugin: false for a VST2 value, true for a
    // VST3 value. A value of another type gets no "Relocate..." entry.
    if (!loaded && Is(type, kVST2ValueClass))
      items.push_back(Command("Relocate...", [self] { self->RelocatePlugin(false); }));
    if (!loaded && Is(type, kVST3ValueClass))
      items.push_back(Command("Relocate...", [self] { self->RelocatePlugin(true); }));
    // Stays visible but disabled while nothing is loaded; testing loaded first keeps a null plugin
    // from being dereferenced for the tick.
    items.push_back(Command(
        "Bypass", [self] { self->ToggleBypass(); }, loaded,
        loaded && plugin->GetAudioProcessor().IsBypassed()));
  }
  if (loaded) {
    if (value) AddPresets(menu, *plugin);
    if (m_slot.property) items.push_back(Command("Cut", [self] { self->CutToClipboard(); }));
    if (m_slot.copyPaste) items.push_back(Command("Copy", [self] { self->CopyToClipboard(); }));
    if (auto* save = m_action.GetObjectSaveAction())
      items.push_back(Command("Save As...", [save] { save->Execute(); }));
    if (m_slot.showEditor) items.push_back(Command("Center Editor", [self] { self->CenterEditor(); }));
  }
  if (m_slot.property) {
    if (assigned) items.push_back(Item::Separator());
    // SelectMenu dereferences the shared directory menu, so it may be called only when there is
    // one. The item it returns binds that menu to this slot for as long as the item lives.
    if (m_action.GetDirectoryMenu()) items.push_back(m_action.GetObjectFiles().SelectMenu());
    items.push_back(Command("Load VST...", [self] { self->LoadVST(); }));
    items.push_back(Command("Load VST3...", [self] { self->LoadVST3(); }));
    if (m_slot.copyPaste) {
      items.push_back(Command(
          "Paste", [self] { self->Paste(); }, canPaste));
      if (m_slot.mapping)
        items.push_back(Command(
            "Paste with Map", [self] { self->PasteWithMap(); }, canPasteMap));
    }
    if (assigned) items.push_back(Command("Remove Plug-in", [self] { self->RemovePlugin(); }));
  }
  items.push_back(Item::Separator());
  if (loaded) {
    // The mapping and routing tables name a slot by its mappingIndex. At -1 the slot has no number
    // to look up, so these submenus are left out.
    if (m_slot.mapping && m_slot.mappingIndex != -1 && value) AddParamsMap(menu, *plugin);
    if (m_slot.midiRouting && m_slot.mappingIndex != -1) {
      if (!m_slot.midiInputs.empty()) AddMidiInput(menu);
      if (!m_slot.midiOutputs.empty()) AddMidiOutput(menu);
    }
    if (m_slot.property) items.push_back(Command("Audio I/O...", [self] { self->OpenIOWindow(); }));
    if (m_slot.property && value) AddOversampling(menu, *value);
    items.push_back(Item::Separator());
    if (m_slot.name && m_slot.customName)
      items.push_back(Command("Rename...", [self] { self->RenamePlugin(); }));
  }
  // Added outside the loaded block, so an empty slot offers it too.
  items.push_back(Command(
      "Track Undo", [self] { self->ToggleTrackUndo(); }, true, m_action.IsTrackingUndo()));
  return menu;
}

void CSlotMenuBuilder::AddPresets(CSlotMenuItem& menu, Plugin::IAudioPlugin& plugin) const {
  CLoadAudioPluginAction* self = &m_action;
  Item presets = Item::Submenu("Presets");
  if (plugin.GetPresetFileLoader())
    presets.items.push_back(Command("Load Preset...", [self] { self->LoadPresetFile(); }));
  if (plugin.GetPresetFileSaver())
    presets.items.push_back(Command("Save Preset As...", [self] { self->SavePresetFileAs(); }));
  // Taken before the separator goes in, so it tells whether a file command exists. The separator
  // is needed only between file commands and at least one preset.
  const bool fileItems = !presets.items.empty();
  Plugin::IPresets& list = plugin.GetPresets();
  if (fileItems && list.GetCount() > 0) presets.items.push_back(Item::Separator());
  CGroupedList entries(presets, std::size_t(list.GetCount()));
  for (int i = 0; i < list.GetCount(); ++i) {
    // The command keeps the preset's address, so the plug-in's preset list must outlive the menu.
    Plugin::IPreset* preset = &list.GetAt(i);
    entries.Append(Command(preset->GetName(), [preset] { preset->Load(); }));
  }
  // With no presets and no file commands the submenu is still added, but disabled.
  presets.enabled = list.GetCount() > 0 || fileItems;
  menu.items.push_back(std::move(presets));
}

void CSlotMenuBuilder::AddParamsMap(CSlotMenuItem& menu, Plugin::IAudioPlugin& plugin) const {
  CLoadAudioPluginAction* self = &m_action;
  const Plugin::IConstParamList& params = plugin.GetAudioProcessor().GetConstParams();
  // Holds for each parameter the index of the control mapped to it, or -1 for none. Filling it
  // once saves a search of the whole table for every parameter.
  std::vector<std::int32_t> mappedTo(std::size_t(params.GetCount()), -1);
  bool anyMapped = false;
  if (const CParamsMappingTable* table = m_slot.CurrentTable()) {
    for (std::int32_t c = 0; c < table->GetCount(); ++c) {
      for (const auto& pair : table->GetAt(c).pairs) {
        // Skips pairs that belong to other slots and parameter indexes outside this plug-in's
        // list, which would subscript mappedTo out of bounds.
        if (pair.pluginPropIndex != m_slot.mappingIndex || pair.paramIndex < 0 ||
            pair.paramIndex >= params.GetCount())
          continue;
        std::int32_t& slot = mappedTo[std::size_t(pair.paramIndex)];
        // The first control wins when several share a parameter: if controls 2 and 5 both map
        // parameter 1, mappedTo[1] stays 2.
        if (slot < 0) slot = c;
        anyMapped = true;
      }
    }
  }
  Item map = Item::Submenu("Params Map");
  map.items.push_back(Command("Map All Params", [self] { self->MapAllParams(); }));
  // The label and tick show the mode at build time, but the command reads the mode again when it
  // runs and flips whatever it finds then.
  map.items.push_back(Command(
      m_action.IsLearnMode() ? "Learn Mode (On)" : "Learn Mode (Off)",
      [self] { self->SetLearnMode(!self->IsLearnMode()); }, true, m_action.IsLearnMode()));
  map.items.push_back(Command("Reset All Assignments", [self] { self->AssignParameterCommand(-1); }));
  map.items.push_back(Item::Separator());
  CGroupedList entries(map, std::size_t(params.GetCount()));
  for (std::int32_t p = 0; p < params.GetCount(); ++p) {
    const char* name = params.GetAt(p).GetInfo().GetName();
    std::string label = name ? name : "";
    const std::int32_t c = mappedTo[std::size_t(p)];
    // A parameter "Cutoff" mapped to control 2 reads "Cutoff (Knob 3)" if that control exists and
    // is named "Knob 3", and "Cutoff (Assign # 2)" if the slot has no such control. A control
    // without a name gives empty brackets.
    if (c >= 0) {
      const DataModel::ICaptureParam* control = m_slot.Control(std::size_t(c));
      const char* controlName = control ? control->GetInfo().GetName() : nullptr;
      label += control ? " (" + std::string(controlName ? controlName : "") + ")"
                       : " (Assign # " + std::to_string(c) + ")";
    }
    entries.Append(Command(
        label, [self, p] { self->AssignParameterCommand(p); }, true, c >= 0));
  }
  map.enabled = params.GetCount() > 0;
  map.checked = anyMapped;
  menu.items.push_back(std::move(map));
}

void CSlotMenuBuilder::AddMidiInput(CSlotMenuItem& menu) const {
  const auto* table = static_cast<const MIDI::CMIDIRoutingTable*>(
      m_slot.midiRouting->GetValue().GetConstInterface(MIDI::CMIDIRoutingTable::ClassId));
  const std::size_t ports = m_slot.midiInputs.size();
  // Each port has 17 flags: index 0 for a connection on all channels, 1 to 16 for single channels.
  // The channel number can then be used as the subscript unchanged.
  std::vector<std::vector<bool>> channels(ports, std::vector<bool>(17, false));
  std::vector<bool> connected(ports, false);
  bool any = false;
  // If the property's value offers no routing table, nothing counts as connected and "None" is
  // ticked.
  if (table) {
    for (const auto& c : table->GetConnections()) {
      // Keeps connections that end at this slot; the range checks keep both subscripts below
      // within bounds.
      if (c.m_destinationType != kRoutingPluginKind || c.m_destinationIndex != m_slot.mappingIndex ||
          c.m_sourceIndex < 0 || std::size_t(c.m_sourceIndex) >= ports || c.m_channel < 0 || c.m_channel > 16)
        continue;
      connected[std::size_t(c.m_sourceIndex)] = true;
      channels[std::size_t(c.m_sourceIndex)][std::size_t(c.m_channel)] = true;
      any = true;
    }
  }
  // True when no port is left unconnected, whatever the channel: with two ports, {true, false}
  // leaves "All Inputs" unticked.
  const bool all = std::find(connected.begin(), connected.end(), false) == connected.end();
  CLoadAudioPluginAction* self = &m_action;
  Item input = Item::Submenu("MIDI Input");
  input.items.push_back(Command(
      "None", [self] { self->DisconnectMidiInput(-1, 0); }, true, !any));
  input.items.push_back(Command(
      "All Inputs", [self] { self->ConnectMidiInput(-1, 0); }, true, all));
  input.items.push_back(Item::Separator());
  for (std::size_t p = 0; p < ports; ++p) {
    Item port = Item::Submenu(m_slot.midiInputs[p]);
    const auto index = std::int32_t(p);
    port.items.push_back(Command(
        "None", [self, index] { self->DisconnectMidiInput(index, 0); }, true, !connected[p]));
    // Ticked only for a connection stored with channel 0. Such a connection does not tick the
    // sixteen single channels below.
    port.items.push_back(Command(
        "All Channels", [self, index] { self->ConnectMidiInput(index, 0); }, true, channels[p][0]));
    port.items.push_back(Item::Separator());
    for (int channel = 1; channel <= 16; ++channel) {
      char label[24];
      std::snprintf(label, sizeof label, "Channel %d", channel);
      // The state is copied into the command, so a click does the opposite of what the menu
      // showed, even if the routing changed in between.
      const bool on = channels[p][std::size_t(channel)];
      port.items.push_back(Command(
          label,
          [self, index, channel, on] {
            if (on)
              self->DisconnectMidiInput(index, channel);
            else
              self->ConnectMidiInput(index, channel);
          },
          true, on));
    }
    port.checked = connected[p];
    input.items.push_back(std::move(port));
  }
  input.checked = any;
  menu.items.push_back(std::move(input));
}

void CSlotMenuBuilder::AddMidiOutput(CSlotMenuItem& menu) const {
  const auto* table = static_cast<const MIDI::CMIDIRoutingTable*>(
      m_slot.midiRouting->GetValue().GetConstInterface(MIDI::CMIDIRoutingTable::ClassId));
  const std::size_t ports = m_slot.midiOutputs.size();
  std::vector<bool> connected(ports, false);
  bool any = false;
  if (table) {
    for (const auto& c : table->GetConnections()) {
      // The mirror of the input case: the slot is now the source and the port the destination.
      // Channels are not looked at, since outputs are listed by port alone.
      if (c.m_sourceType != kRoutingPluginKind || c.m_sourceIndex != m_slot.mappingIndex ||
          c.m_destinationIndex < 0 || std::size_t(c.m_destinationIndex) >= ports)
        continue;
      connected[std::size_t(c.m_destinationIndex)] = true;
      any = true;
    }
  }
  const bool all = std::find(connected.begin(), connected.end(), false) == connected.end();
  CLoadAudioPluginAction* self = &m_action;
  Item output = Item::Submenu("MIDI Output");
  output.items.push_back(Command(
      "None", [self] { self->DisconnectMidiOutput(-1); }, true, !any));
  output.items.push_back(Command(
      "All Outputs", [self] { self->ConnectMidiOutput(-1); }, true, all));
  output.items.push_back(Item::Separator());
  for (std::size_t p = 0; p < ports; ++p) {
    const auto index = std::int32_t(p);
    const bool on = connected[p];
    // As with the input channels, the direction of the toggle is fixed when the menu is built.
    const auto toggle = [self, index, on] {
      if (on)
        self->DisconnectMidiOutput(index);
      else
        self->ConnectMidiOutput(index);
    };
    output.items.push_back(Command(m_slot.midiOutputs[p], toggle, true, on));
  }
  output.checked = any;
  menu.items.push_back(std::move(output));
}

void CSlotMenuBuilder::AddOversampling(CSlotMenuItem& menu, const IAudioPluginPropertyValue& value) const {
  const double rate = m_slot.sampleRate->GetValue();
  const double ratio = value.GetOversamplingRatio();
  CLoadAudioPluginAction* self = &m_action;
  Item over = Item::Submenu("Oversampling");
  const struct {
    const char* format;
    double ratio;
  } ratios[] = {{"None (%.0f Hz)", 1},
                {"2x (%.0f Hz)", 2},
                {"4x (%.0f Hz)", 4},
                {"8x (%.0f Hz)", 8},
                {"16x (%.0f Hz)", 16}};
  for (const auto& row : ratios) {
    char label[64];
    // Each label shows the resulting rate: at 44100 Hz the 4x row reads "4x (176400 Hz)".
    std::snprintf(label, sizeof label, row.format, rate * row.ratio);
    const double r = row.ratio;
    // An exact comparison works because the ratios are small powers of two, which a double holds
    // exactly. A stored ratio outside the table ticks no row, yet still ticks the submenu.
    over.items.push_back(Command(
        label, [self, r] { self->SetOversamplingRatio(r); }, true, ratio == r));
  }
  over.items.push_back(Item::Separator());
  // The position in this array is the quality number passed to the action and compared with the
  // value, so the order must not change.
  const char* qualities[] = {"Fast Oversampling", "Normal Quality", "Best Quality"};
  for (int q = 0; q < 3; ++q)
    over.items.push_back(Command(
        qualities[q], [self, q] { self->SetOversamplingQuality(q); }, true,
        value.GetOversamplingQuality() == q));
  over.checked = ratio != 1.0;
  menu.items.push_back(std::move(over));
}

}  // namespace Wexel::Audio::PluginHost
