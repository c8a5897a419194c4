// The carrier synthesizer engine: the shared parameter set, the voice manager with its voices
// and waveform content, the pitch quantiser of the voice, the spectral freeze and the output
// gain. Created and destroyed on the thread that prepares the plug-in; everything else runs
// on the audio thread, one call at a time, without allocation, locks or output (messages are
// queued and printed by FlushMessages).
#pragma once

#include <cmath>

#include <cstdint>
#include <memory>
#include <vector>

#include "product/engines/include/SynthParameterList.h"
#include "product/engines/synth/analysis/SynthAnalysis.h"
#include "product/engines/synth/analysis/SynthPitchTracker.h"
#include "product/engines/synth/shared/SynthMessageQueue.h"
#include "product/engines/synth/shared/SynthParSet.h"
#include "product/engines/synth/voice/SynthVoiceManager.h"

namespace Qor::Synth {

// The values of one parameter call, in the order of the flat entry (SynthParameterList.h).
struct SynthParameters {
#define QOR_SYNTH_FIELD(number, type, name, initial, lowest, highest) type name = initial;
  QOR_SYNTH_PARAMETERS(QOR_SYNTH_FIELD)
#undef QOR_SYNTH_FIELD
};

// The values of a call with each value that has a range clamped to it (a float that is not
// a number takes the lowest); the others as given.
SynthParameters ClampedParameters(SynthParameters values) noexcept;

// High-frequency emphasis of one carrier channel: the sample plus its slow low-pass (k = 400 D)
// plus `factor` times its difference to the sample D back (D = the rate multiple, 1..9).
class NoiseShaper {
 public:
  explicit NoiseShaper(int delay = 1) noexcept;
  float Process(float x, float factor) noexcept {
    const float diff = x - m_line[m_delay - 1];
    // The line holds the last m_delay inputs (up to nine at the highest rates).
    for (int i = m_delay - 1; i > 0; --i) m_line[i] = m_line[i - 1];
    m_line[0] = x;
    m_lowPass = (m_lowPass * m_k + double(x)) * m_factor;
    return float(double(x) + m_lowPass + double(diff * factor));
  }
  // Process on every sample of two runs in place, one shaper per run: the differences are
  // taken several at a time, and the two double recursions share one register.
  static void ProcessPair(NoiseShaper& left, NoiseShaper& right, float* x0, float* x1, int n,
                          float factor) noexcept;
  // A non-finite sample would stay in the recursion for good: the shaper then starts again.
  void ClearIfNotFinite() noexcept {
    bool finite = std::isfinite(m_lowPass);
    for (float v : m_line) finite = finite && std::isfinite(v);
    if (finite) return;
    m_lowPass = 0.0;
    for (float& v : m_line) v = 0.0f;
  }

 private:
  // diff * factor of each sample of a run (n <= 256), with the line moved past the run.
  void Differences(const float* x, int n, float factor, float* out) noexcept;

  int m_delay;
  double m_k;
  double m_factor;
  double m_lowPass = 0.0;
  float m_line[10] = {};
};

// The output gain of one buffer: y[j] = (a[j] + y[j]) * g, or y[j] * g without `a`, where g is
// gains[j], or `gain` without `gains`.
void OutputGainRun(const float* a, float* y, int n, const float* gains, float gain) noexcept;

// The engine's reach back into the caller.
using HeldNotesCallback = void (*)(int* notes, int count, int flag, void* user);

class SynthEngine {
 public:
  // Every buffer is sized for this many frames; longer blocks are processed in parts.
  static constexpr int kMaxBlock = 8192;

  // sampleRate 22050..192000 (checked by the caller); channels 1 or 2.
  SynthEngine(float sampleRate, int voices, int channels, const char* cacheFolder);
  ~SynthEngine();
  SynthEngine(const SynthEngine&) = delete;
  SynthEngine& operator=(const SynthEngine&) = delete;

  // Takes the settings for the coming block; returns the latency in samples, which stays at
  // this address for the engine's life.
  int* SetParameters(const SynthParameters& values) noexcept;

  // inputs: two voice channels (either may be null); outputs: five buffers, 2 and 3 required
  // (3 may be null with one carrier channel). The caller clears the outputs.
  void Process(float* const* inputs, float* const* outputs, int n) noexcept;

  void NoteOn(int note, int velocity) noexcept { m_manager->NoteOn(note, velocity); }
  void NoteOff(int note) noexcept { m_manager->NoteOff(note); }
  void PitchBend(int value) noexcept;
  void AllNotesOff() noexcept { m_manager->AllNotesOff(); }
  void SustainOn() noexcept { m_manager->SustainOn(); }
  void SustainOff() noexcept { m_manager->SustainOff(); }
  void SetMaxVoices(int voices);
  int ScheduleEvents(int offset, void* events, int blockLength) noexcept {
    return m_manager->ScheduleEvents(offset, events, blockLength);
  }
  void SetEventCallback(EventCallback callback, void* user) noexcept {
    m_manager->SetEventCallback(callback, user);
  }
  void SetNotesCallback(HeldNotesCallback callback, void* user) noexcept {
    m_notesCallback = callback;
    m_notesUser = user;
  }

  // A new array of 2048 floats (1024 magnitudes, then 1024 frequencies in Hz) and its size in
  // bytes, or null (size 0) without freeze data. Free with delete[].
  float* GetFreezeData(int* sizeBytes) const;
  // Loads freeze data of `sizeBytes` bytes (n/8 magnitudes, then n/8 frequencies). 0, or -1 for
  // no data, a size that is not positive or above kMaxFreezeBytes.
  int SetFreezeBuffer(const float* data, int sizeBytes) noexcept;
  static constexpr int kNativeFreezeBytes = SpectralFreeze::kFrame * 4;
  static constexpr int kMaxFreezeBytes = 8 * kNativeFreezeBytes;
  bool IsFreezeEngaged() const noexcept { return m_freeze->CaptureRequested(); }

  // Prints the queued messages; never call it from the audio thread. Returns the line count.
  int FlushMessages() { return m_messages.Flush(); }
  const MessageQueue& Messages() const noexcept { return m_messages; }

  float SampleRate() const noexcept { return m_rate; }
  int RateMultiple() const noexcept { return m_rateMultiple; }
  int ChannelCount() const noexcept { return m_channels; }
  int Latency() const noexcept { return m_latency; }
  int PitchQMode() const noexcept { return m_pitchQMode; }
  float OutputGainTarget() const noexcept { return m_gainTarget; }
  float OutputGain() const noexcept { return m_gain; }
  bool FreezeCapture() const noexcept { return m_freezeCapture; }
  bool FreezeBypass() const noexcept { return m_freezeBypass; }
  const ParSet& Parameters() const noexcept { return *m_parSet; }
  SynthVoiceManager& Manager() noexcept { return *m_manager; }
  PitchTracker& Tracker() noexcept { return *m_tracker; }
  SpectralFreeze& Freeze() noexcept { return *m_freeze; }

 private:
  void ProcessPart(float* const* inputs, float* const* outputs, int base, int n, bool lastPart) noexcept;
  void UpdatePitchFactor() noexcept;
  void StoreParameters(const SynthParameters& values) noexcept;
  static void HeldNotesBridgeOf(const int* notes, int count, void* owner);

  float m_rate;
  int m_rateMultiple;
  int m_channels;
  std::unique_ptr<ParSet> m_parSet;
  MessageQueue m_messages;
  std::unique_ptr<SynthVoiceManager> m_manager;
  std::unique_ptr<PitchTracker> m_tracker;
  std::unique_ptr<SpectralFreeze> m_freeze;

  // Output smoother.
  float m_gainTarget = 0.0f;
  float m_gain = 0.0f;
  bool m_gainStarted = false;
  double m_gainK = 0.0;

  // The values of the last SetParameters call; a call with the same values changes nothing.
  SynthParameters m_given;
  bool m_givenSet = false;

  bool m_freezeCapture = false;
  bool m_freezeBypass = true;
  int m_pitchQMode = -1;
  int m_latency = 0;
  HeldNotesCallback m_notesCallback = nullptr;
  void* m_notesUser = nullptr;

  NoiseShaper m_shaper[2];

  std::vector<float> m_gainTrack;
  std::vector<float> m_gainRun;  // the output gain of each sample while it moves
  std::vector<float> m_scratch;
  std::vector<float> m_modeOneTargets;
};

}  // namespace Qor::Synth
