// The unison renderers of mix mode 2.
#define QOR_UNISON_MIX 2
#include "product/engines/synth/voice/SynthUnisonMix.inc"
