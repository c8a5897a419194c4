/*
 * Holds the constant table of the plug-in's parameters and turns its rows into the description
 * objects that the rest of the program reads. Each row names its range, default, text form,
 * position mapping and locked state. BuildParamInfos walks the rows from index 0, creates a text
 * converter and, where needed, a position mapper for each, and attaches one of two shared metadata
 * sets. The finished descriptions sit in two function-local statics, one for all parameters and
 * one for the input parameters, built on first use and not changed afterwards.
 */
#include "product/filter/ParamTable.h"

#include <memory>
#include <vector>

#include "datamodel/SharedMetadata.h"
#include "product/filter/CutoffCurve.h"
#include "product/filter/QorCappedPositionMapper.h"

namespace SOLVARAVOCODER {
namespace {

using Wexel::DataModel::kBoolean;
using Wexel::DataModel::kInteger;
using Wexel::DataModel::kReal;
using Wexel::DataModel::Objects::CParamInfo;
using enum EPositionMapping;

// A decimal stored in single precision, widened back.
constexpr double F(double x) { return static_cast<double>(static_cast<float>(x)); }

// The four fields are kind, text, limit and off text. A plain format has neither a limit nor an
// off text, hence the 0 and nullptr, which CreateValueToText does not read for this kind.
constexpr ParamText Format(const char* format) { return {EValueText::kFormat, format, 0, nullptr}; }
// The items are separated by semicolons and stand in value order, starting at 0. A row using them
// therefore needs a minimum of 0 and a maximum of the item count less one: three velocity curves
// go with the range 0 to 2.
constexpr ParamText Items(const char* items) { return {EValueText::kItems, items, 0, nullptr}; }
// Used by the filter cutoff with a ceiling of 22000. The row's maximum and default are both 22050,
// so the parameter starts out above the ceiling and is shown as "OFF" instead of a frequency.
constexpr ParamText OffAtOrAbove(double ceiling, const char* format, const char* offText) {
  return {EValueText::kOffAtOrAbove, format, ceiling, offText};
}
// Used by the two decimal FM ratios, where the off text is a number and not a word: the row's
// range begins at 0, but values up to 0.03125 read "0.03125", the same lower limit that their
// position mapper is given.
constexpr ParamText OffAtOrBelow(double threshold, const char* format, const char* offText) {
  return {EValueText::kOffAtOrBelow, format, threshold, offText};
}
// Names the last argument of a row. The mapping comes before it in the argument list, so a locked
// row has to write out kLinear even though that is the default.
constexpr bool kLocked = true;

// Shared by the switches, and also by the stereo row, which is an integer parameter with the range
// 0 to 1.
constexpr char kOffOn[] = "OFF;ON";
constexpr char kVelocityCurves[] = "EXP;LIN;LOG";
// The position matters beyond the display: a range value of 1 makes the modulator selector read
// the audio rate row in place of the low rate row.
constexpr char kRateRanges[] = "LOW;AUDIO";
constexpr char kEnvelopeShapes[] = "LINEAR;EXPONENTIAL";
// Value 1 switches the modulator's rate setting from the decimal ratio row to the rational one,
// through the same selector mechanism as the rate ranges.
constexpr char kRatioModes[] = "DECIMAL;RATIONAL";
// The order is shared with the selector table and the modulation codes of modulators 1 and 2, so
// an item can't be moved or inserted here alone. FM, for example, is 2 in all three places.
constexpr char kPitchModulatorTypes[] = "LFO MONO;LFO POLY;FM;AD ENVELOPE;E-FOLLOWER;ZERO-X TRK;NONE";
// The list for modulators 3 and 4 has no FM, so the later types sit one place lower than in the
// pitch list: AD ENVELOPE is 2 here and 3 there. A type value must not be carried from one list to
// the other.
constexpr char kFilterModulatorTypes[] = "LFO MONO;LFO POLY;AD ENVELOPE;E-FOLLOWER;ZERO-X TRK;NONE";
// Nineteen names for the values 0 to 18 of both oscillator shape rows; "OFF" is the last one, not
// the first, so a shape value of 0 is a sounding "SAWTOOTH".
constexpr char kOscillatorShapes[] =
    "SAWTOOTH;SAW DIST;SAW DAMP;SQUARE;SQUARE DAMP;NARROW PULSE;TRI DAMP;CIRCULAR;CURVATION;HARSH;GLOTTAL;"
    "INDIGO;VOX;STRINGS;AIRY PAD;VOX PAD;UNISONO;NOISE;OFF";
constexpr char kUnisonoModes[] =
    "NONE;DETUNE 1V;DETUNE 2V;DETUNE 4V;DETUNE 8V;CLUSTER 1V;CLUSTER 2V;CLUSTER 4V;CLUSTER 8V";
constexpr char kDistortionTypes[] = "NONE;WAVE-FOLD;HARMONIC;ODD;EVEN;CHEBYCHEV;STAIRCASE;HARD CLIP";
// Thirty ratios for the values 0 to 29. The defaults are positions in this list, not ratios: 17
// for modulator 1 is "x3/2" and 7 for modulator 2 is "x1".
constexpr char kFMRatios[] =
    "/8;/7;/6;/5;/4;/3;/2;x1;x9/8;x8/7;x7/6;x6/5;x5/4;x9/7;x4/3;x7/5;x(sqrt2);x3/2;x8/5;x(phi);x5/3;x7/4;x2;"
    "x9/4;x7/3;x5/2;x8/3;x3;x7/2;x4";
// Sixty-seven names for the values 0 to 66, in the same order as the destination table of the
// macro offsets. If the two orders drifted apart, the display would name one target while the
// macro moved another. Macro 1 starts at 5, "OSC 1 PITCH MOD AMT", and macro 3 at 50, "CUTOFF MOD
// 2 AD ATTACK". Positions 4 and 35 are also treated specially by number there.
constexpr char kMacroDestinations[] =
    "NONE;OSC 1 PITCH;OSC 2 PITCH;OSC 1+2 PITCH;OSC 1-2 PITCH;OSC 1 PITCH MOD AMT;"
    "OSC 1 PITCH MOD LFO RATE;OSC 1 PITCH MOD AD ATTACK;OSC 1 PITCH MOD AD DECAY;"
    "OSC 1 PITCH MOD AD ATTACK+DECAY;OSC 1 PITCH MOD ENV-F ATTACK;OSC 1 PITCH MOD ENV-F DECAY;"
    "OSC 1 PITCH MOD ENV-F ATTACK+DECAY;OSC 1 PITCH MOD ZERO-X ATTACK;OSC 1 PITCH MOD ZERO-X DECAY;"
    "OSC 1 PITCH MOD ZERO-X ATTACK+DECAY;OSC 1 PITCH MOD FM INDEX;OSC 1 PITCH MOD FM RATIO DECIMAL;"
    "OSC 1 PITCH MOD FM RATIO RATIONAL;OSC 2 PITCH MOD AMT;OSC 2 PITCH MOD LFO RATE;"
    "OSC 2 PITCH MOD AD ATTACK;OSC 2 PITCH MOD AD DECAY;OSC 2 PITCH MOD AD ATTACK+DECAY;"
    "OSC 2 PITCH MOD ENV-F ATTACK;OSC 2 PITCH MOD ENV-F DECAY;OSC 2 PITCH MOD ENV-F ATTACK+DECAY;"
    "OSC 2 PITCH MOD ZERO-X ATTACK;OSC 2 PITCH MOD ZERO-X DECAY;OSC 2 PITCH MOD ZERO-X ATTACK+DECAY;"
    "OSC 2 PITCH MOD FM INDEX;OSC 2 PITCH MOD FM RATIO DECIMAL;OSC 2 PITCH MOD FM RATIO RATIONAL;"
    "OSC BLEND;DISTORTION;FILTER CUTOFF;FILTER RESONANCE;CUTOFF MOD 1 AMT;CUTOFF MOD 1 LFO RATE;"
    "CUTOFF MOD 1 AD ATTACK;CUTOFF MOD 1 AD DECAY;CUTOFF MOD 1 AD ATTACK+DECAY;"
    "CUTOFF MOD 1 ENV-F ATTACK;CUTOFF MOD 1 ENV-F DECAY;CUTOFF MOD 1 ENV-F ATTACK+DECAY;"
    "CUTOFF MOD 1 ZERO-X ATTACK;CUTOFF MOD 1 ZERO-X DECAY;CUTOFF MOD 1 ZERO-X ATTACK+DECAY;"
    "CUTOFF MOD 2 AMT;CUTOFF MOD 2 LFO RATE;CUTOFF MOD 2 AD ATTACK;CUTOFF MOD 2 AD DECAY;"
    "CUTOFF MOD 2 AD ATTACK+DECAY;CUTOFF MOD 2 ENV-F ATTACK;CUTOFF MOD 2 ENV-F DECAY;"
    "CUTOFF MOD 2 ENV-F ATTACK+DECAY;CUTOFF MOD 2 ZERO-X ATTACK;CUTOFF MOD 2 ZERO-X DECAY;"
    "CUTOFF MOD 2 ZERO-X ATTACK+DECAY;UNISONO DETUNE;UNISONO SPREAD;UNISONO PAN WIDTH;AMP LEVEL;"
    "AMP ATTACK;AMP DECAY;AMP SUSTAIN;AMP RELEASE";

// The range and the type do more than describe the control. The macro offsets clamp most
// parameters to min and max, round those that are not kReal, and take max as the full modulation
// depth where no fixed range is given, so changing a maximum can also change how far a macro moves
// the parameter.
constexpr ParamRow Row(EParams index, const char* key, const char* name, const char* unit, int type,
                       double min, double max, double defaultValue, ParamText text,
                       EPositionMapping mapping = kLinear, bool locked = false) {
  return {index, key, name, unit, type, min, max, defaultValue, text, mapping, locked};
}
// The enumerator is written once and used twice, as the row's index and, turned into text by #key,
// as its key string. Renaming an enumerator therefore also changes the key handed to the
// parameter's description. The remaining arguments pass through unchanged, so the trailing mapping
// and locked arguments can be left off.
#define ROW(key, ...) Row(key, #key, __VA_ARGS__)

// One row per parameter, in index order (checked below).
constexpr ParamRow kRows[kNumParams] = {
    ROW(kOutputGain, "OUTPUT GAIN", "dB", kReal, -18, 18, -6, Format("%.2f"), kLinear, kLocked),
    ROW(kGlideTime, "GLIDE TIME", "ms", kReal, 0, 2000, 0, Format("%.0f")),
    ROW(kMixVoiceLevel, "MIX VOICE LEVEL", "", kReal, 0, 1, 0, Format("%.2f")),
    ROW(kMixVocoderLevel, "MIX VOCODER LEVEL", "", kReal, 0, 1, 1, Format("%.2f")),
    ROW(kCarrierMixLevel, "MIX CARRIER LEVEL", "", kReal, 0, 1, 0, Format("%.2f")),
    ROW(kChorusAmount, "CHORUS AMOUNT", "", kReal, 0, 1, F(0.02), Format("%.2f")),
    ROW(kAlgorithm, "VOCODER ALGORITHM", "", kInteger, 0, 3, 3,
        Items("LIVE TIGHT;Z-AVA ZOVODU;LPC MEDIUM;SPCH DETAILED")),
    ROW(kFormantShift, "FORMANT SHIFT", "", kReal, -12, 12, 0, Format("%.2f")),
    ROW(kFilterCutoffFreq, "FILTER CUTOFF FREQ", "Hz", kReal, 20, 22050, 22050,
        OffAtOrAbove(22000, "%.2f", "OFF"), kCutoffCurve),
    ROW(kKeyboardMode, "KEYBOARD MODE", "", kInteger, 0, 1, 0, Items("GUI;MIDI")),
    ROW(kInputLevel, "INPUT LEVEL", "dB", kReal, -24, 24, 0, Format("%.2f")),
    ROW(kTuning, "TUNING", "Hz", kReal, 400, 500, 440, Format("%.2f")),
    ROW(kMonoLegatoMode, "MONO LEGATO MODE", "", kBoolean, 0, 1, 1, Items(kOffOn)),
    ROW(kPitchBendRange, "PITCH BEND RANGE", "", kReal, 0, 24, 2, Format("%.2f")),
    ROW(kUseSynth, "SYNTH ON", "", kBoolean, 0, 1, 1, Items(kOffOn)),
    ROW(kVocoderOnOff, "VOCODER ON", "", kBoolean, 0, 1, 1, Items(kOffOn)),
    ROW(kPitchQOnOff, "PITCH-Q ON", "", kBoolean, 0, 1, 0, Items(kOffOn)),
    ROW(kMixVoiceMute, "MIX VOICE MUTE", "", kBoolean, 0, 1, 0, Items(kOffOn), kLinear, kLocked),
    ROW(kMixVoiceSolo, "MIX VOICE SOLO", "", kBoolean, 0, 1, 0, Items(kOffOn), kLinear, kLocked),
    ROW(kMixVocoderMute, "MIX VOCODER MUTE", "", kBoolean, 0, 1, 0, Items(kOffOn), kLinear, kLocked),
    ROW(kMixVocoderSolo, "MIX VOCODER SOLO", "", kBoolean, 0, 1, 0, Items(kOffOn), kLinear, kLocked),
    ROW(kMixCarrierMute, "MIX CARRIER MUTE", "", kBoolean, 0, 1, 0, Items(kOffOn), kLinear, kLocked),
    ROW(kMixCarrierSolo, "MIX CARRIER SOLO", "", kBoolean, 0, 1, 0, Items(kOffOn), kLinear, kLocked),
    ROW(kReverbOn, "REVERB ON", "", kBoolean, 0, 1, 0, Items(kOffOn)),
    ROW(kReverbMix, "REVERB MIX", "", kReal, 0, 1, F(0.36), Format("%.2f")),
    ROW(kReverbSize, "REVERB SIZE", "", kReal, 0, 1, F(0.83), Format("%.2f")),
    ROW(kReverbDamping, "REVERB DAMPING", "", kReal, 0, 1, F(0.79), Format("%.2f")),
    ROW(kMixChorusOn, "CHORUS ON", "", kBoolean, 0, 1, 1, Items(kOffOn)),
    ROW(kChorusRate, "CHORUS RATE", "", kReal, 0, 16, F(0.187), Format("%.2f")),
    ROW(kFreezeOnOff, "FREEZE ON", "", kBoolean, 0, 1, 0, Items(kOffOn)),
    ROW(kFreezeA, "FREEZE", "", kBoolean, 0, 1, 0, Items(kOffOn)),
    ROW(kVoicePitchMode, "PITCH-Q MODE", "", kInteger, 0, 4, 4,
        Items("QUANTIZE;SCALE;NOTE;ENFORCE;POLYFORCE")),
    ROW(kPitchQAttack, "PITCH-Q ATTACK", "ms", kReal, 0, 5000, 0, Format("%.2f")),
    ROW(kPitchQRelease, "PITCH-Q RELEASE", "ms", kReal, 0, 5000, 2243.84, Format("%.2f")),
    ROW(kPitchQVelAmount, "PITCH-Q VEL AMOUNT", "", kReal, 0, 1, 0, Format("%.2f")),
    ROW(kFlipInputs, "FLIP INPUTS", "", kBoolean, 0, 1, 0, Items(kOffOn)),
    ROW(kVocoderStereo, "VOCODER STEREO", "", kInteger, 0, 1, 1, Items(kOffOn), kLinear, kLocked),
    ROW(kHFPassThrough, "HF PASS-THROUGH", "", kReal, 0, 2, 0, Format("%.2f")),
    ROW(kUnvoicedBypass, "UNVOICED LEVEL", "", kReal, 0, 2, 0, Format("%.2f")),
    ROW(kVocoderDrive, "VOCODER DRIVE", "", kReal, 0, 6, 2, Format("%.2f")),
    ROW(kExpansion, "EXPANSION", "", kReal, 0, 1, 0.33, Format("%.2f")),
    ROW(kVocoderTracesTime, "TRACES TIME", "", kReal, 0, 1, 0, Format("%.2f")),
    ROW(kVocoderTracesTone, "TRACES TONE", "", kReal, -1, 1, 0.5, Format("%.2f")),
    ROW(kVocoderExpanderPrePost, "EXPANDER PRE/POST TRACES", "", kBoolean, 0, 1, 1,
        Items("PRE TRACES;POST TRACES")),
    ROW(kEQBand1Gain, "EQ BAND 1 GAIN", "", kReal, -18, 18, 0, Format("%.2f")),
    ROW(kEQBand2Gain, "EQ BAND 2 GAIN", "", kReal, -18, 18, 0, Format("%.2f")),
    ROW(kEQBand3Gain, "EQ BAND 3 GAIN", "", kReal, -18, 18, 0, Format("%.2f")),
    ROW(kEQBand4Gain, "EQ BAND 4 GAIN", "", kReal, -18, 18, 0, Format("%.2f")),
    ROW(kEQBand5Gain, "EQ BAND 5 GAIN", "", kReal, -18, 18, 0, Format("%.2f")),
    ROW(kEQBand6Gain, "EQ BAND 6 GAIN", "", kReal, -18, 18, 0, Format("%.2f")),
    ROW(kEQBand7Gain, "EQ BAND 7 GAIN", "", kReal, -18, 18, 0, Format("%.2f")),
    ROW(kEQBand8Gain, "EQ BAND 8 GAIN", "", kReal, -18, 18, 0, Format("%.2f")),
    ROW(kEQBand9Gain, "EQ BAND 9 GAIN", "", kReal, -18, 18, 0, Format("%.2f")),
    ROW(kEQBand10Gain, "EQ BAND 10 GAIN", "", kReal, -18, 18, 0, Format("%.2f")),
    ROW(kSynthMaxVoices, "MAX VOICES", "", kInteger, 8, 8, 8, Format("%.0f")),
    ROW(kNoiseShapingAmount, "NOISE SHAPING AMOUNT", "", kReal, 0, 1, 0.5, Format("%.2f")),
    ROW(kAntiAliasingOffset, "ANTI-ALIASING OFFSET", "", kReal, 0, 4800, 1000, Format("%.0f")),
    ROW(kHighQualityAntiAliasing, "HQ ANTI-ALIASING", "", kBoolean, 0, 1, 1, Items(kOffOn)),
    ROW(kSynthMacro, "SYNTH MACRO", "", kReal, 0, 1, 0, Format("%.2f")),
    ROW(kSynthUnisonoMode, "UNISONO MODE", "", kInteger, 0, 8, 0, Items(kUnisonoModes)),
    ROW(kDetune, "DETUNE", "", kReal, 0, 1, 0, Format("%.2f")),
    ROW(kSpread, "SPREAD", "", kReal, 0, 12, 7, Format("%.2f")),
    ROW(kOscPhase, "OSC PHASE", "", kReal, -1, 1, 0, Format("%.2f")),
    ROW(kKeySync, "KEY SYNC", "", kInteger, 0, 3, 3, Items("RANDOM;SOFT;MEDIUM;STRONG")),
    ROW(kPanWidth, "PAN WIDTH", "", kReal, -1, 1, 0, Format("%.2f")),
    ROW(kOctaveOffset, "OCTAVE OFFSET", "", kInteger, 0, 4, 1, Items("-2;-1;0;1;2")),
    ROW(kOsc1Pitch, "OSC 1 PITCH", "", kReal, -25, 25, 0, Format("%.2f")),
    ROW(kOsc1Shape, "OSC 1 SHAPE", "", kInteger, 0, 18, 0, Items(kOscillatorShapes)),
    ROW(kOsc2Pitch, "OSC 2 PITCH", "", kReal, -25, 25, 0, Format("%.2f")),
    ROW(kOsc2Shape, "OSC 2 SHAPE", "", kInteger, 0, 18, 0, Items(kOscillatorShapes)),
    ROW(kOscSync, "OSC SYNC", "", kBoolean, 0, 1, 0, Items(kOffOn)),
    ROW(kOscRingMod, "OSC RING MODULATION", "", kInteger, 0, 2, 0, Items("X-FADE;RING-MIX A;RING-MIX B")),
    ROW(kOscBalance, "OSC BALANCE", "", kReal, -1, 1, -1, Format("%.2f")),
    ROW(kSynthDistortionType, "DISTORTION TYPE", "", kInteger, 0, 7, 0, Items(kDistortionTypes)),
    ROW(kFilterDistortion, "FILTER DISTORTION", "", kReal, 0, 4, 0, Format("%.2f")),
    ROW(kFilterType, "CUTOFF FLTR TYPE", "", kInteger, 0, 3, 1,
        Items("LPF 1-POLE;LPF 2-POLE;LPF 3-POLE;LPF 4-POLE")),
    ROW(kFilterResonance, "FILTER RESONANCE", "", kReal, 0, 1, 0, Format("%.2f")),
    ROW(kFilterKeytrack, "FILTER KEYTRACK", "", kReal, -1, 1, 0, Format("%.2f")),
    ROW(kAmpLevel, "AMP LEVEL", "", kReal, F(0.01), 2, F(1.005), Format("%.2f")),
    ROW(kAmpVelocity, "AMP VELOCITY", "", kReal, 0, 1, 0, Format("%.2f")),
    ROW(kSynthAmpVelCurve, "AMP VEL CURVE", "", kInteger, 0, 2, 1, Items(kVelocityCurves)),
    ROW(kSynthAmpShape, "AMP SHAPE", "", kInteger, 0, 1, 1, Items(kEnvelopeShapes)),
    ROW(kAmpAttack, "AMP ATTACK", "ms", kReal, 0, 5000, 9, Format("%.2f")),
    ROW(kAmpDecay, "AMP DECAY", "ms", kReal, 0, 5000, 10, Format("%.2f")),
    ROW(kAmpSustain, "AMP SUSTAIN", "", kReal, 0, 1, 1, Format("%.2f")),
    ROW(kAmpRelease, "AMP RELEASE", "ms", kReal, 0, 5000, F(307.7), Format("%.2f")),
    ROW(kSynthOsc1PitchVelAmount, "OSC 1 VEL AMOUNT", "", kReal, -24, 24, 0, Format("%.2f")),
    ROW(kSynthOsc1PitchVelCurve, "OSC 1 VEL CURVE", "", kInteger, 0, 2, 1, Items(kVelocityCurves)),
    ROW(kSynthOsc2PitchVelAmount, "OSC 2 VEL AMOUNT", "", kReal, -24, 24, 0, Format("%.2f")),
    ROW(kSynthOsc2PitchVelCurve, "OSC 2 VEL CURVE", "", kInteger, 0, 2, 1, Items(kVelocityCurves)),
    ROW(kMod1Type, "MOD1 TYPE", "", kInteger, 0, 6, 1, Items(kPitchModulatorTypes)),
    ROW(kMod1VelAmount, "MOD1 VEL AMOUNT", "", kReal, 0, 1, 0, Format("%.2f")),
    ROW(kMod1VelCurve, "MOD1 VEL CURVE", "", kInteger, 0, 2, 1, Items(kVelocityCurves)),
    ROW(kMod1LFOMonoRateRange, "MOD1 LFO MONO RATE RANGE", "", kInteger, 0, 1, 0, Items(kRateRanges)),
    ROW(kLFO1MonoRate, "MOD1 LFO MONO RATE", "Hz", kReal, F(0.01), 20, 2, Format("%.2f")),
    ROW(kMod1LFOMonoPhaseReset, "MOD1 LFO MONO PHASE RESET", "", kBoolean, 0, 1, 0, Items(kOffOn)),
    ROW(kLFO1MonoAmount, "MOD1 LFO MONO AMOUNT", "", kReal, -60, 60, 0, Format("%.2f")),
    ROW(kLFO1MonoAudioRate, "MOD1 LFO MONO RATE AUDIO", "Hz", kReal, 50, 2000, 100, Format("%.2f")),
    ROW(kMod1LFOPolyRateRange, "MOD1 LFO POLY RATE RANGE", "", kInteger, 0, 1, 0, Items(kRateRanges)),
    ROW(kLFO1PolyRate, "MOD1 LFO POLY RATE", "Hz", kReal, F(0.01), 20, F(6.66), Format("%.2f")),
    ROW(kMod1LFOPolyFadeIn, "MOD1 LFO POLY FADE-IN", "ms", kReal, 0, 5000, 0, Format("%.2f")),
    ROW(kLFO1PolyAmount, "MOD1 LFO POLY AMOUNT", "", kReal, -60, 60, 0, Format("%.2f")),
    ROW(kLFO1PolyAudioRate, "MOD1 LFO POLY RATE AUDIO", "Hz", kReal, 50, 2000, 100, Format("%.2f")),
    ROW(kLFO1FMRatioMode, "MOD1 FM RATIO MODE", "", kInteger, 0, 1, 0, Items(kRatioModes)),
    ROW(kLFO1FMRatioDecimal, "MOD1 FM RATIO DECIMAL", "", kReal, 0, 4, F(0.995),
        OffAtOrBelow(0.03125, "%.5f", "0.03125"), kCappedFMRatio),
    ROW(kLFO1FMRatioRational, "MOD1 FM RATIO RATIONAL", "", kInteger, 0, 29, 17, Items(kFMRatios)),
    ROW(kLFO1FMIndex, "MOD1 FM INDEX", "", kReal, 0, 8, F(0.08), Format("%.2f")),
    ROW(kMod1FMVelAmount, "MOD1 FM VEL AMOUNT", "", kReal, -1, 1, 0, Format("%.2f")),
    ROW(kMod1FMVelCurve, "MOD1 FM VEL CURVE", "", kInteger, 0, 2, 1, Items(kVelocityCurves)),
    ROW(kMod1ADEnvShape, "MOD1 AD-ENV SHAPE", "", kInteger, 0, 1, 1, Items(kEnvelopeShapes)),
    ROW(kMod1ADEnvAttack, "MOD1 AD-ENV ATTACK", "ms", kReal, 0, 5000, 250, Format("%.2f")),
    ROW(kMod1ADEnvDecay, "MOD1 AD-ENV DECAY", "ms", kReal, 0, 5000, 250, Format("%.2f")),
    ROW(kAD1Amount, "MOD1 AD-ENV AMOUNT", "", kReal, -60, 60, 0, Format("%.2f")),
    ROW(kMod1EnvFAttack, "MOD1 ENV-F ATTACK", "ms", kReal, 0, 5000, 250, Format("%.2f")),
    ROW(kMod1EnvFDecay, "MOD1 ENV-F DECAY", "ms", kReal, 0, 5000, 250, Format("%.2f")),
    ROW(kENVF1Amount, "MOD1 ENV-F AMOUNT", "", kReal, -108, 108, 0, Format("%.2f")),
    ROW(kMod1ZeroXAttack, "MOD1 ZERO-X ATTACK", "ms", kReal, 0, 5000, 250, Format("%.2f")),
    ROW(kMod1ZeroXDecay, "MOD1 ZERO-X DECAY", "ms", kReal, 0, 5000, 250, Format("%.2f")),
    ROW(kPTRCK1Amount, "MOD1 ZERO-X AMOUNT", "", kReal, -108, 108, 0, Format("%.2f")),
    ROW(kMod2Type, "MOD2 TYPE", "", kInteger, 0, 6, 2, Items(kPitchModulatorTypes)),
    ROW(kMod2VelAmount, "MOD2 VEL AMOUNT", "", kReal, 0, 1, 0, Format("%.2f")),
    ROW(kMod2VelCurve, "MOD2 VEL CURVE", "", kInteger, 0, 2, 1, Items(kVelocityCurves)),
    ROW(kMod2LFOMonoRateRange, "MOD2 LFO MONO RATE RANGE", "", kInteger, 0, 1, 0, Items(kRateRanges)),
    ROW(kLFO2MonoRate, "MOD2 LFO MONO RATE", "Hz", kReal, F(0.01), 20, 2, Format("%.2f")),
    ROW(kMod2LFOMonoPhaseReset, "MOD2 LFO MONO PHASE RESET", "", kBoolean, 0, 1, 0, Items(kOffOn)),
    ROW(kLFO2MonoAmount, "MOD2 LFO MONO AMOUNT", "", kReal, -60, 60, 0, Format("%.2f")),
    ROW(kLFO2MonoAudioRate, "MOD2 LFO MONO RATE AUDIO", "Hz", kReal, 50, 2000, 100, Format("%.2f")),
    ROW(kMod2LFOPolyRateRange, "MOD2 LFO POLY RATE RANGE", "", kInteger, 0, 1, 0, Items(kRateRanges)),
    ROW(kLFO2PolyRate, "MOD2 LFO POLY RATE", "Hz", kReal, F(0.01), 20, 2, Format("%.2f")),
    ROW(kMod2LFOPolyFadeIn, "MOD2 LFO POLY FADE-IN", "ms", kReal, 0, 5000, 0, Format("%.2f")),
    ROW(kLFO2PolyAmount, "MOD2 LFO POLY AMOUNT", "", kReal, -60, 60, 0, Format("%.2f")),
    ROW(kLFO2PolyAudioRate, "MOD2 LFO POLY RATE AUDIO", "Hz", kReal, 50, 2000, 100, Format("%.2f")),
    ROW(kLFO2FMRatioMode, "MOD2 FM RATIO MODE", "", kInteger, 0, 1, 0, Items(kRatioModes)),
    ROW(kLFO2FMRatioDecimal, "MOD2 FM RATIO DECIMAL", "", kReal, 0, 4, 1.005,
        OffAtOrBelow(0.03125, "%.5f", "0.03125"), kCappedFMRatio),
    ROW(kLFO2FMRatioRational, "MOD2 FM RATIO RATIONAL", "", kInteger, 0, 29, 7, Items(kFMRatios)),
    ROW(kLFO2FMIndex, "MOD2 FM INDEX", "", kReal, 0, 8, F(0.08), Format("%.2f")),
    ROW(kMod2FMVelAmount, "MOD2 FM VEL AMOUNT", "", kReal, -1, 1, 0, Format("%.2f")),
    ROW(kMod2FMVelCurve, "MOD2 FM VEL CURVE", "", kInteger, 0, 2, 1, Items(kVelocityCurves)),
    ROW(kMod2ADEnvShape, "MOD2 AD-ENV SHAPE", "", kInteger, 0, 1, 1, Items(kEnvelopeShapes)),
    ROW(kMod2ADEnvAttack, "MOD2 AD-ENV ATTACK", "ms", kReal, 0, 5000, 250, Format("%.2f")),
    ROW(kMod2ADEnvDecay, "MOD2 AD-ENV DECAY", "ms", kReal, 0, 5000, 250, Format("%.2f")),
    ROW(kAD2Amount, "MOD2 AD-ENV AMOUNT", "", kReal, -60, 60, 0, Format("%.2f")),
    ROW(kMod2EnvFAttack, "MOD2 ENV-F ATTACK", "ms", kReal, 0, 5000, 250, Format("%.2f")),
    ROW(kMod2EnvFDecay, "MOD2 ENV-F DECAY", "ms", kReal, 0, 5000, 250, Format("%.2f")),
    ROW(kENVF2Amount, "MOD2 ENV-F AMOUNT", "", kReal, -108, 108, 0, Format("%.2f")),
    ROW(kMod2ZeroXAttack, "MOD2 ZERO-X ATTACK", "ms", kReal, 0, 5000, 250, Format("%.2f")),
    ROW(kMod2ZeroXDecay, "MOD2 ZERO-X DECAY", "ms", kReal, 0, 5000, 250, Format("%.2f")),
    ROW(kPTRCK2Amount, "MOD2 ZERO-X AMOUNT", "", kReal, -108, 108, 0, Format("%.2f")),
    ROW(kSynthCutoffVelAmount, "CUTOFF VEL AMOUNT", "", kReal, -1, 1, 0, Format("%.2f")),
    ROW(kSynthCutoffVelCurve, "CUTOFF VEL CURVE", "", kInteger, 0, 2, 1, Items(kVelocityCurves)),
    ROW(kMod3Type, "MOD3 TYPE", "", kInteger, 0, 5, 5, Items(kFilterModulatorTypes)),
    ROW(kMod3VelAmount, "MOD3 VEL AMOUNT", "", kReal, 0, 1, 0, Format("%.2f")),
    ROW(kMod3VelCurve, "MOD3 VEL CURVE", "", kInteger, 0, 2, 1, Items(kVelocityCurves)),
    ROW(kLFO3MonoRate, "MOD3 LFO MONO RATE", "Hz", kReal, F(0.01), 20, 2, Format("%.2f")),
    ROW(kMod3LFOMonoPhaseReset, "MOD3 LFO MONO PHASE RESET", "", kBoolean, 0, 1, 0, Items(kOffOn)),
    ROW(kLFO3MonoAmount, "MOD3 LFO MONO AMOUNT", "", kReal, -60, 60, 0, Format("%.2f")),
    ROW(kLFO3PolyRate, "MOD3 LFO POLY RATE", "Hz", kReal, F(0.01), 20, 2, Format("%.2f")),
    ROW(kMod3LFOPolyFadeIn, "MOD3 LFO POLY FADE-IN", "ms", kReal, 0, 5000, 0, Format("%.2f")),
    ROW(kLFO3PolyAmount, "MOD3 LFO POLY AMOUNT", "", kReal, -60, 60, 0, Format("%.2f")),
    ROW(kMod3ADEnvShape, "MOD3 AD-ENV SHAPE", "", kInteger, 0, 1, 1, Items(kEnvelopeShapes)),
    ROW(kMod3ADEnvAttack, "MOD3 AD-ENV ATTACK", "ms", kReal, 0, 5000, 250, Format("%.2f")),
    ROW(kMod3ADEnvDecay, "MOD3 AD-ENV DECAY", "ms", kReal, 0, 5000, 250, Format("%.2f")),
    ROW(kAD3Amount, "MOD3 AD-ENV AMOUNT", "", kReal, -108, 108, 0, Format("%.2f")),
    ROW(kMod3EnvFAttack, "MOD3 ENV-F ATTACK", "ms", kReal, 0, 5000, 250, Format("%.2f")),
    ROW(kMod3EnvFDecay, "MOD3 ENV-F DECAY", "ms", kReal, 0, 5000, 250, Format("%.2f")),
    ROW(kENVF3Amount, "MOD3 ENV-F AMOUNT", "", kReal, -108, 108, 0, Format("%.2f")),
    ROW(kMod3ZeroXAttack, "MOD3 ZERO-X ATTACK", "ms", kReal, 0, 5000, 250, Format("%.2f")),
    ROW(kMod3ZeroXDecay, "MOD3 ZERO-X DECAY", "ms", kReal, 0, 5000, 250, Format("%.2f")),
    ROW(kPTRCK3Amount, "MOD3 ZERO-X AMOUNT", "", kReal, -108, 108, 0, Format("%.2f")),
    ROW(kMod4Type, "MOD4 TYPE", "", kInteger, 0, 5, 5, Items(kFilterModulatorTypes)),
    ROW(kMod4VelAmount, "MOD4 VEL AMOUNT", "", kReal, 0, 1, 0, Format("%.2f")),
    ROW(kMod4VelCurve, "MOD4 VEL CURVE", "", kInteger, 0, 2, 1, Items(kVelocityCurves)),
    ROW(kLFO4MonoRate, "MOD4 LFO MONO RATE", "Hz", kReal, F(0.01), 20, 2, Format("%.2f")),
    ROW(kMod4LFOMonoPhaseReset, "MOD4 LFO MONO PHASE RESET", "", kBoolean, 0, 1, 0, Items(kOffOn)),
    ROW(kLFO4MonoAmount, "MOD4 LFO MONO AMOUNT", "", kReal, -60, 60, 0, Format("%.2f")),
    ROW(kLFO4PolyRate, "MOD4 LFO POLY RATE", "Hz", kReal, F(0.01), 20, 2, Format("%.2f")),
    ROW(kMod4LFOPolyFadeIn, "MOD4 LFO POLY FADE-IN", "ms", kReal, 0, 5000, 0, Format("%.2f")),
    ROW(kLFO4PolyAmount, "MOD4 LFO POLY AMOUNT", "", kReal, -60, 60, 0, Format("%.2f")),
    ROW(kMod4ADEnvShape, "MOD4 AD-ENV SHAPE", "", kInteger, 0, 1, 0, Items(kEnvelopeShapes)),
    ROW(kMod4ADEnvAttack, "MOD4 AD-ENV ATTACK", "ms", kReal, 0, 5000, F(233.83), Format("%.2f")),
    ROW(kMod4ADEnvDecay, "MOD4 AD-ENV DECAY", "ms", kReal, 0, 5000, F(4150.13), Format("%.2f")),
    ROW(kAD4Amount, "MOD4 AD-ENV AMOUNT", "", kReal, -108, 108, F(51.84), Format("%.2f")),
    ROW(kMod4EnvFAttack, "MOD4 ENV-F ATTACK", "ms", kReal, 0, 5000, 250, Format("%.2f")),
    ROW(kMod4EnvFDecay, "MOD4 ENV-F DECAY", "ms", kReal, 0, 5000, 250, Format("%.2f")),
    ROW(kENVF4Amount, "MOD4 ENV-F AMOUNT", "", kReal, -108, 108, 0, Format("%.2f")),
    ROW(kMod4ZeroXAttack, "MOD4 ZERO-X ATTACK", "ms", kReal, 0, 5000, 250, Format("%.2f")),
    ROW(kMod4ZeroXDecay, "MOD4 ZERO-X DECAY", "ms", kReal, 0, 5000, 250, Format("%.2f")),
    ROW(kPTRCK4Amount, "MOD4 ZERO-X AMOUNT", "", kReal, -108, 108, 0, Format("%.2f")),
    ROW(kSynthOscBlendVelAmount, "BLEND VEL AMOUNT", "", kReal, -1, 1, 0, Format("%.2f")),
    ROW(kSynthOscBlendVelCurve, "BLEND VEL CURVE", "", kInteger, 0, 2, 1, Items(kVelocityCurves)),
    ROW(kSynthDistortionVelAmount, "DISTORTION VEL AMOUNT", "", kReal, -1, 1, 0, Format("%.2f")),
    ROW(kSynthDistortionVelCurve, "DISTORTION VEL CURVE", "", kInteger, 0, 2, 1, Items(kVelocityCurves)),
    ROW(kMacro1Dest, "MACRO 1 DEST", "", kInteger, 0, 66, 5, Items(kMacroDestinations)),
    ROW(kMacro1Amt, "MACRO 1 AMOUNT", "", kReal, -1, 1, F(0.0083), Format("%.2f")),
    ROW(kMacro2Dest, "MACRO 2 DEST", "", kInteger, 0, 66, 0, Items(kMacroDestinations)),
    ROW(kMacro2Amt, "MACRO 2 AMOUNT", "", kReal, -1, 1, 0, Format("%.2f")),
    ROW(kMacro3Dest, "MACRO 3 DEST", "", kInteger, 0, 66, 50, Items(kMacroDestinations)),
    ROW(kMacro3Amt, "MACRO 3 AMOUNT", "", kReal, -1, 1, F(-0.05), Format("%.2f")),
    ROW(kMacro4Dest, "MACRO 4 DEST", "", kInteger, 0, 66, 0, Items(kMacroDestinations)),
    ROW(kMacro4Amt, "MACRO 4 AMOUNT", "", kReal, -1, 1, 0, Format("%.2f")),
    ROW(kSynthGateMode, "SYNTH GATE MODE", "", kBoolean, 0, 1, 0, Items(kOffOn), kLinear, kLocked),
    ROW(kDcSuppressionOnOff, "DC SUPPRESSION", "", kBoolean, 0, 1, 0, Items(kOffOn)),
    ROW(kVocoderCompOnOff, "VOCODER COMP", "", kBoolean, 0, 1, 0, Items(kOffOn)),
    ROW(kVocoderCompPreset, "VOCODOER COMP PRESET", "", kInteger, 0, 2, 0,
        Items("Lots;Even More;NO KIDDING")),
    ROW(kPitchQMorphRate, "PITCH QUANTIZER MORPH RATE", "Hz", kReal, 0.25, 8, 0.9475, Format("%.2f")),
    ROW(kAuxInputLevel, "AUX INPUT LEVEL", "dB", kReal, -24, 24, 0, Format("%.2f")),
};
#undef ROW

// The table is indexed directly by parameter number, so a row in the wrong place would give a
// parameter another one's range and name. If rows 3 and 4 were swapped, kRows[3].index would be 4
// and the function would return false.
constexpr bool RowsInIndexOrder() {
  for (int i = 0; i < kNumParams; ++i) {
    if (kRows[i].index != i) return false;
  }
  return true;
}
// Stops the build when a row is out of order, or when one is missing in the middle, since the rows
// after the gap then sit one place too early. Only the index is compared; item counts, ranges and
// defaults have to be kept consistent by hand.
static_assert(RowsInIndexOrder());

// Makes a new converter at each call and hands it out as a raw pointer, which BuildParamInfos
// passes straight to the description it is constructing. No converter is shared between two
// descriptions.
Wexel::DataModel::Objects::IParamValueToText* CreateValueToText(const ParamText& text) {
  using namespace Wexel::DataModel::Objects;
  switch (text.kind) {
    case EValueText::kItems:
      // The value is the position in the list, not the number that the item spells: the octave
      // offset's default of 1 is shown as "-1", the second of its five items.
      return new CEnumToText(text.text, 0);
    case EValueText::kOffAtOrAbove:
      // The ceiling and the threshold converters take the same arguments in the same order, so
      // only the class chosen here decides on which side of the limit the off text applies.
      return new CParamValueToTextWithOffCeiling(text.limit, text.text, text.offText, false, "{value}");
    case EValueText::kOffAtOrBelow:
      return new CParamValueToTextWithOffThreshold(text.limit, text.text, text.offText, false, "{value}");
    // Leaves the switch for the return below it, which is also where a kind without a case of its
    // own would end up, so a converter is created in every case.
    case EValueText::kFormat:
      break;
  }
  return new CParamValueToText(text.text, false, "{value}");
}

// Only rows with a curve or a cap get a mapper object. Like the converters, it is new at each call
// and goes directly into the description under construction.
Wexel::DataModel::Objects::IParamPositionMapper* CreatePositionMapper(const ParamRow& row) {
  using namespace Qoravel::Utils::WexelUtils;
  switch (row.mapping) {
    case kCutoffCurve:
      // The curve gets the limits of the row, 20 and 22050 for the cutoff, so the table stays the
      // one place where that range is written.
      return CreateCutoffPositionMapper(row.min, row.max);
    case kCappedFMRatio:
      // The ratio control never goes below 1/32.
      return new QorCappedPositionMapper(static_cast<float>(row.min), static_cast<float>(row.max), 0.03125f,
                                         static_cast<float>(row.max));
    // Linear rows fall through to the null return, so their descriptions are constructed without a
    // mapper. A null here is a normal result and not a sign of failure.
    case kLinear:
      break;
  }
  return nullptr;
}

// The two "locked" metadata sets: on (never changed by a state read) and off.
struct LockedMetadata {
  Wexel::DataModel::Objects::CMetadaBuilder on;
  Wexel::DataModel::Objects::CMetadaBuilder off;
  LockedMetadata() {
    // Both sets carry the locked entry. The set for ordinary rows adds it with a default of 0
    // instead of leaving it out, so the two differ in the value and not in whether the entry
    // exists.
    on.AddLockedParam();
    off.AddLockedParamWithDefault(0);
  }
};

const LockedMetadata& GetLockedMetadata() {
  // Constructed on the first call, with other threads waiting until it is ready. The parameter
  // tables call this function while they are being built, so this object is complete before them
  // and, as statics are destroyed in reverse order, outlives them at exit. Their rows can thus
  // keep using its sets.
  static const LockedMetadata metadata;
  return metadata;
}

// The first count descriptions in index order, each with its converter and its mapper. The
// table is read-only and built while a process's first instance waits: its rows hold the
// process's two "locked" sets themselves, and every copy of a row clones its own.
std::vector<CParamInfo> BuildParamInfos(int count) {
  // The count must lie between 0 and kNumParams, because the loop reads kRows without a further
  // check. A smaller count gives the first rows only, which is how the input table is made.
  const LockedMetadata& metadata = GetLockedMetadata();
  std::vector<CParamInfo> rows;
  // Reserving the full size keeps the vector from growing during the loop. Growth could copy the
  // descriptions already made, and each copy would clone its metadata.
  rows.reserve(std::size_t(count));
  for (int i = 0; i < count; ++i) {
    const ParamRow& row = kRows[i];
    // The description is constructed in place inside the vector, with the converter and the mapper
    // created as arguments, so there is no temporary description to copy. The returned reference
    // is used only within this pass of the loop.
    CParamInfo& info = rows.emplace_back(row.type, row.min, row.max, row.defaultValue, row.name, row.unit,
                                         row.key, CreateValueToText(row.text), CreatePositionMapper(row));
    // Output gain, the mute and solo switches, vocoder stereo and the synth gate mode are the
    // locked rows and get the "on" set; the others get the "off" set. This is a separate step
    // after construction because the constructor call above takes no metadata.
    info.AttachMetadataFactory(row.locked ? metadata.on.GetFactory() : metadata.off.GetFactory(), 0);
  }
  return rows;
}

// Descriptions made once, shown as the interface's vector without another copy of each.
class ParamInfoRows : public ParamInfoVector {
 public:
  // Takes the vector by value and moves it in, so the descriptions themselves are handed over and
  // not copied. Passing a named vector without std::move would copy each of them first.
  explicit ParamInfoRows(std::vector<CParamInfo> rows) : m_rows(std::move(rows)) {}
  std::int32_t GetCount() const override { return std::int32_t(m_rows.size()); }
  // The index is not checked: it must be from 0 to GetCount() - 1, and a negative one would become
  // a huge position after the cast. The reference stays valid as long as this object, since no
  // method here changes the rows.
  const Wexel::DataModel::IConstParamInfo& GetAt(int index) const override {
    return m_rows[std::size_t(index)];
  }

 private:
  std::vector<CParamInfo> m_rows;
};

}  // namespace

// Gives the constant row itself, with its text, mapping and locked fields, and without building
// any description. The index must be from 0 to kNumParams - 1, as it is not checked.
const ParamRow& GetParamRow(int index) { return kRows[index]; }

const Wexel::Runtime::IClonableNamedObjectsFactory* GetUnlockedMetadata() {
  // The very set that the unlocked rows are built with. It belongs to the shared static, so the
  // pointer can be kept while the program runs.
  return GetLockedMetadata().off.GetFactory();
}

const ParamInfoVector& GetAllParamInfos() {
  // All the work happens on the first call; later calls only return the same object, so references
  // to its rows can be kept. The first call allocates for each parameter, which makes it unsuited
  // to a processing thread. The macro offsets read their ranges and types through this table when
  // they are constructed.
  static const ParamInfoRows table(BuildParamInfos(kNumParams));
  return table;
}

const ParamInfoVector& GetInputParamInfos() {
  // A second, independent set of descriptions for the first kNumInputParams rows. A given index
  // has the same contents in both tables but is a different object, so rows should be compared by
  // index or key and not by address. Moving a row across that boundary in the table changes which
  // parameters count as inputs.
  static const ParamInfoRows inputs(BuildParamInfos(kNumInputParams));
  return inputs;
}

}  // namespace SOLVARAVOCODER
