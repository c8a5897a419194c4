// The audio block: runs on the host's audio thread, takes only the core's processing lock (and
// gives the block up when it is busy), allocates nothing and makes no host call that belongs on
// the user-interface thread.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "adapters/vst2/VSTPlug.h"
#include "audio/dsp/MIDIBlockPieces.h"

namespace WexelExt::VSTPlugin {

using namespace Wexel::Vst2;
using Wexel::Audio::DSP::CAudioStream;
using Wexel::Audio::DSP::IIOConfiguration;
using Wexel::Audio::MIDI::CMIDIEvent;

namespace {

constexpr float kSilenceThreshold = 1e-10f;

bool IsLoud(const float* samples, std::int32_t frames) noexcept {
  for (std::int32_t i = 0; i < frames; ++i)
    if (std::fabs(samples[i]) > kSilenceThreshold) return true;
  return false;
}

}  // namespace

void CVSTPlug::processReplacing(float** inputs, float** outputs, VstInt32 frames) {
  const std::int32_t total = std::max(frames, 0);
  m_blockFrames = total;
  // A host block longer than the prepared maximum runs in pieces of it.
  for (std::int32_t offset = 0; offset < total || offset == 0; offset += m_preparedBlock) {
    ProcessPiece(inputs, outputs, offset, std::min(m_preparedBlock, total - offset));
    if (total == 0) break;
  }
  m_midiIn.clear();
}

// What the core asks of the host for one piece: the views it hands the filter live here.
class CVSTPlug::CPiece final : public Wexel::Audio::Plugin::IBlockPieceHost {
 public:
  CPiece(CVSTPlug& plug, float** inputs, float** outputs, std::int32_t offset, std::int32_t frames) noexcept
      : m_plug(plug),
        m_in(inputs),
        m_out(outputs),
        m_offset(offset),
        m_frames(frames),
        m_target(*plug.m_midiOut.Events()),
        m_transport(plug),
        m_events(plug.m_pieceEvents) {}
  int OutputCount() const noexcept { return m_nOut; }

  // The host set its values through setParameter before the block.
  void ApplyParameterChanges() override {}
  bool BindPiece(Wexel::Audio::DSP::FilterProcessData& block) override {
    const IIOConfiguration& configuration = m_plug.CurrentConfiguration();
    m_nIn = std::min(configuration.GetInputs().GetCount(), int(m_plug.m_inputRecords.size()));
    m_nOut = std::min(configuration.GetOutputs().GetCount(), int(m_plug.m_outputRecords.size()));
    m_inputs.emplace(m_nIn, m_plug.m_inputRecords.data());
    m_outputs.emplace(m_nOut, m_plug.m_outputRecords.data());
    const bool loud = m_plug.BindInputs(m_in, m_offset, m_frames, m_nIn);
    m_plug.BindOutputs(m_out, m_offset, m_frames, m_nOut);
    m_plug.m_midiOut.Events()->numEvents = 0;
    Wexel::Audio::MIDI::SelectMIDIEventsOfPiece(m_plug.m_midiIn, m_offset, m_frames,
                                                m_offset + m_frames >= m_plug.m_blockFrames,
                                                m_plug.m_pieceEvents);
    block.inputs = &*m_inputs;
    block.outputs = &*m_outputs;
    block.inputEvents = &m_events;
    block.midiOutput = &m_target;
    block.transport = m_plug.m_hostSendsTimeInfo ? &m_transport : nullptr;
    if (!loud && m_nIn > 0 && m_frames > 0) m_plug.m_silentBlocks.fetch_add(1, std::memory_order_relaxed);
    return !loud;
  }
  void SilencePiece() override {
    for (int c = 0; c < m_plug.m_cEffect.numOutputs; ++c)
      if (m_out && m_out[c]) std::fill_n(m_out[c] + m_offset, m_frames, 0.0f);
  }
  void PublishOutputParams(const Wexel::Audio::DSP::IConstParamsValues& values) override {
    m_plug.PublishOutputParams(values);
  }
  void ReportLatency(std::int32_t, std::int32_t tail) override {
    m_plug.m_tailSize.store(tail);
    m_plug.CheckLatency();
  }

 private:
  CVSTPlug& m_plug;
  float** m_in;
  float** m_out;
  std::int32_t m_offset, m_frames;
  int m_nIn = 0, m_nOut = 0;
  std::optional<Wexel::Audio::DSP::CAudioStreams> m_inputs, m_outputs;
  CVSTMIDITarget m_target;
  CVSTTransportInfo m_transport;
  Wexel::Audio::MIDI::CMIDIEventVectorView m_events;
};

void CVSTPlug::ProcessPiece(float** inputs, float** outputs, std::int32_t offset, std::int32_t frames) {
  CPiece piece(*this, inputs, outputs, offset, frames);
  if (!m_core->ProcessPiece(piece, frames)) return;
  // The filter's MIDI and the parameters' controller messages, in one call to the host.
  SendCollectedEvents();
  FinishOutputs(inputs, outputs, offset, frames, piece.OutputCount());
}

bool CVSTPlug::BindInputs(float** inputs, std::int32_t offset, std::int32_t frames, int nIn) {
  bool loud = false;
  const int bound = inputs ? std::min(m_activeInputs, nIn) : 0;
  for (int c = 0; c < bound; ++c) {
    float* samples = inputs[c] ? inputs[c] + offset : nullptr;
    if (!samples) {
      m_inputRecords[std::size_t(c)] = CAudioStream(&m_zero, frames, 0, 0);
      continue;
    }
    m_inputRecords[std::size_t(c)] = CAudioStream(samples, frames, 0, 1);
    // The scan stops at the first loud sample; later channels are then not scanned.
    if (!loud) loud = IsLoud(samples, frames);
  }
  // Inputs beyond the active channels read one zero value.
  for (int c = bound; c < nIn; ++c) {
    m_inputRecords[std::size_t(c)] = CAudioStream(&m_zero, frames, 0, 0);
    m_inputRecords[std::size_t(c)].SetSilent(true);
  }
  return loud;
}

void CVSTPlug::BindOutputs(float** outputs, std::int32_t offset, std::int32_t frames, int nOut) {
  // Only outputs the host has are bound to its buffers; the others write scratch.
  const int hostOutputs = outputs ? std::min(m_activeOutputs, m_cEffect.numOutputs) : 0;
  for (int c = 0; c < nOut; ++c) {
    float* samples = c < hostOutputs && outputs[c] ? outputs[c] + offset : m_scratch[std::size_t(c)].data();
    m_outputRecords[std::size_t(c)] = CAudioStream(samples, frames, 0, 1);
  }
}

void CVSTPlug::FinishOutputs(float** inputs, float** outputs, std::int32_t offset, std::int32_t frames,
                             int nOut) {
  if (!outputs) return;
  if (nOut == 0) {
    CopyInputsToOutputs(inputs, outputs, offset, frames);
    return;
  }
  for (int c = nOut; c < std::min(m_activeOutputs, m_cEffect.numOutputs); ++c)
    if (outputs[c]) std::fill_n(outputs[c] + offset, frames, 0.0f);
}

void CVSTPlug::CopyInputsToOutputs(float** inputs, float** outputs, std::int32_t offset,
                                   std::int32_t frames) {
  if (m_activeInputs == 0 || !inputs) return;
  for (int i = 0; i < std::min(m_activeOutputs, m_cEffect.numOutputs); ++i) {
    const float* from = inputs[std::min(i, m_activeInputs - 1)];
    if (outputs[i] && from && from != outputs[i])
      std::memmove(outputs[i] + offset, from + offset, sizeof(float) * std::size_t(frames));
  }
}

void CVSTPlug::SendCollectedEvents() {
  VstEvents* events = m_midiOut.Events();
  if (events->numEvents > 0) sendVstEventsToHost(events);
  events->numEvents = 0;
}

void CVSTPlug::PublishOutputParams(const Wexel::Audio::DSP::IConstParamsValues& values) {
  for (int j = 0; j < std::min(m_outputCount, values.GetCount()); ++j) {
    CVSTParamAdapter& adapter = m_outputParams->Adapter(j);
    const auto* setting = adapter.GetSetting();
    if (setting && setting->IsAutomationEnabled()) {
      adapter.BeginCaptureFromBlock();
      adapter.SetValueFromBlock(values.GetAt(j));
    } else {
      adapter.SetValueAndNotifyFromBlock(values.GetAt(j));
    }
  }
}

// The events wait for the block, whose pieces hand them to the core in its order.
VstInt32 CVSTPlug::processEvents(VstEvents* events) {
  for (VstInt32 i = 0; i < events->numEvents; ++i) {
    const VstEvent* event = EventPointers(*events)[i];
    if (!event || event->type != kVstMidiType) continue;
    const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
    std::uint8_t* data = m_inputScratch.GetData();
    for (int b = 0; b < 4; ++b) data[b] = std::uint8_t(midi->midiData[b]);
    m_inputScratch.SetSize(3);
    m_inputScratch.SetTime(std::max(midi->deltaFrames, 0));
    if (m_midiIn.size() < std::size_t(kMaxBlockEvents)) m_midiIn.push_back(m_inputScratch);
  }
  return 1;
}

}  // namespace WexelExt::VSTPlugin
