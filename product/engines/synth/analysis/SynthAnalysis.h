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
  // Process one sample at a time: the path without AVX2, and the reference for the runs.
  void ProcessPlain(int n, const float* input, float* zeroCrossing, float* envelope) noexcept;
  int FrameSize() const noexcept { return frame_; }
  int Hop() const noexcept { return hop_; }

 private:
  void Analyse() noexcept;  // AVX2 only
  void AnalysePlain() noexcept;
  // Adds one frame's values to the accumulators, spread over the window, and moves on a hop.
  void Spread(int crossings, float sum) noexcept;

  int frame_;
  int hop_;
  int offset_;
  int pos_;
  std::vector<float> queue_, zcFrame_, envFrame_, zcAcc_, envAcc_, window_;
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
  // Process one sample at a time: the path without AVX2, and the reference for the runs.
  void ProcessPlain(bool capture, bool bypass, int n, const float* input, float* output) noexcept;

  double SampleRate() const noexcept { return rate_; }
  double BinWidth() const noexcept { return binWidth_; }
  bool IsFrozen() const noexcept { return frozen_; }
  // The bypass flag and the capture request as taken at the most recent hop.
  bool IsBypassed() const noexcept { return bypass_; }
  bool CaptureRequested() const noexcept { return previousCapture_; }
  float FadeGain() const noexcept { return gain_; }

  // The freeze data: magnitude and frequency (Hz) of each bin. Filled by a capture, or from
  // outside through ClearFreezeData, the writable arrays and CommitFreezeData.
  const float* FreezeMagnitudes() const noexcept { return freezeMag_.data(); }
  const float* FreezeFrequencies() const noexcept { return freezeFreq_.data(); }
  float* MutableFreezeMagnitudes() noexcept { return freezeMag_.data(); }
  float* MutableFreezeFrequencies() noexcept { return freezeFreq_.data(); }
  // Clears the running phases and the freeze data.
  void ClearFreezeData() noexcept;
  // Validates the freeze data and sets the frozen flag: a magnitude that is not finite, negative
  // or above kMaxMagnitude becomes 0; a frequency that is not finite, negative or above half
  // the rate silences its bin.
  void CommitFreezeData() noexcept;

  // Largest accepted frozen magnitude: a full-scale sine freezes at about 2048.
  static constexpr float kMaxMagnitude = 1.0e7f;

 private:
  // wide: the unfrozen pass in the eight-lane kernel.
  void Hop(bool capture, bool bypass, bool wide) noexcept;
  void Capture() noexcept;

  double rate_;
  double binWidth_;
  int pos_;
  std::vector<float> queue_, outFrame_, spectrum_, phase_, acc_, window_;
  std::vector<float> capturedMag_, capturedFreq_, freezeMag_, freezeFreq_;
  std::vector<float> analysisMag_, analysisFreq_, scratch_;
  std::vector<float> history_;  // four frames
  int historyIndex_ = 0;
  float gain_ = 0.0f;
  bool frozen_ = false;
  bool previousCapture_ = false;
  bool bypass_ = true;
};

}  // namespace Qor::Synth
