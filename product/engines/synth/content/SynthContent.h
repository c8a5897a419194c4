// The waveform content of one synthesizer engine: the band-limited oscillator tables (kept in
// cache files between runs) and the engine-wide modulation sources the voices share, the
// four MonoLfo and the analysis of the voice input.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "product/engines/synth/analysis/SynthAnalysis.h"
#include "product/engines/synth/content/MonoLfo.h"
#include "product/engines/synth/shared/SynthMath.h"

namespace Qor::Synth {

// Reading: the plug-in; use the cache file when it exists, else generate and try to write it;
// never fails. Writing: the cache tool; leave an existing file alone, else generate and write.
enum class CacheMode { kReading, kWriting };

enum CacheResult : int { kCacheDone = 0, kCacheExists = 1, kCacheCannotCreate = 3 };

class SynthContent {
 public:
  static constexpr int kTablesPerSet = 128;
  static constexpr int kBaseTableLength = 2048;

  SynthContent(float sampleRate, int waveSets);
  ~SynthContent();
  SynthContent(const SynthContent&) = delete;
  SynthContent& operator=(const SynthContent&) = delete;

  float SampleRate() const noexcept { return sampleRate_; }
  float RateRatio() const noexcept { return rateRatio_; }
  int RateMultiple() const noexcept { return multiple_; }
  int TableLength() const noexcept { return length_; }
  int WaveSets() const noexcept { return int(tables_.size()); }
  double Scale(int set) const noexcept { return scales_[std::size_t(set)]; }
  // Table of MIDI note 0..127 in wave set `set`; null for a set or note out of range.
  const float* Table(int set, int note) const noexcept {
    if (set < 0 || set >= int(tables_.size()) || note < 0 || note >= kTablesPerSet) return nullptr;
    return tables_[std::size_t(set)].data() + std::size_t(note) * std::size_t(length_);
  }
  // length / 2pi, the factor from phase in radians to table position.
  float PhaseToPosition() const noexcept { return phaseToPosition_; }

  // ---- cache ----
  // Prints "PrimeContent" and runs ReadOrCreateWavCache.
  int PrimeContent(const char* folder, CacheMode mode);
  // Reads the tables from the cache file or generates them (and writes the file). Returns a
  // CacheResult. A damaged or cut file is detected record by record; its bad records are
  // generated and the file is replaced by a complete one.
  int ReadOrCreateWavCache(const char* folder, CacheMode mode);
  // Path of this content's cache file for the given folder (null or empty: the private
  // temporary folder; empty result when that cannot be had).
  std::string CachePath(const char* folder) const;
  // Size in bytes of this content's cache file.
  std::size_t CacheFileSize() const noexcept;

  // ---- per-block modulation sources (audio thread) ----
  // Makes room for blocks of up to n samples so that AnalyseBlock never allocates.
  void Reserve(int maxBlock);
  // Renders the four MonoLfo, then analyses channel 0 of inputs into the two tracks (kept as
  // they are when the input is missing).
  // Only the MonoLfo whose bit is set in lfoFillMask fill their buffers at once; the others
  // fill them when a voice first reads them.
  void AnalyseBlock(const float* const* inputs, int n, unsigned lfoFillMask = 0xFu) noexcept;
  MonoLfo& Lfo(int slot) noexcept { return lfos_[slot]; }
  const MonoLfo& Lfo(int slot) const noexcept { return lfos_[slot]; }
  const float* ZeroCrossingTrack() const noexcept { return zeroCrossing_.data(); }
  const float* EnvelopeTrack() const noexcept { return envelope_.data(); }
  int TrackLength() const noexcept { return trackLength_; }
  const InputAnalyser& Analyser() const noexcept { return analyser_; }

 private:
  void GenerateTable(int set, int note, float* table, float& peak);

  float sampleRate_;
  float rateRatio_;
  int multiple_;
  int length_;
  float phaseToPosition_;
  std::vector<double> scales_;
  std::vector<std::vector<float>> tables_;  // per set: 128 tables of length_ floats
  SynthRandom random_;                      // reseeded with 0 before each generated table
  std::vector<MonoLfo> lfos_;
  InputAnalyser analyser_;
  int trackLength_ = 0;  // grows only with longer blocks; storage may be reserved beyond it
  std::vector<float> inputCopy_, zeroCrossing_, envelope_;
};

}  // namespace Qor::Synth
