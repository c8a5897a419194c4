#include "testing/Bench.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

namespace {

TEST(BenchFigures, FractionsOfTheBlockDuration) {
  // 100 blocks of 10 ms audio; block i took i+1 ms; the first pass took 2.5 s in all.
  std::vector<double> times;
  for (int i = 100; i >= 1; --i) times.push_back(i * 1e-3);
  const Bench::BlockFigures f = Bench::Figures(0.01, 2.5, times, 50, 200);
  EXPECT_DOUBLE_EQ(f.rtf, 2.5);
  EXPECT_DOUBLE_EQ(f.xRealtime, 0.4);
  EXPECT_DOUBLE_EQ(f.p99, 9.9);  // nearest rank: the 99th of 100, not the maximum
  EXPECT_DOUBLE_EQ(f.max, 10.0);
  EXPECT_DOUBLE_EQ(f.allocs, 0.25);
  EXPECT_EQ(f.blocks, 100u);
}

TEST(BenchFigures, SmallAndEmptyStreams) {
  std::vector<double> one{0.002};
  const auto f = Bench::Figures(0.004, 0.002, one, 0, 2);
  EXPECT_DOUBLE_EQ(f.p99, 0.5);
  EXPECT_DOUBLE_EQ(f.max, 0.5);
  std::vector<double> none;
  const auto e = Bench::Figures(0.004, 0.0, none, 0, 0);
  EXPECT_EQ(e.blocks, 0u);
  EXPECT_DOUBLE_EQ(e.rtf, 0.0);
  EXPECT_DOUBLE_EQ(e.allocs, 0.0);
}

// The timer's own bookkeeping must not count as the case's allocations, and both passes
// cover every block.
TEST(BenchBlockTimer, CountsTheBlocksAllocationsOnly) {
  std::vector<int> calls(50, 0);
  Bench::BlockTimer timer(0.001);
  const auto f = timer.Run(calls.size(), [&](std::size_t b) {
    ++calls[b];
    auto p = std::make_unique<int>(static_cast<int>(b));
    Bench::Keep(p.get());  // clang may drop an allocation nobody reads
  });
  EXPECT_DOUBLE_EQ(f.allocs, 1.0);
  EXPECT_EQ(f.allocations, 100u);
  EXPECT_EQ(f.blocks, 50u);
  for (int c : calls) EXPECT_EQ(c, 2);
  EXPECT_GE(f.max, f.p99);
}

TEST(BenchBlockTimer, RunsPastTheGivenBlocksUntilTheMinimumTime) {
  std::size_t highest = 0;
  Bench::BlockTimer timer(1e-6);
  const auto f = timer.Run(
      1,
      [&](std::size_t b) {
        highest = std::max(highest, b);
        const double t0 = Bench::ThreadSeconds();
        while (Bench::ThreadSeconds() - t0 < 1e-4) {
        }
      },
      0.01);
  EXPECT_GE(f.blocks, 65u);
  EXPECT_EQ(highest + 1, f.blocks);
  EXPECT_GE(f.rtf * static_cast<double>(f.blocks) * 1e-6, 0.01);
}

TEST(BenchRecurringWorst, KeepsTheBlockDearInEveryPassNotTheOneBurst) {
  // Block 2 costs 3 in every pass; each pass has one burst of 9 at a block of its own.
  const std::vector<std::vector<double>> passes = {{1, 9, 3, 1, 1}, {1, 1, 3, 9, 1}, {9, 1, 3, 1, 1, 7}};
  std::size_t next = 0;
  const double worst = Bench::RecurringWorst(3, [&](std::vector<double>& times) {
    times.insert(times.end(), passes[next].begin(), passes[next].end());
    ++next;
  });
  EXPECT_EQ(next, 3u);
  EXPECT_DOUBLE_EQ(worst, 3.0);  // the longer last pass's sixth block has no partner
  // A burst that lands at the same block in every pass is the stream's own.
  EXPECT_DOUBLE_EQ(Bench::RecurringWorst(2, [](std::vector<double>& t) { t = {1, 8, 2}; }), 8.0);
  EXPECT_DOUBLE_EQ(Bench::RecurringWorst(2, [](std::vector<double>&) {}), 0.0);
}

// Each subject's stream goes on across rounds and pacings, every block once: per round four
// back to back, four paced and one cold.
TEST(BenchPacedRounds, RunsEveryStreamOnAcrossRounds) {
  std::vector<std::size_t> a, b;
  Bench::PacedRounds rounds;
  rounds.Add("a", [&](std::size_t i) { a.push_back(i); });
  rounds.Add("b", [&](std::size_t i) { b.push_back(i); });
  rounds.Run(3, 4, 1e-5);
  std::vector<std::size_t> want(27);
  for (std::size_t i = 0; i < want.size(); ++i) want[i] = i;
  EXPECT_EQ(a, want);
  EXPECT_EQ(b, want);
}

// A ratio between subjects is the median of the ratios within each round, not the ratio of the
// medians: a slow round slows both subjects and leaves their ratio.
TEST(BenchPacedRounds, RatiosPairedWithinRounds) {
  Bench::PacedRounds rounds;
  const int ours = rounds.Add("ours", [](std::size_t) {});
  const int anchor = rounds.Add("anchor", [](std::size_t) {});
  // Per round: ours back to back, ours paced, anchor back to back, anchor paced.
  const double rows[3][4] = {{1, 3, 10, 15}, {2, 8, 40, 60}, {4, 8, 5, 10}};
  for (const auto& row : rows) {
    rounds.Record(ours, Bench::Pacing::BackToBack, row[0]);
    rounds.Record(ours, Bench::Pacing::Paced, row[1]);
    rounds.Record(anchor, Bench::Pacing::BackToBack, row[2]);
    rounds.Record(anchor, Bench::Pacing::Paced, row[3]);
  }
  EXPECT_DOUBLE_EQ(rounds.BackToBack(ours), 2.0);
  EXPECT_DOUBLE_EQ(rounds.Paced(anchor), 15.0);
  EXPECT_DOUBLE_EQ(rounds.Factor(ours), 3.0);                   // of 3, 4, 2
  EXPECT_DOUBLE_EQ(rounds.Factor(anchor), 1.5);                 // of 1.5, 1.5, 2
  EXPECT_DOUBLE_EQ(rounds.ShareBackToBack(ours, anchor), 0.1);  // of 0.1, 0.05, 0.8
  EXPECT_DOUBLE_EQ(rounds.SharePaced(ours, anchor), 0.2);       // of 0.2, 0.1333, 0.8
  EXPECT_DOUBLE_EQ(rounds.FactorOver(ours, anchor), 2.0);       // of 2, 2.667, 1
}

TEST(BenchLine, BlockFiguresInOneOrder) {
  Bench::BlockFigures f;
  f.rtf = 0.25;
  f.xRealtime = 4;
  f.p99 = 0.5;
  f.max = 0.75;
  f.allocs = 0;
  Bench::Line line("case_a");
  line.Add(f).Add("mem_mb", 1.5).Add("mode", std::string("live"));
  EXPECT_EQ(line.Text(),
            "BENCH name=case_a x_realtime=4 rtf=0.25 p99=0.5 max=0.75 allocs=0 mem_mb=1.5 mode=live");
}

TEST(BenchRun, LineNamesEveryFieldInOneWord) {
  EXPECT_EQ(Bench::FormatRunLine({"abc123", "gcc-12.2.0", "Release", "Some_CPU", "avx2"}),
            "RUN commit=abc123 compiler=gcc-12.2.0 build=Release cpu=Some_CPU simd=avx2");
  const Bench::RunInfo run = Bench::CurrentRun();
  for (const std::string& field : {run.commit, run.compiler, run.build, run.cpu, run.simd}) {
    EXPECT_FALSE(field.empty());
    for (char c : field) EXPECT_FALSE(std::isspace(static_cast<unsigned char>(c))) << field;
  }
  EXPECT_EQ(run.simd, Bench::SimdLevelName());
}

TEST(BenchFilter, PatternsSelectCases) {
  struct Case {
    const char* filter;
    const char* name;
    bool selected;
  };
  const Case cases[] = {
      {"", "anything", true},
      {"tight", "live_tight_48000_b32", true},
      {"live_tight_48000_b32", "live_tight_48000_b32_full", true},
      {"live_*_b32", "live_tight_48000_b32", true},
      {"live_*_b32", "live_tight_48000_b32_full", false},
      {"spectral*,lpc*", "lpc_medium_44100_b256", true},
      {"spectral*,lpc*", "live_tight_44100_b256", false},
      {"a,,b", "zzz", false},
      {"synth_48k_v?_u0*", "synth_48k_v8_u0_pq1", true},
      {"synth_48k_v?_u0*", "synth_48k_v64_u0_pq1", false},
  };
  for (const Case& c : cases) {
    Bench::SetFilter(c.filter);
    EXPECT_EQ(Bench::Selected(c.name), c.selected) << c.filter << " / " << c.name;
  }
  Bench::SetFilter("");
}

}  // namespace
