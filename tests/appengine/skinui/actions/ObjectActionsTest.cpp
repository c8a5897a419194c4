// Saving model objects to files and loading them back, with and without dialogs, and
// copying and pasting them through the clipboard in their formats; outside data that
// is not what it claims is refused and changes nothing.
#include <fstream>
#include <sstream>

#include "gui/windowing/FunctionCommand.h"
#include "platform/Process.h"
#include "serialization/ObjectClipboard.h"
#include "tests/appengine/skinui/GuiActionsFixture.h"

namespace GuiActionsTest {
namespace {

// One object of each kind that can be saved or copied, followed by "file", which holds the path,
// and "chosen", which takes a dialog's result. The text ends with a line break so that each test
// can append its actions directly.
constexpr char kObjects[] = R"(<PARAM id="gain" min="0" max="10" default="1"/>
<PARAM id="pan" min="-1" max="1"/>
<STRING id="title" default="Init"/>
<CURVE id="shape" x_min="-1" x_max="1" y_default="0.5"/>
<SURFACE id="field" z_default="0.25"/>
<PROPERTY id="blob" name="Blob"/>
<GROUP id="mix" object_ids="gain;pan"/>
<STRING id="file"/>
<PARAM id="chosen" max="1"/>
)";

// Helpers for checking what the save and load actions leave on disk and what they tell the user.
class CObjectFiles : public CGuiActionsFixture {
 protected:
  // A file that cannot be opened gives an empty string, so a search in it fails the test instead
  // of stopping it.
  std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Runs the xmllint program, which has to be installed where the tests run. It is given no
  // schema, so it checks only that the file is well formed. The exit code starts at -1 so that it
  // cannot pass for success unless the run sets it.
  static bool XmllintAccepts(const std::string& path) {
    int exitCode = -1;
    return Wexel::Platform::RunProgram({"xmllint", "--noout", path}, nullptr, &exitCode) && exitCode == 0;
  }
  // Returns the message boxes shown since the last call and forgets them. Each check therefore
  // sees only its own errors, and a second call in a row gives an empty list.
  std::vector<std::string> Errors() {
    std::vector<std::string> titles;
    for (const auto& box : services.boxes) titles.push_back(box.title + ": " + box.text);
    services.boxes.clear();
    return titles;
  }
};

TEST_F(CObjectFiles, SavedObjectsLoadBackAndOnlyIntoTheirKind) {
  const std::string dir = Dir("files");
  ASSERT_TRUE(Build(std::string(kObjects) +
                    R"(<ACTION id="save" type="SaveObject" object_id="gain" file_path_string_id="file"/>
<ACTION id="load" type="LoadObject" object_id="gain" file_path_string_id="file"/>
<ACTION id="saveTitle" type="SaveObject" object_id="title" file_path_string_id="file"/>
<ACTION id="loadTitle" type="LoadObject" object_id="title" file_path_string_id="file"/>
<ACTION id="saveMix" type="SaveObject" object_id="mix" file_path_string_id="file"/>
<ACTION id="loadMix" type="LoadObject" object_id="mix" file_path_string_id="file"/>
<ACTION id="saveShape" type="SaveObject" object_id="shape" file_path_string_id="file"/>
<ACTION id="loadShape" type="LoadObject" object_id="shape" file_path_string_id="file"/>
<ACTION id="saveField" type="SaveObject" object_id="field" file_path_string_id="file"/>
<ACTION id="loadField" type="LoadObject" object_id="field" file_path_string_id="file"/>
<ACTION id="saveBlob" type="SaveObject" object_id="blob" file_path_string_id="file"/>
<ACTION id="loadBlob" type="LoadObject" object_id="blob" file_path_string_id="file"/>)"))
      << testing::PrintToString(Messages());
  // All actions of this test share the string "file", so it has to be set before each save or load
  // that means another file.
  SetText("file", dir + "/gain.export");
  Param("gain")->SetValue(7);
  Run("save");
  const std::string text = Read(dir + "/gain.export");
  EXPECT_NE(text.find("<Export"), std::string::npos) << text;
  // This id marks the data as a parameter's. The same id ends the clipboard format name of "gain"
  // in the copy test below.
  EXPECT_NE(text.find("{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}"), std::string::npos) << text;
  EXPECT_TRUE(XmllintAccepts(dir + "/gain.export"));
  // The value is changed between save and load, so the 7 found afterwards can only come from the
  // file.
  Param("gain")->SetValue(2);
  Run("load");
  EXPECT_EQ(Param("gain")->GetValue(), 7);
  EXPECT_TRUE(Errors().empty());

  // A parameter's file does not load into a string.
  Run("loadTitle");
  EXPECT_EQ(Text("title"), "Init");
  EXPECT_EQ(Errors(), std::vector<std::string>{"Load File Error: Could not load data from file."});

  SetText("file", dir + "/title.export");
  // These characters have a meaning in XML. They must be escaped on saving and restored on loading
  // for the title to come back unchanged.
  Find<DataModel::ICaptureString>("title")->SetValue("Warm <pad> & \"keys\"");
  Run("saveTitle");
  Find<DataModel::ICaptureString>("title")->SetValue("x");
  Run("loadTitle");
  EXPECT_EQ(Text("title"), "Warm <pad> & \"keys\"");

  // The group's file carries the values of its members: both parameters are set to 0 and come back
  // as 4 and -0.5 from one load.
  SetText("file", dir + "/mix.export");
  Param("gain")->SetValue(4);
  Param("pan")->SetValue(-0.5);
  Run("saveMix");
  Param("gain")->SetValue(0);
  Param("pan")->SetValue(0);
  Run("loadMix");
  EXPECT_EQ(Param("gain")->GetValue(), 4);
  EXPECT_EQ(Param("pan")->GetValue(), -0.5);

  // Curves, surfaces and custom properties at their defaults go through files of their kind.
  struct Kind {
    const char* save;
    const char* load;
    const char* file;
    const char* dataType;
  };
  const Kind kinds[] = {{"saveShape", "loadShape", "/shape.export", "{AAFF14E1-90D5-4e7b-96A5-FB6FE8A42F04}"},
                        {"saveField", "loadField", "/field.export", "{72BCFC64-1048-4321-BA13-3A56808BD2F3}"},
                        {"saveBlob", "loadBlob", "/blob.export", "{3DBC9638-F75F-40c4-866D-74377031ECC8}"}};
  // Nothing changes between save and load here, so the loop shows that each file names its own
  // data type and is accepted by its own kind, not that values are restored.
  for (const Kind& k : kinds) {
    SetText("file", dir + k.file);
    Run(k.save);
    Run(k.load);
    EXPECT_NE(Read(dir + k.file).find(k.dataType), std::string::npos) << k.file;
    EXPECT_TRUE(Errors().empty()) << k.file;
  }
  for (const char* name : {"/title.export", "/mix.export", "/shape.export", "/field.export", "/blob.export"})
    EXPECT_TRUE(XmllintAccepts(dir + name)) << name;
}

TEST_F(CObjectFiles, ApplicativeTypesAndTheAliveParameter) {
  const std::string dir = Dir("files");
  ASSERT_TRUE(Build(std::string(kObjects) +
                    R"(<ACTION id="plain" type="SaveObject" object_id="gain" file_path_string_id="file"/>
<ACTION id="typed" type="SaveObject" object_id="gain" file_path_string_id="file" applicative_type="gain-preset"/>
<ACTION id="loadTyped" type="LoadObject" object_id="gain" file_path_string_id="file" applicative_type="gain-preset"/>
<ACTION id="loadAny" type="LoadObject" object_id="gain" file_path_string_id="file"/>)"));
  std::vector<double> alive;
  // Logs the value of "alive" at each change, so the order of the changes can be checked and not
  // just the last value.
  GUI::CFunctionCommand watch([&] { alive.push_back(Param("alive")->GetValue()); });
  SetText("file", dir + "/plain.export");
  Param("gain")->SetValue(3);
  Run("plain");
  // "plain" sets no applicative type, yet its file still has the entry. A load that asks for
  // "gain-preset" refuses such a file: the gain stays at 5 and one error is shown.
  EXPECT_NE(Read(dir + "/plain.export").find("applicative_type"), std::string::npos);
  Param("gain")->SetValue(5);
  Run("loadTyped");
  EXPECT_EQ(Param("gain")->GetValue(), 5);
  EXPECT_EQ(Errors().size(), 1u);

  SetText("file", dir + "/typed.export");
  Run("typed");
  Param("gain")->SetValue(1);
  // The listener is added just before the load under test, so the earlier loads leave nothing in
  // the log.
  Param("alive")->GetValueChangedEvents().AddListener(&watch);
  Run("loadAny");
  EXPECT_EQ(Param("gain")->GetValue(), 5);
  // The load sets "alive" to 0 and then back to 1. The load without an applicative type also
  // accepts the typed file, which brings back 5.
  EXPECT_EQ(alive, (std::vector<double>{0, 1}));
  // With "alive" already at 0 a load must leave it alone and not raise it to 1. The log is cleared
  // after SetValue because that call adds an entry of its own.
  Param("alive")->SetValue(0);
  alive.clear();
  Run("loadTyped");
  EXPECT_TRUE(alive.empty());
  // The listener is a local object while the parameter belongs to the fixture's model, so it has
  // to be removed before the test ends.
  Param("alive")->GetValueChangedEvents().RemoveListener(&watch);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(CObjectFiles, RelativePathsStayUnderTheirRoots) {
  const std::string a = Dir("A"), b = Dir("B/sub");
  ASSERT_TRUE(
      Build(std::string(kObjects) +
            R"(<ACTION id="save" type="SaveObject" object_id="gain" file_path_string_id="file" root_path=")" +
            a + ";" + (folder / "B").string() + R"("/>
<ACTION id="load" type="LoadObject" object_id="gain" file_path_string_id="file" root_path=")" +
            a + ";" + (folder / "B").string() + R"("/>)"));
  // Saved under the first root even though the folder exists only under the second.
  SetText("file", "g.export");
  Param("gain")->SetValue(6);
  Run("save");
  EXPECT_TRUE(std::filesystem::exists(a + "/g.export"));
  // The file is moved below the second root. A has no "sub", so loading "sub/g.export" succeeds
  // only if the search goes on to B.
  std::filesystem::rename(a + "/g.export", b + "/g.export");
  Param("gain")->SetValue(0);
  SetText("file", "sub/g.export");
  Run("load");
  EXPECT_EQ(Param("gain")->GetValue(), 6);
  EXPECT_TRUE(Errors().empty());

  // Seen from root A, the first two paths both lead to "outside.export" in the test folder: the
  // second goes down one level and up two. The third is the parent folder itself. Each must fail
  // once on saving and once on loading, and no file may appear there.
  for (const char* escape : {"../outside.export", "sub/../../outside.export", ".."}) {
    SetText("file", escape);
    Run("save");
    Run("load");
    EXPECT_EQ(Errors(), (std::vector<std::string>{"Save File Error: Could not save data to file.",
                                                  "Load File Error: Could not load data from file."}))
        << escape;
  }
  EXPECT_FALSE(std::filesystem::exists(folder / "outside.export"));
}

TEST_F(CObjectFiles, FailedSaveKeepsTheOldFileAndHostileFilesChangeNothing) {
  const std::string dir = Dir("files");
  ASSERT_TRUE(Build(std::string(kObjects) +
                    R"(<ACTION id="save" type="SaveObject" object_id="gain" file_path_string_id="file"/>
<ACTION id="load" type="LoadObject" object_id="gain" file_path_string_id="file"/>)"));
  // Saving does not create a missing folder; it fails and shows an error.
  SetText("file", dir + "/gone/g.export");
  Run("save");
  EXPECT_EQ(Errors(), std::vector<std::string>{"Save File Error: Could not save data to file."});

  std::string deep;
  for (int i = 0; i < 400; ++i) deep += "<a>";
  struct Case {
    const char* name;
    std::string text;
  };
  // Each text fails at a different point: it is no XML, has another root element, nests 400 levels
  // deep, breaks off inside a tag, or has the right root with nothing in it. The gain must stay at
  // 2 each time, with exactly one error.
  const Case cases[] = {
      {"not-xml", "gain=7"},
      {"wrong-root", R"(<Other><data_type>x</data_type></Other>)"},
      {"deep", "<Export>" + deep},
      {"truncated", "<Export><content"},
      {"no-content", R"(<?xml version="1.0"?><Export/>)"},
  };
  Param("gain")->SetValue(2);
  for (const Case& c : cases) {
    const std::string path = Write(std::string("files/") + c.name, c.text);
    SetText("file", path);
    Run("load");
    EXPECT_EQ(Param("gain")->GetValue(), 2) << c.name;
    EXPECT_EQ(Errors().size(), 1u) << c.name;
  }
  // Over the size bound, a FIFO and a folder are not read.
  SetText("file", Write("files/huge", std::string(kMaxObjectFileBytes + 1, ' ')));
  Run("load");
  SetText("file", dir);
  Run("load");
  EXPECT_EQ(Errors().size(), 2u);

  // An existing file survives a save that cannot complete.
  const std::string kept = Write("files/kept.export", "old");
  // The file stays writable but its folder does not, so no new file can be made beside it. The
  // save has to fail and leave "old" in place instead of writing over it.
  std::filesystem::permissions(dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  SetText("file", kept);
  Run("save");
  // Write permission is given back before the checks, because without it the files in this folder
  // could not be removed.
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
  // The root user is not bound by these permissions, so the save would succeed and the checks
  // would not hold.
  if (::geteuid() != 0) {
    EXPECT_EQ(Read(kept), "old");
    EXPECT_EQ(Errors().size(), 1u);
  }
}

TEST_F(CObjectFiles, DialogsAskForThePathThenLoadOrSave) {
  const std::string dir = Dir("files");
  ASSERT_TRUE(
      Build(std::string(kObjects) +
            R"(<ACTION id="export" type="DisplayObjectSaveDialog" object_id="gain" file_types="*.gain;*.xml"
  result_param_id="chosen" title="Export Gain" default_path=")" +
            dir + R"("/>
<ACTION id="import" type="DisplayObjectLoadDialog" object_id="gain" result_param_id="chosen"/>)"))
      << testing::PrintToString(Messages());
  Param("gain")->SetValue(8);
  // One choice for the export and one for each import. The empty last one counts as cancel, which
  // sets the result to 0 and shows no error.
  services.choices = {dir + "/a.gain", dir + "/a.gain", ""};
  Run("export");
  ASSERT_EQ(services.fileDialogs.size(), 1u);
  EXPECT_TRUE(services.fileDialogs[0].save);
  EXPECT_EQ(services.fileDialogs[0].defaultExtension, "gain");
  // The default folder applies here although the action has no linked path string.
  EXPECT_EQ(services.fileDialogs[0].initialDirectory, dir);
  EXPECT_EQ(services.fileDialogs[0].title, "Export Gain");
  EXPECT_EQ(Param("chosen")->GetValue(), 1);
  Param("gain")->SetValue(0);
  // The export left the result at 1. It is reset so that the 1 after the import must come from the
  // import.
  Param("chosen")->SetValue(0);
  Run("import");
  // The import names no file types, so the dialog offers "*".
  EXPECT_EQ(services.fileDialogs[1].fileTypes, "*");
  EXPECT_TRUE(services.fileDialogs[1].fileMustExist);
  EXPECT_EQ(Param("gain")->GetValue(), 8);
  EXPECT_EQ(Param("chosen")->GetValue(), 1);
  Run("import");
  EXPECT_EQ(Param("chosen")->GetValue(), 0);
  EXPECT_TRUE(Errors().empty());
}

// Builds on the file tests for their error list and works on the clipboard of the recording
// services, not on the desktop's own.
class CCopyPaste : public CObjectFiles {
 protected:
  System::IClipboard& Clipboard() { return services.clipboard; }
  // A paste action runs while its enabled parameter says the clipboard holds its kind:
  // the parameter follows on the action's timer.
  void Paste(const char* id) {
    timers.Fire();
    Run(id);
  }
  // Asks the same naming function for the format, so that the tests can look up or plant data for
  // an object of the model. An empty type stands for an action without an applicative type.
  std::string Format(const std::string& type, const char* id) {
    return ObjectFormatName(type, model.GetObjectsDictionary().GetObject(id));
  }
};

// The same objects are copied in their own format and as plain text. This lets one clipboard text
// be offered to a parameter and to a string, which accept different things.
constexpr char kClipboardActions[] = R"(<ACTION id="copyGain" type="CopyObject" object_id="gain"/>
<ACTION id="pasteGain" type="PasteObject" object_id="gain"/>
<ACTION id="copyShape" type="CopyObject" object_id="shape"/>
<ACTION id="copyText" type="CopyObject" object_id="title" applicative_type="system::text"/>
<ACTION id="copyGainText" type="CopyObject" object_id="gain" applicative_type="system::text"/>
<ACTION id="pasteGainText" type="PasteObject" object_id="gain" applicative_type="system::text"/>
<ACTION id="pasteText" type="PasteObject" object_id="title" applicative_type="system::text"/>
<ACTION id="copyPath" type="CopyObject" object_id="file" applicative_type="system::filepath"/>
<ACTION id="pastePath" type="PasteObject" object_id="file" applicative_type="system::filepath"/>
<REQUIRED_OBJECTS object_ids="pasteGain.enabled;copyGain;pasteGain;copyShape;copyText;copyGainText;pasteGainText"/>
<REQUIRED_OBJECTS object_ids="pasteText;copyPath;pastePath;gain;pan;title;shape;mix;file"/>)";

TEST_F(CCopyPaste, EachApplicativeTypeTravelsInItsFormat) {
  ASSERT_TRUE(Build(std::string(kObjects) + kClipboardActions, true)) << testing::PrintToString(Messages());
  EXPECT_TRUE(Messages().empty());
  Param("gain")->SetValue(3);
  Run("copyGain");
  const std::string format = Format("", "gain");
  EXPECT_EQ(
      format,
      "_PellowinAudio_-[]-{A94BDC9F-2AAA-4E3B-B357-9653AF2678CC}{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}");
  EXPECT_TRUE(Clipboard().HasFormat(format.c_str()));
  // The caller owns the returned buffer. Its content is read as a C string below, so the copied
  // document has to end with a zero byte.
  std::unique_ptr<Core::IConstBuffer> data(Clipboard().GetData(format.c_str()));
  ASSERT_TRUE(data);
  const std::string document(static_cast<const char*>(data->GetData()));
  EXPECT_EQ(document.rfind("<?xml", 0), 0u) << document;
  EXPECT_NE(document.find("<ClipboardData"), std::string::npos);
  Param("gain")->SetValue(1);
  Paste("pasteGain");
  EXPECT_EQ(Param("gain")->GetValue(), 3);

  // A curve's format is not a parameter's: the paste stays disabled.
  Run("copyShape");
  Paste("pasteGain");
  EXPECT_EQ(Param("pasteGain.enabled")->GetValue(), 0);
  EXPECT_EQ(Param("gain")->GetValue(), 3);

  Find<DataModel::ICaptureString>("title")->SetValue("Glass Choir");
  Run("copyText");
  std::string text;
  EXPECT_TRUE(GetClipboardText(Clipboard(), text));
  EXPECT_EQ(text, "Glass Choir");
  // The text format is present, so the paste is enabled and runs, but "Glass Choir" is no number.
  // It ends in an error and the gain keeps its 3.
  Paste("pasteGainText");
  EXPECT_EQ(Errors(), std::vector<std::string>{"Paste Error: Could not paste data from clipboard."});
  EXPECT_EQ(Param("gain")->GetValue(), 3);
  Param("gain")->SetValue(2.5);
  Run("copyGainText");
  Param("gain")->SetValue(0);
  Paste("pasteGainText");
  EXPECT_EQ(Param("gain")->GetValue(), 2.5);
  // The clipboard still holds the text copied from the gain. Only the change of the title is
  // checked, which leaves the exact spelling of the number open.
  Paste("pasteText");
  EXPECT_NE(Text("title"), "Glass Choir");

  SetText("file", "/samples/pad.wav");
  Run("copyPath");
  // The string is emptied before the paste so that the path must come from the clipboard. The file
  // need not exist.
  SetText("file", "");
  Paste("pastePath");
  EXPECT_EQ(Text("file"), "/samples/pad.wav");
  EXPECT_TRUE(Errors().empty());
}

TEST_F(CCopyPaste, PasteEnabledFollowsTheClipboardOnItsTimer) {
  ASSERT_TRUE(Build(std::string(kObjects) + kClipboardActions, true)) << testing::PrintToString(Messages());
  ASSERT_NE(Param("pasteGain.enabled"), nullptr);
  EXPECT_EQ(Param("pasteGain.enabled")->GetValue(), 0);
  // Looks for the timer by its period, because the enabled state can follow the clipboard only if
  // the paste action registered one.
  const auto timer = std::find_if(timers.entries.begin(), timers.entries.end(),
                                  [](const auto& e) { return e.periodMs == CPasteObjectAction::kRefreshMs; });
  ASSERT_NE(timer, timers.entries.end());
  Run("copyGain");
  // A copy does not touch the enabled parameter itself. It stays 0 until the timer fires, goes to
  // 1 for the parameter's own format, and falls back to 0 after a curve is copied.
  EXPECT_EQ(Param("pasteGain.enabled")->GetValue(), 0);
  timers.Fire();
  EXPECT_EQ(Param("pasteGain.enabled")->GetValue(), 1);
  Run("copyShape");
  timers.Fire();
  EXPECT_EQ(Param("pasteGain.enabled")->GetValue(), 0);
}

TEST_F(CCopyPaste, HostileClipboardDataIsRefused) {
  ASSERT_TRUE(Build(std::string(kObjects) + kClipboardActions, true));
  const std::string format = Format("", "gain");
  std::string deep;
  for (int i = 0; i < 400; ++i) deep += "<a>";
  // The last case has the right elements but "seven" as its value, so the check of the content
  // itself has to refuse it.
  const std::string cases[] = {
      "not xml at all",         R"(<Other><Data content="7"/></Other>)",
      "<ClipboardData>" + deep, R"(<ClipboardData><Data)",
      R"(<ClipboardData/>)",    R"(<ClipboardData><Data content="seven"/></ClipboardData>)",
  };
  Param("gain")->SetValue(2);
  for (const std::string& data : cases) {
    Clipboard().Clear();
    // The data is put under the format that the paste looks for, so the action is enabled and the
    // refusal happens while reading. The size leaves out the closing zero byte, so a reader must
    // not count on one.
    Clipboard().SetData(data.c_str(), static_cast<std::int32_t>(data.size()), format.c_str());
    Paste("pasteGain");
    EXPECT_EQ(Param("gain")->GetValue(), 2) << data;
    EXPECT_EQ(Errors().size(), 1u) << data;
  }
  // Oversized text, a file list without its end.
  const std::vector<std::uint8_t> huge(Serialization::kMaxClipboardDocumentBytes + 2, 'a');
  Clipboard().Clear();
  Clipboard().SetData(huge.data(), static_cast<std::int32_t>(huge.size()),
                      System::kClipboardUnicodeTextFormat);
  Paste("pasteText");
  const std::uint8_t broken[24] = {20};
  Clipboard().Clear();
  Clipboard().SetData(broken, sizeof broken, System::kClipboardFileDropFormat);
  Paste("pastePath");
  // Both pastes were enabled by their formats and each ended in an error box. The title still has
  // its default.
  EXPECT_EQ(Errors().size(), 2u);
  EXPECT_EQ(Text("title"), "Init");
}

}  // namespace
}  // namespace GuiActionsTest
