/*
 * Measures how closely one signal's spectral envelope follows another's, and makes synthetic
 * speech samples. SpectralShapeBands picks the transform size and band edges, Analyse turns a
 * signal into level-free band shapes plus frame energies, and SpectralShapeDistance aligns two
 * such sequences by energy before comparing shapes. EnvelopeTrackingScore is the difference of two
 * of these distances. The speech path is separate: SpeakToSamples has Run start espeak-ng and then
 * sox in a temporary folder, and ReadWav loads the result.
 */
#include "testing/EnvelopeTracking.h"

#include "testing/DspTestKit.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>

extern char** environ;

namespace TestKit {

namespace {

constexpr int kBands = 24;
constexpr double kLowHz = 100.0;
constexpr double kHighHz = 8000.0;

struct Frames {
  std::vector<std::vector<double>> shape;  // per frame: band log-energy minus the frame's mean
  std::vector<double> energyDb;            // per frame
};

// A transform long enough that the narrowest band (the lowest) holds at least three bins.
std::size_t FftSizeFor(std::size_t frameLength, double rate) {
  // The lowest band runs from 100 to about 120 Hz, so bins may be at most about 6.7 Hz apart. At
  // 48 kHz the 20 ms frame asks for 3840 points, but the bin spacing pushes the size to 8192.
  const double narrowestHz = kLowHz * (std::pow(kHighHz / kLowHz, 1.0 / kBands) - 1.0);
  std::size_t size = 1;
  while (size < 4 * frameLength || rate / static_cast<double>(size) > narrowestHz / 3.0) size <<= 1;
  return size;
}

}  // namespace

std::vector<std::pair<std::size_t, std::size_t>> SpectralShapeBands(double rate, std::size_t& fftSize) {
  fftSize = FftSizeFor(static_cast<std::size_t>(std::lround(0.020 * rate)), rate);
  // Bins of each band: [lo, hi) by centre frequency.
  std::vector<std::pair<std::size_t, std::size_t>> bins(kBands);
  const double binHz = rate / static_cast<double>(fftSize);
  for (int b = 0; b < kBands; ++b) {
    const double lo = kLowHz * std::pow(kHighHz / kLowHz, b / static_cast<double>(kBands));
    const double hi = kLowHz * std::pow(kHighHz / kLowHz, (b + 1) / static_cast<double>(kBands));
    // Both edges round up, and a band's upper edge equals the next one's lower edge, so no bin
    // between them is shared or lost. At 48 kHz the first band covers bins 18, 19 and 20.
    bins[static_cast<std::size_t>(b)] = {static_cast<std::size_t>(std::ceil(lo / binHz)),
                                         static_cast<std::size_t>(std::ceil(hi / binHz))};
  }
  return bins;
}

namespace {

Frames Analyse(const float* x, std::size_t n, double rate) {
  const auto length = static_cast<std::size_t>(std::lround(0.020 * rate));
  const auto hop = static_cast<std::size_t>(std::lround(0.010 * rate));
  std::size_t fftSize = 0;
  const auto bins = SpectralShapeBands(rate, fftSize);
  std::vector<double> window(length);
  for (std::size_t i = 0; i < length; ++i)
    window[i] =
        0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(length));

  // Raw energies first: the floor follows the signal's own loudest frame, so that no level
  // of the signal moves the distance.
  std::vector<std::vector<double>> bands;
  std::vector<double> energies;
  std::vector<std::complex<double>> buf(fftSize);
  for (std::size_t start = 0; start + length <= n; start += hop) {
    // Fft works in place, so the buffer still holds the last spectrum; clearing it restores the
    // zero padding beyond the window.
    std::fill(buf.begin(), buf.end(), 0.0);
    double energy = 0;
    for (std::size_t i = 0; i < length; ++i) {
      const double v = static_cast<double>(x[start + i]) * window[i];
      buf[i] = v;
      energy += v * v;
    }
    Fft(buf);
    std::vector<double> band(kBands, 0.0);
    for (int b = 0; b < kBands; ++b)
      for (std::size_t k = bins[b].first; k < bins[b].second; ++k) band[b] += std::norm(buf[k]);
    bands.push_back(std::move(band));
    energies.push_back(energy);
  }
  const double loudest = energies.empty() ? 0.0 : *std::max_element(energies.begin(), energies.end());
  // 120 dB below the loudest frame (a band's energy compares with the frame's times the
  // transform's gain, the window's length); a silent signal has an absolute floor.
  const double floor = std::max(loudest * static_cast<double>(length) * 1e-12, 1e-300);
  Frames f;
  for (std::size_t i = 0; i < bands.size(); ++i) {
    std::vector<double> shape(kBands);
    double mean = 0;
    for (int b = 0; b < kBands; ++b) {
      shape[b] = 10.0 * std::log10(bands[i][b] + floor);
      mean += shape[b];
    }
    mean /= kBands;
    // Removing the mean cancels gain: doubling the signal raises each band and the mean by the
    // same 6 dB. A silent frame has the floor in each band and becomes a shape of zeros.
    for (double& s : shape) s -= mean;
    f.shape.push_back(std::move(shape));
    f.energyDb.push_back(10.0 * std::log10(energies[i] + loudest * 1e-12 + 1e-300));
  }
  return f;
}

double Correlation(const std::vector<double>& a, const std::vector<double>& b, std::size_t lag) {
  // The guard keeps the unsigned subtraction from wrapping when lag passes the end of b. With 100
  // and 90 frames and lag 20, 70 pairs are compared.
  const std::size_t n = std::min(a.size(), b.size() > lag ? b.size() - lag : 0);
  // Lower than a real correlation can be, so a lag with too little overlap loses to one that can
  // be measured.
  if (n < 2) return -2.0;
  double ma = 0, mb = 0;
  for (std::size_t i = 0; i < n; ++i) {
    ma += a[i];
    mb += b[i + lag];
  }
  ma /= static_cast<double>(n);
  mb /= static_cast<double>(n);
  double sab = 0, saa = 0, sbb = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double da = a[i] - ma, db = b[i + lag] - mb;
    sab += da * db;
    saa += da * da;
    sbb += db * db;
  }
  if (saa <= 0 || sbb <= 0) return 0.0;
  return sab / std::sqrt(saa * sbb);
}

}  // namespace

EnvelopeDistance SpectralShapeDistance(const float* reference, std::size_t referenceLength,
                                       const float* signal, std::size_t signalLength, double rate) {
  const Frames ref = Analyse(reference, referenceLength, rate);
  const Frames sig = Analyse(signal, signalLength, rate);
  EnvelopeDistance result;
  if (ref.shape.empty() || sig.shape.empty()) return result;
  const auto maxLag = static_cast<std::size_t>(std::lround(0.200 / 0.010));
  std::size_t bestLag = 0;
  double best = -3.0;
  // Lags run one way, up to 20 frames, so the signal may trail the reference by 200 ms but not
  // lead it. On a tie the shortest lag stays.
  for (std::size_t lag = 0; lag <= maxLag; ++lag) {
    const double c = Correlation(ref.energyDb, sig.energyDb, lag);
    if (c > best) {
      best = c;
      bestLag = lag;
    }
  }
  const double loudest = *std::max_element(ref.energyDb.begin(), ref.energyDb.end());
  double sum = 0;
  for (std::size_t i = 0; i < ref.shape.size() && i + bestLag < sig.shape.size(); ++i) {
    // The gate looks at the reference alone, so a signal that is quiet where the reference is loud
    // is still compared.
    if (ref.energyDb[i] < loudest - 30.0) continue;
    for (int b = 0; b < kBands; ++b) {
      const double d = sig.shape[i + bestLag][b] - ref.shape[i][b];
      sum += d * d;
    }
    ++result.frames;
  }
  result.lagSeconds = static_cast<double>(bestLag) * 0.010;
  // Shapes that differ by +3 dB in half the bands and -3 dB in the other half give 3 dB.
  result.lsdDb = result.frames > 0 ? std::sqrt(sum / static_cast<double>(result.frames * kBands)) : 0.0;
  return result;
}

double EnvelopeTrackingScore(const std::vector<float>& modulator, const std::vector<float>& carrier,
                             const std::vector<float>& output, double rate) {
  const EnvelopeDistance before =
      SpectralShapeDistance(modulator.data(), modulator.size(), carrier.data(), carrier.size(), rate);
  const EnvelopeDistance after =
      SpectralShapeDistance(modulator.data(), modulator.size(), output.data(), output.size(), rate);
  // Positive when the output's shape is nearer the modulator than the carrier's was: 12 dB before
  // and 5 dB after score 7. Each distance finds its own lag.
  return before.lsdDb - after.lsdDb;
}

namespace {

// Looks args[0] up in PATH, starts it and waits for it to end. No shell is involved, so arguments
// need no quoting. The argv pointers refer into args, which is a copy because they must be
// writable; args must not be empty.
bool Run(std::vector<std::string> args, std::string& reason) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    reason = args[0] + " is not available";
    return false;
  }
  int status = 0;
  if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    reason = args[0] + " failed";
    return false;
  }
  return true;
}

std::uint32_t U32(const unsigned char* p) {
  // The top byte is widened before shifting, since 128 or more shifted by 24 does not fit a signed
  // int.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t U16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// One little-endian sample at its format's full scale; false for a format not read.
bool ReadSample(const unsigned char* s, int format, int bits, float& value) {
  if (format == 1 && bits == 8) {
    value = static_cast<float>(int(s[0]) - 128) / 128.0f;
  } else if (format == 1 && bits == 16) {
    value = static_cast<float>(static_cast<std::int16_t>(U16(s))) / 32768.0f;
  } else if (format == 1 && bits == 24) {
    // The three bytes go to the top of the word so that the sign lands in bit 31 and the 32-bit
    // divisor applies: 00 00 40 gives 0x40000000, or 0.5.
    const auto u = static_cast<std::uint32_t>(s[0] << 8 | s[1] << 16) | static_cast<std::uint32_t>(s[2])
                                                                            << 24;
    value = static_cast<float>(static_cast<double>(static_cast<std::int32_t>(u)) / 2147483648.0);
  } else if (format == 1 && bits == 32) {
    value = static_cast<float>(static_cast<double>(static_cast<std::int32_t>(U32(s))) / 2147483648.0);
  } else if (format == 3 && bits == 32) {
    const std::uint32_t u = U32(s);
    std::memcpy(&value, &u, 4);
  } else if (format == 3 && bits == 64) {
    const std::uint64_t u = U32(s) | static_cast<std::uint64_t>(U32(s + 4)) << 32;
    double d = 0;
    std::memcpy(&d, &u, 8);
    value = static_cast<float>(d);
  } else {
    return false;
  }
  return true;
}

}  // namespace

// Walks the chunks to the first usable data chunk and keeps the first channel of each frame. The
// format chunk has to come earlier, because data is passed over while channels is 0. On failure
// samples and rate may already have been changed.
bool ReadWav(const std::string& path, std::vector<float>& samples, int& rate) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (data.size() < 12 || std::memcmp(data.data(), "RIFF", 4) != 0 ||
      std::memcmp(data.data() + 8, "WAVE", 4) != 0) {
    return false;
  }
  int channels = 0, bits = 0, format = 0;
  std::size_t pos = 12;
  while (pos + 8 <= data.size()) {
    const std::uint32_t size = U32(data.data() + pos + 4);
    const unsigned char* body = data.data() + pos + 8;
    const std::size_t available = std::min<std::size_t>(size, data.size() - pos - 8);
    if (std::memcmp(data.data() + pos, "fmt ", 4) == 0 && available >= 16) {
      format = U16(body);
      channels = U16(body + 2);
      rate = static_cast<int>(U32(body + 4));
      bits = U16(body + 14);
      // An extensible header carries the actual format code in the first two bytes of its
      // sub-format field, at offset 24.
      if (format == 0xFFFE && available >= 26) format = U16(body + 24);
    } else if (std::memcmp(data.data() + pos, "data", 4) == 0 && channels > 0) {
      const std::size_t frameBytes = static_cast<std::size_t>(channels) * static_cast<std::size_t>(bits / 8);
      if (frameBytes == 0) return false;
      const std::size_t frames = available / frameBytes;
      samples.resize(frames);
      for (std::size_t i = 0; i < frames; ++i) {
        if (!ReadSample(body + i * frameBytes, format, bits, samples[i])) return false;
      }
      return true;
    }
    // Chunks are padded to even length without the pad being counted: a size of 5 advances by 8 +
    // 5 + 1 = 14.
    pos += 8 + size + (size & 1);
  }
  return false;
}

bool SpeakToSamples(const std::string& text, double rate, std::vector<float>& samples, std::string& reason) {
  // mkdtemp fills in the name in place and returns this same array, so it must be writable and
  // stay alive while dir is used.
  char pattern[] = "/tmp/wexel-speech-XXXXXX";
  const char* dir = mkdtemp(pattern);
  if (dir == nullptr) {
    reason = "no temporary folder";
    return false;
  }
  const std::string spoken = std::string(dir) + "/spoken.wav";
  const std::string resampled = std::string(dir) + "/resampled.wav";
  int fileRate = 0;
  // Each step needs the file made by the one before, and && stops at the first failure. Run fills
  // in reason but ReadWav does not, so the fallback text below applies when reason is still empty;
  // it should be empty on entry.
  const bool ok =
      Run({"espeak-ng", "-w", spoken, text}, reason) &&
      Run({"sox", spoken, "-r", std::to_string(static_cast<long>(std::lround(rate))), resampled}, reason) &&
      ReadWav(resampled, samples, fileRate);
  if (ok && fileRate != static_cast<int>(std::lround(rate))) reason = "unexpected rate";
  std::error_code ec;
  // Reached on success and failure alike, once the samples are in memory. With the error_code form
  // a failed removal does not change the result.
  std::filesystem::remove_all(dir, ec);
  if (!ok && reason.empty()) reason = "unreadable speech file";
  return ok && fileRate == static_cast<int>(std::lround(rate));
}

}  // namespace TestKit
