// Polyphonic voice management of the carrier synthesizer: the key table, the voice slots with
// their note life cycle (start, steal, release, sustain, kill), mono legato, pitch bend, the
// per-block event schedule delivered in 32-sample chunks, and the held-note report.
//
// Voices and slots are created once for the voice count (and again only when the voice count
// grows past it): starting and ending notes on the audio thread takes them from and gives them
// back to a pool, so no note allocates.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "product/engines/synth/content/SynthContent.h"
#include "product/engines/synth/shared/SynthMessageQueue.h"
#include "product/engines/synth/shared/SynthParSet.h"
#include "product/engines/synth/voice/SynthVoice.h"

namespace Qor::Synth {

enum KeyStateBits : std::uint16_t { kKeyUp = 1, kKeyDown = 2, kKeyPedal = 4 };

// One entry per MIDI key.
struct KeyEntry {
  std::uint32_t stamp = 0;
  std::uint16_t state = kKeyUp;
  std::uint16_t velocity = 0;
  std::uint16_t note = 0;
};

class KeyTable {
 public:
  KeyTable() noexcept;
  // A key going down gets the next order stamp; going up it is held while the pedal is down.
  void UpdateKey(int note, int velocity) noexcept;
  // Every key up with velocity 0 and stamp 0; the pedal and the order counter stay.
  void AllKeysUp() noexcept;
  // Keys held only by the pedal go up (stamp 0).
  void ReleasePedalKeys() noexcept;
  int CountKeys(int mask) const noexcept;
  const KeyEntry& Key(int note) const noexcept { return m_keys[note]; }
  bool Sustain() const noexcept { return m_sustain != 0; }
  void SetSustain(bool on) noexcept { m_sustain = on ? 1 : 0; }
  std::uint32_t OrderCounter() const noexcept { return m_order; }

 private:
  KeyEntry m_keys[128];
  std::uint32_t m_order = 1;
  std::uint8_t m_sustain = 0;
};

class VoiceManager;

// An occupied entry of the voice array: one note's life around the voice it owns.
class VoiceSlot {
 public:
  using EndCallback = void (*)(VoiceSlot* slot, VoiceManager* manager);

  void Reset() noexcept;
  // Velocity 0 lifts the key (released unless sustained); otherwise the note starts.
  void Start(int note, int velocity) noexcept;
  // 0..127, 64 at rest.
  void SetPitchBend(int value) noexcept;
  // 0 when inactive, -1 before any note, count while the voice sounds; 0 once it ends.
  int Render(float* const* outputs, int count) noexcept;
  // Whether Render would ask the voice to render (and not answer by itself).
  bool Renders() const noexcept { return active && frequency >= 0.0f && velocity != 0; }
  // Render's ending for a voice that produced `produced` of count samples.
  int Finish(int produced, int count) noexcept;

  bool initialised = false;
  bool gate = false;
  bool active = false;
  bool sustained = false;
  bool released = false;
  bool killed = false;
  float sampleRate = 44100.0f;
  float frequency = -1.0f;
  int velocity = 0;
  int channels = 2;
  int note = -1;
  int firstNote = -1;
  int bend = 64;
  std::int64_t stamp = -1;
  const ParSet* parSet = nullptr;
  Voice* voice = nullptr;
  EndCallback onEnd = nullptr;
  VoiceManager* endArgument = nullptr;
  std::int64_t* noteCounter = nullptr;  // the manager's note-start counter
  int poolIndex = -1;
};

// Ends a slot whose voice finished: empties its array entries, lowers the active count,
// reports the held notes and gives the slot back.
void DecreaseActiveVoiceCount(VoiceSlot* slot, VoiceManager* manager);

// The event callback: (sample offset, event list or null, user pointer).
using EventCallback = void (*)(int offset, void* events, void* user);
// Reports the held notes: (ascending note numbers, count, owner).
using HeldNotesBridge = void (*)(const int* notes, int count, void* owner);

class VoiceManager {
 public:
  // The largest number of distinct event offsets one block can register.
  static constexpr int kMaxScheduledOffsets = 8192;
  static constexpr int kChunk = 32;

  VoiceManager(float sampleRate, int voices, int channels, ParSet* parSet, MessageQueue* messages);
  virtual ~VoiceManager();
  VoiceManager(const VoiceManager&) = delete;
  VoiceManager& operator=(const VoiceManager&) = delete;

  void AllocateVoiceArray();
  // Runs the content's block update on the inputs, then renders one block into the output pair
  // (at least `channels` channels, cleared here). eventBase is the offset of this block inside
  // the host block whose events were scheduled (longer host blocks are rendered in parts).
  // gainTrack, when given, receives per 32-sample chunk the velocity the pitch quantiser
  // follows. Returns n, or -1 without voices or outputs.
  // The schedule is consumed when the last part of a host block has rendered.
  int Render(const float* const* inputs, float* const* outputs, int n, float* gainTrack, int eventBase = 0,
             bool lastPart = true) noexcept;
  virtual void NotesChanged(bool flag) noexcept = 0;
  bool TakeNotesChanged() noexcept {
    const bool f = m_notesChanged;
    m_notesChanged = false;
    return f;
  }
  virtual void NoteOff(int note) noexcept;
  void AllNotesOff() noexcept;
  void NoteOn(int note, int velocity) noexcept;
  void SetPitchBend(int value) noexcept;
  int GetPitchBend() const noexcept { return m_bend; }
  void SustainOn() noexcept;
  void SustainOff() noexcept;

  // Stops every voice and rebuilds the voice array when the count differs. Allocates only when
  // the count grows beyond every count before it.
  void SetMaxVoices(int voices);
  // Voice counts are limited to this.
  static constexpr int kMaxVoices = 256;
  // 0, or -1 without an event callback, with a block length of 0, an offset outside the block,
  // or more distinct offsets than kMaxScheduledOffsets.
  int ScheduleEvents(int offset, void* events, int blockLength) noexcept;
  int ScheduledCount() const noexcept { return m_scheduledCount; }
  void SetEventCallback(EventCallback callback, void* user) noexcept {
    m_eventCallback = callback;
    m_eventUser = user;
  }
  bool HasEventCallback() const noexcept { return m_eventCallback != nullptr; }
  void SetHeldNotesBridge(HeldNotesBridge bridge, void* owner) noexcept {
    m_bridge = bridge;
    m_bridgeOwner = owner;
  }

  int CountKeys(int mask) const noexcept { return m_keys.CountKeys(mask); }
  const KeyTable& Keys() const noexcept { return m_keys; }
  int MonoMode() const noexcept { return m_monoMode; }
  void SetMonoMode(int mode) noexcept { m_monoMode = mode; }
  int SlotCount() const noexcept { return m_slotCount; }
  int VoiceCount() const noexcept { return m_slotCount - 1; }
  int ActiveCount() const noexcept { return m_activeCount; }
  VoiceSlot* const* Slots() const noexcept { return m_slots.data(); }
  const VoiceSlot* Slot(int i) const noexcept { return m_slots[std::size_t(i)]; }
  int ChannelCount() const noexcept { return m_channels; }
  float SampleRate() const noexcept { return m_rate; }
  bool Ready() const noexcept { return m_ready; }

 protected:
  friend void DecreaseActiveVoiceCount(VoiceSlot* slot, VoiceManager* manager);

  // Builds a slot with a new voice at index, starts it; 0, or -1 when no slot can be had.
  virtual int CreateVoice(int index, int note, int velocity) noexcept = 0;
  // Gives a slot (and its voice) back.
  virtual void DestroySlot(VoiceSlot* slot) noexcept = 0;
  // Prepares the voice of a slot for a render call.
  virtual void PrepareRender(VoiceSlot* slot, int blockLength, int chunkOffset) noexcept = 0;
  // Renders the active slots into one chunk of the block, adding them in slot order.
  virtual void RenderChunk(float* const* chunk, int blockLength, int chunkOffset, int length) noexcept = 0;
  // Called before the voice array is rebuilt for a larger count (not on the audio path of
  // the product, which never changes the count).
  virtual void GrowPools(int slotCount) = 0;
  // The content's per-block update (modulation sources and input analysis).
  virtual void AnalyseBlock(const float* const* inputs, int n) noexcept = 0;

  void Kill(VoiceSlot* slot) noexcept;
  void DestroyAllSlots() noexcept;
  void DeliverEvents(int begin, int end, bool scheduled) noexcept;
  void ClearSchedule() noexcept;

  KeyTable m_keys;
  bool m_ready = false;
  bool m_sustain = false;
  bool m_notesChanged = true;
  int m_monoMode = 0;
  float m_rate;
  int m_slotCount;
  int m_channels;
  int m_bend = 64;
  int m_activeCount = 0;
  std::vector<VoiceSlot*> m_slots;
  // Entries from here on have held no slot since the array was made: the passes that run per
  // chunk stop here.
  int m_slotsUsed = 0;
  ParSet* m_parSet;
  MessageQueue* m_messages;
  EventCallback m_eventCallback = nullptr;
  void* m_eventUser = nullptr;
  HeldNotesBridge m_bridge = nullptr;
  void* m_bridgeOwner = nullptr;
  std::int64_t m_noteCounter = 0;

  struct ScheduledEvent {
    int offset;
    EventCallback callback;
    void* events;
  };
  std::vector<ScheduledEvent> m_schedule;  // sorted by offset, capacity kMaxScheduledOffsets
  int m_scheduleSize = 0;
  int m_scheduledCount = 0;
  int m_deliveryCursor = 0;
};

class SynthVoiceManager final : public VoiceManager {
 public:
  // Builds and primes the waveform content from the cache folder (reading mode).
  SynthVoiceManager(float sampleRate, int voices, int channels, ParSet* parSet, const char* cacheFolder,
                    MessageQueue* messages, int maxBlock);
  ~SynthVoiceManager() override;

  void NotesChanged(bool flag) noexcept override;
  void NoteOff(int note) noexcept override;

  // Current frequencies (Hz) of the sounding voices whose key is down, in slot order, in the
  // first `held` entries. Returns the number of sounding voices.
  int CollectVoiceFrequencies(const float** list, int* held) noexcept;
  const int* HeldNotes() const noexcept { return m_heldNotes.data(); }
  int HeldNoteCount() const noexcept { return m_heldCount; }
  SynthContent& Content() noexcept { return *m_content; }
  SynthRandom& Random() noexcept { return m_random; }
  int PoolSize() const noexcept { return int(m_slotPool.size()); }

 protected:
  int CreateVoice(int index, int note, int velocity) noexcept override;
  void DestroySlot(VoiceSlot* slot) noexcept override;
  void PrepareRender(VoiceSlot* slot, int blockLength, int chunkOffset) noexcept override;
  void RenderChunk(float* const* chunk, int blockLength, int chunkOffset, int length) noexcept override;
  void GrowPools(int slotCount) override;
  void AnalyseBlock(const float* const* inputs, int n) noexcept override;

 private:
  std::unique_ptr<SynthContent> m_content;
  SynthRandom m_random;  // start phases of all voices of this manager
  SynthRandom m_placeholderRandom;
  std::vector<VoiceSlot> m_slotPool;
  std::vector<SynthVoice> m_voicePool;
  // Steps the envelope followers of the voices about to render in two halves side by side:
  // those marked among the first `active` entries of m_chunkSlots.
  void PrepareChunk(int blockLength, int chunkOffset, int length, int active) noexcept;

  std::vector<VoiceModulators*> m_chunkModulators;  // PrepareChunk's list, sized with the pool
  // RenderChunk's lists, sized with the pool: the active slots (by index, and whether each
  // renders in two halves) and the voices whose filters run together.
  struct ChunkSlot {
    int index = 0;
    bool split = false;
  };
  std::vector<ChunkSlot> m_chunkSlots;
  std::vector<SynthVoice*> m_together;
  std::vector<int> m_freeSlots;
  std::vector<int> m_heldNotes;
  int m_heldCount = 0;
  std::vector<float> m_frequencies;
  int m_frequencyCount = 0;
};

}  // namespace Qor::Synth
