// Prepares the filter's pitch quantiser away from the audio thread: its voices and rings
// take about 17 MB, which an instance whose quantiser never runs should not hold. One worker
// thread serves every instance of the process, from the first instance's set-up until the last
// instance goes.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "product/dsp/BrutalPitchQuantizerSynth.h"

namespace SOLVARAVOCODER {

class QuantiserWorker;

class QuantiserHandover {
 public:
  using Quantiser = Qor::BrutalPitchQuantizerSynth;

  QuantiserHandover() = default;
  ~QuantiserHandover();
  QuantiserHandover(const QuantiserHandover&) = delete;
  QuantiserHandover& operator=(const QuantiserHandover&) = delete;

  // Not while the audio thread runs: the rate and block size later preparations use. Drops a
  // quantiser prepared for an earlier set-up and joins the shared worker the first time.
  void SetProcessing(const Qor::Core::ProcessingSpec& processing);
  // Not the audio thread: a quantiser prepared for the current set-up.
  std::unique_ptr<Quantiser> PrepareNow() const;

  // Audio thread, never blocking or allocating: replaces `current` by a quantiser the worker
  // prepared and returns true; the old one goes back to the worker to be freed. Without one
  // ready it asks the worker for one and returns false.
  bool Exchange(std::unique_ptr<Quantiser>& current) noexcept;

  // Tests: waits until the worker has a quantiser ready or `milliseconds` have passed.
  bool WaitUntilReady(int milliseconds) const;

 private:
  friend class QuantiserWorker;
  // The worker's turn: frees what came back and prepares one when asked.
  void Serve();
  std::unique_ptr<Quantiser> PrepareLocked() const;
  void FreeRetired();

  mutable std::mutex m_mutex;  // the set-up and the worker's preparation; never the audio thread
  Qor::Core::ProcessingSpec m_processing{};
  QuantiserWorker* m_worker = nullptr;  // the shared worker, once joined; set-up only
  std::atomic<bool> m_wanted{false};
  std::atomic<Quantiser*> m_ready{nullptr};
  std::atomic<Quantiser*> m_retired{nullptr};
};

// The key events an unprepared quantiser receives, kept so that the one handed over later
// sounds the keys still down, the pedal and the bend.
class QuantiserKeys {
 public:
  void Record(const Qor::Event::Msg& event) noexcept;
  void Clear() noexcept { *this = QuantiserKeys(); }
  // Sends the kept state to `quantiser`, keys in the order they went down, and forgets it.
  void Replay(Qor::Core::Processor& quantiser, std::int64_t blockLength) noexcept;

 private:
  static constexpr std::size_t kKeys = 128;
  std::array<float, kKeys> m_velocity{};  // 0: up
  std::array<std::uint32_t, kKeys> m_order{};
  std::array<bool, kKeys> m_sustained{};  // released while the pedal was down
  std::uint32_t m_next = 1;
  bool m_pedal = false;
  float m_bend = 0.0f;
};

}  // namespace SOLVARAVOCODER
