/*
 * Runs the file and folder dialogs of a skin and carries their answers back into the model.
 * Linking turns identifiers into object pointers, which stay null for an empty identifier, and
 * unlinking clears them, so a run works with whichever are set. A file run works out where the
 * dialog opens from the linked strings, the roots and the default folder, shows it through the
 * process-wide services and writes the choice to the linked objects. The helpers compare and cut
 * paths as text, so they rely on '/' separators.
 */
#include <cmath>

#include "appengine/skinui/actions/GuiActionServices.h"
#include "appengine/skinui/actions/GuiActions.h"
#include "core/Path.h"
#include "platform/FileSystem.h"
#include "platform/SpecialFolders.h"

namespace Wexel::AppEngine::GUIActions {

namespace {

// Matches whole path components, not just leading text: "/data/skins2" starts with "/data/skins",
// but its next character is '2', so it is not inside. "/" needs its own case because it already
// ends in the separator.
bool IsSameOrInside(const std::string& path, const std::string& folder) {
  if (folder.empty() || path.compare(0, folder.size(), folder) != 0) return false;
  return path.size() == folder.size() || path[folder.size()] == '/' || folder == "/";
}

// Only absolute folders qualify. An empty place matches nothing in IsSameOrInside, so it permits
// nothing.
bool MayCreate(const std::string& folder, const CRootPathsList& roots) {
  if (folder.empty() || folder[0] != '/') return false;
  for (const std::string& place : {Platform::GetDataHomeFolder(), Platform::GetDocumentsFolder()})
    if (IsSameOrInside(folder, NormalizedPath(place))) return true;
  for (int i = 0; i < roots.GetCount(); ++i)
    if (IsSameOrInside(folder, roots.GetAt(i))) return true;
  return false;
}

// The parent of "/a" is "/", and so is the parent of "/", so a loop going upwards has to stop
// there itself. A name without a '/' has an empty parent.
std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A null object and a null value both read as "", so the result can go straight into a
// std::string.
const char* TextOf(const DataModel::ICaptureString* string) {
  const char* value = string ? string->GetValue() : nullptr;
  return value ? value : "";
}

}  // namespace

std::string NormalizedPath(const std::string& text) {
  Core::Path::CPathString path(text.c_str());
  Core::Path::Normalize(path);
  return path.CStr();
}

std::string PrepareInitialFolder(const std::string& folder, const CRootPathsList& roots) {
  const std::string path = NormalizedPath(folder);
  // An existing folder is accepted wherever it lies; the limit on places applies to creating one.
  if (path.empty() || Platform::IsDirectory(path.c_str())) return path;
  if (MayCreate(path, roots) && Platform::CreateFolderChain(path)) return path;
  // For "/a/b/c" this tries "/a/b", "/a" and "/" in turn, and the break ends it there. A relative
  // path ends at the empty parent instead.
  for (std::string parent = ParentOf(path); !parent.empty(); parent = ParentOf(parent)) {
    if (Platform::IsDirectory(parent.c_str())) return parent;
    if (parent == "/") break;
  }
  return {};
}

// "*.wav;*.aif" gives "wav", while "*.*" is cut to "*" and so gives none.
std::string DefaultExtensionOf(const std::string& fileTypes) {
  std::string first = fileTypes.substr(0, fileTypes.find(';'));
  for (std::size_t at; (at = first.find("*.")) != std::string::npos;) first.erase(at, 2);
  // "*" or "a*" would become a name's extension as written.
  if (first.find_first_of("*?[") != std::string::npos) return {};
  return first;
}

// Only the last extension goes: "/a/kit.v2.wav" gives "kit.v2".
std::string FileNameWithoutExtension(const std::string& path) {
  const std::string name = FileNameOf(path);
  const std::size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

bool CLaunchFileDialogAction::OnLink(IAppModelConnect& connect) {
  if (m_save) m_defaultExtension = DefaultExtensionOf(fields.fileTypes);
  bool ok = true;
  // The lookups run even after one has failed, so a single link reports every bad identifier.
  m_filePath = Find<DataModel::ICaptureString>(connect, fields.filePathStringId, "writable string", ok);
  m_fileName = Find<DataModel::ICaptureString>(connect, fields.fileNameStringId, "writable string", ok);
  m_result = Find<DataModel::ICaptureParam>(connect, fields.resultParamId, "writable parameter", ok);
  m_rootIndex = Find<DataModel::ICaptureParam>(connect, fields.rootIndexParamId, "writable parameter", ok);
  return ok;
}

void CLaunchFileDialogAction::OnUnlink() {
  m_filePath = m_fileName = nullptr;
  m_result = m_rootIndex = nullptr;
}

int CLaunchFileDialogAction::PreferredRoot() const {
  if (!m_rootIndex) return -1;
  const double value = m_rootIndex->GetValue();
  // Written as a negated range test so that NaN is refused too. With 3 roots, 2.9 gives root 2 and
  // 3.0 gives -1, no preference.
  if (!(value >= 0.0 && value < fields.roots.GetCount())) return -1;
  return static_cast<int>(value);
}

// The first place of the path whose folder exists: the path itself when absolute,
// else joined to the preferred root and then to each root in order.
bool CLaunchFileDialogAction::FindInitialFile(const std::string& path, int preferred,
                                              std::string& file) const {
  // Only the folder has to exist, not the file, so the name of a file yet to be saved is accepted.
  auto folderExists = [](const std::string& candidate) {
    const std::string folder = ParentOf(candidate);
    return !folder.empty() && Platform::IsDirectory(folder.c_str());
  };
  if (path[0] == '/') {
    if (!folderExists(path)) return false;
    file = path;
    return true;
  }
  auto tryRoot = [&](int index) {
    const std::string joined = NormalizedPath(std::string(fields.roots.GetAt(index)) + "/" + path);
    if (!folderExists(joined)) return false;
    file = joined;
    return true;
  };
  // The loop may try the preferred root a second time, which only repeats a test that failed.
  if (preferred >= 0 && tryRoot(preferred)) return true;
  for (int i = 0; i < fields.roots.GetCount(); ++i)
    if (tryRoot(i)) return true;
  return false;
}

void CLaunchFileDialogAction::Run() {
  IGuiActionServices& services = GetGuiActionServices();
  CFileDialogRequest request;
  request.save = m_save;
  request.fileMustExist = !m_save;
  if (m_save) request.defaultExtension = m_defaultExtension;
  const int preferred = PreferredRoot();
  const std::string defaultName = TextOf(m_fileName);
  if (m_filePath) {
    const std::string path = NormalizedPath(TextOf(m_filePath));
    // When the file's place is found, initialFile alone tells the dialog where to open; the folder
    // is worked out only otherwise.
    if (path.empty() || !FindInitialFile(path, preferred, request.initialFile)) {
      std::string folder = fields.defaultPath;
      if (folder.empty() && !fields.roots.IsEmpty()) folder = fields.roots.GetAt(preferred);
      request.initialDirectory = PrepareInitialFolder(folder, fields.roots);
      const std::string name = path.empty() ? std::string() : FileNameOf(path);
      // Only a save dialog gets a suggested file here. With the path "/gone/take.wav" and the
      // folder "/data" it is "/data/take.wav"; with no path the linked file name is used.
      if (m_save && !request.initialDirectory.empty() && (!path.empty() || !defaultName.empty()))
        request.initialFile =
            NormalizedPath(request.initialDirectory + "/" + (name.empty() ? defaultName : name));
    }
  }
  request.fileTypes = fields.fileTypes;
  request.title = fields.title;
  std::string chosen;
  // A confirmed dialog with an empty path counts as cancelled.
  const bool confirmed = services.RunFileDialog(request, chosen) && !chosen.empty();
  // The path is stored before the result is set, so whoever reacts to a result of 1 finds the new
  // path in place. Cancelling writes 0 and leaves the strings alone.
  if (confirmed) Store(chosen);
  SetInEdit(m_result, confirmed ? 1.0 : 0.0);
}

void CLaunchFileDialogAction::Store(std::string path) {
  // The name is taken first, from the path just as the dialog returned it.
  const std::string name = FileNameWithoutExtension(path);
  if (m_filePath || m_rootIndex) {
    const int root = fields.roots.FindContaining(path);
    // The root index is written before the path, so a reader woken by the path string already sees
    // the index that belongs to it.
    SetInEdit(m_rootIndex, root);
    if (m_filePath) m_filePath->SetValue(path.c_str());
  }
  if (m_fileName) m_fileName->SetValue(name.c_str());
}

bool CLaunchFolderSelectDialogAction::OnLink(IAppModelConnect& connect) {
  bool ok = true;
  m_filePath = Find<DataModel::ICaptureString>(connect, m_filePathStringId, "writable string", ok);
  return ok;
}

void CLaunchFolderSelectDialogAction::Run() {
  std::string initial;
  if (m_filePath) {
    initial = NormalizedPath(TextOf(m_filePath));
    roots.ResolveRelativePath(initial, true, -1);
  }
  std::string chosen;
  // The dialog is shown even without a linked string, as that is tested last; the choice is then
  // dropped. Cancelling leaves the string as it was.
  if (!GetGuiActionServices().RunFolderDialog(initial, chosen) || chosen.empty() || !m_filePath) return;
  roots.FindContaining(chosen);
  m_filePath->SetValue(chosen.c_str());
}

}  // namespace Wexel::AppEngine::GUIActions
