#include "core/Path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <memory>

namespace {

namespace Path = Wexel::Core::Path;
using String = Wexel::Core::TDynamicVector<char>;
using Owned = std::unique_ptr<char[]>;

struct InOut {
  const char* in;
  const char* out;
};

TEST(Path, Normalize) {
  const InOut cases[] = {
      {"D:/a/b/../c/./d/", "D:/a/c/d"},
      {"D:\\a\\b\\..\\c\\.\\d\\", "D:/a/c/d"},
      {"..\\x", "../x"},
      {"../x", "../x"},
      {"\\\\server\\share\\.\\x", "//server/share/x"},
      {"a//b", "a/b"},
      {"a\\\\b", "a/b"},
      {"a\\b", "a/b"},
      {"\\a\\.\\b", "/a/b"},  // a single leading separator is the root: kept
      {"/usr/local/../lib/", "/usr/lib"},
      {"/", "/"},
      {"\\\\\\", "/"},
      {"/./", "/"},
      {"./", ""},
      {".", ""},
      {"a/b/../../c", "c"},
      {"a/../../c", "../c"},
      {"/..", "/.."},
      {"", ""},
      {"//net/share/..", "//net"},
      {"//net/..", "/"},  // nothing left of the network name: the root
      {"//..", "//.."},
  };
  for (const auto& c : cases) {
    String p(c.in);
    Path::Normalize(p);
    EXPECT_STREQ(p.CStr(), c.out) << c.in;
  }
}

// Normalising a normalised path changes nothing, for every path built from a few
// components and separators.
TEST(Path, NormalizeIsIdempotent) {
  const char* parts[] = {"", ".", "..", "a", "net"};
  const char* separators[] = {"/", "\\", "//"};
  std::vector<std::string> paths{""};
  for (int length = 0; length < 4; ++length) {
    std::vector<std::string> longer;
    for (const std::string& path : paths)
      for (const char* part : parts)
        for (const char* separator : separators) longer.push_back(path + separator + part);
    paths.insert(paths.end(), longer.begin(), longer.end());
    if (length == 2) break;
  }
  for (const std::string& path : paths) {
    String once(path.c_str());
    Path::Normalize(once);
    String twice(once.CStr());
    Path::Normalize(twice);
    EXPECT_STREQ(twice.CStr(), once.CStr()) << path;
  }
}

TEST(Path, IsAbsolute) {
  const struct {
    const char* path;
    bool absolute;
  } cases[] = {
      {"D:\\x", true}, {"D:/x", true},   {"D:\\", false}, {"D:x", false}, {"\\\\s", true},  {"/", true},
      {"/home", true}, {"\\home", true}, {"home", false}, {"", false},    {nullptr, false}, {"./a", false},
  };
  for (const auto& c : cases) EXPECT_EQ(Path::IsAbsolute(c.path), c.absolute) << (c.path ? c.path : "null");
}

TEST(Path, MakeAbsoluteAndRelative) {
  const struct {
    const char* path;
    const char* base;
    bool result;
    const char* out;
  } absolute[] = {
      {"Skins\\default.xml", "D:\\Data\\", true, "D:/Data/Skins/default.xml"},
      {"..\\x", "D:\\a", true, "D:/x"},  // the joined path is normalised
      {"skins/a.xml", "/home/u/data", true, "/home/u/data/skins/a.xml"},
      {"/etc/x", "/home", false, "/etc/x"},
      {"D:\\x\\..\\y", "/home", false, "D:/y"},
      {"x", "", true, "x"},
  };
  for (const auto& c : absolute) {
    String p(c.path);
    EXPECT_EQ(Path::MakeAbsolute(p, c.base), c.result) << c.path;
    EXPECT_STREQ(p.CStr(), c.out) << c.path;
  }

  const struct {
    const char* path;
    const char* base;
    bool result;
    const char* out;
  } relative[] = {
      {"D:\\Data\\Skins\\x.xml", "D:\\Data", true, "Skins/x.xml"},
      {"D:\\Data\\Skins\\x.xml", "D:\\Dat", false, "D:/Data/Skins/x.xml"},
      {"D:\\Data\\Skins\\x.xml", "d:\\data", false, "D:/Data/Skins/x.xml"},  // case-sensitive
      {"/home/u/presets/a.preset", "/home/u/", true, "presets/a.preset"},
      {"/home/u/presets", "/", true, "home/u/presets"},
      {"/home/u/x", "", false, "/home/u/x"},
  };
  for (const auto& c : relative) {
    String p(c.path);
    EXPECT_EQ(Path::MakeRelative(p, c.base), c.result) << c.path << " in " << c.base;
    EXPECT_STREQ(p.CStr(), c.out) << c.path;
  }
}

TEST(Path, ToParent) {
  const InOut cases[] = {
      {"", ".."},      {"a", "a/.."}, {"..\\..", "../../.."}, {"D:\\a\\b", "D:/a"}, {"D:\\a", "D:"},
      {"\\a", "/"},    {"/", "/"},    {"/usr/lib/", "/usr"},  {".", ".."},          {"a/b/.", "a"},
      {"..", "../.."},
  };
  for (const auto& c : cases) {
    String p(c.in);
    Path::ToParent(p);
    EXPECT_STREQ(p.CStr(), c.out) << '"' << c.in << '"';
  }
}

TEST(Path, JoinAndSeparators) {
  String p;
  Path::Append(p, "a");
  EXPECT_STREQ(p.CStr(), "a");
  Path::Append(p, "b");
  EXPECT_STREQ(p.CStr(), "a/b");
  String w("C:\\x\\");
  Path::Append(w, "y");
  EXPECT_STREQ(w.CStr(), "C:\\x\\y");
  Path::AddTrailingSeparator(w);
  EXPECT_STREQ(w.CStr(), "C:\\x\\y/");
  String t("a/b//\\");
  Path::RemoveTrailingSeparators(t);
  EXPECT_STREQ(t.CStr(), "a/b");
  String root("//");
  Path::RemoveTrailingSeparators(root);
  EXPECT_STREQ(root.CStr(), "/");
  String s("a\\b\\c/d");
  EXPECT_EQ(Path::ToForwardSlashes(s), 2);
  EXPECT_STREQ(s.CStr(), "a/b/c/d");

  String e("/x/name.ext");
  Path::InsertBeforeExtension(e, "_2");
  EXPECT_STREQ(e.CStr(), "/x/name_2.ext");
  String n("/x/name");
  Path::InsertBeforeExtension(n, "_2");
  EXPECT_STREQ(n.CStr(), "/x/name");
}

TEST(Path, Parts) {
  const struct {
    const char* path;
    const char* extension;
    const char* name;
    const char* stem;
    const char* folder;
  } cases[] = {
      {"D:\\a.b\\c", ".b\\c", "c", "c", "D:\\a.b\\"},
      {"D:\\a\\b\\", "", "b", "b", "D:\\a\\b\\"},
      {"/home/u/x.preset", ".preset", "x.preset", "x", "/home/u/"},
      {"file.tar.gz", ".gz", "file.tar.gz", "file.tar", ""},
      {"noext", "", "noext", "noext", ""},
      {"/", "", "", "", "/"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(Owned(Path::GetExtension(c.path)).get(), c.extension) << c.path;
    EXPECT_STREQ(Owned(Path::GetFileName(c.path)).get(), c.name) << c.path;
    EXPECT_STREQ(Owned(Path::GetFileNameWithoutExtension(c.path)).get(), c.stem) << c.path;
    EXPECT_STREQ(Owned(Path::GetFolder(c.path)).get(), c.folder) << c.path;
  }
}

}  // namespace
