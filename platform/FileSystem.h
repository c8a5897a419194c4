// The few file-system calls the framework needs, over POSIX. Paths are UTF-8 with
// "/" as separator; nothing here converts separators.
#pragma once

#include <cstdio>
#include <string>

namespace Wexel::Platform {

// True when something (file, folder, device) exists at the path; symbolic links are followed.
bool PathExists(const char* path) noexcept;
// True when the path names an existing folder (or a link to one).
bool IsDirectory(const char* path) noexcept;
// True when the path names an existing regular file (or a link to one).
bool IsRegularFile(const char* path) noexcept;

enum class CreateFolderResult { kCreated, kAlreadyExists, kFailed };
// One level; the parent must exist. Mode 0777 minus the process umask.
CreateFolderResult CreateFolder(const char* path) noexcept;
// Every missing level, with the given mode for the levels it creates. True when
// the folder exists afterwards.
bool CreateFolderChain(const std::string& path, unsigned mode = 0777);

bool DeleteFile(const char* path) noexcept;
bool RemoveFolder(const char* path) noexcept;

// Files named by documents written on systems whose names ignore case: the path when
// something exists there, else the first entry of its folder whose name matches the
// last component without regard to ASCII case, else "".
std::string MatchPathIgnoringCase(const char* path);

// fopen with close-on-exec added, so that spawned programs never inherit the file.
std::FILE* OpenFile(const char* path, const char* mode) noexcept;

// Why a file given by outside input (a skin, a picture, a state) was not read.
enum class FileReadResult { kRead, kCannotOpen, kNotRegular, kTooLarge, kReadFailed };
// A short English reason ("not a regular file"); "" for kRead.
const char* FileReadResultText(FileReadResult result) noexcept;
// Opens the path for reading in binary only when it is a regular file of at most
// maxBytes. It is opened without blocking and the type and size are checked on the
// opened descriptor, so a FIFO or a device planted at the path never holds the caller
// and never feeds it without end. Null otherwise, with the reason in why.
std::FILE* OpenRegularFile(const char* path, std::size_t maxBytes, FileReadResult* why = nullptr) noexcept;
// The whole of such a file (at most maxBytes, also when it grows while being read).
// Running out of memory is kReadFailed, never an exception.
FileReadResult ReadRegularFile(const char* path, std::size_t maxBytes, std::string& data) noexcept;

// The entries of one folder in the order the system lists them, "." and ".."
// included. Not thread-safe; one owner.
class CDirectoryListing {
 public:
  CDirectoryListing() = default;
  CDirectoryListing(const CDirectoryListing&) = delete;
  CDirectoryListing& operator=(const CDirectoryListing&) = delete;
  ~CDirectoryListing() { Close(); }

  // Opens the folder and reads its first entry; false (and closed) when the
  // folder cannot be read or is empty.
  bool Open(const char* folder);
  // Reads the next entry; false (and closed) at the end.
  bool Next();
  void Close() noexcept;
  bool IsOpen() const noexcept { return m_dir != nullptr; }

  // The current entry; "" when closed.
  const char* GetName() const noexcept { return m_name.c_str(); }
  // The entry is a folder (a link to a folder counts as one).
  bool IsFolder() const noexcept { return m_isFolder; }
  // The entry is a symbolic link (to whatever it points to).
  bool IsLink() const noexcept { return m_isLink; }

 private:
  bool ReadEntry();

  void* m_dir = nullptr;
  std::string m_name;
  bool m_isFolder = false;
  bool m_isLink = false;
};

// The resolved path of the shared object (or program) that holds the address;
// "" when it cannot be found.
std::string GetModulePath(const void* address);
// The base address of the shared object that holds the address (its module
// handle); null when none.
const void* GetModuleBase(const void* address) noexcept;
// The address of this library's own code: stands for "the plug-in file".
const void* GetOwnModuleAddress() noexcept;
// The running program's resolved path.
std::string GetProgramPath();

// $TMPDIR when it names an absolute, existing folder, else "/tmp". No trailing "/".
std::string GetTempFolder();
// The folder, created with mode 0700 when missing, when it is a real folder (not a link) owned
// by this user and closed to others; "" otherwise (someone else may have made it first).
std::string MakePrivateFolder(const std::string& folder);
// A folder of our own under the temporary folder ("wexel-<uid>"), created with mode
// 0700 when missing and checked to be a real folder owned by us and closed to
// others; "" when that cannot be made sure. Fallbacks that land in the temporary
// folder use this one, never the shared folder itself.
std::string GetPrivateTempFolder();
// Creates a new empty file with a unique name "<prefix>XXXXXX" in the folder
// (mode 0600) and returns its path; "" on failure.
std::string CreateTempFile(const char* folder, const char* prefix);

}  // namespace Wexel::Platform
