// Building a slot's menu from the action's state: the fixed items, the presets, the mapping,
// the MIDI routing and the oversampling submenus.
#include <cstdio>
#include <cstring>

#include "audio/dsp/MIDIRoutingTable.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "plugin-host/LoadAudioPluginAction.h"

namespace Wexel::Audio::PluginHost {

namespace {

using Item = CSlotMenuItem;

// The braces fill the item by position, so their order must follow the member order of
// CSlotMenuItem. The last pair leaves the list of child items empty.
Item Command(const std::string& label, std::function<void()> command = {}, bool enabled = true,
             bool checked = false) {
  return {Item::kCommand, label, enabled, checked, std::move(command), {}};
}

// Null equals nothing here, not even another null, so a value without a type identifier gets no
// format-specific items.
bool Is(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

}  // namespace

// The parameter, when there is one, outranks the window. It can therefore report an editor as
// shown while no window exists, for instance after the skin was closed, which is how the editor
// can come back with it.
bool CLoadAudioPluginAction::IsEditorShown() const {
  if (m_showEditor) return m_showEditor->GetValue() != 0.0;
  return m_editorWindow && m_editorWindow->IsCreated();
}

void CLoadAudioPluginAction::ToggleBypass() {
  Plugin::IAudioPlugin* plugin = GetBoundPlugin();
  if (!plugin) return;
  // The current state is read from the processor, not from the parameter. With a bypass parameter
  // only that is written, and the processor is left to whatever follows the parameter.
  const bool on = !plugin->GetAudioProcessor().IsBypassed();
  if (m_bypass)
    SetInGesture(*m_bypass, on ? 1.0 : 0.0);
  else
    plugin->GetAudioProcessor().SetBypass(on);
}

void CLoadAudioPluginAction::ToggleTrackUndo() {
  // The member is the state the menu shows, and the parameter is optional. Flipping the member
  // first lets anything that reacts to the gesture see the new state.
  m_trackUndoOn = !m_trackUndoOn;
  if (m_trackUndo) SetInGesture(*m_trackUndo, m_trackUndoOn ? 1.0 : 0.0);
}

// The GUI lock is not held while the menu runs its loop: a host thread saving the state would
// wait for the user. The commands that change the slot take it themselves.
void CLoadAudioPluginAction::Execute() {
  if (!m_widget) return;
  GUI::CPopupMenu menu;
  // Kept until the pop-up returns: the shared "Select" menu is bound to this slot meanwhile.
  const CSlotMenuItem items = BuildMenu();
  FillMenu(menu, items);
  // Stored before the pop-up runs because Rename opens its dialog at this point.
  m_menuPosition = GUI::GetNativeCursorPosition();
  menu.PopupForWidget(m_widget, m_menuPosition);
}

// Builds a snapshot of the slot: labels, ticks and the values captured by the commands are fixed
// here, so a fresh menu is needed for each pop-up. Two conditions steer it. "Assigned" means the
// property holds a plug-in value, "loaded" that a plug-in is bound; assigned but not loaded offers
// "More Info" and, for VST2 and VST3, "Relocate...". Items that replace the value also need the
// writable m_property.
CSlotMenuItem CLoadAudioPluginAction::BuildMenu() const {
  Item menu = Item::Submenu("");
  // AddOversampling reads the sample rate without a test of its own, so the menu stays empty
  // without that parameter.
  if (!m_constProperty || !m_sampleRate) return menu;
  // Building is const but the commands change the slot when they run later, so they capture a
  // non-const pointer. The action must outlive the menu.
  auto* self = const_cast<CLoadAudioPluginAction*>(this);
  const IAudioPluginPropertyValue* value = PluginValueOf(m_constProperty);
  const bool assigned = value != nullptr;
  Plugin::IAudioPlugin* plugin = GetBoundPlugin();
  const bool loaded = plugin != nullptr;
  const char* type = m_constProperty->GetValue().GetTypeId();
  const bool canPaste =
      m_clipboard && m_clipboard->HasObject(IAudioPluginPropertyValue::InterfaceId, nullptr);
  // Tested through canPaste first, which also rules out a null clipboard.
  const bool canPasteMap = canPaste && m_clipboard->HasObject(nullptr, "PluginParamsMap");
  auto& items = menu.items;
  if (assigned && m_property) {
    items.push_back(Command(
        !loaded           ? "More Info"
        : IsEditorShown() ? "Hide Editor"
                          : "Show Editor",
        [self] { self->ToggleEditor(); }, true));
    if (!loaded && Is(type, kVST2ValueClass))
      items.push_back(Command("Relocate...", [self] { self->RelocatePlugin(false); }));
    if (!loaded && Is(type, kVST3ValueClass))
      items.push_back(Command("Relocate...", [self] { self->RelocatePlugin(true); }));
    // The "loaded &&" in the tick must come first, as plugin is null when nothing is bound.
    items.push_back(Command(
        "Bypass", [self] { self->ToggleBypass(); }, loaded,
        loaded && plugin->GetAudioProcessor().IsBypassed()));
  }
  if (loaded) {
    if (value) AddPresets(menu, *plugin);
    if (m_property) items.push_back(Command("Cut", [self] { self->CutToClipboard(); }));
    if (m_copyPaste) items.push_back(Command("Copy", [self] { self->CopyToClipboard(); }));
    // Captures the raw pointer, so m_objectSave must not be replaced while the menu is open.
    if (m_objectSave)
      items.push_back(Command("Save As...", [save = m_objectSave.get()] { save->Execute(); }));
    if (m_showEditor) items.push_back(Command("Center Editor", [self] { self->CenterEditor(); }));
  }
  if (m_property) {
    if (assigned) items.push_back(Item::Separator());
    if (m_directoryMenu) items.push_back(SelectMenu());
    items.push_back(Command("Load VST...", [self] { self->LoadVST(); }));
    items.push_back(Command("Load VST3...", [self] { self->LoadVST3(); }));
    if (m_copyPaste) {
      items.push_back(Command(
          "Paste", [self] { self->Paste(); }, canPaste));
      if (m_mapping)
        items.push_back(Command(
            "Paste with Map", [self] { self->PasteWithMap(); }, canPasteMap));
    }
    if (assigned) items.push_back(Command("Remove Plug-in", [self] { self->RemovePlugin(); }));
  }
  items.push_back(Item::Separator());
  if (loaded) {
    // The mapping and routing tables identify the slot by its index, so both parts are left out at
    // -1.
    if (m_mapping && m_mappingIndex != -1 && value) AddParamsMap(menu, *plugin);
    if (m_midiRouting && m_mappingIndex != -1) {
      // The tests for empty port lists also matter inside the builders, where a search over no
      // ports would report all of them as connected.
      if (!m_midiInputs.empty()) AddMidiInput(menu);
      if (!m_midiOutputs.empty()) AddMidiOutput(menu);
    }
    if (m_property) items.push_back(Command("Audio I/O...", [self] { self->OpenIOWindow(); }));
    if (m_property && value) AddOversampling(menu, *value);
    items.push_back(Item::Separator());
    if (m_name && m_customName) items.push_back(Command("Rename...", [self] { self->RenamePlugin(); }));
  }
  items.push_back(Command(
      "Track Undo", [self] { self->ToggleTrackUndo(); }, true, m_trackUndoOn));
  return menu;
}

void CLoadAudioPluginAction::AddPresets(CSlotMenuItem& menu, Plugin::IAudioPlugin& plugin) const {
  auto* self = const_cast<CLoadAudioPluginAction*>(this);
  Item presets = Item::Submenu("Presets");
  if (plugin.GetPresetFileLoader())
    presets.items.push_back(Command("Load Preset...", [self] { self->LoadPresetFile(); }));
  if (plugin.GetPresetFileSaver())
    presets.items.push_back(Command("Save Preset As...", [self] { self->SavePresetFileAs(); }));
  // Noted before presets are added, while a non-empty submenu still means that it holds a load or
  // save item.
  const bool fileItems = !presets.items.empty();
  Plugin::IPresets& list = plugin.GetPresets();
  if (fileItems && list.GetCount() > 0) presets.items.push_back(Item::Separator());
  CGroupedList entries(presets, std::size_t(list.GetCount()));
  for (int i = 0; i < list.GetCount(); ++i) {
    // The address is captured for a command that runs later, so the plug-in and its preset list
    // must stay in place until the menu is done.
    Plugin::IPreset* preset = &list.GetAt(i);
    entries.Append(Command(preset->GetName(), [preset] { preset->Load(); }));
  }
  // A plug-in with no presets but with a file loader keeps the submenu usable; with neither, it is
  // greyed out.
  presets.enabled = list.GetCount() > 0 || fileItems;
  menu.items.push_back(std::move(presets));
}

void CLoadAudioPluginAction::AddParamsMap(CSlotMenuItem& menu, Plugin::IAudioPlugin& plugin) const {
  auto* self = const_cast<CLoadAudioPluginAction*>(this);
  const Plugin::IConstParamList& params = plugin.GetAudioProcessor().GetConstParams();
  // The table runs from controls to parameters, while the menu needs the reverse: for each
  // parameter, the control mapped to it, or -1.
  std::vector<std::int32_t> mappedTo(std::size_t(params.GetCount()), -1);
  bool anyMapped = false;
  if (const CParamsMappingTable* table = CurrentTable()) {
    for (std::int32_t c = 0; c < table->GetCount(); ++c) {
      for (const auto& pair : table->GetAt(c).pairs) {
        // Pairs of other slots are skipped, and so are parameter numbers this plug-in doesn't
        // have, since the number indexes mappedTo below.
        if (pair.pluginPropIndex != m_mappingIndex || pair.paramIndex < 0 ||
            pair.paramIndex >= params.GetCount())
          continue;
        std::int32_t& slot = mappedTo[std::size_t(pair.paramIndex)];
        // The lowest control wins: if controls 2 and 5 both drive parameter 7, c reaches 2 first
        // and mappedTo[7] stays 2.
        if (slot < 0) slot = c;
        anyMapped = true;
      }
    }
  }
  Item map = Item::Submenu("Params Map");
  map.items.push_back(Command("Map All Params", [self] { self->MapAllParams(); }));
  map.items.push_back(Command(
      m_learnMode ? "Learn Mode (On)" : "Learn Mode (Off)",
      [self] { self->SetLearnMode(!self->IsLearnMode()); }, true, m_learnMode));
  map.items.push_back(Command("Reset All Assignments", [self] { self->AssignParameterCommand(-1); }));
  map.items.push_back(Item::Separator());
  CGroupedList entries(map, std::size_t(params.GetCount()));
  for (std::int32_t p = 0; p < params.GetCount(); ++p) {
    const char* name = params.GetAt(p).GetInfo().GetName();
    std::string label = name ? name : "";
    const std::int32_t c = mappedTo[std::size_t(p)];
    if (c >= 0) {
      const DataModel::ICaptureParam* control = Control(std::size_t(c));
      const char* controlName = control ? control->GetInfo().GetName() : nullptr;
      // A parameter "Cutoff" mapped to a control named "Knob" reads "Cutoff (Knob)". If the table
      // names control 3 but the slot has no such control, it reads "Cutoff (Assign # 3)".
      label += control ? " (" + std::string(controlName ? controlName : "") + ")"
                       : " (Assign # " + std::to_string(c) + ")";
    }
    entries.Append(Command(
        label, [self, p] { self->AssignParameterCommand(p); }, true, c >= 0));
  }
  // Without parameters the whole submenu is disabled, its learn and reset items included.
  map.enabled = params.GetCount() > 0;
  map.checked = anyMapped;
  menu.items.push_back(std::move(map));
}

void CLoadAudioPluginAction::AddMidiInput(CSlotMenuItem& menu) const {
  const auto* table = static_cast<const MIDI::CMIDIRoutingTable*>(
      m_midiRouting->GetValue().GetConstInterface(MIDI::CMIDIRoutingTable::ClassId));
  const std::size_t ports = m_midiInputs.size();
  // Seventeen flags per port: 0 stands for all channels and 1 to 16 for the single ones, so a
  // channel number serves as the index unshifted.
  std::vector<std::vector<bool>> channels(ports, std::vector<bool>(17, false));
  std::vector<bool> connected(ports, false);
  bool any = false;
  if (table) {
    for (const auto& c : table->GetConnections()) {
      // Keeps the connections that end at this slot. The range tests protect the indexing below
      // from a table that names more ports than there are now or a channel outside 0 to 16.
      if (c.m_destinationType != kRoutingPluginKind || c.m_destinationIndex != m_mappingIndex ||
          c.m_sourceIndex < 0 || std::size_t(c.m_sourceIndex) >= ports || c.m_channel < 0 || c.m_channel > 16)
        continue;
      connected[std::size_t(c.m_sourceIndex)] = true;
      channels[std::size_t(c.m_sourceIndex)][std::size_t(c.m_channel)] = true;
      any = true;
    }
  }
  // A port counts as connected on any channel. With two ports, one on channel 3 and the other on
  // all channels, "All Inputs" is ticked.
  const bool all = std::find(connected.begin(), connected.end(), false) == connected.end();
  auto* self = const_cast<CLoadAudioPluginAction*>(this);
  Item input = Item::Submenu("MIDI Input");
  input.items.push_back(Command(
      "None", [self] { self->DisconnectMidiInput(-1, 0); }, true, !any));
  input.items.push_back(Command(
      "All Inputs", [self] { self->ConnectMidiInput(-1, 0); }, true, all));
  input.items.push_back(Item::Separator());
  for (std::size_t p = 0; p < ports; ++p) {
    Item port = Item::Submenu(m_midiInputs[p]);
    // A copy for the commands to capture by value, since they run after the loop has ended.
    const auto index = std::int32_t(p);
    port.items.push_back(Command(
        "None", [self, index] { self->DisconnectMidiInput(index, 0); }, true, !connected[p]));
    port.items.push_back(Command(
        "All Channels", [self, index] { self->ConnectMidiInput(index, 0); }, true, channels[p][0]));
    port.items.push_back(Item::Separator());
    // Ticks mirror the table entries literally: a connection stored with channel 0 ticks "All
    // Channels" and leaves these sixteen unticked.
    for (int channel = 1; channel <= 16; ++channel) {
      char label[24];
      std::snprintf(label, sizeof label, "Channel %d", channel);
      const bool on = channels[p][std::size_t(channel)];
      port.items.push_back(Command(
          label,
          [self, index, channel, on] {
            // Uses the state captured when the menu was built, so the command does the opposite of
            // the tick the user saw.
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

// The reverse of the input menu: the slot is the source and the ports are destinations. Channels
// are not told apart, so one connection on any channel ticks its port.
void CLoadAudioPluginAction::AddMidiOutput(CSlotMenuItem& menu) const {
  const auto* table = static_cast<const MIDI::CMIDIRoutingTable*>(
      m_midiRouting->GetValue().GetConstInterface(MIDI::CMIDIRoutingTable::ClassId));
  const std::size_t ports = m_midiOutputs.size();
  std::vector<bool> connected(ports, false);
  bool any = false;
  if (table) {
    for (const auto& c : table->GetConnections()) {
      if (c.m_sourceType != kRoutingPluginKind || c.m_sourceIndex != m_mappingIndex ||
          c.m_destinationIndex < 0 || std::size_t(c.m_destinationIndex) >= ports)
        continue;
      connected[std::size_t(c.m_destinationIndex)] = true;
      any = true;
    }
  }
  const bool all = std::find(connected.begin(), connected.end(), false) == connected.end();
  auto* self = const_cast<CLoadAudioPluginAction*>(this);
  Item output = Item::Submenu("MIDI Output");
  output.items.push_back(Command(
      "None", [self] { self->DisconnectMidiOutput(-1); }, true, !any));
  output.items.push_back(Command(
      "All Outputs", [self] { self->ConnectMidiOutput(-1); }, true, all));
  output.items.push_back(Item::Separator());
  for (std::size_t p = 0; p < ports; ++p) {
    const auto index = std::int32_t(p);
    const bool on = connected[p];
    // Captures index and on by value because both belong to a single pass of the loop.
    const auto toggle = [self, index, on] {
      if (on)
        self->DisconnectMidiOutput(index);
      else
        self->ConnectMidiOutput(index);
    };
    output.items.push_back(Command(m_midiOutputs[p], toggle, true, on));
  }
  output.checked = any;
  menu.items.push_back(std::move(output));
}

// The submenu lists the rates the plug-in would run at, worked out from the current sample rate,
// followed by the three qualities. Ratio and quality are set independently.
void CLoadAudioPluginAction::AddOversampling(CSlotMenuItem& menu,
                                             const IAudioPluginPropertyValue& value) const {
  const double rate = m_sampleRate->GetValue();
  const double ratio = value.GetOversamplingRatio();
  auto* self = const_cast<CLoadAudioPluginAction*>(this);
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
    // At 44100 Hz the 4x row reads "4x (176400 Hz)". Each format in the table must keep exactly
    // one conversion that takes a double.
    std::snprintf(label, sizeof label, row.format, rate * row.ratio);
    const double r = row.ratio;
    // Exact comparison works because the listed ratios are whole numbers that a double holds
    // exactly. A stored ratio of 3 would tick no row, though the submenu itself would still be
    // ticked.
    over.items.push_back(Command(
        label, [self, r] { self->SetOversamplingRatio(r); }, true, ratio == r));
  }
  over.items.push_back(Item::Separator());
  const char* qualities[] = {"Fast Oversampling", "Normal Quality", "Best Quality"};
  // The position in the array is also the quality number stored and compared, so the labels can't
  // be reordered on their own.
  for (int q = 0; q < 3; ++q)
    over.items.push_back(Command(
        qualities[q], [self, q] { self->SetOversamplingQuality(q); }, true,
        value.GetOversamplingQuality() == q));
  over.checked = ratio != 1.0;
  menu.items.push_back(std::move(over));
}

}  // namespace Wexel::Audio::PluginHost
