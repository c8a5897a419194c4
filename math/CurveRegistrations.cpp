// Filter response curves and swept curves, created by class identifier. Link this
// library whole so that the rows are kept.
#include "core/ObjectFactory.h"
#include "math/FilterResponse.h"
#include "math/SweptValues.h"

using Wexel::Math::IFunction;
using Wexel::Runtime::TStaticFactory;
using namespace Wexel::Audio::DSP::Functions;

// Filter response curves.
template struct TStaticFactory<CBiquadGain, IFunction>;
template struct TStaticFactory<CBiquadPhaseShift, IFunction>;
template struct TStaticFactory<CMonoQuadGain, IFunction>;
template struct TStaticFactory<CMonoQuadPhaseShift, IFunction>;
template struct TStaticFactory<CFilterCascadeGainResponse, IFunction>;

// Swept values and swept curves.
template struct TStaticFactory<Wexel::Math::CSweptValues, IFunction>;
template struct TStaticFactory<Wexel::Math::CSweptCurvesFunction, Wexel::Math::IBinaryFunction>;
