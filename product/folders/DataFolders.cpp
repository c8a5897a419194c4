#include "product/folders/DataFolders.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <random>

#include "platform/FileSystem.h"
#include "platform/SpecialFolders.h"

namespace SOLVARAVOCODER {

namespace {

// A system folder counts only when it is absolute.
std::string SystemFolder(const std::string& folder) {
  if (folder.empty() || folder[0] != '/') return {};
  return folder;
}

// Whether the folder is there and takes a new file, or could be made: its nearest existing
// level takes one. Leaves nothing behind.
bool IsFolderWritableOrMakeable(const std::string& folder) {
  std::string level = folder;
  while (!level.empty() && !Wexel::Platform::IsDirectory(level.c_str())) {
    if (Wexel::Platform::PathExists(level.c_str())) return false;  // a file in the way
    const std::size_t slash = level.rfind('/');
    level = slash == std::string::npos || slash == 0 ? std::string() : level.substr(0, slash);
  }
  return !level.empty() && IsFolderWritable(level);
}

}  // namespace

std::string GetMakerProgramDataFolder() {
  static const std::string folder = [] {
    const std::string base = SystemFolder(Wexel::Platform::GetDataHomeFolder());
    return base.empty() ? std::string() : base + "/Qoravel";
  }();
  return folder;
}

std::string MakePrivateFolder(const std::string& base) {
  if (base.empty()) return {};
  return Wexel::Platform::MakePrivateFolder(base + "/solvara-vocoder-" + std::to_string(getuid()));
}

std::string GetTempFolder() {
  static const std::string folder = MakePrivateFolder(SystemFolder(Wexel::Platform::GetTempFolder()));
  return folder;
}

std::string NewGuidText() {
  thread_local std::mt19937_64 generator{std::random_device{}()};
  const std::uint64_t high = generator(), low = generator();
  char text[39];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%04X-%012llX}", unsigned(high >> 32),
                unsigned(high >> 16) & 0xFFFFu, unsigned(high) & 0xFFFFu, unsigned(low >> 48),
                static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFull));
  return text;
}

bool CanCreateFile(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  close(fd);
  unlink(path.c_str());
  return true;
}

bool IsFolderWritable(const std::string& folder) { return CanCreateFile(folder + "/" + NewGuidText()); }

std::string CacheFolderUnder(const std::string& makerFolder) {
  return makerFolder.empty() ? std::string() : makerFolder + kCacheFolderSuffix;
}

std::string MakeCacheFolder(const std::string& makerFolder) {
  const std::string folder = CacheFolderUnder(makerFolder);
  if (folder.empty()) return folder;
  // The system's folder above the maker's is private to the user (the XDG rule); ours are
  // shared by the tool and the plug-ins of this user, as an installer would leave them.
  const std::size_t slash = makerFolder.rfind('/');
  if (slash != std::string::npos && slash > 0)
    Wexel::Platform::CreateFolderChain(makerFolder.substr(0, slash), 0700);
  Wexel::Platform::CreateFolderChain(folder, 0755);
  return folder;
}

std::string GetProgramDataCacheFolder() { return MakeCacheFolder(GetMakerProgramDataFolder()); }

std::string ChooseCacheFolder(const std::string& makerFolder, const std::string& tempFolder) {
  const std::string candidate = CacheFolderUnder(makerFolder);
  if (!candidate.empty() && IsFolderWritableOrMakeable(candidate)) return candidate;
  return tempFolder;
}

std::string GetCacheFolder() {
  // The private temporary folder is made only when it is the one chosen.
  const std::string maker = GetMakerProgramDataFolder();
  const std::string chosen = ChooseCacheFolder(maker, "");
  return chosen.empty() ? GetTempFolder() : chosen;
}

void MakeChosenCacheFolder(const std::string& chosen) {
  const std::string maker = GetMakerProgramDataFolder();
  if (!chosen.empty() && chosen == CacheFolderUnder(maker)) MakeCacheFolder(maker);
}

}  // namespace SOLVARAVOCODER
