// A voice's four modulator slots: each slot's source evaluated per sample or over a run, the
// followers and LFOs of many voices prepared together, and the velocity values the slots scale by.

#include "product/engines/synth/modulators/SynthModulators.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "product/dsp/simd/Simd.h"
#include "product/engines/synth/content/SynthContent.h"
#include "product/engines/synth/shared/SynthMath.h"

namespace Qor::Synth {

namespace {

// A NaN fails both comparisons and comes back unchanged.
inline float Clamp1(float x) noexcept { return x < -1.0f ? -1.0f : (x > 1.0f ? 1.0f : x); }

// One cent as a fraction of an octave, so 1200 cents give an exponent of 1, a doubling of
// frequency.
constexpr float kCent = 1.0f / 1200.0f;

#define QOR_SIMD_KERNEL "product/engines/synth/modulators/SynthModulatorsKernel.inc"
#include "product/dsp/simd/SimdKernels.h"

void PitchRatios(const float* x, float value0, float depth, float* ratio, int n) noexcept {
  QOR_SIMD_CHOOSE(PitchRatios)(x, value0, depth, ratio, n);
}

// phase and fade are the two rows VoiceLfo::Trace writes. The sine is left to the kernel so that
// the lookups of a whole run are made together.
void LfoPitchRatios(const float* phase, const float* fade, float value0, float depth, float* ratio,
                    int n) noexcept {
  QOR_SIMD_CHOOSE(LfoPitchRatios)(phase, fade, value0, depth, ratio, n);
}

// The amplitude arrives already limited: EvaluateSlotRun keeps it between 0 and 8 / q.
void LfoFm(const float* phase, const float* fade, float amplitude, float* fm, int n) noexcept {
  QOR_SIMD_CHOOSE(LfoFm)(phase, fade, amplitude, fm, n);
}

// Rows of ModulationRun::kMaxSamples floats (a multiple of eight), filled or copied in whole
// groups of eight: the entries past n are never read.
static_assert(ModulationRun::kMaxSamples % 8 == 0, "rows are written eight floats at a time");

// Plain moves, inline: a dispatched call per row would cost as much as the row.
inline int WholeRow(int n) noexcept { return (n + 7) & ~7; }

// For n = 13 this moves 16 floats, so both rows need room for the rounded count, and they must not
// overlap. Rows of kMaxSamples floats have that room for each n up to kMaxSamples.
inline void CopyRow(float* to, const float* from, int n) noexcept {
  std::memcpy(to, from, sizeof(float) * std::size_t(WholeRow(n)));
}

inline void FillRow(float* x, float value, int n) noexcept { std::fill(x, x + WholeRow(n), value); }

// The rows of a run that hold one value each (slots without a source, oscillators without
// FM), filled together at the end.
struct RowFills {
  // Six is the most one EvaluateRun can add: a ratio row for each of the four slots and an FM row
  // for each of the first two. Add counts on this and does not check.
  float* rows[6];
  float values[6];
  int count = 0;
  void Add(float* row, float value) noexcept {
    rows[count] = row;
    values[count++] = value;
  }
  // One dispatched call for all rows: the compiler does not widen a fill of unknown length.
  void Run(int n) noexcept {
    // Add only notes the pointers, so the rows hold nothing useful until this has run.
    if (count > 0) QOR_SIMD_CHOOSE(FillRows)(rows, values, count, WholeRow(n));
  }
};

// Whether two short rows hold the same bit patterns (a NaN equals itself, -0 differs from 0).
bool SameBits(const float* a, const float* b, int n) noexcept {
  for (int i = 0; i < n; ++i) {
    std::uint32_t x, y;
    // Copying the bytes reads the bits without breaking the aliasing rules. A comparison with ==
    // would never match a NaN and would take -0 for 0, so reused values could differ from freshly
    // computed ones.
    std::memcpy(&x, a + i, sizeof x);
    std::memcpy(&y, b + i, sizeof y);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

// ---- velocity ----

VelocityValues ComputeVelocityValues(const ParSet& p, float v) noexcept {
  auto curve = [&](int target, float x) { return VelocityCurve(x, p.velocity[target].curve); };
  auto amount = [&](int target) { return p.velocity[target].amount; };
  VelocityValues out;
  // The exponent is in octaves: a curve value of 1 at amount 0.5 raises the pitch by half an
  // octave, a ratio of about 1.414. An amount of 0 gives an exponent of 0, which leaves the pitch
  // alone.
  out.osc1PitchRatio = Exp2Lookup(curve(kVelocityOsc1Pitch, v) * amount(kVelocityOsc1Pitch));
  out.osc2PitchRatio = Exp2Lookup(curve(kVelocityOsc2Pitch, v) * amount(kVelocityOsc2Pitch));
  // The factor 10 widens the range: a curve value of 1 at amount 1 moves the cutoff by ten
  // octaves, where the oscillator pitches move by one.
  out.cutoffRatio = Exp2Lookup(curve(kVelocityCutoff, v) * amount(kVelocityCutoff) * 10.0f);
  // A crossfade between full depth and the curve: amount 0 gives 1 whatever the velocity, amount 1
  // gives the curve value itself. With a curve value of 0.4 and an amount of 0.25 the depth is 0.1
  // + 0.75 = 0.85.
  out.depth[0] = curve(kVelocityMod1, v) * amount(kVelocityMod1) + (1.0f - amount(kVelocityMod1));
  out.depth[1] = curve(kVelocityMod2, v) * amount(kVelocityMod2) + (1.0f - amount(kVelocityMod2));
  out.fmTerm[0] = curve(kVelocityFm1, v) * amount(kVelocityFm1);
  out.fmTerm[1] = curve(kVelocityFm2, v) * amount(kVelocityFm2);
  // The targets below read their curves at the squared velocity, so a velocity of 0.5 enters them
  // as 0.25. The pitch, cutoff, FM and first two depth values above use it unsquared.
  const float v2 = v * v;
  out.blendTerm = curve(kVelocityBlend, v2) * amount(kVelocityBlend);
  out.distortionTerm = curve(kVelocityDistortion, v2) * amount(kVelocityDistortion);
  out.depth[2] = curve(kVelocityMod3, v2) * amount(kVelocityMod3) + (1.0f - amount(kVelocityMod3));
  out.depth[3] = curve(kVelocityMod4, v2) * amount(kVelocityMod4) + (1.0f - amount(kVelocityMod4));
  // No amount is applied here, unlike the other targets: the value is the bare curve.
  out.ampVelocity = curve(kVelocityAmp, v2);
  return out;
}

// ---- VoiceModulators ----

VoiceModulators::VoiceModulators(double sr) noexcept
    : m_lfo{VoiceLfo(sr), VoiceLfo(sr), VoiceLfo(sr), VoiceLfo(sr)},
      m_ad{AdEnvelope(sr), AdEnvelope(sr), AdEnvelope(sr), AdEnvelope(sr)},
      m_zeroCrossing{Follower(sr), Follower(sr), Follower(sr), Follower(sr)},
      m_envelope{Follower(sr), Follower(sr), Follower(sr), Follower(sr)} {}

// The depths last seen also survive a note start. They only serve as a guess for preparing the
// next run: if the new note has another depth, EvaluateRun finds the mismatch and computes the
// ratios afresh.
void VoiceModulators::Reset(const ParSet& p) noexcept {
  for (int s = 0; s < 4; ++s) {
    m_lfo[s].Reset(p.slotTimes[s].value2);
    m_ad[s].Reset();
    m_ad[s].SetLinear(p.adShape[s] == 0);
  }
}

// Followers move on inside this call, through Process, while LFOs and envelopes are only read and
// wait for Step. Each sample therefore needs exactly one Evaluate followed by one Step.
void VoiceModulators::Evaluate(const ParSet& p, SynthContent& content, const VelocityValues& velocity, int u,
                               double frequency, double bendRatio, ModulationOutputs& out) noexcept {
  const int trackLength = content.TrackLength();
  // Outside the track the followers are fed 0 rather than skipped, so they keep falling toward
  // silence instead of freezing.
  const bool inTrack = u >= 0 && u < trackLength;
  for (int s = 0; s < 4; ++s) {
    const ModulatorSlot& slot = p.slots[s];
    const ModulatorTimes& times = p.slotTimes[s];
    float x = 0.0f;
    bool pitch = true;
    switch (slot.source) {
      case kSourceLfoPoly:
        m_lfo[s].SetRate(slot.value1);
        x = m_lfo[s].Output();
        break;
      case kSourceLfoMono:
        content.Lfo(s).Fill();
        content.Lfo(s).SetRate(slot.value1);
        x = content.Lfo(s).At(u);
        break;
      case kSourceZeroCrossing:
        m_zeroCrossing[s].SetTimes(times.value2, times.value3);
        x = m_zeroCrossing[s].Process(inTrack ? content.ZeroCrossingTrack()[u] : 0.0f);
        break;
      case kSourceEnvelopeFollower:
        m_envelope[s].SetTimes(times.value2, times.value3);
        x = m_envelope[s].Process(inTrack ? content.EnvelopeTrack()[u] : 0.0f);
        break;
      case kSourceAdEnvelope:
        m_ad[s].SetTimes(times.value2, times.value3);
        x = m_ad[s].Output();
        break;
      case kSourceDecayEnvelope:
        // The decay source shares the slot's envelope object and differs only in its attack time
        // of 0.
        m_ad[s].SetTimes(0.0f, times.value3);
        x = m_ad[s].Output();
        break;
      // FM lands here too. In slots 1 and 2 the branch below takes it over; in slots 3 and 4,
      // which have no oscillator, it ends as a ratio of 1.
      default:
        pitch = false;
        break;
    }
    if (slot.source == kSourceFm && s < 2) {
      // Oscillators read wave sets here, whose FM index scale is 10.
      constexpr float q = 10.0f;
      // The modulator follows the bent note: at 220 Hz, a bend ratio of 1 and a value1 of 2 it
      // runs at 440 Hz. The new rate takes effect at the next Step and leaves the current phase
      // alone.
      m_lfo[s].SetRate(frequency * bendRatio * double(slot.value1));
      // The velocity term is added on the scale of value0. With value0 = 2 and a term of 0.5 the
      // total is 6 and the amplitude 0.6; totals above 8 stop at 0.8, and negative ones, or a NaN,
      // give 0.
      const float total = 8.0f * velocity.fmTerm[s] + slot.value0;
      const float amplitude = total >= 0.0f ? std::fmin(8.0f / q, total / q) : 0.0f;
      out.fm[s] = m_lfo[s].Output() * amplitude;
      out.ratio[s] = 1.0f;
      continue;
    }
    if (s < 2) out.fm[s] = 0.0f;
    // value0 is a depth in cents: x = 0.5, value0 = 1200 and a depth factor of 1 make half an
    // octave, a ratio of about 1.414.
    out.ratio[s] = pitch ? Exp2Lookup(x * slot.value0 * velocity.depth[s] * (1.0f / 1200.0f)) : 1.0f;
  }
}

// Leaves the modulators where m rounds of Evaluate and Step would, so no Step may follow. The
// three flags record what a slot's evaluation has already moved or written; whatever remains is
// advanced or filled after the switch.
void VoiceModulators::EvaluateRun(const ParSet& p, SynthContent& content, const VelocityValues& velocity,
                                  int u0, bool advanceU, const float* frequency, double bendRatio, int m,
                                  ModulationRun& out) noexcept {
  // Each slot runs its recursion (phase, envelope, follower) over the run first, then the
  // lookups and products over all m samples together. Runs that take prepared values are
  // handled here; every other run goes to EvaluateSlotRun, which starts from scratch.
  RowFills fills;
  const int du = advanceU ? 1 : 0;
  for (int s = 0; s < 4; ++s) {
    const ModulatorSlot& slot = p.slots[s];
    float* ratio = out.ratio[s];
    const float depth = velocity.depth[s];
    const float value0 = slot.value0;
    const PreparedSlot& prepared = m_prepared[s];
    bool lfoRead = false, adRead = false, fmWritten = false;
    // Noted for slots without a source as well, so that a preparation after a change of source
    // already has a depth to work with.
    m_depthSeen[s] = depth;
    m_depthKnown[s] = true;
    switch (slot.source) {
      case kSourceLfoPoly: {
        VoiceLfo& lfo = m_lfo[s];
        lfo.SetRate(slot.value1);
        // The run must have exactly the prepared length, because only the phase and fade after all
        // n steps are kept. The followers below can take a shorter run, since each of their
        // outputs is also the state after that step. The rate needs no test of its own: SameSteps
        // compares the increment that SetRate has just set.
        if (prepared.ready && prepared.source == kSourceLfoPoly && m == prepared.n && prepared.hasRatio &&
            SameBits(&value0, &prepared.ratioValue0, 1) && SameBits(&depth, &prepared.ratioDepth, 1) &&
            lfo.SameSteps(prepared.lfoStart)) {
          CopyRow(ratio, prepared.ratio, m);
          // Puts the LFO where tracing the run would have left it. Setting lfoRead then keeps the
          // Advance below from moving it a second time.
          lfo.SetPhase(prepared.lfoEndPhase);
          lfo.SetFade(prepared.lfoEndFade);
          lfoRead = true;
          break;
        }
        EvaluateSlotRun(s, p, content, velocity, u0, du, frequency, bendRatio, m, out, lfoRead, adRead,
                        fmWritten);
        break;
      }
      case kSourceZeroCrossing:
      case kSourceEnvelopeFollower: {
        const bool zero = slot.source == kSourceZeroCrossing;
        Follower& follower = zero ? m_zeroCrossing[s] : m_envelope[s];
        const ModulatorTimes& times = p.slotTimes[s];
        // Has to come before SameSteps, which compares the coefficients these times produce.
        follower.SetTimes(times.value2, times.value3);
        if (prepared.ready && prepared.source == slot.source && m <= prepared.n &&
            prepared.constant == (du == 0) && prepared.hasRatio &&
            SameBits(&value0, &prepared.ratioValue0, 1) && SameBits(&depth, &prepared.ratioDepth, 1) &&
            follower.SameSteps(prepared.start)) {
          // The inputs as read below in EvaluateSlotRun, where they lie within the track.
          const float* track = zero ? content.ZeroCrossingTrack() : content.EnvelopeTrack();
          const int trackLength = content.TrackLength();
          // Compares the track in place, without building an input row. With a track of 64 samples
          // and u0 = 48, a run of 16 passes; a run of 17 reaches past the end and goes to
          // EvaluateSlotRun, which pads it with zeros.
          if (u0 >= 0 && u0 + (du == 0 ? 1 : m) <= trackLength &&
              SameBits(track + u0, prepared.input, du == 0 ? 1 : m)) {
            // A follower's state is its last output, so the value after m steps is enough to carry
            // on from. This needs m to be at least 1.
            follower.Continue(prepared.out[m - 1]);
            CopyRow(ratio, prepared.ratio, m);
            break;
          }
        }
        EvaluateSlotRun(s, p, content, velocity, u0, du, frequency, bendRatio, m, out, lfoRead, adRead,
                        fmWritten);
        break;
      }
      case kSourceLfoMono:
      case kSourceAdEnvelope:
      case kSourceDecayEnvelope:
        EvaluateSlotRun(s, p, content, velocity, u0, du, frequency, bendRatio, m, out, lfoRead, adRead,
                        fmWritten);
        break;
      case kSourceFm:
        if (s < 2) {
          EvaluateSlotRun(s, p, content, velocity, u0, du, frequency, bendRatio, m, out, lfoRead, adRead,
                          fmWritten);
          break;
        }
        [[fallthrough]];
      default:
        fills.Add(ratio, 1.0f);
        break;
    }
    // The row must be written on every run, or the oscillator would be modulated by whatever an
    // earlier run left there.
    if (s < 2 && !fmWritten) fills.Add(out.fm[s], 0.0f);
    // LFOs and envelopes that nobody reads still move, as they do in Step, so a slot that changes
    // source in mid-note finds them at the right position.
    if (!lfoRead) m_lfo[s].Advance(m);
    if (!adRead) m_ad[s].Advance(m);
  }
  fills.Run(m);
  // Prepared values serve one run only.
  for (auto& prepared : m_prepared) prepared.ready = false;
}

// Sets a flag only for what it has itself traced or written, so the caller must pass all three as
// false. An FM source may come here only for slots 1 and 2, as fm has just two rows.
void VoiceModulators::EvaluateSlotRun(int s, const ParSet& p, SynthContent& content,
                                      const VelocityValues& velocity, int u0, int du, const float* frequency,
                                      double bendRatio, int m, ModulationRun& out, bool& lfoRead,
                                      bool& adRead, bool& fmWritten) noexcept {
  constexpr int kMax = ModulationRun::kMaxSamples;
  alignas(32) float x[kMax];
  alignas(32) float aux[kMax];
  const int trackLength = content.TrackLength();
  const ModulatorSlot& slot = p.slots[s];
  const ModulatorTimes& times = p.slotTimes[s];
  float* ratio = out.ratio[s];
  VoiceLfo& lfo = m_lfo[s];
  AdEnvelope& ad = m_ad[s];
  const float depth = velocity.depth[s];
  const float value0 = slot.value0;
  switch (slot.source) {
    case kSourceLfoPoly:
      lfo.SetRate(slot.value1);
      lfo.Trace(x, aux, m);
      LfoPitchRatios(x, aux, value0, depth, ratio, m);
      lfoRead = true;
      break;
    case kSourceLfoMono: {
      MonoLfo& mono = content.Lfo(s);
      mono.Fill();
      mono.SetRate(slot.value1);
      for (int j = 0; j < m; ++j) x[j] = mono.At(u0 + j * du);
      PitchRatios(x, value0, depth, ratio, m);
      break;
    }
    case kSourceZeroCrossing:
    case kSourceEnvelopeFollower: {
      const bool zero = slot.source == kSourceZeroCrossing;
      Follower& follower = zero ? m_zeroCrossing[s] : m_envelope[s];
      const float* track = zero ? content.ZeroCrossingTrack() : content.EnvelopeTrack();
      follower.SetTimes(times.value2, times.value3);
      // Points straight into the track when the whole run lies inside it; otherwise aux holds a
      // copy with zeros outside.
      const float* input = aux;
      // At a held position only the first input is filled, because the comparison and ProcessRun
      // then read no more than that.
      if (du == 0) {
        aux[0] = u0 >= 0 && u0 < trackLength ? track[u0] : 0.0f;
      } else if (u0 >= 0 && u0 + m <= trackLength) {
        input = track + u0;
      } else {
        // With u0 = -2 and m = 4 the inputs are 0, 0, track[0], track[1].
        for (int j = 0; j < m; ++j) aux[j] = u0 + j >= 0 && u0 + j < trackLength ? track[u0 + j] : 0.0f;
      }
      const PreparedSlot& prepared = m_prepared[s];
      // A second chance for runs the caller turned away: the inputs may reach outside the track,
      // or the depth may have changed. The stepped values do not depend on depth, so they can
      // still be used and only the ratios are computed again.
      if (prepared.ready && prepared.source == slot.source && m <= prepared.n &&
          prepared.constant == (du == 0) && follower.SameSteps(prepared.start) &&
          SameBits(input, prepared.input, du == 0 ? 1 : m)) {
        follower.Continue(prepared.out[m - 1]);
        if (prepared.hasRatio && SameBits(&value0, &prepared.ratioValue0, 1) &&
            SameBits(&depth, &prepared.ratioDepth, 1)) {
          CopyRow(ratio, prepared.ratio, m);
          break;
        }
        CopyRow(x, prepared.out, m);
      } else {
        follower.ProcessRun(input, x, m, du == 0);
      }
      PitchRatios(x, value0, depth, ratio, m);
      break;
    }
    case kSourceAdEnvelope:
    case kSourceDecayEnvelope:
      // The flag set below matters as much as the row: OutputRun steps after each sample, and a
      // further Advance would count the run twice.
      ad.SetTimes(slot.source == kSourceAdEnvelope ? times.value2 : 0.0f, times.value3);
      ad.OutputRun(x, m);
      PitchRatios(x, value0, depth, ratio, m);
      adRead = true;
      break;
    case kSourceFm: {
      // Slots 1 and 2 only. Oscillators read wave sets here, whose FM index scale is 10.
      constexpr float q = 10.0f;
      const float total = 8.0f * velocity.fmTerm[s] + slot.value0;
      const float amplitude = total >= 0.0f ? std::fmin(8.0f / q, total / q) : 0.0f;
      // A frequency held through the run (a held note) gives one rate: TraceWithRates would find
      // it held and trace the run at it.
      if (m > 0 && QOR_SIMD_CHOOSE(RowHolds)(frequency, m)) {
        lfo.SetRate(double(frequency[0]) * bendRatio * double(slot.value1));
        lfo.Trace(x, aux, m);
      } else {
        alignas(32) double hz[kMax];
        // The same product in the same order as for a held frequency, so equal inputs give the
        // same rate in either branch.
        for (int j = 0; j < m; ++j) hz[j] = double(frequency[j]) * bendRatio * double(slot.value1);
        lfo.TraceWithRates(hz, x, aux, m);
      }
      LfoFm(x, aux, amplitude, out.fm[s], m);
      FillRow(ratio, 1.0f, m);
      lfoRead = true;
      fmWritten = true;
      break;
    }
    default:
      break;
  }
}

namespace {

// A small open-addressed table of voice indexes keyed on a state's bits, to find a voice whose
// follower or LFO stands where another's does without comparing every pair.
class EqualStates {
 public:
  // Must be a power of two for the wrapping mask to work, and must match the hash shift: 64 - 57
  // leaves 7 bits, the indexes 0 to 127.
  static constexpr int kSize = 128;
  // Bytes of 0xFF make each 16-bit entry -1, which marks it empty.
  EqualStates() noexcept { std::memset(m_slots, 0xFF, sizeof m_slots); }
  // The first voice added under key for which same(voice) holds, else -1 after adding index
  // (while the table is at most half full).
  template <typename Same>
  int FindOrAdd(std::uint64_t key, int index, Same same) noexcept {
    // The key only chooses where the search begins and same decides on equality. A key may
    // therefore leave out parts of the state, but states that same accepts must have equal keys,
    // or they may not be found.
    unsigned i = unsigned((key * 0x9E3779B97F4A7C15ull) >> 57);
    // Ends for certain: at most 64 of the 128 entries are ever filled, so the search meets an
    // empty one if nothing matches.
    for (;; i = (i + 1) & (kSize - 1)) {
      const int e = m_slots[i];
      if (e < 0) {
        // Past the limit the voice is not recorded and -1 still comes back. Later voices cannot
        // share with it, but each computes its own values, so only time is lost. The index must
        // also fit the 16-bit entry.
        if (m_added < kSize / 2 && index <= 0x7FFF) {
          m_slots[i] = std::int16_t(index);
          ++m_added;
        }
        return -1;
      }
      if (same(e)) return e;
    }
  }

 private:
  std::int16_t m_slots[kSize];
  int m_added = 0;
};

inline std::uint64_t BitsOf(float x) noexcept {
  std::uint32_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

inline std::uint64_t BitsOf(double x) noexcept {
  std::uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

}  // namespace

void VoiceModulators::PrepareFollowers(VoiceModulators* const* voices, int count, const ParSet& p,
                                       SynthContent& content, int u0, bool advanceU, int n) noexcept {
  constexpr int kMax = ModulationRun::kMaxSamples;
  // A longer run would overrun the prepared rows. Preparing nothing is harmless, because
  // EvaluateRun steps what it cannot take.
  if (count <= 0 || n <= 0 || n > kMax) return;
  const int du = advanceU ? 1 : 0;
  for (int s = 0; s < 4; ++s) {
    const int source = p.slots[s].source;
    if (source == kSourceLfoPoly)
      PrepareLfoSlot(voices, count, p, s, n);
    else if (source == kSourceZeroCrossing || source == kSourceEnvelopeFollower)
      PrepareFollowerSlot(voices, count, p, content, s, u0, du, n);
  }
}

// Works on copies throughout. A voice's own LFO moves only when its EvaluateRun takes the result,
// so a voice that ends up not using it has lost nothing.
void VoiceModulators::PrepareLfoSlot(VoiceModulators* const* voices, int count, const ParSet& p, int s,
                                     int n) noexcept {
  const int source = p.slots[s].source;
  const float value0 = p.slots[s].value0;
  // Each LFO traced once per state; a voice at another depth looks the traced phases up.
  EqualStates equal;
  for (int k = 0; k < count; ++k) {
    VoiceModulators& voice = *voices[k];
    PreparedSlot& prepared = voice.m_prepared[s];
    prepared.ready = false;
    // An LFO slot is taken only together with its ratios, and those need a depth, so a voice never
    // evaluated before is left to trace its own.
    if (!voice.m_depthKnown[s]) continue;
    const float depth = voice.m_depthSeen[s];
    prepared.lfoStart = voice.m_lfo[s];
    // The rate goes into the copy because EvaluateRun sets it before comparing; without it a
    // changed rate would make the two differ.
    prepared.lfoStart.SetRate(p.slots[s].value1);
    prepared.source = source;
    prepared.n = n;
    prepared.ratioValue0 = value0;
    prepared.ratioDepth = depth;
    const VoiceLfo& start = prepared.lfoStart;
    // The increment and fade step are not in the key, but SameSteps compares them, so LFOs that
    // merely share phase and fade are kept apart.
    const int leader =
        equal.FindOrAdd(BitsOf(start.Phase()) ^ (BitsOf(start.Fade()) << 32), k,
                        [&](int e) noexcept { return voices[e]->m_prepared[s].lfoStart.SameSteps(start); });
    if (leader >= 0) {
      // A leader has always traced its own rows: a voice that finds a match is not added to the
      // table and so cannot lead others. Its out and fade rows may therefore be read here.
      const PreparedSlot& lead = voices[leader]->m_prepared[s];
      prepared.lfoEndPhase = lead.lfoEndPhase;
      prepared.lfoEndFade = lead.lfoEndFade;
      if (SameBits(&depth, &lead.ratioDepth, 1) && SameBits(&value0, &lead.ratioValue0, 1))
        CopyRow(prepared.ratio, lead.ratio, n);
      else
        LfoPitchRatios(lead.out, lead.fade, value0, depth, prepared.ratio, n);
    } else {
      // Traces a second copy, since lfoStart must keep the starting state for EvaluateRun to
      // compare with.
      VoiceLfo end = start;
      end.Trace(prepared.out, prepared.fade, n);
      prepared.lfoEndPhase = end.Phase();
      prepared.lfoEndFade = end.Fade();
      LfoPitchRatios(prepared.out, prepared.fade, value0, depth, prepared.ratio, n);
    }
    prepared.hasRatio = true;
    prepared.ready = true;
  }
}

// Works in two passes. The first finds the distinct states and steps them in groups; the second
// hands out the values and computes ratios. They cannot be merged, because a leader's row is
// filled only when its group runs, possibly after later voices have been visited.
void VoiceModulators::PrepareFollowerSlot(VoiceModulators* const* voices, int count, const ParSet& p,
                                          SynthContent& content, int s, int u0, int du, int n) noexcept {
  constexpr int kMax = ModulationRun::kMaxSamples;
  const int trackLength = content.TrackLength();
  const int source = p.slots[s].source;
  const float value0 = p.slots[s].value0;
  const bool zero = source == kSourceZeroCrossing;
  const float* track = zero ? content.ZeroCrossingTrack() : content.EnvelopeTrack();
  // The inputs as EvaluateRun reads them.
  float input[kMax];
  const int inputs = du == 0 ? 1 : n;
  for (int j = 0; j < inputs; ++j) {
    const int u = u0 + j;
    input[j] = u >= 0 && u < trackLength ? track[u] : 0.0f;
  }
  // Copies step, in groups, one for each state among the voices; the voices' own followers
  // stay as they are until taken.
  constexpr int kGroup = 16;
  Follower* working[kGroup];
  float* out[kGroup];
  int size = 0;
  EqualStates equal;
  // Room for 256 voices. Those beyond it look for no leader and are stepped for themselves.
  int leaders[kGroup * 16];
  const int tracked = std::min(count, kGroup * 16);
  for (int k = 0; k < count; ++k) {
    VoiceModulators& voice = *voices[k];
    PreparedSlot& prepared = voice.m_prepared[s];
    prepared.start = zero ? voice.m_zeroCrossing[s] : voice.m_envelope[s];
    prepared.start.SetTimes(p.slotTimes[s].value2, p.slotTimes[s].value3);
    prepared.source = source;
    prepared.n = n;
    prepared.constant = du == 0;
    // Cleared before the second pass, where a leader's flag then tells whether its ratios have
    // been computed in this preparation.
    prepared.hasRatio = false;
    if (inputs == 1)
      prepared.input[0] = input[0];
    else
      CopyRow(prepared.input, input, inputs);
    prepared.ready = true;
    const Follower& start = prepared.start;
    // The key is the current value alone. SameSteps also compares the started flag and the
    // coefficients, so a follower that has yet to take its first input does not pass for one
    // resting at 0.
    const int leader =
        k < tracked
            ? equal.FindOrAdd(BitsOf(start.Value()), k,
                              [&](int e) noexcept { return voices[e]->m_prepared[s].start.SameSteps(start); })
            : -1;
    if (k < tracked) leaders[k] = leader;
    if (leader >= 0) continue;
    // work is stepped while start keeps the state that EvaluateRun compares the voice's follower
    // with.
    prepared.work = start;
    working[size] = &prepared.work;
    out[size] = prepared.out;
    // With 20 distinct states, 16 are stepped here and the other 4 after the loop.
    if (++size == kGroup) {
      Follower::ProcessRunTogether(working, size, input, out, n, du == 0);
      size = 0;
    }
  }
  if (size > 0) Follower::ProcessRunTogether(working, size, input, out, n, du == 0);
  // The voices that share a state take its values; the ratios at each voice's last depth.
  for (int k = 0; k < count; ++k) {
    VoiceModulators& voice = *voices[k];
    PreparedSlot& prepared = voice.m_prepared[s];
    const int leader = k < tracked ? leaders[k] : -1;
    const PreparedSlot* lead = leader >= 0 ? &voices[leader]->m_prepared[s] : nullptr;
    // Copied even for a voice without a known depth: unlike an LFO, a follower can be taken
    // without ratios, which EvaluateSlotRun then computes from this row.
    if (lead) CopyRow(prepared.out, lead->out, n);
    if (!voice.m_depthKnown[s]) continue;
    const float depth = voice.m_depthSeen[s];
    // A leader always has a lower index than the voices that share its state, so its ratios are
    // finished by now if it had a depth.
    if (lead && lead->hasRatio && SameBits(&depth, &lead->ratioDepth, 1))
      CopyRow(prepared.ratio, lead->ratio, n);
    else
      PitchRatios(prepared.out, value0, depth, prepared.ratio, n);
    prepared.ratioValue0 = value0;
    prepared.ratioDepth = depth;
    prepared.hasRatio = true;
  }
}

// Completes a sample after Evaluate. The followers are absent because Process has already moved
// them.
void VoiceModulators::Step() noexcept {
  for (int s = 0; s < 4; ++s) {
    m_lfo[s].Step();
    m_ad[s].Step();
  }
}

}  // namespace Qor::Synth
