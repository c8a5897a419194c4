// The DSP engine's frame-vocoder channels: one kernel state each (with its traces reverb and
// work memory), the settings record the engine applies before every kernel call, and the
// operations that create, prepare, clear and destroy them.
#pragma once

#include <cstdint>
#include <memory>

#include "product/engines/vocoder/FrameKernel.h"

namespace Qor::Engines {

struct KernelSettings {
  float drive = 0.0f;  // 0..20
  float tracesTime = 0.0f;
  float tracesTone = 0.0f;
  int expanderPost = 0;
  int compressorOn = 0;
  float compressorThreshold = 0.0f;  // dB
  float compressorRange = 0.0f;      // dB
  int algorithm = 0;
  float expansion = 0.0f;
  float formantShift = 0.0f;  // semitones
  float hfPassThrough = 0.0f;
  float unvoicedLevel = 0.0f;
  float analysisRate = 44100.0f;  // Hz; sets the level-control smoother's 200 Hz corner
};

struct KernelChannel {
  std::unique_ptr<KernelState> state;
  bool busy = false;
  float gainCarry = 0.0f;    // level-control smoother state kept between stereo calls
  float channelGain = 0.0f;  // last level-control gain
};

// A channel with a zeroed state and its reverb created for 44100 Hz, with work memory of its
// own, or the work memory of `sharing` (the two must then run on one thread, one call at a
// time). Allocates; returns null when memory runs out.
std::unique_ptr<KernelChannel> KernelChannelCreate(const KernelChannel* sharing = nullptr);

// Zeroes the modulator and carrier histories and both overlap-add buffers; the noise, the
// scalars and the reverb stay. A pending hop runs first.
void KernelChannelClear(KernelChannel& channel) noexcept;

// Everything KernelChannelClear empties, and also the transient average, the level control and
// the traces reverb: the channel then holds nothing of what it heard.
void KernelChannelReset(KernelChannel& channel) noexcept;

// Runs the hop the channel's last kernel call left pending, then keeps its level-control state
// as that call would have (the smoother state only for a stereo call).
void KernelChannelFinishHop(KernelChannel& channel, bool stereo) noexcept;

// Releases the channel's reverb and state.
void KernelChannelDestroy(std::unique_ptr<KernelChannel>& channel);

// Applies the settings; a change of algorithm resets the transient average; the first call also
// places the write position. An algorithm code outside the kernel's set is taken as the nearest one it has.
void KernelPrepare(const KernelSettings& settings, KernelState& state) noexcept;

}  // namespace Qor::Engines
