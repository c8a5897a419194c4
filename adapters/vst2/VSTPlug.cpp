#include "adapters/vst2/VSTPlug.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstring>

#include "audio/dsp/IOConfiguration.h"
#include "core/DebugOutput.h"
#include "core/ThreadMessageQueue.h"
#include "serialization/XmlDataObject.h"

namespace WexelExt::VSTPlugin {

using namespace Wexel::Vst2;
using Wexel::Audio::DSP::IIOConfiguration;
using Wexel::Audio::DSP::IProcessInfo;
using Wexel::Audio::Plugin::CAudioPluginInternals;

namespace {

constexpr const char* kStateRootName = "Preset";
constexpr const char* kProgramName = "User Program";
constexpr int kTickPeriodMs = 100;
// The largest block the core is prepared for: longer host blocks run in pieces of it, so that
// an instance's memory does not grow with the host's maximum.
constexpr std::int32_t kMaxInternalBlock = 1024;

VstInt32 CountParameters(const Wexel::Audio::Plugin::PluginDescription& description) {
  const auto* filter = description.filter;
  return 1 + filter->GetInputParamInfos().GetCount() + filter->GetSecondaryOutputParamInfos().GetCount();
}

void ChannelCounts(const IIOConfiguration& configuration, std::int32_t& inputs, std::int32_t& outputs) {
  inputs = configuration.GetInputs().GetCount();
  outputs = configuration.GetOutputs().GetCount();
  Wexel::Audio::DSP::ResolveChannelCountPair(inputs, outputs);
}

}  // namespace

CVSTPlug::CVSTPlug(audioMasterCallback host, Wexel::Audio::Plugin::PluginDescription& description)
    : CVstEffectBase(host, 1, CountParameters(description)),
      m_core(std::make_unique<CAudioPluginInternals>(description, "VST")),
      m_productInfo(description.productInfo),
      m_hostCalls(*this, m_numParams) {
  description.filter = nullptr;
  description.gui = nullptr;
  auto& core = *m_core;
  auto& midi = core.GetMIDIController();
  m_inputParams = std::make_unique<CVSTParamsAdapter>(*this, m_hostCalls, core.GetInputParamInfos(),
                                                      &midi.GetInputCCSettings(), 0);
  m_inputCount = m_inputParams->GetCount();
  m_outputParams = std::make_unique<CVSTParamsAdapter>(
      *this, m_hostCalls, core.GetSecondaryOutputParamInfos(), &midi.GetOutputCCSettings(), m_inputCount);
  m_outputCount = m_outputParams->GetCount();

  m_midiIn.reserve(kMaxBlockEvents);
  m_pieceEvents.reserve(kMaxBlockEvents);
  programsAreChunks(true);
  std::int32_t inputs = 0, outputs = 0;
  ChannelCounts(ProcessInfo(), inputs, outputs);
  m_activeInputs = inputs;
  m_activeOutputs = outputs;
  setNumInputs(inputs);
  setNumOutputs(outputs);
  canProcessReplacing(true);
  isSynth(ProductInfo() && ProductInfo()->GetCategory() == Wexel::Audio::DSP::kCategoryInstrument);

  const int maxInputs = ProcessInfo().GetInputs().GetCount();
  m_inputRecords.resize(std::size_t(std::max(maxInputs, 0)));
  m_outputRecords.resize(std::size_t(std::max(ProcessInfo().GetOutputs().GetCount(), outputs)));
  m_scratch.resize(m_outputRecords.size());

  core.Initialize(m_inputParams.get(), m_outputParams.get(), nullptr, this);
  Setup(true);
  setInitialDelay(core.GetFilter()->GetLatency());
  m_tailSize.store(core.GetFilter()->GetTailSize());
  m_loop.Get()->AddTimer(kTickPeriodMs, &m_timerCommand);
}

CVSTPlug::~CVSTPlug() {
  m_loop.Get()->RemoveTimer(&m_timerCommand, false);
  setEditor(nullptr);
  m_core->Shutdown();
  m_core.reset();
}

const IProcessInfo& CVSTPlug::ProcessInfo() const { return *m_core->GetFilter()->GetProcessInfo(); }

const IIOConfiguration& CVSTPlug::CurrentConfiguration() const {
  const IIOConfiguration* current = m_core->GetFilter()->GetCurrentIOConfiguration();
  return current ? *current : ProcessInfo();
}

const Wexel::Audio::DSP::IConstFilterProductInfo* CVSTPlug::ProductInfo() const {
  return m_productInfo ? m_productInfo : m_core->GetProductInfo();
}

int CVSTPlug::ChooseIOConfiguration() const {
  const auto& list = ProcessInfo().GetIOConfigurations();
  int chosen = -1;
  std::int32_t bestIn = 0, bestOut = 0;
  for (int k = 0; k < list.GetCount(); ++k) {
    std::int32_t in = 0, out = 0;
    ChannelCounts(list.GetAt(k), in, out);
    const std::int32_t surplusIn = in - m_activeInputs, surplusOut = out - m_activeOutputs;
    if (surplusIn < 0 || surplusOut < 0) continue;
    const bool better = chosen < 0 || (surplusIn < bestIn && surplusOut <= bestOut) ||
                        (surplusIn == bestIn && surplusOut < bestOut);
    if (!better) continue;
    chosen = k;
    bestIn = surplusIn;
    bestOut = surplusOut;
  }
  return chosen;
}

void CVSTPlug::Setup(bool first) {
  SetupRecord setup;
  setup.applyDefaultValues = first;
  // The base's block size until the host announces its own; at most the internal ceiling.
  m_preparedBlock = std::clamp(getBlockSize(), 1, kMaxInternalBlock);
  setup.maxBlockSize = first ? -1 : m_preparedBlock;
  // Two variation sets, as the core's other adapters prepare it.
  setup.variationsCount = 2;
  setup.ioConfigurationIndex = ChooseIOConfiguration();
  setup.inputChannels = first ? -1 : m_activeInputs;
  setup.outputChannels = first ? -1 : m_activeOutputs;
  m_core->SetupProcessing(getSampleRate(), setup);
  // Scratch for outputs the host has no buffer for, sized here so blocks never allocate.
  for (auto& buffer : m_scratch) buffer.assign(std::size_t(m_preparedBlock), 0.0f);
}

void CVSTPlug::ServeUIThread() {
  if (!m_hostCalls.IsUIThread()) return;
  const auto& options = m_core->GetOptions();
  if (options.customPropertiesOnMainThread || options.presetRequestsOnMainThread)
    m_core->GetMainThreadTick().Execute();
  if (auto* queue = Wexel::System::CThreadMessageQueue::Current()) queue->Pump();
  m_inputParams->FlushNotifications();
  m_outputParams->FlushNotifications();
  m_hostCalls.Drain();
}

VstIntPtr CVSTPlug::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  // Hosts send events from their audio thread, where nothing is served.
  if (opcode != effProcessEvents) ServeUIThread();
  return CVstEffectBase::dispatcher(opcode, index, value, ptr, opt);
}

void CVSTPlug::open() { m_hostSendsTimeInfo = canHostDo("sendVstTimeInfo"); }

void CVSTPlug::suspend() {
  for (int j = 0; j < m_outputCount; ++j)
    if (m_outputParams->Adapter(j).IsCapturing()) m_outputParams->Adapter(j).EndCapture();
}

void CVSTPlug::resume() {
  m_chunkText.clear();
  Setup(false);
  setInitialDelay(m_core->GetFilter()->GetLatency());
  // Events from before the suspension belong to no block; a piece without samples publishes
  // the outputs the host will ask for.
  m_midiIn.clear();
  m_blockFrames = 0;
  ProcessPiece(nullptr, nullptr, 0, 0);
  CVstEffectBase::resume();
}

bool CVSTPlug::setSpeakerArrangement(VstSpeakerArrangement* in, VstSpeakerArrangement* out) {
  if (!in || !out) return false;
  m_inputArrangement = in->type;
  m_outputArrangement = out->type;
  m_activeInputs = std::clamp(in->numChannels, 0, m_cEffect.numInputs);
  m_activeOutputs = std::clamp(out->numChannels, 0, m_cEffect.numOutputs);
  bool result = true;
  if (m_activeInputs < in->numChannels) {
    m_inputArrangement = -1;
    result = false;
  }
  if (m_activeOutputs < out->numChannels) {
    m_outputArrangement = -1;
    result = false;
  }
  Setup(false);
  return result;
}

bool CVSTPlug::setBypass(bool onOff) {
  setParameter(0, onOff ? 1.0f : 0.0f);
  return true;
}

void CVSTPlug::getProgramName(char* name) { CopyVstString(name, kProgramName, kVstMaxProgNameLen); }

bool CVSTPlug::getProgramNameIndexed(VstInt32, VstInt32, char* name) {
  CopyVstString(name, kProgramName, kVstMaxProgNameLen);
  return true;
}

VstInt32 CVSTPlug::getChunk(void** data, bool) {
  m_chunkText.assign(1, 0);
  Wexel::Serialization::CXmlDataObject document(kStateRootName, Wexel::Serialization::kXmlAttributeMode);
  char* text = nullptr;
  if (m_core->WritePluginState(document) && document.SaveToString(text) && text) {
    const std::unique_ptr<char[]> owned(text);
    m_chunkText.assign(text, text + std::strlen(text) + 1);
  }
  *data = m_chunkText.data();
  return VstInt32(m_chunkText.size());
}

VstInt32 CVSTPlug::setChunk(void* data, VstInt32 size, bool) {
  // The text and its terminator, no longer than a restore takes in every format.
  if (!data || size < 1 || std::size_t(size) - 1 > Wexel::Audio::Plugin::kMaxStateTextBytes) return 0;
  Wexel::Serialization::CXmlDataObject document(kStateRootName, Wexel::Serialization::kXmlAttributeMode);
  // The final byte is the terminator; a chunk without one still parses up to it.
  const char* text = static_cast<const char*>(data);
  const std::size_t length = strnlen(text, std::size_t(size - 1));
  if (!document.Parse(text, length)) return 0;
  // Only what getChunk writes is a state: any other XML document is refused whole.
  const tinyxml2::XMLElement* root = document.GetRootElement();
  if (!root || std::strcmp(root->Name(), kStateRootName) != 0) {
    Wexel::System::OutputDebugLine("State: the chunk is not a plug-in state; the current state is kept");
    return 0;
  }
  m_inputParams->SetHostNotify(false);
  m_outputParams->SetHostNotify(false);
  bool applied = false;
  {
    CVSTHostCalls::CRestoreScope restoring(m_hostCalls);
    applied = m_core->ReadPluginState(document);
  }
  m_inputParams->SetHostNotify(true);
  m_outputParams->SetHostNotify(true);
  // The host reads the new values back once, as after any change of values.
  if (applied) m_hostCalls.UpdateDisplay();
  return applied ? 1 : 0;
}

bool CVSTPlug::PinProperties(bool input, int index, VstPinProperties* pin) const {
  const IIOConfiguration& configuration = CurrentConfiguration();
  const int channels = input ? configuration.GetInputs().GetCount() : configuration.GetOutputs().GetCount();
  if (index < channels) {
    pin->flags = kVstPinIsActive;
    CopyVstString(pin->label,
                  input ? configuration.GetInputs().GetAt(index).GetName()
                        : configuration.GetOutputs().GetAt(index).GetName(),
                  sizeof pin->label);
    const auto& buses = input ? configuration.GetInputBuses() : configuration.GetOutputBuses();
    for (int b = 0; b < buses.GetCount(); ++b) {
      const int first = buses.GetAt(b).GetFirstChannel(), count = buses.GetAt(b).GetChannelCount();
      if (first > index) break;
      if (index == first && count == 2) pin->flags |= kVstPinIsStereo;
      if (index < first + count)
        pin->arrangementType = count == 1   ? kSpeakerArrMono
                               : count == 2 ? kSpeakerArrStereo
                                            : kSpeakerArrUserDefined;
    }
    const int arrangement = input ? m_inputArrangement : m_outputArrangement;
    const int active = input ? m_activeInputs : m_activeOutputs;
    if (arrangement != -1) {
      pin->flags |= kVstPinUseSpeaker;
      pin->arrangementType = arrangement;
    } else if (active > 1 && pin->arrangementType == kSpeakerArrUserDefined) {
      pin->flags |= kVstPinIsStereo;
    }
    return true;
  }
  const IProcessInfo& info = ProcessInfo();
  if (index < (input ? info.GetInputs().GetCount() : info.GetOutputs().GetCount())) {
    pin->flags = 0;
    CopyVstString(pin->label,
                  input ? info.GetInputs().GetAt(index).GetName() : info.GetOutputs().GetAt(index).GetName(),
                  sizeof pin->label);
    return true;
  }
  return false;
}

bool CVSTPlug::getInputProperties(VstInt32 index, VstPinProperties* pin) {
  return index >= 0 && PinProperties(true, index, pin);
}

bool CVSTPlug::getOutputProperties(VstInt32 index, VstPinProperties* pin) {
  return index >= 0 && PinProperties(false, index, pin);
}

VstInt32 CVSTPlug::getGetTailSize() {
  const std::int32_t tail = m_tailSize.load();
  return tail == 0 ? 1 : tail == -1 ? 0 : tail;
}

bool CVSTPlug::getEffectName(char* name) {
  CopyVstString(name, ProductInfo() ? ProductInfo()->GetDisplayName() : "", kVstMaxEffectNameLen);
  return true;
}

bool CVSTPlug::getVendorString(char* text) {
  CopyVstString(text, ProductInfo() ? ProductInfo()->GetManufacturer() : "", kVstMaxVendorStrLen);
  return true;
}

bool CVSTPlug::getProductString(char* text) {
  CopyVstString(text, ProductInfo() ? ProductInfo()->GetName() : "", kVstMaxProductStrLen);
  return true;
}

VstInt32 CVSTPlug::getVendorVersion() {
  // Every instance of a module shows one product: computed once.
  static const VstInt32 version = ParseVersionNumber(ProductInfo() ? ProductInfo()->GetVersion() : nullptr);
  return version;
}

VstPlugCategory CVSTPlug::getPlugCategory() {
  switch (ProductInfo() ? ProductInfo()->GetCategory() : -1) {
    case 0:
    case 6:
    case 7:
    case 10:
      return kPlugCategEffect;
    case 1:
      return kPlugCategSynth;
    case 3:
      return kPlugCategAnalysis;
    case 4:
    case 5:
      return kPlugCategMastering;
    case 8:
    case 9:
      return kPlugCategRoomFx;
    case 12:
      return kPlugCategGenerator;
    default:
      return kPlugCategUnknown;
  }
}

VstIntPtr CVSTPlug::canDo(char* text) {
  if (!text) return 0;
  static constexpr const char* kYes[] = {
      "sizeWindow",       "conformsToWindowRules", "sendVstEvents",      "sendVstMidiEvent",
      "receiveVstEvents", "receiveVstMidiEvent",   "receiveVstTimeInfo", "bypass"};
  for (const char* yes : kYes)
    if (std::strcmp(text, yes) == 0) return 1;
  return std::strcmp(text, "hasCockosExtensions") == 0 ? kCockosExtensionsAnswer : 0;
}

VstInt32 CVSTPlug::ParseVersionNumber(const char* text) {
  if (!text) return 0;
  const auto readNumber = [](const char* p, const char* end, int& digits) {
    long long value = 0;
    digits = 0;
    for (; p < end && *p >= '0' && *p <= '9' && digits < 9; ++p, ++digits) value = value * 10 + (*p - '0');
    return value;
  };
  const char* end = text + std::strlen(text);
  const char* piece = text;
  const char* dot = std::find(piece, end, '.');
  int digits = 0;
  long long result = readNumber(piece, dot, digits) * 1000;
  long long weight = 100;
  while (dot < end && weight > 0) {
    piece = dot + 1;
    dot = std::find(piece, end, '.');
    int zeros = 0;
    while (piece + zeros < dot && piece[zeros] == '0') ++zeros;
    const long long d = readNumber(piece, dot, digits);
    int significant = 1;
    for (long long v = d; v >= 10; v /= 10) ++significant;
    long long p = 1;
    for (int n = significant + zeros - 1; n > 0; --n) p *= 10;
    result += weight * d / p;
    weight = (weight / 10) / p;
  }
  return VstInt32(result);
}

void CVSTPlug::CheckLatency() {
  const VstInt32 latency = m_core->GetBypassManager().GetLatency();
  if (latency == m_cEffect.initialDelay) return;
  setInitialDelay(latency);
  m_ioChangedPending.exchange(1);
}

void CVSTPlug::OnTimer() {
  m_inputParams->FlushNotifications();
  m_outputParams->FlushNotifications();
  if (m_ioChangedPending.exchange(0) == 1) m_hostCalls.IOChanged();
  if (m_core->TestAndClearDisplayNamesChanged()) m_hostCalls.UpdateDisplay();
  m_hostCalls.Tick();
}

void CVSTPlug::NotifyOutputsUpdated() {
  m_tailSize.store(m_core->GetFilter()->GetTailSize());
  CheckLatency();
  const auto& values = m_core->GetFilter()->GetSecondaryOutputParamValues();
  for (int j = 0; j < m_outputCount; ++j) m_outputParams->Adapter(j).SetValueAndNotify(values.GetAt(j));
}

}  // namespace WexelExt::VSTPlugin
