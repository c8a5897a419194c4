/*
 * Decides what a file dialog lists and what a typed name means, without any window. A folder view
 * is made by reading entries through a lister, dropping hidden ones, grouping folders before files
 * and filtering the files by pattern. A typed name is joined to the current folder and then
 * checked against the file system, which yields a verdict and the full path. The settings class
 * normalises what callers give it and works out the starting folder and name from that.
 */
#include <fnmatch.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

#include "core/Path.h"
#include "gui/dialogs/FileDialog.h"
#include "platform/FileSystem.h"

namespace Wexel::GUI::Dialogs {

namespace {

class CSystemLister : public IDirectoryLister {
 public:
  bool List(const std::string& folder, std::vector<CFolderEntry>& entries) override {
    entries.clear();
    Platform::CDirectoryListing listing;
    if (!listing.Open(folder.c_str())) return Platform::IsDirectory(folder.c_str());
    // Open leaves the first entry ready to read, so Next is called only after the entry has been
    // taken.
    do {
      const std::string name = listing.GetName();
      if (name != "." && name != "..") entries.push_back({name, listing.IsFolder()});
    } while (listing.Next());
    return true;
  }
};

std::string Normalized(const char* path) {
  Core::Path::CPathString text(path);
  Core::Path::Normalize(text);
  return text.CStr();
}

// An absolute name replaces the folder, so a user can type a path from the root anywhere.
std::string Join(const std::string& folder, const std::string& name) {
  if (!name.empty() && name.front() == '/') return Normalized(name.c_str());
  return Normalized((folder + "/" + name).c_str());
}

// The dot must come after the first character of the last component. "/home/.profile" has its
// slash at 5 and dot at 6, so it has no extension; "/home/a.txt" has its dot at 7 and does.
bool HasExtension(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
}

}  // namespace

IDirectoryLister& GetSystemDirectoryLister() {
  static CSystemLister lister;
  return lister;
}

bool MatchesPatterns(const std::string& name, const std::string& patterns) {
  if (patterns.empty()) return true;
  std::size_t start = 0;
  // The bound includes the size, so a trailing ";" gives one last empty piece, which is skipped.
  // Blanks around a piece are trimmed: "*.wav; *.aif" gives "*.wav" and "*.aif".
  while (start <= patterns.size()) {
    std::size_t end = patterns.find(';', start);
    if (end == std::string::npos) end = patterns.size();
    std::string pattern = patterns.substr(start, end - start);
    pattern.erase(0, pattern.find_first_not_of(' '));
    pattern.erase(pattern.find_last_not_of(' ') + 1);
    // As a plain fnmatch pattern "*.*" would need a dot in the name, so names such as "README"
    // would be lost.
    if (pattern == "*.*" || pattern == "*") return true;
    if (!pattern.empty() && fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
    start = end + 1;
  }
  return false;
}

bool IsBundleName(const std::string& name, const std::string& patterns) {
  std::string own;
  std::size_t start = 0;
  while (start <= patterns.size()) {
    std::size_t end = patterns.find(';', start);
    if (end == std::string::npos) end = patterns.size();
    std::string pattern = patterns.substr(start, end - start);
    pattern.erase(0, pattern.find_first_not_of(' '));
    pattern.erase(pattern.find_last_not_of(' ') + 1);
    if (!pattern.empty() && pattern != "*" && pattern != "*.*") own += (own.empty() ? "" : ";") + pattern;
    start = end + 1;
  }
  // The test for empty must come first, since MatchesPatterns accepts every name for an empty
  // list. From "*.vst3;*.*" only "*.vst3" is kept, so "Delay.vst3" is a bundle and "Presets" is
  // not.
  return !own.empty() && MatchesPatterns(name, own);
}

bool BuildFolderView(IDirectoryLister& lister, const std::string& folder, const std::string& patterns,
                     bool foldersOnly, std::vector<CFolderEntry>& view, bool bundles) {
  view.clear();
  std::vector<CFolderEntry> entries;
  if (!lister.List(folder, entries)) return false;
  const auto hidden = [](const CFolderEntry& e) { return e.name.empty() || e.name.front() == '.'; };
  entries.erase(std::remove_if(entries.begin(), entries.end(), hidden), entries.end());
  // Clearing the folder flag moves a bundle into the file group, where the pattern filter then
  // keeps it.
  if (bundles && !foldersOnly)
    for (CFolderEntry& e : entries) e.folder = e.folder && !IsBundleName(e.name, patterns);
  auto files =
      std::stable_partition(entries.begin(), entries.end(), [](const CFolderEntry& e) { return e.folder; });
  // Compares bytes, so upper case sorts before lower case: "Zoo" comes before "apple".
  const auto byName = [](const CFolderEntry& a, const CFolderEntry& b) { return a.name < b.name; };
  std::sort(entries.begin(), files, byName);
  if (foldersOnly) {
    entries.erase(files, entries.end());
  } else {
    files = entries.erase(
        std::remove_if(files, entries.end(),
                       [&](const CFolderEntry& e) { return !MatchesPatterns(e.name, patterns); }),
        entries.end());
    // The erase invalidates iterators, so the start of the files is looked up again; with no file
    // left it is the end and the sort does nothing.
    const auto firstFile =
        std::find_if(entries.begin(), entries.end(), [](const CFolderEntry& e) { return !e.folder; });
    std::sort(firstFile, entries.end(), byName);
  }
  view.reserve(entries.size() + 1);
  if (Normalized(folder.c_str()) != "/") view.push_back({"..", true});
  view.insert(view.end(), entries.begin(), entries.end());
  return true;
}

std::string NearestExistingFolder(const std::string& folder) {
  std::string path = Normalized(folder.c_str());
  if (path.empty()) return path;
  // Each round drops the last component, so the loop ends at "/" at the latest. If only "/a"
  // exists, "/a/b/c" becomes "/a/b" and then "/a".
  while (path != "/" && !Platform::IsDirectory(path.c_str())) {
    const std::size_t slash = path.find_last_of('/');
    path = slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
  }
  return path;
}

CNameResolution ResolveTypedName(const std::string& folder, const std::string& typed,
                                 const CNameRules& rules) {
  CNameResolution result;
  if (typed.empty()) return result;
  result.path = Join(folder, typed);
  if (Platform::IsDirectory(result.path.c_str())) {
    const std::string name = result.path.substr(result.path.find_last_of('/') + 1);
    const bool bundle = !rules.bundlePatterns.empty() && IsBundleName(name, rules.bundlePatterns);
    // When saving, a bundle is opened like any other folder.
    result.verdict = bundle && !rules.saving ? NameVerdict::kChosen : NameVerdict::kOpenFolder;
    return result;
  }
  // A trailing slash asks for a folder, and none was found above. The typed text is tested because
  // the joined path has been normalised.
  if (typed.back() == '/') return result;
  const bool exists = Platform::PathExists(result.path.c_str());
  if (!exists && !rules.defaultExtension.empty() && !HasExtension(result.path)) {
    const std::string extended = result.path + "." + rules.defaultExtension;
    // Opening takes the name as typed when that file exists; saving always names the type.
    if (rules.saving || Platform::PathExists(extended.c_str())) result.path = extended;
  }
  if (rules.saving) {
    // Tests the path after any extension was added: saving "mix" beside an existing "mix.wav" asks
    // about "mix.wav".
    result.verdict =
        Platform::PathExists(result.path.c_str()) ? NameVerdict::kAskOverwrite : NameVerdict::kChosen;
    return result;
  }
  if (rules.fileMustExist && !Platform::IsRegularFile(result.path.c_str())) return result;
  result.verdict = NameVerdict::kChosen;
  return result;
}

void CFileDialogSettings::AddFileType(const char* description, const char* pattern) {
  m_fileTypes.emplace_back(description != nullptr ? description : "", pattern != nullptr ? pattern : "");
}

void CFileDialogSettings::SetTitle(const char* title) {
  m_hasTitle = title != nullptr;
  m_title = title != nullptr ? title : "";
}

void CFileDialogSettings::SetInitialDirectory(const char* path) {
  m_initialDirectory = path != nullptr ? Normalized(path) : "";
}

void CFileDialogSettings::SetInitialFile(const char* path) {
  if (path == nullptr) {
    m_initialFile.clear();
    return;
  }
  const std::string text = path;
  // StartingPoint relies on the trailing slash to split such a path into a folder and an empty
  // name.
  m_initialFile = Normalized(path);
  // A name ending in a separator is a folder to open.
  if (!text.empty() && (text.back() == '/' || text.back() == '\\') && m_initialFile != "/")
    m_initialFile += "/";
}

void CFileDialogSettings::SetDefaultExtension(const char* extension) {
  m_defaultExtension = extension != nullptr ? extension : "";
  if (!m_defaultExtension.empty() && m_defaultExtension.front() == '.') m_defaultExtension.erase(0, 1);
}

std::pair<std::string, std::string> CFileDialogSettings::StartingPoint() const {
  std::string folder = m_initialDirectory;
  std::string name = m_initialFile;
  const std::size_t slash = name.find_last_of('/');
  if (slash != std::string::npos) {
    // The "." stands in for an empty folder, because "" joined with "sub/" would turn into the
    // absolute "/sub/". Keeping the slash in the folder part lets "/a.wav" give "/" and not an
    // empty string.
    folder = Join(folder.empty() ? "." : folder, name.substr(0, slash + 1));
    name = name.substr(slash + 1);
  }
  // A relative folder is taken from the working directory, or from the root when that cannot be
  // read, so the result starts with "/".
  if (folder.empty() || folder.front() != '/') {
    char here[PATH_MAX];
    const std::string base = getcwd(here, sizeof here) != nullptr ? here : "/";
    folder = Join(base, folder.empty() ? "." : folder);
  }
  return {folder, name};
}

}  // namespace Wexel::GUI::Dialogs
