// The unison renderers of mix mode 1.
#define QOR_UNISON_MIX 1
#include "product/engines/synth/voice/SynthUnisonMix.inc"
