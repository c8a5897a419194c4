// Bypass around a filter that does not handle bypass itself. The dry input is delayed
// by the filter's latency so that dry and processed signal line up; a bypass switch
// crossfades between them over the fade time (never fewer samples than the latency);
// while bypassed the filter keeps running on silent input into scratch buffers.
//
// The crossfade weights the dry signal by 1 - g^2 and the processed one by g, g
// running linearly from 1 to 0 (bypassing) or from 0 to 1. During the fade the filter
// also gets its input ramped by g; the output crossfade follows that ramp delayed by
// the filter's latency, so that it meets the ramped input when it comes out of the
// filter (a filter that delays its input then sums to exactly 1 through the fade at
// any latency). Hosts and users know this curve, so it is kept:
// for a linear filter without latency the processed signal then carries g^2 of the
// input, and a filter that passes its input unchanged sums to exactly 1 (0 dB) all
// through the fade; a processed signal that does not come from the input (a tail, a
// generator) is weighted by g alone, so at mid-fade (g = 0.5) such a signal equal to
// the dry one sums to 1.25 (+1.94 dB), and two uncorrelated ones of equal power to
// 0.90 in amplitude (-0.9 dB).
#pragma once

#include <cstdint>
#include <vector>

#include "audio/dsp/AudioStream.h"
#include "audio/dsp/Filter.h"

namespace Wexel::Audio::DSP {

// out = (1 - g^2) * first + g * second, per sample with g += step clamped to [0, 1];
// every channel starts from gain, which holds the final g afterwards. Missing input
// channels read as silence; zero and subnormal results are written as +0. True while
// the fade goes on (g neither 0 nor 1). limit < 0: all output channels.
bool CrossfadeAudioStreams(const IConstAudioStreams& first, const IConstAudioStreams& second,
                           IAudioStreams& output, std::int32_t n, float& gain, float step,
                           std::int32_t limit) noexcept;
// The same with out = (1 - g) * first + g * second.
bool LinearCrossfadeAudioStreams(const IConstAudioStreams& first, const IConstAudioStreams& second,
                                 IAudioStreams& output, std::int32_t n, float& gain, float step,
                                 std::int32_t limit) noexcept;

class CFilterBypassManagerBase {
 public:
  explicit CFilterBypassManagerBase(CDynamicAudioStreams* scratch) noexcept : m_scratch(scratch) {}
  CFilterBypassManagerBase(const CFilterBypassManagerBase&) = delete;
  CFilterBypassManagerBase& operator=(const CFilterBypassManagerBase&) = delete;
  virtual ~CFilterBypassManagerBase() = default;

  // Attaches the filter (not owned) and sizes every buffer for the block size, with room in
  // the delay for latencies up to a second (more when the filter already reports more), so
  // that blocks never allocate when the filter's latency moves.
  void Prepare(IFilter* filter, double sampleRate, std::int32_t maxBlockSize);
  void SetFadeTime(double milliseconds) noexcept;
  // Every call forwards the state to the filter; a change starts a fade when one can
  // run (a filter, a fade time, a sample rate and audio since Prepare), reverses a
  // running fade, or else takes effect at the next block.
  void SetBypass(bool bypassed) noexcept;
  void Process(const FilterProcessData& data) noexcept;
  // For a block whose input is all silence; returns whether the filter still produces output.
  bool ProcessSilentInput(const FilterProcessData& data) noexcept;
  std::int32_t GetLatency() const noexcept { return m_latency; }

  bool IsBypassed() const noexcept { return !m_active; }
  bool IsFading() const noexcept { return m_steady == 0; }
  // The gain of the ramp at the filter's input; the output crossfade follows it
  // GetLatency() samples later.
  float GetGain() const noexcept { return m_gain; }
  float GetStep() const noexcept { return m_step; }

 private:
  void BuildDry(const IConstAudioStreams* source, std::int32_t n) noexcept;
  // Steady and active, no dry signal is read: the lines only keep the history a fade needs.
  void KeepHistory(const IConstAudioStreams* source, std::int32_t n) noexcept;
  // Moves the window's samples back to the start of every line.
  void EndWindow() noexcept;
  void SizeScratch(std::int32_t count, std::int32_t n, bool silence) noexcept;
  void Run(const FilterProcessData& data, bool silentInput) noexcept;
  void RunFade(const FilterProcessData& copy, const IConstAudioStreams& blockInputs,
               IAudioStreams& blockOutputs, std::int32_t inputs, std::int32_t outputs, bool silentInput,
               bool addMode) noexcept;
  // Fills the input and output gains of the block's n samples and moves the ramp.
  void RampGains(std::int32_t n) noexcept;
  // The output gains repeat the input gains after the latency: the line holds the
  // last latency input gains, all equal to the start gain when a fade begins.
  void ResetGainLine(float gain) noexcept;

  bool m_audioSeen = false;
  CDynamicAudioStreams* m_scratch;
  double m_sampleRate = 0;
  std::int32_t m_steady = 1;
  float m_gain = 0;
  float m_step = 0;
  double m_fadeTime = 0;
  bool m_active = true;
  IFilter* m_filter = nullptr;
  CEmptyStreams m_silentInputs{1, 1};
  CDynamicAudioStreams m_delayLines;
  // While windowed, every line holds its samples (what BuildDry leaves at its start) in
  // [m_windowEnd - m_windowLength, m_windowEnd); each block appends there, and the history
  // moves back to the start only when the capacity runs out.
  bool m_windowed = false;
  std::int32_t m_windowEnd = 0;
  std::int32_t m_windowLength = 0;
  TVectorMapper<IAudioStream> m_dryView;
  std::int32_t m_latency = 0;
  bool m_hasOutput = false;
  const IConstAudioStreams* m_dry = nullptr;  // the dry signal of the current block
  std::vector<float> m_inputGains;
  std::vector<float> m_outputGains;
  std::vector<float> m_gainLine;
  std::size_t m_gainLinePosition = 0;
  // The latest input gains: their value and how many samples in a row had it.
  float m_runGain = 0;
  std::int64_t m_runLength = 0;
};

namespace Detail {
struct ScratchHolder {
  CDynamicAudioStreams m_scratchBuffers;
};
}  // namespace Detail

// The manager with its own scratch buffers.
class CFilterBypassManager : private Detail::ScratchHolder, public CFilterBypassManagerBase {
 public:
  CFilterBypassManager() : CFilterBypassManagerBase(&m_scratchBuffers) {}
  ~CFilterBypassManager() override = default;
};

}  // namespace Wexel::Audio::DSP
