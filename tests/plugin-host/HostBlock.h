// One block of the framework's process record over caller-owned channels, from a sample offset.
#pragma once

#include <memory>
#include <vector>

#include "audio/dsp/AudioStream.h"
#include "audio/dsp/Filter.h"

namespace HostTest {

// Builds stream views on the caller's sample vectors and points a process record at them. No
// samples are copied, so the vectors must outlive the block and keep their size, and offset +
// frames must stay within each channel.
struct Block {
  Block(std::vector<std::vector<float>>& in, std::vector<std::vector<float>>& out, int frames,
        int offset = 0) {
    for (auto& channel : in) ins.emplace_back(channel.data() + offset, frames);
    for (auto& channel : out) outs.emplace_back(channel.data() + offset, frames);
    // Made after the loops, since a growing vector would move its streams.
    inputs = std::make_unique<Wexel::Audio::DSP::CAudioStreams>(int(ins.size()), ins.data());
    outputs = std::make_unique<Wexel::Audio::DSP::CAudioStreams>(int(outs.size()), outs.data());
    data.inputs = inputs.get();
    data.outputs = outputs.get();
    data.sampleCount = frames;
  }
  std::vector<Wexel::Audio::DSP::CAudioStream> ins, outs;
  std::unique_ptr<Wexel::Audio::DSP::CAudioStreams> inputs, outputs;
  Wexel::Audio::DSP::FilterProcessData data;
};

}  // namespace HostTest
