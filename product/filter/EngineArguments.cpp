/*
 * Turns parameter rows into the arguments of the two engines. EngineValue converts one row at a
 * time, writing companion entries into the shared array E and triggering side effects;
 * UpdateDerived then computes the entries that depend on several rows, so it has to follow the
 * conversions. Two constexpr tables state where each engine argument comes from, and the Call
 * functions expand them into ordinary function calls at compile time. The order of the
 * synthesizer's table is checked against the engine's parameter list during compilation.
 */
#include "product/filter/EngineArguments.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <utility>

#include "product/filter/ParamTable.h"

namespace SOLVARAVOCODER {

namespace {

// Indices of choice rows. A value beyond int, or not a number (a host can send one), gives -1,
// which no choice takes, rather than an undefined conversion.
bool FitsInt(float x) { return x > -2147483648.0f && x < 2147483520.0f; }
// The conversion drops the fraction, so adding 0.5 first rounds non-negative values to the nearest
// index: 1.4 gives 1 and 1.6 gives 2.
int Near(float x) { return FitsInt(x) ? int(x + 0.5f) : -1; }
int Trunc(float x) { return FitsInt(x) ? int(x) : -1; }

// Passes on the value as it arrived beside the index made from it, so a message can tell an
// unusable number (index -1) from an index that is merely too high.
void Report(IEngineValueEffects& effects, FilterMessage code, int row, int n, float x) noexcept {
  effects.Messages().Post({code, row, n, x});
}

// Position of x within the row's range, 0..1; x itself for an empty range.
float Normalised(int row, float x) {
  // Nothing is clamped here: a value outside the row's range gives a result outside 0..1.
  const ParamRow& r = GetParamRow(row);
  return r.max > r.min ? float((x - r.min) / (r.max - r.min)) : x;
}

// The modulation amounts the engine takes in percent.
bool IsAmountRow(int row) {
  // EngineValue returns for these rows before it reaches its switch, so a case label added there
  // for one of them would never run.
  static constexpr EParams kRows[] = {
      kDetune,       kSpread,         kOsc1Pitch,      kOsc2Pitch,      kLFO1MonoAmount, kLFO1PolyAmount,
      kAD1Amount,    kENVF1Amount,    kPTRCK1Amount,   kLFO2MonoAmount, kLFO2PolyAmount, kAD2Amount,
      kENVF2Amount,  kPTRCK2Amount,   kLFO3MonoAmount, kLFO3PolyAmount, kAD3Amount,      kENVF3Amount,
      kPTRCK3Amount, kLFO4MonoAmount, kLFO4PolyAmount, kAD4Amount,      kENVF4Amount,    kPTRCK4Amount};
  return std::find(std::begin(kRows), std::end(kRows), row) != std::end(kRows);
}

bool IsVelocityCurveRow(int row) {
  static constexpr EParams kRows[] = {kSynthAmpVelCurve, kSynthOsc1PitchVelCurve, kSynthOsc2PitchVelCurve,
                                      kMod1VelCurve,     kMod1FMVelCurve,         kMod2VelCurve,
                                      kMod2FMVelCurve,   kSynthCutoffVelCurve,    kMod3VelCurve,
                                      kMod4VelCurve,     kSynthOscBlendVelCurve,  kSynthDistortionVelCurve};
  return std::find(std::begin(kRows), std::end(kRows), row) != std::end(kRows);
}

bool IsChoiceRow(int row) {
  // Has to agree with the cases of ChoiceValue: a row added only here would land in that
  // function's default branch and be read as a velocity curve.
  switch (row) {
    case kAlgorithm:
    case kKeySync:
    case kLFO1FMRatioRational:
    case kLFO2FMRatioRational:
    case kVocoderCompPreset:
      return true;
    default:
      return IsVelocityCurveRow(row);
  }
}

// In ascending order and indexed directly by the choice. Index 7 is the ratio 1, which is also
// what an invalid choice falls back to.
constexpr float kFmRatios[30] = {
    0.125f,   1.0f / 7, 1.0f / 6, 0.2f,     0.25f,    1.0f / 3, 0.5f,       1.0f, 1.125f, 8.0f / 7,
    7.0f / 6, 1.2f,     1.25f,    9.0f / 7, 4.0f / 3, 1.4f,     1.4142135f, 1.5f, 1.6f,   1.618034f,
    5.0f / 3, 1.75f,    2.0f,     2.25f,    7.0f / 3, 2.5f,     8.0f / 3,   3.0f, 3.5f,   4.0f};

// Turns a choice index into the engine's own value through a small table per row. An index outside
// the table is reported and replaced by a fallback, so no table is read out of bounds. Key sync
// and the compressor preset also fill companion entries in E, and they do so for invalid choices
// too, so that no value of an earlier choice stays behind.
float ChoiceValue(int row, float x, EngineValues& E, IEngineValueEffects& effects) {
  switch (row) {
    case kAlgorithm: {
      effects.RequestLatencyUpdate();
      // Engine codes by choice index: choice 2 becomes code 6.
      static constexpr float kCodes[] = {22, 21, 6, 1};
      const int n = Near(x);
      if (n >= 0 && n < 4) return kCodes[n];
      Report(effects, FilterMessage::kAlgorithmIndex, row, n, x);
      return 0;
    }
    case kKeySync: {
      // One choice sets two entries: choices 1 and 2 share sync value 1 and differ only in the
      // reseed entry, 0 against 1. An invalid choice ends with -1 and 0, the same pair as choice
      // 0.
      static constexpr float kSync[] = {-1, 1, 1, 0};
      static constexpr float kSecond[] = {0, 0, 1, 1};
      const int n = Near(x);
      if (n >= 0 && n < 4) {
        E[kEntryKeySyncReseed] = kSecond[n];
        return kSync[n];
      }
      Report(effects, FilterMessage::kKeySyncValue, row, n, x);
      E[kEntryKeySyncReseed] = 0;
      return -1;
    }
    case kLFO1FMRatioRational:
    case kLFO2FMRatioRational: {
      // Truncated, unlike the other choices, which round: 6.9 stays at index 6, the ratio 0.5.
      const int n = Trunc(x);
      if (n >= 0 && n < 30) return kFmRatios[n];
      Report(effects, FilterMessage::kFmRatioIndex, row, n, x);
      return 1.0f;
    }
    case kVocoderCompPreset: {
      // Threshold and range of each preset: choice 1 writes -90 and 60. The engine's arguments are
      // taken from these two entries, while the row itself keeps the raw choice.
      static constexpr float kPresets[3][2] = {{-80, 72}, {-90, 60}, {-96, 12}};
      const int n = Near(x);
      const bool known = n >= 0 && n < 3;
      if (!known) Report(effects, FilterMessage::kCompressorPresetValue, row, n, x);
      E[kEntryCompressorThreshold] = known ? kPresets[n][0] : 0;
      E[kEntryCompressorRange] = known ? kPresets[n][1] : 0;
      return x;
    }
    default: {  // velocity curves
      static constexpr float kCurves[] = {2.0f, 1.0f, 0.5f};
      const int n = Near(x);
      if (n >= 0 && n < 3) return kCurves[n];
      Report(effects, FilterMessage::kVelocityCurveIndex, row, n, x);
      return 1.0f;
    }
  }
}

}  // namespace

// Element i goes with the gain at kEQBand1Gain + i; CallDspProcess hands both arrays over in this
// order.
const float kEqualizerFrequencies[10] = {32, 64, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};

const EngineTable& RealEngineTable() noexcept {
  // The Call functions receive the table as a parameter, so any table with the same function types
  // can take the place of this one.
  static const EngineTable table{&SynthEngineSetParameters, &Qor::Engines::DspEngineProcess,
                                 &Qor::Engines::DspEngineGetLatencyFor};
  return table;
}

// Returns the converted value for the row itself; whatever else depends on the row is written to E
// or requested through effects here. Choice rows and percent rows are handled first, and a row
// without a case passes unchanged.
float EngineValue(int row, float x, EngineValues& E, IEngineValueEffects& effects) {
  if (IsChoiceRow(row)) return ChoiceValue(row, x, E, effects);
  // A fraction of 0.5 goes over as 50.
  if (IsAmountRow(row)) return x * 100.0f;
  switch (row) {
    case kGlideTime:
      effects.SetQuantiserParameter(4, x);
      return x;
    // The chorus rate row writes the same entry: whichever row is mapped last sets the rate.
    case kChorusAmount:
      // Amount 1 gives rate 12 and a returned depth of 0.25; amount 0 still leaves a rate of 0.1.
      E[kChorusRate] = x * 11.9f + 0.1f;
      return x * 0.25f;
    case kFilterCutoffFreq:
      // The top end jumps: 22000 and above become 22050, while everything below passes unchanged.
      return x >= 22000.0f ? 22050.0f : x;
    case kInputLevel:
      effects.SetInputGainDb(x);
      return x;
    case kTuning:
      effects.SetQuantiserParameter(7, x);
      return x;
    case kMonoLegatoMode:
      // The synthesizer's voice mode is twice the choice, so choice 1 gives 2. The quantiser gets
      // the plain choice here, and UpdateDerived sends parameter 3 again once the pitch mode has
      // been taken into account.
      E[kEntrySynthVoiceMode] = 2.0f * float(Trunc(x));
      effects.SetQuantiserParameter(3, x);
      effects.RequestHeldNotesRestart();
      return x;
    case kUseSynth:
    case kFreezeOnOff:
    case kFreezeA:
    case kFlipInputs:
      effects.RequestInputLabels();
      return x;
    case kVocoderOnOff:
      // The entry has the opposite sense of the row: a row value of 0 stores 1. Both the process
      // call and the latency call read this inverted entry.
      E[kEntryVocoderOff] = x == 0.0f ? 1.0f : 0.0f;
      effects.RequestLatencyUpdate();
      effects.RequestInputLabels();
      return x;
    case kPitchQOnOff:
      effects.RequestLatencyUpdate();
      effects.RequestInputLabels();
      return x;
    case kVoicePitchMode:
      effects.RequestLatencyUpdate();
      effects.KillQuantiserVoices();
      return x;
    case kPitchQAttack:
      effects.SetQuantiserParameter(0, x);
      return x;
    case kPitchQRelease:
      effects.SetQuantiserParameter(1, x);
      return x;
    case kPitchQVelAmount:
      effects.SetQuantiserParameter(2, x);
      return x;
    case kVocoderDrive:
    case kFilterType:
      // These rows count from 0 and the engine arguments from 1: filter type 0 reaches
      // filterStages as 1.
      return x + 1.0f;
    case kSynthUnisonoMode: {
      // Choices 1 to 4 and 5 to 8 run through the same voice counts, the second group with the
      // cluster entry set: choice 7 means 4 voices with cluster 1, choice 3 means 4 voices without
      // it.
      static constexpr float kVoices[] = {0, 1, 2, 4, 8, 1, 2, 4, 8};
      E[kEntryUnisonCluster] = x > 4.0f ? 1.0f : 0.0f;
      // The clamp also catches the -1 that Trunc returns for an unusable number, which would
      // otherwise index before the table.
      E[kEntryUnisonCount] = kVoices[std::clamp(Trunc(x), 0, 8)];
      return x;
    }
    case kOscPhase:
      // Wraps the phase to one turn and converts it to radians. fmod keeps the sign of its first
      // operand, so 2 is added to keep the result non-negative for x down to -2: -0.5 becomes 1.5,
      // that is 1.5 pi.
      E[kEntryOscPhase] = float(std::fmod(double(x) + 2.0, 2.0) * M_PI);
      return x;
    case kOctaveOffset:
      return x - 2.0f;
    case kSynthOsc1PitchVelAmount:
    case kSynthOsc2PitchVelAmount: {
      const ParamRow& r = GetParamRow(row);
      // Maps the row's range to -2..2, with its middle at 0. The empty range is tested again
      // because Normalised would return x itself, which the scaling would then distort.
      return r.max > r.min ? Normalised(row, x) * 4.0f - 2.0f : x;
    }
    case kMod1Type:
      // The row keeps the raw choice, and the code goes to a separate source entry, which is the
      // one the synthesizer's table reads. Modulators 1 and 2 use the pitch codes, 3 and 4 the
      // filter codes.
      E[kEntryMod1Source] = float(PitchModulationCode(Trunc(x), effects.Messages()));
      return x;
    case kMod2Type:
      E[kEntryMod2Source] = float(PitchModulationCode(Trunc(x), effects.Messages()));
      return x;
    case kMod3Type:
      E[kEntryMod3Source] = float(FilterModulationCode(Trunc(x), effects.Messages()));
      return x;
    case kMod4Type:
      E[kEntryMod4Source] = float(FilterModulationCode(Trunc(x), effects.Messages()));
      return x;
    case kLFO1FMRatioDecimal:
    case kLFO2FMRatioDecimal:
      // Keeps the ratio above zero: a row value of 0 gives 1/32.
      return std::max(x, 0.03125f);
    case kPitchQMorphRate:
      effects.SetQuantiserParameter(5, x);
      return x;
    case kAuxInputLevel:
      effects.SetAuxInputGainDb(x);
      return x;
    default:
      return x;
  }
}

namespace {

// Sets the three channel gains from solo, mute and level. Without a solo, a channel has its level,
// or 0 when muted. With any solo on, the levels are not consulted: soloed channels get 1 and the
// rest 0.
void UpdateMixer(EngineValues& E) {
  struct Channel {
    EParams solo, mute, level;
    EEngineEntry entry;
  };
  static constexpr Channel kChannels[] = {
      {kMixVoiceSolo, kMixVoiceMute, kMixVoiceLevel, kEntryVoiceGain},
      {kMixVocoderSolo, kMixVocoderMute, kMixVocoderLevel, kEntryVocoderGain},
      {kMixCarrierSolo, kMixCarrierMute, kCarrierMixLevel, kEntryCarrierGain}};
  // Worked out over all channels before any gain is set, because one solo affects the other two. A
  // channel that is soloed and muted still counts here, so it silences the others and is silent
  // itself.
  const bool anySolo = E[kMixVoiceSolo] != 0 || E[kMixVocoderSolo] != 0 || E[kMixCarrierSolo] != 0;
  for (const Channel& c : kChannels) {
    if (anySolo)
      E[c.entry] = E[c.solo] != 0 && E[c.mute] == 0 ? 1.0f : 0.0f;
    else
      E[c.entry] = E[c.mute] != 0 ? 0.0f : E[c.level];
  }
}

// The amplitude envelope's shape, attack, decay, sustain and release rows, then its velocity; in
// gate mode a fixed gate in their place.
void UpdateEnvelope(EngineValues& E) {
  // The block copies below depend on this layout: rows and entries must span the same distance
  // from shape to release, and velocity must follow directly, since the gate writes six values in
  // a row. Only the ends are checked; the order in between has to match in both enums.
  static_assert(kEntryAmpRelease - kEntryAmpShape == kAmpRelease - kSynthAmpShape &&
                kEntryAmpVelocity == kEntryAmpRelease + 1);
  if (E[kSynthGateMode] != 0) {
    // In entry order: shape, attack, decay, sustain, release, velocity. The envelope rows
    // themselves are not touched, so leaving gate mode brings their settings back.
    const float gate[] = {1, 7.77f, 0, 1, 42, 0};
    std::copy(std::begin(gate), std::end(gate), &E[kEntryAmpShape]);
    return;
  }
  // The end pointer is one past the release row, so release is included in the copy.
  std::copy(&E[kSynthAmpShape], &E[kAmpRelease + 1], &E[kEntryAmpShape]);
  E[kEntryAmpVelocity] = E[kAmpVelocity];
}

}  // namespace

// Reads entries that EngineValue has already converted, so it must run after the changed rows are
// mapped. Most results are recomputed on every call; the quantiser's voice mode and glide are
// renewed only when changed reports one of their three source rows. The context pointer is simply
// handed back to that callback.
void UpdateDerived(EngineValues& E, const ReceivedValues& received, bool (*changed)(int, const void*),
                   const void* context, IEngineValueEffects& effects) {
  const float b = E[kOscBalance];
  // Without ring modulation the balance only lowers one side: b = 0 gives both oscillators gain 1,
  // b = 0.5 gives 0.5 and 1, and b = -0.5 gives 1 and 0.5. With it, oscillator 2 stays at 1 and
  // the balance's position in its range becomes the gain of oscillator 1.
  if (E[kOscRingMod] <= 0) {
    E[kEntryOsc1Gain] = std::min(1 - b, 1.0f);
    E[kEntryOsc2Gain] = std::min(1 + b, 1.0f);
  } else {
    E[kEntryOsc1Gain] = Normalised(kOscBalance, b);
    E[kEntryOsc2Gain] = 1;
  }
  // Cleared first, so that both stay 0 when the quantiser is off or the pitch mode is above 2.
  // Otherwise mode 0 gives 1, and modes 1 and 2 both give 2, with octave equivalence set only for
  // mode 1.
  E[kEntrySynthPitchQMode] = 0;
  E[kEntrySynthOctaveEquivalence] = 0;
  if (E[kPitchQOnOff] > 0) {
    const float m = E[kVoicePitchMode];
    if (m == 0) E[kEntrySynthPitchQMode] = 1;
    if (m == 1 || m == 2) E[kEntrySynthPitchQMode] = 2;
    if (m == 1) E[kEntrySynthOctaveEquivalence] = 1;
  }
  const bool quantiserChanged =
      changed(kVoicePitchMode, context) || changed(kMonoLegatoMode, context) || changed(kGlideTime, context);
  // EngineValue has already sent quantiser parameters 3 and 4 straight from their rows; the values
  // sent here replace them, which is why this has to come later.
  if (quantiserChanged) {
    E[kEntryQuantiserVoiceMode] = E[kMonoLegatoMode];
    E[kEntryQuantiserGlide] = E[kGlideTime];
    if (E[kVoicePitchMode] == 3) {
      E[kEntryQuantiserVoiceMode] = 1;
      // Tests the row, not the entry, which has just been set to 1. With pitch mode 3, legato mode
      // 0 and a glide of 0.2, the quantiser gets voice mode 1 and glide 0; with any other legato
      // mode the glide remains 0.2.
      if (E[kMonoLegatoMode] == 0) E[kEntryQuantiserGlide] = 0;
    }
    if (E[kVoicePitchMode] == 4) E[kEntryQuantiserVoiceMode] = 0;
    effects.SetQuantiserParameter(3, E[kEntryQuantiserVoiceMode]);
    effects.SetQuantiserParameter(4, E[kEntryQuantiserGlide]);
  }
  // Held notes restart only when the pitch mode itself has changed, the quantiser is on and the
  // new mode is above 2; a change of glide alone does not restart them here.
  if (changed(kVoicePitchMode, context) && E[kPitchQOnOff] != 0 && E[kVoicePitchMode] > 2)
    effects.RequestHeldNotesRestart();
  GatherModulatorSettings(E, received, effects.Messages());
  E[kEntryDistortionVelocity] = E[kSynthDistortionType] != 0 ? E[kSynthDistortionVelAmount] : 0;
  UpdateMixer(E);
  // The bypass is lifted only while both freeze rows are non-zero; either one at 0 gives 1.
  E[kEntryFreezeBypass] = E[kFreezeOnOff] != 0 && E[kFreezeA] != 0 ? 0.0f : 1.0f;
  UpdateEnvelope(E);
}

namespace {

constexpr EngineArgumentRow Entry(const char* argument, int entry) {
  return {argument, ArgumentSource::kEntry, entry, 0.0f, 0.0f};
}
// Reads no entry, hence the index -1; the compile-time check of entry ranges skips such rows.
constexpr EngineArgumentRow Constant(const char* argument, float value) {
  return {argument, ArgumentSource::kConstant, -1, value, 0.0f};
}
constexpr EngineArgumentRow Negated(const char* argument, int entry) {
  return {argument, ArgumentSource::kNegated, entry, 0.0f, 0.0f};
}
constexpr EngineArgumentRow OnOff(const char* argument, int entry, float whenOn, float whenOff) {
  // The off value is stored in the constant field and precedes the on value, the reverse of the
  // parameter order. For voicePairIndex, an entry of 0 therefore gives 0 and any other value gives
  // 2.
  return {argument, ArgumentSource::kOnOff, entry, whenOff, whenOn};
}
constexpr EngineArgumentRow Frames(const char* argument) {
  return {argument, ArgumentSource::kFrames, -1, 0.0f, 0.0f};
}
constexpr EngineArgumentRow Slot(const char* argument, ArgumentSlot slot) {
  // The entry field holds a slot number here, not an index into the engine values.
  return {argument, ArgumentSource::kSlot, slot, 0.0f, 0.0f};
}

}  // namespace

// Row i supplies argument i of the synthesizer's parameter function. The names serve the
// compile-time order check below, so a new argument needs its row at the same place as in
// QOR_SYNTH_PARAMETERS.
constexpr EngineArgumentRow kSynthArgumentRows[kNumSynthArguments] = {
    Entry("pitchQMode", kEntrySynthPitchQMode),
    Constant("unused2", 0),
    Constant("tracking", 0),
    Constant("unused4", 0),
    Entry("pitchQAttack", kPitchQAttack),
    Entry("pitchQRelease", kPitchQRelease),
    Entry("pitchQVelocityAmount", kPitchQVelAmount),
    Constant("pitchQVelocityCurve", 1),
    Entry("voiceMode", kEntrySynthVoiceMode),
    Entry("tableQuality", kHighQualityAntiAliasing),
    Entry("antiAliasingOffset", kAntiAliasingOffset),
    Entry("noiseShaping", kNoiseShapingAmount),
    Entry("cluster", kEntryUnisonCluster),
    Entry("unisonCount", kEntryUnisonCount),
    Entry("detune", kDetune),
    Entry("spread", kSpread),
    Entry("keySyncMode", kKeySync),
    Entry("keySyncReseed", kEntryKeySyncReseed),
    Entry("glideTime", kGlideTime),
    Entry("panWidth", kPanWidth),
    Entry("octaveEquivalence", kEntrySynthOctaveEquivalence),
    Entry("pitchBendRange", kPitchBendRange),
    Constant("outputGainDb", 0),
    Entry("freezeBypass", kEntryFreezeBypass),
    Entry("freezeCapture", kFreezeA),
    Constant("unused26", 0),
    Entry("tuning", kTuning),
    Entry("oscPhase", kEntryOscPhase),
    Entry("octave", kOctaveOffset),
    Entry("osc1Shape", kOsc1Shape),
    Entry("osc1Pitch", kOsc1Pitch),
    Entry("osc1Gain", kEntryOsc1Gain),
    Entry("mod1Source", kEntryMod1Source),
    Entry("mod1Value0", kEntryMod1Amount),
    Entry("mod1Value1", kEntryMod1Rate),
    Entry("mod1Value2", kEntryMod1Attack),
    Entry("mod1Value3", kEntryMod1Decay),
    Entry("mod1AdShape", kMod1ADEnvShape),
    Entry("osc2Shape", kOsc2Shape),
    Entry("osc2Pitch", kOsc2Pitch),
    Entry("osc2Gain", kEntryOsc2Gain),
    Entry("mod2Source", kEntryMod2Source),
    Entry("mod2Value0", kEntryMod2Amount),
    Entry("mod2Value1", kEntryMod2Rate),
    Entry("mod2Value2", kEntryMod2Attack),
    Entry("mod2Value3", kEntryMod2Decay),
    Entry("mod2AdShape", kMod2ADEnvShape),
    Entry("mixMode", kOscRingMod),
    Entry("sync", kOscSync),
    Entry("filterStages", kFilterType),
    Entry("cutoff", kFilterCutoffFreq),
    Entry("resonance", kFilterResonance),
    Entry("keytrack", kFilterKeytrack),
    Entry("mod3Source", kEntryMod3Source),
    Entry("mod3Value0", kEntryMod3Amount),
    Entry("mod3Value1", kEntryMod3Rate),
    Entry("mod3Value2", kEntryMod3Attack),
    Entry("mod3Value3", kEntryMod3Decay),
    Entry("mod3AdShape", kMod3ADEnvShape),
    Entry("mod4Source", kEntryMod4Source),
    Entry("mod4Value0", kEntryMod4Amount),
    Entry("mod4Value1", kEntryMod4Rate),
    Entry("mod4Value2", kEntryMod4Attack),
    Entry("mod4Value3", kEntryMod4Decay),
    Entry("mod4AdShape", kMod4ADEnvShape),
    Entry("filterDistortion", kFilterDistortion),
    Entry("distortionType", kSynthDistortionType),
    Entry("ampAttack", kEntryAmpAttack),
    Entry("ampDecay", kEntryAmpDecay),
    Entry("ampSustain", kEntryAmpSustain),
    Entry("ampRelease", kEntryAmpRelease),
    Entry("ampVelocity", kEntryAmpVelocity),
    Entry("ampLevel", kAmpLevel),
    Entry("ampVelocityCurve", kSynthAmpVelCurve),
    Entry("ampShape", kEntryAmpShape),
    Entry("velocityOsc1PitchAmount", kSynthOsc1PitchVelAmount),
    Entry("velocityOsc1PitchCurve", kSynthOsc1PitchVelCurve),
    Entry("velocityOsc2PitchAmount", kSynthOsc2PitchVelAmount),
    Entry("velocityOsc2PitchCurve", kSynthOsc2PitchVelCurve),
    Entry("velocityMod1Amount", kMod1VelAmount),
    Entry("velocityMod1Curve", kMod1VelCurve),
    Entry("velocityMod2Amount", kMod2VelAmount),
    Entry("velocityMod2Curve", kMod2VelCurve),
    Entry("velocityFm1Amount", kMod1FMVelAmount),
    Entry("velocityFm1Curve", kMod1FMVelCurve),
    Entry("velocityFm2Amount", kMod2FMVelAmount),
    Entry("velocityFm2Curve", kMod2FMVelCurve),
    Entry("velocityBlendAmount", kSynthOscBlendVelAmount),
    Entry("velocityBlendCurve", kSynthOscBlendVelCurve),
    Entry("velocityDistortionAmount", kEntryDistortionVelocity),
    Entry("velocityDistortionCurve", kSynthDistortionVelCurve),
    Entry("velocityCutoffAmount", kSynthCutoffVelAmount),
    Entry("velocityCutoffCurve", kSynthCutoffVelCurve),
    Entry("velocityMod3Amount", kMod3VelAmount),
    Entry("velocityMod3Curve", kMod3VelCurve),
    Entry("velocityMod4Amount", kMod4VelAmount),
    Entry("velocityMod4Curve", kMod4VelCurve),
    Entry("dcSuppression", kDcSuppressionOnOff),
    Constant("reserved99", 0),
    Constant("reserved100", 0.5f),
    Constant("reserved101", 1),
    Slot("engine", kSlotEngine),
};

// Position alone ties a row to its argument: the names in this table are not compared with
// anything here, so rows must be kept in the order of the parameters of dspProcess.
constexpr EngineArgumentRow kDspArgumentRows[kNumDspArguments] = {
    Entry("vocoderOff", kEntryVocoderOff),
    Entry("stereo", kVocoderStereo),
    // Flipped inputs take the voice from the second pair.
    OnOff("voicePairIndex", kFlipInputs, 2, 0),
    OnOff("carrierPairIndex", kFlipInputs, 0, 2),
    Entry("drive", kVocoderDrive),
    Entry("outputGainDb", kOutputGain),
    Constant("vocoderLimiterOn", 0),
    Entry("vocoderGain", kEntryVocoderGain),
    Constant("carrierLimiterOn", 0),
    Entry("carrierGain", kEntryCarrierGain),
    Constant("kernelOption", 1),
    Constant("pitchLevelFollowerOn", 0),
    Entry("voiceGain", kEntryVoiceGain),
    Entry("tracesTime", kVocoderTracesTime),
    Negated("negatedTracesTone", kVocoderTracesTone),
    Entry("algorithmCode", kAlgorithm),
    Entry("expansion", kExpansion),
    Entry("expanderPost", kVocoderExpanderPrePost),
    Constant("kernelConstant", 0.25f),
    Entry("formantShift", kFormantShift),
    Entry("hfPassThrough", kHFPassThrough),
    Entry("unvoicedLevel", kUnvoicedBypass),
    Entry("reverbOn", kReverbOn),
    Entry("reverbMix", kReverbMix),
    Entry("reverbSize", kReverbSize),
    Entry("reverbDamping", kReverbDamping),
    Entry("chorusOn", kMixChorusOn),
    Entry("chorusAmount", kChorusAmount),
    Entry("chorusRate", kChorusRate),
    Entry("compressorOn", kVocoderCompOnOff),
    Entry("compressorThreshold", kEntryCompressorThreshold),
    Entry("compressorRange", kEntryCompressorRange),
    Slot("compressorGainOut", kSlotNone),
    Constant("reservedValue", 0),
    Slot("eqFrequencies", kSlotEqualizerFrequencies),
    Slot("eqGainsDb", kSlotEqualizerGains),
    Entry("pitchQuantiserOn", kPitchQOnOff),
    Entry("synthOn", kUseSynth),
    Frames("frameCount"),
    Slot("signals", kSlotSignals),
    Slot("outputs", kSlotOutputs),
    Slot("synthLatency", kSlotSynthLatency),
    Slot("engine", kSlotEngine),
};

namespace {

// The synthesizer's rows name its list's arguments in order.
#define SOLVARA_SYNTH_ARGUMENT_NAME(number, type, name, initial, lowest, highest) #name,
// The macro turns each parameter's name into a string literal; the engine handle is not part of
// that list and is appended by hand.
constexpr const char* kSynthListNames[] = {QOR_SYNTH_PARAMETERS(SOLVARA_SYNTH_ARGUMENT_NAME) "engine"};
#undef SOLVARA_SYNTH_ARGUMENT_NAME
static_assert(std::size(kSynthListNames) == kNumSynthArguments);

// A string comparison usable in constant expressions. The loop stops at the first difference or at
// the end of a, so the last test is true only if both strings end together: "mod" against "mod1"
// compares the terminator with '1' and fails.
constexpr bool SameText(const char* a, const char* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}
constexpr bool RowsFollowTheSynthList() {
  for (int i = 0; i < kNumSynthArguments; ++i)
    if (!SameText(kSynthArgumentRows[i].argument, kSynthListNames[i])) return false;
  return true;
}
static_assert(RowsFollowTheSynthList(), "a synthesizer argument row is out of the engine's order");

// Guarantees that no entry from kSynthReadEntries upwards can influence the synthesizer call. Only
// sources that index E are tested, as the entry field of the others holds -1 or a slot number.
constexpr bool SynthRowsReadOnlyTheirEntries() {
  for (const EngineArgumentRow& row : kSynthArgumentRows) {
    const bool reads = row.source == ArgumentSource::kEntry || row.source == ArgumentSource::kNegated ||
                       row.source == ArgumentSource::kOnOff;
    if (reads && (row.entry < 0 || row.entry >= kSynthReadEntries)) return false;
  }
  return true;
}
static_assert(SynthRowsReadOnlyTheirEntries(), "a synthesizer argument reads past kSynthReadEntries");

// What a call hands over besides the engine values.
struct ArgumentSlots {
  // Starts out all null, so a slot that a call does not fill reaches the engine as a null pointer.
  void* pointers[kNumArgumentSlots] = {};
  int frameCount = 0;
};

template <class T>
T ArgumentValue(const EngineArgumentRow& row, const EngineValues& E, const ArgumentSlots& slots) noexcept {
  // Decided at compile time, because the numeric conversions below would not compile for a pointer
  // type. The row's source is not looked at in this branch, so a pointer argument must have a Slot
  // row: the -1 of a Constant row would index before the array.
  if constexpr (std::is_pointer_v<T>) {
    return static_cast<T>(slots.pointers[row.entry]);
  } else {
    switch (row.source) {
      case ArgumentSource::kEntry:
        // For an integer parameter this conversion drops the fraction: an entry of 2.9 arrives as
        // 2.
        return T(E[row.entry]);
      case ArgumentSource::kNegated:
        return T(-E[row.entry]);
      case ArgumentSource::kOnOff:
        return T(E[row.entry] != 0 ? row.whenOn : row.constant);
      case ArgumentSource::kFrames:
        return T(slots.frameCount);
      default:
        return T(row.constant);
    }
  }
}

// Calls f with one argument per row, each converted to the type f takes there.
template <class R, class... A, bool N, std::size_t... I>
R CallWithRows(R (*f)(A...) noexcept(N), const EngineArgumentRow (&rows)[sizeof...(A)], const EngineValues& E,
               const ArgumentSlots& slots, std::index_sequence<I...>) noexcept {
  // Both packs expand in step, so argument k is converted to the k-th parameter type from row k.
  return f(ArgumentValue<A>(rows[I], E, slots)...);
}
// Deduces the parameter types from the function pointer and accepts it with or without noexcept.
// The array bound is the number of parameters, so a table with a different number of rows does not
// compile.
template <class R, class... A, bool N>
R CallWithRows(R (*f)(A...) noexcept(N), const EngineArgumentRow (&rows)[sizeof...(A)], const EngineValues& E,
               const ArgumentSlots& slots) noexcept {
  return CallWithRows(f, rows, E, slots, std::index_sequence_for<A...>{});
}

}  // namespace

int* CallSynthSetParameters(const EngineTable& t, const EngineValues& E, SynthEngineHandle engine) {
  ArgumentSlots slots;
  slots.pointers[kSlotEngine] = engine;
  return CallWithRows(t.synthSetParameters, kSynthArgumentRows, E, slots);
}

int CallDspProcess(const EngineTable& t, const EngineValues& E, const VocoderBlock& block,
                   Qor::Engines::DspEngine* engine) noexcept {
  // The gains go over as a copy of the block's start, not the live entries.
  float gains[10];
  // Relies on the ten band gains being consecutive entries. The copy lives on this function's
  // stack, so the pointer is valid only until the call returns.
  std::copy(&E[kEQBand1Gain], &E[kEQBand1Gain + 10], gains);
  ArgumentSlots slots;
  // Slots are plain void pointers, so const is cast away here; ArgumentValue converts each pointer
  // to the exact type the engine function declares.
  slots.pointers[kSlotEqualizerFrequencies] = const_cast<float*>(kEqualizerFrequencies);
  slots.pointers[kSlotEqualizerGains] = gains;
  slots.pointers[kSlotSignals] = const_cast<const float**>(block.signals);
  slots.pointers[kSlotOutputs] = const_cast<float**>(block.outputs);
  slots.pointers[kSlotSynthLatency] = const_cast<int*>(block.synthLatency);
  slots.pointers[kSlotEngine] = engine;
  slots.frameCount = block.frameCount;
  return CallWithRows(t.dspProcess, kDspArgumentRows, E, slots);
}

int CallDspLatency(const EngineTable& t, const EngineValues& E, const int* synthLatency,
                   const Qor::Engines::DspEngine* engine) noexcept {
  // Called directly, without a table, but from the same two entries that the process call receives
  // as vocoderOff and algorithmCode.
  return t.dspLatency(int(E[kEntryVocoderOff]), E[kAlgorithm], synthLatency, engine);
}

}  // namespace SOLVARAVOCODER
