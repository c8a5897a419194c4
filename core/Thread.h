// Threads: a thread object running a body function, and one running a command.
#pragma once

#include <cstdint>
#include <memory>
#include <thread>

#include "core/Command.h"
#include "core/Ownership.h"

namespace Wexel::System {

// The body of a thread: takes the user data, returns the thread's exit value.
using ThreadBody = bool (*)(void* userData);

// The calling thread's identifier (the kernel thread id; never 0).
std::uint32_t CurrentThreadId() noexcept;
bool IsSameThread(std::uint32_t a, std::uint32_t b) noexcept;
// Waits without limit until the thread with that identifier, started by a
// CThread, has ended; returns at once when no such thread runs.
void WaitForThread(std::uint32_t threadId);

// The priority level k in 0..6 for a priority p: p clamped into [0, 1], then the
// integer part of 6 x p (idle, lowest, below normal, normal, above normal,
// highest, time critical).
int ThreadPriorityLevel(float priority) noexcept;

// A thread object. One owner starts, stops and destroys it (not synchronised).
// A thread is never killed: Stop asks it to stop and joins it, and the destructor
// does the same, so the body must return once IsStopRequested() is true or its
// owner has told it to end otherwise.
class CThread {
 public:
  CThread(ThreadBody body, void* userData, bool start);
  CThread(const CThread&) = delete;
  CThread& operator=(const CThread&) = delete;

  // Starts a new thread running the body. Refused (false) while an earlier
  // thread of this object still runs. A priority of 0 or more is applied to the
  // new thread on a best-effort basis (raising it may need privileges); the
  // result tells whether the thread was created.
  virtual bool Start(float priority);
  // Asks the thread to stop and waits until it has ended. False when no thread
  // was started or when called from the thread itself (it cannot join itself).
  virtual bool Stop();
  // Waits for the thread to end; negative milliseconds wait without limit. True
  // when no thread runs at the end (also when none was ever started).
  virtual bool Wait(int milliseconds);
  // 0 before the first start.
  virtual std::uint32_t GetThreadId() const;
  // Names the running thread as debuggers and thread lists show it (at most 15 bytes are
  // kept); false when no thread runs.
  bool SetName(const char* name);
  // Never true for a thread object that was never started.
  virtual bool IsCurrentThread() const;
  virtual ~CThread();

  // Sets the stop request that the body polls; does not wait.
  void RequestStop() noexcept;
  bool IsStopRequested() const noexcept;
  bool IsRunning() const noexcept;

 protected:
  // Stops and joins the running thread, if any; for destructors of derived
  // classes whose members the body uses.
  void StopAndJoin() noexcept;

 private:
  struct State;
  friend void WaitForThread(std::uint32_t threadId);

  ThreadBody m_body;
  void* m_userData;
  std::uint32_t m_threadId = 0;
  std::shared_ptr<State> m_state;
  std::thread m_thread;
};

// A thread whose body executes a command (owned when ownership is 1).
class CCommandThread : public CThread {
 public:
  CCommandThread(Core::ICommand* command, int ownership, bool start);
  // Joins the thread before the command is released.
  ~CCommandThread() override;

 private:
  static bool Run(void* self);
  Core::TOwnership<Core::ICommand> m_command;
};

}  // namespace Wexel::System
