#include "product/engines/synth/voice/SynthVoiceManager.h"

#include <algorithm>
#include <cstring>

#include "product/engines/synth/shared/SynthMath.h"

namespace Qor::Synth {

namespace {

int SlotCountFor(int voices) { return std::clamp(voices, 1, VoiceManager::kMaxVoices) + 1; }

}  // namespace

// ---- KeyTable ----

KeyTable::KeyTable() noexcept {
  for (int i = 0; i < 128; ++i) keys_[i].note = std::uint16_t(i);
}

void KeyTable::UpdateKey(int note, int velocity) noexcept {
  if (note < 0 || note > 127) return;
  KeyEntry& k = keys_[note];
  if (velocity != 0) {
    k.state = kKeyDown;
    k.velocity = std::uint16_t(velocity);
    k.stamp = ++order_;
  } else if (!sustain_) {
    k.state = kKeyUp;
    k.velocity = 0;
    k.stamp = 0;
  } else if (k.state == kKeyDown) {
    k.state = kKeyPedal;
  }
}

void KeyTable::AllKeysUp() noexcept {
  for (auto& k : keys_) {
    k.state = kKeyUp;
    k.velocity = 0;
    k.stamp = 0;
  }
}

void KeyTable::ReleasePedalKeys() noexcept {
  for (auto& k : keys_) {
    if (k.state == kKeyPedal) {
      k.state = kKeyUp;
      k.stamp = 0;
    }
  }
}

int KeyTable::CountKeys(int mask) const noexcept {
  int n = 0;
  for (const auto& k : keys_)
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

void VoiceSlot::Start(int newNote, int newVelocity) noexcept {
  if (newVelocity == 0) {
    gate = false;
    if (!sustained) {
      released = true;
      if (voice) voice->Release();
    }
    return;
  }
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
  const float b =
      value < 64 ? float(value - 64) * 2.0f * (1.0f / 128.0f) : float(value - 64) * 2.0f * (1.0f / 126.0f);
  if (voice) voice->SetPitchBend(b);
}

int VoiceSlot::Render(float* const* outputs, int count) noexcept {
  if (!active) return 0;
  if (frequency < 0.0f) return -1;
  if (velocity == 0) return count;
  return Finish(voice ? voice->Render(outputs, count) : 0, count);
}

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
  for (auto& s : manager->slots_)
    if (s == slot) s = nullptr;
  if (--manager->activeCount_ < 0) {
    manager->messages_->Post(QueuedMessage::kActiveCount);
    manager->activeCount_ = 0;
  }
  manager->NotesChanged(true);
  manager->DestroySlot(slot);
}

// ---- VoiceManager ----

VoiceManager::VoiceManager(float sampleRate, int voices, int channels, ParSet* parSet, MessageQueue* messages)
    : rate_(sampleRate),
      slotCount_(SlotCountFor(voices)),
      channels_(channels),
      parSet_(parSet),
      messages_(messages),
      schedule_(std::size_t(kMaxScheduledOffsets)) {
  parSet_->Retain();
}

VoiceManager::~VoiceManager() { parSet_->Release(); }

void VoiceManager::AllocateVoiceArray() {
  slots_.assign(std::size_t(slotCount_), nullptr);
  ready_ = true;
}

void VoiceManager::Kill(VoiceSlot* slot) noexcept {
  if (slot->voice) slot->voice->Kill();
  slot->killed = true;
}

void VoiceManager::DestroyAllSlots() noexcept {
  for (auto& s : slots_) {
    if (s) {
      VoiceSlot* slot = s;
      // A slot may sit at more than one index; every index is emptied before it goes back.
      for (auto& other : slots_)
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
  const int heldBefore = keys_.CountKeys(kKeyDown | kKeyPedal);
  keys_.UpdateKey(note, velocity);

  if (monoMode_ > 0) {
    if (!slots_[0]) {
      if (CreateVoice(0, note, velocity) == 0) ++activeCount_;
    } else {
      if (heldBefore == 0) slots_[0]->Reset();
      slots_[0]->Start(note, velocity);
    }
    NotesChanged(true);
    return;
  }

  if (activeCount_ >= slotCount_ - 1) {
    VoiceSlot* oldest = nullptr;
    std::int32_t oldestAge = -1;
    for (VoiceSlot* s : slots_) {
      if (!s || !s->active || s->stamp < 0) continue;
      const auto age = std::int32_t(std::uint32_t(std::uint64_t(noteCounter_ - s->stamp)));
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

  for (VoiceSlot* s : slots_)
    if (s && s->active && s->note == note && !s->killed) Kill(s);

  for (int i = 0; i < slotCount_; ++i) {
    if (slots_[std::size_t(i)]) continue;
    if (CreateVoice(i, note, velocity) == 0) {
      ++activeCount_;
      NotesChanged(true);
      return;
    }
  }
  messages_->Post(QueuedMessage::kNoSlot);
}

void VoiceManager::NoteOff(int note) noexcept {
  if (note > 127) return;
  keys_.UpdateKey(note, 0);
  const int held = keys_.CountKeys(kKeyDown | kKeyPedal);
  const int pedalOnly = keys_.CountKeys(kKeyPedal);
  if (monoMode_ > 0 && held > 0) {
    int latest = -1;
    std::uint32_t latestStamp = 0;
    for (int k = 0; k < 128; ++k) {
      const KeyEntry& e = keys_.Key(k);
      if (e.state == kKeyUp || e.stamp == 0) continue;
      if (e.stamp > latestStamp) {
        latestStamp = e.stamp;
        latest = k;
      }
    }
    if (latest >= 0 && pedalOnly == 0) {
      // Back to the most recent key still held, with the velocity it was pressed with.
      if (slots_[0]) slots_[0]->Start(keys_.Key(latest).note, keys_.Key(latest).velocity);
      NotesChanged(true);
      return;
    }
  }
  for (VoiceSlot* s : slots_) {
    if (!s || !s->active) continue;
    if (note >= 0 && s->note != note) continue;
    s->gate = false;
    if (!s->sustained) {
      s->released = true;
      if (s->voice) s->voice->Release();
    }
  }
  NotesChanged(true);
}

void VoiceManager::AllNotesOff() noexcept {
  for (VoiceSlot* s : slots_)
    if (s && !s->killed) Kill(s);
  keys_.AllKeysUp();
  NotesChanged(true);
}

void VoiceManager::SetPitchBend(int value) noexcept {
  bend_ = value;
  for (VoiceSlot* s : slots_)
    if (s) s->SetPitchBend(value);
}

void VoiceManager::SustainOn() noexcept {
  sustain_ = true;
  keys_.SetSustain(true);
  for (VoiceSlot* s : slots_)
    if (s) s->sustained = true;
  NotesChanged(true);
}

void VoiceManager::SustainOff() noexcept {
  sustain_ = false;
  keys_.SetSustain(false);
  keys_.ReleasePedalKeys();
  for (VoiceSlot* s : slots_) {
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
  if (voices == slotCount_ - 1) return;
  keys_.AllKeysUp();
  NotesChanged(true);
  DestroyAllSlots();
  activeCount_ = 0;
  // Storage first: if it cannot be had, the old count stays in force with every slot free.
  const int count = SlotCountFor(voices);
  GrowPools(count);
  slots_.assign(std::size_t(count), nullptr);
  slotCount_ = count;
}

int VoiceManager::ScheduleEvents(int offset, void* events, int blockLength) noexcept {
  if (!eventCallback_ || blockLength <= 0) return -1;
  if (offset < 0 || offset >= blockLength) return -1;
  ScheduledEvent* begin = schedule_.data();
  ScheduledEvent* end = begin + scheduleSize_;
  ScheduledEvent* at =
      std::lower_bound(begin, end, offset, [](const ScheduledEvent& e, int o) { return e.offset < o; });
  if (at != end && at->offset == offset) {
    // A later list for the same offset replaces the earlier one.
    at->callback = eventCallback_;
    at->events = events;
  } else {
    if (scheduleSize_ >= kMaxScheduledOffsets) return -1;
    const int index = int(at - begin);
    std::memmove(at + 1, at, sizeof(ScheduledEvent) * std::size_t(scheduleSize_ - index));
    *at = ScheduledEvent{offset, eventCallback_, events};
    ++scheduleSize_;
    if (index < deliveryCursor_) ++deliveryCursor_;
  }
  ++scheduledCount_;
  return 0;
}

void VoiceManager::ClearSchedule() noexcept {
  // Entries past the end of the block are dropped with the rest: their lists belong to a
  // block that is over.
  scheduleSize_ = 0;
  scheduledCount_ = 0;
  deliveryCursor_ = 0;
}

void VoiceManager::DeliverEvents(int begin, int end, bool scheduled) noexcept {
  if (!scheduled) {
    if (eventCallback_) eventCallback_(begin, nullptr, eventUser_);
    return;
  }
  while (deliveryCursor_ < scheduleSize_ && schedule_[std::size_t(deliveryCursor_)].offset < end) {
    const ScheduledEvent e = schedule_[std::size_t(deliveryCursor_)];
    ++deliveryCursor_;
    if (e.offset >= begin && e.callback) e.callback(e.offset, e.events, eventUser_);
  }
}

int VoiceManager::Render(const float* const* inputs, float* const* outputs, int n, float* gainTrack,
                         int eventBase, bool lastPart) noexcept {
  if (!ready_ || !outputs || !outputs[0] || (channels_ >= 2 && !outputs[1])) return -1;
  if (n <= 0) return n;
  AnalyseBlock(inputs, n);
  if (gainTrack) std::fill(gainTrack, gainTrack + n, 0.0f);
  const int channels = std::min(channels_, 2);
  for (int c = 0; c < channels; ++c) std::fill(outputs[c], outputs[c] + n, 0.0f);

  if (!eventCallback_) {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      VoiceSlot* s = slots_[i];
      if (!s || !s->active) continue;
      PrepareRender(s, n, 0);
      s->Render(outputs, n);
    }
  } else {
    if (eventBase == 0) deliveryCursor_ = 0;
    const bool scheduled = scheduledCount_ > 0;
    for (int c = 0; c < n; c += kChunk) {
      const int len = std::min(kChunk, n - c);
      DeliverEvents(eventBase + c, eventBase + c + len, scheduled);
      float* chunk[2] = {outputs[0] + c, channels >= 2 ? outputs[1] + c : nullptr};
      RenderChunk(chunk, n, c, len);
      if (gainTrack) {
        float x = 1.0f;
        if (monoMode_ != 0) {
          const VoiceSlot* oldest = nullptr;
          std::int64_t oldestAge = -1;
          for (const VoiceSlot* s : slots_) {
            if (!s || !s->active || s->stamp < 0) continue;
            const std::int64_t age = noteCounter_ - s->stamp;
            if (age > oldestAge) {
              oldestAge = age;
              oldest = s;
            }
          }
          if (oldest) x = float(oldest->velocity) / 127.0f;
        }
        if (keys_.CountKeys(kKeyDown | kKeyPedal) != 0) std::fill(gainTrack + c, gainTrack + c + len, x);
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
      content_(std::make_unique<SynthContent>(sampleRate, 1)),
      heldNotes_(256, 0) {
  content_->PrimeContent(cacheFolder, CacheMode::kReading);
  content_->Reserve(maxBlock);
  AllocateVoiceArray();
  GrowPools(slotCount_);
}

SynthVoiceManager::~SynthVoiceManager() { DestroyAllSlots(); }

void SynthVoiceManager::GrowPools(int slotCount) {
  const std::size_t n = std::size_t(slotCount);
  if (slotPool_.size() < n) {
    // Placeholders only: every voice is built anew from the current settings when it starts.
    voicePool_.reserve(n);
    while (voicePool_.size() < n)
      voicePool_.emplace_back(rate_, channels_, parSet_, content_.get(), &placeholderRandom_);
    slotPool_.resize(n);
    chunkModulators_.resize(n, nullptr);
    chunkSlots_.resize(n);
    together_.resize(n, nullptr);
    frequencies_.resize(n, 0.0f);
    freeSlots_.reserve(n);
    freeSlots_.clear();  // every slot is free here: the array was emptied first
    for (std::size_t i = n; i-- > 0;) freeSlots_.push_back(int(i));
  }
  slots_.reserve(n);
}

int SynthVoiceManager::CreateVoice(int index, int note, int velocity) noexcept {
  if (index < 0 || index >= slotCount_ || freeSlots_.empty()) return -1;
  const int p = freeSlots_.back();
  freeSlots_.pop_back();
  SynthVoice& voice = voicePool_[std::size_t(p)];
  voice = SynthVoice(rate_, channels_, parSet_, content_.get(), &random_);
  parSet_->Retain();
  VoiceSlot& slot = slotPool_[std::size_t(p)];
  slot = VoiceSlot{};
  slot.parSet = parSet_;
  parSet_->Retain();
  slot.sampleRate = rate_;
  slot.channels = channels_;
  slot.voice = &voice;
  slot.noteCounter = &noteCounter_;
  slot.poolIndex = p;
  slots_[std::size_t(index)] = &slot;

  slot.Reset();
  slot.onEnd = &DecreaseActiveVoiceCount;
  slot.endArgument = this;
  slot.Start(note, velocity);
  slot.SetPitchBend(bend_);
  if (sustain_) slot.sustained = true;
  return 0;
}

void SynthVoiceManager::DestroySlot(VoiceSlot* slot) noexcept {
  if (!slot || slot->poolIndex < 0) return;
  parSet_->Release();  // the voice's reference
  parSet_->Release();  // the slot's
  const int p = slot->poolIndex;
  *slot = VoiceSlot{};
  freeSlots_.push_back(p);
}

void SynthVoiceManager::PrepareRender(VoiceSlot* slot, int blockLength, int chunkOffset) noexcept {
  if (slot->poolIndex >= 0)
    voicePool_[std::size_t(slot->poolIndex)].SetRenderPosition(blockLength, chunkOffset);
}

void SynthVoiceManager::RenderChunk(float* const* chunk, int blockLength, int chunkOffset,
                                    int length) noexcept {
  // The active slots in slot order, found once for the passes below, each marked when its voice
  // renders this chunk in two halves (in runs, the chunk within one run).
  int active = 0;
  {
    VoiceSlot* const* slots = slots_.data();
    ChunkSlot* found = chunkSlots_.data();
    const std::size_t count = std::min(slots_.size(), chunkSlots_.size());
    const bool oneRun = length <= ModulationRun::kMaxSamples;
    for (std::size_t i = 0; i < count; ++i) {
      VoiceSlot* s = slots[i];
      if (!s || !s->active) continue;
      const bool split = oneRun && s->Renders() && s->poolIndex >= 0 &&
                         s->voice == &voicePool_[std::size_t(s->poolIndex)] &&
                         voicePool_[std::size_t(s->poolIndex)].RendersInRuns();
      found[active++] = {int(i), split};
    }
  }
  PrepareChunk(blockLength, chunkOffset, length, active);
  // Each voice renders up to its filter in slot order, the filters that can run side by side
  // do, then the voices finish and add their runs in slot order. Only a voice's own state
  // changes before it adds its run, so the result is the one of rendering them in turn.
  int together = 0;
  for (int a = 0; a < active; ++a) {
    const ChunkSlot& entry = chunkSlots_[std::size_t(a)];
    if (!entry.split) continue;
    VoiceSlot* s = slots_[std::size_t(entry.index)];
    SynthVoice& voice = voicePool_[std::size_t(s->poolIndex)];
    PrepareRender(s, blockLength, chunkOffset);
    if (voice.RenderFront(length)) together_[std::size_t(together++)] = &voice;
  }
  if (together > 0) SynthVoice::FilterTogether(together_.data(), together);
  for (int a = 0; a < active; ++a) {
    const ChunkSlot& entry = chunkSlots_[std::size_t(a)];
    VoiceSlot* s = slots_[std::size_t(entry.index)];
    if (!s || !s->active) continue;
    if (entry.split) {
      s->Finish(voicePool_[std::size_t(s->poolIndex)].RenderBack(chunk, length), length);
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
  for (int a = 0; a < active && count < int(chunkModulators_.size()); ++a) {
    const ChunkSlot& entry = chunkSlots_[std::size_t(a)];
    if (entry.split)
      chunkModulators_[std::size_t(count++)] =
          &voicePool_[std::size_t(slots_[std::size_t(entry.index)]->poolIndex)].Modulators();
  }
  if (count < 2) return;
  const bool wholeBlock = length == blockLength;
  VoiceModulators::PrepareFollowers(chunkModulators_.data(), count, *parSet_, *content_,
                                    wholeBlock ? 0 : chunkOffset, wholeBlock, length);
}

void SynthVoiceManager::AnalyseBlock(const float* const* inputs, int n) noexcept {
  // MonoLfo buffers that no modulator slot reads now are filled only if one is read later.
  unsigned fill = 0;
  for (int s = 0; s < 4; ++s)
    if (parSet_->slots[s].source == kSourceLfoMono) fill |= 1u << s;
  content_->AnalyseBlock(inputs, n, fill);
}

void SynthVoiceManager::NotesChanged(bool flag) noexcept {
  int count = 0;
  for (int k = 0; k < 128; ++k)
    if (keys_.Key(k).state != kKeyUp) heldNotes_[std::size_t(count++)] = k;
  heldCount_ = count;
  if (bridge_) bridge_(heldNotes_.data(), count, bridgeOwner_);
  notesChanged_ = flag;
}

void SynthVoiceManager::NoteOff(int note) noexcept {
  VoiceManager::NoteOff(note);
  NotesChanged(true);
}

int SynthVoiceManager::CollectVoiceFrequencies(const float** list, int* held) noexcept {
  int active = 0;
  for (const VoiceSlot* s : slots_)
    if (s && s->active) ++active;
  int written = 0;
  if (active != 0) {
    for (const VoiceSlot* s : slots_)
      if (s && s->active && s->gate && s->voice)
        frequencies_[std::size_t(written++)] = s->voice->GetFrequency();
    // Released voices are no targets: their places hold no frequency.
    for (int i = written; i < active; ++i) frequencies_[std::size_t(i)] = 0.0f;
  }
  frequencyCount_ = active;
  if (list) *list = frequencies_.data();
  if (held) *held = written;
  return active;
}

}  // namespace Qor::Synth
