// The flat entries of the vocoder engine over its class.
#include "product/engines/include/DspEngineInterface.h"

#include "product/engines/vocoder/DspEngine.h"

namespace Qor::Engines {

// Ownership passes to the caller as a raw pointer, which has to come back through
// DspEngineDestroy. The result is null when Create refuses the rate or runs out of memory.
DspEngine* DspEngineCreate(float sampleRate, int maxBlockSize) {
  return DspEngine::Create(sampleRate, maxBlockSize).release();
}

// The settings rows go into the record, the unread ones nowhere.
#define QOR_DSP_ARGUMENT(type, name, rule, initial, lowest, highest) type name,
#define QOR_DSP_TAKE_Unread(name) (void)name;
// Block rows expand to nothing because DspEngineProcess passes those arguments to Process by name.
#define QOR_DSP_TAKE_Block(name)
#define QOR_DSP_TAKE_Limit(name) s.name = name;
#define QOR_DSP_TAKE_Index QOR_DSP_TAKE_Limit
#define QOR_DSP_TAKE_Switch QOR_DSP_TAKE_Limit
#define QOR_DSP_TAKE_Code QOR_DSP_TAKE_Limit
#define QOR_DSP_TAKE_Plain QOR_DSP_TAKE_Limit
// Pastes the row's rule onto the macro name, so a new rule in the list needs its own QOR_DSP_TAKE_
// macro here.
#define QOR_DSP_TAKE(type, name, rule, initial, lowest, highest) QOR_DSP_TAKE_##rule(name)
// The frame count is tested first, so an empty block returns 0 even with a null engine.
int DspEngineProcess(QOR_DSP_BLOCK_ARGUMENTS(QOR_DSP_ARGUMENT) DspEngine* engine) noexcept {
  if (frameCount <= 0) return 0;
  if (engine == nullptr) return 1;
  DspBlockSettings s;
  QOR_DSP_BLOCK_ARGUMENTS(QOR_DSP_TAKE)
  return engine->Process(s, frameCount, signals, outputs);
}
#undef QOR_DSP_TAKE
#undef QOR_DSP_TAKE_Plain
#undef QOR_DSP_TAKE_Code
#undef QOR_DSP_TAKE_Switch
#undef QOR_DSP_TAKE_Index
#undef QOR_DSP_TAKE_Limit
#undef QOR_DSP_TAKE_Block
#undef QOR_DSP_TAKE_Unread
#undef QOR_DSP_ARGUMENT

int DspEngineGetLatency(const DspEngine* engine) noexcept { return engine ? engine->Latency() : 0; }

// A null engine gives 0, while a null synthLatency is passed on and stands for the last value
// given.
int DspEngineGetLatencyFor(int vocoderOff, float algorithmCode, const int* synthLatency,
                           const DspEngine* engine) noexcept {
  return engine ? engine->LatencyFor(vocoderOff, algorithmCode, synthLatency) : 0;
}

const char* DspEngineGetVersion() noexcept { return "4.0.18.0 [2309211245]"; }

void DspEngineDestroy(DspEngine* engine) { delete engine; }

int DspEngineKernelLatency(double sampleRate) noexcept { return DspEngine::KernelLatency(sampleRate); }

}  // namespace Qor::Engines
