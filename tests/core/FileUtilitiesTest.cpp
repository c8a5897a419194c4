/*
 * Builds small throwaway folder trees and checks directory listing, recursive search, folder
 * creation, module paths, per-user folders and the command that opens a file or web address. Most
 * tests fill a TempTree and compare paths under its root with what the functions return. Texts
 * that come back through a char** go through Take, which frees them, and Walk turns one pass of a
 * sorted walker into a list. Tests of the user folders set HOME and the XDG variables through
 * ScopedEnv before the first call, because the answers are derived from them.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "core/DirectoryWalker.h"
#include "core/FileUtilities.h"
#include "core/ModuleFileName.h"
#include "core/SpecialFolders.h"
#include "platform/FileSystem.h"
#include "tests/platform/TempTree.h"

using namespace Wexel::System;
namespace Path = Wexel::Core::Path;
using WexelTest::ScopedEnv;
using WexelTest::TempTree;

namespace {

// Owns the array and frees it with delete[] after copying, so a returned pointer may be passed in
// only once. Null becomes "<null>", which makes a missing answer fail the comparison instead of
// building a string from null.
std::string Take(char* text) {
  std::unique_ptr<char[]> owned(text);
  return text != nullptr ? std::string(text) : std::string("<null>");
}

// Starts with First, so the same walker can be passed again and is read afresh. The slash added to
// folders checks IsFolder together with the order: folder c.d is expected as "c.d/".
std::vector<std::string> Walk(CSortedDirectoryWalker& walker) {
  std::vector<std::string> names;
  for (walker.First(); !walker.IsDone(); walker.Next())
    names.push_back(std::string(walker.Current()) + (walker.IsFolder() ? "/" : ""));
  return names;
}

}  // namespace

TEST(SortedDirectoryWalker, OrdersByBaseNameOrBytes) {
  TempTree tree;
  for (const char* name : {"b.txt", "a.txt", "a.b.txt", "a", "B"}) tree.MakeFile(name);
  tree.MakeFolder("c.d");
  CSortedDirectoryWalker byBase(tree.Root().c_str(), CSortedDirectoryWalker::kBaseNameOrder);
  // a.txt comes before a.b.txt because the bases a and a.b agree over the shorter one, and the
  // shorter wins. In byte order below, the third characters decide, b before t, and the pair
  // swaps. B leads the lowercase names in both orders, as its byte value is smaller.
  EXPECT_EQ(Walk(byBase),
            (std::vector<std::string>{"./", "../", "B", "a", "a.txt", "a.b.txt", "b.txt", "c.d/"}));
  CSortedDirectoryWalker byBytes(tree.Root().c_str(), CSortedDirectoryWalker::kByteOrder);
  EXPECT_EQ(Walk(byBytes),
            (std::vector<std::string>{"./", "../", "B", "a", "a.b.txt", "a.txt", "b.txt", "c.d/"}));
}

TEST(SortedDirectoryWalker, ComparisonTable) {
  struct Case {
    const char* a;
    const char* b;
    int order;
    bool before;
  };
  // In the unsigned row 0xC3 counts as 195 and z as 122, so z goes first; read as a signed char,
  // 0xC3 would be -61 and win. Equal names must give false, since a sort needs a strict ordering.
  const Case cases[] = {
      {"a", "a.txt", 1, true},          // no dot: whole names
      {"a.txt", "a.b.txt", 1, true},    // equal over one byte, the earlier last dot wins
      {"a.b.txt", "a.txt", 1, false},   //
      {"a.b.txt", "a.txt", 0, true},    // byte order
      {"a.txt", "b.txt", 1, true},      //
      {".", "..", 1, true},             //
      {"..", ".", 1, false},            //
      {"\xC3\xA9.x", "z.x", 1, false},  // bytes compare unsigned
      {"x.1", "x.1", 1, false},         // equal names: neither first
  };
  for (const Case& c : cases)
    EXPECT_EQ(CSortedDirectoryWalker::ComesBefore(c.a, c.b, c.order), c.before) << c.a << " vs " << c.b;
}

TEST(SortedDirectoryWalker, SnapshotTakenAtFirst) {
  TempTree tree;
  tree.MakeFile("one");
  CSortedDirectoryWalker walker(tree.Root().c_str(), 1);
  walker.First();
  // Made after First has read the folder, so the running pass must not show it. The Walk at the
  // end calls First again and gets four names: the two dot entries, one and two.
  tree.MakeFile("two");
  std::vector<std::string> seen;
  for (; !walker.IsDone(); walker.Next()) seen.push_back(walker.Current());
  EXPECT_EQ(seen, (std::vector<std::string>{".", "..", "one"}));
  // Past the end Current is an empty string, not null, so it can still be read as text.
  EXPECT_STREQ(walker.Current(), "");
  EXPECT_EQ(Walk(walker).size(), 4u);
}

TEST(DirectoryWalker, ListsEveryEntryAndRestarts) {
  TempTree tree;
  tree.MakeFile("f");
  tree.MakeFolder("d");
  CDirectoryWalker walker(tree.Root().c_str());
  EXPECT_TRUE(walker.IsDone());  // closed until First
  std::vector<std::string> first, second;
  for (walker.First(); !walker.IsDone(); walker.Next()) first.push_back(walker.Current());
  // Leaves the walker in the middle of a pass. If the next First carried on from there, second
  // would come out shorter than first.
  walker.First();
  walker.Next();
  walker.First();  // the open listing is closed and started again
  for (; !walker.IsDone(); walker.Next()) second.push_back(walker.Current());
  // Four entries are f, d and the two dot entries. The file system chooses their order, so the
  // passes are compared with each other and not with a fixed list.
  EXPECT_EQ(first.size(), 4u);
  EXPECT_EQ(first, second);

  // A folder that cannot be opened behaves like an empty listing: done at once, with an empty
  // name.
  CDirectoryWalker missing(tree.Path("missing").c_str());
  missing.First();
  EXPECT_TRUE(missing.IsDone());
  EXPECT_STREQ(missing.Current(), "");
}

TEST(FileUtilities, FindFileRecursiveTakesTheFirstMatchInListingOrder) {
  TempTree tree;
  tree.MakeFile("top/x.preset");
  tree.MakeFile("top/sub/deeper/target.txt");
  tree.MakeFile("top/sub/target.txt");
  // A junk non-null start value, so that the null seen after the failed search proves the search
  // itself cleared it.
  char* out = reinterpret_cast<char*>(1);
  EXPECT_FALSE(Path::FindFileRecursive(tree.Root().c_str(), "absent", &out, nullptr));
  EXPECT_EQ(out, nullptr);
  // The search goes depth first in listing order: whatever it finds must be the
  // first target the same walk meets.
  ASSERT_TRUE(Path::FindFileRecursive(tree.Path("top").c_str(), "target.txt", &out, nullptr));
  const std::string found = Take(out);
  EXPECT_TRUE(found == tree.Path("top/sub/target.txt") || found == tree.Path("top/sub/deeper/target.txt"))
      << found;
  // Lists top/sub with the plain walker to work out the expected answer. If deeper is listed
  // before target.txt, the search enters it and meets the inner file first; otherwise the file
  // directly in sub wins.
  CDirectoryWalker sub(tree.Path("top/sub").c_str());
  std::string firstListed;
  for (sub.First(); !sub.IsDone(); sub.Next())
    if (std::string(sub.Current()) == "deeper" || std::string(sub.Current()) == "target.txt") {
      firstListed = sub.Current();
      break;
    }
  EXPECT_EQ(found, firstListed == "deeper" ? tree.Path("top/sub/deeper/target.txt")
                                           : tree.Path("top/sub/target.txt"));

  // The search below passes a null name, so this predicate alone decides what matches.
  struct Extension : Path::IFilePredicate {
    bool IsMatch(const char*, const char* entry) override { return std::string(entry).ends_with(".preset"); }
  } preset;
  ASSERT_TRUE(Path::FindFileRecursive(tree.Root().c_str(), nullptr, &out, &preset));
  EXPECT_EQ(Take(out), tree.Path("top/x.preset"));

  // A link back up the tree is not followed.
  ASSERT_EQ(::symlink(tree.Root().c_str(), tree.Path("top/sub/loop").c_str()), 0);
  // The link leads to the root above it, so following it would reach the same link again and
  // again. An absent name forces the search through the whole tree, which makes this call show
  // that it still ends.
  EXPECT_FALSE(Path::FindFileRecursive(tree.Root().c_str(), "absent", &out, nullptr));
}

TEST(FileUtilities, CreateFolderRecursive) {
  TempTree tree;
  EXPECT_TRUE(Path::CreateFolderRecursive(tree.Path("a/b/c").c_str()));
  EXPECT_TRUE(IsFolder(tree.Path("a/b/c").c_str()));
  EXPECT_TRUE(Path::CreateFolderRecursive(tree.Path("a\\b\\c").c_str()));  // exists; backslashes read
  // The .. cancels x, and the trailing slash adds no further level, so the folder to expect is
  // a/y.
  EXPECT_TRUE(Path::CreateFolderRecursive((tree.Path("a/x/../y") + "/").c_str()));
  EXPECT_TRUE(IsFolder(tree.Path("a/y").c_str()));
  EXPECT_FALSE(Path::CreateFolderRecursive(""));
  for (const char* existing : {".", "./", "/"})
    EXPECT_TRUE(Path::CreateFolderRecursive(existing)) << existing;
  EXPECT_FALSE(Path::CreateFolderRecursive(nullptr));
  // A plain file in the way is an error both as the last part and as a parent. The checks that
  // follow make sure it was neither removed nor replaced by a folder.
  tree.MakeFile("file");
  EXPECT_FALSE(Path::CreateFolderRecursive(tree.Path("file").c_str()));
  EXPECT_FALSE(Path::CreateFolderRecursive(tree.Path("file/sub").c_str()));
  EXPECT_TRUE(FileExists(tree.Path("file").c_str()));
  EXPECT_FALSE(IsFolder(tree.Path("file").c_str()));
  EXPECT_FALSE(IsFolder(nullptr));
  EXPECT_FALSE(FileExists(nullptr));
}

TEST(FileUtilities, ModuleFileAndDataFolder) {
  CModuleFileName module(nullptr);
  const std::string program = Wexel::Platform::GetProgramPath();
  EXPECT_EQ(module.GetFileName(), program);
  // Ties the test to the executable's name. Building it under another name also breaks the data
  // folder check below and the user folder paths in the next test.
  EXPECT_STREQ(module.GetFileNamePart(), "core_tests");
  EXPECT_NE(module.GetModuleHandle(), nullptr);
  CModuleFileName process;
  EXPECT_EQ(process.GetFileName(), program);
  char* folder = nullptr;
  Path::GetModuleDataFolder(&folder);
  // The + 1 keeps the slash: a program at /x/core_tests gives "/x/" and so the folder
  // "/x/core_tests data" beside it.
  EXPECT_EQ(Take(folder), program.substr(0, program.rfind('/') + 1) + "core_tests data");
}

TEST(SpecialFolders, FollowTheTestsHomeAndAreCreated) {
  TempTree tree;
  ScopedEnv env;
  env.Set("HOME", tree.Root().c_str());
  // With no value here the program data folder falls back to .local/share under HOME, while the
  // config folder set on the next line is taken as given.
  env.Set("XDG_DATA_HOME", nullptr);
  env.Set("XDG_CONFIG_HOME", tree.Path("cfg").c_str());
  env.Set("TMPDIR", tree.Root().c_str());
  char* out = nullptr;
  // Zero means success. Neither cfg nor .local/share has been made by the test, so the IsFolder
  // checks show that asking for the folder creates it.
  EXPECT_EQ(GetAppDataFolder(&out), 0);
  EXPECT_EQ(Take(out), tree.Path("cfg"));
  EXPECT_TRUE(IsFolder(tree.Path("cfg").c_str()));
  EXPECT_EQ(GetProgramDataFolder(&out), 0);
  EXPECT_EQ(Take(out), tree.Path(".local/share"));
  EXPECT_TRUE(IsFolder(tree.Path(".local/share").c_str()));
  // No user-dirs.dirs file exists yet, so the answer is Documents under HOME. The file written at
  // the end of this test changes that, so these checks must come before it.
  EXPECT_EQ(GetDocumentsFolder(&out), 0);
  EXPECT_EQ(Take(out), tree.Path("Documents"));
  EXPECT_EQ(GetTempFolder(&out), 0);
  EXPECT_EQ(Take(out), tree.Root());
  EXPECT_EQ(GetProgramFilesFolder(&out), 0);
  EXPECT_EQ(Take(out), "/usr/lib");

  // User folders under them: <base>/<maker>/<plug-in file name>.
  Path::GetUserAppDataFolder("Qoravel", &out);
  EXPECT_EQ(Take(out), tree.Path("cfg/Qoravel/core_tests"));
  EXPECT_TRUE(IsFolder(tree.Path("cfg/Qoravel/core_tests").c_str()));
  Path::GetDocumentsSubFolder("Qoravel", "Presets", &out);
  EXPECT_EQ(Take(out), tree.Path("Documents/Qoravel/Presets"));
  // A null maker drops its level from the path, leaving the module name directly under Documents.
  Path::GetUserDocumentsFolder(nullptr, &out);
  EXPECT_EQ(Take(out), tree.Path("Documents/core_tests"));

  // A documents folder that cannot be made: an empty answer and an error.
  tree.MakeFile("blocked");
  // Since blocked is a plain file, blocked/docs cannot be made. The out value must still be an
  // owned empty string: Take would turn null into "<null>" and fail the last check.
  tree.MakeFile("cfg/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/blocked/docs\"\n");
  EXPECT_NE(GetDocumentsFolder(&out), 0);
  EXPECT_EQ(Take(out), "");
}

TEST(SpecialFolders, SkinPathVariables) {
  TempTree tree;
  ScopedEnv env;
  env.Set("HOME", tree.Root().c_str());
  env.Set("XDG_CONFIG_HOME", tree.Path("cfg").c_str());
  tree.MakeFile("cfg/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Mes documents\"\n");
  // Compared as a vector, so the order of the pairs counts too. The documents entry shows $HOME
  // expanded and the space in the name kept.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"_PROGRAM_FILES_PATH_", "/usr/lib"},
      {"_PROGRAM_FILES_PATH_X86_", "/usr/lib"},
      {"_PROGRAM_FILES_PATH_X64_", "/usr/lib"},
      {"_USER_DOCUMENTS_PATH_", tree.Path("Mes documents")},
  };
  EXPECT_EQ(GetSkinPathVariables(), expected);
  // Named, not made: an editor opened in a fresh home leaves no empty documents folder.
  EXPECT_FALSE(IsFolder(tree.Path("Mes documents").c_str()));
}

TEST(ShellOpen, OnlyWebAndFileTargetsAreHandedOn) {
  struct Case {
    const char* file;
    const char* program;
    std::vector<std::string> argv;  // empty: refused
  };
  // A plain path becomes a file address with special bytes in hex: space is %20, ; is %3B, $ is
  // %24, and the brackets are %28 and %29. Web addresses pass unchanged as one argument, with the
  // scheme matched in either case. With explorer.exe the result is the folder holding the file, so
  // /x.txt gives the root. Other programs, other schemes, relative paths, option-like text, line
  // breaks and empty or null input are refused.
  const Case cases[] = {
      {"https://example.com/a?b=c&d", nullptr, {"xdg-open", "https://example.com/a?b=c&d"}},
      {"HTTP://example.com", "", {"xdg-open", "HTTP://example.com"}},
      {"file:///tmp/x", nullptr, {"xdg-open", "file:///tmp/x"}},
      {"/home/u/My Presets/a;b$(id).txt",
       nullptr,
       {"xdg-open", "file:///home/u/My%20Presets/a%3Bb%24%28id%29.txt"}},
      {"\"/home/u/x.txt\"", nullptr, {"xdg-open", "file:///home/u/x.txt"}},
      {"/home/u/x y.txt", "explorer.exe", {"xdg-open", "file:///home/u"}},
      {"/x.txt", "explorer.exe", {"xdg-open", "file:///"}},
      {"https://example.com", "explorer.exe", {}},
      {"/home/u/x.txt", "/bin/sh", {}},
      {"javascript:alert(1)", nullptr, {}},
      {"smb://server/share", nullptr, {}},
      {"relative/file.txt", nullptr, {}},
      {"-h", nullptr, {}},
      {"https://example.com/\nsecond", nullptr, {}},
      {"", nullptr, {}},
      {nullptr, nullptr, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv;
    const bool accepted = BuildShellOpenCommand(c.file, c.program, argv);
    EXPECT_EQ(accepted, !c.argv.empty()) << (c.file ? c.file : "<null>");
    EXPECT_EQ(argv, c.argv) << (c.file ? c.file : "<null>");
  }
  // Uses a relative target, a kind refused in the table, so running the test does not open
  // anything on the desktop.
  EXPECT_FALSE(ShellOpen("relative", nullptr));
}
