// The VST2 plug-in slot's value on copies of our fixture modules in a folder tree of its own:
// the plug-in folders, skin states saved and restored, modules found again after a move, a
// missing module's state kept, refused relocations, the relocation record and the loader.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <string>

#include "appengine/document/SkinModelSharing.h"
#include "core/Clipboard.h"
#include "plugin-host/AudioPluginWrapper.h"
#include "plugin-host/slot/LoadAudioPluginAction.h"
#include "plugin-host/vst2/Registrations.h"
#include "plugin-host/vst2/VSTPluginPropertyLoader.h"
#include "serialization/MemDataObject.h"
#include "serialization/XmlDataObject.h"
#include "tests/core/RegistryTableCheck.h"
#include "tests/datamodel/PersistencySupport.h"
#include "tests/plugin-host/SkinObjectsFixture.h"

namespace {

namespace fs = std::filesystem;
using namespace Wexel::Audio;
using namespace Wexel::Vst2;
using VSTHost::CVSTPluginPropertyValue;
using Wexel::Serialization::CMemDataObject;

// Identifier the "programs" fixture module reports. The tests compare it with the saved "pluginID"
// item and build the key of the plug-in's nested state from it.
const VstInt32 kProgramsId = FourCharCode('F', 'x', 'P', 'r');

// Each test gets a fresh tree with its own module copies, so renaming, deleting or linking files
// never touches the modules in FIXTURE_DIR. Two folders, a and b, are plug-in folders; "outside"
// deliberately is not.
class VST2PluginValueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/vst2-value-XXXXXX";
    root = mkdtemp(pattern);
    a = root + "/a";
    b = root + "/b";
    fs::create_directories(a + "/FX");
    fs::create_directories(b + "/deep");
    fs::create_directories(root + "/outside");
    module = a + "/FX/fixture-programs.so";
    Copy("programs", module);
    // The empty entry between the two semicolons is deliberate: the folder list has to skip it and
    // still give exactly a and b, in that order.
    preferences.AddText("vst_plugins_paths", (a + ";;" + b).c_str());
  }
  // remove_all deletes a symbolic link itself and does not follow it, so the link one test makes
  // needs no special care.
  void TearDown() override { fs::remove_all(root); }

  // The target is a full file name, not a folder, because tests store a fixture under another name
  // to stage renamed modules and decoys.
  static void Copy(const char* kind, const std::string& to) {
    fs::copy_file(std::string(FIXTURE_DIR) + "/fixture-" + kind + ".so", to,
                  fs::copy_options::overwrite_existing);
  }
  // Gives a value connected to the fixture's preferences, the state in which it knows a and b. The
  // preferences are a fixture member and so outlive the values a test body creates.
  std::unique_ptr<CVSTPluginPropertyValue> Connected() {
    auto value = std::make_unique<CVSTPluginPropertyValue>();
    value->ConnectObjects(&preferences);
    return value;
  }
  // Asks the plug-in through its own AEffect callback instead of trusting what the value reports.
  // There is no null check, so a test that may end without a plug-in asserts GetAdapter() first.
  static float Param(CVSTPluginPropertyValue& value, int index) {
    AEffect* effect = value.GetAdapter()->GetEffect();
    return effect->getParameter(effect, index);
  }
  static void SetParam(CVSTPluginPropertyValue& value, int index, float v) {
    AEffect* effect = value.GetAdapter()->GetEffect();
    effect->setParameter(effect, index, v);
  }
  // A state of the fixture module with parameters 0.1, 0.2, 0.3.
  void SavedState(CMemDataObject& state, const std::string& at) {
    // A failed ASSERT leaves only this helper, not the calling test, which would then go on with
    // an empty state. The macro also requires the function to return void.
    auto value = Connected();
    ASSERT_TRUE(value->LoadPlugin(at.c_str(), 0));
    // The three values differ from each other and from zero, so a parameter that was skipped or
    // swapped on the way shows up in the comparison.
    for (int i = 0; i < 3; ++i) SetParam(*value, i, 0.1f * float(i + 1));
    EXPECT_TRUE(value->SerializeTo(state));
  }
  // ReadString hands over an array that the caller frees with delete[]. An absent key gives a
  // marker text, so a comparison fails readably instead of reading through a null pointer.
  static std::string Text(const CMemDataObject& state, const char* key) {
    char* text = nullptr;
    if (!state.ReadString(key, text)) return "<missing>";
    std::string result(text);
    delete[] text;
    return result;
  }

  std::string root, a, b, module;
  DataModelTest::CTestMetadata preferences;
};

}  // namespace

TEST_F(VST2PluginValueTest, PluginFoldersComeFromThePreference) {
  auto value = Connected();
  auto folders = value->GetFolders();
  ASSERT_EQ(folders.GetCount(), 2);
  EXPECT_EQ(std::string(folders.GetAt(0)), a);
  EXPECT_EQ(std::string(folders.GetAt(1)), b);

  // This metadata has only the older, singular key, so the list must come from it. Neither folder
  // is created here: the list is taken from the text as it stands.
  DataModelTest::CTestMetadata older;
  older.AddText("vst_plugins_path", "/a;;/b");
  CVSTPluginPropertyValue fromOlder;
  fromOlder.ConnectObjects(&older);
  folders = fromOlder.GetFolders();
  ASSERT_EQ(folders.GetCount(), 2);
  EXPECT_STREQ(folders.GetAt(1), "/b");

  // With no metadata connected the built-in list applies. It starts in the user's home and ends
  // with the system folder, so the test needs HOME to be set: a std::string cannot be built from a
  // null pointer.
  CVSTPluginPropertyValue unconnected;
  folders = unconnected.GetFolders();
  ASSERT_GE(folders.GetCount(), 4);
  EXPECT_STREQ(folders.GetAt(folders.GetCount() - 1), "/usr/lib/lxvst");
  EXPECT_EQ(std::string(folders.GetAt(0)), std::string(getenv("HOME")) + "/.vst");
  // Connecting null undoes the earlier connection: the count is that of the unconnected value
  // again, not the two folders of the older preference.
  fromOlder.ConnectObjects(nullptr);
  EXPECT_EQ(fromOlder.GetFolders().GetCount(), folders.GetCount());
}

// The path is saved relative and without extension, so "FX/fixture-programs" has to become a +
// "/FX/fixture-programs.so" again when the state is read.
TEST_F(VST2PluginValueTest, SkinStateRoundTripsWithRelativePath) {
  CMemDataObject state;
  SavedState(state, module);
  EXPECT_EQ(Text(state, "type"), "vst");
  EXPECT_EQ(Text(state, "path"), "FX/fixture-programs") << "relative to the first folder, no extension";
  EXPECT_EQ(Text(state, "pluginName"), "fixture-programs");
  std::int32_t id = 0;
  bool saved = false;
  EXPECT_TRUE(state.ReadInt("pluginID", id) && id == kProgramsId);
  EXPECT_TRUE(state.ReadBool("savedState", saved) && saved);
  // The plug-in's own state is nested under "plugin" followed by its identifier in decimal. The
  // unsigned cast matters for identifiers with the top bit set, which would otherwise put a minus
  // sign in the key.
  EXPECT_TRUE(state.HasItem(("plugin" + std::to_string(std::uint32_t(kProgramsId))).c_str()));

  // The same state is read once directly and once after a trip through XML text, so a number or
  // flag that only survives in memory would be noticed.
  for (bool throughXml : {false, true}) {
    SCOPED_TRACE(throughXml ? "xml" : "memory");
    auto value = Connected();
    bool ok = false;
    if (throughXml) {
      Wexel::Serialization::CXmlDataObject xml("State");
      state.WriteItemsTo(xml);
      char* text = nullptr;
      ASSERT_TRUE(xml.SaveToString(text));
      // A second object parses the text, so nothing but the text itself can carry the values
      // across.
      Wexel::Serialization::CXmlDataObject parsed("State");
      ASSERT_TRUE(parsed.Parse(text));
      delete[] text;
      ok = value->DeSerializeFrom(parsed);
    } else {
      ok = value->DeSerializeFrom(state);
    }
    EXPECT_TRUE(ok);
    ASSERT_NE(value->GetAdapter(), nullptr);
    EXPECT_EQ(value->GetPath(), module);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(Param(*value, i), 0.1f * float(i + 1));
  }

  // Oversampled on reading: the plug-in is held behind the wrapper with its state.
  CMemDataObject oversampled;
  // WriteItemsTo copies the items into the new object, so adding the ratio leaves the original
  // state as it was.
  state.WriteItemsTo(oversampled);
  oversampled.WriteDouble("oversamplingRatio", 2.0);
  auto value = Connected();
  EXPECT_TRUE(value->DeSerializeFrom(oversampled));
  // The held plug-in is now the oversampling wrapper, while GetAdapter() still reaches the VST2
  // plug-in inside it. That is why Param works the same with and without oversampling.
  EXPECT_NE(dynamic_cast<PluginHost::CAudioPluginWrapper*>(value->GetHeldPlugin()), nullptr);
  EXPECT_FLOAT_EQ(Param(*value, 2), 0.3f);
}

// LoadPlugin takes a module from anywhere, as SavedState shows by loading this one. Reading a
// state is stricter: a path stored in a document loads a module only if it lies in a plug-in
// folder.
TEST_F(VST2PluginValueTest, ModulesOutsideThePluginFoldersAreNotLoadedFromStates) {
  const std::string outside = root + "/outside/fixture-programs.so";
  Copy("programs", outside);
  CMemDataObject state;
  SavedState(state, outside);
  EXPECT_EQ(Text(state, "path"), root + "/outside/fixture-programs") << "absolute when no folder holds it";

  auto value = Connected();
  value->DeSerializeFrom(state);
  EXPECT_EQ(value->GetPlugin(), nullptr);
  // The refused path is still remembered in full, with its extension put back, and the plug-in's
  // state is kept beside it.
  EXPECT_EQ(value->GetPath(), outside);
  ASSERT_NE(value->GetPendingState(), nullptr) << "the state waits";
  // A link inside a plug-in folder that leads outside is outside too.
  fs::create_symlink(outside, b + "/link.so");
  // The link's own name lies in b, so comparing the text of the path would accept it; the link has
  // to be resolved first.
  EXPECT_FALSE(value->IsInsideFolders(b + "/link.so"));
  EXPECT_TRUE(value->IsInsideFolders(module));
  // This text starts with folder a, but the first ".." leads from a/FX to a and the second to the
  // root, so the path ends in root/outside.
  EXPECT_FALSE(value->IsInsideFolders(a + "/FX/../../outside/fixture-programs.so"));
}

TEST_F(VST2PluginValueTest, MovedModulesAreFoundByNameThenByPrefix) {
  CMemDataObject state;
  SavedState(state, module);

  // The saved path begins in the first folder, so the module is now both in another folder and in
  // a subfolder the state does not mention. The search has to descend and look past the first
  // folder.
  fs::rename(module, b + "/deep/fixture-programs.so");
  auto byName = Connected();
  EXPECT_TRUE(byName->DeSerializeFrom(state));
  EXPECT_EQ(byName->GetPath(), b + "/deep/fixture-programs.so");
  ASSERT_NE(byName->GetAdapter(), nullptr);
  EXPECT_FLOAT_EQ(Param(*byName, 1), 0.2f);
  std::string cached;
  // The record maps the saved relative path, with its extension, to the place where the module was
  // found. It is reached through a function and not through the value, so it still holds this
  // entry when the next value reads the same state.
  EXPECT_TRUE(VSTHost::VSTRelocationCache().Find("FX/fixture-programs.so", cached));
  EXPECT_EQ(cached, b + "/deep/fixture-programs.so");
  // The value lets go of its plug-in before the module file is renamed again.
  byName.reset();

  // Renamed: a name with a long enough common prefix and the saved plug-in inside; a decoy
  // with the prefix but another plug-in is passed over.
  fs::rename(b + "/deep/fixture-programs.so", b + "/deep/fixture-programs-v2.so");
  // The decoy shares the 12 characters "fixture-prog" with the missing name, more than the 8
  // required, so the name alone would accept it. It is the identifier of the plug-in inside that
  // rules it out.
  Copy("chunk", a + "/fixture-progZZ.so");
  VSTHost::CVSTPluginFileChecker checker("FX/fixture-programs.so", kProgramsId);
  // "fixture-programs" has 16 characters without folder and extension; the threshold is half of
  // that.
  EXPECT_EQ(checker.GetThreshold(), 8u);
  EXPECT_FALSE(checker.IsMatch(a.c_str(), "fixture-progZZ.so"));
  EXPECT_FALSE(checker.IsMatch(a.c_str(), "fixture-p.so"))
      << "the prefix is long enough, but no module is there";
  // The record still names deep/fixture-programs.so, which no longer exists after the second
  // rename. A stale entry must not end the search: the module is found by its 16 shared characters
  // and its identifier.
  auto byPrefix = Connected();
  EXPECT_TRUE(byPrefix->DeSerializeFrom(state));
  EXPECT_EQ(byPrefix->GetPath(), b + "/deep/fixture-programs-v2.so");
  ASSERT_NE(byPrefix->GetAdapter(), nullptr);
  EXPECT_EQ(byPrefix->GetAdapter()->GetEffect()->uniqueID, kProgramsId);
}

// Covers a document opened where the plug-in is not installed: saving it again must not lose the
// plug-in's settings.
TEST_F(VST2PluginValueTest, MissingModuleKeepsItsStateAndWritesItBack) {
  CMemDataObject state;
  SavedState(state, module);
  fs::remove(module);
  auto value = Connected();
  EXPECT_TRUE(value->DeSerializeFrom(state)) << "a missing module is no error here";
  EXPECT_EQ(value->GetPlugin(), nullptr);
  ASSERT_NE(value->GetPendingState(), nullptr);
  std::string name;
  // There is no module to ask, so the name has to come from what the state left in the value.
  value->GetPluginName(name);
  EXPECT_EQ(name, "fixture-programs");

  CMemDataObject again;
  // Nothing is loaded, so what is written comes from the pending state. "savedState" stays true
  // and the path is again the relative one.
  EXPECT_TRUE(value->SerializeTo(again));
  bool saved = false;
  EXPECT_TRUE(again.ReadBool("savedState", saved) && saved);
  EXPECT_EQ(Text(again, "path"), "FX/fixture-programs");
  // ReadObject passes the nested object's stream to this reader. It returns true only if both the
  // first and the last parameter are there; p[1] is not read and stays 0.
  struct CValues : Wexel::Serialization::IDeSerialize {
    bool DeSerializeFrom(const Wexel::Serialization::IReadDataStream& s) override {
      return s.ReadDouble("p0", p[0]) && s.ReadDouble("p2", p[2]);
    }
    double p[3] = {};
  } values;
  ASSERT_TRUE(again.ReadObject(("plugin" + std::to_string(std::uint32_t(kProgramsId))).c_str(), values));
  EXPECT_FLOAT_EQ(float(values.p[2]), 0.3f);

  // The module is back: the kept state reaches the plug-in.
  Copy("programs", module);
  // This reads the state written while the module was missing, not the first one, so it proves
  // that the kept items were complete enough to restore the plug-in.
  auto restored = Connected();
  EXPECT_TRUE(restored->DeSerializeFrom(again));
  ASSERT_NE(restored->GetAdapter(), nullptr);
  EXPECT_FLOAT_EQ(Param(*restored, 0), 0.1f);
}

TEST_F(VST2PluginValueTest, OlderWritersStateKeyAndRelocation) {
  CMemDataObject state;
  SavedState(state, module);
  // An older writer kept the plug-in's state under "plugin".
  CMemDataObject older;
  state.WriteItemsTo(older);
  const std::string key = "plugin" + std::to_string(std::uint32_t(kProgramsId));
  // Takes the nested items out of the stream so they can be written under another key. The cast to
  // a reference throws for a stream of another type; it holds here because the state being read is
  // in memory.
  struct CCopy : Wexel::Serialization::IDeSerialize {
    bool DeSerializeFrom(const Wexel::Serialization::IReadDataStream& s) override {
      auto& from = dynamic_cast<const CMemDataObject&>(s);
      from.WriteItemsTo(items);
      return true;
    }
    CMemDataObject items;
  } copy;
  ASSERT_TRUE(state.ReadObject(key.c_str(), copy));
  // With the newer key left in place the value could be read from there, and the test would say
  // nothing about the older key.
  older.RemoveItem(key.c_str());
  older.WriteObject("plugin", Wexel::Serialization::CMemDataObjectWriter(copy.items));
  auto value = Connected();
  EXPECT_TRUE(value->DeSerializeFrom(older));
  ASSERT_NE(value->GetAdapter(), nullptr);
  EXPECT_FLOAT_EQ(Param(*value, 2), 0.3f);

  // Relocation keeps only a module that holds the same plug-in.
  const std::string other = b + "/other.so", same = b + "/same.so";
  Copy("chunk", other);
  Copy("programs", same);
  // The file is a working module but holds another plug-in. The refusal must leave the loaded
  // plug-in in place, hence the checks of the path and of parameter 2, still 0.3.
  EXPECT_FALSE(value->Relocate(other.c_str()));
  EXPECT_EQ(value->GetPath(), module);
  EXPECT_FLOAT_EQ(Param(*value, 2), 0.3f);
  EXPECT_TRUE(value->Relocate(same.c_str()));
  EXPECT_EQ(value->GetPath(), same);
  EXPECT_FALSE(value->Relocate((root + "/none.so").c_str()));
}

// Answers the file dialogs with the paths queued, in order; cancels when none is left.
struct CQueuedDialogs : PluginHost::ISlotDialogs {
  // The request is recorded before the queue is looked at, so a cancelled dialog counts in asked
  // as well. On cancel the path is left unchanged.
  bool ChooseFile(const std::string& title, const std::string& filter, const std::string& pattern,
                  const std::string& initial, std::string& path) override {
    asked.push_back(title + "|" + filter + "|" + pattern + "|" + initial);
    if (paths.empty()) return false;
    path = paths.front();
    paths.pop_front();
    return true;
  }
  void ShowMessage(Icon icon, const std::string& title, const std::string& text) override {
    messages.push_back((icon == kError ? "error|" : "other|") + title + "|" + text);
  }
  std::deque<std::string> paths;
  std::vector<std::string> asked, messages;
};

// A slot whose VST2 module went missing is pointed at it again from its menu: a module of another
// plug-in brings the error box and the dialog back, the right one loads the plug-in into the slot.
TEST_F(VST2PluginValueTest, TheSlotRelocatesAMissingPluginFromItsMenu) {
  CMemDataObject state;
  SavedState(state, module);
  fs::remove(module);
  auto missing = Connected();
  ASSERT_TRUE(missing->DeSerializeFrom(state));
  ASSERT_EQ(missing->GetAdapter(), nullptr);
  ASSERT_NE(missing->GetPath().find("fixture-programs.so"), std::string::npos);

  HostSkin::CSkinObjects skin;
  skin.Param("alive", 0, 1, 1);
  skin.Param("dsp.sample_rate", 0, 192000, 48000);
  // The property's name equals the "plugin_property_id" attribute given to the action, which is
  // how the action finds the slot's value in the skin.
  auto& property = skin.Property("dsp.input_property0");
  PluginHost::CLoadAudioPluginAction action(
      nullptr, nullptr, HostSkin::CAttributes{{"plugin_property_id", "dsp.input_property0"}});
  CQueuedDialogs dialogs;
  action.SetDialogs(&dialogs);
  // This folder comes back as the last part of the recorded dialog request, where the file dialog
  // starts.
  action.SetDefaultFolders(b, "");
  ASSERT_TRUE(action.Link(skin));
  property.SetValue(*missing);
  ASSERT_EQ(action.GetBoundPlugin(), nullptr);
  action.BuildMenu().Find("More Info")->command();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_NE(dialogs.messages[0].find("Could not load the following plug-in:\n" + missing->GetPath() + "\n"),
            std::string::npos)
      << "a VST2 plug-in is named by its module: " << dialogs.messages[0];
  // Cleared so that the later count of one message covers the relocation alone.
  dialogs.messages.clear();

  const std::string other = b + "/other.so", same = b + "/deep/same.so";
  Copy("chunk", other);
  Copy("programs", same);
  // The wrong module comes first and the right one second, so one command must give two dialogs
  // and a single error box.
  dialogs.paths = {other, same};
  // Kept in a variable because Find returns a pointer into the menu. A temporary would be gone
  // after the statement, while the pointer is used in the ones that follow.
  const PluginHost::CSlotMenuItem menu = action.BuildMenu();
  const PluginHost::CSlotMenuItem* relocate = menu.Find("Relocate...");
  ASSERT_NE(relocate, nullptr);
  ASSERT_TRUE(relocate->command);
  relocate->command();

  std::string name;
  missing->GetPluginName(name);
  const std::string shown = name + " (64-bit)";
  ASSERT_EQ(dialogs.asked.size(), 2u) << "asked again after the wrong module";
  EXPECT_EQ(dialogs.asked[0], "Locate " + shown + "|VST Plug-In (64-bit)|*.so|" + b);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0], "error|Error Relocating the Plug-In|Could not reload \"" + shown +
                                     "\" from this file.\n\nPlease select a compatible plug-in.");
  ASSERT_NE(action.GetBoundPlugin(), nullptr);
  const auto& loaded = dynamic_cast<const CVSTPluginPropertyValue&>(property.GetValue());
  EXPECT_EQ(loaded.GetPath(), same);

  // A loaded plug-in offers no relocation; cancelling one changes nothing.
  EXPECT_EQ(action.BuildMenu().Find("Relocate..."), nullptr);
  // Puts the missing plug-in back in the slot, since relocation applies only to a plug-in that is
  // not loaded.
  property.SetValue(*missing);
  dialogs.paths.clear();
  action.RelocatePlugin(false);
  EXPECT_EQ(action.GetBoundPlugin(), nullptr);
  action.RelocatePlugin(true);
  // Two dialogs came from the menu command and one from the cancelled call with false. The call
  // with true opened none, or the count would be 4.
  EXPECT_EQ(dialogs.asked.size(), 3u) << "a VST2 value is not relocated as a VST3 one";
  // The link is taken down while the skin and the dialogs, both locals of this test, still exist.
  action.Unlink();
}

// A plug-in copied from one slot and pasted into another is found again in the plug-in folders
// of the global preferences, which the pasted value is given.
TEST_F(VST2PluginValueTest, APastedPluginFindsItsModuleInTheGlobalFolders) {
  // A clipboard inside the process keeps the test independent of a desktop session and of what the
  // user has copied.
  Wexel::System::CInProcessClipboardBackend backend;
  Wexel::System::CClipboard clipboard{backend};
  // Members are initialised in the order they are declared: property refers into skin, so skin
  // must come first. With a null argument the slot has no global preferences.
  struct CSlot {
    explicit CSlot(const DataModelTest::CTestMetadata* global) {
      skin.Param("alive", 0, 1, 1);
      skin.Param("dsp.sample_rate", 0, 192000, 48000);
      if (global) skin.Global(global, Wexel::AppEngine::kNamedObjectsFactoryInterfaceId);
    }
    HostSkin::CSkinObjects skin;
    HostSkin::CCaptureCustomProperty& property = skin.Property("dsp.input_property0");
    PluginHost::CLoadAudioPluginAction action{
        nullptr, nullptr, HostSkin::CAttributes{{"plugin_property_id", "dsp.input_property0"}}};
  };
  CSlot from(&preferences), to(&preferences), elsewhere(nullptr);
  for (CSlot* slot : {&from, &to, &elsewhere}) {
    slot->action.SetClipboard(&clipboard);
    ASSERT_TRUE(slot->action.Link(slot->skin));
  }
  auto value = Connected();
  ASSERT_TRUE(value->LoadPlugin(module.c_str(), 0));
  // Only the source slot is given a value. The other two must get theirs from the clipboard, and
  // with it the module's path.
  from.property.SetValue(*value);
  ASSERT_NE(from.action.GetBoundPlugin(), nullptr);
  from.action.CopyToClipboard();

  ASSERT_TRUE(to.action.Paste());
  ASSERT_NE(to.action.GetBoundPlugin(), nullptr) << "found through the global plug-in folders";
  EXPECT_EQ(dynamic_cast<const CVSTPluginPropertyValue&>(to.property.GetValue()).GetPath(), module);

  // Without the preferences the folders are unknown: the module stays missing.
  elsewhere.action.Paste();
  EXPECT_EQ(elsewhere.action.GetBoundPlugin(), nullptr);
  for (CSlot* slot : {&from, &to, &elsewhere}) slot->action.Unlink();
}

TEST(VST2RelocationCache, KeepsTheSixtyFourMostRecentlyUsed) {
  PluginHost::CRelocationCache cache;
  // Fills the record to its limit. After the loop old0 is the least recently used entry and old63
  // the newest.
  for (int i = 0; i < 64; ++i) cache.Insert("old" + std::to_string(i), "new" + std::to_string(i));
  std::string to;
  EXPECT_TRUE(cache.Find("old0", to));  // now the most recent
  // The 65th entry pushes one out. The lookup above moved old0 to the front, so old1 is the oldest
  // and goes; without that lookup it would have been old0.
  cache.Insert("old64", "new64");
  EXPECT_EQ(cache.GetCount(), 64u);
  EXPECT_TRUE(cache.Find("old0", to));
  EXPECT_FALSE(cache.Find("old1", to)) << "the least recently used went";
  // An existing key gets its new target in place: the count stays at 64 and no other entry is
  // pushed out.
  cache.Insert("old2", "elsewhere");
  EXPECT_TRUE(cache.Find("old2", to));
  EXPECT_EQ(to, "elsewhere");
  EXPECT_EQ(cache.GetCount(), 64u);
}

// The threshold is half the length of the name without folder and extension, but at least 2:
// "Reverb" gives 6 / 2 = 3, "LongPluginName" 14 / 2 = 7, and "ab" stays at 2 though half of it is
// 1.
TEST(VST2PluginValue, FileCheckerThresholds) {
  struct Case {
    const char* missing;
    std::size_t threshold;
  };
  for (const Case& c :
       {Case{"Reverb.so", 3}, Case{"ab.so", 2}, Case{"/x/LongPluginName.so", 7}, Case{"abcd", 2}})
    EXPECT_EQ(VSTHost::CVSTPluginFileChecker(c.missing, 1).GetThreshold(), c.threshold) << c.missing;
  // "Rev2" shares just "Rev" with "Reverb". The shared part must be longer than the threshold of
  // 3, so exactly 3 is refused.
  VSTHost::CVSTPluginFileChecker checker("Reverb.so", 1);
  EXPECT_FALSE(checker.IsMatch("/nowhere", "Rev2.so")) << "a common prefix of 3 is not above 3";
  EXPECT_FALSE(checker.IsMatch("/nowhere", "Reverb2.dll")) << "another extension";
}

TEST_F(VST2PluginValueTest, LoaderRegistrationsAndShells) {
  ExpectEveryRowCreated<VSTHost::Registry::VSTHostRegistrations>();
  VSTHost::CVSTPluginPropertyLoader loader;
  int choices = 0;
  std::vector<std::string> errors;
  // The callback captures this by reference, so setting it to -1 further down changes what the
  // next choice returns.
  int answer = 1;
  loader.choice = [&](std::uintptr_t, const std::string&, const char*, const std::vector<std::string>&) {
    ++choices;
    return answer;
  };
  // The loader reports failures through this callback in addition to returning null, which lets
  // the test tell a failure from a cancelled choice.
  loader.error = [&](const std::string& name) { errors.push_back(name); };

  // LoadValue returns a raw pointer that the caller owns, hence the unique_ptr around it.
  std::unique_ptr<Wexel::DataModel::Objects::IDynamicPropertyValue> plain(loader.LoadValue(module.c_str()));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(choices, 0) << "a plain module needs no choice";
  // GetInterface is asked by class id, and the static_cast relies on that id naming the very type
  // cast to.
  auto* value = static_cast<CVSTPluginPropertyValue*>(plain->GetInterface(CVSTPluginPropertyValue::ClassId));
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->GetPluginID(), kProgramsId);

  const std::string shell = std::string(FIXTURE_DIR) + "/fixture-shell.so";
  // A shell module holds several plug-ins, so the choice callback is asked once, and its answer 1
  // picks the one named "Fixture B".
  std::unique_ptr<Wexel::DataModel::Objects::IDynamicPropertyValue> second(loader.LoadValue(shell.c_str()));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(choices, 1);
  std::string name;
  static_cast<CVSTPluginPropertyValue*>(second->GetInterface(CVSTPluginPropertyValue::ClassId))
      ->GetPluginName(name);
  EXPECT_EQ(name, "Fixture B");
  answer = -1;
  EXPECT_EQ(loader.LoadValue(shell.c_str()), nullptr);
  EXPECT_TRUE(errors.empty()) << "a cancelled choice is no error";

  // This file loads no plug-in and the user cancelled nothing, so the error callback gets the
  // module's bare name, without folder and extension.
  EXPECT_EQ(loader.LoadValue((std::string(FIXTURE_DIR) + "/fixture-nomagic.so").c_str()), nullptr);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "fixture-nomagic");
}
