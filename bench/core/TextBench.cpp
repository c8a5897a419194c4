// Hash throughput of the framework's string hash against std::hash.
#include "Bench.h"
#include "core/HashCString.h"

#include <functional>
#include <string>
#include <vector>

int main() {
  std::vector<std::string> keys;
  for (int i = 0; i < 20000; ++i) keys.push_back("param.key." + std::to_string(i * 7919));
  const int rounds = 200;

  std::uint64_t sink = 0;
  double ours = Bench::TimeBest(5, [&] {
    for (int r = 0; r < rounds; ++r)
      for (auto& k : keys) sink += Wexel::HashCString(k.c_str());
  });
  double std_ = Bench::TimeBest(5, [&] {
    for (int r = 0; r < rounds; ++r)
      for (auto& k : keys) sink += std::hash<std::string>{}(k);
  });
  Bench::Keep(sink);
  double n = double(keys.size()) * rounds;
  Bench::Line("hash_cstring").Add("mops", n / ours / 1e6).Add("std_mops", n / std_ / 1e6).Add("ratio", ours / std_);
  return 0;
}
