// The flat interface of the synthesizer engine: plain functions over numbers, pointers and an
// opaque handle, so that the product filter and the cache tool need no class of the engine.
// Every entry that works on an engine takes the handle last; a null handle makes it do nothing
// and return its neutral result.
#pragma once

#include "product/engines/include/SynthParameterList.h"

namespace Qor::Synth {
class SynthEngine;
}

using SynthEngineHandle = Qor::Synth::SynthEngine*;
// (sample offset, event list registered for it or null, user pointer)
using SynthEngineEventCallback = void (*)(int offset, void* events, void* user);
// (held note numbers in ascending order, count, 0 in the played-notes quantiser mode else -1, user)
using SynthEngineNotesCallback = void (*)(int* notes, int count, int flag, void* user);

// Null for a rate outside 22050..192000 Hz. voices sizes the voice array (limited to 1..256);
// channels is the carrier channel count, 1 or 2; the folder holds the waveform cache files
// (null or empty: a private temporary folder).
SynthEngineHandle SynthEngineCreate(float sampleRate, int voices, int channels, const char* cacheFolder);
void SynthEngineDestroy(SynthEngineHandle engine);

// The values of one block in the order of SynthParameterList.h, then the handle. Returns the
// address of the engine's latency in samples.
#define QOR_SYNTH_ARGUMENT(number, type, name, initial, lowest, highest) type name,
int* SynthEngineSetParameters(QOR_SYNTH_PARAMETERS(QOR_SYNTH_ARGUMENT) SynthEngineHandle engine);
#undef QOR_SYNTH_ARGUMENT

// Sets flush-to-zero and denormals-are-zero on the calling thread and leaves them set, then
// renders one block. inputs: two voice channels; outputs: five buffers, cleared by the caller.
void SynthEngineProcess(float** inputs, float** outputs, int sampleCount, unsigned char flag,
                        SynthEngineHandle engine);

void SynthEngineNoteOn(int note, int velocity, SynthEngineHandle engine);
void SynthEngineNoteOff(int note, SynthEngineHandle engine);
void SynthEnginePitchBend(int value, SynthEngineHandle engine);
void SynthEngineAllNotesOff(SynthEngineHandle engine);
void SynthEngineSustainOn(SynthEngineHandle engine);
void SynthEngineSustainOff(SynthEngineHandle engine);
void SynthEngineSetMaxVoices(int voices, SynthEngineHandle engine);
int SynthEngineScheduleEvents(int offset, void* events, int blockLength, SynthEngineHandle engine);
void SynthEngineSetEventCallback(SynthEngineEventCallback callback, void* user, SynthEngineHandle engine);
void SynthEngineSetNotesCallback(SynthEngineNotesCallback callback, void* user, SynthEngineHandle engine);

// Freeze data: magnitudes followed by frequencies (Hz), n/8 of each in n bytes.
float* SynthEngineGetFreezeBuffer(int bufferIndex, int channel, int* sizeBytes, SynthEngineHandle engine);
void SynthEngineFreeFreezeBuffer(float* buffer, SynthEngineHandle engine);
int SynthEngineSetFreezeBuffer(int bufferIndex, int channel, const float* data, int sizeBytes,
                               SynthEngineHandle engine);
bool SynthEngineIsFreezeEngaged(int bufferIndex, int channel, SynthEngineHandle engine);

// Prints the messages the engine queued on the audio thread. Call it from any other thread
// (the engine also flushes when it is destroyed). Returns the number of lines printed.
int SynthEngineFlushMessages(SynthEngineHandle engine);

// Waveform table length for a rate: 2048 * max(1, int(rate / 44100)).
int SynthEngineTableLength(float sampleRate);
// Writes the waveform cache file of a rate into the folder: 0 written, 1 it existed, 3 it
// cannot be created (also for a rate outside 22050..192000 Hz).
int SynthEngineCreateCaches(float sampleRate, const char* cacheFolder);
// Frees the tables every engine of the process shares; only when no engine exists (the
// plug-in module's last exit). The next engine makes them again.
void SynthEngineReleaseSharedTables();
const char* SynthEngineGetVersion();
