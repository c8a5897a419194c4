// The vocoder engine's block arguments in the order of its flat entry, one row each:
//   X(type, name, rule, default, lowest, highest)
// The rule says what the engine makes of the value before anything reads it:
//   Limit   a float clamped to lowest..highest; not a number or infinite reads as 0 first
//   Index   an int clamped to lowest..highest
//   Switch  an int read as on when not 0
//   Code    a float kept as given when finite, else 0
//   Plain   kept as given (ints with meanings of their own, pointers)
//   Unread  passed by the product always alike and not read by the engine
//   Block   the block itself (its length and buffers), not a setting
// The flat entry's signature and definition, the block-settings record and its clamps are all
// made from this list.
#pragma once

#define QOR_DSP_BLOCK_ARGUMENTS(X)                                           \
  X(int, vocoderOff, Switch, 0, 0, 1)                                        \
  X(int, stereo, Switch, 0, 0, 1)                                            \
  X(int, voicePairIndex, Index, 0, 0, 3)                                     \
  X(int, carrierPairIndex, Index, 2, 0, 3)                                   \
  X(float, drive, Limit, 0.0f, 0.0f, 20.0f)                                  \
  X(float, outputGainDb, Limit, 0.0f, -18.0f, 18.0f)                         \
  X(int, vocoderLimiterOn, Unread, 0, 0, 0)                                  \
  X(float, vocoderGain, Limit, 0.0f, 0.0f, 4.0f) /* up to +12 dB */          \
  X(int, carrierLimiterOn, Unread, 0, 0, 0)                                  \
  X(float, carrierGain, Limit, 0.0f, 0.0f, 4.0f)                             \
  X(int, kernelOption, Unread, 0, 0, 0)                                      \
  X(int, pitchLevelFollowerOn, Unread, 0, 0, 0)                              \
  X(float, voiceGain, Limit, 0.0f, 0.0f, 4.0f)                               \
  X(float, tracesTime, Limit, 0.0f, 0.0f, 1.0f)                              \
  X(float, negatedTracesTone, Limit, 0.0f, -1.0f, 1.0f)                      \
  X(float, algorithmCode, Code, 0.0f, 0.0f, 0.0f)                            \
  X(float, expansion, Limit, 0.0f, 0.0f, 1.0f)                               \
  X(int, expanderPost, Plain, 0, 0, 0)                                       \
  X(float, kernelConstant, Unread, 0.0f, 0.0f, 0.0f)                         \
  X(float, formantShift, Limit, 0.0f, -12.0f, 12.0f)                         \
  X(float, hfPassThrough, Limit, 0.0f, 0.0f, 2.0f)                           \
  X(float, unvoicedLevel, Limit, 0.0f, 0.0f, 2.0f)                           \
  X(int, reverbOn, Switch, 0, 0, 1)                                          \
  X(float, reverbMix, Limit, 0.0f, 0.0f, 1.0f)                               \
  X(float, reverbSize, Limit, 0.0f, 0.0f, 1.0f)                              \
  X(float, reverbDamping, Limit, 0.0f, 0.0f, 1.0f)                           \
  X(int, chorusOn, Switch, 0, 0, 1)                                          \
  X(float, chorusAmount, Limit, 0.0f, 0.0f, 0.25f)                           \
  X(float, chorusRate, Limit, 0.0f, 0.0f, 16.0f)                             \
  X(int, compressorOn, Plain, 0, 0, 0)                                       \
  X(float, compressorThreshold, Limit, 0.0f, -96.0f, -80.0f)                 \
  X(float, compressorRange, Limit, 0.0f, 12.0f, 72.0f)                       \
  X(float*, compressorGainOut, Unread, nullptr, 0, 0)                        \
  X(float, reservedValue, Unread, 0.0f, 0.0f, 0.0f)                          \
  X(const float*, eqFrequencies, Unread, nullptr, 0, 0)                      \
  X(const float*, eqGainsDb, Plain, nullptr, 0, 0) /* null keeps the last */ \
  X(int, pitchQuantiserOn, Switch, 0, 0, 1)                                  \
  X(int, synthOn, Switch, 0, 0, 1)                                           \
  X(int, frameCount, Block, 0, 0, 0)                                         \
  X(const float* const*, signals, Block, nullptr, 0, 0)                      \
  X(float* const*, outputs, Block, nullptr, 0, 0)                            \
  X(const int*, synthLatency, Plain, nullptr, 0, 0) /* null keeps the last */
