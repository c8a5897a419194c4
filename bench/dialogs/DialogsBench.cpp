// The file dialog's folder view over a folder of 10,000 entries: listing it, keeping
// the files the type's patterns match and sorting; headless, in milliseconds.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gui/dialogs/FileDialog.h"
#include "platform/FileSystem.h"
#include "platform/MonotonicClock.h"
#include "platform/Process.h"
#include "testing/Bench.h"

namespace {

using Wexel::GUI::Dialogs::BuildFolderView;
using Wexel::GUI::Dialogs::CFolderEntry;
using Wexel::GUI::Dialogs::GetSystemDirectoryLister;

// Returns the new folder's path, or an empty string when it cannot be made, which main turns into
// exit code 1.
std::string MakeFolder(int entries) {
  char pattern[] = "/tmp/wexel-dialogs-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return "";
  const std::string root = pattern;
  // A tenth folders, the rest files of three types, in no sorted order.
  for (int i = 0; i < entries; ++i) {
    // Unsigned multiplication wraps modulo 2^32, and an odd factor maps different i to different
    // keys, so no two names collide while their order is scattered.
    const unsigned key = static_cast<unsigned>(i) * 2654435761u;
    char name[64];
    if (i % 10 == 0) {
      std::snprintf(name, sizeof name, "/folder-%08x", key);
      Wexel::Platform::CreateFolderChain(root + name);
      continue;
    }
    static const char* kTypes[] = {"preset", "skin", "txt"};
    // The type follows i % 3, but every tenth i is a folder: of the 3334 multiples of 3 below
    // 10000, 334 are folders, which leaves 3000 presets for the pattern to match.
    std::snprintf(name, sizeof name, "/file-%08x.%s", key, kTypes[i % 3]);
    if (std::FILE* f = std::fopen((root + name).c_str(), "w")) std::fclose(f);
  }
  return root;
}

}  // namespace

int main() {
  const std::string root = MakeFolder(10'000);
  if (root.empty()) return 1;
  std::vector<double> ms;
  std::size_t shown = 0;
  for (int run = 0; run < 15; ++run) {
    std::vector<CFolderEntry> view;
    const std::int64_t start = Wexel::Platform::MonotonicNanoseconds();
    BuildFolderView(GetSystemDirectoryLister(), root, "*.preset", false, view);
    ms.push_back(static_cast<double>(Wexel::Platform::MonotonicNanoseconds() - start) / 1e6);
    shown = view.size();
  }
  // Sorted for the figures below: of 15 times, index 7 is the median and the last the slowest.
  std::sort(ms.begin(), ms.end());
  Bench::Line("file_dialog_list_10000")
      .Add("entries", 10'000)
      .Add("shown", static_cast<double>(shown))
      .Add("p50_ms", ms[ms.size() / 2])
      .Add("max_ms", ms.back());
  // Starts as a failure, so the bench returns 0 only if rm was run and itself reported success.
  int exitCode = 1;
  return Wexel::Platform::RunProgram({"rm", "-rf", root}, nullptr, &exitCode) && exitCode == 0 ? 0 : 1;
}
