/*
 * Passes quantisers between a worker and the audio thread through two atomic pointer slots, so the
 * audio side takes no lock. A failed exchange sets a request and wakes the worker, which prepares
 * one under the handover's mutex and fills the ready slot. A later exchange takes it and leaves
 * the old one in the retired slot for the worker to free. Set-up comes first: it gives the rate
 * and joins the worker. Meanwhile the key store gathers the notes, pedal and bend to replay.
 */
#include "product/filter/QuantiserHandover.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <semaphore>
#include <thread>
#include <vector>

#include "product/dsp/EventMessages.h"

namespace SOLVARAVOCODER {

// The one worker of the process: made when the first handover joins and ended (its thread
// joined) when the last one leaves, so that nothing of it outlives the instances. Each wake it
// serves every handover in turn.
class QuantiserWorker {
 public:
  static QuantiserWorker* Join(QuantiserHandover* handover) {
    std::lock_guard lock(s_mutex);
    if (s_worker == nullptr) s_worker = new QuantiserWorker;
    std::lock_guard clients(s_worker->m_mutex);
    s_worker->m_clients.push_back(handover);
    return s_worker;
  }

  // Taking the client lock waits out a running round, so the worker no longer touches the handover
  // once this returns. The inner scope drops that lock before the delete, which joins a thread
  // that may be waiting for it.
  static void Leave(QuantiserHandover* handover) {
    std::lock_guard lock(s_mutex);
    {
      std::lock_guard clients(s_worker->m_mutex);
      auto& list = s_worker->m_clients;
      list.erase(std::remove(list.begin(), list.end(), handover), list.end());
      if (!list.empty()) return;
    }
    delete s_worker;
    s_worker = nullptr;
  }

  // Audio thread too: never blocks.
  void Wake() noexcept { m_wake.release(); }

 private:
  QuantiserWorker() {
    m_thread = std::thread(&QuantiserWorker::Run, this);
    pthread_setname_np(m_thread.native_handle(), "vocoder-prepare");
  }
  ~QuantiserWorker() {
    m_stop.store(true);
    m_wake.release();
    m_thread.join();
  }

  void Run() {
    for (;;) {
      // The semaphore counts, so a wake that arrives during a round is kept and starts another.
      m_wake.acquire();
      if (m_stop.load()) return;
      std::lock_guard lock(m_mutex);
      for (QuantiserHandover* handover : m_clients) handover->Serve();
    }
  }

  static std::mutex s_mutex;  // the worker's making and ending
  static QuantiserWorker* s_worker;
  std::mutex m_mutex;  // the clients; held while serving them
  std::vector<QuantiserHandover*> m_clients;
  std::counting_semaphore<> m_wake{0};
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

std::mutex QuantiserWorker::s_mutex;
QuantiserWorker* QuantiserWorker::s_worker = nullptr;

QuantiserHandover::~QuantiserHandover() {
  if (m_worker != nullptr) QuantiserWorker::Leave(this);
  delete m_ready.exchange(nullptr);
  FreeRetired();
}

void QuantiserHandover::SetProcessing(const Qor::Core::ProcessingSpec& processing) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_processing = processing;
    // Clearing the request too lets the next failed Exchange ask again, now for the new set-up.
    m_wanted.store(false);
    delete m_ready.exchange(nullptr);
    FreeRetired();
  }
  if (m_worker == nullptr) m_worker = QuantiserWorker::Join(this);
}

std::unique_ptr<QuantiserHandover::Quantiser> QuantiserHandover::PrepareNow() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return PrepareLocked();
}

std::unique_ptr<QuantiserHandover::Quantiser> QuantiserHandover::PrepareLocked() const {
  auto quantiser = std::make_unique<Quantiser>();
  quantiser->Prepare(m_processing, quantiser->GetSettings());
  return quantiser;
}

bool QuantiserHandover::Exchange(std::unique_ptr<Quantiser>& current) noexcept {
  // The acquire pairs with the release in Serve, so the prepared contents are visible here.
  Quantiser* ready = m_ready.exchange(nullptr, std::memory_order_acq_rel);
  if (!ready) {
    // Only the call that turns the request on wakes the worker; later blocks just find it set.
    if (!m_wanted.exchange(true) && m_worker != nullptr) m_worker->Wake();
    return false;
  }
  // The filter takes one quantiser per set-up, so the slot is empty; the worker frees it.
  m_retired.store(current.release(), std::memory_order_release);
  current.reset(ready);
  m_worker->Wake();
  return true;
}

// Only polls: an Exchange must have asked before, and the quantiser found stays in its slot.
bool QuantiserHandover::WaitUntilReady(int milliseconds) const {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!m_ready.load()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::yield();
  }
  return true;
}

void QuantiserHandover::Serve() {
  FreeRetired();
  // Under the lock: a set-up either clears the request first or drops what this prepared.
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_wanted.load() || m_ready.load()) return;
  std::unique_ptr<Quantiser> prepared = PrepareLocked();
  // Cleared before the slot is filled: in the other order, a request made just after the new
  // quantiser was taken could be wiped out.
  m_wanted.store(false);
  m_ready.store(prepared.release(), std::memory_order_release);
}

// The exchange claims the pointer, so the worker and a set-up calling this at once cannot both
// delete it.
void QuantiserHandover::FreeRetired() { delete m_retired.exchange(nullptr); }

namespace {

// The key of a note event, or -1 outside MIDI's range.
int KeyOf(float note) noexcept {
  // 127.4 gives key 127, 127.5 rounds to 128 and gives -1; NaN fails both comparisons and gives -1
  // too.
  const float key = std::round(note);
  return key >= 0.0f && key < 128.0f ? int(key) : -1;
}

}  // namespace

void QuantiserKeys::Record(const Qor::Event::Msg& event) noexcept {
  using namespace Qor::Event;
  if (const auto* on = dynamic_cast<const NoteOn*>(&event)) {
    if (const int k = KeyOf(on->note); k >= 0) {
      // Zero means up, so the floor keeps a note-on of velocity 0 counted as down.
      m_velocity[std::size_t(k)] = std::max(on->velocity, 1e-6f);
      m_order[std::size_t(k)] = m_next++;
      m_sustained[std::size_t(k)] = false;
    }
  } else if (const auto* off = dynamic_cast<const NoteOff*>(&event)) {
    if (const int k = KeyOf(off->note); k >= 0) {
      // Under the pedal a released key keeps its velocity and is only marked; a key already up is
      // not marked.
      if (m_pedal && m_velocity[std::size_t(k)] > 0.0f)
        m_sustained[std::size_t(k)] = true;
      else
        m_velocity[std::size_t(k)] = 0.0f;
    }
  } else if (const auto* bend = dynamic_cast<const PitchBend*>(&event)) {
    m_bend = bend->semitones;
  } else if (event.type == kSustainPedalOn) {
    m_pedal = true;
  } else if (event.type == kSustainPedalOff) {
    m_pedal = false;
    for (std::size_t k = 0; k < kKeys; ++k)
      if (m_sustained[k]) m_velocity[k] = 0.0f, m_sustained[k] = false;
  } else if (event.type == kKillAllVoices) {
    m_velocity.fill(0.0f);
    m_sustained.fill(false);
  }
}

void QuantiserKeys::Replay(Qor::Core::Processor& quantiser, std::int64_t blockLength) noexcept {
  using namespace Qor::Event;
  // Bend and pedal go first: the pedal must be down before the note-offs below, or the sustained
  // keys would end at once.
  PitchBend bend(0.0f, blockLength, m_bend);
  quantiser.HandleEvent(bend);
  if (m_pedal) {
    SustainPedalOn pedal(0.0f, blockLength);
    quantiser.HandleEvent(pedal);
  }
  for (;;) {
    std::size_t first = kKeys;
    // Picks the lowest order number left: 60, 64, then 60 struck again leaves 64 with 2 and 60
    // with 3, so 64 is sent first.
    for (std::size_t k = 0; k < kKeys; ++k)
      if (m_velocity[k] > 0.0f && (first == kKeys || m_order[k] < m_order[first])) first = k;
    if (first == kKeys) break;
    NoteOn on(0.0f, blockLength, float(first), m_velocity[first]);
    quantiser.HandleEvent(on);
    if (m_sustained[first]) {
      NoteOff off(0.0f, blockLength, float(first));
      quantiser.HandleEvent(off);
    }
    m_velocity[first] = 0.0f;
  }
  m_sustained.fill(false);
}

}  // namespace SOLVARAVOCODER
