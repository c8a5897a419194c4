/*
 * Connects the C function pointers of an AEffect record to virtual calls on the object that owns
 * it. The constructor fills the record and stores the object's address there; the thunks recover
 * it through FromAeffect and forward the call. Opcodes enter at DispatcherThunk, which handles
 * closing itself and passes the rest to dispatcher, where editor operations branch off to
 * DispatchEditor. Calls in the other direction go through callHost, which identifies the effect to
 * the host by the same record.
 */
#include "platform/vst2/VSTEffectBase.h"

#include <cstring>

namespace Wexel::Vst2 {

namespace {

VstIntPtr DispatcherThunk(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                          float opt) {
  CVstEffectBase* self = CVstEffectBase::FromAeffect(effect);
  if (!self) return 0;
  // Closing deletes the effect: nothing of it may be touched afterwards.
  if (opcode == effClose) {
    // Runs while the derived object is still whole, so an override of close() can use its own
    // members; the virtual destructor then deletes the editor too.
    self->close();
    delete self;
    return 1;
  }
  return self->dispatcher(opcode, index, value, ptr, opt);
}

// Leaves the buffers untouched. It fills the record's accumulating entry so that a host calling it
// does not jump through a null pointer.
void ProcessThunk(AEffect*, float**, float**, VstInt32) {}

void ProcessReplacingThunk(AEffect* effect, float** inputs, float** outputs, VstInt32 frames) {
  if (CVstEffectBase* self = CVstEffectBase::FromAeffect(effect))
    self->processReplacing(inputs, outputs, frames);
}

void SetParameterThunk(AEffect* effect, VstInt32 index, float value) {
  if (CVstEffectBase* self = CVstEffectBase::FromAeffect(effect)) self->setParameter(index, value);
}

float GetParameterThunk(AEffect* effect, VstInt32 index) {
  CVstEffectBase* self = CVstEffectBase::FromAeffect(effect);
  return self ? self->getParameter(index) : 0.0f;
}

}  // namespace

// With maxLength 8, "Frequency" becomes "Frequen": seven characters, then the zero at index 7. A
// null target or zero length writes nothing.
void CopyVstString(char* to, const char* from, std::size_t maxLength) noexcept {
  if (!to || maxLength == 0) return;
  std::size_t n = 0;
  if (from)
    while (n + 1 < maxLength && from[n]) {
      to[n] = from[n];
      ++n;
    }
  to[n] = 0;
}

// The record starts zeroed, so entries not set here, such as processDoubleReplacing, stay null and
// the flags stay clear until the setters run. One input and two outputs hold unless a derived
// class changes them.
CVstEffectBase::CVstEffectBase(audioMasterCallback host, VstInt32 programCount, VstInt32 parameterCount)
    : m_numPrograms(programCount), m_numParams(parameterCount), m_host(host) {
  m_cEffect.magic = kEffectMagic;
  m_cEffect.dispatcher = &DispatcherThunk;
  m_cEffect.process = &ProcessThunk;
  m_cEffect.setParameter = &SetParameterThunk;
  m_cEffect.getParameter = &GetParameterThunk;
  m_cEffect.numPrograms = programCount;
  m_cEffect.numParams = parameterCount;
  m_cEffect.numInputs = 1;
  m_cEffect.numOutputs = 2;
  m_cEffect.ioRatio = 1.0f;
  // Stored as the base pointer, because FromAeffect casts the void pointer back to exactly this
  // type.
  m_cEffect.object = this;
  m_cEffect.version = 1;
  m_cEffect.processReplacing = &ProcessReplacingThunk;
}

CVstEffectBase::~CVstEffectBase() { delete m_editor; }

CVstEffectBase* CVstEffectBase::FromAeffect(AEffect* effect) noexcept {
  return effect && effect->magic == kEffectMagic ? static_cast<CVstEffectBase*>(effect->object) : nullptr;
}

void CVstEffectBase::setEditor(CVstEditorBase* editor) {
  // Passing the current editor again must not delete it, since the pointer is stored again just
  // below.
  if (editor != m_editor) delete m_editor;
  m_editor = editor;
  SetFlag(effFlagsHasEditor, editor != nullptr);
}

VstIntPtr CVstEffectBase::callHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                   float opt) const {
  // Without a host callback the answer is 0, which the wrappers turn into false or null.
  return m_host ? m_host(const_cast<AEffect*>(&m_cEffect), opcode, index, value, ptr, opt) : 0;
}

bool CVstEffectBase::canHostDo(const char* text) const {
  // A "no" of -1 and a "don't know" of 0 both count as false.
  return callHost(audioMasterCanDo, 0, 0, const_cast<char*>(text)) > 0;
}

VstTimeInfo* CVstEffectBase::getTimeInfo(VstInt32 filter) const {
  return reinterpret_cast<VstTimeInfo*>(callHost(audioMasterGetTime, 0, filter));
}

bool CVstEffectBase::sendVstEventsToHost(VstEvents* events) const {
  return callHost(audioMasterProcessEvents, 0, 0, events) == 1;
}

void CVstEffectBase::setParameterAutomated(VstInt32 index, float value) {
  // Set first, so a host that reads the parameter back during the callback already gets the new
  // value.
  setParameter(index, value);
  callHost(audioMasterAutomate, index, 0, nullptr, value);
}

// An override that does not call this one also drops the MIDI request.
void CVstEffectBase::resume() {
  // A writable array, because canDo takes a non-const char pointer.
  char receive[] = "receiveVstMidiEvent";
  if (canDo(receive) == 1) callHost(audioMasterWantMidi, 0, 1);
}

VstIntPtr CVstEffectBase::DispatchEditor(VstInt32 opcode, VstIntPtr value, void* ptr) {
  if (!m_editor) return 0;
  switch (opcode) {
    case effEditGetRect:
      return ptr && m_editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
    case effEditOpen:
      // The parent window is taken from ptr, or from value when ptr is null.
      return m_editor->open(ptr ? ptr : reinterpret_cast<void*>(value)) ? 1 : 0;
    case effEditClose:
      m_editor->close();
      return 1;
    case effEditIdle:
      m_editor->idle();
      return 1;
    default:
      return 0;
  }
}

VstIntPtr CVstEffectBase::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  char* text = static_cast<char*>(ptr);
  switch (opcode) {
    case effOpen:
      open();
      return 0;
    case effSetProgram:
      // The range is tested at full pointer width before narrowing; a value of 2^32 would
      // otherwise become program 0.
      if (value >= 0 && value < m_numPrograms) setProgram(VstInt32(value));
      return 0;
    case effGetProgram:
      return getProgram();
    case effSetProgramName:
      if (text) setProgramName(text);
      return 0;
    case effGetProgramName:
      if (text) getProgramName(text);
      return 0;
    case effGetParamLabel:
    case effGetParamDisplay:
    case effGetParamName:
      // The effect answers every index itself, those past its parameters too.
      if (!text) return 0;
      if (opcode == effGetParamLabel)
        getParameterLabel(index, text);
      else if (opcode == effGetParamDisplay)
        getParameterDisplay(index, text);
      else
        getParameterName(index, text);
      return 0;
    case effSetSampleRate:
      setSampleRate(opt);
      return 0;
    case effSetBlockSize:
      setBlockSize(VstInt32(value));
      return 0;
    case effMainsChanged:
      // Nonzero switches processing on, zero switches it off.
      if (value)
        resume();
      else
        suspend();
      return 0;
    case effEditGetRect:
    case effEditOpen:
    case effEditClose:
    case effEditIdle:
      return DispatchEditor(opcode, value, ptr);
    case effGetChunk:
      // A nonzero index asks for the single preset rather than the whole bank.
      return ptr ? getChunk(static_cast<void**>(ptr), index != 0) : 0;
    case effSetChunk:
      return setChunk(ptr, VstInt32(value), index != 0);
    case effProcessEvents:
      return ptr ? processEvents(static_cast<VstEvents*>(ptr)) : 0;
    case effCanBeAutomated:
      return index >= 0 && index < m_numParams && canParameterBeAutomated(index) ? 1 : 0;
    case effString2Parameter:
      return index >= 0 && index < m_numParams && string2parameter(index, text) ? 1 : 0;
    case effGetProgramNameIndexed:
      // Here value carries the category and index the program within it.
      return text && getProgramNameIndexed(VstInt32(value), index, text) ? 1 : 0;
    case effGetInputProperties:
      return ptr && getInputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case effGetOutputProperties:
      return ptr && getOutputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case effGetPlugCategory:
      return getPlugCategory();
    case effSetSpeakerArrangement:
      if (!ptr || !value) return 0;
      // The input arrangement's address travels as an integer in value, the output's in ptr; both
      // must be present.
      return setSpeakerArrangement(reinterpret_cast<VstSpeakerArrangement*>(value),
                                   static_cast<VstSpeakerArrangement*>(ptr))
                 ? 1
                 : 0;
    case effGetSpeakerArrangement:
      if (!ptr || !value) return 0;
      return getSpeakerArrangement(reinterpret_cast<VstSpeakerArrangement**>(value),
                                   static_cast<VstSpeakerArrangement**>(ptr))
                 ? 1
                 : 0;
    case effSetBypass:
      return setBypass(value != 0) ? 1 : 0;
    case effGetEffectName:
      return text && getEffectName(text) ? 1 : 0;
    case effGetVendorString:
      return text && getVendorString(text) ? 1 : 0;
    case effGetProductString:
      return text && getProductString(text) ? 1 : 0;
    case effGetVendorVersion:
      return getVendorVersion();
    case effVendorSpecific:
      return vendorSpecific(index, value, ptr, opt);
    case effCanDo:
      // Passed on unconverted, so that -1 stays distinct from 0.
      return canDo(text);
    case effGetTailSize:
      return getGetTailSize();
    case effGetParameterProperties:
      return ptr && getParameterProperties(index, ptr) ? 1 : 0;
    case effGetVstVersion:
      return getVstVersion();
    case effGetNumMidiInputChannels:
      return getNumMidiInputChannels();
    case effGetNumMidiOutputChannels:
      return getNumMidiOutputChannels();
    default:
      // Opcodes without a case, such as effIdentify, end here.
      return 0;
  }
}

}  // namespace Wexel::Vst2
