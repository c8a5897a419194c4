/*
 * Checks folder choice, the file-creation probe, the private temporary folder and GUID texts
 * against the real file system. The folder tests each work under a TempTree root of their own, so
 * none sees what another left. Within a test the order of steps matters: later expectations rely
 * on folders, modes and links that earlier lines set up.
 */
#include "product/folders/DataFolders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "tests/platform/TempTree.h"

namespace fs = std::filesystem;
using namespace SOLVARAVOCODER;

namespace {

bool IsEmpty(const std::string& folder) { return fs::is_empty(folder); }

}  // namespace

TEST(DataFoldersTest, CacheFolderIsTheMakersFolderWhenWritableElseTheTemporaryOne) {
  WexelTest::TempTree root;
  const std::string maker = root.Root() + "/Qoravel";
  const std::string temp = root.Root() + "/temp";

  // Missing but makeable: chosen and not made (an instance a scan creates leaves nothing);
  // made before the cache is written, as an installer would (each level 0755).
  const std::string cache = maker + kCacheFolderSuffix;
  EXPECT_EQ(ChooseCacheFolder(maker, temp), cache);
  EXPECT_FALSE(fs::exists(maker));
  EXPECT_EQ(MakeCacheFolder(maker), cache);
  // Walks up from the cache folder and stops before the root, so the maker's folder and each level
  // between are checked, not just the deepest one.
  for (fs::path level = cache; level != fs::path(root.Root()); level = level.parent_path()) {
    struct stat info {};
    ASSERT_EQ(stat(level.c_str(), &info), 0) << level;
    EXPECT_EQ(info.st_mode & 0777, 0755u) << level;
  }
  EXPECT_EQ(ChooseCacheFolder(maker, temp), cache);
  EXPECT_TRUE(IsEmpty(cache));  // the probe file is gone

  if (geteuid() != 0) {  // root writes anywhere
    // Mode 0500 leaves the folder readable but not writable, so it exists and yet no file can be
    // created in it.
    chmod(cache.c_str(), 0500);
    EXPECT_EQ(ChooseCacheFolder(maker, temp), temp);
    chmod(cache.c_str(), 0700);
  }
  EXPECT_EQ(ChooseCacheFolder("", temp), temp);
  // A file where a level would go: the temporary folder.
  { std::ofstream(root.Root() + "/file") << "x"; }
  EXPECT_EQ(ChooseCacheFolder(root.Root() + "/file/Qoravel", temp), temp);
}

TEST(DataFoldersTest, ProbeNeverFollowsLinksNorReplacesFiles) {
  WexelTest::TempTree root;
  const std::string target = root.Root() + "/target";
  const std::string link = root.Root() + "/link";
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  EXPECT_FALSE(CanCreateFile(link));
  // The link dangles, so a probe that followed it would have created the target.
  EXPECT_FALSE(fs::exists(target));

  const std::string existing = root.Root() + "/existing";
  { std::ofstream(existing) << "keep"; }
  EXPECT_FALSE(CanCreateFile(existing));
  EXPECT_TRUE(fs::exists(existing));

  EXPECT_FALSE(CanCreateFile(root.Root() + "/missing/file"));
  EXPECT_TRUE(CanCreateFile(root.Root() + "/fresh"));
  EXPECT_FALSE(fs::exists(root.Root() + "/fresh"));
}

TEST(DataFoldersTest, PrivateTemporaryFolderMustBeOurs) {
  WexelTest::TempTree root;
  const std::string folder = MakePrivateFolder(root.Root());
  ASSERT_FALSE(folder.empty());
  struct stat info {};
  ASSERT_EQ(stat(folder.c_str(), &info), 0);
  // The mask drops the file type bits that st_mode also carries.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(MakePrivateFolder(root.Root()), folder);  // found again

  chmod(folder.c_str(), 0777);
  EXPECT_EQ(MakePrivateFolder(root.Root()), "");  // others could plant files
  // Frees the name, which the link below must take.
  fs::remove_all(folder);

  // A link planted where the folder belongs is refused.
  const std::string elsewhere = root.Root() + "/elsewhere";
  fs::create_directory(elsewhere);
  // Gives the link's target the same 0700 mode as an accepted folder, so the mode cannot be what
  // causes the refusal.
  chmod(elsewhere.c_str(), 0700);
  ASSERT_EQ(symlink(elsewhere.c_str(), folder.c_str()), 0);
  EXPECT_EQ(MakePrivateFolder(root.Root()), "");
  EXPECT_EQ(MakePrivateFolder(""), "");
}

TEST(DataFoldersTest, GuidTextsAreWellFormedAndDistinct) {
  const std::regex form("\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}");
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    const std::string text = NewGuidText();
    ASSERT_TRUE(std::regex_match(text, form)) << text;
    seen.insert(text);
  }
  // The set drops duplicates, so one repeated text would leave 999.
  EXPECT_EQ(seen.size(), 1000u);
}
