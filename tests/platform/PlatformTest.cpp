/*
 * Checks the platform layer against the real system: text conversion, files and folders, special
 * folders, child processes, an event descriptor and loaded modules. File tests build their input
 * in a TempTree, which deletes its folder when the test ends. Tests that change HOME, TMPDIR or
 * the XDG variables do it through a ScopedEnv declared after the tree, so the variables are
 * restored before the folder goes. Steps within a test build on each other: what one line creates,
 * a later line lists, reads or replaces, so their order matters.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "platform/EventFd.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "platform/SpecialFolders.h"
#include "platform/TextEncoding.h"
#include "testing/SpecialFiles.h"
#include "tests/platform/TempTree.h"

using namespace Wexel::Platform;
using WexelTest::ScopedEnv;
using WexelTest::TempTree;

TEST(TextEncoding, RoundTripsEveryPlane) {
  const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5";  // a, e-acute, euro, musical note
  const std::u16string wide = Utf8ToUtf16(text);
  // Four characters give five units, because U+1F3B5 does not fit in 16 bits. Less 0x10000 it is
  // 0xF3B5; the upper ten bits, 0x3C, go into 0xD83C and the lower ten, 0x3B5, into 0xDFB5.
  EXPECT_EQ(wide, (std::u16string{u'a', 0x00E9, 0x20AC, 0xD83C, 0xDFB5}));
  EXPECT_EQ(Utf16ToUtf8(wide), text);
}

TEST(TextEncoding, InvalidUtf8IsReadAsLatin1) {
  struct Case {
    std::string bytes;
    std::u16string expected;
  };
  // Each byte is expected as the code unit of the same value. A lenient decoder would show up
  // here: C0 AF would come out as 0x2F, a slash, and ED A0 80 as 0xD800, a lone surrogate.
  const Case cases[] = {
      {"caf\xE9", u"caf\u00E9"},                // a lone Latin-1 byte
      {"\xC0\xAF", u"\u00C0\u00AF"},            // an overlong slash
      {"\xED\xA0\x80", u"\u00ED\u00A0\u0080"},  // an encoded surrogate
      {"\xE2\x82", u"\u00E2\u0082"},            // a cut sequence
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(IsValidUtf8(c.bytes));
    EXPECT_EQ(Utf8ToUtf16(c.bytes), c.expected);
  }
}

TEST(TextEncoding, UnpairedSurrogateBecomesReplacementCharacter) {
  // The high surrogate is the last unit, so the converter must notice that no partner follows
  // before it looks for one. EF BF BD is U+FFFD, and the x before it is kept.
  EXPECT_EQ(Utf16ToUtf8(std::u16string{u'x', 0xD800}), "x\xEF\xBF\xBD");
}

TEST(FileSystem, FoldersFilesAndListing) {
  TempTree tree;
  ASSERT_FALSE(tree.Root().empty());
  EXPECT_EQ(CreateFolder(tree.Path("a").c_str()), CreateFolderResult::kCreated);
  EXPECT_EQ(CreateFolder(tree.Path("a").c_str()), CreateFolderResult::kAlreadyExists);
  // CreateFolder makes one level only: its parent must exist. CreateFolderChain below makes x, x/y
  // and x/y/z in one call.
  EXPECT_EQ(CreateFolder(tree.Path("missing/b").c_str()), CreateFolderResult::kFailed);
  tree.MakeFile("f.txt");
  // An existing name is not enough for kAlreadyExists; it has to be a folder, and f.txt is a
  // regular file.
  EXPECT_EQ(CreateFolder(tree.Path("f.txt").c_str()), CreateFolderResult::kFailed);
  EXPECT_TRUE(PathExists(tree.Path("f.txt").c_str()));
  EXPECT_TRUE(IsRegularFile(tree.Path("f.txt").c_str()));
  EXPECT_FALSE(IsDirectory(tree.Path("f.txt").c_str()));
  EXPECT_TRUE(IsDirectory(tree.Path("a").c_str()));
  EXPECT_FALSE(PathExists(nullptr));
  EXPECT_FALSE(PathExists(""));

  ASSERT_TRUE(CreateFolderChain(tree.Path("x/y/z")));
  EXPECT_TRUE(IsDirectory(tree.Path("x/y/z").c_str()));
  // The chain cannot pass through f.txt, since a regular file holds no folders.
  EXPECT_FALSE(CreateFolderChain(tree.Path("f.txt/sub")));

  // The link leads to a real folder, so the listing must report it twice over: as a folder, by its
  // target, and as a link, by itself.
  ASSERT_EQ(::symlink(tree.Path("a").c_str(), tree.Path("link").c_str()), 0);
  CDirectoryListing listing;
  std::set<std::string> names, folders, links;
  // Open already stands on the first entry, so the body runs before the first Next. The names go
  // into sets because a directory has no defined order. When Next runs out it closes the listing
  // and leaves an empty name.
  for (bool ok = listing.Open(tree.Root().c_str()); ok; ok = listing.Next()) {
    names.insert(listing.GetName());
    if (listing.IsFolder()) folders.insert(listing.GetName());
    if (listing.IsLink()) links.insert(listing.GetName());
  }
  EXPECT_FALSE(listing.IsOpen());
  EXPECT_STREQ(listing.GetName(), "");
  // Only the top level is listed: x appears, but y and z below it do not.
  EXPECT_EQ(names, (std::set<std::string>{".", "..", "a", "f.txt", "x", "link"}));
  EXPECT_EQ(folders, (std::set<std::string>{".", "..", "a", "x", "link"}));
  EXPECT_EQ(links, (std::set<std::string>{"link"}));
  EXPECT_FALSE(listing.Open(tree.Path("nope").c_str()));

  EXPECT_TRUE(DeleteFile(tree.Path("f.txt").c_str()));
  EXPECT_FALSE(PathExists(tree.Path("f.txt").c_str()));
  EXPECT_TRUE(RemoveFolder(tree.Path("x/y/z").c_str()));
}

// Readers of outside paths take regular files of a bounded size only: a FIFO without a
// writer, /dev/zero and a folder are refused at once, checked on the opened descriptor.
TEST(FileSystem, OnlyRegularFilesOfBoundedSizeAreRead) {
  WexelTest::CSpecialFiles special;
  const std::vector<std::string> odd = special.Make(".txt");
  TempTree tree;
  tree.MakeFile("f.txt", "twelve bytes");
  for (const std::string& path : odd) {
    EXPECT_TRUE(special.ReturnsByItself([&] {
      // The old content shows that a refusal clears the output string and does not just leave it
      // alone.
      std::string data = "old";
      EXPECT_EQ(ReadRegularFile(path.c_str(), 1 << 20, data), FileReadResult::kNotRegular) << path;
      EXPECT_TRUE(data.empty());
      // Starts as success, so the kNotRegular expected below must have been written by the call.
      FileReadResult why = FileReadResult::kRead;
      EXPECT_EQ(OpenRegularFile(path.c_str(), 1 << 20, &why), nullptr);
      EXPECT_EQ(why, FileReadResult::kNotRegular);
    }));
  }
  std::string data;
  // The limit is inclusive: the file has 12 bytes, so 12 reads it and 11 gives kTooLarge. That
  // refusal must also drop the text left in data by the first read.
  EXPECT_EQ(ReadRegularFile(tree.Path("f.txt").c_str(), 12, data), FileReadResult::kRead);
  EXPECT_EQ(data, "twelve bytes");
  EXPECT_EQ(ReadRegularFile(tree.Path("f.txt").c_str(), 11, data), FileReadResult::kTooLarge);
  EXPECT_TRUE(data.empty());
  EXPECT_EQ(ReadRegularFile(tree.Path("none.txt").c_str(), 12, data), FileReadResult::kCannotOpen);
  EXPECT_EQ(ReadRegularFile(nullptr, 12, data), FileReadResult::kCannotOpen);
  // The reason argument may be left out. The returned stream belongs to the caller, who closes it.
  std::FILE* file = OpenRegularFile(tree.Path("f.txt").c_str(), 12);
  ASSERT_NE(file, nullptr);
  // Six characters are read into seven zeroed bytes, so the last one ends the string for the
  // comparison.
  char first[7] = {};
  EXPECT_EQ(std::fread(first, 1, 6, file), 6u);
  EXPECT_STREQ(first, "twelve");
  std::fclose(file);
  EXPECT_STREQ(FileReadResultText(FileReadResult::kNotRegular), "not a regular file");
}

TEST(FileSystem, NamesMatchedIgnoringCase) {
  TempTree tree;
  tree.MakeFile("Skins/Main.XML");
  EXPECT_EQ(MatchPathIgnoringCase(tree.Path("Skins/Main.XML").c_str()), tree.Path("Skins/Main.XML"));
  // The result has the spelling found on disk, not the one asked for, so it can be opened where
  // case matters.
  EXPECT_EQ(MatchPathIgnoringCase(tree.Path("Skins/main.xml").c_str()), tree.Path("Skins/Main.XML"));
  // Only the last component is matched: the folder must be named exactly.
  EXPECT_EQ(MatchPathIgnoringCase(tree.Path("skins/main.xml").c_str()), "");
  EXPECT_EQ(MatchPathIgnoringCase(tree.Path("Skins/other.xml").c_str()), "");
  EXPECT_EQ(MatchPathIgnoringCase(""), "");
}

TEST(FileSystem, NonAsciiNamesOpenAndList) {
  TempTree tree;
  // A hex escape runs on as long as hex digits follow. It ends here only because s and the dot are
  // not hex digits; a letter from a to f in their place would change the byte.
  const std::string name = tree.Path("Pr\xC3\xA9sets \xE2\x82\xAC.txt");
  std::FILE* f = OpenFile(name.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("ok", f);
  std::fclose(f);
  EXPECT_TRUE(IsRegularFile(name.c_str()));
  EXPECT_EQ(OpenFile(tree.Path("no/such").c_str(), "rb"), nullptr);
}

TEST(FileSystem, TempFilesAndPrivateFolder) {
  TempTree tree;
  ScopedEnv env;
  // The tree made its folder under the earlier TMPDIR and remembers the path, so pointing TMPDIR
  // at the tree does not move it.
  env.Set("TMPDIR", tree.Root().c_str());
  EXPECT_EQ(GetTempFolder(), tree.Root());
  const std::string file = CreateTempFile(tree.Root().c_str(), "cur");
  ASSERT_FALSE(file.empty());
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(file.rfind(tree.Root() + "/cur", 0), 0u);
  EXPECT_TRUE(IsRegularFile(file.c_str()));
  // The first file still exists, so the same prefix must lead to a different name.
  EXPECT_NE(CreateTempFile(tree.Root().c_str(), "cur"), file);

  const std::string priv = GetPrivateTempFolder();
  ASSERT_FALSE(priv.empty());
  struct stat st;
  ASSERT_EQ(::stat(priv.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // Opened to others, or replaced by a link, it is no longer trusted.
  ::chmod(priv.c_str(), 0777);
  EXPECT_EQ(GetPrivateTempFolder(), "");
  ::rmdir(priv.c_str());
  // This succeeds only if the rmdir before it worked, as symlink refuses an existing name. The
  // target is created afterwards, so the link leads to a real folder and must still be refused.
  ASSERT_EQ(::symlink(tree.Path("elsewhere").c_str(), priv.c_str()), 0);
  tree.MakeFolder("elsewhere");
  EXPECT_EQ(GetPrivateTempFolder(), "");

  env.Set("TMPDIR", "relative/dir");
  EXPECT_EQ(GetTempFolder(), "/tmp");
}

TEST(FileSystem, ModuleAndProgramPaths) {
  const std::string program = GetProgramPath();
  ASSERT_FALSE(program.empty());
  // Ties the test to the name of its executable, which must contain this text.
  EXPECT_NE(program.find("platform_tests"), std::string::npos);
  // The platform library is linked into the test program: its code is in the program.
  EXPECT_EQ(GetModulePath(GetOwnModuleAddress()), program);
  EXPECT_EQ(GetModulePath(nullptr), "");
  // A function of the C library lies in another module.
  const std::string libc = GetModulePath(reinterpret_cast<const void*>(&::getpid));
  EXPECT_NE(libc, program);
  EXPECT_NE(libc.find("libc"), std::string::npos);
  EXPECT_NE(GetModuleBase(GetOwnModuleAddress()), nullptr);
}

TEST(SpecialFolders, FollowHomeAndXdgVariables) {
  TempTree tree;
  ScopedEnv env;
  env.Set("HOME", tree.Root().c_str());
  // A null value unsets the variable, so a setting of the user running the tests cannot hide the
  // defaults under HOME.
  env.Set("XDG_DATA_HOME", nullptr);
  env.Set("XDG_CONFIG_HOME", nullptr);
  EXPECT_EQ(GetHomeFolder(), tree.Root());
  EXPECT_EQ(GetDataHomeFolder(), tree.Root() + "/.local/share");
  EXPECT_EQ(GetConfigHomeFolder(), tree.Root() + "/.config");
  EXPECT_EQ(GetDocumentsFolder(), tree.Root() + "/Documents");

  // The trailing slash must be gone from the result. The folder is not created, so the value
  // counts without existing on disk.
  env.Set("XDG_DATA_HOME", tree.Path("data/").c_str());
  env.Set("XDG_CONFIG_HOME", tree.Path("conf").c_str());
  EXPECT_EQ(GetDataHomeFolder(), tree.Path("data"));
  EXPECT_EQ(GetConfigHomeFolder(), tree.Path("conf"));

  // Relative values are not valid XDG values.
  env.Set("XDG_DATA_HOME", "data");
  EXPECT_EQ(GetDataHomeFolder(), tree.Root() + "/.local/share");

  // Goes into conf, which XDG_CONFIG_HOME has named since above. The file is rewritten for each
  // case and every result follows it, so the answer may not be kept from an earlier call.
  tree.MakeFile("conf/user-dirs.dirs",
                "# written by xdg-user-dirs-update\n"
                "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
  EXPECT_EQ(GetDocumentsFolder(), tree.Root() + "/Dokumente");
  tree.MakeFile("conf/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n");
  EXPECT_EQ(GetDocumentsFolder(), "/srv/docs");
  // An entry equal to home is switched off; other forms are not understood.
  tree.MakeFile("conf/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/\"\nXDG_DOCUMENTS_DIR=\"~/x\"\n");
  EXPECT_EQ(GetDocumentsFolder(), tree.Root() + "/Documents");
}

TEST(Process, ArgumentsReachTheProgramUnchanged) {
  std::string output;
  int exitCode = -1;
  const std::string tricky = "a b; echo injected $(id) `id` \"q\" 'r' | & > /tmp/x";
  // printf repeats its format for each remaining argument, so a bar marks the end of each one. Had
  // a shell split or expanded the first argument, the bars or the text would differ.
  ASSERT_TRUE(RunProgram({"printf", "%s|", tricky, "second"}, &output, &exitCode));
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(output, tricky + "|second|");

  // A non-zero exit is still a successful run: the return value tells that the program ran, the
  // exit code how it ended.
  ASSERT_TRUE(RunProgram({"sh", "-c", "echo out; echo err >&2; exit 3"}, &output, &exitCode));
  EXPECT_EQ(exitCode, 3);
  // A program that cannot be started may be reported by a false return or by a non-zero exit code;
  // only true together with code 0 is ruled out.
  EXPECT_FALSE(RunProgram({"/no/such/program"}, nullptr, &exitCode) && exitCode == 0);
  EXPECT_FALSE(RunProgram({}, nullptr, nullptr));
}

TEST(Process, DetachedProgramLeavesNoChild) {
  TempTree tree;
  // With WNOHANG, waitpid gives 0 for a running child and a process id for a finished one. The -1
  // expected below means there is no child at all, so the spawned program must not remain ours,
  // running or not.
  EXPECT_TRUE(SpawnDetached({"true"}));
  EXPECT_FALSE(SpawnDetached({}));
  // No child of ours is left to reap.
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
}

TEST(EventFd, ReadableWhileSignalled) {
  CEventFd fd;
  ASSERT_GE(fd.GetFd(), 0);
  uint64_t value;
  // An eventfd read needs eight bytes, hence the 64-bit value. With nothing signalled it returns
  // -1 at once only on a non-blocking descriptor; otherwise the test would hang here.
  EXPECT_EQ(::read(fd.GetFd(), &value, sizeof(value)), -1);
  fd.Signal();
  // Signals add up in one counter, so a single Drain must clear both.
  fd.Signal();
  fd.Drain();
  EXPECT_EQ(::read(fd.GetFd(), &value, sizeof(value)), -1);
}

#include "platform/Module.h"

TEST(Module, LoadLookUpAndUnload) {
  void* libm = LoadModule("libm.so.6");
  ASSERT_NE(libm, nullptr) << GetModuleError();
  using Cosine = double (*)(double);
  auto cosine = reinterpret_cast<Cosine>(GetModuleSymbol(libm, "cos"));
  ASSERT_NE(cosine, nullptr);
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
  EXPECT_EQ(GetModuleSymbol(libm, "no_such_symbol_here"), nullptr);
  EXPECT_FALSE(GetModuleError().empty());
  // Finds the same handle, and both unloads below must succeed: one for this lookup and one for
  // the load.
  void* again = FindLoadedModule("libm.so.6");
  EXPECT_EQ(again, libm);
  EXPECT_TRUE(UnloadModule(again));
  EXPECT_TRUE(UnloadModule(libm));

  EXPECT_EQ(LoadModule("/no/such/module.so"), nullptr);
  EXPECT_NE(GetModuleError().find("module.so"), std::string::npos);
  EXPECT_EQ(FindLoadedModule("libnotloaded-xyz.so"), nullptr);
  EXPECT_FALSE(UnloadModule(nullptr));
}
