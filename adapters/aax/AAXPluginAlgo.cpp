// The block runs on the host's audio thread: it takes only the core's processing lock (and
// gives the piece up when that is busy), allocates nothing and notifies nobody directly.
#include "adapters/aax/AAXPluginAlgo.h"

#include <algorithm>
#include <optional>

#include "adapters/aax/AAXBlockSignals.h"
#include "adapters/aax/AAXConfiguration.h"
#include "adapters/aax/AAXMIDITarget.h"
#include "adapters/aax/AAXTransport.h"
#include "audio/dsp/IOConfiguration.h"
#include "audio/dsp/MIDIBlockPieces.h"

namespace WexelExt::AAXPlugin {

namespace DSP = Wexel::Audio::DSP;
using Wexel::Audio::MIDI::CMIDIEvent;

// Both stream vectors get a slot for each channel the filter's process info declares, so a piece
// can bind them without growing anything. The filter must already exist, since its process info is
// read here.
CAAXPluginAlgo::CAAXPluginAlgo(Wexel::Audio::Plugin::CAudioPluginInternalsBase& core,
                               CAAXPluginParamsAdapter& inputs, CAAXPluginConstParamsAdapter& outputs)
    : m_core(core), m_inputs(inputs), m_outputs(outputs) {
  const DSP::IProcessInfo& info = *core.GetFilter()->GetProcessInfo();
  m_inputStreams.resize(std::size_t(std::max(info.GetInputs().GetCount(), 0)));
  m_outputStreams.resize(std::size_t(std::max(info.GetOutputs().GetCount(), 0)));
  // ReadMIDIInput stops at this same count, so its push_back calls stay within the reserved
  // capacity and do not allocate during a block.
  m_events.reserve(kMaxAAXBlockEvents);
  m_pieceEvents.reserve(kMaxAAXBlockEvents);
}

// Prepare and ChooseConfiguration read these counts, so they have to be set before either is
// called. Negative counts become 0.
void CAAXPluginAlgo::SetHostChannelCounts(std::int32_t inputs, std::int32_t outputs) noexcept {
  m_hostInputs = std::max(inputs, 0);
  m_hostOutputs = std::max(outputs, 0);
}

std::int32_t CAAXPluginAlgo::ChooseConfiguration() const {
  return ChooseAAXConfiguration(*m_core.GetFilter()->GetProcessInfo(), m_hostInputs, m_hostOutputs);
}

// Before the filter has a current configuration, its process info stands in, being a configuration
// itself.
const DSP::IIOConfiguration& CAAXPluginAlgo::CurrentConfiguration() const {
  const DSP::IIOConfiguration* current = m_core.GetFilter()->GetCurrentIOConfiguration();
  return current ? *current : *m_core.GetFilter()->GetProcessInfo();
}

// Picks the configuration, sizes the buffers, sets up the core and then reports the latency, in
// that order. The buffers are resized here because the block must not allocate, so this must not
// run while a block does.
void CAAXPluginAlgo::Prepare(double sampleRate, AAX_IController* controller, const AAX_ITransport* transport,
                             std::int32_t maxBlock) {
  m_sampleRate = sampleRate;
  m_controller = controller;
  m_transport = transport;
  const DSP::IProcessInfo& info = *m_core.GetFilter()->GetProcessInfo();
  const std::int32_t index = ChooseConfiguration();
  const DSP::IIOConfiguration* chosen = index >= 0 ? DSP::GetIOConfigurationAt(info, index) : nullptr;
  // The fallbacks run from the configuration matching the host's channels, to the default one, to
  // the process info itself.
  if (!chosen) chosen = DSP::GetIOConfigurationAt(info, info.GetDefaultIOConfigurationIndex());
  const DSP::IIOConfiguration& configuration = chosen ? *chosen : info;
  m_sideChain = configuration.GetInputBuses().GetCount() > 1;
  const CAAXSetupChannels channels = GetAAXSetupChannels(configuration, m_hostInputs);

  // A maxBlock of 0 gives 1024, 256 stays 256 and 4096 is cut to 1024. The lower bound of 1 also
  // keeps the loop in ProcessBlock moving forward.
  m_preparedBlock = std::clamp(maxBlock > 0 ? maxBlock : kMaxAAXInternalBlock, 1, kMaxAAXInternalBlock);
  const std::int32_t configurationOutputs = configuration.GetOutputs().GetCount();
  // The stream vectors only grow, so slots sized by the constructor remain when a smaller
  // configuration is chosen.
  m_inputStreams.resize(std::max(m_inputStreams.size(), std::size_t(configuration.GetInputs().GetCount())));
  m_outputStreams.resize(std::max(m_outputStreams.size(), std::size_t(configurationOutputs)));
  // Each scratch channel is one prepared block long, which is enough because ProcessBlock never
  // hands out a longer piece.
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

// The host hears of a latency only when it differs from the last one seen. The stored value starts
// at 0, so a plug-in without latency causes no call.
void CAAXPluginAlgo::CheckLatency() {
  const std::int32_t latency = m_core.GetBypassManager().GetLatency();
  if (latency == m_lastLatency) return;
  m_lastLatency = latency;
  if (m_controller) m_controller->SetSignalLatency(latency);
}

// Reads the MIDI once for the whole block, then cuts the audio into pieces of at most the prepared
// size. With 2500 samples and a prepared size of 1024 the pieces hold 1024, 1024 and 452 frames,
// and the third is marked as last.
void CAAXPluginAlgo::ProcessBlock(const SAAXAlgorithmContext& context) {
  const std::int32_t total = context.bufferLength ? std::max(*context.bufferLength, 0) : 0;
  // The host places the side chain after its main channels.
  std::int32_t sideChain = m_sideChain && context.sideChainChannel ? *context.sideChainChannel : 0;
  // Index 0 means no side chain from here on. With two host inputs, index 2 is accepted, while 3
  // or a negative index falls back to 0.
  if (sideChain < 0 || sideChain > m_hostInputs) sideChain = 0;
  ReadMIDIInput(context.midiInput);
  // A call without samples is one piece too: the core holds its events for the next block.
  for (std::int32_t offset = 0; offset < total || offset == 0; offset += m_preparedBlock) {
    const std::int32_t frames = std::min(m_preparedBlock, total - offset);
    ProcessPiece(context, sideChain, offset, frames, offset + frames >= total);
    if (total == 0) break;
  }
  // Clearing keeps the reserved capacity for the next block.
  m_events.clear();
}

// What the core asks of the host for one piece: the views it hands the filter live here.
class CAAXPluginAlgo::CPiece final : public Wexel::Audio::Plugin::IBlockPieceHost {
 public:
  // The piece keeps references to the context and to the owner's vectors, so it must not outlive
  // the ProcessPiece call that creates it.
  CPiece(CAAXPluginAlgo& algo, const SAAXAlgorithmContext& context, std::int32_t sideChainIndex,
         std::int32_t offset, std::int32_t frames, bool last)
      : m_algo(algo),
        m_context(context),
        m_sideChainIndex(sideChainIndex),
        m_offset(offset),
        m_frames(frames),
        m_last(last),
        m_transport(algo.m_transport, algo.m_sampleRate),
        m_target(context.midiOutput),
        m_events(algo.m_pieceEvents) {}
  // Stays 0 until BindPiece has run.
  std::int32_t OutputCount() const noexcept { return m_nOut; }
  std::int32_t HostOutputs() const noexcept {
    return m_context.outputs ? std::min(m_algo.m_preparedOutputs, m_algo.m_hostOutputs) : 0;
  }

  // The host set its values on the parameter adapters before the block.
  void ApplyParameterChanges() override {}
  // Points the filter's block data at this piece of the host's buffers and events. The return
  // value tells the core whether the host's input is silent over these frames.
  bool BindPiece(DSP::FilterProcessData& block) override {
    m_nIn = m_algo.BindInputs(m_context, m_sideChainIndex, m_offset, m_frames);
    m_nOut = m_algo.BindOutputs(m_context, m_offset, m_frames);
    // The views are built only now because the channel counts come from the binding above. They
    // refer to the owner's stream vectors, so the streams must be bound first.
    m_inputs.emplace(m_nIn, m_algo.m_inputStreams.data());
    m_outputs.emplace(m_nOut, m_algo.m_outputStreams.data());
    Wexel::Audio::MIDI::SelectMIDIEventsOfPiece(m_algo.m_events, m_offset, m_frames, m_last,
                                                m_algo.m_pieceEvents);
    block.inputs = &*m_inputs;
    block.outputs = &*m_outputs;
    block.inputEvents = &m_events;
    block.midiOutput = m_context.midiOutput ? &m_target : nullptr;
    block.transport = m_algo.m_transport ? &m_transport : nullptr;
    // The silence scan covers only channels that the host supplies and the filter also takes.
    // Without an input array both the count and the side chain index are passed as 0.
    const std::int32_t scanned = std::min(m_algo.m_hostInputs, m_nIn);
    return IsSilentAAXInput(m_context.inputs, m_context.inputs ? scanned : 0,
                            m_context.inputs ? m_sideChainIndex : 0, m_frames, m_offset);
  }
  void SilencePiece() override {
    for (std::int32_t c = 0; c < HostOutputs(); ++c)
      if (m_context.outputs[c]) std::fill_n(m_context.outputs[c] + m_offset, m_frames, 0.0f);
  }
  void PublishOutputParams(const DSP::IConstParamsValues& values) override {
    m_algo.PublishOutputParams(values);
  }
  // The arguments are ignored because CheckLatency asks the core itself and compares with the last
  // value reported.
  void ReportLatency(std::int32_t, std::int32_t) override { m_algo.CheckLatency(); }

 private:
  CAAXPluginAlgo& m_algo;
  const SAAXAlgorithmContext& m_context;
  std::int32_t m_sideChainIndex, m_offset, m_frames;
  bool m_last;
  std::int32_t m_nIn = 0, m_nOut = 0;
  std::optional<DSP::CAudioStreams> m_inputs, m_outputs;
  const CAAXTransportInfo m_transport;
  CAAXMIDITarget m_target;
  const Wexel::Audio::MIDI::CMIDIEventVectorView m_events;
};

void CAAXPluginAlgo::ProcessPiece(const SAAXAlgorithmContext& context, std::int32_t sideChainIndex,
                                  std::int32_t offset, std::int32_t frames, bool last) {
  CPiece piece(*this, context, sideChainIndex, offset, frames, last);
  // When the core does not run the piece, the outputs are left as the core's callbacks made them,
  // and nothing is filled in afterwards.
  if (!m_core.ProcessPiece(piece, frames)) return;
  FillUnwrittenAAXOutputs(context.outputs, context.inputs, m_hostInputs, piece.OutputCount(),
                          piece.HostOutputs(), frames, offset);
}

// Maps the filter's input channels to host buffers, the side chain or silence. With a main bus of
// 2, a side chain bus of 2 and one host input, channel 0 reads the host, channel 1 is silent and
// channels 2 and 3 both read the one side chain buffer.
std::int32_t CAAXPluginAlgo::BindInputs(const SAAXAlgorithmContext& context, std::int32_t sideChainIndex,
                                        std::int32_t offset, std::int32_t frames) {
  const DSP::IIOConfiguration& configuration = CurrentConfiguration();
  const std::int32_t count =
      std::min(configuration.GetInputs().GetCount(), std::int32_t(m_inputStreams.size()));
  const auto& buses = configuration.GetInputBuses();
  // With a single bus, or none, every channel counts as main and no channel takes the side chain.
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
      // The single float m_zero backs the whole silent channel whatever the frame count, so no
      // zeroed buffer is needed. The last argument is 0 here, against 1 for a real buffer.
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
    // Scratch channels are numbered from the first output the host lacks: with 4 outputs and 2
    // backed by the host, outputs 2 and 3 write scratch 0 and 1. Scratch takes no offset because
    // it is only one piece long and is reused by each piece.
    float* samples = c < hostBacked && context.outputs[c]
                         ? context.outputs[c] + offset
                         : m_scratch[std::size_t(c - std::min(c, hostBacked))].data();
    m_outputStreams[std::size_t(c)] = DSP::CAudioStream(samples, frames, 0, 1);
  }
  return count;
}

// The events wait for the pieces, which hand them to the core in its order.
void CAAXPluginAlgo::ReadMIDIInput(AAX_IMIDINode* node) {
  const AAX_CMidiStream* stream = node ? node->GetNodeBuffer() : nullptr;
  if (!stream || !stream->mBuffer || stream->mBufferSize == 0) return;
  // Packets beyond the event limit are dropped, which keeps the vector inside its reserved
  // capacity.
  for (std::uint32_t i = 0; i < stream->mBufferSize && m_events.size() < std::size_t(kMaxAAXBlockEvents);
       ++i) {
    const AAX_CMidiPacket& packet = stream->mBuffer[i];
    std::uint8_t* data = m_inputEvent.GetData();
    for (int b = 0; b < 4; ++b) data[b] = packet.mData[b];
    // A packet carries at most four bytes here, so a larger stated length is cut to the bytes
    // copied above.
    m_inputEvent.SetSize(std::int32_t(std::min<std::uint32_t>(packet.mLength, 4)));
    m_inputEvent.SetTime(double(packet.mTimestamp));
    m_events.push_back(m_inputEvent);
  }
}

void CAAXPluginAlgo::PublishOutputParams(const DSP::IConstParamsValues& values) {
  const auto& settings = m_core.GetMIDIController().GetOutputCCSettings();
  // The two lists may differ in length, so only indexes present in both are published.
  const std::int32_t count = std::min(values.GetCount(), m_outputs.GetCount());
  for (std::int32_t i = 0; i < count; ++i) {
    CAAXPluginParamAdapter& adapter = m_outputs.Adapter(i);
    // Outputs whose controller setting enables automation take the block path; the others,
    // including those beyond the end of the settings list, are just given the value to show.
    if (i < settings.GetCount() && settings.GetAt(i).IsAutomationEnabled())
      adapter.SetValueFromBlock(values.GetAt(i));
    else
      adapter.SetOutputValue(values.GetAt(i), true);
  }
}

void CAAXPluginAlgo::PushOutputValues() {
  const auto& values = m_core.GetFilter()->GetSecondaryOutputParamValues();
  for (std::int32_t i = 0; i < std::min(values.GetCount(), m_outputs.GetCount()); ++i)
    m_outputs.Adapter(i).SetOutputValue(values.GetAt(i));
}

// The end pointer is exclusive. A null begin pointer means there is nothing to process.
void ProcessAAXInstances(void* const instancesBegin[], const void* instancesEnd) {
  if (!instancesBegin) return;
  for (void* const* at = instancesBegin; at < instancesEnd; ++at) {
    const auto* context = static_cast<const SAAXAlgorithmContext*>(*at);
    // The packet is a pointer to a pointer, so both levels are tested; an instance without an
    // algorithm object is skipped and the rest still run.
    if (!context || !context->algorithmPacket || !*context->algorithmPacket) continue;
    (*context->algorithmPacket)->ProcessBlock(*context);
  }
}

}  // namespace WexelExt::AAXPlugin
