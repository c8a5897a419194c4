/*
 * Keeps an ordered list of normalised root folders and translates paths to and from them. Split
 * fills the list; the lookups only read it and return the index of the root that answered, which a
 * caller can pass back later as the preferred root. Their path argument is both input and output:
 * on -1, ResolveRelativePath and FindFileInRoots leave it as it was, while FindContaining leaves
 * it normalised. IsInsideFolders differs from the class's methods in that it compares paths after
 * the file system has resolved them.
 */
#include "appengine/model/RootPathsList.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/DirectoryWalker.h"
#include "core/Path.h"
#include "platform/FileSystem.h"

namespace Wexel::AppEngine {

namespace {

std::string Normalized(const std::string& text) {
  Core::CCharString path(text.c_str());
  Core::Path::Normalize(path);
  return path.CStr();
}

// An empty result means that realpath failed, for instance because nothing exists there;
// IsInsideFolders counts that as not inside.
std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

bool IsAbsolutePath(const std::string& path) { return !path.empty() && (path[0] == '/' || path[0] == '\\'); }

// root + "/" + path, normalised; with mustExist only when something is there, trying
// one name that differs in case.
bool Join(const std::string& root, const std::string& path, bool mustExist, std::string& out) {
  Core::CCharString joined(path.c_str());
  Core::Path::MakeAbsolute(joined, root.c_str());
  std::string result = joined.CStr();
  if (mustExist && !Platform::PathExists(result.c_str())) {
    result = Platform::MatchPathIgnoringCase(result.c_str());
    if (result.empty()) return false;
  }
  // Written only on success, so a root that fails leaves nothing behind for the next attempt.
  out = result;
  return true;
}

// For "Synth.vst3" and ".vst3" the last 5 of 10 characters are compared, case-sensitively. An
// entry that consists of the extension alone is no bundle.
bool IsBundle(const std::string& entry, const char* extension) {
  if (!extension || !*extension) return false;
  const std::size_t length = std::strlen(extension);
  return entry.size() > length && entry.compare(entry.size() - length, length, extension) == 0;
}

bool FindIn(const std::string& folder, const std::string& name, IFileNameMatcher* matcher, int depth,
            std::string& hit, const char* bundle) {
  // The root is depth 0, so folders at depth 32 are still read and those at 33 are not.
  if (depth > CRootPathsList::kMaxDepth) return false;
  System::CDirectoryWalker walker(folder.c_str());
  for (walker.First(); !walker.IsDone(); walker.Next()) {
    const std::string entry = walker.Current();
    if (entry == "." || entry == "..") continue;
    // The walk is depth-first in the walker's order and stops at the first hit, so a match in a
    // subfolder can win over one beside it. A bundle skips this branch and is matched by name
    // below.
    if (walker.IsFolder() && !IsBundle(entry, bundle)) {
      if (!walker.IsLink() && FindIn(folder + "/" + entry, name, matcher, depth + 1, hit, bundle))
        return true;
      continue;
    }
    const bool match = matcher ? matcher->IsMatch(folder.c_str(), entry.c_str()) : entry == name;
    if (match) {
      hit = folder + "/" + entry;
      return true;
    }
  }
  return false;
}

}  // namespace

void CRootPathsList::Split(const char* text, char separator) {
  if (!text) return;
  std::string part;
  // The terminator is handled like a separator, so the last part is stored too; "a;;b" gives two
  // roots.
  for (const char* p = text;; ++p) {
    if (*p == separator || *p == '\0') {
      if (!part.empty()) {
        const std::string root = Normalized(part);
        if (!root.empty()) m_roots.push_back(root);
      }
      part.clear();
      if (*p == '\0') break;
      continue;
    }
    part.push_back(*p);
  }
}

// The pointer leads into the stored string and holds only until the list changes or is destroyed.
const char* CRootPathsList::GetAt(int index) const {
  if (m_roots.empty()) return nullptr;
  if (index < 0 || index >= GetCount()) index = 0;
  return m_roots[static_cast<std::size_t>(index)].c_str();
}

int CRootPathsList::ResolveRelativePath(std::string& path, bool mustExist, int preferred) const {
  if (IsAbsolutePath(path)) return -1;
  std::string result;
  const bool hasPreferred = preferred >= 0 && preferred < GetCount();
  // Without mustExist a join cannot fail, so the preferred root, or else the first one, takes the
  // path.
  if (hasPreferred && Join(m_roots[static_cast<std::size_t>(preferred)], path, mustExist, result)) {
    path = result;
    return preferred;
  }
  for (int i = 0; i < GetCount(); ++i) {
    if (hasPreferred && i == preferred) continue;
    if (Join(m_roots[static_cast<std::size_t>(i)], path, mustExist, result)) {
      path = result;
      return i;
    }
  }
  return -1;
}

int CRootPathsList::FindContaining(std::string& path) const {
  path = Normalized(path);
  // Where roots are nested, the one listed earlier wins, not the deeper one.
  for (int i = 0; i < GetCount(); ++i) {
    Core::CCharString relative(path.c_str());
    if (Core::Path::MakeRelative(relative, m_roots[static_cast<std::size_t>(i)].c_str())) {
      path = relative.CStr();
      return i;
    }
  }
  return -1;
}

int CRootPathsList::FindFileInRoots(std::string& path, int preferred, IFileNameMatcher* matcher,
                                    const char* bundleExtension) const {
  // Folders named in path play no part in the search. The array returned is freed by the
  // unique_ptr.
  std::unique_ptr<char[]> name(Core::Path::GetFileName(path.c_str()));
  if (!name || !*name.get()) return -1;
  const bool hasPreferred = preferred >= 0 && preferred < GetCount();
  std::string hit;
  if (hasPreferred &&
      FindIn(m_roots[static_cast<std::size_t>(preferred)], name.get(), matcher, 0, hit, bundleExtension)) {
    path = hit;
    return preferred;
  }
  for (int i = 0; i < GetCount(); ++i) {
    if (hasPreferred && i == preferred) continue;
    if (FindIn(m_roots[static_cast<std::size_t>(i)], name.get(), matcher, 0, hit, bundleExtension)) {
      path = hit;
      return i;
    }
  }
  return -1;
}

bool IsInsideFolders(const CRootPathsList& folders, const std::string& path) {
  const std::string file = RealPath(path);
  if (file.empty()) return false;
  for (int i = 0; i < folders.GetCount(); ++i) {
    const std::string folder = RealPath(folders.GetAt(i));
    if (folder.empty()) continue;
    // The closing slash stops "/data/set" from claiming "/data/settings/a". The root "/" already
    // ends with one, and "//" would match nothing.
    const std::string prefix = folder == "/" ? folder : folder + "/";
    if (file.compare(0, prefix.size(), prefix) == 0) return true;
  }
  return false;
}

}  // namespace Wexel::AppEngine
