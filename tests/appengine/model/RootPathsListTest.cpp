// Root folders of "root_path" attributes in a temporary tree.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "appengine/model/RootPathsList.h"

namespace {

using Wexel::AppEngine::CRootPathsList;
namespace fs = std::filesystem;

// Roots a and b share both.txt, and each copy holds its own root's letter. Only b has only_b.txt,
// and found.wav lies two folders deep in a, so each lookup rule has a file that tells the roots
// apart.
class CRootsFixture : public testing::Test {
 protected:
  void SetUp() override {
    // The process id in the folder name keeps test processes that run at the same time out of each
    // other's tree.
    base = fs::path(testing::TempDir()) / ("roots_" + std::to_string(::getpid()));
    // A process id can be reused, so a tree left by a run that ended before TearDown is cleared
    // first.
    fs::remove_all(base);
    fs::create_directories(base / "a" / "deep" / "er");
    fs::create_directories(base / "b");
    std::ofstream(base / "b" / "only_b.txt") << "b";
    std::ofstream(base / "a" / "both.txt") << "a";
    std::ofstream(base / "b" / "both.txt") << "b";
    std::ofstream(base / "a" / "Mixed.TXT") << "a";
    std::ofstream(base / "a" / "deep" / "er" / "found.wav") << "a";
    a = (base / "a").string();
    b = (base / "b").string();
  }
  void TearDown() override { fs::remove_all(base); }

  fs::path base;
  std::string a;
  std::string b;
};

TEST_F(CRootsFixture, SplitKeepsTheNonEmptyNormalisedParts) {
  CRootPathsList roots;
  EXPECT_TRUE(roots.IsEmpty());
  EXPECT_EQ(roots.GetAt(0), nullptr);
  // Of the four separators' parts, the empty ones are skipped, the trailing slash is dropped and
  // the backslash becomes a slash, which leaves /x/y and /z/w.
  roots.Split("/x/y/;;/z\\w;");
  ASSERT_EQ(roots.GetCount(), 2);
  EXPECT_STREQ(roots.GetAt(0), "/x/y");
  EXPECT_STREQ(roots.GetAt(1), "/z/w");
  // An index outside the list, negative ones included, gives the first root. Null is returned only
  // by the empty list, as checked above.
  EXPECT_STREQ(roots.GetAt(5), "/x/y");
  EXPECT_STREQ(roots.GetAt(-1), "/x/y");
  // A second Split appends to the list, so the count goes from 2 to 3.
  roots.Split("/v");
  EXPECT_EQ(roots.GetCount(), 3);
}

TEST_F(CRootsFixture, ResolveTriesThePreferredRootThenTheOthers) {
  CRootPathsList roots;
  roots.Split((a + ";" + b).c_str());
  struct CRow {
    const char* path;
    bool mustExist;
    int preferred;
    int index;
    std::string resolved;
  };
  // A preferred index of -1, or one past the end such as 7, means plain list order. With mustExist
  // false the preferred root is joined without a look at the disk. Where the result is -1 the path
  // stays as it was given.
  const std::vector<CRow> rows = {
      {"both.txt", true, -1, 0, a + "/both.txt"},     {"both.txt", true, 1, 1, b + "/both.txt"},
      {"only_b.txt", true, -1, 1, b + "/only_b.txt"}, {"only_b.txt", true, 0, 1, b + "/only_b.txt"},
      {"only_b.txt", false, 0, 0, a + "/only_b.txt"}, {"none.txt", true, -1, -1, "none.txt"},
      {"mixed.txt", true, -1, 0, a + "/Mixed.TXT"},  // one case-insensitive retry
      {"/abs/file", false, 0, -1, "/abs/file"},       {"sub/../both.txt", true, 7, 0, a + "/both.txt"},
  };
  for (const CRow& row : rows) {
    SCOPED_TRACE(row.path);
    std::string path = row.path;
    EXPECT_EQ(roots.ResolveRelativePath(path, row.mustExist, row.preferred), row.index);
    EXPECT_EQ(path, row.resolved);
  }
}

TEST_F(CRootsFixture, FindContainingComparesWithCaseAndWholeFolders) {
  CRootPathsList roots;
  // These roots need not exist, because the comparison works on the text of the path alone. A root
  // that is itself the path does not count as containing it, so "/a" gives -1.
  roots.Split("/a;/b");
  struct CRow {
    const char* path;
    int index;
    const char* rest;
  };
  const std::vector<CRow> rows = {
      {"/b/x/y", 1, "x/y"},   {"/a/./x", 0, "x"}, {"/A/x", -1, "/A/x"},
      {"/ab/x", -1, "/ab/x"}, {"/a", -1, "/a"},   {"relative", -1, "relative"},
  };
  for (const CRow& row : rows) {
    SCOPED_TRACE(row.path);
    std::string path = row.path;
    EXPECT_EQ(roots.FindContaining(path), row.index);
    EXPECT_EQ(path, row.rest);
  }
}

TEST_F(CRootsFixture, FindFileWalksTheTrees) {
  CRootPathsList roots;
  roots.Split((a + ";" + b).c_str());
  std::string path = "found.wav";
  // Root 1 is searched first and lacks the file, so the search goes on to root 0 and finds it two
  // folders down.
  EXPECT_EQ(roots.FindFileInRoots(path, 1), 0);
  EXPECT_EQ(path, a + "/deep/er/found.wav");
  // The folders in front of the name exist in neither root; the file is still found by its last
  // part.
  path = "some/folder/only_b.txt";
  EXPECT_EQ(roots.FindFileInRoots(path, -1), 1);
  EXPECT_EQ(path, b + "/only_b.txt");
  path = "missing.txt";
  EXPECT_EQ(roots.FindFileInRoots(path, -1), -1);
  EXPECT_EQ(path, "missing.txt");
  path = "";
  EXPECT_EQ(roots.FindFileInRoots(path, -1), -1);
  // A link back to a parent ends: links to folders are not followed.
  fs::create_directory_symlink(base / "a", base / "a" / "deep" / "loop");
  path = "nowhere.txt";
  EXPECT_EQ(roots.FindFileInRoots(path, -1), -1);
}

}  // namespace
