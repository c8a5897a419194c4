// Minimal timing harness: every benchmark prints one "BENCH name=<case> key=value ..."
// line per measured case, so scripts can read the figures.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace Bench {

using Clock = std::chrono::steady_clock;

// Seconds taken by one call of f.
template <typename F>
double TimeOnce(F&& f) {
  auto t0 = Clock::now();
  f();
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Best of several runs, to keep scheduler noise out of ratios.
template <typename F>
double TimeBest(int runs, F&& f) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    double t = TimeOnce(f);
    if (t < best) best = t;
  }
  return best;
}

// Keeps the optimiser from discarding a computed value.
template <typename T>
inline void Keep(T const& value) {
  asm volatile("" : : "r,m"(value) : "memory");
}

struct Line {
  explicit Line(std::string name) : text("BENCH name=" + std::move(name)) {}
  Line& Add(const char* key, double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, " %s=%.6g", key, value);
    text += buf;
    return *this;
  }
  Line& Add(const char* key, const std::string& value) {
    text += std::string(" ") + key + "=" + value;
    return *this;
  }
  ~Line() {
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
  }
  std::string text;
};

}  // namespace Bench
