/*
 * Fills the oscillator tables from a cache file or by generation, and runs the per-block
 * modulation sources. Priming goes from PrimeSharedContent, which looks for tables already in use
 * under the same path, through PrimeContent to ReadOrCreateWavCache, which fills a fresh Waves and
 * only then puts it into m_waves. That path takes two locks, the shared records' lock first and
 * the cache file's mutex inside it. Audio blocks use separate state: Reserve sizes the LFO buffers
 * and tracks beforehand, and AnalyseBlock renders the LFOs before it looks at the input.
 */
#include "product/engines/synth/content/SynthContent.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

#include "product/engines/synth/content/SynthCacheFile.h"
#include "product/engines/synth/content/SynthWaveTable.h"
#include "product/engines/synth/shared/SynthMessages.h"

namespace Qor::Synth {

namespace {

// The ratio is cut to a whole number, which then loses its lowest set bits until one is left: 192
// kHz gives 4.35 and so 4, while a ratio of 7 goes to 6 and then 4. Ratios below 1 and NaN give 1.
int RateMultipleOf(float ratio) {
  if (!(ratio >= 1.0f)) return 1;
  int m = ratio > 1024.0f ? 1024 : int(ratio);
  // The tables are read with a mask, so their length must stay a power of two.
  while (m & (m - 1)) m &= m - 1;
  return m;
}

int AnalyserFrameOf(float rate) {
  const float samples = rate * 0.0014512471f;
  // The negated test also sends NaN to 1, and the cap at 65536 keeps the conversion to an unsigned
  // integer in range.
  if (!(samples >= 1.0f)) return 1;
  return int(NextPowerOfTwo(std::uint32_t(samples > 65536.0f ? 65536.0f : samples)));
}

std::string FixedText(double value) {
  // Room for any finite float: 39 integer digits, a sign, the point and six decimals make 47
  // characters.
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
  return std::string(buf, r.ptr);
}

// fread-like reads over the file's bytes: whole items only count, partial bytes are consumed.
struct Cursor {
  const unsigned char* data;
  std::size_t size;
  std::size_t pos = 0;
  // With three bytes left, a read of one four-byte item copies those three, moves to the end and
  // returns 0, so later reads return 0 too.
  std::size_t Read(void* dst, std::size_t item, std::size_t count) {
    const std::size_t avail = size - pos;
    const std::size_t bytes = count * item < avail ? count * item : avail;
    if (bytes == 0) return 0;  // an empty file has no data pointer to copy from
    std::memcpy(dst, data + pos, bytes);
    pos += bytes;
    return bytes / item;
  }
};

std::uint32_t LoadLe32(const unsigned char* b) {
  return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
         std::uint32_t(b[3]) << 24;
}

void StoreLe32(unsigned char* b, std::uint32_t v) {
  b[0] = (unsigned char)(v & 0xFF);
  b[1] = (unsigned char)((v >> 8) & 0xFF);
  b[2] = (unsigned char)((v >> 16) & 0xFF);
  b[3] = (unsigned char)((v >> 24) & 0xFF);
}

float BitsToFloat(std::uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

std::uint32_t FloatToBits(float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

// One record: magic, scale, then the samples scaled by 32767/scale and truncated.
void EncodeRecord(unsigned char* out, const float* table, int n, float peak) {
  const float scale = IsValidCacheScale(peak) ? peak : 1.0f;
  StoreLe32(out, kWavCacheMagic);
  StoreLe32(out + 4, FloatToBits(scale));
  for (int i = 0; i < n; ++i) {
    // A value of 0.5 at scale 1 becomes 16383.5 and is stored as 16383, which the reader turns
    // back into about 0.49998.
    float v = 32767.0f * table[i] / scale;
    if (!(v >= -32767.0f)) v = -32767.0f;  // also NaN
    if (v > 32767.0f) v = 32767.0f;
    const auto s = static_cast<std::uint16_t>(static_cast<std::int16_t>(v));
    out[8 + 2 * i] = (unsigned char)(s & 0xFF);
    out[9 + 2 * i] = (unsigned char)(s >> 8);
  }
}

}  // namespace

std::shared_ptr<SynthContent::Waves> SynthContent::NewWaves(int sets, int length) {
  auto waves = std::make_shared<Waves>();
  waves->scales.assign(std::size_t(sets), 1.0);
  waves->tables.resize(std::size_t(sets));
  for (auto& set : waves->tables) set.assign(std::size_t(kTablesPerSet) * std::size_t(length), 0.0f);
  return waves;
}

// Ratio, multiple, length and phase factor are each computed from the one before, so their
// declaration order in the class matters: 96 kHz gives ratio 2.18, multiple 2 and length 4096.
SynthContent::SynthContent(float sampleRate, int waveSets, bool allocateTables)
    : m_sampleRate(sampleRate),
      m_rateRatio(sampleRate * (1.0f / 44100.0f)),
      m_multiple(RateMultipleOf(m_rateRatio)),
      m_length(kBaseTableLength * m_multiple),
      m_phaseToPosition(float(double(m_length) * 0.15915494309189535)),
      m_analyser(AnalyserFrameOf(sampleRate)) {
  BuildMathTables();
  PrintMessage("We're getting called with a sample rate of " + FixedText(sampleRate) + "\n");
  m_waveSets = waveSets < 0 ? 0 : waveSets;
  if (allocateTables) m_waves = NewWaves(m_waveSets, m_length);
  m_lfos.reserve(4);
  for (int i = 0; i < 4; ++i) m_lfos.emplace_back(double(sampleRate));
}

SynthContent::~SynthContent() = default;

std::string SynthContent::CachePath(const char* folder) const {
  const std::string name = WavCacheFileName(WaveSets(), m_length);
  if (folder && folder[0]) return ComposeCachePath(folder, name);
  const std::string temporary = PrivateTemporaryFolder();
  // Appended without a separator, so the temporary folder's text has to end in one.
  return temporary.empty() ? std::string() : temporary + name;
}

std::size_t SynthContent::CacheFileSize() const noexcept {
  // One set at length 2048 takes 128 records of 8 + 4096 bytes, 525312 in all.
  return std::size_t(WaveSets()) * kTablesPerSet * (8 + 2 * std::size_t(m_length));
}

int SynthContent::PrimeContent(const char* folder, CacheMode mode) {
  PrintMessage("PrimeContent\n");
  return ReadOrCreateWavCache(folder, mode);
}

namespace {

// The tables in use, by cache file: held weakly, so that they go with their last user.
struct SharedWaves {
  std::mutex lock;
  // Waves is private to SynthContent, so the pointer is kept as void here and cast back in
  // PrimeSharedContent.
  std::map<std::string, std::weak_ptr<const void>> byFile;
};

SharedWaves& SharedWaveRecords() {
  static SharedWaves records;
  return records;
}

}  // namespace

void ReleaseSharedWaveTables() {
  SharedWaves& shared = SharedWaveRecords();
  std::lock_guard<std::mutex> lock(shared.lock);
  // A later PrimeSharedContent for the same path reads or generates tables anew, even while older
  // ones are still in use.
  shared.byFile.clear();
}

int SynthContent::PrimeSharedContent(const char* folder) {
  if (m_waveSets == 0) return PrimeContent(folder, CacheMode::kReading);
  // Without a usable folder every content generates its own, as it would without sharing.
  const std::string path = CachePath(folder);
  if (path.empty()) return PrimeContent(folder, CacheMode::kReading);
  SharedWaves& shared = SharedWaveRecords();
  // Held during the priming below, so that a second content asking for the same path waits and
  // then finds the finished tables instead of building its own.
  std::lock_guard<std::mutex> lock(shared.lock);
  std::weak_ptr<const void>& record = shared.byFile[path];
  if (auto waves = std::static_pointer_cast<const Waves>(record.lock())) {
    m_waves = std::move(waves);
    return kCacheDone;
  }
  const int result = PrimeContent(folder, CacheMode::kReading);
  record = m_waves;
  return result;
}

void SynthContent::GenerateTable(int set, int note, float* table, float& peak) {
  peak = GenerateWavTable(table, m_length, note, ShapeOfSet(set));
}

// In reading mode the result is kCacheDone even if no file could be written, because the tables
// are in memory by then. In writing mode kCacheExists and a failed Create return early and leave
// m_waves as it was, while a failed write is reported after m_waves has been replaced.
int SynthContent::ReadOrCreateWavCache(const char* folder, CacheMode mode) {
  if (m_waveSets == 0) return kCacheDone;
  const bool writing = mode == CacheMode::kWriting;
  std::string path = CachePath(folder);
  const bool usable = !path.empty();
  // Without a usable folder the messages still name the file.
  if (!usable) path = WavCacheFileName(WaveSets(), m_length);

  std::lock_guard<std::mutex> lock(GetCacheMutex(path));

  const std::size_t recordBytes = 8 + 2 * std::size_t(m_length);
  const std::size_t fileBytes = CacheFileSize();
  std::vector<unsigned char> bytes;
  bool found = usable && ReadCacheFile(path, fileBytes, bytes) == CacheReadResult::kRead;
  if (found && writing) {
    // Only a whole file of sound records counts as made; a cut or damaged one is made again.
    if (IsWholeCacheFile(bytes, recordBytes, std::size_t(m_waveSets) * kTablesPerSet)) return kCacheExists;
    found = false;
  }

  CacheFileWriter writer;
  if (found) {
    PrintMessage("Cache file found at '" + path + "' - reading\n");
  } else {
    PrintMessage("No cache - generating '" + path + "'\n");
    if (!usable || !writer.Create(path)) {
      PrintMessage("Can't write file at '" + path + "'\n");
      if (writing) return kCacheCannotCreate;
    }
  }

  // The file's records as they will be written (new file) or rewritten (damaged file).
  std::vector<unsigned char> out(fileBytes);
  bool damaged = false;
  Cursor cursor{bytes.data(), bytes.size()};
  std::vector<unsigned char> rawSamples(2 * static_cast<std::size_t>(m_length));
  const float step = 1.0f / 32767.0f;

  // Each table is written whole below (read or generated) over NewWaves' zeros.
  const std::shared_ptr<Waves> waves = NewWaves(m_waveSets, m_length);
  for (std::size_t set = 0; set < waves->tables.size(); ++set) {
    // Stays 1 whatever the record's own scale is, because that scale is multiplied into the
    // samples as they are decoded.
    waves->scales[set] = 1.0;
    for (int j = 0; j < kTablesPerSet; ++j) {
      float* table = waves->tables[set].data() + std::size_t(j) * std::size_t(m_length);
      unsigned char* record = out.data() + (set * kTablesPerSet + std::size_t(j)) * recordBytes;
      if (found) {
        unsigned char word[4] = {0x20, 0x20, 0x20, 0x20};
        const std::size_t recordStart = cursor.pos;
        const bool gotWord = cursor.Read(word, 4, 1) == 1;
        bool ok = false;
        if (gotWord && LoadLe32(word) == kWavCacheMagic) {
          unsigned char scaleBytes[4];
          float scale = 1.0f;
          // If the scale is cut short, the cursor is already at the end, so the sample read below
          // comes up short and the record is rejected.
          if (cursor.Read(scaleBytes, 4, 1) == 1) scale = BitsToFloat(LoadLe32(scaleBytes));
          unsigned char* raw = rawSamples.data();
          if (cursor.Read(raw, 2, std::size_t(m_length)) == std::size_t(m_length)) {
            if (IsValidCacheScale(scale) && AreCacheSamplesInRange(raw, std::size_t(m_length))) {
              for (int i = 0; i < m_length; ++i) {
                const auto s = static_cast<std::int16_t>(std::uint16_t(raw[2 * i]) |
                                                         std::uint16_t(std::uint16_t(raw[2 * i + 1]) << 8));
                table[i] = (float(s) * scale) * step;
              }
              // A good record is carried over byte for byte; encoding the decoded floats again
              // could truncate some samples one step lower.
              std::memcpy(record, bytes.data() + recordStart, recordBytes);
              ok = true;
            } else {
              PrintMessage("Illegal cache file contents\n");
            }
          } else {
            PrintMessage("Can't read cache file, fread() failed\n");
          }
        } else {
          PrintMessage("Illegal cache file contents\n");
        }
        if (!ok) {
          damaged = true;
          float peak = 1.0f;
          GenerateTable(int(set), j, table, peak);
          EncodeRecord(record, table, m_length, peak);
        }
        continue;
      }
      m_random.Seed(0);
      float peak = 1.0f;
      GenerateTable(int(set), j, table, peak);
      EncodeRecord(record, table, m_length, peak);
    }
  }

  // Replaced in one step after the last table is filled. Other contents that share the former
  // tables keep them, but pointers this content gave out through Table() may now dangle.
  m_waves = waves;

  // Catches a file whose records all decode but which has extra bytes after the last one.
  if (found && bytes.size() != fileBytes) damaged = true;
  if (found && damaged) {
    // Replace the damaged file, so that the next run reads it whole.
    if (!writer.Create(path)) PrintMessage("Can't write file at '" + path + "'\n");
  }
  if (writer.IsOpen()) {
    // A short write skips Commit, and either failure abandons the file.
    if (writer.Write(out.data(), out.size()) != out.size() || !writer.Commit(out.size())) {
      PrintMessage("Error writing file\n");
      writer.Abandon();
      if (writing) return kCacheCannotCreate;
    }
  }
  return kCacheDone;
}

void SynthContent::Reserve(int maxBlock) {
  if (maxBlock <= 0) return;
  for (auto& lfo : m_lfos) lfo.Reserve(maxBlock);
  const std::size_t n = std::size_t(maxBlock);
  // Buffers only grow, and new elements start at zero while existing track values are kept.
  if (m_inputCopy.size() < n) {
    m_inputCopy.resize(n, 0.0f);
    m_zeroCrossing.resize(n, 0.0f);
    m_envelope.resize(n, 0.0f);
  }
}

void SynthContent::AnalyseBlock(const float* const* inputs, int n, unsigned lfoFillMask,
                                bool tracksRead) noexcept {
  if (n <= 0) return;
  // Bit s of the mask belongs to slot s, so 0x5 fills slots 0 and 2 at once. All four advance even
  // when there is no input.
  for (int s = 0; s < 4; ++s) m_lfos[s].Render(n, (lfoFillMask >> s) & 1u);
  if (!inputs || !inputs[0]) return;
  if (!tracksRead) {
    m_analyser.Skip(n, inputs[0]);
    return;
  }
  // m_trackLength is raised only once the storage is large enough, so a block no longer than it
  // needs no size check.
  if (n > m_trackLength) {
    if (std::size_t(n) > m_inputCopy.size()) {
      // Only a block longer than anything reserved allocates here.
      try {
        m_inputCopy.resize(std::size_t(n), 0.0f);
        m_zeroCrossing.resize(std::size_t(n), 0.0f);
        m_envelope.resize(std::size_t(n), 0.0f);
      } catch (...) {
        // The function is noexcept, so an exception leaving it would end the program; this block's
        // analysis is dropped instead.
        return;
      }
    }
    // A block of 64 after one of 512 leaves this at 512.
    m_trackLength = n;
  }
  std::memcpy(m_inputCopy.data(), inputs[0], sizeof(float) * std::size_t(n));
  m_analyser.Process(n, m_inputCopy.data(), m_zeroCrossing.data(), m_envelope.data());
}

}  // namespace Qor::Synth
