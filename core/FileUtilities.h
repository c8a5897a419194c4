// File-system services above the platform layer: tests for files and folders,
// folder creation, the plug-in's data folder and per-user folders, and a recursive
// file search. Returned paths are new arrays the caller frees with delete[].
#pragma once

namespace Wexel::System {

// Something exists at the path (file or folder).
bool FileExists(const char* path);
// The path names an existing folder; false for null.
bool IsFolder(const char* path);

}  // namespace Wexel::System

namespace Wexel::Core::Path {

// Decides whether an entry of a folder is the file sought.
class IFilePredicate {
 public:
  virtual bool IsMatch(const char* folder, const char* entry) = 0;
  virtual ~IFilePredicate() = default;
};

// One level; true when it was made or exists already as a folder.
bool CreateFolder(const char* path);
// Every missing level; true when the folder exists afterwards. Empty paths and
// paths that normalise to nothing (".", "./") are refused.
bool CreateFolderRecursive(const char* path);
// The factory data folder: "<plug-in file name without extension> data" beside the
// plug-in file (not created).
void GetModuleDataFolder(char** out);
// base/middle/last, each level created when missing (failures are not reported);
// middle may be null or empty.
void MakeUserFolder(const char* base, const char* middle, const char* last, char** out);
// <application data>/middle/<plug-in file name without extension>.
void GetUserAppDataFolder(const char* middle, char** out);
// <documents>/middle/<plug-in file name without extension>.
void GetUserDocumentsFolder(const char* middle, char** out);
// <documents>/middle/last.
void GetDocumentsSubFolder(const char* middle, const char* last, char** out);
// Depth first in the system's listing order; a subfolder is searched where it is
// listed. A file matches when the predicate accepts it or, without one, when its
// name equals name exactly. Links to folders are not followed (no cycles). out
// receives folder/.../entry of the first match, or null.
bool FindFileRecursive(const char* folder, const char* name, char** out, IFilePredicate* predicate);

}  // namespace Wexel::Core::Path
