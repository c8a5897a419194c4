#include "product/filter/MacroOffsets.h"

#include <algorithm>
#include <cmath>

#include "core/DebugOutput.h"
#include "product/filter/ProductConstants.h"

namespace SOLVARAVOCODER {
namespace {

constexpr int kMaxMoved = 5;
constexpr int kOscPitchSpread = 4;  // "OSC 1-2 PITCH": the two pitches move apart
constexpr int kFilterCutoff = 35;   // moves the cutoff by pitch, not linearly

// The parameters each destination moves, in the order of the destination list.
struct Destination {
  int count;
  EParams params[kMaxMoved];
};
template <class... P>
constexpr Destination D(P... params) {
  static_assert(sizeof...(params) <= kMaxMoved);
  return {static_cast<int>(sizeof...(params)), {params...}};
}
constexpr Destination kDestinations[MacroOffsets::kNumDestinations] = {
    D(),                                                                           //  0 NONE
    D(kOsc1Pitch),                                                                 //  1 OSC 1 PITCH
    D(kOsc2Pitch),                                                                 //  2 OSC 2 PITCH
    D(kOsc1Pitch, kOsc2Pitch),                                                     //  3 OSC 1+2 PITCH
    D(kOsc1Pitch, kOsc2Pitch),                                                     //  4 OSC 1-2 PITCH
    D(kLFO1MonoAmount, kLFO1PolyAmount, kAD1Amount, kENVF1Amount, kPTRCK1Amount),  //  5 OSC 1 PITCH MOD AMT
    D(kLFO1MonoRate, kLFO1MonoAudioRate, kLFO1PolyRate, kLFO1PolyAudioRate),  //  6 OSC 1 PITCH MOD LFO RATE
    D(kMod1ADEnvAttack),                                                      //  7 OSC 1 PITCH MOD AD ATTACK
    D(kMod1ADEnvDecay),                                                       //  8 OSC 1 PITCH MOD AD DECAY
    D(kMod1ADEnvAttack, kMod1ADEnvDecay),  //  9 OSC 1 PITCH MOD AD ATTACK+DECAY
    D(kMod1EnvFAttack),                    // 10 OSC 1 PITCH MOD ENV-F ATTACK
    D(kMod1EnvFDecay),                     // 11 OSC 1 PITCH MOD ENV-F DECAY
    D(kMod1EnvFAttack, kMod1EnvFDecay),    // 12 OSC 1 PITCH MOD ENV-F ATTACK+DECAY
    D(kMod1ZeroXAttack),                   // 13 OSC 1 PITCH MOD ZERO-X ATTACK
    D(kMod1ZeroXDecay),                    // 14 OSC 1 PITCH MOD ZERO-X DECAY
    D(kMod1ZeroXAttack, kMod1ZeroXDecay),  // 15 OSC 1 PITCH MOD ZERO-X ATTACK+DECAY
    D(kLFO1FMIndex),                       // 16 OSC 1 PITCH MOD FM INDEX
    D(kLFO1FMRatioDecimal),                // 17 OSC 1 PITCH MOD FM RATIO DECIMAL
    D(kLFO1FMRatioRational),               // 18 OSC 1 PITCH MOD FM RATIO RATIONAL
    D(kLFO2MonoAmount, kLFO2PolyAmount, kAD2Amount, kENVF2Amount, kPTRCK2Amount),  // 19 OSC 2 PITCH MOD AMT
    D(kLFO2MonoRate, kLFO2MonoAudioRate, kLFO2PolyRate, kLFO2PolyAudioRate),  // 20 OSC 2 PITCH MOD LFO RATE
    D(kMod2ADEnvAttack),                                                      // 21 OSC 2 PITCH MOD AD ATTACK
    D(kMod2ADEnvDecay),                                                       // 22 OSC 2 PITCH MOD AD DECAY
    D(kMod2ADEnvAttack, kMod2ADEnvDecay),  // 23 OSC 2 PITCH MOD AD ATTACK+DECAY
    D(kMod2EnvFAttack),                    // 24 OSC 2 PITCH MOD ENV-F ATTACK
    D(kMod2EnvFDecay),                     // 25 OSC 2 PITCH MOD ENV-F DECAY
    D(kMod2EnvFAttack, kMod2EnvFDecay),    // 26 OSC 2 PITCH MOD ENV-F ATTACK+DECAY
    D(kMod2ZeroXAttack),                   // 27 OSC 2 PITCH MOD ZERO-X ATTACK
    D(kMod2ZeroXDecay),                    // 28 OSC 2 PITCH MOD ZERO-X DECAY
    D(kMod2ZeroXAttack, kMod2ZeroXDecay),  // 29 OSC 2 PITCH MOD ZERO-X ATTACK+DECAY
    D(kLFO2FMIndex),                       // 30 OSC 2 PITCH MOD FM INDEX
    D(kLFO2FMRatioDecimal),                // 31 OSC 2 PITCH MOD FM RATIO DECIMAL
    D(kLFO2FMRatioRational),               // 32 OSC 2 PITCH MOD FM RATIO RATIONAL
    D(kOscBalance),                        // 33 OSC BLEND
    D(kFilterDistortion),                  // 34 DISTORTION
    D(kFilterCutoffFreq),                  // 35 FILTER CUTOFF
    D(kFilterResonance),                   // 36 FILTER RESONANCE
    D(kLFO3MonoAmount, kLFO3PolyAmount, kAD3Amount, kENVF3Amount, kPTRCK3Amount),  // 37 CUTOFF MOD 1 AMT
    D(kLFO3MonoRate, kLFO3PolyRate),                                               // 38 CUTOFF MOD 1 LFO RATE
    D(kMod3ADEnvAttack),                   // 39 CUTOFF MOD 1 AD ATTACK
    D(kMod3ADEnvDecay),                    // 40 CUTOFF MOD 1 AD DECAY
    D(kMod3ADEnvAttack, kMod3ADEnvDecay),  // 41 CUTOFF MOD 1 AD ATTACK+DECAY
    D(kMod3EnvFAttack),                    // 42 CUTOFF MOD 1 ENV-F ATTACK
    D(kMod3EnvFDecay),                     // 43 CUTOFF MOD 1 ENV-F DECAY
    D(kMod3EnvFAttack, kMod3EnvFDecay),    // 44 CUTOFF MOD 1 ENV-F ATTACK+DECAY
    D(kMod3ZeroXAttack),                   // 45 CUTOFF MOD 1 ZERO-X ATTACK
    D(kMod3ZeroXDecay),                    // 46 CUTOFF MOD 1 ZERO-X DECAY
    D(kMod3ZeroXAttack, kMod3ZeroXDecay),  // 47 CUTOFF MOD 1 ZERO-X ATTACK+DECAY
    D(kLFO4MonoAmount, kLFO4PolyAmount, kAD4Amount, kENVF4Amount, kPTRCK4Amount),  // 48 CUTOFF MOD 2 AMT
    D(kLFO4MonoRate, kLFO4PolyRate),                                               // 49 CUTOFF MOD 2 LFO RATE
    D(kMod4ADEnvAttack),                   // 50 CUTOFF MOD 2 AD ATTACK
    D(kMod4ADEnvDecay),                    // 51 CUTOFF MOD 2 AD DECAY
    D(kMod4ADEnvAttack, kMod4ADEnvDecay),  // 52 CUTOFF MOD 2 AD ATTACK+DECAY
    D(kMod4EnvFAttack),                    // 53 CUTOFF MOD 2 ENV-F ATTACK
    D(kMod4EnvFDecay),                     // 54 CUTOFF MOD 2 ENV-F DECAY
    D(kMod4EnvFAttack, kMod4EnvFDecay),    // 55 CUTOFF MOD 2 ENV-F ATTACK+DECAY
    D(kMod4ZeroXAttack),                   // 56 CUTOFF MOD 2 ZERO-X ATTACK
    D(kMod4ZeroXDecay),                    // 57 CUTOFF MOD 2 ZERO-X DECAY
    D(kMod4ZeroXAttack, kMod4ZeroXDecay),  // 58 CUTOFF MOD 2 ZERO-X ATTACK+DECAY
    D(kDetune),                            // 59 UNISONO DETUNE
    D(kSpread),                            // 60 UNISONO SPREAD
    D(kPanWidth),                          // 61 UNISONO PAN WIDTH
    D(kAmpLevel),                          // 62 AMP LEVEL
    D(kAmpAttack),                         // 63 AMP ATTACK
    D(kAmpDecay),                          // 64 AMP DECAY
    D(kAmpSustain),                        // 65 AMP SUSTAIN
    D(kAmpRelease),                        // 66 AMP RELEASE
};

constexpr EParams kMacroDest[4] = {kMacro1Dest, kMacro2Dest, kMacro3Dest, kMacro4Dest};
constexpr EParams kMacroAmount[4] = {kMacro1Amt, kMacro2Amt, kMacro3Amt, kMacro4Amt};

// A destination value truncated toward zero; anything that is not a small number is
// no destination at all.
int DestinationIndex(float value) noexcept {
  if (!(value > -1000.0f && value < 1000.0f)) return -1;
  return static_cast<int>(value);
}

}  // namespace

MacroOffsets::MacroOffsets(const ReceivedValues& values) : m_values(values) {
  const ParamInfoVector& infos = GetAllParamInfos();
  for (int i = 0; i < kNumParams; ++i) {
    const auto& info = infos.GetAt(i);
    const double fixed = GetFixedModulationRange(i);
    m_ranges[i] = static_cast<float>(fixed != 0.0 ? fixed : info.GetMax());
    m_min[i] = static_cast<float>(info.GetMin());
    m_max[i] = static_cast<float>(info.GetMax());
    m_real[i] = info.GetType() == Wexel::DataModel::kReal;
  }
}

void MacroOffsets::ResetOffsets() {
  m_offsets.resize(kNumParams, 0.0f);
  m_previousOffsets.resize(kNumParams, 0.0f);
}

void MacroOffsets::Recompute() noexcept {
  std::copy(m_offsets.begin(), m_offsets.end(), m_previousOffsets.begin());
  std::fill(m_offsets.begin(), m_offsets.end(), 0.0f);
  if (m_values[kSynthMacro] == 0.0f) return;
  for (int k = 0; k < 4; ++k) {
    const float amount = m_values[kMacroAmount[k]];
    if (amount != 0.0f) ApplyMacro(DestinationIndex(m_values[kMacroDest[k]]), amount);
  }
}

void MacroOffsets::ApplyMacro(int destination, float amount) noexcept {
  if (destination < 0 || destination >= kNumDestinations) {
    m_unknownDestinations.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  const float x = amount * m_values[kSynthMacro];
  // A control that is not a finite number moves nothing.
  if (!std::isfinite(x)) return;
  if (destination == kOscPitchSpread) {
    AddToOffset(kOsc1Pitch, x);
    AddToOffset(kOsc2Pitch, -x);
    return;
  }
  if (destination == kFilterCutoff) {
    // 120 * x semitones around the received cutoff.
    const float cutoff = m_values[kFilterCutoffFreq];
    m_offsets[kFilterCutoffFreq] += cutoff * std::exp2(10.0f * x) - cutoff;
    return;
  }
  const Destination& moved = kDestinations[destination];
  for (int i = 0; i < moved.count; ++i) AddToOffset(moved.params[i], x);
}

float MacroOffsets::ApplyOffset(float value, int param) const noexcept {
  float v = value + m_offsets[param];
  if (!m_real[param]) v = std::trunc(v + 0.5f);
  // The oscillator pitches may go beyond their range by the macro offset.
  if (param != kOsc1Pitch && param != kOsc2Pitch) v = std::clamp(v, m_min[param], m_max[param]);
  return v;
}

bool MacroOffsets::OffsetChanged(int param) const noexcept {
  return m_offsets[param] != m_previousOffsets[param];
}

int MacroOffsets::ReportUnknownDestinations() {
  const int count = m_unknownDestinations.exchange(0, std::memory_order_relaxed);
  for (int i = 0; i < count; ++i) Wexel::System::OutputDebugLine("Unknown macro destination.");
  return count;
}

}  // namespace SOLVARAVOCODER
