// The engines take their settings as long lists of plain numbers on every block. The filter
// keeps them in one array (EngineEntries.h: the engine value of each parameter row, then the
// derived entries) and hands them over by two tables of rows, one per engine entry point, each
// row naming the engine argument and the filter entry it is read from. The calls go through a
// small table of the engines' entry points, so that a test can stand in for the engines and see
// the exact lists.
#pragma once

#include <cstdint>

#include "product/engines/include/DspEngineInterface.h"
#include "product/engines/include/SynthEngineInterface.h"
#include "product/filter/EngineEntries.h"
#include "product/filter/FilterMessages.h"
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
  // Where the mapping posts what it found wrong (it may run on the audio thread).
  virtual FilterMessageQueue& Messages() noexcept = 0;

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

// Where an engine argument comes from.
enum class ArgumentSource : std::uint8_t {
  kEntry,     // an engine value, converted to the argument's type
  kConstant,  // a fixed number
  kNegated,   // an engine value with its sign turned
  kOnOff,     // one of two numbers, by whether an engine value is non-zero
  kFrames,    // the block's length
  kSlot,      // a pointer of the call (ArgumentSlot)
};

// The pointers a call hands over besides the numbers.
enum ArgumentSlot : int {
  kSlotNone = 0,  // null
  kSlotEqualizerFrequencies,
  kSlotEqualizerGains,
  kSlotSignals,
  kSlotOutputs,
  kSlotSynthLatency,
  kSlotEngine,
  kNumArgumentSlots
};

// One engine argument: its name in the engine's list, and where its value comes from.
struct EngineArgumentRow {
  const char* argument;
  ArgumentSource source;
  int entry;       // kEntry, kNegated, kOnOff: the engine value read; kSlot: the slot
  float constant;  // kConstant; kOnOff: the number when the value is off
  float whenOn;    // kOnOff: the number when the value is on
};

// The synthesizer's arguments in the order of SynthParameterList.h, then its handle; the vocoder
// engine's in the order of DspEngineProcess.
inline constexpr int kNumSynthArguments = 102;
inline constexpr int kNumDspArguments = 43;
extern const EngineArgumentRow kSynthArgumentRows[kNumSynthArguments];
extern const EngineArgumentRow kDspArgumentRows[kNumDspArguments];

int* CallSynthSetParameters(const EngineTable& table, const EngineValues& values, SynthEngineHandle engine);
// The synthesizer's arguments read only the engine values before this entry (the followed
// levels, which change every block, come after).
inline constexpr int kSynthReadEntries = kEntryOutputLevel;

struct VocoderBlock {
  int frameCount = 0;
  const float* const* signals = nullptr;  // the five vocoder channels
  float* const* outputs = nullptr;
  const int* synthLatency = nullptr;
};
int CallDspProcess(const EngineTable& table, const EngineValues& values, const VocoderBlock& block,
                   Qor::Engines::DspEngine* engine) noexcept;

// The vocoder engine's latency for the block CallDspProcess would hand it with these values,
// without processing.
int CallDspLatency(const EngineTable& table, const EngineValues& values, const int* synthLatency,
                   const Qor::Engines::DspEngine* engine) noexcept;

}  // namespace SOLVARAVOCODER
