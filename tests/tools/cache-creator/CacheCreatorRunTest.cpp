/*
 * Runs the cache creator end to end on a temporary data folder and checks its exit code, files,
 * progress and failure box. The fixture starts each test with an empty folder; Run then calls the
 * tool inside the test process, with hooks that copy what it shows into the fixture's members.
 * Those members add up over several runs of one test, so a test that looks at the second run alone
 * has to clear them first. Two tests swap in their own cache function to hold or fail one job, and
 * the last test starts the built program as a child process instead.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QMessageBox>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "CacheCreatorTestSupport.h"
#include "product/folders/DataFolders.h"
#include "tools/cache-creator/CacheCreatorApp.h"

namespace fs = std::filesystem;
using namespace Qoravel::CacheCreator;

namespace {

std::vector<char> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

struct CacheFile {
  const char* name;
  std::uintmax_t size;
};
// Each size is the number in the name times 256, plus 1024: 2048 * 256 + 1024 = 525312. The order
// counts too, because tests use index 1 for the file of the 96000 job.
constexpr CacheFile kFiles[] = {{"svfrWavCache1_2048_v9.dmp", 525312},
                                {"svfrWavCache1_4096_v9.dmp", 1049600},
                                {"svfrWavCache1_8192_v9.dmp", 2098176}};

class CacheCreatorRun : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = SOLVARAVOCODER::GetProgramDataCacheFolder();
    // A search from the end limited to position 0 is a test for a prefix. If the folder lies
    // outside the temporary data home, the set-up stops here, before it removes or creates
    // anything.
    ASSERT_EQ(m_folder.rfind(CacheCreatorTest::DataHome(), 0), 0u) << m_folder;
    fs::remove_all(CacheCreatorTest::DataHome() + "/Qoravel");
    fs::create_directories(m_folder);
  }

  // Runs the tool in this process; records the progress it shows and closes a failure box.
  int Run(CreateCachesFunction create = &CreateCachesWithEngine) {
    CacheCreatorHooks hooks;
    hooks.createCaches = std::move(create);
    hooks.progressSet = [this](int value, int maximum) {
      m_progress.push_back(value);
      m_maximum = maximum;
    };
    hooks.failureBoxShown = [this](QMessageBox& box) {
      ++m_boxes;
      m_boxTitle = box.windowTitle().toStdString();
      m_boxText = box.text().toStdString();
      m_boxFlags = int(box.textInteractionFlags());
      m_boxIconSize = box.iconPixmap().size();
      // Nobody is there to press a button, so the hook accepts the box itself, after copying out
      // what the tests compare.
      box.accept();
    };
    return RunCacheCreator(CacheCreatorTest::App(), m_folder, hooks);
  }

  void ExpectWholeFiles() {
    for (const CacheFile& f : kFiles) EXPECT_EQ(fs::file_size(fs::path(m_folder) / f.name), f.size) << f.name;
    // Counting the entries also catches a stray file left beside the three.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator{}), 3);
  }

  std::string m_folder;
  std::vector<int> m_progress;
  int m_maximum = 0;
  int m_boxes = 0;
  std::string m_boxTitle, m_boxText;
  int m_boxFlags = 0;
  QSize m_boxIconSize;
};

}  // namespace

TEST_F(CacheCreatorRun, WritesTheThreeFilesMovesProgressToItsMaximumAndLeavesThemOnASecondRun) {
  EXPECT_EQ(Run(), 0);
  ExpectWholeFiles();
  EXPECT_EQ(m_maximum, 4);
  ASSERT_FALSE(m_progress.empty());
  // One step is counted before the jobs and one for each of the three jobs, so progress runs from
  // 1 to 4.
  EXPECT_EQ(m_progress.front(), 1);
  EXPECT_EQ(m_progress.back(), 4);
  EXPECT_TRUE(std::is_sorted(m_progress.begin(), m_progress.end()));
  EXPECT_EQ(m_boxes, 0);

  // Equal bytes alone would not show that a file was left alone, since a rewrite gives the same
  // content; the write time tells the two apart.
  std::map<std::string, std::pair<std::vector<char>, fs::file_time_type>> before;
  for (const CacheFile& f : kFiles) {
    const fs::path path = fs::path(m_folder) / f.name;
    before[f.name] = {ReadAll(path), fs::last_write_time(path)};
  }
  // Without this the last value of the first run could satisfy the check at the end.
  m_progress.clear();
  EXPECT_EQ(Run(), 0);
  for (const CacheFile& f : kFiles) {
    const fs::path path = fs::path(m_folder) / f.name;
    EXPECT_EQ(ReadAll(path), before[f.name].first) << f.name;
    EXPECT_EQ(fs::last_write_time(path), before[f.name].second) << f.name;
  }
  EXPECT_EQ(m_progress.back(), 4);
}

// The last job ends while the check shows the step before it: the run goes on to show the
// maximum before it ends. The job is held until the check shows 3; the check then goes on only
// once the job's thread has gone, its step counted.
TEST_F(CacheCreatorRun, TheLastJobEndingWhileACheckShowsTheStepBeforeStillShowsTheMaximum) {
  std::mutex mutex;
  std::condition_variable released;
  bool release = false;
  std::atomic<pid_t> heldThread{0};
  const auto create = [&](int rate, const std::string& folder) {
    // With this job held, the first step and the two other jobs give 1 + 2 = 3, one short of the
    // maximum.
    if (rate == 192000) {
      heldThread = gettid();
      std::unique_lock<std::mutex> lock(mutex);
      released.wait(lock, [&] { return release; });
    }
    return CreateCachesWithEngine(rate, folder);
  };
  CacheCreatorHooks hooks;
  hooks.createCaches = create;
  hooks.progressSet = [&](int value, int maximum) {
    m_progress.push_back(value);
    m_maximum = maximum;
    // The hand-over happens once: later calls with 3 find release already set and return.
    if (value != 3 || release) return;
    {
      std::lock_guard<std::mutex> lock(mutex);
      release = true;
    }
    // If the job has not reached its wait yet, the predicate finds release set and it does not
    // block; the loop below then waits until the job has given its thread id.
    released.notify_all();
    while (heldThread == 0) std::this_thread::yield();
    // Linux keeps an entry here for each live thread of the process, so the entry vanishes when
    // the job's thread has ended.
    const std::string task = "/proc/self/task/" + std::to_string(heldThread.load());
    while (fs::exists(task)) std::this_thread::yield();
  };
  EXPECT_EQ(RunCacheCreator(CacheCreatorTest::App(), m_folder, hooks), 0);
  ASSERT_TRUE(release) << "the check showed the step before the last";
  EXPECT_EQ(m_progress.back(), 4);
  ExpectWholeFiles();
}

TEST_F(CacheCreatorRun, ATruncatedFileFromAnEarlierRunIsReplaced) {
  ASSERT_EQ(Run(), 0);
  const fs::path path = fs::path(m_folder) / kFiles[1].name;
  const auto whole = ReadAll(path);
  // 1049600 / 3 leaves 349866 bytes: the file exists under its right name, so a check for
  // existence alone would wrongly keep it.
  fs::resize_file(path, whole.size() / 3);
  EXPECT_EQ(Run(), 0);
  ExpectWholeFiles();
  EXPECT_EQ(ReadAll(path), whole);
}

TEST_F(CacheCreatorRun, AnUnwritableFolderEndsWithTheFailureBoxOnceAndMinusOne) {
  // Tests run as root, who may write anywhere: a regular file stands where the folder should be.
  fs::remove_all(m_folder);
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // run.
  std::ofstream(m_folder) << "not a folder";
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(m_boxes, 1);
  EXPECT_EQ(m_boxTitle, kFailureTitle);
  EXPECT_EQ(m_boxText, FailureText());
  // The comparison with FailureText() would pass for any wording; the literal fixes it.
  EXPECT_EQ(m_boxText,
            "The Waveform Cache could not have been created successfully.\n"
            "Please contact Qoravel support at https://www.qoravel.com/support.");
  EXPECT_EQ(m_boxFlags, 5);
  EXPECT_EQ(m_boxIconSize, QSize(64, 64));
  // Failed jobs count their steps as well.
  EXPECT_EQ(m_progress.back(), 4);
  EXPECT_TRUE(fs::is_regular_file(m_folder));
}

TEST_F(CacheCreatorRun, OneFailingJobLetsTheOthersFinishAndReportsOnce) {
  std::mutex mutex;
  std::vector<int> rates;
  const auto create = [&](int rate, const std::string& folder) {
    {
      // Jobs run on threads of their own, so the list needs the lock. It is released before the
      // engine is called, which lets the jobs overlap, and their order is open, hence the sort
      // below.
      std::lock_guard<std::mutex> lock(mutex);
      rates.push_back(rate);
    }
    // The failing job returns without writing, which is why its file must be missing at the end.
    return rate == 96000 ? 3 : CreateCachesWithEngine(rate, folder);
  };
  EXPECT_EQ(Run(create), -1);
  EXPECT_EQ(m_boxes, 1);
  std::sort(rates.begin(), rates.end());
  EXPECT_EQ(rates, (std::vector<int>{48000, 96000, 192000}));
  EXPECT_EQ(fs::file_size(fs::path(m_folder) / kFiles[0].name), kFiles[0].size);
  EXPECT_EQ(fs::file_size(fs::path(m_folder) / kFiles[2].name), kFiles[2].size);
  EXPECT_FALSE(fs::exists(fs::path(m_folder) / kFiles[1].name));
}

// On a fresh machine the folder does not exist yet: the program creates it.
TEST_F(CacheCreatorRun, TheProgramWritesIntoTheFolderOfItsEnvironment) {
  // This also removes the folder that the set-up has just made.
  fs::remove_all(CacheCreatorTest::DataHome());
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child inherits the environment, and with it the temporary data home. execl returns only
    // when it fails; _exit then ends the child without running the test program's exit handlers.
    execl(CACHE_CREATOR_PROGRAM, CACHE_CREATOR_PROGRAM, static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ExpectWholeFiles();
}
