#include "product/filter/KaleidriftModel.h"

#include <endian.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "product/engines/common/Random15.h"

namespace Qoravel::Kaleidrift {

namespace {

constexpr int kDefaultAccuracy = 25;
constexpr int kMinAccuracy = 5;
constexpr int kMaxAccuracy = 256;
constexpr std::size_t kHeaderBytes = 44;
// Random pivots tried before the ordered search: a pivot without observations never snaps.
constexpr int kMaxPivotDraws = 1000;
constexpr float kInverseRandMax = 1.0f / 32767.0f;

std::mutex g_printMutex;
KaleidriftMessageSink g_sink = nullptr;
void* g_sinkContext = nullptr;

// Whole messages, one at a time, from any worker.
void Print(const std::string& text) {
  std::lock_guard<std::mutex> lock(g_printMutex);
  if (g_sink) {
    g_sink(text.c_str(), g_sinkContext);
    return;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void PrintLine(const std::string& text) { Print(text + "\n"); }

// "%f" without the locale.
std::string Fixed(double value) {
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("nan");
}

}  // namespace

struct KaleidriftModel {
  std::uint64_t parameters = 1;           // N
  std::uint64_t bins = kDefaultAccuracy;  // P; the table holds P + 1 bins per pivot
  std::uint64_t reserved = 0;
  bool loaded = false;
  std::vector<float> offsets, scales;
  // Cell (p, b, q) holds observed[cellStart[i] .. cellStart[i + 1]) with i = (p * (P + 1) + b) * N + q;
  // empty when there is no table.
  std::vector<std::uint64_t> cellStart;
  std::vector<float> observed;
  Qor::Engines::Random15 random;

  std::span<const float> Cell(std::uint64_t p, std::uint64_t b, std::uint64_t q) const {
    if (cellStart.empty()) return {};
    const std::uint64_t i = (p * (bins + 1) + b) * parameters + q;
    return {observed.data() + cellStart[i], observed.data() + cellStart[i + 1]};
  }
  int Rand() { return random.Next(); }
};

namespace {

// Bin of a normalised value among P equal bins, walked as the training tool did.
std::uint64_t BinOf(float value, std::uint64_t bins) {
  const float v = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 0.99999f);
  const float step = 1.0f / float(bins);
  std::uint64_t index = 0;
  for (float b = 0.0f; b < 1.0f; b += step, ++index)
    if (v >= b && v < b + step) return std::min(index, bins - 1);
  PrintLine("ERROR - out of bounds (value=" + Fixed(v) + ", part=" + std::to_string(bins) + ")");
  return 0;
}

// Replaces value by the nearest value observed for parameter q and returns its bin; -1 (value
// unchanged) when q has no observation.
std::int64_t SnapToObserved(const KaleidriftModel& m, float& value, std::uint64_t q) {
  bool found = false;
  float nearest = value, best = INFINITY;
  for (std::uint64_t b = 0; b < m.bins; ++b)
    for (const float x : m.Cell(q, b, q)) {
      const float d = std::fabs(x - value);
      if (d < best) best = d, nearest = x, found = true;
    }
  if (!found) return -1;
  value = nearest;
  return std::int64_t(BinOf(nearest, m.bins));
}

// out[q] = an observation of q among the examples whose pivot p fell into bin; an empty cell
// (a file that does not hold together) leaves 0.
void FillFromPivot(KaleidriftModel& m, std::uint64_t p, std::uint64_t bin, float* out) {
  for (std::uint64_t q = 0; q < m.parameters; ++q) {
    if (q == p) continue;
    const auto cell = m.Cell(p, bin, q);
    out[q] = cell.empty() ? 0.0f : cell[std::size_t(m.Rand()) % cell.size()];
  }
}

void DrawUnconditioned(KaleidriftModel& m, float* out, bool verbose) {
  std::fill(out, out + m.parameters, 0.0f);
  if (verbose) PrintLine("Iterating...");
  for (int attempt = 0; attempt < kMaxPivotDraws; ++attempt) {
    const std::uint64_t p = std::uint64_t(m.Rand()) % m.parameters;
    float v = float(m.Rand()) * kInverseRandMax;
    const std::int64_t bin = SnapToObserved(m, v, p);
    if (bin >= 0) {
      out[p] = v;
      FillFromPivot(m, p, std::uint64_t(bin), out);
      return;
    }
    if (verbose) Print(".");
  }
  // Only pivots without observations were drawn: take the first one that has some.
  const float v0 = float(m.Rand()) * kInverseRandMax;
  for (std::uint64_t p = 0; p < m.parameters; ++p) {
    float v = v0;
    const std::int64_t bin = SnapToObserved(m, v, p);
    if (bin < 0) continue;
    out[p] = v;
    FillFromPivot(m, p, std::uint64_t(bin), out);
    return;
  }
  if (verbose) PrintLine("!!! WARNING: the model holds no observed value at all");
}

// An anchor's current value snapped to the nearest observed one; bin -1 when it never occurred.
struct Anchor {
  std::uint64_t parameter;
  float value;
  std::int64_t bin;
};

// One candidate: drawn around an anchor, or unconditioned when its value never occurred.
void MakeCandidate(KaleidriftModel& m, const Anchor& a, float* out, bool verbose) {
  if (a.bin < 0) {
    DrawUnconditioned(m, out, verbose);
    return;
  }
  out[a.parameter] = a.value;
  FillFromPivot(m, a.parameter, std::uint64_t(a.bin), out);
}

// The candidate nearest to the mean of all (iterations x anchors) candidates, the earlier one
// on a tie. The candidates are made twice from the same generator state instead of being
// kept: their number times N can be far beyond reason.
void DrawAnchored(KaleidriftModel& m, const std::vector<std::uint64_t>& anchorParameters, int iterations,
                  const float* values, bool verbose, std::vector<float>& work) {
  const std::size_t n = std::size_t(m.parameters);
  std::vector<Anchor> anchors;
  for (const std::uint64_t a : anchorParameters) {
    float v = values[a];
    const std::int64_t bin = SnapToObserved(m, v, a);
    anchors.push_back({a, v, bin});
  }
  std::vector<float> candidate(n, 0.0f);
  std::vector<double> sum(n, 0.0);
  const Qor::Engines::Random15 start = m.random;
  for (int it = 0; it < iterations; ++it)
    for (const Anchor& a : anchors) {
      if (a.bin < 0 && verbose)
        PrintLine("!!! WARNING: Anchored parameter/value combination {param[" + std::to_string(a.parameter) +
                  "] = " + Fixed(values[a.parameter]) +
                  "} never actually occurred in training set, pulling stuff out of hats");
      MakeCandidate(m, a, candidate.data(), verbose);
      for (std::size_t q = 0; q < n; ++q) sum[q] += candidate[q];
    }
  const double scale = 1.0 / (double(iterations) * double(anchors.size()));
  std::vector<float> mean(n);
  for (std::size_t q = 0; q < n; ++q) mean[q] = float(sum[q] * scale);

  m.random = start;
  double best = INFINITY;
  for (int it = 0; it < iterations; ++it)
    for (const Anchor& a : anchors) {
      MakeCandidate(m, a, candidate.data(), false);
      double distance = 0.0;
      for (std::size_t q = 0; q < n; ++q) {
        const double d = double(candidate[q]) - double(mean[q]);
        distance += d * d;
      }
      if (distance < best || work.empty()) best = distance, work = candidate;
    }
}

float MapValue(const KaleidriftModel& m, std::size_t i, float work) {
  const float w = work >= 0.999999f ? 1.0f : work;
  return w * m.scales[i] + m.offsets[i];
}

// Little-endian fields over the file's bytes.
struct Reader {
  const unsigned char* data;
  std::size_t size;
  std::size_t pos = 0;

  std::size_t Left() const { return size - pos; }
  std::uint64_t U64() {
    std::uint64_t v;
    std::memcpy(&v, data + pos, 8);
    pos += 8;
    return le64toh(v);
  }
  float F32() {
    std::uint32_t bits;
    std::memcpy(&bits, data + pos, 4);
    pos += 4;
    bits = le32toh(bits);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
  }
};

bool Refuse(const std::string& what) {
  PrintLine("!!! ERROR: unwrapTensor: " + what + ", exiting...");
  PrintLine("...done");
  return false;
}

std::string IdText(const unsigned char* data, std::size_t size) {
  std::string id(4, ' ');
  if (size >= 4)
    for (int i = 0; i < 4; ++i) id[std::size_t(i)] = data[i] >= 0x20 && data[i] < 0x7F ? char(data[i]) : '?';
  return id;
}

// Parses a model file into m; false (m's sizes unchanged, no table) for a file that is refused.
// Every size is checked against the file's length before anything is allocated.
bool UnwrapTensor(KaleidriftModel& m, const unsigned char* data, std::size_t size) {
  if (data == nullptr) return PrintLine("!!! ERROR: unwrapTensor: data is nil"), false;
  if (size == 0) return PrintLine("!!! ERROR: unwrapTensor: byteSize is zero"), false;
  if (size < 4 || std::memcmp(data, "QoKn", 4) != 0) return Refuse("Wrong ID ('" + IdText(data, size) + "')");
  if (size < kHeaderBytes) return Refuse("Header cut short (" + std::to_string(size) + " bytes)");

  Reader in{data, size, 4};
  const std::uint64_t reserved = in.U64(), n = in.U64(), b = in.U64(), mDim = in.U64();
  in.U64();  // second reserved value
  if (n < 1 || n > std::uint64_t(kMaxKaleidriftParameters) || mDim != n)
    return Refuse("Illegal sizes (N = " + std::to_string(n) + ", M = " + std::to_string(mDim) + ")");
  if (b < kMinAccuracy + 1 || b > kMaxAccuracy + 1)
    return Refuse("Illegal accuracy (" + std::to_string(b) + " bins)");
  const std::uint64_t cells = n * b * n;
  const std::uint64_t least = kHeaderBytes + 8 * n + 8 * cells;
  if (least > size)
    return Refuse("File too short for its sizes (" + std::to_string(size) + " of at least " +
                  std::to_string(least) + " bytes)");

  PrintLine("(Re)allocating...");
  std::vector<float> offsets(n), scales(n);
  for (std::uint64_t i = 0; i < n; ++i) {
    offsets[i] = in.F32(), scales[i] = in.F32();
    // Every drawn value is offset + w * scale with w in [0, 1]: it must stay a number.
    if (!std::isfinite(std::fabs(offsets[i]) + std::fabs(scales[i])))
      return Refuse("Non-finite mapping of parameter " + std::to_string(i));
  }
  std::vector<std::uint64_t> cellStart(cells + 1, 0);
  std::vector<float> observed;
  for (std::uint64_t i = 0; i < cells; ++i) {
    if (in.Left() < 8) return Refuse("File cut short at list " + std::to_string(i));
    const std::uint64_t count = in.U64();
    if (count > in.Left() / 4) return Refuse("File cut short in list " + std::to_string(i));
    for (std::uint64_t k = 0; k < count; ++k) {
      const float value = in.F32();
      if (!std::isfinite(value)) return Refuse("Non-finite value in list " + std::to_string(i));
      // Observations are normalised: a value beyond 0..1 would map beyond the parameter's
      // range, up to no number at all.
      if (value < 0.0f || value > 1.0f) return Refuse("Value out of 0..1 in list " + std::to_string(i));
      observed.push_back(value);
    }
    cellStart[i + 1] = observed.size();
  }
  if (in.Left() != 0) return Refuse(std::to_string(in.Left()) + " bytes after the last list");

  m.reserved = reserved;
  m.parameters = n;
  m.bins = b - 1;
  m.offsets = std::move(offsets);
  m.scales = std::move(scales);
  m.cellStart = std::move(cellStart);
  m.observed = std::move(observed);
  PrintLine("...done");
  return true;
}

}  // namespace

KaleidriftModel* KaleidriftModelCreate(std::int64_t numParams, int accuracy) {
  auto* m = new KaleidriftModel;
  if (numParams <= 0 || numParams > kMaxKaleidriftParameters) {
    const std::int64_t replacement = numParams <= 0 ? 1 : kMaxKaleidriftParameters;
    PrintLine("Illegal number of parameters (numParms = " + std::to_string(numParams) + ") - setting to " +
              std::to_string(replacement));
    numParams = replacement;
  }
  if (accuracy <= 0) {
    accuracy = kDefaultAccuracy;
    PrintLine("Using default accuracy of " + std::to_string(accuracy));
  } else if (accuracy < kMinAccuracy) {
    accuracy = kMinAccuracy;
    PrintLine("Accuracy too small, using " + std::to_string(accuracy));
  } else if (accuracy > kMaxAccuracy) {
    accuracy = kMaxAccuracy;
    PrintLine("Accuracy too big, using " + std::to_string(accuracy));
  }
  m->parameters = std::uint64_t(numParams);
  m->bins = std::uint64_t(accuracy);
  // An empty table needs no storage: every cell reads as empty until a file is loaded.
  PrintLine("Allocating...");
  m->offsets.assign(m->parameters, 0.0f);
  m->scales.assign(m->parameters, 0.0f);
  PrintLine("...done");
  // Seeded from the system, not the clock: models made within one second must not repeat.
  m->random.Seed(std::random_device{}());
  return m;
}

std::uint64_t KaleidriftModelLoad(const void* data, std::size_t size, KaleidriftModel* model) {
  if (model == nullptr) return 0;
  model->offsets.clear();
  model->scales.clear();
  model->cellStart.clear();
  model->observed.clear();
  model->loaded = UnwrapTensor(*model, static_cast<const unsigned char*>(data), size);
  return model->parameters;
}

bool KaleidriftModelIsLoaded(const KaleidriftModel* model) noexcept { return model && model->loaded; }

int KaleidriftModelRandomise(float* values, const int* modes, int iterations, bool verbose,
                             KaleidriftModel* model) {
  if (model == nullptr) return -1;
  if (!model->loaded) return 1;
  KaleidriftModel& m = *model;
  const std::size_t n = std::size_t(m.parameters);
  std::vector<float> work;
  if (modes == nullptr) {
    work.resize(n);
    DrawUnconditioned(m, work.data(), verbose);
    for (std::size_t i = 0; i < n; ++i) values[i] = MapValue(m, i, work[i]);
    return 0;
  }
  iterations = std::clamp(iterations, 1, 1000);
  std::vector<std::uint64_t> anchors;
  for (std::size_t i = 0; i < n; ++i)
    if (modes[i] == kModeAnchor) anchors.push_back(i);
  if (anchors.empty()) {
    work.resize(n);
    DrawUnconditioned(m, work.data(), verbose);
  } else {
    DrawAnchored(m, anchors, iterations, values, verbose, work);
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (modes[i] == kModeZero)
      values[i] = 0.0f;
    else if (modes[i] == kModeSample)
      values[i] = MapValue(m, i, work[i]);
  }
  return 0;
}

void KaleidriftModelFree(KaleidriftModel* model) { delete model; }

void SetKaleidriftMessageSink(KaleidriftMessageSink sink, void* context) noexcept {
  std::lock_guard<std::mutex> lock(g_printMutex);
  g_sink = sink;
  g_sinkContext = sink ? context : nullptr;
}

}  // namespace Qoravel::Kaleidrift
