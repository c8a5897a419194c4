// The benchmark harness: every benchmark prints one "BENCH name=<case> key=value ..." line per
// measured case, after one "RUN ..." line naming the commit, compiler, processor and SIMD level.
//
// Units are the same on every line: rtf is processing time over audio time and x_realtime its
// inverse; p99 and max are block times as fractions of the block's audio duration; allocs are
// heap allocations per block; mem_mb is resident memory in MiB. Other keys carry their unit
// in their name (_us, _ms, _db, ...).
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "testing/AllocCounter.h"

namespace Bench {

using Clock = std::chrono::steady_clock;

// Prints the run line and takes the case filter from argv[1] (see Selected).
void Start(int argc, char** argv);

// Whether a case runs. The filter is a comma-separated list of patterns; '*' and '?' match as
// in file names, and a pattern without them matches any name that contains it. No filter: all.
bool Selected(const std::string& name);
void SetFilter(const std::string& filter);

// The run line's fields, each one word.
struct RunInfo {
  std::string commit;
  std::string compiler;
  std::string build;
  std::string cpu;
  std::string simd;
};
RunInfo CurrentRun();
std::string FormatRunLine(const RunInfo& run);

// Runs a program without a shell (args as execvp takes them, args[0] its name) and gives what
// it wrote on standard output; false when it could not run or did not exit with 0.
bool ChildOutput(const char* program, const char* const* args, std::string& out, bool quiet = false);

// The SIMD level the kernels run at on this machine, as the vector layer chose it.
std::string SimdLevelName();

// Seconds of CPU time used by the calling thread: other load on a shared machine does not count.
double ThreadSeconds();

// Seconds of wall time taken by one call of f.
template <typename F>
double TimeOnce(F&& f) {
  const auto t0 = Clock::now();
  f();
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Best of several runs, to keep scheduler noise out of ratios.
template <typename F>
double TimeBest(int runs, F&& f) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    const double t = TimeOnce(f);
    if (t < best) best = t;
  }
  return best;
}

// Keeps the optimiser from discarding a computed value.
template <typename T>
inline void Keep(T const& value) {
  asm volatile("" : : "r,m"(value) : "memory");
}

// Resident memory of the process in MiB.
double ResidentMb();

// The figures of a stream of equal blocks (see BlockTimer).
struct BlockFigures {
  double rtf = 0;
  double xRealtime = 0;
  double p99 = 0;
  double max = 0;
  double allocs = 0;            // per block
  std::size_t allocations = 0;  // in all
  std::size_t blocks = 0;       // per pass
};

// Figures from per-block times: total is the stream's time measured without a clock reading
// per block; times are the single blocks' (sorted on return); p99 is the nearest rank.
BlockFigures Figures(double blockSeconds, double total, std::vector<double>& times, std::size_t allocations,
                     std::size_t blocksRun);

// The one block timer, on the thread's CPU clock. The stream runs once with no clock reading
// per block (reading the clock costs about a microsecond, a visible share of a short block),
// which gives rtf; then once more with each block timed, which gives p99 and max. Allocations
// are counted over both passes. block(i) processes block i of the stream.
class BlockTimer {
 public:
  // blockSeconds: the audio duration of one block.
  explicit BlockTimer(double blockSeconds) : m_blockSeconds(blockSeconds) {}

  // With minSeconds, the first pass goes on past `blocks` (in steps of 64 blocks) until it has
  // taken that much time, so that cheap cases are not all noise; block(i) must then accept
  // any index.
  template <typename F>
  BlockFigures Run(std::size_t blocks, F&& block, double minSeconds = 0.0) {
    std::size_t count = 0;
    double total = 0.0;
    std::size_t allocations = 0;
    {
      TestKit::AllocationScope scope;
      const double start = ThreadSeconds();
      for (; count < blocks; ++count) block(count);
      total = ThreadSeconds() - start;
      while (total < minSeconds && count > 0) {
        for (const std::size_t end = count + 64; count < end; ++count) block(count);
        total = ThreadSeconds() - start;
      }
      allocations += scope.Count();
    }
    // Room for the times outside the counted scopes: the timer's own memory is not the case's.
    m_times.clear();
    m_times.reserve(count);
    {
      TestKit::AllocationScope scope;
      for (std::size_t b = 0; b < count; ++b) {
        const double t0 = ThreadSeconds();
        block(b);
        m_times.push_back(ThreadSeconds() - t0);
      }
      allocations += scope.Count();
    }
    return Figures(m_blockSeconds, total, m_times, allocations, 2 * count);
  }

 private:
  double m_blockSeconds;
  std::vector<double> m_times;
};

// The dearest block that recurs: pass(times) runs the same stream afresh and appends each
// block's time; a block's figure is the least of its times over the passes, and the result
// the largest figure, in the times' unit. A preemption or a neighbour's burst lands in one pass
// at one block; the stream's own dearest block is dear in every pass. Passes of unequal
// length are compared over the shortest.
template <typename Pass>
double RecurringWorst(int passes, Pass&& pass) {
  std::vector<double> least, times;
  for (int p = 0; p < passes; ++p) {
    times.clear();
    pass(times);
    if (p == 0) least = times;
    least.resize(std::min(least.size(), times.size()));
    for (std::size_t i = 0; i < least.size(); ++i) least[i] = std::min(least[i], times[i]);
  }
  double worst = 0.0;
  for (double t : least) worst = std::max(worst, t);
  return worst;
}

// Sleeps until `deadline` on the monotonic clock (seconds, as MonotonicSeconds gives).
double MonotonicSeconds();
void SleepUntil(double deadline);

// How the blocks of a stream follow each other: back to back; paced, each block released at its
// real time (one block's duration after the last's release, on an absolute deadline) and the
// thread sleeping between, as a host's audio thread does; or cold, back to back with the caches
// evicted before each block (a write over more memory than the caches hold, not timed), which
// shows how much of a paced block's cost is what the caches lost meanwhile.
enum class Pacing { BackToBack, Paced, Cold };

// Evicts the processor's caches: writes a buffer larger than they are.
void EvictCaches();

// The thread's CPU time inside block(i), i from first, summed over `blocks` blocks, as a
// fraction of their audio time. Every pacing reads the clock around each block alike, so that
// their figures compare.
template <typename F>
double StreamRtf(std::size_t first, std::size_t blocks, double blockSeconds, Pacing pacing, F&& block) {
  double inside = 0.0;
  const double start = MonotonicSeconds();
  for (std::size_t i = 0; i < blocks; ++i) {
    if (pacing == Pacing::Paced) SleepUntil(start + double(i) * blockSeconds);
    if (pacing == Pacing::Cold) EvictCaches();
    const double t0 = ThreadSeconds();
    block(first + i);
    inside += ThreadSeconds() - t0;
  }
  return blocks == 0 ? 0.0 : inside / (double(blocks) * blockSeconds);
}

// The memory the process touched while f ran, in kB, at the page's grain: the pages' accessed
// bits are cleared first (/proc/self/clear_refs, which needs the right to write there) and the
// referenced pages counted after, less what the count itself touches (the same measure around
// nothing). 0 when the kernel does not let the bits be cleared.
double TouchedKb(const std::function<void()>& f);

// Subjects timed in alternated rounds, each back to back, paced and cold (see Pacing): a round
// runs every subject in turn, so that a swing of the shared machine's speed lands on all of
// them alike. A figure is the median over the rounds; a ratio between two subjects is the
// median of their ratios within the same round.
class PacedRounds {
 public:
  // block(i) processes block i of the subject's stream; i keeps counting across rounds.
  int Add(std::string name, std::function<void(std::size_t)> block);
  // Each round runs `blocks` blocks of every subject back to back and paced, and a quarter of
  // them cold.
  void Run(int rounds, std::size_t blocks, double blockSeconds);
  // One round's figure of a subject, as Run records it.
  void Record(int s, Pacing pacing, double rtf);

  const std::string& Name(int s) const { return m_subjects[std::size_t(s)].name; }
  int Count() const { return int(m_subjects.size()); }
  double BackToBack(int s) const;
  double Paced(int s) const;
  double Cold(int s) const;
  // Paced over back to back: what the host's pacing costs the subject.
  double Factor(int s) const;
  double ColdFactor(int s) const;
  double ShareBackToBack(int s, int of) const;
  double SharePaced(int s, int of) const;
  double FactorOver(int s, int of) const;
  // The median of TouchedKb over a few of the subject's next blocks: its working set per block.
  double TouchedKbPerBlock(int s);

 private:
  struct Subject {
    std::string name;
    std::function<void(std::size_t)> block;
    std::size_t next = 0;
    std::vector<double> backToBack, paced, cold;
  };
  template <typename Of>
  double MedianOver(Of&& of) const;
  std::vector<Subject> m_subjects;
};

// One output line; printed when it goes out of scope.
class Line {
 public:
  explicit Line(const std::string& name);
  ~Line();
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;

  Line& Add(const char* key, double value);
  Line& Add(const char* key, const std::string& value);
  // x_realtime, rtf, p99, max and allocs, in that order.
  Line& Add(const BlockFigures& figures);

  const std::string& Text() const { return m_text; }

 private:
  std::string m_text;
};

}  // namespace Bench
