// The GUI action types: their registration and attribute readers, and the dialog,
// message box, address and folder actions run against recording desktop services.
#include "tests/appengine/skinui/GuiActionsFixture.h"

#include "serialization/NamedAttributes.h"

namespace GuiActionsTest {
namespace {

using Containers::CNamedAttributes;

// Adds nothing to the fixture. It gives its own suite name to the tests that bring their own
// model, apart from the file dialog tests, which share one.
class CGuiActions : public CGuiActionsFixture {};

TEST_F(CGuiActions, TypesAreRegisteredCaseSensitivelyAndOnce) {
  for (const char* name : {"DisplayFileOpenDialog", "DisplayFileSaveDialog", "DisplayFolderSelectDialog",
                           "DisplayMessageBox", "OpenUrl", "OpenDirectory"})
    EXPECT_NE(factory.FindActionType(name), nullptr) << name;
  // The pointer is taken before the second registration. The call must return false and the lookup
  // must still give the same type, which shows that a taken name keeps its first factory instead
  // of having it replaced.
  CCustomActionType* first = factory.FindActionType("OpenUrl");
  EXPECT_FALSE(factory.RegisterBuiltInActionFactory("OpenUrl", new COpenDirectoryActionFactory(), true));
  EXPECT_EQ(factory.FindActionType("OpenUrl"), first);

  // Both names differ from "OpenUrl" in case alone. Each gets its own error before the fatal one,
  // so parsing goes on past the first unknown type and reports the rest.
  EXPECT_FALSE(Build(R"(<ACTION id="a" type="openurl"/>
<ACTION id="b" type="OpenURL"/>)"));
  EXPECT_EQ(Messages(), (std::vector<std::string>{"error test.model:2: openurl: unkown action type",
                                                  "error test.model:3: OpenURL: unkown action type",
                                                  "error Fatal error: model parsing failed"}));
}

// Creates an action straight from its factory, with no model around it, so that the fields hold
// just what was read from the attributes. The cast gives null when the factory makes another
// class; callers use the result unchecked, so TAction and TFactory have to belong together.
template <class TAction, class TFactory>
std::unique_ptr<TAction> Make(std::initializer_list<std::pair<const char*, const char*>> attributes) {
  CNamedAttributes named;
  for (const auto& [name, value] : attributes) named.SetAttribute(name, value);
  TFactory factory;
  return std::unique_ptr<TAction>(dynamic_cast<TAction*>(factory.CreateAction(named)));
}

TEST_F(CGuiActions, FactoriesReadTheirAttributes) {
  // The button count ends at the first gap: button1 has no text, so the count is 1 although
  // button2 has one. The action id of button2 is still read. "button4" is not accepted as a close
  // button and gives -1, and "Warning" with a capital gives style 1 instead of 3.
  auto box = Make<CShowMessageBoxAction, CShowMessageBoxActionFactory>({{"button0", "Yes"},
                                                                        {"button2", "Maybe"},
                                                                        {"close_button", "button4"},
                                                                        {"style", "Warning"},
                                                                        {"timeout", "7"},
                                                                        {"button2_action_id", "later"}});
  EXPECT_EQ(box->fields.buttonCount, 1);
  EXPECT_EQ(box->fields.closeButton, -1);
  EXPECT_EQ(box->fields.style, 1);
  EXPECT_EQ(box->fields.timeout, 7);
  EXPECT_EQ(box->fields.buttonActionIds[2], "later");
  struct StyleCase {
    const char* text;
    int style;
  };
  // Style names are matched by case, and a name that does not match falls back to 1, the value of
  // "info". That is why "ERROR" gives 1 while "error" gives 2.
  for (const StyleCase& c : {StyleCase{"none", 0}, {"info", 1}, {"error", 2}, {"warning", 3}, {"ERROR", 1}})
    EXPECT_EQ((Make<CShowMessageBoxAction, CShowMessageBoxActionFactory>({{"style", c.text}})->fields.style),
              c.style)
        << c.text;
  EXPECT_EQ((Make<CShowMessageBoxAction, CShowMessageBoxActionFactory>({{"close_button", "button3"}})
                 ->fields.closeButton),
            3);

  // Roots are split at the semicolon and cleaned one by one: "/a//" becomes "/a", and "\b\c/"
  // becomes "/b/c". The default path loses its "." step and its last slash in the same way. "no"
  // does not switch open_bundles off; the loop below shows that "false" and "0" do.
  auto open = Make<CLaunchFileOpenDialogAction, CLaunchFileOpenDialogActionFactory>(
      {{"open_bundles", "no"}, {"root_path", "/a//;\\b\\c/"}, {"default_path", "/x/./y/"}});
  EXPECT_EQ(open->fields.fileTypes, "*");
  EXPECT_TRUE(open->fields.openBundles);
  EXPECT_EQ(open->fields.defaultPath, "/x/y");
  ASSERT_EQ(open->fields.roots.GetCount(), 2);
  EXPECT_STREQ(open->fields.roots.GetAt(0), "/a");
  EXPECT_STREQ(open->fields.roots.GetAt(1), "/b/c");
  for (const char* off : {"false", "0"})
    EXPECT_FALSE(
        (Make<CLaunchFileSaveDialogAction, CLaunchFileSaveDialogActionFactory>({{"open_bundles", off}})
             ->fields.openBundles));
}

TEST_F(CGuiActions, DefaultExtensionAndNameWithoutExtension) {
  // Only the first pattern counts. In ";*.xml" the first one is empty, so the result is empty and
  // "xml" is not used instead. A wildcard after the dot is no extension either.
  EXPECT_EQ(DefaultExtensionOf("*.preset;*.xml"), "preset");
  EXPECT_EQ(DefaultExtensionOf(";*.xml"), "");
  EXPECT_EQ(DefaultExtensionOf("*"), "");
  EXPECT_EQ(DefaultExtensionOf("*.*"), "");
  // Only the last extension is cut, so "archive.tar.gz" keeps ".tar". The dot has to be in the
  // file name itself: the one in the folder "a.d" leaves "plain" whole.
  EXPECT_EQ(FileNameWithoutExtension("/a/loop.wav"), "loop");
  EXPECT_EQ(FileNameWithoutExtension("/a/archive.tar.gz"), "archive.tar");
  EXPECT_EQ(FileNameWithoutExtension("/a.d/plain"), "plain");
}

// ROOTS and DEFAULT are placeholders that BuildDialogs fills in. "root" starts at -1 because that
// index stands for a path under none of the roots. "bare" has roots but no file path string, which
// shows what a dialog does without one.
constexpr char kDialogModel[] = R"(<STRING id="path"/>
<STRING id="name"/>
<PARAM id="root" min="-1" max="10"/>
<PARAM id="chosen" max="1"/>
<ACTION id="open" type="DisplayFileOpenDialog" file_path_string_id="path" file_name_string_id="name"
  result_param_id="chosen" root_path_index_param_id="root" root_path="ROOTS" default_path="DEFAULT"
  file_types="*.wav;*.aif" title="Load Sample"/>
<ACTION id="save" type="DisplayFileSaveDialog" file_path_string_id="path" file_types="*.preset;*.xml"
  result_param_id="chosen" root_path_index_param_id="root" root_path="ROOTS" default_path="DEFAULT"/>
<ACTION id="bare" type="DisplayFileOpenDialog" root_path="ROOTS" default_path="DEFAULT" result_param_id="chosen"/>)";

// Tests on the shared dialog model. The folders A and B are its two roots, so a root index of 0
// means a and 1 means b.
class CFileDialogs : public CGuiActionsFixture {
 protected:
  // Has to run first in each test, since it sets a and b and builds the model. The ASSERT needs a
  // void function and leaves only this one when it fails; the calling test goes on.
  void BuildDialogs(const std::string& defaultPath) {
    a = Dir("A");
    b = Dir("B");
    std::string text = kDialogModel;
    // Each search starts again at the front of the text, so the loop ends only if the inserted
    // paths do not contain the placeholder themselves.
    for (std::size_t at; (at = text.find("ROOTS")) != std::string::npos;) text.replace(at, 5, a + ";" + b);
    for (std::size_t at; (at = text.find("DEFAULT")) != std::string::npos;) text.replace(at, 7, defaultPath);
    ASSERT_TRUE(Build(text)) << testing::PrintToString(Messages());
  }
  double Value(const char* id) { return Param(id)->GetValue(); }
  std::string a, b;
};

TEST_F(CFileDialogs, ChosenPathIsStoredRelativeToTheRootThatHoldsIt) {
  BuildDialogs("");
  std::filesystem::create_directories(b + "/x");
  struct Case {
    std::string chosen, path, name;
    int root;
  };
  // The index tells which root was cut off: b + "/x/y.wav" is stored as "x/y.wav" with 1. A path
  // outside both roots is stored whole with -1. None of these files is created, so storing a
  // choice does not depend on the file being there.
  const Case cases[] = {{b + "/x/y.wav", "x/y.wav", "y", 1},
                        {a + "/loop.wav", "loop.wav", "loop", 0},
                        {a + "/archive.tar.gz", "archive.tar.gz", "archive.tar", 0},
                        {"/elsewhere/z.wav", "/elsewhere/z.wav", "z", -1}};
  for (const Case& c : cases) {
    // One choice is set for each run and used up by it. After the loop none is left, which is what
    // makes the later run of "open" count as cancelled.
    services.choices = {c.chosen};
    Run("open");
    EXPECT_EQ(Text("path"), c.path);
    EXPECT_EQ(Text("name"), c.name);
    EXPECT_EQ(Value("root"), c.root);
    EXPECT_EQ(Value("chosen"), 1);
  }
  // The request is checked before the next run records another one. The default extension is empty
  // here although the first pattern is "*.wav": the save dialog is the one that gets it.
  const CFileDialogRequest& shown = services.fileDialogs.back();
  EXPECT_FALSE(shown.save);
  EXPECT_TRUE(shown.fileMustExist);
  EXPECT_EQ(shown.fileTypes, "*.wav;*.aif");
  EXPECT_EQ(shown.title, "Load Sample");
  EXPECT_EQ(shown.defaultExtension, "");

  // Cancel changes nothing but the result.
  Run("open");
  EXPECT_EQ(Text("path"), "/elsewhere/z.wav");
  EXPECT_EQ(Value("chosen"), 0);
}

TEST_F(CFileDialogs, InitialFileFromTheLinkedStringAndItsRoots) {
  BuildDialogs("");
  std::filesystem::create_directories(b + "/kits");
  struct Case {
    std::string path;
    double root;
    std::string file, directory;
  };
  // The files are never created; an existing folder is enough to offer the file. The dialog then
  // gets a full file path and no folder, and in the other cases a folder and no file. Index 5 fits
  // the parameter's range but there are only two roots, so it falls back to a.
  const Case cases[] = {
      // The folder exists only under the second root.
      {"kits/snare.wav", -1, b + "/kits/snare.wav", ""},
      {a + "/one.wav", -1, a + "/one.wav", ""},
      // Nowhere: the preferred root's folder, or the first root when the index is not one.
      {"gone/x.wav", 1, "", b},
      {"gone/x.wav", 5, "", a},
      {"", -1, "", a},
  };
  for (const Case& c : cases) {
    SetText("path", c.path);
    Param("root")->SetValue(c.root);
    // No choices are set, so each run is cancelled and leaves the string and the index as the case
    // set them.
    Run("open");
    ASSERT_FALSE(services.fileDialogs.empty());
    EXPECT_EQ(services.fileDialogs.back().initialFile, c.file) << c.path;
    EXPECT_EQ(services.fileDialogs.back().initialDirectory, c.directory) << c.path;
  }
  // Without a file path string neither the default folder nor the roots apply.
  Run("bare");
  EXPECT_EQ(services.fileDialogs.back().initialDirectory, "");
  EXPECT_EQ(services.fileDialogs.back().initialFile, "");
}

TEST_F(CFileDialogs, SaveDialogTakesTheDefaultExtensionAndNamesTheFileInTheFolder) {
  BuildDialogs("");
  SetText("path", "gone/mine.preset");
  Run("save");
  // "gone" exists under neither root, so the dialog starts in the first root but keeps the file
  // name: "gone/mine.preset" is offered as a + "/mine.preset". The open dialog drops the name in
  // the same situation, as its file would have to exist.
  const CFileDialogRequest& shown = services.fileDialogs.back();
  EXPECT_TRUE(shown.save);
  EXPECT_FALSE(shown.fileMustExist);
  EXPECT_EQ(shown.defaultExtension, "preset");
  EXPECT_EQ(shown.initialDirectory, a);
  EXPECT_EQ(shown.initialFile, a + "/mine.preset");
}

TEST_F(CFileDialogs, MissingDefaultFolderIsCreatedOnlyUnderARoot) {
  // Both "new" and "deeper" are missing, so two levels have to be created below root A.
  const std::string inside = (folder / "A" / "new" / "deeper").string();
  BuildDialogs(inside);
  Run("open");
  EXPECT_TRUE(std::filesystem::is_directory(inside));
  EXPECT_EQ(services.fileDialogs.back().initialDirectory, inside);

  const std::string outside = (folder / "outside" / "made").string();
  // With an empty root list nothing may be created. The result is the nearest folder that exists:
  // "made" and "outside" do not, so it climbs to the test folder.
  EXPECT_EQ(PrepareInitialFolder(outside, CRootPathsList()), folder.string());
  EXPECT_FALSE(std::filesystem::exists(folder / "outside"));
}

TEST_F(CGuiActions, FolderDialogResolvesAndStoresRelativeToItsRoots) {
  const std::string a = Dir("A"), b = Dir("B/sets");
  ASSERT_TRUE(Build(R"(<STRING id="dir" default="sets"/>
<ACTION id="pick" type="DisplayFolderSelectDialog" file_path_string_id="dir" root_path=")" +
                    a + ";" + (folder / "B").string() + R"("/>)"));
  // The string's default "sets" is found under the second root, so the dialog opens in B/sets. The
  // chosen B/sets/live is then stored without the root, as "sets/live", and it need not exist.
  services.choices = {(folder / "B" / "sets" / "live").string()};
  Run("pick");
  EXPECT_EQ(services.folderDialogs, std::vector<std::string>{b});
  EXPECT_EQ(Text("dir"), "sets/live");
}

TEST_F(CGuiActions, LinkingReportsMissingAndMistypedObjects) {
  // "nothing" names no object, while "s" exists but is a string where a writable parameter is
  // needed. Both are reported in one build, so linking does not stop at the first error.
  EXPECT_FALSE(Build(R"(<STRING id="s"/>
<ACTION id="open" type="DisplayFileOpenDialog" file_path_string_id="nothing" result_param_id="s"/>)"));
  EXPECT_EQ(Messages(),
            (std::vector<std::string>{
                "error test.model:4: nothing: Unknown identifier (object does not exist).",
                "error test.model:4: s: Unknown writable parameter identifier (wrong object type).",
                "error Fatal error: model parsing failed",
            }));
}

TEST_F(CGuiActions, MessageBoxButtonsResultAndActions) {
  // "result" starts at -1 to hold the answer for a box closed without a button. "ignored" names no
  // object of the model, yet the build succeeds and no message is left at the end.
  ASSERT_TRUE(Build(R"(<PARAM id="result" min="-1" max="3"/>
<ACTION id="yes" type="OpenDirectory" url="/"/>
<ACTION id="ask" type="DisplayMessageBox" title="Replace?" message="Replace the preset?" style="warning"
  button0="Replace" button1="Keep&#10;both" button1_action_id="yes" result_param_id="result" timeout="3"/>
<ACTION id="gap" type="DisplayMessageBox" button0="One" button2="Three"/>
<ACTION id="plain" type="DisplayMessageBox" close_button="button1" button1_action_id="ignored"
  result_param_id="result"/>)"))
      << testing::PrintToString(Messages());
  // The answers go in order to the two runs of "ask" and the run of "gap"; "plain" runs with none
  // left.
  services.buttons = {1, -1, -1};
  Run("ask");
  ASSERT_EQ(services.boxes.size(), 1u);
  EXPECT_EQ(services.boxes[0].buttons, (std::vector<std::string>{"Replace", "Keep\nboth"}));
  EXPECT_EQ(services.boxes[0].style, 3);
  EXPECT_EQ(services.boxes[0].timeout, 3);
  EXPECT_EQ(services.boxes[0].title, "Replace?");
  EXPECT_EQ(Param("result")->GetValue(), 1);
  // Button 1 runs the action linked to it, which has the id "yes" and opens "/". In the second run
  // the box is closed without a button: the result becomes -1 and the count of opened folders
  // stays at 1.
  EXPECT_EQ(services.opened, std::vector<std::string>{"/"});
  Run("ask");
  EXPECT_EQ(Param("result")->GetValue(), -1);
  EXPECT_EQ(services.opened.size(), 1u);

  // button1 has no text, so the list ends there and "Three" is not shown.
  Run("gap");
  EXPECT_EQ(services.boxes.back().buttons, std::vector<std::string>{"One"});
  // No texts: one OK button; closing counts as the close button, whose action is never linked.
  Run("plain");
  EXPECT_EQ(services.boxes.back().buttons, std::vector<std::string>{"OK"});
  EXPECT_EQ(services.boxes.back().style, 1);
  EXPECT_EQ(Param("result")->GetValue(), 1);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(CGuiActions, MessageBoxRunsThePressedButtonsAction) {
  ASSERT_TRUE(Build(R"(<STRING id="dir" default="/"/>
<STRING id="unused"/>
<ACTION id="show" type="OpenDirectory" url_string_id="dir"/>
<ACTION id="ask" type="DisplayMessageBox" button0="Show" button1="No" button0_action_id="show"/>)"));
  // The first press is button 1, which has no action, and must open nothing. The second is button
  // 0, whose action takes its folder from the string "dir".
  services.buttons = {1, 0};
  Run("ask");
  EXPECT_TRUE(services.opened.empty());
  Run("ask");
  EXPECT_EQ(services.opened, std::vector<std::string>{"/"});
}

TEST_F(CGuiActions, OpenUrlHandsOnOnlyWebAddressesAndExistingFiles) {
  const std::string file = Write("manual.pdf", "%PDF");
  ASSERT_TRUE(Build(R"(<STRING id="address"/>
<ACTION id="go" type="OpenUrl" url_string_id="address"/>
<ACTION id="viewer" type="OpenUrl" url="https://example.org/help" application="/usr/bin/viewer"/>
<ACTION id="bare" type="OpenUrl" application="/usr/bin/./viewer"/>)"));
  struct Case {
    std::string address;
    bool opened;
  };
  const Case cases[] = {{"https://example.org/a?b=1", true},
                        {"HTTP://example.org", true},
                        {file, true},
                        {"ftp://example.org/x", false},
                        {"file:///etc/passwd", false},
                        {"javascript:alert(1)", false},
                        {"manual.pdf", false},
                        {(folder / "missing.pdf").string(), false},
                        {"https://example.org/\n--x", false},
                        {"-e", false}};
  for (const Case& c : cases) {
    services.opened.clear();
    SetText("address", c.address);
    Run("go");
    EXPECT_EQ(services.opened, c.opened ? std::vector<std::string>{c.address} : std::vector<std::string>{})
        << c.address;
  }
  // "go" names no application, so what it accepts goes to the system's opener and never starts a
  // program.
  EXPECT_TRUE(services.started.empty());
  Run("viewer");
  Run("bare");
  // Each entry is the program, a space and its argument. "bare" has no address, which leaves the
  // space at the end, and its "/usr/bin/./viewer" is cleaned to the same path as the first.
  EXPECT_EQ(services.started,
            (std::vector<std::string>{"/usr/bin/viewer https://example.org/help", "/usr/bin/viewer "}));
}

TEST_F(CGuiActions, OpenUrlNeverLetsAStringChooseTheProgram) {
  ASSERT_TRUE(Build(R"(<STRING id="program" default="/bin/sh"/>
<ACTION id="go" type="OpenUrl" url="https://example.org" application_string_id="program"/>)"));
  // The string id costs a warning and not an error, so the build still succeeds. This action has
  // no "application" to fall back on, so its address goes to the system's opener.
  EXPECT_EQ(Messages(),
            std::vector<std::string>{"warning test.model:4: program: a string cannot choose the program of "
                                     "OpenUrl; its \"application\" is used"});
  Run("go");
  EXPECT_TRUE(services.started.empty());
  EXPECT_EQ(services.opened, std::vector<std::string>{"https://example.org"});
}

TEST_F(CGuiActions, OpenUrlAndDirectoryResolveAgainstTheirRoots) {
  const std::string a = Dir("A"), b = Dir("B/docs");
  Write("B/docs/read.txt", "x");
  ASSERT_TRUE(Build(R"(<STRING id="target" default="docs/read.txt"/>
<PARAM id="root" min="-1" max="3" default="1"/>
<ACTION id="url" type="OpenUrl" url_string_id="target" root_path_index_param_id="root" root_path=")" +
                    a + ";" + (folder / "B").string() + R"("/>
<ACTION id="dir" type="OpenDirectory" url_string_id="target" root_path=")" +
                    a + ";" + (folder / "B").string() + R"("/>
<ACTION id="missing" type="OpenDirectory" url="/no/such/place/file.txt"/>)"));
  Run("url");
  Run("dir");
  Run("missing");
  // A has no "docs", so both actions find the target under the second root, with or without an
  // index parameter. OpenDirectory is given a file and opens the folder that holds it. The third
  // run adds nothing, because its path does not exist.
  EXPECT_EQ(services.opened, (std::vector<std::string>{b + "/read.txt", b}));
}

}  // namespace
}  // namespace GuiActionsTest
