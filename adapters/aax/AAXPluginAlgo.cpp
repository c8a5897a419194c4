// The block runs on the host's audio thread: it takes only the core's processing lock (and
// gives the piece up when that is busy), allocates nothing and notifies nobody directly.
#include "adapters/aax/AAXPluginAlgo.h"

#include <algorithm>

#include "adapters/aax/AAXBlockSignals.h"
#include "adapters/aax/AAXConfiguration.h"
#include "adapters/aax/AAXMIDITarget.h"
#include "adapters/aax/AAXTransport.h"
#include "audio/dsp/IOConfiguration.h"
#include "audio/dsp/MIDIBlockPieces.h"

namespace WexelExt::AAXPlugin {

namespace DSP = Wexel::Audio::DSP;
using Wexel::Audio::MIDI::CMIDIEvent;

CAAXPluginAlgo::CAAXPluginAlgo(Wexel::Audio::Plugin::CAudioPluginInternalsBase& core,
                               CAAXPluginParamsAdapter& inputs, CAAXPluginConstParamsAdapter& outputs)
    : m_core(core), m_inputs(inputs), m_outputs(outputs) {
  const DSP::IProcessInfo& info = *core.GetFilter()->GetProcessInfo();
  m_inputStreams.resize(std::size_t(std::max(info.GetInputs().GetCount(), 0)));
  m_outputStreams.resize(std::size_t(std::max(info.GetOutputs().GetCount(), 0)));
  m_events.reserve(kMaxAAXBlockEvents);
  m_pieceEvents.reserve(kMaxAAXBlockEvents);
}

void CAAXPluginAlgo::SetHostChannelCounts(std::int32_t inputs, std::int32_t outputs) noexcept {
  m_hostInputs = std::max(inputs, 0);
  m_hostOutputs = std::max(outputs, 0);
}

std::int32_t CAAXPluginAlgo::ChooseConfiguration() const {
  return ChooseAAXConfiguration(*m_core.GetFilter()->GetProcessInfo(), m_hostInputs, m_hostOutputs);
}

const DSP::IIOConfiguration& CAAXPluginAlgo::CurrentConfiguration() const {
  const DSP::IIOConfiguration* current = m_core.GetFilter()->GetCurrentIOConfiguration();
  return current ? *current : *m_core.GetFilter()->GetProcessInfo();
}

void CAAXPluginAlgo::Prepare(double sampleRate, AAX_IController* controller, const AAX_ITransport* transport,
                             std::int32_t maxBlock) {
  m_sampleRate = sampleRate;
  m_controller = controller;
  m_transport = transport;
  const DSP::IProcessInfo& info = *m_core.GetFilter()->GetProcessInfo();
  const std::int32_t index = ChooseConfiguration();
  const DSP::IIOConfiguration* chosen = index >= 0 ? DSP::GetIOConfigurationAt(info, index) : nullptr;
  if (!chosen) chosen = DSP::GetIOConfigurationAt(info, info.GetDefaultIOConfigurationIndex());
  const DSP::IIOConfiguration& configuration = chosen ? *chosen : info;
  m_sideChain = configuration.GetInputBuses().GetCount() > 1;
  const CAAXSetupChannels channels = GetAAXSetupChannels(configuration, m_hostInputs);

  m_preparedBlock = std::clamp(maxBlock > 0 ? maxBlock : kMaxAAXInternalBlock, 1, kMaxAAXInternalBlock);
  const std::int32_t configurationOutputs = configuration.GetOutputs().GetCount();
  m_inputStreams.resize(std::max(m_inputStreams.size(), std::size_t(configuration.GetInputs().GetCount())));
  m_outputStreams.resize(std::max(m_outputStreams.size(), std::size_t(configurationOutputs)));
  m_scratch.assign(m_outputStreams.size(), std::vector<float>(std::size_t(m_preparedBlock), 0.0f));

  Wexel::Audio::Plugin::SetupProcessingRecord setup;
  setup.applyDefaultValues = true;
  setup.maxBlockSize = m_preparedBlock;
  setup.variationsCount = 1;
  setup.ioConfigurationIndex = index;
  setup.inputChannels = channels.inputs;
  setup.outputChannels = channels.outputs;
  m_core.SetupProcessing(sampleRate, setup);
  m_preparedOutputs = std::max(m_hostOutputs, channels.outputs);
  CheckLatency();
}

void CAAXPluginAlgo::CheckLatency() {
  const std::int32_t latency = m_core.GetBypassManager().GetLatency();
  if (latency == m_lastLatency) return;
  m_lastLatency = latency;
  if (m_controller) m_controller->SetSignalLatency(latency);
}

void CAAXPluginAlgo::ProcessBlock(const SAAXAlgorithmContext& context) {
  const std::int32_t total = context.bufferLength ? std::max(*context.bufferLength, 0) : 0;
  // The host places the side chain after its main channels.
  std::int32_t sideChain = m_sideChain && context.sideChainChannel ? *context.sideChainChannel : 0;
  if (sideChain < 0 || sideChain > m_hostInputs) sideChain = 0;
  ReadMIDIInput(context.midiInput);
  for (std::int32_t offset = 0; offset < total; offset += m_preparedBlock) {
    const std::int32_t frames = std::min(m_preparedBlock, total - offset);
    ProcessPiece(context, sideChain, offset, frames, offset + frames >= total);
  }
  m_events.clear();
}

void CAAXPluginAlgo::ProcessPiece(const SAAXAlgorithmContext& context, std::int32_t sideChainIndex,
                                  std::int32_t offset, std::int32_t frames, bool last) {
  const std::int32_t hostOutputs = context.outputs ? std::min(m_preparedOutputs, m_hostOutputs) : 0;
  if (!m_core.BeginProcess()) {
    for (std::int32_t c = 0; c < hostOutputs; ++c)
      if (context.outputs[c]) std::fill_n(context.outputs[c] + offset, frames, 0.0f);
    return;
  }
  m_core.CountDownEditGestures(frames);
  m_core.SetBypass(m_inputs.GetCount() > 0 && m_inputs.Adapter(0).GetValue() > 0.5);
  const std::int32_t nIn = BindInputs(context, sideChainIndex, offset, frames);
  const std::int32_t nOut = BindOutputs(context, offset, frames);
  const std::int32_t scanned = std::min(m_hostInputs, nIn);
  const bool silent = IsSilentAAXInput(context.inputs, context.inputs ? scanned : 0,
                                       context.inputs ? sideChainIndex : 0, frames, offset);
  DSP::CAudioStreams inputStreams(nIn, m_inputStreams.data());
  DSP::CAudioStreams outputStreams(nOut, m_outputStreams.data());
  const CAAXTransportInfo transport(m_transport, m_sampleRate);
  CAAXMIDITarget target(context.midiOutput);
  Wexel::Audio::MIDI::SelectMIDIEventsOfPiece(m_events, offset, frames, last, m_pieceEvents);
  const Wexel::Audio::MIDI::CMIDIEventVectorView events(m_pieceEvents);

  const auto* variations = m_core.BeginBlockParams(frames);
  DSP::FilterProcessData block;
  block.inputs = &inputStreams;
  block.outputs = &outputStreams;
  block.sampleCount = frames;
  block.propertyVariations = variations;
  block.inputEvents = &events;
  block.midiOutput = context.midiOutput ? &target : nullptr;
  block.transport = m_transport ? &transport : nullptr;
  if (silent && nIn > 0)
    m_core.GetBypassManager().ProcessSilentInput(block);
  else
    m_core.GetBypassManager().Process(block);
  m_core.AfterProcess(frames);
  if (variations) m_core.CommitVariations();
  m_core.IdleAfterProcess();
  FillUnwrittenAAXOutputs(context.outputs, context.inputs, m_hostInputs, nOut, hostOutputs, frames, offset);
  SendMIDIAndOutputs(context.midiOutput);
  CheckLatency();
  m_core.EndProcess(frames);
}

std::int32_t CAAXPluginAlgo::BindInputs(const SAAXAlgorithmContext& context, std::int32_t sideChainIndex,
                                        std::int32_t offset, std::int32_t frames) {
  const DSP::IIOConfiguration& configuration = CurrentConfiguration();
  const std::int32_t count =
      std::min(configuration.GetInputs().GetCount(), std::int32_t(m_inputStreams.size()));
  const auto& buses = configuration.GetInputBuses();
  const std::int32_t main = buses.GetCount() >= 2 ? buses.GetAt(0).GetChannelCount() : count;
  const std::int32_t hostMain = context.inputs ? std::min(m_hostInputs, main) : 0;
  const float* side =
      m_sideChain && sideChainIndex != 0 && context.inputs ? context.inputs[sideChainIndex] : nullptr;
  for (std::int32_t c = 0; c < count; ++c) {
    const float* samples = c < hostMain ? context.inputs[c] : c >= main ? side : nullptr;
    DSP::CAudioStream& stream = m_inputStreams[std::size_t(c)];
    if (samples) {
      // The filter only reads its inputs.
      stream = DSP::CAudioStream(const_cast<float*>(samples) + offset, frames, 0, 1);
    } else {
      stream = DSP::CAudioStream(&m_zero, frames, 0, 0);
      stream.SetSilent(true);
    }
  }
  return count;
}

std::int32_t CAAXPluginAlgo::BindOutputs(const SAAXAlgorithmContext& context, std::int32_t offset,
                                         std::int32_t frames) {
  const std::int32_t count =
      std::min(CurrentConfiguration().GetOutputs().GetCount(), std::int32_t(m_outputStreams.size()));
  // Only outputs the host has are bound to its buffers; the rest write scratch in order.
  const std::int32_t hostBacked = context.outputs ? std::min({m_preparedOutputs, m_hostOutputs, count}) : 0;
  for (std::int32_t c = 0; c < count; ++c) {
    float* samples = c < hostBacked && context.outputs[c]
                         ? context.outputs[c] + offset
                         : m_scratch[std::size_t(c - std::min(c, hostBacked))].data();
    m_outputStreams[std::size_t(c)] = DSP::CAudioStream(samples, frames, 0, 1);
  }
  return count;
}

void CAAXPluginAlgo::ReadMIDIInput(AAX_IMIDINode* node) {
  const AAX_CMidiStream* stream = node ? node->GetNodeBuffer() : nullptr;
  if (!stream || !stream->mBuffer || stream->mBufferSize == 0) return;
  Wexel::Audio::Plugin::MIDICCMessageData report;
  bool taken = false;
  for (std::uint32_t i = 0; i < stream->mBufferSize; ++i) {
    const AAX_CMidiPacket& packet = stream->mBuffer[i];
    std::uint8_t* data = m_inputEvent.GetData();
    for (int b = 0; b < 4; ++b) data[b] = packet.mData[b];
    m_inputEvent.SetSize(std::int32_t(std::min<std::uint32_t>(packet.mLength, 4)));
    m_inputEvent.SetTime(double(packet.mTimestamp));
    if (m_events.size() < std::size_t(kMaxAAXBlockEvents)) m_events.push_back(m_inputEvent);
    taken = m_core.HandleMIDIInputEvent(m_inputEvent, report) || taken;
  }
  if (taken) m_core.SetLastMIDIMessage(report);
}

void CAAXPluginAlgo::SendMIDIAndOutputs(AAX_IMIDINode* node) {
  if (node && m_core.IsMIDIOutForInputParamsEnabled()) {
    CAAXMIDITarget target(node);
    for (std::int32_t i = 0; i < m_inputs.GetCount(); ++i)
      if (m_core.SendInputParamMIDI(i, m_outputEvent)) target.SendEvent(m_outputEvent);
  }
  auto& sync = m_core.GetOutputDataSync();
  if (sync.IsDue()) {
    sync.Reset();
    PublishOutputValues(node, true);
  } else if (m_core.IsOutputRetryPending()) {
    m_core.SetOutputRetryPending(!m_core.UpdateOutputValues(false));
  }
}

void CAAXPluginAlgo::PublishOutputValues(AAX_IMIDINode* node, bool automate) {
  m_core.SetOutputRetryPending(!m_core.UpdateOutputValues(false));
  const auto& values = m_core.GetFilter()->GetSecondaryOutputParamValues();
  const auto& settings = m_core.GetMIDIController().GetOutputCCSettings();
  const std::int32_t count = std::min(values.GetCount(), m_outputs.GetCount());
  for (std::int32_t i = 0; i < count; ++i) {
    CAAXPluginParamAdapter& adapter = m_outputs.Adapter(i);
    const bool automated = automate && i < settings.GetCount() && settings.GetAt(i).IsAutomationEnabled();
    if (automated)
      adapter.SetValueFromBlock(values.GetAt(i));
    else
      adapter.SetOutputValue(values.GetAt(i), true);
    if (node && m_core.SendOutputParamMIDI(i, m_outputEvent)) {
      AAX_CMidiPacket packet{};
      packet.mLength = 3;
      std::copy_n(m_outputEvent.GetData(), 4, packet.mData);
      node->PostMIDIPacket(&packet);
    }
  }
}

void CAAXPluginAlgo::PushOutputValues() {
  const auto& values = m_core.GetFilter()->GetSecondaryOutputParamValues();
  for (std::int32_t i = 0; i < std::min(values.GetCount(), m_outputs.GetCount()); ++i)
    m_outputs.Adapter(i).SetOutputValue(values.GetAt(i));
}

void ProcessAAXInstances(void* const instancesBegin[], const void* instancesEnd) {
  if (!instancesBegin) return;
  for (void* const* at = instancesBegin; at < instancesEnd; ++at) {
    const auto* context = static_cast<const SAAXAlgorithmContext*>(*at);
    if (!context || !context->algorithmPacket || !*context->algorithmPacket) continue;
    (*context->algorithmPacket)->ProcessBlock(*context);
  }
}

}  // namespace WexelExt::AAXPlugin
