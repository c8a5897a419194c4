// The DSP (vocoder) engine behind a flat function interface: per block it runs either the
// vocoder processor graph ("LIVE TIGHT") or the frame vocoder kernel on two channels, then a
// ten-band stereo equaliser on the vocoder bus, the alignment of dry voice, carrier,
// pitch-quantised voice and vocoder bus to one latency, their mix, a chorus and a reverb.
// Hosts at 88.2 kHz and above run the kernel at the host rate divided by F = rate / 44100
// (rounded down) through band-limited converters. The engine handle is the last argument of
// every entry; a null handle makes each entry do nothing.
#pragma once

#include "product/engines/include/DspBlockList.h"

namespace Qor::Engines {

class DspEngine;

// New engine for sampleRate (raised to 44100 when lower; rates above 768 kHz are refused) and
// blocks of up to maxBlockSize samples (8192 when not positive). Every buffer is allocated
// here. Null when memory runs out or the rate is refused.
DspEngine* DspEngineCreate(float sampleRate, int maxBlockSize);

// One block, its arguments in the order of DspBlockList.h, then the handle. Returns 0 when done
// or for frameCount <= 0, 1 for a null or unready engine. Null entries of signals read as
// silence, null outputs are skipped, and the two outputs may be the same buffer (it then
// receives the right channel). Blocks longer than the maximum given at creation are processed in
// pieces. Sets flush-to-zero and denormals-are-zero for the calling thread and leaves them set.
// Never allocates.
#define QOR_DSP_ARGUMENT(type, name, rule, initial, lowest, highest) type name,
int DspEngineProcess(QOR_DSP_BLOCK_ARGUMENTS(QOR_DSP_ARGUMENT) DspEngine* engine) noexcept;
#undef QOR_DSP_ARGUMENT

// Latency in host samples computed by the last block; 0 for null and before the first block.
int DspEngineGetLatency(const DspEngine* engine) noexcept;

// The latency in host samples that a block with these arguments gives (what
// DspEngineGetLatency reports after it), without processing one; 0 for null. A null
// synthLatency stands for the last one a block gave.
int DspEngineGetLatencyFor(int vocoderOff, float algorithmCode, const int* synthLatency,
                           const DspEngine* engine) noexcept;

// "4.0.18.0 [2309211245]".
const char* DspEngineGetVersion() noexcept;

void DspEngineDestroy(DspEngine* engine);

// Vocoder-bus latency of the frame vocoder at a working rate, in host samples.
int DspEngineKernelLatency(double sampleRate) noexcept;

}  // namespace Qor::Engines
