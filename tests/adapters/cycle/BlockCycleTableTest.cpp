// One table of host situations, run through each format adapter as its host drives it and through
// the test adapter: host automation, an editor edit, a MIDI-opened edit and its length, a silent
// piece, a bypassed piece, and a call without samples with a parameter change or notes. Every adapter makes
// the core's one block call, so every row must come out alike in all four.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "adapters/aax/AAXPluginParameters.h"
#include "adapters/vst2/VSTEntry.h"
#include "adapters/vst2/VSTPlug.h"
#include "adapters/vst3/VST3Factory.h"
#include "adapters/vst3/VST3Module.h"
#include "adapters/vst3/VST3Plug.h"
#include "datamodel/PositionMapper.h"
#include "plugin/AudioPluginDataPath.h"
#include "plugin/AudioPluginStaticSettings.h"
#include "plugin/ProductHooks.h"
#include "product/filter/ParamTable.h"
#include "product/filter/ProductHooks.h"
#include "testing/CoreTestAdapter.h"
#include "testing/ThreadFakes.h"
#include "testing/aax/AAXTestHost.h"
#include "testing/vst3/VST3TestHost.h"
#include "tests/platform/TempTree.h"

namespace {

using Wexel::Audio::Plugin::CAudioPluginInternalsBase;

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
constexpr int kBypass = 0;
constexpr int kGain = 1;  // OUTPUT GAIN, in dB
constexpr int kKeyboardMode = 10;
constexpr int kController = 20;
// The core's inputs are Bypass, then the filter's input parameters in their order.
constexpr int kChorusInput = 1 + SOLVARAVOCODER::kChorusAmount;
constexpr int kAlgorithmInput = 1 + SOLVARAVOCODER::kAlgorithm;

// One instance behind one adapter, driven as that format's host drives it.
class CDriver {
 public:
  virtual ~CDriver() = default;
  virtual CAudioPluginInternalsBase& Core() = 0;
  // The host automates core input `index` to the normalised `value`; the block that follows
  // carries it.
  virtual void Automate(int index, double value) = 0;
  // A control change or a note-on on channel 1 with the next block.
  virtual void SendController(int number, int value) = 0;
  virtual void SendNote(int pitch) = 0;
  // One host block of n samples from `in` (both channels) into `out` (left).
  virtual void Process(int n) = 0;
  // The latency the host reads from this format (-1 before any report where the format pushes it).
  virtual std::int32_t HostLatency() = 0;

  std::vector<float> in = std::vector<float>(std::size_t(kBlock), 0.0f);
  std::vector<float> out = std::vector<float>(std::size_t(kBlock), 0.0f);
};

// --- The test adapter ---

class CTestAdapterDriver final : public CDriver {
 public:
  CTestAdapterDriver()
      : m_settings(new Wexel::Audio::Plugin::CAudioPluginDllFilePaths(
            (WexelTest::ProcessHome() + "/plugins/SOLVARA VOCODER LITO VST3.so").c_str(),
            SOLVARAVOCODER::GetPluginPackageInfo())) {
    Wexel::Audio::Plugin::PluginDescription description;
    EXPECT_TRUE(Wexel::Audio::Plugin::FillPluginDescription(description));
    m_core = std::make_unique<CAudioPluginInternalsBase>(description, &m_settings, "VST3", &m_timers);
    m_adapter = std::make_unique<PluginTest::CTestAdapter>(*m_core);
    m_adapter->Setup(kRate, kBlock);
  }
  ~CTestAdapterDriver() override {
    m_core->Shutdown();
    m_adapter.reset();
  }
  CAudioPluginInternalsBase& Core() override { return *m_core; }
  void Automate(int index, double value) override {
    const auto& info = m_core->GetInputParamInfos().GetAt(index);
    const auto& setting = m_core->GetMIDIController().GetInputCCSettings().GetAt(index);
    m_adapter->Change(index, Wexel::DataModel::Objects::ControlPositionToValue(info, setting, value));
  }
  void SendController(int number, int value) override {
    m_adapter->Send(PluginTest::Midi(0xB0, std::uint8_t(number), std::uint8_t(value)));
  }
  void SendNote(int pitch) override { m_adapter->Send(PluginTest::Midi(0x90, std::uint8_t(pitch), 100)); }
  void Process(int n) override {
    for (auto& channel : m_adapter->in) std::copy_n(in.begin(), n, channel.begin());
    m_adapter->Process(n);
    std::copy_n(m_adapter->out[0].begin(), n, out.begin());
  }
  std::int32_t HostLatency() override { return m_adapter->latency; }

 private:
  Wexel::Audio::Plugin::CStaticSettings m_settings;
  WexelTest::FakeTimerProvider m_timers;
  std::unique_ptr<CAudioPluginInternalsBase> m_core;
  std::unique_ptr<PluginTest::CTestAdapter> m_adapter;
};

// --- VST3: the component through the host's interfaces ---

class CVST3Driver final : public CDriver {
 public:
  CVST3Driver() {
    std::string error;
    m_plugin = VST3TestHost::CPlugin::Create(WexelExt::VST3Plugin::GetVST3PluginFactory(), error);
    EXPECT_NE(m_plugin, nullptr) << error;
    EXPECT_TRUE(m_plugin->Start(kRate, kBlock));
  }
  CAudioPluginInternalsBase& Core() override {
    return dynamic_cast<WexelExt::VST3Plugin::CVST3Plug&>(*m_plugin->Component()).GetCore();
  }
  void Automate(int index, double value) override { m_changes.Add(Steinberg::Vst::ParamID(index), 0, value); }
  void SendController(int number, int value) override { m_events.Controller(0, 0, number, value); }
  void SendNote(int pitch) override { m_events.NoteOn(0, 0, pitch, 100.0f / 127.0f); }
  void Process(int n) override {
    std::vector<float> right(out.size());
    const float* ins[2] = {in.data(), in.data()};
    float* outs[2] = {out.data(), right.data()};
    m_plugin->Process(ins, 2, outs, 2, n, &m_changes, &m_events);
    m_changes.Clear();
    m_events.Clear();
  }
  std::int32_t HostLatency() override { return std::int32_t(m_plugin->Processor()->getLatencySamples()); }

 private:
  std::unique_ptr<VST3TestHost::CPlugin> m_plugin;
  VST3TestHost::CParameterChanges m_changes;
  VST3TestHost::CEventList m_events;
};

// --- VST2: the effect through its entry points ---

Wexel::Vst2::VstIntPtr VST2Host(Wexel::Vst2::AEffect*, Wexel::Vst2::VstInt32 opcode, Wexel::Vst2::VstInt32,
                                Wexel::Vst2::VstIntPtr, void*, float) {
  return opcode == Wexel::Vst2::audioMasterVersion ? 2400 : 0;
}

class CVST2Driver final : public CDriver {
 public:
  CVST2Driver() : m_plug(WexelExt::VSTPlugin::DescribeVSTPlugin(&VST2Host)), m_events(16) {
    m_events.Events()->numEvents = 0;
    Dispatch(Wexel::Vst2::effOpen);
    Dispatch(Wexel::Vst2::effSetSampleRate, 0, 0, nullptr, float(kRate));
    Dispatch(Wexel::Vst2::effSetBlockSize, 0, kBlock);
    Dispatch(Wexel::Vst2::effMainsChanged, 0, 1);
  }
  ~CVST2Driver() override { Dispatch(Wexel::Vst2::effClose); }
  CAudioPluginInternalsBase& Core() override { return m_plug->GetCore(); }
  void Automate(int index, double value) override { m_plug->setParameter(index, float(value)); }
  void SendController(int number, int value) override { Add(0xB0, number, value); }
  void SendNote(int pitch) override { Add(0x90, pitch, 100); }
  void Process(int n) override {
    if (m_events.Events()->numEvents > 0) Dispatch(Wexel::Vst2::effProcessEvents, 0, 0, m_events.Events());
    m_events.Events()->numEvents = 0;
    std::vector<float> right(out.size());
    float* ins[2] = {in.data(), in.data()};
    float* outs[2] = {out.data(), right.data()};
    m_plug->processReplacing(ins, outs, n);
  }
  std::int32_t HostLatency() override { return m_plug->getAeffect()->initialDelay; }

 private:
  Wexel::Vst2::VstIntPtr Dispatch(Wexel::Vst2::VstInt32 opcode, Wexel::Vst2::VstInt32 index = 0,
                                  Wexel::Vst2::VstIntPtr value = 0, void* ptr = nullptr, float opt = 0) {
    return m_plug->getAeffect()->dispatcher(m_plug->getAeffect(), opcode, index, value, ptr, opt);
  }
  void Add(int status, int data1, int data2) {
    Wexel::Vst2::VstMidiEvent& event = m_events.Record(m_events.Events()->numEvents++);
    event = Wexel::Vst2::VstMidiEvent{};
    event.type = Wexel::Vst2::kVstMidiType;
    event.byteSize = sizeof(event);
    event.midiData[0] = char(status);
    event.midiData[1] = char(data1);
    event.midiData[2] = char(data2);
  }
  WexelExt::VSTPlugin::CVSTPlug* m_plug;
  Wexel::Vst2::CVstEventBuffer m_events;
};

// --- AAX: the parameters object and the process procedure ---

class CAAXDriver final : public CDriver {
 public:
  CAAXDriver() {
    m_controller.sampleRate = float(kRate);
    m_controller.maxBlock = kBlock;
    m_instance.reset(WexelExt::AAXPlugin::CAAXPluginParameters::CreateFromProduct());
    EXPECT_EQ(m_instance->Initialize(&m_controller, nullptr, &m_automation), AAX_SUCCESS);
    m_block = std::make_unique<Wexel::Testing::CAAXTestBlock>(m_controller, 2, 2, kBlock);
  }
  CAudioPluginInternalsBase& Core() override { return m_instance->GetCore(); }
  void Automate(int index, double value) override {
    const std::string id = m_instance->GetInputAdapters().Adapter(index).GetIdentifier();
    m_instance->SetParameterNormalizedValue(id.c_str(), value);
  }
  void SendController(int number, int value) override { Add(0xB0, number, value); }
  void SendNote(int pitch) override { Add(0x90, pitch, 100); }
  void Process(int n) override {
    for (auto& channel : m_block->inputs) std::copy_n(in.begin(), n, channel.begin());
    m_block->Process(n);
    m_block->midiIn.input.clear();
    std::copy_n(m_block->outputs[0].begin(), n, out.begin());
  }
  std::int32_t HostLatency() override {
    return m_controller.latencies.empty() ? -1 : m_controller.latencies.back();
  }

 private:
  void Add(int status, int data1, int data2) {
    AAX_CMidiPacket packet{};
    packet.mLength = 3;
    packet.mData[0] = std::uint8_t(status);
    packet.mData[1] = std::uint8_t(data1);
    packet.mData[2] = std::uint8_t(data2);
    m_block->midiIn.input.push_back(packet);
  }
  Wexel::Testing::CAAXTestController m_controller;
  Wexel::Testing::CAAXTestAutomation m_automation;
  std::unique_ptr<WexelExt::AAXPlugin::CAAXPluginParameters> m_instance;
  std::unique_ptr<Wexel::Testing::CAAXTestBlock> m_block;
};

// --- The table ---

enum class EAdapter { kTest, kVST3, kVST2, kAAX };

std::unique_ptr<CDriver> NewDriver(EAdapter adapter) {
  switch (adapter) {
    case EAdapter::kTest:
      return std::make_unique<CTestAdapterDriver>();
    case EAdapter::kVST3:
      return std::make_unique<CVST3Driver>();
    case EAdapter::kVST2:
      return std::make_unique<CVST2Driver>();
    case EAdapter::kAAX:
      return std::make_unique<CAAXDriver>();
  }
  return nullptr;
}

// MIDI notes play the synthesizer, the vocoder's carrier.
void SendChord(CDriver& driver) {
  for (int pitch : {48, 55, 60, 64}) driver.SendNote(pitch);
}

// Blocks of a steady tone, the keyboard playing MIDI and a chord held from the first block unless
// `chord` is false; returns the output RMS over the last `measured` blocks. `at` runs before block
// `when` (the host's action of a row).
double Render(CDriver& driver, int blocks, int measured, int when, const std::function<void()>& at,
              bool silent = false, bool chord = true) {
  double sum = 0.0;
  long count = 0;
  driver.Core().GetInputParamValues()->GetAt(kKeyboardMode).SetValue(1.0);
  if (chord) SendChord(driver);
  for (int b = 0; b < blocks; ++b) {
    for (int i = 0; i < kBlock; ++i)
      driver.in[std::size_t(i)] = silent ? 0.0f : 0.25f * float(std::sin(double(b * kBlock + i) * 0.07));
    if (b == when && at) at();
    driver.Process(kBlock);
    driver.Core().PublishAudioThreadChanges();
    if (b < blocks - measured) continue;
    for (float x : driver.out) sum += double(x) * x;
    count += kBlock;
  }
  return std::sqrt(sum / double(count));
}

double GainValue(CDriver& driver) { return driver.Core().GetInputParamValues()->GetAt(kGain).GetValue(); }

class BlockCycleTable : public ::testing::TestWithParam<EAdapter> {
 protected:
  static void SetUpTestSuite() {
    WexelTest::ProcessHome();
    WexelExt::VST3Plugin::EnterModule(nullptr);
  }
  static void TearDownTestSuite() { WexelExt::VST3Plugin::ExitModule(); }
};

constexpr int kBlocks = 80, kMeasured = 30, kWhen = 20;

TEST_P(BlockCycleTable, EveryRowSoundsAndEditsAsTheCoreGivesIt) {
  auto reference = NewDriver(GetParam());
  const double gain0 = GainValue(*reference);
  const double rms0 = Render(*reference, kBlocks, kMeasured, -1, nullptr);
  ASSERT_GT(rms0, 0.01) << "the vocoder sounds";
  reference.reset();

  // The output follows OUTPUT GAIN as a level in dB.
  auto expectGain = [&](CDriver& driver, double rms, const char* row) {
    const double gain = GainValue(driver);
    EXPECT_NE(gain, gain0) << row;
    EXPECT_NEAR(rms / rms0, std::pow(10.0, (gain - gain0) / 20.0), 0.03) << row << " at " << gain << " dB";
  };

  {
    auto driver = NewDriver(GetParam());
    const double rms = Render(*driver, kBlocks, kMeasured, kWhen, [&] { driver->Automate(kGain, 0.2); });
    expectGain(*driver, rms, "host automation");
  }
  {
    auto driver = NewDriver(GetParam());
    auto& gain = driver->Core().GetInputParamValues()->GetAt(kGain);
    const double rms = Render(*driver, kBlocks, kMeasured, kWhen, [&] {
      gain.BeginCapture();
      gain.SetValue(-15.0);
      gain.EndCapture();
    });
    EXPECT_EQ(GainValue(*driver), -15.0);
    expectGain(*driver, rms, "an editor edit");
  }
  {
    // The edit a controller opens closes after the countdown of the prepared maximum block and
    // half a second, which every block counts down twice: 256 + 24000 samples at 512 a block.
    auto driver = NewDriver(GetParam());
    auto& setting = driver->Core().GetMIDIController().GetInputCCSettings().GetAt(kGain);
    setting.SetMIDIEnabled(true);
    setting.SetType(0);
    setting.SetNumber(kController);
    setting.SetChannel(0);
    auto& gain = driver->Core().GetInputParamValues()->GetAt(kGain);
    driver->SendController(kController, 127);
    int openBlocks = 0;
    bool opened = false;
    for (int b = 0; b < 200; ++b) {
      driver->Process(kBlock);
      driver->Core().PublishAudioThreadChanges();
      if (gain.IsCapturing()) opened = true;
      if (!opened || !gain.IsCapturing()) break;
      ++openBlocks;
    }
    EXPECT_TRUE(opened) << "a MIDI-opened edit";
    EXPECT_EQ(GainValue(*driver), 18.0) << "a MIDI-opened edit";
    const int expected = (kBlock + int(kRate / 2) + 2 * kBlock - 1) / (2 * kBlock);
    EXPECT_EQ((openBlocks + 1) * kBlock, expected * kBlock) << "the MIDI-opened edit's length in samples";
  }
  {
    auto driver = NewDriver(GetParam());
    const double rms = Render(*driver, kBlocks, kMeasured, -1, nullptr, true);
    EXPECT_LT(rms, 1e-6) << "a silent piece";
  }
  {
    auto driver = NewDriver(GetParam());
    const double rms = Render(*driver, kBlocks, kMeasured, kWhen, [&] { driver->Automate(kBypass, 1.0); });
    EXPECT_TRUE(driver->Core().GetBypassManager().IsBypassed()) << "a bypassed piece";
    EXPECT_NEAR(rms, 0.25 / std::sqrt(2.0), 0.005) << "a bypassed piece passes its input";
  }
  {
    auto driver = NewDriver(GetParam());
    const double rms = Render(*driver, kBlocks, kMeasured, kWhen, [&] {
      driver->Automate(kGain, 0.2);
      driver->Process(0);
    });
    expectGain(*driver, rms, "a call without samples");
  }
  {
    // Its notes wait for the next block with samples and play at its start.
    auto inBlock = NewDriver(GetParam());
    const double rmsInBlock = Render(
        *inBlock, kBlocks, kMeasured, kWhen, [&] { SendChord(*inBlock); }, false, false);
    auto inFlush = NewDriver(GetParam());
    const double rmsInFlush = Render(
        *inFlush, kBlocks, kMeasured, kWhen,
        [&] {
          SendChord(*inFlush);
          inFlush->Process(0);
        },
        false, false);
    EXPECT_GT(rmsInBlock, 0.01) << "a chord sent with a block";
    EXPECT_NEAR(rmsInFlush / rmsInBlock, 1.0, 0.01) << "a chord sent in a call without samples";
  }
}

// A host's automation lane and an editor's drag sweep CHORUS, block by block and also through
// calls without samples: no format announces a latency for it, while an algorithm change
// announces one in every format.
TEST_P(BlockCycleTable, AChorusSweepAnnouncesNoLatencyAndAnAlgorithmChangeOne) {
  auto driver = NewDriver(GetParam());
  const auto settle = [&] {
    for (int b = 0; b < 4; ++b) {
      driver->Process(kBlock);
      driver->Core().PublishAudioThreadChanges();
    }
  };
  settle();
  const std::int32_t latency = driver->HostLatency();
  ASSERT_GT(latency, 0) << "the vocoder reports its latency";
  int announced = 0;
  std::int32_t last = latency;
  const auto block = [&](int n) {
    driver->Process(n);
    driver->Core().PublishAudioThreadChanges();
    if (driver->HostLatency() != last) ++announced;
    last = driver->HostLatency();
  };
  for (int step = 0; step <= 40; ++step) {
    const double x = step / 40.0;
    driver->Automate(kChorusInput, x);
    block(step % 4 == 0 ? 0 : kBlock);
  }
  auto& chorus = driver->Core().GetInputParamValues()->GetAt(kChorusInput);
  EXPECT_NEAR(chorus.GetValue(), 1.0, 1e-6) << "the host's sweep reached CHORUS";
  chorus.BeginCapture();
  for (int step = 0; step <= 20; ++step) {
    chorus.SetValue(step / 20.0);
    block(kBlock);
  }
  chorus.EndCapture();
  for (int b = 0; b < 4; ++b) block(kBlock);
  EXPECT_EQ(announced, 0) << "the chorus swept by the host and the editor";
  EXPECT_EQ(driver->HostLatency(), latency);

  // The filter bank's latency is its own: what the latency follows announces it, once.
  driver->Automate(kAlgorithmInput, 0.0);
  for (int b = 0; b < 8; ++b) block(kBlock);
  EXPECT_EQ(announced, 1) << "an algorithm change";
  EXPECT_NE(driver->HostLatency(), latency);
}

std::string AdapterName(const ::testing::TestParamInfo<EAdapter>& info) {
  const char* names[] = {"TestAdapter", "VST3", "VST2", "AAX"};
  return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Adapters, BlockCycleTable,
                         ::testing::Values(EAdapter::kTest, EAdapter::kVST3, EAdapter::kVST2, EAdapter::kAAX),
                         AdapterName);

}  // namespace
