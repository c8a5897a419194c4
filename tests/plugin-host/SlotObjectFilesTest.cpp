// A slot's object files: "Save As..." and the "Select" menu in the slot's menu, the directory
// menu shared by the slots that list the same files, and a chosen file loaded into the slot.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "appengine/skinui/actions/GuiActionServices.h"
#include "datamodel/CustomPropertyFileLoader.h"
#include "plugin-host/slot/LoadAudioPluginAction.h"
#include "tests/plugin-host/SkinObjectsFixture.h"

namespace {

namespace fs = std::filesystem;
using namespace Wexel::Audio::PluginHost;
using HostSkin::CParamsPlugin;
using HostSkin::CSkinObjects;
using Labels = std::vector<std::string>;
using Wexel::AppEngine::GUIActions::CFileDialogRequest;

// Dialogs answered from the test: the next file chosen, the message boxes shown.
class CServices : public Wexel::AppEngine::GUIActions::IGuiActionServices {
 public:
  // SetGuiActionServices returns the services installed before; they are kept here so the
  // destructor can put them back, and no pointer to this object stays installed once a test ends.
  CServices() : m_previous(Wexel::AppEngine::GUIActions::SetGuiActionServices(this)) {}
  ~CServices() override { Wexel::AppEngine::GUIActions::SetGuiActionServices(m_previous); }
  bool RunFileDialog(const CFileDialogRequest& request, std::string& path) override {
    requests.push_back(request);
    // An empty choice plays the cancelled dialog: path is emptied and the call returns false. A
    // test sets choice before it runs the menu command.
    path = choice;
    return !path.empty();
  }
  bool RunFolderDialog(const std::string&, std::string&) override { return false; }
  int ShowMessageBox(const Wexel::GUI::MessageBoxRequest& request) override {
    boxes.emplace_back(request.text);
    return 0;
  }
  bool OpenWithDefaultProgram(const std::string&) override { return false; }
  bool StartProgram(const std::string&, const std::string&) override { return false; }
  Wexel::System::IClipboard& GetClipboard() override { return clipboard; }

  std::string choice;
  std::vector<CFileDialogRequest> requests;
  std::vector<std::string> boxes;
  Wexel::System::CInProcessClipboardBackend backend;
  // Built on backend, so backend has to be declared above it; members are constructed in
  // declaration order.
  Wexel::System::CClipboard clipboard{backend};

 private:
  Wexel::AppEngine::GUIActions::IGuiActionServices* m_previous;
};

// A skin object that reads and writes files of its own; a read puts a new plug-in in the slot.
class CSlotFileObject : public Wexel::DataModel::IFileLoader, public Wexel::DataModel::IFileSaver {
 public:
  explicit CSlotFileObject(HostSkin::CCaptureCustomProperty& slot) : m_slot(slot) {}
  // The path is recorded before readable is looked at, so a refused read still counts in loads. On
  // refusal the slot is untouched and loaded keeps the plug-in of the last good read.
  bool LoadFile(const char* path) override {
    loads.emplace_back(path);
    if (!readable) return false;
    // The slot's property is handed the plug-in through a unique_ptr; loaded is only a plain
    // pointer for comparing identities.
    loaded = &CSkinObjects::Load(m_slot, std::make_unique<CParamsPlugin>());
    return true;
  }
  bool SaveFile(const char* path) override {
    saves.emplace_back(path);
    return true;
  }
  bool readable = true;
  CParamsPlugin* loaded = nullptr;
  std::vector<std::string> loads, saves;

 private:
  HostSkin::CCaptureCustomProperty& m_slot;
};

class SlotObjectFiles : public testing::Test {
 protected:
  // Everything a slot names by id is registered here, before a test can call Slot(), because Link
  // looks the ids up and fails on an unknown one.
  SlotObjectFiles() {
    // The process id and the test name keep the folders of parallel test processes apart, as each
    // destructor removes its whole tree.
    root = fs::path(testing::TempDir()) / ("slotfiles_" + std::to_string(::getpid()) + "_" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(root / "empty");
    // Two files match the default "*.slot" and one does not, so a listing shows whether the type
    // filter ran. The folder "empty" gets no file at all.
    for (const char* name : {"a.slot", "b.slot", "notes.txt"}) std::ofstream(root / name) << "x";
    skin.Param("alive", 0, 1, 1);
    skin.Param("dsp.sample_rate", 0, 192000, 44100);
    for (const char* id : {"c0", "c1"}) skin.Param(id);
    Wexel::Runtime::CDynamicObject& object = skin.Object("slotfile");
    // One object serves both interfaces, each under its own id, so loads and saves end up in the
    // same recorder.
    object.AddPart<Wexel::DataModel::IFileLoader>(&file, 0, Wexel::DataModel::IFileLoader::InterfaceId);
    object.AddPart<Wexel::DataModel::IFileSaver>(&file, 0, Wexel::DataModel::IFileSaver::InterfaceId);
  }
  ~SlotObjectFiles() override { fs::remove_all(root); }

  // A slot with the object files over folder (relative to the root) and types.
  std::unique_ptr<CLoadAudioPluginAction> Slot(const std::string& folder = "", const char* types = "*.slot",
                                               bool declared = true) {
    // With declared false only load_save_default_path is left of the load_save_ attributes, which
    // must not be enough to give the slot object files.
    Wexel::Containers::CNamedAttributes attributes;
    attributes.SetAttribute("plugin_property_id", "dsp.input_property1");
    attributes.SetAttribute("plugin_show_editor_param_id", "show");
    attributes.SetAttribute("param_mapping_property_id", "mapping");
    attributes.SetAttribute("mapping_parameters_ids", "c0;c1");
    attributes.SetAttribute("load_save_default_path", root.c_str());
    if (declared) {
      attributes.SetAttribute("load_save_object_id", "slotfile");
      // For an empty folder, root / "" ends in a separator. The key expected in the first test has
      // none, so the path is normalised on its way into the key.
      attributes.SetAttribute("load_save_directories", (root / folder).c_str());
      attributes.SetAttribute("load_save_file_types", types);
      attributes.SetAttribute("load_save_root_path", root.c_str());
    }
    auto action = std::make_unique<CLoadAudioPluginAction>(nullptr, nullptr, attributes);
    // EXPECT rather than ASSERT, since a fatal assertion needs a function returning void.
    EXPECT_TRUE(action->Link(skin));
    return action;
  }
  // The result refers into the menu passed in, so that menu must outlive it: either a named
  // variable, or a temporary used within the same full expression. If the entry is missing, the
  // test fails and a static empty item keeps the reference valid.
  static const CSlotMenuItem& Select(const CSlotMenuItem& menu) {
    const CSlotMenuItem* select = menu.Find("Select");
    EXPECT_NE(select, nullptr);
    static const CSlotMenuItem none;
    return select ? *select : none;
  }
  // The cast throws std::bad_cast unless the mapping property holds a table, so a test stores one
  // before calling this.
  const CParamsMappingTable& Table() { return dynamic_cast<const CParamsMappingTable&>(mapping.GetValue()); }

  fs::path root;
  CServices services;
  CSkinObjects skin;
  // This initialiser uses skin, and file below uses property, so the declaration order of these
  // members matters.
  HostSkin::CCaptureCustomProperty& property = skin.Property("dsp.input_property1");
  HostSkin::CCaptureCustomProperty& mapping = skin.Property("mapping");
  HostSkin::CCaptureParam& showEditor = skin.Param("show", 0, 1, 0);
  CSlotFileObject file{property};
};

TEST_F(SlotObjectFiles, MenuWithAndWithoutTheDeclaration) {
  auto plain = Slot("", "*.slot", false);
  EXPECT_EQ(plain->GetObjectSaveAction(), nullptr) << "other load_save_ attributes declare nothing";
  EXPECT_EQ(plain->GetDirectoryMenu(), nullptr);
  auto action = Slot();
  ASSERT_NE(action->GetObjectLoadAction(), nullptr);
  EXPECT_EQ(action->GetDirectoryMenuKey(),
            "directories=[" + root.string() + "]-filetypes=[.slot]-root_path=[" + root.string() + "]");

  const CSlotMenuItem empty = action->BuildMenu();
  EXPECT_EQ(empty.Labels(),
            (Labels{"Select", "Load VST...", "Load VST3...", "Paste", "Paste with Map", "-", "Track Undo"}));
  const CSlotMenuItem& select = Select(empty);
  EXPECT_EQ(select.kind, CSlotMenuItem::kSharedMenu);
  EXPECT_TRUE(select.enabled);
  // The entry points at the shared menu itself and not at a copy, which is what lets several slots
  // show the same one.
  ASSERT_EQ(select.menu, &action->GetDirectoryMenu()->menu);
  EXPECT_EQ(select.menu->GetItemCount(), 3) << "the folder, a and b, not the text file";
  // The builder counts files only, while the menu also counts its folder line. File entry n is
  // therefore menu item n + 1 in this flat listing.
  EXPECT_EQ(action->GetDirectoryMenu()->builder.GetEntries().size(), 2u);

  // Both actions are linked to this same property, so one load serves the two menus compared
  // below.
  CSkinObjects::Load(property, std::make_unique<CParamsPlugin>());
  const Labels loaded = action->BuildMenu().Labels();
  const Labels plainLoaded = plain->BuildMenu().Labels();
  // Only the first nine labels are pinned; what follows "Select" is left open.
  EXPECT_EQ(Labels(loaded.begin(), loaded.begin() + 9),
            (Labels{"Show Editor", "Bypass", "Presets", "Cut", "Copy", "Save As...", "Center Editor", "-",
                    "Select"}));
  EXPECT_EQ(std::count(plainLoaded.begin(), plainLoaded.end(), "Save As..."), 0);
  EXPECT_EQ(std::count(plainLoaded.begin(), plainLoaded.end(), "Select"), 0);

  // A folder without a file greys the submenu.
  auto none = Slot("empty");
  // Select() finds the entry here too, so the submenu stays in the menu and is merely disabled.
  EXPECT_FALSE(Select(none->BuildMenu()).enabled);
}

TEST_F(SlotObjectFiles, SlotsListingTheSameFilesShareOneMenuUntilTheLastGoes) {
  auto first = Slot();
  auto second = Slot();
  // Same folder but another type list, hence another key and a menu of its own: the folder line,
  // a, b and notes.txt make the four items expected below.
  auto other = Slot("", "*.slot;*.txt");
  // Copied, because the key is still needed after both slots that produced it are gone.
  const std::string key = first->GetDirectoryMenuKey();
  ASSERT_NE(first->GetDirectoryMenu(), nullptr);
  EXPECT_EQ(first->GetDirectoryMenu(), second->GetDirectoryMenu());
  EXPECT_NE(first->GetDirectoryMenu(), other->GetDirectoryMenu());
  EXPECT_EQ(Select(other->BuildMenu()).menu->GetItemCount(), 4);

  first.reset();
  EXPECT_TRUE(SharedDirectoryMenus::Process().Contains(key));
  EXPECT_EQ(Select(second->BuildMenu()).menu->GetItemCount(), 3) << "still listed for the other slot";
  second.reset();
  // The entry leaves the registry with its last user, while the one for the other type list is
  // unaffected.
  EXPECT_FALSE(SharedDirectoryMenus::Process().Contains(key));
  EXPECT_TRUE(SharedDirectoryMenus::Process().Contains(other->GetDirectoryMenuKey()));
  auto again = Slot();
  EXPECT_TRUE(SharedDirectoryMenus::Process().Contains(key)) << "made anew";
}

TEST_F(SlotObjectFiles, ChoosingAFileLoadsItIntoTheSlotAndShowsItsEditor) {
  auto action = Slot();
  CSkinObjects::Load(property, std::make_unique<CParamsPlugin>());
  CParamsMappingTable table;
  table.SetCount(2);
  // The first number of a pair tells the slots apart: 1 belongs to the slot under test, 4 to a
  // different one. After the load only the pair with 4 may remain.
  table.GetAt(0).pairs = {{1, 0, 0.0, 1.0}, {4, 0, 0.0, 1.0}};
  mapping.SetValue(table);
  {
    // The slot listens to the shared menu for as long as this built menu lives, so the choice has
    // to happen inside the block.
    const CSlotMenuItem menu = action->BuildMenu();
    auto& shown = dynamic_cast<Wexel::GUI::CMenuBase&>(*Select(menu).menu);
    // Item 0 is the folder, 1 is a.slot and 2 is b.slot.
    EXPECT_EQ(shown.Choose(2), 2) << "after the folder and a";
  }
  ASSERT_EQ(file.loads, (Labels{(root / "b.slot").string()})) << "the root's relative path resolved";
  // The bound plug-in must be the one LoadFile created, not the one put in the slot at the start.
  EXPECT_EQ(action->GetBoundPlugin(), file.loaded);
  EXPECT_EQ(Table().GetAt(0).pairs, (std::vector<CParamsMappingTable::PluginParamIndex>{{4, 0, 0.0, 1.0}}))
      << "this slot's assignments go, the others' stay";
  EXPECT_EQ(showEditor.GetValue(), 1.0);

  // Once the menu is gone the slot no longer hears the shared menu.
  action->GetDirectoryMenu()->builder.Select(0);
  // The builder's selection was triggered directly with no built menu alive, so the count stays at
  // the single load from before.
  EXPECT_EQ(file.loads.size(), 1u);

  // A file that does not load is reported and leaves the slot, its mapping and its editor alone.
  table.GetAt(1).pairs = {{1, 0, 0.0, 1.0}};
  mapping.SetValue(table);
  // The successful load left this at 1; without the reset, an editor wrongly shown after the
  // failure would go unnoticed.
  showEditor.SetValue(0.0);
  file.readable = false;
  CParamsPlugin* before = file.loaded;
  {
    const CSlotMenuItem menu = action->BuildMenu();
    dynamic_cast<Wexel::GUI::CMenuBase&>(*Select(menu).menu).Choose(2);
  }
  // The second attempt did reach the object, which shows that the unchanged slot comes from the
  // failed read and not from a choice that was never delivered.
  EXPECT_EQ(file.loads.size(), 2u);
  EXPECT_EQ(services.boxes, (Labels{"Could not load data from file."}));
  EXPECT_EQ(action->GetBoundPlugin(), before);
  EXPECT_EQ(Table().GetAt(1).pairs.size(), 1u);
  EXPECT_EQ(showEditor.GetValue(), 0.0);
}

TEST_F(SlotObjectFiles, SaveAsRunsTheObjectSaveDialog) {
  auto action = Slot();
  // "Save As..." is looked up without a null check below, and the slot offers it once a plug-in is
  // loaded.
  CSkinObjects::Load(property, std::make_unique<CParamsPlugin>());
  services.choice = (root / "c.slot").string();
  // The temporary menu lives until the end of this statement, long enough for its command to run.
  action->BuildMenu().Find("Save As...")->command();
  ASSERT_EQ(services.requests.size(), 1u);
  EXPECT_TRUE(services.requests[0].save);
  // Without a dot, unlike the ".slot" in the directory menu's key, though both come from "*.slot".
  EXPECT_EQ(services.requests[0].defaultExtension, "slot");
  EXPECT_EQ(services.requests[0].initialDirectory, root.string());
  EXPECT_EQ(file.saves, (Labels{(root / "c.slot").string()}));

  services.choice.clear();
  // The dialog did run again, but its false result must keep SaveFile from being called.
  action->BuildMenu().Find("Save As...")->command();
  EXPECT_EQ(file.saves.size(), 1u) << "cancelled";
}

TEST_F(SlotObjectFiles, AMissingObjectFailsTheLink) {
  Wexel::Containers::CNamedAttributes attributes;
  attributes.SetAttribute("plugin_property_id", "dsp.input_property1");
  attributes.SetAttribute("load_save_object_id", "nothing");
  HostSkin::CErrors log;
  // Built by hand because Slot() expects Link to succeed. The log has to be set before Link, which
  // is where the message is written.
  CLoadAudioPluginAction action(nullptr, nullptr, attributes);
  action.SetMessageLog(&log);
  EXPECT_FALSE(action.Link(skin));
  EXPECT_NE(
      std::find(log.lines.begin(), log.lines.end(), "nothing: Unknown identifier (object does not exist)."),
      log.lines.end());
  EXPECT_FALSE(action.BuildMenu().Labels().empty()) << "the rest of the slot works";
}

}  // namespace
