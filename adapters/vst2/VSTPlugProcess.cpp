// The audio block: runs on the host's audio thread, takes only the core's processing lock (and
// gives the block up when it is busy), allocates nothing and makes no host call that belongs on
// the user-interface thread.
#include <algorithm>
#include <cmath>
#include <cstring>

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

void CVSTPlug::ProcessPiece(float** inputs, float** outputs, std::int32_t offset, std::int32_t frames) {
  auto& core = *m_core;
  core.CountDownEditGestures(frames);
  if (!core.BeginProcess()) {
    // Set-up or the idle work holds the core: this piece is silence.
    for (int c = 0; c < m_cEffect.numOutputs; ++c)
      if (outputs && outputs[c]) std::fill_n(outputs[c] + offset, frames, 0.0f);
    return;
  }
  core.SetBypass(m_bypassed.load());
  const IIOConfiguration& configuration = CurrentConfiguration();
  const int nIn = std::min(configuration.GetInputs().GetCount(), int(m_inputRecords.size()));
  const int nOut = std::min(configuration.GetOutputs().GetCount(), int(m_outputRecords.size()));
  const bool loud = BindInputs(inputs, offset, frames, nIn);
  BindOutputs(outputs, offset, frames, nOut);
  Wexel::Audio::DSP::CAudioStreams inputStreams(nIn, m_inputRecords.data());
  Wexel::Audio::DSP::CAudioStreams outputStreams(nOut, m_outputRecords.data());

  const auto* variations = core.BeginBlockParams(frames);
  CVSTTransportInfo transport(*this);
  m_midiOut.Events()->numEvents = 0;
  CVSTMIDITarget target(*m_midiOut.Events());
  Wexel::Audio::MIDI::SelectMIDIEventsOfPiece(m_midiIn, offset, frames, offset + frames >= m_blockFrames,
                                              m_pieceEvents);
  const Wexel::Audio::MIDI::CMIDIEventVectorView events(m_pieceEvents);
  Wexel::Audio::DSP::FilterProcessData block;
  block.inputs = &inputStreams;
  block.outputs = &outputStreams;
  block.sampleCount = frames;
  block.propertyVariations = variations;
  block.inputEvents = &events;
  block.midiOutput = &target;
  block.transport = m_hostSendsTimeInfo ? &transport : nullptr;
  if (!loud && nIn > 0) {
    m_silentBlocks.fetch_add(1, std::memory_order_relaxed);
    core.GetBypassManager().ProcessSilentInput(block);
  } else {
    core.GetBypassManager().Process(block);
  }
  core.AfterProcess(frames);
  if (variations) core.CommitVariations();
  core.IdleAfterProcess();
  SendCollectedEvents();
  SendOutputs();
  FinishOutputs(inputs, outputs, offset, frames, nOut);
  m_tailSize.store(core.GetFilter()->GetTailSize());
  core.EndProcess(frames);
  CheckLatency();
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

void CVSTPlug::AddParamEvent(const CMIDIEvent& event) {
  if (event.GetSize() > 0) CVSTMIDITarget(*m_midiOut.Events()).SendEvent(event);
}

void CVSTPlug::SendOutputs() {
  auto& core = *m_core;
  if (core.IsMIDIOutForInputParamsEnabled()) {
    for (int j = 0; j < m_inputCount; ++j)
      if (core.SendInputParamMIDI(j, m_paramScratch)) AddParamEvent(m_paramScratch);
    SendCollectedEvents();
  }
  auto& sync = core.GetOutputDataSync();
  if (sync.IsDue()) {
    sync.Reset();
    core.SetOutputRetryPending(!core.UpdateOutputValues(false));
    const auto& values = core.GetFilter()->GetSecondaryOutputParamValues();
    for (int j = 0; j < m_outputCount; ++j) {
      CVSTParamAdapter& adapter = m_outputParams->Adapter(j);
      const auto* setting = adapter.GetSetting();
      if (setting && setting->IsAutomationEnabled()) {
        adapter.BeginCaptureFromBlock();
        adapter.SetValueFromBlock(values.GetAt(j));
      } else {
        adapter.SetValueAndNotifyFromBlock(values.GetAt(j));
      }
      if (core.SendOutputParamMIDI(j, m_paramScratch)) AddParamEvent(m_paramScratch);
    }
    SendCollectedEvents();
  } else if (core.IsOutputRetryPending()) {
    core.SetOutputRetryPending(!core.UpdateOutputValues(false));
  }
}

VstInt32 CVSTPlug::processEvents(VstEvents* events) {
  Wexel::Audio::Plugin::MIDICCMessageData report;
  bool taken = false;
  for (VstInt32 i = 0; i < events->numEvents; ++i) {
    const VstEvent* event = EventPointers(*events)[i];
    if (!event || event->type != kVstMidiType) continue;
    const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
    std::uint8_t* data = m_inputScratch.GetData();
    for (int b = 0; b < 4; ++b) data[b] = std::uint8_t(midi->midiData[b]);
    m_inputScratch.SetSize(3);
    m_inputScratch.SetTime(std::max(midi->deltaFrames, 0));
    if (m_midiIn.size() < std::size_t(kMaxBlockEvents)) m_midiIn.push_back(m_inputScratch);
    taken = m_core->HandleMIDIInputEvent(m_inputScratch, report) || taken;
  }
  if (taken) m_core->SetLastMIDIMessage(report);
  return 1;
}

}  // namespace WexelExt::VSTPlugin
