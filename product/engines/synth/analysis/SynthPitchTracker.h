// Pitch quantiser of the voice signal: detects the period of the voice, picks the nearest
// allowed pitch and resynthesises the voice at that pitch by pitch-synchronous overlap-add of
// high-passed grains, under a gain envelope that follows the note velocities.
#pragma once

#include <vector>

namespace Qor::Synth {

// Linear autocorrelation r[tau] = m_sum{i < n - tau} x[i] x[i + tau] of n values (n a power of
// two, >= 8) for tau = 0..n-1, through a 2n-point real transform in double precision, so that
// it picks the same lags as the direct sum at O(n log n) instead of O(n^2) per frame.
class LagAutocorrelator {
 public:
  explicit LagAutocorrelator(int n);
  int Size() const noexcept { return m_n; }
  // r receives n values.
  void Compute(const float* x, double* r) noexcept { Compute(x, r, m_n); }
  // r receives the first `lags` values (1..n), the same as of the full computation; fewer
  // lags save part of the inverse transform.
  void Compute(const float* x, double* r, int lags) noexcept;

 private:
  // The power spectrum, from the forward transform in place, turned into the inverse
  // transform's input.
  void FeedInverse() noexcept;

  int m_n;
  std::vector<double> m_twiddleRe, m_twiddleIm;  // per stage of size m: e^(-2 pi i k / m), k < m/2
  std::vector<double> m_split;                   // cos, sin of 2 pi k / 2n, k <= n
  std::vector<int> m_reversed;
  std::vector<double> m_splitAtR, m_splitAtI;  // cos, sin of 2 pi k / 2n at k's bit-reversed position
  std::vector<double> m_re, m_im;              // n complex values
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
  // should follow (delayed by the latency); without it the last held gain is followed.
  void Process(int n, const float* input, float* output, const float* gainTrack) noexcept;

  // A null list empties the target list; a count of 0 otherwise leaves it as it is; else the
  // list is replaced by a copy. Grows storage only beyond ReserveTargets.
  void SetTargetFrequencies(const float* list, int count);
  void ReserveTargets(int count);
  int TargetCount() const noexcept { return m_targetCount; }

  // One-pole coefficients of the gain envelope (scaled by rate/44100 when used).
  void SetEnvelopeCoefficients(float attack, float release) noexcept {
    m_attack = attack;
    m_release = release;
  }
  // Pitch bend and tuning: the synthesis period is the target period divided by this.
  void SetPitchFactor(double factor) noexcept { m_pitchFactor = factor; }
  // Targets match in any octave when set, exactly when clear.
  void SetOctaveEquivalence(bool on) noexcept { m_octaveEquivalence = on; }
  void SetDelayedGain(float g) noexcept { m_delayedGain = g; }
  void SetHeldGain(float g) noexcept { m_heldGain = g; }
  // Clears the input queue, the output accumulator and the grain buffer (mode changes).
  void ClearBuffers() noexcept;

  int AnalysisSize() const noexcept { return m_n; }
  // Delay of the output behind the input: the analysis size less three hops, within half a
  // period (1664 samples at 44.1 and 48 kHz, 3328 at 88.2 and 96, 6656 above).
  int Latency() const noexcept { return m_n - 3 * m_hop; }
  int Hop() const noexcept { return m_hop; }
  float SampleRate() const noexcept { return m_rate; }
  // State of the last hop, for inspection.
  float Period() const noexcept { return m_period; }
  float TargetPeriod() const noexcept { return m_targetPeriod; }
  float SynthesisPeriod() const noexcept { return m_synthesisPeriod; }
  bool LastFrameVoiced() const noexcept { return m_voiced; }
  int LastLag() const noexcept { return m_lag; }
  float GainEnvelope() const noexcept { return m_envelope; }
  double PitchFactor() const noexcept { return m_pitchFactor; }
  bool OctaveEquivalence() const noexcept { return m_octaveEquivalence; }

 private:
  void RunHop() noexcept;
  bool PeriodicityTest(int lag) noexcept;
  void PlaceGrains(int k, float s, bool voiced) noexcept;
  void NearestTarget(float period) noexcept;

  float m_rate;
  float m_r;  // rate / 44100
  int m_n;    // analysis size N
  int m_hop;  // N / overlap
  int m_t;    // 2N
  int m_maxPeriod;
  float m_referencePitch;

  std::vector<float> m_queue;   // T
  std::vector<float> m_acc;     // 2T
  std::vector<float> m_copy1;   // T, centre clipped
  std::vector<float> m_copy2;   // T, Hann windowed
  std::vector<float> m_grain;   // 4T
  std::vector<float> m_window;  // N
  std::vector<float> m_delay;   // T
  std::vector<float> m_periodScratch;
  std::vector<float> m_grainScratch;
  std::vector<double> m_lagValues;
  LagAutocorrelator m_lagAutocorrelator;
  int m_pos;
  int m_delayIndex = 0;

  float m_delayedGain = 1.0f;
  float m_heldGain = 1.0f;
  float m_envelope = 0.0f;
  float m_attack = 1.0f;
  float m_release = 1.0f;

  float m_period = 200.0f;
  float m_lastValidPeriod = 100.0f;
  int m_grainLength = 0;
  float m_analysisPos = 0.0f;
  float m_targetPeriod = 200.0f;
  float m_synthesisPeriod = 200.0f;
  float m_outputPos = 0.0f;
  bool m_voiced = false;
  int m_lag = 0;

  std::vector<float> m_targets;
  int m_targetCount = 0;
  bool m_octaveEquivalence = true;
  double m_pitchFactor = 1.0;
};

}  // namespace Qor::Synth
