/*
 * Keeps factory and user presets in two lists that share one flat index range, factory files
 * first, beside the current preset's path, name and index. Scans build the lists, the folder trees
 * and the bank starts. Selecting an index or a MIDI program finds a file's path, and loading that
 * file applies its state before the current preset moves. Saving and deleting change the disk and
 * then scan again, which also finds the current index anew from the path. Listeners are notified
 * after the presets lock is released.
 */
#include "plugin/AudioPluginPresets.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/DebugOutput.h"
#include "core/DirectoryWalker.h"
#include "core/Path.h"
#include "platform/FileSystem.h"
#include "serialization/NamedAttributes.h"
#include "serialization/XmlDataObject.h"

namespace Wexel::Audio::Plugin {

using namespace Wexel::Serialization;

namespace {

// The preset folder itself is depth 0, so folders down to depth 32 are read and deeper ones count
// as empty.
constexpr int kMaxPresetFolderDepth = 32;

// A slash is added only where it is missing, so "/p" and "/p/" both give "/p/a" for "a". A null or
// empty folder gives the bare name.
std::string JoinPath(const char* folder, const char* name) {
  std::string path(folder ? folder : "");
  if (!path.empty() && path.back() != '/') path += '/';
  return path + name;
}

// The closing slash is part of the comparison, so "/data/User2/a.preset" does not count as under
// "/data/User". The folder itself is not under itself, and nothing is under an empty folder.
bool IsUnder(const std::string& path, const char* folder) {
  std::string base(folder ? folder : "");
  if (base.empty()) return false;
  if (base.back() != '/') base += '/';
  return path.size() > base.size() && path.compare(0, base.size(), base) == 0;
}

// The document of a preset: root "Preset", attributes, the stream's context.
struct CPresetDocument {
  explicit CPresetDocument(const char* context) : document("Preset") {
    attributes.SetAttribute("ApplicativeContext", context ? context : "Preset");
    document.SetAttributes(&attributes);
  }
  // The document is handed a pointer to these attributes, so they are declared first and destroyed
  // last. For the same reason this object must not be copied.
  Containers::CNamedAttributes attributes;
  Serialization::CXmlDataObject document;
};

std::string ToSlashes(const char* path) {
  std::string text(path ? path : "");
  for (char& c : text)
    if (c == '\\') c = '/';
  return text;
}

}  // namespace

// Passes the file's own flat index along, which spares the load a search by path. Without an owner
// nothing is loaded and the result is false.
bool CXMLPresetFile::LoadWithContext(const char* context) {
  return m_owner && m_owner->LoadPresetFile(m_path.CStr(), context, m_index);
}

void CXMLPresetFile::SetPath(std::int32_t index, const char* path) {
  m_index = index;
  m_path = path ? path : "";
  char* name = Core::Path::GetFileNameWithoutExtension(m_path.CStr());
  m_name = name;
  delete[] name;
}

// The order matters: resolving the default preset mode reads the factory paths, and the user scan
// needs the factory count as its first index. Factory presets get no bank starts, because together
// they are bank 0.
CAudioPluginPresets::CAudioPluginPresets(const PluginDescription& description, IStaticSettings* settings,
                                         const char* formatName)
    : CAudioPluginBlockCycle(description, settings, formatName) {
  m_factoryTree.SetName("Factory Presets");
  m_userTree.SetName("User Presets");
  ScanPresetFolder(m_settings->GetDataPath().GetFactoryPresetsFolder(), m_factoryTree, m_factoryPresets, 0,
                   nullptr);
  ResolveDefaultPresetMode();
  RescanUserPresets();
}

// --- The preset lists and the current preset ---

std::int32_t CAudioPluginPresets::ScanPresetFolder(const char* folder, CPresetFolder& node, PresetList& list,
                                                   std::int32_t base, std::vector<std::int32_t>* bankStarts,
                                                   int depth) {
  // Subfolders are walked before the folder's own files, so a folder's loose files come last in
  // the list. Bank starts are recorded at the top level only, as the recursion passes null. With
  // 10 factory presets, user folders of 3 and 2 files and one loose file give the starts 10, 13
  // and 15.
  std::int32_t found = 0;
  // A folder link that points back up would otherwise be walked for ever.
  if (depth > kMaxPresetFolderDepth) return 0;
  System::CSortedDirectoryWalker walker(folder, System::CSortedDirectoryWalker::kBaseNameOrder);
  for (walker.First(); !walker.IsDone(); walker.Next()) {
    const char* name = walker.Current();
    if (!walker.IsFolder() || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    auto& children = node.GetSubFolderCollection();
    children.SetCount(children.GetCount() + 1);
    auto& child = children.GetStorage()[children.GetCount() - 1];
    child.SetName(name);
    // Recorded before the folder is walked, so a folder without presets still takes a bank number
    // and shares its start with the next bank.
    if (bankStarts) bankStarts->push_back(base + found);
    found += ScanPresetFolder(JoinPath(folder, name).c_str(), child, list, base, nullptr, depth + 1);
  }
  bool first = true;
  for (walker.First(); !walker.IsDone(); walker.Next()) {
    if (walker.IsFolder()) continue;
    const char* name = walker.Current();
    const char* dot = std::strrchr(name, '.');
    // Only the last extension counts, and its case must match: "a.preset.tmp" is passed over.
    if (!dot || std::strcmp(dot, ".preset") != 0) continue;
    // All loose files at the top level share one bank, opened by the first of them. Without loose
    // files there is no such bank.
    if (bankStarts && first) bankStarts->push_back(base + found);
    first = false;
    auto preset = std::make_unique<CXMLPresetFile>();
    preset->SetOwner(this);
    const std::int32_t position = std::int32_t(list.size());
    preset->SetPath(base + position, JoinPath(folder, name).c_str());
    list.push_back(std::move(preset));
    auto& items = node.GetItemCollection();
    items.SetCount(items.GetCount() + 1);
    // The tree keeps the position in its own list, while the preset carries the flat index. With
    // 10 factory presets, the third user file is item 2 here and has index 12.
    items.GetStorage()[items.GetCount() - 1] = position;
    ++found;
  }
  return found;
}

void CAudioPluginPresets::ResolveDefaultPresetMode() {
  std::vector<std::string> paths;
  for (const auto& preset : m_factoryPresets) paths.push_back(preset->GetPath());
  // The result replaces the configured mode and later decides whether a stored path that finds no
  // file gets a second try in ResolvePresetPath.
  m_options.defaultPresetMode = Plugin::ResolveDefaultPresetMode(
      m_options.defaultPresetMode, m_settings->GetDataPath().GetFactoryPresetsFolder(), paths);
}

// Destroys every user preset object and makes new ones, so pointers to them do not survive this
// call. The factory list stays as it is.
void CAudioPluginPresets::RescanUserPresets() {
  {
    System::CLockScope lock(m_presetsLock);
    m_userPresets.clear();
    m_userTree.GetSubFolderCollection().SetCount(0);
    m_userTree.GetItemCollection().SetCount(0);
    m_bankStarts.clear();
    const std::int32_t factoryCount = std::int32_t(m_factoryPresets.size());
    ScanPresetFolder(m_settings->GetDataPath().GetUserPresetsFolder(), m_userTree, m_userPresets,
                     factoryCount, &m_bankStarts);
    m_defaultPreset = nullptr;
    // Only files directly in the user folder can be the user's default. A "Default" inside a bank
    // folder is ignored.
    auto& items = m_userTree.GetItemCollection();
    for (int i = 0; i < items.GetCount() && !m_defaultPreset; ++i) {
      CXMLPresetFile* preset = m_userPresets[std::size_t(items.GetAt(i))].get();
      if (std::strcmp(preset->GetName(), "Default") == 0) m_defaultPreset = preset;
    }
    // Searched from the end, where the files directly in the factory folder stand, so one of those
    // wins over a "Default" in a subfolder.
    for (auto it = m_factoryPresets.rbegin(); it != m_factoryPresets.rend() && !m_defaultPreset; ++it)
      if (std::strcmp((*it)->GetName(), "Default") == 0) m_defaultPreset = it->get();
  }
  // Indexes may have shifted with the new list. This takes the lock itself and notifies, so it
  // runs after the scope above has closed.
  UpdateCurrentPresetIndex();
}

// If the default is a user preset, the next rescan destroys the object, so the pointer must not be
// kept across one.
const CXMLPresetFile* CAudioPluginPresets::GetDefaultPreset() const {
  System::CLockScope lock(m_presetsLock);
  return m_defaultPreset;
}

std::vector<std::int32_t> CAudioPluginPresets::GetPresetBankStarts() const {
  System::CLockScope lock(m_presetsLock);
  return m_bankStarts;
}

char* CAudioPluginPresets::GetCurrentPresetName() const {
  System::CLockScope lock(m_presetsLock);
  return Core::DuplicateString(m_presetName.CStr());
}

char* CAudioPluginPresets::GetCurrentPresetPath() const {
  System::CLockScope lock(m_presetsLock);
  return Core::DuplicateString(m_presetPath.CStr());
}

std::int32_t CAudioPluginPresets::GetCurrentPresetIndex() const {
  System::CLockScope lock(m_presetsLock);
  return m_presetIndex;
}

// Both ends wrap in SelectPresetByIndex. From the index -1 of an unlisted preset, the previous one
// is the last in the range and the next one is the first.
void CAudioPluginPresets::SelectPreviousPreset() { SelectPresetByIndex(GetCurrentPresetIndex() - 1); }
void CAudioPluginPresets::SelectNextPreset() { SelectPresetByIndex(GetCurrentPresetIndex() + 1); }

// Finds the index by comparing whole paths in the list whose folder holds the current path. An
// empty path, a path outside both folders or a file that is not listed gives -1.
void CAudioPluginPresets::UpdateCurrentPresetIndex() {
  std::int32_t index = -1;
  {
    System::CLockScope lock(m_presetsLock);
    const std::string path(m_presetPath.CStr());
    const IAudioPluginDataPath& paths = m_settings->GetDataPath();
    const PresetList* list = nullptr;
    std::int32_t offset = 0;
    if (!path.empty()) {
      if (IsUnder(path, paths.GetFactoryPresetsFolder())) {
        list = &m_factoryPresets;
      } else if (IsUnder(path, paths.GetUserPresetsFolder())) {
        list = &m_userPresets;
        offset = std::int32_t(m_factoryPresets.size());
      }
    }
    if (list)
      for (std::size_t i = 0; i < list->size(); ++i)
        if (path == (*list)[i]->GetPath()) {
          index = offset + std::int32_t(i);
          break;
        }
  }
  SetCurrentPresetIndex(index);
}

// Derives name and bank from the index but loads nothing and leaves the path alone. It notifies
// even when the index stays the same.
void CAudioPluginPresets::SetCurrentPresetIndex(std::int32_t r) {
  {
    System::CLockScope lock(m_presetsLock);
    const std::int32_t f = std::int32_t(m_factoryPresets.size());
    const std::int32_t u = std::int32_t(m_userPresets.size());
    m_presetIndex = r;
    if (r < 0) {
      m_bank.store(0);
      // An unlisted file is named after its path. Without a path the name stays as it was, such as
      // the one a state brought along.
      if (m_presetPath.CStr()[0]) {
        char* name = Core::Path::GetFileNameWithoutExtension(m_presetPath.CStr());
        m_presetName = name;
        delete[] name;
      }
    } else if (r < f) {
      m_bank.store(0);
      m_presetName = m_factoryPresets[std::size_t(r)]->GetName();
    } else if (r < f + u) {
      m_presetName = m_userPresets[std::size_t(r - f)]->GetName();
      std::int32_t bank = 0;
      // The bank is the count of starts at or below the index: with starts 10, 13 and 15, index 14
      // passes two and is in bank 2. When an empty folder shares its start with the next, both
      // count, so the preset falls to the later, filled bank.
      for (std::int32_t start : m_bankStarts) {
        if (start > r) break;
        ++bank;
      }
      m_bank.store(bank);
    } else {
      m_bank.store(0);
    }
  }
  m_presetEvents.Notify();
}

void CAudioPluginPresets::SelectPresetByIndex(std::int32_t r) {
  // The file is loaded by its path, outside the lock: a rescan may replace the lists meanwhile.
  std::string path;
  {
    System::CLockScope lock(m_presetsLock);
    const std::int32_t f = std::int32_t(m_factoryPresets.size());
    const std::int32_t t = f + std::int32_t(m_userPresets.size());
    // Wraps to the other end. With 16 presets, index 16 becomes 0 and -1 becomes 15; with none,
    // the path stays empty and no file is loaded.
    if (r >= t) r = 0;
    if (r < 0) r = t > 0 ? t - 1 : 0;
    if (r < f)
      path = m_factoryPresets[std::size_t(r)]->GetPath();
    else if (r < t)
      path = m_userPresets[std::size_t(r - f)]->GetPath();
  }
  if (path.empty())
    SetCurrentPresetIndex(r);
  else
    LoadPresetFile(path.c_str(), nullptr, r);
}

// Bank 0 covers the factory presets and bank n the n-th user bank. A program past the end of its
// bank is ignored instead of running into the next: with starts 10, 13 and 15, bank 2 program 1 is
// index 14, while program 2 would be 15 and selects nothing.
void CAudioPluginPresets::SelectProgram(std::int32_t bank, std::int32_t program) {
  if (bank < 0 || program < 0) return;
  std::int32_t start = 0;
  std::int32_t end = 0;
  // User files may have changed on disk since the last scan, so the bank starts are built anew
  // before they are used. Bank 0 does not need this.
  if (bank != 0) RescanUserPresets();
  {
    System::CLockScope lock(m_presetsLock);
    const std::int32_t f = std::int32_t(m_factoryPresets.size());
    const std::int32_t t = f + std::int32_t(m_userPresets.size());
    if (bank == 0) {
      // A bank number beyond the known starts leaves start and end at 0, so no program can pass
      // the check below.
      end = f;
    } else if (std::size_t(bank) <= m_bankStarts.size()) {
      start = m_bankStarts[std::size_t(bank - 1)];
      end = std::size_t(bank) < m_bankStarts.size() ? m_bankStarts[std::size_t(bank)] : t;
    }
  }
  const std::int32_t index = start + program;
  if (index < end) SelectPresetByIndex(index);
}

// Only changes which preset counts as current; no file is read and no state is applied.
void CAudioPluginPresets::SetCurrentPresetPath(const char* path) {
  {
    System::CLockScope lock(m_presetsLock);
    m_presetPath = path ? path : "";
  }
  UpdateCurrentPresetIndex();
}

// --- Preset files ---

bool CAudioPluginPresets::LoadPresetFile(const char* path, const char* context, std::int32_t index) {
  // A file that cannot be read returns false before the load lock is taken, with no event and no
  // change to the current preset.
  CPresetDocument preset(context);
  if (!path || !preset.document.LoadFile(path)) return false;
  // One load at a time, so that the current preset is the file whose state stands. The state is
  // applied outside the presets lock: the editor takes its own lock as a load begins, and reads
  // the current preset under it.
  System::CLockScope loading(m_presetLoadLock);
  // A refused document leaves the current preset as it was.
  const bool ok = DeSerializeFrom(preset.document);
  if (ok) {
    {
      System::CLockScope lock(m_presetsLock);
      m_presetPath = path;
    }
    // The path is already set at this point, because both the search and the naming of an unlisted
    // file read it.
    if (index < 0)
      UpdateCurrentPresetIndex();
    else
      SetCurrentPresetIndex(index);
  }
  // Also fires for a refused document. The load lock is still held here, so a listener must not
  // wait for another thread that is loading a preset.
  m_presetEvents.Notify();
  return ok;
}

// With state saving turned off the file is still written, holding only the root and its context
// attribute. The last parameter becomes false only when serializing fails.
bool CAudioPluginPresets::WriteDocument(const char* path, const char* context, bool& written) {
  CPresetDocument preset(context);
  written = true;
  if (m_options.stateSavingEnabled) written = SerializeTo(preset.document);
  if (!written) return false;
  // Written beside the target and renamed over it, so that a failed write never
  // leaves a truncated preset.
  const std::string temporary = std::string(path) + ".tmp";
  // The temporary file is in the target's folder, so the rename stays within one file system. Its
  // ".tmp" ending keeps a scan from listing it.
  if (!preset.document.SaveFile(temporary.c_str())) {
    Platform::DeleteFile(temporary.c_str());
    return false;
  }
  if (std::rename(temporary.c_str(), path) != 0) {
    Platform::DeleteFile(temporary.c_str());
    return false;
  }
  return true;
}

bool CAudioPluginPresets::SavePreset(const char* path, const char* context) {
  if (!path || !*path) return false;
  bool written = false;
  const bool ok =
      CreateFolderToWrite(m_settings->GetDataPath(), path) && WriteDocument(path, context, written);
  if (ok) {
    // The current preset follows the file only once it exists.
    System::CLockScope lock(m_presetsLock);
    char* name = Core::Path::GetFileNameWithoutExtension(path);
    m_presetName = name;
    delete[] name;
    m_presetPath = path;
  } else {
    System::OutputDebugLine((std::string("Presets: could not write ") + path).c_str());
  }
  // Runs after the new path is set, so that the index search finds the file just written. It takes
  // the lock itself, which the block above has released.
  RescanUserPresets();
  m_presetEvents.Notify();
  return ok;
}

// The file name matches the "Default" that the scan looks for in the user folder, so the rescan
// after saving makes it the initial state. It also becomes the current preset.
bool CAudioPluginPresets::SaveAsDefaultPreset() {
  const std::string path = JoinPath(m_settings->GetDataPath().GetUserPresetsFolder(), "Default.preset");
  return SavePreset(path.c_str(), "Init");
}

void CAudioPluginPresets::DeleteDefaultPreset() {
  const std::string path = JoinPath(m_settings->GetDataPath().GetUserPresetsFolder(), "Default.preset");
  Platform::DeleteFile(path.c_str());
  // A factory preset named "Default", if there is one, becomes the initial state again. If the
  // deleted file was current, its path stays and its index becomes -1.
  RescanUserPresets();
}

bool CAudioPluginPresets::LoadInitState() {
  // Its path and index are taken under the lock: a rescan may replace the file object.
  std::string path;
  std::int32_t index = -1;
  {
    System::CLockScope lock(m_presetsLock);
    if (m_defaultPreset) {
      path = m_defaultPreset->GetPath();
      index = m_defaultPreset->GetIndex();
    }
  }
  if (!path.empty() && LoadPresetFile(path.c_str(), "Init", index)) return true;
  // Reached without a default preset and also when its file cannot be loaded, so the caller gets
  // true either way.
  ApplyInputDefaults();
  return true;
}

// --- The current preset in a state ---

void CAudioPluginPresets::EncodePresetPath(const char* path, Core::CCharString& encoded,
                                           std::int32_t& root) const {
  // With the user folder "/data/User", the path "/data/User/Bass/Deep.preset" becomes
  // "Bass/Deep.preset" with root 1. A path outside both folders is kept whole with root -1, and an
  // empty one stays empty.
  std::string text = ToSlashes(path);
  root = -1;
  if (!text.empty()) {
    const IAudioPluginDataPath& paths = m_settings->GetDataPath();
    const char* roots[] = {paths.GetFactoryPresetsFolder(), paths.GetUserPresetsFolder()};
    for (int r = 0; r < 2; ++r) {
      std::string base = ToSlashes(roots[r]);
      if (base.empty()) continue;
      if (base.back() != '/') base += '/';
      if (text.size() > base.size() && text.compare(0, base.size(), base) == 0) {
        text = text.substr(base.size());
        root = r;
        break;
      }
    }
  }
  encoded = text.c_str();
}

// The reverse of EncodePresetPath. An absolute path is kept and its root ignored; for a relative
// one, root 1 means the user folder and any other value, -1 included, the factory folder.
void CAudioPluginPresets::ResolvePresetPath(Core::CCharString& path, std::int32_t root, bool) const {
  Core::Path::CPathString text(path.CStr());
  Core::Path::Normalize(text);
  std::string normal(text.CStr());
  if (normal.empty()) {
    path = "";
    return;
  }
  const IAudioPluginDataPath& paths = m_settings->GetDataPath();
  std::string resolved = normal;
  if (!Core::Path::IsAbsolute(normal.c_str())) {
    const std::string base =
        ToSlashes(root == 1 ? paths.GetUserPresetsFolder() : paths.GetFactoryPresetsFolder());
    resolved = base + (base.empty() || base.back() == '/' ? "" : "/") + normal;
    // A second try below "Factory Presets/" in the factory folder, whichever root was stored. It
    // is taken only if that file exists; otherwise the first path stands, even without a file.
    if (m_options.defaultPresetMode != 0 && !Platform::IsRegularFile(resolved.c_str())) {
      std::string factory = ToSlashes(paths.GetFactoryPresetsFolder());
      factory += (factory.empty() || factory.back() == '/' ? "" : "/");
      const std::string retry = factory + "Factory Presets/" + normal;
      if (Platform::IsRegularFile(retry.c_str())) resolved = retry;
    }
  }
  path = resolved.c_str();
}

void CAudioPluginPresets::WritePresetKeys(IWriteDataStream& stream, bool& ok) const {
  System::CLockScope lock(m_presetsLock);
  // The write comes first in the expression, so the name is written even when an earlier key has
  // failed.
  ok = stream.WriteString("progName", m_presetName.CStr()) && ok;
  Core::CCharString encoded;
  std::int32_t root = -1;
  EncodePresetPath(m_presetPath.CStr(), encoded, root);
  stream.WriteString("currentPresetFilePath", encoded.CStr());
  stream.WriteInt("currentPresetFileRoot", root);
}

void CAudioPluginPresets::ReadPresetKeys(const IReadDataStream& stream) {
  const bool current = stream.GetStreamFlag();
  bool nameChanged = false;
  bool pathChanged = false;
  {
    System::CLockScope lock(m_presetsLock);
    char* name = nullptr;
    if (stream.ReadString("progName", name)) {
      nameChanged = std::strcmp(name, m_presetName.CStr()) != 0;
      m_presetName = name;
    }
    delete[] name;
    char* stored = nullptr;
    const bool present = stream.ReadString("currentPresetFilePath", stored) && stored;
    // With the stream flag false, a missing path means that there is no current file. With it
    // true, the present path is encoded and resolved again, so a stream that holds only the root
    // key can still move it to the other folder.
    if (!present && !current) {
      pathChanged = m_presetPath.CStr()[0] != 0;
      m_presetPath = "";
    } else {
      Core::CCharString path;
      std::int32_t root = -1;
      EncodePresetPath(m_presetPath.CStr(), path, root);
      stream.ReadInt("currentPresetFileRoot", root);
      if (present) path = stored;
      ResolvePresetPath(path, root, true);
      pathChanged = std::strcmp(path.CStr(), m_presetPath.CStr()) != 0;
      m_presetPath = path;
    }
    delete[] stored;
  }
  // At most one event is sent, as the index update notifies by itself. That update also replaces
  // the name just read with the file's, unless the new path is empty.
  if (pathChanged)
    UpdateCurrentPresetIndex();
  else if (nameChanged)
    m_presetEvents.Notify();
}

}  // namespace Wexel::Audio::Plugin
