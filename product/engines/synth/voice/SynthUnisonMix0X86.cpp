// The unison renderers of mix mode 0 at the x86 levels, with and without sync.
#define QOR_UNISON_MIX 0
#define QOR_UNISON_X86 1
#include "product/engines/synth/voice/SynthUnisonMix.inc"
