// The independent SVG renderer the picture tests compare with (rsvg-convert of Debian's
// librsvg2-bin, run without a shell), and a per-pixel comparison of two 32-bit bitmaps.
#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gui/graphics/surface/NativeObjects.h"

extern char** environ;

namespace Wexel::Graphics::Test {

inline bool HaveReferenceRenderer() {
  for (const char* dir : {"/usr/bin/", "/usr/local/bin/"})
    if (std::filesystem::exists(std::string(dir) + "rsvg-convert")) return true;
  return false;
}

// Runs the reference renderer directly (no shell) with the options and waits for it.
inline bool RenderReference(const std::string& svg, const std::vector<std::string>& options,
                            const std::string& png) {
  std::vector<const char*> argv{"rsvg-convert"};
  for (const std::string& option : options) argv.push_back(option.c_str());
  for (const char* rest : {"--format=png", "-o", png.c_str(), svg.c_str()}) argv.push_back(rest);
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "rsvg-convert", nullptr, nullptr, const_cast<char**>(argv.data()), environ) != 0)
    return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Comparison {
  int width = 0, height = 0;
  int differing = 0;  // pixels with a channel further off than the tolerance
  int worst = 0;      // largest channel difference
};

inline Comparison Compare(NativeBitmap* ours, NativeBitmap* reference, int tolerance) {
  Comparison c;
  c.width = ours->width, c.height = ours->height;
  for (int y = 0; y < ours->height; ++y) {
    const auto* a = reinterpret_cast<const std::uint32_t*>(ours->Row(y));
    const auto* b = reinterpret_cast<const std::uint32_t*>(reference->Row(y));
    for (int x = 0; x < ours->width; ++x) {
      int pixelWorst = 0;
      for (int shift = 0; shift < 32; shift += 8)
        pixelWorst =
            std::max(pixelWorst, std::abs(int((a[x] >> shift) & 0xFF) - int((b[x] >> shift) & 0xFF)));
      c.worst = std::max(c.worst, pixelWorst);
      if (pixelWorst > tolerance) ++c.differing;
    }
  }
  return c;
}

}  // namespace Wexel::Graphics::Test
