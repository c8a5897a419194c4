/*
 * Builds, configures, empties and tears down the channels that the frame kernel runs on. Creation
 * makes the state, then its work memory, then its reverb, and returns null as soon as one of the
 * checked steps fails. Settings pass through KernelPrepare, which replaces non-finite floats
 * before the kernel sees them. Preparing, clearing and finishing all run a deferred hop first, so
 * that it still meets the settings and histories it was due under.
 */
#include "product/engines/vocoder/KernelChannel.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "product/dsp/FiniteValues.h"

namespace Qor::Engines {

namespace {

// The tables are fixed: made here, so that the first block has no more to do than the next.
std::shared_ptr<KernelWork> MakeWork() {
  std::shared_ptr<KernelWork> work(new (std::nothrow) KernelWork);
  if (!work) return nullptr;
  KernelWork& w = *work;
  FftInitTable(w.exponent, kKernelFrame, w.cosTable.data());
  for (int i = 0; i < kKernelFrame; ++i) {
    // The step is 2π/1024, so the window is periodic: entry 0 is 0, entry 512 is 1, and the
    // closing zero is not stored.
    w.hann[i] = static_cast<float>(0.5 - 0.5 * std::cos(i * 0.006135923151542565));
    w.synthesis[i] = 1.5f * w.hann[i];
  }
  if (!CriticalBandVocoderPrepare(w.bands, kKernelFrame) || !LpcCrossScratchPrepare(w.lpc, kKernelFrame))
    return nullptr;
  return work;
}

}  // namespace

std::unique_ptr<KernelChannel> KernelChannelCreate(const KernelChannel* sharing) {
  std::unique_ptr<KernelChannel> channel(new (std::nothrow) KernelChannel);
  if (!channel) return nullptr;
  channel->state.reset(new (std::nothrow) KernelState);
  if (!channel->state) return nullptr;
  KernelState& k = *channel->state;
  // Sharing copies the pointer, so the work memory lives until the last channel holding it is
  // gone.
  k.work = sharing != nullptr && sharing->state ? sharing->state->work : MakeWork();
  if (!k.work) return nullptr;
  RoomReverbInit(k.reverb, 44100.0f);
  return channel;
}

void KernelChannelClear(KernelChannel& channel) noexcept {
  // A channel that has processed nothing since its creation or its last clear is clear.
  if (!channel.state || channel.state->clean) return;
  KernelState& k = *channel.state;
  KernelFinishHop(k);
  k.clean = true;
  k.modulatorHistory.fill(0.0f);
  k.carrierHistory.fill(0.0f);
  k.overlapFirst.fill(0.0f);
  k.overlapSecond.fill(0.0f);
}

void KernelChannelReset(KernelChannel& channel) noexcept {
  // Clearing may run a pending hop, so the scalars are zeroed after it; they are zeroed even when
  // it returns early.
  KernelChannelClear(channel);
  channel.gainCarry = 0.0f;
  channel.channelGain = 0.0f;
  if (!channel.state) return;
  KernelState& k = *channel.state;
  k.transientAverage = 0.0f;
  k.gainState = 0.0f;
  k.lastGain = 0.0f;
  RoomReverbClear(k.reverb);
}

void KernelChannelFinishHop(KernelChannel& channel, bool stereo) noexcept {
  // Without a pending hop the carried gains keep their values.
  if (!channel.state || !KernelFinishHop(*channel.state)) return;
  if (stereo) channel.gainCarry = channel.state->gainState;
  channel.channelGain = channel.state->lastGain;
}

void KernelChannelDestroy(std::unique_ptr<KernelChannel>& channel) {
  if (!channel) return;
  if (channel->state) RoomReverbRelease(&channel->state->reverb, 0);
  channel->state.reset();
  channel.reset();
}

void KernelPrepare(const KernelSettings& s, KernelState& k) noexcept {
  KernelFinishHop(k);  // with the settings it was due under
  // Mapped before the comparison, so two codes served by the same algorithm do not count as a
  // change.
  const int algorithm = KernelNearestAlgorithm(s.algorithm);
  // A state not yet initialised is as created: its frames are still zero.
  if (algorithm != k.algorithm && k.initialised != 0) k.transientAverage = 0.0f;
  k.algorithm = algorithm;
  k.drive = FiniteOrZero(s.drive);
  k.expansion = FiniteOrZero(s.expansion);
  k.tracesTime = FiniteOrZero(s.tracesTime);
  k.tracesTone = FiniteOrZero(s.tracesTone);
  k.expanderPost = s.expanderPost;
  k.compressorOn = s.compressorOn;
  k.compressorThreshold = FiniteOrZero(s.compressorThreshold);
  k.compressorRange = FiniteOrZero(s.compressorRange);
  k.hfPassThrough = FiniteOrZero(s.hfPassThrough);
  k.unvoicedLevel = FiniteOrZero(s.unvoicedLevel);
  // Two octaves either way keep the resampled frame within its work memory.
  const float semitones = std::clamp(FiniteOrZero(s.formantShift), -24.0f, 24.0f);
  // One twelfth of an octave per semitone: 12 gives 2, and the limits give 0.25 and 4.
  k.formantRatio = std::exp2(semitones * 0.083333336f);
  const double rate = s.analysisRate > 0.0f && std::isfinite(s.analysisRate) ? s.analysisRate : 44100.0;
  // This is tan(π · 200 / rate); at 44100 Hz the coefficient comes to about 0.014.
  const double a = std::tan(628.3185307179587 / rate);
  k.gainCoefficient = static_cast<float>(a / (a + 1.0));

  if (k.initialised == 0) {
    // Starts at 768, one hop short of a full frame; later calls leave the position alone.
    k.writePosition = kKernelFrame - kKernelHop;
    k.initialised = 1;
  }
}

}  // namespace Qor::Engines
