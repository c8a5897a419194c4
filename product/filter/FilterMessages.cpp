/*
 * Carries reports from the thread that maps the settings to a thread that may write debug lines.
 * Post copies a report into a ring of slots and moves the written counter; Flush turns the slots
 * into text in the same order and moves the read counter. Each counter has one writer, so no lock
 * is needed. Strings are built only on the flushing side, through Text.
 */
#include "product/filter/FilterMessages.h"

#include <cmath>

#include "core/DebugOutput.h"
#include "product/filter/ParamTable.h"

namespace SOLVARAVOCODER {

void FilterMessageQueue::Post(const FilterReport& report) noexcept {
  const std::uint32_t written = m_written.load(std::memory_order_relaxed);
  // Both counters run on past the capacity and wrap at 2^32; the unsigned difference stays right,
  // and as 64 divides 2^32 so does the slot index. The acquire pairs with the release in Flush, so
  // a slot is refilled only after it was read.
  if (written - m_read.load(std::memory_order_acquire) >= kCapacity) {
    m_dropped.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  m_slots[written % kCapacity] = report;
  m_written.store(written + 1, std::memory_order_release);
}

std::uint32_t FilterMessageQueue::Pending() const noexcept {
  return m_written.load(std::memory_order_acquire) - m_read.load(std::memory_order_relaxed);
}

int FilterMessageQueue::Flush() {
  int lines = 0;
  // Taken once, so reports posted during the loop wait for the next flush.
  const std::uint32_t written = m_written.load(std::memory_order_acquire);
  for (std::uint32_t read = m_read.load(std::memory_order_relaxed); read != written; ++read) {
    Wexel::System::OutputDebugLine(Text(m_slots[read % kCapacity]).c_str());
    m_read.store(read + 1, std::memory_order_release);
    ++lines;
  }
  if (const std::uint32_t dropped = m_dropped.exchange(0, std::memory_order_relaxed)) {
    Wexel::System::OutputDebugLine((std::to_string(dropped) + " more filter reports were lost").c_str());
    ++lines;
  }
  return lines;
}

namespace {

const char* RowReportStart(FilterMessage code) {
  switch (code) {
    case FilterMessage::kAlgorithmIndex:
      return "Invalid vocoder algorithm index for ";
    case FilterMessage::kKeySyncValue:
      return "Invalid key sync value for ";
    case FilterMessage::kFmRatioIndex:
      return "Invalid LFO FM ratio index for ";
    case FilterMessage::kCompressorPresetValue:
      return "Invalid vocoder comp preset value for ";
    case FilterMessage::kVelocityCurveIndex:
      return "Invalid velocity curve index for ";
    default:
      return nullptr;
  }
}

// A value read as a float: "nan", "inf", "-inf" beyond int, else its integer part.
std::string ReadValue(float value) {
  if (std::isnan(value)) return "nan";
  // The cast below is undefined beyond int's range, hence the test first. It drops the fraction:
  // 3.7 gives "3".
  if (std::fabs(value) >= 2147483648.0f) return value < 0 ? "-inf" : "inf";
  return std::to_string(static_cast<std::int32_t>(value));
}

}  // namespace

std::string FilterMessageQueue::Text(const FilterReport& r) {
  if (const char* start = RowReportStart(r.code)) {
    const char* name = r.row >= 0 && r.row < kNumParams ? GetParamRow(r.row).name : "?";
    // A value no index can hold (not a number, or beyond int) shows as read.
    const bool fits = r.value > -2147483648.0f && r.value < 2147483520.0f;
    // Not a number fails both comparisons, so it reaches ReadValue.
    return std::string(start) + name + ": " + (fits ? std::to_string(r.number) : ReadValue(r.value)) + "\n";
  }
  switch (r.code) {
    case FilterMessage::kModulatorTypeIndex:
      return "Invalid modulator type index for modulator " + std::to_string(r.number) + ": " +
             ReadValue(r.value);
    case FilterMessage::kPitchModulationSource:
      return "Invalid pitch modulation source: " + std::to_string(r.number);
    case FilterMessage::kFilterModulationSource:
      return "Invalid filter modulation source: " + std::to_string(r.number);
    default:
      return "";
  }
}

}  // namespace SOLVARAVOCODER
