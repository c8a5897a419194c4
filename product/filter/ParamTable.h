// The vocoder's 206 parameters: the index of each (EParams), the table of their
// descriptions, and the eleven that the plug-in core exposes as inputs.
#pragma once

#include <cstdint>

#include "core/Collections.h"
#include "datamodel/ParamInfo.h"

namespace SOLVARAVOCODER {

// Parameter index 0..205, one per row of the table; kNoParam where a lookup finds none.
enum EParams : int {
  kNoParam = -1,
  kOutputGain,
  kGlideTime,
  kMixVoiceLevel,
  kMixVocoderLevel,
  kCarrierMixLevel,
  kChorusAmount,
  kAlgorithm,
  kFormantShift,
  kFilterCutoffFreq,
  kKeyboardMode,
  kInputLevel,
  kTuning,
  kMonoLegatoMode,
  kPitchBendRange,
  kUseSynth,
  kVocoderOnOff,
  kPitchQOnOff,
  kMixVoiceMute,
  kMixVoiceSolo,
  kMixVocoderMute,
  kMixVocoderSolo,
  kMixCarrierMute,
  kMixCarrierSolo,
  kReverbOn,
  kReverbMix,
  kReverbSize,
  kReverbDamping,
  kMixChorusOn,
  kChorusRate,
  kFreezeOnOff,
  kFreezeA,
  kVoicePitchMode,
  kPitchQAttack,
  kPitchQRelease,
  kPitchQVelAmount,
  kFlipInputs,
  kVocoderStereo,
  kHFPassThrough,
  kUnvoicedBypass,
  kVocoderDrive,
  kExpansion,
  kVocoderTracesTime,
  kVocoderTracesTone,
  kVocoderExpanderPrePost,
  kEQBand1Gain,
  kEQBand2Gain,
  kEQBand3Gain,
  kEQBand4Gain,
  kEQBand5Gain,
  kEQBand6Gain,
  kEQBand7Gain,
  kEQBand8Gain,
  kEQBand9Gain,
  kEQBand10Gain,
  kSynthMaxVoices,
  kNoiseShapingAmount,
  kAntiAliasingOffset,
  kHighQualityAntiAliasing,
  kSynthMacro,
  kSynthUnisonoMode,
  kDetune,
  kSpread,
  kOscPhase,
  kKeySync,
  kPanWidth,
  kOctaveOffset,
  kOsc1Pitch,
  kOsc1Shape,
  kOsc2Pitch,
  kOsc2Shape,
  kOscSync,
  kOscRingMod,
  kOscBalance,
  kSynthDistortionType,
  kFilterDistortion,
  kFilterType,
  kFilterResonance,
  kFilterKeytrack,
  kAmpLevel,
  kAmpVelocity,
  kSynthAmpVelCurve,
  kSynthAmpShape,
  kAmpAttack,
  kAmpDecay,
  kAmpSustain,
  kAmpRelease,
  kSynthOsc1PitchVelAmount,
  kSynthOsc1PitchVelCurve,
  kSynthOsc2PitchVelAmount,
  kSynthOsc2PitchVelCurve,
  kMod1Type,
  kMod1VelAmount,
  kMod1VelCurve,
  kMod1LFOMonoRateRange,
  kLFO1MonoRate,
  kMod1LFOMonoPhaseReset,
  kLFO1MonoAmount,
  kLFO1MonoAudioRate,
  kMod1LFOPolyRateRange,
  kLFO1PolyRate,
  kMod1LFOPolyFadeIn,
  kLFO1PolyAmount,
  kLFO1PolyAudioRate,
  kLFO1FMRatioMode,
  kLFO1FMRatioDecimal,
  kLFO1FMRatioRational,
  kLFO1FMIndex,
  kMod1FMVelAmount,
  kMod1FMVelCurve,
  kMod1ADEnvShape,
  kMod1ADEnvAttack,
  kMod1ADEnvDecay,
  kAD1Amount,
  kMod1EnvFAttack,
  kMod1EnvFDecay,
  kENVF1Amount,
  kMod1ZeroXAttack,
  kMod1ZeroXDecay,
  kPTRCK1Amount,
  kMod2Type,
  kMod2VelAmount,
  kMod2VelCurve,
  kMod2LFOMonoRateRange,
  kLFO2MonoRate,
  kMod2LFOMonoPhaseReset,
  kLFO2MonoAmount,
  kLFO2MonoAudioRate,
  kMod2LFOPolyRateRange,
  kLFO2PolyRate,
  kMod2LFOPolyFadeIn,
  kLFO2PolyAmount,
  kLFO2PolyAudioRate,
  kLFO2FMRatioMode,
  kLFO2FMRatioDecimal,
  kLFO2FMRatioRational,
  kLFO2FMIndex,
  kMod2FMVelAmount,
  kMod2FMVelCurve,
  kMod2ADEnvShape,
  kMod2ADEnvAttack,
  kMod2ADEnvDecay,
  kAD2Amount,
  kMod2EnvFAttack,
  kMod2EnvFDecay,
  kENVF2Amount,
  kMod2ZeroXAttack,
  kMod2ZeroXDecay,
  kPTRCK2Amount,
  kSynthCutoffVelAmount,
  kSynthCutoffVelCurve,
  kMod3Type,
  kMod3VelAmount,
  kMod3VelCurve,
  kLFO3MonoRate,
  kMod3LFOMonoPhaseReset,
  kLFO3MonoAmount,
  kLFO3PolyRate,
  kMod3LFOPolyFadeIn,
  kLFO3PolyAmount,
  kMod3ADEnvShape,
  kMod3ADEnvAttack,
  kMod3ADEnvDecay,
  kAD3Amount,
  kMod3EnvFAttack,
  kMod3EnvFDecay,
  kENVF3Amount,
  kMod3ZeroXAttack,
  kMod3ZeroXDecay,
  kPTRCK3Amount,
  kMod4Type,
  kMod4VelAmount,
  kMod4VelCurve,
  kLFO4MonoRate,
  kMod4LFOMonoPhaseReset,
  kLFO4MonoAmount,
  kLFO4PolyRate,
  kMod4LFOPolyFadeIn,
  kLFO4PolyAmount,
  kMod4ADEnvShape,
  kMod4ADEnvAttack,
  kMod4ADEnvDecay,
  kAD4Amount,
  kMod4EnvFAttack,
  kMod4EnvFDecay,
  kENVF4Amount,
  kMod4ZeroXAttack,
  kMod4ZeroXDecay,
  kPTRCK4Amount,
  kSynthOscBlendVelAmount,
  kSynthOscBlendVelCurve,
  kSynthDistortionVelAmount,
  kSynthDistortionVelCurve,
  kMacro1Dest,
  kMacro1Amt,
  kMacro2Dest,
  kMacro2Amt,
  kMacro3Dest,
  kMacro3Amt,
  kMacro4Dest,
  kMacro4Amt,
  kSynthGateMode,
  kDcSuppressionOnOff,
  kVocoderCompOnOff,
  kVocoderCompPreset,
  kPitchQMorphRate,
  kAuxInputLevel,
  kNumParams
};
static_assert(kNumParams == 206);

// Rows 0..10 are the filter's input parameters; the others keep their defaults.
inline constexpr int kNumInputParams = 11;

enum class EValueText : std::uint8_t { kFormat, kItems, kOffAtOrAbove, kOffAtOrBelow };
enum class EPositionMapping : std::uint8_t { kLinear, kCutoffCurve, kCappedFMRatio };

struct ParamText {
  EValueText kind;
  const char* text;  // the printf format, or the items separated by ";"
  double limit;      // where the off text starts
  const char* offText;
};

// One row of the table, as data.
struct ParamRow {
  EParams index;
  const char* key;
  const char* name;
  const char* unit;
  int type;
  double min;
  double max;
  double defaultValue;
  ParamText text;
  EPositionMapping mapping;
  bool locked;  // kept when a preset is loaded
};

const ParamRow& GetParamRow(int index);

using ParamInfoVector = Wexel::Containers::IConstVector<Wexel::DataModel::IConstParamInfo>;

// The process-wide table of the 206 descriptions, item i describing parameter i, built
// on the first call and read-only afterwards.
const ParamInfoVector& GetAllParamInfos();
// The process-wide copies of rows 0..10 that the plug-in core sees.
const ParamInfoVector& GetInputParamInfos();
// The "locked" metadata switched off by default, as the unlocked rows carry it.
const Wexel::Runtime::IClonableNamedObjectsFactory* GetUnlockedMetadata();

}  // namespace SOLVARAVOCODER
