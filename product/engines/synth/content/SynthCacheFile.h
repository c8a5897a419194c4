// Waveform cache files: names, folders, the per-path locks and safe file access. The files sit
// in a folder shared between processes and users, so reads never follow a planted link or
// block on a special file, and writes go to a fresh private temporary file that is renamed
// into place only when complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Qor::Synth {

inline constexpr int kWavCacheVersion = 9;
// "QoWC" read as a big-endian number; stored little-endian (bytes 43 57 6F 51).
inline constexpr std::uint32_t kWavCacheMagic = 0x516F5743u;

// "svfrWavCache<sets>_<length>_v9.dmp".
std::string WavCacheFileName(int waveSets, int tableLength);
// folder + "/" + name; no "/" is added when the folder already ends with one.
std::string ComposeCachePath(std::string_view folder, std::string_view name);

// The folder used when no cache folder is given: a subfolder of $TMPDIR (or /tmp) private to
// this user, created with mode 0700 when missing and checked to be a real directory owned by
// us and closed to others. Ends with "/". Empty when no such folder can be had.
std::string PrivateTemporaryFolder();

// The process-wide mutex of one cache path; created on first request, kept until exit.
std::mutex& GetCacheMutex(const std::string& path);

enum class CacheReadResult { kRead, kMissing };
// Reads the regular file at path without following a link at its last component, at most one
// byte more than expectedBytes, so that out.size() != expectedBytes tells a file of the wrong
// size. Anything that is not a readable regular file counts as missing.
CacheReadResult ReadCacheFile(const std::string& path, std::size_t expectedBytes,
                              std::vector<unsigned char>& out);

// A record's scale is the peak of a table normalised to 1, so never above 1: anything else is
// damage.
bool IsValidCacheScale(float scale) noexcept;
// The writer stores samples from -32767 to 32767: -32768 in a record is damage.
bool AreCacheSamplesInRange(const unsigned char* samples, std::size_t count) noexcept;
// True when bytes are exactly `records` records of recordBytes, each opening with the magic and
// a valid scale and holding samples in range: a file that may be left as it is.
bool IsWholeCacheFile(const std::vector<unsigned char>& bytes, std::size_t recordBytes, std::size_t records);

// Writes a file under a fresh temporary name beside its final path (created with
// O_CREAT|O_EXCL|O_NOFOLLOW) and renames it into place on Commit, so that a short write or an
// interrupted run never leaves a cut file under the final name. Abandoned files are removed.
class CacheFileWriter {
 public:
  CacheFileWriter() = default;
  ~CacheFileWriter();
  CacheFileWriter(const CacheFileWriter&) = delete;
  CacheFileWriter& operator=(const CacheFileWriter&) = delete;

  bool Create(const std::string& path);
  bool IsOpen() const noexcept { return m_fd >= 0; }
  // Bytes written (fewer on a failure, which also makes Commit fail).
  std::size_t Write(const void* data, std::size_t size) noexcept;
  // Flushes, checks that the file holds exactly expectedBytes, closes and renames into place;
  // false (and the temporary file removed) on any failure.
  bool Commit(std::size_t expectedBytes);
  void Abandon() noexcept;

 private:
  int m_fd = -1;
  bool m_failed = false;
  std::string m_path;
  std::string m_temporary;
};

}  // namespace Qor::Synth
