// The four macros: each moves one group of synthesizer parameters by its amount times
// the common "SYNTH MACRO" control, as offsets added to the received values when they
// become engine arguments. The stored values never change.
#pragma once

#include <atomic>
#include <vector>

#include "product/filter/ModulatorSelection.h"

namespace SOLVARAVOCODER {

// Belongs to the filter and runs on its processing thread; Recompute, ApplyOffset and
// OffsetChanged allocate nothing and write nothing once ResetOffsets has run.
class MacroOffsets {
 public:
  static constexpr int kNumDestinations = 67;

  // values are the filter's received values, read at each Recompute.
  explicit MacroOffsets(const ReceivedValues& values);
  MacroOffsets(const MacroOffsets&) = delete;
  MacroOffsets& operator=(const MacroOffsets&) = delete;

  // Gives both offset lists their 206 entries (new ones 0).
  void ResetOffsets();
  // Offsets of the macros' current settings; the previous ones are kept for OffsetChanged.
  void Recompute() noexcept;
  // value + offset, rounded for non-real parameters, clamped to the parameter's range
  // except for the two oscillator pitches.
  float ApplyOffset(float value, int param) const noexcept;
  bool OffsetChanged(int param) const noexcept;
  float GetOffset(int param) const noexcept { return m_offsets[param]; }

  // Unknown destinations are only counted during Recompute (the processing thread
  // writes nothing); this writes "Unknown macro destination." once for each, off that
  // thread, and returns how many there were.
  int ReportUnknownDestinations();

 private:
  void ApplyMacro(int destination, float amount) noexcept;
  void AddToOffset(int param, float x) noexcept { m_offsets[param] += x * m_ranges[param]; }

  const ReceivedValues& m_values;
  float m_ranges[kNumParams];
  float m_min[kNumParams];
  float m_max[kNumParams];
  bool m_real[kNumParams];
  std::vector<float> m_offsets;
  std::vector<float> m_previousOffsets;
  std::atomic<int> m_unknownDestinations{0};
};

}  // namespace SOLVARAVOCODER
