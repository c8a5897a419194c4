// The unison oscillators of one voice over a run of samples: up to ten copies of the two table
// oscillators, mixed, shaped and panned into a stereo pair. Renderers are chosen per call for
// its mix mode and sync (the distortion type and the table reader are read inside); all give the
// same sums to the bit.
#pragma once

#include "product/engines/synth/content/SynthContent.h"
#include "product/engines/synth/voice/SynthFilter.h"

namespace Qor::Synth {

// Everything the unison oscillators read during one run, fixed for the render call except the
// per-sample rows at the end.
struct UnisonRun {
  int count;  // unison entries c + 1
  const float* ratio;
  const float* panLeft;
  const float* panRight;
  double* phase1;
  double* phase2;
  float* fold;
  FilterStage* ringA;
  FilterStage* ringB;
  const SynthContent* content;
  const float* tables1;
  const float* tables2;
  bool plain;  // LookupTable, else LookupTableInterpolated
  int tableLength;
  float toPosition;
  float aa;
  int shape1, shape2;
  float offset;
  int type;  // distortion type
  bool sync, read1, read2;
  double radiansPerHz, invRate;
  float g1, g2, wA, wB, wC;
  float pre, makeup, amount, drive, foldLimit, k500, inv500;
  // Per sample of the run.
  const double* f1;
  const double* f2;
  const float* fm1;
  const float* fm2;
  const float* follower;
};

// A renderer fills or adds to left and right over m samples: see UnisonRendererSets.
using UnisonRenderer = void (*)(const UnisonRun&, int m, float* left, float* right) noexcept;

// Whether the renderer PickUnisonRenderer gives for these tables sets the run; the others add
// to a run cleared first.
bool UnisonRendererSets(bool tables);
UnisonRenderer PickUnisonRenderer(int mix, bool sync, bool tables);
// The renderer that adds: for runs of at most eight samples.
UnisonRenderer PickPartialRenderer(int mix, bool sync);

}  // namespace Qor::Synth
