#include "product/engines/include/SynthEngineInterface.h"

#include <cmath>
#include <new>

#include "product/engines/common/DenormalMode.h"
#include "product/engines/synth/SynthEngine.h"
#include "product/engines/synth/content/SynthContent.h"

using Qor::Synth::SynthEngine;

namespace {

bool SupportedRate(float rate) { return rate >= 22050.0f && rate <= 192000.0f; }

}  // namespace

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
  engine->FlushMessages();
  delete engine;
}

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
                              int v98, float v99, float v100, float v101, SynthEngineHandle engine) {
  if (!engine) return nullptr;
  Qor::Synth::SynthParameters p;
  p.pitchQMode = v1;
  p.unused2 = v2;
  p.tracking = v3;
  p.unused4 = v4;
  p.pitchQAttack = v5;
  p.pitchQRelease = v6;
  p.pitchQVelocityAmount = v7;
  p.pitchQVelocityCurve = v8;
  p.voiceMode = v9;
  p.tableQuality = v10;
  p.antiAliasingOffset = v11;
  p.noiseShaping = v12;
  p.cluster = v13;
  p.unisonCount = v14;
  p.detune = v15;
  p.spread = v16;
  p.keySyncMode = v17;
  p.keySyncReseed = v18;
  p.glideTime = v19;
  p.panWidth = v20;
  p.octaveEquivalence = v21;
  p.pitchBendRange = v22;
  p.outputGainDb = v23;
  p.freezeBypass = v24;
  p.freezeCapture = v25;
  p.unused26 = v26;
  p.tuning = v27;
  p.oscPhase = v28;
  p.octave = v29;
  p.osc1Shape = v30;
  p.osc1Pitch = v31;
  p.osc1Gain = v32;
  p.mod1 = {v33, v34, v35, v36, v37, v38};
  p.osc2Shape = v39;
  p.osc2Pitch = v40;
  p.osc2Gain = v41;
  p.mod2 = {v42, v43, v44, v45, v46, v47};
  p.mixMode = v48;
  p.sync = v49;
  p.filterStages = v50;
  p.cutoff = v51;
  p.resonance = v52;
  p.keytrack = v53;
  p.mod3 = {v54, v55, v56, v57, v58, v59};
  p.mod4 = {v60, v61, v62, v63, v64, v65};
  p.filterDistortion = v66;
  p.distortionType = v67;
  p.ampAttack = v68;
  p.ampDecay = v69;
  p.ampSustain = v70;
  p.ampRelease = v71;
  p.ampVelocity = v72;
  p.ampLevel = v73;
  p.ampVelocityCurve = v74;
  p.ampShape = v75;
  p.velocity[0] = {v76, v77};
  p.velocity[1] = {v78, v79};
  p.velocity[2] = {v80, v81};
  p.velocity[3] = {v82, v83};
  p.velocity[4] = {v84, v85};
  p.velocity[5] = {v86, v87};
  p.velocity[6] = {v88, v89};
  p.velocity[7] = {v90, v91};
  p.velocity[8] = {v92, v93};
  p.velocity[9] = {v94, v95};
  p.velocity[10] = {v96, v97};
  p.dcSuppression = v98;
  p.reserved[0] = v99;
  p.reserved[1] = v100;
  p.reserved[2] = v101;
  return engine->SetParameters(p);
}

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
  const float ratio = sampleRate * (1.0f / 44100.0f);
  int m = 1;
  if (ratio >= 1.0f) m = ratio < 1024.0f ? int(ratio) : 1024;
  return m << 11;
}

int SynthEngineCreateCaches(float sampleRate, const char* cacheFolder) {
  if (!SupportedRate(sampleRate)) return Qor::Synth::kCacheCannotCreate;
  try {
    Qor::Synth::SynthContent content(sampleRate, 1);
    return content.PrimeContent(cacheFolder, Qor::Synth::CacheMode::kWriting);
  } catch (...) {
    return Qor::Synth::kCacheCannotCreate;
  }
}

const char* SynthEngineGetVersion() { return "4.0.13 [2308171111]"; }
