/*
 * Checks how host streams reach the four engine inputs and two outputs of the plug-in's I/O
 * object. The routing tests add configurations, call Prepare with a setup that selects one by
 * index, and then hand a block of host streams to MapChannels. Because the sample values name
 * their host channel, reading one sample per engine input shows the route taken. Other tests cover
 * the messages from Check, the length of the input copies and the configuration list offered to
 * the host.
 */
#include "product/filter/PluginIO.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "audio/dsp/AudioStream.h"
#include "product/filter/ModulatorSelection.h"
#include "tests/product/filter/FilterTestSupport.h"

using namespace Wexel::Audio::DSP;
using Qoravel::CQorWexelPluginIO;
using Qoravel::CQorWexelPluginIOCopiedInputs;

namespace {

// Much shorter than the 4096 samples prepared for in the zeroing test, which leaves a long tail
// behind the block to inspect.
constexpr int kBlock = 8;

// Host streams whose channel c holds the value c + 1 in every sample.
struct HostBlock {
  // Gives the sample vectors their final size first, because the streams are built from raw data()
  // pointers that a later resize could leave dangling.
  explicit HostBlock(int inputs, int outputs = 2) {
    in.assign(std::size_t(inputs), std::vector<float>(kBlock));
    out.assign(std::size_t(outputs), std::vector<float>(kBlock));
    for (int c = 0; c < inputs; ++c) {
      std::fill(in[c].begin(), in[c].end(), float(c + 1));
      inStreams.emplace_back(in[c].data(), kBlock);
    }
    for (int c = 0; c < outputs; ++c) outStreams.emplace_back(out[c].data(), kBlock);
    // The parameters hide the members of the same name, hence this->. The stream vectors are
    // complete by now; growing them later could move the elements that data() points to.
    this->inputs = std::make_unique<CAudioStreams>(inputs, inStreams.data());
    this->outputs = std::make_unique<CAudioStreams>(outputs, outStreams.data());
  }
  // The record is returned by value, but its pointers refer to this object, so the HostBlock must
  // outlive any use of the result.
  FilterProcessData Data() {
    data.inputs = inputs.get();
    data.outputs = outputs.get();
    data.sampleCount = kBlock;
    return data;
  }
  std::vector<std::vector<float>> in, out;
  std::vector<CAudioStream> inStreams, outStreams;
  std::unique_ptr<CAudioStreams> inputs, outputs;
  FilterProcessData data;
};

// The filter's configurations, with the synthesizer switch read through a pointer.
void AddFilterConfigurations(CQorWexelPluginIO& io, const float* synthOn) {
  // The list has one entry per engine input and names the zero-based host channel that feeds it.
  // Four zeros send host channel 0 to all four inputs.
  io.AddConfiguration("MISO", 1, 2, std::vector<std::int32_t>{0, 0, 0, 0}, 1);
  io.AddConfiguration(
      "SISO/DISO", 2, 2,
      [synthOn](int channel, const CQorWexelPluginIO::IOInfo&) {
        // Dereferences the pointer when the route is worked out, not when the configuration is
        // added, so the float must live as long as the I/O object uses this configuration.
        return SOLVARAVOCODER::RouteDualInputChannel(channel, *synthOn);
      },
      2);
  // Must stay the last one added here: the routing test expects index -1 to fall back to it.
  io.AddConfiguration("QISO", 4, 2, std::vector<std::int32_t>{0, 1, 2, 3}, 3);
}

// What each engine input reads: the host channel number (1-based), 0 for zeros.
std::array<float, 4> EngineInputs(const CQorWexelPluginIOCopiedInputs& io) {
  std::array<float, 4> values{};
  // Takes the last sample of the block, so a copy that stops early would show. A null channel
  // becomes -1, a value that neither silence nor a host channel can give.
  for (int i = 0; i < 4; ++i)
    values[i] = io.CopiedInputChannel(i) ? io.CopiedInputChannel(i)[kBlock - 1] : -1.0f;
  return values;
}

}  // namespace

TEST(PluginIOTest, RoutesEachConfigurationToTheEngineInputs) {
  struct Case {
    int configuration;
    float synthOn;
    int hostInputs;
    std::array<float, 4> expected;
  };
  const Case cases[] = {
      {0, 0, 1, {1, 1, 1, 1}},   // MISO: the voice is also the carrier
      {1, 0, 2, {1, 1, 2, 2}},   // SISO/DISO, synthesizer off: voice then carrier
      {1, 1, 2, {1, 2, 0, 0}},   // SISO/DISO, synthesizer on: stereo voice, no carrier
      {2, 0, 4, {1, 2, 3, 4}},   // QISO
      {-1, 0, 4, {1, 2, 3, 4}},  // no index: the last configuration added
  };
  for (const Case& c : cases) {
    // Labels a failure with configuration and switch in one number: configuration 1 with the
    // synthesizer on gives 11, and the missing index gives -10.
    SCOPED_TRACE(c.configuration * 10 + int(c.synthOn));
    float synthOn = c.synthOn;
    CQorWexelPluginIOCopiedInputs io(4, 2, true);
    AddFilterConfigurations(io, &synthOn);
    FilterSetup setup;
    setup.maxBlockSize = kBlock;
    setup.ioConfigurationIndex = c.configuration;
    // Comes after the configurations are added, since the index in the setup refers to them.
    io.Prepare(setup);
    HostBlock host(c.hostInputs);
    const FilterProcessData data = host.Data();
    EXPECT_TRUE(io.Check(data));
    io.MapChannels(data);
    EXPECT_EQ(EngineInputs(io), c.expected);
    // The filter works on copies, never on the host's buffers.
    for (int i = 0; i < 4; ++i) EXPECT_NE(io.CopiedInputChannel(i), host.in[0].data());
    // Outputs are not copied, unlike the inputs: the engine gets the host's own buffers to write
    // to.
    EXPECT_EQ(io.OutputChannel(0), host.out[0].data());
    EXPECT_EQ(io.OutputChannel(1), host.out[1].data());
  }
}

TEST(PluginIOTest, OutputsWrapAroundAndMissingStreamsAreUnconnected) {
  float synthOn = 0;
  CQorWexelPluginIOCopiedInputs io(4, 2, true);
  AddFilterConfigurations(io, &synthOn);
  FilterSetup setup;
  setup.maxBlockSize = kBlock;
  setup.ioConfigurationIndex = 2;  // QISO asks for four inputs
  io.Prepare(setup);

  // Two inputs and one output against a configuration of four and two, so both sides fall short.
  HostBlock mono(2, 1);
  io.MapChannels(mono.Data());
  EXPECT_EQ(io.OutputChannel(0), mono.out[0].data());
  // Output 1 wraps to stream 0 (1 modulo 1 is 0). Both engine outputs then share one buffer, and
  // what is written to the second replaces the first.
  EXPECT_EQ(io.OutputChannel(1), mono.out[0].data());
  // Inputs 2 and 3 name host streams that do not exist: they read zeros.
  EXPECT_EQ(EngineInputs(io), (std::array<float, 4>{1, 2, 0, 0}));

  HostBlock none(4, 0);
  io.MapChannels(none.Data());
  // With no stream to wrap to, the pointers are null, so code that writes output has to test them
  // first.
  EXPECT_EQ(io.OutputChannel(0), nullptr);
  EXPECT_EQ(io.OutputChannel(1), nullptr);

  // A stream without its own buffer is not a channel to read.
  CEmptyStreams empty(4, kBlock);
  FilterProcessData data = none.Data();
  // The stream count is still four, so the zeros below come from the missing buffers. The call
  // before this one mapped channels 1 to 4, which means old copies are overwritten too.
  data.inputs = &empty;
  io.MapChannels(data);
  EXPECT_EQ(EngineInputs(io), (std::array<float, 4>{0, 0, 0, 0}));
}

TEST(PluginIOTest, CheckReportsEachDistinctShortageOnce) {
  float synthOn = 0;
  CQorWexelPluginIOCopiedInputs io(4, 2, true);
  AddFilterConfigurations(io, &synthOn);
  FilterSetup setup;
  setup.ioConfigurationIndex = 2;
  io.Prepare(setup);
  HostBlock host(2);
  // Created after Prepare, so the captured lines come from the Check calls alone.
  FilterTest::DebugCapture capture;
  EXPECT_FALSE(io.Check(host.Data()));
  // Same shortage as before: the result is false again, but no second line is written. Three
  // failing calls therefore leave two lines.
  EXPECT_FALSE(io.Check(host.Data()));
  FilterProcessData empty;
  EXPECT_FALSE(io.Check(empty));
  ASSERT_EQ(capture.Lines().size(), 2u);
  EXPECT_NE(
      capture.Lines()[0].find(
          "Process data input count 2 is lower than input count defined by active IO config 4 (QISO 4-0-2)."),
      std::string::npos);
  EXPECT_NE(capture.Lines()[1].find("Process data input is NULL. Process data output is NULL."),
            std::string::npos);
}

TEST(PluginIOTest, InputCopiesDefaultTo16384SamplesAndOnlyGrow) {
  CQorWexelPluginIOCopiedInputs io(4, 2, true);
  io.AddConfiguration("QISO", 4, 2, std::vector<std::int32_t>{0, 1, 2, 3}, 3);
  FilterSetup setup;
  // The block size is still the setup's default here, which selects the 16384-sample copies.
  io.Prepare(setup);
  EXPECT_EQ(io.CopyLength(), 16384);
  setup.maxBlockSize = 512;
  io.Prepare(setup);
  EXPECT_EQ(io.CopyLength(), 16384);
  // Larger than the present copies, so they grow, and to exactly 20000 rather than to a rounded
  // size.
  setup.maxBlockSize = 20000;
  io.Prepare(setup);
  EXPECT_EQ(io.CopyLength(), 20000);
}

TEST(PluginIOTest, ProcessInfoListsTheConfigurationsWithTheLastAsDefault) {
  float synthOn = 0;
  CQorWexelPluginIOCopiedInputs io(4, 2, true);
  AddFilterConfigurations(io, &synthOn);
  // Two main inputs and two in a second bus, counted together as four inputs in the list. Being
  // added fourth, it becomes the default at index 3.
  io.AddConfiguration("SC", 2, 2, 2, std::vector<std::int32_t>{0, 1, 2, 3}, 4);
  const auto built = io.BuildProcessInfo();
  // A reference into what built holds, so built must stay in scope while info and list are used.
  const CProcessInfo& info = *built;
  const auto& list = info.GetIOConfigurations();
  ASSERT_EQ(list.GetCount(), 4);
  EXPECT_EQ(info.GetDefaultIOConfigurationIndex(), 3);
  const int inputs[] = {1, 2, 4, 4};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(list.GetAt(i).GetInputs().GetCount(), inputs[i]);
    EXPECT_EQ(list.GetAt(i).GetOutputs().GetCount(), 2);
  }
  EXPECT_STREQ(list.GetAt(1).GetName(), "SISO/DISO");
  ASSERT_EQ(list.GetAt(3).GetInputBuses().GetCount(), 2);
  // No bus name was passed to AddConfiguration; this one is supplied by the I/O object.
  EXPECT_STREQ(list.GetAt(3).GetInputBuses().GetAt(1).GetName(), "Side Chain");
  EXPECT_EQ(list.GetAt(3).GetInputBuses().GetAt(1).GetChannelCount(), 2);
}

// An unrouted input reads zeros over the block's samples; the rest of its copy, up to the
// largest block, is not written every block.
TEST(PluginIOTest, UnroutedInputsAreZeroedOverTheBlockOnly) {
  // A subclass that opens InputCopy to the test, so that samples beyond the block can be written
  // and read.
  struct CProbe : CQorWexelPluginIOCopiedInputs {
    CProbe() : CQorWexelPluginIOCopiedInputs(4, 2, true) {}
    float* Copy(int channel) { return InputCopy(channel); }
  } io;
  float synthOn = 1;
  AddFilterConfigurations(io, &synthOn);
  FilterSetup setup;
  setup.maxBlockSize = 4096;
  setup.ioConfigurationIndex = 1;  // synthesizer on: engine inputs 2 and 3 have no route
  io.Prepare(setup);
  // Fills the copies with 7 so that samples which were zeroed can be told from samples which were
  // never touched.
  for (int c = 2; c < 4; ++c) std::fill_n(io.Copy(c), io.CopyLength(), 7.0f);
  HostBlock host(2);
  io.MapChannels(host.Data());
  for (int c = 2; c < 4; ++c) {
    // Accepts either accessor, so the test holds whichever of the two delivers the silence.
    const float* read = io.CopiedInputChannel(c) ? io.CopiedInputChannel(c) : io.InputChannel(c);
    ASSERT_NE(read, nullptr);
    for (int i = 0; i < kBlock; ++i) EXPECT_EQ(read[i], 0.0f) << c << " " << i;
    // Index 8 is the first sample after the block, and the line below looks at the very last one
    // of the copy.
    EXPECT_EQ(io.Copy(c)[kBlock], 7.0f) << "written past the block";
    EXPECT_EQ(io.Copy(c)[io.CopyLength() - 1], 7.0f) << "written past the block";
  }
}
