// Where the product keeps its data: the maker's program-data folder, a private temporary
// folder, and the waveform cache folder chosen between them.
#pragma once

#include <string>

namespace SOLVARAVOCODER {

// Appended to the maker's program-data folder; the same in every build and in the cache
// creator tool, so that all of them share one cache.
inline constexpr char kCacheFolderSuffix[] = "/SOLVARA VOCODER LITO 4/cache";

// The machine-wide program-data folder followed by "/Qoravel"; "" when the system gives none.
// Computed once per process.
std::string GetMakerProgramDataFolder();

// A folder of ours under the temporary folder (mode 0700, checked to be ours): a shared temp
// folder is writable by everyone, so other users must not be able to plant files there.
// "" when no such folder can be had. Computed once per process.
std::string GetTempFolder();

// base + "/solvara-vocoder-<uid>", created with mode 0700 when missing; "" unless it is a
// real folder (not a link) owned by this user that no one else may use.
std::string MakePrivateFolder(const std::string& base);

// A new random identifier, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper-case hex.
std::string NewGuidText();

// Creates the path as a new file (never through a link, never over an existing file) and
// deletes it again; false when it cannot be created.
bool CanCreateFile(const std::string& path);
bool IsFolderWritable(const std::string& folder);

// makerFolder + the product's cache suffix: the shared cache folder of the plug-ins and the
// cache creator tool; "" when makerFolder is.
std::string CacheFolderUnder(const std::string& makerFolder);
// CacheFolderUnder(makerFolder), with each missing level created (mode 0755).
std::string MakeCacheFolder(const std::string& makerFolder);
// The same under this machine's program-data folder; the cache creator tool writes there.
std::string GetProgramDataCacheFolder();

// The cache folder: CacheFolderUnder(makerFolder) when a file can be created there, or when it
// is missing and could be made, else tempFolder. Makes nothing: a scan that creates an
// instance leaves no folder behind.
std::string ChooseCacheFolder(const std::string& makerFolder, const std::string& tempFolder);
// The same for this machine's folders.
std::string GetCacheFolder();
// Makes the folder GetCacheFolder chose when it is the maker's and missing, before the cache
// files are read or written there.
void MakeChosenCacheFolder(const std::string& chosen);

}  // namespace SOLVARAVOCODER
