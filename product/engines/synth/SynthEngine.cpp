#include "product/engines/synth/SynthEngine.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "product/engines/synth/shared/SynthMath.h"

namespace Qor::Synth {

NoiseShaper::NoiseShaper(int delay) noexcept
    : delay_(std::clamp(delay, 1, 9)), k_(400.0 * double(delay_)), factor_(1.0 / (k_ + 1.0)) {}

SynthEngine::SynthEngine(float sampleRate, int voices, int channels, const char* cacheFolder)
    : rate_(sampleRate),
      rateMultiple_(std::clamp(int(sampleRate * (1.0f / 44100.0f)), 1, 9)),
      channels_(std::clamp(channels, 1, 2)),
      parSet_(std::make_unique<ParSet>()),
      shaper_{NoiseShaper(rateMultiple_), NoiseShaper(rateMultiple_)} {
  gainK_ = DecayCoefficient(std::max(std::floor(double(sampleRate) * 0.01 + 0.5), 1.0), 1.0, 0.001);
  gain_ = gainTarget_;
  manager_ = std::make_unique<SynthVoiceManager>(sampleRate, voices, channels_, parSet_.get(), cacheFolder,
                                                 &messages_, kMaxBlock);
  manager_->SetHeldNotesBridge(&SynthEngine::HeldNotesBridgeOf, this);
  tracker_ = std::make_unique<PitchTracker>(2048, 64, sampleRate, 440.0f);
  tracker_->ReserveTargets(std::max(128, manager_->PoolSize()));
  freeze_ = std::make_unique<SpectralFreeze>(double(sampleRate));
  gainTrack_.assign(std::size_t(kMaxBlock), 0.0f);
  gainRun_.assign(std::size_t(kMaxBlock), 0.0f);
  scratch_.assign(std::size_t(kMaxBlock), 0.0f);
  modeOneTargets_.assign(128, 0.0f);
}

SynthEngine::~SynthEngine() {
  // The voice manager gives its parameter-set references back before the set goes.
  manager_.reset();
}

void SynthEngine::HeldNotesBridgeOf(const int* notes, int count, void* owner) {
  auto* engine = static_cast<SynthEngine*>(owner);
  if (engine && engine->notesCallback_)
    engine->notesCallback_(const_cast<int*>(notes), count, engine->pitchQMode_ == 2 ? 0 : -1,
                           engine->notesUser_);
}

void SynthEngine::UpdatePitchFactor() noexcept {
  const int b = manager_->GetPitchBend();
  const double bend = b < 64 ? double(b - 64) / 64.0 : double(b - 64) / 63.0;
  const double factor = std::exp2(bend * double(parSet_->pitchBendRange) / 12.0) * double(parSet_->tuning) *
                        double(0.0022727272f);
  tracker_->SetPitchFactor(factor);
}

void SynthEngine::PitchBend(int value) noexcept {
  manager_->SetPitchBend(std::clamp(value, 0, 127));
  UpdatePitchFactor();
}

void SynthEngine::SetMaxVoices(int voices) {
  manager_->SetMaxVoices(voices);
  tracker_->ReserveTargets(std::max(128, manager_->PoolSize()));
}

float* SynthEngine::GetFreezeData(int* sizeBytes) const {
  if (sizeBytes) *sizeBytes = 0;
  if (!freeze_->IsFrozen()) return nullptr;
  constexpr int kBins = SpectralFreeze::kBins;
  float* out = new (std::nothrow) float[2 * kBins];
  if (!out) return nullptr;
  const float* mags = freeze_->FreezeMagnitudes();
  const float* freqs = freeze_->FreezeFrequencies();
  const float half = rate_ * 0.5f;
  for (int i = 0; i < kBins; ++i) {
    float m = mags[i] > 0.0f ? mags[i] : 0.0f;
    float f = freqs[i];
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
    messages_.Post(QueuedMessage::kFreezeTooLarge);
    return -1;
  }
  if (sizeBytes != kNativeFreezeBytes) messages_.Post(QueuedMessage::kConvertingFreeze);
  freeze_->ClearFreezeData();
  float* mags = freeze_->MutableFreezeMagnitudes();
  float* freqs = freeze_->MutableFreezeFrequencies();
  const int n = sizeBytes / 8;
  const double width = freeze_->BinWidth();
  const double half = double(rate_) * 0.5;
  for (int k = 0; k < n; ++k) {
    float m = data[k];
    float f = data[n + k];
    if (!(m >= 0.0f) || !std::isfinite(m)) {
      messages_.Post(QueuedMessage::kIllegalMagnitude);
      m = 0.0f;
    }
    if (!(f >= 0.0f) || !std::isfinite(f)) {
      messages_.Post(QueuedMessage::kIllegalFrequency);
      f = 0.0f;
    }
    // Checked before the conversion to a bin number: beyond half the rate is beyond the last bin.
    if (double(f) > half) continue;
    const int bin = int(double(f) / width + 0.5);
    if (bin >= 1 && bin <= SpectralFreeze::kBins - 1) {
      mags[bin] += m;
      freqs[bin] = f;
    }
  }
  freeze_->CommitFreezeData();
  return 0;
}

}  // namespace Qor::Synth
