// Helpers for the product DSP tests: blocks from signals and block-wise runs.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

#include "product/dsp/Processor.h"

namespace QorTest {

using Qor::Core::Block;

inline Block MakeBlock(std::size_t channels, std::size_t n, float value = 0.0f) {
  return Block(channels, std::vector<float>(n, value));
}

// Runs a single-input processor over a multichannel signal in blocks of blockSize samples and
// returns the concatenated output.
inline Block RunBlocks(Qor::Core::Processor& p, const Block& signal, std::size_t blockSize) {
  const std::size_t n = signal.empty() ? 0 : signal[0].size();
  Block out(signal.size());
  Block block(signal.size());
  for (std::size_t start = 0; start < n; start += blockSize) {
    const std::size_t len = std::min(blockSize, n - start);
    for (std::size_t c = 0; c < signal.size(); ++c)
      block[c].assign(signal[c].begin() + static_cast<std::ptrdiff_t>(start),
                      signal[c].begin() + static_cast<std::ptrdiff_t>(start + len));
    p.SetInputIndex(0);
    const Block* result = p.Process(&block);
    for (std::size_t c = 0; c < signal.size(); ++c)
      out[c].insert(out[c].end(), (*result)[c].begin(), (*result)[c].end());
  }
  return out;
}

}  // namespace QorTest
