/*
 * Decides which skin file is loaded and drives the host through unloading, parsing, loading and
 * window creation. The current path and the flag for following the global skin are the shared
 * state: menu commands, the settings dialog and stored states change them, and LoadSkin then
 * resolves them through its fallbacks. Paths leave for a stored state as folder tokens and are
 * expanded and checked against the skin folders on the way back. SetConnections has to come before
 * a load that should find the global or factory skin, since both are asked of the connected global
 * settings.
 */
#include "plugin/gui/SkinChoice.h"

#include <cctype>
#include <cstring>
#include <memory>

#include "appengine/model/RootPathsList.h"
#include "core/DebugOutput.h"
#include "core/DirectoryWalker.h"
#include "core/FileUtilities.h"
#include "core/Path.h"
#include "plugin/gui/MenuCommand.h"
#include "plugin/gui/SkinCopy.h"

namespace Wexel::Audio::Plugin {

namespace {

// Both tokens are part of the stored format: saved states contain this text, so changing it would
// leave their skin paths unresolved. The closing slash belongs to the token.
constexpr char kFactoryToken[] = "%FACTORY_SKINS_PATH%/";
constexpr char kUserToken[] = "%USER_SKINS_PATH%/";
constexpr char kError[] = "Error";

int ReplaceAll(std::string& text, const std::string& pattern, const std::string& replacement) {
  // An empty pattern is found at every position, so the loop would never end.
  if (pattern.empty()) return 0;
  int count = 0;
  // The search resumes behind the inserted text, so a replacement that contains the pattern is not
  // replaced again: "a" to "aa" in "aba" gives "aabaa" and a count of 2.
  for (std::size_t at = text.find(pattern); at != std::string::npos;
       at = text.find(pattern, at + replacement.size())) {
    text.replace(at, pattern.size(), replacement);
    ++count;
  }
  return count;
}

bool IsPresetContext(const Serialization::IConstNamedAttributes* attributes) {
  // Missing attributes or a missing context count as "not a preset", which makes the callers treat
  // the stream as a full state.
  const char* context = attributes ? attributes->GetAttribute("ApplicativeContext") : nullptr;
  return context && std::strcmp(context, "Preset") == 0;
}

bool IsLexicallyInside(const std::string& path, const std::string& folder) {
  std::string prefix = Core::Path::NormalizedPath(folder);
  if (prefix.empty()) return false;
  // The closing slash keeps sibling folders apart: with "/data/skins" as the folder,
  // "/data/skins2/a.xml" must not match. Only the folder is normalized here, so the path has to
  // arrive normalized.
  if (prefix.back() != '/') prefix += '/';
  return path.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

std::string SkinDisplayName(const char* path) {
  std::string name = Core::Path::TakeText(Core::Path::GetFileNameWithoutExtension(path));
  // The cast matters for names with non-ASCII bytes: toupper is undefined for negative values
  // other than EOF. "blue.xml" becomes "Blue".
  if (!name.empty()) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  return name;
}

int ScanSkinFolder(const std::string& path, CSkinFolder& folder, bool withSubfolders) {
  int found = 0;
  System::CSortedDirectoryWalker walker(path.c_str(), System::CSortedDirectoryWalker::kBaseNameOrder);
  for (walker.First(); !walker.IsDone(); walker.Next()) {
    const std::string name = walker.Current();
    if (name == "." || name == "..") continue;
    std::string full = path;
    if (!full.empty() && full.back() != '/') full += '/';
    full += name;
    if (withSubfolders && walker.IsFolder()) {
      CSkinFolder node;
      node.name = SkinDisplayName(name.c_str());
      // Passing false stops the recursion after one level, so the count covers only files directly
      // in this sub-folder. That is why front() below is valid when the count is 1: a folder
      // "dark" holding just "main.xml" is listed as "Dark". A sub-folder without skins is left
      // out.
      const int count = ScanSkinFolder(full, node, false);
      if (count == 1) {
        folder.files.push_back({node.name, node.files.front().path});
      } else if (count > 1) {
        folder.subFolders.push_back(std::move(node));
      }
      found += count;
      continue;
    }
    // Regular files only: a folder named "x.xml" is no skin.
    if (walker.IsFolder() || Core::Path::TakeText(Core::Path::GetExtension(name.c_str())) != ".xml") continue;
    folder.files.push_back({SkinDisplayName(name.c_str()), full});
    ++found;
  }
  return found;
}

// The three references are kept, not copied, so the target, the dialogs and the modified flag have
// to outlive this object.
CSkinChoice::CSkinChoice(ISkinLoadTarget& target, IControllerDialogs& dialogs, CModifiedFlag& modified,
                         std::string moduleDataFolder)
    : m_target(target),
      m_dialogs(dialogs),
      m_modified(modified),
      m_moduleDataFolder(std::move(moduleDataFolder)) {}

void CSkinChoice::SetConnections(const IPluginGUIConnections* connections) {
  m_connections = connections;
  GetDefaultSkinPath(m_skinFile);
}

// Without global settings the argument keeps its old value, so callers pass in the path they want
// to keep. A global skin whose file is gone is answered with the factory skin.
void CSkinChoice::GetDefaultSkinPath(std::string& path) const {
  IAudioPluginDefaultSettings* settings = m_connections ? m_connections->GetGlobalSettings() : nullptr;
  if (!settings) return;
  char* global = nullptr;
  settings->GetSkinFile(global);
  path = Core::Path::TakeText(global);
  if (!System::FileExists(path.c_str())) GetFactoryDefaultSkinPath(path);
}

void CSkinChoice::GetFactoryDefaultSkinPath(std::string& path) const {
  IAudioPluginDefaultSettings* settings = m_connections ? m_connections->GetGlobalSettings() : nullptr;
  if (!settings) return;
  char* factory = nullptr;
  settings->GetDefaultSkinFile(factory);
  path = Core::Path::TakeText(factory);
}

bool CSkinChoice::LoadSkin() {
  const bool loaded = LoadSkinWithFallbacks();
  // Over the editor that shows the skin used instead.
  TellRefusedSkin();
  return loaded;
}

// Tries, in order, the preset's own skin, a file the user picks, the global skin and the factory
// skin. An empty path or a missing file switches to the global skin at once, without a message.
bool CSkinChoice::LoadSkinWithFallbacks() {
  if (m_skinFile.empty() || m_useDefault || !System::FileExists(m_skinFile.c_str())) {
    GetDefaultSkinPath(m_skinFile);
    m_useDefault = true;
  }
  if (!LoadSkinIntoHost(m_parent)) {
    m_dialogs.ShowError(
        Owner(), "Could not load skin. Please choose a valid skin file or cancel to load default.", kError);
    if (!ChooseSkinFile()) {
      bool loaded = false;
      // When the global skin was already in use it has just failed, so a second attempt is skipped
      // and the factory skin comes next.
      if (!m_useDefault) {
        m_useDefault = true;
        GetDefaultSkinPath(m_skinFile);
        loaded = LoadSkinIntoHost(m_parent);
      }
      if (!loaded) {
        GetFactoryDefaultSkinPath(m_skinFile);
        if (!LoadSkinIntoHost(m_parent)) {
          m_dialogs.ShowError(Owner(), "Could not load factory default skin. Please reinstall the software.",
                              kError);
          return false;
        }
      }
    }
  }
  // In global mode the path can now differ from the stored one, because the user picked another
  // file or the factory skin stepped in. It is stored, so the next load begins with a skin that
  // worked. Without settings both strings stay equal and nothing is written.
  if (m_useDefault) {
    std::string global = m_skinFile;
    GetDefaultSkinPath(global);
    if (global != m_skinFile) StoreGlobalSkin(m_skinFile);
  }
  return true;
}

void CSkinChoice::TellRefusedSkin() {
  if (m_refusedSkin.empty()) return;
  const std::string text = "The skin this state names was not loaded:\n" + m_refusedSkin +
                           "\nA stored skin must lie in the factory or your skins folder (a state may come "
                           "from another's project). The default skin is used instead.";
  // Cleared before the message opens, so a load that runs while it is showing does not tell the
  // same refusal again.
  m_refusedSkin.clear();
  m_dialogs.ShowError(Owner(), text.c_str(), "Skin Error");
}

// After a cancel the current path may be the last picked file that failed to load, not the earlier
// skin. Callers have to restore or replace it, as LoadSkinFile and LoadSkinWithFallbacks do.
bool CSkinChoice::ChooseSkinFile() {
  const std::string remembered = m_skinFile;
  CFileChoice choice;
  choice.title = m_useDefault ? "Choose global skin" : "Choose skin for current preset";
  choice.filterDescription = "Skin Files (*.xml)";
  choice.pattern = "*.xml";
  if (System::FileExists(remembered.c_str())) choice.initialFile = remembered;
  for (;;) {
    std::string chosen;
    if (!m_dialogs.ChooseFile(Owner(), choice, chosen)) return false;
    std::string kept;
    if (!KeepChosenSkin(chosen, kept)) continue;
    m_skinFile = kept;
    if (LoadSkinIntoHost(m_parent)) return true;
    m_dialogs.ShowError(Owner(), "Could not load skin. Please choose a valid skin file or cancel.", kError);
  }
}

// A state names only skins inside the skin folders: one chosen elsewhere is copied into the
// user's skins folder first, so that the project keeps it.
bool CSkinChoice::KeepChosenSkin(const std::string& chosen, std::string& kept) {
  const IAudioPluginDataPath* paths = m_connections ? m_connections->GetDataPaths() : nullptr;
  kept = Core::Path::NormalizedPath(chosen);
  // Without data paths there is no user folder to copy into, so the file is used where it lies.
  if (!paths || IsAllowedStoredSkin(kept)) return true;
  std::string why;
  if (KeepSkinInUserFolder(kept, paths->GetUserSkinsFolder(), kept, why)) return true;
  m_dialogs.ShowError(Owner(),
                      ("The skin could not be copied into your skins folder, where a project keeps it:\n" +
                       chosen + "\n" + why + ".")
                          .c_str(),
                      kError);
  return false;
}

// The finished flag is false for the whole attempt and is set again on both exits before the
// pending resize is reported. An early return added here has to do the same two steps, or the flag
// stays false.
bool CSkinChoice::LoadSkinIntoHost(GUI::NativeHandle parent) {
  m_loadFinished = false;
  // The two factors multiply: a skin zoom of 1.5 on a host scale of 2 loads the skin at 3.
  const double zoom = m_skinZoom * m_hostScale;
  if (!m_target.HoldsSkin(m_skinFile.c_str(), zoom)) {
    // The old skin goes before the new one is known to work, so a failed attempt leaves no skin
    // loaded and the caller has to load another. The defines come after the unload and before the
    // first parse, which may depend on them.
    m_target.UnloadSkin();
    m_target.SetDefines();
    if (!m_target.PreParse(m_skinFile.c_str()) || !m_target.Load(m_skinFile.c_str(), zoom)) {
      m_loadFinished = true;
      m_target.ReportPendingResize();
      return false;
    }
  }
  bool result = true;
  // An existing window is reused, so changing the skin does not recreate it.
  if (!m_target.HasWindow()) result = m_target.CreateWindow(parent);
  m_loadFinished = true;
  m_target.ReportPendingResize();
  return result;
}

void CSkinChoice::StoreGlobalSkin(const std::string& path) {
  IAudioPluginDefaultSettings* settings = m_connections ? m_connections->GetGlobalSettings() : nullptr;
  if (!settings) return;
  settings->SetSkinFile(path.c_str());
  settings->Save();
}

// A skin below the factory folder "/app/skins/" is stored as "%FACTORY_SKINS_PATH%/Blue.xml", so
// the state still resolves where that folder lies elsewhere. The user folder is tried only if the
// factory folder did not match; a path in neither is stored in full.
std::string CSkinChoice::ToStoredPath(const std::string& path) const {
  std::string stored = Core::Path::NormalizedPath(path);
  const IAudioPluginDataPath* paths = m_connections ? m_connections->GetDataPaths() : nullptr;
  if (paths) {
    if (ReplaceAll(stored, paths->GetFactorySkinsFolder(), kFactoryToken) == 0) {
      ReplaceAll(stored, paths->GetUserSkinsFolder(), kUserToken);
    }
  } else if (!m_moduleDataFolder.empty()) {
    Core::Path::CPathString relative(stored.c_str());
    Core::Path::MakeRelative(relative, m_moduleDataFolder.c_str());
    stored = relative.CStr();
  }
  // Forward slashes throughout make the stored text independent of the platform's separator.
  for (char& c : stored) c = c == '\\' ? '/' : c;
  return stored;
}

std::string CSkinChoice::FromStoredPath(const std::string& stored) const {
  std::string path = stored;
  int replaced = 0;
  const IAudioPluginDataPath* paths = m_connections ? m_connections->GetDataPaths() : nullptr;
  if (paths) {
    replaced = ReplaceAll(path, kFactoryToken, paths->GetFactorySkinsFolder());
    if (replaced == 0) replaced = ReplaceAll(path, kUserToken, paths->GetUserSkinsFolder());
  }
  Core::Path::CPathString normal(path.c_str());
  Core::Path::Normalize(normal);
  // An expanded token already yields a full path. Text without a known token is taken as relative
  // to the module data folder, the counterpart of MakeRelative in ToStoredPath.
  if (replaced == 0) Core::Path::MakeAbsolute(normal, m_moduleDataFolder.c_str());
  return normal.CStr();
}

std::vector<std::string> CSkinChoice::SkinFolders() const {
  std::vector<std::string> folders;
  const IAudioPluginDataPath* paths = m_connections ? m_connections->GetDataPaths() : nullptr;
  if (paths) {
    folders.emplace_back(paths->GetFactorySkinsFolder());
    folders.emplace_back(paths->GetUserSkinsFolder());
  } else {
    folders.push_back(m_moduleDataFolder);
  }
  return folders;
}

// Skins run scripts, so a preset or a pasted state must not pick a file elsewhere. A
// missing file is let through only when it names a place inside a skins folder: it loads
// nothing and the default skin takes its place.
bool CSkinChoice::IsAllowedStoredSkin(const std::string& path) const {
  AppEngine::CRootPathsList roots;
  bool lexicallyInside = false;
  for (const std::string& folder : SkinFolders()) {
    if (folder.empty()) continue;
    roots.Split(folder.c_str());
    lexicallyInside = lexicallyInside || IsLexicallyInside(path, folder);
  }
  // For an existing file the root list alone decides; the comparison by text counts only when
  // there is no file to examine.
  if (System::FileExists(path.c_str())) return AppEngine::IsInsideFolders(roots, path);
  return lexicallyInside;
}

void CSkinChoice::SaveGUIState(Serialization::IWriteDataStream& stream) const {
  stream.WriteInt("version", 1);
  stream.WriteBool("useDefault", m_useDefault);
  // A preset that follows the global skin names no file, so it picks up whatever skin is global
  // when it is loaded.
  if (!m_useDefault) stream.WriteString("skinFile", ToStoredPath(m_skinFile).c_str());
  if (!IsPresetContext(stream.GetAttributes())) stream.WriteDouble("skinZoom", m_skinZoom);
  stream.WriteBool("changedSincePresetLoaded", m_modified.IsSet());
  stream.WriteObject("skin", m_target.GetSkinState());
}

bool CSkinChoice::ReadSkinSettings(const Serialization::IReadDataStream& stream) {
  const bool flag = stream.GetStreamFlag();
  const bool oldUseDefault = m_useDefault;
  // The old values are kept for the comparison at the end, which spares a reload when the state
  // brings the same skin and zoom.
  const std::string oldSkin = m_skinFile;
  const double oldZoom = m_skinZoom;
  std::int32_t version = 0;
  stream.ReadInt("version", version);
  const bool read = stream.ReadBool("useDefault", m_useDefault);
  char* text = nullptr;
  if ((read || flag) && !m_useDefault && stream.ReadString("skinFile", text)) {
    const std::string path = FromStoredPath(Core::Path::TakeText(text));
    if (IsAllowedStoredSkin(path)) {
      m_skinFile = path;
    } else {
      System::OutputDebugLine(("Skin outside the skins folders refused: " + path).c_str());
      m_refusedSkin = path;
      // Falling back to the global skin here lets the default lookup below replace the path, so
      // the refused file is never the current skin.
      m_useDefault = true;
    }
  }
  // A state from a host or the clipboard is outside input: its zoom is brought into range.
  double zoom = m_skinZoom;
  // SetSkinZoom does the limiting: a stored 5 becomes 2, and 0.1 becomes 0.7. A preset leaves the
  // user's zoom alone.
  if (!IsPresetContext(stream.GetAttributes()) && stream.ReadDouble("skinZoom", zoom)) SetSkinZoom(zoom);
  if (m_useDefault) GetDefaultSkinPath(m_skinFile);
  // A preset is unmodified once loaded, whatever the file says: files saved before the flag
  // was cleared ahead of the save keep it set.
  if ((version >= 1 || flag) && !IsPresetContext(stream.GetAttributes())) {
    // Starts from the current flag, so a stream without this entry does not change it.
    bool changed = m_modified.IsSet();
    stream.ReadBool("changedSincePresetLoaded", changed);
    m_modified.Set(changed);
  }
  // A refusal is told at the next skin load, on the editor's thread.
  return m_target.HasWindow() && (m_useDefault != oldUseDefault || m_skinFile != oldSkin ||
                                  m_skinZoom != oldZoom || !m_refusedSkin.empty());
}

void CSkinChoice::LoadGUIState(const Serialization::IReadDataStream& stream) {
  // The skin is loaded before its state is read, so that the state meets the newly chosen skin and
  // not the one about to be unloaded.
  if (ReadSkinSettings(stream)) LoadSkin();
  stream.ReadObject("skin", m_target.GetSkinState());
}

int CSkinChoice::AddSkinFolderToMenu(GUI::IMenu& menu, const CSkinFolder& folder) {
  int added = 0;
  for (const CSkinFolder& sub : folder.subFolders) {
    auto* submenu = new GUI::CMenu(sub.name.c_str());
    AddSkinFolderToMenu(*submenu, sub);
    menu.AddSubMenu(submenu, 1);
    ++added;
  }
  for (const CSkinFile& file : folder.files) {
    // The command gets its own copy of the path because the scanned folder tree is gone by the
    // time the user clicks. It also holds this object, which has to outlive the menu.
    const std::string path = file.path;
    menu.AddActionItem(new CMenuCommand(file.displayName, true, [this, path] { SelectSkinFile(path); }), 1,
                       nullptr);
    ++added;
  }
  return added;
}

void CSkinChoice::AddSkinMenuItems(GUI::IMenu& menu) {
  const IAudioPluginDataPath* paths = m_connections ? m_connections->GetDataPaths() : nullptr;
  CSkinFolder factory, user;
  int found = 0;
  if (paths) {
    found += ScanSkinFolder(paths->GetFactorySkinsFolder(), factory, false);
    found += ScanSkinFolder(paths->GetUserSkinsFolder(), user, true);
  }
  if (found > 0) {
    // A separator follows only a section that added items, so an empty skin folder leaves no stray
    // line.
    if (AddSkinFolderToMenu(menu, factory) > 0) menu.AddSeparator();
    if (AddSkinFolderToMenu(menu, user) > 0) menu.AddSeparator();
  }
  const int global = menu.AddActionItem(
      new CMenuCommand("Use Global Skin", !m_useDefault, [this] { UseGlobalSkin(); }), 1, nullptr);
  menu.CheckItem(global, m_useDefault);
  menu.AddActionItem(new CMenuCommand("Load...", true, [this] { LoadSkinFile(); }), 1, nullptr);
  menu.AddSeparator();
  menu.AddActionItem(new CMenuCommand("Save As Global Skin", !m_useDefault, [this] { SaveAsGlobalSkin(); }),
                     1, nullptr);
}

void CSkinChoice::RecordHistoryStep() {
  Serialization::IHistoryManager* history = m_connections ? m_connections->GetHistory() : nullptr;
  // Restoring a history state can itself change the skin; recording then would add a step in the
  // middle of an undo or redo.
  if (history && !history->IsRestoring()) history->RecordState();
}

void CSkinChoice::SelectSkinFile(const std::string& path) {
  m_skinFile = path;
  m_useDefault = false;
  // LoadSkin is also true when a fallback replaced the selected file, so the change is marked and
  // recorded then too.
  if (!LoadSkin()) return;
  m_modified.Set(true);
  Serialization::IHistoryManager* history = m_connections ? m_connections->GetHistory() : nullptr;
  if (history) history->RecordState();
}

void CSkinChoice::LoadSkinFile() {
  const std::string rememberedPath = m_skinFile;
  const bool rememberedDefault = m_useDefault;
  // Cleared before the dialog opens because its title and the meaning of the choice depend on it:
  // the file is for this preset. If the user cancels with the path unchanged, the last line puts
  // the flag back.
  m_useDefault = false;
  if (ChooseSkinFile()) {
    m_modified.Set(true);
    RecordHistoryStep();
    return;
  }
  if (m_skinFile != rememberedPath) {
    // A chosen file failed and replaced the loaded skin: bring the old one back.
    m_skinFile = rememberedPath;
    if (LoadSkin()) {
      m_modified.Set(true);
      RecordHistoryStep();
    }
    return;
  }
  m_useDefault = rememberedDefault;
}

// With useDefault set, LoadSkin looks up the global path again, so the path given here then mainly
// signals that a reload is due.
void CSkinChoice::ApplySettingsChoice(bool useDefault, const std::string& path) {
  m_useDefault = useDefault;
  if (path == m_skinFile || !m_target.HasWindow()) return;
  m_skinFile = path;
  LoadSkin();
}

void CSkinChoice::UseGlobalSkin() {
  if (m_useDefault) return;
  m_useDefault = true;
  const std::string before = m_skinFile;
  GetDefaultSkinPath(m_skinFile);
  // If the preset's own file already is the global skin, the display stays the same and only the
  // flag changes.
  if (m_skinFile == before) return;
  LoadSkin();
  m_modified.Set(true);
  RecordHistoryStep();
}

void CSkinChoice::SaveAsGlobalSkin() {
  IAudioPluginDefaultSettings* settings = m_connections ? m_connections->GetGlobalSettings() : nullptr;
  if (!settings) return;
  m_modified.Set(true);
  // The skin on screen becomes the global one, so the preset can follow it without a reload.
  m_useDefault = true;
  char* global = nullptr;
  settings->GetSkinFile(global);
  // Settings are written only when the global path really changes.
  if (Core::Path::TakeText(global) != m_skinFile) {
    settings->SetSkinFile(m_skinFile.c_str());
    settings->Save();
  }
}

void CSkinChoice::SetSkinFilePath(const std::string& path) {
  // Normalizing first makes two spellings of one path compare equal, so no needless history step
  // is recorded. Nothing is loaded here; the path takes effect at the next LoadSkin.
  const std::string normal = Core::Path::NormalizedPath(path);
  if (normal == m_skinFile) return;
  m_skinFile = normal;
  m_useDefault = false;
  m_modified.Set(true);
  RecordHistoryStep();
}

}  // namespace Wexel::Audio::Plugin
