// The loop's side of the module's X connection: its descriptor, and the events
// Xlib reads from it.
#pragma once

namespace Wexel::GUI {

// The connection's descriptor; -1 while no connection is open.
int GetXConnectionFd();
// Sends what Xlib buffered; true when events are already queued on our side
// (read from the socket earlier), which poll on the descriptor would not see.
bool FlushXConnection();
// Waits for the server's answer to a request sent now: what it sent us before (the events of
// another client's requests it has served) is then queued on our side.
void SyncXConnection();
// Reads what the server sent and hands the events queued now to their windows;
// events that handlers produce are served by the next call. True when any ran.
bool HandleQueuedXEvents();

// The module's X error handler stays installed for the length of a loop round.
class CXRoundScope {
 public:
  CXRoundScope();
  CXRoundScope(const CXRoundScope&) = delete;
  CXRoundScope& operator=(const CXRoundScope&) = delete;
  ~CXRoundScope();

 private:
  void* m_scope;
};

}  // namespace Wexel::GUI
