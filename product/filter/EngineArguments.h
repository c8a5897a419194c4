// The engines take their settings as long lists of plain numbers on every block. The filter
// keeps them in one array (entries 0..205: the engine value of each parameter row, 206..253
// derived) and passes them through a small table of the engines' entry points, so that a
// test can stand in for the engines and see the exact lists.
#pragma once

#include "product/engines/include/DspEngineInterface.h"
#include "product/engines/include/SynthEngineInterface.h"
#include "product/filter/ModulatorSelection.h"

namespace SOLVARAVOCODER {

// The entry points the filter calls; the real engines unless a test swaps them.
struct EngineTable {
  decltype(&SynthEngineSetParameters) synthSetParameters;
  decltype(&Qor::Engines::DspEngineProcess) dspProcess;
  decltype(&Qor::Engines::DspEngineGetLatencyFor) dspLatency;
};
const EngineTable& RealEngineTable() noexcept;

// What mapping a row does besides computing its value: the filter's own processors and its
// one-shot requests.
class IEngineValueEffects {
 public:
  // Sets a pitch quantiser parameter (processor order) and applies the parameters.
  virtual void SetQuantiserParameter(int index, float value) = 0;
  virtual void SetInputGainDb(float db) = 0;
  virtual void SetAuxInputGainDb(float db) = 0;
  virtual void KillQuantiserVoices() = 0;
  virtual void RequestLatencyUpdate() = 0;
  virtual void RequestInputLabels() = 0;
  virtual void RequestHeldNotesRestart() = 0;

 protected:
  ~IEngineValueEffects() = default;
};

// Engine value of row `row` for value x, with its side effects; some rows also write
// derived entries of `values`.
float EngineValue(int row, float x, EngineValues& values, IEngineValueEffects& effects);

// Recomputes the derived entries; `changed` tells which rows may have moved.
void UpdateDerived(EngineValues& values, const ReceivedValues& received,
                   bool (*changed)(int row, const void* context), const void* context,
                   IEngineValueEffects& effects);

// The ten equaliser band frequencies in Hz.
extern const float kEqualizerFrequencies[10];

int* CallSynthSetParameters(const EngineTable& table, const EngineValues& values, SynthEngineHandle engine);

struct VocoderBlock {
  int frameCount = 0;
  const float* const* signals = nullptr;  // the five vocoder channels
  float* const* outputs = nullptr;
  const int* synthLatency = nullptr;
};
// Mean delay in samples that the engine's chorus adds to everything it outputs: the chorus is
// a wet-only modulated delay line whose length the engine's latency figure leaves out.
int ChorusDelaySamples(const EngineValues& values) noexcept;

int CallDspProcess(const EngineTable& table, const EngineValues& values, const VocoderBlock& block,
                   Qor::Engines::DspEngine* engine) noexcept;

// The vocoder engine's latency for the block CallDspProcess would hand it with these values,
// without processing.
int CallDspLatency(const EngineTable& table, const EngineValues& values, const int* synthLatency,
                   const Qor::Engines::DspEngine* engine) noexcept;

}  // namespace SOLVARAVOCODER
