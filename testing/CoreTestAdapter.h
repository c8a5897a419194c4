// A format adapter for tests and benchmarks: drives one plug-in core through the
// core's block call as every adapter does, with preallocated buffers so that a block
// allocates nothing of its own.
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
  // The reference points into the vector, so adding an event may invalidate it.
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

// Use it in this order: Setup, then for each block fill in, queue Change and Send, call Process,
// and read out and midiOut. The core is given pointers to inputs, outputs and the adapter itself,
// so the adapter must stay in place while the core uses them.
class CTestAdapter : public Wexel::Audio::Plugin::IHostConnection {
 public:
  // The Piece constructor names channels 0 and 1 one by one, so another count needs changes there
  // too.
  static constexpr int kChannels = 2;

 private:
  // The host's side of one block.
  class Piece final : public Wexel::Audio::Plugin::IBlockPieceHost, public Wexel::Audio::MIDI::IMIDITarget {
   public:
    // The streams are built on the adapter's own buffers, so n must not exceed the maxBlock given
    // to Setup.
    Piece(CTestAdapter& adapter, int n)
        : m_adapter(adapter),
          m_n(n),
          m_inStreams{CAudioStream(adapter.in[0].data(), n), CAudioStream(adapter.in[1].data(), n)},
          m_outStreams{CAudioStream(adapter.out[0].data(), n), CAudioStream(adapter.out[1].data(), n)},
          m_inputs(kChannels, m_inStreams),
          m_outputs(kChannels, m_outStreams) {}

    void ApplyParameterChanges() override {
      // Applied in the order queued, so the last of several changes to one index wins.
      for (const auto& [index, value] : m_adapter.changes) m_adapter.inputs.GetAt(index).SetValue(value);
      m_adapter.changes.clear();
    }
    bool BindPiece(Wexel::Audio::DSP::FilterProcessData& data) override {
      data.inputs = &m_inputs;
      data.outputs = &m_outputs;
      data.inputEvents = &m_adapter.events;
      // The target is this Piece, which exists only during one Process call. With hostMIDIOutput
      // false, the core sees a host that takes no MIDI.
      data.midiOutput = m_adapter.hostMIDIOutput ? this : nullptr;
      // The result says whether the input is silent: one sample of 1e-10 (-200 dB) or more in
      // either channel makes it false. The data is bound by then in both cases.
      for (const auto& channel : m_adapter.in)
        for (int i = 0; i < m_n; ++i)
          if (std::fabs(channel[std::size_t(i)]) >= 1e-10f) return false;
      return true;
    }
    void SilencePiece() override {
      // Only the first m_n samples are cleared; the rest of a longer buffer keeps its old content.
      for (auto& channel : m_adapter.out) std::fill(channel.begin(), channel.begin() + m_n, 0.0f);
    }
    void PublishOutputParams(const Wexel::Audio::DSP::IConstParamsValues& values) override {
      // Stops at the shorter of the two lists, so a differing count is never read past its end.
      for (int i = 0; i < m_adapter.outputs.GetCount() && i < values.GetCount(); ++i)
        m_adapter.outputs.GetAt(i).SetValue(values.GetAt(i));
      ++m_adapter.outputSteps;
    }
    void ReportLatency(std::int32_t latency, std::int32_t) override { m_adapter.latency = latency; }
    bool SendEvent(const Wexel::Audio::MIDI::IConstMIDIEvent& event) override {
      // The event is stored as an object of its own, so tests can look at it after the block.
      m_adapter.midiOut.emplace_back(event);
      return true;
    }
    bool SendEvents(const Wexel::Audio::MIDI::IConstMIDIEvents& list) override {
      // Goes through SendEvent, so single events and lists land in midiOut in the order sent.
      for (int i = 0; i < list.GetCount(); ++i) SendEvent(list.GetAt(i));
      return true;
    }

   private:
    CTestAdapter& m_adapter;
    int m_n;
    CAudioStream m_inStreams[kChannels];
    CAudioStream m_outStreams[kChannels];
    CAudioStreams m_inputs, m_outputs;
  };

 public:
  explicit CTestAdapter(Wexel::Audio::Plugin::CAudioPluginInternalsBase& core,
                        Wexel::Audio::Plugin::IInputChangeReceiver* receiver = nullptr)
      : core(core), inputs(core.GetInputParamInfos()), outputs(core.GetSecondaryOutputParamInfos()) {
    core.Initialize(&inputs, &outputs, receiver, this);
    // Clearing keeps this capacity, so up to 256 entries per block need no allocation; one more
    // makes the vector grow.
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
    // Sizes and zeroes the buffers, which are empty before the first Setup. Changing the size
    // between blocks is fine, since each Piece takes the pointers anew.
    for (auto& channel : in) channel.assign(std::size_t(maxBlock), 0.0f);
    for (auto& channel : out) channel.assign(std::size_t(maxBlock), 0.0f);
  }

  // Host parameter changes (core input index, value) and MIDI events go with the
  // next block.
  void Change(int index, double value) { changes.emplace_back(index, value); }
  // Events pile up in call order until the next Process hands them over and clears them.
  void Send(const CMIDIEvent& event) { events.events.push_back(event); }

  // One block of n samples from in to out; false when the core made it silent.
  bool Process(int n) {
    // Cleared at the start, not the end, so a block's MIDI output stays readable until the next
    // Process.
    midiOut.clear();
    Piece piece(*this, n);
    const bool ran = core.ProcessPiece(piece, n);
    // Drops changes the core did not fetch through ApplyParameterChanges, so none leaks into a
    // later block.
    changes.clear();
    events.events.clear();
    if (!ran) ++silentBlocks;
    return ran;
  }

  // The host's state chunk: the text of a "Preset" document, read without a context.
  bool LoadState(const std::string& text) {
    Wexel::Serialization::CXmlDataObject document("Preset");
    // Text that does not parse never reaches the core.
    return document.Parse(text.c_str()) && core.ReadPluginState(document);
  }

  // Only counts the calls, so that a test can check how many came.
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
