// The oversampling wrapper around an identity processor: 48 kHz stereo in 256-frame blocks at
// each ratio, with the fastest and the best converters.
#include <cmath>
#include <string>
#include <vector>

#include "audio/dsp/AudioStream.h"
#include "plugin-host/AudioPluginWrapper.h"
#include "testing/Bench.h"
#include "testing/IdentityProcessor.h"

using namespace Wexel::Audio;

namespace {

constexpr double kRate = 48000;
constexpr int kBlock = 256;
constexpr int kSeconds = 2;

// Runs one pair of ratio and quality over two seconds of prepared sound, block by block, and
// prints the figures of the block timer.
void Wrapper(double ratio, int quality) {
  const std::string name = "oversampling_x" + std::to_string(int(ratio)) + "_q" + std::to_string(quality);
  if (!Bench::Selected(name)) return;
  TestKit::CIdentityProcessor identity(2);
  identity.recording = false;
  PluginHost::CAudioPluginWrapper::CAudioProcessorWrapper wrapper(identity, ratio, quality);
  DSP::FilterSetup setup;
  setup.maxBlockSize = kBlock;
  wrapper.Setup(kRate, setup);

  // 48000 x 2 / 256 gives exactly 375 blocks. The division rounds down, so with other constants
  // the buffers would still hold whole blocks.
  const std::size_t blocks = std::size_t(kRate) * kSeconds / kBlock;
  std::vector<std::vector<float>> in(2, std::vector<float>(blocks * kBlock)), out = in;
  // The channels get sines of different pitch, about 237 Hz and 130 Hz, at half of full scale.
  for (std::size_t i = 0; i < in[0].size(); ++i) {
    in[0][i] = 0.5f * float(std::sin(double(i) * 0.031));
    in[1][i] = 0.5f * float(std::sin(double(i) * 0.017));
  }
  std::vector<DSP::CAudioStream> ins(2), outs(2);
  // These point at the elements of ins and outs. The block function replaces the elements in
  // place, so data is filled once, and the two vectors must not be resized afterwards.
  DSP::CAudioStreams inputs(2, ins.data()), outputs(2, outs.data());
  DSP::FilterProcessData data;
  data.inputs = &inputs;
  data.outputs = &outputs;
  data.sampleCount = kBlock;
  auto block = [&](std::size_t b) {
    // Wraps around at the end of the buffers: block 375 uses the samples of block 0 again, so the
    // timer may run more blocks than were prepared.
    const std::size_t at = (b % blocks) * kBlock;
    for (int c = 0; c < 2; ++c) {
      ins[std::size_t(c)] = DSP::CAudioStream(in[std::size_t(c)].data() + at, kBlock);
      outs[std::size_t(c)] = DSP::CAudioStream(out[std::size_t(c)].data() + at, kBlock);
    }
    wrapper.Process(data);
  };
  // The real-time length of a block, 256 / 48000 s or about 5.33 ms. kRate is a double, so this is
  // not an integer division.
  Bench::BlockTimer timer(kBlock / kRate);
  const Bench::BlockFigures figures = timer.Run(blocks, block, 0.5);
  Bench::Keep(out[1][kBlock]);
  Bench::Line(name).Add("ratio", ratio).Add("quality", double(quality)).Add(figures);
}

}  // namespace

int main(int argc, char** argv) {
  Bench::Start(argc, argv);
  for (double ratio : {2.0, 4.0, 8.0, 16.0})
    for (int quality : {0, 2}) Wrapper(ratio, quality);
  return 0;
}
