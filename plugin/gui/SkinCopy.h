// A skin the user chose from outside the skin folders, kept in a folder of its own under the
// user's skins folder: a state may only name skins inside the skin folders, so a project that
// names the copy opens with it again. A skin reads its includes and pictures from its own
// folder, so the copy is that folder: the skin file and the regular files beside and below it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Wexel::Audio::Plugin {

struct CSkinCopyLimits {
  std::size_t maxFiles = 4096;
  std::uint64_t maxBytes = std::uint64_t(256) << 20;
  int maxDepth = 16;
};

// Copies the skin's folder into userSkinsFolder/<skin file name without extension> (" 2",
// " 3"... when a different folder has that name; a folder holding the same files is used
// again). Links and hidden entries are left out, and the user's skins folder itself when
// it lies inside the skin's folder. kept: the copy's skin file. False, with why, when the
// folder goes past the limits or cannot be copied; nothing is left behind then.
bool KeepSkinInUserFolder(const std::string& skinFile, const std::string& userSkinsFolder, std::string& kept,
                          std::string& why, const CSkinCopyLimits& limits = {});

}  // namespace Wexel::Audio::Plugin
