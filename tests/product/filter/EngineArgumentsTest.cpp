/*
 * Drives the mapping from filter parameters to engine calls with recording functions in place of
 * the real engine entries. A call made through the recording table replaces the global list of
 * recorded arguments, which the tests then compare by position with hand-written golden lists.
 * Other tests feed single parameter rows to EngineValue and look at three outcomes: the value it
 * returns, the other entries it writes in the same array, and the requests or messages it raises.
 * The last tests check the argument tables themselves against the engine's own argument lists, so
 * a reordered or unread entry shows up by name.
 */
#include "product/filter/EngineArguments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "product/filter/ParamTable.h"
#include "tests/product/filter/FilterTestSupport.h"

using namespace SOLVARAVOCODER;

namespace {

// One recorded argument: its number, or the address it points at.
struct Arg {
  // A pointer argument leaves value at 0 and a number leaves pointer null, so a test must look at
  // the member that fits the argument.
  bool isPointer = false;
  double value = 0;
  const void* pointer = nullptr;
};
// Holds the arguments of the latest recorded call. Index i is argument i + 1, so a test has to
// read what it needs before it makes the next call.
std::vector<Arg> g_recorded;

// Numbers are widened to double, which holds a float or a 32-bit int exactly, so later comparisons
// see the value as it was passed. Pointers lose their type and keep their address.
template <class T>
void Record(T value) {
  // The choice has to be made at compile time: double(value) does not compile for a pointer, and
  // the cast to const void* does not compile for a number.
  if constexpr (std::is_pointer_v<T>)
    g_recorded.push_back({true, 0, static_cast<const void*>(value)});
  else
    g_recorded.push_back({false, double(value), nullptr});
}

// Stands in for an engine entry of type F and records every argument it receives.
template <class F>
struct Recorder;
// Splits a function pointer type into its result and parameter types, so that Call has the same
// parameter list as the entry it replaces and can be stored in the table without a cast.
template <class R, class... A>
struct Recorder<R (*)(A...)> {
  // A pointer to a noexcept function converts to a plain function pointer but not the other way
  // round, so being noexcept lets Call fill either kind of table slot.
  static R Call(A... args) noexcept {
    // Clearing first keeps two calls from running together. The comma fold below runs left to
    // right, which is what makes the index in the list equal to the argument's position.
    g_recorded.clear();
    (Record(args), ...);
    // A value-initialised result, which is zero for an arithmetic type.
    return R{};
  }
};
// Since C++17 noexcept is part of a function's type, so a noexcept entry does not match the
// specialisation above. This one strips the noexcept and inherits the same Call.
template <class R, class... A>
struct Recorder<R (*)(A...) noexcept> : Recorder<R (*)(A...)> {};

// The signatures are taken from the engine's declarations with decltype, so a changed parameter
// list reaches the recorders by itself and then fails the argument counts below.
const EngineTable kRecordingTable{&Recorder<decltype(&SynthEngineSetParameters)>::Call,
                                  &Recorder<decltype(&Qor::Engines::DspEngineProcess)>::Call,
                                  &Recorder<decltype(&Qor::Engines::DspEngineGetLatencyFor)>::Call};

// Turns the requests raised during a mapping into short strings in the order they arrive, so one
// vector comparison checks both which requests were made and their sequence. Messages are not
// logged as strings; they go to a real queue that the test flushes itself.
struct EffectLog : IEngineValueEffects {
  std::vector<std::string> calls;
  void SetQuantiserParameter(int index, float value) override {
    // std::to_string prints a float with six decimals, so index 3 with value 1 is logged as
    // "q3=1.000000".
    calls.push_back("q" + std::to_string(index) + "=" + std::to_string(value));
  }
  // The level is dropped here and in the auxiliary gain below: these entries show that the request
  // came and when, not its value.
  void SetInputGainDb(float) override { calls.push_back("gain"); }
  void SetAuxInputGainDb(float) override { calls.push_back("aux"); }
  void KillQuantiserVoices() override { calls.push_back("kill"); }
  void RequestLatencyUpdate() override { calls.push_back("latency"); }
  void RequestInputLabels() override { calls.push_back("labels"); }
  void RequestHeldNotesRestart() override { calls.push_back("resend"); }
  FilterMessageQueue& Messages() noexcept override { return messages; }
  FilterMessageQueue messages;
};

// Expected argument: entry k as a float ('F') or truncated ('I'), or a constant ('C').
struct Expected {
  // Only 'F' is treated specially in the comparison. 'I' and 'C' both compare with value as
  // written, and the two letters differ just to tell the reader where the number comes from.
  char kind;
  double value;
};

// Entry k holds k + 0.25, so every argument shows which entry it came from and whether it
// was truncated.
void FillMarkers(EngineValues& values) {
  // A quarter is exact in binary, so the markers carry no rounding: entry 206 holds 206.25, which
  // arrives as 206.25 when passed as a float and as 206 when truncated.
  for (int k = 0; k < kNumEngineValues; ++k) values[k] = float(k) + 0.25f;
}

// Checks the leading arguments against the expected list and the total against count. The list may
// be shorter than count, and the caller then checks the remaining arguments, such as pointers,
// itself. It must not be longer.
void ExpectArguments(const std::vector<Expected>& expected, std::size_t count) {
  // Leaves this helper before the loop can index past the end of a shorter record. ASSERT_EQ needs
  // a function that returns void.
  ASSERT_EQ(g_recorded.size(), count);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("argument " + std::to_string(i + 1));
    const Expected& e = expected[i];
    // {'F', 32} wants 32.25, {'I', 206} wants 206, and {'C', -42.25} wants exactly that number,
    // which is entry 42's marker with its sign turned.
    const double want = e.kind == 'F' ? double(float(e.value) + 0.25f) : e.value;
    EXPECT_FALSE(g_recorded[i].isPointer);
    EXPECT_DOUBLE_EQ(g_recorded[i].value, want);
  }
}

// Passed to UpdateDerived as its row predicate. It answers true whatever row and context it is
// given, so the null context in the calls below is never read by it.
bool AllRows(int, const void*) { return true; }

}  // namespace

// The expected order is written out as literals and not built from the argument table, so a
// mistake in the table cannot appear on both sides of the comparison.
TEST(EngineArgumentsTest, SynthesizerArgumentsFollowTheGoldenOrder) {
  EngineValues values;
  FillMarkers(values);
  // An invented address that the recorder stores without following it. Its distinct value shows
  // that the handle arrives unchanged.
  auto* handle = reinterpret_cast<SynthEngineHandle>(std::uintptr_t(0x1234));
  CallSynthSetParameters(kRecordingTable, values, handle);
  const std::vector<Expected> golden = {
      {'I', 206}, {'C', 0},   {'C', 0},   {'C', 0},   {'F', 32},  {'F', 33},  {'F', 34},  {'C', 1},
      {'I', 207}, {'I', 57},  {'F', 56},  {'F', 55},  {'I', 232}, {'I', 233}, {'F', 60},  {'F', 61},
      {'I', 63},  {'I', 211}, {'F', 1},   {'F', 64},  {'I', 208}, {'F', 13},  {'C', 0},   {'I', 240},
      {'I', 30},  {'C', 0},   {'F', 11},  {'F', 238}, {'I', 65},  {'I', 67},  {'F', 66},  {'F', 209},
      {'I', 212}, {'F', 213}, {'F', 214}, {'F', 215}, {'F', 216}, {'I', 109}, {'I', 69},  {'F', 68},
      {'F', 210}, {'I', 217}, {'F', 218}, {'F', 219}, {'F', 220}, {'F', 221}, {'I', 138}, {'I', 71},
      {'I', 70},  {'I', 75},  {'F', 8},   {'F', 76},  {'F', 77},  {'I', 222}, {'F', 223}, {'F', 224},
      {'F', 225}, {'F', 226}, {'I', 159}, {'I', 227}, {'F', 228}, {'F', 229}, {'F', 230}, {'F', 231},
      {'I', 178}, {'F', 74},  {'I', 73},  {'F', 242}, {'F', 243}, {'F', 244}, {'F', 245}, {'F', 246},
      {'F', 78},  {'F', 80},  {'I', 241}, {'F', 86},  {'F', 87},  {'F', 88},  {'F', 89},  {'F', 91},
      {'F', 92},  {'F', 120}, {'F', 121}, {'F', 107}, {'F', 108}, {'F', 136}, {'F', 137}, {'F', 188},
      {'F', 189}, {'F', 239}, {'F', 191}, {'F', 148}, {'F', 149}, {'F', 151}, {'F', 152}, {'F', 170},
      {'F', 171}, {'I', 201}, {'C', 0},   {'C', 0.5}, {'C', 1}};
  // Catches a row lost from the golden list itself. The call has one argument more, the engine
  // handle, which comes last and is checked by address.
  ASSERT_EQ(golden.size(), 101u);
  ExpectArguments(golden, 102);
  EXPECT_EQ(g_recorded[101].pointer, handle);
}

// The 32 golden entries cover the arguments that are plain numbers at the front. The other 11 mix
// pointers, a reserved number and the frame count, and are checked one by one.
TEST(EngineArgumentsTest, VocoderArgumentsFollowTheGoldenOrder) {
  EngineValues values;
  FillMarkers(values);
  // The channel and output arrays hold null pointers, since the test compares the addresses of the
  // arrays and does not touch any samples.
  float* channels[5] = {};
  float* outputs[2] = {};
  const int latency = 7;
  auto* engine = reinterpret_cast<Qor::Engines::DspEngine*>(std::uintptr_t(0x5678));
  CallDspProcess(kRecordingTable, values, {64, channels, outputs, &latency}, engine);
  // "FLIP INPUTS" (entry 35) is non-zero here: the voice pair comes second.
  const std::vector<Expected> golden = {
      {'I', 237}, {'I', 36},  {'C', 2},    {'C', 0}, {'F', 39},  {'F', 0},   {'C', 0},      {'F', 235},
      {'C', 0},   {'F', 236}, {'C', 1},    {'C', 0}, {'F', 234}, {'F', 41},  {'C', -42.25}, {'F', 6},
      {'F', 40},  {'I', 43},  {'C', 0.25}, {'F', 7}, {'F', 37},  {'F', 38},  {'I', 23},     {'F', 24},
      {'F', 25},  {'F', 26},  {'I', 27},   {'F', 5}, {'F', 28},  {'I', 202}, {'F', 247},    {'F', 248}};
  ExpectArguments(golden, 43);
  EXPECT_EQ(g_recorded[32].pointer, nullptr);
  EXPECT_EQ(g_recorded[33].value, 0.0);
  EXPECT_EQ(g_recorded[34].pointer, kEqualizerFrequencies);
  // Only the address is compared. The recorded pointer is not read, because a copy that lived
  // inside the call would be gone by now.
  const float* gains = static_cast<const float*>(g_recorded[35].pointer);
  EXPECT_NE(gains, &values[44]);  // a copy, not the live array
  // Entries 16 and 14 truncated: their markers are 16.25 and 14.25.
  EXPECT_EQ(g_recorded[36].value, 16);
  EXPECT_EQ(g_recorded[37].value, 14);
  EXPECT_EQ(g_recorded[38].value, 64);
  EXPECT_EQ(g_recorded[39].pointer, channels);
  EXPECT_EQ(g_recorded[40].pointer, outputs);
  EXPECT_EQ(g_recorded[41].pointer, &latency);
  EXPECT_EQ(g_recorded[42].pointer, engine);

  // With entry 35 at zero the two pair indices change places: arguments 3 and 4 were 2 and 0 and
  // are now 0 and 2.
  values[35] = 0;
  CallDspProcess(kRecordingTable, values, {64, channels, outputs, &latency}, engine);
  EXPECT_EQ(g_recorded[2].value, 0);
  EXPECT_EQ(g_recorded[3].value, 2);
}

// The latency entry gets the same switch and algorithm as the block.
TEST(EngineArgumentsTest, LatencyArgumentsMatchTheBlocks) {
  // The two numbers are the same entries that the block call passes as its arguments 1 and 16. If
  // the two calls read different entries, the reported latency could belong to another setting
  // than the one being processed.
  EngineValues values;
  FillMarkers(values);
  const int latency = 7;
  auto* engine = reinterpret_cast<Qor::Engines::DspEngine*>(std::uintptr_t(0x5678));
  CallDspLatency(kRecordingTable, values, &latency, engine);
  ExpectArguments({{'I', 237}, {'F', 6}}, 4);
  EXPECT_EQ(g_recorded[2].pointer, &latency);
  EXPECT_EQ(g_recorded[3].pointer, engine);
}

// Each case gives a parameter row, the value received for it and the number the engine should see.
TEST(EngineArgumentsTest, RowsMapToTheirEngineValues) {
  struct Case {
    int row;
    float x;
    float expected;
  };
  // Several rows turn a choice index into a code that does not follow the index: row 6 maps 0, 1,
  // 2, 3 to 22, 21, 6, 1. Others rescale or shift: row 86 turns 24 into 2, row 60 turns 0.5 into
  // 50 and row 39 turns 0.5 into 1.5. Row 8 passes 21999 through but turns 22000 into 22050.
  const Case cases[] = {
      {6, 0, 22},
      {6, 1, 21},
      {6, 2, 6},
      {6, 3, 1},
      {8, 21999, 21999},
      {8, 22000, 22050},
      {63, 2, 1},
      {63, 3, 0},
      {63, 0, -1},
      {86, 24, 2},
      {86, -24, -2},
      {39, 0.5f, 1.5f},
      {65, 0, -2},
      {60, 0.5f, 50},
      {104, 0, 0.03125f},
      {105, 7, 1},
      {105, 16, 1.4142135f},
      {80, 0, 2},
      {80, 2, 0.5f},
      {17, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + " at " + std::to_string(c.x));
    // A fresh zeroed array and log for each case, because EngineValue may write other entries
    // besides returning its result, and those must not carry over into the next case.
    EngineValues values{};
    EffectLog log;
    EXPECT_FLOAT_EQ(EngineValue(c.row, c.x, values, log), c.expected);
  }
  // "KEY SYNC" "MEDIUM" also sets its second value.
  EngineValues values{};
  EffectLog log;
  // The return value belongs in entry 63 and is ignored here. Entry 211 is written as a side
  // effect, and the synthesizer call reads the two as neighbouring arguments 17 and 18.
  EngineValue(63, 2, values, log);
  EXPECT_EQ(values[211], 1);
}

// Two kinds of fallback are checked. The algorithm and the ratio return a valid value in place of
// the bad one, 0 and 1. The compressor preset and the modulation type return the bad number
// unchanged, and the entry that depends on it is 0 afterwards.
TEST(EngineArgumentsTest, InvalidChoicesSayWhyAndFallBack) {
  FilterTest::DebugCapture capture;
  EngineValues values{};
  EffectLog log;
  EXPECT_EQ(EngineValue(kAlgorithm, 7, values, log), 0);
  EXPECT_EQ(EngineValue(kLFO1FMRatioRational, 30, values, log), 1);
  // Starts away from zero so that the 0 expected below proves the entry was written and not merely
  // left alone.
  values[kEntryCompressorThreshold] = 5;
  EXPECT_EQ(EngineValue(kVocoderCompPreset, 9, values, log), 9);
  EXPECT_EQ(values[kEntryCompressorThreshold], 0);
  EXPECT_EQ(EngineValue(kMod3Type, 6, values, log), 6);
  EXPECT_EQ(values[kEntryMod3Source], 0);
  // Queued as codes; written out only by the flush.
  EXPECT_EQ(log.messages.Pending(), 4u);
  EXPECT_TRUE(capture.Lines().empty());
  // Flush returns the number of lines it wrote, here one for each queued message.
  EXPECT_EQ(log.messages.Flush(), 4);
  // The parameter names are looked up in the table, so renaming a parameter does not break this
  // test. The fourth message names no parameter.
  EXPECT_EQ(
      capture.Lines(),
      (std::vector<std::string>{
          std::string("Invalid vocoder algorithm index for ") + GetParamRow(kAlgorithm).name + ": 7",
          std::string("Invalid LFO FM ratio index for ") + GetParamRow(kLFO1FMRatioRational).name + ": 30",
          std::string("Invalid vocoder comp preset value for ") + GetParamRow(kVocoderCompPreset).name +
              ": 9",
          "Invalid filter modulation source: 6"}));
  EXPECT_EQ(log.messages.Pending(), 0u);
}

// A full queue keeps its oldest reports and says how many it lost.
TEST(EngineArgumentsTest, AFullReportQueueCountsWhatItLoses) {
  FilterTest::DebugCapture capture;
  FilterMessageQueue queue;
  // Three more than fit. Each report carries its own number n, so the text of a line tells which
  // post it came from.
  const int posted = int(FilterMessageQueue::kCapacity) + 3;
  for (int n = 0; n < posted; ++n) queue.Post({FilterMessage::kPitchModulationSource, kNoParam, n, 0.0f});
  // The extra line is the closing summary of the losses, and it counts in the return value.
  // Reports 0 to 63 are kept, and 64, 65 and 66 are the three lost.
  EXPECT_EQ(queue.Flush(), int(FilterMessageQueue::kCapacity) + 1);
  ASSERT_EQ(capture.Lines().size(), FilterMessageQueue::kCapacity + 1);
  EXPECT_EQ(capture.Lines().front(), "Invalid pitch modulation source: 0");
  EXPECT_EQ(capture.Lines()[FilterMessageQueue::kCapacity - 1], "Invalid pitch modulation source: 63");
  EXPECT_EQ(capture.Lines().back(), "3 more filter reports were lost");
  // Room again after the flush, in order past the wrap.
  queue.Post({FilterMessage::kKeySyncValue, kKeySync, -4, 0.0f});
  // A result of 1 also shows that the loss count was cleared by the first flush; otherwise a
  // second summary line would follow.
  EXPECT_EQ(queue.Flush(), 1);
  EXPECT_EQ(capture.Lines().back(),
            std::string("Invalid key sync value for ") + GetParamRow(kKeySync).name + ": -4");
}

// The returned values are ignored, and what counts is the shared log. Its order depends on the
// order of the calls here, so moving a row also changes the expected list.
TEST(EngineArgumentsTest, RowsReachTheProcessorsAndRaiseTheirRequests) {
  EngineValues values{};
  EffectLog log;
  EngineValue(10, -3, values, log);
  EngineValue(205, -3, values, log);
  EngineValue(15, 0, values, log);
  EngineValue(31, 1, values, log);
  EngineValue(12, 1, values, log);
  // The chorus's modulated delay is part of its sound: neither its depth nor its switch
  // moves the latency the host compensates.
  EngineValue(5, 0.5f, values, log);
  EngineValue(27, 0, values, log);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"gain", "aux", "latency", "labels", "latency", "kill",
                                                 "q3=1.000000", "resend"}));
  // The array started at zero, so these two values were written as side effects of the rows above.
  // The engines read them as the vocoder's argument 1 and the synthesizer's argument 9.
  EXPECT_EQ(values[237], 1);  // vocoder bypassed
  EXPECT_EQ(values[207], 2);
}

// Rows 5 and 28 both write the chorus rate entry: whichever is mapped last decides.
TEST(EngineArgumentsTest, ChorusAmountOverwritesTheChorusRate) {
  EngineValues values{};
  EffectLog log;
  // Rows are mapped in ascending order, so row 5 writes entry 28 first and row 28 then replaces it
  // with its own default. Mapping them in descending order would leave row 5's rate in place.
  for (int row = 0; row < kNumParams; ++row)
    values[row] = EngineValue(row, float(GetParamRow(row).defaultValue), values, log);
  EXPECT_FLOAT_EQ(values[28], float(GetParamRow(28).defaultValue));
  // Mapping row 5 alone afterwards changes two entries: its own result is stored by the
  // assignment, and entry 28 is overwritten inside the call.
  values[5] = EngineValue(5, 0.02f, values, log);
  EXPECT_FLOAT_EQ(values[5], 0.005f);
  EXPECT_FLOAT_EQ(values[28], 0.338f);
}

TEST(EngineArgumentsTest, DerivedEntries) {
  // Received values are the parameters as the host sends them, and the engine values are the
  // mapped ones. UpdateDerived takes both, so each array is set up separately.
  ReceivedValues received{};
  for (int row = 0; row < kNumParams; ++row) received[row] = float(GetParamRow(row).defaultValue);
  EngineValues values{};
  EffectLog log;
  // Vocoder soloed and not muted: it alone plays, at level 1.
  values[2] = values[3] = values[4] = 0.3f;
  values[20] = 1;
  // Gate mode overrides the amplitude envelope.
  values[200] = 1;
  // Oscillator balance fully to oscillator 1.
  values[72] = -1;
  UpdateDerived(values, received, &AllRows, nullptr, log);
  // Entries 234, 235 and 236 are passed to the vocoder engine as the voice, vocoder and carrier
  // gains. Comparing them as one vector prints all three when one is wrong.
  EXPECT_EQ((std::vector<float>{values[234], values[235], values[236]}), (std::vector<float>{0, 1, 0}));
  // The range stops before entry 247, so it covers the six entries 241 to 246, which the
  // synthesizer call passes as arguments 75 and 68 to 72.
  EXPECT_EQ((std::vector<float>(&values[241], &values[247])), (std::vector<float>{1, 7.77f, 0, 1, 42, 0}));
  EXPECT_EQ(values[209], 1);
  EXPECT_EQ(values[210], 0);
  // The balance is still -1, so the swap of entries 209 and 210 comes from this switch alone. The
  // second update works on the same arrays, which shows that the derived entries are computed anew
  // and keep nothing from the first pass.
  values[71] = 1;  // ring modulation on
  UpdateDerived(values, received, &AllRows, nullptr, log);
  EXPECT_EQ(values[209], 0);
  EXPECT_EQ(values[210], 1);
  EXPECT_EQ(values[240], 1);
}

namespace {

// Takes the name out of each row of the engine's parameter list and adds a comma, which lets the
// extra "engine" argument follow as the last element.
#define SYNTH_ARGUMENT_NAME(number, type, name, initial, lowest, highest) #name,
const std::vector<std::string> kSynthNames = {QOR_SYNTH_PARAMETERS(SYNTH_ARGUMENT_NAME) "engine"};
#undef SYNTH_ARGUMENT_NAME

// The vocoder engine's block entry, argument by argument, as its header declares it.
const std::vector<std::string> kDspNames = {"vocoderOff",
                                            "stereo",
                                            "voicePairIndex",
                                            "carrierPairIndex",
                                            "drive",
                                            "outputGainDb",
                                            "vocoderLimiterOn",
                                            "vocoderGain",
                                            "carrierLimiterOn",
                                            "carrierGain",
                                            "kernelOption",
                                            "pitchLevelFollowerOn",
                                            "voiceGain",
                                            "tracesTime",
                                            "negatedTracesTone",
                                            "algorithmCode",
                                            "expansion",
                                            "expanderPost",
                                            "kernelConstant",
                                            "formantShift",
                                            "hfPassThrough",
                                            "unvoicedLevel",
                                            "reverbOn",
                                            "reverbMix",
                                            "reverbSize",
                                            "reverbDamping",
                                            "chorusOn",
                                            "chorusAmount",
                                            "chorusRate",
                                            "compressorOn",
                                            "compressorThreshold",
                                            "compressorRange",
                                            "compressorGainOut",
                                            "reservedValue",
                                            "eqFrequencies",
                                            "eqGainsDb",
                                            "pitchQuantiserOn",
                                            "synthOn",
                                            "frameCount",
                                            "signals",
                                            "outputs",
                                            "synthLatency",
                                            "engine"};

// Builds the same names from the engine's argument list. The hand-written list above gives a
// second source, and comparing the two shows when the list and the declared entry drift apart.
#define DSP_ARGUMENT_NAME(type, name, rule, initial, lowest, highest) #name,
const std::vector<std::string> kDspListNames = {QOR_DSP_BLOCK_ARGUMENTS(DSP_ARGUMENT_NAME) "engine"};
#undef DSP_ARGUMENT_NAME

}  // namespace

// Each table has one row per engine argument, in the engine's order, and every row reads an
// engine value that exists (a derived one only where the list names it) or a slot that exists.
TEST(EngineArgumentsTest, ArgumentRowsFollowTheEnginesOrder) {
  struct Table {
    const char* name;
    const EngineArgumentRow* rows;
    int count;
    const std::vector<std::string>& arguments;
  };
  EXPECT_EQ(kDspNames, kDspListNames) << "the engine's list and its declared entry agree";
  const Table tables[] = {{"synthesizer", kSynthArgumentRows, kNumSynthArguments, kSynthNames},
                          {"vocoder", kDspArgumentRows, kNumDspArguments, kDspNames}};
  // Filled by expanding the list of derived entries, so a newly added one is accepted here without
  // changing the test.
  std::vector<int> derivedEntries;
#define DERIVED_ENTRY(entry, name) derivedEntries.push_back(entry);
  SOLVARA_DERIVED_ENTRIES(DERIVED_ENTRY)
#undef DERIVED_ENTRY
  for (const Table& t : tables) {
    // Must hold before the loop, which uses one index for both the rows and the names.
    ASSERT_EQ(std::size_t(t.count), t.arguments.size()) << t.name;
    for (int i = 0; i < t.count; ++i) {
      const EngineArgumentRow& row = t.rows[i];
      SCOPED_TRACE(std::string(t.name) + " argument " + std::to_string(i + 1) + " " + t.arguments[i]);
      EXPECT_EQ(row.argument, t.arguments[i]);
      // What the entry number means depends on the source. For the first three kinds it indexes
      // the engine values, and for a slot it indexes the argument slots. The remaining kinds have
      // no index to check.
      switch (row.source) {
        case ArgumentSource::kEntry:
        case ArgumentSource::kNegated:
        case ArgumentSource::kOnOff: {
          const bool isRow = row.entry >= 0 && row.entry < kNumParams;
          const bool isDerived =
              std::find(derivedEntries.begin(), derivedEntries.end(), row.entry) != derivedEntries.end();
          EXPECT_TRUE(isRow || isDerived) << row.entry;
          break;
        }
        case ArgumentSource::kSlot:
          EXPECT_TRUE(row.entry >= 0 && row.entry < kNumArgumentSlots) << row.entry;
          break;
        default:
          break;
      }
    }
  }
}

// The derived entries follow the rows one after another, each with its own name, and every one is
// read: by an engine argument, or by the filter's pitch quantiser and level outputs.
TEST(EngineArgumentsTest, DerivedEntriesFollowTheRowsAndAreRead) {
  struct Derived {
    int entry;
    std::string name;
  };
  std::vector<Derived> derived;
#define DERIVED_ENTRY(entry, name) derived.push_back({entry, #name});
  SOLVARA_DERIVED_ENTRIES(DERIVED_ENTRY)
#undef DERIVED_ENTRY
  const std::vector<int> readByTheFilter = {kEntryQuantiserVoiceMode, kEntryQuantiserGlide, kEntryOutputLevel,
                                            kEntryInputLevel, kEntrySidechainLevel};
  std::vector<std::string> names;
  for (std::size_t i = 0; i < derived.size(); ++i) {
    const Derived& d = derived[i];
    SCOPED_TRACE(d.name);
    // The position in the list fixes the entry: the first derived entry is kNumParams, the next
    // kNumParams + 1. A gap, a swap or a repeated number fails here.
    EXPECT_EQ(d.entry, kNumParams + int(i));
    EXPECT_LT(d.entry, kNumEngineValues);
    // Counted before the name is added, so an earlier entry with the same name is found and the
    // entry does not match itself.
    EXPECT_EQ(std::count(names.begin(), names.end(), d.name), 0);
    names.push_back(d.name);
    int readers = int(std::count(readByTheFilter.begin(), readByTheFilter.end(), d.entry));
    // Walks both argument tables by their first row, and the pointer then tells which row count
    // belongs to the table.
    for (const auto* rows : {&kSynthArgumentRows[0], &kDspArgumentRows[0]}) {
      const int count = rows == kSynthArgumentRows ? kNumSynthArguments : kNumDspArguments;
      // Constants, slots and the frame count are left out because their entry number is not an
      // index into the engine values, and a chance match would count as a reader.
      for (int k = 0; k < count; ++k)
        readers += rows[k].source != ArgumentSource::kConstant && rows[k].source != ArgumentSource::kSlot &&
                   rows[k].source != ArgumentSource::kFrames && rows[k].entry == d.entry;
    }
    // One reader is enough, and several are allowed, since an entry may feed more than one
    // argument.
    EXPECT_GE(readers, 1);
  }
}
