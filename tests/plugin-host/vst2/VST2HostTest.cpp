// The VST2 host on fixture modules of ours and on our own two builds: entry points, refused
// modules, shells, names and categories, hosted parameters, the audio processor's pieces,
// speaker arrangements and bypass with latency.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "audio/dsp/AudioStream.h"
#include "audio/dsp/BufferMIDITarget.h"
#include "plugin-host/ModuleLoading.h"
#include "plugin-host/vst2/VSTPluginAdapter.h"
#include "testing/AllocCounter.h"
#include "tests/platform/TempTree.h"
#include "tests/plugin-host/HostBlock.h"

namespace {

using namespace Wexel::Audio;
using namespace Wexel::Vst2;
using VSTHost::CVSTPluginAdapter;

const std::string kGain = std::string(FIXTURE_DIR) + "/fixture-gain.so";
const std::string kShell = std::string(FIXTURE_DIR) + "/fixture-shell.so";
const std::string kNoMagic = std::string(FIXTURE_DIR) + "/fixture-nomagic.so";

class VST2HostTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { WexelTest::ProcessHome(); }
};

using HostTest::Block;

// The gain fixture reports the sizes of the blocks it was given in its product string, each
// followed by a space, such as "1024 1024 952 ". The question goes straight to the effect, past
// the adapter, and the zeroed buffer yields an empty string if nothing is written.
std::string BlockLengths(CVSTPluginAdapter& plugin) {
  char text[256] = {};
  plugin.GetEffect()->dispatcher(plugin.GetEffect(), effGetProductString, 0, 0, text, 0.0f);
  return text;
}

TEST_F(VST2HostTest, ModulesThatAreNotPluginsAreRefusedAndReleased) {
  // Three ways to be refused: a library that loads but gives no valid effect, a path that does not
  // exist, and a file that is no shared library. The error text has to tell the first from the
  // other two.
  const std::pair<std::string, const char*> cases[] = {
      {kNoMagic, "no valid VST2 plug-in"},
      {"/nonexistent/plug-in.so", "cannot be loaded"},
      {std::string(FIXTURE_DIR) + "/../../../../platform/vst2/libwexel_platform_vst2.a", "cannot be loaded"}};
  for (const auto& [path, why] : cases) {
    std::string error;
    EXPECT_EQ(CVSTPluginAdapter::Create(path.c_str(), 0, &error), nullptr) << path;
    EXPECT_NE(error.find(why), std::string::npos) << error;
  }
  // A module without entry points: the plug-in host's own library has none.
  bool first = false;
  PluginHost::ModuleHandle probe = PluginHost::LoadModule(kNoMagic.c_str(), &first);
  ASSERT_NE(probe, nullptr);
  // A count of 1 is this probe alone. Had the refused Create above kept its reference, it would be
  // 2.
  EXPECT_EQ(PluginHost::GetModuleLoadCount(probe), 1) << "the refused loads were released";
  PluginHost::ReleaseModule(probe);
  // The handle serves only as a lookup key after its release; a count of 0 means the host holds no
  // reference any more.
  EXPECT_EQ(PluginHost::GetModuleLoadCount(probe), 0);
}

TEST_F(VST2HostTest, ModulesAreFoundAgainByPathWithOurOwnCount) {
  // The system keeps a library with unique symbols loaded once any test of this process opened it.
  void* before = dlopen(kGain.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  // RTLD_NOLOAD loads nothing, but on success it still adds a reference, which is given back here.
  // Afterwards before is used only as a yes or no.
  if (before) dlclose(before);
  bool first = false;
  PluginHost::ModuleHandle a = PluginHost::LoadModule(kGain.c_str(), &first);
  ASSERT_NE(a, nullptr);
  // The flag reports whether the system had the library mapped already, so the expected value
  // depends on what earlier tests in this process opened.
  EXPECT_EQ(first, before == nullptr);
  PluginHost::ModuleHandle b = PluginHost::LoadModule(kGain.c_str(), &first);
  EXPECT_EQ(a, b);
  EXPECT_FALSE(first);
  // Both loads return one handle and are counted separately, so each needs its own release before
  // the count reaches 0.
  EXPECT_EQ(PluginHost::GetModuleLoadCount(a), 2);
  PluginHost::ReleaseModule(b);
  PluginHost::ReleaseModule(a);
  EXPECT_EQ(PluginHost::GetModuleLoadCount(a), 0);
}

TEST_F(VST2HostTest, ShellModulesNameTheirPluginsAndMakeTheOneAsked) {
  CVSTPluginAdapter::CVSTShellIterator shell(kShell);
  std::vector<std::pair<VstInt32, std::string>> found;
  // Ids and names are copied out during the walk, so they remain usable after End().
  for (shell.First(); !shell.IsDone(); shell.Next()) found.emplace_back(shell.GetId(), shell.GetName());
  // Fatal on a mismatch, since the entries at 1 and 2 are indexed further down.
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[1], std::make_pair(FourCharCode('F', 'x', 'B', 'b'), std::string("Fixture B")));
  shell.End();

  // The id from the walk selects the plug-in inside the module, and the product name proves that
  // the shell made the second one and not its first.
  auto b = CVSTPluginAdapter::Create(kShell.c_str(), found[1].first);
  ASSERT_TRUE(b);
  EXPECT_STREQ(b->GetProductInfo().GetName(), "Fixture B");
  EXPECT_TRUE(CVSTPluginAdapter::ModuleHasPlugin(kShell.c_str(), found[2].first));
  EXPECT_FALSE(CVSTPluginAdapter::ModuleHasPlugin(kShell.c_str(), 1234));

  // A module that is no shell walks as a list of exactly one entry with id 0, the same id the
  // other tests pass to Create for this file.
  CVSTPluginAdapter::CVSTShellIterator plain(kGain);
  plain.First();
  ASSERT_FALSE(plain.IsDone());
  EXPECT_EQ(plain.GetId(), 0);
  EXPECT_EQ(plain.GetName(), "fixture-gain") << "an empty name gives the file name";
  plain.Next();
  EXPECT_TRUE(plain.IsDone());
}

TEST_F(VST2HostTest, DescriptionAndCategories) {
  auto gain = CVSTPluginAdapter::Create(kGain.c_str(), 0);
  ASSERT_TRUE(gain);
  EXPECT_STREQ(gain->GetProductInfo().GetName(), "fixture-gain");
  EXPECT_STREQ(gain->GetProductInfo().GetManufacturer(), "Fixture Maker");
  EXPECT_EQ(gain->GetProductInfo().GetCategory(), 0);
  EXPECT_NE(gain->GetEditor(), nullptr);
  EXPECT_EQ(gain->GetPresets().GetCount(), 2);
  // Each case pairs a category and the effect flags with the expected code. The synth flag
  // outranks the category: an effect with effFlagsIsSynth gives 1. A number outside the known
  // categories, here 42, gives 14, the same as a shell.
  const std::pair<std::pair<VstIntPtr, VstInt32>, std::int32_t> cases[] = {
      {{kPlugCategRoomFx, 0}, 9},   {{kPlugCategShell, 0}, 14},     {{kPlugCategEffect, effFlagsIsSynth}, 1},
      {{kPlugCategUnknown, 0}, 13}, {{kPlugCategGenerator, 0}, 12}, {{42, 0}, 14}};
  for (const auto& [in, code] : cases) EXPECT_EQ(CVSTPluginAdapter::CategoryCode(in.first, in.second), code);
}

TEST_F(VST2HostTest, HostCallbackAnswers) {
  using VSTHost::VSTHostCallback;
  char text[64] = {};
  // The callback takes its text through a non-const pointer, hence the const_cast on the literal.
  const auto canDo = [&](AEffect* effect, const char* what) {
    return VSTHostCallback(effect, audioMasterCanDo, 0, 0, const_cast<char*>(what), 0.0f);
  };
  // Without an adapter: the answers of a host that knows no plug-in.
  EXPECT_EQ(VSTHostCallback(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f), 2400);
  EXPECT_EQ(VSTHostCallback(nullptr, audioMasterGetSampleRate, 0, 0, nullptr, 0.0f), 44100);
  EXPECT_EQ(VSTHostCallback(nullptr, audioMasterGetBlockSize, 0, 0, nullptr, 0.0f), 512);
  // The time answer is a pointer carried in an integer, so 0 means that there is no time info.
  EXPECT_EQ(VSTHostCallback(nullptr, audioMasterGetTime, 0, 0, nullptr, 0.0f), 0);
  EXPECT_EQ(VSTHostCallback(nullptr, audioMasterCurrentId, 0, 0, nullptr, 0.0f), 0)
      << "outside an entry call";
  VSTHostCallback(nullptr, audioMasterGetProductString, 0, 0, text, 0.0f);
  EXPECT_STREQ(text, "Pellowin's VST Host");
  EXPECT_EQ(VSTHostCallback(nullptr, audioMasterGetVendorVersion, 0, 0, nullptr, 0.0f), 1000);
  for (const char* yes : {"sendVstEvents", "sendVstMidiEvent", "receiveVstMidiEvent", "receiveVstEvents",
                          "shellCategory", "sendVstTimeInfo", "sizeWindow"})
    EXPECT_EQ(canDo(nullptr, yes), 1) << yes;
  // An empty or unknown capability is answered with 0, as is one that differs from a supported
  // name only in its direction: sendVstTimeInfo is granted, receiveVstTimeInfo is not.
  for (const char* no : {"receiveVstTimeInfo", "offline", ""}) EXPECT_EQ(canDo(nullptr, no), 0);
  EXPECT_EQ(canDo(nullptr, nullptr), 0);

  auto gain = CVSTPluginAdapter::Create(kGain.c_str(), 0);
  ASSERT_TRUE(gain);
  AEffect* effect = gain->GetEffect();
  // An adapter that has not been set up answers 1024, not the 512 given when there is no effect at
  // all. After Setup the answer is the announced maximum, 300.
  EXPECT_EQ(VSTHostCallback(effect, audioMasterGetBlockSize, 0, 0, nullptr, 0.0f), 1024) << "none set yet";
  DSP::FilterSetup setup;
  setup.maxBlockSize = 300;
  gain->GetAudioProcessor().Setup(96000.0, setup);
  EXPECT_EQ(VSTHostCallback(effect, audioMasterGetBlockSize, 0, 0, nullptr, 0.0f), 300);
  EXPECT_EQ(VSTHostCallback(effect, audioMasterGetSampleRate, 0, 0, nullptr, 0.0f), 96000);
  const auto* time =
      reinterpret_cast<const VstTimeInfo*>(VSTHostCallback(effect, audioMasterGetTime, 0, 0, nullptr, 0.0f));
  // Fatal, because the pointer is dereferenced next.
  ASSERT_NE(time, nullptr);
  EXPECT_EQ(time->sampleRate, 96000.0);
  EXPECT_TRUE(gain->Processor().WantsTimeInfo()) << "asking once switches it on";
  // Parameter notifications outside the parameters are ignored.
  EXPECT_EQ(VSTHostCallback(effect, audioMasterBeginEdit, 5, 0, nullptr, 0.0f), 0);
  // The fixture has a single parameter, so index 5 lies past the end and -1 before the start.
  EXPECT_EQ(VSTHostCallback(effect, audioMasterAutomate, -1, 0, nullptr, 0.5f), 0);
}

TEST_F(VST2HostTest, HostedParametersShowPercentsWithoutTextsOfTheirOwn) {
  auto gain = CVSTPluginAdapter::Create(kGain.c_str(), 0);
  ASSERT_TRUE(gain);
  auto& params = gain->GetAudioProcessor().GetParams();
  ASSERT_EQ(params.GetCount(), 1);
  auto& param = params.GetAt(0);
  EXPECT_STREQ(param.GetInfo().GetName(), "Gain");
  EXPECT_STREQ(param.GetInfo().GetUnit(), "%");
  EXPECT_EQ(param.GetInfo().GetType(), 2);
  struct Counter : Wexel::Core::ICommand {
    int n = 0;
    void Execute() override { ++n; }
  } changes;
  // The listener is a local declared after gain and so is destroyed first; it has to be removed
  // again at the end of the test.
  param.GetValueChangedEvents().AddListener(&changes);
  param.SetValue(0.25);
  EXPECT_EQ(changes.n, 1) << "through the host callback";
  param.SetValue(0.25);
  EXPECT_EQ(changes.n, 1) << "the same value sends nothing";
  // The text is allocated for the caller, who frees it with delete[]. A value of 0.25 reads "25",
  // without the unit.
  char* text = param.GetValueAsText();
  EXPECT_STREQ(text, "25");
  delete[] text;
  // Entries are percentages: "40" becomes 0.4 and "150" is limited to 1.0. The 1.0 expected after
  // "abc" equals what "150" has just left, so the order of the entries matters.
  const std::pair<const char*, double> entries[] = {{"40", 0.4}, {"150", 1.0}, {"abc", 1.0}};
  for (const auto& [entry, value] : entries) {
    param.SetValueFromText(entry);
    // VST2 parameters are floats, and 0.4 has no exact float value, so the comparison needs a
    // tolerance.
    EXPECT_NEAR(param.GetValue(), value, 1e-6) << entry;
  }
  param.GetValueChangedEvents().RemoveListener(&changes);
}

TEST_F(VST2HostTest, LongBlocksAreSplitAtTheAnnouncedMaximum) {
  // All cases process 3000 frames. With 512 that is five full blocks, 2560 frames, and a rest of
  // 440. A maximum of 0 falls back to 1024, giving 2048 and a rest of 952. With 4096 the block
  // passes whole.
  const std::pair<int, std::string> cases[] = {
      {512, "512 512 512 512 512 440 "}, {0, "1024 1024 952 "}, {4096, "3000 "}};
  for (const auto& [maximum, lengths] : cases) {
    // A new instance for each case, so the reported lengths cover this one Process call.
    auto gain = CVSTPluginAdapter::Create(kGain.c_str(), 0);
    ASSERT_TRUE(gain);
    DSP::FilterSetup setup;
    setup.maxBlockSize = maximum;
    setup.inputChannels = setup.outputChannels = 2;
    gain->GetAudioProcessor().Setup(48000.0, setup);
    std::vector<std::vector<float>> in(2, std::vector<float>(3000)), out(2, std::vector<float>(3000));
    Block block(in, out, 3000);
    gain->GetAudioProcessor().Process(block.data);
    EXPECT_EQ(BlockLengths(*gain), lengths) << maximum;
  }
}

TEST_F(VST2HostTest, SetupAnnouncesTheSpeakerArrangementsAndKeepsWhatThePluginTakes) {
  auto gain = CVSTPluginAdapter::Create(kGain.c_str(), 0);
  ASSERT_TRUE(gain);
  auto& processor = gain->GetAudioProcessor();
  // The announced text holds one arrangement type and channel count for the inputs and one for the
  // outputs: 1/2 is stereo, 0/1 mono and -1/0 empty. The last two numbers are the counts in force
  // after Setup. With 0 inputs the empty arrangement is announced, yet the count in force is 2.
  struct Case {
    int inputs, outputs;
    const char* announced;
    int currentInputs, currentOutputs;
  };
  // A negative count announces the plug-in's own; a refused arrangement keeps its full counts.
  const Case cases[] = {{2, 2, "1/2 1/2", 2, 2},
                        {1, 1, "0/1 0/1", 1, 1},
                        {0, 2, "-1/0 1/2", 2, 2},
                        {-1, -1, "1/2 1/2", 2, 2},
                        {1, 2, "0/1 1/2", 1, 2}};
  for (const Case& c : cases) {
    DSP::FilterSetup setup;
    setup.maxBlockSize = 128;
    setup.inputChannels = c.inputs;
    setup.outputChannels = c.outputs;
    // The same processor goes through all the cases, so each result must follow from its own
    // request. The third case ends with 2 inputs although the second had just set 1.
    processor.Setup(44100.0, setup);
    char text[64] = {};
    // A private request the fixture answers with the arrangements it was last sent, so the test
    // sees what reached the plug-in and not what the host believes.
    gain->GetEffect()->dispatcher(gain->GetEffect(), effVendorSpecific, FourCharCode('a', 'r', 'r', 'g'), 0,
                                  text, 0.0f);
    EXPECT_STREQ(text, c.announced);
    EXPECT_EQ(processor.GetCurrentIOConfiguration().GetInputs().GetCount(), c.currentInputs) << c.announced;
    EXPECT_EQ(processor.GetCurrentIOConfiguration().GetOutputs().GetCount(), c.currentOutputs) << c.announced;
  }
}

TEST_F(VST2HostTest, BypassWithoutTheCapabilityDelaysTheDrySignalByTheLatency) {
  auto gain = CVSTPluginAdapter::Create(kGain.c_str(), 0);
  ASSERT_TRUE(gain);
  auto& processor = gain->GetAudioProcessor();
  DSP::FilterSetup setup;
  setup.maxBlockSize = 256;
  setup.inputChannels = setup.outputChannels = 2;
  processor.Setup(48000.0, setup);
  // The expected position of the delayed impulse below rests on this value.
  ASSERT_EQ(processor.GetLatency(), 32);
  EXPECT_NE(processor.GetBypassEvents(), nullptr);
  processor.SetBypass(true);
  // The output starts at 9 so that a sample the bypass fails to write cannot pass for silence.
  std::vector<std::vector<float>> in(2, std::vector<float>(256)), out(2, std::vector<float>(256, 9.0f));
  in[0][0] = 1.0f;
  Block block(in, out, 256);
  // Read before the allocation scope opens, as building the string may allocate.
  const std::string before = BlockLengths(*gain);
  TestKit::AllocationScope scope;
  processor.Process(block.data);
  // Checked straight after Process and before BlockLengths is called again, so that only the
  // bypass path is counted.
  EXPECT_EQ(scope.Count(), 0u);
  EXPECT_EQ(BlockLengths(*gain), before) << "a bypassed plug-in is not called";
  // The impulse at sample 0 must come out unchanged at sample 32, with silence before and after
  // it.
  for (int i = 0; i < 256; ++i) EXPECT_EQ(out[0][std::size_t(i)], i == 32 ? 1.0f : 0.0f) << i;
}

TEST_F(VST2HostTest, EditorSizesComeFromThePluginAndReachTheUserInterfaceThread) {
  auto gain = CVSTPluginAdapter::Create(kGain.c_str(), 0);
  ASSERT_TRUE(gain);
  Plugin::IPluginEditor* editor = gain->GetEditor();
  ASSERT_NE(editor, nullptr);
  AEffect* effect = gain->GetEffect();
  // The fixture packs two counters into its vendor version: the thousands count the size polls and
  // the remainder the close calls. A value of 3002 would mean three polls and two closes.
  const auto counters = [&] { return effect->dispatcher(effect, effGetVendorVersion, 0, 0, nullptr, 0.0f); };
  struct Listener : Wexel::Core::ICommand {
    std::vector<std::thread::id> threads;
    void Execute() override { threads.push_back(std::this_thread::get_id()); }
  } sizes;
  editor->GetSizeEvents().AddListener(&sizes);
  void* parent = reinterpret_cast<void*>(std::uintptr_t(0x1234));
  ASSERT_TRUE(editor->Open(parent));
  EXPECT_EQ(editor->GetSize().width, 400);
  EXPECT_EQ(editor->GetSize().height, 300);
  EXPECT_EQ(sizes.threads.size(), 1u) << "one notification per change, none for the repeated rectangle";
  editor->Idle();
  // Taken after the first Idle, while the host still polls, as the reference for the check that
  // polling has stopped.
  const auto polledOnce = counters() / 1000;
  editor->Idle();  // the plug-in announces its new size from its own thread
  EXPECT_EQ(editor->GetSize().width, 500);
  EXPECT_EQ(editor->GetSize().height, 350);
  // Fatal, since the second thread id is read next. The plug-in announces from its own thread, but
  // the listener must run on the thread that calls Idle.
  ASSERT_EQ(sizes.threads.size(), 2u);
  EXPECT_EQ(sizes.threads[1], std::this_thread::get_id()) << "resized on the user-interface thread only";
  editor->Idle();
  editor->Idle();
  EXPECT_EQ(counters() / 1000, polledOnce) << "no polling once the plug-in sizes itself";
  EXPECT_TRUE(editor->Open(parent)) << "open again closes first";
  // Opening an open editor sent the plug-in exactly one close. The two Close calls below add only
  // one more.
  EXPECT_EQ(counters() % 1000, 1);
  editor->Close();
  editor->Close();
  EXPECT_EQ(counters() % 1000, 2) << "closing a closed editor sends nothing";
  // A closed editor has no size, so the 500 from before must not linger.
  EXPECT_EQ(editor->GetSize().width, 0);
  editor->GetSizeEvents().RemoveListener(&sizes);
}

TEST_F(VST2HostTest, OurOwnBuildsLoadWithTheirCounts) {
  // Kept mapped for the process: what a module keeps for the process stays reachable, so that
  // the leak check sees only what an instance loses.
  static const PluginHost::ModuleHandle kept[2] = {PluginHost::LoadModule(VST2_STEREO_MODULE),
                                                   PluginHost::LoadModule(VST2_MONO_MODULE)};
  ASSERT_TRUE(kept[0] && kept[1]);
  const std::tuple<const char*, int, const char*> builds[] = {
      {VST2_STEREO_MODULE, 2, "SOLVARA VOCODER LITO"}, {VST2_MONO_MODULE, 1, "SOLVARA VOCODER LITO MonoIn"}};
  for (const auto& [path, inputs, name] : builds) {
    std::string error;
    auto plugin = CVSTPluginAdapter::Create(path, 0, &error);
    ASSERT_TRUE(plugin) << error;
    EXPECT_STREQ(plugin->GetProductInfo().GetName(), name);
    // The two builds differ in their input count and name; the parameter list is expected to have
    // the same 12 entries in both.
    EXPECT_EQ(plugin->GetAudioProcessor().GetProcessInfo().GetInputs().GetCount(), inputs);
    EXPECT_EQ(plugin->GetAudioProcessor().GetParams().GetCount(), 12);
    EXPECT_STREQ(plugin->GetAudioProcessor().GetParams().GetAt(0).GetInfo().GetName(), "Bypass");
    DSP::FilterSetup setup;
    setup.maxBlockSize = 256;
    // Inputs follow the build, 2 or 1, while the output is stereo for both; the buffers below are
    // sized to match.
    setup.inputChannels = inputs;
    setup.outputChannels = 2;
    plugin->GetAudioProcessor().Setup(48000.0, setup);
    std::vector<std::vector<float>> in(std::size_t(inputs), std::vector<float>(256, 0.1f)),
        out(2, std::vector<float>(256));
    Block block(in, out, 256);
    // Several blocks in a row exercise the running state as well as the first call. The output is
    // not compared, so this covers running and stopping only.
    for (int b = 0; b < 4; ++b) plugin->GetAudioProcessor().Process(block.data);
    plugin->GetAudioProcessor().Stop();
  }
}

}  // namespace
