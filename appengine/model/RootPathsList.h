// The root folders of a "root_path" attribute, and paths resolved against them. POSIX
// paths: '/' separates (a '\' reads as '/'), absolute means a leading '/', and
// comparisons are case-sensitive.
#pragma once

#include <string>
#include <vector>

namespace Wexel::AppEngine {

class IFileNameMatcher {
 public:
  virtual bool IsMatch(const char* folder, const char* fileName) = 0;
  virtual ~IFileNameMatcher() = default;
};

class CRootPathsList {
 public:
  // Appends every non-empty part of text, normalised.
  void Split(const char* text, char separator = ';');
  bool IsEmpty() const noexcept { return m_roots.empty(); }
  int GetCount() const noexcept { return static_cast<int>(m_roots.size()); }
  // An index outside the list selects the first root; null for an empty list.
  const char* GetAt(int index) const;

  // A relative path joined to the preferred root, then to the others in order; with
  // mustExist a join is taken only when something exists there (or, once, a name that
  // differs only in case). The index used, or -1 (absolute path, or no root took it;
  // the path is then unchanged).
  int ResolveRelativePath(std::string& path, bool mustExist, int preferred) const;
  // Normalises path; when a root holds it, path becomes relative to that root and its
  // index is returned; else -1.
  int FindContaining(std::string& path) const;
  // Searches the preferred root's tree, then the others', for the path's file name (or
  // what matcher accepts); on a hit path becomes the file's full path. Walks at most
  // kMaxDepth folders deep and follows no folder link. A folder whose name ends with
  // bundleExtension (".vst3") is a candidate like a file and is not walked into.
  int FindFileInRoots(std::string& path, int preferred, IFileNameMatcher* matcher = nullptr,
                      const char* bundleExtension = nullptr) const;

  static constexpr int kMaxDepth = 32;

 private:
  std::vector<std::string> m_roots;
};

// True when the file, with every link resolved, lies inside one of the folders (also resolved);
// false for a file that does not exist. Paths from saved or pasted data are checked with it.
bool IsInsideFolders(const CRootPathsList& folders, const std::string& path);

}  // namespace Wexel::AppEngine
