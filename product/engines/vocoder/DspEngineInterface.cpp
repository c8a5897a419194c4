// The flat entries of the vocoder engine over its class.
#include "product/engines/include/DspEngineInterface.h"

#include "product/engines/vocoder/DspEngine.h"

namespace Qor::Engines {

DspEngine* DspEngineCreate(float sampleRate, int maxBlockSize) {
  return DspEngine::Create(sampleRate, maxBlockSize).release();
}

int DspEngineProcess(int vocoderOff, int stereo, int voicePairIndex, int carrierPairIndex, float drive,
                     float outputGainDb, int vocoderLimiterOn, float vocoderGain, int carrierLimiterOn,
                     float carrierGain, int kernelOption, int pitchLevelFollowerOn, float voiceGain,
                     float tracesTime, float negatedTracesTone, float algorithmCode, float expansion,
                     int expanderPost, float kernelConstant, float formantShift, float hfPassThrough,
                     float unvoicedLevel, int reverbOn, float reverbMix, float reverbSize,
                     float reverbDamping, int chorusOn, float chorusAmount, float chorusRate,
                     int compressorOn, float compressorThreshold, float compressorRange,
                     float* compressorGainOut, float reservedValue, const float* eqFrequencies,
                     const float* eqGainsDb, int pitchQuantiserOn, int synthOn, int frameCount,
                     const float* const* signals, float* const* outputs, const int* synthLatency,
                     DspEngine* engine) noexcept {
  // Switches the product always passes as off, and values the engine does not read.
  (void)vocoderLimiterOn;
  (void)carrierLimiterOn;
  (void)kernelOption;
  (void)pitchLevelFollowerOn;
  (void)kernelConstant;
  (void)compressorGainOut;
  (void)reservedValue;
  (void)eqFrequencies;

  if (frameCount <= 0) return 0;
  if (engine == nullptr) return 1;
  const DspBlockSettings s{
      vocoderOff,          stereo,          voicePairIndex, carrierPairIndex, drive,
      outputGainDb,        vocoderGain,     carrierGain,    voiceGain,        tracesTime,
      negatedTracesTone,   algorithmCode,   expansion,      expanderPost,     formantShift,
      hfPassThrough,       unvoicedLevel,   reverbOn,       reverbMix,        reverbSize,
      reverbDamping,       chorusOn,        chorusAmount,   chorusRate,       compressorOn,
      compressorThreshold, compressorRange, eqGainsDb,      pitchQuantiserOn, synthOn,
      synthLatency};
  return engine->Process(s, frameCount, signals, outputs);
}

int DspEngineGetLatency(const DspEngine* engine) noexcept { return engine ? engine->Latency() : 0; }

int DspEngineGetLatencyFor(int vocoderOff, float algorithmCode, const int* synthLatency,
                           const DspEngine* engine) noexcept {
  return engine ? engine->LatencyFor(vocoderOff, algorithmCode, synthLatency) : 0;
}

const char* DspEngineGetVersion() noexcept { return "4.0.18.0 [2309211245]"; }

void DspEngineDestroy(DspEngine* engine) { delete engine; }

int DspEngineKernelLatency(double sampleRate) noexcept { return DspEngine::KernelLatency(sampleRate); }

}  // namespace Qor::Engines
