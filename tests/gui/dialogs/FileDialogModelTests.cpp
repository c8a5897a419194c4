// What the file and folder dialogs show and what a typed name comes to, in a
// temporary tree; a folder that cannot be read comes from an injected lister.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "gui/dialogs/FileDialog.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"

namespace Wexel::GUI::Dialogs {
namespace {

// Builds a fresh folder tree on disk for each test, checks folder listings and typed-name verdicts
// against it, then deletes it. SetUp fills root, and the tests make their paths by appending to
// it, so each appended name starts with a slash. View turns a listing into plain strings that can
// be compared whole, order included. The settings test at the end needs no tree, as it works on
// path strings alone.
class FileDialogModel : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the six X characters in place.
    char pattern[] = "/tmp/wexel-filedialog-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    for (const char* folder : {"/b-folder", "/A-folder", "/.hidden-folder"})
      ASSERT_TRUE(Platform::CreateFolderChain(root + folder));
    // The set mixes upper and lower case and includes a hidden file and folder, so one tree shows
    // case handling, sorting and the absence of hidden entries.
    for (const char* file : {"/z.preset", "/a.PRESET", "/notes.txt", "/.hidden.preset", "/m.skin"})
      Touch(root + file);
  }
  void TearDown() override {
    // Starts at 1 so that the check below passes only if RunProgram really stores a zero.
    int exitCode = 1;
    EXPECT_TRUE(Platform::RunProgram({"rm", "-rf", root}, nullptr, &exitCode));
    EXPECT_EQ(exitCode, 0);
  }
  // Returns void because the fatal ASSERT macros can only be used in functions that do.
  static void Touch(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  // A slash is added to folder names, so an expected list also tells whether an entry was reported
  // as a folder or a file.
  std::vector<std::string> View(const std::string& patterns, bool foldersOnly = false) {
    std::vector<CFolderEntry> view;
    EXPECT_TRUE(BuildFolderView(GetSystemDirectoryLister(), root, patterns, foldersOnly, view));
    std::vector<std::string> names;
    for (const CFolderEntry& e : view) names.push_back(e.folder ? e.name + "/" : e.name);
    return names;
  }
  std::string root;
};

TEST_F(FileDialogModel, ViewListsParentFoldersThenMatchingFilesSorted) {
  EXPECT_EQ(View("*.preset"),
            (std::vector<std::string>{"../", "A-folder/", "b-folder/", "a.PRESET", "z.preset"}));
  // Patterns are separated by a semicolon, and the space after it does not spoil the second one.
  EXPECT_EQ(View("*.txt; *.skin"),
            (std::vector<std::string>{"../", "A-folder/", "b-folder/", "m.skin", "notes.txt"}));
  EXPECT_EQ(View("*.*"), (std::vector<std::string>{"../", "A-folder/", "b-folder/", "a.PRESET", "m.skin",
                                                   "notes.txt", "z.preset"}));
  EXPECT_EQ(View("*.preset", true), (std::vector<std::string>{"../", "A-folder/", "b-folder/"}));
  // The file system root has no parent, so its view must not begin with the ".." entry.
  std::vector<CFolderEntry> top;
  ASSERT_TRUE(BuildFolderView(GetSystemDirectoryLister(), "/", "", true, top));
  ASSERT_FALSE(top.empty());
  EXPECT_NE(top.front().name, "..");
}

TEST_F(FileDialogModel, AFolderThatCannotBeReadIsReported) {
  class CRefusing : public IDirectoryLister {
   public:
    bool List(const std::string&, std::vector<CFolderEntry>&) override { return false; }
  } refusing;
  // The old entry shows that a failed listing empties the view instead of leaving earlier contents
  // in it.
  std::vector<CFolderEntry> view{{"stale", false}};
  EXPECT_FALSE(BuildFolderView(refusing, root, "", false, view));
  EXPECT_TRUE(view.empty());
  EXPECT_FALSE(BuildFolderView(GetSystemDirectoryLister(), root + "/missing", "", false, view));
}

TEST_F(FileDialogModel, TypedNamesResolve) {
  struct Case {
    const char* typed;
    CNameRules rules;
    NameVerdict verdict;
    std::string path;
  };
  // The three rule sets differ in effect: open refuses a missing file, openAny accepts it, and
  // save accepts a new name but asks before replacing an existing file.
  const CNameRules open{false, true, "preset", ""};
  const CNameRules openAny{false, false, "", ""};
  const CNameRules save{true, true, "preset", ""};
  // The default extension is added only where the name has none: "new" becomes new.preset, while
  // "new.txt" stays as typed. When saving, "gone/x" is chosen although the folder gone does not
  // exist.
  const Case cases[] = {
      {"z.preset", open, NameVerdict::kChosen, root + "/z.preset"},
      {"z", open, NameVerdict::kChosen, root + "/z.preset"},
      {"missing.preset", open, NameVerdict::kRefused, ""},
      {"missing.preset", openAny, NameVerdict::kChosen, root + "/missing.preset"},
      {"A-folder", open, NameVerdict::kOpenFolder, root + "/A-folder"},
      {"..", open, NameVerdict::kOpenFolder, root.substr(0, root.find_last_of('/'))},
      {"", open, NameVerdict::kRefused, ""},
      {"new", save, NameVerdict::kChosen, root + "/new.preset"},
      {"new.txt", save, NameVerdict::kChosen, root + "/new.txt"},
      {"z", save, NameVerdict::kAskOverwrite, root + "/z.preset"},
      {"notes.txt", save, NameVerdict::kAskOverwrite, root + "/notes.txt"},
      {"gone/x", save, NameVerdict::kChosen, root + "/gone/x.preset"},
  };
  for (const Case& c : cases) {
    const CNameResolution r = ResolveTypedName(root, c.typed, c.rules);
    EXPECT_EQ(r.verdict, c.verdict) << c.typed;
    // An empty path in a case means only the verdict is checked.
    if (!c.path.empty()) {
      EXPECT_EQ(r.path, c.path) << c.typed;
    }
  }
  // An absolute name ignores the folder; a long path comes back whole.
  const std::string deep = root + "/" + std::string(300, 'd') + "/" + std::string(300, 'e') + ".preset";
  // With the tree under /tmp the name is 28 + 1 + 300 + 1 + 300 + 7 = 637 characters long, so a
  // shortened result would fail both checks below.
  const CNameResolution r = ResolveTypedName("/elsewhere", deep, save);
  EXPECT_EQ(r.verdict, NameVerdict::kChosen);
  EXPECT_EQ(r.path, deep);
  EXPECT_GT(r.path.size(), 520u);
}

// A plug-in bundle is a folder named like the file type: a dialog that chooses bundles lists it
// among the files and chooses it when its name is typed; other folders still open.
TEST_F(FileDialogModel, BundleFoldersAreChosenAsFiles) {
  ASSERT_TRUE(Platform::CreateFolderChain(root + "/Delay.vst3/Contents"));
  std::vector<CFolderEntry> view;
  // The last argument turns on bundle listing: the matching folder comes back with its folder flag
  // unset and sorts after the real folders.
  ASSERT_TRUE(BuildFolderView(GetSystemDirectoryLister(), root, "*.vst3", false, view, true));
  std::vector<std::string> names;
  for (const CFolderEntry& e : view) names.push_back(e.folder ? e.name + "/" : e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"../", "A-folder/", "b-folder/", "Delay.vst3"}));
  // View leaves that argument out, so the bundle stays a folder. Its place between A-folder and
  // b-folder shows that capitals sort before small letters.
  EXPECT_EQ(View("*.vst3"), (std::vector<std::string>{"../", "A-folder/", "Delay.vst3/", "b-folder/"}))
      << "only a dialog that chooses bundles";

  CNameRules bundles{false, true, "", ""};
  bundles.bundlePatterns = "*.vst3";
  const CNameRules plain{false, true, "", ""};
  struct Case {
    const char* typed;
    // A reference, so the rule sets must outlive the cases, as the two locals above do.
    const CNameRules& rules;
    NameVerdict verdict;
  };
  // The same typed name gives two verdicts depending on the rules alone. Contents opens as a
  // folder even inside a bundle, because its own name does not match the pattern.
  for (const Case& c : {Case{"Delay.vst3", bundles, NameVerdict::kChosen},
                        Case{"Delay.vst3", plain, NameVerdict::kOpenFolder},
                        Case{"A-folder", bundles, NameVerdict::kOpenFolder},
                        Case{"Delay.vst3/Contents", bundles, NameVerdict::kOpenFolder}}) {
    const CNameResolution r = ResolveTypedName(root, c.typed, c.rules);
    EXPECT_EQ(r.verdict, c.verdict) << c.typed;
  }
  EXPECT_EQ(ResolveTypedName(root, root + "/Delay.vst3", bundles).path, root + "/Delay.vst3");
  // Patterns that match everything do not make a bundle, otherwise ordinary folders would be
  // chosen instead of opened.
  EXPECT_FALSE(IsBundleName("Delay.vst3", "*"));
  EXPECT_FALSE(IsBundleName("Delay.vst3", "*.*"));
  EXPECT_TRUE(IsBundleName("Delay.VST3", "*.txt; *.vst3"));
}

TEST(FileDialogSettings, PathsAreNormalisedAndTheStartFollowsTheInitialFile) {
  CFileDialogSettings settings;
  settings.SetInitialDirectory("/presets//mine/./");
  EXPECT_EQ(settings.GetInitialDirectory(), "/presets/mine");
  EXPECT_EQ(settings.StartingPoint(), (std::pair<std::string, std::string>{"/presets/mine", ""}));
  // A backslash counts as a separator, and a relative file is joined to the initial directory
  // before being split into folder and name.
  settings.SetInitialFile("sub\\x.preset");
  EXPECT_EQ(settings.StartingPoint(), (std::pair<std::string, std::string>{"/presets/mine/sub", "x.preset"}));
  // An absolute path replaces the initial directory, and the trailing slash leaves the file name
  // empty.
  settings.SetInitialFile("/other/folder/");
  EXPECT_EQ(settings.StartingPoint(), (std::pair<std::string, std::string>{"/other/folder", ""}));
  // With both cleared by null, the start must still be an absolute path.
  settings.SetInitialDirectory(nullptr);
  settings.SetInitialFile(nullptr);
  EXPECT_TRUE(settings.StartingPoint().first.front() == '/');
  settings.SetTitle("Save Preset As");
  EXPECT_TRUE(settings.HasTitle());
  settings.SetTitle(nullptr);
  EXPECT_FALSE(settings.HasTitle());
  // The leading dot is dropped, so callers may give the extension with it.
  settings.SetDefaultExtension(".preset");
  EXPECT_EQ(settings.GetDefaultExtension(), "preset");
}

}  // namespace
}  // namespace Wexel::GUI::Dialogs
