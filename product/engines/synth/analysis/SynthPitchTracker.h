// Pitch quantiser of the voice signal: detects the period of the voice, picks the nearest
// allowed pitch and resynthesises the voice at that pitch by pitch-synchronous overlap-add of
// high-passed grains, under a gain envelope that follows the note velocities.
#pragma once

#include <vector>

namespace Qor::Synth {

// Linear autocorrelation r[tau] = sum_{i < n - tau} x[i] x[i + tau] of n values (n a power of
// two, >= 8) for tau = 0..n-1, through a 2n-point real transform in double precision, so that
// it picks the same lags as the direct sum at O(n log n) instead of O(n^2) per frame.
class LagAutocorrelator {
 public:
  explicit LagAutocorrelator(int n);
  int Size() const noexcept { return n_; }
  // Whether the AVX2 paths run (chosen at creation).
  bool Wide() const noexcept { return wide_; }
  // r receives n values.
  void Compute(const float* x, double* r) noexcept { Compute(x, r, n_); }
  // r receives the first `lags` values (1..n), the same as of the full computation; fewer
  // lags save part of the inverse transform.
  void Compute(const float* x, double* r, int lags) noexcept;

 private:
  // In place over split real and imaginary arrays of n values whose upper half is zero:
  // the forward transform (exponent -1) by decimation in frequency, output in bit-reversed order.
  void ForwardHalfZero(double* re, double* im) noexcept;
  // The inverse transform (exponent +1, unscaled) by decimation in time, from bit-reversed order
  // to natural order.
  // Outputs from `outputs` on may be left unfinished.
  void InverseFromReversed(double* re, double* im, int outputs) noexcept;

  int n_;
  std::vector<double> twiddleRe_, twiddleIm_;  // per stage of size m: e^(-2 pi i k / m), k < m/2
  std::vector<double> split_;                  // cos, sin of 2 pi k / 2n, k <= n
  std::vector<int> reversed_;
  std::vector<double> splitAtR_, splitAtI_;  // cos, sin of 2 pi k / 2n at k's bit-reversed position
  std::vector<double> re_, im_;              // n complex values
  bool wide_ = false;                        // four butterflies per register (AVX2, chosen at creation)
};

// The lag rule of the tracker's periodicity test over r[0..n/2] of an n-value frame: the search
// starts at trunc(0.02 n), or past the first local minimum after it when r[0] > r[start]; the
// first lag with the largest positive value wins (the start when none is positive); 0 when
// the winner's value is 0.
int ChooseLag(const double* r, int n) noexcept;
// The same lag from the direct O(n^2) sum (double accumulation): the reference of the tests.
int EstimateLagDirect(const float* frame, int n);

// Zero-phase RBJ high-pass of a grain of k values in place: fc limited to 10..designRate/2 - 10,
// the grain padded by trunc(k/32) zeros on each side, filtered forward then backward `passes`
// times (forward once with 0 passes). scratch holds HighPassGrainScratchSize(k) floats.
int HighPassGrainScratchSize(int k) noexcept;
void HighPassGrain(float* grain, int k, double fc, double q, double designRate, int passes,
                   float* scratch) noexcept;

class PitchTracker {
 public:
  // analysisSize 2048 and overlap 64 as the engine asks: the size scales with the rate (2048 at
  // 44.1 and 48 kHz, 4096 at 88.2 and 96 kHz, 8192 above), the overlap is limited to 2..16.
  PitchTracker(int analysisSize, int overlap, float sampleRate, float referencePitch);

  // input and output may be the same buffer. gainTrack, when given, holds the gain the output
  // should follow (delayed by the analysis size); without it the last held gain is followed.
  void Process(int n, const float* input, float* output, const float* gainTrack) noexcept;

  // A null list empties the target list; a count of 0 otherwise leaves it as it is; else the
  // list is replaced by a copy. Grows storage only beyond ReserveTargets.
  void SetTargetFrequencies(const float* list, int count);
  void ReserveTargets(int count);
  int TargetCount() const noexcept { return targetCount_; }

  // One-pole coefficients of the gain envelope (scaled by rate/44100 when used).
  void SetEnvelopeCoefficients(float attack, float release) noexcept {
    attack_ = attack;
    release_ = release;
  }
  // Pitch bend and tuning: the synthesis period is the target period divided by this.
  void SetPitchFactor(double factor) noexcept { pitchFactor_ = factor; }
  // Targets match in any octave when set, exactly when clear.
  void SetOctaveEquivalence(bool on) noexcept { octaveEquivalence_ = on; }
  void SetDelayedGain(float g) noexcept { delayedGain_ = g; }
  void SetHeldGain(float g) noexcept { heldGain_ = g; }
  // Clears the input queue, the output accumulator and the grain buffer (mode changes).
  void ClearBuffers() noexcept;

  int AnalysisSize() const noexcept { return n_; }
  int Hop() const noexcept { return hop_; }
  float SampleRate() const noexcept { return rate_; }
  // State of the last hop, for inspection.
  float Period() const noexcept { return period_; }
  float TargetPeriod() const noexcept { return targetPeriod_; }
  float SynthesisPeriod() const noexcept { return synthesisPeriod_; }
  bool LastFrameVoiced() const noexcept { return voiced_; }
  int LastLag() const noexcept { return lag_; }
  float GainEnvelope() const noexcept { return envelope_; }
  double PitchFactor() const noexcept { return pitchFactor_; }
  bool OctaveEquivalence() const noexcept { return octaveEquivalence_; }

 private:
  void RunHop() noexcept;
  void NearestTarget(float period) noexcept;

  float rate_;
  float r_;  // rate / 44100
  int n_;    // analysis size N
  int hop_;  // N / overlap
  int t_;    // 2N
  int maxPeriod_;
  float referencePitch_;

  std::vector<float> queue_;   // T
  std::vector<float> acc_;     // 2T
  std::vector<float> copy1_;   // T, centre clipped
  std::vector<float> copy2_;   // T, Hann windowed
  std::vector<float> grain_;   // 4T
  std::vector<float> window_;  // N
  std::vector<float> delay_;   // T
  std::vector<float> periodScratch_;
  std::vector<float> grainScratch_;
  std::vector<double> lagValues_;
  LagAutocorrelator lagAutocorrelator_;
  int pos_;
  int delayIndex_ = 0;

  float delayedGain_ = 1.0f;
  float heldGain_ = 1.0f;
  float envelope_ = 0.0f;
  float attack_ = 1.0f;
  float release_ = 1.0f;

  float period_ = 200.0f;
  float lastValidPeriod_ = 100.0f;
  int grainLength_ = 0;
  float analysisPos_ = 0.0f;
  float targetPeriod_ = 200.0f;
  float synthesisPeriod_ = 200.0f;
  float outputPos_ = 0.0f;
  bool voiced_ = false;
  int lag_ = 0;

  std::vector<float> targets_;
  int targetCount_ = 0;
  bool octaveEquivalence_ = true;
  double pitchFactor_ = 1.0;
};

}  // namespace Qor::Synth
