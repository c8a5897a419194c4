// Throughput of the framework string and its hash against std::string and std::hash,
// measured in the same run: ratio = our time / the reference's time (below 1 is faster).
#include "core/CharString.h"
#include "core/HashCString.h"
#include "testing/Bench.h"

#include <functional>
#include <string>
#include <vector>

using String = Wexel::Core::TDynamicVector<char>;

namespace {

// The keys are distinct and share the ten characters "param.key.": 0 gives "param.key.0", 1 gives
// "param.key.7919". The largest product, 19999 * 7919 = 158372081, fits an int.
std::vector<std::string> MakeKeys() {
  std::vector<std::string> keys;
  for (int i = 0; i < 20000; ++i) keys.push_back("param.key." + std::to_string(i * 7919));
  return keys;
}

// HashCString gets only a pointer and no length, while std::hash works on a string that knows its
// own. 200 rounds over 20000 keys make 4 million hashes per timing, so 0.02 s gives 200 mops.
void HashCase(const std::vector<std::string>& keys) {
  const int rounds = 200;
  std::uint64_t sink = 0;
  double ours = Bench::TimeBest(5, [&] {
    for (int r = 0; r < rounds; ++r)
      for (auto& k : keys) sink += Wexel::HashCString(k.c_str());
  });
  double reference = Bench::TimeBest(5, [&] {
    for (int r = 0; r < rounds; ++r)
      for (auto& k : keys) sink += std::hash<std::string>{}(k);
  });
  // The sum takes in the results of both sides, so that the compiler cannot drop either loop as
  // unused work.
  Bench::Keep(sink);
  double n = double(keys.size()) * rounds;
  Bench::Line("hash_cstring")
      .Add("mops", n / ours / 1e6)
      .Add("std_mops", n / reference / 1e6)
      .Add("ratio", ours / reference);
}

// Builds long texts from short pieces, as the path and skin code does.
void AppendCase(const std::vector<std::string>& keys) {
  const int rounds = 50;
  std::size_t sink = 0;
  double ours = Bench::TimeBest(5, [&] {
    for (int r = 0; r < rounds; ++r) {
      // A new string each round, so growing from empty is part of what both sides are timed for.
      String s;
      for (auto& k : keys) {
        s.Append(k.c_str());
        s.Append(";");
      }
      sink += std::size_t(s.Length());
    }
  });
  double reference = Bench::TimeBest(5, [&] {
    for (int r = 0; r < rounds; ++r) {
      std::string s;
      for (auto& k : keys) {
        // Appends through c_str() rather than the string itself, so the reference also has to find
        // the length from the terminator.
        s += k.c_str();
        s += ";";
      }
      sink += s.size();
    }
  });
  Bench::Keep(sink);
  // Two appends per key, the key and the separator: 20000 * 2 * 50 = 2 million.
  double n = double(keys.size()) * 2 * rounds;
  Bench::Line("string_append")
      .Add("mops", n / ours / 1e6)
      .Add("std_mops", n / reference / 1e6)
      .Add("ratio", ours / reference);
}

// Equality and ordering of keys that share long prefixes, as map lookups do.
void CompareCase(const std::vector<std::string>& keys) {
  std::vector<String> ours;
  for (auto& k : keys) ours.emplace_back(k.c_str());
  const int rounds = 100;
  std::size_t sink = 0;
  const std::size_t n = keys.size();
  double oursTime = Bench::TimeBest(5, [&] {
    for (int r = 0; r < rounds; ++r)
      for (std::size_t i = 0; i + 1 < n; ++i) sink += (ours[i] == ours[i + 1]) + (ours[i] < ours[i + 1]);
  });
  double reference = Bench::TimeBest(5, [&] {
    for (int r = 0; r < rounds; ++r)
      for (std::size_t i = 0; i + 1 < n; ++i) sink += (keys[i] == keys[i + 1]) + (keys[i] < keys[i + 1]);
  });
  Bench::Keep(sink);
  // The loop compares neighbours, n - 1 pairs with one == and one < each: 19999 * 2 * 100 =
  // 3999800. n - 1 is unsigned, so keys must not be empty.
  double ops = double(n - 1) * 2 * rounds;
  Bench::Line("string_compare")
      .Add("mops", ops / oursTime / 1e6)
      .Add("std_mops", ops / reference / 1e6)
      .Add("ratio", oursTime / reference);
}

}  // namespace

int main(int argc, char** argv) {
  Bench::Start(argc, argv);
  const auto keys = MakeKeys();
  HashCase(keys);
  AppendCase(keys);
  CompareCase(keys);
  return 0;
}
