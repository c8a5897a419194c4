/*
 * Runs the wave table cache through a real folder on disk: file names and record layout, sharing
 * of tables between contents, the choice of folder, damaged files, failed writes and concurrent
 * priming. A test builds a SynthContent, primes it in reading or writing mode, and then checks the
 * status code, the bytes on disk, the captured messages and the tables. The tables are judged
 * against directly generated ones: an exact match means they were generated, a small rounding
 * difference means they were read from 16-bit samples. Messages pile up over a whole test, so
 * tests that prepare a file first clear them before counting again.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <thread>

#include "SynthTestSupport.h"
#include "product/engines/synth/content/SynthCacheFile.h"
#include "product/engines/synth/content/SynthContent.h"
#include "product/engines/synth/content/SynthWaveTable.h"

using namespace Qor::Synth;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty vector, so a missing file shows up as a size
// mismatch in the caller.
std::vector<unsigned char> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// Truncates whatever is there and writes the bytes as given, which lets the tests plant damaged
// files under the cache's own name.
void WriteAll(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Tables generated directly, as reference.
const std::vector<std::vector<float>>& Reference(int n) {
  // Kept per length for the whole run, because 128 tables are costly to generate for each
  // comparison. There is no lock: call it from the test's main thread only. The returned reference
  // stays valid when another length is added, since std::map does not move its entries.
  static std::map<int, std::vector<std::vector<float>>> cache;
  auto& tables = cache[n];
  // Indexing the map has just created the entry if it was new, so an empty vector means not yet
  // generated.
  if (tables.empty()) {
    tables.assign(128, std::vector<float>(std::size_t(n)));
    for (int j = 0; j < 128; ++j) GenerateWavTable(tables[std::size_t(j)].data(), n, j, &SawtoothShape);
  }
  return tables;
}

// Largest difference, in 16-bit steps of a unit peak, between the content and the reference.
double WorstSteps(const SynthContent& c) {
  // Only wave set 0 is compared, over all 128 notes. One step is 1/32767, so a difference of
  // 0.00003 counts as about 0.98 steps. A result of exactly 0 means no sample went through the
  // 16-bit file.
  const auto& ref = Reference(c.TableLength());
  double worst = 0;
  for (int j = 0; j < 128; ++j)
    for (int i = 0; i < c.TableLength(); ++i)
      worst = std::max(worst,
                       std::fabs(double(c.Table(0, j)[i]) - ref[std::size_t(j)][std::size_t(i)]) * 32767.0);
  return worst;
}

// The scale sits in bytes 4 to 7 of a record, after the four leading bytes. It is copied out with
// memcpy because a byte buffer promises no float alignment.
float ScaleOfRecord(const std::vector<unsigned char>& bytes, std::size_t offset) {
  float f;
  std::memcpy(&f, bytes.data() + offset + 4, 4);
  return f;
}

// GoogleTest builds a new fixture object for each test, so the folder object and the message
// capture are constructed anew and no counts carry over.
class SynthCache : public ::testing::Test {
 protected:
  std::string Folder() const { return m_dir.Path(); }
  // The name holds the table length and not the sample rate, which is why 44.1 and 48 kHz meet in
  // one file. It has to agree with what CachePath composes.
  std::string PathOf(int length) const {
    return Folder() + "/svfrWavCache1_" + std::to_string(length) + "_v9.dmp";
  }
  // Counts whatever lies in the folder, not just cache files, so a leftover temporary file changes
  // the result.
  int Entries() const {
    return int(std::distance(fs::directory_iterator(Folder()), fs::directory_iterator{}));
  }

  SynthTest::TempDir m_dir;
  SynthTest::MessageCapture m_messages;
};

}  // namespace

TEST_F(SynthCache, FilesOfTheThreeFamiliesHaveTheirNamesSizesAndLeadingBytes) {
  struct Row {
    float rate;
    int length;
    std::size_t size;
  };
  // The sizes are 128 records of 8 + 2 * length bytes: for 2048 samples that is 128 * 4104 =
  // 525312.
  for (const Row& r : {Row{44100, 2048, 525312}, Row{88200, 4096, 1049600}, Row{192000, 8192, 2098176}}) {
    SynthContent c(r.rate, 1);
    EXPECT_EQ(c.PrimeContent(Folder().c_str(), CacheMode::kWriting), kCacheDone);
    const std::string path = PathOf(r.length);
    EXPECT_EQ(m_messages.Count("No cache - generating '" + path + "'\n"), 1);
    const auto bytes = ReadAll(path);
    ASSERT_EQ(bytes.size(), r.size) << r.rate;
    EXPECT_EQ(c.CacheFileSize(), r.size);
    // Four leading bytes, a four-byte scale, then two bytes per sample.
    const std::size_t record = 8 + 2 * std::size_t(r.length);
    for (int j = 0; j < 128; ++j) {
      const std::size_t at = std::size_t(j) * record;
      ASSERT_EQ(bytes[at], 0x43);
      ASSERT_EQ(bytes[at + 1], 0x57);
      ASSERT_EQ(bytes[at + 2], 0x6F);
      ASSERT_EQ(bytes[at + 3], 0x51);
      EXPECT_NEAR(ScaleOfRecord(bytes, at), 1.0f, 1e-6);
    }
    // A second writing pass leaves the file alone and builds nothing.
    SynthContent again(r.rate, 1);
    // Writing mode only has to make sure that the file exists, so a sound file gives kCacheExists
    // instead of kCacheDone.
    EXPECT_EQ(again.ReadOrCreateWavCache(Folder().c_str(), CacheMode::kWriting), kCacheExists);
    EXPECT_EQ(ReadAll(path), bytes);
    // Tables of a content built with two arguments exist from the start and hold zeros. A zero at
    // a sample that is not zero in a sawtooth shows that nothing was generated or read.
    EXPECT_EQ(again.Table(0, 60)[100], 0.0f);
  }
  // One for each first pass in the loop; the second passes call ReadOrCreateWavCache directly and
  // do not log this line.
  EXPECT_EQ(m_messages.Count("PrimeContent\n"), 3);
  EXPECT_EQ(Entries(), 3);  // no temporary file left behind
  // The other rate of each family reads the same file.
  for (float rate : {48000.0f, 96000.0f, 176400.0f}) {
    SynthContent c(rate, 1);
    EXPECT_EQ(c.ReadOrCreateWavCache(Folder().c_str(), CacheMode::kReading), kCacheDone);
    EXPECT_EQ(m_messages.Count("Cache file found at '" + PathOf(c.TableLength()) + "' - reading\n"), 1);
  }
  EXPECT_EQ(Entries(), 3);
}

TEST_F(SynthCache, ReadingBackIsWithinOneStepOfTheGeneratedTables) {
  SynthContent writer(44100.0f, 1);
  // With no file yet, reading mode generates the tables, writes the file and keeps the unrounded
  // floats in memory.
  ASSERT_EQ(writer.ReadOrCreateWavCache(Folder().c_str(), CacheMode::kReading), kCacheDone);
  EXPECT_EQ(WorstSteps(writer), 0.0);  // generated, not read
  SynthContent reader(48000.0f, 1);
  ASSERT_EQ(reader.ReadOrCreateWavCache(Folder().c_str(), CacheMode::kReading), kCacheDone);
  EXPECT_EQ(m_messages.CountPrefix("Cache file found"), 1);
  // Rounding to 16 bits may move a sample by up to one step; the extra 0.001 allows for float
  // arithmetic. The check for more than 0 below proves that the reader used the file and did not
  // generate again.
  EXPECT_LE(WorstSteps(reader), 1.0 + 1e-3);
  EXPECT_GT(WorstSteps(reader), 0.0);
}

TEST_F(SynthCache, ContentsReadingOneFileShareOneSetOfTablesWhileTheyLive) {
  {
    SynthContent writer(44100.0f, 1);
    ASSERT_EQ(writer.PrimeContent(Folder().c_str(), CacheMode::kWriting), kCacheDone);
  }
  // Has tables of its own, read from the same file, as the bit-exact yardstick for the shared
  // ones.
  SynthContent plain(44100.0f, 1);
  ASSERT_EQ(plain.ReadOrCreateWavCache(Folder().c_str(), CacheMode::kReading), kCacheDone);
  m_messages.Clear();
  {
    // 44.1 and 48 kHz read one file; 96 kHz has tables twice as long, in a file of its own.
    auto first = std::make_unique<SynthContent>(44100.0f, 1, false);
    SynthContent second(48000.0f, 1, false);
    SynthContent other(96000.0f, 1, false);
    EXPECT_EQ(first->Table(0, 60), nullptr) << "no tables before priming";
    for (SynthContent* c : {first.get(), &second, &other})
      EXPECT_EQ(c->PrimeSharedContent(Folder().c_str()), kCacheDone);
    // Sharing needs both the same file and the shared priming call: the 96 kHz content differs in
    // length, and plain has the right length but was primed the other way.
    EXPECT_TRUE(first->SharesTablesWith(second));
    EXPECT_FALSE(first->SharesTablesWith(other));
    EXPECT_FALSE(first->SharesTablesWith(plain));
    // Two contents were primed at this length but the file was read once; the second took over the
    // tables already in memory.
    EXPECT_EQ(m_messages.CountPrefix("Cache file found at '" + PathOf(2048)), 1);
    EXPECT_EQ(m_messages.CountPrefix("No cache - generating '" + PathOf(4096)), 1);
    for (int note : {0, 60, 127})
      EXPECT_EQ(std::memcmp(second.Table(0, note), plain.Table(0, note), 2048 * sizeof(float)), 0) << note;
    // The tables outlive a content that goes while another still reads them.
    first.reset();
    EXPECT_EQ(second.Table(0, 60)[100], plain.Table(0, 60)[100]);
  }
  // They go with their last user: the next content reads the file again.
  SynthContent later(44100.0f, 1, false);
  // The count rises from 1 to 2, so nothing held on to the tables after the block above ended.
  EXPECT_EQ(later.PrimeSharedContent(Folder().c_str()), kCacheDone);
  EXPECT_EQ(m_messages.CountPrefix("Cache file found at '" + PathOf(2048)), 2);
}

TEST_F(SynthCache, FolderComposition) {
  SynthContent c(44100.0f, 1);
  // Only a forward slash counts as a trailing separator. A folder ending in a backslash still gets
  // a slash added, as the third case shows.
  EXPECT_EQ(c.CachePath("D:/cache/"), "D:/cache/svfrWavCache1_2048_v9.dmp");
  EXPECT_EQ(c.CachePath("D:/cache"), "D:/cache/svfrWavCache1_2048_v9.dmp");
  EXPECT_EQ(c.CachePath("D:\\cache\\"), "D:\\cache\\/svfrWavCache1_2048_v9.dmp");
}

namespace {

// Points TMPDIR at a folder for the scope of a test.
class TmpDirOverride {
 public:
  explicit TmpDirOverride(const std::string& value) {
    // The old value is copied before setenv runs, since the pointer from getenv may not survive
    // it. The flag tells a variable that was unset from one that was empty, so the destructor can
    // restore either state.
    if (const char* old = std::getenv("TMPDIR")) m_old = old, m_had = true;
    setenv("TMPDIR", value.c_str(), 1);
  }
  ~TmpDirOverride() {
    if (m_had)
      setenv("TMPDIR", m_old.c_str(), 1);
    else
      unsetenv("TMPDIR");
  }

 private:
  std::string m_old;
  bool m_had = false;
};

}  // namespace

TEST_F(SynthCache, WithoutAFolderTheFileGoesToAPrivateTemporaryFolder) {
  TmpDirOverride tmp(Folder());
  SynthContent c(44100.0f, 1);
  // The folder name carries the effective user id, so different users of one temporary folder get
  // different private folders.
  const std::string privateDir = Folder() + "/qoravel-" + std::to_string(geteuid());
  EXPECT_EQ(c.CachePath(nullptr), privateDir + "/svfrWavCache1_2048_v9.dmp");
  EXPECT_EQ(c.CachePath(""), privateDir + "/svfrWavCache1_2048_v9.dmp");
  struct stat st {};
  // lstat does not follow links, so a link to a directory would fail the S_ISDIR check.
  ASSERT_EQ(lstat(privateDir.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(c.ReadOrCreateWavCache(nullptr, CacheMode::kReading), kCacheDone);
  EXPECT_EQ(ReadAll(privateDir + "/svfrWavCache1_2048_v9.dmp").size(), 525312u);
  // A folder left open to others is closed again.
  chmod(privateDir.c_str(), 0777);
  // CachePath does more than compose a string: this call is what sets the mode back from 0777 to
  // 0700.
  EXPECT_FALSE(c.CachePath(nullptr).empty());
  ASSERT_EQ(lstat(privateDir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(SynthCache, APlantedLinkAsTheTemporaryFolderIsRefused) {
  const std::string elsewhere = Folder() + "/elsewhere";
  fs::create_directory(elsewhere);
  TmpDirOverride tmp(Folder());
  ASSERT_EQ(symlink(elsewhere.c_str(), (Folder() + "/qoravel-" + std::to_string(geteuid())).c_str()), 0);
  SynthContent c(44100.0f, 1);
  // An empty path means that no usable folder was found. Reading mode then works in memory alone,
  // and writing mode reports kCacheCannotCreate.
  EXPECT_EQ(c.CachePath(nullptr), "");
  // Reading mode still gets its tables, without writing anywhere.
  EXPECT_EQ(c.ReadOrCreateWavCache(nullptr, CacheMode::kReading), kCacheDone);
  // With no folder, the message names the bare file.
  EXPECT_EQ(m_messages.Count("Can't write file at 'svfrWavCache1_2048_v9.dmp'\n"), 1);
  // Table 127 is expected to be a single negative sine sampled half a sample late. At index 512
  // the phase is 512.5 / 2048, just past a quarter turn, so the value is close to -1.
  EXPECT_NEAR(c.Table(0, 127)[512], -std::sin(2 * 3.141592653589793 * 512.5 / 2048), 1e-5);
  EXPECT_TRUE(fs::is_empty(elsewhere));
  SynthContent w(44100.0f, 1);
  EXPECT_EQ(w.ReadOrCreateWavCache("", CacheMode::kWriting), kCacheCannotCreate);
}

TEST_F(SynthCache, APlantedLinkAtTheFilePathIsNeitherReadNorWrittenThrough) {
  const std::string target = Folder() + "/precious.txt";
  WriteAll(target, {'k', 'e', 'e', 'p'});
  ASSERT_EQ(symlink(target.c_str(), PathOf(2048).c_str()), 0);
  SynthContent c(44100.0f, 1);
  EXPECT_EQ(c.ReadOrCreateWavCache(Folder().c_str(), CacheMode::kReading), kCacheDone);
  EXPECT_EQ(m_messages.CountPrefix("No cache - generating"), 1);
  // The link's target keeps its four bytes, while the link itself gives way to a regular file. The
  // link check comes before the size check because file_size follows links.
  EXPECT_EQ(ReadAll(target), (std::vector<unsigned char>{'k', 'e', 'e', 'p'}));
  EXPECT_FALSE(fs::is_symlink(PathOf(2048)));
  EXPECT_EQ(fs::file_size(PathOf(2048)), 525312u);
}

TEST_F(SynthCache, AFifoAtTheFilePathDoesNotBlock) {
  // Opening a FIFO for reading normally waits for a writer, and there is none here, so a blocking
  // open would hang the test rather than fail it.
  ASSERT_EQ(mkfifo(PathOf(2048).c_str(), 0600), 0);
  SynthContent c(44100.0f, 1);
  EXPECT_EQ(c.ReadOrCreateWavCache(Folder().c_str(), CacheMode::kReading), kCacheDone);
  EXPECT_EQ(fs::file_size(PathOf(2048)), 525312u);
}

TEST_F(SynthCache, AFileCutInsideRecordFiveIsDetectedAndRegenerated) {
  {
    SynthContent c(44100.0f, 1);
    ASSERT_EQ(c.ReadOrCreateWavCache(Folder().c_str(), CacheMode::kWriting), kCacheDone);
  }
  const std::size_t record = 8 + 2 * 2048;
  auto bytes = ReadAll(PathOf(2048));
  // 5 * 4104 + 8 + 1000 = 21528 bytes: records 0 to 4 are whole, and record 5 has its header but
  // only 1000 of its 4096 sample bytes.
  bytes.resize(5 * record + 8 + 1000);
  WriteAll(PathOf(2048), bytes);
  m_messages.Clear();

  SynthContent c(44100.0f, 1);
  EXPECT_EQ(c.ReadOrCreateWavCache(Folder().c_str(), CacheMode::kReading), kCacheDone);
  EXPECT_EQ(m_messages.Count("Can't read cache file, fread() failed\n"), 1);
  // Record 5 gives the single fread message; records 6 to 127 have no header at all and give the
  // other 122.
  EXPECT_EQ(m_messages.Count("Illegal cache file contents\n"), 122);
  // Records 0..4 were read (quantised), the rest generated (exact).
  const auto& ref = Reference(2048);
  for (int j = 0; j < 128; ++j) {
    double worst = 0;
    for (int i = 0; i < 2048; ++i)
      worst =
          std::max(worst, std::fabs(double(c.Table(0, j)[i]) - ref[std::size_t(j)][std::size_t(i)]) * 32767);
    if (j < 5)
      EXPECT_GT(worst, 0.0) << j;
    else
      EXPECT_EQ(worst, 0.0) << j;
    EXPECT_LE(worst, 1.001) << j;
  }
  // The file was replaced by a whole one, which the next reader takes as it is.
  EXPECT_EQ(fs::file_size(PathOf(2048)), 525312u);
  m_messages.Clear();
  SynthContent next(44100.0f, 1);
  EXPECT_EQ(next.ReadOrCreateWavCache(Folder().c_str(), CacheMode::kReading), kCacheDone);
  EXPECT_EQ(m_messages.Count("Illegal cache file contents\n"), 0);
  EXPECT_EQ(m_messages.Count("Can't read cache file, fread() failed\n"), 0);
  EXPECT_LE(WorstSteps(next), 1.001);
  EXPECT_EQ(Entries(), 1);
}

TEST_F(SynthCache, ForeignOrDamagedRecordsAreRegenerated) {
  // A text file of the right name: every record fails the magic check.
  std::string text(3000, 'x');
  WriteAll(PathOf(2048), std::vector<unsigned char>(text.begin(), text.end()));
  SynthContent c(44100.0f, 1);
  EXPECT_EQ(c.ReadOrCreateWavCache(Folder().c_str(), CacheMode::kReading), kCacheDone);
  // One message per record, so a bad record does not stop the reader from looking at those after
  // it.
  EXPECT_EQ(m_messages.Count("Illegal cache file contents\n"), 128);
  EXPECT_EQ(WorstSteps(c), 0.0);
  EXPECT_EQ(fs::file_size(PathOf(2048)), 525312u);

  // Scales the writer never produces (a normalised table's peak is at most 1) mark their
  // records as damaged.
  const std::size_t record = 8 + 2 * 2048;
  auto bytes = ReadAll(PathOf(2048));
  // 1.01 probes just above the permitted peak, 0 and -1 the lower side. The values go into records
  // 3, 13 and so on up to 63, with sound records in between.
  const float bad[] = {NAN, INFINITY, 1e30f, -1.0f, 0.0f, 2.0f, 1.01f};
  constexpr int kBad = 7;
  for (int k = 0; k < kBad; ++k) std::memcpy(bytes.data() + std::size_t(3 + 10 * k) * record + 4, &bad[k], 4);
  WriteAll(PathOf(2048), bytes);
  m_messages.Clear();
  SynthContent d(44100.0f, 1);
  EXPECT_EQ(d.ReadOrCreateWavCache(Folder().c_str(), CacheMode::kReading), kCacheDone);
  // Only the seven altered records are rejected; the tolerance below allows the rest to come from
  // the file.
  EXPECT_EQ(m_messages.Count("Illegal cache file contents\n"), kBad);
  EXPECT_LE(WorstSteps(d), 1.001);
  for (int k = 0; k < kBad; ++k) {
    const float* t = d.Table(0, 3 + 10 * k);
    for (int i = 0; i < 2048; ++i) ASSERT_TRUE(std::isfinite(t[i]));
  }
  const auto repaired = ReadAll(PathOf(2048));
  for (int k = 0; k < kBad; ++k)
    EXPECT_NEAR(ScaleOfRecord(repaired, std::size_t(3 + 10 * k) * record), 1.0f, 1e-6);
}

// The writer's samples run from -32767 to 32767: a record holding -32768 is damaged, read
// or not, and is made again.
TEST_F(SynthCache, ARecordWithASampleOutOfTheWritersRangeIsRegenerated) {
  SynthContent made(44100.0f, 1);
  ASSERT_EQ(made.ReadOrCreateWavCache(Folder().c_str(), CacheMode::kReading), kCacheDone);
  const std::size_t record = 8 + 2 * 2048;
  auto bytes = ReadAll(PathOf(2048));
  // Sample 100 of record 5 becomes 0x8000, low byte first, which is -32768. Header and file size
  // stay right, so only a look at the samples can find it.
  bytes[5 * record + 8 + 2 * 100] = 0x00;
  bytes[5 * record + 8 + 2 * 100 + 1] = 0x80;
  WriteAll(PathOf(2048), bytes);
  m_messages.Clear();
  SynthContent writer(44100.0f, 1);
  EXPECT_EQ(writer.ReadOrCreateWavCache(Folder().c_str(), CacheMode::kWriting), kCacheDone)
      << "a file with a damaged record is not left as made";
  auto again = ReadAll(PathOf(2048));
  EXPECT_FALSE(again[5 * record + 8 + 2 * 100] == 0x00 && again[5 * record + 8 + 2 * 100 + 1] == 0x80);

  // The writer has just repaired the file, so the damaged bytes are put back for the reading case.
  WriteAll(PathOf(2048), bytes);
  m_messages.Clear();
  SynthContent reader(44100.0f, 1);
  EXPECT_EQ(reader.ReadOrCreateWavCache(Folder().c_str(), CacheMode::kReading), kCacheDone);
  EXPECT_EQ(m_messages.Count("Illegal cache file contents\n"), 1);
  EXPECT_LE(WorstSteps(reader), 1.001);
  again = ReadAll(PathOf(2048));
  EXPECT_FALSE(again[5 * record + 8 + 2 * 100] == 0x00 && again[5 * record + 8 + 2 * 100 + 1] == 0x80);
}

TEST_F(SynthCache, AnEmptyFileIsRegenerated) {
  WriteAll(PathOf(2048), {});
  SynthContent c(44100.0f, 1);
  EXPECT_EQ(c.ReadOrCreateWavCache(Folder().c_str(), CacheMode::kReading), kCacheDone);
  // A file of zero bytes still counts as a cache file: its 128 records are rejected one by one.
  EXPECT_EQ(m_messages.Count("Illegal cache file contents\n"), 128);
  EXPECT_EQ(WorstSteps(c), 0.0);
  EXPECT_EQ(fs::file_size(PathOf(2048)), 525312u);
}

TEST_F(SynthCache, AFolderThatCannotBeWritten) {
  const std::string missing = Folder() + "/missing";
  SynthContent w(44100.0f, 1);
  EXPECT_EQ(w.ReadOrCreateWavCache(missing.c_str(), CacheMode::kWriting), kCacheCannotCreate);
  EXPECT_EQ(m_messages.Count("Can't write file at '" + missing + "/svfrWavCache1_2048_v9.dmp'\n"), 1);
  SynthContent r(44100.0f, 1);
  EXPECT_EQ(r.ReadOrCreateWavCache(missing.c_str(), CacheMode::kReading), kCacheDone);
  // The second message joins the writer's from above. The reader cannot store the file either, but
  // still returns kCacheDone because its tables are complete.
  EXPECT_EQ(m_messages.Count("Can't write file at '" + missing + "/svfrWavCache1_2048_v9.dmp'\n"), 2);
  EXPECT_EQ(WorstSteps(r), 0.0);
  // Content without wave sets has nothing to do.
  SynthContent none(44100.0f, 0);
  // With no wave sets even writing mode succeeds, although the folder does not exist.
  EXPECT_EQ(none.ReadOrCreateWavCache(missing.c_str(), CacheMode::kWriting), kCacheDone);
}

TEST_F(SynthCache, ThreeThreadsPreparingOneFileWriteItOnce) {
  std::vector<std::unique_ptr<SynthContent>> contents;
  // 44.1 and 48 kHz both use 2048 samples, so all three threads compete for one path.
  for (int i = 0; i < 3; ++i)
    contents.push_back(std::make_unique<SynthContent>(i == 1 ? 48000.0f : 44100.0f, 1));
  std::vector<int> results(3, -1);
  std::vector<std::thread> threads;
  for (int i = 0; i < 3; ++i)
    threads.emplace_back([&, i] {
      // Each thread writes only its own element, and the vector is read after the joins, so the
      // results need no lock.
      results[std::size_t(i)] = contents[std::size_t(i)]->PrimeContent(Folder().c_str(), CacheMode::kReading);
    });
  for (auto& t : threads) t.join();
  for (int r : results) EXPECT_EQ(r, kCacheDone);
  // Whichever thread comes first generates and writes; the other two must wait for it and then
  // read. Without that, more than one would report a missing file.
  EXPECT_EQ(m_messages.CountPrefix("No cache - generating"), 1);
  EXPECT_EQ(m_messages.CountPrefix("Cache file found at"), 2);
  // Which content generated its tables is not known, so the bound has to admit rounded ones for
  // all three.
  for (auto& c : contents) EXPECT_LE(WorstSteps(*c), 1.001);
  EXPECT_EQ(Entries(), 1);
  // The lock belongs to the path: asking twice gives the same mutex, while another file gets
  // another one and does not wait.
  EXPECT_EQ(&GetCacheMutex(PathOf(2048)), &GetCacheMutex(PathOf(2048)));
  EXPECT_NE(&GetCacheMutex(PathOf(2048)), &GetCacheMutex(PathOf(4096)));
}

TEST_F(SynthCache, WritingOnlyKeepsAWholeSoundFileAndMakesAnyOtherAgain) {
  {
    SynthContent c(44100.0f, 1);
    ASSERT_EQ(c.ReadOrCreateWavCache(Folder().c_str(), CacheMode::kWriting), kCacheDone);
  }
  const auto good = ReadAll(PathOf(2048));
  const std::size_t record = 8 + 2 * 2048;
  struct Case {
    const char* what;
    std::function<void(std::vector<unsigned char>&)> damage;
  };
  const float nan = NAN, big = 4.0f;
  // The first four cases have the wrong size; the cut at a record end leaves 127 perfect records,
  // so checking records as far as they go would not be enough. The last three keep the size and
  // damage a header, one of them in record 127, so the check must reach the end.
  const Case cases[] = {
      {"cut", [](auto& b) { b.resize(b.size() / 2); }},
      {"cut at a record end", [&](auto& b) { b.resize(127 * record); }},
      {"one byte too many", [](auto& b) { b.push_back(0); }},
      {"empty", [](auto& b) { b.clear(); }},
      {"bad magic in the last record", [&](auto& b) { b[127 * record + 2] ^= 0xFF; }},
      {"NaN scale", [&](auto& b) { std::memcpy(b.data() + 40 * record + 4, &nan, 4); }},
      {"scale above 1", [&](auto& b) { std::memcpy(b.data() + 4, &big, 4); }},
  };
  for (const Case& c : cases) {
    // Each case starts from the sound bytes, so damage does not add up.
    auto bytes = good;
    c.damage(bytes);
    WriteAll(PathOf(2048), bytes);
    SynthContent w(44100.0f, 1);
    EXPECT_EQ(w.ReadOrCreateWavCache(Folder().c_str(), CacheMode::kWriting), kCacheDone) << c.what;
    // Generation is repeatable, so a file made again equals the first byte for byte.
    EXPECT_EQ(ReadAll(PathOf(2048)), good) << c.what;
    EXPECT_EQ(Entries(), 1) << c.what;
  }
}

TEST_F(SynthCache, AReaderReplacesAFileLongerThanItsRecords) {
  {
    SynthContent c(44100.0f, 1);
    ASSERT_EQ(c.ReadOrCreateWavCache(Folder().c_str(), CacheMode::kWriting), kCacheDone);
  }
  auto bytes = ReadAll(PathOf(2048));
  const auto good = bytes;
  // The 128 records stay valid and only the tail is surplus, so the tables alone would not reveal
  // the problem; the file has to be replaced for its length.
  bytes.insert(bytes.end(), 100, 0x55);
  WriteAll(PathOf(2048), bytes);
  SynthContent r(44100.0f, 1);
  EXPECT_EQ(r.ReadOrCreateWavCache(Folder().c_str(), CacheMode::kReading), kCacheDone);
  EXPECT_LE(WorstSteps(r), 1.001);
  EXPECT_EQ(ReadAll(PathOf(2048)), good);
}

namespace {

// Limits the size of files this process may write, for the scope of a test: writes beyond it
// fail with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    // SIGXFSZ ends the process by default, so it is ignored before the limit is lowered. Both
    // settings hold for the whole process, not just this thread.
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &m_old);
    rlimit limit = m_old;
    // Only the soft limit is lowered. The hard limit stays, because an unprivileged process could
    // not raise it again in the destructor.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // The limit goes back first, so the signal is still ignored for as long as a write could raise
    // it.
    setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_oldHandler);
  }

 private:
  rlimit m_old{};
  void (*m_oldHandler)(int) = nullptr;
};

}  // namespace

TEST_F(SynthCache, AShortWriteIsAFailureAndLeavesNoFile) {
  {
    // 100000 bytes hold 24 whole records of 4104 and part of another, so the file can be created
    // and the failure comes partway through the writing.
    FileSizeLimit limit(100000);
    SynthContent w(44100.0f, 1);
    EXPECT_EQ(w.ReadOrCreateWavCache(Folder().c_str(), CacheMode::kWriting), kCacheCannotCreate);
    EXPECT_EQ(m_messages.Count("Error writing file\n"), 1);
    // Neither the final name nor a temporary file may remain, or a later content would find a
    // partial cache.
    EXPECT_EQ(Entries(), 0);
    // A reader still gets its tables.
    SynthContent r(44100.0f, 1);
    EXPECT_EQ(r.ReadOrCreateWavCache(Folder().c_str(), CacheMode::kReading), kCacheDone);
    EXPECT_EQ(WorstSteps(r), 0.0);
    EXPECT_EQ(Entries(), 0);
  }
  // The limit ended with the block, and the same call now succeeds: the earlier failure leaves
  // nothing behind that stops a new attempt.
  SynthContent w(44100.0f, 1);
  EXPECT_EQ(w.ReadOrCreateWavCache(Folder().c_str(), CacheMode::kWriting), kCacheDone);
  EXPECT_EQ(fs::file_size(PathOf(2048)), 525312u);
}
