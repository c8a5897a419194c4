// Pacing of output publication: decides, from the samples processed, when the
// values a filter produces are due to be handed from the audio thread to the editor.
#pragma once

#include <cstdint>

namespace Wexel::Audio::DSP {

class IOutputDataSync {
 public:
  // True when output values should be published now.
  virtual bool IsDue() const = 0;
  // Starts a new period.
  virtual void Reset() = 0;
  // Publications per second; 0 makes every check due.
  virtual void SetRefreshRate(double rate) = 0;
  virtual double GetRefreshRate() const = 0;
  virtual ~IOutputDataSync() = default;
};

class COutputDataSync : public IOutputDataSync {
 public:
  bool IsDue() const override { return m_counter >= m_period; }
  void Reset() override { m_counter = 0; }
  // Keeps the counter.
  void SetRefreshRate(double rate) override;
  double GetRefreshRate() const override { return m_refreshRate; }

  // Restarts the period; the first check after it is due at once.
  void SetSampleRate(double sampleRate);
  void Advance(std::int32_t samples) noexcept;
  std::int32_t GetPeriod() const noexcept { return m_period; }

 private:
  std::int32_t m_counter = 0;
  std::int32_t m_period = 0;
  double m_refreshRate = 0;
  double m_sampleRate = 0;
};

}  // namespace Wexel::Audio::DSP
