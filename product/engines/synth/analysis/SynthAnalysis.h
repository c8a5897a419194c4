// Listening to the voice input: the InputAnalyser turns it into slow zero-crossing and envelope
// tracks for the modulators, the SpectralFreeze captures its spectrum on request and replaces
// it by a phase-vocoder resynthesis of the frozen spectrum, cross-fading over 256 samples.
#pragma once

#include <vector>

namespace Qor::Synth {

// Overlapping Hann-windowed frames of `frameSize` samples (three per frame): per frame the
// count of sign changes and the sum of magnitudes, spread over the frame's window. A steady
// input gives a zero-crossing value of about 2z/a and an envelope of four times the mean
// magnitude; both lag the input by a - a/3 samples.
class InputAnalyser {
 public:
  explicit InputAnalyser(int frameSize);
  void Reset() noexcept;
  void Process(int n, const float* input, float* zeroCrossing, float* envelope) noexcept;
  // Process for a block whose tracks nobody reads: the samples only move through the queue. The
  // next Process first analyses the frames that a frame's values still reach again, from the
  // hops that left the queue, and goes on from where analysing every frame would have left it.
  void Skip(int n, const float* input) noexcept;
  int FrameSize() const noexcept { return m_frame; }
  int Hop() const noexcept { return m_hop; }

 private:
  // Counts the frame's crossings and magnitudes, adds them to the accumulators spread over the
  // window, and moves on a hop.
  void Analyse() noexcept;
  void AnalyseFrame(const float* frame) noexcept;
  // The queue's first hop into the hops kept, then the queue moved on a hop.
  void MoveOn() noexcept;
  void CatchUp() noexcept;

  int m_frame;
  int m_hop;
  int m_offset;
  int m_pos;
  // Frames whose values one accumulator entry takes: the frame over the hop, rounded up.
  int m_reach;
  bool m_behind = false;
  std::vector<float> m_queue, m_zcFrame, m_envFrame, m_zcAcc, m_envAcc, m_window;
  // The last m_reach hops that left the queue, oldest first, then room for the queue behind
  // them (the frames CatchUp analyses again).
  std::vector<float> m_left;
};

// Frame 2048, overlap 4 (hop 512), 1024 bins of rate/2048 Hz.
class SpectralFreeze {
 public:
  static constexpr int kFrame = 2048;
  static constexpr int kHop = kFrame / 4;
  static constexpr int kBins = kFrame / 2;
  static constexpr int kFade = 256;

  explicit SpectralFreeze(double sampleRate);

  // Per sample: a rising capture request freezes the spectrum of the oldest of the last four
  // frames; while frozen and not bypassed the output fades to the resynthesis. input and
  // output may be the same buffer; a null input counts as silence.
  void Process(bool capture, bool bypass, int n, const float* input, float* output) noexcept;
  // Process one sample at a time, each output written before the next input is read: for
  // buffers that overlap other than exactly.
  void ProcessPlain(bool capture, bool bypass, int n, const float* input, float* output) noexcept;

  double SampleRate() const noexcept { return m_rate; }
  double BinWidth() const noexcept { return m_binWidth; }
  bool IsFrozen() const noexcept { return m_frozen; }
  // The bypass flag and the capture request as taken at the most recent hop.
  bool IsBypassed() const noexcept { return m_bypass; }
  bool CaptureRequested() const noexcept { return m_previousCapture; }
  float FadeGain() const noexcept { return m_gain; }

  // The freeze data: magnitude and frequency (Hz) of each bin. Filled by a capture, or from
  // outside through ClearFreezeData, the writable arrays and CommitFreezeData.
  const float* FreezeMagnitudes() const noexcept { return m_freezeMag.data(); }
  const float* FreezeFrequencies() const noexcept { return m_freezeFreq.data(); }
  float* MutableFreezeMagnitudes() noexcept { return m_freezeMag.data(); }
  float* MutableFreezeFrequencies() noexcept { return m_freezeFreq.data(); }
  // Clears the running phases and the freeze data.
  void ClearFreezeData() noexcept;
  // Validates the freeze data and sets the frozen flag: a magnitude that is not finite, negative
  // or above kMaxMagnitude becomes 0; a frequency that is not finite, negative or above half
  // the rate silences its bin.
  void CommitFreezeData() noexcept;

  // Largest accepted frozen magnitude: a full-scale sine freezes at about 2048.
  static constexpr float kMaxMagnitude = 1.0e7f;

 private:
  void Hop(bool capture, bool bypass) noexcept;
  void Capture() noexcept;

  double m_rate;
  double m_binWidth;
  int m_pos;
  std::vector<float> m_queue, m_outFrame, m_spectrum, m_phase, m_acc, m_window;
  std::vector<float> m_capturedMag, m_capturedFreq, m_freezeMag, m_freezeFreq;
  std::vector<float> m_analysisMag, m_analysisFreq, m_scratch;
  // The input of the last kHistory samples, a hop at a time, for a capture's frame of three hops
  // back (laid out whole past them); a hop then writes one hop of it, not a whole frame.
  static constexpr int kHistory = 2 * kFrame;
  static_assert(kHistory >= kFrame + 3 * kHop);
  std::vector<float> m_history;
  int m_historyEnd = 0;  // where the next hop's samples go
  float m_gain = 0.0f;
  bool m_frozen = false;
  bool m_previousCapture = false;
  bool m_bypass = true;
};

}  // namespace Qor::Synth
