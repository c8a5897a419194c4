/*
 * Builds the engine's parts around one shared parameter set and carries held notes, pitch bend and
 * freeze data between them and the caller. A bend is stored in the voice manager first, then read
 * back from there to retune the pitch tracker. Freeze data leaves as magnitudes followed by
 * frequencies; on the way in each pair is placed by its frequency, not its position, so arrays of
 * other lengths load too.
 */
#include "product/engines/synth/SynthEngine.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "product/engines/synth/shared/SynthMath.h"

namespace Qor::Synth {

// Dividing by k + 1 gives the low-pass unity gain for a constant input. The clamp keeps the delay
// inside the ten-entry line.
NoiseShaper::NoiseShaper(int delay) noexcept
    : m_delay(std::clamp(delay, 1, 9)), m_k(400.0 * double(m_delay)), m_factor(1.0 / (m_k + 1.0)) {}

SynthEngine::SynthEngine(float sampleRate, int voices, int channels, const char* cacheFolder)
    : m_rate(sampleRate),
      m_rateMultiple(std::clamp(int(sampleRate * (1.0f / 44100.0f)), 1, 9)),
      m_channels(std::clamp(channels, 1, 2)),
      m_parSet(std::make_unique<ParSet>()),
      m_shaper{NoiseShaper(m_rateMultiple), NoiseShaper(m_rateMultiple)} {
  // The gain smoother's time is 10 ms in whole samples, at least one: 441 at 44100 Hz.
  m_gainK = DecayCoefficient(std::max(std::floor(double(sampleRate) * 0.01 + 0.5), 1.0), 1.0, 0.001);
  m_gain = m_gainTarget;
  m_manager = std::make_unique<SynthVoiceManager>(sampleRate, voices, m_channels, m_parSet.get(), cacheFolder,
                                                  &m_messages, kMaxBlock);
  m_manager->SetHeldNotesBridge(&SynthEngine::HeldNotesBridgeOf, this);
  m_tracker = std::make_unique<PitchTracker>(2048, 64, sampleRate, 440.0f);
  m_tracker->ReserveTargets(std::max(128, m_manager->PoolSize()));
  m_freeze = std::make_unique<SpectralFreeze>(double(sampleRate));
  m_gainTrack.assign(std::size_t(kMaxBlock), 0.0f);
  m_gainRun.assign(std::size_t(kMaxBlock), 0.0f);
  m_scratch.assign(std::size_t(kMaxBlock), 0.0f);
  m_modeOneTargets.assign(128, 0.0f);
}

SynthEngine::~SynthEngine() {
  // The voice manager gives its parameter-set references back before the set goes.
  m_manager.reset();
}

void SynthEngine::HeldNotesBridgeOf(const int* notes, int count, void* owner) {
  auto* engine = static_cast<SynthEngine*>(owner);
  if (engine && engine->m_notesCallback)
    engine->m_notesCallback(const_cast<int*>(notes), count, engine->m_pitchQMode == 2 ? 0 : -1,
                            engine->m_notesUser);
}

// Value 64 is the centre. The halves divide by 64 and 63 so that 0 gives exactly -1 and 127
// exactly +1. The last constant is 1/440, so with tuning 440 and range 2, value 127 gives
// 2^(2/12), about 1.122.
void SynthEngine::UpdatePitchFactor() noexcept {
  const int b = m_manager->GetPitchBend();
  const double bend = b < 64 ? double(b - 64) / 64.0 : double(b - 64) / 63.0;
  const double factor = std::exp2(bend * double(m_parSet->pitchBendRange) / 12.0) * double(m_parSet->tuning) *
                        double(0.0022727272f);
  m_tracker->SetPitchFactor(factor);
}

void SynthEngine::PitchBend(int value) noexcept {
  m_manager->SetPitchBend(std::clamp(value, 0, 127));
  UpdatePitchFactor();
}

void SynthEngine::SetMaxVoices(int voices) {
  m_manager->SetMaxVoices(voices);
  // Runs after the manager's change because it reads the new pool size.
  m_tracker->ReserveTargets(std::max(128, m_manager->PoolSize()));
}

float* SynthEngine::GetFreezeData(int* sizeBytes) const {
  if (sizeBytes) *sizeBytes = 0;
  if (!m_freeze->IsFrozen()) return nullptr;
  constexpr int kBins = SpectralFreeze::kBins;
  float* out = new (std::nothrow) float[2 * kBins];
  if (!out) return nullptr;
  const float* mags = m_freeze->FreezeMagnitudes();
  const float* freqs = m_freeze->FreezeFrequencies();
  const float half = m_rate * 0.5f;
  for (int i = 0; i < kBins; ++i) {
    float m = mags[i] > 0.0f ? mags[i] : 0.0f;
    float f = freqs[i];
    // Written negated so that NaN is caught along with negative values.
    if (!(f >= 0.0f)) {
      m = 0.0f;
      f = 0.0f;
    } else if (f > half) {
      f = half;
      m = 0.0f;
    }
    out[i] = m;
    out[kBins + i] = f;
  }
  if (sizeBytes) *sizeBytes = 2 * kBins * int(sizeof(float));
  return out;
}

int SynthEngine::SetFreezeBuffer(const float* data, int sizeBytes) noexcept {
  if (!data || sizeBytes <= 0) return -1;
  // Saved state is outside input: a size beyond any frame this engine knows is refused before
  // anything is read or cleared.
  if (sizeBytes > kMaxFreezeBytes) {
    m_messages.Post(QueuedMessage::kFreezeTooLarge);
    return -1;
  }
  if (sizeBytes != kNativeFreezeBytes) m_messages.Post(QueuedMessage::kConvertingFreeze);
  // Reached only once the input is accepted, so a refused call keeps the previous freeze data.
  m_freeze->ClearFreezeData();
  float* mags = m_freeze->MutableFreezeMagnitudes();
  float* freqs = m_freeze->MutableFreezeFrequencies();
  // Each pair takes two floats, 8 bytes; a remainder is ignored.
  const int n = sizeBytes / 8;
  const double width = m_freeze->BinWidth();
  const double half = double(m_rate) * 0.5;
  for (int k = 0; k < n; ++k) {
    float m = data[k];
    float f = data[n + k];
    if (!(m >= 0.0f) || !std::isfinite(m)) {
      m_messages.Post(QueuedMessage::kIllegalMagnitude);
      m = 0.0f;
    }
    if (!(f >= 0.0f) || !std::isfinite(f)) {
      m_messages.Post(QueuedMessage::kIllegalFrequency);
      // Zero lands in bin 0, which the range test below drops, so the whole pair is skipped.
      f = 0.0f;
    }
    // Checked before the conversion to a bin number: beyond half the rate is beyond the last bin.
    if (double(f) > half) continue;
    // Rounds to the nearest bin: with a width of 20 Hz, 450 Hz gives 22.5 + 0.5, bin 23.
    const int bin = int(double(f) / width + 0.5);
    if (bin >= 1 && bin <= SpectralFreeze::kBins - 1) {
      // When several pairs share a bin their magnitudes add up and the last frequency stays.
      mags[bin] += m;
      freqs[bin] = f;
    }
  }
  m_freeze->CommitFreezeData();
  return 0;
}

}  // namespace Qor::Synth
