// The unison renderers of mix mode 0 at the plain level, without sync.
#define QOR_UNISON_MIX 0
#define QOR_UNISON_X86 0
#define QOR_UNISON_SYNC false
#include "product/engines/synth/voice/SynthUnisonMix.inc"
