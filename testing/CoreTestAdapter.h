// A format adapter for tests and benchmarks: drives one plug-in core through the
// block cycle in the order every adapter follows, with preallocated buffers so that
// a block allocates nothing of its own.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "audio/dsp/AudioStream.h"
#include "audio/dsp/MIDIEvent.h"
#include "plugin/AudioPluginInternals.h"
#include "serialization/XmlDataObject.h"

namespace PluginTest {

using Wexel::Audio::DSP::CAudioStream;
using Wexel::Audio::DSP::CAudioStreams;
using Wexel::Audio::MIDI::CMIDIEvent;

struct CEventList : Wexel::Audio::MIDI::IConstMIDIEvents {
  std::vector<CMIDIEvent> events;
  std::int32_t GetCount() const override { return std::int32_t(events.size()); }
  const Wexel::Audio::MIDI::IConstMIDIEvent& GetAt(int i) const override { return events[std::size_t(i)]; }
};

inline CMIDIEvent Midi(std::uint8_t status, std::uint8_t data1, std::uint8_t data2, double time = 0) {
  CMIDIEvent e;
  e.GetData()[0] = status;
  e.GetData()[1] = data1;
  e.GetData()[2] = data2;
  e.SetSize(3);
  e.SetTime(time);
  return e;
}

class CTestAdapter : public Wexel::Audio::Plugin::IHostConnection {
 public:
  static constexpr int kChannels = 2;

  explicit CTestAdapter(Wexel::Audio::Plugin::CAudioPluginInternalsBase& core,
                        Wexel::Audio::Plugin::IInputChangeReceiver* receiver = nullptr)
      : core(core), inputs(core.GetInputParamInfos()), outputs(core.GetSecondaryOutputParamInfos()) {
    core.Initialize(&inputs, &outputs, receiver, this);
    midiOut.reserve(256);
    changes.reserve(256);
    events.events.reserve(256);
  }

  void Setup(double rate, int maxBlock, bool reset = true) {
    Wexel::Audio::Plugin::SetupProcessingRecord record;
    record.applyDefaultValues = reset;
    record.maxBlockSize = maxBlock;
    record.variationsCount = 2;
    core.SetupProcessing(rate, record);
    for (auto& channel : in) channel.assign(std::size_t(maxBlock), 0.0f);
    for (auto& channel : out) channel.assign(std::size_t(maxBlock), 0.0f);
  }

  // Host parameter changes (core input index, value) and MIDI events go with the
  // next block.
  void Change(int index, double value) { changes.emplace_back(index, value); }
  void Send(const CMIDIEvent& event) { events.events.push_back(event); }

  // One block of n samples from in to out; false when the core made it silent.
  bool Process(int n) {
    midiOut.clear();
    // 1.
    if (!core.BeginProcess()) {
      for (auto& channel : out) std::fill(channel.begin(), channel.begin() + n, 0.0f);
      ++silentBlocks;
      changes.clear();
      events.events.clear();
      return false;
    }
    // 2.
    for (const auto& [index, value] : changes) {
      inputs.GetAt(index).SetValue(value);
      if (index == Wexel::Audio::Plugin::CAudioPluginInternalsBase::kBypassIndex) core.SetBypass(value > 0.5);
    }
    changes.clear();
    // 3.
    Wexel::Audio::Plugin::MIDICCMessageData last;
    bool any = false;
    for (const auto& event : events.events) any = core.HandleMIDIInputEvent(event, last) || any;
    if (any) core.SetLastMIDIMessage(last);
    // 4., 5.
    core.CountDownEditGestures(n);
    const auto* variations = core.BeginBlockParams(n);
    // 6.
    CAudioStream inStreams[kChannels] = {CAudioStream(in[0].data(), n), CAudioStream(in[1].data(), n)};
    CAudioStream outStreams[kChannels] = {CAudioStream(out[0].data(), n), CAudioStream(out[1].data(), n)};
    CAudioStreams inputStreams(kChannels, inStreams), outputStreams(kChannels, outStreams);
    Wexel::Audio::DSP::FilterProcessData data;
    data.inputs = &inputStreams;
    data.outputs = &outputStreams;
    data.sampleCount = n;
    data.propertyVariations = variations;
    data.inputEvents = &events;
    data.coreValue = core.IsConnected() ? 1 : 0;
    bool silent = true;
    for (const auto& channel : in)
      for (int i = 0; i < n && silent; ++i) silent = std::fabs(channel[std::size_t(i)]) < 1e-10f;
    if (silent)
      core.GetBypassManager().ProcessSilentInput(data);
    else
      core.GetBypassManager().Process(data);
    events.events.clear();
    // 7., 8.
    core.AfterProcess(n);
    if (variations) core.CommitVariations();
    core.IdleAfterProcess();
    // 9.
    if (hostMIDIOutput && core.IsMIDIOutForInputParamsEnabled())
      for (int i = 0; i < inputs.GetCount(); ++i) {
        CMIDIEvent event;
        if (core.SendInputParamMIDI(i, event)) midiOut.push_back(event);
      }
    auto& sync = core.GetOutputDataSync();
    if (sync.IsDue()) {
      sync.Reset();
      core.GetFilter()->RunUpdate();
      const auto& values = core.GetFilter()->GetSecondaryOutputParamValues();
      for (int i = 0; i < outputs.GetCount() && i < values.GetCount(); ++i) {
        outputs.GetAt(i).SetValue(values.GetAt(i));
        CMIDIEvent event;
        if (hostMIDIOutput && core.SendOutputParamMIDI(i, event)) midiOut.push_back(event);
      }
      core.SetOutputRetryPending(!core.UpdateOutputValues(false));
      ++outputSteps;
    }
    if (core.IsOutputRetryPending()) core.SetOutputRetryPending(!core.UpdateOutputValues(false));
    // 10.
    latency = core.GetBypassManager().GetLatency();
    // 11.
    core.EndProcess(n);
    return true;
  }

  // The host's state chunk: the text of a "Preset" document, read without a context.
  bool LoadState(const std::string& text) {
    Wexel::Serialization::CXmlDataObject document("Preset");
    return document.Parse(text.c_str()) && core.ReadPluginState(document);
  }

  void NotifyOutputsUpdated() override { ++idleOutputUpdates; }

  Wexel::Audio::Plugin::CAudioPluginInternalsBase& core;
  Wexel::Audio::Plugin::CInputParamValues inputs;
  Wexel::Audio::Plugin::CInputParamValues outputs;
  std::vector<float> in[kChannels];
  std::vector<float> out[kChannels];
  std::vector<std::pair<int, double>> changes;
  CEventList events;
  std::vector<CMIDIEvent> midiOut;
  bool hostMIDIOutput = true;
  int latency = 0;
  int outputSteps = 0;
  int idleOutputUpdates = 0;
  int silentBlocks = 0;
};

}  // namespace PluginTest
