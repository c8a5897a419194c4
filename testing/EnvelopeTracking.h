// How well a vocoder's output follows the spectral envelope of its modulator, and speech to
// measure it with. Shared by the tests of every vocoder so that their figures compare.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace TestKit {

// The measure: 24 log-spaced bands from 100 Hz to 8 kHz, 20 ms Hann frames every 10 ms (band
// energies from a zero-padded FFT of the frame, long enough that every band holds at least
// three bins); each frame's band log-energies minus their mean give its spectral shape, with
// energies floored 120 dB below each signal's own loudest frame, so that neither signal's level
// moves the distance. Frames where the reference is within 30 dB of its loudest frame count; the signal is
// aligned to the reference by the lag (0 to 200 ms) that best correlates their frame energies (in dB). The
// distance is the RMS dB difference between the shapes over the counted frames and all bands.
struct EnvelopeDistance {
  double lsdDb = 0.0;
  double lagSeconds = 0.0;
  std::size_t frames = 0;  // counted frames
};

EnvelopeDistance SpectralShapeDistance(const float* reference, std::size_t referenceLength,
                                       const float* signal, std::size_t signalLength, double rate);

// The bins [first, last) of each band at `rate`, and the transform's size.
std::vector<std::pair<std::size_t, std::size_t>> SpectralShapeBands(double rate, std::size_t& fftSize);

// LSD(carrier vs modulator) - LSD(output vs modulator), in dB: how much closer the output's
// spectral shape is to the modulator's than the carrier's was.
double EnvelopeTrackingScore(const std::vector<float>& modulator, const std::vector<float>& carrier,
                             const std::vector<float>& output, double rate);

// Speaks text with espeak-ng and resamples it to `rate` with sox (both run directly, without a
// shell). Returns false, with a reason, when a tool is missing or fails.
bool SpeakToSamples(const std::string& text, double rate, std::vector<float>& samples, std::string& reason);

// Reads channel 0 of a WAV file, each sample format at its own full scale: 8-, 16-, 24- and
// 32-bit PCM, 32- and 64-bit float (also inside the extensible format).
bool ReadWav(const std::string& path, std::vector<float>& samples, int& rate);

}  // namespace TestKit
