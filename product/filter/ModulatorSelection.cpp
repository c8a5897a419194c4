/*
 * Works out which parameter row currently holds a modulator's amount, rate, attack, decay or
 * shape, and copies the first four into the engine values. Two type tables are expanded at compile
 * time into one flat selector table for all four modulators. ModulatorSettingRow checks the type
 * value and computes the entry, SelectModulatorSettingRow then follows the switch row, and
 * GatherModulatorSettings runs both for each modulator. Unknown types become posted messages with
 * a neutral result.
 */
#include "product/filter/ModulatorSelection.h"

#include <array>
#include <cmath>

namespace SOLVARAVOCODER {
namespace {

// A constant row, or a choice between two rows by a switch row (on when not 0).
struct Selector {
  EParams row = kNoParam;
  // With no switch row the selector gives row, so an empty {} in the tables below means that the
  // type has no such setting.
  EParams switchRow = kNoParam;
  EParams rowWhenOn = kNoParam;
};

constexpr EParams Shift(EParams row, int offset) {
  // kNoParam must stay itself: adding the offset would turn an absent setting into some other row
  // number.
  return row == kNoParam ? kNoParam : static_cast<EParams>(row + offset);
}
constexpr Selector Shift(Selector s, int offset) {
  return {Shift(s.row, offset), Shift(s.switchRow, offset), Shift(s.rowWhenOn, offset)};
}

using TypeRows = std::array<std::array<Selector, kNumModSettings>, kNumModulatorTypes>;

// Modulator 1; modulator 2 is the same 29 rows further on.
constexpr TypeRows kPitchModulator = {{
    {{{kLFO1MonoAmount},
      {kLFO1MonoRate, kMod1LFOMonoRateRange, kLFO1MonoAudioRate},
      {},
      {},
      {kMod1LFOMonoPhaseReset}}},
    {{{kLFO1PolyAmount},
      {kLFO1PolyRate, kMod1LFOPolyRateRange, kLFO1PolyAudioRate},
      {kMod1LFOPolyFadeIn},
      {},
      {}}},
    {{{kLFO1FMIndex}, {kLFO1FMRatioDecimal, kLFO1FMRatioMode, kLFO1FMRatioRational}, {}, {}, {}}},
    {{{kAD1Amount}, {}, {kMod1ADEnvAttack}, {kMod1ADEnvDecay}, {kMod1ADEnvShape}}},
    {{{kENVF1Amount}, {}, {kMod1EnvFAttack}, {kMod1EnvFDecay}, {}}},
    {{{kPTRCK1Amount}, {}, {kMod1ZeroXAttack}, {kMod1ZeroXDecay}, {}}},
    {},
}};

// Modulator 3 (no FM type); modulator 4 is the same 19 rows further on.
constexpr TypeRows kFilterModulator = {{
    {{{kLFO3MonoAmount}, {kLFO3MonoRate}, {}, {}, {kMod3LFOMonoPhaseReset}}},
    {{{kLFO3PolyAmount}, {kLFO3PolyRate}, {kMod3LFOPolyFadeIn}, {}, {}}},
    {{{kAD3Amount}, {}, {kMod3ADEnvAttack}, {kMod3ADEnvDecay}, {kMod3ADEnvShape}}},
    {{{kENVF3Amount}, {}, {kMod3EnvFAttack}, {kMod3EnvFDecay}, {}}},
    {{{kPTRCK3Amount}, {}, {kMod3ZeroXAttack}, {kMod3ZeroXDecay}, {}}},
    {},
    {},
}};

constexpr std::array<Selector, kNumSelectorEntries> BuildSelectors() {
  std::array<Selector, kNumSelectorEntries> table{};
  const TypeRows* kinds[kNumModulators] = {&kPitchModulator, &kPitchModulator, &kFilterModulator,
                                           &kFilterModulator};
  const int offsets[kNumModulators] = {0, kMod2Type - kMod1Type, 0, kMod4Type - kMod3Type};
  for (int n = 0; n < kNumModulators; ++n) {
    for (int t = 0; t < kNumModulatorTypes; ++t) {
      for (int s = 0; s < kNumModSettings; ++s) {
        // Entry (n * 7 + t) * 5 + s: the rate (s = 1) of modulator 2 (n = 1) with type FM (t = 2)
        // is entry 46, holding modulator 1's selector moved on by 29 rows, switch row included.
        table[(n * kNumModulatorTypes + t) * kNumModSettings + s] = Shift((*kinds[n])[t][s], offsets[n]);
      }
    }
  }
  return table;
}

constexpr std::array<Selector, kNumSelectorEntries> kSelectors = BuildSelectors();

// Not a number counts as 0.
bool IsOn(float value) noexcept { return value != 0.0f && !std::isnan(value); }

// Indexed by type value, in the order of the type tables above. The filter list has no FM entry
// (7), so the two lists differ from position 2 on.
constexpr int kPitchCodes[] = {2, 1, 7, 5, 4, 3, 0};
constexpr int kFilterCodes[] = {2, 1, 5, 4, 3, 0};

}  // namespace

EParams SelectModulatorSettingRow(int entry, const ReceivedValues& values) noexcept {
  if (entry < 0 || entry >= kNumSelectorEntries) return kNoParam;
  const Selector& s = kSelectors[entry];
  if (s.switchRow != kNoParam && IsOn(values[s.switchRow])) return s.rowWhenOn;
  return s.row;
}

EParams ModulatorSettingRow(EParams typeRow, int setting, const ReceivedValues& values,
                            FilterMessageQueue& messages) noexcept {
  int n = 0;
  switch (typeRow) {
    case kMod1Type:
      n = 1;
      break;
    case kMod2Type:
      n = 2;
      break;
    case kMod3Type:
      n = 3;
      break;
    case kMod4Type:
      n = 4;
      break;
    default:
      return kNoParam;
  }
  if (setting < 0 || setting >= kNumModSettings) return kNoParam;
  const float value = values[typeRow];
  // Compared as a float first: a value beyond int or not a number never reaches the cast.
  const bool valid = value > -1.0f && value < static_cast<float>(kNumModulatorTypes);
  // Truncation makes 2.9 type 2 and -0.5 type 0, while 7 is refused. For modulators 3 and 4 a
  // value of 6 passes, finds an empty selector and gives kNoParam without a message.
  const int t = valid ? static_cast<int>(value) : -1;
  if (!valid) {
    messages.Post({FilterMessage::kModulatorTypeIndex, typeRow, n - 1, value});
    return kNoParam;
  }
  return SelectModulatorSettingRow(((n - 1) * kNumModulatorTypes + t) * kNumModSettings + setting, values);
}

void GatherModulatorSettings(EngineValues& engineValues, const ReceivedValues& values,
                             FilterMessageQueue& messages) noexcept {
  constexpr EParams kTypeRows[kNumModulators] = {kMod1Type, kMod2Type, kMod3Type, kMod4Type};
  for (int n = 0; n < kNumModulators; ++n) {
    for (int s = kModAmount; s <= kModDecay; ++s) {
      // The type and switch rows are read from values, but the setting itself is copied from
      // engineValues, so the parameter entries there must be filled before this call. Shape is not
      // gathered.
      const EParams row = ModulatorSettingRow(kTypeRows[n], s, values, messages);
      engineValues[kModulatorCodeEntry[n] + 1 + s] = row == kNoParam ? 0.0f : engineValues[row];
    }
  }
}

int PitchModulationCode(int typeIndex, FilterMessageQueue& messages) noexcept {
  if (typeIndex >= 0 && typeIndex < static_cast<int>(std::size(kPitchCodes))) return kPitchCodes[typeIndex];
  messages.Post({FilterMessage::kPitchModulationSource, kNoParam, typeIndex, 0.0f});
  return 0;
}

int FilterModulationCode(int typeIndex, FilterMessageQueue& messages) noexcept {
  if (typeIndex >= 0 && typeIndex < static_cast<int>(std::size(kFilterCodes))) return kFilterCodes[typeIndex];
  messages.Post({FilterMessage::kFilterModulationSource, kNoParam, typeIndex, 0.0f});
  return 0;
}

int RouteDualInputChannel(int channel, float synthOnEngineValue) noexcept {
  if (IsOn(synthOnEngineValue)) return channel < 2 ? channel : -1;
  return channel < 2 ? 0 : 1;
}

bool InputParamChanged(const Wexel::Containers::IConstVector<Wexel::Core::IDirty>& flags, int row) {
  // The count is tested before GetAt, so a row beyond a shorter flag vector counts as unchanged.
  return row >= 0 && row < kNumInputParams && row < flags.GetCount() && flags.GetAt(row).IsDirty();
}

}  // namespace SOLVARAVOCODER
