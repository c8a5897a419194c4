// Which parameter row holds a modulator's amount, rate, attack, decay or shape for
// the modulator's current type, the engine's modulation-source codes, and the small
// routing and row predicates the filter hands to its other parts.
#pragma once

#include <cstdint>

#include "core/Collections.h"
#include "core/Dirty.h"
#include "product/filter/EngineEntries.h"
#include "product/filter/FilterMessages.h"
#include "product/filter/ParamTable.h"

namespace SOLVARAVOCODER {

// The settings of a modulator, in selector order.
enum EModulatorSetting : int { kModAmount = 0, kModRate, kModAttack, kModDecay, kModShape, kNumModSettings };

inline constexpr int kNumModulators = 4;
inline constexpr int kNumModulatorTypes = 7;
inline constexpr int kNumSelectorEntries = kNumModulators * kNumModulatorTypes * kNumModSettings;

// The filter's current value of every row (rows 0..10 as received, the others at their
// defaults or where the modulation wheel put them).
using ReceivedValues = float[kNumParams];

// Entry (modulator - 1) * 35 + type * 5 + setting of the selector table: the row that
// holds the setting now, read from the switch rows (rate range, FM ratio mode) of
// values, or kNoParam. Entries outside the table give kNoParam.
EParams SelectModulatorSettingRow(int entry, const ReceivedValues& values) noexcept;

// The row of setting s of the modulator whose type row is typeRow (90, 119, 150 or
// 169), from the type row's current value; kNoParam when the setting does not exist
// for that type. A type value outside 0..6 posts a report.
EParams ModulatorSettingRow(EParams typeRow, int setting, const ReceivedValues& values,
                            FilterMessageQueue& messages) noexcept;

// The synthesizer's modulation-source code of a type index of modulators 1 and 2 and
// of modulators 3 and 4; an unknown index posts a report and gives 0 (none).
int PitchModulationCode(int typeIndex, FilterMessageQueue& messages) noexcept;
int FilterModulationCode(int typeIndex, FilterMessageQueue& messages) noexcept;

// Where each modulator's engine code and its four gathered settings (amount, rate,
// attack, decay) sit among the engine values.
inline constexpr int kModulatorCodeEntry[kNumModulators] = {kEntryMod1Source, kEntryMod2Source,
                                                            kEntryMod3Source, kEntryMod4Source};

// Gathers the amount, rate, attack and decay of every modulator into the four entries
// after its code entry: the engine value of the row that holds the setting for the
// modulator's current type, or 0 when that type has no such setting.
void GatherModulatorSettings(EngineValues& engineValues, const ReceivedValues& values,
                             FilterMessageQueue& messages) noexcept;

// Host input channel to engine channel in the two-input configuration: with the
// synthesizer on, channels 0 and 1 are the voice and the rest unused (-1); with it off
// (or not a number), channels 0 and 1 are the voice (0) and the rest the carrier (1).
int RouteDualInputChannel(int channel, float synthOnEngineValue) noexcept;

// Whether the core marked input row `row` changed in this update; never for internal rows.
bool InputParamChanged(const Wexel::Containers::IConstVector<Wexel::Core::IDirty>& flags, int row);
inline bool AnyParam(int) noexcept { return true; }

}  // namespace SOLVARAVOCODER
