// Both VST2 modules through the headless test host: identity, parameters, capability answers,
// the state chunk, set-up calls, the silent path, renders against the filter itself, and
// allocations per block.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "audio/dsp/FilterProperties.h"
#include "plugin/AudioPluginState.h"
#include "product/filter/ParamTable.h"
#include "product/filter/VocoderFilter.h"
#include "testing/AllocCounter.h"
#include "testing/EnvelopeTracking.h"
#include "testing/FilterBlock.h"
#include "testing/vst2/VST2TestHost.h"
#include "tests/platform/TempTree.h"

namespace {

using namespace VST2TestHost;

constexpr float kRate = 48000.0f;
constexpr VstInt32 kBlock = 256;
// "Bypass" and the filter's eleven inputs; the product has no output parameters.
constexpr int kParameters = 12;
// "Bypass" takes index 0 on the host's side, which moves each filter input up by one.
constexpr VstInt32 kKeyboardMode = 1 + SOLVARAVOCODER::kKeyboardMode;  // 1: MIDI notes play the synthesizer

// What a host should find in one module: the four characters packed into uniqueID, the number of
// inputs and the name.
struct Build {
  const char* path;
  const char* id;
  VstInt32 inputs;
  const char* name;
};

// The order matters: s_modules is filled by the same index, and tests that need the stereo build
// ask for New(0).
const Build kBuilds[] = {{VST2_STEREO_MODULE, "SVoL", 2, "SOLVARA VOCODER LITO"},
                         {VST2_MONO_MODULE, "SVLm", 1, "SOLVARA VOCODER LITO MonoIn"}};

class VST2ModuleTest : public ::testing::Test {
 protected:
  // Keeps the core's settings and the engines' caches out of the user's folders; the modules
  // stay mapped so that what they keep for the process stays reachable.
  static void SetUpTestSuite() {
    // Has to come before the modules are loaded, so that they already find the temporary home.
    s_home = WexelTest::ProcessHome();
    for (int b = 0; b < 2; ++b) {
      std::string error;
      s_modules[b] = CModule::Load(kBuilds[b].path, error).release();
      ASSERT_NE(s_modules[b], nullptr) << kBuilds[b].path << ": " << error;
    }
  }

  // Uses EXPECT because the ASSERT macros need a function returning void. A failed creation is
  // therefore reported here and still handed back as null.
  static std::unique_ptr<CPlugin> New(int build) {
    auto plugin = CPlugin::Create(*s_modules[build]);
    EXPECT_NE(plugin, nullptr);
    return plugin;
  }

  static std::string s_home;
  static CModule* s_modules[2];
};

std::string VST2ModuleTest::s_home;
CModule* VST2ModuleTest::s_modules[2] = {nullptr, nullptr};

// Each channel is a vector of its own, so channels can be filled and read independently.
std::vector<std::vector<float>> Buffers(int channels, int frames, float value = 0.0f) {
  return std::vector<std::vector<float>>(std::size_t(channels),
                                         std::vector<float>(std::size_t(frames), value));
}

TEST_F(VST2ModuleTest, BuildsDescribeThemselves) {
  for (int b = 0; b < 2; ++b) {
    SCOPED_TRACE(kBuilds[b].path);
    auto plugin = New(b);
    ASSERT_TRUE(plugin);
    AEffect* effect = plugin->Effect();
    const char* id = kBuilds[b].id;
    EXPECT_EQ(effect->uniqueID, FourCharCode(id[0], id[1], id[2], id[3]));
    EXPECT_EQ(effect->numInputs, kBuilds[b].inputs);
    EXPECT_EQ(effect->numOutputs, 2);
    EXPECT_EQ(effect->numParams, kParameters);
    EXPECT_EQ(effect->numPrograms, 1);
    EXPECT_TRUE(effect->flags & effFlagsCanReplacing);
    EXPECT_TRUE(effect->flags & effFlagsProgramChunks);
    // The effect takes MIDI notes but is announced as an effect, not as an instrument.
    EXPECT_FALSE(effect->flags & effFlagsIsSynth);
    EXPECT_TRUE(effect->flags & effFlagsHasEditor);
    EXPECT_FALSE(effect->flags & effFlagsCanDoubleReplacing);
    EXPECT_EQ(plugin->Dispatch(effGetPlugCategory), kPlugCategUnknown);
    // This is the numeric form of the product's version text, worked out by ParseVersionNumber,
    // whose cases are in the adapter tests.
    EXPECT_EQ(plugin->Dispatch(effGetVendorVersion), 4003);
    EXPECT_EQ(plugin->Dispatch(effGetVstVersion), 2400);
    EXPECT_EQ(plugin->Dispatch(effGetNumMidiInputChannels), 16);
    EXPECT_EQ(plugin->Dispatch(effGetNumMidiOutputChannels), 16);
    EXPECT_EQ(plugin->Text(effGetEffectName), kBuilds[b].name);
    EXPECT_EQ(plugin->Text(effGetVendorString), "Qoravel");
    EXPECT_EQ(plugin->Text(effGetProductString), kBuilds[b].name);
    EXPECT_EQ(plugin->Text(effGetProgramName), "User Program");
    std::vector<char> name(64, 0);
    // Index 5 lies far past the single program, yet the answer is 1 and the same name.
    EXPECT_EQ(plugin->Dispatch(effGetProgramNameIndexed, 5, 0, name.data()), 1);
    EXPECT_STREQ(name.data(), "User Program");
    EXPECT_EQ(plugin->Host().Count(audioMasterVersion), 2) << "asked in the entry and in creation";
  }
}

TEST_F(VST2ModuleTest, HostWithoutVersionGetsNoEffect) {
  auto host = std::make_unique<CHost>();
  // A host that answers 0 to audioMasterVersion is taken as unusable, and the entry returns no
  // effect.
  host->version = 0;
  EXPECT_EQ(CPlugin::Create(*s_modules[0], std::move(host)), nullptr);
}

TEST_F(VST2ModuleTest, CapabilityAnswers) {
  auto plugin = New(0);
  // The texts are compared exactly: "bypass" is answered with 1 and "Bypass" with 0.
  // "hasCockosExtensions" is answered with a marker value instead of a plain 1.
  const std::pair<const char*, VstIntPtr> cases[] = {{"sizeWindow", 1},
                                                     {"conformsToWindowRules", 1},
                                                     {"sendVstEvents", 1},
                                                     {"sendVstMidiEvent", 1},
                                                     {"receiveVstEvents", 1},
                                                     {"receiveVstMidiEvent", 1},
                                                     {"receiveVstTimeInfo", 1},
                                                     {"bypass", 1},
                                                     {"Bypass", 0},
                                                     {"hasCockosExtensions", VstIntPtr(0xbeef0000)},
                                                     {"offline", 0}};
  for (const auto& [text, answer] : cases) EXPECT_EQ(plugin->CanDo(text), answer) << text;
  // A null text is answered with 0 and not read.
  EXPECT_EQ(plugin->Dispatch(effCanDo, 0, 0, nullptr), 0);
}

TEST_F(VST2ModuleTest, ParameterNamesTextsAndBypass) {
  auto plugin = New(0);
  EXPECT_EQ(plugin->Text(effGetParamName, 0), "Bypass");
  EXPECT_EQ(plugin->Text(effGetParamName, 1), "OUTPUT GAIN");
  EXPECT_EQ(plugin->Text(effGetParamLabel, 1), "dB");
  EXPECT_EQ(plugin->Text(effGetParamLabel, 0), "");
  // kParameters is the first index past the end. It gets a placeholder name and an empty label.
  EXPECT_EQ(plugin->Text(effGetParamName, kParameters), "Unknown");
  EXPECT_EQ(plugin->Text(effGetParamLabel, kParameters), "");
  // 23 characters and the final zero byte make 24 bytes, the most a name may take in the host's
  // buffer.
  for (int i = 0; i < kParameters; ++i) EXPECT_LE(plugin->Text(effGetParamName, i).size(), 23u);

  EXPECT_EQ(plugin->Text(effGetParamDisplay, 0), "Off");
  plugin->SetParameter(0, 0.7f);
  EXPECT_EQ(plugin->Text(effGetParamDisplay, 0), "On");
  // effSetBypass and parameter 0 are two ways to one state: switching bypass off here must show in
  // the display text and in the value.
  EXPECT_EQ(plugin->Dispatch(effSetBypass, 0, 0), 1);
  EXPECT_EQ(plugin->Text(effGetParamDisplay, 0), "Off");
  EXPECT_EQ(plugin->GetParameter(0), 0.0f);

  plugin->SetParameter(1, 0.25f);
  EXPECT_NEAR(plugin->GetParameter(1), 0.25f, 1e-6);
  const std::string shown = plugin->Text(effGetParamDisplay, 1);
  char unreadable[] = "not a number";
  // The answer is 1 even for text that can't be read, so the return value does not tell whether
  // the parameter changed. The vendor-specific form further down does tell.
  EXPECT_EQ(plugin->Dispatch(effString2Parameter, 1, 0, unreadable), 1);
  EXPECT_NEAR(plugin->GetParameter(1), 0.25f, 1e-6) << "unreadable text changes nothing";
  std::vector<char> value(shown.begin(), shown.end());
  value.push_back(0);
  // Moves the value away first; without this the check below would pass even if the text had been
  // ignored.
  plugin->SetParameter(1, 0.9f);
  EXPECT_EQ(plugin->Dispatch(effString2Parameter, 1, 0, value.data()), 1);
  // The tolerance is wider than above because a display text holds the value rounded to a few
  // digits.
  EXPECT_NEAR(plugin->GetParameter(1), 0.25f, 0.01) << "the display text reads back: " << shown;
}

TEST_F(VST2ModuleTest, VendorSpecificParameterTexts) {
  auto plugin = New(0);
  std::vector<char> text(128, 0);
  // In these calls the index carries the inner opcode, the value carries the parameter index and
  // opt the value to show. 0xbeef in return means the request was handled, 0 that it was not.
  EXPECT_EQ(plugin->Dispatch(effVendorSpecific, effGetParamDisplay, 0, text.data(), 0.9f), 0xbeef);
  EXPECT_STREQ(text.data(), "Off") << "bypass shows its state, not the value asked";
  // Asks how 0.25 would read without setting it. The text is then compared with what the display
  // shows once the parameter really is 0.25.
  EXPECT_EQ(plugin->Dispatch(effVendorSpecific, effGetParamDisplay, 1, text.data(), 0.25f), 0xbeef);
  const std::string quarter = text.data();
  plugin->SetParameter(1, 0.25f);
  EXPECT_EQ(quarter, plugin->Text(effGetParamDisplay, 1));
  std::strcpy(text.data(), quarter.c_str());
  // One buffer serves both ways: the display text goes in and the 0 to 1 value comes back as text
  // in its place.
  EXPECT_EQ(plugin->Dispatch(effVendorSpecific, effString2Parameter, 1, text.data()), 0xbeef);
  EXPECT_NEAR(std::atof(text.data()), 0.25, 0.01);
  std::strcpy(text.data(), "garbage");
  // Unlike the standard opcode, this form reports unreadable text with 0.
  EXPECT_EQ(plugin->Dispatch(effVendorSpecific, effString2Parameter, 1, text.data()), 0);
  EXPECT_EQ(plugin->Dispatch(effVendorSpecific, 3, 1, text.data()), 0);
}

TEST_F(VST2ModuleTest, ChunkRoundTripAndDamagedChunks) {
  auto source = New(0);
  source->SetParameter(3, 0.6f);
  const std::vector<char> chunk = source->GetChunk();
  ASSERT_GT(chunk.size(), 1u);
  EXPECT_EQ(chunk.back(), 0) << "the size includes the final zero byte";
  // No zero byte stands inside the text, so its length and the reported size agree.
  EXPECT_EQ(std::strlen(chunk.data()) + 1, chunk.size());
  EXPECT_NE(std::string(chunk.data()).find("<Preset"), std::string::npos);

  auto target = New(0);
  target->Start(kRate, kBlock);
  // Drops the calls made during creation and Start, so that the count below belongs to the chunk
  // alone.
  target->Host().ClearCalls();
  EXPECT_EQ(target->SetChunk(chunk.data(), VstInt32(chunk.size())), 1);
  EXPECT_NEAR(target->GetParameter(3), 0.6f, 1e-6);
  EXPECT_EQ(target->Host().Count(audioMasterAutomate), 0) << "loading a state records no automation";

  const std::string other = "<Other/>";
  const std::string truncated(chunk.data(), chunk.size() / 2);
  // Each entry pairs the bytes with the size announced for them, and the two need not agree. The
  // first is a good chunk announced as empty. "not xml at all" has 14 characters, so 15 counts its
  // zero byte. The last announces a text one byte over the limit, again with the zero byte
  // counted.
  const std::pair<std::string, VstInt32> damaged[] = {
      {std::string(chunk.data(), chunk.size()), 0},
      {"not xml at all", 15},
      {other, VstInt32(other.size() + 1)},
      {truncated, VstInt32(truncated.size() + 1)},
      // Longer than a restore takes in any format
      // (the text ends early; nothing past it is read).
      {std::string(chunk.data(), chunk.size()), VstInt32(Wexel::Audio::Plugin::kMaxStateTextBytes + 2)}};
  for (const auto& [bytes, size] : damaged) {
    // c_str() supplies the final zero byte that the announced sizes include.
    EXPECT_EQ(target->SetChunk(bytes.c_str(), size), 0) << bytes.substr(0, 40);
    // Each refusal must leave the 0.6 loaded above in place, so the entries run one after another
    // on the same effect.
    EXPECT_NEAR(target->GetParameter(3), 0.6f, 1e-6) << "the state is kept";
  }
}

TEST_F(VST2ModuleTest, OneInputOnTheStereoBuild) {
  auto plugin = New(0);
  VstSpeakerArrangement in{}, out{};
  in.type = kSpeakerArrMono;
  in.numChannels = 1;
  out.type = kSpeakerArrStereo;
  out.numChannels = 2;
  // VST2 passes the input arrangement as an address in the value argument and the output
  // arrangement in the pointer argument.
  EXPECT_EQ(plugin->Dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&in), &out), 1);
  VstPinProperties pin{};
  ASSERT_EQ(plugin->Dispatch(effGetInputProperties, 0, 0, &pin), 1);
  EXPECT_TRUE(pin.flags & kVstPinIsActive);
  EXPECT_TRUE(pin.flags & kVstPinUseSpeaker);
  EXPECT_EQ(pin.arrangementType, kSpeakerArrMono);
  // Cleared between questions so that fields left from the last answer can't pass for a new one.
  pin = VstPinProperties{};
  // The mono configuration has one input; the second is only the widest configuration's.
  ASSERT_EQ(plugin->Dispatch(effGetInputProperties, 1, 0, &pin), 1);
  EXPECT_EQ(pin.flags, 0);
  // The build declares two inputs, so index 2 is out of range and is refused.
  EXPECT_EQ(plugin->Dispatch(effGetInputProperties, 2, 0, &pin), 0);

  // More channels than declared: the declared maximum, that side's type forgotten.
  in.numChannels = 4;
  in.type = 3;
  // Four channels on two declared inputs: the answer is 0, yet the call still has an effect, as
  // the next check shows.
  EXPECT_EQ(plugin->Dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&in), &out), 0);
  pin = VstPinProperties{};
  ASSERT_EQ(plugin->Dispatch(effGetInputProperties, 0, 0, &pin), 1);
  EXPECT_FALSE(pin.flags & kVstPinUseSpeaker);

  pin = VstPinProperties{};
  ASSERT_EQ(plugin->Dispatch(effGetOutputProperties, 0, 0, &pin), 1);
  EXPECT_TRUE(pin.flags & kVstPinIsStereo);
}

// Renders the voice through an effect, block by block, with a chord held from the start.
std::vector<float> RenderThroughEffect(CPlugin& plugin, const std::vector<float>& voice, VstInt32 block,
                                       const std::vector<int>& notes) {
  // Set before Start, so that the first block already runs in keyboard mode.
  plugin.SetParameter(kKeyboardMode, 1.0f);
  plugin.Start(kRate, block);
  const int inputs = plugin.Effect()->numInputs;
  std::vector<float> left(voice.size());
  auto in = Buffers(inputs, block);
  auto out = Buffers(2, block);
  for (std::size_t at = 0; at < voice.size(); at += std::size_t(block)) {
    // The last block may be short. Two seconds at 48000 are 96000 samples, exactly 375 blocks of
    // 256; a voice of 1000 samples would end with a block of 232.
    const VstInt32 n = VstInt32(std::min<std::size_t>(std::size_t(block), voice.size() - at));
    // Each input gets the same voice, so the mono and the stereo build can be fed alike.
    for (auto& channel : in) std::copy_n(voice.begin() + long(at), n, channel.begin());
    if (at == 0) {
      std::vector<MidiMessage> chord;
      for (int note : notes) chord.push_back({0, {0x90, std::uint8_t(note), 100}});
      // VST2 events belong to the process call that follows them, so the chord has to be sent
      // before the first Process. No note-off is ever sent.
      plugin.SendMidi(chord);
    }
    plugin.Process(in, out, n);
    std::copy_n(out[0].begin(), n, left.begin() + long(at));
  }
  return left;
}

// The reference for the render above: the same voice, block length, parameters and notes, handed
// to the filter without a module or host between. A change to the set-up of one of the two
// functions has to be made in the other as well.
std::vector<float> RenderThroughFilter(const std::vector<float>& voice, int block,
                                       const std::vector<int>& notes, int inputs) {
  SOLVARAVOCODER::CSOLVARAVOCODERFilter filter;
  Wexel::Audio::DSP::FilterSetup setup{true, block};
  // Configuration 0 is the one with a mono input and 1 the one with a stereo input, the same
  // numbers the adapter chooses.
  setup.ioConfigurationIndex = inputs == 1 ? 0 : 1;
  filter.Setup(kRate, setup);
  Wexel::Audio::DSP::CFilterProperties properties;
  properties.ResetToDefaults(filter);
  // No shift by one here: "Bypass" belongs to the adapter, and the filter counts its own inputs
  // from 0.
  properties.Params().SetAt(SOLVARAVOCODER::kKeyboardMode, 1);
  filter.SetInputValues(properties);
  std::vector<float> left(voice.size()), right(voice.size()), inL(static_cast<std::size_t>(block)),
      inR(static_cast<std::size_t>(block));
  // Room for eight notes, and the loop below does not check: a longer chord needs a larger array.
  Wexel::Audio::MIDI::CMIDIEvent events[8];
  for (std::size_t at = 0; at < voice.size(); at += std::size_t(block)) {
    const int n = int(std::min<std::size_t>(std::size_t(block), voice.size() - at));
    std::copy_n(voice.begin() + long(at), n, inL.begin());
    std::copy_n(voice.begin() + long(at), n, inR.begin());
    // The outputs point straight into the result at the block's position, so nothing is copied
    // afterwards.
    TestKit::FilterBlock host(inL.data(), inR.data(), left.data() + at, right.data() + at, n, inputs);
    Wexel::Audio::MIDI::CMIDIEventCollection list;
    std::vector<Wexel::Audio::MIDI::CMIDIEvent*> pointers;
    if (at == 0) {
      for (std::size_t i = 0; i < notes.size(); ++i) {
        std::uint8_t* data = events[i].GetData();
        data[0] = 0x90;
        data[1] = std::uint8_t(notes[i]);
        data[2] = 100;
        events[i].SetSize(3);
        events[i].SetTime(0);
      }
    }
    // Events go in with the first block only. Later blocks get a count of 0 over the same array,
    // otherwise the chord would be struck again each time.
    Wexel::Audio::MIDI::CMIDIEventCollection chord(at == 0 ? std::int32_t(notes.size()) : 0, events);
    host.data.inputEvents = &chord;
    filter.Process(host.data);
  }
  return left;
}

TEST_F(VST2ModuleTest, SentenceAndChordRenderAsTheFilterDoes) {
  std::vector<float> voice;
  std::string reason;
  // Without speech samples from the machine there is nothing to compare, so the test is skipped
  // with the reason instead of failing.
  if (!TestKit::SpeakToSamples("The quick brown fox jumps over the lazy dog.", kRate, voice, reason))
    GTEST_SKIP() << reason;
  // At most two seconds are rendered, which bounds the run time; shorter speech is used whole.
  voice.resize(std::min<std::size_t>(voice.size(), std::size_t(kRate) * 2));
  const std::vector<int> chord = {48, 52, 55, 59, 60, 64, 67, 71};
  for (int b = 0; b < 2; ++b) {
    SCOPED_TRACE(kBuilds[b].path);
    auto plugin = New(b);
    const std::vector<float> effect = RenderThroughEffect(*plugin, voice, kBlock, chord);
    const std::vector<float> direct = RenderThroughFilter(voice, kBlock, chord, kBuilds[b].inputs);
    double energy = 0.0, error = 0.0;
    for (std::size_t i = 0; i < voice.size(); ++i) {
      energy += double(direct[i]) * direct[i];
      error += (double(effect[i]) - direct[i]) * (double(effect[i]) - direct[i]);
    }
    // Comes before the division: two silent renders would agree perfectly and prove nothing, and
    // the ratio would divide by zero.
    ASSERT_GT(energy, 1.0) << "the chord sounds";
    // -60 dB means the summed squared difference is below a millionth of the signal's energy. The
    // added 1e-30 keeps the logarithm finite when the renders are identical, which then reads as
    // -300 dB.
    EXPECT_LT(10.0 * std::log10(error / energy + 1e-30), -60.0) << "error to signal ratio";
  }
}

TEST_F(VST2ModuleTest, SteadyBlocksAllocateNothing) {
  for (int b = 0; b < 2; ++b) {
    SCOPED_TRACE(kBuilds[b].path);
    auto plugin = New(b);
    plugin->SetParameter(kKeyboardMode, 1.0f);
    plugin->Start(kRate, kBlock);
    // All buffers, and the event records below, are built before counting starts, so an allocation
    // found later comes from the calls in the loop.
    auto in = Buffers(plugin->Effect()->numInputs, kBlock), out = Buffers(2, kBlock);
    for (int i = 0; i < kBlock; ++i)
      for (auto& channel : in) channel[std::size_t(i)] = 0.3f * std::sin(0.05f * float(i));
    // A note on and off every hundred blocks, from records made before counting.
    VstMidiEvent notes[2] = {};
    for (int i = 0; i < 2; ++i) {
      notes[i].type = kVstMidiType;
      notes[i].byteSize = sizeof(VstMidiEvent);
      // The note-on falls on frame 0 and the note-off on frame 10 of the same block.
      notes[i].deltaFrames = 10 * i;
      notes[i].midiData[0] = char(i ? 0x80 : 0x90);
      notes[i].midiData[1] = 60;
      notes[i].midiData[2] = 100;
    }
    // VstEvents is declared with room for two pointers, so a pair fits without a larger record of
    // its own.
    VstEvents events{2, 0, {reinterpret_cast<VstEvent*>(&notes[0]), reinterpret_cast<VstEvent*>(&notes[1])}};
    // Twenty blocks let allocations made on first use happen before the count begins.
    for (int warm = 0; warm < 20; ++warm) plugin->Process(in, out, kBlock);
    TestKit::AllocationScope scope;
    for (int block = 0; block < 1000; ++block) {
      // Parameter changes and events from the audio thread too.
      plugin->SetParameter(1, block % 2 ? 0.4f : 0.6f);
      if (block % 100 == 0) plugin->Dispatch(effProcessEvents, 0, 0, &events);
      plugin->Process(in, out, kBlock);
    }
    // Parameter changes, MIDI and audio together must not allocate even once in a thousand blocks.
    EXPECT_EQ(scope.Count(), 0u);
  }
}

TEST_F(VST2ModuleTest, LongBlocksRunInPiecesOfTheAnnouncedMaximum) {
  auto whole = New(0), pieces = New(0);
  whole->SetParameter(kKeyboardMode, 1.0f);
  pieces->SetParameter(kKeyboardMode, 1.0f);
  // Both announce 512 frames, yet this one is later handed 3000 in a single call. The adapter has
  // to cut that up itself.
  whole->Start(kRate, 512);
  pieces->Start(kRate, 512);
  // 3000 is not a multiple of 512: it makes five full pieces and one of 440, so the short
  // remainder is covered too.
  constexpr int kLong = 3000;
  auto in = Buffers(2, kLong);
  for (int i = 0; i < kLong; ++i)
    in[0][std::size_t(i)] = in[1][std::size_t(i)] = 0.3f * std::sin(0.02f * float(i));
  auto outWhole = Buffers(2, kLong);
  // The second note, at frame 1000, falls inside the second piece (frames 512 to 1023). The effect
  // has to move it there with an offset of 488, which is what the hand-cut run sends below.
  whole->SendMidi({{0, {0x90, 60, 100}}, {1000, {0x90, 67, 100}}});
  whole->Process(in, outWhole, kLong);
  std::vector<float> joined;
  for (int at = 0; at < kLong; at += 512) {
    const int n = std::min(512, kLong - at);
    auto inPiece = Buffers(2, n), outPiece = Buffers(2, n);
    for (int c = 0; c < 2; ++c)
      std::copy_n(in[std::size_t(c)].begin() + at, n, inPiece[std::size_t(c)].begin());
    if (at == 0) pieces->SendMidi({{0, {0x90, 60, 100}}});
    if (at == 512) pieces->SendMidi({{1000 - 512, {0x90, 67, 100}}});
    pieces->Process(inPiece, outPiece, n);
    joined.insert(joined.end(), outPiece[0].begin(), outPiece[0].end());
  }
  double peak = 0.0;
  for (int i = 0; i < kLong; ++i) {
    // Exact equality is meant: both runs should put the same numbers through the same block
    // lengths.
    EXPECT_EQ(outWhole[0][std::size_t(i)], joined[std::size_t(i)]) << "sample " << i;
    peak = std::max(peak, double(std::fabs(joined[std::size_t(i)])));
    // After the first difference the rest would most likely differ too, so one failure is reported
    // instead of thousands.
    if (outWhole[0][std::size_t(i)] != joined[std::size_t(i)]) break;
  }
  // Two silent outputs would also be equal; this makes sure that something was heard.
  EXPECT_GT(peak, 0.01);
}

TEST(VST2ModuleLifecycleTest, BothBuildsSideBySideTwiceInOneProcess) {
  // A VST2 host gives no exit call, so what a module keeps for the process lives until it is
  // unmapped: one reference held for the process keeps that reachable for the leak check.
  std::string kept;
  // These two are never given back. The variables of the same names inside the loop are further
  // references to modules already mapped.
  static auto stereo = CModule::Load(VST2_STEREO_MODULE, kept).release();
  static auto mono = CModule::Load(VST2_MONO_MODULE, kept).release();
  ASSERT_TRUE(stereo && mono) << kept;
  for (int round = 0; round < 2; ++round) {
    std::string error;
    auto stereo = CModule::Load(VST2_STEREO_MODULE, error);
    ASSERT_TRUE(stereo) << error;
    auto mono = CModule::Load(VST2_MONO_MODULE, error);
    ASSERT_TRUE(mono) << error;
    // Hosts look for the entry under either name, and both must lead to the same function.
    EXPECT_EQ(stereo->Symbol("main"), stereo->Symbol("VSTPluginMain"));
    auto a = CPlugin::Create(*stereo);
    auto b = CPlugin::Create(*mono);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->Effect()->numInputs, 2) << "the builds share no product table";
    EXPECT_EQ(b->Effect()->numInputs, 1);
    a->Start(kRate, kBlock);
    b->Start(kRate, kBlock);
    auto in2 = Buffers(2, kBlock, 0.1f), in1 = Buffers(1, kBlock, 0.1f), out = Buffers(2, kBlock);
    for (int i = 0; i < 4; ++i) {
      a->Process(in2, out, kBlock);
      b->Process(in1, out, kBlock);
    }
    // The effects run code that lives in the modules, so they have to be gone before the module
    // objects at the end of the round are.
    a.reset();
    b.reset();
  }
}

// A host that loads and unloads a module again and again (a scan, a project reopened) keeps
// nothing of it: the synthesizer's shared tables and the process-wide objects go with the
// module. Only a module that this process has not loaded yet is unmapped by the last unload,
// so the test runs alone (as CTest runs it) or skips.
TEST(VST2ModuleUnloadTest, UnloadingTheModuleKeepsNoHeap) {
  for (const Build& build : kBuilds) {
    // RTLD_NOLOAD loads nothing: it gives a handle just when the module is already in the process.
    // In that case an unload would not unmap it and the heap figures would mean nothing.
    if (dlopen(build.path, RTLD_NOW | RTLD_NOLOAD) != nullptr) GTEST_SKIP() << "the module stays loaded here";
  }
  // One full life of a module: load, create, play four blocks, unload. The plug-in is declared
  // after the module and so is destroyed before it. A failed ASSERT leaves this lambda but not the
  // test around it.
  auto cycle = [](const Build& build) {
    std::string error;
    auto module = CModule::Load(build.path, error);
    ASSERT_TRUE(module) << error;
    auto plugin = CPlugin::Create(*module);
    ASSERT_TRUE(plugin);
    plugin->Start(kRate, kBlock);
    auto in = Buffers(build.inputs, kBlock, 0.1f), out = Buffers(2, kBlock);
    for (int i = 0; i < 4; ++i) plugin->Process(in, out, kBlock);
  };
  for (const Build& build : kBuilds) {
    cycle(build);  // the libraries' own start-up
    // The baseline is read after one full cycle, so memory the libraries take once and keep is
    // already in it.
    const long long before = TestKit::LiveHeapBytes();
    for (int k = 0; k < 3; ++k) cycle(build);
    // Three more cycles may leave less than 12288 bytes in total, 4096 for each. That allows for
    // small allocator noise while a table kept on each load would exceed it. The difference is
    // signed, so a heap that shrank passes as well.
    EXPECT_LT(TestKit::LiveHeapBytes() - before, 3 * 4096) << build.path;
  }
}

}  // namespace
