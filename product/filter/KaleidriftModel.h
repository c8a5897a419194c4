// The Kaleidrift model: a table of parameter values observed in training sound settings,
// loaded from a "QoKn" file given as bytes, and the sampler that draws one parameter set from
// it, optionally anchored to current values. Messages go to the standard output.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Qoravel::Kaleidrift {

struct KaleidriftModel;

// What KaleidriftModelRandomise does with each parameter.
enum KaleidriftMode : int { kModeZero = 0, kModeKeep = 1, kModeSample = 2, kModeAnchor = 3 };

// Largest parameter count a model accepts, so that a file cannot ask for a table beyond reason.
inline constexpr std::int64_t kMaxKaleidriftParameters = 4096;

// A new, not yet loaded model of numParams parameters (out of range: 1 or the largest) and
// the given accuracy (bins; 0 or less: 25; clamped to 5..256). Never null.
KaleidriftModel* KaleidriftModelCreate(std::int64_t numParams, int accuracy);
// Replaces the model by the file in data (the caller keeps it) and returns the model's
// parameter count; 0 for a null model. A refused file leaves the model not loaded.
std::uint64_t KaleidriftModelLoad(const void* data, std::size_t size, KaleidriftModel* model);
bool KaleidriftModelIsLoaded(const KaleidriftModel* model) noexcept;
// Fills values (N floats) per modes (N ints, may be null: all sampled): 0 if done, 1 when not
// loaded, -1 for a null model.
int KaleidriftModelRandomise(float* values, const int* modes, int iterations, bool verbose,
                             KaleidriftModel* model);
// Null is ignored.
void KaleidriftModelFree(KaleidriftModel* model);

// Where the messages go: the standard output unless a sink is installed (tests). The sink is
// called from whichever thread prints and must be thread-safe; null restores the output.
using KaleidriftMessageSink = void (*)(const char* text, void* context);
void SetKaleidriftMessageSink(KaleidriftMessageSink sink, void* context) noexcept;

}  // namespace Qoravel::Kaleidrift
