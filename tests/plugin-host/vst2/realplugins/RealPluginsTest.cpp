// Debian's VST2 plug-ins through our host: they load with plausible descriptions, a library
// without an entry point is refused, and their sound is what each plug-in promises.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/dsp/AudioStream.h"
#include "audio/dsp/MIDIEvent.h"
#include "plugin-host/ImpulseCapture.h"
#include "plugin-host/ModuleLoading.h"
#include "plugin-host/slot/LoadAudioPluginAction.h"
#include "plugin-host/vst2/VSTPluginAdapter.h"
#include "plugin-host/vst2/VSTPluginPropertyValue.h"
#include "serialization/MemDataObject.h"
#include "testing/PackageFiles.h"
#include "tests/datamodel/PersistencySupport.h"
#include "tests/platform/TempTree.h"
#include "tests/plugin-host/SkinObjectsFixture.h"

namespace {

using namespace Wexel::Audio;
using VSTHost::CVSTPluginAdapter;

// The answer is the text dpkg-query prints, not its exit code. An unknown package prints nothing
// to stdout, and one removed with its configuration kept reports a status other than "install ok
// installed", so both give false, as does a failed popen. The single quotes keep the shell from
// expanding ${Status} itself.
bool Installed(const std::string& package) {
  const std::string command = "dpkg-query -W -f='${Status}' " + package + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return false;
  // One byte is held back from the read, so at most 127 characters of status are looked at; the
  // string is built from the count read, not from a terminator.
  char status[128] = {};
  const std::size_t read = fread(status, 1, sizeof status - 1, pipe);
  pclose(pipe);
  return std::string(status, read).find("install ok installed") != std::string::npos;
}

// The module of a package whose path ends with `file`, from the package's own file list; kept
// mapped for the process, so that what a foreign plug-in keeps for the process stays reachable
// and the leak check sees only what our host loses.
std::string ModuleOf(const std::string& package, const std::string& file) {
  // An empty path is passed back rather than reported, so each caller must check it. The result of
  // LoadModule is dropped on purpose: the call is there to keep the mapping, and tests load the
  // module again through the adapter.
  const std::string path = TestKit::InstalledPackageFile(package, file);
  if (!path.empty()) PluginHost::LoadModule(path.c_str());
  return path;
}

// Belongs directly in a test body: the skip and the assertion both return from the enclosing
// function, and the variable it declares must stay in scope for the rest of the test. A missing
// package skips the test, while an installed package without the file fails it. The last statement
// is left open so that the use supplies the semicolon.
#define REQUIRE_MODULE(variable, package, file)                            \
  if (!Installed(package)) GTEST_SKIP() << package << " is not installed"; \
  const std::string variable = ModuleOf(package, file);                    \
  ASSERT_FALSE(variable.empty()) << package << " is installed but has no " << file

class RealPluginsTest : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite loads a plug-in.
  static void SetUpTestSuite() { WexelTest::ProcessHome(); }

  // Creates the first plug-in of the module and sets it up at 48 kHz, the rate the test signals
  // are computed for. Failure is recorded with EXPECT, since ASSERT cannot be used in a function
  // that returns a value, so callers must still stop on a null result. The block size given here
  // has to cover the one later passed to Render; the tests use the same number for both.
  static std::unique_ptr<CVSTPluginAdapter> Open(const std::string& path, int block = 256, int inputs = -1) {
    std::string error;
    auto plugin = CVSTPluginAdapter::Create(path.c_str(), 0, &error);
    EXPECT_TRUE(plugin) << path << ": " << error;
    if (!plugin) return nullptr;
    DSP::FilterSetup setup;
    setup.maxBlockSize = block;
    setup.inputChannels = inputs;
    plugin->GetAudioProcessor().Setup(48000.0, setup);
    return plugin;
  }
};

// Runs `frames` of the inputs through the processor in blocks; returns the outputs.
std::vector<std::vector<float>> Render(Plugin::IAudioProcessor& processor,
                                       const std::vector<std::vector<float>>& input, int outputs, int block,
                                       const std::vector<std::pair<int, int>>& notes = {}) {
  // The first channel sets the length, so the others must be at least as long. A synthesizer
  // without inputs still needs one silent channel here, because an empty input means zero frames
  // and no call to Process.
  const int frames = int(input.empty() ? 0 : input[0].size());
  std::vector<std::vector<float>> out(static_cast<std::size_t>(outputs),
                                      std::vector<float>(static_cast<std::size_t>(frames)));
  // The streams take writable pointers, so they are given a copy. The caller's input stays as it
  // was, and the equaliser test can compare the output with it.
  std::vector<std::vector<float>> in = input;
  for (int at = 0; at < frames; at += block) {
    // The last block may be short: 9600 frames in blocks of 256 make 37 full blocks and one of
    // 128.
    const int n = std::min(block, frames - at);
    // The streams point straight into the in and out buffers at the current offset, so what the
    // plug-in writes is already in place when the loop ends. The vectors must outlive the Process
    // call below.
    std::vector<DSP::CAudioStream> ins, outs;
    for (auto& channel : in) ins.emplace_back(channel.data() + at, n);
    for (auto& channel : out) outs.emplace_back(channel.data() + at, n);
    DSP::CAudioStreams inputs(int(ins.size()), ins.data()), outputsList(int(outs.size()), outs.data());
    std::vector<MIDI::CMIDIEvent> events;
    // The half-open window puts each note in exactly one block, and its time becomes an offset
    // within that block. With blocks of 256, a note at frame 300 goes into the second block at
    // offset 44. A note at or past the last frame is not sent.
    for (const auto& [time, note] : notes)
      if (time >= at && time < at + n) {
        MIDI::CMIDIEvent event;
        // A note-on for the first MIDI channel with velocity 100. No note-off follows, so a note
        // is held to the end of the rendering.
        event.GetData()[0] = 0x90;
        event.GetData()[1] = std::uint8_t(note);
        event.GetData()[2] = 100;
        event.SetTime(time - at);
        events.push_back(event);
      }
    MIDI::CMIDIEventCollection list(std::int32_t(events.size()), events.data());
    DSP::FilterProcessData data;
    data.inputs = &inputs;
    data.outputs = &outputsList;
    data.sampleCount = n;
    data.inputEvents = &list;
    processor.Process(data);
  }
  return out;
}

// Root mean square of the samples from the given index on; a range with nothing in it gives 0
// instead of a division by zero. For {0.5, -0.5} the sum is 0.5, the mean 0.25 and the result 0.5.
double Rms(const std::vector<float>& x, std::size_t from = 0) {
  double sum = 0.0;
  for (std::size_t i = from; i < x.size(); ++i) sum += double(x[i]) * x[i];
  return x.size() > from ? std::sqrt(sum / double(x.size() - from)) : 0.0;
}

// For an impulse put in at frame 0 the returned index is the delay in samples. Silence gives -1,
// which cannot be mistaken for a delay of 0.
int FirstAbove(const std::vector<float>& x, float threshold) {
  for (std::size_t i = 0; i < x.size(); ++i)
    if (std::fabs(x[i]) > threshold) return int(i);
  return -1;
}

TEST_F(RealPluginsTest, DebianPluginsLoadWithPlausibleDescriptions) {
  struct Case {
    const char* package;
    const char* file;
    int inputs, outputs;
  };
  // The channel counts are exact expectations, so a plug-in that reports another layout fails,
  // while names and makers need only be non-empty.
  const Case cases[] = {{"dpf-plugins-vst", "3BandEQ-vst.so", 2, 2},
                        {"dpf-plugins-vst", "Kars-vst.so", 0, 1},
                        {"lsp-plugins-vst", "comp-delay-mono.so", 1, 1},
                        {"lsp-plugins-vst", "limiter-stereo.so", 2, 2},
                        {"dragonfly-reverb-vst", "DragonflyHallReverb-vst.so", 2, 2},
                        {"zynaddsubfx-vst", "ZynAddSubFX.so", 0, 2}};
  int loaded = 0;
  for (const Case& c : cases) {
    // A missing package is passed over, so a machine with some of them still checks those it has;
    // the test is skipped only when nothing was loaded.
    if (!Installed(c.package)) continue;
    const std::string path = ModuleOf(c.package, c.file);
    ASSERT_FALSE(path.empty()) << c.file;
    std::string error;
    auto plugin = CVSTPluginAdapter::Create(path.c_str(), 0, &error);
    ASSERT_TRUE(plugin) << path << ": " << error;
    ++loaded;
    const auto& info = plugin->GetProductInfo();
    auto& processor = plugin->GetAudioProcessor();
    std::printf("%s: name '%s', maker '%s', category %d, %d in, %d out, %d parameters\n", c.file,
                info.GetName(), info.GetManufacturer(), info.GetCategory(),
                processor.GetProcessInfo().GetInputs().GetCount(),
                processor.GetProcessInfo().GetOutputs().GetCount(), processor.GetParams().GetCount());
    EXPECT_GT(std::strlen(info.GetName()), 0u);
    EXPECT_GT(std::strlen(info.GetManufacturer()), 0u) << c.file;
    EXPECT_EQ(processor.GetProcessInfo().GetInputs().GetCount(), c.inputs) << c.file;
    EXPECT_EQ(processor.GetProcessInfo().GetOutputs().GetCount(), c.outputs) << c.file;
    // At most the first four parameters are read, which keeps the output short for plug-ins with a
    // great many of them.
    for (int i = 0; i < std::min(processor.GetParams().GetCount(), 4); ++i) {
      auto& param = processor.GetParams().GetAt(i);
      char* text = param.GetValueAsText();
      std::printf("  %d '%s' = %s\n", i, param.GetInfo().GetName(), text ? text : "(none)");
      EXPECT_TRUE(text && *text) << c.file << " parameter " << i;
      // The text is an array that belongs to the caller, so it is freed in each round; deleting
      // null is harmless when there was no text.
      delete[] text;
    }
  }
  if (loaded == 0) GTEST_SKIP() << "no VST2 package is installed";
}

TEST_F(RealPluginsTest, ALibraryWithoutAnEntryPointIsRefusedAndReleased) {
  // The file name carries the library's version, so an installed package with a different version
  // fails here instead of being skipped.
  REQUIRE_MODULE(core, "lsp-plugins-vst", "lsp-plugins-vst2-1.2.5.so");
  std::string error;
  // Both halves matter: the result must be null and the reason must be written to error, since the
  // other tests print that text when a load fails.
  EXPECT_EQ(CVSTPluginAdapter::Create(core.c_str(), 0, &error), nullptr);
  EXPECT_FALSE(error.empty());
}

TEST_F(RealPluginsTest, ASineThroughTheThreeBandEqualiserAtItsDefaultsIsUnchanged) {
  REQUIRE_MODULE(path, "dpf-plugins-vst", "3BandEQ-vst.so");
  auto plugin = Open(path);
  ASSERT_TRUE(plugin);
  // 9600 frames are 0.2 s, and a 1 kHz sine at 48 kHz has a period of 48 samples.
  std::vector<std::vector<float>> sine(2, std::vector<float>(9600));
  for (int i = 0; i < 9600; ++i)
    sine[0][std::size_t(i)] = sine[1][std::size_t(i)] = 0.5f * std::sin(2.0 * M_PI * 1000.0 * i / 48000.0);
  const auto out = Render(plugin->GetAudioProcessor(), sine, 2, 256);
  double worst = 0.0;
  // The first 4800 frames are left out so that the filters can settle. The rest is compared sample
  // by sample, which catches a shift as well as a change of level: one sample of delay would
  // differ by up to about 0.5 * 2π / 48 = 0.065, far above the limit of 0.001.
  for (int i = 4800; i < 9600; ++i)
    worst = std::max(worst, double(std::fabs(out[0][std::size_t(i)] - sine[0][std::size_t(i)])));
  EXPECT_LT(worst, 1e-3);
}

TEST_F(RealPluginsTest, NotesIntoTheSynthesizersGiveSound) {
  const std::pair<const char*, const char*> synths[] = {{"dpf-plugins-vst", "Kars-vst.so"},
                                                        {"zynaddsubfx-vst", "ZynAddSubFX.so"}};
  int played = 0;
  for (const auto& [package, file] : synths) {
    if (!Installed(package)) continue;
    const std::string path = ModuleOf(package, file);
    ASSERT_FALSE(path.empty()) << file;
    auto plugin = Open(path);
    ASSERT_TRUE(plugin);
    // The silent channel sets the length to half a second. Both notes start at frame 0, so they
    // arrive together in the first block.
    const auto out =
        Render(plugin->GetAudioProcessor(), {std::vector<float>(24000)}, 2, 256, {{0, 60}, {0, 64}});
    // The levels of both outputs are added because Kars has a single output, and the second buffer
    // need not carry sound.
    EXPECT_GT(Rms(out[0]) + Rms(out[1]), 1e-3) << file;
    ++played;
  }
  if (played == 0) GTEST_SKIP() << "no synthesizer package is installed";
}

TEST_F(RealPluginsTest, TheDelayCompensatorDelaysAnImpulseByTheSamplesSet) {
  REQUIRE_MODULE(path, "lsp-plugins-vst", "comp-delay-mono.so");
  auto plugin = Open(path, 256, 1);
  ASSERT_TRUE(plugin);
  auto& processor = plugin->GetAudioProcessor();
  // The parameter is taken by index, and the name check below makes the test stop if that index
  // means another parameter.
  auto& samples = processor.GetParams().GetAt(3);
  ASSERT_STREQ(samples.GetInfo().GetName(), "samp");
  // The plug-in reads no texts; its range is 0 to 10000 samples, and what it shows is what it uses.
  for (int asked : {64, 300}) {
    // Values are set on a scale of 0 to 1, so 64 samples become 64 / 10000 = 0.0064.
    samples.SetValue(asked / 10000.0);
    char* text = samples.GetValueAsText();
    // The number is read from the shown text, then the text is rebuilt from it, so "64 samp"
    // passes but "64.0 samp" does not. The shown delay may be one sample off the one asked for,
    // because of the conversion to the 0 to 1 scale, and it is the shown one that the impulse is
    // measured against.
    const int delay = std::atoi(text);
    EXPECT_EQ(std::string(text), std::to_string(delay) + " samp");
    EXPECT_NEAR(delay, asked, 1);
    delete[] text;
    // Silence lets the new setting take effect and, in the second round, pushes out what the first
    // impulse left in the delay line. The output is dropped.
    Render(processor, {std::vector<float>(4096)}, 1, 256);
    std::vector<std::vector<float>> impulse(1, std::vector<float>(4096));
    impulse[0][0] = 0.5f;
    const auto out = Render(processor, impulse, 1, 256);
    // The plug-in's own latency comes on top of the delay that was set: a shown delay of 300 with
    // a latency of 0 puts the impulse at index 300.
    EXPECT_EQ(FirstAbove(out[0], 1e-4f), delay + processor.GetLatency());
  }
}

TEST_F(RealPluginsTest, TheLimiterDelaysAnImpulseByTheLatencyItReports) {
  REQUIRE_MODULE(path, "lsp-plugins-vst", "limiter-stereo.so");
  auto plugin = Open(path, 256, 2);
  ASSERT_TRUE(plugin);
  // Some frames of silence first: plug-ins settle their latency at the first blocks.
  Render(plugin->GetAudioProcessor(), std::vector<std::vector<float>>(2, std::vector<float>(4096)), 2, 256);
  const int latency = plugin->GetAudioProcessor().GetLatency();
  std::printf("limiter latency %d\n", latency);
  // The buffer has to be longer than the latency, or the impulse would not come out in time and
  // FirstAbove would return -1.
  std::vector<std::vector<float>> impulse(2, std::vector<float>(8192));
  impulse[0][0] = impulse[1][0] = 0.1f;
  const auto out = Render(plugin->GetAudioProcessor(), impulse, 2, 256);
  EXPECT_EQ(FirstAbove(out[0], 1e-4f), latency);
}

TEST_F(RealPluginsTest, BypassOfAPluginWithoutTheCapabilityGivesTheDrySignalDelayedByItsLatency) {
  REQUIRE_MODULE(path, "lsp-plugins-vst", "limiter-stereo.so");
  auto plugin = Open(path, 256, 2);
  ASSERT_TRUE(plugin);
  auto& processor = plugin->GetAudioProcessor();
  Render(processor, std::vector<std::vector<float>>(2, std::vector<float>(4096)), 2, 256);
  const int latency = processor.GetLatency();
  // A null here means that the host does not do the bypassing for this plug-in, so there is no
  // delayed dry signal of the host's to test.
  if (processor.GetBypassEvents() == nullptr) GTEST_SKIP() << "the limiter bypasses itself";
  processor.SetBypass(true);
  std::vector<std::vector<float>> impulse(2, std::vector<float>(8192));
  // The impulse sits at frame 10 of the left channel, so the expected index is the sum of both
  // offsets; a latency of 100 would put it at 110.
  impulse[0][10] = 0.7f;
  const auto out = Render(processor, impulse, 2, 256);
  EXPECT_EQ(FirstAbove(out[0], 1e-6f), 10 + latency);
  // The bypassed signal must keep its level as well as its place, so the sample is compared to
  // within float rounding.
  EXPECT_FLOAT_EQ(out[0][std::size_t(10 + latency)], 0.7f);
}

// A DPF plug-in copied into a plug-in folder of its own: a skin state holding it restores its
// parameters, and its program and bank files load back what was saved.
TEST_F(RealPluginsTest, DebianPluginStateAndFilesRoundTrip) {
  REQUIRE_MODULE(original, "dpf-plugins-vst", "3BandEQ-vst.so");
  const WexelTest::TempTree tree;
  const std::string& folder = tree.Root();
  std::filesystem::create_directories(folder + "/eq");
  // The module gets a subfolder of its own because the saved path is relative to the plug-in
  // folder named in the preferences and has no extension, as the check for "eq/3BandEQ-vst" shows.
  const std::string module = folder + "/eq/3BandEQ-vst.so";
  std::filesystem::copy_file(original, module);
  DataModelTest::CTestMetadata preferences;
  preferences.AddText("vst_plugins_paths", folder.c_str());

  VSTHost::CVSTPluginPropertyValue value;
  value.ConnectObjects(&preferences);
  ASSERT_TRUE(value.LoadPlugin(module.c_str(), 0));
  auto& params = value.GetAdapter()->Processor().Params();
  ASSERT_GE(params.GetCount(), 3);
  // Three different values, none of them the 0.5 written later, so swapped parameters or a load
  // that changed nothing would show. All three are exact in binary.
  const double wanted[3] = {0.25, 0.75, 0.125};
  for (int i = 0; i < 3; ++i) params.Item(i).SetValue(wanted[i]);
  Wexel::Serialization::CMemDataObject state;
  EXPECT_TRUE(value.SerializeTo(state));
  char* path = nullptr;
  ASSERT_TRUE(state.ReadString("path", path));
  EXPECT_STREQ(path, "eq/3BandEQ-vst");
  delete[] path;

  VSTHost::CVSTPluginPropertyValue restored;
  // The second value gets the same preferences, since the state holds a path relative to their
  // folder.
  restored.ConnectObjects(&preferences);
  EXPECT_TRUE(restored.DeSerializeFrom(state));
  ASSERT_NE(restored.GetAdapter(), nullptr);
  // All parameters are compared with the live plug-in, not just the three that were changed.
  for (int i = 0; i < params.GetCount(); ++i)
    EXPECT_NEAR(restored.GetAdapter()->Processor().Params().Item(i).GetValue(), params.Item(i).GetValue(),
                1e-6)
        << i;

  VSTHost::CVSTPresetFile& file = value.GetAdapter()->GetPresetFile();
  // The two extensions are the VST2 ones for a single program and for a whole bank.
  for (const char* name : {"/eq.fxp", "/eq.fxb"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(file.SaveFile((folder + name).c_str())) << file.GetErrorText();
    // The parameters are moved away from the saved values first, so the load has to bring them
    // back for the check to pass.
    for (int i = 0; i < 3; ++i) params.Item(i).SetValue(0.5);
    ASSERT_TRUE(file.LoadFile((folder + name).c_str())) << file.GetErrorText();
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(params.Item(i).GetValue(), wanted[i], 1e-6) << i;
  }
  // Both values let go of the preferences while that object still exists.
  value.ConnectObjects(nullptr);
  restored.ConnectObjects(nullptr);
  std::filesystem::remove_all(folder);
}

}  // namespace

namespace {

// A long reverb's tail is rendered until a second of silence or the limit of 30 s plus latency.
TEST_F(RealPluginsTest, DragonflyHallImpulseResponseIsCaptured) {
  REQUIRE_MODULE(path, "dragonfly-reverb-vst", "DragonflyHallReverb-vst.so");
  // The block size of 512 is the same in the setup, the capture and the plan, so the block counts
  // compared below mean the same thing.
  auto plugin = Open(path, 512);
  ASSERT_TRUE(plugin);
  const std::string file = std::string(getenv("HOME")) + "/hall.wav";
  std::int64_t blocks = 0;
  ASSERT_TRUE(PluginHost::CaptureImpulseResponse(plugin->GetAudioProcessor(), 48000.0, 512, file, &blocks));
  // The plan is worked out again from the same rate, block size and latency, and gives the upper
  // limit for the blocks the capture reports.
  const auto plan = PluginHost::PlanImpulseCapture(48000.0, 512, plugin->GetAudioProcessor().GetLatency());
  EXPECT_LE(blocks, plan.warmUpBlocks + plan.blockLimit);
  // The RIFF header of 44 bytes, then frames of one or two floats.
  const auto bytes = std::filesystem::file_size(file);
  ASSERT_GT(bytes, 44u + 48000u * 4u) << "a hall rings for more than a second";
  // Each sample takes 4 bytes, so the division gives the number of floats. Two channels of
  // blockLimit blocks are the most the file may hold; the warm-up blocks are not counted in.
  EXPECT_LE((bytes - 44) / 4, std::uintmax_t(2 * plan.blockLimit * 512));
  std::filesystem::remove(file);
}

}  // namespace

namespace {

// Counts how often the slot runs its change command. The object is handed over by address, so it
// is declared before the slot and outlives it.
struct CCount : Wexel::Core::ICommand {
  void Execute() override { ++runs; }
  int runs = 0;
};

// A Debian plug-in in a skin's slot: its name and loaded state, its parameters listed and mapped
// onto the skin's controls, and an edit in the plug-in running the slot's change command.
TEST_F(RealPluginsTest, DebianPluginInASkinSlot) {
  REQUIRE_MODULE(module, "dpf-plugins-vst", "3BandEQ-vst.so");
  HostSkin::CSkinObjects skin;
  skin.Param("alive", 0, 1, 1);
  skin.Param("dsp.sample_rate", 0, 192000, 48000);
  skin.Param("dsp.max_block_size", 0, 8192, 256);
  auto& loaded = skin.Param("loaded");
  auto& name = skin.String("name");
  auto& message = skin.String("message");
  auto& list = skin.String("list");
  skin.Property("mapping");
  // Two controls are fewer than the plug-in has parameters, which is what brings out the message
  // and the mapped count of 2 further down.
  for (const char* id : {"c0", "c1"}) skin.Param(id);
  auto& property = skin.Property("dsp.input_property0");
  VSTHost::CVSTPluginPropertyValue value;
  ASSERT_TRUE(value.LoadPlugin(module.c_str(), 0));
  // The plug-in is put into the property before the slot is linked, so the slot must pick up one
  // that is already loaded.
  property.SetValue(value);

  CCount change;
  PluginHost::CLoadAudioPluginAction slot(nullptr, &change,
                                          HostSkin::CAttributes{{"plugin_property_id", "dsp.input_property0"},
                                                                {"plugin_name_string_id", "name"},
                                                                {"plugin_loaded_param_id", "loaded"},
                                                                {"message_string_id", "message"},
                                                                {"param_mapping_property_id", "mapping"},
                                                                {"mapping_parameters_ids", "c0;c1"}});
  ASSERT_TRUE(slot.Link(skin));
  EXPECT_EQ(loaded.GetValue(), 1.0);
  EXPECT_STRNE(name.GetValue(), "");
  PluginHost::CListPluginParametersAction names(HostSkin::CAttributes{
      {"plugin_property_id", "dsp.input_property0"}, {"params_list_string_id", "list"}, {"sync", "1"}});
  EXPECT_TRUE(names.Link(skin));
  const std::string text = list.GetValue();
  const int count = slot.GetBoundPlugin()->GetAudioProcessor().GetConstParams().GetCount();
  // Entries are separated by semicolons with none after the last, so three parameters give two of
  // them.
  EXPECT_EQ(int(std::count(text.begin(), text.end(), ';')), count - 1) << text;

  slot.MapAllParams();
  EXPECT_STREQ(message.GetValue(), "Not enough controls for all parameters.");
  EXPECT_EQ(slot.GetMappedParameterCount(), 2u);

  // The bound plug-in gives out its parameters as const. The cast allows the test to change one,
  // standing in for an edit made in the plug-in itself.
  auto& first = const_cast<Wexel::DataModel::ICaptureParam&>(
      slot.GetBoundPlugin()->GetAudioProcessor().GetConstParams().GetAt(0));
  // Begin, change and end together make up one gesture, as when a control is grabbed, moved and
  // released.
  first.BeginCapture();
  first.SetValue(first.GetInfo().GetMax());
  first.EndCapture();
  // Work queued by the edit is run here, before the count is checked.
  skin.invoker.Pump();
  EXPECT_EQ(change.runs, 2) << "at the first change and after the end";
  // The list action and then the slot are unlinked, and a last pump runs what may still be queued
  // while the skin and the command exist.
  names.Unlink();
  slot.Unlink();
  skin.invoker.Pump();
}

}  // namespace

namespace {

using namespace Wexel::Vst2;

// Reads the values straight from the plug-in's own interface, so the comparison does not depend on
// anything the host's parameter objects might hold.
std::vector<float> ParameterValues(AEffect* effect) {
  std::vector<float> values;
  for (int i = 0; i < effect->numParams; ++i) values.push_back(effect->getParameter(effect, i));
  return values;
}

// A synthesizer whose program switch loads its own preset: a state restored through the slot
// keeps the values of the state's chunk, as the chunk handed to the plug-in alone does.
TEST_F(RealPluginsTest, AChunkPluginRestoredThroughTheSlotKeepsTheChunksValues) {
  REQUIRE_MODULE(module, "amsynth", "amsynth_vst.so");
  DataModelTest::CTestMetadata preferences;
  // The folder the package installed the module in serves as the plug-in folder, so no copy is
  // needed.
  const std::string folder = std::filesystem::path(module).parent_path().string();
  preferences.AddText("vst_plugins_paths", folder.c_str());

  VSTHost::CVSTPluginPropertyValue value;
  value.ConnectObjects(&preferences);
  ASSERT_TRUE(value.LoadPlugin(module.c_str(), 0));
  AEffect* effect = value.GetAdapter()->GetEffect();
  ASSERT_TRUE(effect->flags & effFlagsProgramChunks);
  // Program 3 is used below, and programs count from 0, so at least four are needed.
  ASSERT_GT(effect->numPrograms, 3);
  // The switch comes before the values are set, since it loads the program's preset and would
  // otherwise overwrite them.
  effect->dispatcher(effect, effSetProgram, 0, 3, nullptr, 0.0f);
  // The values repeat every seven parameters and run from 0.05 to about 0.907, inside the 0 to 1
  // range; parameter 3 gets 3 / 7 + 0.05, about 0.479.
  for (int i = 0; i < effect->numParams; ++i) effect->setParameter(effect, i, float(i % 7) / 7.0f + 0.05f);
  Wexel::Serialization::CMemDataObject state;
  ASSERT_TRUE(value.SerializeTo(state));

  // The same chunk handed to a fresh instance alone.
  void* chunk = nullptr;
  // The plug-in hands out a pointer to memory of its own, which is why the bytes are copied below
  // and not freed here.
  const VstIntPtr size = effect->dispatcher(effect, effGetChunk, 0, 0, &chunk, 0.0f);
  ASSERT_TRUE(chunk && size > 0);
  // As the host hands it over: a NUL after it, since the plug-in reads it as text.
  std::vector<std::uint8_t> bytes(static_cast<std::uint8_t*>(chunk),
                                  static_cast<std::uint8_t*>(chunk) + size);
  bytes.push_back(0);
  auto raw = Open(module);
  ASSERT_TRUE(raw);
  AEffect* rawEffect = raw->GetEffect();
  // The size is that of the chunk itself and leaves out the NUL added after it.
  rawEffect->dispatcher(rawEffect, effSetChunk, 0, size, bytes.data(), 0.0f);

  VSTHost::CVSTPluginPropertyValue restored;
  restored.ConnectObjects(&preferences);
  ASSERT_TRUE(restored.DeSerializeFrom(state));
  ASSERT_NE(restored.GetAdapter(), nullptr);
  // The reference is the instance that got the chunk alone, not the values set above, so any
  // rounding in the plug-in's chunk format affects both sides alike.
  const auto wanted = ParameterValues(rawEffect);
  const auto got = ParameterValues(restored.GetAdapter()->GetEffect());
  ASSERT_EQ(got.size(), wanted.size());
  // Differences are counted rather than checked one by one, so a failure gives a single line
  // saying how many parameters are off.
  int differing = 0;
  for (std::size_t i = 0; i < got.size(); ++i) differing += std::fabs(got[i] - wanted[i]) > 1e-6f;
  EXPECT_EQ(differing, 0) << "of " << got.size() << " parameters";
  value.ConnectObjects(nullptr);
  restored.ConnectObjects(nullptr);
}

}  // namespace
