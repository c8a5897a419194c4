// Reads a memory trace in lackey's format on stdin and writes, for the blocks between the
// marker word's stores, every 64-byte line touched: its address, I (code) or D (data), and a
// mask of the blocks that touched it. Arguments: the marker's address (hex), the block count.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::uint64_t marker = std::strtoull(argv[1], nullptr, 16);
  const int blocks = std::atoi(argv[2]);
  std::unordered_map<std::uint64_t, std::uint64_t> code, data;
  int block = 0;  // 0 before the first marker store
  char line[256];
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    char kind = 0;
    const char* p = nullptr;
    if (line[0] == 'I' && line[1] == ' ') {
      kind = 'I';
      p = line + 2;
    } else if (line[0] == ' ' && (line[1] == 'L' || line[1] == 'S' || line[1] == 'M')) {
      kind = line[1];
      p = line + 2;
    } else {
      continue;
    }
    char* end = nullptr;
    const std::uint64_t a = std::strtoull(p, &end, 16);
    const std::uint64_t size = *end == ',' ? std::strtoull(end + 1, nullptr, 10) : 1;
    if ((kind == 'S' || kind == 'M') && a == marker) {
      ++block;
      if (block > blocks) break;
      continue;
    }
    if (block == 0) continue;
    auto& set = kind == 'I' ? code : data;
    for (std::uint64_t l = a >> 6; l <= (a + (size ? size - 1 : 0)) >> 6; ++l)
      set[l << 6] |= 1ull << (block - 1);
  }
  for (auto& [a, m] : code) std::printf("%lx I %lx\n", (unsigned long)a, (unsigned long)m);
  for (auto& [a, m] : data) std::printf("%lx D %lx\n", (unsigned long)a, (unsigned long)m);
  return 0;
}
