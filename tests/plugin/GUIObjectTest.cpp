// The core's GUI object: owned from construction to destruction, connected while the core
// is initialised, its state under "GUI" after "model", and every state load bracketed.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CoreTestSupport.h"
#include "StreamSupport.h"
#include "core/Path.h"
#include "plugin/PluginGUI.h"
#include "serialization/NamedAttributes.h"
#include "serialization/XmlDataObject.h"
#include "testing/CoreTestAdapter.h"

using namespace PluginTest;
using namespace Wexel;
using namespace Wexel::Audio::Plugin;

namespace {

// Records what the core asks of it; its state is one number.
class CFakeGUI : public IPluginGUI {
 public:
  // Both references point into the fixture, which outlives the cores made in a test; that is why
  // the destruction can still be counted after this object is gone. Two fakes made by one test
  // share the same log.
  CFakeGUI(std::vector<std::string>& log, int& destroyed) : m_log(log), m_destroyed(destroyed) {}
  ~CFakeGUI() override { ++m_destroyed; }
  void SetConnections(const IPluginGUIConnections* c) override {
    connections = c;
    // Asked at connection time, when the core must already offer its meter. Disconnecting passes
    // null and so resets the flag to false.
    cpuMeter = c && c->GetCpuMeter();
    m_log.push_back(c ? "connect" : "disconnect");
  }
  bool Open(PluginWindowHandle) override { return false; }
  void Close() override {}
  bool SetScaleFactor(double) override { return true; }
  void Show(bool) override {}
  void SetBounds(const CPluginGUIBounds&) override {}
  bool IsReservedFlagSet() override { return false; }
  Core::C2DSize* GetSize(Core::C2DSize* size) override { return size; }
  const char* GetReservedText() override { return ""; }
  PluginWindowHandle GetHandle() override { return 0; }
  Core::IEventProvider& GetSizeChangedEvents() override { return sizeEvents; }
  Core::IEventProvider& GetValueChangeEvents() override { return valueEvents; }
  double GetDisplayScale() override { return 1.0; }
  // Shares the provider with the size events: notifying sizeEvents reaches the listeners of both.
  Core::IEventProvider& GetSkinHostEvents() override { return sizeEvents; }
  // The lock is looked at before the entry is logged, and the same is done in the read and end
  // steps, so a load is checked at all three points.
  void BeginStateLoad() override {
    NoteLocks();
    m_log.push_back("begin");
  }
  void EndStateLoad() override {
    NoteLocks();
    m_log.push_back("end");
  }
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override {
    return stream.WriteInt("zoom", zoom);
  }
  // Zoom falls back to 100 before reading, so an absent key means the default, not the previous
  // value. Since nothing else in the fake resets it, the check on an older state also shows that
  // the core calls this when the GUI key is missing.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override {
    NoteLocks();
    m_log.push_back("read");
    zoom = 100;
    stream.ReadInt("zoom", zoom);
    return true;
  }

  // An editor takes its own lock here and reads the current preset under it: the core must not
  // hold the presets lock meanwhile.
  void NoteLocks() {
    // Counts instead of failing on the spot, so the test can report it per case. Until a test
    // fills in presets nothing is counted.
    if (presets && presets->HoldsPresetsLock()) ++underPresetsLock;
  }

  std::int32_t zoom = 100;
  const CAudioPluginPresets* presets = nullptr;
  int underPresetsLock = 0;
  const IPluginGUIConnections* connections = nullptr;
  bool cpuMeter = false;
  Core::CEventProvider sizeEvents, valueEvents;

 private:
  std::vector<std::string>& m_log;
  int& m_destroyed;
};

class GUIObjectTest : public CoreTest {
 protected:
  // The core takes over the filter and the GUI object through the description. The gui argument
  // gets a borrowed pointer that is valid until the returned core is destroyed.
  std::unique_ptr<CAudioPluginInternalsBase> Make(CFakeGUI*& gui, bool cpuMeter = false) {
    PluginDescription description;
    description.filter = new CTinyFilter;
    gui = new CFakeGUI(log, destroyed);
    description.gui = gui;
    description.options.cpuMeterEnabled = cpuMeter;
    return std::make_unique<CAudioPluginInternalsBase>(description, m_settings.get(), "VST3", &m_timers);
  }
  static std::string Write(CAudioPluginInternalsBase& core) {
    CXmlDataObject document("Preset");
    EXPECT_TRUE(core.SerializeTo(document));
    return ToText(document);
  }
  std::vector<std::string> log;
  int destroyed = 0;
};

TEST_F(GUIObjectTest, ConnectedWhileInitialisedAndDestroyedOnceWithTheCore) {
  for (bool meter : {false, true}) {
    SCOPED_TRACE(meter ? "with the load meter" : "without it");
    log.clear();
    destroyed = 0;
    CFakeGUI* gui = nullptr;
    auto core = Make(gui, meter);
    EXPECT_EQ(gui->connections, nullptr) << "not before Initialize";
    {
      // Constructing the adapter initialises the core, which is the moment the GUI object gets its
      // connections.
      CTestAdapter adapter(*core);
      EXPECT_EQ(gui->connections, &core->GetGUIConnections());
      EXPECT_EQ(gui->cpuMeter, meter);
      int changes = 0;
      WexelTest::FnCommand counted([&] { ++changes; });
      core->GetChangeEvents().AddListener(&counted);
      gui->valueEvents.Notify();
      EXPECT_EQ(changes, 1) << "the GUI object's changes are the core's";
      core->GetChangeEvents().RemoveListener(&counted);
      // Called while the adapter still exists, so the checks after it show the effect of the
      // shutdown alone.
      core->Shutdown();
      EXPECT_EQ(gui->connections, nullptr);
      // The core had listened to this provider to pass changes on; it must let go before the GUI
      // object is destroyed.
      EXPECT_EQ(gui->valueEvents.GetListenerCount(), 0);
    }
    EXPECT_EQ(destroyed, 0) << "shut down, not yet destroyed";
    core.reset();
    EXPECT_EQ(destroyed, 1);
    // One entry of each kind: the adapter's end and the core's destruction come after the shutdown
    // and must not disconnect again.
    EXPECT_EQ(log, (std::vector<std::string>{"connect", "disconnect"}));
  }
}

TEST_F(GUIObjectTest, StateCarriesTheGUIAfterTheModelAndEveryLoadIsBracketed) {
  CFakeGUI* gui = nullptr;
  auto written = Make(gui);
  CTestAdapter adapter(*written);
  gui->zoom = 150;
  const std::string state = Write(*written);
  const std::size_t model = state.find("<model"), guiKey = state.find("<GUI");
  ASSERT_NE(guiKey, std::string::npos) << state;
  // Also fails when the model key is missing, because find then returns npos, which is larger than
  // any real position.
  EXPECT_LT(model, guiKey);
  EXPECT_NE(state.find("zoom=\"150\""), std::string::npos) << state;

  CFakeGUI* fresh = nullptr;
  auto read = Make(fresh);
  CTestAdapter readAdapter(*read);
  // Removes the connect entries that both fakes wrote to the shared log, leaving only what the
  // load adds.
  log.clear();
  CXmlDataObject document("Preset");
  ASSERT_TRUE(document.Parse(state.c_str()));
  EXPECT_TRUE(read->DeSerializeFrom(document));
  EXPECT_EQ(fresh->zoom, 150);
  EXPECT_EQ(log, (std::vector<std::string>{"begin", "read", "end"}));

  // A refused document is bracketed too and leaves the GUI state alone.
  log.clear();
  CXmlDataObject damaged("Preset");
  // Well-formed XML, so parsing succeeds and the refusal has to come from the core when it reads
  // the version.
  ASSERT_TRUE(damaged.Parse("<Preset version=\"oops\"/>"));
  EXPECT_FALSE(read->DeSerializeFrom(damaged));
  EXPECT_EQ(log, (std::vector<std::string>{"begin", "end"}));
  EXPECT_EQ(fresh->zoom, 150);

  // An older state without the key: the GUI object returns to its defaults.
  log.clear();
  CXmlDataObject old("Preset");
  ASSERT_TRUE(old.Parse("<Preset version=\"4\"><inputParams/><model/></Preset>"));
  EXPECT_TRUE(read->DeSerializeFrom(old));
  // Drops from 150 to 100, which tells a reset from a state that was simply left alone.
  EXPECT_EQ(fresh->zoom, 100);
}

// Every way a preset loads applies its state outside the presets lock, whole, and leaves its file
// current; a refused file leaves the current preset as it was.
TEST_F(GUIObjectTest, PresetLoadsApplyTheirStateOutsideThePresetsLock) {
  CFakeGUI* gui = nullptr;
  auto core = Make(gui);
  CTestAdapter adapter(*core);
  // User bank 1 holds z110, z120 and z130 (flat indices 0 to 2); the loose Default is index 3.
  auto write = [&](const std::string& path, int zoom) {
    // The state written comes from the live core, so the zoom set here is the mark by which a
    // later load is recognised. The file stream is a temporary and is closed when its statement
    // ends.
    gui->zoom = zoom;
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << Write(*core);
  };
  const std::string bank = UserFolder() + "Bank/";
  for (int zoom : {110, 120, 130}) write(bank + "z" + std::to_string(zoom) + ".preset", zoom);
  write(UserFolder() + "Default.preset", 140);
  // Sorted by name it would stand between z120 and z130, but the scan must not list it: z130 is
  // expected at index 2, not 3.
  std::ofstream(bank + "z125.preset.damaged") << "<Preset version=\"oops\"/>";
  core->RescanUserPresets();
  // Set only after the files are written and scanned, so the lock checks cover the loads below.
  gui->presets = core.get();

  // The rows run in order on one core, and the last depends on the one before it: a refused file
  // must leave zoom 140, index 3 and Default.preset from the initial state.
  struct Case {
    const char* what;
    std::function<bool()> load;
    bool loaded;
    int zoom, index;
    std::string file;
  } cases[] = {
      {"a file by its path", [&] { return core->LoadPresetFile((bank + "z110.preset").c_str(), nullptr); },
       true, 110, 0, "Bank/z110.preset"},
      {"by its index",
       [&] {
         core->SelectPresetByIndex(2);
         return true;
       },
       true, 130, 2, "Bank/z130.preset"},
      {"a program change",
       [&] {
         // Bank 1, program 1 counts from zero within the user bank, so it lands on z120 at flat
         // index 1.
         core->SelectProgram(1, 1);
         return true;
       },
       true, 120, 1, "Bank/z120.preset"},
      {"the initial state", [&] { return core->LoadInitState(); }, true, 140, 3, "Default.preset"},
      {"a refused file",
       [&] { return core->LoadPresetFile((bank + "z125.preset.damaged").c_str(), nullptr); }, false, 140, 3,
       "Default.preset"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.clear();
    gui->underPresetsLock = 0;
    EXPECT_EQ(c.load(), c.loaded);
    const std::vector<std::string> loaded{"begin", "read", "end"}, refused{"begin", "end"};
    EXPECT_EQ(log, c.loaded ? loaded : refused);
    EXPECT_EQ(gui->underPresetsLock, 0);
    EXPECT_EQ(gui->zoom, c.zoom);
    EXPECT_EQ(Core::Path::TakeText(core->GetCurrentPresetPath()), UserFolder() + c.file);
    EXPECT_EQ(core->GetCurrentPresetIndex(), c.index);
  }

  // Loads from two threads at once: the current preset is the file whose state stands.
  auto loads = [&](const char* file) {
    // Twenty loads on each of two threads, making it likely that they overlap.
    for (int i = 0; i < 20; ++i) core->LoadPresetFile((bank + file).c_str(), nullptr);
  };
  std::thread other(loads, "z110.preset");
  loads("z130.preset");
  other.join();
  const std::string current = Core::Path::TakeText(core->GetCurrentPresetPath());
  // Either file may win. The expected path is built from the zoom that stands, so 110 requires
  // z110.preset: state and current path must come from the same load.
  EXPECT_EQ(current, bank + "z" + std::to_string(gui->zoom) + ".preset");
  EXPECT_EQ(gui->underPresetsLock, 0);
}

TEST_F(GUIObjectTest, WithoutAGUIObjectThereIsNoKey) {
  CTinyFilter* filter = nullptr;
  auto core = MakeTinyCore(filter);
  CTestAdapter adapter(*core);
  // Checks that the key is left out altogether, not written empty.
  EXPECT_EQ(Write(*core).find("<GUI"), std::string::npos);
}

}  // namespace
