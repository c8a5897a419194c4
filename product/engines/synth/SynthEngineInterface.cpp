/*
 * Wraps the synthesizer engine in plain functions that take a handle, which is the SynthEngine
 * pointer itself. Creation hands ownership to the caller and destruction ends it; in between,
 * calls forward to the engine, and a null handle yields a neutral result or nothing. Where
 * construction, a voice change or cache writing may throw, the exception is caught here and does
 * not reach the host.
 */
#include "product/engines/include/SynthEngineInterface.h"

#include <cmath>
#include <new>

#include "product/engines/common/DenormalMode.h"
#include "product/engines/synth/SynthEngine.h"
#include "product/engines/synth/analysis/SynthSpectral.h"
#include "product/engines/synth/content/SynthContent.h"

using Qor::Synth::SynthEngine;

namespace {

// Both ends are included; NaN fails the comparisons and so counts as unsupported.
bool SupportedRate(float rate) { return rate >= 22050.0f && rate <= 192000.0f; }

}  // namespace

// Returns null for an unsupported rate as well as for a failed construction, so the caller cannot
// tell the two apart.
SynthEngineHandle SynthEngineCreate(float sampleRate, int voices, int channels, const char* cacheFolder) {
  if (!SupportedRate(sampleRate)) return nullptr;
  try {
    return new SynthEngine(sampleRate, voices, channels, cacheFolder);
  } catch (...) {
    return nullptr;
  }
}

void SynthEngineDestroy(SynthEngineHandle engine) {
  if (!engine) return;
  // Messages still queued are flushed while the engine exists, since nothing could do so after the
  // delete.
  engine->FlushMessages();
  delete engine;
}

#define QOR_SYNTH_ARGUMENT(number, type, name, initial, lowest, highest) type name,
// The parameter list is expanded from the same macro as the fields of SynthParameters, so both
// keep one order. The result points at the engine's own latency value: it is not to be freed and
// dies with the engine.
int* SynthEngineSetParameters(QOR_SYNTH_PARAMETERS(QOR_SYNTH_ARGUMENT) SynthEngineHandle engine) {
#undef QOR_SYNTH_ARGUMENT
  if (!engine) return nullptr;
  Qor::Synth::SynthParameters p;
#define QOR_SYNTH_STORE(number, type, name, initial, lowest, highest) p.name = name;
  QOR_SYNTH_PARAMETERS(QOR_SYNTH_STORE)
#undef QOR_SYNTH_STORE
  return engine->SetParameters(p);
}

// The engine cleans the input buffers in place, so they must be writable. It reads outputs[0] to
// outputs[4]; without outputs[2], or outputs[3] at two or more channels, it returns with nothing
// rendered.
void SynthEngineProcess(float** inputs, float** outputs, int sampleCount, unsigned char /*flag*/,
                        SynthEngineHandle engine) {
  Qor::Engines::SetFlushToZero();
  if (engine) engine->Process(inputs, outputs, sampleCount);
}

void SynthEngineNoteOn(int note, int velocity, SynthEngineHandle engine) {
  if (engine) engine->NoteOn(note, velocity);
}

void SynthEngineNoteOff(int note, SynthEngineHandle engine) {
  if (engine) engine->NoteOff(note);
}

void SynthEnginePitchBend(int value, SynthEngineHandle engine) {
  if (engine) engine->PitchBend(value);
}

void SynthEngineAllNotesOff(SynthEngineHandle engine) {
  if (engine) engine->AllNotesOff();
}

void SynthEngineSustainOn(SynthEngineHandle engine) {
  if (engine) engine->SustainOn();
}

void SynthEngineSustainOff(SynthEngineHandle engine) {
  if (engine) engine->SustainOff();
}

void SynthEngineSetMaxVoices(int voices, SynthEngineHandle engine) {
  if (!engine) return;
  try {
    engine->SetMaxVoices(voices);
  } catch (...) {
  }
}

int SynthEngineScheduleEvents(int offset, void* events, int blockLength, SynthEngineHandle engine) {
  return engine ? engine->ScheduleEvents(offset, events, blockLength) : -1;
}

void SynthEngineSetEventCallback(SynthEngineEventCallback callback, void* user, SynthEngineHandle engine) {
  // Removing the callback also drops the user pointer, so none is kept without its function.
  if (engine) engine->SetEventCallback(callback, callback ? user : nullptr);
}

void SynthEngineSetNotesCallback(SynthEngineNotesCallback callback, void* user, SynthEngineHandle engine) {
  if (engine) engine->SetNotesCallback(callback, callback ? user : nullptr);
}

float* SynthEngineGetFreezeBuffer(int bufferIndex, int /*channel*/, int* sizeBytes,
                                  SynthEngineHandle engine) {
  if (!engine || bufferIndex != 0) return nullptr;
  return engine->GetFreezeData(sizeBytes);
}

void SynthEngineFreeFreezeBuffer(float* buffer, SynthEngineHandle engine) {
  if (!buffer || !engine) return;
  // Freed with delete[], so the buffer must have come from new[]; the engine is only checked, not
  // used.
  delete[] buffer;
}

int SynthEngineSetFreezeBuffer(int bufferIndex, int /*channel*/, const float* data, int sizeBytes,
                               SynthEngineHandle engine) {
  if (!engine || bufferIndex != 0) return -1;
  return engine->SetFreezeBuffer(data, sizeBytes);
}

bool SynthEngineIsFreezeEngaged(int bufferIndex, int /*channel*/, SynthEngineHandle engine) {
  if (!engine || bufferIndex != 0) return false;
  return engine->IsFreezeEngaged();
}

int SynthEngineFlushMessages(SynthEngineHandle engine) { return engine ? engine->FlushMessages() : 0; }

int SynthEngineTableLength(float sampleRate) {
  // Whole multiples of 44100 Hz scale a base of 2048: 48000 gives 1.09, so 2048; 96000 gives 2.18,
  // so 4096. Lower rates and NaN keep 2048, and the multiple stops at 1024.
  const float ratio = sampleRate * (1.0f / 44100.0f);
  int m = 1;
  if (ratio >= 1.0f) m = ratio < 1024.0f ? int(ratio) : 1024;
  return m << 11;
}

int SynthEngineCreateCaches(float sampleRate, const char* cacheFolder) {
  if (!SupportedRate(sampleRate)) return Qor::Synth::kCacheCannotCreate;
  try {
    // A temporary content object does the writing, so caches can be made without an engine.
    Qor::Synth::SynthContent content(sampleRate, 1);
    return content.PrimeContent(cacheFolder, Qor::Synth::CacheMode::kWriting);
  } catch (...) {
    return Qor::Synth::kCacheCannotCreate;
  }
}

const char* SynthEngineGetVersion() { return "4.0.13 [2308171111]"; }

void SynthEngineReleaseSharedTables() {
  Qor::Synth::ReleaseFftTables();
  Qor::Synth::ReleaseSharedWaveTables();
}
