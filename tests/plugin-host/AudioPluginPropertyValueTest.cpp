// The hosted-plug-in value's common part over a fixture plug-in: set-up records, oversampling
// reloads behind the wrapper, the I/O map's counts, audio settings, shared holders, the base
// keys and the shell selection.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/dsp/FilterProductInfo.h"
#include "plugin-host/AudioPluginPropertyValue.h"
#include "plugin-host/AudioPluginWrapper.h"
#include "serialization/MemDataObject.h"
#include "testing/IdentityProcessor.h"
#include "tests/plugin-host/StreamKinds.h"

namespace {

using namespace Wexel::Audio;
using namespace PluginHost;

// An empty preset list. With a count of 0 no index is valid, and as GetAt must return a reference
// it has nothing to give, so a call ends the test program.
class CNoPresets : public Plugin::IPresets {
 public:
  std::int32_t GetCount() const override { return 0; }
  const Plugin::IPreset& GetAt(int) const override { std::abort(); }
  Plugin::IPreset& GetAt(int) override { std::abort(); }
};

// A plug-in around the identity processor that counts set-ups and tells when it is destroyed.
class CFixturePlugin : public Plugin::IAudioPlugin {
 public:
  explicit CFixturePlugin(std::shared_ptr<int> destroyed = nullptr) : m_destroyed(std::move(destroyed)) {
    processor.inspect = nullptr;
  }
  ~CFixturePlugin() override {
    // The counter is shared, so a test can still read it after the plug-in, and the value that
    // made it, are gone. Without a counter nothing is counted.
    if (m_destroyed) ++*m_destroyed;
  }
  const DSP::IConstFilterProductInfo& GetProductInfo() const override { return m_info; }
  Plugin::IAudioProcessor& GetAudioProcessor() override { return processor; }
  Plugin::IPluginEditor* GetEditor() override { return nullptr; }
  Plugin::IPresets& GetPresets() override { return m_presets; }
  Plugin::IPresetsManager* GetPresetsManager() override { return nullptr; }

  TestKit::CIdentityProcessor processor{2};

 private:
  std::shared_ptr<int> m_destroyed;
  DSP::CFilterProductInfo m_info{"Maker", "Fixture", nullptr, "Maker", "Fixture", 0};
  CNoPresets m_presets;
};

// A format of its own: Reload makes a new fixture plug-in and counts.
class CTestValue : public CAudioPluginPropertyValue {
 public:
  CTestValue() = default;
  // Takes over the base part and the destruction counter, but the copy's reloads and changed start
  // afresh, so they tell only what happened to the copy.
  CTestValue(const CTestValue& other) : CAudioPluginPropertyValue(other), destroyed(other.destroyed) {}
  bool Reload() override {
    ++reloads;
    Load();
    return true;
  }
  // Installs first and sets up afterwards, and only once a sample rate is known. A value loaded
  // before Init therefore holds a plug-in that is not yet set up.
  void Load() {
    auto plugin = std::make_unique<CFixturePlugin>(destroyed);
    InstallPlugin(std::move(plugin));
    if (GetRequestedSettings().sampleRate > 0) SetupProcessor(true);
  }
  // Gives the fixture's own processor. With oversampling the held plug-in is a wrapper, which has
  // to be taken off first: the static cast holds only for the CFixturePlugin inside. A plug-in
  // must be installed before the call.
  TestKit::CIdentityProcessor& Processor() {
    Plugin::IAudioPlugin* held = GetHeldPlugin();
    if (auto* wrapper = dynamic_cast<CAudioPluginWrapper*>(held)) held = &wrapper->GetPlugin();
    return static_cast<CFixturePlugin*>(held)->processor;
  }
  void GetPluginName(std::string& name) const override { name = "Fixture"; }
  void ConnectObjects(const Wexel::Runtime::INamedObjectsFactory*) override {}
  bool SerializeTo(Wexel::Serialization::IWriteDataStream& stream) const override {
    return WriteBaseState(stream);
  }
  bool DeSerializeFrom(const Wexel::Serialization::IReadDataStream& stream) override {
    // Both parts are read into variables before they are combined. Written as one expression with
    // ||, a changed map would skip the reading of the oversampling keys.
    const bool map = ReadIOMap(stream);
    const bool oversampling = ReadOversampling(stream);
    changed = map || oversampling;
    return true;
  }
  const char* GetTypeId() const override { return "{test}"; }
  IDynamicPropertyValue* Clone() const override { return new CTestValue(*this); }
  using CAudioPluginPropertyValue::InstallPlugin;

  int reloads = 0;
  // Shared with copies: a plug-in may outlive the value that made it.
  std::shared_ptr<int> destroyed = std::make_shared<int>(0);
  bool changed = false;
};

// Defaults that match the fixture's two channels, so a test names only what it changes. Two calls
// with the same arguments give equal settings, which the test of repeated Init relies on.
AudioInitSettings Settings(double rate = 48000, int block = 256, int inputs = 2, int outputs = 2) {
  AudioInitSettings settings;
  settings.sampleRate = rate;
  settings.maxBlockSize = block;
  settings.connectedInputs = inputs;
  settings.connectedOutputs = outputs;
  return settings;
}

}  // namespace

TEST(AudioPluginPropertyValue, SetUpOnceWithTheIOMapsCounts) {
  CTestValue value;
  // No plug-in exists yet, so Init can only remember the settings; Load below applies them.
  value.Init(Settings());
  EXPECT_EQ(value.GetPlugin(), nullptr);
  value.Load();
  TestKit::CIdentityProcessor& processor = value.Processor();
  EXPECT_EQ(processor.rate, 48000.0) << "a plug-in loaded after the settings is set up";
  // Zero serves as a marker: a set-up writes the rate, so a rate that is still 0 shows that none
  // took place. The same is done before the equal map below.
  processor.rate = 0;
  value.Init(Settings());
  EXPECT_EQ(processor.rate, 0.0) << "equal settings set nothing up";
  value.Init(Settings(44100));
  EXPECT_EQ(processor.rate, 44100.0);
  EXPECT_EQ(processor.record.maxBlockSize, 256);
  EXPECT_EQ(processor.record.inputChannels, 2);
  EXPECT_FALSE(processor.record.applyDefaultValues);

  processor.rate = 0;
  value.SetIOMap(Wexel::Audio::DSP::CProcessorIOMap());
  EXPECT_EQ(processor.rate, 0.0) << "an equal map sets nothing up";
  DSP::CProcessorIOMap map;
  // Only the inputs are fixed. The output count stays automatic and follows the two connected
  // outputs, so the set-up gets one input and two outputs.
  map.SetInputsCount(1);
  value.SetIOMap(map);
  EXPECT_EQ(processor.rate, 44100.0);
  EXPECT_EQ(processor.record.inputChannels, 1);
  EXPECT_EQ(processor.record.outputChannels, 2);
  // The processor has two channels, so it is set up with 2 outputs, yet the value keeps the map
  // with its 7 as given. The bound applies to the set-up, not to what is stored.
  map.SetOutputsCount(7);
  value.SetIOMap(map);
  EXPECT_EQ(processor.record.outputChannels, 2) << "bounded by what the plug-in has";
  EXPECT_EQ(value.GetIOMap(), map);

  // The interface table.
  EXPECT_EQ(value.GetInterface(CAudioPluginPropertyValue::PluginInterfaceId), value.GetHeldPlugin());
  EXPECT_EQ(value.GetInterface(CAudioPluginPropertyValue::IOMapInterfaceId), &value.GetIOMap());
  EXPECT_EQ(value.GetInterface(CAudioPluginPropertyValue::ClassId), static_cast<void*>(&value));
  EXPECT_NE(value.GetInterface(IAudioPluginPropertyValue::InterfaceId), nullptr);
  EXPECT_EQ(value.GetInterface("{other}"), nullptr);
  EXPECT_FALSE(value.Equals(value));
}

TEST(AudioPluginPropertyValue, OversamplingReloadsBehindTheWrapper) {
  CTestValue value;
  value.Init(Settings());
  value.Load();
  // Ratio 1 and quality 1 are what a new value already has, so nothing is reloaded and the plug-in
  // stays unwrapped.
  value.SetOversampling(1.0, 1);
  EXPECT_EQ(value.reloads, 0);
  EXPECT_EQ(dynamic_cast<CAudioPluginWrapper*>(value.GetHeldPlugin()), nullptr);
  // A new ratio goes through Reload, which makes a second plug-in and installs it behind a
  // wrapper. The wrapper passes on the rate times the ratio: 48000 * 2 = 96000.
  value.SetOversampling(2.0, 1);
  EXPECT_EQ(value.reloads, 1);
  auto* wrapper = dynamic_cast<CAudioPluginWrapper*>(value.GetHeldPlugin());
  ASSERT_NE(wrapper, nullptr);
  EXPECT_EQ(wrapper->GetProcessorWrapper().GetRatio(), 2.0);
  EXPECT_EQ(wrapper->GetProcessorWrapper().GetQuality(), 1);
  EXPECT_EQ(value.Processor().rate, 96000.0) << "set up through the wrapper";
  EXPECT_EQ(*value.destroyed, 1) << "the replaced plug-in's last reference went";
  // The quality alone is enough for a reload; repeating both numbers is not. The wrapper pointer
  // from above is not used after this point, since the reload replaces the plug-in.
  value.SetOversampling(2.0, 2);
  EXPECT_EQ(value.reloads, 2);
  value.SetOversampling(2.0, 2);
  EXPECT_EQ(value.reloads, 2);
}

TEST(AudioPluginPropertyValue, CopiesShareThePlugin) {
  auto value = std::make_unique<CTestValue>();
  value->Load();
  // The clone refers to the same counted holder and makes no plug-in of its own, so the reference
  // count becomes 2.
  std::unique_ptr<Wexel::DataModel::Objects::IDynamicPropertyValue> copy(value->Clone());
  auto* copied = dynamic_cast<CTestValue*>(copy.get());
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->GetPlugin(), value->GetPlugin());
  EXPECT_EQ(value->GetPlugin()->GetRefCount(), 2);
  Plugin::IAudioPlugin* plugin = value->GetHeldPlugin();
  // A counter apart from the value's own, so it tells about the second plug-in only.
  auto destroyed = std::make_shared<int>(0);
  // Gives the value a new holder and leaves the shared one as it is. Changing the plug-in inside
  // the shared holder would have swapped it under the copy too.
  value->InstallPlugin(std::make_unique<CFixturePlugin>(destroyed));
  EXPECT_EQ(copied->GetHeldPlugin(), plugin) << "a holder still referenced keeps its plug-in";
  // Takes the second plug-in with it, as nothing else refers to that one. The first lives on with
  // the copy as its only holder, hence the count of 1 below.
  value.reset();
  EXPECT_EQ(*destroyed, 1);
  EXPECT_EQ(copied->GetHeldPlugin(), plugin);
  EXPECT_EQ(copied->GetPlugin()->GetRefCount(), 1);
}

TEST(AudioPluginPropertyValue, BaseKeys) {
  using namespace HostTest;
  struct Case {
    const char* name;
    std::function<void(IWriteDataStream&)> write;
    double startRatio;
    bool incremental;
    double ratio;
    std::int32_t quality;
    bool changed;
  };
  // A complete stream without the ratio means the default, so 2.0 falls back to 1.0 and counts as
  // a change. An incremental one leaves out what did not change, so 2.0 stays. A negative ratio is
  // not taken over: the value stays at 1.0 and reports no change.
  const std::vector<Case> cases = {
      {"ratio and quality",
       [](IWriteDataStream& s) {
         s.WriteDouble("oversamplingRatio", 4.0);
         s.WriteInt("oversamplingQuality", 2);
       },
       1.0, false, 4.0, 2, true},
      {"no ratio, complete", [](IWriteDataStream&) {}, 2.0, false, 1.0, 1, true},
      {"no ratio, incremental", [](IWriteDataStream&) {}, 2.0, true, 2.0, 1, false},
      {"damaged ratio", [](IWriteDataStream& s) { s.WriteDouble("oversamplingRatio", -3.0); }, 1.0, false,
       1.0, 1, false},
  };
  for (const Case& c : cases) {
    // Each case runs through XML text and through memory, so numbers have to survive being written
    // as text as well.
    for (StreamKind kind : {StreamKind::XmlText, StreamKind::Memory}) {
      SCOPED_TRACE(std::string(c.name) + " / " + Name(kind));
      CTestValue value;
      // A start ratio other than 1.0 already causes one reload here. The last check of the loop
      // allows for that one and no more.
      value.SetOversampling(c.startRatio, 1);
      CWriter writer(c.write);
      WriteThenRead(kind, writer, c.incremental,
                    [&](const IReadDataStream& s) { return value.DeSerializeFrom(s); });
      EXPECT_EQ(value.GetOversamplingRatio(), c.ratio);
      EXPECT_EQ(value.GetOversamplingQuality(), c.quality);
      EXPECT_EQ(value.changed, c.changed);
      EXPECT_EQ(value.reloads, c.startRatio != 1.0 ? 1 : 0) << "reading reloads nothing";
    }
  }
  // Written in order and read back; a damaged map on a complete stream falls back to the default.
  CTestValue value;
  DSP::CProcessorIOMap map;
  map.SetOutputsCount(1);
  value.SetIOMap(map);
  // Neither number is a default, so finding both in the second value shows that they came from the
  // stream.
  value.SetOversampling(8.0, 0);
  Wexel::Serialization::CMemDataObject stream;
  EXPECT_TRUE(value.SerializeTo(stream));
  CTestValue read;
  read.DeSerializeFrom(stream);
  EXPECT_EQ(read.GetIOMap(), map);
  EXPECT_EQ(read.GetOversamplingRatio(), 8.0);
  EXPECT_EQ(read.GetOversamplingQuality(), 0);
  // Puts a number where the map belongs. The value read into still holds the custom map from the
  // first pass, so the check shows that the damaged entry resets it and does not merely leave it.
  stream.WriteInt("ioMap", 3);
  read.DeSerializeFrom(stream);
  EXPECT_FALSE(read.GetIOMap().IsCustom());
}

TEST(AudioPluginPropertyValue, ShellSelectionAndLoadError) {
  // Static because the local struct below could not use an ordinary local variable of the test.
  static int alive = 0;
  // Counts the living factories. Clone goes through the same constructor, so copies handed to the
  // caller are counted too.
  struct CFactory : IAudioPluginPropertyValueFactory {
    explicit CFactory(std::string n) : name(std::move(n)) { ++alive; }
    ~CFactory() override { --alive; }
    const char* GetName() const override { return name.c_str(); }
    CAudioPluginPropertyValue* Create() const override { return nullptr; }
    IAudioPluginPropertyValueFactory* Clone() const override { return new CFactory(name); }
    std::string name;
  };
  struct CFactories : IAudioPluginPropertyValueFactories {
    explicit CFactories(std::vector<std::string> n) : names(std::move(n)) {}
    bool IsDone() const override { return at >= names.size(); }
    void End() override { at = names.size(); }
    void First() override { at = 0; }
    void Next() override { ++at; }
    const IAudioPluginPropertyValueFactory* Current() const override {
      // Each call destroys the factory returned by the one before, so a pointer from Current lasts
      // only until the next call. A choice that is to outlive the walk has to be a clone.
      current = std::make_unique<CFactory>(names[at]);
      return current.get();
    }
    std::vector<std::string> names;
    std::size_t at = 0;
    mutable std::unique_ptr<CFactory> current;
  };
  int asked = 0;
  std::vector<std::string> shown;
  std::string title;
  auto choose = [&](int answer) {
    // The answer is captured by value, since the parameter of the outer lambda is gone by the time
    // the dialog is asked. The records are captured by reference and outlive the callback.
    return [&, answer](std::uintptr_t, const std::string& t, const char*,
                       const std::vector<std::string>& names) {
      ++asked;
      title = t;
      shown = names;
      return answer;
    };
  };
  {
    CFactories none({}), one({"Only"}), three({"A", "B", "C"});
    // An empty shell gives no factory whatever the callback would answer. The check of asked below
    // covers this call as well as the one with a single plug-in.
    EXPECT_EQ(CAudioPluginPropertyValue::SelectShellPlugin(1, none, "VST", choose(0)), nullptr);
    std::unique_ptr<IAudioPluginPropertyValueFactory> only(
        CAudioPluginPropertyValue::SelectShellPlugin(1, one, "VST", choose(0)));
    ASSERT_NE(only, nullptr);
    EXPECT_STREQ(only->GetName(), "Only");
    EXPECT_EQ(asked, 0) << "one plug-in needs no dialog";
    // The answer is a zero-based index into the names shown, so 1 picks B.
    std::unique_ptr<IAudioPluginPropertyValueFactory> second(
        CAudioPluginPropertyValue::SelectShellPlugin(1, three, "VST", choose(1)));
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->GetName(), "B");
    EXPECT_EQ(title, "VST Plug-In Shell - Select");
    EXPECT_EQ(shown, (std::vector<std::string>{"A", "B", "C"}));
    // A negative answer means the dialog was cancelled, and no factory is returned.
    EXPECT_EQ(CAudioPluginPropertyValue::SelectShellPlugin(1, three, "VST3", choose(-1)), nullptr);
    // Each list still holds the last factory it produced. With these two released, only the
    // results in only and second may remain, which makes the 2 expected below; they go at the end
    // of the block.
    three.current.reset();
    one.current.reset();
    EXPECT_EQ(alive, 2) << "the cancelled dialog's factories are all gone";
  }
  EXPECT_EQ(alive, 0);
  EXPECT_EQ(CAudioPluginPropertyValue::LoadErrorText("Reverb", "VST"),
            "Could not load \"Reverb\"\n\nPlease check that this is a compatible 64-bit Intel VST plug-in.");
}
