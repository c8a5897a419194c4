/*
 * Checks that the default VST3 folder list, once split, admits a library only when its resolved
 * path exists inside one of those folders, using a temporary HOME with real files and a link
 * leading out.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "appengine/model/RootPathsList.h"
#include "plugin-host/PluginFolders.h"
#include "plugin-host/vst3/VST3PluginFolders.h"

using namespace Wexel::Audio;
namespace fs = std::filesystem;

TEST(VST3PluginFoldersTest, BundlesLoadOnlyFromInsideTheVST3Folders) {
  // The process id keeps test processes running at the same time out of each other's folders.
  const fs::path home = fs::temp_directory_path() / ("vst3home-" + std::to_string(::getpid()));
  const fs::path library = home / ".vst3" / "A.vst3" / "Contents" / "x86_64-linux" / "A.so";
  fs::create_directories(library.parent_path());
  std::ofstream(library) << "";
  const fs::path outside = home / "elsewhere.so";
  std::ofstream(outside) << "";
  fs::create_symlink(outside, home / ".vst3" / "escape.so");
  const char* saved = std::getenv("HOME");
  // Copied before HOME is replaced, since setenv may invalidate the pointer getenv returned.
  const std::string savedHome = saved ? saved : "";
  ::setenv("HOME", home.c_str(), 1);

  const std::string folders = VST3Host::DefaultVST3Folders();
  EXPECT_EQ(folders, home.string() + "/.vst3;/usr/local/lib/vst3;/usr/lib/vst3");
  Wexel::AppEngine::CRootPathsList list;
  list.Split(folders.c_str());
  EXPECT_TRUE(PluginHost::IsInsideFolders(list, library.string()));
  EXPECT_FALSE(PluginHost::IsInsideFolders(list, outside.string()));
  // Links are followed to where they lead; ".." cannot climb out.
  EXPECT_FALSE(PluginHost::IsInsideFolders(list, (home / ".vst3" / "escape.so").string()));
  EXPECT_FALSE(PluginHost::IsInsideFolders(list, (home / ".vst3" / ".." / "elsewhere.so").string()));
  // A path with nothing at its end is refused even though its folder is listed.
  EXPECT_FALSE(PluginHost::IsInsideFolders(list, (home / ".vst3" / "missing.so").string()));

  if (saved)
    ::setenv("HOME", savedHome.c_str(), 1);
  else
    ::unsetenv("HOME");
  fs::remove_all(home);
}
