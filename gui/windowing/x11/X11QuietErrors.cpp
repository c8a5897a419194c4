// Errors let go by request serial: the serials each quiet scope covered are kept until the
// server's answers to them have all been read, and the connection's own error conversion drops
// the errors that name them.
#include <climits>
#include <mutex>
#include <vector>

#include "gui/windowing/x11/X11Display.h"

// Last: Xlib's internal header defines macros (min, max) that break the standard headers.
#include <X11/Xlibint.h>

namespace Wexel::GUI {

namespace {

using WireError = Bool (*)(Display*, XErrorEvent*, xError*);
// Core errors: BadRequest (1) to BadImplementation (17).
constexpr int kLastCoreError = BadImplementation;

struct Serials {
  unsigned long first = 0;
  unsigned long last = ULONG_MAX;  // while the scope lasts
};

// Beyond this many scopes with answers unread, one round trip reads them all.
constexpr std::size_t kMostPending = 256;

std::mutex g_quietMutex;
Display* g_quietDisplay = nullptr;  // the connection that converts through DropQuietError
WireError g_wireNext[kLastCoreError + 1] = {};
std::vector<Serials> g_quietPending;

Bool DropQuietError(Display* display, XErrorEvent* host, xError* wire) {
  WireError next = nullptr;
  {
    const std::lock_guard<std::mutex> lock(g_quietMutex);
    if (display == g_quietDisplay) {
      for (const Serials& s : g_quietPending)
        if (host->serial >= s.first && host->serial <= s.last) return False;
    }
    if (host->error_code <= kLastCoreError) next = g_wireNext[host->error_code];
  }
  return next != nullptr ? next(display, host, wire) : True;
}

// Scopes whose answers have all been read can hold no error still to come.
void Prune(unsigned long read) {
  std::erase_if(g_quietPending, [read](const Serials& s) { return s.last != ULONG_MAX && s.last <= read; });
}

}  // namespace

CX11QuietErrors::CX11QuietErrors(Display* display) : m_display(display) {
  if (m_display == nullptr) return;
  bool hook = false;
  {
    const std::lock_guard<std::mutex> lock(g_quietMutex);
    hook = g_quietDisplay != m_display;
    if (hook) {
      g_quietDisplay = m_display;
      g_quietPending.clear();
    }
  }
  if (hook) {
    for (int code = BadRequest; code <= kLastCoreError; ++code) {
      const WireError next = XESetWireToError(m_display, code, &DropQuietError);
      const std::lock_guard<std::mutex> lock(g_quietMutex);
      g_wireNext[code] = next;
    }
  }
  m_first = NextRequest(m_display);
  const std::lock_guard<std::mutex> lock(g_quietMutex);
  g_quietPending.push_back({m_first, ULONG_MAX});
}

CX11QuietErrors::~CX11QuietErrors() {
  if (m_display == nullptr) return;
  const unsigned long last = NextRequest(m_display) - 1;
  bool full = false;
  {
    const std::lock_guard<std::mutex> lock(g_quietMutex);
    for (auto it = g_quietPending.rbegin(); it != g_quietPending.rend(); ++it) {
      if (it->first != m_first || it->last != ULONG_MAX) continue;
      it->last = last;
      if (last < m_first) g_quietPending.erase(std::next(it).base());
      break;
    }
    Prune(LastKnownRequestProcessed(m_display));
    full = g_quietPending.size() > kMostPending;
  }
  if (!full) return;
  XSync(m_display, False);
  const std::lock_guard<std::mutex> lock(g_quietMutex);
  Prune(LastKnownRequestProcessed(m_display));
}

void ForgetQuietErrors(Display* display) {
  const std::lock_guard<std::mutex> lock(g_quietMutex);
  if (display != g_quietDisplay) return;
  g_quietDisplay = nullptr;
  g_quietPending.clear();
}

}  // namespace Wexel::GUI
