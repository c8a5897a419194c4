/*
 * Exercises the shared base of the DSP filters through a small derived filter that counts the
 * calls it receives. Setup settles the channel counts, reports changes and resets the filter, so
 * it comes before any processing. After that, Process handles a block with audio, while
 * ProcessSilentInput decides whether a silent block still has to be computed or can be skipped
 * with its outputs zeroed. That decision rests on the silent samples counted since the last audio,
 * the tail length, incoming events and the filter's wish to run regardless. The return value tells
 * whether the block was processed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "audio/dsp/AudioStreamFunctions.h"
#include "audio/dsp/BaseCoreDSPFilter.h"
#include "testing/AllocCounter.h"

using namespace Wexel::Audio::DSP;
using Wexel::Audio::MIDI::CMIDIEvent;
using Wexel::Audio::MIDI::CMIDIEventCollection;
using Wexel::DataModel::Objects::CParamInfo;
using Wexel::DataModel::Objects::CStringInfo;

namespace {

// Each hook records that it ran and, where useful, what it was given, so a test can tell a
// processed block from a skipped one. The flags are set directly by the tests and read back
// through the overrides.
class CHookFilter : public CBaseCoreDSPFilter {
 public:
  // One parameter with default 0.5 and one string are declared, so the property collections sized
  // from this filter have one entry of each kind.
  CHookFilter() : m_info(3, MakeConfigurations(), -1) {
    m_inputParams.SetCount(1);
    m_inputParams.GetStorage()[0].CopyFrom(CParamInfo(2, 0, 1, 0.5, "p"));
    m_inputStrings.SetCount(1);
    m_inputStrings.GetStorage()[0].CopyFrom(CStringInfo("s"));
  }
  IFilter* Clone() const override { return nullptr; }
  const IConstFilterProductInfo* GetProductInfo() const override { return nullptr; }
  const IProcessInfo* GetProcessInfo() const override { return &m_info; }

  // The length is in samples, and -1 stands for a tail that never ends.
  void SetTail(int tail) { m_tailSize = tail; }
  bool alwaysProcessing = false;
  bool acceptsEvents = false;
  int setups = 0, resets = 0, paramChanges = 0, skipped = 0, blocks = 0, before = 0;
  bool lastChanged = false;
  // Stays at -1 until a block is processed, and is set to -1 again by a block without inputs.
  int lastInputCount = -1;
  bool lastInputsSilent = false;
  double lastParam = -1;

 protected:
  void OnPrepare(const FilterSetup&, bool changed) override {
    ++setups;
    lastChanged = changed;
  }
  void OnReset() override { ++resets; }
  void OnInputParamsChanged(const IConstParamsValues& values) override {
    ++paramChanges;
    lastParam = values.GetAt(0);
  }
  void OnBlockSkipped(std::int32_t) noexcept override { ++skipped; }
  bool IsAlwaysProcessing() const override { return alwaysProcessing; }
  bool AcceptsEvents() const override { return acceptsEvents; }
  void OnBeforeProcess(const IConstAudioStreams&, IAudioStreams&, std::int32_t,
                       const IConstFilterPropertiesVariations*) noexcept override {
    ++before;
  }
  // Writes 1 into each output, which also ends its silence, so a processed block cannot be
  // mistaken for a skipped one. The outputs must be present, with adjacent samples.
  void ProcessBlock(const FilterProcessData& data) noexcept override {
    ++blocks;
    lastInputCount = data.inputs ? data.inputs->GetCount() : -1;
    lastInputsSilent = data.inputs && AreAudioStreamsSilent(*data.inputs, 0.0f);
    for (int c = 0; c < data.outputs->GetCount(); ++c) {
      float* d = data.outputs->GetAt(c).GetWriteSamples();
      for (int i = 0; i < data.sampleCount; ++i) d[i] = 1.0f;
    }
  }

 private:
  static const CIOConfiguration* MakeConfigurations() {
    // The list is static so that the pointer returned stays valid for as long as a filter may use
    // it.
    static const CIOConfiguration list[3] = {CIOConfiguration(1, 2, "MISO"), CIOConfiguration(2, 2, "SISO"),
                                             CIOConfiguration(4, 2, "QISO")};
    return list;
  }
  CProcessInfo m_info;
};

// An index or channel count of -1 leaves the choice to the filter.
FilterSetup SetupOf(int index, int inputs, int outputs, int block) {
  FilterSetup setup;
  setup.ioConfigurationIndex = index;
  setup.inputChannels = inputs;
  setup.outputChannels = outputs;
  setup.maxBlockSize = block;
  return setup;
}

// data points at the outputs member of the same object, so a copy would still refer to the
// original's streams. The tests therefore use a Block where it was made.
struct Block {
  explicit Block(int n, int channels = 2) {
    outputs.SetCount(channels);
    for (int c = 0; c < channels; ++c) outputs.GetStorage()[c].SetLength(n);
    data.outputs = &outputs;
    data.sampleCount = n;
  }
  CDynamicAudioStreams outputs;
  FilterProcessData data;
};

}  // namespace

TEST(BaseCoreDSPFilter, SetupReportsChangesAndResolvesChannels) {
  CHookFilter filter;
  filter.Setup(48000, SetupOf(-1, -1, -1, 512));
  EXPECT_TRUE(filter.lastChanged);
  EXPECT_EQ(filter.GetInputChannels(), 4);  // the main configuration: the widest
  filter.Setup(48000, SetupOf(-1, -1, -1, 512));
  EXPECT_FALSE(filter.lastChanged);
  filter.Setup(48000, SetupOf(-1, -1, -1, 256));
  EXPECT_TRUE(filter.lastChanged);
  // The reset runs on each Setup, including the second one, which reported no change.
  EXPECT_EQ(filter.resets, 3);

  filter.Setup(48000, SetupOf(2, -1, -1, 256));
  EXPECT_EQ(filter.GetInputChannels(), 4);
  EXPECT_STREQ(filter.GetCurrentIOConfiguration()->GetName(), "QISO");
  // Asking for 8 channels does not override the chosen configuration, which has 4 inputs and 2
  // outputs.
  filter.Setup(48000, SetupOf(2, 8, 8, 256));
  EXPECT_EQ(filter.GetInputChannels(), 4);
  EXPECT_EQ(filter.GetOutputChannels(), 2);
  filter.Setup(48000, SetupOf(0, -1, -1, 256));
  EXPECT_EQ(filter.GetInputChannels(), 1);
  // Index 7 is outside the three configurations, so the process info itself serves as the current
  // one.
  filter.Setup(48000, SetupOf(7, -1, -1, 256));
  EXPECT_EQ(filter.GetCurrentIOConfiguration(), filter.GetProcessInfo());

  FilterSetup defaults = SetupOf(-1, -1, -1, 256);
  defaults.applyDefaultValues = true;
  filter.Setup(48000, defaults);
  // The count is 1 after seven setups, so the six without applyDefaultValues passed no parameter
  // values.
  EXPECT_EQ(filter.paramChanges, 1);
  EXPECT_EQ(filter.lastParam, 0.5);
}

TEST(BaseCoreDSPFilter, SetInputValuesLooksAtParametersOnly) {
  CHookFilter filter;
  CFilterProperties properties;
  // Sizes the collections to the filter's parameters and strings, which entry 0 below relies on.
  properties.Resize(filter);
  // A changed string does not lead to the parameter hook; a dirty parameter is needed for that.
  properties.Dirty(kStringKind).GetStorage()[0].SetDirty();
  filter.SetInputValues(properties);
  EXPECT_EQ(filter.paramChanges, 0);
  properties.Dirty(kParameterKind).GetStorage()[0].SetDirty();
  filter.SetInputValues(properties);
  EXPECT_EQ(filter.paramChanges, 1);
}

TEST(BaseCoreDSPFilter, TailTracking) {
  CHookFilter filter;
  filter.SetTail(1000);
  filter.Setup(48000, SetupOf(1, -1, -1, 512));
  Block block(512);
  // Before any audio since Setup, silent blocks are skipped.
  EXPECT_FALSE(filter.ProcessSilentInput(block.data));
  EXPECT_EQ(filter.skipped, 1);
  EXPECT_TRUE(block.outputs.GetAt(0).IsSilent());

  CDynamicAudioStreams inputs;
  inputs.SetCount(2);
  for (int c = 0; c < 2; ++c) inputs.GetStorage()[c].SetLength(512);
  block.data.inputs = &inputs;
  // The samples are zeros, yet going through Process counts as audio and starts the tail. The
  // before count is 1 because the block skipped earlier did not reach that hook.
  filter.Process(block.data);
  EXPECT_EQ(filter.before, 1);
  // Without inputs the filter supplies silent streams of its own, so ProcessBlock still sees two
  // channels.
  block.data.inputs = nullptr;
  EXPECT_TRUE(filter.ProcessSilentInput(block.data));
  EXPECT_EQ(filter.GetSilentSamples(), 512);
  EXPECT_EQ(filter.lastInputCount, 2);  // silent streams, one per input of the configuration
  EXPECT_TRUE(filter.lastInputsSilent);
  EXPECT_TRUE(filter.ProcessSilentInput(block.data));
  EXPECT_EQ(filter.GetSilentSamples(), 1024);
  EXPECT_FALSE(block.outputs.GetAt(0).IsSilent());
  {
    TestKit::AllocationScope scope;
    // The tail is compared before the block is added. At 512 the second block still ran and took
    // the count to 1024; that is past 1000, so this one is skipped.
    EXPECT_FALSE(filter.ProcessSilentInput(block.data));
    EXPECT_EQ(scope.Count(), 0u);
  }
  EXPECT_EQ(filter.skipped, 2);
  EXPECT_TRUE(block.outputs.GetAt(0).IsSilent());

  // A shorter block than the streams: the first samples are zeroed instead.
  filter.Process(block.data);
  Block partial(512);
  partial.data.sampleCount = 100;
  for (int i = 0; i < 10; ++i) filter.ProcessSilentInput(partial.data);  // 1000 silent samples
  partial.outputs.GetStorage()[0].GetWriteSamples()[0] = 5.0f;
  // Index 200 lies beyond the 100 samples of the block. It keeps its 5 while index 0 is zeroed, as
  // the skip must not touch samples outside the block.
  partial.outputs.GetStorage()[0].GetWriteSamples()[200] = 5.0f;
  EXPECT_FALSE(filter.ProcessSilentInput(partial.data));
  EXPECT_EQ(partial.outputs.GetAt(0).GetReadSamples()[0], 0.0f);
  EXPECT_EQ(partial.outputs.GetAt(0).GetReadSamples()[200], 5.0f);

  // No outputs: false and nothing changes.
  FilterProcessData none;
  none.sampleCount = 64;
  const auto silent = filter.GetSilentSamples();
  EXPECT_FALSE(filter.ProcessSilentInput(none));
  EXPECT_EQ(filter.GetSilentSamples(), silent);
}

TEST(BaseCoreDSPFilter, EndlessTailAlwaysProcessingAndEvents) {
  CHookFilter filter;
  filter.SetTail(-1);
  filter.Setup(48000, SetupOf(1, -1, -1, 64));
  Block block(64);
  EXPECT_FALSE(filter.ProcessSilentInput(block.data));
  filter.Process(block.data);
  // That is 6400 silent samples in a row without a skip. The endless tail starts with the Process
  // call above, since before it a silent block was skipped.
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(filter.ProcessSilentInput(block.data));

  CHookFilter events;
  events.Setup(48000, SetupOf(1, -1, -1, 64));
  CMIDIEventCollection two(2), empty;
  block.data.inputEvents = &two;
  // Two events are waiting, but they keep the filter running only if it accepts events. An empty
  // collection counts as no events.
  EXPECT_FALSE(events.ProcessSilentInput(block.data));
  events.acceptsEvents = true;
  EXPECT_TRUE(events.ProcessSilentInput(block.data));
  block.data.inputEvents = &empty;
  EXPECT_FALSE(events.ProcessSilentInput(block.data));
  events.alwaysProcessing = true;
  EXPECT_TRUE(events.ProcessSilentInput(block.data));
}

TEST(BaseCoreDSPFilter, SkippedBlockForwardsStartThenEndValues) {
  CHookFilter filter;
  filter.Setup(48000, SetupOf(1, -1, -1, 64));
  CFilterPropertiesVariations variations;
  variations.ResetToDefaults(filter, 1);
  variations.EndProperties().Params().SetAt(0, 0.75);
  // Changing the end value is not enough: the entry is marked dirty so that the filter takes it as
  // a change.
  variations.EndProperties().Dirty(kParameterKind).GetStorage()[0].SetDirty();
  Block block(64);
  block.data.propertyVariations = &variations;
  filter.paramChanges = 0;
  EXPECT_FALSE(filter.ProcessSilentInput(block.data));
  // Skipping the audio must not lose parameter changes. The start values are passed first and the
  // end values second, so the filter is left at 0.75, where the next block begins.
  EXPECT_EQ(filter.paramChanges, 2);
  EXPECT_EQ(filter.lastParam, 0.75);
}

TEST(BaseCoreDSPFilter, SharedEmptyOutputs) {
  CHookFilter a, b;
  EXPECT_EQ(a.GetOutputParamValues().GetCount(), 0);
  // Filters without outputs share one empty object, even between strings and curves, so the
  // addresses are equal across instances and kinds.
  EXPECT_EQ(&a.GetOutputParamValues(), &b.GetOutputParamValues());
  EXPECT_EQ(&a.GetOutputStringsDirty(), &b.GetOutputCurvesDirty());
  EXPECT_EQ(a.GetOutputCurveValues().GetCount(), 0);
  EXPECT_EQ(a.FindOutputIndex(2, "EQ", 0), -1);
  EXPECT_EQ(a.GetPersistentState(), nullptr);
  EXPECT_FALSE(a.HandlesBypass());
}
