// The base an effect and its editor build on: it owns the effect record, turns each
// operation the host sends into a virtual call with the interface's default answer, and
// wraps the host calls an effect makes. An effect overrides only what it answers itself.
#pragma once

#include <cstddef>

#include "platform/vst2/VSTInterface.h"

namespace Wexel::Vst2 {

class CVstEffectBase;

// Copies at most maxLength - 1 characters and always terminates; a null source gives "".
void CopyVstString(char* to, const char* from, std::size_t maxLength) noexcept;

// The editor of an effect, shown in a window of the host.
class CVstEditorBase {
 public:
  explicit CVstEditorBase(CVstEffectBase* effect) noexcept : m_effect(effect) {}
  CVstEditorBase(const CVstEditorBase&) = delete;
  CVstEditorBase& operator=(const CVstEditorBase&) = delete;
  virtual ~CVstEditorBase() = default;

  // The editor's size; false when it has none yet.
  virtual bool getRect(ERect** rect) {
    *rect = nullptr;
    return false;
  }
  // parent: the host's window (an X window id on Linux).
  virtual bool open(void* parent) {
    m_systemWindow = parent;
    return false;
  }
  virtual void close() { m_systemWindow = nullptr; }
  virtual void idle() {}
  bool isOpen() const noexcept { return m_systemWindow != nullptr; }

 protected:
  CVstEffectBase* m_effect;
  void* m_systemWindow = nullptr;
};

class CVstEffectBase {
 public:
  CVstEffectBase(audioMasterCallback host, VstInt32 programCount, VstInt32 parameterCount);
  CVstEffectBase(const CVstEffectBase&) = delete;
  CVstEffectBase& operator=(const CVstEffectBase&) = delete;
  // Deletes the editor.
  virtual ~CVstEffectBase();

  AEffect* getAeffect() noexcept { return &m_cEffect; }
  static CVstEffectBase* FromAeffect(AEffect* effect) noexcept;

  // --- What the effect declares ---
  void setUniqueID(VstInt32 id) noexcept { m_cEffect.uniqueID = id; }
  void setNumInputs(VstInt32 count) noexcept { m_cEffect.numInputs = count; }
  void setNumOutputs(VstInt32 count) noexcept { m_cEffect.numOutputs = count; }
  void setInitialDelay(VstInt32 delay) noexcept { m_cEffect.initialDelay = delay; }
  void canProcessReplacing(bool state) noexcept { SetFlag(effFlagsCanReplacing, state); }
  void programsAreChunks(bool state) noexcept { SetFlag(effFlagsProgramChunks, state); }
  void isSynth(bool state) noexcept { SetFlag(effFlagsIsSynth, state); }
  // Takes over the editor and sets the has-editor flag (clears it for null).
  void setEditor(CVstEditorBase* editor);
  CVstEditorBase* getEditor() const noexcept { return m_editor; }
  float getSampleRate() const noexcept { return m_sampleRate; }
  VstInt32 getBlockSize() const noexcept { return m_blockSize; }
  VstInt32 getCurrentProgram() const noexcept { return m_curProgram; }

  // --- Host calls ---
  VstIntPtr callHost(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0.0f) const;
  audioMasterCallback getHost() const noexcept { return m_host; }
  bool canHostDo(const char* text) const;
  bool ioChanged() const { return callHost(audioMasterIOChanged) != 0; }
  bool updateDisplay() const { return callHost(audioMasterUpdateDisplay) != 0; }
  bool beginEdit(VstInt32 index) const { return callHost(audioMasterBeginEdit, index) != 0; }
  bool endEdit(VstInt32 index) const { return callHost(audioMasterEndEdit, index) != 0; }
  bool sizeWindow(VstInt32 width, VstInt32 height) const {
    return callHost(audioMasterSizeWindow, width, height) != 0;
  }
  // The host's record for the fields in filter (kVst...Valid bits); null when it has none.
  VstTimeInfo* getTimeInfo(VstInt32 filter) const;
  bool sendVstEventsToHost(VstEvents* events) const;
  // Sets the parameter, then tells the host to record it.
  virtual void setParameterAutomated(VstInt32 index, float value);

  // --- The dispatcher: every operation code to the virtual that answers it ---
  virtual VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

  // --- Answers, with the interface's defaults ---
  virtual void open() {}
  virtual void close() {}
  virtual void suspend() {}
  // Asks the host for MIDI when the effect can receive it.
  virtual void resume();
  virtual void setSampleRate(float rate) { m_sampleRate = rate; }
  virtual void setBlockSize(VstInt32 size) { m_blockSize = size; }
  virtual void processReplacing(float** /*inputs*/, float** /*outputs*/, VstInt32 /*frames*/) {}
  virtual VstInt32 processEvents(VstEvents* /*events*/) { return 0; }
  virtual void setParameter(VstInt32 /*index*/, float /*value*/) {}
  virtual float getParameter(VstInt32 /*index*/) { return 0.0f; }
  virtual bool canParameterBeAutomated(VstInt32 /*index*/) { return true; }
  virtual void getParameterName(VstInt32 /*index*/, char* text) { *text = 0; }
  virtual void getParameterLabel(VstInt32 /*index*/, char* text) { *text = 0; }
  virtual void getParameterDisplay(VstInt32 /*index*/, char* text) { *text = 0; }
  virtual bool string2parameter(VstInt32 /*index*/, char* /*text*/) { return false; }
  virtual bool getParameterProperties(VstInt32 /*index*/, void* /*properties*/) { return false; }
  virtual void setProgram(VstInt32 program) { m_curProgram = program; }
  virtual VstInt32 getProgram() { return m_curProgram; }
  virtual void setProgramName(char* /*name*/) {}
  virtual void getProgramName(char* name) { *name = 0; }
  virtual bool getProgramNameIndexed(VstInt32 /*category*/, VstInt32 /*index*/, char* /*name*/) {
    return false;
  }
  virtual VstInt32 getChunk(void** data, bool /*isPreset*/) {
    *data = nullptr;
    return 0;
  }
  virtual VstInt32 setChunk(void* /*data*/, VstInt32 /*size*/, bool /*isPreset*/) { return 0; }
  virtual bool getInputProperties(VstInt32 /*index*/, VstPinProperties* /*pin*/) { return false; }
  virtual bool getOutputProperties(VstInt32 /*index*/, VstPinProperties* /*pin*/) { return false; }
  virtual VstPlugCategory getPlugCategory() { return kPlugCategUnknown; }
  virtual bool setSpeakerArrangement(VstSpeakerArrangement* /*in*/, VstSpeakerArrangement* /*out*/) {
    return false;
  }
  virtual bool getSpeakerArrangement(VstSpeakerArrangement** in, VstSpeakerArrangement** out) {
    *in = nullptr;
    *out = nullptr;
    return false;
  }
  virtual bool setBypass(bool /*onOff*/) { return false; }
  virtual bool getEffectName(char* /*name*/) { return false; }
  virtual bool getVendorString(char* /*text*/) { return false; }
  virtual bool getProductString(char* /*text*/) { return false; }
  virtual VstInt32 getVendorVersion() { return 0; }
  virtual VstIntPtr vendorSpecific(VstInt32 /*index*/, VstIntPtr /*value*/, void* /*ptr*/, float /*opt*/) {
    return 0;
  }
  // 1 yes, -1 no, 0 don't know.
  virtual VstIntPtr canDo(char* /*text*/) { return 0; }
  virtual VstInt32 getGetTailSize() { return 0; }
  virtual VstInt32 getVstVersion() { return 2400; }
  virtual VstInt32 getNumMidiInputChannels() { return 0; }
  virtual VstInt32 getNumMidiOutputChannels() { return 0; }

 protected:
  AEffect m_cEffect{};
  CVstEditorBase* m_editor = nullptr;
  float m_sampleRate = 44100.0f;
  VstInt32 m_blockSize = 1024;
  VstInt32 m_numPrograms;
  VstInt32 m_numParams;
  VstInt32 m_curProgram = 0;

 private:
  void SetFlag(VstInt32 flag, bool state) noexcept {
    m_cEffect.flags = state ? (m_cEffect.flags | flag) : (m_cEffect.flags & ~flag);
  }
  VstIntPtr DispatchEditor(VstInt32 opcode, VstIntPtr value, void* ptr);

  audioMasterCallback m_host;
};

}  // namespace Wexel::Vst2
