// Short-time frame vocoder of the DSP engine. Voice and carrier are cut into 1024-sample
// frames every 256 samples; each hop builds one output frame with the selected algorithm
// (critical-band channel vocoder, linear-prediction cross-synthesis or spectral
// cross-synthesis) and overlap-adds it into one or two outputs, 1024 samples after the input
// entered. Around the algorithm: transient detection (high-band pass-through of the voice and
// noise injection), an expander gate, the "traces" reverb on the voice frame, a formant shift
// by resampling the voice frame, a drive-dependent peak limiter and an optional level control.
// Constants are those of a 44100 Hz signal whatever rate the kernel is fed at.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "product/engines/common/Random15.h"
#include "product/engines/common/ToolkitFft.h"
#include "product/engines/vocoder/CriticalBandVocoder.h"
#include "product/engines/vocoder/LpcCrossSynthesis.h"
#include "product/engines/vocoder/RoomReverb.h"
#include "product/engines/vocoder/SpectralCrossSynthesis.h"

namespace Qor::Engines {

constexpr int kKernelFrame = 1024;
constexpr int kKernelHop = 256;
constexpr int kKernelArray = 2048;

// The algorithm codes the kernel runs; any other value is served by the nearest of them.
constexpr int kKernelBandsSloped = 0;
constexpr int kKernelBandsFlat = 1;  // "SPCH DETAILED"
constexpr int kKernelLpc = 6;        // "LPC MEDIUM"
constexpr int kKernelSpectral = 21;  // spectral cross-synthesis
int KernelNearestAlgorithm(int code) noexcept;

using KernelArray = std::array<float, kKernelArray>;
// One frame's samples: the histories, overlaps and frames hold no more.
using FrameArray = std::array<float, kKernelFrame>;

// Work memory of a hop: the fixed tables and what a hop writes before it reads it, so that
// nothing in it outlives the hop. Channels that run one after another on one thread share one:
// the caches then hold one copy for all of them, not one a channel.
struct KernelWork {
  std::array<float, kKernelFrame / 4 + 1> cosTable{};
  std::array<float, kKernelFrame> hann{};       // h_i
  std::array<float, kKernelFrame> synthesis{};  // w_i = 1.5 h_i
  KernelArray packedSpectrum{};                 // 1024 interleaved complex values
  FrameArray tracesFrame{};
  FrameArray voiceFrame{};
  FrameArray carrierFrame{};
  std::array<float, kKernelFrame> transient{};  // d_i of the current hop
  // The formant shift's work frame; the hop's other passes work in the frames, so that without
  // a shift a hop does not touch it.
  std::array<float, kKernelFrame> resampled{};
  // The frame algorithms' own, prepared at creation so that a hop allocates nothing.
  CriticalBandVocoder bands;
  LpcCrossScratch lpc;
  FftExponent exponent;
};

// State of one kernel channel. Create it zeroed through KernelChannelCreate (which also makes
// the reverb and the work memory, or shares another channel's); KernelPrepare initialises it on
// first use.
struct KernelState {
  std::int32_t initialised = 0;
  bool clean = true;  // nothing processed since creation or the last clear
  std::int32_t algorithm = 0;
  float drive = 0.0f;
  float expansion = 0.0f;
  float formantRatio = 1.0f;
  float hfPassThrough = 0.0f;
  float unvoicedLevel = 0.0f;
  std::int32_t compressorOn = 0;
  float compressorThreshold = 0.0f;  // dB
  float compressorRange = 0.0f;      // dB
  float gainState = 0.0f;
  float gainCoefficient = 0.0f;
  float lastGain = 0.0f;
  float tracesTime = 0.0f;
  float tracesTone = 0.0f;
  std::int32_t expanderPost = 0;

  FrameArray modulatorHistory{};
  FrameArray carrierHistory{};
  // The noise generator's draws (0..32767) as drawn, in half the lines floats would take; a hop
  // scales them as it reads them.
  std::array<std::int16_t, kKernelFrame> noiseHistory{};
  FrameArray overlapFirst{};
  FrameArray overlapSecond{};
  // Hops since a frame was last added to each overlap (at most 4): after four moves by a hop
  // without one it holds only zeros, which the hops then leave as they are.
  std::array<std::int32_t, 2> overlapQuietHops{};

  float transientAverage = 0.0f;
  std::int32_t writePosition = 0;
  RoomReverb reverb;

  // A hop that falls on the last sample of a call may wait for KernelFinishHop (or the next
  // KernelProcess or KernelPrepare): nothing reads its results before then, so two channels
  // whose frames end together can run their hops in different blocks. Set by the caller.
  bool deferFinalHop = false;
  bool hopPending = false;
  std::int32_t pendingChannel = 0;

  std::shared_ptr<KernelWork> work;
  Random15 noise{1};   // noise history
  Random15 dither{2};  // linear-prediction dither
};

// Every sample leaves the kernel this many samples after it entered.
constexpr int KernelGetLatency() noexcept { return kKernelFrame; }

// Reads count samples of modulator and carrier (cleaned of non-finite values in place) and
// writes count output samples: channel < 0 both outputs, 0 the first only, 1 the second only.
// Does nothing until the state is initialised, or for count <= 0.
void KernelProcess(int channel, float* modulator, float* carrier, float* out1, float* out2, int count,
                   KernelState& state) noexcept;

// Runs the hop a call left pending, as it would have run at the end of that call; true when
// there was one.
bool KernelFinishHop(KernelState& state) noexcept;

}  // namespace Qor::Engines
