// The block cycle of one plug-in instance: what the adapters call around each audio block
// on the audio thread (the process lock, MIDI input, the block's parameter values, outputs,
// MIDI out, the load meter), and the hand-over of what the audio thread marked to the value
// objects, which the timer runs. The audio thread takes only the process lock outright,
// tries every other lock, never allocates and never notifies.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/dsp/Filter.h"
#include "audio/dsp/FilterBypassManager.h"
#include "audio/dsp/FilterProperties.h"
#include "audio/dsp/MIDIEvent.h"
#include "core/PreciseCPUWatch.h"
#include "plugin/AudioPluginCoreObjects.h"
#include "plugin/EngineControl.h"

namespace Wexel::Audio::Plugin {

// A format adapter's side of one piece of a host block: what only the format knows (its
// parameter changes, events, buffers, outputs and latency report). A host block longer than
// the prepared maximum runs as several pieces, each one block to the core.
class IBlockPieceHost {
 public:
  // The piece's parameter changes into the input value objects; also for a piece the core
  // cannot take, so that the next one still hears them.
  virtual void ApplyParameterChanges() = 0;
  // Fills in the piece's streams, its events (in time order), the MIDI output target and the
  // transport where the host has them; true when every input sample is silent.
  virtual bool BindPiece(DSP::FilterProcessData& data) = 0;
  // The core cannot take the piece (set-up or the idle work holds it): its outputs are silence.
  virtual void SilencePiece() = 0;
  // The filter's secondary output values, when the output pacing is due.
  virtual void PublishOutputParams(const DSP::IConstParamsValues& values) = 0;
  // After every piece the core took.
  virtual void ReportLatency(std::int32_t latency, std::int32_t tail) = 0;

 protected:
  ~IBlockPieceHost() = default;
};

class CAudioPluginBlockCycle : public CAudioPluginCoreObjects,
                               public virtual IConnectNotify,
                               public virtual ICpuMeter {
 public:
  // --- The block cycle ---
  // One piece of sampleCount samples, every step below in its order, with the format's side
  // from host; the one call every adapter makes. False when the core could not take it.
  // A piece of 0 samples hands nothing to the filter: its parameter values stay in the
  // input value objects and its events are held, both for the next piece with samples.
  bool ProcessPiece(IBlockPieceHost& host, std::int32_t sampleCount);

  // The steps, for the idle tick, set-up and tests.
  // False when set-up or the idle tick holds the process lock: the adapter then
  // outputs silence for the block and calls nothing else of the cycle.
  bool BeginProcess();
  // out: channel 1..16, controller number and value of the control change.
  bool HandleMIDIInputEvent(const MIDI::IConstMIDIEvent& event, MIDICCMessageData& out);
  // Records the block's last control change for the controller's last-message
  // object, which the timer updates (the audio thread notifies nobody).
  void SetLastMIDIMessage(const MIDICCMessageData& message);
  void CountDownEditGestures(std::int32_t sampleCount);
  // overrides: one pointer per filter parameter (null keeps the value), or none.
  const DSP::IConstFilterPropertiesVariations* BeginBlockParams(std::int32_t sampleCount,
                                                                const double* const* overrides = nullptr);
  void AfterProcess(std::int32_t sampleCount);
  void CommitVariations() { m_variations.Commit(true); }
  void IdleAfterProcess();
  bool SendInputParamMIDI(std::int32_t index, MIDI::IMIDIEvent& event);
  bool SendOutputParamMIDI(std::int32_t index, MIDI::IMIDIEvent& event);
  // Refreshes the filter's outputs under the outputs lock and publishes them: the one way the
  // adapters refresh outputs. False when the lock was busy (only without force): nothing refreshed.
  bool UpdateOutputValues(bool force);
  void EndProcess(std::int32_t sampleCount);
  // The bypass switch of step 2 (a value above 0.5 bypasses).
  void SetBypass(bool bypassed) noexcept { m_bypass.SetBypass(bypassed); }
  DSP::CFilterBypassManager& GetBypassManager() noexcept { return m_bypass; }
  bool IsOutputRetryPending() const noexcept { return m_outputRetry; }
  void SetOutputRetryPending(bool retry) noexcept { m_outputRetry = retry; }
  bool IsProcessingActive();
  std::int32_t GetProgramBank() const noexcept { return m_bank.load(); }

  // --- Handing values over, off the audio thread ---
  // Hands what the audio thread marked (MIDI values, edits, the last controller
  // message, output values) to the value objects; runs with each deferred tick.
  void PublishAudioThreadChanges();
  void SendAllInputValues();
  // Makes the filter's copies of curves, surfaces and custom property values published
  // since the last call, for the next block to take; releases the copies no set holds
  // any more. Never on the audio thread.
  void PrepareFilterCopies();
  // The tick's share of it: without a published value or a copy waiting, it leaves alone the
  // lock that each block takes for its values, so that no block's changes wait a block.
  void PrepareChangedFilterCopies();
  void ReleaseFilterCopies();

  // --- Meter and connection ---
  double GetLoad() const override { return m_smoothedLoad; }
  double GetPeakLoad() const override { return m_peakLoad; }
  void SetConnected(bool connected) override { m_connected.store(connected); }
  bool IsConnected() const noexcept { return m_connected.load(); }

 protected:
  CAudioPluginBlockCycle(const PluginDescription& description, IStaticSettings* settings,
                         const char* formatName);

  // Set-up's side of the process lock, which it takes outright.
  void OpenBlock();
  void CloseBlock();
  void ComputeSlopeLimits(double sampleRate);
  void ResetLastSentMIDI();
  void ClearHeldEvents() noexcept { m_heldEvents.clear(); }

  bool m_firstBlock = false;
  bool m_fullRefresh = false;
  DSP::CFilterBypassManager m_bypass;
  std::int32_t m_editCountdownLength = 1;
  // The program-change record shared with the deferred tick and the current preset.
  std::atomic<std::int32_t> m_bank{0};
  std::atomic<std::int32_t> m_program{-1};
  std::atomic<std::int32_t> m_programPending{0};
  std::atomic<std::int32_t> m_presetSteps{0};
  DSP::CFilterPropertiesVariations m_variations;
  bool m_outputRetry = false;
  std::atomic<bool> m_activity{false};
  System::CLockableBool m_processLock{true};
  // From a set-up that failed part way until one succeeds: blocks and idle ticks leave
  // the half-prepared filter alone.
  std::atomic<bool> m_setupFailed{false};

 private:
  struct MIDIPending {
    std::atomic<double> value{0.0};
    // kMIDIValue | kMIDIBegin | kMIDIEnd
    std::atomic<std::uint32_t> state{0};
  };
  enum : std::uint32_t { kMIDIValue = 1, kMIDIBegin = 2, kMIDIEnd = 4 };
  // Output values copied by the audio thread, published by the timer. The first value that
  // differs from the one last published is kept too: a trigger that is up for one refresh and
  // back before the timer runs still reaches the editor, as its two values.
  struct OutputHandOver {
    std::atomic<double> value{0.0};
    std::atomic<double> first{0.0};
    std::atomic<bool> firstPending{false};
    std::atomic<double> published{0.0};
  };
  // The filter holds curves, surfaces and custom property values as items of its own
  // kind: copies made off the audio thread, each kept here (one reference) until no
  // value set holds it, the newest waiting in the ready slot for the next block. Both
  // under the parameters lock.
  template <class TItem>
  struct TFilterCopies {
    std::vector<std::vector<TItem*>> keep;
    std::vector<TItem*> ready;
  };

  // Collects changed inputs into the pending set; returns it when anything changed.
  DSP::CFilterProperties* ApplyInputValues(const double* const* overrides);
  template <class F>
  void CollectItems(F& factories, std::int32_t kind, bool& changed);
  // True while a replaced copy waits for the value sets to let it go.
  template <class TFactories, class TItem, class TMake>
  bool PrepareCopies(TFactories& factories, TFilterCopies<TItem>& copies, TMake make);
  template <class TFactories>
  static bool AnyChanged(TFactories& factories) noexcept;
  template <class TItem>
  static void ReleaseCopies(TFilterCopies<TItem>& copies);
  // Audio thread: hands the ready copies to the pending value set.
  template <class TItem, class TValues>
  static void TakeCopies(TFilterCopies<TItem>& copies, TValues& values, DSP::CDirtyFlags& dirty,
                         bool& changed);
  void ComputeLoad(std::int32_t sampleCount);
  void PublishOutputValues();
  void HoldEvents(const MIDI::IConstMIDIEvents* events) noexcept;
  void HandleMIDIInput(const MIDI::IConstMIDIEvents* events);
  void RunOutputStep(IBlockPieceHost& host, MIDI::IMIDITarget* target, std::int32_t sampleCount);

  std::atomic<bool> m_connected{false};
  // The held events followed by a piece's own, without copying them.
  class CHeldThenPieceEvents final : public MIDI::IConstMIDIEvents {
   public:
    CHeldThenPieceEvents(const std::vector<MIDI::CMIDIEvent>& held,
                         const MIDI::IConstMIDIEvents* piece) noexcept
        : m_held(held), m_piece(piece) {}
    std::int32_t GetCount() const override {
      return std::int32_t(m_held.size()) + (m_piece ? m_piece->GetCount() : 0);
    }
    const MIDI::IConstMIDIEvent& GetAt(int index) const override {
      const int held = int(m_held.size());
      return index < held ? m_held[std::size_t(index)] : m_piece->GetAt(index - held);
    }

   private:
    const std::vector<MIDI::CMIDIEvent>& m_held;
    const MIDI::IConstMIDIEvents* m_piece;
  };

  // Audio thread only; reserved at construction, so holding allocates nothing.
  std::vector<MIDI::CMIDIEvent> m_heldEvents;
  std::vector<std::int32_t> m_editCountdowns;
  // Written by the audio thread, reset by the state reader.
  std::vector<std::atomic<std::int32_t>> m_lastOutputMIDI;
  std::vector<std::atomic<std::int32_t>> m_lastInputMIDI;
  std::unique_ptr<MIDIPending[]> m_midiPending;
  // The bank select received before a program change.
  std::atomic<std::int32_t> m_bankMSB{-1};
  std::atomic<std::int32_t> m_bankLSB{-1};
  std::atomic<std::int32_t> m_bankReceived{0};
  // The last controller message of a block, for the timer to publish.
  std::atomic<std::int32_t> m_lastMessageWord{0};
  std::atomic<bool> m_lastMessagePending{false};
  // Per controller number: the last value was 64 or more (audio thread only).
  bool m_triggerHigh[128] = {};
  DSP::CParamsValues m_riseLimits;
  DSP::CParamsValues m_fallLimits;
  TFilterCopies<DSP::CurveItem> m_curveCopies;
  TFilterCopies<DSP::SurfaceItem> m_surfaceCopies;
  TFilterCopies<DSP::CustomPropertyItem> m_customCopies;
  std::atomic<bool> m_copiesPending{true};
  std::unique_ptr<OutputHandOver[]> m_outputValues;
  std::atomic<bool> m_outputValuesPending{false};
  std::atomic<bool> m_outputItemsPending{false};
  System::CPreciseCPUWatch m_watch;
  std::int32_t m_peakHold = 0;
  double m_peakLoad = 0.0;
  double m_smoothedLoad = 0.0;
};

}  // namespace Wexel::Audio::Plugin
