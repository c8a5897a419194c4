// Modulator settings by type, the engine's source codes, the input routing of the
// two-input configuration and the changed-row predicate.
#include <gtest/gtest.h>

#include <algorithm>

#include "FilterTestSupport.h"
#include "core/Collections.h"
#include "product/filter/ModulatorSelection.h"

using namespace SOLVARAVOCODER;
using FilterTest::DebugCapture;

namespace {

// Each entry's row with its switch off, the switch row, and the row with it on; -1 for none.
struct ExpectedEntry {
  int row;
  int switchRow;
  int rowWhenOn;
};
// Indexed by modulator * 35 + type * 5 + setting, with settings in the order amount, rate, attack,
// decay, shape. Entry 42 is 35 + 5 + 2: the second modulator, type 1, attack, which gives row 129.
// Modulators 3 and 4 have one type fewer, yet keep the same 35 entries, so their last blocks hold
// no rows. Rows are plain numbers, so a shifted enumerator shows up as a mismatch.
const ExpectedEntry kEntries[kNumSelectorEntries] = {
    {96, -1, -1},    {94, 93, 97},  {-1, -1, -1},  {-1, -1, -1},  {95, -1, -1},    {101, -1, -1},
    {99, 98, 102},   {100, -1, -1}, {-1, -1, -1},  {-1, -1, -1},  {106, -1, -1},   {104, 103, 105},
    {-1, -1, -1},    {-1, -1, -1},  {-1, -1, -1},  {112, -1, -1}, {-1, -1, -1},    {110, -1, -1},
    {111, -1, -1},   {109, -1, -1}, {115, -1, -1}, {-1, -1, -1},  {113, -1, -1},   {114, -1, -1},
    {-1, -1, -1},    {118, -1, -1}, {-1, -1, -1},  {116, -1, -1}, {117, -1, -1},   {-1, -1, -1},
    {-1, -1, -1},    {-1, -1, -1},  {-1, -1, -1},  {-1, -1, -1},  {-1, -1, -1},    {125, -1, -1},
    {123, 122, 126}, {-1, -1, -1},  {-1, -1, -1},  {124, -1, -1}, {130, -1, -1},   {128, 127, 131},
    {129, -1, -1},   {-1, -1, -1},  {-1, -1, -1},  {135, -1, -1}, {133, 132, 134}, {-1, -1, -1},
    {-1, -1, -1},    {-1, -1, -1},  {141, -1, -1}, {-1, -1, -1},  {139, -1, -1},   {140, -1, -1},
    {138, -1, -1},   {144, -1, -1}, {-1, -1, -1},  {142, -1, -1}, {143, -1, -1},   {-1, -1, -1},
    {147, -1, -1},   {-1, -1, -1},  {145, -1, -1}, {146, -1, -1}, {-1, -1, -1},    {-1, -1, -1},
    {-1, -1, -1},    {-1, -1, -1},  {-1, -1, -1},  {-1, -1, -1},  {155, -1, -1},   {153, -1, -1},
    {-1, -1, -1},    {-1, -1, -1},  {154, -1, -1}, {158, -1, -1}, {156, -1, -1},   {157, -1, -1},
    {-1, -1, -1},    {-1, -1, -1},  {162, -1, -1}, {-1, -1, -1},  {160, -1, -1},   {161, -1, -1},
    {159, -1, -1},   {165, -1, -1}, {-1, -1, -1},  {163, -1, -1}, {164, -1, -1},   {-1, -1, -1},
    {168, -1, -1},   {-1, -1, -1},  {166, -1, -1}, {167, -1, -1}, {-1, -1, -1},    {-1, -1, -1},
    {-1, -1, -1},    {-1, -1, -1},  {-1, -1, -1},  {-1, -1, -1},  {-1, -1, -1},    {-1, -1, -1},
    {-1, -1, -1},    {-1, -1, -1},  {-1, -1, -1},  {174, -1, -1}, {172, -1, -1},   {-1, -1, -1},
    {-1, -1, -1},    {173, -1, -1}, {177, -1, -1}, {175, -1, -1}, {176, -1, -1},   {-1, -1, -1},
    {-1, -1, -1},    {181, -1, -1}, {-1, -1, -1},  {179, -1, -1}, {180, -1, -1},   {178, -1, -1},
    {184, -1, -1},   {-1, -1, -1},  {182, -1, -1}, {183, -1, -1}, {-1, -1, -1},    {187, -1, -1},
    {-1, -1, -1},    {185, -1, -1}, {186, -1, -1}, {-1, -1, -1},  {-1, -1, -1},    {-1, -1, -1},
    {-1, -1, -1},    {-1, -1, -1},  {-1, -1, -1},  {-1, -1, -1},  {-1, -1, -1},    {-1, -1, -1},
    {-1, -1, -1},    {-1, -1, -1},
};

struct Values {
  ReceivedValues v{};
  Values() {
    for (int i = 0; i < kNumParams; ++i) v[i] = static_cast<float>(GetParamRow(i).defaultValue);
  }
};

// The six switch rows belong to the first two modulators, three each. Both value sets are
// otherwise defaults, so a difference between the two lookups can only come from the switches.
TEST(ModulatorSelection, EveryEntryNamesItsRowOrNone) {
  Values off;
  for (int s : {93, 98, 103, 122, 127, 132}) off.v[s] = 0;
  Values on;
  for (int s : {93, 98, 103, 122, 127, 132}) on.v[s] = 1;
  int named = 0;
  for (int e = 0; e < kNumSelectorEntries; ++e) {
    const ExpectedEntry& x = kEntries[e];
    EXPECT_EQ(SelectModulatorSettingRow(e, off.v), x.row) << e;
    // An entry without a switch has to give the same row in both value sets, which also catches a
    // switch that leaks into a neighbouring entry.
    EXPECT_EQ(SelectModulatorSettingRow(e, on.v), x.switchRow < 0 ? x.row : x.rowWhenOn) << e;
    named += x.row >= 0;
  }
  // Modulators 1 and 2 name 18 rows each and modulators 3 and 4 name 16 each: 36 + 32 = 68. A
  // switched pair counts once, since only the row for the off position is counted.
  EXPECT_EQ(named, 68);
  EXPECT_EQ(SelectModulatorSettingRow(-1, on.v), kNoParam);
  EXPECT_EQ(SelectModulatorSettingRow(kNumSelectorEntries, on.v), kNoParam);
  // A switch that is not a number counts as off.
  off.v[kMod1LFOMonoRateRange] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(SelectModulatorSettingRow(1, off.v), kLFO1MonoRate);
}

// The same type number means different things per modulator: 2 picks the FM rows for modulators 1
// and 2, but the AD envelope rows for 3 and 4. A fractional type is cut, not rounded: 2.9 acts as
// 2, which has no decay row, while 3 would have given one. A row that is no type row, such as
// kOutputGain, yields kNoParam.
TEST(ModulatorSelection, RowsFollowTheTypeRow) {
  FilterMessageQueue messages;
  Values values;
  struct Case {
    EParams typeRow;
    float type;
    int setting;
    EParams switchRow;
    float switchValue;
    EParams row;
  } cases[] = {
      {kMod1Type, 0, kModRate, kMod1LFOMonoRateRange, 1, kLFO1MonoAudioRate},
      {kMod1Type, 0, kModRate, kMod1LFOMonoRateRange, 0, kLFO1MonoRate},
      {kMod2Type, 2, kModRate, kLFO2FMRatioMode, 1, kLFO2FMRatioRational},
      {kMod3Type, 2, kModAmount, kNoParam, 0, kAD3Amount},
      {kMod3Type, 2, kModShape, kNoParam, 0, kMod3ADEnvShape},
      {kMod4Type, 2, kModAmount, kNoParam, 0, kAD4Amount},
      {kMod3Type, 5, kModAmount, kNoParam, 0, kNoParam},
      {kMod3Type, 6, kModAttack, kNoParam, 0, kNoParam},
      {kMod1Type, 2.9f, kModDecay, kNoParam, 0, kNoParam},
      {kMod2Type, 1, kModAttack, kNoParam, 0, kMod2LFOPolyFadeIn},
      {kOutputGain, 0, kModAmount, kNoParam, 0, kNoParam},
  };
  for (const Case& c : cases) {
    // The value set is shared by all cases, so types and switches set by one case remain for the
    // next; a case has to set whatever its result depends on.
    values.v[c.typeRow] = c.type;
    if (c.switchRow != kNoParam) values.v[c.switchRow] = c.switchValue;
    EXPECT_EQ(ModulatorSettingRow(c.typeRow, c.setting, values.v, messages), c.row)
        << c.typeRow << " " << c.type;
  }

  DebugCapture capture;
  // These four types are refused rather than looked up. The reports name the modulator counting
  // from 0, so kMod2Type appears as modulator 1, and 1e20f, though finite, is reported as inf.
  values.v[kMod2Type] = 7;
  EXPECT_EQ(ModulatorSettingRow(kMod2Type, kModAmount, values.v, messages), kNoParam);
  values.v[kMod4Type] = -1;
  EXPECT_EQ(ModulatorSettingRow(kMod4Type, kModAmount, values.v, messages), kNoParam);
  values.v[kMod1Type] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(ModulatorSettingRow(kMod1Type, kModAmount, values.v, messages), kNoParam);
  values.v[kMod1Type] = 1e20f;
  EXPECT_EQ(ModulatorSettingRow(kMod1Type, kModAmount, values.v, messages), kNoParam);
  EXPECT_TRUE(capture.Lines().empty()) << "reports wait for the flush";
  // Exactly four also shows that the loop above queued nothing: type 6 on modulator 3 and the row
  // that is no type row end in kNoParam silently.
  EXPECT_EQ(messages.Flush(), 4);
  EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"Invalid modulator type index for modulator 1: 7",
                                                       "Invalid modulator type index for modulator 3: -1",
                                                       "Invalid modulator type index for modulator 0: nan",
                                                       "Invalid modulator type index for modulator 0: inf"}));
}

// Each modulator has a code entry followed by four slots: amount, rate, attack, decay. Shape is
// not gathered. Because entry i holds 1000 + i, a gathered 1097 proves that the value was taken
// from row 97, here the audio rate chosen by the switch.
TEST(ModulatorSelection, GathersTheSettingsOfEachModulator) {
  FilterMessageQueue messages;
  Values values;
  EngineValues engine;
  for (int i = 0; i < kNumEngineValues; ++i) engine[i] = 1000.0f + i;  // each entry names its row
  values.v[kMod1Type] = 0;
  values.v[kMod1LFOMonoRateRange] = 1;
  values.v[kMod2Type] = 6;
  values.v[kMod3Type] = 2;
  values.v[kMod4Type] = 5;
  GatherModulatorSettings(engine, values.v, messages);
  // Four numbers per modulator. Types 6 and 5 mean none for modulators 2 and 4, so their slots
  // must be written as 0 and not left at the 1000-based filler. The third modulator has no rate in
  // its AD type, hence the 0 between 1162 and 1160.
  const float expected[16] = {1096, 1097, 0, 0, 0, 0, 0, 0, 1162, 0, 1160, 1161, 0, 0, 0, 0};
  for (int n = 0; n < kNumModulators; ++n) {
    for (int s = 0; s < 4; ++s) {
      EXPECT_EQ(engine[kModulatorCodeEntry[n] + 1 + s], expected[n * 4 + s]) << n << " " << s;
    }
    EXPECT_EQ(engine[kModulatorCodeEntry[n]], 1000.0f + kModulatorCodeEntry[n]);  // codes are not touched
  }
  values.v[kMod1LFOMonoRateRange] = 0;
  GatherModulatorSettings(engine, values.v, messages);
  // Entry 214 is the first modulator's rate slot. With the switch off a second gathering replaces
  // 1097 by row 94's value, so a slot does not keep what an earlier run put there.
  EXPECT_EQ(engine[214], 1094);
}

// The filter list is the pitch list without its third item, code 7, so from index 2 on the same
// index gives different codes in the two functions. Indexes outside the list give 0, which is also
// the code of the last valid index, and only the queued message tells the two apart.
TEST(ModulatorSelection, SourceCodes) {
  FilterMessageQueue messages;
  const int pitch[] = {2, 1, 7, 5, 4, 3, 0};
  const int filter[] = {2, 1, 5, 4, 3, 0};
  for (int k = 0; k < 7; ++k) EXPECT_EQ(PitchModulationCode(k, messages), pitch[k]);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(FilterModulationCode(k, messages), filter[k]);
  DebugCapture capture;
  EXPECT_EQ(PitchModulationCode(7, messages), 0);
  EXPECT_EQ(FilterModulationCode(-2, messages), 0);
  EXPECT_EQ(FilterModulationCode(6, messages), 0);
  EXPECT_TRUE(capture.Lines().empty()) << "reports wait for the flush";
  EXPECT_EQ(messages.Flush(), 3);
  EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"Invalid pitch modulation source: 7",
                                                       "Invalid filter modulation source: -2",
                                                       "Invalid filter modulation source: 6"}));
}

// With the synth on, channels 0 and 1 map to inputs 0 and 1 and the other two get -1. With it off,
// the four channels form two pairs, 0 0 1 1. NaN counts as off.
TEST(ModulatorSelection, DualInputRouting) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float synthOn;
    int expected[4];
  } cases[] = {{1, {0, 1, -1, -1}}, {0, {0, 0, 1, 1}}, {nan, {0, 0, 1, 1}}};
  for (const Case& c : cases) {
    for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(RouteDualInputChannel(ch, c.synthOn), c.expected[ch]) << ch;
  }
}

// Starts dirty, so a test only has to clear the flags it wants clean.
class Flag : public Wexel::Core::IDirty {
 public:
  bool IsDirty() const override { return dirty; }
  void SetClean() override { dirty = false; }
  void SetDirty() override { dirty = true; }
  bool dirty = true;
};

// Twenty flags, all dirty except number 3. Flag 11 exists and is dirty, so the false for it comes
// from the limit of eleven input rows and not from the end of the collection; -1 has to be turned
// away before it is used as an index.
TEST(ModulatorSelection, OnlyInputRowsCountAsChanged) {
  Wexel::CoreUtilities::TDynamicCollection<Flag, Wexel::Core::IDirty> flags(20);
  flags.GetStorage()[3].dirty = false;
  EXPECT_TRUE(InputParamChanged(flags, 0));
  EXPECT_FALSE(InputParamChanged(flags, 3));
  EXPECT_TRUE(InputParamChanged(flags, 10));
  EXPECT_FALSE(InputParamChanged(flags, 11));
  EXPECT_FALSE(InputParamChanged(flags, -1));
  EXPECT_TRUE(AnyParam(205));
}

}  // namespace
