// Critical-band channel vocoder, one frame at a time (no state between frames). Voice and
// carrier frames are analysed into magnitude and phase spectra (Hann window), both magnitude
// spectra are summed into the 25 Bark bands, the carrier is flattened band by band and given
// the voice's band levels, a quadratic phase is added to the carrier's phases and the result
// is transformed back into the voice frame. Band positions use a 44100 Hz bin width whatever
// the rate; the rate only sets the gain floor of nearly empty carrier bands.
#pragma once

#include <array>
#include <vector>

#include "product/engines/common/ToolkitFft.h"

namespace Qor::Engines {

constexpr int kCriticalBands = 25;

// Band edges and centres in Hz.
extern const std::array<float, kCriticalBands + 1> kCriticalBandEdges;
extern const std::array<float, kCriticalBands> kCriticalBandCentres;

// Bins of one band: rising skirt [start, riseEnd), plateau [riseEnd, plateauEnd), falling skirt
// [plateauEnd, end).
struct CriticalBandBins {
  int start = 0;
  int riseEnd = 0;
  int plateauEnd = 0;
  int end = 0;
};

// The bands for an n-point frame.
std::array<CriticalBandBins, kCriticalBands> CriticalBandLayout(int n) noexcept;

// The bands' spans are whole vectors of this many bins.
constexpr int kCriticalSpanVector = 8;

// Work memory of one vocoder user, sized once for its frame length.
struct CriticalBandVocoder {
  int frameLength = 0;
  FftExponent exponent;
  std::vector<float> cosTable;
  std::vector<double> window;  // periodic Hann
  // Both windowed frames as one complex frame, interleaved; once transformed, the rows of the
  // frame's analysis (below), in lines the frame has just brought in.
  std::vector<float> windowed;
  std::vector<float> spectrum;  // interleaved complex, frameLength values
  // The magnitudes hold frameLength / 2 bins and a vector of zeros past them, which the bands'
  // padded spans read.
  float* VoiceMagnitude() noexcept { return windowed.data(); }
  float* CarrierMagnitude() noexcept { return windowed.data() + frameLength / 2 + kCriticalSpanVector; }
  // The carrier's unit phasor per bin.
  float* CarrierCos() noexcept { return windowed.data() + frameLength + 2 * kCriticalSpanVector; }
  float* CarrierSin() noexcept { return CarrierCos() + frameLength / 2; }
  std::vector<float> newMagnitude;
  std::vector<double> quadraticCos;  // the added quadratic phase's phasor per bin, fixed by n
  std::vector<double> quadraticSin;
  std::array<CriticalBandBins, kCriticalBands> bands{};
  // Each band spans its bins from start, padded with zero weights to whole vectors of eight.
  std::array<int, kCriticalBands> binOffset{};  // start of each band's span in binWeights
  std::array<int, kCriticalBands> spanLength{};
  // Each bin's weight in its bands, band after band, with sloped edges and without.
  std::array<std::vector<float>, 2> binWeights;
  // The sum of each band's weights, with sloped edges and without.
  std::array<std::array<float, kCriticalBands>, 2> weightSums{};
};

// Sizes the work memory for n-point frames (n a power of two, 8..2^19). Allocates.
bool CriticalBandVocoderPrepare(CriticalBandVocoder& vocoder, int n);

// Replaces voice with the vocoded frame; carrier is only read. slopedEdges adds the bands'
// skirts. Returns false (and silences voice) when n is not the prepared frame length.
bool CriticalBandVocode(float* voice, const float* carrier, int n, float sampleRate, bool slopedEdges,
                        CriticalBandVocoder& vocoder) noexcept;

}  // namespace Qor::Engines
