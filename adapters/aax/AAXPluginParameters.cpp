/*
 * Connects one plug-in core to the host. EffectInit turns the adapters into AAX parameters, starts
 * the core and hands the algorithm object to the process side, in an order its steps depend on.
 * Saving runs through GetChunkSize and then GetChunk, which share the cached text and the told
 * size under m_chunkLock. Loading runs through SetChunk into ApplyState, which marks its thread so
 * that the many value changes count as one. A timer started by EffectInit delivers pending
 * notifications and renames parameters.
 */
#include "adapters/aax/AAXPluginParameters.h"

#include <tinyxml2.h>

#include <cstring>

#include "adapters/aax/AAXPluginParameter.h"
#include "adapters/aax/AAXStateChunk.h"
#include "core/DebugOutput.h"
#include "plugin/ProductHooks.h"
#include "serialization/XmlDataObject.h"

namespace WexelExt::AAXPlugin {

namespace Plugin = Wexel::Audio::Plugin;

namespace {

constexpr char kStateRootName[] = "Preset";
// The answer to a chunk of ours that is refused: the layer's one error for a chunk (the same
// GetChunk gives for a state that outgrew its buffer).
constexpr AAX_Result kChunkRefused = AAX_ERROR_NULL_OBJECT;

}  // namespace

// Members are initialized in declaration order, so m_core, m_inputs and m_outputs must stay
// declared before m_algo, which is given all three. The adapters are still empty at that point and
// are filled in the body.
CAAXPluginParameters::CAAXPluginParameters(std::unique_ptr<Plugin::CAudioPluginInternalsBase> core,
                                           Plugin::IPluginGUI* gui, std::uint32_t chunkId,
                                           Wexel::System::ITimerProvider* timers)
    : m_core(std::move(core)),
      m_gui(gui),
      m_algo(*m_core, m_inputs, m_outputs),
      m_chunkId(chunkId),
      m_timers(timers) {
  m_inputs.FillFromCore(m_core->GetInputParamInfos(), "");
  m_outputs.FillFromCore(m_core->GetSecondaryOutputParamInfos(), kOutputPrefix);
  if (!m_timers) m_timers = m_loop.Get();
}

// No exception leaves this function, because its caller is reached through a host procedure; a
// core or wrapper that throws while being built ends as null, like a refused instance.
CAAXPluginParameters* CAAXPluginParameters::CreateFromProduct() {
  if (!Plugin::CanCreatePluginInstance()) return nullptr;
  Plugin::PluginDescription description;
  if (!Plugin::FillPluginDescription(description)) return nullptr;
  try {
    auto core = std::make_unique<Plugin::CAudioPluginInternals>(description, "AAX");
    return new CAAXPluginParameters(std::move(core), description.gui, Plugin::GetManufacturerId());
  } catch (const std::exception& error) {
    Wexel::System::OutputDebugLine(error.what());
  } catch (...) {
  }
  return nullptr;
}

// The timer goes first, so that no new refresh starts on a core that is shutting down. The change
// listener is a member of this object and has to leave the core's event list before it is
// destroyed.
CAAXPluginParameters::~CAAXPluginParameters() {
  if (m_initialized) m_timers->RemoveTimer(&m_refresh, false);
  m_core->Shutdown();
  if (m_listening) m_core->GetChangeEvents().RemoveListener(&m_changeListener);
}

void CAAXPluginParameters::AddAAXParameters(
    CAAXPluginParamsAdapter& adapters,
    const Wexel::Containers::IConstVector<Plugin::IMIDICCSetting>& settings, const char* prefix,
    bool savedByHost) {
  // Adapters and control settings are paired by index, and the walk stops at the shorter of the
  // two.
  for (std::int32_t i = 0; i < adapters.GetCount() && i < settings.GetCount(); ++i) {
    auto* parameter = new CAAXPluginParameter(adapters.Adapter(i), settings.GetAt(i), prefix);
    AddParameter(parameter);
    if (!savedByHost) FilterParameterIDOnSave(parameter->Identifier());
  }
}

// A second call changes nothing and answers success, so parameters, listener and timer are
// registered once.
AAX_Result CAAXPluginParameters::EffectInit() {
  if (m_initialized) return AAX_SUCCESS;
  auto& midi = m_core->GetMIDIController();
  // The identifier has to be set before the parameters are built, because the parameter's
  // constructor passes it to the base class. The packet registered below finds the bypass by the
  // same string.
  if (m_inputs.GetCount() > 0) m_inputs.Adapter(0).SetIdentifier(kMasterBypassID);
  AddAAXParameters(m_inputs, midi.GetInputCCSettings(), "", true);
  // Output values live in the plug-in state only.
  AddAAXParameters(m_outputs, midi.GetOutputCCSettings(), kOutputPrefix, false);
  // Field 0 is kBypassPacketField of the algorithm context; the packet posted further down goes to
  // field 1, kAlgorithmPacketField.
  RegisterPacket(kMasterBypassID, 0);

  AAX_EStemFormat input = AAX_eStemFormat_None, output = AAX_eStemFormat_None;
  float rate = 0.0f;
  std::int32_t maxBlock = 0;
  if (AAX_IController* controller = Controller()) {
    // A failed query sets its variable back to none or zero, whatever the call left in it, so the
    // algorithm may be prepared with rate 0 and block size 0.
    if (controller->GetInputStemFormat(&input) != AAX_SUCCESS) input = AAX_eStemFormat_None;
    if (controller->GetOutputStemFormat(&output) != AAX_SUCCESS) output = AAX_eStemFormat_None;
    if (controller->GetSampleRate(&rate) != AAX_SUCCESS) rate = 0.0f;
    if (controller->GetMaximumBlockSize(&maxBlock) != AAX_SUCCESS) maxBlock = 0;
  }
  m_algo.SetHostChannelCounts(AAX_STEM_FORMAT_CHANNEL_COUNT(input), AAX_STEM_FORMAT_CHANNEL_COUNT(output));
  // The core reports refreshed outputs through this object's host connection.
  m_core->Initialize(&m_inputs, &m_outputs, nullptr, this);
  m_algo.Prepare(double(rate), Controller(), Transport(), maxBlock);

  for (CAAXPluginParamsAdapter* side : {&m_inputs, &m_outputs}) {
    for (std::int32_t i = 0; i < side->GetCount(); ++i) {
      CAAXPluginParameter* parameter = side->Adapter(i).GetParameter();
      if (!parameter) continue;
      // Read after Initialize, so the host starts from the values the core holds now. These also
      // replace the defaults that the parameter's constructor took from the parameter info.
      const double value = side->Adapter(i).GetValue();
      const auto& taper = parameter->GetTaperDelegate();
      parameter->UpdateNormalizedValueQuietly(taper.RealToNormalized(value));
      parameter->SetDefaultValue(taper.ConstrainRealValue(value));
    }
  }
  if (AAX_IController* controller = Controller()) {
    CAAXPluginAlgo* algorithm = &m_algo;
    // The payload is the pointer itself, not a copy of the algorithm, so the process side works on
    // this very m_algo. As a member it keeps its address for as long as this object lives.
    controller->PostPacket(1, &algorithm, sizeof algorithm);
  }
  // Added only after the values are synchronized, so that the start-up writes don't count as
  // plug-in changes.
  m_core->GetChangeEvents().AddListener(m_changeListener);
  m_listening = true;
  m_timers->AddTimer(kNameRefreshPeriodMs, &m_refresh);
  m_initialized = true;
  return AAX_SUCCESS;
}

// The destructor shuts the core down again, so Shutdown has to bear a second call.
AAX_Result CAAXPluginParameters::Uninitialize() {
  m_core->Shutdown();
  return AAX_CEffectParameters::Uninitialize();
}

AAX_Result CAAXPluginParameters::GetNumberOfChunks(std::int32_t* count) const {
  const AAX_Result result = AAX_CEffectParameters::GetNumberOfChunks(count);
  if (result == AAX_SUCCESS) ++*count;
  return result;
}

// The state chunk comes right after the base's chunks: if the base has 1, index 0 goes to the
// base, index 1 answers m_chunkId and the count told is 2.
AAX_Result CAAXPluginParameters::GetChunkIDFromIndex(std::int32_t index, AAX_CTypeID* id) const {
  std::int32_t own = 0;
  AAX_CEffectParameters::GetNumberOfChunks(&own);
  if (index != own) return AAX_CEffectParameters::GetChunkIDFromIndex(index, id);
  if (!id) return AAX_ERROR_NULL_OBJECT;
  *id = m_chunkId;
  return AAX_SUCCESS;
}

bool CAAXPluginParameters::SerializeState(std::string& text) const {
  Wexel::Serialization::CXmlDataObject document(kStateRootName, Wexel::Serialization::kXmlAttributeMode);
  char* printed = nullptr;
  if (!m_core->WritePluginState(document) || !document.SaveToString(printed) || !printed) return false;
  // The printed text is an array this function must free; the owner releases it even if the copy
  // into the string throws.
  const std::unique_ptr<char[]> owned(printed);
  text = printed;
  return true;
}

// Serializes before taking the lock, then keeps the text so that GetChunk can write exactly what
// was measured. A text of 1000 characters tells 1061 bytes. A state that can't be written answers
// success with size 0, and the told size of 0 makes a following GetChunk refuse, since even an
// empty text needs 61.
AAX_Result CAAXPluginParameters::GetChunkSize(AAX_CTypeID id, std::uint32_t* size) const {
  if (id != m_chunkId) return AAX_CEffectParameters::GetChunkSize(id, size);
  if (!size) return AAX_ERROR_NULL_OBJECT;
  *size = 0;
  std::string text;
  const bool written = SerializeState(text);
  Wexel::System::CLockScope lock(m_chunkLock);
  m_cachedText.clear();
  m_toldSize = 0;
  if (!written) return AAX_SUCCESS;
  m_cachedText = std::move(text);
  m_toldSize = std::size_t(StateChunkSize(m_cachedText.size()));
  *size = std::uint32_t(m_toldSize);
  return AAX_SUCCESS;
}

AAX_Result CAAXPluginParameters::GetChunk(AAX_CTypeID id, AAX_SPlugInChunk* chunk) const {
  if (id != m_chunkId) return AAX_CEffectParameters::GetChunk(id, chunk);
  Wexel::System::CLockScope lock(m_chunkLock);
  // The cached text serves one call. A GetChunk without a fresh GetChunkSize serializes again but
  // is still held to the old size: after 1061 told bytes, a text of 1001 characters is refused.
  if (m_cachedText.empty() && !SerializeState(m_cachedText)) m_cachedText.clear();
  // The buffer holds what the last size told; a state that grew since answers an error.
  const AAX_Result result = WriteStateChunk(m_cachedText, chunk, m_toldSize);
  m_cachedText.clear();
  return result;
}

AAX_Result CAAXPluginParameters::SetChunk(AAX_CTypeID id, const AAX_SPlugInChunk* chunk) {
  if (id != m_chunkId) return AAX_SUCCESS;
  // A product that runs custom properties on the host's thread takes the first thread that
  // sets a state as that thread: the core's tick rebinds its invoker there.
  if (!m_invokerRebound && m_core->GetOptions().customPropertiesOnMainThread) {
    m_invokerRebound = true;
    m_core->GetMainThreadTick().Execute();
  }
  // Our own chunk refused answers an error, as the other formats do; the old state stays.
  std::string text;
  if (!ReadStateChunkText(chunk, text)) return kChunkRefused;
  Wexel::Serialization::CXmlDataObject document(kStateRootName, Wexel::Serialization::kXmlAttributeMode);
  if (!document.Parse(text.c_str(), text.size())) return kChunkRefused;
  const auto* root = document.GetRootElement();
  // Only what GetChunk writes is a state: any other document is refused whole.
  if (!root || std::strcmp(root->Name(), kStateRootName) != 0) return kChunkRefused;
  if (!ApplyState(document)) return kChunkRefused;
  // Called directly so that new names and pending notifications don't wait for the next timer
  // tick.
  RefreshParameterNames();
  return AAX_SUCCESS;
}

// While the core reads the state, OnCoreChanged ignores changes made on this thread but still
// counts those from other threads. A default thread id matches no running thread, so storing it
// ends the mark. A load that changes 50 values here raises the change count by 1, and a failed one
// leaves it alone.
bool CAAXPluginParameters::ApplyState(const Wexel::Serialization::IReadDataStream& document) {
  const std::thread::id self = std::this_thread::get_id();
  m_restoringThread.store(self);
  m_inputs.SetRestoringThread(self);
  m_outputs.SetRestoringThread(self);
  const bool applied = m_core->ReadPluginState(document);
  m_inputs.SetRestoringThread({});
  m_outputs.SetRestoringThread({});
  m_restoringThread.store({});
  // The host reads the new values back from the parameters: one change, no gesture.
  if (applied) ++mNumPlugInChanges;
  return applied;
}

// An unequal verdict from the base stands; an equal one for the state chunk is checked again by
// exact text. A chunk that can't be read, or a state that can't be written, counts as unequal. The
// text cached for GetChunk is left untouched.
AAX_Result CAAXPluginParameters::CompareActiveChunk(const AAX_SPlugInChunk* chunk, bool* isEqual) const {
  const AAX_Result result = AAX_CEffectParameters::CompareActiveChunk(chunk, isEqual);
  if (result != AAX_SUCCESS || !*isEqual || chunk->fChunkID != m_chunkId) return result;
  *isEqual = false;
  std::string saved, current;
  if (ReadStateChunkText(chunk, saved) && SerializeState(current)) *isEqual = saved == current;
  return AAX_SUCCESS;
}

AAX_Result CAAXPluginParameters::GetCurveData(AAX_CTypeID curveType, const float* values, std::uint32_t count,
                                              float* out) const {
  const char* name = curveType == kDynamicsCurve ? "Dynamics" : curveType == kEQCurve ? "EQ" : "";
  const auto* filter = m_core->GetFilter();
  const std::int32_t index = filter->FindOutputIndex(Wexel::Audio::DSP::kOutputCurves, name, 0);
  if (index < 0 || index >= filter->GetOutputCurveValues().GetCount()) return AAX_ERROR_UNIMPLEMENTED;
  if (count > 0 && (!values || !out)) return AAX_ERROR_NULL_OBJECT;
  // The lock spans the whole loop, so that all points come from the same curve and not from two
  // successive updates.
  m_core->LockOutputs();
  const auto& function = filter->GetOutputCurveValues().GetAt(index);
  for (std::uint32_t i = 0; i < count; ++i) out[i] = float(function.Evaluate(double(values[i])));
  m_core->UnlockOutputs();
  return AAX_SUCCESS;
}

AAX_Result CAAXPluginParameters::GetCustomData(AAX_CTypeID block, std::uint32_t size, void* data,
                                               std::uint32_t* written) const {
  if (!written) return AAX_ERROR_NULL_OBJECT;
  *written = 0;
  if (block != kGUICustomDataBlock) return AAX_SUCCESS;
  if (size != sizeof(void*) || !data) return AAX_ERROR_NULL_OBJECT;
  // Copies the pointer, not the object behind it; the receiver must not delete it.
  std::memcpy(data, &m_gui, sizeof(void*));
  *written = sizeof(void*);
  return AAX_SUCCESS;
}

void CAAXPluginParameters::RenameAAXParameters(
    CAAXPluginParamsAdapter& adapters,
    const Wexel::Containers::IConstVector<Wexel::DataModel::IConstParamInfo>& infos, std::int32_t first,
    const char* prefix) {
  for (std::int32_t i = first; i < adapters.GetCount() && i < infos.GetCount(); ++i)
    if (CAAXPluginParameter* parameter = adapters.Adapter(i).GetParameter())
      parameter->SetAAXParameterName(infos.GetAt(i).GetName(), prefix);
}

void CAAXPluginParameters::RefreshParameterNames() {
  // Listeners of values that blocks changed hear of them here, off the audio thread.
  m_inputs.FlushNotifications();
  m_outputs.FlushNotifications();
  // The test clears the flag, so one change of names leads to one round of renaming. The
  // notifications above are delivered on each call, renamed or not.
  if (!m_core->TestAndClearDisplayNamesChanged()) return;
  // The master bypass keeps its name.
  RenameAAXParameters(m_inputs, m_core->GetInputParamInfos(), 1, "");
  RenameAAXParameters(m_outputs, m_core->GetSecondaryOutputParamInfos(), 0, kOutputPrefix);
  if (AAX_IController* controller = Controller())
    controller->SendNotification(kParameterNamesChanged, nullptr, 0);
}

}  // namespace WexelExt::AAXPlugin
