#include "platform/FileSystem.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace Wexel::Platform {

bool PathExists(const char* path) noexcept {
  struct stat st;
  return path != nullptr && *path != 0 && ::stat(path, &st) == 0;
}

bool IsDirectory(const char* path) noexcept {
  struct stat st;
  return path != nullptr && *path != 0 && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const char* path) noexcept {
  struct stat st;
  return path != nullptr && *path != 0 && ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

CreateFolderResult CreateFolder(const char* path) noexcept {
  if (path == nullptr || *path == 0) return CreateFolderResult::kFailed;
  if (::mkdir(path, 0777) == 0) return CreateFolderResult::kCreated;
  // An existing file of that name is not a folder: that is a failure.
  if (errno == EEXIST)
    return IsDirectory(path) ? CreateFolderResult::kAlreadyExists : CreateFolderResult::kFailed;
  return CreateFolderResult::kFailed;
}

bool CreateFolderChain(const std::string& path, unsigned mode) {
  if (path.empty()) return false;
  if (IsDirectory(path.c_str())) return true;
  std::string partial;
  partial.reserve(path.size());
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || (path[i] == '/' && i > 0)) {
      if (!partial.empty() && !IsDirectory(partial.c_str())) {
        if (::mkdir(partial.c_str(), mode) != 0 && !(errno == EEXIST && IsDirectory(partial.c_str())))
          return false;
      }
    }
    if (i < path.size()) partial.push_back(path[i]);
  }
  return IsDirectory(path.c_str());
}

bool DeleteFile(const char* path) noexcept { return path != nullptr && ::unlink(path) == 0; }

bool RemoveFolder(const char* path) noexcept { return path != nullptr && ::rmdir(path) == 0; }

std::FILE* OpenFile(const char* path, const char* mode) noexcept {
  if (path == nullptr || mode == nullptr || *path == 0) return nullptr;
  char withCloseOnExec[16];
  const std::size_t n = std::strlen(mode);
  if (n + 2 > sizeof(withCloseOnExec)) return nullptr;
  std::memcpy(withCloseOnExec, mode, n);
  withCloseOnExec[n] = 'e';
  withCloseOnExec[n + 1] = 0;
  return std::fopen(path, withCloseOnExec);
}

const char* FileReadResultText(FileReadResult result) noexcept {
  switch (result) {
    case FileReadResult::kRead:
      return "";
    case FileReadResult::kCannotOpen:
      return "cannot be opened";
    case FileReadResult::kNotRegular:
      return "not a regular file";
    case FileReadResult::kTooLarge:
      return "too large";
    case FileReadResult::kReadFailed:
      break;
  }
  return "cannot be read";
}

namespace {

int OpenRegularDescriptor(const char* path, std::size_t maxBytes, FileReadResult& why) noexcept {
  why = FileReadResult::kCannotOpen;
  if (path == nullptr || *path == 0) return -1;
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = FileReadResult::kNotRegular;
  } else if (st.st_size < 0 || std::uint64_t(st.st_size) > std::uint64_t(maxBytes)) {
    why = FileReadResult::kTooLarge;
  } else {
    why = FileReadResult::kRead;
    return fd;
  }
  ::close(fd);
  return -1;
}

}  // namespace

std::FILE* OpenRegularFile(const char* path, std::size_t maxBytes, FileReadResult* why) noexcept {
  FileReadResult result;
  const int fd = OpenRegularDescriptor(path, maxBytes, result);
  std::FILE* file = fd >= 0 ? ::fdopen(fd, "rb") : nullptr;
  if (fd >= 0 && !file) {
    ::close(fd);
    result = FileReadResult::kReadFailed;
  }
  if (why) *why = result;
  return file;
}

FileReadResult ReadRegularFile(const char* path, std::size_t maxBytes, std::string& data) noexcept {
  data.clear();
  FileReadResult result;
  const int fd = OpenRegularDescriptor(path, maxBytes, result);
  if (fd < 0) return result;
  try {
    struct stat st {};
    if (::fstat(fd, &st) == 0) data.reserve(std::size_t(st.st_size));
    char chunk[65536];
    for (;;) {
      const ssize_t n = ::read(fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) result = FileReadResult::kReadFailed;
      if (n <= 0) break;
      if (data.size() + std::size_t(n) > maxBytes) {
        result = FileReadResult::kTooLarge;
        break;
      }
      data.append(chunk, std::size_t(n));
    }
  } catch (const std::bad_alloc&) {
    result = FileReadResult::kReadFailed;
  }
  ::close(fd);
  if (result != FileReadResult::kRead) std::string().swap(data);
  return result;
}

std::string MatchPathIgnoringCase(const char* path) {
  if (path == nullptr || *path == 0) return std::string();
  if (PathExists(path)) return path;
  const std::string full(path);
  const std::size_t slash = full.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : full.substr(0, slash));
  const std::string name = slash == std::string::npos ? full : full.substr(slash + 1);
  if (name.empty()) return std::string();
  CDirectoryListing listing;
  for (bool more = listing.Open(folder.c_str()); more; more = listing.Next()) {
    if (::strcasecmp(listing.GetName(), name.c_str()) == 0)
      return (slash == std::string::npos ? std::string() : full.substr(0, slash + 1)) + listing.GetName();
  }
  return std::string();
}

bool CDirectoryListing::Open(const char* folder) {
  Close();
  if (folder == nullptr || *folder == 0) return false;
  DIR* dir = ::opendir(folder);
  if (dir == nullptr) return false;
  m_dir = dir;
  return Next();
}

bool CDirectoryListing::Next() {
  if (m_dir == nullptr) return false;
  if (ReadEntry()) return true;
  Close();
  return false;
}

bool CDirectoryListing::ReadEntry() {
  DIR* dir = static_cast<DIR*>(m_dir);
  errno = 0;
  const dirent* entry = ::readdir(dir);
  if (entry == nullptr) return false;
  m_name = entry->d_name;
  m_isLink = entry->d_type == DT_LNK;
  if (entry->d_type == DT_DIR) {
    m_isFolder = true;
  } else if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
    struct stat st;
    m_isFolder = ::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    if (entry->d_type == DT_UNKNOWN) {
      struct stat lst;
      m_isLink =
          ::fstatat(::dirfd(dir), entry->d_name, &lst, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(lst.st_mode);
    }
  } else {
    m_isFolder = false;
  }
  return true;
}

void CDirectoryListing::Close() noexcept {
  if (m_dir != nullptr) ::closedir(static_cast<DIR*>(m_dir));
  m_dir = nullptr;
  m_name.clear();
  m_isFolder = false;
  m_isLink = false;
}

namespace {

std::string Resolve(const char* path) {
  if (path == nullptr || *path == 0) return {};
  char* resolved = ::realpath(path, nullptr);
  if (resolved == nullptr) return path;
  std::string result(resolved);
  std::free(resolved);
  return result;
}

}  // namespace

std::string GetModulePath(const void* address) {
  Dl_info info{};
  if (address == nullptr || ::dladdr(address, &info) == 0 || info.dli_fname == nullptr) return {};
  // The main program reports its name as given on the command line (or empty):
  // take the resolved program path then.
  if (info.dli_fname[0] == 0 || std::strchr(info.dli_fname, '/') == nullptr) {
    Dl_info mainInfo{};
    if (::dladdr(reinterpret_cast<const void*>(&GetProgramPath), &mainInfo) != 0 &&
        mainInfo.dli_fbase == info.dli_fbase)
      return GetProgramPath();
  }
  return Resolve(info.dli_fname);
}

const void* GetModuleBase(const void* address) noexcept {
  Dl_info info{};
  if (address == nullptr || ::dladdr(address, &info) == 0) return nullptr;
  return info.dli_fbase;
}

const void* GetOwnModuleAddress() noexcept { return reinterpret_cast<const void*>(&GetOwnModuleAddress); }

std::string GetProgramPath() {
  char buffer[PATH_MAX + 1];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, PATH_MAX);
  if (n <= 0) return {};
  return std::string(buffer, static_cast<std::size_t>(n));
}

std::string GetTempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  if (tmp != nullptr && tmp[0] == '/' && IsDirectory(tmp)) {
    std::string folder(tmp);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
  }
  return "/tmp";
}

std::string MakePrivateFolder(const std::string& folder) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  // Someone else may have made it first: it must be a real folder (no link), ours,
  // and closed to group and others.
  struct stat st;
  if (::lstat(folder.c_str(), &st) != 0) return {};
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0) return {};
  return folder;
}

std::string GetPrivateTempFolder() {
  return MakePrivateFolder(GetTempFolder() + "/wexel-" + std::to_string(::getuid()));
}

std::string CreateTempFile(const char* folder, const char* prefix) {
  if (folder == nullptr || *folder == 0) return {};
  std::string pattern(folder);
  if (pattern.back() != '/') pattern.push_back('/');
  pattern += prefix != nullptr ? prefix : "";
  pattern += "XXXXXX";
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return {};
  ::close(fd);
  return pattern;
}

}  // namespace Wexel::Platform
