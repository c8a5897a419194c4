// The flat interface of the synthesizer engine: plain functions over numbers, pointers and an
// opaque handle, so that the product filter and the cache tool need no class of the engine.
// Every entry that works on an engine takes the handle last; a null handle makes it do nothing
// and return its neutral result.
#pragma once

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

// The 101 values of one block in their order (see SynthParameters), then the handle. Returns
// the address of the engine's latency in samples.
int* SynthEngineSetParameters(int v1, int v2, int v3, int v4, float v5, float v6, float v7, float v8, int v9,
                              int v10, float v11, float v12, int v13, int v14, float v15, float v16, int v17,
                              int v18, float v19, float v20, int v21, float v22, float v23, int v24, int v25,
                              int v26, float v27, float v28, int v29, int v30, float v31, float v32, int v33,
                              float v34, float v35, float v36, float v37, int v38, int v39, float v40,
                              float v41, int v42, float v43, float v44, float v45, float v46, int v47,
                              int v48, int v49, int v50, float v51, float v52, float v53, int v54, float v55,
                              float v56, float v57, float v58, int v59, int v60, float v61, float v62,
                              float v63, float v64, int v65, float v66, int v67, float v68, float v69,
                              float v70, float v71, float v72, float v73, float v74, int v75, float v76,
                              float v77, float v78, float v79, float v80, float v81, float v82, float v83,
                              float v84, float v85, float v86, float v87, float v88, float v89, float v90,
                              float v91, float v92, float v93, float v94, float v95, float v96, float v97,
                              int v98, float v99, float v100, float v101, SynthEngineHandle engine);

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
const char* SynthEngineGetVersion();
