// Host streams and block data for a filter over caller-owned stereo buffers, as tests,
// benchmarks and renderers hand blocks to a filter.
#pragma once

#include "audio/dsp/AudioStream.h"
#include "audio/dsp/Filter.h"

namespace TestKit {

struct FilterBlock {
  FilterBlock(float* inL, float* inR, float* outL, float* outR, int length, int inputCount = 2)
      : ins{Wexel::Audio::DSP::CAudioStream(inL, length), Wexel::Audio::DSP::CAudioStream(inR, length)},
        outs{Wexel::Audio::DSP::CAudioStream(outL, length), Wexel::Audio::DSP::CAudioStream(outR, length)},
        inputs(inputCount, ins),
        outputs(2, outs) {
    data.inputs = &inputs;
    data.outputs = &outputs;
    data.sampleCount = length;
  }
  // The block data points into the object itself.
  FilterBlock(const FilterBlock&) = delete;
  FilterBlock& operator=(const FilterBlock&) = delete;

  Wexel::Audio::DSP::CAudioStream ins[2], outs[2];
  Wexel::Audio::DSP::CAudioStreams inputs, outputs;
  Wexel::Audio::DSP::FilterProcessData data;
};

}  // namespace TestKit
