// What a nested skin saves with its parent's state: the value, its document, and the
// capture object that snapshots and restores the nested skin, loading only sources the
// element itself allows.
#include <cstdio>

#include "appengine/skinui/load/SubSkinPersistence.h"
#include "datamodel/EmptyDynamicPropertyValue.h"
#include "gui/windowing/FunctionCommand.h"
#include "serialization/XmlDataObject.h"
#include "testing/CommandOutput.h"
#include "tests/appengine/skinui/SkinUITestHost.h"

namespace SkinUITest {
namespace {

// A nested skin: a model with one persistent level, what it declares, and its reloads.
class CFakeSubSkin : public ISubSkinSource {
 public:
  // The level is registered both as a parameter and as a persistent object; a state saved from
  // this model then holds exactly one parameter, which the first test counts.
  CFakeSubSkin() {
    auto* param = new DataModel::Objects::CCaptureParam();
    param->GetInfoObject().SetMax(10);
    level = param;
    model.AddParam("level", param, nullptr, 1);
    model.AddToPersistentObjects("level", model.GetObjectsDictionary().GetObject("level"), true);
  }
  int GetSourceType() override { return type; }
  std::string GetSource() override { return source; }
  std::string GetDeclaredFile() override { return declaredFile; }
  std::string GetDeclaredMarkup() override { return declaredMarkup; }
  std::string GetDeclaringFolder() override { return folder; }
  ISkinModel& GetModel() override { return model; }
  // Nothing is parsed here: the fake records where it was told to load from, answers with that
  // source from now on, and loads the state into its model. The state comes in const, so the model
  // gets a copy.
  void Reload(int sourceType, const std::string& from, const CModelState& state) override {
    type = sourceType;
    source = from;
    reloads.push_back(from);
    CModelState copy(state);
    model.LoadState(copy);
  }
  Core::IEventProvider& GetSourceEvents() override { return sourceEvents; }
  Core::IEventProvider& GetLoadedEvents() override { return loadedEvents; }

  CSkinModel model{nullptr, nullptr, nullptr, nullptr};
  // Points at the parameter the constructor registered in the model, so tests can change the level
  // directly and the model sees it.
  ICaptureParam* level;
  int type = 0;
  std::string source, declaredFile, declaredMarkup, folder;
  std::vector<std::string> reloads;
  Core::CEventProvider sourceEvents, loadedEvents;
};

class SubSkinPersistenceTest : public CSkinFixture {
 protected:
  // Three places matter: skins is the declaring folder, skins/factory is the one a test allows in
  // addition, and elsewhere belongs to neither. All four files really exist, so a refusal of the
  // outside one is not due to a missing file.
  void SetUp() override {
    CSkinFixture::SetUp();
    std::filesystem::create_directories(folder / "skins" / "factory");
    std::filesystem::create_directories(folder / "elsewhere");
    own = Write("skins/panel.wexml", "<SKIN/>");
    sibling = Write("skins/other.wexml", "<SKIN/>");
    factorySkin = Write("skins/factory/preset.wexml", "<SKIN/>");
    outside = Write("elsewhere/evil.wexml", "<SKIN/>");
    sub.declaredFile = own;
    sub.declaredMarkup = "<SKIN><TEXT value=\"inline\"/></SKIN>";
    sub.folder = (folder / "skins").string();
    sub.source = own;
  }
  // The state is made by setting the live level and saving the model, so the nested skin keeps
  // that level afterwards. A test that wants to see a restore must set another level in between.
  CSubSkinPersistentData Value(int type, const std::string& source, double level) {
    CSubSkinPersistentData value;
    value.sourceType = type;
    value.source = source;
    sub.level->SetValue(level);
    sub.model.SaveState(value.state, nullptr, false);
    return value;
  }

  CFakeSubSkin sub;
  std::string own, sibling, factorySkin, outside;
};

TEST_F(SubSkinPersistenceTest, TheValueWritesItsThreeKeysAndReadsThemBack) {
  struct CCase {
    int type;
    const char* written;
  };
  // Type 7 stands for one without a written name: its srcType key must be absent from the
  // document.
  for (const CCase& c : {CCase{0, "file"}, CCase{1, "string"}, CCase{7, nullptr}}) {
    SCOPED_TRACE(c.type);
    // The markup has quotes and an entity of its own, so it survives the round trip only if it is
    // escaped on writing and unescaped on reading.
    CSubSkinPersistentData value = Value(c.type, c.type == 1 ? "<SKIN a=\"&amp;\"/>" : own, 4);
    Serialization::CXmlDataObject stream;
    ASSERT_TRUE(stream.WriteObject("persistent_data", value));
    char* text = nullptr;
    ASSERT_TRUE(stream.SaveToString(text));
    const std::string document(text);
    // The string is handed over as an array that the caller frees, so it is copied first.
    delete[] text;
    EXPECT_EQ(document.find("srcType") != std::string::npos, c.written != nullptr);
    const std::string path = Write("value.xml", document);
    // The shell echoes the exit code after whatever xmllint prints, so the text equals 0 and a
    // newline only if it succeeded and had no complaint.
    EXPECT_EQ(TestKit::CommandOutput("xmllint --noout '" + path + "' 2>&1; echo $?"), "0\n") << document;

    Serialization::CXmlDataObject back;
    ASSERT_TRUE(back.Parse(document.c_str()));
    CSubSkinPersistentData read;
    // 5 is used by no case. Types 0 and 1 must overwrite it, while type 7, written without its
    // key, must leave it as it is.
    read.sourceType = 5;
    ASSERT_TRUE(back.ReadObject("persistent_data", read));
    EXPECT_EQ(read.sourceType, c.written ? c.type : 5) << "another type keeps the one before";
    EXPECT_EQ(read.source, value.source) << "markup is kept whole";
    EXPECT_EQ(read.state.GetParams().size(), 1u);
  }
  CSubSkinPersistentData value;
  EXPECT_EQ(value.GetConstInterface(CSubSkinPersistentData::ClassId), &value);
  EXPECT_EQ(value.GetConstInterface(DataModel::Objects::IDynamicPropertyValue::InterfaceId), nullptr);
  // A value does not even equal itself; the reloads counted at the end of the last test rely on
  // this.
  EXPECT_FALSE(value.Equals(value));
  std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> made(
      static_cast<DataModel::Objects::IDynamicPropertyValue*>(Runtime::CreateObject(
          CSubSkinPersistentData::ClassId, DataModel::Objects::IDynamicPropertyValue::InterfaceId)));
  EXPECT_NE(made, nullptr) << "a state being read can recreate the value";
}

TEST_F(SubSkinPersistenceTest, ReadsSnapshotTheNestedModelOncePerChange) {
  CSubSkinPersistentWrapper wrapper(&sub, {}, &log);
  sub.level->SetValue(3);
  const auto& first = dynamic_cast<const CSubSkinPersistentData&>(wrapper.GetValue());
  EXPECT_EQ(first.source, own);
  wrapper.GetValue();
  // The first read takes the snapshot and the second is answered from it, so the count stays at 1
  // until the level changes.
  EXPECT_EQ(wrapper.GetSaveCount(), 1) << "two reads without a change save once";
  int changes = 0;
  GUI::CFunctionCommand counter([&] { ++changes; });
  wrapper.GetValueChangedEvents().AddListener(&counter);
  sub.level->SetValue(8);
  // At least one notification is asked for, not an exact number, so the model may report one
  // change several times.
  EXPECT_GE(changes, 1) << "a change of the nested model";
  wrapper.GetValue();
  EXPECT_EQ(wrapper.GetSaveCount(), 2);
  // The counter is a local declared after the wrapper and dies before it, so it has to be taken
  // off the list here.
  wrapper.GetValueChangedEvents().RemoveListener(&counter);

  // Captures do not nest: after two begins a single end is enough to stop capturing.
  wrapper.BeginCapture();
  wrapper.BeginCapture();
  EXPECT_TRUE(wrapper.IsCapturing());
  wrapper.EndCapture();
  EXPECT_FALSE(wrapper.IsCapturing());
}

TEST_F(SubSkinPersistenceTest, OnlyTheElementsOwnSourcesAndTheSkinFoldersLoad) {
  // Only the factory folder is passed in; the folder beside the declaring skin is known to the
  // wrapper through the source's GetDeclaringFolder.
  const std::vector<std::string> allowed = {(folder / "skins" / "factory").string()};
  struct CCase {
    const char* name;
    int type;
    std::string source;
    bool accepted;
  };
  // The path with .. starts with the allowed skins folder as text but leads to the existing file
  // in elsewhere, so comparing prefixes of the raw path would let it pass. The last file would lie
  // in an allowed folder but is not there.
  const std::vector<CCase> cases = {
      {"its own file", 0, own, true},
      {"its own inline markup", 1, sub.declaredMarkup, true},
      {"a file beside the declaring skin", 0, sibling, true},
      {"a file of the factory folder, written with backslashes", 0,
       (folder / "skins").string() + "\\factory\\preset.wexml", true},
      {"foreign markup", 1, "<SKIN><SCRIPT>run()</SCRIPT></SKIN>", false},
      {"a file outside those folders", 0, outside, false},
      {"a way out through ..", 0, (folder / "skins" / ".." / "elsewhere" / "evil.wexml").string(), false},
      {"a file that does not exist", 0, (folder / "skins" / "none.wexml").string(), false},
  };
  CSubSkinPersistentWrapper wrapper(&sub, allowed, &log);
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.name);
    log.lines.clear();
    sub.reloads.clear();
    const CSubSkinPersistentData value = Value(c.type, c.source, 6);
    // Value left the live level at 6. Setting it to 1 makes the outcome readable: 6 afterwards
    // comes from the stored state, 0 from an empty one, and 1 would mean that no state was loaded.
    sub.level->SetValue(1);
    wrapper.SetValue(value);
    // A refused source still leads to one reload, that of the declared file, so the nested skin is
    // not left without content.
    ASSERT_EQ(sub.reloads.size(), 1u);
    if (c.accepted) {
      EXPECT_EQ(sub.reloads[0], c.source);
      EXPECT_DOUBLE_EQ(sub.level->GetValue(), 6.0) << "the state comes back with it";
      EXPECT_TRUE(log.lines.empty());
    } else {
      EXPECT_EQ(sub.reloads[0], own) << "the declared skin instead";
      EXPECT_EQ(sub.type, 0);
      EXPECT_DOUBLE_EQ(sub.level->GetValue(), 0.0) << "from an empty state: the default, not the stored 6";
      EXPECT_TRUE(log.HasErrorContaining("a nested skin loads only its own skin"));
    }
  }
  // Never equal: the same value twice reloads twice; another class reloads the declared file.
  sub.reloads.clear();
  // Two equal values in a row give two entries for the sibling, and the empty value, being of
  // another class, adds the declared file as the third.
  const CSubSkinPersistentData same = Value(0, sibling, 2);
  wrapper.SetValue(same);
  wrapper.SetValue(same);
  DataModel::Objects::CEmptyDynamicPropertyValue empty;
  wrapper.SetValue(empty);
  EXPECT_EQ(sub.reloads, (std::vector<std::string>{sibling, sibling, own}));
}

}  // namespace
}  // namespace SkinUITest
