// Skin choice: the fallbacks with their messages, the skin settings record, skin paths
// from outside data, skins chosen elsewhere kept in the user's folder, and the skin menu
// over a folder tree.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "GUITestSupport.h"
#include "core/DebugOutput.h"
#include "plugin/gui/SkinCopy.h"
#include "serialization/NamedAttributes.h"
#include "serialization/XmlDataObject.h"
#include "testing/CommandOutput.h"

using namespace PluginGUITest;

namespace {

// Each message belongs to one stage of the fallback and is compared word for word. The first is
// shown when the skin asked for fails, the second when a file picked in the dialog fails, and the
// third when, after a cancel, even the factory skin fails.
constexpr char kFirstFailure[] =
    "Error: Could not load skin. Please choose a valid skin file or cancel to load default.";
constexpr char kChosenFailure[] = "Error: Could not load skin. Please choose a valid skin file or cancel.";
constexpr char kLastFailure[] = "Error: Could not load factory default skin. Please reinstall the software.";

// The context is the vector handed to SetDebugSink along with this function. Each line is copied
// into a string, so the vector does not depend on the caller's buffer.
void CaptureLine(const char* line, void* context) {
  static_cast<std::vector<std::string>*>(context)->push_back(line);
}

class SkinChoiceTest : public ::testing::Test {
 protected:
  // The fallback test also calls this by hand for each of its rows, so it has to work over a tree
  // that already holds the files.
  void SetUp() override {
    WriteFile(Factory("default.xml"));
    WriteFile(Factory("dark.xml"));
    WriteFile(User("blue.xml"));
    // Lies outside both skin folders, so this path can only come from the global skin setting and
    // not from a skin folder.
    WriteFile(tree.root + "/global.xml");
    fixture = std::make_unique<CSkinFixture>(tree.root);
    choice = std::make_unique<CSkinChoice>(fixture->host, fixture->dialogs, fixture->modified,
                                           tree.root + "/factory");
    choice->SetConnections(&fixture->connections);
    // A made-up handle. It does not become the owner of a dialog by itself: a test below expects
    // owner 0 while the host has no window.
    choice->SetParent(5);
  }
  std::string Factory(const std::string& name) { return tree.root + "/factory/Skins/" + name; }
  std::string User(const std::string& name) { return tree.root + "/user/Skins/" + name; }
  void SetGlobal(const std::string& path) { fixture->settings.SetSkinFile(path.c_str()); }
  // GetSkinFile hands over a heap array that the caller must free with delete[], so the text is
  // copied into a string first.
  std::string Global() {
    char* path = nullptr;
    fixture->settings.GetSkinFile(path);
    std::string text(path);
    delete[] path;
    return text;
  }

  // Members are destroyed from the last to the first: the choice goes before the fixture whose
  // host, dialogs and flag it was built on, and the tree goes last.
  CTempTree tree;
  std::unique_ptr<CSkinFixture> fixture;
  std::unique_ptr<CSkinChoice> choice;
};

TEST_F(SkinChoiceTest, DefaultSkinIsTheGlobalSkinOrTheFactorySkinWhenItIsMissing) {
  // No global skin has been set yet, so the factory skin answers.
  EXPECT_EQ(choice->GetSkinFilePath(), Factory("default.xml"));
  SetGlobal(tree.root + "/global.xml");
  std::string path;
  choice->GetDefaultSkinPath(path);
  EXPECT_EQ(path, tree.root + "/global.xml");
  // The setting now names a file that is not on disk. The same object is asked again, so the
  // answer has to follow the setting and the disk at each call, not an earlier result.
  SetGlobal(tree.root + "/gone.xml");
  choice->GetDefaultSkinPath(path);
  EXPECT_EQ(path, Factory("default.xml"));
}

// Each row: which files fail, the dialog's answers, and what must follow.
TEST_F(SkinChoiceTest, FallbackSequenceWithScriptedAnswers) {
  struct Case {
    const char* name;
    std::vector<std::string> bad;
    // Answers are used up in order, one for each dialog, and an empty one stands for Cancel.
    std::vector<std::string> answers;
    // True when some skin loads in the end. The modified flag is expected to have the same value.
    bool result;
    std::string loaded;  // the skin that ends up held
    std::vector<std::string> messages;
    std::vector<std::string> titles;
    std::string global;  // the global skin afterwards
  };
  const std::string preset = User("blue.xml"), global = tree.root + "/global.xml";
  const std::string dark = Factory("dark.xml"), factory = Factory("default.xml");
  // The fourth row in steps: blue.xml fails and gives the first message; the dialog answers
  // dark.xml, which fails and gives the second; the next answer cancels, so global.xml is tried
  // and fails; default.xml loads and is stored as the global skin. In the last row nothing loads,
  // so the stored global skin stays as it was.
  const std::vector<Case> cases = {
      {"preset skin loads", {}, {}, true, preset, {}, {}, global},
      {"cancel loads the global skin",
       {preset},
       {""},
       true,
       global,
       {kFirstFailure},
       {"Choose skin for current preset"},
       global},
      {"a chosen skin loads",
       {preset},
       {dark},
       true,
       dark,
       {kFirstFailure},
       {"Choose skin for current preset"},
       global},
      {"a failing choice asks again, then the factory skin becomes global",
       {preset, global, dark},
       {dark, ""},
       true,
       factory,
       {kFirstFailure, kChosenFailure},
       {"Choose skin for current preset", "Choose skin for current preset"},
       factory},
      {"nothing loads",
       {preset, global, factory},
       {""},
       false,
       "",
       {kFirstFailure, kLastFailure},
       {"Choose skin for current preset"},
       global},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fixture and choice keep the messages, dialog records and modified flag of one row out
    // of the next. The tree is shared by all rows, and one row changes the global skin, so that is
    // set again just below.
    SetUp();
    SetGlobal(global);
    fixture->host.bad = {c.bad.begin(), c.bad.end()};
    fixture->dialogs.answers = {c.answers.begin(), c.answers.end()};
    choice->SelectSkinFile(preset);
    // Cancelling turns to the default skin, while a file picked in the dialog counts as a choice
    // of its own. When nothing loads, the empty path differs from both names, so the default is
    // expected there too.
    EXPECT_EQ(choice->UsesDefaultSkin(), c.loaded != preset && c.loaded != dark);
    if (c.result) {
      EXPECT_EQ(fixture->host.heldPath, c.loaded);
      EXPECT_EQ(choice->GetSkinFilePath(), c.loaded);
    }
    EXPECT_EQ(fixture->dialogs.messages, c.messages);
    std::vector<std::string> titles;
    // In the fourth row the dialog opens twice and both times must start at the preset's file: the
    // failed pick of dark.xml does not become the starting point.
    for (const CFileChoice& f : fixture->dialogs.choices) {
      titles.push_back(f.title);
      EXPECT_EQ(f.filterDescription, "Skin Files (*.xml)");
      EXPECT_EQ(f.pattern, "*.xml");
      EXPECT_EQ(f.initialFile, preset) << "the remembered file exists";
    }
    EXPECT_EQ(titles, c.titles);
    EXPECT_EQ(Global(), c.global);
    EXPECT_EQ(fixture->modified.IsSet(), c.result) << "a skin chosen from the menu marks the preset";
    // Holds for the row where nothing loads as well: a failed load is also a finished one.
    EXPECT_TRUE(choice->IsSkinLoadFinished());
    TearDown();
  }
}

TEST_F(SkinChoiceTest, GlobalSkinDialogTitleAndMissingSkinFileFallsBackFirst) {
  // No skin path was set, so the default skin is in use. That is why the title speaks of the
  // global skin, and why the file picked here becomes the global one.
  fixture->host.bad = {Factory("default.xml")};
  fixture->dialogs.answers = {Factory("dark.xml")};
  EXPECT_TRUE(choice->LoadSkin());
  ASSERT_EQ(fixture->dialogs.choices.size(), 1u);
  EXPECT_EQ(fixture->dialogs.choices[0].title, "Choose global skin");
  EXPECT_EQ(fixture->dialogs.owners, std::vector<GUI::NativeHandle>{0}) << "no window yet: no owner";
  EXPECT_EQ(Global(), Factory("dark.xml")) << "the skin that loaded while using the default becomes global";

  // A preset skin whose file is gone loads the default without a message.
  fixture->dialogs.messages.clear();
  // By now dark.xml is the global skin, so the default loads although default.xml is still listed
  // as failing. A missing file is passed over before any load is tried, hence no message.
  choice->SetSkinFilePath(User("gone.xml"));
  EXPECT_TRUE(choice->LoadSkin());
  EXPECT_TRUE(choice->UsesDefaultSkin());
  EXPECT_TRUE(fixture->dialogs.messages.empty());
}

TEST_F(SkinChoiceTest, SameFileAndZoomIsNotParsedAgainButAnotherZoomIs) {
  EXPECT_TRUE(choice->LoadSkin());
  // The parse counter tells a real load from a reuse of the held skin.
  EXPECT_EQ(fixture->host.parses, 1);
  EXPECT_TRUE(fixture->host.HasWindow());
  fixture->host.window = 0;  // closed: the next open makes a window over the kept skin
  EXPECT_TRUE(choice->LoadSkin());
  EXPECT_EQ(fixture->host.parses, 1);
  EXPECT_TRUE(fixture->host.HasWindow());
  // The skin zoom is at its default, so a host scale of 2 reaches the host as zoom 2.0. The path
  // is unchanged, yet the skin held at the old zoom no longer fits and must be parsed again.
  choice->SetHostScale(2.0);
  EXPECT_TRUE(choice->LoadSkin());
  EXPECT_EQ(fixture->host.parses, 2);
  EXPECT_EQ(fixture->host.heldZoom, 2.0);
}

// Sends the skin settings through real XML text: Write saves the fixture's choice and Read feeds
// text to whichever choice it is given. The context attribute decides between a preset ("Preset")
// and a host state (null, the attribute left out), which treat the zoom and the modified flag
// differently.
class SkinSettingsRecordTest : public SkinChoiceTest {
 protected:
  std::string Write(const char* context) {
    Containers::CNamedAttributes attributes;
    if (context) attributes.SetAttribute("ApplicativeContext", context);
    Serialization::CXmlDataObject document("GUI");
    // The document gets a pointer, so the attributes are declared before it and outlive it.
    document.SetAttributes(&attributes);
    choice->SaveGUIState(document);
    char* text = nullptr;
    EXPECT_TRUE(document.SaveToString(text));
    // EXPECT_TRUE reports a failed save but lets the function go on, so a null text is turned into
    // an empty string. delete[] accepts null.
    std::string result(text ? text : "");
    delete[] text;
    return result;
  }
  // Takes the target as a parameter so that a state written by one instance can be read by
  // another. The result is that of ReadSkinSettings, which the tests below expect to be true when
  // an open window has to reload its skin.
  static bool Read(CSkinChoice& into, const std::string& text, const char* context) {
    Containers::CNamedAttributes attributes;
    if (context) attributes.SetAttribute("ApplicativeContext", context);
    Serialization::CXmlDataObject document("GUI");
    document.SetAttributes(&attributes);
    EXPECT_TRUE(document.Parse(text.c_str()));
    return into.ReadSkinSettings(document);
  }
};

TEST_F(SkinSettingsRecordTest, UserSkinTravelsAsTokenAndComesBackInAnotherUserFolder) {
  WriteFile(User("Pack/red.xml"));
  choice->SetSkinFilePath(User("Pack/red.xml"));
  choice->SetSkinZoom(1.5);
  // The user's folder is replaced by a token, so the record holds no path of this machine and can
  // be resolved against another user's folder.
  const std::string state = Write(nullptr);
  EXPECT_NE(state.find("%USER_SKINS_PATH%/Pack/red.xml"), std::string::npos) << state;
  EXPECT_EQ(state.find(tree.root), std::string::npos) << state;
  EXPECT_NE(state.find("skinZoom"), std::string::npos);
  const std::string preset = Write("Preset");
  EXPECT_EQ(preset.find("skinZoom"), std::string::npos) << preset;
  const std::string file = tree.root + "/preset.xml";
  WriteFile(file, preset);
  // xmllint prints nothing for well-formed input and exits with 0, so the whole output is the
  // echoed status. Any warning on either stream would fail the comparison as well.
  EXPECT_EQ(TestKit::CommandOutput("xmllint --noout '" + file + "' 2>&1; echo $?"), "0\n") << preset;
  // Four comparisons of text positions form a chain, which fixes the order of the attributes and
  // puts the child element after them.
  EXPECT_LT(preset.find("version"), preset.find("useDefault"));
  EXPECT_LT(preset.find("useDefault"), preset.find("skinFile"));
  EXPECT_LT(preset.find("skinFile"), preset.find("changedSincePresetLoaded"));
  EXPECT_LT(preset.find("changedSincePresetLoaded"), preset.find("<skin>"));

  // Another machine: another user folder holding the same skin.
  WriteFile(tree.root + "/other/Skins/Pack/red.xml");
  CSkinFixture other(tree.root, "other");
  CSkinChoice back(other.host, other.dialogs, other.modified, tree.root + "/factory");
  back.SetConnections(&other.connections);
  // Differs from the writer's 1.5 and from the default 1.0, so the checks below can tell which
  // zoom survived.
  back.SetSkinZoom(0.75);
  EXPECT_FALSE(Read(back, preset, "Preset")) << "no window: nothing to reload";
  EXPECT_FALSE(back.UsesDefaultSkin());
  EXPECT_EQ(back.GetSkinFilePath(), tree.root + "/other/Skins/Pack/red.xml");
  EXPECT_EQ(back.GetSkinZoom(), 0.75) << "a preset keeps the current zoom";
  EXPECT_FALSE(other.modified.IsSet()) << "a preset loads unmodified, whatever its file says";
  Read(back, state, nullptr);
  EXPECT_EQ(back.GetSkinZoom(), 1.5);
  EXPECT_TRUE(other.modified.IsSet()) << "a host state keeps the flag";
}

// A host state or a pasted one is outside input: its zoom comes into the zoom list's
// range, anything not finite the default, and what is saved back is that.
TEST_F(SkinSettingsRecordTest, AStoredZoomIsBroughtIntoTheZoomListsRange) {
  // Finite values are clamped to 0.7 and 2.0: 1e308 is finite and gives 2.0, and -3 gives 0.7. inf
  // and -inf are not clamped to an end but give 1.0, as nan does. The two ends themselves pass
  // unchanged.
  const std::vector<std::pair<const char*, double>> rows = {
      {"1.25", 1.25}, {"1000", 2.0}, {"1e308", 2.0}, {"46", 2.0},   {"20", 2.0},  {"0", 0.7},
      {"-3", 0.7},    {"nan", 1.0},  {"inf", 1.0},   {"-inf", 1.0}, {"0.7", 0.7}, {"2", 2.0},
  };
  for (const auto& [stored, expected] : rows) {
    SCOPED_TRACE(stored);
    // No row expects 1.5, so a stored zoom that was ignored would show.
    choice->SetSkinZoom(1.5);
    Read(*choice, std::string("<GUI version=\"1\" useDefault=\"1\" skinZoom=\"") + stored + "\"/>", nullptr);
    EXPECT_EQ(choice->GetSkinZoom(), expected);
    // A second instance reads what the first one saves, which shows that the corrected zoom is
    // written and not the text that came in.
    CSkinChoice again(fixture->host, fixture->dialogs, fixture->modified, tree.root + "/factory");
    again.SetConnections(&fixture->connections);
    Read(again, Write(nullptr), nullptr);
    EXPECT_EQ(again.GetSkinZoom(), expected);
  }
}

TEST_F(SkinSettingsRecordTest, FactorySkinAndDefaultSkinRecords) {
  choice->SetSkinFilePath(Factory("dark.xml"));
  const std::string factory = Write(nullptr);
  EXPECT_NE(factory.find("%FACTORY_SKINS_PATH%/dark.xml"), std::string::npos) << factory;

  // With the default skin in use the record names no file, so a reader takes whatever global skin
  // its own settings hold.
  choice->UseGlobalSkin();
  const std::string global = Write(nullptr);
  EXPECT_EQ(global.find("skinFile"), std::string::npos) << global;
  // Set after the record was written: reading that record must give this file and not the skin
  // that was global at the time.
  SetGlobal(tree.root + "/global.xml");
  // Any handle other than 0 counts as an open window here. Without one Read returns false, as
  // there is nothing to reload.
  fixture->host.window = 9;
  EXPECT_TRUE(Read(*choice, factory, nullptr)) << "the window is open and the choice changed";
  EXPECT_EQ(choice->GetSkinFilePath(), Factory("dark.xml"));
  EXPECT_TRUE(Read(*choice, global, nullptr));
  EXPECT_EQ(choice->GetSkinFilePath(), tree.root + "/global.xml") << "the global skin of the settings";
  EXPECT_FALSE(Read(*choice, global, nullptr)) << "nothing changed";
}

TEST_F(SkinSettingsRecordTest, VersionZeroReadsTheModifiedFlagOnlyFromCurrentFormatStreams) {
  // Cleared first, so that the flag seen afterwards can only come from the stream. The two streams
  // differ in nothing but the version attribute.
  fixture->modified.Set(false);
  Read(*choice, "<GUI useDefault=\"1\" changedSincePresetLoaded=\"1\"/>", nullptr);
  EXPECT_FALSE(fixture->modified.IsSet());
  Read(*choice, "<GUI version=\"1\" useDefault=\"1\" changedSincePresetLoaded=\"1\"/>", nullptr);
  EXPECT_TRUE(fixture->modified.IsSet());
}

TEST_F(SkinSettingsRecordTest, SkinOutsideTheSkinFoldersLoadsTheDefaultSkin) {
  WriteFile(tree.root + "/elsewhere/evil.xml");
  // By its name the link lies inside the user's folder. Only resolving it shows that the file is
  // elsewhere, so comparing path prefixes would let it through.
  fs::create_symlink(tree.root + "/elsewhere/evil.xml", User("link.xml"));
  std::vector<std::string> lines;
  System::DebugSink previous = nullptr;
  void* previousContext = nullptr;
  // The previous sink and its context come back through the last two arguments, to be put back at
  // the end.
  System::SetDebugSink(CaptureLine, &lines, &previous, &previousContext);
  const std::vector<std::string> stored = {
      tree.root + "/elsewhere/evil.xml",             // absolute, outside
      "%USER_SKINS_PATH%/../../elsewhere/evil.xml",  // climbs out of the folder
      "%USER_SKINS_PATH%/link.xml",                  // a link inside pointing out
      "../elsewhere/evil.xml",                       // relative to the data folder
  };
  for (const std::string& path : stored) {
    SCOPED_TRACE(path);
    // An explicit skin is in use before each path, so a refusal has to switch to the default and
    // cannot pass by leaving the choice alone.
    choice->SetSkinFilePath(Factory("dark.xml"));
    // Emptied for each path, because every refusal is expected to write exactly one debug line.
    lines.clear();
    Read(*choice, "<GUI version=\"1\" useDefault=\"0\" skinFile=\"" + path + "\"/>", "Preset");
    EXPECT_TRUE(choice->UsesDefaultSkin());
    EXPECT_EQ(choice->GetSkinFilePath(), Factory("default.xml"));
    EXPECT_EQ(lines.size(), 1u);
  }
  // The sink holds a pointer to the local vector, so it must be taken out before this function
  // ends.
  System::SetDebugSink(previous, previousContext);

  // Inside the folders, a missing file is kept as read (loading falls back later).
  Read(*choice, "<GUI version=\"1\" useDefault=\"0\" skinFile=\"%USER_SKINS_PATH%/gone.xml\"/>", "Preset");
  EXPECT_EQ(choice->GetSkinFilePath(), User("gone.xml"));
  EXPECT_FALSE(choice->UsesDefaultSkin());
}

TEST_F(SkinChoiceTest, SkinMenuOverAFolderTree) {
  WriteFile(User("Pack/a.xml"));
  WriteFile(User("Pack/b.xml"));
  WriteFile(User("single/only.xml"));
  // Skins are gathered from the folder and its direct sub-folders only. This one lies two levels
  // down, so "deep" must not appear in the menu.
  WriteFile(User("deep/inner/hidden.xml"));
  WriteFile(User("notes.txt"));
  // Directories with a skin file's ending, one in each skins folder: neither may be listed as a
  // skin.
  fs::create_directories(User("folder.xml"));
  fs::create_directories(Factory("sub.xml"));
  GUI::CMenu menu("Preset Skin");
  choice->AddSkinMenuItems(menu);
  std::vector<std::string> labels;
  for (int i = 0; i < menu.GetItemCount(); ++i) labels.push_back(menu.GetItem(i).label);
  // Labels lose the ending and start with a capital, and an empty label is a separator. Pack holds
  // two skins and becomes a sub-menu ahead of the plain items; single holds one and becomes an
  // item with the folder's name, sorted among the files.
  const std::vector<std::string> expected = {"Dark",
                                             "Default",
                                             "",
                                             "Pack",
                                             "Blue",
                                             "Single",
                                             "",
                                             "Use Global Skin",
                                             "Load...",
                                             "",
                                             "Save As Global Skin"};
  EXPECT_EQ(labels, expected);
  EXPECT_EQ(menu.GetItem(3).kind, GUI::CMenuBase::Item::SubMenu);
  EXPECT_EQ(menu.GetItem(3).GetSubMenu()->GetItemCount(), 2);
  EXPECT_TRUE(menu.GetItem(7).checked);
  EXPECT_FALSE(menu.GetItem(7).enabled) << "already on the global skin";
  // Saving as global is also disabled, since the skin in use is the global one already.
  EXPECT_FALSE(menu.GetItem(10).enabled);

  menu.Choose(5);  // "Single": the sub-folder's one skin
  EXPECT_EQ(choice->GetSkinFilePath(), User("single/only.xml"));
  EXPECT_FALSE(choice->UsesDefaultSkin());
  // Choosing an item loads the skin at once; it does more than set the path.
  EXPECT_EQ(fixture->host.heldPath, User("single/only.xml"));
}

TEST_F(SkinChoiceTest, LoadSkinFileCancelledRestoresTheChoice) {
  choice->LoadSkin();
  fixture->dialogs.answers = {""};
  choice->LoadSkinFile();
  EXPECT_TRUE(choice->UsesDefaultSkin()) << "cancel restores use-default";
  EXPECT_FALSE(fixture->modified.IsSet());

  // A chosen file that fails replaced the held skin: the old one is loaded again.
  fixture->host.bad = {Factory("dark.xml")};
  // The first answer fails to load and the second cancels the dialog that then asks again.
  fixture->dialogs.answers = {Factory("dark.xml"), ""};
  choice->LoadSkinFile();
  EXPECT_EQ(fixture->dialogs.messages, std::vector<std::string>{kChosenFailure});
  EXPECT_EQ(choice->GetSkinFilePath(), Factory("default.xml"));
  EXPECT_EQ(fixture->host.heldPath, Factory("default.xml"));
  // Unlike after a plain cancel, the old skin is now an explicit choice and the preset counts as
  // modified.
  EXPECT_FALSE(choice->UsesDefaultSkin());
  EXPECT_TRUE(fixture->modified.IsSet());
}

TEST_F(SkinChoiceTest, SaveAsGlobalSkinStoresTheSkinWithoutReloading) {
  choice->SelectSkinFile(Factory("dark.xml"));
  // Taken after the selection has loaded, so any further parse would come from the save.
  const int parses = fixture->host.parses;
  choice->SaveAsGlobalSkin();
  // The skin in use has just become the global one, so the choice goes over to following the
  // global skin.
  EXPECT_TRUE(choice->UsesDefaultSkin());
  EXPECT_EQ(Global(), Factory("dark.xml"));
  EXPECT_EQ(fixture->host.parses, parses);
  // The setting must be on disk as soon as the command returns.
  EXPECT_TRUE(fs::exists(tree.root + "/settings/global.pref"));
}

}  // namespace

// "Load..." of a skin from another folder keeps it in a folder of its own under the user's
// skins folder, and the state names it there: a new instance given the state loads it.
TEST_F(SkinSettingsRecordTest, ASkinChosenElsewhereIsKeptInTheUserSkinsFolder) {
  const std::string mine = tree.root + "/downloads/Mine";
  // The include is a relative path, so the copy works only if the sub-folders keep their places
  // around the skin file.
  WriteFile(mine + "/mine.xml", "<SKIN><INCLUDE file=\"inc/part.xml\"/></SKIN>");
  WriteFile(mine + "/inc/part.xml");
  WriteFile(mine + "/images/knob_1x.png", std::string(3000, 'k'));
  WriteFile(mine + "/.git/config");
  fs::create_symlink(tree.root + "/global.xml", mine + "/linked.xml");
  fixture->dialogs.answers = {mine + "/mine.xml"};
  choice->LoadSkinFile();
  // The new folder is named after the skin file without its ending, "mine", and not after the
  // source folder "Mine".
  const std::string kept = User("mine/mine.xml");
  EXPECT_EQ(choice->GetSkinFilePath(), kept);
  EXPECT_EQ(fixture->host.heldPath, kept);
  EXPECT_TRUE(fixture->dialogs.messages.empty());
  // Comparing the size shows that the image was copied whole and not just created.
  EXPECT_EQ(fs::file_size(User("mine/images/knob_1x.png")), 3000u);
  EXPECT_TRUE(fs::is_regular_file(User("mine/inc/part.xml")));
  EXPECT_FALSE(fs::exists(User("mine/.git"))) << "hidden entries stay behind";
  EXPECT_FALSE(fs::exists(User("mine/linked.xml"))) << "links stay behind";
  const std::string state = Write(nullptr);
  EXPECT_NE(state.find("%USER_SKINS_PATH%/mine/mine.xml"), std::string::npos) << state;

  // Uses the same user folder as the first fixture, so the token in the state leads to the copy
  // made above.
  CSkinFixture other(tree.root);
  CSkinChoice back(other.host, other.dialogs, other.modified, tree.root + "/factory");
  back.SetConnections(&other.connections);
  Read(back, state, nullptr);
  EXPECT_FALSE(back.UsesDefaultSkin());
  EXPECT_EQ(back.GetSkinFilePath(), kept);

  // The same skin again is the same copy; a changed one gets a folder of its own.
  fixture->dialogs.answers = {mine + "/mine.xml"};
  choice->LoadSkinFile();
  EXPECT_EQ(choice->GetSkinFilePath(), kept);
  // Only the included file changes and mine.xml stays the same, so the comparison with the kept
  // copy has to cover the whole folder.
  WriteFile(mine + "/inc/part.xml", "<SKIN><!-- changed --></SKIN>");
  fixture->dialogs.answers = {mine + "/mine.xml"};
  choice->LoadSkinFile();
  EXPECT_EQ(choice->GetSkinFilePath(), User("mine 2/mine.xml"));
  // A third folder would mean that the unchanged skin had been copied again.
  EXPECT_FALSE(fs::exists(User("mine 3")));
}

// A skin whose folder is past the copy's limits is told and not taken; nothing is left behind.
TEST_F(SkinSettingsRecordTest, ASkinTooLargeToKeepIsToldAndNotTaken) {
  const std::string big = tree.root + "/downloads/Big";
  WriteFile(big + "/big.xml");
  for (int i = 0; i < 5; ++i) WriteFile(big + "/images/" + std::to_string(i) + ".png");
  CSkinCopyLimits limits;
  // big.xml and five images make six files, two more than this allows.
  limits.maxFiles = 4;
  std::string kept, why;
  // An empty name gives the user's skins folder itself, ending in a slash.
  EXPECT_FALSE(KeepSkinInUserFolder(big + "/big.xml", User(""), kept, why, limits));
  EXPECT_EQ(why, "its folder holds more than 4 files or 256 MB");
  // The refusal leaves no folder behind, not even a partly filled one.
  EXPECT_FALSE(fs::exists(User("big")));

  // Through the menu command: the limit a folder of a whole download area meets.
  const std::string before = choice->GetSkinFilePath();
  // 4100 images, the first five written over, and big.xml make 4101 files, just past the default
  // limit of 4096.
  for (int i = 0; i < 4100; i += 1) std::ofstream(big + "/images/" + std::to_string(i) + ".png") << "x";
  // The empty answer cancels the dialog that opens again after the refusal. The choice then stays
  // as it was.
  fixture->dialogs.answers = {big + "/big.xml", ""};
  choice->LoadSkinFile();
  ASSERT_EQ(fixture->dialogs.messages.size(), 1u);
  EXPECT_EQ(fixture->dialogs.messages[0],
            "Error: The skin could not be copied into your skins folder, where a "
            "project keeps it:\n" +
                big + "/big.xml\nits folder holds more than 4096 files or 256 MB.");
  EXPECT_EQ(fixture->dialogs.choices.size(), 2u) << "the dialog asks again";
  EXPECT_EQ(choice->GetSkinFilePath(), before);
  EXPECT_FALSE(fs::exists(User("big")));
}

// A stored skin outside the skin folders is refused and told once, at the next skin load.
TEST_F(SkinSettingsRecordTest, ARefusedStoredSkinIsToldWhichFileAndWhy) {
  WriteFile(tree.root + "/elsewhere/theirs.xml");
  const std::string path = tree.root + "/elsewhere/theirs.xml";
  fixture->host.window = 9;
  // The default skin was in use before and still is afterwards, so the true result comes from the
  // refusal alone: without a reload the message would have no moment to appear.
  EXPECT_TRUE(Read(*choice, "<GUI version=\"1\" useDefault=\"0\" skinFile=\"" + path + "\"/>", nullptr))
      << "the refusal is told at a load";
  EXPECT_TRUE(choice->UsesDefaultSkin());
  EXPECT_TRUE(choice->LoadSkin());
  EXPECT_EQ(fixture->host.heldPath, Factory("default.xml"));
  EXPECT_EQ(
      fixture->dialogs.messages,
      (std::vector<std::string>{"Skin Error: The skin this state names was not loaded:\n" + path +
                                "\nA stored skin must lie in the factory or your skins folder (a state "
                                "may come from another's project). The default skin is used instead."}));
  EXPECT_EQ(fixture->dialogs.owners.back(), 9u) << "over the editor";
  // The first load used up the pending message, so a second load of the same choice adds nothing.
  choice->LoadSkin();
  EXPECT_EQ(fixture->dialogs.messages.size(), 1u) << "told once";
}
