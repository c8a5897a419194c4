// The filter's engine values: entries 0..205 hold the engine value of each parameter row (named
// by EParams), the entries after them values derived from several rows, named here.
#pragma once

#include "product/filter/ParamTable.h"

namespace SOLVARAVOCODER {

// X(entry, name): the derived entries in order, each one past the last, the first just past the
// parameter rows.
#define SOLVARA_DERIVED_ENTRIES(X)                                                                \
  X(206, kEntrySynthPitchQMode)        /* the synthesizer's pitch quantiser mode, 0 off */        \
  X(207, kEntrySynthVoiceMode)         /* twice the mono and legato row */                        \
  X(208, kEntrySynthOctaveEquivalence) /* in the first pitch quantiser mode */                    \
  X(209, kEntryOsc1Gain)               /* oscillator balance, oscillator 1's share */             \
  X(210, kEntryOsc2Gain)               /* oscillator balance, oscillator 2's share */             \
  X(211, kEntryKeySyncReseed)          /* key sync's second value */                              \
  X(212, kEntryMod1Source)             /* modulator 1's engine code, then its four settings */    \
  X(213, kEntryMod1Amount)                                                                        \
  X(214, kEntryMod1Rate)                                                                          \
  X(215, kEntryMod1Attack)                                                                        \
  X(216, kEntryMod1Decay)                                                                         \
  X(217, kEntryMod2Source)                                                                        \
  X(218, kEntryMod2Amount)                                                                        \
  X(219, kEntryMod2Rate)                                                                          \
  X(220, kEntryMod2Attack)                                                                        \
  X(221, kEntryMod2Decay)                                                                         \
  X(222, kEntryMod3Source)                                                                        \
  X(223, kEntryMod3Amount)                                                                        \
  X(224, kEntryMod3Rate)                                                                          \
  X(225, kEntryMod3Attack)                                                                        \
  X(226, kEntryMod3Decay)                                                                         \
  X(227, kEntryMod4Source)                                                                        \
  X(228, kEntryMod4Amount)                                                                        \
  X(229, kEntryMod4Rate)                                                                          \
  X(230, kEntryMod4Attack)                                                                        \
  X(231, kEntryMod4Decay)                                                                         \
  X(232, kEntryUnisonCluster)      /* the unison modes past 4 stack their voices */               \
  X(233, kEntryUnisonCount)        /* voices per note of the unison mode */                       \
  X(234, kEntryVoiceGain)          /* the mixer's voice channel after mute and solo */            \
  X(235, kEntryVocoderGain)        /* the mixer's vocoder channel after mute and solo */          \
  X(236, kEntryCarrierGain)        /* the mixer's carrier channel after mute and solo */          \
  X(237, kEntryVocoderOff)         /* the vocoder bypassed */                                     \
  X(238, kEntryOscPhase)           /* the oscillator start phase in radians */                    \
  X(239, kEntryDistortionVelocity) /* velocity to distortion, 0 without distortion */             \
  X(240, kEntryFreezeBypass)       /* 0 while the freeze plays */                                 \
  X(241, kEntryAmpShape)           /* the amplitude envelope, or the gate's in gate mode */       \
  X(242, kEntryAmpAttack)                                                                         \
  X(243, kEntryAmpDecay)                                                                          \
  X(244, kEntryAmpSustain)                                                                        \
  X(245, kEntryAmpRelease)                                                                        \
  X(246, kEntryAmpVelocity)                                                                       \
  X(247, kEntryCompressorThreshold) /* the vocoder compressor preset's threshold, dB */           \
  X(248, kEntryCompressorRange)     /* and its range, dB */                                       \
  X(249, kEntryQuantiserVoiceMode)  /* the filter's pitch quantiser's voice mode */               \
  X(250, kEntryQuantiserGlide)      /* and its glide */                                           \
  X(251, kEntryOutputLevel)         /* followed levels of the output, the input, the sidechain */ \
  X(252, kEntryInputLevel)                                                                        \
  X(253, kEntrySidechainLevel)

#define SOLVARA_DERIVED_ENTRY(entry, name) name = entry,
enum EEngineEntry : int { SOLVARA_DERIVED_ENTRIES(SOLVARA_DERIVED_ENTRY) };
#undef SOLVARA_DERIVED_ENTRY

// The engine arguments: rows, then derived entries, then room.
inline constexpr int kNumEngineValues = 256;
using EngineValues = float[kNumEngineValues];

static_assert(int(kEntrySynthPitchQMode) == int(kNumParams), "the derived entries start past the rows");
static_assert(kEntrySidechainLevel < kNumEngineValues, "the derived entries fit the engine values");

}  // namespace SOLVARAVOCODER
