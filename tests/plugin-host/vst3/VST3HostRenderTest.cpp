/*
 * Renders the same second of audio and notes through two hosts, the test host and
 * CVST3PluginAdapter, and requires both outputs to agree sample by sample. Voice makes the
 * repeatable input; each host function loads the product bundle, sets the keyboard mode, feeds
 * equal blocks and returns two channels. Block sizes, note offsets, velocities and the mode must
 * stay identical on both paths, or the comparison would show differences between the inputs
 * instead of the hosts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "plugin-host/vst3/VST3PluginAdapter.h"
#include "testing/vst3/VST3TestHost.h"
#include "tests/plugin-host/HostBlock.h"

using namespace Wexel::Audio;
using namespace Wexel::Audio::VST3Host;

namespace {

const Steinberg::FUID kProductClass(0xC2A16E1D, 0x984C404B, 0xA03AC12B, 0xBB1C4C87);
// 48000 / 512 is not whole: 93 full blocks cover 47616 frames and the last one holds 384, so a
// short block is rendered too.
constexpr int kRate = 48000, kBlock = 512, kLength = kRate;
const int kNotes[] = {48, 55, 60};

// A voice-like input: a buzz with a moving formant and a little noise, the same every time.
std::vector<float> Voice() {
  std::vector<float> voice(kLength);
  std::uint32_t noise = 12345;
  for (int i = 0; i < kLength; ++i) {
    const double t = double(i) / kRate;
    double v = 0;
    for (int h = 1; h <= 12; ++h)
      v += std::sin(2 * M_PI * 110 * h * t) / h * (1 + std::sin(2 * M_PI * (0.7 + 0.1 * h) * t));
    // Unsigned arithmetic wraps, so the sequence is the same on each run. The upper 24 bits give a
    // value from 0 to just under 1, which ends up as noise between -0.005 and 0.005.
    noise = noise * 1664525u + 1013904223u;
    voice[std::size_t(i)] = float(0.1 * v + 0.01 * (double(noise >> 8) / double(1 << 24) - 0.5));
  }
  return voice;
}

// Velocity 100 matches the 100 / 127 given to the test host, and time is a frame offset within the
// block, as there.
MIDI::CMIDIEvent Note(bool on, int pitch, double time) {
  MIDI::CMIDIEvent message;
  message.GetData()[0] = on ? 0x90 : 0x80;
  message.GetData()[1] = std::uint8_t(pitch);
  message.GetData()[2] = on ? 100 : 0;
  message.SetTime(time);
  return message;
}

// The product through the test host, as the bundle tests drive it.
std::vector<std::vector<float>> ThroughTestHost(const std::vector<float>& voice) {
  std::string error;
  auto module = VST3TestHost::CModule::Load(VST3_PRODUCT_BUNDLE, error);
  EXPECT_TRUE(module) << error;
  // ASSERT macros cannot be used in a function that returns a value, so a failed load gives an
  // empty result, which the size check in the test then catches.
  if (!module) return {};
  Steinberg::IPluginFactory* factory = module->GetFactory();
  auto plugin = VST3TestHost::CPlugin::Create(factory, error);
  EXPECT_TRUE(plugin && plugin->Start(kRate, kBlock)) << error;
  std::vector<std::vector<float>> out(2, std::vector<float>(kLength));
  VST3TestHost::CEventList events;
  VST3TestHost::CParameterChanges keyboard;
  keyboard.Add(Steinberg::Vst::ParamID(plugin->FindParameter("KEYBOARD MODE")), 0, 1.0);
  for (int at = 0; at < kLength; at += kBlock) {
    const int n = std::min(kBlock, kLength - at);
    events.Clear();
    for (int note : kNotes) {
      if (at == 0) events.NoteOn(0, 0, note, 100.0f / 127.0f);
      if (at + n >= kLength) events.NoteOff(n - 1, 0, note);
    }
    const float* ins[2] = {voice.data() + at, voice.data() + at};
    float* outs[2] = {out[0].data() + at, out[1].data() + at};
    plugin->Process(ins, 2, outs, 2, n, at == 0 ? &keyboard : nullptr, &events);
  }
  // The plug-in goes first, while its factory and the module with its code are still there.
  plugin.reset();
  factory->release();
  return out;
}

// The product as a hosted plug-in of ours, in the same blocks.
std::vector<std::vector<float>> ThroughOurHost(const std::vector<float>& voice) {
  auto adapter = CVST3PluginAdapter::Create(VST3_PRODUCT_BUNDLE, kProductClass);
  EXPECT_TRUE(adapter);
  if (!adapter) return {};
  CVST3AudioProcessor& processor = adapter->AudioProcessor();
  DSP::FilterSetup setup;
  setup.maxBlockSize = kBlock;
  processor.Setup(kRate, setup);
  auto& params = processor.Params();
  // Runs over the total count, so the parameter is found even if it lies beyond the visible ones.
  // Its plain maximum corresponds to the normalised 1.0 used with the test host.
  for (int i = 0; i < params.GetTotalCount(); ++i)
    if (std::string(params.Item(i).GetConstInfo().GetName()) == "KEYBOARD MODE")
      params.Item(i).SetValue(params.Item(i).GetConstInfo().GetMax());
  std::vector<std::vector<float>> in(2, voice), out(2, std::vector<float>(kLength));
  for (int at = 0; at < kLength; at += kBlock) {
    const int n = std::min(kBlock, kLength - at);
    HostTest::Block block(in, out, n, at);
    std::vector<MIDI::CMIDIEvent> notes;
    for (int note : kNotes) {
      if (at == 0) notes.push_back(Note(true, note, 0));
      if (at + n >= kLength) notes.push_back(Note(false, note, n - 1));
    }
    MIDI::CMIDIEventCollection events(int(notes.size()), notes.data());
    block.data.inputEvents = &events;
    processor.Process(block.data);
  }
  return out;
}

}  // namespace

TEST(VST3HostRenderTest, TheProductSoundsTheSameThroughOurHostAsThroughTheTestHost) {
  const std::vector<float> voice = Voice();
  const auto expected = ThroughTestHost(voice);
  const auto actual = ThroughOurHost(voice);
  ASSERT_EQ(expected.size(), 2u);
  ASSERT_EQ(actual.size(), 2u);
  double peak = 0, worst = 0;
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < kLength; ++i) {
      peak = std::max(peak, double(std::abs(expected[std::size_t(c)][std::size_t(i)])));
      worst = std::max(worst, double(std::abs(expected[std::size_t(c)][std::size_t(i)] -
                                              actual[std::size_t(c)][std::size_t(i)])));
    }
  EXPECT_GT(peak, 0.01) << "the product made sound";
  // The limit is absolute up to a peak of 1 and relative above it: a peak of 4 allows 4e-6. The
  // check before it keeps two silent outputs from passing as equal.
  EXPECT_LE(worst, 1e-6 * std::max(peak, 1.0));
}
