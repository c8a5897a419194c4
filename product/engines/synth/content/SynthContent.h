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

// Forgets the shared tables' records (the tables go with the last content that uses them).
void ReleaseSharedWaveTables();

class SynthContent {
 public:
  static constexpr int kTablesPerSet = 128;
  static constexpr int kBaseTableLength = 2048;

  // Without `allocateTables` the tables come with the first priming (PrimeSharedContent).
  SynthContent(float sampleRate, int waveSets, bool allocateTables = true);
  ~SynthContent();
  SynthContent(const SynthContent&) = delete;
  SynthContent& operator=(const SynthContent&) = delete;

  float SampleRate() const noexcept { return m_sampleRate; }
  float RateRatio() const noexcept { return m_rateRatio; }
  int RateMultiple() const noexcept { return m_multiple; }
  int TableLength() const noexcept { return m_length; }
  int WaveSets() const noexcept { return m_waveSets; }
  double Scale(int set) const noexcept { return m_waves->scales[std::size_t(set)]; }
  // Table of MIDI note 0..127 in wave set `set`; null for a set or note out of range, and
  // before the tables of content made without them are primed.
  const float* Table(int set, int note) const noexcept {
    if (!m_waves || set < 0 || set >= m_waveSets || note < 0 || note >= kTablesPerSet) return nullptr;
    return m_waves->tables[std::size_t(set)].data() + std::size_t(note) * std::size_t(m_length);
  }
  // length / 2pi, the factor from phase in radians to table position.
  float PhaseToPosition() const noexcept { return m_phaseToPosition; }

  // ---- cache ----
  // Prints "PrimeContent" and runs ReadOrCreateWavCache.
  int PrimeContent(const char* folder, CacheMode mode);
  // Reads the tables from the cache file or generates them (and writes the file). Returns a
  // CacheResult. A damaged or cut file is detected record by record; its bad records are
  // generated and the file is replaced by a complete one.
  int ReadOrCreateWavCache(const char* folder, CacheMode mode);
  // Reading, as PrimeContent, but shares the tables with every other content of the process
  // that reads the same file while it lives: read-only tables, read or generated once.
  int PrimeSharedContent(const char* folder);
  // Whether this content's tables are those of another content.
  bool SharesTablesWith(const SynthContent& other) const noexcept {
    return m_waves && m_waves == other.m_waves;
  }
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
  // Without tracksRead the input analysis only keeps the input (see InputAnalyser::Skip) and
  // the tracks keep their values.
  void AnalyseBlock(const float* const* inputs, int n, unsigned lfoFillMask = 0xFu,
                    bool tracksRead = true) noexcept;
  MonoLfo& Lfo(int slot) noexcept { return m_lfos[slot]; }
  const MonoLfo& Lfo(int slot) const noexcept { return m_lfos[slot]; }
  const float* ZeroCrossingTrack() const noexcept { return m_zeroCrossing.data(); }
  const float* EnvelopeTrack() const noexcept { return m_envelope.data(); }
  int TrackLength() const noexcept { return m_trackLength; }
  const InputAnalyser& Analyser() const noexcept { return m_analyser; }

 private:
  void GenerateTable(int set, int note, float* table, float& peak);

  float m_sampleRate;
  float m_rateRatio;
  int m_multiple;
  int m_length;
  float m_phaseToPosition;
  int m_waveSets;
  // Written only before it is shared: a new set of tables for each read or generation.
  struct Waves {
    std::vector<double> scales;
    std::vector<std::vector<float>> tables;  // per set: 128 tables of m_length floats
  };
  std::shared_ptr<const Waves> m_waves;
  static std::shared_ptr<Waves> NewWaves(int sets, int length);
  SynthRandom m_random;  // reseeded with 0 before each generated table
  std::vector<MonoLfo> m_lfos;
  InputAnalyser m_analyser;
  int m_trackLength = 0;  // grows only with longer blocks; storage may be reserved beyond it
  std::vector<float> m_inputCopy, m_zeroCrossing, m_envelope;
};

}  // namespace Qor::Synth
