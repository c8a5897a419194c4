// The factory presets as a musician meets them in a host: restored into the bundle, then played
// from a MIDI track on a spoken voice. Each must sound at once (no preset waits for the
// on-screen keyboard), at about the same loudness as the others, and unlike the others.
#include <algorithm>
#include <cstdio>
#include <map>

#include "testing/DspTestKit.h"
#include "testing/EnvelopeTracking.h"
#include "tests/adapters/vst3/VST3BundleFixture.h"

using namespace VST3BundleTesting;

namespace {

namespace fs = std::filesystem;

const fs::path kPresets =
    fs::path(VST3_TEST_BUNDLE) / "Contents/x86_64-linux/SOLVARA VOCODER LITO data/Presets";
constexpr int kChord[] = {48, 55, 60, 64, 67, 71, 74, 79};

std::vector<char> StateOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<char> chunk(4);
  const auto length = std::uint32_t(text.size() + 1);
  std::memcpy(chunk.data(), &length, 4);
  chunk.insert(chunk.end(), text.begin(), text.end());
  chunk.push_back(0);
  return chunk;
}

// The left output of a new instance given the preset's state, the chord held from the first
// block as MIDI notes and the voice on the input.
std::vector<float> Play(IPluginFactory* factory, const fs::path& preset, const std::vector<float>& voice) {
  std::string error;
  auto plugin = CPlugin::Create(factory, error);
  EXPECT_NE(plugin, nullptr) << error;
  if (!plugin || !plugin->Start(kRate, kBlock)) return {};
  EXPECT_EQ(plugin->SetState(StateOf(preset)), kResultOk);
  std::vector<float> out, right(kBlock), left(kBlock), in(kBlock);
  for (std::size_t at = 0; at + kBlock <= voice.size(); at += kBlock) {
    std::copy_n(voice.begin() + std::ptrdiff_t(at), kBlock, in.begin());
    CEventList events;
    if (at == 0)
      for (int note : kChord) events.NoteOn(0, 0, note, 100.0f / 127.0f);
    const float* ins[2] = {in.data(), in.data()};
    float* outs[2] = {left.data(), right.data()};
    EXPECT_EQ(plugin->Process(ins, 2, outs, 2, kBlock, nullptr, &events), kResultOk);
    out.insert(out.end(), left.begin(), left.end());
  }
  return out;
}

}  // namespace

TEST_F(VST3BundleTest, FactoryPresetsSoundFromAMidiTrackAtMatchedLevelsAndDiffer) {
  std::vector<float> voice;
  std::string reason;
  if (!TestKit::SpeakToSamples("Every word I speak is sung by the chord you hold, one vowel at a time.",
                               kRate, voice, reason))
    GTEST_SKIP() << reason;
  std::map<std::string, std::vector<float>> outputs;
  for (const auto& entry : fs::directory_iterator(kPresets))
    outputs[entry.path().stem().string()] = Play(s_factory, entry.path(), voice);
  ASSERT_GE(outputs.size(), 8u);

  // Loudness over the whole phrase; a preset that waits for the on-screen keyboard gives
  // silence or the dry voice alone.
  std::map<std::string, double> level;
  for (const auto& [name, out] : outputs) {
    ASSERT_EQ(out.size(), voice.size() / kBlock * kBlock) << name;
    level[name] = TestKit::ToDb(TestKit::Rms(out.data(), out.size()));
    std::printf("%-20s %7.2f dB RMS\n", name.c_str(), level[name]);
    EXPECT_GT(level[name], -40.0) << name << " is silent";
  }
  const auto [quiet, loud] = std::minmax_element(
      level.begin(), level.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  EXPECT_LE(loud->second - quiet->second, 2.0) << quiet->first << " against " << loud->first;

  // Each pair apart by more than two realisations of one noise differ (about 4 dB).
  for (auto a = outputs.begin(); a != outputs.end(); ++a)
    for (auto b = std::next(a); b != outputs.end(); ++b) {
      const double distance =
          TestKit::LogSpectralDistance(a->second.data(), b->second.data(), a->second.size(), kRate);
      std::printf("%-20s %-20s %6.2f dB apart\n", a->first.c_str(), b->first.c_str(), distance);
      EXPECT_GT(distance, 1.5) << a->first << " and " << b->first << " sound alike";
    }
}
