/*
 * Names, reads, checks and writes cache files made of fixed-size records: a magic, a scale and
 * 16-bit samples. ReadCacheFile returns raw bytes and IsWholeCacheFile judges their content. A
 * CacheFileWriter goes through Create, Write and Commit, and the temporary file is unlinked unless
 * Commit succeeds. None of these take the lock from GetCacheMutex, so callers must hold it
 * themselves.
 */
#include "product/engines/synth/content/SynthCacheFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <endian.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

namespace Qor::Synth {

std::string WavCacheFileName(int waveSets, int tableLength) {
  return "svfrWavCache" + std::to_string(waveSets) + "_" + std::to_string(tableLength) + "_v" +
         std::to_string(kWavCacheVersion) + ".dmp";
}

std::string ComposeCachePath(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

namespace {

// A directory that is ours, not a link and closed to group and others (tightened if needed).
bool IsPrivateDirectory(const std::string& dir) {
  struct stat st {};
  // lstat describes a link itself, so a link to a directory fails the S_ISDIR test below.
  if (lstat(dir.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
  // Mode 0755 leaves 055 under this mask and is tightened to 0700. Ownership is tested first, so
  // another user's directory is never changed.
  if ((st.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0) return false;
  return true;
}

}  // namespace

std::string PrivateTemporaryFolder() {
  std::string base = "/tmp";
  // A relative TMPDIR is ignored, since the folder would then depend on the working directory.
  if (const char* env = std::getenv("TMPDIR"); env && env[0] == '/') base = env;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  const std::string dir = ComposeCachePath(base, "qoravel-" + std::to_string(geteuid()));
  // An existing entry is no failure here, but it must still pass the check below.
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return {};
  if (!IsPrivateDirectory(dir)) return {};
  return dir + "/";
}

std::mutex& GetCacheMutex(const std::string& path) {
  static std::mutex guard;
  static std::map<std::string, std::unique_ptr<std::mutex>> mutexes;
  std::lock_guard<std::mutex> lock(guard);
  // Entries are never erased, so the returned reference stays valid after the guard is released.
  // The key is the exact text: two spellings of one path get two mutexes.
  auto& slot = mutexes[path];
  if (!slot) slot = std::make_unique<std::mutex>();
  return *slot;
}

CacheReadResult ReadCacheFile(const std::string& path, std::size_t expectedBytes,
                              std::vector<unsigned char>& out) {
  out.clear();
  // O_NONBLOCK keeps a planted FIFO from blocking the open; the type is checked right after.
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return CacheReadResult::kMissing;
  struct stat st {};
  // Checking the open descriptor ties the answer to the file being read, even if the path is
  // replaced meanwhile.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return CacheReadResult::kMissing;
  }
  // With 100 bytes expected, a 150-byte file yields 101 and a 60-byte file 60, so an oversized
  // file costs no large buffer.
  std::size_t want = expectedBytes + 1;
  if (st.st_size >= 0 && std::size_t(st.st_size) < want) want = std::size_t(st.st_size);
  out.resize(want);
  std::size_t got = 0;
  while (got < want) {
    const ssize_t r = read(fd, out.data() + got, want - got);
    if (r < 0 && errno == EINTR) continue;
    // End of file and read errors both stop here; the result is still kRead, and only the shorter
    // size shows it.
    if (r <= 0) break;
    got += std::size_t(r);
  }
  out.resize(got);
  close(fd);
  return CacheReadResult::kRead;
}

bool IsValidCacheScale(float scale) noexcept { return std::isfinite(scale) && scale > 0.0f && scale <= 1.0f; }

// Samples are little-endian, so the bytes 00 80 are -32768. Comparing bytes works on any host
// order and alignment.
bool AreCacheSamplesInRange(const unsigned char* samples, std::size_t count) noexcept {
  for (std::size_t i = 0; i < count; ++i)
    if (samples[2 * i] == 0x00 && samples[2 * i + 1] == 0x80) return false;
  return true;
}

bool IsWholeCacheFile(const std::vector<unsigned char>& bytes, std::size_t recordBytes, std::size_t records) {
  // Fewer than 8 bytes would wrap the subtraction below, and 0 would keep the loop from advancing.
  if (recordBytes < 8 || bytes.size() != recordBytes * records) return false;
  for (std::size_t at = 0; at < bytes.size(); at += recordBytes) {
    std::uint32_t magic, scaleBits;
    std::memcpy(&magic, bytes.data() + at, 4);
    std::memcpy(&scaleBits, bytes.data() + at + 4, 4);
    // The byte order is fixed while the scale is still an integer, before its bits become a float.
    scaleBits = le32toh(scaleBits);
    float scale;
    std::memcpy(&scale, &scaleBits, 4);
    if (le32toh(magic) != kWavCacheMagic || !IsValidCacheScale(scale)) return false;
    if (!AreCacheSamplesInRange(bytes.data() + at + 8, (recordBytes - 8) / 2)) return false;
  }
  return true;
}

CacheFileWriter::~CacheFileWriter() { Abandon(); }

bool CacheFileWriter::Create(const std::string& path) {
  Abandon();
  static std::atomic<unsigned> counter{0};
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  for (int attempt = 0; attempt < 16; ++attempt) {
    // The process id separates processes and the counter separates writers within one. Staying in
    // the target's directory lets rename replace the file in one step.
    const std::string temporary = path + ".tmp" + std::to_string(getpid()) + "_" +
                                  std::to_string(counter.fetch_add(1)) + "_" +
                                  std::to_string(static_cast<unsigned long long>(now) % 1000000007ull);
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
      m_fd = fd;
      m_failed = false;
      m_path = path;
      m_temporary = temporary;
      return true;
    }
    // Only a taken name is worth another try, as each attempt draws a new counter value.
    if (errno != EEXIST) return false;
  }
  return false;
}

std::size_t CacheFileWriter::Write(const void* data, std::size_t size) noexcept {
  if (m_fd < 0) return 0;
  const auto* p = static_cast<const unsigned char*>(data);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t w = write(m_fd, p + done, size - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      // Stays set until the next Create, so later successful writes cannot make Commit pass.
      m_failed = true;
      break;
    }
    done += std::size_t(w);
  }
  return done;
}

bool CacheFileWriter::Commit(std::size_t expectedBytes) {
  if (m_fd < 0) return false;
  struct stat st {};
  const bool whole =
      !m_failed && fstat(m_fd, &st) == 0 && st.st_size >= 0 && std::size_t(st.st_size) == expectedBytes;
  // Data is synced before the rename, so the final name is not given to contents still unwritten.
  // The close below runs even when this fails, so the descriptor is not leaked.
  const bool synced = whole && fsync(m_fd) == 0;
  const bool closed = close(m_fd) == 0;
  // Cleared so that a later Abandon cannot close a descriptor number that has since been reused.
  m_fd = -1;
  if (synced && closed && rename(m_temporary.c_str(), m_path.c_str()) == 0) {
    m_temporary.clear();
    return true;
  }
  unlink(m_temporary.c_str());
  m_temporary.clear();
  return false;
}

// Does nothing after a Commit or an earlier Abandon, so the destructor and Create can call it
// unconditionally.
void CacheFileWriter::Abandon() noexcept {
  if (m_fd >= 0) {
    close(m_fd);
    m_fd = -1;
  }
  if (!m_temporary.empty()) {
    unlink(m_temporary.c_str());
    m_temporary.clear();
  }
}

}  // namespace Qor::Synth
