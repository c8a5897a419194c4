#include "product/filter/EngineArguments.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/DebugOutput.h"
#include "product/filter/ParamTable.h"

namespace SOLVARAVOCODER {

namespace {

int Near(float x) { return int(x + 0.5f); }
int Trunc(float x) { return int(x); }

void ReportInvalid(const char* what, int row, int n) {
  const std::string line =
      std::string("Invalid ") + what + " for " + GetParamRow(row).name + ": " + std::to_string(n) + "\n";
  Wexel::System::OutputDebugLine(line.c_str());
}

// Position of x within the row's range, 0..1; x itself for an empty range.
float Normalised(int row, float x) {
  const ParamRow& r = GetParamRow(row);
  return r.max > r.min ? float((x - r.min) / (r.max - r.min)) : x;
}

bool IsAmountRow(int row) {
  static constexpr int kRows[] = {60,  61,  66,  68,  96,  101, 112, 115, 118, 125, 130, 141,
                                  144, 147, 155, 158, 162, 165, 168, 174, 177, 181, 184, 187};
  return std::find(std::begin(kRows), std::end(kRows), row) != std::end(kRows);
}

bool IsVelocityCurveRow(int row) {
  static constexpr int kRows[] = {80, 87, 89, 92, 108, 121, 137, 149, 152, 171, 189, 191};
  return std::find(std::begin(kRows), std::end(kRows), row) != std::end(kRows);
}

constexpr float kFmRatios[30] = {
    0.125f,   1.0f / 7, 1.0f / 6, 0.2f,     0.25f,    1.0f / 3, 0.5f,       1.0f, 1.125f, 8.0f / 7,
    7.0f / 6, 1.2f,     1.25f,    9.0f / 7, 4.0f / 3, 1.4f,     1.4142135f, 1.5f, 1.6f,   1.618034f,
    5.0f / 3, 1.75f,    2.0f,     2.25f,    7.0f / 3, 2.5f,     8.0f / 3,   3.0f, 3.5f,   4.0f};

float ChoiceValue(int row, float x, EngineValues& E, IEngineValueEffects& effects) {
  switch (row) {
    case 6: {
      effects.RequestLatencyUpdate();
      static constexpr float kCodes[] = {22, 21, 6, 1};
      const int n = Near(x);
      if (n >= 0 && n < 4) return kCodes[n];
      ReportInvalid("vocoder algorithm index", row, n);
      return 0;
    }
    case 63: {
      static constexpr float kSync[] = {-1, 1, 1, 0};
      static constexpr float kSecond[] = {0, 0, 1, 1};
      const int n = Near(x);
      if (n >= 0 && n < 4) {
        E[211] = kSecond[n];
        return kSync[n];
      }
      ReportInvalid("key sync value", row, n);
      E[211] = 0;
      return -1;
    }
    case 105:
    case 134: {
      const int n = Trunc(x);
      if (n >= 0 && n < 30) return kFmRatios[n];
      ReportInvalid("LFO FM ratio index", row, n);
      return 1.0f;
    }
    case 203: {
      static constexpr float kPresets[3][2] = {{-80, 72}, {-90, 60}, {-96, 12}};
      const int n = Near(x);
      const bool known = n >= 0 && n < 3;
      if (!known) ReportInvalid("vocoder comp preset value", row, n);
      E[247] = known ? kPresets[n][0] : 0;
      E[248] = known ? kPresets[n][1] : 0;
      return x;
    }
    default: {  // velocity curves
      static constexpr float kCurves[] = {2.0f, 1.0f, 0.5f};
      const int n = Near(x);
      if (n >= 0 && n < 3) return kCurves[n];
      ReportInvalid("velocity curve index", row, n);
      return 1.0f;
    }
  }
}

}  // namespace

const float kEqualizerFrequencies[10] = {32, 64, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};

const EngineTable& RealEngineTable() noexcept {
  static const EngineTable table{&SynthEngineSetParameters, &Qor::Engines::DspEngineProcess,
                                 &Qor::Engines::DspEngineGetLatencyFor};
  return table;
}

float EngineValue(int row, float x, EngineValues& E, IEngineValueEffects& effects) {
  if (row == 6 || row == 63 || row == 105 || row == 134 || row == 203 || IsVelocityCurveRow(row))
    return ChoiceValue(row, x, E, effects);
  if (IsAmountRow(row)) return x * 100.0f;
  switch (row) {
    case 1:
      effects.SetQuantiserParameter(4, x);
      return x;
    // Row 28 writes the same entry: whichever row is mapped last sets the chorus rate.
    case 5:
      E[28] = x * 11.9f + 0.1f;
      effects.RequestLatencyUpdate();  // the chorus depth moves its mean delay
      return x * 0.25f;
    case 27:
      effects.RequestLatencyUpdate();
      return x;
    case 8:
      return x >= 22000.0f ? 22050.0f : x;
    case 10:
      effects.SetInputGainDb(x);
      return x;
    case 11:
      effects.SetQuantiserParameter(7, x);
      return x;
    case 12:
      E[207] = 2.0f * float(Trunc(x));
      effects.SetQuantiserParameter(3, x);
      effects.RequestHeldNotesRestart();
      return x;
    case 14:
    case 29:
    case 30:
    case 35:
      effects.RequestInputLabels();
      return x;
    case 15:
      E[237] = x == 0.0f ? 1.0f : 0.0f;
      effects.RequestLatencyUpdate();
      effects.RequestInputLabels();
      return x;
    case 16:
      effects.RequestLatencyUpdate();
      effects.RequestInputLabels();
      return x;
    case 31:
      effects.RequestLatencyUpdate();
      effects.KillQuantiserVoices();
      return x;
    case 32:
      effects.SetQuantiserParameter(0, x);
      return x;
    case 33:
      effects.SetQuantiserParameter(1, x);
      return x;
    case 34:
      effects.SetQuantiserParameter(2, x);
      return x;
    case 39:
    case 75:
      return x + 1.0f;
    case 59: {
      static constexpr float kVoices[] = {0, 1, 2, 4, 8, 1, 2, 4, 8};
      E[232] = x > 4.0f ? 1.0f : 0.0f;
      E[233] = kVoices[std::clamp(Trunc(x), 0, 8)];
      return x;
    }
    case 62:
      E[238] = float(std::fmod(double(x) + 2.0, 2.0) * M_PI);
      return x;
    case 65:
      return x - 2.0f;
    case 86:
    case 88: {
      const ParamRow& r = GetParamRow(row);
      return r.max > r.min ? Normalised(row, x) * 4.0f - 2.0f : x;
    }
    case 90:
      E[212] = float(PitchModulationCode(Trunc(x)));
      return x;
    case 119:
      E[217] = float(PitchModulationCode(Trunc(x)));
      return x;
    case 150:
      E[222] = float(FilterModulationCode(Trunc(x)));
      return x;
    case 169:
      E[227] = float(FilterModulationCode(Trunc(x)));
      return x;
    case 104:
    case 133:
      return std::max(x, 0.03125f);
    case 204:
      effects.SetQuantiserParameter(5, x);
      return x;
    case 205:
      effects.SetAuxInputGainDb(x);
      return x;
    default:
      return x;
  }
}

namespace {

void UpdateMixer(EngineValues& E) {
  struct Channel {
    int solo, mute, level, entry;
  };
  static constexpr Channel kChannels[] = {{18, 17, 2, 234}, {20, 19, 3, 235}, {22, 21, 4, 236}};
  const bool anySolo = E[18] != 0 || E[20] != 0 || E[22] != 0;
  for (const Channel& c : kChannels) {
    if (anySolo)
      E[c.entry] = E[c.solo] != 0 && E[c.mute] == 0 ? 1.0f : 0.0f;
    else
      E[c.entry] = E[c.mute] != 0 ? 0.0f : E[c.level];
  }
}

void UpdateEnvelope(EngineValues& E) {
  if (E[200] != 0) {
    const float gate[] = {1, 7.77f, 0, 1, 42, 0};
    std::copy(std::begin(gate), std::end(gate), &E[241]);
    return;
  }
  std::copy(&E[81], &E[86], &E[241]);
  E[246] = E[79];
}

}  // namespace

void UpdateDerived(EngineValues& E, const ReceivedValues& received, bool (*changed)(int, const void*),
                   const void* context, IEngineValueEffects& effects) {
  const float b = E[72];
  if (E[71] <= 0) {
    E[209] = std::min(1 - b, 1.0f);
    E[210] = std::min(1 + b, 1.0f);
  } else {
    E[209] = Normalised(72, b);
    E[210] = 1;
  }
  E[206] = 0;
  E[208] = 0;
  if (E[16] > 0) {
    const float m = E[31];
    if (m == 0) E[206] = 1;
    if (m == 1 || m == 2) E[206] = 2;
    if (m == 1) E[208] = 1;
  }
  const bool quantiserChanged = changed(31, context) || changed(12, context) || changed(1, context);
  if (quantiserChanged) {
    E[249] = E[12];
    E[250] = E[1];
    if (E[31] == 3) {
      E[249] = 1;
      if (E[12] == 0) E[250] = 0;
    }
    if (E[31] == 4) E[249] = 0;
    effects.SetQuantiserParameter(3, E[249]);
    effects.SetQuantiserParameter(4, E[250]);
  }
  if (changed(31, context) && E[16] != 0 && E[31] > 2) effects.RequestHeldNotesRestart();
  GatherModulatorSettings(E, received);
  E[239] = E[73] != 0 ? E[190] : 0;
  UpdateMixer(E);
  E[240] = E[29] != 0 && E[30] != 0 ? 0.0f : 1.0f;
  UpdateEnvelope(E);
}

int* CallSynthSetParameters(const EngineTable& t, const EngineValues& E, SynthEngineHandle engine) {
  auto I = [&E](int k) { return int(E[k]); };
  return t.synthSetParameters(
      I(206), 0, 0, 0, E[32], E[33], E[34], 1.0f, I(207), I(57), E[56], E[55], I(232), I(233), E[60], E[61],
      I(63), I(211), E[1], E[64], I(208), E[13], 0.0f, I(240), I(30), 0, E[11], E[238], I(65), I(67), E[66],
      E[209], I(212), E[213], E[214], E[215], E[216], I(109), I(69), E[68], E[210], I(217), E[218], E[219],
      E[220], E[221], I(138), I(71), I(70), I(75), E[8], E[76], E[77], I(222), E[223], E[224], E[225], E[226],
      I(159), I(227), E[228], E[229], E[230], E[231], I(178), E[74], I(73), E[242], E[243], E[244], E[245],
      E[246], E[78], E[80], I(241), E[86], E[87], E[88], E[89], E[91], E[92], E[120], E[121], E[107], E[108],
      E[136], E[137], E[188], E[189], E[239], E[191], E[148], E[149], E[151], E[152], E[170], E[171], I(201),
      0.0f, 0.5f, 1.0f, engine);
}

int ChorusDelaySamples(const EngineValues& E) noexcept {
  if (E[27] == 0) return 0;
  // The chorus line: 25 m of travel at 343 m/s counted at 44.1 kHz whatever the host rate;
  // the two frame-vocoder algorithms sit at a tenth of it, the filter-bank ones at a quarter.
  constexpr double kLineSamples = 25.0 * 44100.0 / 343.0;
  const double code = std::isfinite(E[6]) ? std::round(double(E[6])) : 0.0;
  const double share = code == 22 || code == 23 ? 0.25 : 0.1;
  // The modulation swings around 1 - amount / 2 of that position.
  const double amount = std::isfinite(E[5]) ? std::clamp(double(E[5]), 0.0, 0.25) : 0.0;
  return int(std::lround(kLineSamples * share * (1.0 - 0.5 * amount)));
}

int CallDspProcess(const EngineTable& t, const EngineValues& E, const VocoderBlock& block,
                   Qor::Engines::DspEngine* engine) noexcept {
  auto I = [&E](int k) { return int(E[k]); };
  float gains[10];
  std::copy(&E[44], &E[54], gains);
  const bool flip = E[35] != 0;
  return t.dspProcess(I(237), I(36), flip ? 2 : 0, flip ? 0 : 2, E[39], E[0], 0, E[235], 0, E[236], 1, 0,
                      E[234], E[41], -E[42], E[6], E[40], I(43), 0.25f, E[7], E[37], E[38], I(23), E[24],
                      E[25], E[26], I(27), E[5], E[28], I(202), E[247], E[248], nullptr, 0.0f,
                      kEqualizerFrequencies, gains, I(16), I(14), block.frameCount, block.signals,
                      block.outputs, block.synthLatency, engine);
}

int CallDspLatency(const EngineTable& t, const EngineValues& E, const int* synthLatency,
                   const Qor::Engines::DspEngine* engine) noexcept {
  return t.dspLatency(int(E[237]), E[6], synthLatency, engine);
}

}  // namespace SOLVARAVOCODER
