// What the core's tests share: a temporary home with the plug-in's folders, the
// static settings over it, cores built from the product hooks or from a small
// filter, and preset files written as text.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "audio/dsp/BaseCoreDSPFilter.h"
#include "audio/dsp/FilterProductInfo.h"
#include "plugin/AudioPluginInternals.h"
#include "plugin/ProductHooks.h"
#include "product/filter/Notes.h"
#include "product/filter/ProductHooks.h"
#include "testing/ThreadFakes.h"
#include "tests/platform/TempTree.h"

namespace PluginTest {

namespace fs = std::filesystem;
using Wexel::Audio::Plugin::CAudioPluginInternalsBase;

// A filter of three parameters that passes its input through, with one output
// parameter and a persistent state that counts its updates.
class CTinyFilter : public Wexel::Audio::DSP::CBaseCoreDSPFilter {
 public:
  // Stored and reloaded by the core as the filter's DSP state; tests set value directly to tell
  // one state from another.
  class CState : public virtual Wexel::Serialization::ISerializable {
   public:
    bool SerializeTo(Wexel::Serialization::IWriteDataStream& stream) const override {
      return stream.WriteInt("version", 1) && stream.WriteInt("value", value);
    }
    // Reads "value" alone and does not look at "version"; the result is false when the key cannot
    // be read.
    bool DeSerializeFrom(const Wexel::Serialization::IReadDataStream& stream) override {
      return stream.ReadInt("value", value);
    }
    std::int32_t value = 0;
  };

  // Sets up p0, p1 and p2 with a maximum of 10 and defaults 1, 2 and 3. The core puts its bypass
  // input in front of them, so core input 1 is p0: a 7 set there arrives in received[0], and core
  // input 2 falls back to 2.
  CTinyFilter() {
    m_inputParams.GetStorage().Resize(3, false);
    for (int i = 0; i < 3; ++i) {
      auto& info = m_inputParams.GetStorage()[i];
      info.SetName(("p" + std::to_string(i)).c_str());
      info.SetMax(10.0);
      info.SetDefaultValue(1.0 + i);
    }
    // One custom property input: the editor's held notes.
    m_inputCustomProperties.GetStorage().Resize(1, false);
    m_inputCustomProperties.GetStorage()[0].SetName("notes");
    m_outputParams.GetStorage().Resize(1, false);
    m_outputParams.GetStorage()[0].SetName("level");
    m_outputParams.GetStorage()[0].SetMax(1.0);
  }
  // The clone starts from the initial values: state, counters and callbacks are not carried over.
  IFilter* Clone() const override { return new CTinyFilter; }
  const Wexel::Audio::DSP::IConstFilterProductInfo* GetProductInfo() const override { return nullptr; }
  const Wexel::Audio::DSP::IProcessInfo* GetProcessInfo() const override { return &m_processInfo; }
  // Points at a member, so it is valid only as long as the filter and must not be deleted by the
  // caller.
  Wexel::Serialization::ISerializable* GetPersistentState() override { return &state; }
  void UpdatePersistentState() override { ++updates; }
  // Copying the value here separates loading from applying: after a state with 42 is loaded,
  // state.value changes at once, but applied stays -1 until the core makes this call in the next
  // block.
  void OnDeferredUpdate() override { applied = state.value; }
  const Wexel::Audio::DSP::IConstParamsValues& GetOutputParamValues() const override { return m_level; }

  CState state;
  // Starts at -1 because 0 is the state's own default and could not be told from an applied value.
  std::int32_t applied = -1;
  std::int32_t updates = 0;
  double received[3] = {0, 0, 0};
  // The notes of the last custom property value handed over, -1 before any.
  int receivedNotes = -1;
  // Told of every custom property value handed over (on the thread of the hand-over).
  std::function<void(const Wexel::DataModel::Objects::IDynamicPropertyValue&)> onCustomValue;
  // Optional; OnPrepare skips it when empty.
  std::function<void()> onPrepare;

 protected:
  void OnPrepare(const Wexel::Audio::DSP::FilterSetup&, bool) override {
    if (onPrepare) onPrepare();
  }
  // The base class handles the properties first; the notes are then picked out of the same set.
  void SetInputValues(const Wexel::Audio::DSP::IConstFilterProperties& properties) override {
    CBaseCoreDSPFilter::SetInputValues(properties);
    TakeNotes(properties);
  }
  // Reached from SetInputValues and from ProcessBlock, so a value is noticed whichever way it
  // arrives. The count is checked before index 0 is used, and an unchanged property leaves
  // receivedNotes alone. Notes 60 and 64 give 2.
  void TakeNotes(const Wexel::Audio::DSP::IConstFilterProperties& properties) {
    const auto& flags = properties.GetDirtyFlags(Wexel::Audio::DSP::kCustomPropertyKind);
    if (flags.GetCount() < 1 || !flags.GetAt(0).IsDirty()) return;
    const auto& value = properties.GetCustomPropertyValues().GetAt(0).GetValue();
    // Runs before the type check, so the callback also sees values that are not notes; those leave
    // receivedNotes as it was.
    if (onCustomValue) onCustomValue(value);
    if (const auto* notes = dynamic_cast<const SOLVARAVOCODER::CSOLVARAVOCODERNotes*>(&value))
      receivedNotes = int(notes->notes.size());
  }
  // Bounded by both the array and the number of values given, so a shorter list keeps the
  // remaining entries.
  void OnInputParamsChanged(const Wexel::Audio::DSP::IConstParamsValues& values) override {
    for (int i = 0; i < 3 && i < values.GetCount(); ++i) received[i] = values.GetAt(i);
  }
  // Copies as many channels as both sides have. With stride 1 sample i comes from in[i]; with
  // stride 0 the index stays 0, so the single stored value fills the whole block.
  void ProcessBlock(const Wexel::Audio::DSP::FilterProcessData& data) noexcept override {
    for (int c = 0; c < data.outputs->GetCount() && c < data.inputs->GetCount(); ++c) {
      const auto& source = data.inputs->GetAt(c);
      const float* in = source.GetReadSamples();
      const int stride = source.GetStride();  // 0 for a silent stream's one value
      float* out = data.outputs->GetAt(c).GetWriteSamples();
      for (int i = 0; i < data.sampleCount; ++i) out[i] = in[i * stride];
    }
    // Null when the block carries no property changes. Otherwise the end properties are recorded,
    // so received shows the values that hold at the end of the block.
    if (const auto* v = data.propertyVariations) {
      const auto& end = v->GetEndProperties().GetParamValues();
      for (int i = 0; i < 3 && i < end.GetCount(); ++i) received[i] = end.GetAt(i);
      TakeNotes(v->GetEndProperties());
    }
  }
  bool IsAlwaysProcessing() const override { return true; }

 private:
  Wexel::Audio::DSP::CProcessInfo m_processInfo{2, 2};
  // One value, matching the single "level" output parameter set up in the constructor.
  Wexel::Audio::DSP::CParamsValues m_level{1};
};

// Gives each test its own home folder and environment. Cores receive plain pointers to m_settings
// and to the timers, so a test must let go of its cores before the fixture is destroyed; locals of
// the test body do so by themselves.
class CoreTest : public ::testing::Test {
 protected:
  // The environment is redirected before the settings are built, so that folders taken from it lie
  // inside the temporary home.
  void SetUp() override {
    // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/wexel-core-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    m_home = pattern;
    Set("HOME", m_home);
    Set("XDG_CONFIG_HOME", m_home + "/config");
    Set("XDG_DATA_HOME", m_home + "/data");
    const std::string plugins = m_home + "/plugins";
    // Creates the parent folders as well. The .so named below is only a path; no such file is
    // made.
    fs::create_directories(plugins + "/SOLVARA VOCODER LITO VST3 data/Presets");
    m_settings = std::make_unique<Wexel::Audio::Plugin::CStaticSettings>(
        new Wexel::Audio::Plugin::CAudioPluginDllFilePaths(
            (plugins + "/SOLVARA VOCODER LITO VST3.so").c_str(), SOLVARAVOCODER::GetPluginPackageInfo()));
  }
  // Runs before the members are destroyed, so m_settings outlives the folders it names.
  void TearDown() override { fs::remove_all(m_home); }
  // Restored when the fixture goes.
  void Set(const char* name, const std::string& value) { m_env.Set(name, value.c_str()); }

  std::string FactoryFolder() const { return m_settings->GetDataPath().GetFactoryPresetsFolder(); }
  std::string UserFolder() const { return m_settings->GetDataPath().GetUserPresetsFolder(); }

  Wexel::Audio::Plugin::PluginDescription ProductDescription() const {
    // Filled by the core's hooks as the product's deliverables define them.
    Wexel::Audio::Plugin::PluginDescription description;
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(Wexel::Audio::Plugin::FillPluginDescription(description));
    return description;
  }
  std::unique_ptr<CAudioPluginInternalsBase> MakeProductCore(
      Wexel::System::ITimerProvider* timers = nullptr) {
    return std::make_unique<CAudioPluginInternalsBase>(ProductDescription(), m_settings.get(), "VST3",
                                                       timers ? timers : &m_timers);
  }
  // The filter argument is an output: it receives a borrowed pointer to the filter inside the new
  // core, to be used only while that core lives.
  std::unique_ptr<CAudioPluginInternalsBase> MakeTinyCore(CTinyFilter*& filter,
                                                          Wexel::System::ITimerProvider* timers = nullptr) {
    Wexel::Audio::Plugin::PluginDescription description;
    filter = new CTinyFilter;
    description.filter = filter;
    return std::make_unique<CAudioPluginInternalsBase>(description, m_settings.get(), "VST3",
                                                       timers ? timers : &m_timers);
  }

  // A preset whose "MIX VOICE LEVEL" (core input 3) holds value; it also names
  // "OUTPUT GAIN" (input 1), which is locked for presets.
  static void WritePreset(const std::string& path, double value) {
    // An output stream does not create folders, so the parent is made first; this allows paths in
    // new subfolders.
    fs::create_directories(fs::path(path).parent_path());
    // A value of 0.5 is written as p3="0.5". The stream is a temporary, so the file is flushed and
    // closed when the statement ends and can be loaded at once.
    std::ofstream(path) << "<?xml version=\"1.0\"?>\n<Preset version=\"4\"><inputParams count=\"12\" "
                        << "p1=\"-1\" p3=\"" << value << "\"/><model/></Preset>\n";
  }

  std::string m_home;
  // Declared before m_settings and therefore destroyed after it: the old environment returns only
  // once the settings are gone.
  WexelTest::ScopedEnv m_env;
  std::unique_ptr<Wexel::Audio::Plugin::CStaticSettings> m_settings;
  WexelTest::FakeTimerProvider m_timers;
};

}  // namespace PluginTest
