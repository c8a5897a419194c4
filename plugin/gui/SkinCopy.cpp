/*
 * Copies a skin's folder into the user's skins folder and reports where the copied skin file lies.
 * The source is first listed within the limits, and the same list then drives both the comparison
 * with folders already there and the copying. Numbered names are tried in turn until a folder with
 * equal files or an unused name turns up. A failure comes back as false with a sentence fragment
 * in why, which the caller can put after its own words.
 */
#include "plugin/gui/SkinCopy.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "core/Path.h"
#include "platform/FileSystem.h"

namespace Wexel::Audio::Plugin {

namespace fs = std::filesystem;

namespace {

// The result of the listing: the names are relative so that one list serves the source and each
// candidate target, and bytes is the running total held against maxBytes.
struct CSkinFiles {
  std::vector<std::string> relative;  // paths under the skin's folder, "/"-separated
  std::uint64_t bytes = 0;
};

// Compares normalized text without touching the disk. The added "/" keeps siblings apart:
// "/a/skins2" is not inside "/a/skins", while "/a/skins" itself and "/a/skins/Blue" are. An empty
// folder contains nothing.
bool IsInside(const fs::path& path, const fs::path& folder) {
  const std::string p = path.lexically_normal().string(), f = folder.lexically_normal().string();
  return !f.empty() && (p == f || p.compare(0, f.size() + 1, f + "/") == 0);
}

// The regular files under folder, within the limits; links and hidden entries left out.
bool ListSkinFiles(const fs::path& folder, const fs::path& skip, const CSkinCopyLimits& limits,
                   CSkinFiles& files, std::string& why) {
  std::error_code error;
  fs::recursive_directory_iterator it(folder, fs::directory_options::none, error), end;
  for (; !error && it != end; it.increment(error)) {
    const fs::path& path = it->path();
    std::error_code entryError;
    // symlink_status looks at the entry itself; plain status would follow a link and report its
    // target, so links would no longer be recognised.
    const fs::file_status status = it->symlink_status(entryError);
    const std::string name = path.filename().string();
    const bool hidden = !name.empty() && name.front() == '.';
    if (entryError || hidden || fs::is_symlink(status) || IsInside(path, skip)) {
      // Leaving out a folder must also stop the descent, or the files below a hidden folder or
      // below skip would still be listed.
      if (fs::is_directory(status)) it.disable_recursion_pending();
      continue;
    }
    if (fs::is_directory(status)) {
      // Depth 0 is an entry directly in the skin's folder, which itself counts as one level. With
      // maxDepth 16 a folder at depth 14 is entered (15 < 16) and one at depth 15 is refused.
      if (it.depth() + 1 >= limits.maxDepth) {
        why = "its folder is nested deeper than " + std::to_string(limits.maxDepth) + " levels";
        return false;
      }
      continue;
    }
    if (!fs::is_regular_file(status)) continue;
    files.bytes += it->file_size(entryError);
    files.relative.push_back(path.lexically_relative(folder).generic_string());
    // Tested after the entry was added, so exactly maxFiles files pass and one more fails.
    // Stopping here also bounds the walk through a huge folder.
    if (files.relative.size() > limits.maxFiles || files.bytes > limits.maxBytes) {
      why = "its folder holds more than " + std::to_string(limits.maxFiles) + " files or " +
            std::to_string(limits.maxBytes >> 20) + " MB";
      return false;
    }
  }
  // A failed increment ends the loop through error, so a partly read folder is reported and never
  // taken for a complete list.
  if (error) why = "its folder cannot be read (" + error.message() + ")";
  return !error;
}

std::string ReadWhole(const fs::path& path, std::uint64_t maxBytes, bool& ok) {
  std::string data;
  ok =
      Platform::ReadRegularFile(path.c_str(), std::size_t(maxBytes), data) == Platform::FileReadResult::kRead;
  return data;
}

// The target already holds every file with the same content: the same skin kept before.
bool HoldsSameFiles(const fs::path& source, const fs::path& target, const CSkinFiles& files,
                    const CSkinCopyLimits& limits) {
  // Only the listed names are compared, so further files in the target do not make it different.
  // An unreadable file on either side counts as a difference.
  for (const std::string& name : files.relative) {
    bool readSource = false, readTarget = false;
    const std::string a = ReadWhole(source / name, limits.maxBytes, readSource);
    const std::string b = ReadWhole(target / name, limits.maxBytes, readTarget);
    if (!readSource || !readTarget || a != b) return false;
  }
  return true;
}

bool CopyFiles(const fs::path& source, const fs::path& target, const CSkinFiles& files,
               const CSkinCopyLimits& limits, std::string& why) {
  for (const std::string& name : files.relative) {
    bool read = false;
    const std::string data = ReadWhole(source / name, limits.maxBytes, read);
    const fs::path to = target / name;
    std::error_code error;
    fs::create_directories(to.parent_path(), error);
    // The target is opened only after a successful read, so an unreadable source file does not
    // leave an empty one in its place.
    std::FILE* file = error || !read ? nullptr : Platform::OpenFile(to.c_str(), "wb");
    const bool written = file && std::fwrite(data.data(), 1, data.size(), file) == data.size();
    // Buffered bytes may reach the disk only at the close, so a full disk can show up here after
    // fwrite reported success.
    const bool closed = file && std::fclose(file) == 0;
    if (!written || !closed) {
      why =
          (read ? "it cannot be written to " : "it cannot be read: ") + (read ? to : source / name).string();
      return false;
    }
  }
  return true;
}

}  // namespace

bool KeepSkinInUserFolder(const std::string& skinFile, const std::string& userSkinsFolder, std::string& kept,
                          std::string& why, const CSkinCopyLimits& limits) {
  const fs::path file = fs::path(Core::Path::NormalizedPath(skinFile));
  const fs::path source = file.parent_path();
  const fs::path skins = fs::path(Core::Path::NormalizedPath(userSkinsFolder));
  CSkinFiles files;
  // The user's skins folder is passed as skip: when it lies below the source, the copy would
  // otherwise take in earlier copies. The list is complete before a target is made.
  if (!ListSkinFiles(source, skins, limits, files, why)) return false;
  const std::string stem = file.stem().string();
  // For "Blue.skin" the names run "Blue", "Blue 2" up to "Blue 100". A folder with other content
  // moves on to the next name; every other outcome returns.
  for (int n = 1; n <= 100; ++n) {
    const fs::path target = skins / (n == 1 ? stem : stem + " " + std::to_string(n));
    std::error_code error;
    if (fs::exists(target, error)) {
      if (!HoldsSameFiles(source, target, files, limits)) continue;
      kept = (target / file.filename()).string();
      return true;
    }
    if (!fs::create_directories(target, error)) {
      why = "the folder " + target.string() + " cannot be made";
      return false;
    }
    if (!CopyFiles(source, target, files, limits, why)) {
      fs::remove_all(target, error);  // made here: nothing of a half copy stays
      return false;
    }
    kept = (target / file.filename()).string();
    return true;
  }
  why = "the user's skins folder holds a hundred other skins named " + stem;
  return false;
}

}  // namespace Wexel::Audio::Plugin
