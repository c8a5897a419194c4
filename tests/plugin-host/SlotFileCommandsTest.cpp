// The slot's load, remove and editor commands: the loader asked for by the file's extension,
// a new instance for every load, what a load clears, the missing-plug-in report, and no modal
// loop under the GUI lock.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "datamodel/CustomPropertyFileLoader.h"
#include "datamodel/NamedObjectsFactory.h"
#include "plugin-host/slot/LoadAudioPluginAction.h"
#include "tests/plugin-host/FirFixturePlugin.h"
#include "tests/plugin-host/SkinObjectsFixture.h"

// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace slotFileCommandsTest {

namespace {

using namespace Wexel::Audio::PluginHost;
using HostSkin::CAttributes;
using HostSkin::CSkinObjects;
namespace DM = Wexel::DataModel;

// Counts instead of blocking, which is enough as the tests run on one thread. A count above zero
// inside a callback means that it was called under the lock; zero at the end means that each Lock
// had its Unlock.
class CCountingLock : public Wexel::Core::ILock {
 public:
  void Lock() override { ++held; }
  void Unlock() override { --held; }
  int held = 0;
};

// Answers the slot's dialogs from `chosen` and records what each was asked. Each entry point also
// looks at the lock, since a real dialog would run a modal loop at that point.
struct CDialogs : ISlotDialogs {
  explicit CDialogs(CCountingLock& lock) : lock(lock) {}
  bool ChooseFile(const std::string& title, const std::string& filter, const std::string& pattern,
                  const std::string& folder, std::string& path) override {
    // The arguments are joined with "|", so one string comparison checks title, filter, pattern
    // and start folder together.
    asked.push_back(title + "|" + filter + "|" + pattern + "|" + folder);
    // Once true it stays true, so a single check at the end of a test covers every dialog before
    // it.
    heldInLoop = heldInLoop || lock.held > 0;
    // An empty `chosen` plays the cancelled dialog: false is returned and the caller's path is not
    // touched.
    if (chosen.empty()) return false;
    path = chosen;
    return true;
  }
  bool ChooseSaveFile(const std::string& title, const std::string& filter, const std::string& pattern,
                      const std::string& extension, const std::string& initial, std::string& path) override {
    // Has one field more than the open dialog: the default extension, followed by the initial
    // path.
    asked.push_back(title + "|" + filter + "|" + pattern + "|" + extension + "|" + initial);
    heldInLoop = heldInLoop || lock.held > 0;
    if (chosen.empty()) return false;
    path = chosen;
    return true;
  }
  void ShowMessage(Icon icon, const std::string& title, const std::string& text) override {
    heldInLoop = heldInLoop || lock.held > 0;
    messages.push_back({icon, title, text});
  }
  struct Message {
    Icon icon;
    std::string title, text;
  };
  // Bound at construction, so the lock must be declared before the dialogs in any fixture that
  // owns both.
  CCountingLock& lock;
  std::string chosen;
  std::vector<std::string> asked;
  std::vector<Message> messages;
  bool heldInLoop = false;
};

// A load still running: the command that takes the loaded value, and whether the link went.
struct CPendingLoad {
  // Points to the receiver's own command. A test finishes the load by calling Execute on it with
  // the loaded value.
  Wexel::Core::TIArgCommand<DM::Objects::IDynamicPropertyValue*>* done = nullptr;
  int linksDestroyed = 0;
};
// Global because the delayed value is created inside the loader, where a test has no access to it.
// It outlives a single test, so a test that counts links resets it first.
CPendingLoad pendingLoad;

// A value whose plug-in is still being loaded elsewhere.
class CDelayedValue : public CBuiltInPluginPropertyValue, public virtual DM::IDelayLoadedPropertyValue {
 public:
  // Represents the running load. Its destruction is counted, whether the load finished or was
  // dropped.
  struct CLink : Wexel::Core::IDestroy {
    ~CLink() override { ++pendingLoad.linksDestroyed; }
  };
  // Starts nothing: it stores the command's address and returns a new link that the caller has to
  // destroy. The command is not copied, so it must exist until it is executed or the load is
  // dropped.
  Wexel::Core::IDestroy* StartDelayedLoad(
      Wexel::Core::TIArgCommand<DM::Objects::IDynamicPropertyValue*>& done) override {
    pendingLoad.done = &done;
    return new CLink();
  }
  // Answers the one interface added here and leaves all other ids to the base class. The cast
  // before the conversion to void* matters: with several bases the interface may lie at another
  // address than the object.
  void* GetInterface(const char* id) override {
    if (std::string(id) == IDelayLoadedPropertyValue::InterfaceId)
      return static_cast<IDelayLoadedPropertyValue*>(this);
    return CBuiltInPluginPropertyValue::GetInterface(id);
  }
  const void* GetConstInterface(const char* id) const override {
    if (std::string(id) == IDelayLoadedPropertyValue::InterfaceId)
      return static_cast<const IDelayLoadedPropertyValue*>(this);
    return CBuiltInPluginPropertyValue::GetConstInterface(id);
  }
  // A copy is again a value still loading. There is no state to carry over, as the running load is
  // kept in `pendingLoad`.
  DM::Objects::IDynamicPropertyValue* Clone() const override { return new CDelayedValue(); }
  // Equal to nothing, itself included, so a comparison can't take a newly loaded value for the one
  // already held.
  bool Equals(const DM::Objects::IDynamicPropertyValue&) const override { return false; }
};

// Read at the moment LoadValue runs, so a test sets it just before the load command and clears it
// right after; left set, it would change the loads of later tests.
bool loadDelayed = false;

// Loads a FIR plug-in value for every file (one still loading while loadDelayed is set), under
// the names it was asked for.
class CLoader : public DM::Objects::IDynamicPropertyValueLoader {
 public:
  // The path is ignored, so the tests need no plug-in files on disk. Every call makes a new value,
  // and the caller owns it.
  DM::Objects::IDynamicPropertyValue* LoadValue(const char*) override {
    if (loadDelayed) return new CDelayedValue();
    auto* value = new CBuiltInPluginPropertyValue();
    value->SetPluginID(HostFir::CFirPlugin::ClassId);
    return value;
  }
};

// A factory that knows loaders only under the given names and writes down each loader name
// requested, found or not.
class CLoaders : public Wexel::Runtime::IClonableNamedObjectsFactory {
 public:
  CLoaders(std::vector<std::string>* asked, std::vector<std::string> names)
      : m_asked(asked), m_names(names) {}
  void* CreateObject(const char* name, const char* typeId, Wexel::System::IThreadInvoker*) const override {
    // Checked before the name is recorded, so requests for other kinds of object don't appear in
    // the list.
    if (std::string(typeId) != DM::Objects::IDynamicPropertyValueLoader::InterfaceId) return nullptr;
    // Recorded before the lookup, so a name that fails still shows, and with it the order in which
    // fallbacks are tried.
    m_asked->push_back(name);
    if (std::find(m_names.begin(), m_names.end(), name) == m_names.end()) return nullptr;
    // Converted to the interface before it becomes void*, because DestroyObject casts the pointer
    // back to exactly that type.
    return static_cast<DM::Objects::IDynamicPropertyValueLoader*>(new CLoader());
  }
  bool DestroyObject(void* object, const char*) const override {
    delete static_cast<DM::Objects::IDynamicPropertyValueLoader*>(object);
    return true;
  }
  Wexel::Containers::IConstValueIterator<const char*>* CreateNamesIterator() const override {
    return nullptr;
  }
  // The clone gets its own names but writes to the same list, so requests made through a clone are
  // seen by the test too. The list must therefore outlive all clones.
  IClonableNamedObjectsFactory* Clone() const override { return new CLoaders(m_asked, m_names); }

 private:
  std::vector<std::string>* m_asked;
  std::vector<std::string> m_names;
};

struct FileSkin {
  // Builds a linked slot whose property knows the loaders named here, by default only the one for
  // VST3 files.
  explicit FileSkin(std::vector<std::string> loaders = {"vst3_file_loader"})
      : loaderNames(std::move(loaders)) {
    skin.Param("alive", 0, 1, 1);
    skin.Param("dsp.sample_rate", 0, 192000, 48000);
    skin.Param("show");
    skin.String("name");
    custom = &skin.String("custom");
    // Not empty from the start, so a test can tell a load that clears the name from one that
    // leaves it.
    custom->SetValue("My Reverb");
    // This factory ends with the constructor, while the loads come later; they are recorded in
    // `asked`, which belongs to the fixture.
    CLoaders metadata(&asked, loaderNames);
    property.GetInfoObject().SetMetadataFactory(&metadata);
    action =
        std::make_unique<CLoadAudioPluginAction>(&lock, nullptr,
                                                 CAttributes{{"plugin_property_id", "dsp.input_property0"},
                                                             {"plugin_show_editor_param_id", "show"},
                                                             {"plugin_name_string_id", "name"},
                                                             {"plugin_custom_name_string_id", "custom"}});
    action->SetDialogs(&dialogs);
    // The VST folders come as a list separated by semicolons, the VST3 folder as the second
    // argument. The VST dialog is expected to start in the first of the list, "/usr/lib/lxvst".
    action->SetDefaultFolders("/usr/lib/lxvst;/usr/lib/vst", "/usr/lib/vst3");
    EXPECT_TRUE(action->Link(skin));
  }
  // Reads a string object of the skin by its id, which must be one the constructor created, as the
  // result of GetObject is used unchecked.
  std::string Text(const char* id) {
    return static_cast<DM::ICaptureString*>(
               skin.GetObject(id)->GetInterface(
                   Wexel::Runtime::TInterfaceIdentifier<DM::ICaptureString>::Get()))
        ->GetValue();
  }
  double Value(const char* id) {
    return static_cast<DM::ICaptureParam*>(
               skin.GetObject(id)->GetInterface(
                   Wexel::Runtime::TInterfaceIdentifier<DM::ICaptureParam>::Get()))
        ->GetValue();
  }

  // `asked` stands before the skin and so is destroyed after it, as the property's factory writes
  // to it. The dialogs need the lock before them, and the action comes last so that it is
  // destroyed before everything it uses.
  std::vector<std::string> loaderNames, asked;
  CSkinObjects skin;
  HostSkin::CCaptureCustomProperty& property = skin.Property("dsp.input_property0");
  Wexel::DataModel::Objects::CCaptureString* custom = nullptr;
  CCountingLock lock;
  CDialogs dialogs{lock};
  std::unique_ptr<CLoadAudioPluginAction> action;
};

TEST(SlotFileCommands, LoadAsksTheLoaderOfTheExtensionAndMakesANewInstanceEachTime) {
  ASSERT_TRUE(HostFir::firRegistered);
  FileSkin s;
  // The extension is in capitals, yet the loader asked for is "vst3_file_loader": the name is made
  // from the lower-case extension.
  s.dialogs.chosen = "/plugins/Hall.VST3";
  s.action->LoadVST3();
  EXPECT_EQ(s.dialogs.asked,
            (std::vector<std::string>{"Open VST3 (64-bit)|VST3 Plug-In|*.vst3|/usr/lib/vst3"}));
  // A single request: once the extension's own loader is found, no fallback is tried.
  EXPECT_EQ(s.asked, (std::vector<std::string>{"vst3_file_loader"}));
  Wexel::Audio::Plugin::IAudioPlugin* first = s.action->GetBoundPlugin();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(s.Text("custom"), "") << "a new plug-in forgets the custom name";
  EXPECT_EQ(s.Text("name"), "FIR");
  EXPECT_EQ(s.Value("show"), 1.0) << "its editor is to be shown";

  // The counter is static and shared with the other tests, so only its increase counts. It is used
  // instead of comparing addresses, since a new instance may be placed where the old one was.
  const int made = HostFir::CFirPlugin::made;
  s.action->LoadVST3();
  EXPECT_EQ(HostFir::CFirPlugin::made, made + 1) << "the same file again: a new instance";
  EXPECT_NE(s.action->GetBoundPlugin(), nullptr);
  EXPECT_FALSE(s.dialogs.heldInLoop) << "no dialog under the GUI lock";
  EXPECT_EQ(s.lock.held, 0);
}

TEST(SlotFileCommands, PathsThatLoadNothing) {
  // Each row pairs a path with the loader names it should lead to. The dot in "dotted.dir" belongs
  // to a folder and gives no extension. For "Odd.dll" the extension's loader is tried, then
  // "ANY_file_loader", and this skin has neither. The empty path is a cancelled dialog.
  const struct {
    const char* path;
    std::vector<std::string> asked;
  } rows[] = {{"/plugins/NoExtension", {}},
              {"/plugins/dotted.dir/file", {}},
              {"/plugins/Odd.dll", {"dll_file_loader", "ANY_file_loader"}},
              {"", {}}};
  for (const auto& row : rows) {
    // A new skin for each row, so the list of requests starts empty and the custom name is set
    // again.
    FileSkin s;
    s.dialogs.chosen = row.path;
    s.action->LoadVST();
    EXPECT_EQ(s.asked, row.asked) << row.path;
    EXPECT_EQ(s.action->GetBoundPlugin(), nullptr) << row.path;
    // The name is cleared only by a load that succeeds, so it must still be there after each of
    // these paths.
    EXPECT_EQ(s.Text("custom"), "My Reverb") << row.path;
  }
  FileSkin s;
  s.action->LoadVST();
  EXPECT_EQ(s.dialogs.asked, (std::vector<std::string>{"Open VST (64-bit)|VST Plug-In|*.so|/usr/lib/lxvst"}));
}

TEST(SlotFileCommands, MoreInfoOnAMissingPluginAndRemove) {
  FileSkin s;
  CBuiltInPluginPropertyValue missing;
  // No plug-in is registered under this id, so the value holds the id without an instance, which
  // is what the slot shows as missing. The result is not asserted, as the failure is intended.
  missing.SetPluginID("{00000000-0000-4000-8000-0000000DEAD0}");
  s.property.SetValue(missing);
  // Kept as a copy: the commands of this one menu are used both before and after the message is
  // shown.
  const CSlotMenuItem menu = s.action->BuildMenu();
  ASSERT_EQ(menu.items[0].label, "More Info");
  menu.items[0].command();
  ASSERT_EQ(s.dialogs.messages.size(), 1u);
  EXPECT_EQ(s.dialogs.messages[0].icon, ISlotDialogs::kInformation);
  // rfind with position 0 finds the text only at the very start, so this tests a prefix and leaves
  // the rest of the title open.
  EXPECT_EQ(s.dialogs.messages[0].title.rfind("Error Loading ", 0), 0u);
  EXPECT_EQ(s.dialogs.messages[0].text.rfind("Could not load the following plug-in:\n", 0), 0u);
  // Unlike a successful load, a missing plug-in must not ask for an editor.
  EXPECT_EQ(s.Value("show"), 0.0);

  menu.Find("Remove Plug-in")->command();
  EXPECT_EQ(s.Text("name"), "No Plug-in");
  EXPECT_EQ(s.Text("custom"), "");
  EXPECT_EQ(s.lock.held, 0);
}

// ---- Preset files

// Program files as one line of text: the value of the plug-in's first parameter.
class CTextPresets : public Wexel::Audio::Plugin::IPresetFileLoader,
                     public Wexel::Audio::Plugin::IPresetFileSaver {
 public:
  CTextPresets(CCountingLock& lock, std::string folder) : m_lock(lock), m_folder(std::move(folder)) {}
  // Two patterns on purpose: the dialogs show both, while the default extension for saving comes
  // from the first, "fxp".
  std::string GetPresetFilePatterns() const override { return "*.fxp;*.fxb"; }
  std::string GetPresetFolder() const override { return m_folder; }
  // Notes the lock's state before touching the file, so failed attempts are recorded as well.
  // Returns false when the file can't be opened or doesn't start with a number.
  bool LoadFile(const char* path) override {
    underLock.push_back(m_lock.held > 0);
    std::ifstream in(path);
    return static_cast<bool>(in >> value);
  }
  // Replaces an existing file but creates no folders, so a path in a missing folder returns false.
  // One test uses this to cause a failure.
  bool SaveFile(const char* path) override {
    underLock.push_back(m_lock.held > 0);
    std::ofstream out(path);
    return static_cast<bool>(out << value);
  }
  double value = 0.0;
  // One entry for each attempt to load or save, in order.
  std::vector<bool> underLock;

 private:
  CCountingLock& m_lock;
  std::string m_folder;
};

// Hands out the same object as loader and saver. It is a member, so the pointers are valid as long
// as the plug-in is, and a caller must not delete them.
class CPresetFilesPlugin : public HostSkin::CParamsPlugin {
 public:
  CPresetFilesPlugin(CCountingLock& lock, const std::string& folder) : files(lock, folder) {}
  Wexel::Audio::Plugin::IPresetFileLoader* GetPresetFileLoader() override { return &files; }
  Wexel::Audio::Plugin::IPresetFileSaver* GetPresetFileSaver() override { return &files; }
  CTextPresets files;
};

// Adds a plug-in with preset files and a folder on disk to the linked slot. The base class is
// built first, so the action is already linked when the plug-in arrives.
struct PresetSkin : FileSkin {
  PresetSkin() {
    std::filesystem::create_directories(folder);
    // The property takes the instance over, and `plugin` merely points to it. The pointer must not
    // be used once another value is loaded into the slot.
    plugin = &static_cast<CPresetFilesPlugin&>(
        CSkinObjects::Load(property, std::make_unique<CPresetFilesPlugin>(lock, folder)));
  }
  ~PresetSkin() { std::filesystem::remove_all(root); }
  // The fixture's address goes into the name, so two fixtures alive at once in this process get
  // different folders. `folder` is built from `root` and must stay below it.
  std::string root = (std::filesystem::temp_directory_path() /
                      ("slot-presets-" + std::to_string(reinterpret_cast<std::uintptr_t>(this))))
                         .string();
  std::string folder = root + "/Presets";
  CPresetFilesPlugin* plugin = nullptr;
};

// Saved and loaded back; the dialogs start on the last file while it exists, else in the
// format's folder; the change happens under the GUI lock, the dialogs outside it.
TEST(SlotPresetCommands, SaveAndLoadStartOnTheLastFileWhileItExists) {
  PresetSkin s;
  // 0.25 has an exact binary and a short decimal form, so it comes back from the text file
  // unchanged and can be compared for equality.
  s.plugin->files.value = 0.25;
  s.dialogs.chosen = s.folder + "/Soft.fxp";
  s.action->SavePresetFileAs();
  EXPECT_EQ(s.dialogs.asked.back(), "Save Preset File|*.fxp;*.fxb|*.fxp;*.fxb|fxp|" + s.folder + "/")
      << "extension from the first pattern";
  EXPECT_EQ(s.action->GetLastPresetPath(), s.folder + "/Soft.fxp");

  // Overwritten so that the 0.25 expected below can only come from the file.
  s.plugin->files.value = 0.0;
  s.action->LoadPresetFile();
  EXPECT_EQ(s.dialogs.asked.back(), "Open Preset File|*.fxp;*.fxb|*.fxp;*.fxb|" + s.folder + "/Soft.fxp");
  EXPECT_EQ(s.plugin->files.value, 0.25);
  // One entry for the save and one for the load, both made with the lock held.
  EXPECT_EQ(s.plugin->files.underLock, (std::vector<bool>{true, true}));
  EXPECT_FALSE(s.dialogs.heldInLoop);
  EXPECT_TRUE(s.dialogs.messages.empty());

  // Only the file goes; its folder stays and is the place the next dialog should fall back to.
  std::filesystem::remove(s.folder + "/Soft.fxp");
  s.dialogs.chosen.clear();
  s.action->LoadPresetFile();
  EXPECT_EQ(s.dialogs.asked.back(), "Open Preset File|*.fxp;*.fxb|*.fxp;*.fxb|" + s.folder + "/")
      << "the deleted file: its folder";
  EXPECT_EQ(s.action->GetLastPresetPath(), s.folder + "/Soft.fxp") << "cancelled: kept";
}

TEST(SlotPresetCommands, AFailureIsReportedAndKeepsTheLastFile) {
  PresetSkin s;
  // A successful save first, so there is a last file that the two failures below could wrongly
  // replace.
  s.dialogs.chosen = s.folder + "/Kept.fxp";
  s.action->SavePresetFileAs();
  ASSERT_EQ(s.action->GetLastPresetPath(), s.folder + "/Kept.fxp");
  // This file was never written, so the load fails when it is opened.
  s.dialogs.chosen = s.folder + "/Missing.fxp";
  s.action->LoadPresetFile();
  ASSERT_EQ(s.dialogs.messages.size(), 1u);
  EXPECT_EQ(s.dialogs.messages[0].icon, ISlotDialogs::kError);
  EXPECT_EQ(s.dialogs.messages[0].title, "Error Loading the Preset");
  EXPECT_NE(s.dialogs.messages[0].text.find("Missing.fxp"), std::string::npos);
  // The saver creates no folders, so this save fails as well. The second message is checked by its
  // own title, and the remembered path must still be the first file.
  s.dialogs.chosen = s.root + "/no-such-folder/New.fxp";
  s.action->SavePresetFileAs();
  ASSERT_EQ(s.dialogs.messages.size(), 2u);
  EXPECT_EQ(s.dialogs.messages[1].title, "Error Saving the Preset");
  EXPECT_EQ(s.action->GetLastPresetPath(), s.folder + "/Kept.fxp");
  EXPECT_FALSE(s.dialogs.heldInLoop);
}

TEST(SlotPresetCommands, AnotherPluginForgetsThePresetFileAndTheMenuOffersTheFileItems) {
  PresetSkin s;
  const CSlotMenuItem menu = s.action->BuildMenu();
  // Find returns a pointer into `menu`, so the menu must be kept in a variable for as long as
  // `presets` is used.
  const CSlotMenuItem* presets = menu.Find("Presets");
  ASSERT_NE(presets, nullptr);
  EXPECT_TRUE(presets->enabled) << "no presets, but the file items";
  EXPECT_EQ(presets->Labels(), (std::vector<std::string>{"Load Preset...", "Save Preset As..."}));

  s.dialogs.chosen = s.folder + "/Old.fxp";
  s.action->SavePresetFileAs();
  ASSERT_FALSE(s.action->GetLastPresetPath().empty());
  // An instance of the same class with the same folder: a new instance is enough to forget the
  // path. Its single preset makes the list appear below the file items, after a separator.
  auto next = std::make_unique<CPresetFilesPlugin>(s.lock, s.folder);
  next->list.Add("Init");
  CSkinObjects::Load(s.property, std::move(next));
  EXPECT_EQ(s.action->GetLastPresetPath(), "");
  const CSlotMenuItem after = s.action->BuildMenu();
  EXPECT_EQ(after.Find("Presets")->Labels(),
            (std::vector<std::string>{"Load Preset...", "Save Preset As...", "-", "Init"}));
  // The cancelled dialog is opened only to see where it starts: with no last file, in the preset
  // folder of the new plug-in.
  s.dialogs.chosen.clear();
  s.action->LoadPresetFile();
  EXPECT_EQ(s.dialogs.asked.back(), "Open Preset File|*.fxp;*.fxb|*.fxp;*.fxb|" + s.folder + "/");
}

// A loaded value still loading is watched: the editor opens once the loaded value is in the slot,
// and a slot unlinked meanwhile drops the load.
TEST(SlotFileCommands, AValueStillLoadingOpensItsEditorWhenItsLoadFinishes) {
  ASSERT_TRUE(HostFir::firRegistered);
  FileSkin s;
  // Set only around the load command, because the loader reads it when it is called. The pending
  // load is reset so that the link counts below start from zero.
  loadDelayed = true;
  pendingLoad = {};
  s.dialogs.chosen = "/plugins/Hall.vst3";
  s.action->LoadVST3();
  loadDelayed = false;
  ASSERT_NE(pendingLoad.done, nullptr) << "the handler started the load";
  EXPECT_EQ(s.Text("name"), "Loading...");
  EXPECT_EQ(s.Value("show"), 0.0) << "nothing shown while loading";
  EXPECT_TRUE(s.dialogs.messages.empty());

  // Passed on with Execute and not deleted here: the receiver takes it over.
  auto* loaded = new CBuiltInPluginPropertyValue();
  loaded->SetPluginID(HostFir::CFirPlugin::ClassId);
  pendingLoad.done->Execute(loaded);
  ASSERT_NE(s.action->GetBoundPlugin(), nullptr) << "the loaded value is in the slot";
  EXPECT_EQ(s.Value("show"), 1.0) << "its editor asked for";
  // The link is of no use once the value has arrived, so it must be destroyed by then, and only
  // once.
  EXPECT_EQ(pendingLoad.linksDestroyed, 1);

  // A second load, this time left unfinished. Unlinking has to destroy its link, which raises the
  // count from 1 to 2.
  loadDelayed = true;
  s.action->LoadVST3();
  loadDelayed = false;
  s.action->Unlink();
  EXPECT_EQ(pendingLoad.linksDestroyed, 2) << "unlinked: the load is dropped";
}

}  // namespace
}  // namespace slotFileCommandsTest
