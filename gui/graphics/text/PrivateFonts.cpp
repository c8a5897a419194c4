/*
 * Counts the uses of each font file by its path and keeps fontconfig's application fonts in step.
 * Only the first add and the last removal of a path reach fontconfig; the calls between them just
 * change the count.
 */
#include "gui/graphics/text/PrivateFonts.h"

#include <fontconfig/fontconfig.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace Wexel::Graphics {

namespace {

// Held across the fontconfig calls too, so that the counts and the application fonts change
// together.
std::mutex g_lock;
std::map<std::string, int> g_counts;

const FcChar8* AsFc(const char* text) { return reinterpret_cast<const FcChar8*>(text); }

// fontconfig removes no single file: the application fonts are cleared and every file
// but the one going is added again.
void RebuildApplicationFontsWithout(const std::string& path) {
  std::vector<std::string> keep;
  if (FcFontSet* set = FcConfigGetFonts(nullptr, FcSetApplication)) {
    for (int i = 0; i < set->nfont; ++i) {
      FcChar8* file = nullptr;
      if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
      // Copied, because the string belongs to the pattern, which the clear below frees.
      const std::string name = reinterpret_cast<const char*>(file);
      // A file with several faces has a pattern for each one; skipping neighbours with the same
      // name avoids adding it repeatedly.
      if (name != path && (keep.empty() || keep.back() != name)) keep.push_back(name);
    }
  }
  FcConfigAppFontClear(nullptr);
  for (const std::string& file : keep) FcConfigAppFontAddFile(nullptr, AsFc(file.c_str()));
}

}  // namespace

bool AddPrivateFont(const char* path) {
  if (!path || !*path) return false;
  std::lock_guard<std::mutex> guard(g_lock);
  auto it = g_counts.find(path);
  if (it != g_counts.end()) {
    ++it->second;
    return true;
  }
  if (!FcConfigAppFontAddFile(nullptr, AsFc(path))) return false;
  // Counted only after fontconfig took the file, so a failed add leaves no entry.
  g_counts.emplace(path, 1);
  return true;
}

bool RemovePrivateFont(const char* path) {
  if (!path) return false;
  std::lock_guard<std::mutex> guard(g_lock);
  auto it = g_counts.find(path);
  if (it == g_counts.end()) return false;
  // After two adds, the first removal goes from 2 to 1 and the file stays; the second reaches 0
  // and rebuilds the set.
  if (--it->second > 0) return true;
  g_counts.erase(it);
  RebuildApplicationFontsWithout(path);
  return true;
}

int GetPrivateFontCount(const char* path) {
  if (!path) return 0;
  std::lock_guard<std::mutex> guard(g_lock);
  auto it = g_counts.find(path);
  return it == g_counts.end() ? 0 : it->second;
}

}  // namespace Wexel::Graphics
