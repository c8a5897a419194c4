/*
 * Decides which files a skin's scripts may read or write, whether they may run shell commands, and
 * how many files and bytes they may use. A path is made absolute against the skin's folder,
 * resolved through symbolic links and then compared with resolved root folders; callers should
 * open the returned path, not the one they passed in. The setters fill the roots and have to run
 * before the checks that depend on them. The usage counters are atomic and shared by copies of a
 * sandbox, so the const methods can change them.
 */
#include "scripting/ScriptSandbox.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

#include "scripting/ASScriptBudget.h"
#include "serialization/MessageLog.h"

namespace Wexel::AngelScriptEngine {
namespace {

// realpath of an existing path, "" otherwise.
std::string RealPath(const std::string& path) {
  char buffer[PATH_MAX];
  if (!::realpath(path.c_str(), buffer)) return {};
  return buffer;
}

}  // namespace

void CScriptSandbox::SetSkinFolder(const std::string& folder) {
  // Kept unresolved as the base of relative paths; only the read root below has its links
  // followed. A folder that does not exist adds no root.
  m_skinFolder = std::filesystem::path(folder).lexically_normal().string();
  while (m_skinFolder.size() > 1 && m_skinFolder.back() == '/') m_skinFolder.pop_back();
  const std::string resolved = RealPath(m_skinFolder);
  if (!resolved.empty()) m_readRoots.push_back(resolved);
}

void CScriptSandbox::SetFactoryDataFolder(const std::string& folder) {
  m_factoryDataFolder = RealPath(folder);
  if (!m_factoryDataFolder.empty()) m_readRoots.push_back(m_factoryDataFolder);
}

// An existing folder becomes a write root at once. A missing one cannot be resolved yet, so its
// normalised name is kept and WriteRoots tries again on later checks; a missing folder given by a
// relative path is dropped.
void CScriptSandbox::AddUserFolder(const std::string& folder) {
  const std::string resolved = RealPath(folder);
  if (!resolved.empty()) {
    m_writeRoots.push_back(resolved);
    return;
  }
  std::string normalised = std::filesystem::path(folder).lexically_normal().string();
  while (normalised.size() > 1 && normalised.back() == '/') normalised.pop_back();
  if (std::filesystem::path(normalised).is_absolute()) m_missingUserFolders.push_back(normalised);
}

// An empty name, as CheckRead passes, creates nothing. With /u/presets missing, writing
// /u/presets/a.txt creates the folder, but writing /u/presets/x/a.txt does not.
std::vector<std::string> CScriptSandbox::WriteRoots(const std::string& written) const {
  std::vector<std::string> roots = m_writeRoots;
  const std::string absolute = written.empty() ? std::string() : MakeAbsolute(written);
  for (const std::string& folder : m_missingUserFolders) {
    // Only the folder itself is made, for a file written straight into it.
    if (!absolute.empty() && std::filesystem::path(absolute).parent_path() == folder) {
      // A failure needs no handling: the folder then does not resolve below and does not become a
      // root.
      std::error_code ignored;
      std::filesystem::create_directories(folder, ignored);
    }
    const std::string resolved = RealPath(folder);
    if (!resolved.empty()) roots.push_back(resolved);
  }
  return roots;
}

std::string CScriptSandbox::MakeAbsolute(const std::string& path) const {
  std::filesystem::path p(path);
  // With the skin folder /s/a, "../b/x.png" becomes /s/b/x.png. Leaving the folder is not refused
  // here but by the later comparison with the roots.
  if (p.is_relative()) p = std::filesystem::path(m_skinFolder.empty() ? "/" : m_skinFolder) / p;
  return p.lexically_normal().string();
}

std::string CScriptSandbox::Resolve(const std::string& path, bool mayBeNew) const {
  if (path.empty()) return {};
  const std::string absolute = MakeAbsolute(path);
  std::string resolved = RealPath(absolute);
  if (!resolved.empty() || !mayBeNew) return resolved;
  // A name that is there but does not resolve is a dangling link (or a loop of links):
  // opening it would create the link's target wherever it points.
  struct stat entry {};
  if (::lstat(absolute.c_str(), &entry) == 0) return {};
  const std::filesystem::path p(absolute);
  if (!p.has_filename()) return {};
  // The file is new, so its folder is resolved in its place: if /s/a is a link to /d/a, then
  // /s/a/new.txt becomes /d/a/new.txt. A missing folder gives "".
  const std::string folder = RealPath(p.parent_path().string());
  if (folder.empty()) return {};
  return (std::filesystem::path(folder) / p.filename()).string();
}

bool CScriptSandbox::Inside(const std::string& path, const std::vector<std::string>& roots) {
  for (const std::string& root : roots) {
    if (path == root) return true;
    // The added slash keeps /s/ab from counting as inside /s/a. The root "/" already ends in one.
    // Both sides must be normalised, since this compares text only.
    const std::string prefix = root == "/" ? root : root + "/";
    if (path.compare(0, prefix.size(), prefix) == 0) return true;
  }
  return false;
}

void CScriptSandbox::Refuse(const char* call, const std::string& path, Core::IMessageLog* log) const {
  if (!log) return;
  const std::string text =
      std::string(call) + ": access to '" + path + "' refused: outside the skin's folders";
  log->Log(Core::kMessageError, text.c_str(), 0);
}

std::string CScriptSandbox::CheckRead(const std::string& path, const char* call,
                                      Core::IMessageLog* log) const {
  // A missing file inside the roots passes: opening it is the caller's ordinary failure.
  const std::string resolved = Resolve(path, true);
  if (!resolved.empty() && (Inside(resolved, m_readRoots) || Inside(resolved, WriteRoots({}))))
    return resolved;
  // Inside a user folder not made yet: nothing there to read, an ordinary failure.
  const std::string absolute = MakeAbsolute(path);
  // The path is returned unresolved, and only while the user folder still does not exist; no
  // message is logged, so the caller just fails to open the file.
  for (const std::string& folder : m_missingUserFolders)
    if (resolved.empty() && Inside(absolute, {folder}) && RealPath(folder).empty()) return absolute;
  Refuse(call, path, log);
  return {};
}

std::string CScriptSandbox::CheckWrite(const std::string& path, const char* call,
                                       Core::IMessageLog* log) const {
  // Must come before Resolve: it may create the user folder, and Resolve finds a new file only
  // when its folder exists. The skin's own folder is not a write root unless a user folder
  // contains it.
  const std::vector<std::string> roots = WriteRoots(path);
  const std::string resolved = Resolve(path, true);
  if (!resolved.empty() && Inside(resolved, roots)) return resolved;
  Refuse(call, path, log);
  return {};
}

bool CScriptSandbox::CheckCommand(const std::string& command, Core::IMessageLog* log) const {
  // Resolved like the factory folder, so a link placed in the factory folder that leads to a skin
  // elsewhere does not count. If either folder is unset or missing, the command is refused.
  const std::string skin = RealPath(m_skinFolder);
  if (!m_factoryDataFolder.empty() && !skin.empty() && Inside(skin, {m_factoryDataFolder})) return true;
  if (log) {
    const std::string text = "system: command '" + command + "' refused: only factory skins may run commands";
    log->Log(Core::kMessageError, text.c_str(), 0);
  }
  return false;
}

// The kind picks the flag: 0 for open files, 1 for made files, 2 for written bytes. The exchange
// lets one thread log even if several are refused at once; without a log the flag stays clear for
// a later call.
void CScriptSandbox::RefuseOnce(int kind, const std::string& text, Core::IMessageLog* log) const {
  // A skin's timer would repeat the refusal many times a second. A warning: the script goes on
  // without what it asked for, and the skin with it.
  if (log && !m_usage->reported[kind].exchange(true)) log->Log(Core::kMessageWarning, text.c_str(), 0);
}

bool CScriptSandbox::TakeOpenFile(const char* call, Core::IMessageLog* log) const {
  // Adding first and undoing on refusal means two threads cannot both take the last place.
  // fetch_add returns the old count, so at limit - 1 the call still passes. Each true must be
  // matched by one GiveBackOpenFile, a false by none.
  if (m_usage->openFiles.fetch_add(1) < kScriptOpenFilesLimit) return true;
  m_usage->openFiles.fetch_sub(1);
  RefuseOnce(0,
             std::string(call) + ": refused: this skin's scripts hold " +
                 std::to_string(kScriptOpenFilesLimit) + " files open",
             log);
  return false;
}

void CScriptSandbox::GiveBackOpenFile() const noexcept { m_usage->openFiles.fetch_sub(1); }

bool CScriptSandbox::ChargeWrite(const std::string& path, std::int64_t bytes, const char* call,
                                 Core::IMessageLog* log) const {
  std::error_code error;
  // An existing file that is overwritten uses up no place in the file quota.
  const bool made = !path.empty() && !std::filesystem::exists(path, error);
  if (made && m_usage->madeFiles.fetch_add(1) >= kScriptMadeFilesQuota) {
    m_usage->madeFiles.fetch_sub(1);
    RefuseOnce(1,
               std::string(call) + ": refused: this skin's scripts have made " +
                   std::to_string(kScriptMadeFilesQuota) + " files",
               log);
    return false;
  }
  // With a quota of 100 and 90 written, 10 more bytes pass and 11 are refused. With bytes 0 the
  // call passes at 99 but not at 100.
  const std::int64_t after = m_usage->writtenBytes.fetch_add(bytes) + bytes;
  // A whole-file writer asks with no bytes: it may start while the quota has room left.
  if (bytes > 0 ? after <= kScriptWrittenBytesQuota : after < kScriptWrittenBytesQuota) return true;
  m_usage->writtenBytes.fetch_sub(bytes);
  // The file will not be made, so the place taken above is returned as well.
  if (made) m_usage->madeFiles.fetch_sub(1);
  RefuseOnce(2,
             std::string(call) + ": refused: this skin's scripts have written " +
                 std::to_string(kScriptWrittenBytesQuota >> 20) + " MiB",
             log);
  return false;
}

// Adds without checking, since the bytes are already on disk. The total may pass the quota, and
// the next ChargeWrite is then refused.
void CScriptSandbox::AddWritten(std::int64_t bytes) const noexcept {
  if (bytes > 0) m_usage->writtenBytes.fetch_add(bytes);
}

}  // namespace Wexel::AngelScriptEngine
