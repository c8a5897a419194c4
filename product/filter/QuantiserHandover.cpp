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

// The one worker of the process. It runs while at least one handover has joined; each wake it
// serves every handover in turn. A thread told to stop passes its last wake on, so that a wake
// meant for a worker started meanwhile is not lost.
class QuantiserWorker {
 public:
  static QuantiserWorker& Shared() {
    // Never destroyed: a handover may leave during the process's exit, after static objects.
    static QuantiserWorker* worker = new QuantiserWorker;
    return *worker;
  }

  void Join(QuantiserHandover* handover) {
    std::lock_guard lock(m_mutex);
    m_clients.push_back(handover);
    if (m_thread.joinable()) return;
    m_thread = std::thread(&QuantiserWorker::Run, this, m_generation);
    pthread_setname_np(m_thread.native_handle(), "vocoder-prepare");
  }

  void Leave(QuantiserHandover* handover) {
    std::thread finished;
    {
      std::lock_guard lock(m_mutex);
      m_clients.erase(std::remove(m_clients.begin(), m_clients.end(), handover), m_clients.end());
      if (!m_clients.empty() || !m_thread.joinable()) return;
      ++m_generation;
      finished = std::move(m_thread);
    }
    m_wake.release();
    finished.join();
  }

  // Audio thread too: never blocks.
  void Wake() noexcept { m_wake.release(); }

 private:
  void Run(std::uint64_t generation) {
    for (bool first = true;; first = false) {
      if (!first) m_wake.acquire();
      std::lock_guard lock(m_mutex);
      if (m_generation != generation) {
        m_wake.release();
        return;
      }
      for (QuantiserHandover* handover : m_clients) handover->Serve();
    }
  }

  std::mutex m_mutex;  // the clients and the thread; held while serving
  std::vector<QuantiserHandover*> m_clients;
  std::thread m_thread;
  std::uint64_t m_generation = 0;
  std::counting_semaphore<> m_wake{0};
};

QuantiserHandover::~QuantiserHandover() {
  if (m_joined) QuantiserWorker::Shared().Leave(this);
  delete m_ready.exchange(nullptr);
  FreeRetired();
}

void QuantiserHandover::SetProcessing(const Qor::Core::ProcessingSpec& processing) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_processing = processing;
    m_wanted.store(false);
    delete m_ready.exchange(nullptr);
    FreeRetired();
  }
  if (!m_joined) {
    m_joined = true;
    QuantiserWorker::Shared().Join(this);
  }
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
  Quantiser* ready = m_ready.exchange(nullptr, std::memory_order_acq_rel);
  if (!ready) {
    if (!m_wanted.exchange(true)) QuantiserWorker::Shared().Wake();
    return false;
  }
  // The filter takes one quantiser per set-up, so the slot is empty; the worker frees it.
  m_retired.store(current.release(), std::memory_order_release);
  current.reset(ready);
  QuantiserWorker::Shared().Wake();
  return true;
}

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
  m_wanted.store(false);
  m_ready.store(prepared.release(), std::memory_order_release);
}

void QuantiserHandover::FreeRetired() { delete m_retired.exchange(nullptr); }

namespace {

// The key of a note event, or -1 outside MIDI's range.
int KeyOf(float note) noexcept {
  const float key = std::round(note);
  return key >= 0.0f && key < 128.0f ? int(key) : -1;
}

}  // namespace

void QuantiserKeys::Record(const Qor::Event::Msg& event) noexcept {
  using namespace Qor::Event;
  if (const auto* on = dynamic_cast<const NoteOn*>(&event)) {
    if (const int k = KeyOf(on->note); k >= 0) {
      m_velocity[std::size_t(k)] = std::max(on->velocity, 1e-6f);
      m_order[std::size_t(k)] = m_next++;
      m_sustained[std::size_t(k)] = false;
    }
  } else if (const auto* off = dynamic_cast<const NoteOff*>(&event)) {
    if (const int k = KeyOf(off->note); k >= 0) {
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
  PitchBend bend(0.0f, blockLength, m_bend);
  quantiser.HandleEvent(bend);
  if (m_pedal) {
    SustainPedalOn pedal(0.0f, blockLength);
    quantiser.HandleEvent(pedal);
  }
  for (;;) {
    std::size_t first = kKeys;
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
