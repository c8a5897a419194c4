/*
 * Measures blocks of work and prints the results as lines of key=value fields. Start stores the
 * case filter that Selected reads later and prints the run line, whose fields come from git,
 * compiler macros, the build settings and /proc. Figures turns raw block times into ratios to
 * audio time, and a Line gathers such fields and prints them when destroyed. PacedRounds keeps one
 * list of results per subject and pacing; Run fills them through StreamRtf and Record, and the
 * query methods reduce them to medians, matching entries by round index. The clocks, the sleep,
 * the cache eviction and the page count below serve those measurements.
 */
#include "testing/Bench.h"

#include <fnmatch.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "product/dsp/simd/SimdLevel.h"

// Two steps are needed so that the argument is expanded before it is quoted: WEXEL_STR2(__GNUC__)
// alone would give the text "__GNUC__".
#define WEXEL_STR2(x) #x
#define WEXEL_STR(x) WEXEL_STR2(x)

namespace Bench {
namespace {

std::string g_filter;

// Spaces would split a key=value field; the processor name keeps its words joined by '_'.
std::string OneWord(const std::string& text) {
  // Runs of blanks shrink to one '_' and blanks at either end vanish: "  A  B " gives "A_B". Text
  // with nothing left becomes "unknown", so a field is never empty.
  std::string word;
  for (char c : text) {
    const bool space = c == ' ' || c == '\t' || c == '\n';
    if (!space) {
      word += c;
    } else if (!word.empty() && word.back() != '_') {
      word += '_';
    }
  }
  while (!word.empty() && word.back() == '_') word.pop_back();
  return word.empty() ? "unknown" : word;
}

}  // namespace

// The output is read to its end before the child is waited for; waiting first could hang both once
// the child fills the pipe. After a nonzero exit, out still holds what was read, though the result
// is false.
bool ChildOutput(const char* program, const char* const* args, std::string& out, bool quiet) {
  out.clear();
  int fds[2];
  if (pipe(fds) != 0) return false;
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return false;
  }
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    if (quiet)
      if (std::FILE* null = std::freopen("/dev/null", "w", stderr)) (void)null;
    close(fds[0]);
    close(fds[1]);
    execvp(program, const_cast<char* const*>(args));
    // Reached only when execvp fails. _exit skips the flushing of stdio buffers copied from the
    // parent, which would print their content twice.
    _exit(127);
  }
  // While the parent holds a write end open, read never reports the end of the output.
  close(fds[1]);
  char buf[256];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

namespace {

// First line of `git describe` in the source tree, run without a shell; empty when git or
// the tree is missing (a build copied to another machine).
std::string GitDescribe() {
#ifdef WEXEL_SOURCE_DIR
  const char* args[] = {"git",      "-C",      WEXEL_SOURCE_DIR, "describe",
                        "--always", "--dirty", "--abbrev=12",    nullptr};
  std::string out;
  if (!ChildOutput("git", args, out, true)) return {};
  // Without a newline, find gives npos and substr keeps the whole text.
  return out.substr(0, out.find('\n'));
#else
  return {};
#endif
}

std::string Commit() {
  std::string commit = GitDescribe();
#ifdef WEXEL_CONFIGURED_COMMIT
  // The commit the build was configured at, when the tree cannot be asked.
  if (commit.empty()) commit = WEXEL_CONFIGURED_COMMIT "(configured)";
#endif
  return commit.empty() ? "unknown" : OneWord(commit);
}

std::string Compiler() {
#if defined(__clang__)
  return "clang-" WEXEL_STR(__clang_major__) "." WEXEL_STR(__clang_minor__) "." WEXEL_STR(
      __clang_patchlevel__);
#elif defined(__GNUC__)
  return "gcc-" WEXEL_STR(__GNUC__) "." WEXEL_STR(__GNUC_MINOR__) "." WEXEL_STR(__GNUC_PATCHLEVEL__);
#else
  return "unknown";
#endif
}

// GCC announces its sanitizers through the macros, Clang through __has_feature, so both are asked.
bool Sanitized() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

std::string Build() {
#ifdef WEXEL_BUILD_TYPE
  std::string build = WEXEL_BUILD_TYPE;
#else
  std::string build;
#endif
  // Also covers a build type that is defined but empty.
  if (build.empty()) build = "unknown";
  // Figures of a sanitized build are not comparable with a plain one.
  if (Sanitized()) build += "+sanitized";
  return build;
}

std::string Processor() {
  std::ifstream info("/proc/cpuinfo");
  std::string line;
  while (std::getline(info, line)) {
    // The first processor listed stands for all; when no line starts this way, the result is
    // "unknown".
    if (line.rfind("model name", 0) == 0) {
      const auto colon = line.find(':');
      if (colon != std::string::npos) return OneWord(line.substr(colon + 1));
    }
  }
  return "unknown";
}

std::string ProgramName(const char* argv0) {
  if (argv0 == nullptr) return "unknown";
  const std::string path = argv0;
  // Without a slash, npos + 1 wraps to 0 and the whole path is the name.
  return OneWord(path.substr(path.find_last_of('/') + 1));
}

bool Matches(const std::string& pattern, const std::string& name) {
  // Keeps a stray comma, as in "a,,b", from selecting every case, since an empty text is found in
  // any name.
  if (pattern.empty()) return false;
  if (pattern.find_first_of("*?[") == std::string::npos) return name.find(pattern) != std::string::npos;
  // A pattern with wildcards must fit the whole name: "verb*" does not match "reverb", while plain
  // "verb" does.
  return fnmatch(pattern.c_str(), name.c_str(), 0) == 0;
}

}  // namespace

std::string SimdLevelName() { return Qor::simd::LevelName(Qor::simd::ActiveLevel()); }

RunInfo CurrentRun() { return RunInfo{Commit(), Compiler(), Build(), Processor(), SimdLevelName()}; }

std::string FormatRunLine(const RunInfo& run) {
  return "RUN commit=" + run.commit + " compiler=" + run.compiler + " build=" + run.build +
         " cpu=" + run.cpu + " simd=" + run.simd;
}

void SetFilter(const std::string& filter) { g_filter = filter; }

void Start(int argc, char** argv) {
  // Must come before the first call of Selected, which lets every case through while the filter is
  // empty.
  SetFilter(argc > 1 && argv[1] != nullptr ? argv[1] : "");
  const std::string line =
      FormatRunLine(CurrentRun()) + " bench=" + ProgramName(argc > 0 ? argv[0] : nullptr);
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

bool Selected(const std::string& name) {
  if (g_filter.empty()) return true;
  std::size_t start = 0;
  // For "a,b" start goes 0, 2, 4 and the loop ends, as 4 exceeds the size 3. The last pattern has
  // no comma, so its end is the filter's size.
  while (start <= g_filter.size()) {
    std::size_t end = g_filter.find(',', start);
    if (end == std::string::npos) end = g_filter.size();
    if (Matches(g_filter.substr(start, end - start), name)) return true;
    start = end + 1;
  }
  return false;
}

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double ResidentMb() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  // The second field of statm is the resident size in pages: 25600 pages of 4096 bytes give 100
  // MiB. If the file cannot be read, the result is 0.
  statm >> size >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

BlockFigures Figures(double blockSeconds, double total, std::vector<double>& times, std::size_t allocations,
                     std::size_t blocksRun) {
  BlockFigures f;
  f.blocks = times.size();
  f.allocations = allocations;
  // Set before the early return, so allocations are reported even without block times. The divisor
  // is blocksRun, not times.size(), because the count may span more than one pass.
  f.allocs = blocksRun == 0 ? 0.0 : static_cast<double>(allocations) / static_cast<double>(blocksRun);
  // Written as a negation so that a NaN duration is turned away too.
  if (times.empty() || !(blockSeconds > 0)) return f;
  const double audio = static_cast<double>(times.size()) * blockSeconds;
  // For 100 blocks of 0.01 s processed in 0.05 s, audio is 1 s, rtf 0.05 and xRealtime 20.
  f.rtf = total / audio;
  f.xRealtime = total > 0 ? audio / total : 0.0;
  std::sort(times.begin(), times.end());
  // Nearest rank: the smallest time that at least 99 % of the blocks do not exceed.
  const auto rank = static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(times.size())));
  // For 150 blocks the rank is ceil(148.5) = 149, which is index 148. Below 100 blocks the rank is
  // the last one, so p99 equals max.
  f.p99 = times[std::max<std::size_t>(rank, 1) - 1] / blockSeconds;
  f.max = times.back() / blockSeconds;
  return f;
}

double MonotonicSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

void SleepUntil(double deadline) {
  timespec t{};
  t.tv_sec = static_cast<time_t>(deadline);
  t.tv_nsec = static_cast<long>((deadline - static_cast<double>(t.tv_sec)) * 1e9);
  // The deadline is absolute, so a sleep resumed after a signal does not grow longer, and a
  // deadline already past returns at once. The error is the return value, not errno.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
  }
}

double TouchedKb(const std::function<void()>& f) {
  auto referenced = [] {
    std::ifstream rollup("/proc/self/smaps_rollup");
    std::string key;
    double kb = 0.0, total = 0.0;
    while (rollup >> key) {
      if (key == "Referenced:" && rollup >> kb) total += kb;
    }
    return total;
  };
  auto around = [&](const std::function<void()>& g) {
    std::ofstream clear("/proc/self/clear_refs");
    // The flush makes the write happen before g runs and shows whether it was allowed. When it was
    // not, g is not called at all, so callers must not rely on f having run.
    if (!(clear << "1" << std::flush)) return -1.0;
    g();
    return referenced();
  };
  // The cost of the measurement itself, taken around an empty function and subtracted below.
  const double own = around([] {});
  const double total = around(f);
  return own < 0.0 || total < 0.0 ? 0.0 : std::max(0.0, total - own);
}

void EvictCaches() {
  // Allocated once, on the first call, and kept: 64 MiB. An allocation count that spans that first
  // call includes it.
  static std::vector<char> buffer(std::size_t(64) << 20);
  // One write in every 64 bytes touches each cache line of that size without writing every byte.
  for (std::size_t i = 0; i < buffer.size(); i += 64) buffer[i] = char(buffer[i] + 1);
  Keep(buffer[0]);
}

// The index returned is the s that the other methods take.
int PacedRounds::Add(std::string name, std::function<void(std::size_t)> block) {
  m_subjects.push_back(Subject{std::move(name), std::move(block), 0, {}, {}, {}});
  return int(m_subjects.size()) - 1;
}

void PacedRounds::Run(int rounds, std::size_t blocks, double blockSeconds) {
  for (int r = 0; r < rounds; ++r) {
    // s refers into m_subjects, so a block must not call Add on the same object: growth of the
    // vector would leave s dangling.
    for (Subject& s : m_subjects) {
      // Which pacing runs first alternates too: neither always follows the other subject.
      const Pacing order[2][3] = {{Pacing::BackToBack, Pacing::Paced, Pacing::Cold},
                                  {Pacing::Paced, Pacing::BackToBack, Pacing::Cold}};
      for (Pacing pacing : order[r % 2]) {
        // At least one cold block runs however small blocks is. With blocks = 100, a round takes
        // 100 + 100 + 25, so next moves on by 225.
        const std::size_t count = pacing == Pacing::Cold ? std::max<std::size_t>(blocks / 4, 1) : blocks;
        const double rtf = StreamRtf(s.next, count, blockSeconds, pacing, s.block);
        s.next += count;
        Record(int(&s - m_subjects.data()), pacing, rtf);
      }
    }
  }
}

// Appends, so entry r of a list is round r. Back-to-back and paced figures must be recorded
// equally often for every subject, because the ratios read both at the same r.
void PacedRounds::Record(int s, Pacing pacing, double rtf) {
  Subject& subject = m_subjects[std::size_t(s)];
  (pacing == Pacing::Paced  ? subject.paced
   : pacing == Pacing::Cold ? subject.cold
                            : subject.backToBack)
      .push_back(rtf);
}

double PacedRounds::TouchedKbPerBlock(int s) {
  Subject& subject = m_subjects[std::size_t(s)];
  std::vector<double> kb;
  // Nine samples make the middle one a true median, which a block that touches unusually many
  // pages hardly moves. Each sample uses up one block of the stream.
  for (int k = 0; k < 9; ++k) kb.push_back(TouchedKb([&] { subject.block(subject.next++); }));
  std::sort(kb.begin(), kb.end());
  return kb[kb.size() / 2];
}

template <typename Of>
double PacedRounds::MedianOver(Of&& of) const {
  // The first subject's paced list sets the number of rounds for every query; without subjects or
  // rounds the median is 0.
  const std::size_t rounds = m_subjects.empty() ? 0 : m_subjects.front().paced.size();
  std::vector<double> values;
  for (std::size_t r = 0; r < rounds; ++r) values.push_back(of(r));
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  // An even count averages the middle pair: 1, 2, 4, 8 give 3.
  return values.size() % 2 == 1 ? values[mid] : 0.5 * (values[mid - 1] + values[mid]);
}

double PacedRounds::BackToBack(int s) const {
  return MedianOver([&](std::size_t r) { return m_subjects[std::size_t(s)].backToBack[r]; });
}

double PacedRounds::Paced(int s) const {
  return MedianOver([&](std::size_t r) { return m_subjects[std::size_t(s)].paced[r]; });
}

double PacedRounds::Cold(int s) const {
  const Subject& x = m_subjects[std::size_t(s)];
  // Cold figures may be fewer than the rounds; a round without one enters the median as 0.
  return MedianOver([&](std::size_t r) { return r < x.cold.size() ? x.cold[r] : 0.0; });
}

namespace {
// A zero divisor gives 0, which keeps infinities and NaN from that division out of the values
// MedianOver sorts.
double Ratio(double a, double b) { return b > 0.0 ? a / b : 0.0; }
}  // namespace

double PacedRounds::Factor(int s) const {
  const Subject& x = m_subjects[std::size_t(s)];
  // The ratio is taken within each round before the median. Paced 2, 6, 3 over back to back 1, 2,
  // 3 gives 2, 3, 1 and so 2, whereas the ratio of the medians would be 1.5.
  return MedianOver([&](std::size_t r) { return Ratio(x.paced[r], x.backToBack[r]); });
}

double PacedRounds::ColdFactor(int s) const {
  const Subject& x = m_subjects[std::size_t(s)];
  return MedianOver(
      [&](std::size_t r) { return r < x.cold.size() ? Ratio(x.cold[r], x.backToBack[r]) : 0.0; });
}

double PacedRounds::ShareBackToBack(int s, int of) const {
  const Subject &x = m_subjects[std::size_t(s)], &y = m_subjects[std::size_t(of)];
  return MedianOver([&](std::size_t r) { return Ratio(x.backToBack[r], y.backToBack[r]); });
}

double PacedRounds::SharePaced(int s, int of) const {
  const Subject &x = m_subjects[std::size_t(s)], &y = m_subjects[std::size_t(of)];
  return MedianOver([&](std::size_t r) { return Ratio(x.paced[r], y.paced[r]); });
}

double PacedRounds::FactorOver(int s, int of) const {
  const Subject &x = m_subjects[std::size_t(s)], &y = m_subjects[std::size_t(of)];
  return MedianOver([&](std::size_t r) {
    // If pacing takes s from 0.10 to 0.15 and the other from 0.20 to 0.24, the factors are 1.5 and
    // 1.2, and the result is 1.25.
    return Ratio(Ratio(x.paced[r], x.backToBack[r]), Ratio(y.paced[r], y.backToBack[r]));
  });
}

Line::Line(const std::string& name) : m_text("BENCH name=" + name) {}

Line::~Line() {
  std::printf("%s\n", m_text.c_str());
  std::fflush(stdout);
}

Line& Line::Add(const char* key, double value) {
  char buf[96];
  // Keeps six significant digits; a key too long for the buffer is cut, not overrun.
  std::snprintf(buf, sizeof buf, " %s=%.6g", key, value);
  m_text += buf;
  return *this;
}

Line& Line::Add(const char* key, const std::string& value) {
  // The value is written as it stands, so it must hold no blanks, or the line splits into wrong
  // fields.
  m_text += std::string(" ") + key + "=" + value;
  return *this;
}

Line& Line::Add(const BlockFigures& figures) {
  return Add("x_realtime", figures.xRealtime)
      .Add("rtf", figures.rtf)
      .Add("p99", figures.p99)
      .Add("max", figures.max)
      .Add("allocs", figures.allocs);
}

}  // namespace Bench
