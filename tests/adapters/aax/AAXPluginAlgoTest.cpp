// Blocks through the process procedure: the silent path, side-chain streams, a configuration
// without outputs, no transport and no MIDI output, latency reports, long host blocks in
// pieces, a spoken sentence with a chord against the filter itself, and no allocation per block.
#include <algorithm>
#include <cmath>

#include "adapters/aax/AAXTransport.h"
#include "audio/dsp/FilterProperties.h"
#include "product/filter/ParamTable.h"
#include "product/filter/VocoderFilter.h"
#include "testing/AllocCounter.h"
#include "testing/EnvelopeTracking.h"
#include "testing/FilterBlock.h"
#include "testing/aax/AAXTestTransport.h"
#include "tests/adapters/aax/AAXInstanceFixture.h"

namespace AAXTest {
namespace {

using namespace WexelExt::AAXPlugin;
using Wexel::Testing::CAAXTestBlock;

// Runs blocks through the process procedure by way of CAAXTestBlock and looks at the result from
// two sides: the fixture filter's counters and inspect hook show what the filter was handed, and
// the output buffers show what the host gets back. The later tests use the product, rendering the
// same input along two routes and comparing the samples. Settings on the controller, such as
// maxBlock or the output format, are made before Init, and a block is built over the controller
// after it.
constexpr float kRate = 48000.0f;

TEST_F(AAXInstanceTest, SilentInputTakesTheSilentPath) {
  auto* filter = new CFixtureFilter;
  auto instance = NewFixture(filter);
  Init(*instance);
  CAAXTestBlock block(m_controller, 2, 2, 64);
  block.Process(64);
  EXPECT_EQ(filter->silentBlocks, 1);
  struct Case {
    int channel;
    float sample;
    bool silent;
  };
  // The limit is tested from both sides: 0.99e-10 still counts as silence, 2e-10 does not, and the
  // sign makes no difference. One sample at position 40 is enough, so the whole block has to be
  // looked at, in both channels.
  const Case cases[] = {
      {0, 1e-10f * 0.99f, true}, {1, -1e-10f * 0.99f, true}, {0, 2e-10f, false}, {1, -1e-6f, false}};
  for (const Case& c : cases) {
    const int before = filter->silentBlocks;
    std::fill(block.inputs[std::size_t(c.channel)].begin(), block.inputs[std::size_t(c.channel)].end(), 0.0f);
    block.inputs[std::size_t(c.channel)][40] = c.sample;
    block.Process(64);
    EXPECT_EQ(filter->silentBlocks - before, c.silent ? 1 : 0) << c.sample;
    // Cleared again so that the next case, which may use the other channel, starts from silence.
    block.inputs[std::size_t(c.channel)][40] = 0.0f;
  }
}

TEST_F(AAXInstanceTest, SideChainStreamsFollowTheHostIndex) {
  // Two main channels and one side-chain channel make up the 3 inputs of the configuration.
  const DSP::CBusInfo buses[2] = {DSP::CBusInfo("Main", 2), DSP::CBusInfo("Side Chain", 1)};
  std::vector<DSP::CIOConfiguration> list;
  list.emplace_back(3, 2, "Side", nullptr, nullptr, 2, 0, buses, nullptr);
  auto* filter = new CFixtureFilter(list);
  auto instance = NewFixture(filter);
  Init(*instance);
  ASSERT_TRUE(instance->GetAlgorithm().HasSideChain());
  CAAXTestBlock block(m_controller, 3, 2, 32);
  // Filled before both runs, so the silence expected in the first one can come only from the
  // side-chain index and not from the buffer.
  std::fill(block.inputs[2].begin(), block.inputs[2].end(), 0.5f);
  int streams = 0;
  bool sideSilent = false;
  float sideSample = -1.0f;
  filter->inspect = [&](const DSP::FilterProcessData& data) {
    streams = data.inputs->GetCount();
    sideSilent = data.inputs->GetAt(2).IsSilent();
    sideSample = data.inputs->GetAt(2).GetReadSamples()[0];
  };
  // Index 0 stands for no side chain. The filter still gets its third stream, marked silent and
  // readable as zeros, so it need not handle a missing one.
  block.sideChainChannel = 0;
  block.Process(32);
  EXPECT_EQ(streams, 3);
  EXPECT_TRUE(sideSilent);
  EXPECT_EQ(sideSample, 0.0f);
  // Now input 2, the channel filled with 0.5, is the side chain.
  block.sideChainChannel = 2;
  block.Process(32);
  EXPECT_FALSE(sideSilent);
  EXPECT_EQ(sideSample, 0.5f);
}

TEST_F(AAXInstanceTest, AConfigurationWithoutOutputsPassesTheInputs) {
  std::vector<DSP::CIOConfiguration> list;
  list.emplace_back(2, 0, "Analyser");
  auto instance = NewFixture(new CFixtureFilter(list));
  // The host has 3 output channels although the configuration has none, so the procedure itself
  // must fill them.
  m_controller.output = AAX_STEM_FORMAT(2, 3);
  Init(*instance);
  CAAXTestBlock block(m_controller, 2, 3, 16);
  for (int i = 0; i < 16; ++i) {
    block.inputs[0][std::size_t(i)] = 0.25f;
    block.inputs[1][std::size_t(i)] = -0.5f;
  }
  // A value that occurs in neither the inputs nor the expected result shows up an output that was
  // left unwritten.
  for (auto& channel : block.outputs) std::fill(channel.begin(), channel.end(), 9.0f);
  block.Process(16);
  EXPECT_EQ(block.outputs[0], block.inputs[0]);
  EXPECT_EQ(block.outputs[1], block.inputs[1]);
  EXPECT_EQ(block.outputs[2], std::vector<float>(16, 0.0f)) << "zeros where the host has no input";
}

TEST_F(AAXInstanceTest, TransportAndMIDIOutputOnlyWhenTheHostHasThem) {
  auto* filter = new CFixtureFilter;
  auto instance = NewFixture(filter);
  Wexel::Testing::CAAXTestTransport transport;
  transport.tempo = 90.0;
  ASSERT_EQ(instance->Initialize(&m_controller, &transport, &m_automation), AAX_SUCCESS);
  const void* seenTransport = nullptr;
  const void* seenTarget = nullptr;
  double tempo = 0.0;
  // The hook captures locals by reference; it may run only while this test body is active.
  filter->inspect = [&](const DSP::FilterProcessData& data) {
    seenTransport = data.transport;
    seenTarget = data.midiOutput;
    if (const auto* info = dynamic_cast<const CAAXTransportInfo*>(data.transport)) tempo = info->GetTempo();
  };
  CAAXTestBlock block(m_controller, 2, 2, 32);
  block.Process(32);
  EXPECT_NE(seenTransport, nullptr);
  EXPECT_EQ(tempo, 90.0);
  EXPECT_NE(seenTarget, nullptr);
  // With both MIDI nodes gone the target must be null; seenTarget was non-null after the first
  // block, so the change is visible.
  block.withMIDIOut = false;
  block.withMIDIIn = false;
  block.Process(32);
  EXPECT_EQ(seenTarget, nullptr);

  auto* other = new CFixtureFilter;
  auto bare = NewFixture(other);
  Init(*bare);
  // The copied hook still refers to the same locals. seenTransport holds the first instance's
  // pointer, so null afterwards proves that the hook ran again and saw no transport.
  other->inspect = filter->inspect;
  CAAXTestBlock second(m_controller, 2, 2, 32);
  second.Process(32);
  EXPECT_EQ(seenTransport, nullptr);
}

TEST_F(AAXInstanceTest, LatencyIsReportedOnceAndOnChange) {
  auto* filter = new CFixtureFilter;
  // Set before Init, which then reports it once; the three blocks that follow must add no second
  // report.
  filter->SetLatency(32);
  auto instance = NewFixture(filter);
  Init(*instance);
  EXPECT_EQ(m_controller.latencies, std::vector<std::int32_t>{32});
  CAAXTestBlock block(m_controller, 2, 2, 64);
  for (int i = 0; i < 3; ++i) block.Process(64);
  EXPECT_EQ(m_controller.latencies, std::vector<std::int32_t>{32});
  // A change while running leads to exactly one more report, however many blocks follow.
  filter->SetLatency(64);
  for (int i = 0; i < 3; ++i) block.Process(64);
  EXPECT_EQ(m_controller.latencies, (std::vector<std::int32_t>{32, 64}));
}

TEST_F(AAXInstanceTest, BypassFollowsTheHostsBypassParameter) {
  auto instance = NewFixture(new CFixtureFilter);
  Init(*instance);
  CAAXTestBlock block(m_controller, 2, 2, 64);
  block.Process(64);
  auto& bypass = instance->GetCore().GetBypassManager();
  EXPECT_FALSE(bypass.IsBypassed());
  // Bypass is read after the next block, since the parameter has to reach the core through the
  // running instance.
  instance->SetParameterNormalizedValue("MasterBypassID", 1.0);
  block.Process(64);
  EXPECT_TRUE(bypass.IsBypassed());
  instance->SetParameterNormalizedValue("MasterBypassID", 0.0);
  block.Process(64);
  EXPECT_FALSE(bypass.IsBypassed());
}

// Covers three ways to have no algorithm: a null context, a context whose packet pointer is null,
// and a packet pointer that leads to null. The last call passes an empty range. There is nothing
// to compare; the test passes by returning.
TEST_F(AAXInstanceTest, ContextsWithoutAnAlgorithmAreSkipped) {
  WexelExt::AAXPlugin::CAAXPluginAlgo* none = nullptr;
  SAAXAlgorithmContext empty{};
  SAAXAlgorithmContext nullPacket{};
  nullPacket.algorithmPacket = &none;
  void* const contexts[] = {nullptr, &empty, &nullPacket};
  ProcessAAXInstances(contexts, contexts + 3);
  ProcessAAXInstances(nullptr, nullptr);
}

// The product with the keyboard switched to play the synthesizer from MIDI notes.
std::string KeyboardModeId(CAAXPluginParameters& instance) {
  // The host's parameter index runs one ahead of the filter's, hence the 1 added to the filter's
  // index.
  std::string id;
  instance.GetParameterIDFromIndex(1 + SOLVARAVOCODER::kKeyboardMode, &id);
  return id;
}

// Feeds the voice to both inputs in blocks and returns the left output. The controller must be the
// one the instance was initialised with.
std::vector<float> RenderThroughProcedure(CAAXPluginParameters& instance,
                                          Wexel::Testing::CAAXTestController& controller,
                                          const std::vector<float>& voice, int block,
                                          const std::vector<int>& notes) {
  instance.SetParameterNormalizedValue(KeyboardModeId(instance).c_str(), 1.0);
  CAAXTestBlock host(controller, 2, 2, block);
  std::vector<float> left(voice.size());
  for (std::size_t at = 0; at < voice.size(); at += std::size_t(block)) {
    // The last block may be short: 600 samples in blocks of 256 run as 256, 256 and 88.
    const int n = int(std::min<std::size_t>(std::size_t(block), voice.size() - at));
    for (auto& channel : host.inputs) std::copy_n(voice.begin() + long(at), n, channel.begin());
    // The packets would otherwise stay in the input node and strike the notes again in each block.
    host.midiIn.input.clear();
    if (at == 0)
      for (int note : notes) host.midiIn.input.push_back({0, 3, {0x90, std::uint8_t(note), 100, 0}, false});
    host.Process(n);
    std::copy_n(host.outputs[0].begin(), n, left.begin() + long(at));
  }
  return left;
}

// The reference for RenderThroughProcedure: same block division, same notes at velocity 100 in the
// first block, but straight into the filter. Change both together, or the comparison loses its
// meaning.
std::vector<float> RenderThroughFilter(const std::vector<float>& voice, int block,
                                       const std::vector<int>& notes) {
  SOLVARAVOCODER::CSOLVARAVOCODERFilter filter;
  DSP::FilterSetup setup{true, block};
  setup.ioConfigurationIndex = 1;
  filter.Setup(kRate, setup);
  DSP::CFilterProperties properties;
  properties.ResetToDefaults(filter);
  properties.Params().SetAt(SOLVARAVOCODER::kKeyboardMode, 1);
  filter.SetInputValues(properties);
  std::vector<float> left(voice.size()), right(voice.size());
  std::vector<float> inL(static_cast<std::size_t>(block)), inR(static_cast<std::size_t>(block));
  // Room for 8 notes; a longer list would write past the end of the array.
  Wexel::Audio::MIDI::CMIDIEvent events[8];
  for (std::size_t i = 0; i < notes.size(); ++i) {
    std::uint8_t* data = events[i].GetData();
    data[0] = 0x90;
    data[1] = std::uint8_t(notes[i]);
    data[2] = 100;
    events[i].SetSize(3);
  }
  for (std::size_t at = 0; at < voice.size(); at += std::size_t(block)) {
    const int n = int(std::min<std::size_t>(std::size_t(block), voice.size() - at));
    std::copy_n(voice.begin() + long(at), n, inL.begin());
    std::copy_n(voice.begin() + long(at), n, inR.begin());
    TestKit::FilterBlock host(inL.data(), inR.data(), left.data() + at, right.data() + at, n, 2);
    // An empty collection after the first block, so the chord is struck once. It is passed on by
    // pointer and must live until Process returns.
    Wexel::Audio::MIDI::CMIDIEventCollection chord(at == 0 ? std::int32_t(notes.size()) : 0, events);
    host.data.inputEvents = &chord;
    filter.Process(host.data);
  }
  return left;
}

TEST_F(AAXInstanceTest, SentenceAndChordRenderAsTheFilterDoes) {
  std::vector<float> voice;
  std::string reason;
  // Speech may be unavailable on the machine; the test is then skipped with the reason instead of
  // failing.
  if (!TestKit::SpeakToSamples("The quick brown fox jumps over the lazy dog.", kRate, voice, reason))
    GTEST_SKIP() << reason;
  // At most two seconds, which is 96000 samples at 48000 Hz.
  voice.resize(std::min<std::size_t>(voice.size(), std::size_t(kRate) * 2));
  const std::vector<int> chord = {48, 52, 55, 59, 60, 64, 67, 71};
  m_controller.maxBlock = 256;
  auto instance = NewProduct();
  ASSERT_NE(instance, nullptr);
  Init(*instance);
  const std::vector<float> aax = RenderThroughProcedure(*instance, m_controller, voice, 256, chord);
  const std::vector<float> direct = RenderThroughFilter(voice, 256, chord);
  double energy = 0.0, error = 0.0;
  for (std::size_t i = 0; i < voice.size(); ++i) {
    energy += double(direct[i]) * direct[i];
    error += (double(aax[i]) - direct[i]) * (double(aax[i]) - direct[i]);
  }
  // Without this, two silent renderings would agree and pass, and the ratio below would divide by
  // zero.
  ASSERT_GT(energy, 1.0) << "the chord sounds";
  // -60 dB allows an error energy of one millionth of the signal's. The tiny addend keeps the
  // logarithm finite when both renderings are identical.
  EXPECT_LT(10.0 * std::log10(error / energy + 1e-30), -60.0) << "error to signal ratio";
}

TEST_F(AAXInstanceTest, LongHostBlocksRunInPiecesOfThePreparedMaximum) {
  m_controller.maxBlock = 4096;
  auto whole = NewProduct();
  ASSERT_NE(whole, nullptr);
  Init(*whole);
  // The host announces 4096, yet the instance prepares for 1024, so one host block has to be run
  // in four pieces.
  EXPECT_EQ(whole->GetAlgorithm().GetPreparedBlockSize(), 1024);
  // The second instance gets its own controller, so that each block is built over the packet of
  // its own instance.
  Wexel::Testing::CAAXTestController second;
  second.maxBlock = 1024;
  auto pieces = NewProduct();
  ASSERT_EQ(pieces->Initialize(&second, nullptr, &m_automation), AAX_SUCCESS);
  for (auto* instance : {whole.get(), pieces.get()})
    instance->SetParameterNormalizedValue(KeyboardModeId(*instance).c_str(), 1.0);

  constexpr int kLong = 4096;
  CAAXTestBlock big(m_controller, 2, 2, kLong), small(second, 2, 2, 1024);
  for (int i = 0; i < kLong; ++i)
    big.inputs[0][std::size_t(i)] = big.inputs[1][std::size_t(i)] = 0.3f * std::sin(0.02f * float(i));
  // The second note lies past the first piece: 1500 - 1024 = 476 is its position within the
  // second, which the loop below sends by hand.
  big.midiIn.input = {{0, 3, {0x90, 60, 100, 0}, false}, {1500, 3, {0x90, 67, 100, 0}, false}};
  big.Process(kLong);
  std::vector<float> joined;
  for (int at = 0; at < kLong; at += 1024) {
    for (int c = 0; c < 2; ++c)
      std::copy_n(big.inputs[std::size_t(c)].begin() + at, 1024, small.inputs[std::size_t(c)].begin());
    small.midiIn.input.clear();
    if (at == 0) small.midiIn.input.push_back({0, 3, {0x90, 60, 100, 0}, false});
    if (at == 1024) small.midiIn.input.push_back({1500 - 1024, 3, {0x90, 67, 100, 0}, false});
    small.Process(1024);
    // Four times 1024 samples add up to the 4096 compared below.
    joined.insert(joined.end(), small.outputs[0].begin(), small.outputs[0].end());
  }
  double peak = 0.0;
  for (int i = 0; i < kLong; ++i) {
    // Equality without a tolerance, because both routes should cut the signal at the same places
    // and so do the same arithmetic.
    ASSERT_EQ(big.outputs[0][std::size_t(i)], joined[std::size_t(i)]) << "sample " << i;
    peak = std::max(peak, double(std::fabs(joined[std::size_t(i)])));
  }
  // Makes sure that the equality above was not between two silent outputs.
  EXPECT_GT(peak, 0.01);
}

TEST_F(AAXInstanceTest, SteadyBlocksAllocateNothing) {
  m_controller.maxBlock = 256;
  auto instance = NewProduct();
  ASSERT_NE(instance, nullptr);
  Init(*instance);
  const std::string mode = KeyboardModeId(*instance);
  instance->SetParameterNormalizedValue(mode.c_str(), 1.0);
  std::string gain;
  // Index 1 is the filter's parameter 0, by the same shift as in KeyboardModeId.
  instance->GetParameterIDFromIndex(1, &gain);
  CAAXTestBlock block(m_controller, 2, 2, 256);
  for (int i = 0; i < 256; ++i)
    for (auto& channel : block.inputs) channel[std::size_t(i)] = 0.3f * std::sin(0.05f * float(i));
  const std::vector<AAX_CMidiPacket> notes = {{0, 3, {0x90, 60, 100, 0}, false},
                                              {10, 3, {0x80, 60, 0, 0}, false}};
  // Reserved up front so that the test's own vectors do not allocate in the counted part; the two
  // notes assigned later fit this capacity.
  block.midiIn.input.reserve(2);
  block.midiOut.posted.reserve(1 << 16);
  // Allocations made during the first blocks are not counted; the scope opens only after these 20.
  for (int warm = 0; warm < 20; ++warm) block.Process(256);
  TestKit::AllocationScope scope;
  for (int n = 0; n < 1000; ++n) {
    // Alternates between 0.6 and 0.4, so each block follows a parameter change and that path is
    // counted as well.
    instance->SetParameterNormalizedValue(gain.c_str(), n % 2 ? 0.4 : 0.6);
    block.midiIn.input.clear();
    // Notes arrive in blocks 0, 100 and so on up to 900, on and off within one block, which brings
    // MIDI input into the count.
    if (n % 100 == 0) block.midiIn.input.assign(notes.begin(), notes.end());
    block.Process(256);
  }
  EXPECT_EQ(scope.Count(), 0u);
}

}  // namespace
}  // namespace AAXTest
