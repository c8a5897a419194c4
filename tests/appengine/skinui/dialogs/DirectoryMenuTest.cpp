// Menus of the files in a temporary tree: the file types as written, folders as
// sub-menus (an empty one too), the names' order, what is left out, a link back up
// the tree, and the selection published to model objects and kept over a rescan.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "appengine/skinui/dialogs/DirectoryMenu.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureString.h"
#include "tests/appengine/skinui/MenuText.h"

namespace {

using namespace Wexel;
using namespace Wexel::AppEngine;
namespace fs = std::filesystem;

// Each test works in its own folder under the temporary directory and fills the same kind of menu.
// The menu belongs to the fixture, so it outlives the builders that the tests create as locals.
class CDirectoryMenu : public testing::Test {
 protected:
  void SetUp() override {
    // The process number and the test's name go into the folder name, so tests running at the same
    // time in several processes do not see each other's files.
    root = fs::path(testing::TempDir()) / ("dirmenu_" + std::to_string(::getpid()) + "_" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(root);
  }
  // remove_all deletes a symbolic link itself and does not follow it, so the link back to the root
  // in one of the tests does no harm here.
  void TearDown() override { fs::remove_all(root); }
  // Creates the folders on the way first, because an ofstream does not make them, so a name such
  // as "sub/k.wav" works at once.
  void Touch(const std::string& name) {
    fs::create_directories((root / name).parent_path());
    std::ofstream(root / name) << "x";
  }
  std::string Path(const std::string& name) const { return (root / name).string(); }
  static std::string Shown(GUI::IMenu& menu) { return SkinUITest::MenuText(menu); }
  static Containers::CNamedAttributes Attributes(
      std::initializer_list<std::pair<const char*, std::string>> list) {
    Containers::CNamedAttributes attributes;
    for (const auto& [name, value] : list) attributes.SetAttribute(name, value.c_str());
    return attributes;
  }

  fs::path root;
  GUI::CMenu menu{"Files"};
};

// Folders come first, then files by name without their extension. The match respects case, so
// "*.wav" leaves out z.WAV, and a "*.*" anywhere in the list admits it. The file .abc is left out
// even then. Folders are shown whatever they hold: "empty{}" appears in each case.
TEST_F(CDirectoryMenu, FileTypesFoldersAndOrder) {
  for (const char* name :
       {"b.txt", "a.txt", "a1.txt", "x.wav", "y.aif", "z.WAV", ".abc", "sub/k.wav", "sub/n.txt"})
    Touch(name);
  fs::create_directories(root / "empty");
  struct Case {
    const char* types;
    const char* shown;
  };
  const Case cases[] = {
      {"*.wav;*.aif", "empty{} sub{k} x y"},
      {"*.wav;*.*", "empty{} sub{k n} a a1 b x y z"},
      {"", "empty{} sub{k n} a a1 b x y z"},
      {"*.txt", "empty{} sub{n} a a1 b"},
  };
  // Every case uses a new builder on the same menu, so a Refresh has to replace the items the
  // previous builder left there.
  for (const Case& c : cases) {
    CDirectoryMenuBuilder builder(&menu);
    builder.ReadAttributes(Attributes({{"directories", root.string()}, {"file_types", c.types}}));
    builder.Refresh();
    EXPECT_EQ(Shown(menu), c.shown) << c.types;
  }
}

TEST_F(CDirectoryMenu, SelectionIsPublishedRelativeToItsRootAndKeptOverARescan) {
  for (const char* name : {"factory/a.wav", "factory/b.wav", "user/c.wav", "user/d.wav", "other/e.wav"})
    Touch(name);
  DataModel::Objects::CCaptureString path, name;
  DataModel::Objects::CCaptureParam rootIndex, selection;
  // Clipping is turned off because the values can lie outside the default range: the root index
  // becomes -1 for a file under neither root.
  rootIndex.SetValueClipping(false);
  selection.SetValueClipping(false);
  CDirectoryMenuBuilder builder(&menu);
  // Three folders are listed but two of them are roots. Files in "factory" and "user" are
  // published relative to root 0 or 1, while those in "other" belong to no root.
  builder.ReadAttributes(
      Attributes({{"directories", Path("factory") + ";" + Path("user") + ";" + Path("other")},
                  {"root_path", Path("factory") + ";" + Path("user")}}));
  builder.SetFileNameString(&name);
  builder.SetRootPathIndexParam(&rootIndex);
  builder.SetSelectionParam(&selection);
  builder.SetFilePathString(&path);
  builder.Refresh();
  EXPECT_EQ(Shown(menu), "a b c d e");
  EXPECT_EQ(selection.GetInfo().GetMax(), 4);

  // Item 2 is c.wav, the first file of "user", so the path is relative to root 1 and the name
  // drops the extension.
  selection.SetValue(2);
  EXPECT_STREQ(path.GetValue(), "c.wav");
  EXPECT_STREQ(name.GetValue(), "c");
  EXPECT_EQ(rootIndex.GetValue(), 1);
  EXPECT_EQ(Shown(menu), "a b c* d e");

  selection.SetValue(4);
  EXPECT_STREQ(path.GetValue(), (Path("other") + "/e.wav").c_str());
  EXPECT_EQ(rootIndex.GetValue(), -1);

  // The string picks the file under the root asked for.
  Touch("user/a.wav");
  // The new file moves e from position 4 to 5, and the mark moves with it: a rescan keeps the
  // chosen file, not its number.
  builder.Refresh();
  EXPECT_EQ(Shown(menu), "a b a c d e*");
  // Both roots now hold an a.wav. The root index is set first, so the path picks item 2 under
  // "user" and not item 0 under "factory".
  rootIndex.SetValue(1);
  path.SetValue("a.wav");
  EXPECT_EQ(builder.GetSelection(), 2);
  EXPECT_EQ(selection.GetValue(), 2);
  Touch("factory/0.wav");
  builder.Refresh();
  EXPECT_EQ(Shown(menu), "0 a b a* c d e");
  EXPECT_EQ(builder.GetSelection(), 3);

  // Choosing an item selects its file, and tells so once.
  struct CCount : Core::ICommand {
    void Execute() override { ++count; }
    int count = 0;
  } selected;
  builder.GetSelectionEvents().AddListener(&selected);
  // After the rescan the items are 0 a b a c d e, so item 5 is d.
  dynamic_cast<GUI::CMenuBase&>(menu).Choose(5);
  EXPECT_STREQ(name.GetValue(), "d");
  EXPECT_EQ(selected.count, 1);
  builder.Select(-1);
  EXPECT_EQ(selected.count, 1) << "no file, no selection";
  builder.GetSelectionEvents().RemoveListener(&selected);
  // Once disconnected, a write to the selection no longer reaches the builder, and the name stays
  // "d".
  builder.Disconnect();
  selection.SetValue(0);
  EXPECT_STREQ(name.GetValue(), "d");
}

TEST_F(CDirectoryMenu, FixedItemsBeforeOrAfterTheFiles) {
  Touch("a.wav");
  for (const bool before : {false, true}) {
    CDirectoryMenuBuilder builder(&menu);
    builder.ReadAttributes(Attributes({{"directories", root.string()}}));
    builder.SetShowSubitemsBefore(before);
    builder.GetFixedItems().AddItem("Browse...", nullptr);
    builder.GetFixedItems().AddSeparator();
    // The second Refresh shows that the fixed items are put back once and do not pile up.
    builder.Refresh();
    builder.Refresh();
    EXPECT_EQ(Shown(menu), before ? "Browse... - a" : "a Browse... -");
  }
}

// The link leads from "kit" back to the root. The folder behind it has been listed already, so it
// appears as an empty sub-menu, and the scan ends instead of descending for ever.
TEST_F(CDirectoryMenu, ALinkBackUpTheTreeIsListedOnce) {
  Touch("kit/snare.wav");
  fs::create_directory_symlink(root, root / "kit" / "loop");
  CDirectoryMenuBuilder builder(&menu);
  builder.ReadAttributes(Attributes({{"directories", root.string()}}));
  builder.Refresh();
  EXPECT_EQ(Shown(menu), "kit{loop{} snare}");
}

// The key is built from normalised attributes: a closing slash and a "." step drop out, and
// "*.wav" equals ".wav". A "*.*" makes the other types pointless, so the list becomes empty.
TEST(CDirectoryMenuKey, EqualForTheSameFiles) {
  auto key = [](const char* directories, const char* types) {
    Containers::CNamedAttributes attributes;
    attributes.SetAttribute("directories", directories);
    attributes.SetAttribute("file_types", types);
    attributes.SetAttribute("root_path", "/r/");
    return CDirectoryMenuBuilder::GetCacheKey(attributes);
  };
  EXPECT_EQ(key("/a/;/b", "*.wav;*.*;*.aif"), "directories=[/a;/b]-filetypes=[]-root_path=[/r]");
  EXPECT_EQ(key("/a/./x", "*.wav"), key("/a/x", ".wav"));
  EXPECT_EQ(key("/a/;/b", "*.wav;*.aif"), "directories=[/a;/b]-filetypes=[.wav;.aif]-root_path=[/r]");
  EXPECT_NE(key("/a;/b", "*.wav"), key("/a/b", "*.wav")) << "two folders are not one";
}

}  // namespace
