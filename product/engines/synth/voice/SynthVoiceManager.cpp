/*
 * Turns note, pedal and bend messages into sounding voices and mixes those voices into the output
 * block. NoteOn and NoteOff update the key table first, then start, steal or release slots, and
 * NotesChanged reads that table to report the held notes. Slots are borrowed from a pool and
 * entered in m_slots; a voice that produces fewer samples than asked ends its slot through Finish,
 * which calls DecreaseActiveVoiceCount and so returns it. With an event callback set, rendering
 * runs in chunks and events are delivered before each one, so notes can start and end between
 * chunks of a block. The base class makes the note decisions, while the derived class owns the
 * pools, the content and the split rendering.
 */
#include "product/engines/synth/voice/SynthVoiceManager.h"

#include <algorithm>
#include <cstring>

#include "product/engines/synth/shared/SynthMath.h"

namespace Qor::Synth {

namespace {

// Gives one array entry more than the clamped voice count: 16 voices give 17 entries, 0 gives 2
// and 1000 gives 257. VoiceCount and the stealing test in NoteOn subtract the extra entry again,
// so keep them in step with this.
int SlotCountFor(int voices) { return std::clamp(voices, 1, VoiceManager::kMaxVoices) + 1; }

}  // namespace

// ---- KeyTable ----

KeyTable::KeyTable() noexcept {
  for (int i = 0; i < 128; ++i) m_keys[i].note = std::uint16_t(i);
}

// A key lifted while the pedal is down keeps its velocity and stamp and moves to kKeyPedal, so it
// still counts as held. The order counter starts at 1 and is raised before use, so the first stamp
// is 2 and 0 can stand for no press.
void KeyTable::UpdateKey(int note, int velocity) noexcept {
  if (note < 0 || note > 127) return;
  KeyEntry& k = m_keys[note];
  if (velocity != 0) {
    k.state = kKeyDown;
    k.velocity = std::uint16_t(velocity);
    k.stamp = ++m_order;
  } else if (!m_sustain) {
    k.state = kKeyUp;
    k.velocity = 0;
    k.stamp = 0;
  } else if (k.state == kKeyDown) {
    k.state = kKeyPedal;
  }
}

void KeyTable::AllKeysUp() noexcept {
  for (auto& k : m_keys) {
    k.state = kKeyUp;
    k.velocity = 0;
    k.stamp = 0;
  }
}

// Keys that are physically down are left alone, so lifting the pedal under a held chord keeps the
// chord in the table.
void KeyTable::ReleasePedalKeys() noexcept {
  for (auto& k : m_keys) {
    if (k.state == kKeyPedal) {
      k.state = kKeyUp;
      k.stamp = 0;
    }
  }
}

// The states are single bits, so a mask can combine them: kKeyDown | kKeyPedal is 6 and counts the
// keys in either state.
int KeyTable::CountKeys(int mask) const noexcept {
  int n = 0;
  for (const auto& k : m_keys)
    if (k.state & mask) ++n;
  return n;
}

// ---- VoiceSlot ----

void VoiceSlot::Reset() noexcept {
  gate = active = sustained = released = killed = false;
  frequency = -1.0f;
  velocity = 0;
  note = firstNote = -1;
  bend = 64;
  stamp = -1;
  if (voice) voice->Reset();
  initialised = true;
}

// Needs noteCounter to be set for any velocity other than 0. Without a Reset before it, the call
// keeps firstNote and the flags of the running note, which is how mono mode moves from note to
// note.
void VoiceSlot::Start(int newNote, int newVelocity) noexcept {
  if (newVelocity == 0) {
    gate = false;
    if (!sustained) {
      released = true;
      if (voice) voice->Release();
    }
    return;
  }
  // The stamp is taken before the counter moves, so the first note gets 0 and -1 remains free to
  // mean that no note has started. Lower stamps are older, which the searches for the oldest voice
  // rely on.
  stamp = *noteCounter;
  ++*noteCounter;
  if (firstNote == -1) firstNote = newNote;
  note = newNote;
  velocity = newVelocity < 0 ? 0 : newVelocity;
  // Tuning is applied inside the voice, through the oscillator ratios.
  frequency = NoteToFrequency(newNote, 440.0f);
  if (voice) voice->Start(frequency, float(velocity) * (1.0f / 127.0f));
  gate = true;
  active = true;
}

void VoiceSlot::SetPitchBend(int value) noexcept {
  bend = value;
  // The two halves are scaled separately because 64 is not the middle of 0..127: 0 gives -64 * 2 /
  // 128 = -1, 64 gives 0, and 127 gives 63 * 2 / 126 = 1.
  const float b =
      value < 64 ? float(value - 64) * 2.0f * (1.0f / 128.0f) : float(value - 64) * 2.0f * (1.0f / 126.0f);
  if (voice) voice->SetPitchBend(b);
}

// The order of the tests matches Renders(), which RenderChunk uses to pick voices for split
// rendering; change both together. A slot with velocity 0 answers count without asking its voice,
// so it stays active.
int VoiceSlot::Render(float* const* outputs, int count) noexcept {
  if (!active) return 0;
  if (frequency < 0.0f) return -1;
  if (velocity == 0) return count;
  return Finish(voice ? voice->Render(outputs, count) : 0, count);
}

// Producing even one sample less than asked ends the slot. The callback hands the slot back to the
// pool and resets it, so nothing may read its members after onEnd returns.
int VoiceSlot::Finish(int produced, int count) noexcept {
  if (produced < count) {
    active = false;
    if (onEnd) onEnd(this, endArgument);
    return 0;
  }
  return count;
}

void DecreaseActiveVoiceCount(VoiceSlot* slot, VoiceManager* manager) {
  if (!slot || !manager) return;
  // The array entries are emptied before DestroySlot, because the pool may hand the same slot to
  // the next note and an old entry would then point at that note.
  for (auto& s : manager->m_slots)
    if (s == slot) s = nullptr;
  // A count that falls below 0 is reported and put back to 0, so that the comparison in NoteOn
  // keeps working with a valid number.
  if (--manager->m_activeCount < 0) {
    manager->m_messages->Post(QueuedMessage::kActiveCount);
    manager->m_activeCount = 0;
  }
  manager->NotesChanged(true);
  manager->DestroySlot(slot);
}

// ---- VoiceManager ----

VoiceManager::VoiceManager(float sampleRate, int voices, int channels, ParSet* parSet, MessageQueue* messages)
    : m_rate(sampleRate),
      m_slotCount(SlotCountFor(voices)),
      m_channels(channels),
      m_parSet(parSet),
      m_messages(messages),
      m_schedule(std::size_t(kMaxScheduledOffsets)) {
  // This reference is the manager's own; each slot adds two more in CreateVoice. The destructor
  // gives it back after the derived class has destroyed its slots.
  m_parSet->Retain();
}

VoiceManager::~VoiceManager() { m_parSet->Release(); }

void VoiceManager::AllocateVoiceArray() {
  m_slots.assign(std::size_t(m_slotCount), nullptr);
  m_slotsUsed = 0;
  m_ready = true;
}

// The slot stays active and keeps its array entry and its place in m_activeCount until its voice
// stops producing full chunks. The flag keeps callers from killing it a second time.
void VoiceManager::Kill(VoiceSlot* slot) noexcept {
  if (slot->voice) slot->voice->Kill();
  slot->killed = true;
}

// Does not touch m_activeCount, so a caller that goes on using the manager has to set it to 0, as
// SetMaxVoices does.
void VoiceManager::DestroyAllSlots() noexcept {
  for (auto& s : m_slots) {
    if (s) {
      // The pointer is copied because s refers to the array entry itself, which the inner loop
      // sets to null before DestroySlot needs it.
      VoiceSlot* slot = s;
      // A slot may sit at more than one index; every index is emptied before it goes back.
      for (auto& other : m_slots)
        if (other == slot) other = nullptr;
      DestroySlot(slot);
    }
  }
}

void VoiceManager::NoteOn(int note, int velocity) noexcept {
  // Keys outside the table are not notes; a negative velocity is a key going up.
  if (note < 0 || note > 127) return;
  if (velocity <= 0) {
    NoteOff(note);
    return;
  }
  if (velocity > 127) velocity = 127;
  // Counted before UpdateKey, which would include the new key. In mono mode, 0 means that a new
  // phrase begins.
  const int heldBefore = m_keys.CountKeys(kKeyDown | kKeyPedal);
  m_keys.UpdateKey(note, velocity);

  if (m_monoMode > 0) {
    if (!m_slots[0]) {
      if (CreateVoice(0, note, velocity) == 0) ++m_activeCount;
    } else {
      // A first key resets the voice, while a key pressed with others still held goes straight to
      // Start and plays legato. The slot stays in entry 0 either way, so the active count does not
      // change.
      if (heldBefore == 0) m_slots[0]->Reset();
      m_slots[0]->Start(note, velocity);
    }
    NotesChanged(true);
    return;
  }

  // At the voice limit the oldest slot is restarted in place, with no change to the active count
  // or the pool. With the counter at 10 and stamps 3 and 7, the ages are 7 and 3, so the slot with
  // stamp 3 is taken.
  if (m_activeCount >= m_slotCount - 1) {
    VoiceSlot* oldest = nullptr;
    std::int32_t oldestAge = -1;
    for (VoiceSlot* s : m_slots) {
      if (!s || !s->active || s->stamp < 0) continue;
      const auto age = std::int32_t(std::uint32_t(std::uint64_t(m_noteCounter - s->stamp)));
      if (age < 0) continue;
      if (age > oldestAge) {
        oldestAge = age;
        oldest = s;
      }
    }
    if (oldest) {
      oldest->Reset();
      oldest->Start(note, velocity);
      NotesChanged(true);
      return;
    }
  }

  // A repeated note gets a new slot while its earlier voice is killed. The old slot still occupies
  // its entry until rendering ends it, so the new one goes to another index.
  for (VoiceSlot* s : m_slots)
    if (s && s->active && s->note == note && !s->killed) Kill(s);

  for (int i = 0; i < m_slotCount; ++i) {
    if (m_slots[std::size_t(i)]) continue;
    if (CreateVoice(i, note, velocity) == 0) {
      ++m_activeCount;
      NotesChanged(true);
      return;
    }
  }
  // Reached when no entry is empty or CreateVoice failed for each empty one.
  m_messages->Post(QueuedMessage::kNoSlot);
}

// A negative note leaves the key table alone, and in the loop at the end it matches every active
// slot, so it releases all of them.
void VoiceManager::NoteOff(int note) noexcept {
  if (note > 127) return;
  m_keys.UpdateKey(note, 0);
  const int held = m_keys.CountKeys(kKeyDown | kKeyPedal);
  const int pedalOnly = m_keys.CountKeys(kKeyPedal);
  // Mono mode with keys remaining: the highest stamp marks the last key pressed. If 60 and then 64
  // are pressed and 64 is lifted, the voice returns to 60. While any key is held by the pedal
  // alone, this return is skipped and the normal release below runs.
  if (m_monoMode > 0 && held > 0) {
    int latest = -1;
    std::uint32_t latestStamp = 0;
    for (int k = 0; k < 128; ++k) {
      const KeyEntry& e = m_keys.Key(k);
      if (e.state == kKeyUp || e.stamp == 0) continue;
      if (e.stamp > latestStamp) {
        latestStamp = e.stamp;
        latest = k;
      }
    }
    if (latest >= 0 && pedalOnly == 0) {
      // Back to the most recent key still held, with the velocity it was pressed with.
      if (m_slots[0]) m_slots[0]->Start(m_keys.Key(latest).note, m_keys.Key(latest).velocity);
      NotesChanged(true);
      return;
    }
  }
  for (VoiceSlot* s : m_slots) {
    if (!s || !s->active) continue;
    if (note >= 0 && s->note != note) continue;
    s->gate = false;
    // With the pedal down just the gate closes; SustainOff later releases the slots whose gate is
    // closed.
    if (!s->sustained) {
      s->released = true;
      if (s->voice) s->voice->Release();
    }
  }
  NotesChanged(true);
}

void VoiceManager::AllNotesOff() noexcept {
  for (VoiceSlot* s : m_slots)
    if (s && !s->killed) Kill(s);
  // The table is cleared before NotesChanged reads it, so the report that follows is an empty
  // list.
  m_keys.AllKeysUp();
  NotesChanged(true);
}

void VoiceManager::SetPitchBend(int value) noexcept {
  // Kept for voices that start later: CreateVoice applies it to each new slot.
  m_bend = value;
  for (VoiceSlot* s : m_slots)
    if (s) s->SetPitchBend(value);
}

// The pedal is recorded in three places: the key table decides which notes count as held, the
// slots decide whether a lifted key releases its voice, and m_sustain marks slots created while
// the pedal is down.
void VoiceManager::SustainOn() noexcept {
  m_sustain = true;
  m_keys.SetSustain(true);
  for (VoiceSlot* s : m_slots)
    if (s) s->sustained = true;
  NotesChanged(true);
}

void VoiceManager::SustainOff() noexcept {
  m_sustain = false;
  m_keys.SetSustain(false);
  m_keys.ReleasePedalKeys();
  for (VoiceSlot* s : m_slots) {
    if (!s) continue;
    s->sustained = false;
    if (!s->gate) {
      s->released = true;
      if (s->voice) s->voice->Release();
    }
  }
  NotesChanged(true);
}

void VoiceManager::SetMaxVoices(int voices) {
  if (voices == m_slotCount - 1) return;
  m_keys.AllKeysUp();
  NotesChanged(true);
  // All slots must be back before GrowPools runs, since resizing the pools can move the slots and
  // voices that array entries point to, and it rebuilds the free list as if nothing were in use.
  DestroyAllSlots();
  m_activeCount = 0;
  // Storage first: if it cannot be had, the old count stays in force with every slot free.
  const int count = SlotCountFor(voices);
  GrowPools(count);
  m_slots.assign(std::size_t(count), nullptr);
  m_slotsUsed = 0;
  m_slotCount = count;
}

int VoiceManager::ScheduleEvents(int offset, void* events, int blockLength) noexcept {
  if (!m_eventCallback || blockLength <= 0) return -1;
  if (offset < 0 || offset >= blockLength) return -1;
  ScheduledEvent* begin = m_schedule.data();
  ScheduledEvent* end = begin + m_scheduleSize;
  // Finds the first entry at or after the offset, which is either the one to replace or the place
  // where inserting keeps the list sorted. DeliverEvents depends on that order.
  ScheduledEvent* at =
      std::lower_bound(begin, end, offset, [](const ScheduledEvent& e, int o) { return e.offset < o; });
  if (at != end && at->offset == offset) {
    // A later list for the same offset replaces the earlier one.
    at->callback = m_eventCallback;
    at->events = events;
  } else {
    // Checked before the move below, which needs room for one more entry at the end.
    if (m_scheduleSize >= kMaxScheduledOffsets) return -1;
    const int index = int(at - begin);
    std::memmove(at + 1, at, sizeof(ScheduledEvent) * std::size_t(m_scheduleSize - index));
    *at = ScheduledEvent{offset, m_eventCallback, events};
    ++m_scheduleSize;
    // An insertion before the cursor shifts the entries already delivered up by one. With the
    // cursor at 2 and an insertion at index 1, the cursor becomes 3, so the entry delivered last
    // is not delivered again.
    if (index < m_deliveryCursor) ++m_deliveryCursor;
  }
  // Counts calls, including replacements, so it can exceed m_scheduleSize. Render just tests
  // whether it is above 0.
  ++m_scheduledCount;
  return 0;
}

void VoiceManager::ClearSchedule() noexcept {
  // Entries past the end of the block are dropped with the rest: their lists belong to a
  // block that is over.
  m_scheduleSize = 0;
  m_scheduledCount = 0;
  m_deliveryCursor = 0;
}

void VoiceManager::DeliverEvents(int begin, int end, bool scheduled) noexcept {
  // With nothing scheduled the callback still runs once per chunk, with a null list and the
  // chunk's first offset.
  if (!scheduled) {
    if (m_eventCallback) m_eventCallback(begin, nullptr, m_eventUser);
    return;
  }
  while (m_deliveryCursor < m_scheduleSize && m_schedule[std::size_t(m_deliveryCursor)].offset < end) {
    // The entry is copied and the cursor advanced before the call, because the callback may
    // schedule further events and so move the entries of the list.
    const ScheduledEvent e = m_schedule[std::size_t(m_deliveryCursor)];
    ++m_deliveryCursor;
    // Entries before the range are passed over without a call, yet the cursor still moves beyond
    // them.
    if (e.offset >= begin && e.callback) e.callback(e.offset, e.events, m_eventUser);
  }
}

int VoiceManager::Render(const float* const* inputs, float* const* outputs, int n, float* gainTrack,
                         int eventBase, bool lastPart) noexcept {
  if (!m_ready || !outputs || !outputs[0] || (m_channels >= 2 && !outputs[1])) return -1;
  if (n <= 0) return n;
  // The inputs are analysed before the outputs are cleared; if a caller passes the same buffers
  // for both, clearing first would erase the input.
  AnalyseBlock(inputs, n);
  if (gainTrack) std::fill(gainTrack, gainTrack + n, 0.0f);
  const int channels = std::min(m_channels, 2);
  // Voices add their samples to the output, so it has to start at 0.
  for (int c = 0; c < channels; ++c) std::fill(outputs[c], outputs[c] + n, 0.0f);

  // Without a callback nothing can change between chunks, so each voice renders the whole block at
  // once, and gainTrack stays at 0.
  if (!m_eventCallback) {
    for (int i = 0; i < m_slotsUsed; ++i) {
      VoiceSlot* s = m_slots[std::size_t(i)];
      if (!s || !s->active) continue;
      PrepareRender(s, n, 0);
      s->Render(outputs, n);
    }
  } else {
    // Only the first part of a host block rewinds the cursor; later parts go on from where the
    // previous one stopped.
    if (eventBase == 0) m_deliveryCursor = 0;
    const bool scheduled = m_scheduledCount > 0;
    for (int c = 0; c < n; c += kChunk) {
      const int len = std::min(kChunk, n - c);
      // Offsets in the schedule count from the start of the host block, hence eventBase. Events
      // come before the chunk that contains them: one at offset 40 is delivered before samples 32
      // to 63 are rendered, so its effect starts at a chunk boundary.
      DeliverEvents(eventBase + c, eventBase + c + len, scheduled);
      float* chunk[2] = {outputs[0] + c, channels >= 2 ? outputs[1] + c : nullptr};
      RenderChunk(chunk, n, c, len);
      if (gainTrack) {
        // The value is 1 in polyphonic mode and the oldest active voice's velocity in mono mode,
        // for example 64 / 127, about 0.504. It is written only while a key is down or held by the
        // pedal; otherwise the chunk keeps its 0.
        float x = 1.0f;
        if (m_monoMode != 0) {
          const VoiceSlot* oldest = nullptr;
          std::int64_t oldestAge = -1;
          for (const VoiceSlot* s : m_slots) {
            if (!s || !s->active || s->stamp < 0) continue;
            const std::int64_t age = m_noteCounter - s->stamp;
            if (age > oldestAge) {
              oldestAge = age;
              oldest = s;
            }
          }
          if (oldest) x = float(oldest->velocity) / 127.0f;
        }
        if (m_keys.CountKeys(kKeyDown | kKeyPedal) != 0) std::fill(gainTrack + c, gainTrack + c + len, x);
      }
    }
  }
  if (lastPart) ClearSchedule();
  return n;
}

// ---- SynthVoiceManager ----

SynthVoiceManager::SynthVoiceManager(float sampleRate, int voices, int channels, ParSet* parSet,
                                     const char* cacheFolder, MessageQueue* messages, int maxBlock)
    : VoiceManager(sampleRate, voices, channels, parSet, messages),
      m_content(std::make_unique<SynthContent>(sampleRate, 1, false)),
      m_heldNotes(256, 0) {
  m_content->PrimeSharedContent(cacheFolder);
  m_content->Reserve(maxBlock);
  // Both calls belong here and not in the base constructor: GrowPools is virtual and builds voices
  // that point to m_content, which exists only once this class's members are constructed.
  AllocateVoiceArray();
  GrowPools(m_slotCount);
}

// The slots go back here, while the pools and the DestroySlot override still exist. By the time
// the base destructor runs, both are gone.
SynthVoiceManager::~SynthVoiceManager() { DestroyAllSlots(); }

// The pools grow but do not shrink. Call it with no slot in use: slots hold pointers into the
// voice pool, and m_slots points into the slot pool.
void SynthVoiceManager::GrowPools(int slotCount) {
  const std::size_t n = std::size_t(slotCount);
  if (m_slotPool.size() < n) {
    // Placeholders only: every voice is built anew from the current settings when it starts.
    m_voicePool.reserve(n);
    while (m_voicePool.size() < n)
      m_voicePool.emplace_back(m_rate, m_channels, m_parSet, m_content.get(), &m_placeholderRandom);
    m_slotPool.resize(n);
    m_chunkModulators.resize(n, nullptr);
    m_chunkSlots.resize(n);
    m_together.resize(n, nullptr);
    m_frequencies.resize(n, 0.0f);
    m_freeSlots.reserve(n);
    m_freeSlots.clear();  // every slot is free here: the array was emptied first
    // Filled from the highest index down, because CreateVoice takes from the back: for n = 3 the
    // list is 2, 1, 0 and slot 0 is used first.
    for (std::size_t i = n; i-- > 0;) m_freeSlots.push_back(int(i));
  }
  // Reserved here so that the later assign in SetMaxVoices needs no new storage.
  m_slots.reserve(n);
}

// The same pool index serves the slot and its voice. The two Retain calls, one for each, are
// matched by the two Release calls in DestroySlot.
int SynthVoiceManager::CreateVoice(int index, int note, int velocity) noexcept {
  if (index < 0 || index >= m_slotCount || m_freeSlots.empty()) return -1;
  const int p = m_freeSlots.back();
  m_freeSlots.pop_back();
  SynthVoice& voice = m_voicePool[std::size_t(p)];
  voice = SynthVoice(m_rate, m_channels, m_parSet, m_content.get(), &m_random);
  m_parSet->Retain();
  VoiceSlot& slot = m_slotPool[std::size_t(p)];
  slot = VoiceSlot{};
  slot.parSet = m_parSet;
  m_parSet->Retain();
  slot.sampleRate = m_rate;
  slot.channels = m_channels;
  slot.voice = &voice;
  slot.noteCounter = &m_noteCounter;
  slot.poolIndex = p;
  m_slots[std::size_t(index)] = &slot;
  m_slotsUsed = std::max(m_slotsUsed, index + 1);

  // Reset puts the bend at 64 and clears the sustain flag, so the current bend and pedal state
  // have to be applied after it.
  slot.Reset();
  slot.onEnd = &DecreaseActiveVoiceCount;
  slot.endArgument = this;
  slot.Start(note, velocity);
  slot.SetPitchBend(m_bend);
  if (m_sustain) slot.sustained = true;
  return 0;
}

void SynthVoiceManager::DestroySlot(VoiceSlot* slot) noexcept {
  // A returned slot has poolIndex -1, so a second call does nothing and the index cannot enter the
  // free list twice.
  if (!slot || slot->poolIndex < 0) return;
  m_parSet->Release();  // the voice's reference
  m_parSet->Release();  // the slot's
  // Read before the slot is overwritten, which sets its poolIndex to -1.
  const int p = slot->poolIndex;
  *slot = VoiceSlot{};
  m_freeSlots.push_back(p);
}

void SynthVoiceManager::PrepareRender(VoiceSlot* slot, int blockLength, int chunkOffset) noexcept {
  if (slot->poolIndex >= 0)
    m_voicePool[std::size_t(slot->poolIndex)].SetRenderPosition(blockLength, chunkOffset);
}

void SynthVoiceManager::RenderChunk(float* const* chunk, int blockLength, int chunkOffset,
                                    int length) noexcept {
  // The active slots in slot order, found once for the passes below, each marked when its voice
  // renders this chunk in two halves (in runs, the chunk within one run).
  int active = 0;
  {
    VoiceSlot* const* slots = m_slots.data();
    ChunkSlot* found = m_chunkSlots.data();
    const std::size_t count = std::min(std::size_t(m_slotsUsed), m_chunkSlots.size());
    const bool oneRun = length <= ModulationRun::kMaxSamples;
    for (std::size_t i = 0; i < count; ++i) {
      VoiceSlot* s = slots[i];
      if (!s || !s->active) continue;
      // Split rendering bypasses VoiceSlot::Render, so Renders() has to rule out the cases that
      // Render answers without its voice. The remaining tests make sure that the voice is the
      // pool's own and can render in runs.
      const bool split = oneRun && s->Renders() && s->poolIndex >= 0 &&
                         s->voice == &m_voicePool[std::size_t(s->poolIndex)] &&
                         m_voicePool[std::size_t(s->poolIndex)].RendersInRuns();
      found[active++] = {int(i), split};
    }
  }
  PrepareChunk(blockLength, chunkOffset, length, active);
  // Each voice renders up to its filter in slot order, the filters that can run side by side
  // do, then the voices finish and add their runs in slot order. Only a voice's own state
  // changes before it adds its run, so the result is the one of rendering them in turn.
  int together = 0;
  for (int a = 0; a < active; ++a) {
    const ChunkSlot& entry = m_chunkSlots[std::size_t(a)];
    if (!entry.split) continue;
    VoiceSlot* s = m_slots[std::size_t(entry.index)];
    SynthVoice& voice = m_voicePool[std::size_t(s->poolIndex)];
    PrepareRender(s, blockLength, chunkOffset);
    // A voice that returns false is left out of the shared filter pass but still gets its
    // RenderBack call below.
    if (voice.RenderFront(length)) m_together[std::size_t(together++)] = &voice;
  }
  if (together > 0) SynthVoice::FilterTogether(m_together.data(), together);
  for (int a = 0; a < active; ++a) {
    const ChunkSlot& entry = m_chunkSlots[std::size_t(a)];
    // Read from the array again and tested, because a voice that ends in this loop has its entries
    // set to null.
    VoiceSlot* s = m_slots[std::size_t(entry.index)];
    if (!s || !s->active) continue;
    if (entry.split) {
      // Finish is called directly since the voice has already rendered; it ends the slot just as
      // Render would.
      s->Finish(m_voicePool[std::size_t(s->poolIndex)].RenderBack(chunk, length), length);
    } else {
      PrepareRender(s, blockLength, chunkOffset);
      s->Render(chunk, length);
    }
  }
}

void SynthVoiceManager::PrepareChunk(int blockLength, int chunkOffset, int length, int active) noexcept {
  // The envelope followers of the voices about to render step side by side; each voice then
  // takes its values (or steps its follower itself if anything differs by then).
  int count = 0;
  for (int a = 0; a < active && count < int(m_chunkModulators.size()); ++a) {
    const ChunkSlot& entry = m_chunkSlots[std::size_t(a)];
    if (entry.split)
      m_chunkModulators[std::size_t(count++)] =
          &m_voicePool[std::size_t(m_slots[std::size_t(entry.index)]->poolIndex)].Modulators();
  }
  // With fewer than two voices there is nothing to step side by side, and the voice steps its own
  // follower.
  if (count < 2) return;
  const bool wholeBlock = length == blockLength;
  VoiceModulators::PrepareFollowers(m_chunkModulators.data(), count, *m_parSet, *m_content,
                                    wholeBlock ? 0 : chunkOffset, wholeBlock, length);
}

void SynthVoiceManager::AnalyseBlock(const float* const* inputs, int n) noexcept {
  // MonoLfo buffers that no modulator slot reads now are filled only if one is read later.
  // The input analysis only while a slot follows one of its tracks.
  unsigned fill = 0;
  bool tracksRead = false;
  for (int s = 0; s < 4; ++s) {
    const int source = m_parSet->slots[s].source;
    // One bit per modulator slot: if slots 0 and 2 read the mono LFO, fill is 1 + 4 = 5.
    if (source == kSourceLfoMono) fill |= 1u << s;
    tracksRead = tracksRead || source == kSourceZeroCrossing || source == kSourceEnvelopeFollower;
  }
  m_content->AnalyseBlock(inputs, n, fill, tracksRead);
}

// Keys held by the pedal are listed too. The scan goes upward through 128 keys, so the list is
// ascending and fits the 256 entries of m_heldNotes. Update the key table before calling this.
void SynthVoiceManager::NotesChanged(bool flag) noexcept {
  int count = 0;
  for (int k = 0; k < 128; ++k)
    if (m_keys.Key(k).state != kKeyUp) m_heldNotes[std::size_t(count++)] = k;
  m_heldCount = count;
  if (m_bridge) m_bridge(m_heldNotes.data(), count, m_bridgeOwner);
  m_notesChanged = flag;
}

void SynthVoiceManager::NoteOff(int note) noexcept {
  VoiceManager::NoteOff(note);
  NotesChanged(true);
}

// Sounding voices with an open gate come first and the rest of the active count is filled with 0.
// With three active voices and the middle one released, the list is f0, f2, 0, held is 2 and the
// result is 3. With no active voice the list is not rewritten, so callers must go by the counts.
int SynthVoiceManager::CollectVoiceFrequencies(const float** list, int* held) noexcept {
  const VoiceSlot* const* slots = m_slots.data();
  int active = 0;
  for (int i = 0; i < m_slotsUsed; ++i)
    if (slots[i] && slots[i]->active) ++active;
  int written = 0;
  if (active != 0) {
    for (int i = 0; i < m_slotsUsed; ++i)
      if (const VoiceSlot* s = slots[i]; s && s->active && s->gate && s->voice)
        m_frequencies[std::size_t(written++)] = s->voice->GetFrequency();
    // Released voices are no targets: their places hold no frequency.
    for (int i = written; i < active; ++i) m_frequencies[std::size_t(i)] = 0.0f;
  }
  m_frequencyCount = active;
  if (list) *list = m_frequencies.data();
  if (held) *held = written;
  return active;
}

}  // namespace Qor::Synth
