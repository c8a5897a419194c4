// The unison renderers of mix mode 0.
#define QOR_UNISON_MIX 0
#include "product/engines/synth/voice/SynthUnisonMix.inc"
