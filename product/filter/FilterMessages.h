// Reports raised while the filter maps its settings, which can happen on the audio thread: each
// is posted there as a code with its numbers, without formatting, allocation or lock, and
// written out as a debug line by a later call on another thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace SOLVARAVOCODER {

enum class FilterMessage : std::uint8_t {
  kAlgorithmIndex,          // "Invalid vocoder algorithm index for <row>: <number>"
  kKeySyncValue,            // "Invalid key sync value for <row>: <number>"
  kFmRatioIndex,            // "Invalid LFO FM ratio index for <row>: <number>"
  kCompressorPresetValue,   // "Invalid vocoder comp preset value for <row>: <number>"
  kVelocityCurveIndex,      // "Invalid velocity curve index for <row>: <number>"
  kModulatorTypeIndex,      // "Invalid modulator type index for modulator <number>: <value>"
  kPitchModulationSource,   // "Invalid pitch modulation source: <number>"
  kFilterModulationSource,  // "Invalid filter modulation source: <number>"
};

struct FilterReport {
  FilterMessage code = FilterMessage::kAlgorithmIndex;
  int row = -1;     // the parameter row the report is about, where it names one
  int number = 0;   // the index or value found
  float value = 0;  // the value as read, where it may be no number
};

// One producer (the thread mapping the settings) and one consumer. A report that finds the
// queue full is counted, and the count is written out with the next flush.
class FilterMessageQueue {
 public:
  static constexpr std::uint32_t kCapacity = 64;
  static_assert(std::atomic<std::uint32_t>::is_always_lock_free);

  void Post(const FilterReport& report) noexcept;
  // Not the audio thread: writes every queued report as a debug line, oldest first, and returns
  // the number of lines written.
  int Flush();
  // The reports queued and not yet flushed.
  std::uint32_t Pending() const noexcept;

  // The debug line of a report.
  static std::string Text(const FilterReport& report);

 private:
  FilterReport m_slots[kCapacity];
  std::atomic<std::uint32_t> m_written{0};
  std::atomic<std::uint32_t> m_read{0};
  std::atomic<std::uint32_t> m_dropped{0};
};

}  // namespace SOLVARAVOCODER
