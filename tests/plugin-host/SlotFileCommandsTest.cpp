// The slot's load, remove and editor commands: the loader asked for by the file's extension,
// a new instance for every load, what a load clears, the missing-plug-in report, and no modal
// loop under the GUI lock.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "datamodel/CustomPropertyFileLoader.h"
#include "datamodel/NamedObjectsFactory.h"
#include "plugin-host/LoadAudioPluginAction.h"
#include "tests/plugin-host/FirFixturePlugin.h"
#include "tests/plugin-host/SkinObjectsFixture.h"

namespace {

using namespace Wexel::Audio::PluginHost;
using HostSkin::CAttributes;
using HostSkin::CSkinObjects;
namespace DM = Wexel::DataModel;

class CCountingLock : public Wexel::Core::ILock {
 public:
  void Lock() override { ++held; }
  void Unlock() override { --held; }
  int held = 0;
};

struct CDialogs : ISlotDialogs {
  explicit CDialogs(CCountingLock& lock) : lock(lock) {}
  bool ChooseFile(const std::string& title, const std::string& filter, const std::string& pattern,
                  const std::string& folder, std::string& path) override {
    asked.push_back(title + "|" + filter + "|" + pattern + "|" + folder);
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
  CCountingLock& lock;
  std::string chosen;
  std::vector<std::string> asked;
  std::vector<Message> messages;
  bool heldInLoop = false;
};

// Loads a FIR plug-in value for every file, under the names it was asked for.
class CLoader : public DM::Objects::IDynamicPropertyValueLoader {
 public:
  DM::Objects::IDynamicPropertyValue* LoadValue(const char*) override {
    auto* value = new CBuiltInPluginPropertyValue();
    value->SetPluginID(HostFir::CFirPlugin::ClassId);
    return value;
  }
};

class CLoaders : public Wexel::Runtime::IClonableNamedObjectsFactory {
 public:
  CLoaders(std::vector<std::string>* asked, std::vector<std::string> names)
      : m_asked(asked), m_names(names) {}
  void* CreateObject(const char* name, const char* typeId, Wexel::System::IThreadInvoker*) const override {
    if (std::string(typeId) != DM::Objects::IDynamicPropertyValueLoader::InterfaceId) return nullptr;
    m_asked->push_back(name);
    if (std::find(m_names.begin(), m_names.end(), name) == m_names.end()) return nullptr;
    return static_cast<DM::Objects::IDynamicPropertyValueLoader*>(new CLoader());
  }
  bool DestroyObject(void* object, const char*) const override {
    delete static_cast<DM::Objects::IDynamicPropertyValueLoader*>(object);
    return true;
  }
  Wexel::Containers::IConstValueIterator<const char*>* CreateNamesIterator() const override {
    return nullptr;
  }
  IClonableNamedObjectsFactory* Clone() const override { return new CLoaders(m_asked, m_names); }

 private:
  std::vector<std::string>* m_asked;
  std::vector<std::string> m_names;
};

struct FileSkin {
  explicit FileSkin(std::vector<std::string> loaders = {"vst3_file_loader"})
      : loaderNames(std::move(loaders)) {
    skin.Param("alive", 0, 1, 1);
    skin.Param("dsp.sample_rate", 0, 192000, 48000);
    skin.Param("show");
    skin.String("name");
    custom = &skin.String("custom");
    custom->SetValue("My Reverb");
    CLoaders metadata(&asked, loaderNames);
    property.GetInfoObject().SetMetadataFactory(&metadata);
    action =
        std::make_unique<CLoadAudioPluginAction>(&lock, nullptr,
                                                 CAttributes{{"plugin_property_id", "dsp.input_property0"},
                                                             {"plugin_show_editor_param_id", "show"},
                                                             {"plugin_name_string_id", "name"},
                                                             {"plugin_custom_name_string_id", "custom"}});
    action->SetDialogs(&dialogs);
    action->SetDefaultFolders("/usr/lib/lxvst;/usr/lib/vst", "/usr/lib/vst3");
    EXPECT_TRUE(action->Link(skin));
  }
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
  s.dialogs.chosen = "/plugins/Hall.VST3";
  s.action->LoadVST3();
  EXPECT_EQ(s.dialogs.asked,
            (std::vector<std::string>{"Open VST3 (64-bit)|VST3 Plug-In|*.vst3|/usr/lib/vst3"}));
  EXPECT_EQ(s.asked, (std::vector<std::string>{"vst3_file_loader"}));
  Wexel::Audio::Plugin::IAudioPlugin* first = s.action->GetBoundPlugin();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(s.Text("custom"), "") << "a new plug-in forgets the custom name";
  EXPECT_EQ(s.Text("name"), "FIR");
  EXPECT_EQ(s.Value("show"), 1.0) << "its editor is to be shown";

  const int made = HostFir::CFirPlugin::made;
  s.action->LoadVST3();
  EXPECT_EQ(HostFir::CFirPlugin::made, made + 1) << "the same file again: a new instance";
  EXPECT_NE(s.action->GetBoundPlugin(), nullptr);
  EXPECT_FALSE(s.dialogs.heldInLoop) << "no dialog under the GUI lock";
  EXPECT_EQ(s.lock.held, 0);
}

TEST(SlotFileCommands, PathsThatLoadNothing) {
  const struct {
    const char* path;
    std::vector<std::string> asked;
  } rows[] = {{"/plugins/NoExtension", {}},
              {"/plugins/dotted.dir/file", {}},
              {"/plugins/Odd.dll", {"dll_file_loader", "ANY_file_loader"}},
              {"", {}}};
  for (const auto& row : rows) {
    FileSkin s;
    s.dialogs.chosen = row.path;
    s.action->LoadVST();
    EXPECT_EQ(s.asked, row.asked) << row.path;
    EXPECT_EQ(s.action->GetBoundPlugin(), nullptr) << row.path;
    EXPECT_EQ(s.Text("custom"), "My Reverb") << row.path;
  }
  FileSkin s;
  s.action->LoadVST();
  EXPECT_EQ(s.dialogs.asked,
            (std::vector<std::string>{"Open VST (64-bit)|VST Plug-In|*.dll|/usr/lib/lxvst"}));
}

TEST(SlotFileCommands, MoreInfoOnAMissingPluginAndRemove) {
  FileSkin s;
  CBuiltInPluginPropertyValue missing;
  missing.SetPluginID("{00000000-0000-4000-8000-0000000DEAD0}");
  s.property.SetValue(missing);
  const CSlotMenuItem menu = s.action->BuildMenu();
  ASSERT_EQ(menu.items[0].label, "More Info");
  menu.items[0].command();
  ASSERT_EQ(s.dialogs.messages.size(), 1u);
  EXPECT_EQ(s.dialogs.messages[0].icon, ISlotDialogs::kInformation);
  EXPECT_EQ(s.dialogs.messages[0].title.rfind("Error Loading ", 0), 0u);
  EXPECT_EQ(s.dialogs.messages[0].text.rfind("Could not load the following plug-in:\n", 0), 0u);
  EXPECT_EQ(s.Value("show"), 0.0);

  menu.Find("Remove Plug-in")->command();
  EXPECT_EQ(s.Text("name"), "No Plug-in");
  EXPECT_EQ(s.Text("custom"), "");
  EXPECT_EQ(s.lock.held, 0);
}

}  // namespace
