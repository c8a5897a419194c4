/*
 * Loads a VST2 module, runs its entry point with one shared host callback, checks the record it
 * returns and wraps it in an adapter that closes the effect and releases the module. Calls from
 * the plug-in find their adapter through the record's resvd1 field, which the constructor sets and
 * the destructor clears; without an adapter they get fixed answers. The identifier wanted from a
 * shell module is passed beside the entry call in a process-wide variable guarded by a lock. The
 * shell iterator goes through the same loading steps without an adapter, just to list what a
 * module holds.
 */
#include "plugin-host/vst2/VSTPluginAdapter.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

namespace Wexel::Audio::VSTHost {

using namespace Vst2;
using PluginHost::ModuleHandle;

namespace {

constexpr const char* kVendor = "Pellowin Audio";
constexpr const char* kProduct = "Pellowin's VST Host";

// Held around every call of a module's entry point in the process, so that the requested
// identifier belongs to one creation at a time.
std::mutex& EntryLock() {
  static std::mutex lock;
  return lock;
}

// What audioMasterCurrentId answers while an entry point runs. It is 0 between entry calls and
// when the module's own plug-in is wanted.
std::atomic<VstInt32> g_requestedId{0};

// "/a/Synth.v2.so" loses its folders and then the last extension, giving "Synth.v2". A name such
// as ".so" is kept whole, since a dot at position 0 is not cut, and a null path gives an empty
// name.
std::string FileNameWithoutExtension(const char* path) {
  std::string name = path ? path : "";
  const std::size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

VSTPluginMainProc FindEntry(ModuleHandle module) {
  void* entry = PluginHost::FindModuleSymbol(module, "VSTPluginMain");
  if (!entry) entry = PluginHost::FindModuleSymbol(module, "main");
  return reinterpret_cast<VSTPluginMainProc>(entry);
}

// The identifier is stored before the call because a shell asks for it from inside its entry
// point. The callback reads it as an atomic and must not take the lock, which is already held at
// that moment.
AEffect* Enter(VSTPluginMainProc entry, VstInt32 pluginID) {
  std::lock_guard<std::mutex> guard(EntryLock());
  g_requestedId.store(pluginID);
  AEffect* effect = entry(&VSTHostCallback);
  g_requestedId.store(0);
  return effect;
}

// A library that merely exports an entry name is not a plug-in: the record must be one.
bool IsWellFormed(const AEffect* effect) {
  // The null test and the magic come first, so the other fields are read only from a record that
  // claims to be an effect. numPrograms later bounds a loop in the constructor.
  return effect && effect->magic == kEffectMagic && effect->dispatcher && effect->numInputs >= 0 &&
         effect->numOutputs >= 0 && effect->numParams >= 0 && effect->numPrograms >= 0;
}

void CopyHostString(void* ptr, const char* text) {
  if (!ptr) return;
  char* to = static_cast<char*>(ptr);
  // strncpy pads short texts with zeros, so 64 bytes are written whatever the length and the
  // plug-in's buffer must hold that many. It adds no terminator to a text of 63 or more
  // characters, hence the next line.
  std::strncpy(to, text, 63);
  to[63] = 0;
}

CVSTPluginAdapter* AdapterOf(AEffect* effect) {
  return effect ? reinterpret_cast<CVSTPluginAdapter*>(effect->resvd1) : nullptr;
}

// The index comes from the plug-in and Item() does no range check, so every use of Item() in the
// callback is guarded by this test.
bool ValidParam(CVSTPluginAdapter* adapter, VstInt32 index) {
  return adapter && index >= 0 && index < adapter->Processor().Params().GetCount();
}

VstIntPtr CanDoAnswer(const char* text) {
  if (!text) return 0;
  static constexpr const char* kYes[] = {"sizeWindow",          "sendVstEvents",    "sendVstMidiEvent",
                                         "receiveVstMidiEvent", "receiveVstEvents", "shellCategory",
                                         "sendVstTimeInfo"};
  for (const char* yes : kYes)
    if (std::strcmp(text, yes) == 0) return 1;
  return 0;
}

}  // namespace

VstIntPtr VSTHostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                          float) {
  CVSTPluginAdapter* adapter = AdapterOf(effect);
  // During effOpen the adapter is already reachable but its processor does not exist yet. Until
  // m_opened is set it counts as absent, and queries get fallbacks such as 44100 for the sample
  // rate and 512 for the block size.
  if (adapter && !adapter->IsOpened()) adapter = nullptr;
  switch (opcode) {
    case audioMasterAutomate:
      if (ValidParam(adapter, index)) adapter->Processor().Params().Item(index).NotifyValueChanged();
      return 0;
    case audioMasterVersion:
      return 2400;
    case audioMasterCurrentId:
      return g_requestedId.load();
    case audioMasterGetTime:
      return adapter ? reinterpret_cast<VstIntPtr>(adapter->Processor().RequestTimeInfo()) : 0;
    case audioMasterProcessEvents:
      return adapter ? adapter->Processor().ProcessEventsFromPlugin(static_cast<const VstEvents*>(ptr)) : 0;
    case audioMasterSizeWindow:
      if (adapter && adapter->Editor()) {
        adapter->Editor()->StopPolling();
        adapter->Editor()->SetSizeFromPlugin(index, int(value));
      }
      return 1;
    case audioMasterGetSampleRate:
      return adapter ? VstIntPtr(float(adapter->Processor().GetSampleRate())) : 44100;
    case audioMasterGetBlockSize:
      return adapter ? adapter->Processor().GetHostBlockSize() : 512;
    case audioMasterGetVendorString:
      CopyHostString(ptr, kVendor);
      return 0;
    case audioMasterGetProductString:
      CopyHostString(ptr, kProduct);
      return 0;
    case audioMasterGetVendorVersion:
      return 1000;
    case audioMasterCanDo:
      // The question itself has an effect: asking about "sizeWindow" stops the editor's polling,
      // just as a real resize request does. While the plug-in is still opening, it is only
      // answered.
      if (adapter && adapter->Editor() && ptr &&
          std::strcmp(static_cast<const char*>(ptr), "sizeWindow") == 0)
        adapter->Editor()->StopPolling();
      return CanDoAnswer(static_cast<const char*>(ptr));
    case audioMasterGetLanguage:
      return 1;
    case audioMasterBeginEdit:
      if (ValidParam(adapter, index)) adapter->Processor().Params().Item(index).NotifyBeginEdit();
      return 0;
    case audioMasterEndEdit:
      if (ValidParam(adapter, index)) adapter->Processor().Params().Item(index).NotifyEndEdit();
      return 0;
    default:
      (void)value;
      return 0;
  }
}

const char* CVSTPreset::GetName() const {
  // Emptied first, so that a plug-in ignoring the opcode gives an empty name and not the text of
  // an earlier call. The returned pointer is this object's own buffer, which the next call
  // overwrites.
  m_name[0] = 0;
  m_effect->dispatcher(m_effect, effGetProgramNameIndexed, m_index, 0, m_name, 0.0f);
  m_name[sizeof m_name - 1] = 0;
  return m_name;
}

bool CVSTPreset::Load() {
  // The count is read from the effect again, since it may have dropped after the presets were
  // made.
  if (m_index >= m_effect->numPrograms) return false;
  m_effect->dispatcher(m_effect, effSetProgram, 0, m_index, nullptr, 0.0f);
  return true;
}

std::int32_t CVSTPluginAdapter::CategoryCode(VstIntPtr category, VstInt32 flags) noexcept {
  // The flag wins over the category: a synth that reports kPlugCategEffect gets 1, not 0.
  // Categories without a case of their own, such as kPlugCategShell, end at 14.
  if (flags & effFlagsIsSynth) return 1;
  switch (category) {
    case kPlugCategUnknown:
      return 13;
    case kPlugCategEffect:
      return 0;
    case kPlugCategSynth:
      return 1;
    case kPlugCategAnalysis:
      return 3;
    case kPlugCategMastering:
      return 4;
    case kPlugCategRoomFx:
      return 9;
    case kPlugCategGenerator:
      return 12;
    default:
      return 14;
  }
}

std::unique_ptr<CVSTPluginAdapter> CVSTPluginAdapter::Create(const char* path, VstInt32 pluginID,
                                                             std::string* error) {
  const auto fail = [&](const char* why) {
    if (error) *error = why;
    return nullptr;
  };
  ModuleHandle module = PluginHost::LoadModule(path);
  if (!module) return fail("the file cannot be loaded as a module");
  VSTPluginMainProc entry = FindEntry(module);
  if (!entry) {
    PluginHost::ReleaseModule(module);
    return fail("the module has no VST2 entry point");
  }
  AEffect* effect = Enter(entry, pluginID);
  if (!IsWellFormed(effect)) {
    // A record with the right magic is the plug-in's: it is closed before the module goes.
    if (effect && effect->magic == kEffectMagic && effect->dispatcher)
      effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    PluginHost::ReleaseModule(module);
    return fail(effect ? "the module's entry point gave no valid VST2 plug-in"
                       : "the module gave no plug-in");
  }
  try {
    return std::unique_ptr<CVSTPluginAdapter>(
        new CVSTPluginAdapter(effect, module, FileNameWithoutExtension(path)));
  } catch (...) {
    // The destructor does not run for an object whose constructor threw, so the effect and the
    // module are given back here. The back pointer is cleared first because the plug-in may call
    // the host during effClose, when the adapter is already gone.
    effect->resvd1 = 0;
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    PluginHost::ReleaseModule(module);
    return fail("the plug-in could not be set up");
  }
}

bool CVSTPluginAdapter::ModuleHasPlugin(const char* path, VstInt32 pluginID) {
  // The plug-in is really opened and its own identifier compared, because a module may ignore the
  // requested one and return something else. The temporary adapter closes it all again on return.
  auto adapter = Create(path, pluginID);
  return adapter && adapter->GetEffect()->uniqueID == pluginID;
}

CVSTPluginAdapter::CVSTPluginAdapter(AEffect* effect, ModuleHandle module, const std::string& defaultName)
    : m_module(module), m_effect(effect), m_presetFile(effect) {
  // The order matters: the back pointer is set before effOpen, and m_opened only once m_processor
  // exists, because the callback uses the processor as soon as IsOpened() is true.
  effect->resvd1 = reinterpret_cast<VstIntPtr>(this);
  effect->resvd2 = 0;
  Dispatch(effOpen);
  m_processor = std::make_unique<CVSTAudioProcessor>(effect, &VSTHostCallback);
  m_opened = true;
  std::string name = Text(effGetEffectName);
  if (name.empty()) name = defaultName;
  const std::string vendor = Text(effGetVendorString);
  const std::string product = Text(effGetProductString);
  const std::int32_t category = CategoryCode(Dispatch(effGetPlugCategory), effect->flags);
  m_info = std::make_unique<DSP::CFilterProductInfo>(vendor.c_str(), name.c_str(), nullptr, vendor.c_str(),
                                                     product.c_str(), category);
  if (effect->flags & effFlagsHasEditor) m_editor = std::make_unique<CVSTEditorAdapter>(effect);
  for (int i = 0; i < effect->numPrograms; ++i)
    m_programs.items.push_back(std::make_unique<CVSTPreset>(effect, i));
}

CVSTPluginAdapter::~CVSTPluginAdapter() {
  // With the back pointer cleared, calls made while closing find no adapter. The module is
  // released after effClose, since the dispatcher's code lies in it.
  m_effect->resvd1 = 0;
  m_editor.reset();
  Dispatch(effClose);
  PluginHost::ReleaseModule(m_module);
}

VstIntPtr CVSTPluginAdapter::Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                      float opt) {
  return m_effect->dispatcher(m_effect, opcode, index, value, ptr, opt);
}

std::string CVSTPluginAdapter::Text(VstInt32 opcode) {
  // The zeroed buffer makes an unanswered opcode an empty text, which the constructor relies on to
  // fall back to the file name.
  char text[kVstHostTextSize] = {};
  Dispatch(opcode, 0, 0, text);
  text[kVstHostTextSize - 1] = 0;
  return text;
}

void CVSTPluginAdapter::CVSTShellIterator::First() {
  // A shell names its plug-ins once per record: starting again needs a new one.
  if (m_effect) m_effect->dispatcher(m_effect, effClose, 0, 0, nullptr, 0.0f);
  m_effect = nullptr;
  m_shell = false;
  // A restart keeps the module loaded and replaces just the effect; End() releases the module.
  if (!m_module) m_module = PluginHost::LoadModule(m_path.c_str());
  if (!m_module) return;
  VSTPluginMainProc entry = FindEntry(m_module);
  if (!entry) return;
  m_effect = Enter(entry, 0);
  if (!IsWellFormed(m_effect)) {
    m_effect = nullptr;
    return;
  }
  // No adapter exists here, so the callback must find none.
  m_effect->resvd1 = 0;
  m_effect->resvd2 = 0;
  // The category is asked before effOpen, and a shell is not opened at all. Its record stays alive
  // after this branch because Next() goes on asking it for names.
  if (m_effect->dispatcher(m_effect, effGetPlugCategory, 0, 0, nullptr, 0.0f) == kPlugCategShell) {
    m_shell = true;
    Next();
    return;
  }
  m_effect->dispatcher(m_effect, effOpen, 0, 0, nullptr, 0.0f);
  char name[kVstHostTextSize] = {};
  m_effect->dispatcher(m_effect, effGetEffectName, 0, 0, name, 0.0f);
  name[kVstHostTextSize - 1] = 0;
  m_name = name[0] ? name : FileNameWithoutExtension(m_path.c_str());
  // Identifier 0 is what Create() takes for the module's own plug-in. The effect is closed at
  // once, and the following Next() finds no shell and sets -1, which ends the iteration after this
  // single entry.
  m_id = 0;
  m_effect->dispatcher(m_effect, effClose, 0, 0, nullptr, 0.0f);
  m_effect = nullptr;
}

void CVSTPluginAdapter::CVSTShellIterator::Next() {
  if (!m_shell || !m_effect) {
    m_id = -1;
    return;
  }
  char name[128] = {};
  const VstIntPtr id = m_effect->dispatcher(m_effect, effShellGetNextPlugin, 0, 0, name, 0.0f);
  name[sizeof name - 1] = 0;
  // A shell answers 0 after its last plug-in. That becomes -1 because 0 already stands for a plain
  // module: answers 101, 102, 0 give the identifiers 101, 102, -1.
  m_id = id != 0 ? VstInt32(id) : -1;
  m_name = id != 0 ? name : "";
}

void CVSTPluginAdapter::CVSTShellIterator::End() {
  // The shell's record is closed while its module is still loaded. Both pointers are then nulled,
  // so the destructor's End() after an explicit one has nothing left to do.
  if (m_effect) m_effect->dispatcher(m_effect, effClose, 0, 0, nullptr, 0.0f);
  m_effect = nullptr;
  if (m_module) PluginHost::ReleaseModule(m_module);
  m_module = nullptr;
  m_id = -1;
}

}  // namespace Wexel::Audio::VSTHost
