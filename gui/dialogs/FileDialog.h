// The file and folder dialogs' settings and what they show: the entries of a folder
// (its parent, its folders, the files the chosen type's patterns match, each sorted)
// and what a typed name comes to (a file chosen, a folder to open, a refusal, or an
// overwrite to confirm). The dialog window is built over these.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Wexel::GUI::Dialogs {

struct CFolderEntry {
  std::string name;
  bool folder = false;
};

// Reads the entries of a folder; injected where a test needs a folder that cannot
// be read (permissions do not stop root).
class IDirectoryLister {
 public:
  // False when the folder cannot be read.
  virtual bool List(const std::string& folder, std::vector<CFolderEntry>& entries) = 0;
  virtual ~IDirectoryLister() = default;
};

// The file system's lister ("." and ".." left out).
IDirectoryLister& GetSystemDirectoryLister();

// Whether the name matches one of the patterns separated by ";" (fnmatch, "*" and
// "*.*" match every name); an empty pattern list matches everything.
bool MatchesPatterns(const std::string& name, const std::string& patterns);

// The entries to show for the folder: ".." first (not at the root), then the folders,
// then the files that match, each group sorted by name; no files when only folders
// are wanted. Hidden entries (a leading ".") are left out. False when the folder
// cannot be read.
// With bundles, a folder whose name one of the patterns' own extensions matches ("*.vst3", not "*"
// or "*.*") is listed among the files: a plug-in bundle is chosen as one file.
bool BuildFolderView(IDirectoryLister& lister, const std::string& folder, const std::string& patterns,
                     bool foldersOnly, std::vector<CFolderEntry>& view, bool bundles = false);
// Whether the folder name is a bundle of one of the patterns' own extensions.
bool IsBundleName(const std::string& name, const std::string& patterns);

// The folder itself when it exists, else its nearest parent that does ("/" at worst).
std::string NearestExistingFolder(const std::string& folder);

enum class NameVerdict { kChosen, kOpenFolder, kRefused, kAskOverwrite };

struct CNameResolution {
  NameVerdict verdict = NameVerdict::kRefused;
  // The whole path, never cut.
  std::string path;
};

struct CNameRules {
  bool saving = false;
  bool fileMustExist = true;
  // Without the dot; added to a name that has no extension.
  std::string defaultExtension;
  // A folder whose name these patterns give as a bundle is chosen, not opened; empty: none is.
  std::string bundlePatterns;
};

// What choosing the typed name (relative to the folder, or absolute) comes to.
CNameResolution ResolveTypedName(const std::string& folder, const std::string& typed,
                                 const CNameRules& rules);

// The settings shared by the open and save dialogs.
class CFileDialogSettings {
 public:
  void AddFileType(const char* description, const char* pattern);
  // Null clears the title.
  void SetTitle(const char* title);
  // Normalised, without trailing separators; null clears it.
  void SetInitialDirectory(const char* path);
  // Normalised; one ending in a separator names a folder to open. Null clears it.
  void SetInitialFile(const char* path);
  void SetDefaultExtension(const char* extension);
  void SetFileMustExist(bool mustExist) noexcept { m_fileMustExist = mustExist; }
  // Folders named like the file type ("*.vst3" bundles) are listed and chosen as files.
  void SetChoosesBundles(bool bundles) noexcept { m_bundles = bundles; }

  const std::string& GetTitle() const noexcept { return m_title; }
  bool HasTitle() const noexcept { return m_hasTitle; }
  const std::string& GetInitialDirectory() const noexcept { return m_initialDirectory; }
  const std::string& GetInitialFile() const noexcept { return m_initialFile; }
  const std::string& GetDefaultExtension() const noexcept { return m_defaultExtension; }
  bool GetFileMustExist() const noexcept { return m_fileMustExist; }
  bool GetChoosesBundles() const noexcept { return m_bundles; }
  int GetFileTypeIndex() const noexcept { return m_fileTypeIndex; }
  const std::vector<std::pair<std::string, std::string>>& GetFileTypes() const noexcept {
    return m_fileTypes;
  }

  // Where the dialog opens and the name it starts with: the initial file's folder
  // part when it has one, else the initial folder, else the working folder.
  std::pair<std::string, std::string> StartingPoint() const;

 private:
  std::string m_title;
  bool m_hasTitle = false;
  std::string m_initialDirectory;
  std::string m_initialFile;
  std::string m_defaultExtension;
  bool m_fileMustExist = true;
  bool m_bundles = false;
  int m_fileTypeIndex = 0;
  std::vector<std::pair<std::string, std::string>> m_fileTypes;
};

}  // namespace Wexel::GUI::Dialogs
