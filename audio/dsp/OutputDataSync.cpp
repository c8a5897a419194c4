#include "audio/dsp/OutputDataSync.h"

#include <cmath>
#include <limits>

namespace Wexel::Audio::DSP {

namespace {

// Samples between publications; 0 for no rate, saturated for absurd ratios.
std::int32_t PeriodOf(double sampleRate, double refreshRate) noexcept {
  if (refreshRate == 0) return 0;
  const double period = std::trunc(sampleRate / refreshRate);
  if (!(period > 0)) return 0;
  if (period >= double(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(period);
}

}  // namespace

void COutputDataSync::SetRefreshRate(double rate) {
  m_refreshRate = rate;
  m_period = PeriodOf(m_sampleRate, rate);
}

void COutputDataSync::SetSampleRate(double sampleRate) {
  m_sampleRate = sampleRate;
  m_period = m_counter = PeriodOf(sampleRate, m_refreshRate);
}

void COutputDataSync::Advance(std::int32_t samples) noexcept {
  // Saturate: an editor that never publishes must not wrap the counter.
  const std::int64_t sum = std::int64_t(m_counter) + samples;
  m_counter = sum > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                             : static_cast<std::int32_t>(sum);
}

}  // namespace Wexel::Audio::DSP
