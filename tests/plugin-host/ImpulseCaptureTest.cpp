// Impulse-response capture: the render plan, the captured file checked against the taps of a
// FIR test plug-in (trimmed, folded, its rate), and the action's file names under the
// documents folder: numbered from 1, never replacing a file, a silent capture not counting.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plugin-host/ImpulseCapture.h"
#include "tests/platform/TempTree.h"
#include "tests/plugin-host/FirFixturePlugin.h"
#include "tests/plugin-host/SkinObjectsFixture.h"

namespace {

namespace fs = std::filesystem;
using namespace Wexel::Audio;
using PluginHost::CaptureImpulseResponse;
using PluginHost::CCapturePluginAsImpulseAction;
using PluginHost::PlanImpulseCapture;

// Captures are written to real files and read back from disk, by a small parser that fills this
// struct and, in the action's test, by an outside tool as well. The samples are compared with the
// taps the FIR plug-in was given, cut at the last audible one. The first tests call the planning
// and capture functions directly; the last drives the action through a skin, with HOME pointing at
// a temporary folder.
struct Wav {
  int format = 0, channels = 0, bits = 0;
  std::uint32_t rate = 0, riffSize = 0, dataSize = 0;
  std::vector<std::vector<float>> samples;
};

// Copies raw bytes, so T must be a plain number type and the machine little-endian, like the WAV
// header. If nothing can be read the result is zero.
template <class T>
T Read(std::ifstream& in) {
  T value{};
  in.read(reinterpret_cast<char*>(&value), sizeof value);
  return value;
}

// The 44-byte header this writer uses and the interleaved floats after it.
Wav ReadWav(const std::string& path) {
  Wav wav;
  std::ifstream in(path, std::ios::binary);
  in.seekg(4);
  wav.riffSize = Read<std::uint32_t>(in);
  in.seekg(20);
  wav.format = Read<std::uint16_t>(in);
  wav.channels = Read<std::uint16_t>(in);
  wav.rate = Read<std::uint32_t>(in);
  // Skips the byte rate and block align fields, which are not checked.
  in.seekg(34);
  wav.bits = Read<std::uint16_t>(in);
  in.seekg(40);
  wav.dataSize = Read<std::uint32_t>(in);
  wav.samples.resize(std::size_t(wav.channels));
  // Four bytes a float, so 2800 data bytes on one channel are 700 frames. The test for zero
  // channels avoids a division by zero.
  const std::size_t frames = wav.channels ? wav.dataSize / 4 / std::size_t(wav.channels) : 0;
  for (std::size_t i = 0; i < frames; ++i)
    for (auto& channel : wav.samples) channel.push_back(Read<float>(in));
  return wav;
}

// One past the last tap above the capture's silence threshold.
std::size_t Audible(const std::vector<float>& taps) {
  // Scans to the end without stopping at quiet taps, so silence before an echo counts: the late
  // echo at 48000 Hz gives 28801. Empty taps give 0.
  std::size_t length = 0;
  for (std::size_t i = 0; i < taps.size(); ++i)
    if (std::fabs(taps[i]) > 1e-10f) length = i + 1;
  return length;
}

// Error output is discarded and trailing newlines and spaces are cut, so a tool that is not
// installed shows up as an empty string and fails the comparison.
std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

TEST(ImpulseCapture, PlanOfTheRender) {
  const struct {
    double rate;
    std::int32_t maxBlock, latency, block;
    std::int64_t warmUp, limit;
  } rows[] = {
      {48000, 512, 0, 512, 94, 2813}, {48000, 0, 0, 4096, 12, 352}, {44100, 256, 1000, 256, 172, 5172}};
  for (const auto& row : rows) {
    // The warm-up agrees with one second rounded to the nearest block: 48000 / 512 = 93.75 gives
    // 94, 44100 / 256 = 172.3 gives 172. The limit agrees with thirty seconds plus the latency:
    // (1323000 + 1000) / 256 = 5171.9 gives 5172. A maximum block of 0 selects 4096.
    const auto plan = PlanImpulseCapture(row.rate, row.maxBlock, row.latency);
    EXPECT_EQ(plan.blockLength, row.block) << row.maxBlock;
    EXPECT_EQ(plan.warmUpBlocks, row.warmUp) << row.maxBlock;
    EXPECT_EQ(plan.blockLimit, row.limit) << row.maxBlock;
  }
  EXPECT_EQ(PlanImpulseCapture(48000, 512, 0).blockLimit * 512, 1440256);
}

TEST(ImpulseCapture, FileHoldsTheTapsTrimmedAndFolded) {
  const WexelTest::TempTree temp;
  const fs::path folder = temp.Root();
  const struct {
    int kind;
    double rate;
    std::int32_t maxBlock;
    int channels;
  } rows[] = {{HostFir::kSameOnBoth, 48000, 512, 1},
              {HostFir::kOwnPerChannel, 48000, 0, 2},
              {HostFir::kLateEcho, 48000, 512, 1},
              {HostFir::kSameOnBoth, 44100.6, 300, 1}};
  for (const auto& row : rows) {
    HostFir::CFirProcessor processor;
    processor.Setup(row.rate, {});
    processor.SetKind(row.kind);
    // The first and last rows share a name, so the last capture replaces the first file; unlike
    // the action, this function writes to the path it is given.
    const std::string path = (folder / ("kind" + std::to_string(row.kind) + ".wav")).string();
    ASSERT_TRUE(CaptureImpulseResponse(processor, row.rate, row.maxBlock, path)) << row.kind;
    EXPECT_EQ(processor.starts, 1);
    EXPECT_EQ(processor.stops, 1);
    const Wav wav = ReadWav(path);
    EXPECT_EQ(wav.format, 3);
    EXPECT_EQ(wav.bits, 32);
    // The header holds a whole number, so 44100.6 is expected as 44100.
    EXPECT_EQ(wav.rate, std::uint32_t(row.rate));
    ASSERT_EQ(wav.channels, row.channels) << row.kind;
    // The RIFF size leaves out the first eight bytes of the file, the tag and the size field
    // itself.
    EXPECT_EQ(wav.riffSize, fs::file_size(path) - 8);
    for (int c = 0; c < row.channels; ++c) {
      const std::vector<float> taps = HostFir::Taps(row.kind, c, row.rate);
      // The decaying kernel is still above the threshold at its last tap, so all 700 are expected;
      // the late echo must be kept through more than half a second of silence.
      ASSERT_EQ(wav.samples[std::size_t(c)].size(), Audible(taps)) << row.kind;
      for (std::size_t i = 0; i < taps.size() && i < Audible(taps); ++i)
        ASSERT_NEAR(wav.samples[std::size_t(c)][i], taps[i], 1e-6) << "kind " << row.kind << " sample " << i;
    }
  }
}

TEST(ImpulseCapture, SilentPluginLeavesAHeaderOnlyFile) {
  const WexelTest::TempTree temp;
  const fs::path folder = temp.Root();
  HostFir::CFirProcessor processor;
  processor.SetKind(HostFir::kSilent);
  const std::string path = (folder / "silent.wav").string();
  // False means nothing audible was captured, although the file has been written.
  EXPECT_FALSE(CaptureImpulseResponse(processor, 48000, 512, path));
  EXPECT_EQ(fs::file_size(path), 44u);
  EXPECT_EQ(ReadWav(path).channels, 1);
}

TEST(ImpulseCapture, ActionNumbersItsFilesAndReplacesNone) {
  ASSERT_TRUE(HostFir::firRegistered);
  // The documents folder of a home of the test's own; the previous environment comes back.
  const WexelTest::TempTree temp;
  const fs::path home = temp.Root();
  WexelTest::ScopedEnv documents;
  // Set before the action runs, since the expected paths lie under this home.
  documents.Set("HOME", home.c_str());
  documents.Set("XDG_CONFIG_HOME", (home / "config").c_str());
  const fs::path folder = home / "Documents";

  HostSkin::CSkinObjects skin;
  auto& property = skin.Property("dsp.input_property0");
  skin.Param("dsp.sample_rate", 0, 384000, 48000);
  skin.Param("dsp.max_block_size", 0, 8192, 512);
  PluginHost::CBuiltInPluginPropertyValue value;
  ASSERT_TRUE(value.SetPluginID(HostFir::CFirPlugin::ClassId));
  property.SetValue(value);
  CCapturePluginAsImpulseAction capture;
  EXPECT_EQ(capture.Capture(), "") << "unlinked: nothing";
  // The names must match those given to the skin above, and are set before Link looks them up.
  capture.SetIdentifiers("dsp.input_property0", "dsp.sample_rate", "dsp.max_block_size");
  ASSERT_TRUE(capture.Link(skin));
  // The counter is static and shared by the whole process, so this test relies on no earlier
  // capture through the action having moved it.
  ASSERT_EQ(CCapturePluginAsImpulseAction::GetNextCaptureNumber(), 1);

  const int made = HostFir::CFirPlugin::made;
  EXPECT_EQ(capture.Capture(), (folder / "IRCapture1.wav").string());
  EXPECT_EQ(HostFir::CFirPlugin::made, made + 1) << "an instance of its own";
  auto* running = dynamic_cast<HostFir::CFirPlugin*>(value.GetHeldPlugin());
  ASSERT_NE(running, nullptr);
  // The capture ran on the instance counted above, so the one held by the value was never started.
  EXPECT_EQ(running->processor.starts, 0) << "the running instance is left alone";
  const std::string first = (folder / "IRCapture1.wav").string();
  // A separate reader checks the header, so a mistake shared by the writer and ReadWav would still
  // show. It needs soxi on the path.
  EXPECT_EQ(Shell("soxi -e '" + first + "'"), "Floating Point PCM");
  EXPECT_EQ(Shell("soxi -b '" + first + "'"), "32");
  EXPECT_EQ(Shell("soxi -r '" + first + "'"), "48000");
  EXPECT_EQ(Shell("soxi -c '" + first + "'"), "1");
  EXPECT_EQ(Shell("soxi -s '" + first + "'"), std::to_string(Audible(HostFir::Taps(0, 0))));

  EXPECT_EQ(capture.Capture(), (folder / "IRCapture2.wav").string());
  { std::ofstream(folder / "IRCapture3.wav") << "kept"; }
  // Number 3 is taken by the file just made, so the action moves on to 4 and the counter then
  // stands at 5.
  EXPECT_EQ(capture.Capture(), (folder / "IRCapture4.wav").string());
  EXPECT_EQ(fs::file_size(folder / "IRCapture3.wav"), 4u) << "an existing file is never replaced";
  EXPECT_EQ(CCapturePluginAsImpulseAction::GetNextCaptureNumber(), 5);

  // A silent plug-in: the header-only file stays, the counter does not move.
  dynamic_cast<HostFir::CFirPlugin*>(value.GetHeldPlugin())->processor.SetKind(HostFir::kSilent);
  // The silent kind was set on the held plug-in, so the action's own instance must have received
  // its state.
  EXPECT_EQ(capture.Capture(), "");
  EXPECT_EQ(fs::file_size(folder / "IRCapture5.wav"), 44u);
  EXPECT_EQ(CCapturePluginAsImpulseAction::GetNextCaptureNumber(), 5);

  property.SetValue(PluginHost::CBuiltInPluginPropertyValue());
  EXPECT_EQ(capture.Capture(), "") << "no plug-in loaded";
  capture.Unlink();
}

}  // namespace
