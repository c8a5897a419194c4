/*
 * Runs the preset commands against the connected presets manager and keeps a cached name, paths
 * and command states in step with it. Loads go through LoadBracket and file writes through
 * SaveAndReport, which decide what happens to the modified flag. Manager events reach
 * RefreshPresetInfo through a timer adapter, and changes of the modified flag reach UpdateEnables.
 * Until SetConnections supplies a manager, the load and save commands return without effect. The
 * menu is built by walking the preset folder trees, and the skin action at the end checks its path
 * against the preset roots before it loads.
 */
#include "plugin/gui/CurrentPreset.h"

#include <cstdio>
#include <cstring>

#include "appengine/model/ModelActions.h"
#include "core/DebugOutput.h"
#include "core/FileUtilities.h"
#include "core/Path.h"
#include "serialization/ObjectClipboard.h"

namespace Wexel::Audio::Plugin {

namespace {

constexpr char kPresetFilter[] = "Presets Files (*.preset)";
constexpr char kPresetPattern[] = "*.preset";
constexpr char kLoadError[] = "Load Preset Error";
constexpr char kSaveError[] = "Save Preset Error";
constexpr char kSaveFailed[] = "Could not save preset file.";
constexpr int kMaxNumberedPresets = 128;

std::string Join(const char* folder, const std::string& name) {
  Core::Path::CPathString path(folder);
  Core::Path::Append(path, name.c_str());
  return path.CStr();
}

// The buffer takes 31 characters and a terminator, and snprintf cuts off anything longer. A format
// that names one number ignores b. With 1 and 7, "%.3d/%.3d - " gives "001/007 - ".
std::string Format(const char* format, int a, int b = 0) {
  char text[32];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

}  // namespace

// Copy, Paste and UpdatePasteEnabled must all use this same text, or a copied preset would not be
// found again. The package key wins when there are data paths; otherwise manufacturer "A" and
// display name "B" give "Preset_A_B_". With neither, the bare prefix is left.
std::string PresetClipboardType(const IPluginGUIConnections& connections) {
  std::string type = "Preset_";
  if (const IAudioPluginDataPath* paths = connections.GetDataPaths()) {
    type += paths->GetPackageKey();
  } else if (const DSP::IConstFilterProductInfo* info = connections.GetProductInfo()) {
    type += std::string(info->GetManufacturer()) + "_" + info->GetDisplayName() + "_";
  }
  return type;
}

CCurrentPreset::CCurrentPreset(IPresetEditorHost& host, IControllerDialogs& dialogs, CModifiedFlag& modified,
                               System::IClipboard& clipboard, System::ITimerProvider* timers,
                               System::CCriticalSection& lock)
    : m_host(host), m_dialogs(dialogs), m_modified(modified), m_clipboard(clipboard), m_lock(lock) {
  // Without timers there is no adapter, so manager events are not listened to and the cached info
  // changes only on direct calls of RefreshPresetInfo.
  if (timers) m_refreshAdapter = std::make_unique<System::CTimerCommandAdapter>(timers, &m_refresh, false);
  m_modified.GetEvents().AddListener(&m_enables);
}

CCurrentPreset::~CCurrentPreset() {
  m_modified.GetEvents().RemoveListener(&m_enables);
  // Unregisters the refresh adapter from the manager while the adapter still exists; the members
  // are destroyed only after this body.
  SetConnections(nullptr);
}

void CCurrentPreset::SetConnections(const IPluginGUIConnections* connections) {
  // Removal goes to the manager that was registered with, since the connections may return a
  // different one by now. That manager must still be alive here.
  if (m_listened && m_refreshAdapter) m_listened->GetPresetEvents().RemoveListener(m_refreshAdapter.get());
  m_listened = nullptr;
  m_connections = connections;
  if (IPresetsManager* presets = Presets()) {
    if (m_refreshAdapter) presets->GetPresetEvents().AddListener(m_refreshAdapter.get());
    m_listened = presets;
    // The manager's state is read at once, as no event announces what was current before the
    // listener was added. With null connections this is skipped, and the cached name and paths
    // keep their last values.
    RefreshPresetInfo();
  }
  UpdateEnables();
}

bool CCurrentPreset::SavingAllowed() const {
  return m_connections && m_connections->GetOptions().presetSavingAllowed;
}

// Runs on each event of the modified flag and at the end of each refresh, so the commands follow
// both the flag and the paths.
void CCurrentPreset::UpdateEnables() {
  m_saveAs.SetEnabled(SavingAllowed());
  m_saveUserDefault.SetEnabled(SavingAllowed());
  m_save.SetEnabled(SavingAllowed() && !m_saveablePath.empty());
  // Revert needs a file to go back to, something to undo and the file still on disk. The disk is
  // asked last, only when the first two hold.
  m_revert.SetEnabled(!m_filePath.empty() && m_modified.IsSet() && System::FileExists(m_filePath.c_str()));
}

// The list is empty without connections or data paths.
AppEngine::CRootPathsList CCurrentPreset::GetPresetRoots() const {
  AppEngine::CRootPathsList roots;
  if (const IAudioPluginDataPath* paths = m_connections ? m_connections->GetDataPaths() : nullptr) {
    roots.Split(paths->GetFactoryPresetsFolder());
    roots.Split(paths->GetUserPresetsFolder());
  }
  return roots;
}

bool CCurrentPreset::SetPresetFilePath(const std::string& text) {
  IPresetsManager* presets = Presets();
  if (!presets) return false;
  // Normalized before the folder check, so that the check sees exactly the text the manager is
  // given.
  const std::string path = Core::Path::NormalizedPath(text);
  if (!AppEngine::IsInsideFolders(GetPresetRoots(), path)) return false;
  presets->SetCurrentPresetPath(path.c_str());
  // The file is only named here, not loaded, so the current values need not match its content.
  m_modified.Set(true);
  RefreshPresetInfo();
  return true;
}

bool CCurrentPreset::SetPresetRelativePath(const std::string& text) {
  if (!m_connections || !m_connections->GetDataPaths()) return false;
  std::string path = Core::Path::NormalizedPath(text);
  GetPresetRoots().ResolveRelativePath(path, true, 0);
  // The resolved path still passes the folder check there, whatever the relative text led to.
  return SetPresetFilePath(path);
}

void CCurrentPreset::RefreshPresetInfo() {
  IPresetsManager* presets = Presets();
  if (!presets) return;
  // Both are cleared first, so that a preset without a file leaves no path of the previous one
  // behind.
  m_saveablePath.clear();
  m_relativePath.clear();
  m_filePath = Core::Path::TakeText(presets->GetCurrentPresetPath());
  if (!m_filePath.empty()) {
    const IAudioPluginDataPath* paths = m_connections->GetDataPaths();
    AppEngine::CRootPathsList factory, user;
    if (paths) {
      factory.Split(paths->GetFactoryPresetsFolder());
      user.Split(paths->GetUserPresetsFolder());
    }
    std::string relative = m_filePath;
    // The user folders are tried only when no factory folder contains the file. m_relativePath
    // then takes whatever these calls leave in the variable.
    const bool inFactory = factory.FindContaining(relative) >= 0;
    if (!inFactory) user.FindContaining(relative);
    m_relativePath = relative;
    // Factory presets are never overwritten by "Save".
    if (!inFactory) m_saveablePath = m_filePath;
  }
  // Command states are brought up to date before the name and path events, so that listeners to
  // those find them matching the new paths.
  UpdateEnables();
  const std::string name = Core::Path::TakeText(presets->GetCurrentPresetName());
  // Name listeners hear only of real changes, while path listeners are notified on every refresh,
  // even when the path is the same.
  if (name != m_name) {
    m_name = name;
    m_nameEvents.Notify();
  }
  m_pathEvents.Notify();
}

// Only changes during an interactive edit count, so values moved from elsewhere, such as by
// automation, do not mark the preset modified.
void CCurrentPreset::OnPluginValuesChanged() {
  // Once modified (the rest of a knob's drag), the host's capture is not asked at each value.
  if (m_modified.IsSet() || m_loadingPreset || !m_host.IsCapturing()) return;
  Serialization::IHistoryManager* history = m_connections ? m_connections->GetHistory() : nullptr;
  // Values put back by undo or redo are not a new edit. Without a history, any captured change
  // counts.
  if (!history || !history->IsRestoring()) m_modified.Set(true);
}

// Tells a late report of the load's own changes from a real edit. If LoadBracket ended at count
// 12, a report at 12 leaves the flag alone and one at 13 sets it.
void CCurrentPreset::OnStateModified() {
  if (!m_loadingPreset && m_host.GetChangeCount() > m_changeCountAtLoad) m_modified.Set(true);
  // The mark serves for one report only; after it, any count above 0 sets the flag.
  m_changeCountAtLoad = 0;
}

bool CCurrentPreset::LoadBracket(const std::function<bool()>& load, bool refresh) {
  // Must come before m_loadingPreset is set, because TakeOutsideChanges does nothing while a load
  // is under way.
  TakeOutsideChanges();
  m_modified.Set(false);
  // From here both change handlers leave the modified flag alone, so the values the load sets do
  // not count as edits.
  m_loadingPreset = true;
  m_host.BeginCapture();
  const bool loaded = load();
  // Run inside the bracket, so that the changes these handlers find are included in the count
  // recorded next.
  if (refresh) m_host.RefreshPluginValues();
  m_changeCountAtLoad = m_host.GetChangeCount();
  // The capture ends while m_loadingPreset is still set, so a change reported by the ending itself
  // is not taken for an edit either.
  m_host.EndCapture();
  m_loadingPreset = false;
  return loaded;
}

// The flag is cleared before the save, since the file keeps it: a saved preset loads
// unmodified. A save that fails leaves the preset as modified as it was.
bool CCurrentPreset::SaveAndReport(const std::function<bool()>& save) {
  const bool wasModified = m_modified.IsSet();
  m_modified.Set(false);
  if (!save()) {
    // Put back before the error dialog opens, so the commands already show the right state while
    // it is up.
    m_modified.Set(wasModified);
    m_dialogs.ShowError(Owner(), kSaveFailed, kSaveError);
    return false;
  }
  return true;
}

// Shows no error itself: LoadFromFile reports a false result in a dialog, and the skin action
// ignores it.
bool CCurrentPreset::LoadPresetFile(const std::string& path, const char* context) {
  IPresetsManager* presets = Presets();
  if (!presets) return false;
  return LoadBracket([&] { return presets->LoadPresetFile(path.c_str(), context); }, true);
}

void CCurrentPreset::LoadFromFile() {
  if (!Presets()) return;
  CFileChoice choice{"Load Preset", kPresetFilter, kPresetPattern, "", "", false};
  if (const IAudioPluginDataPath* paths = m_connections->GetDataPaths()) {
    // With no saveable file, as after a factory preset, the dialog starts in the user presets
    // folder with a placeholder name.
    choice.initialFile =
        m_saveablePath.empty() ? Join(paths->GetUserPresetsFolder(), "Preset File") : m_saveablePath;
  }
  std::string chosen;
  if (!m_dialogs.ChooseFile(Owner(), choice, chosen)) return;
  if (!LoadPresetFile(chosen, nullptr)) {
    m_dialogs.ShowError(Owner(), "Could not load preset file. Invalid preset file.", kLoadError);
  }
}

void CCurrentPreset::NextPreset() {
  if (IPresetsManager* presets = Presets()) {
    // Stepping runs in the bracket like a file load, so the new preset starts out unmodified. The
    // manager's step gives no result to pass on, hence the constant true.
    LoadBracket(
        [presets] {
          presets->SelectNextPreset();
          return true;
        },
        true);
  }
}

void CCurrentPreset::PreviousPreset() {
  if (IPresetsManager* presets = Presets()) {
    LoadBracket(
        [presets] {
          presets->SelectPreviousPreset();
          return true;
        },
        true);
  }
}

void CCurrentPreset::Revert() {
  IPresetsManager* presets = Presets();
  if (!presets || m_filePath.empty()) return;
  // A copy, because a refresh during the load clears and reassigns m_filePath while the manager
  // may still be reading the text.
  const std::string path = m_filePath;
  // The last argument is false, so unlike the other loads this one does not call
  // RefreshPluginValues.
  if (!LoadBracket([&] { return presets->LoadPresetFile(path.c_str(), nullptr); }, false)) {
    m_dialogs.ShowError(Owner(), "Could not load preset file.", kLoadError);
  }
}

void CCurrentPreset::Save() {
  IPresetsManager* presets = Presets();
  if (!presets || m_saveablePath.empty()) return;
  // Copied for the same reason as in Revert: a refresh during the save clears m_saveablePath.
  const std::string path = m_saveablePath;
  SaveAndReport([&] { return presets->SavePreset(path.c_str(), nullptr); });
}

void CCurrentPreset::SaveAs() {
  IPresetsManager* presets = Presets();
  if (!presets) return;
  CFileChoice choice{"Save Preset As", kPresetFilter, kPresetPattern, "", "preset", true};
  if (const IAudioPluginDataPath* paths = m_connections->GetDataPaths()) {
    // A factory preset has no saveable path, so the user presets folder and its current name are
    // suggested instead.
    choice.initialFile =
        m_saveablePath.empty() ? Join(paths->GetUserPresetsFolder(), m_name) : m_saveablePath;
  }
  std::string chosen;
  if (!m_dialogs.ChooseFile(Owner(), choice, chosen)) return;
  SaveAndReport([&] { return presets->SavePreset(chosen.c_str(), nullptr); });
  RecordHistoryStepAsync();
}

void CCurrentPreset::SaveAsUserDefault() {
  IPresetsManager* presets = Presets();
  if (!presets) return;
  SaveAndReport([presets] { return presets->SaveAsDefaultPreset(); });
  RecordHistoryStepAsync();
}

void CCurrentPreset::ClearUserDefault() {
  if (IPresetsManager* presets = Presets()) presets->DeleteDefaultPreset();
}

void CCurrentPreset::Copy() {
  Serialization::ISerializable* state = m_connections ? m_connections->GetPluginState() : nullptr;
  if (!state) return;
  Serialization::CObjectClipboard clipboard(m_clipboard);
  // Emptied first, so that a failed copy cannot leave an older preset behind to be pasted by
  // mistake.
  clipboard.Clear();
  if (!clipboard.CopyObject(*state, nullptr, PresetClipboardType(*m_connections).c_str())) {
    m_dialogs.ShowError(Owner(), "Failed to copy preset to clipboard.", "Copy Preset Error");
  }
  // Asks the clipboard again instead of assuming success, so Paste matches what is there even
  // after an error.
  UpdatePasteEnabled();
}

// The clipboard can change at any time outside the editor, so the answer holds only for the
// moment; the menu asks again each time it is built.
bool CCurrentPreset::UpdatePasteEnabled() {
  bool present = false;
  if (m_connections && m_connections->GetPluginState()) {
    Serialization::CObjectClipboard clipboard(m_clipboard);
    present = clipboard.HasObject(nullptr, PresetClipboardType(*m_connections).c_str());
  }
  m_paste.SetEnabled(present);
  return present;
}

void CCurrentPreset::Paste() {
  Serialization::ISerializable* state = m_connections ? m_connections->GetPluginState() : nullptr;
  if (!state) return;
  Serialization::CObjectClipboard clipboard(m_clipboard);
  // The object is read straight into the plug-in state and not through LoadBracket, so pasting
  // does not clear the modified flag.
  if (!clipboard.PasteObject(*state, nullptr, PresetClipboardType(*m_connections).c_str())) {
    m_dialogs.ShowError(Owner(), "Could not paste preset from clipboard.", "Paste Preset Error");
  }
  RecordHistoryStepAsync();
}

void CCurrentPreset::RecordHistoryStep() {
  Serialization::IHistoryManager* history = m_connections ? m_connections->GetHistory() : nullptr;
  // A restore must not record its own result, or each undo would add a new step.
  if (history && !history->IsRestoring()) history->RecordState();
}

void CCurrentPreset::TakeOutsideChanges() {
  Serialization::IHistoryManager* history = m_connections ? m_connections->GetHistory() : nullptr;
  // A preset load takes them once, before its own changes begin.
  if (history && !history->IsRestoring() && !m_loadingPreset) history->TakeOutsideChanges();
}

void CCurrentPreset::RecordHistoryStepAsync() {
  System::CLockScope scope(m_lock);
  Serialization::IHistoryManager* history = m_connections ? m_connections->GetHistory() : nullptr;
  // Without a window there is no editor to post to, and no step is recorded.
  if (!m_host.GetWindow() || !history || history->IsRestoring()) return;
  // The step runs later: it must not reach a controller that is gone by then.
  std::weak_ptr<bool> alive = m_alive;
  m_host.PostToEditor([this, alive] {
    // m_alive goes with this object, after which the lock yields null and the captured this is
    // never touched. RecordHistoryStep looks up the history again, since a restore or a disconnect
    // may have come in between.
    if (auto living = alive.lock(); living && *living) RecordHistoryStep();
  });
}

// Adds the subfolders first, then the node's own items, and returns how many items the whole
// subtree got. A bank of -1 turns numbering off. With advancePerFolder, two folders starting at
// bank 1 are numbered 001 and 002, and loose items follow from 003/000. Without it, a folder of
// three items in bank 0 is followed by 000/003.
int CCurrentPreset::AddPresetTree(GUI::IMenu& menu, IPresetFolder& node, IPresets& list, int bank, int count,
                                  int current, bool advancePerFolder) {
  int added = 0;
  Containers::IVector<IPresetFolder>& folders = node.GetSubFolders();
  for (int i = 0; i < folders.GetCount(); ++i) {
    const int inFolder = AddPresetFolderSubmenu(menu, folders.GetAt(i), list, bank, count, current);
    count += inFolder;
    added += inFolder;
    if (advancePerFolder && bank != -1) {
      ++bank;
      count = 0;
    }
  }
  Containers::IVector<std::int32_t>& items = node.GetItems();
  for (int i = 0; i < items.GetCount(); ++i) {
    const std::int32_t index = items.GetAt(i);
    // Tree entries are indexes into the flat list; one that is out of range is skipped and uses up
    // no number.
    if (index < 0 || index >= list.GetCount()) continue;
    std::string label = list.GetAt(index).GetName();
    // Numbers run from 000 to 127 in a bank; later items are still added, but under their plain
    // name.
    if (bank != -1 && count < kMaxNumberedPresets) label = Format("%.3d/%.3d - ", bank, count) + label;
    // The list is held by reference and must outlive the menu item. The index is tested again when
    // the item is chosen, because a rescan may have shortened the list.
    auto* item = new CMenuCommand(label, true, [this, &list, index] {
      if (index < list.GetCount()) LoadBracket([&] { return list.GetAt(index).Load(); }, true);
    });
    const int position = menu.AddActionItem(item, 1, nullptr);
    if (index == current) menu.CheckItem(position, true);
    ++count;
    ++added;
  }
  // Every item of the subtree, so that the numbers after a folder follow on from it.
  return added;
}

int CCurrentPreset::AddPresetFolderSubmenu(GUI::IMenu& menu, IPresetFolder& node, IPresets& list, int bank,
                                           int count, int current) {
  std::string label = node.GetName();
  // For bank 2, a folder named "Pads" reads "002 - Pads".
  if (bank != -1) label = Format("%.3d - ", bank) + label;
  auto* submenu = new GUI::CMenu(label.c_str());
  int added = 0;
  if (node.GetSubFolders().GetCount() > 0 || node.GetItems().GetCount() > 0) {
    // Nested folders do not advance the bank: everything below a top folder shares its bank, with
    // one running count.
    added = AddPresetTree(*submenu, node, list, bank, count, current, false);
  } else {
    submenu->EnableItem(submenu->AddItem("(None)", nullptr), false);
  }
  menu.AddSubMenu(submenu, 1);
  return added;
}

void CCurrentPreset::SetProgramChangeChannel(int channel) {
  Core::TIValue<std::int32_t>* value = m_connections ? m_connections->GetProgramChangeChannel() : nullptr;
  if (!value) return;
  value->SetValue(channel);
  IAudioPluginDefaultSettings* settings = m_connections->GetGlobalSettings();
  // Only the "App" format also keeps the channel in the global settings, which are saved at once.
  if (settings && std::strcmp(m_connections->GetFormatName(), "App") == 0) {
    settings->SetProgramChangeChannel(channel);
    settings->Save();
  }
}

void CCurrentPreset::AddPresetsMenuItems(GUI::IMenu& menu) {
  IPresetsManager* presets = Presets();
  if (!presets) return;
  Core::TIValue<std::int32_t>* channel = m_connections->GetProgramChangeChannel();
  // The channel value is -1 when program changes are disabled, and the labels then carry no
  // numbers.
  const bool numbering = channel && channel->GetValue() >= 0;
  IPresets& factory = presets->GetFactoryPresets();
  IPresets& user = presets->GetUserPresets();
  if (factory.GetCount() == 0 && user.GetCount() == 0)
    menu.EnableItem(menu.AddItem("(None)", nullptr), false);
  presets->RescanUserPresets();
  // Read after the rescan, which can change the user presets and with them the index.
  int current = presets->GetCurrentPresetIndex();
  if (factory.GetCount() > 0) {
    const int bank = numbering ? 0 : -1;
    if (m_connections->GetOptions().factoryPresetsInline != 0) {
      AddPresetTree(menu, presets->GetFactoryPresetsTree(), factory, bank, 0, current, false);
    } else {
      AddPresetFolderSubmenu(menu, presets->GetFactoryPresetsTree(), factory, bank, 0, current);
    }
    // The manager's index runs through the factory presets and on into the user ones. With 10
    // factory presets, 12 becomes user item 2, while 4 becomes -6 and matches no user item.
    current -= factory.GetCount();
  }
  // User presets start at bank 1, as bank 0 belongs to the factory, and each top folder gets a
  // bank of its own.
  AddPresetTree(menu, presets->GetUserPresetsTree(), user, numbering ? 1 : -1, 0, current, true);
  menu.AddSeparator();
  if (channel) {
    auto* programs = new GUI::CMenu("MIDI Program Change");
    for (int c = -1; c <= 16; ++c) {
      const std::string label = c < 0 ? "Disabled" : c == 0 ? "All Channels" : Format("Channel %d", c);
      programs->AddActionItem(new CMenuCommand(label, true, [this, c] { SetProgramChangeChannel(c); }), 1,
                              nullptr);
    }
    // The entries begin at -1, so position is value plus one: channel 5 is at position 6.
    programs->CheckItem(channel->GetValue() + 1, true);
    menu.AddSubMenu(programs, 1);
    menu.AddSeparator();
  }
  if (m_connections->GetPluginState()) {
    UpdatePasteEnabled();
    // These commands are members and are added with 0, whereas the items created with new above
    // are added with 1.
    for (CMenuCommand* command : {&m_load, &m_revert, &m_save, &m_saveAs})
      menu.AddActionItem(command, 0, nullptr);
    menu.AddSeparator();
    menu.AddActionItem(&m_copy, 0, nullptr);
    menu.AddActionItem(&m_paste, 0, nullptr);
    menu.AddSeparator();
    menu.AddActionItem(&m_saveUserDefault, 0, nullptr);
    menu.AddActionItem(&m_clearUserDefault, 0, nullptr);
  }
}

// ---- The "LoadPresetFile" skin action

CLoadPresetAction::CLoadPresetAction(CCurrentPreset& presets,
                                     const Containers::IConstNamedAttributes& attributes)
    : m_presets(presets) {
  // An attribute may come back null, which must not reach a std::string, so each one has a
  // fallback or is skipped.
  const char* id = attributes.GetAttribute("file_path_string_id");
  m_stringId = id ? id : "";
  const char* context = attributes.GetAttribute("load_context");
  m_context = context ? context : "Preset";
  if (const char* roots = attributes.GetAttribute("root_path")) m_roots.Split(roots);
  if (const char* path = attributes.GetAttribute("file_path")) m_filePath = Core::Path::NormalizedPath(path);
}

bool CLoadPresetAction::OnLink(AppEngine::IAppModelConnect& connect) {
  m_invoker = connect.GetThreadInvoker();
  // Without a string id the fixed file path is used and linking succeeds; an id that names no
  // string makes the link fail.
  if (m_stringId.empty()) return true;
  m_string = AppEngine::ModelActions::LookUp<const DataModel::IConstCaptureString>(connect, m_stringId,
                                                                                   GetMessageLog(), "string");
  return m_string != nullptr;
}

void CLoadPresetAction::OnUnlink() {
  m_string = nullptr;
  m_invoker = nullptr;
}

void CLoadPresetAction::Run() {
  // Does nothing before linking or after unlinking, when there is no invoker.
  if (m_invoker) m_invoker->InvokeAsync(&m_load, false);
}

std::string CLoadPresetAction::ResolvePath() const {
  std::string path = m_filePath;
  // A linked string replaces the fixed path even when its value is null or empty.
  if (m_string) {
    const char* value = m_string->GetValue();
    path = value ? value : "";
  }
  path = Core::Path::NormalizedPath(path);
  if (!m_roots.IsEmpty()) m_roots.ResolveRelativePath(path, true, 0);
  // Checked last, on the final path, and against the presets' own folders: m_roots comes from the
  // skin's attributes and may name any folder.
  if (!AppEngine::IsInsideFolders(m_presets.GetPresetRoots(), path)) return {};
  return path;
}

void CLoadPresetAction::Load() {
  // Resolved when the posted call runs, so the linked string's value at that moment counts, not
  // the one at the time of Run.
  const std::string path = ResolvePath();
  if (path.empty()) {
    System::OutputDebugLine("Preset outside the preset folders refused by a skin action.");
    return;
  }
  m_presets.LoadPresetFile(path, m_context.c_str());
}

AppEngine::ICustomAction* CLoadPresetActionFactory::CreateAction(
    const Containers::IConstNamedAttributes& attributes) {
  auto* action = new CLoadPresetAction(m_presets, attributes);
  // Handed over before the action is returned, so that a failed string lookup during linking has a
  // log to go to.
  action->SetMessageLog(m_log);
  return action;
}

}  // namespace Wexel::Audio::Plugin
