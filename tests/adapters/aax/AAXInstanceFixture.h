// What the AAX instance tests share: a temporary home for the core's folders and settings, a
// small filter whose parameters, outputs, latency and IO configurations a test chooses, and
// instances over it or over the product, initialised through the test host's controller.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "adapters/aax/AAXPluginParameters.h"
#include "audio/dsp/BaseCoreDSPFilter.h"
#include "datamodel/CaptureString.h"
#include "plugin/AudioPluginDataPath.h"
#include "product/filter/ProductHooks.h"
#include "testing/ThreadFakes.h"
#include "testing/aax/AAXTestHost.h"
#include "tests/platform/TempTree.h"

namespace AAXTest {

namespace DSP = Wexel::Audio::DSP;

// Gives the core one "display_name" text per parameter; setting it tells the core that the
// parameter's names changed.
class CDisplayNames final : public Wexel::Runtime::IClonableNamedObjectsFactory {
 public:
  // Answers just for "display_name"; another name yields null. The new text is also noted in the
  // shared slot under its concrete type, so that a test can change it after the core has taken it.
  void* CreateObject(const char* name, const char*, Wexel::System::IThreadInvoker*) const override {
    if (std::string(name) != "display_name") return nullptr;
    auto* text = new Wexel::DataModel::Objects::CMTCaptureString;
    *created = text;
    // A void* forgets its type, so the pointer is turned into ICaptureString first. DestroyObject
    // casts back to that same interface; the two casts have to change together.
    return static_cast<Wexel::DataModel::ICaptureString*>(text);
  }
  // The slot in created is not reset here, so it may be used only while the text it points to is
  // alive.
  bool DestroyObject(void* object, const char*) const override {
    delete static_cast<Wexel::DataModel::ICaptureString*>(object);
    return true;
  }
  Wexel::Containers::IConstValueIterator<const char*>* CreateNamesIterator() const override {
    return nullptr;
  }
  // Clones share the slot of the text made last.
  IClonableNamedObjectsFactory* Clone() const override { return new CDisplayNames(*this); }

  // A pointer to a pointer, so that copies made by Clone write into the same slot and a test can
  // read it through the filter's own factory. It holds null until the first text is made.
  std::shared_ptr<Wexel::DataModel::Objects::CMTCaptureString*> created =
      std::make_shared<Wexel::DataModel::Objects::CMTCaptureString*>(nullptr);
};

// Inputs: "Mode" (a list 0..4), "Gain" (-24..24 dB); one output "level"; passes its inputs on.
class CFixtureFilter : public DSP::CBaseCoreDSPFilter {
 public:
  // An empty list gives a plain process info with 2 inputs and 2 outputs; otherwise the info is
  // built over the member list, since the argument has already been moved from.
  explicit CFixtureFilter(std::vector<DSP::CIOConfiguration> configurations = {}, int outputs = 1)
      : m_configurations(std::move(configurations)),
        m_processInfo(m_configurations.empty()
                          ? std::make_unique<DSP::CProcessInfo>(2, 2)
                          : std::make_unique<DSP::CProcessInfo>(std::int32_t(m_configurations.size()),
                                                                m_configurations.data(), 0)),
        m_levels(outputs) {
    m_inputParams.GetStorage().Resize(2, false);
    auto& mode = m_inputParams.GetStorage()[0];
    mode.SetName("Mode");
    mode.SetType(Wexel::DataModel::kInteger);
    mode.SetMax(4.0);
    auto& gain = m_inputParams.GetStorage()[1];
    gain.SetName("Gain");
    gain.SetMin(-24.0);
    gain.SetMax(24.0);
    gain.SetUnit("dB");
    gain.SetMetadataFactory(&names);
    // Both output lists get the same entries, named "level" with a maximum of 1, because both
    // value getters return the one m_levels.
    for (auto* list : {&m_secondaryOutputParams, &m_outputParams}) {
      list->GetStorage().Resize(outputs, false);
      for (int i = 0; i < outputs; ++i) {
        list->GetStorage()[i].SetName("level");
        list->GetStorage()[i].SetMax(1.0);
      }
    }
  }
  // The clone begins with its own counters, an empty inspect and unset latency, so a test must
  // watch the filter it created itself.
  IFilter* Clone() const override { return new CFixtureFilter(m_configurations); }
  const DSP::IConstFilterProductInfo* GetProductInfo() const override { return nullptr; }
  const DSP::IProcessInfo* GetProcessInfo() const override { return m_processInfo.get(); }
  const DSP::IConstParamsValues& GetSecondaryOutputParamValues() const override { return m_levels; }
  const DSP::IConstParamsValues& GetOutputParamValues() const override { return m_levels; }
  // Counts the call and then leaves the work to the base class, so that the test sees which path
  // was taken without changing it.
  bool ProcessSilentInput(const DSP::FilterProcessData& data) noexcept override {
    ++silentBlocks;
    return CBaseCoreDSPFilter::ProcessSilentInput(data);
  }
  void SetLatency(std::int32_t latency) { m_latency = latency; }
  void RenameInput(int index, const char* name) { m_inputParams.GetStorage()[index].SetName(name); }
  DSP::CParamsValues& Levels() { return m_levels; }

  CDisplayNames names;
  int silentBlocks = 0, blocks = 0;
  // Called at the start of ProcessBlock, before the outputs are written; leave it empty for no
  // check. ProcessBlock is noexcept, so an exception thrown here would end the program.
  std::function<void(const DSP::FilterProcessData&)> inspect;

 protected:
  void ProcessBlock(const DSP::FilterProcessData& data) noexcept override {
    ++blocks;
    if (inspect) inspect(data);
    // Copies just the channels that both sides have; an output beyond the input count is left as
    // the caller filled it.
    for (int c = 0; c < data.outputs->GetCount() && c < data.inputs->GetCount(); ++c) {
      const auto& source = data.inputs->GetAt(c);
      const float* in = source.GetReadSamples();
      float* out = data.outputs->GetAt(c).GetWriteSamples();
      // The stride belongs to the input alone: with stride 1 sample i reads in[i], with stride 0
      // each output sample reads in[0].
      for (int i = 0; i < data.sampleCount; ++i) out[i] = in[i * source.GetStride()];
    }
  }
  bool IsAlwaysProcessing() const override { return true; }

 private:
  // Must stay declared before m_processInfo: members are initialised in this order, and the
  // process info is built from this vector's size and data.
  std::vector<DSP::CIOConfiguration> m_configurations;
  std::unique_ptr<DSP::CProcessInfo> m_processInfo;
  DSP::CParamsValues m_levels;
};

// Owns what the instances are given by pointer: settings, timers, controller and automation.
// Instances held as locals of a test body are gone before these members are destroyed, so keep
// them local.
class AAXInstanceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { s_home = WexelTest::ProcessHome(); }
  // Runs per test, so the folder may exist already; create_directories accepts that. Just the
  // folder is made, not the plug-in file whose path is passed on.
  void SetUp() override {
    const std::string plugins = s_home + "/plugins";
    std::filesystem::create_directories(plugins);
    m_settings = std::make_unique<Wexel::Audio::Plugin::CStaticSettings>(
        new Wexel::Audio::Plugin::CAudioPluginDllFilePaths((plugins + "/SOLVARA VOCODER LITO AAX.so").c_str(),
                                                           SOLVARAVOCODER::GetPluginPackageInfo()));
  }

  // An instance over the fixture filter, not yet initialised; the name refresh runs on m_timers.
  std::unique_ptr<WexelExt::AAXPlugin::CAAXPluginParameters> NewFixture(CFixtureFilter* filter) {
    // Kept for looking at the filter only. The filter travels to the core in the description, and
    // the tests do not delete it.
    m_filter = filter;
    Wexel::Audio::Plugin::PluginDescription description;
    description.filter = filter;
    // The core gets a timer provider of its own, so a test can run the name refresh on m_timers
    // without also firing the core's timers.
    auto core = std::make_unique<Wexel::Audio::Plugin::CAudioPluginInternalsBase>(
        description, m_settings.get(), "AAX", &m_coreTimers);
    // The GUI argument is merely the address of an int, which makes it non-null; nothing may be
    // called through it.
    return std::make_unique<WexelExt::AAXPlugin::CAAXPluginParameters>(
        std::move(core), reinterpret_cast<Wexel::Audio::Plugin::IPluginGUI*>(&m_gui),
        AAX_FourCharCode("QORV"), &m_timers);
  }
  std::unique_ptr<WexelExt::AAXPlugin::CAAXPluginParameters> NewProduct() {
    return std::unique_ptr<WexelExt::AAXPlugin::CAAXPluginParameters>(
        WexelExt::AAXPlugin::CAAXPluginParameters::CreateFromProduct());
  }
  // Initialises without a transport. A failed ASSERT returns from this helper alone and the
  // calling test goes on, so the result matters to whatever follows.
  void Init(WexelExt::AAXPlugin::CAAXPluginParameters& instance) {
    ASSERT_EQ(instance.Initialize(&m_controller, nullptr, &m_automation), AAX_SUCCESS);
  }

  static inline std::string s_home;
  std::unique_ptr<Wexel::Audio::Plugin::CStaticSettings> m_settings;
  WexelTest::FakeTimerProvider m_timers, m_coreTimers;
  Wexel::Testing::CAAXTestController m_controller;
  Wexel::Testing::CAAXTestAutomation m_automation;
  CFixtureFilter* m_filter = nullptr;
  int m_gui = 0;
};

}  // namespace AAXTest
