// The unison renderers of mix mode 2 at the plain level, with sync.
#define QOR_UNISON_MIX 2
#define QOR_UNISON_X86 0
#define QOR_UNISON_SYNC true
#include "product/engines/synth/voice/SynthUnisonMix.inc"
