#include "product/folders/DataFolders.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <random>

#include "platform/FileSystem.h"
#include "platform/SpecialFolders.h"

namespace SOLVARAVOCODER {

namespace {

// A system folder counts only when it is absolute; with create, it is made when missing,
// private to the user (the XDG rule).
std::string SystemFolder(const std::string& folder, bool create) {
  if (folder.empty() || folder[0] != '/') return {};
  if (create && !Wexel::Platform::CreateFolderChain(folder, 0700)) return {};
  return folder;
}

}  // namespace

std::string GetMakerProgramDataFolder() {
  static const std::string folder = [] {
    const std::string base = SystemFolder(Wexel::Platform::GetDataHomeFolder(), true);
    return base.empty() ? std::string() : base + "/Qoravel";
  }();
  return folder;
}

std::string MakePrivateFolder(const std::string& base) {
  if (base.empty()) return {};
  return Wexel::Platform::MakePrivateFolder(base + "/solvara-vocoder-" + std::to_string(getuid()));
}

std::string GetTempFolder() {
  static const std::string folder = MakePrivateFolder(SystemFolder(Wexel::Platform::GetTempFolder(), false));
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
  // Shared by the tool and the plug-ins of this user, as an installer would leave it.
  if (!folder.empty()) Wexel::Platform::CreateFolderChain(folder, 0755);
  return folder;
}

std::string GetProgramDataCacheFolder() { return MakeCacheFolder(GetMakerProgramDataFolder()); }

std::string ChooseCacheFolder(const std::string& makerFolder, const std::string& tempFolder) {
  const std::string candidate = MakeCacheFolder(makerFolder);
  if (!candidate.empty() && IsFolderWritable(candidate)) return candidate;
  return tempFolder;
}

std::string GetCacheFolder() { return ChooseCacheFolder(GetMakerProgramDataFolder(), GetTempFolder()); }

}  // namespace SOLVARAVOCODER
