// The parameter table row by row against values written out independently, with the
// display texts of each row's minimum, default and maximum.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "datamodel/CaptureObject.h"
#include "product/filter/ParamTable.h"

using namespace SOLVARAVOCODER;
using Wexel::DataModel::IConstParamInfo;

namespace {

// One parameter as the table has to report it. Numbers are compared exactly and texts by content.
// The three texts sample the row's formatter at its minimum, default and maximum only; limits that
// lie between those points, such as where a cutoff turns into OFF, are checked in the last test.
struct ExpectedRow {
  // Used to fetch the row, so the entries find their parameter by this number and not by their
  // place in the list. It also has to match the index stored in the row data itself.
  int index;
  // Compared with the parameter's comment, not with its name: the table carries the identifier
  // there, while GetName returns the label in capitals.
  const char* key;
  const char* name;
  const char* unit;
  // As the rows below use it, 0 is an on/off value, 1 a whole-number or named choice, and 2 a
  // continuous value. The texts do not decide it: row 36 reads OFF and ON like a switch, yet has
  // type 1.
  int type;
  // Kept as double, so a float literal is widened without changing. 0.01f becomes about
  // 0.0099999998, which is not equal to the double 0.01, so with exact comparison the suffix on a
  // number here is part of the expected value.
  double min;
  double max;
  // Lies between min and max, ends included: row 3 defaults to its top, row 72 to its bottom, and
  // row 54 has 8 for all three. Single and double precision both occur, for instance 0.995f in row
  // 104 and 1.005 in the matching row 133.
  double defaultValue;
  // Need not be the minimum written as a number. Row 65 stores 0 and shows -2, row 104 stores 0
  // and shows 0.03125, and choice rows show the name of their first option.
  const char* minText;
  // Rounded for display, so it can differ from the stored default: 0.187f reads 0.19 and 0.9475
  // reads 0.95. Row 78 holds 1.005f, which as a float is slightly below 1.005 and therefore reads
  // 1.00. The number of decimals depends on the row: none for row 1, five for the decimal FM
  // ratios.
  const char* defaultText;
  // Row 8 is the one to watch when a range changes: its maximum of 22050 shows OFF, not a
  // frequency. For choice rows this is the last option, so a changed option list usually needs
  // both max and this text updated.
  const char* maxText;
};

// Values with an "f" suffix are stored in single precision.
const ExpectedRow kExpected[] = {
    {0, "kOutputGain", "OUTPUT GAIN", "dB", 2, -18.0, 18.0, -6.0, "-18.00", "-6.00", "18.00"},
    {1, "kGlideTime", "GLIDE TIME", "ms", 2, 0.0, 2000.0, 0.0, "0", "0", "2000"},
    {2, "kMixVoiceLevel", "MIX VOICE LEVEL", "", 2, 0.0, 1.0, 0.0, "0.00", "0.00", "1.00"},
    {3, "kMixVocoderLevel", "MIX VOCODER LEVEL", "", 2, 0.0, 1.0, 1.0, "0.00", "1.00", "1.00"},
    {4, "kCarrierMixLevel", "MIX CARRIER LEVEL", "", 2, 0.0, 1.0, 0.0, "0.00", "0.00", "1.00"},
    {5, "kChorusAmount", "CHORUS AMOUNT", "", 2, 0.0, 1.0, 0.02f, "0.00", "0.02", "1.00"},
    {6, "kAlgorithm", "VOCODER ALGORITHM", "", 1, 0.0, 3.0, 3.0, "LIVE TIGHT", "SPCH DETAILED",
     "SPCH DETAILED"},
    {7, "kFormantShift", "FORMANT SHIFT", "", 2, -12.0, 12.0, 0.0, "-12.00", "0.00", "12.00"},
    {8, "kFilterCutoffFreq", "FILTER CUTOFF FREQ", "Hz", 2, 20.0, 22050.0, 22050.0, "20.00", "OFF", "OFF"},
    {9, "kKeyboardMode", "KEYBOARD MODE", "", 1, 0.0, 1.0, 0.0, "GUI", "GUI", "MIDI"},
    {10, "kInputLevel", "INPUT LEVEL", "dB", 2, -24.0, 24.0, 0.0, "-24.00", "0.00", "24.00"},
    {11, "kTuning", "TUNING", "Hz", 2, 400.0, 500.0, 440.0, "400.00", "440.00", "500.00"},
    {12, "kMonoLegatoMode", "MONO LEGATO MODE", "", 0, 0.0, 1.0, 1.0, "OFF", "ON", "ON"},
    {13, "kPitchBendRange", "PITCH BEND RANGE", "", 2, 0.0, 24.0, 2.0, "0.00", "2.00", "24.00"},
    {14, "kUseSynth", "SYNTH ON", "", 0, 0.0, 1.0, 1.0, "OFF", "ON", "ON"},
    {15, "kVocoderOnOff", "VOCODER ON", "", 0, 0.0, 1.0, 1.0, "OFF", "ON", "ON"},
    {16, "kPitchQOnOff", "PITCH-Q ON", "", 0, 0.0, 1.0, 0.0, "OFF", "OFF", "ON"},
    {17, "kMixVoiceMute", "MIX VOICE MUTE", "", 0, 0.0, 1.0, 0.0, "OFF", "OFF", "ON"},
    {18, "kMixVoiceSolo", "MIX VOICE SOLO", "", 0, 0.0, 1.0, 0.0, "OFF", "OFF", "ON"},
    {19, "kMixVocoderMute", "MIX VOCODER MUTE", "", 0, 0.0, 1.0, 0.0, "OFF", "OFF", "ON"},
    {20, "kMixVocoderSolo", "MIX VOCODER SOLO", "", 0, 0.0, 1.0, 0.0, "OFF", "OFF", "ON"},
    {21, "kMixCarrierMute", "MIX CARRIER MUTE", "", 0, 0.0, 1.0, 0.0, "OFF", "OFF", "ON"},
    {22, "kMixCarrierSolo", "MIX CARRIER SOLO", "", 0, 0.0, 1.0, 0.0, "OFF", "OFF", "ON"},
    {23, "kReverbOn", "REVERB ON", "", 0, 0.0, 1.0, 0.0, "OFF", "OFF", "ON"},
    {24, "kReverbMix", "REVERB MIX", "", 2, 0.0, 1.0, 0.36f, "0.00", "0.36", "1.00"},
    {25, "kReverbSize", "REVERB SIZE", "", 2, 0.0, 1.0, 0.83f, "0.00", "0.83", "1.00"},
    {26, "kReverbDamping", "REVERB DAMPING", "", 2, 0.0, 1.0, 0.79f, "0.00", "0.79", "1.00"},
    {27, "kMixChorusOn", "CHORUS ON", "", 0, 0.0, 1.0, 1.0, "OFF", "ON", "ON"},
    {28, "kChorusRate", "CHORUS RATE", "", 2, 0.0, 16.0, 0.187f, "0.00", "0.19", "16.00"},
    {29, "kFreezeOnOff", "FREEZE ON", "", 0, 0.0, 1.0, 0.0, "OFF", "OFF", "ON"},
    {30, "kFreezeA", "FREEZE", "", 0, 0.0, 1.0, 0.0, "OFF", "OFF", "ON"},
    {31, "kVoicePitchMode", "PITCH-Q MODE", "", 1, 0.0, 4.0, 4.0, "QUANTIZE", "POLYFORCE", "POLYFORCE"},
    {32, "kPitchQAttack", "PITCH-Q ATTACK", "ms", 2, 0.0, 5000.0, 0.0, "0.00", "0.00", "5000.00"},
    {33, "kPitchQRelease", "PITCH-Q RELEASE", "ms", 2, 0.0, 5000.0, 2243.84, "0.00", "2243.84", "5000.00"},
    {34, "kPitchQVelAmount", "PITCH-Q VEL AMOUNT", "", 2, 0.0, 1.0, 0.0, "0.00", "0.00", "1.00"},
    {35, "kFlipInputs", "FLIP INPUTS", "", 0, 0.0, 1.0, 0.0, "OFF", "OFF", "ON"},
    {36, "kVocoderStereo", "VOCODER STEREO", "", 1, 0.0, 1.0, 1.0, "OFF", "ON", "ON"},
    {37, "kHFPassThrough", "HF PASS-THROUGH", "", 2, 0.0, 2.0, 0.0, "0.00", "0.00", "2.00"},
    {38, "kUnvoicedBypass", "UNVOICED LEVEL", "", 2, 0.0, 2.0, 0.0, "0.00", "0.00", "2.00"},
    {39, "kVocoderDrive", "VOCODER DRIVE", "", 2, 0.0, 6.0, 2.0, "0.00", "2.00", "6.00"},
    {40, "kExpansion", "EXPANSION", "", 2, 0.0, 1.0, 0.33, "0.00", "0.33", "1.00"},
    {41, "kVocoderTracesTime", "TRACES TIME", "", 2, 0.0, 1.0, 0.0, "0.00", "0.00", "1.00"},
    {42, "kVocoderTracesTone", "TRACES TONE", "", 2, -1.0, 1.0, 0.5, "-1.00", "0.50", "1.00"},
    {43, "kVocoderExpanderPrePost", "EXPANDER PRE/POST TRACES", "", 0, 0.0, 1.0, 1.0, "PRE TRACES",
     "POST TRACES", "POST TRACES"},
    {44, "kEQBand1Gain", "EQ BAND 1 GAIN", "", 2, -18.0, 18.0, 0.0, "-18.00", "0.00", "18.00"},
    {45, "kEQBand2Gain", "EQ BAND 2 GAIN", "", 2, -18.0, 18.0, 0.0, "-18.00", "0.00", "18.00"},
    {46, "kEQBand3Gain", "EQ BAND 3 GAIN", "", 2, -18.0, 18.0, 0.0, "-18.00", "0.00", "18.00"},
    {47, "kEQBand4Gain", "EQ BAND 4 GAIN", "", 2, -18.0, 18.0, 0.0, "-18.00", "0.00", "18.00"},
    {48, "kEQBand5Gain", "EQ BAND 5 GAIN", "", 2, -18.0, 18.0, 0.0, "-18.00", "0.00", "18.00"},
    {49, "kEQBand6Gain", "EQ BAND 6 GAIN", "", 2, -18.0, 18.0, 0.0, "-18.00", "0.00", "18.00"},
    {50, "kEQBand7Gain", "EQ BAND 7 GAIN", "", 2, -18.0, 18.0, 0.0, "-18.00", "0.00", "18.00"},
    {51, "kEQBand8Gain", "EQ BAND 8 GAIN", "", 2, -18.0, 18.0, 0.0, "-18.00", "0.00", "18.00"},
    {52, "kEQBand9Gain", "EQ BAND 9 GAIN", "", 2, -18.0, 18.0, 0.0, "-18.00", "0.00", "18.00"},
    {53, "kEQBand10Gain", "EQ BAND 10 GAIN", "", 2, -18.0, 18.0, 0.0, "-18.00", "0.00", "18.00"},
    {54, "kSynthMaxVoices", "MAX VOICES", "", 1, 8.0, 8.0, 8.0, "8", "8", "8"},
    {55, "kNoiseShapingAmount", "NOISE SHAPING AMOUNT", "", 2, 0.0, 1.0, 0.5, "0.00", "0.50", "1.00"},
    {56, "kAntiAliasingOffset", "ANTI-ALIASING OFFSET", "", 2, 0.0, 4800.0, 1000.0, "0", "1000", "4800"},
    {57, "kHighQualityAntiAliasing", "HQ ANTI-ALIASING", "", 0, 0.0, 1.0, 1.0, "OFF", "ON", "ON"},
    {58, "kSynthMacro", "SYNTH MACRO", "", 2, 0.0, 1.0, 0.0, "0.00", "0.00", "1.00"},
    {59, "kSynthUnisonoMode", "UNISONO MODE", "", 1, 0.0, 8.0, 0.0, "NONE", "NONE", "CLUSTER 8V"},
    {60, "kDetune", "DETUNE", "", 2, 0.0, 1.0, 0.0, "0.00", "0.00", "1.00"},
    {61, "kSpread", "SPREAD", "", 2, 0.0, 12.0, 7.0, "0.00", "7.00", "12.00"},
    {62, "kOscPhase", "OSC PHASE", "", 2, -1.0, 1.0, 0.0, "-1.00", "0.00", "1.00"},
    {63, "kKeySync", "KEY SYNC", "", 1, 0.0, 3.0, 3.0, "RANDOM", "STRONG", "STRONG"},
    {64, "kPanWidth", "PAN WIDTH", "", 2, -1.0, 1.0, 0.0, "-1.00", "0.00", "1.00"},
    {65, "kOctaveOffset", "OCTAVE OFFSET", "", 1, 0.0, 4.0, 1.0, "-2", "-1", "2"},
    {66, "kOsc1Pitch", "OSC 1 PITCH", "", 2, -25.0, 25.0, 0.0, "-25.00", "0.00", "25.00"},
    {67, "kOsc1Shape", "OSC 1 SHAPE", "", 1, 0.0, 18.0, 0.0, "SAWTOOTH", "SAWTOOTH", "OFF"},
    {68, "kOsc2Pitch", "OSC 2 PITCH", "", 2, -25.0, 25.0, 0.0, "-25.00", "0.00", "25.00"},
    {69, "kOsc2Shape", "OSC 2 SHAPE", "", 1, 0.0, 18.0, 0.0, "SAWTOOTH", "SAWTOOTH", "OFF"},
    {70, "kOscSync", "OSC SYNC", "", 0, 0.0, 1.0, 0.0, "OFF", "OFF", "ON"},
    {71, "kOscRingMod", "OSC RING MODULATION", "", 1, 0.0, 2.0, 0.0, "X-FADE", "X-FADE", "RING-MIX B"},
    {72, "kOscBalance", "OSC BALANCE", "", 2, -1.0, 1.0, -1.0, "-1.00", "-1.00", "1.00"},
    {73, "kSynthDistortionType", "DISTORTION TYPE", "", 1, 0.0, 7.0, 0.0, "NONE", "NONE", "HARD CLIP"},
    {74, "kFilterDistortion", "FILTER DISTORTION", "", 2, 0.0, 4.0, 0.0, "0.00", "0.00", "4.00"},
    {75, "kFilterType", "CUTOFF FLTR TYPE", "", 1, 0.0, 3.0, 1.0, "LPF 1-POLE", "LPF 2-POLE", "LPF 4-POLE"},
    {76, "kFilterResonance", "FILTER RESONANCE", "", 2, 0.0, 1.0, 0.0, "0.00", "0.00", "1.00"},
    {77, "kFilterKeytrack", "FILTER KEYTRACK", "", 2, -1.0, 1.0, 0.0, "-1.00", "0.00", "1.00"},
    {78, "kAmpLevel", "AMP LEVEL", "", 2, 0.01f, 2.0, 1.005f, "0.01", "1.00", "2.00"},
    {79, "kAmpVelocity", "AMP VELOCITY", "", 2, 0.0, 1.0, 0.0, "0.00", "0.00", "1.00"},
    {80, "kSynthAmpVelCurve", "AMP VEL CURVE", "", 1, 0.0, 2.0, 1.0, "EXP", "LIN", "LOG"},
    {81, "kSynthAmpShape", "AMP SHAPE", "", 1, 0.0, 1.0, 1.0, "LINEAR", "EXPONENTIAL", "EXPONENTIAL"},
    {82, "kAmpAttack", "AMP ATTACK", "ms", 2, 0.0, 5000.0, 9.0, "0.00", "9.00", "5000.00"},
    {83, "kAmpDecay", "AMP DECAY", "ms", 2, 0.0, 5000.0, 10.0, "0.00", "10.00", "5000.00"},
    {84, "kAmpSustain", "AMP SUSTAIN", "", 2, 0.0, 1.0, 1.0, "0.00", "1.00", "1.00"},
    {85, "kAmpRelease", "AMP RELEASE", "ms", 2, 0.0, 5000.0, 307.7f, "0.00", "307.70", "5000.00"},
    {86, "kSynthOsc1PitchVelAmount", "OSC 1 VEL AMOUNT", "", 2, -24.0, 24.0, 0.0, "-24.00", "0.00", "24.00"},
    {87, "kSynthOsc1PitchVelCurve", "OSC 1 VEL CURVE", "", 1, 0.0, 2.0, 1.0, "EXP", "LIN", "LOG"},
    {88, "kSynthOsc2PitchVelAmount", "OSC 2 VEL AMOUNT", "", 2, -24.0, 24.0, 0.0, "-24.00", "0.00", "24.00"},
    {89, "kSynthOsc2PitchVelCurve", "OSC 2 VEL CURVE", "", 1, 0.0, 2.0, 1.0, "EXP", "LIN", "LOG"},
    {90, "kMod1Type", "MOD1 TYPE", "", 1, 0.0, 6.0, 1.0, "LFO MONO", "LFO POLY", "NONE"},
    {91, "kMod1VelAmount", "MOD1 VEL AMOUNT", "", 2, 0.0, 1.0, 0.0, "0.00", "0.00", "1.00"},
    {92, "kMod1VelCurve", "MOD1 VEL CURVE", "", 1, 0.0, 2.0, 1.0, "EXP", "LIN", "LOG"},
    {93, "kMod1LFOMonoRateRange", "MOD1 LFO MONO RATE RANGE", "", 1, 0.0, 1.0, 0.0, "LOW", "LOW", "AUDIO"},
    {94, "kLFO1MonoRate", "MOD1 LFO MONO RATE", "Hz", 2, 0.01f, 20.0, 2.0, "0.01", "2.00", "20.00"},
    {95, "kMod1LFOMonoPhaseReset", "MOD1 LFO MONO PHASE RESET", "", 0, 0.0, 1.0, 0.0, "OFF", "OFF", "ON"},
    {96, "kLFO1MonoAmount", "MOD1 LFO MONO AMOUNT", "", 2, -60.0, 60.0, 0.0, "-60.00", "0.00", "60.00"},
    {97, "kLFO1MonoAudioRate", "MOD1 LFO MONO RATE AUDIO", "Hz", 2, 50.0, 2000.0, 100.0, "50.00", "100.00",
     "2000.00"},
    {98, "kMod1LFOPolyRateRange", "MOD1 LFO POLY RATE RANGE", "", 1, 0.0, 1.0, 0.0, "LOW", "LOW", "AUDIO"},
    {99, "kLFO1PolyRate", "MOD1 LFO POLY RATE", "Hz", 2, 0.01f, 20.0, 6.66f, "0.01", "6.66", "20.00"},
    {100, "kMod1LFOPolyFadeIn", "MOD1 LFO POLY FADE-IN", "ms", 2, 0.0, 5000.0, 0.0, "0.00", "0.00",
     "5000.00"},
    {101, "kLFO1PolyAmount", "MOD1 LFO POLY AMOUNT", "", 2, -60.0, 60.0, 0.0, "-60.00", "0.00", "60.00"},
    {102, "kLFO1PolyAudioRate", "MOD1 LFO POLY RATE AUDIO", "Hz", 2, 50.0, 2000.0, 100.0, "50.00", "100.00",
     "2000.00"},
    {103, "kLFO1FMRatioMode", "MOD1 FM RATIO MODE", "", 1, 0.0, 1.0, 0.0, "DECIMAL", "DECIMAL", "RATIONAL"},
    {104, "kLFO1FMRatioDecimal", "MOD1 FM RATIO DECIMAL", "", 2, 0.0, 4.0, 0.995f, "0.03125", "0.99500",
     "4.00000"},
    {105, "kLFO1FMRatioRational", "MOD1 FM RATIO RATIONAL", "", 1, 0.0, 29.0, 17.0, "/8", "x3/2", "x4"},
    {106, "kLFO1FMIndex", "MOD1 FM INDEX", "", 2, 0.0, 8.0, 0.08f, "0.00", "0.08", "8.00"},
    {107, "kMod1FMVelAmount", "MOD1 FM VEL AMOUNT", "", 2, -1.0, 1.0, 0.0, "-1.00", "0.00", "1.00"},
    {108, "kMod1FMVelCurve", "MOD1 FM VEL CURVE", "", 1, 0.0, 2.0, 1.0, "EXP", "LIN", "LOG"},
    {109, "kMod1ADEnvShape", "MOD1 AD-ENV SHAPE", "", 1, 0.0, 1.0, 1.0, "LINEAR", "EXPONENTIAL",
     "EXPONENTIAL"},
    {110, "kMod1ADEnvAttack", "MOD1 AD-ENV ATTACK", "ms", 2, 0.0, 5000.0, 250.0, "0.00", "250.00", "5000.00"},
    {111, "kMod1ADEnvDecay", "MOD1 AD-ENV DECAY", "ms", 2, 0.0, 5000.0, 250.0, "0.00", "250.00", "5000.00"},
    {112, "kAD1Amount", "MOD1 AD-ENV AMOUNT", "", 2, -60.0, 60.0, 0.0, "-60.00", "0.00", "60.00"},
    {113, "kMod1EnvFAttack", "MOD1 ENV-F ATTACK", "ms", 2, 0.0, 5000.0, 250.0, "0.00", "250.00", "5000.00"},
    {114, "kMod1EnvFDecay", "MOD1 ENV-F DECAY", "ms", 2, 0.0, 5000.0, 250.0, "0.00", "250.00", "5000.00"},
    {115, "kENVF1Amount", "MOD1 ENV-F AMOUNT", "", 2, -108.0, 108.0, 0.0, "-108.00", "0.00", "108.00"},
    {116, "kMod1ZeroXAttack", "MOD1 ZERO-X ATTACK", "ms", 2, 0.0, 5000.0, 250.0, "0.00", "250.00", "5000.00"},
    {117, "kMod1ZeroXDecay", "MOD1 ZERO-X DECAY", "ms", 2, 0.0, 5000.0, 250.0, "0.00", "250.00", "5000.00"},
    {118, "kPTRCK1Amount", "MOD1 ZERO-X AMOUNT", "", 2, -108.0, 108.0, 0.0, "-108.00", "0.00", "108.00"},
    {119, "kMod2Type", "MOD2 TYPE", "", 1, 0.0, 6.0, 2.0, "LFO MONO", "FM", "NONE"},
    {120, "kMod2VelAmount", "MOD2 VEL AMOUNT", "", 2, 0.0, 1.0, 0.0, "0.00", "0.00", "1.00"},
    {121, "kMod2VelCurve", "MOD2 VEL CURVE", "", 1, 0.0, 2.0, 1.0, "EXP", "LIN", "LOG"},
    {122, "kMod2LFOMonoRateRange", "MOD2 LFO MONO RATE RANGE", "", 1, 0.0, 1.0, 0.0, "LOW", "LOW", "AUDIO"},
    {123, "kLFO2MonoRate", "MOD2 LFO MONO RATE", "Hz", 2, 0.01f, 20.0, 2.0, "0.01", "2.00", "20.00"},
    {124, "kMod2LFOMonoPhaseReset", "MOD2 LFO MONO PHASE RESET", "", 0, 0.0, 1.0, 0.0, "OFF", "OFF", "ON"},
    {125, "kLFO2MonoAmount", "MOD2 LFO MONO AMOUNT", "", 2, -60.0, 60.0, 0.0, "-60.00", "0.00", "60.00"},
    {126, "kLFO2MonoAudioRate", "MOD2 LFO MONO RATE AUDIO", "Hz", 2, 50.0, 2000.0, 100.0, "50.00", "100.00",
     "2000.00"},
    {127, "kMod2LFOPolyRateRange", "MOD2 LFO POLY RATE RANGE", "", 1, 0.0, 1.0, 0.0, "LOW", "LOW", "AUDIO"},
    {128, "kLFO2PolyRate", "MOD2 LFO POLY RATE", "Hz", 2, 0.01f, 20.0, 2.0, "0.01", "2.00", "20.00"},
    {129, "kMod2LFOPolyFadeIn", "MOD2 LFO POLY FADE-IN", "ms", 2, 0.0, 5000.0, 0.0, "0.00", "0.00",
     "5000.00"},
    {130, "kLFO2PolyAmount", "MOD2 LFO POLY AMOUNT", "", 2, -60.0, 60.0, 0.0, "-60.00", "0.00", "60.00"},
    {131, "kLFO2PolyAudioRate", "MOD2 LFO POLY RATE AUDIO", "Hz", 2, 50.0, 2000.0, 100.0, "50.00", "100.00",
     "2000.00"},
    {132, "kLFO2FMRatioMode", "MOD2 FM RATIO MODE", "", 1, 0.0, 1.0, 0.0, "DECIMAL", "DECIMAL", "RATIONAL"},
    {133, "kLFO2FMRatioDecimal", "MOD2 FM RATIO DECIMAL", "", 2, 0.0, 4.0, 1.005, "0.03125", "1.00500",
     "4.00000"},
    {134, "kLFO2FMRatioRational", "MOD2 FM RATIO RATIONAL", "", 1, 0.0, 29.0, 7.0, "/8", "x1", "x4"},
    {135, "kLFO2FMIndex", "MOD2 FM INDEX", "", 2, 0.0, 8.0, 0.08f, "0.00", "0.08", "8.00"},
    {136, "kMod2FMVelAmount", "MOD2 FM VEL AMOUNT", "", 2, -1.0, 1.0, 0.0, "-1.00", "0.00", "1.00"},
    {137, "kMod2FMVelCurve", "MOD2 FM VEL CURVE", "", 1, 0.0, 2.0, 1.0, "EXP", "LIN", "LOG"},
    {138, "kMod2ADEnvShape", "MOD2 AD-ENV SHAPE", "", 1, 0.0, 1.0, 1.0, "LINEAR", "EXPONENTIAL",
     "EXPONENTIAL"},
    {139, "kMod2ADEnvAttack", "MOD2 AD-ENV ATTACK", "ms", 2, 0.0, 5000.0, 250.0, "0.00", "250.00", "5000.00"},
    {140, "kMod2ADEnvDecay", "MOD2 AD-ENV DECAY", "ms", 2, 0.0, 5000.0, 250.0, "0.00", "250.00", "5000.00"},
    {141, "kAD2Amount", "MOD2 AD-ENV AMOUNT", "", 2, -60.0, 60.0, 0.0, "-60.00", "0.00", "60.00"},
    {142, "kMod2EnvFAttack", "MOD2 ENV-F ATTACK", "ms", 2, 0.0, 5000.0, 250.0, "0.00", "250.00", "5000.00"},
    {143, "kMod2EnvFDecay", "MOD2 ENV-F DECAY", "ms", 2, 0.0, 5000.0, 250.0, "0.00", "250.00", "5000.00"},
    {144, "kENVF2Amount", "MOD2 ENV-F AMOUNT", "", 2, -108.0, 108.0, 0.0, "-108.00", "0.00", "108.00"},
    {145, "kMod2ZeroXAttack", "MOD2 ZERO-X ATTACK", "ms", 2, 0.0, 5000.0, 250.0, "0.00", "250.00", "5000.00"},
    {146, "kMod2ZeroXDecay", "MOD2 ZERO-X DECAY", "ms", 2, 0.0, 5000.0, 250.0, "0.00", "250.00", "5000.00"},
    {147, "kPTRCK2Amount", "MOD2 ZERO-X AMOUNT", "", 2, -108.0, 108.0, 0.0, "-108.00", "0.00", "108.00"},
    {148, "kSynthCutoffVelAmount", "CUTOFF VEL AMOUNT", "", 2, -1.0, 1.0, 0.0, "-1.00", "0.00", "1.00"},
    {149, "kSynthCutoffVelCurve", "CUTOFF VEL CURVE", "", 1, 0.0, 2.0, 1.0, "EXP", "LIN", "LOG"},
    {150, "kMod3Type", "MOD3 TYPE", "", 1, 0.0, 5.0, 5.0, "LFO MONO", "NONE", "NONE"},
    {151, "kMod3VelAmount", "MOD3 VEL AMOUNT", "", 2, 0.0, 1.0, 0.0, "0.00", "0.00", "1.00"},
    {152, "kMod3VelCurve", "MOD3 VEL CURVE", "", 1, 0.0, 2.0, 1.0, "EXP", "LIN", "LOG"},
    {153, "kLFO3MonoRate", "MOD3 LFO MONO RATE", "Hz", 2, 0.01f, 20.0, 2.0, "0.01", "2.00", "20.00"},
    {154, "kMod3LFOMonoPhaseReset", "MOD3 LFO MONO PHASE RESET", "", 0, 0.0, 1.0, 0.0, "OFF", "OFF", "ON"},
    {155, "kLFO3MonoAmount", "MOD3 LFO MONO AMOUNT", "", 2, -60.0, 60.0, 0.0, "-60.00", "0.00", "60.00"},
    {156, "kLFO3PolyRate", "MOD3 LFO POLY RATE", "Hz", 2, 0.01f, 20.0, 2.0, "0.01", "2.00", "20.00"},
    {157, "kMod3LFOPolyFadeIn", "MOD3 LFO POLY FADE-IN", "ms", 2, 0.0, 5000.0, 0.0, "0.00", "0.00",
     "5000.00"},
    {158, "kLFO3PolyAmount", "MOD3 LFO POLY AMOUNT", "", 2, -60.0, 60.0, 0.0, "-60.00", "0.00", "60.00"},
    {159, "kMod3ADEnvShape", "MOD3 AD-ENV SHAPE", "", 1, 0.0, 1.0, 1.0, "LINEAR", "EXPONENTIAL",
     "EXPONENTIAL"},
    {160, "kMod3ADEnvAttack", "MOD3 AD-ENV ATTACK", "ms", 2, 0.0, 5000.0, 250.0, "0.00", "250.00", "5000.00"},
    {161, "kMod3ADEnvDecay", "MOD3 AD-ENV DECAY", "ms", 2, 0.0, 5000.0, 250.0, "0.00", "250.00", "5000.00"},
    {162, "kAD3Amount", "MOD3 AD-ENV AMOUNT", "", 2, -108.0, 108.0, 0.0, "-108.00", "0.00", "108.00"},
    {163, "kMod3EnvFAttack", "MOD3 ENV-F ATTACK", "ms", 2, 0.0, 5000.0, 250.0, "0.00", "250.00", "5000.00"},
    {164, "kMod3EnvFDecay", "MOD3 ENV-F DECAY", "ms", 2, 0.0, 5000.0, 250.0, "0.00", "250.00", "5000.00"},
    {165, "kENVF3Amount", "MOD3 ENV-F AMOUNT", "", 2, -108.0, 108.0, 0.0, "-108.00", "0.00", "108.00"},
    {166, "kMod3ZeroXAttack", "MOD3 ZERO-X ATTACK", "ms", 2, 0.0, 5000.0, 250.0, "0.00", "250.00", "5000.00"},
    {167, "kMod3ZeroXDecay", "MOD3 ZERO-X DECAY", "ms", 2, 0.0, 5000.0, 250.0, "0.00", "250.00", "5000.00"},
    {168, "kPTRCK3Amount", "MOD3 ZERO-X AMOUNT", "", 2, -108.0, 108.0, 0.0, "-108.00", "0.00", "108.00"},
    {169, "kMod4Type", "MOD4 TYPE", "", 1, 0.0, 5.0, 5.0, "LFO MONO", "NONE", "NONE"},
    {170, "kMod4VelAmount", "MOD4 VEL AMOUNT", "", 2, 0.0, 1.0, 0.0, "0.00", "0.00", "1.00"},
    {171, "kMod4VelCurve", "MOD4 VEL CURVE", "", 1, 0.0, 2.0, 1.0, "EXP", "LIN", "LOG"},
    {172, "kLFO4MonoRate", "MOD4 LFO MONO RATE", "Hz", 2, 0.01f, 20.0, 2.0, "0.01", "2.00", "20.00"},
    {173, "kMod4LFOMonoPhaseReset", "MOD4 LFO MONO PHASE RESET", "", 0, 0.0, 1.0, 0.0, "OFF", "OFF", "ON"},
    {174, "kLFO4MonoAmount", "MOD4 LFO MONO AMOUNT", "", 2, -60.0, 60.0, 0.0, "-60.00", "0.00", "60.00"},
    {175, "kLFO4PolyRate", "MOD4 LFO POLY RATE", "Hz", 2, 0.01f, 20.0, 2.0, "0.01", "2.00", "20.00"},
    {176, "kMod4LFOPolyFadeIn", "MOD4 LFO POLY FADE-IN", "ms", 2, 0.0, 5000.0, 0.0, "0.00", "0.00",
     "5000.00"},
    {177, "kLFO4PolyAmount", "MOD4 LFO POLY AMOUNT", "", 2, -60.0, 60.0, 0.0, "-60.00", "0.00", "60.00"},
    {178, "kMod4ADEnvShape", "MOD4 AD-ENV SHAPE", "", 1, 0.0, 1.0, 0.0, "LINEAR", "LINEAR", "EXPONENTIAL"},
    {179, "kMod4ADEnvAttack", "MOD4 AD-ENV ATTACK", "ms", 2, 0.0, 5000.0, 233.83f, "0.00", "233.83",
     "5000.00"},
    {180, "kMod4ADEnvDecay", "MOD4 AD-ENV DECAY", "ms", 2, 0.0, 5000.0, 4150.13f, "0.00", "4150.13",
     "5000.00"},
    {181, "kAD4Amount", "MOD4 AD-ENV AMOUNT", "", 2, -108.0, 108.0, 51.84f, "-108.00", "51.84", "108.00"},
    {182, "kMod4EnvFAttack", "MOD4 ENV-F ATTACK", "ms", 2, 0.0, 5000.0, 250.0, "0.00", "250.00", "5000.00"},
    {183, "kMod4EnvFDecay", "MOD4 ENV-F DECAY", "ms", 2, 0.0, 5000.0, 250.0, "0.00", "250.00", "5000.00"},
    {184, "kENVF4Amount", "MOD4 ENV-F AMOUNT", "", 2, -108.0, 108.0, 0.0, "-108.00", "0.00", "108.00"},
    {185, "kMod4ZeroXAttack", "MOD4 ZERO-X ATTACK", "ms", 2, 0.0, 5000.0, 250.0, "0.00", "250.00", "5000.00"},
    {186, "kMod4ZeroXDecay", "MOD4 ZERO-X DECAY", "ms", 2, 0.0, 5000.0, 250.0, "0.00", "250.00", "5000.00"},
    {187, "kPTRCK4Amount", "MOD4 ZERO-X AMOUNT", "", 2, -108.0, 108.0, 0.0, "-108.00", "0.00", "108.00"},
    {188, "kSynthOscBlendVelAmount", "BLEND VEL AMOUNT", "", 2, -1.0, 1.0, 0.0, "-1.00", "0.00", "1.00"},
    {189, "kSynthOscBlendVelCurve", "BLEND VEL CURVE", "", 1, 0.0, 2.0, 1.0, "EXP", "LIN", "LOG"},
    {190, "kSynthDistortionVelAmount", "DISTORTION VEL AMOUNT", "", 2, -1.0, 1.0, 0.0, "-1.00", "0.00",
     "1.00"},
    {191, "kSynthDistortionVelCurve", "DISTORTION VEL CURVE", "", 1, 0.0, 2.0, 1.0, "EXP", "LIN", "LOG"},
    {192, "kMacro1Dest", "MACRO 1 DEST", "", 1, 0.0, 66.0, 5.0, "NONE", "OSC 1 PITCH MOD AMT", "AMP RELEASE"},
    {193, "kMacro1Amt", "MACRO 1 AMOUNT", "", 2, -1.0, 1.0, 0.0083f, "-1.00", "0.01", "1.00"},
    {194, "kMacro2Dest", "MACRO 2 DEST", "", 1, 0.0, 66.0, 0.0, "NONE", "NONE", "AMP RELEASE"},
    {195, "kMacro2Amt", "MACRO 2 AMOUNT", "", 2, -1.0, 1.0, 0.0, "-1.00", "0.00", "1.00"},
    {196, "kMacro3Dest", "MACRO 3 DEST", "", 1, 0.0, 66.0, 50.0, "NONE", "CUTOFF MOD 2 AD ATTACK",
     "AMP RELEASE"},
    {197, "kMacro3Amt", "MACRO 3 AMOUNT", "", 2, -1.0, 1.0, -0.05f, "-1.00", "-0.05", "1.00"},
    {198, "kMacro4Dest", "MACRO 4 DEST", "", 1, 0.0, 66.0, 0.0, "NONE", "NONE", "AMP RELEASE"},
    {199, "kMacro4Amt", "MACRO 4 AMOUNT", "", 2, -1.0, 1.0, 0.0, "-1.00", "0.00", "1.00"},
    {200, "kSynthGateMode", "SYNTH GATE MODE", "", 0, 0.0, 1.0, 0.0, "OFF", "OFF", "ON"},
    {201, "kDcSuppressionOnOff", "DC SUPPRESSION", "", 0, 0.0, 1.0, 0.0, "OFF", "OFF", "ON"},
    {202, "kVocoderCompOnOff", "VOCODER COMP", "", 0, 0.0, 1.0, 0.0, "OFF", "OFF", "ON"},
    {203, "kVocoderCompPreset", "VOCODOER COMP PRESET", "", 1, 0.0, 2.0, 0.0, "Lots", "Lots", "NO KIDDING"},
    {204, "kPitchQMorphRate", "PITCH QUANTIZER MORPH RATE", "Hz", 2, 0.25, 8.0, 0.9475, "0.25", "0.95",
     "8.00"},
    {205, "kAuxInputLevel", "AUX INPUT LEVEL", "dB", 2, -24.0, 24.0, 0.0, "-24.00", "0.00", "24.00"},
};

// Formats one value through the parameter's own converter and takes care of the returned buffer.
// The pointer starts as null, so a converter that delivers nothing gives an empty string, which
// then fails the comparison instead of crashing the test.
std::string Text(const IConstParamInfo& info, double value) {
  char* text = nullptr;
  info.GetValueToText()->ValueToText(value, &text);
  std::string out = text ? text : "";
  // The converter's buffer belongs to the caller and is released with delete[], which does nothing
  // for null. The characters were copied into out first, so the returned string does not depend on
  // the buffer.
  delete[] text;
  return out;
}

// Reads the "locked" entry of a parameter's metadata through the read-only interface. Results are
// 1 for locked and 0 for unlocked; -1 means that there is no metadata factory or no such entry.
// Since the tests expect 0 or 1, a missing entry shows up as a plain mismatch.
double Locked(const IConstParamInfo& info) {
  // The identifier has to name the same interface as the cast below. CreateObject returns an
  // object for the interface asked for, and the static_cast cannot check that the two agree.
  const char* id = Wexel::Runtime::TInterfaceIdentifier<Wexel::DataModel::IConstCaptureParam>::Get();
  auto* metadata = info.GetMetadataFactory();
  if (!metadata) return -1;
  auto* item =
      static_cast<Wexel::DataModel::IConstCaptureParam*>(metadata->CreateObject("locked", id, nullptr));
  if (!item) return -1;
  const double value = item->GetValue();
  // The object came from this factory and goes back to it, with the identifier it was created
  // under. The value is read before this call because item must not be used afterwards.
  metadata->DestroyObject(item, id);
  return value;
}

// The expected locked rows, listed apart from the table so that a change there is noticed: the
// output gain, the six mute and solo switches 17 to 22, the stereo choice 36 and the gate mode
// 200. Locking or unlocking a parameter on purpose means changing this list as well.
bool IsLockedRow(int index) {
  for (int locked : {0, 17, 18, 19, 20, 21, 22, 36, 200}) {
    if (locked == index) return true;
  }
  return false;
}

TEST(ParamTable, EveryRowHasItsKeyNameRangeDefaultAndTexts) {
  // Adding a parameter without an expected row stops the build here, before a test could pass
  // while leaving the new row unchecked. The comparison covers only the number of entries; that
  // each one describes the right parameter is left to the loop.
  static_assert(std::size(kExpected) == kNumParams);
  const auto& table = GetAllParamInfos();
  // An ASSERT, not an EXPECT: with a shorter table the loop would ask GetAt for rows that do not
  // exist.
  ASSERT_EQ(table.GetCount(), kNumParams);
  for (const ExpectedRow& e : kExpected) {
    SCOPED_TRACE(e.key);
    const IConstParamInfo& info = table.GetAt(e.index);
    EXPECT_STREQ(info.GetComment(), e.key);
    EXPECT_STREQ(info.GetName(), e.name);
    EXPECT_STREQ(info.GetUnit(), e.unit);
    EXPECT_EQ(info.GetType(), e.type);
    // Exact comparison of doubles is intended. The table stores these numbers and does not compute
    // them, so a difference in the last digit means that a literal was changed or given the other
    // precision.
    EXPECT_EQ(info.GetMin(), e.min);
    EXPECT_EQ(info.GetMax(), e.max);
    EXPECT_EQ(info.GetDefaultValue(), e.defaultValue);
    EXPECT_EQ(Text(info, e.min), e.minText);
    EXPECT_EQ(Text(info, e.defaultValue), e.defaultText);
    EXPECT_EQ(Text(info, e.max), e.maxText);
    // Checked for all rows, not only the locked ones, so a row that becomes locked by mistake
    // fails just like one that lost its lock. A result of -1 from a missing metadata entry matches
    // neither value.
    EXPECT_EQ(Locked(info), IsLockedRow(e.index) ? 1.0 : 0.0);
    // GetParamRow is a second way to the same parameter, by position in the row data. If a row
    // were inserted without renumbering, its stored index would no longer match the position used
    // to fetch it.
    EXPECT_EQ(GetParamRow(e.index).index, e.index);
  }
}

// Every default lies in its range and survives the trip through its control position.
TEST(ParamTable, DefaultsSurviveTheirControlPosition) {
  // Goes through the table itself and not through the expected rows, so it holds for new
  // parameters without any extra entry here.
  const auto& table = GetAllParamInfos();
  for (int i = 0; i < kNumParams; ++i) {
    const IConstParamInfo& info = table.GetAt(i);
    const double d = info.GetDefaultValue();
    EXPECT_GE(d, info.GetMin()) << i;
    EXPECT_LE(d, info.GetMax()) << i;
    const auto* mapper = info.GetPositionMapper();
    // The position is checked against 0 and 1 before it is mapped back. A NaN, as a division by an
    // empty range would give for row 54, where min and max are both 8, fails these comparisons as
    // well.
    const double p = mapper->ValueToPosition(d);
    EXPECT_GE(p, 0.0) << i;
    EXPECT_LE(p, 1.0) << i;
    // The tolerance is relative for large defaults and absolute for small ones: 22050 may be off
    // by 0.02205, while 0.02 may be off by 0.000001. Without the lower bound of 1, a default of 0
    // would get a tolerance of 0 and have to come back exactly.
    EXPECT_NEAR(mapper->PositionToValue(p), d, 1e-6 * std::max(1.0, std::abs(d))) << i;
  }
}

// The inputs have to describe the same parameters as rows 0 to 10 while sharing no converter or
// mapper with them. The checks therefore come in two kinds: equal content, but different addresses
// for the helper objects.
TEST(ParamTable, InputsAreSeparateCopiesOfTheFirstElevenRows) {
  const auto& table = GetAllParamInfos();
  const auto& inputs = GetInputParamInfos();
  // Stops the test when the count differs, because the loop below indexes both collections by the
  // same number.
  ASSERT_EQ(inputs.GetCount(), kNumInputParams);
  for (int i = 0; i < kNumInputParams; ++i) {
    SCOPED_TRACE(i);
    const IConstParamInfo& row = table.GetAt(i);
    const IConstParamInfo& input = inputs.GetAt(i);
    EXPECT_STREQ(input.GetName(), row.GetName());
    EXPECT_STREQ(input.GetComment(), row.GetComment());
    EXPECT_STREQ(input.GetUnit(), row.GetUnit());
    EXPECT_EQ(input.GetType(), row.GetType());
    EXPECT_EQ(input.GetMin(), row.GetMin());
    EXPECT_EQ(input.GetMax(), row.GetMax());
    EXPECT_EQ(input.GetDefaultValue(), row.GetDefaultValue());
    EXPECT_EQ(Locked(input), Locked(row));
    // The addresses are compared here, not the behaviour. Equal pointers would mean that an input
    // and its table row share one converter, and the same goes for the mapper on the next line.
    EXPECT_NE(input.GetValueToText(), row.GetValueToText());
    EXPECT_NE(input.GetPositionMapper(), row.GetPositionMapper());
    // Both ends and three points between them. Two mappers with the same range but different
    // curves agree at 0 and 1, so only the inner positions can tell them apart. The results must
    // be exactly equal, as both sides should do the same arithmetic on the same numbers.
    for (double p : {0.0, 0.3, 0.5, 0.99, 1.0}) {
      EXPECT_EQ(input.GetPositionMapper()->PositionToValue(p), row.GetPositionMapper()->PositionToValue(p));
    }
    // The maximum is the telling value for the text: for row 8 it gives OFF, so a copy that lost
    // its special formatter and fell back to plain numbers would show 22050.00 here.
    EXPECT_EQ(Text(input, row.GetMax()), Text(row, row.GetMax()));
  }
}

// Every instance of the process copies its rows from the one table: a "locked" value set in
// one copy stays out of the table and out of every other copy, and a locked row stays read-only.
TEST(ParamTable, EachCopyOfARowHasALockedValueOfItsOwn) {
  // The identifier of the writable interface, unlike the one Locked uses. Whether the factory
  // hands out an object for it is what separates an unlocked row from a locked one.
  const char* writable = Wexel::Runtime::TInterfaceIdentifier<Wexel::DataModel::ICaptureParam>::Get();
  // One unlocked row, the cutoff with number 8, and one locked row, 0. The cast gives both list
  // items the type int, which the loop over a braced list needs.
  for (int index : {int(kFilterCutoffFreq), 0}) {
    SCOPED_TRACE(index);
    const IConstParamInfo& row = GetAllParamInfos().GetAt(index);
    const double locked = IsLockedRow(index) ? 1.0 : 0.0;
    // Both copies are made before anything is written. If they shared their metadata with each
    // other or with the row, the write to first further down would show in second or in row.
    Wexel::DataModel::Objects::CParamInfo first(row), second(row);
    auto* flag = static_cast<Wexel::DataModel::ICaptureParam*>(
        first.GetMetadataFactory()->CreateObject("locked", writable, nullptr));
    // A locked row gives null for the writable interface, although its value can still be read
    // through the constant one. Code that wants to set the flag therefore has to test the pointer
    // first, as the next line does.
    EXPECT_EQ(flag != nullptr, locked == 0.0);
    if (flag) {
      flag->SetValue(1.0);
      // Returned before the checks below, under the writable identifier it was created with. That
      // first still reads as locked afterwards shows that the value lives in the parameter's
      // metadata and not in the temporary object.
      first.GetMetadataFactory()->DestroyObject(flag, writable);
    }
    // True for both rows by different routes: the cutoff was just set to 1, and row 0 was locked
    // from the start.
    EXPECT_EQ(Locked(first), 1.0);
    // For the cutoff this has to be 0 still, although first now reads 1. For row 0 it is 1, which
    // shows that a copy takes the lock over from its row.
    EXPECT_EQ(Locked(second), locked);
    EXPECT_EQ(Locked(row), locked);
    // A copy made after the write, from the table's row. It has to start with the table's value,
    // so a lock set in one instance does not reach instances created later.
    EXPECT_EQ(Locked(Wexel::DataModel::Objects::CParamInfo(row)), locked);
  }
}

// Texts and travel that the row data alone does not show.
TEST(ParamTable, TextsAndTravelAtTheEdges) {
  // The limits used here lie inside the ranges or just outside them. OFF begins at 22000, not at
  // the maximum of 22050, and 21999.99 is still a number. Decimal ratios show at least 0.03125, so
  // 0 reads like 0.03125 while 0.03126 keeps its own digits. Algorithm -0.6 is out of bounds: it
  // is not cut to 0, which would have named the first option.
  const auto& table = GetAllParamInfos();
  struct Case {
    int row;
    double value;
    const char* text;
  } texts[] = {
      {kFilterCutoffFreq, 21999.99, "21999.99"},
      {kFilterCutoffFreq, 22000, "OFF"},
      {kLFO1FMRatioDecimal, 0.03125, "0.03125"},
      {kLFO2FMRatioDecimal, 0.0, "0.03125"},
      {kLFO2FMRatioDecimal, 0.03126, "0.03126"},
      {kOctaveOffset, 1, "-1"},
      {kKeySync, 3, "STRONG"},
      {kAlgorithm, 4, "Out Of Bounds"},
      {kAlgorithm, -0.6, "Out Of Bounds"},
      {kMacro1Dest, 66, "AMP RELEASE"},
  };
  // Values go straight to the converter without being limited to the row's range first, which is
  // why 4 and -0.6 can reach the algorithm names at all.
  for (const Case& c : texts) EXPECT_EQ(Text(table.GetAt(c.row), c.value), c.text) << c.row;

  // This row has the empty range 8 to 8. Any position has to give 8, and the way back has to give
  // 0, although the usual (value - min) / (max - min) would divide zero by zero.
  const auto* voices = table.GetAt(kSynthMaxVoices).GetPositionMapper();
  EXPECT_EQ(voices->PositionToValue(0.3), 8);
  EXPECT_EQ(voices->ValueToPosition(8), 0);
  const auto* boolean = table.GetAt(kUseSynth).GetPositionMapper();
  // A switch turns on only above the middle: 0.5 is still off and 0.51 is on.
  EXPECT_EQ(boolean->PositionToValue(0.5), 0);
  EXPECT_EQ(boolean->PositionToValue(0.51), 1);
  // Three options on 0 to 2: 0.75 * 2 = 1.5 goes up to 2. Stepped rows thus take the upper
  // neighbour at this halfway point, whereas the switch above stays at the lower one, so the two
  // kinds of mapper cannot be swapped for each other.
  EXPECT_EQ(table.GetAt(kSynthAmpVelCurve).GetPositionMapper()->PositionToValue(0.75), 2);
}

}  // namespace
