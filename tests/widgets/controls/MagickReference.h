// References that ImageMagick builds from the same source images, so that a drawing is
// checked against another program's composition rather than our own earlier output.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "gui/graphics/surface/NativeBridge.h"

namespace Wexel::DataModel::GUIWidgets::ControlTest {

inline bool HasImageMagick() {
  return std::system("command -v convert > /dev/null && command -v compare > /dev/null") == 0;
}

// A fresh folder under the test's temporary directory.
inline std::string MagickDir(const std::string& name) {
  const std::string dir = testing::TempDir() + name;
  std::system(("rm -rf " + dir + " && mkdir -p " + dir).c_str());
  return dir;
}

inline std::string SavePNG(Graphics::IBitmap& bitmap, const std::string& path) {
  EXPECT_TRUE(Graphics::WriteBitmapToPNG(bitmap, path.c_str())) << path;
  return path;
}

// The number of pixels of two pictures that differ by more than fuzz (a percentage);
// -1 when compare could not read them.
inline double DifferingPixels(const std::string& ours, const std::string& reference,
                              const char* fuzz = "2%") {
  const std::string command =
      std::string("compare -metric AE -fuzz ") + fuzz + " " + ours + " " + reference + " null: 2>&1";
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, p) != nullptr) out += buffer;
    if (pclose(p) > 1 << 8) return -1;
  }
  return out.empty() ? -1 : std::atof(out.c_str());
}

}  // namespace Wexel::DataModel::GUIWidgets::ControlTest
